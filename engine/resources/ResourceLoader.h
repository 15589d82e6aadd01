// The base of every loader (ResourceFactory.h makes them).
// One loader exists per registered extension, owned by the loader registry's
// entry and deleted through this class. The base opens the file, reads and
// checks the header and the data's CRC; a type's loader only creates its
// empty resource and reads the checked data.
#pragma once

#include <cstdint>

#include "base/CRC32.h"
#include "base/Uncopyable.h"
#include "engine/resources/ResourceFactory.h"
#include "engine/resources/ResourceHandle.h"

namespace Base
{
class CFile;
class CFileName;
class CFileNotFoundException;
class CStream;
class CStreamReader;
} // namespace Base

namespace Engine
{
class CResourceFileHeader;
class CResourceInfo;

// How far the data of a file is checked before its loader reads it.
namespace ResourceCheck
{
enum Type : int32_t
{
    // No CRC check.
    None = 0,
    // The header's own CRC, and the data's CRC-32 against the header.
    CheckHeader = 1,
    // As CheckHeader, and the master file's record too when it has one.
    UseMasterFile = 2,
};
} // namespace ResourceCheck

class CResourceLoader : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CResourceLoader, Base::IUncopyable)
public:
    // The most data a file may hold: the largest shipped file holds some
    // 112 KiB and a ten-minute CD-quality wave some 101 MiB. A larger file,
    // or a header announcing more, is refused before its data is read.
    static constexpr uint32_t kMaxDataSize = 128u << 20;
    // The refusal of a file larger than that, naming it.
    static Base::CString DescribeTooLarge(const Base::CFileName& _FileName);

    virtual ~CResourceLoader() = default;

    // The resource known under the name, or a new empty one of the type.
    virtual CResourceHandle CreateResource(const Base::CString& _strName) = 0;
    // Reads the checked data; _uLength is the data's length.
    virtual void Load(const CResourceHandle& _Resource, Base::CStreamReader& _Reader,
                      uint32_t _uLength) = 0;
    // Only sound types stream; for the others this is a fatal error.
    virtual void Stream(const CResourceHandle& _Resource, Base::CStream* _pStream);

    // Opens the file (or, when it is missing, a file of the same type in
    // another format beside it) and loads it under the requested name. Throws
    // the requested file's Base::CFileNotFoundException when nothing opens.
    void LoadFile(const CResourceHandle& _Resource, const Base::CFileName& _Path, CResourceInfo* _pInfo,
                  ResourceCheck::Type _checkLevel, const Base::CCRC32& _crcFromMasterFile);
    // Reads the header when the type has one, then all remaining data, checks
    // it at the level and hands it to Load. A failed check throws
    // Base::CException naming the file; so does a damaged header, and a
    // header whose data length is not the length of the data present. Any
    // failure of the header or of Load that does not name the file is thrown
    // again, as the same kind of exception, naming it.
    void LoadResource(const CResourceHandle& _Resource, const Base::CFileName& _FileName,
                      Base::CStreamReader& _Reader, CResourceInfo* _pInfo,
                      ResourceCheck::Type _checkLevel, const Base::CCRC32& _crcFromMasterFile,
                      uint32_t _uLength);

    // The files a load of _Path may open, in the order it tries them: _Path,
    // then _Path in every registered format of the entry's type (the
    // requested one included), in key order.
    static Base::CArray<Base::CFileName> GetCandidateFiles(const Base::CFileName& _Path,
                                                           const CResourceInfo* _pInfo);

protected:
    // The header of the file being loaded; null for types without one.
    const CResourceFileHeader* GetFileHeader() const { return m_pHeader; }

    // The entry and the header of the load in progress (the header is null
    // for types without one). A nested load resets both, so Load reads them
    // before it requests other resources.
    CResourceInfo* m_pInfo = nullptr;
    CResourceFileHeader* m_pHeader = nullptr;

private:
    void LoadChecked(const CResourceHandle& _Resource, const Base::CFileName& _FileName,
                     Base::CStreamReader& _Reader, CResourceInfo* _pInfo,
                     ResourceCheck::Type _checkLevel, const Base::CCRC32& _crcFromMasterFile,
                     uint32_t _uLength);
    // Tries every registered format of the entry's type in turn; throws a
    // copy of _NotFound when none opens.
    void OpenSubstitute(Base::CFile& _File, const Base::CFileName& _Path, const CResourceInfo* _pInfo,
                        const Base::CFileNotFoundException& _NotFound);
};

} // namespace Engine
