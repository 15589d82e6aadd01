/*
 * Turns a file or an open stream into checked bytes and hands them to the type's own Load.
 * LoadFile opens the path, or through OpenSubstitute the same type in another format, and passes
 * the reader to LoadResource. That wraps LoadChecked, which reads the header, bounds and reads the
 * data, compares the CRCs and calls Load last, so Load never sees data that failed a check.
 * Failures travel back as exceptions, and ThrowNamingFile makes sure they mention the file. The
 * current entry and header are kept in members during a load, so one loader object serves one load
 * at a time, apart from nesting.
 */
#include "engine/resources/ResourceLoader.h"

#include <algorithm>
#include <cerrno>
#include <type_traits>

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/File.h"
#include "base/FileName.h"
#include "base/Logger.h"
#include "base/Stream.h"
#include "base/StreamReader.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/formats/ResourceFileHeader.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceManager.h"

namespace Engine
{
namespace
{
// The header lives on LoadResource's stack: the member must not outlive it,
// also when a check or the type's Load throws.
class CHeaderScope
{
public:
    explicit CHeaderScope(CResourceFileHeader*& _pMember) : m_pMember(_pMember) {}
    // Runs on return and on unwinding alike. A nested load through the same loader also ends here,
    // so the outer load finds a null header afterwards.
    ~CHeaderScope() { m_pMember = nullptr; }
    CHeaderScope(const CHeaderScope&) = delete;
    CHeaderScope& operator=(const CHeaderScope&) = delete;

private:
    // A reference to the loader's pointer, not a copy of it, so that clearing it reaches the
    // loader.
    CResourceFileHeader*& m_pMember;
};

// The player sees only a failure's message (in a box, on stderr): one that
// does not say which file failed is thrown again as the same kind of
// exception, with " in " and the file's name (logged as it is made).
template <class TException>
[[noreturn]] void ThrowNamingFile(const TException& _Failure, const CResourceHandle& _Resource,
                                  const Base::CFileName& _FileName)
{
    const Base::CString& strMessage = _Failure.GetMessage();
    const IResource* pResource = _Resource.GetResource();
    // Either spelling of a name counts, as messages are built from the full name in some places
    // and from the shown one in others.
    auto Names = [&strMessage](const Base::CFileName& _Name) {
        return strMessage.find(_Name.GetFullFileName()) != Base::CString::npos ||
               strMessage.find(_Name.GetShownName()) != Base::CString::npos;
    };
    // The resource may carry the name as it was requested while _FileName is the path it was
    // mapped to; a message with either one already tells the file.
    const bool bNamed =
        Names(_FileName) || (pResource != nullptr && pResource->GetFileName().IsValid() && Names(pResource->GetFileName()));
    // A bare throw passes on the exception being handled, with its real type intact, so this
    // function may be called only from inside a catch block.
    if (bNamed)
        throw;
    // With the message "Bad value" and a file shown as a.txt, the new text is "Bad value in
    // a.txt".
    const Base::CString strNamed = strMessage + " in " + _FileName.GetShownName();
    // A file failure keeps its error number: callers tell a full disk from a
    // missing file by it.
    if constexpr (std::is_base_of_v<Base::CFileException, TException>)
        throw TException(_Failure.GetExpression(), strNamed, _Failure.GetErrorNumber());
    else
        throw TException(_Failure.GetExpression(), strNamed);
}
} // namespace

void CResourceLoader::Stream(const CResourceHandle& _Resource, Base::CStream* /*_pStream*/)
{
    const IResource* pResource = _Resource.GetResource();
    // A handle without a resource gives an empty name, so the report itself does not dereference
    // null.
    const Base::CString strName = pResource != nullptr ? pResource->GetName() : Base::CString();
    Base::FatalError("0", ("Cannot stream resource " + strName +
                           ".\nThis type of resource does not support streaming.")
                              .c_str());
}

void CResourceLoader::LoadFile(const CResourceHandle& _Resource, const Base::CFileName& _Path,
                               CResourceInfo* _pInfo, ResourceCheck::Type _checkLevel,
                               const Base::CCRC32& _crcFromMasterFile)
{
    Base::CFile File;
    try
    {
        // Only a not-found failure leads to the search for another format; other exceptions leave
        // LoadFile directly, without passing through ThrowNamingFile.
        File.OpenForRead(_Path);
    }
    catch (const Base::CFileNotFoundException& NotFound)
    {
        // The file is there: told as what stops it, not as missing, and no
        // other format stands in for it.
        if (NotFound.GetErrorNumber() == EACCES || NotFound.GetErrorNumber() == EPERM)
            throw Base::CFileException("m_pFile", _Path.GetShownName() + " cannot be read (permission denied)",
                                       NotFound.GetErrorNumber());
        // Returns only with File open on a substitute; otherwise it throws, so the code below can
        // rely on an open file.
        OpenSubstitute(File, _Path, _pInfo, NotFound);
    }
    {
        // A substitute is checked against the requested file's master record.
        Base::CStreamReader Reader(&File);
        // _Path is passed even when a substitute was opened, so errors name the requested file.
        // The size serves as the length for types without a header.
        LoadResource(_Resource, _Path, Reader, _pInfo, _checkLevel, _crcFromMasterFile, File.GetSize());
    }
    // The inner block has ended by now, so the reader that points at File is gone before the file
    // closes.
    File.Close();
}

Base::CArray<Base::CFileName> CResourceLoader::GetCandidateFiles(const Base::CFileName& _Path,
                                                                 const CResourceInfo* _pInfo)
{
    Base::CArray<Base::CFileName> Candidates;
    Candidates.Add(_Path);
    // Without a running manager or its loader registry, the formats cannot be listed and the path
    // itself is the only candidate.
    CResourceLoaderManager* pLoaders = HasResourceManager() ? GetResourceManager().GetLoaderManager() : nullptr;
    if (_pInfo == nullptr || pLoaders == nullptr)
        return Candidates;
    Base::CArray<CResourceInfo*> Infos;
    pLoaders->FindInfosByType(_pInfo->m_strType, Infos);
    for (const CResourceInfo* pCandidate : Infos)
    {
        Base::CFileName Candidate = _Path;
        // Format and type are joined without a separator: a format "x" and a type "tex" would give
        // the extension "xtex".
        Candidate.SetExtension(pCandidate->m_strFormat + pCandidate->m_strType);
        Candidates.Add(Candidate);
    }
    return Candidates;
}

void CResourceLoader::OpenSubstitute(Base::CFile& _File, const Base::CFileName& _Path,
                                     const CResourceInfo* _pInfo,
                                     const Base::CFileNotFoundException& _NotFound)
{
    const Base::CArray<Base::CFileName> Candidates = GetCandidateFiles(_Path, _pInfo);
    // A single candidate is _Path itself, which has just failed. Getting past this also proves
    // that _pInfo is not null, since GetCandidateFiles adds more only with an entry; the log line
    // below depends on that.
    if (Candidates.GetSize() == 1)
        throw _NotFound;

    Base::CLogger& Logger = Base::CLogger::GetInstance();
    Logger.Log("Trying to find another format to replace file " + _Path.GetFullFileName() + " type is '" +
               _pInfo->m_strType + "'");
    // Index 0 is _Path, already tried by the caller. With two registered formats the list has
    // three names and the loop tries 1 and 2.
    for (size_t i = 1; i < Candidates.GetSize(); ++i)
    {
        const Base::CFileName& Candidate = Candidates[i];
        Logger.Log("Trying " + Candidate.GetFullFileName());
        try
        {
            _File.OpenForRead(Candidate);
        }
        catch (const Base::CFileNotFoundException&)
        {
            // This handler must stand before the one for the base class, or a missing candidate
            // would end the search instead of moving on to the next.
            continue;
        }
        catch (const Base::CException&)
        {
            // A candidate that fails in some other way stops the search, and the caller is told
            // about the file it asked for, not about the candidate.
            throw _NotFound;
        }
        Logger.Log("A substitute for file " + _Path.GetFullFileName() + " has been found: " +
                   Candidate.GetFullFileName());
        return;
    }
    throw _NotFound;
}

void CResourceLoader::LoadResource(const CResourceHandle& _Resource, const Base::CFileName& _FileName,
                                   Base::CStreamReader& _Reader, CResourceInfo* _pInfo,
                                   ResourceCheck::Type _checkLevel,
                                   const Base::CCRC32& _crcFromMasterFile, uint32_t _uLength)
{
    try
    {
        // The handlers go from the most specific type to the most general. ThrowNamingFile builds
        // its new exception from the type named in the handler, so with the general one first a
        // missing file would come out as a plain CException. Exceptions outside this family pass
        // through unchanged.
        LoadChecked(_Resource, _FileName, _Reader, _pInfo, _checkLevel, _crcFromMasterFile,
                    _uLength);
    }
    catch (const Base::CFileNotFoundException& Failure)
    {
        ThrowNamingFile(Failure, _Resource, _FileName);
    }
    catch (const Base::CFileException& Failure)
    {
        ThrowNamingFile(Failure, _Resource, _FileName);
    }
    catch (const Base::CException& Failure)
    {
        ThrowNamingFile(Failure, _Resource, _FileName);
    }
}

Base::CString CResourceLoader::DescribeTooLarge(const Base::CFileName& _FileName)
{
    // Shifting right by 20 turns bytes into MiB: 128u << 20 is printed as 128.
    return _FileName.GetShownName() + " is larger than the " + Base::ConvertToString(kMaxDataSize >> 20) +
           " MiB a data file may hold";
}

void CResourceLoader::LoadChecked(const CResourceHandle& _Resource,
                                  const Base::CFileName& _FileName, Base::CStreamReader& _Reader,
                                  CResourceInfo* _pInfo, ResourceCheck::Type _checkLevel,
                                  const Base::CCRC32& _crcFromMasterFile, uint32_t _uLength)
{
    // Level None also switches off the header's own checking.
    CResourceFileHeader header(_checkLevel != ResourceCheck::None);
    m_pInfo = _pInfo;
    m_pHeader = nullptr;
    // Declared after header and therefore destroyed before it, so the member is null again before
    // the object it pointed to goes away.
    CHeaderScope HeaderScope(m_pHeader);

    const bool bHasHeader = _pInfo != nullptr && _pInfo->m_bHasHeader;
    if (bHasHeader)
    {
        // A failure here does not know which file it came from: the caller
        // says it.
        header.Read(_Reader);
        // Set only once Read has succeeded; a damaged header leaves the member null.
        m_pHeader = &header;
    }

    // Nothing is read beyond what the header announces (one byte more tells
    // a file longer than that) or beyond what any data file may hold: a huge
    // file is refused for the price of its header.
    const Base::CString strTooLarge = DescribeTooLarge(_FileName);
    const Base::CStream* pStream = _Reader.GetStream();
    // A reader without a stream counts as having a known size. When the size is unknown, the
    // checks on GetRemaining are skipped and the count of bytes actually read decides.
    const bool bSizeKnown = pStream == nullptr || pStream->GetSize() != Base::CStream::UnknownSize;
    Base::CBuffer data;
    if (bHasHeader)
    {
        // A length that does not describe the data would send the type's
        // loader past its end, whatever the check level.
        const Base::CString strCorrupted = "File data is corrupted in " + _FileName.GetShownName();
        if (bSizeKnown && _Reader.GetRemaining() != header.GetDataLength())
            throw Base::CException("header.GetDataLength() == data.GetSize()", strCorrupted);
        // Comes before the read so that a huge announced length allocates nothing, and so that the
        // + 1 below cannot wrap around in 32 bits.
        if (header.GetDataLength() > kMaxDataSize)
            throw Base::CException("header.GetDataLength() <= kMaxDataSize", strTooLarge);
        // For an announced length of 100, 101 bytes are asked for: 100 back is right, 99 means a
        // truncated file and 101 means one with extra data.
        if (_Reader.ReadBuffer(data, header.GetDataLength() + 1) != header.GetDataLength())
            throw Base::CException("header.GetDataLength() == data.GetSize()", strCorrupted);
    }
    else if ((bSizeKnown && _Reader.GetRemaining() > kMaxDataSize) ||
             _Reader.ReadBuffer(data, kMaxDataSize + 1) > kMaxDataSize)
        throw Base::CException("data.GetSize() <= kMaxDataSize", strTooLarge);
    // Computed over all bytes read, so it covers the complete data even when a headerless load
    // later passes on a shorter length.
    const Base::CCRC32 dataCRC(data);

    uint32_t uLength = 0;
    if (bHasHeader)
    {
        if (_checkLevel != ResourceCheck::None && dataCRC != header.GetDataCRC())
            throw Base::CException(
                "_checkLevel == ResourceCheck::None || dataCRC == header.GetDataCRC()",
                "File data is corrupted in " + _FileName.GetShownName());
        // The data was matched against the header's CRC just above, so comparing the master record
        // with the header covers the data too. A null record means the master file knows nothing
        // of this file, and it is accepted.
        if (_checkLevel == ResourceCheck::UseMasterFile && _crcFromMasterFile != header.GetDataCRC() &&
            _crcFromMasterFile != Base::CCRC32::Null())
            throw Base::CException("_checkLevel != ResourceCheck::UseMasterFile || "
                                   "_crcFromMasterFile == header.GetDataCRC() || "
                                   "_crcFromMasterFile == Base::CCRC32::Null()",
                                   _FileName.GetShownName() + " : File data is corrupted");
        uLength = header.GetDataLength();
    }
    else
    {
        // Without a header there is no stored CRC to compare with, so CheckHeader verifies nothing
        // here and only a master record can refuse the data.
        if (_checkLevel == ResourceCheck::UseMasterFile && _crcFromMasterFile != dataCRC &&
            _crcFromMasterFile != Base::CCRC32::Null())
            throw Base::CException(
                "_checkLevel != ResourceCheck::UseMasterFile || _crcFromMasterFile == dataCRC || "
                "_crcFromMasterFile == Base::CCRC32::Null()",
                _FileName.GetShownName() + " : File data is corrupted");
        // A caller's length never reaches beyond the bytes present.
        uLength = static_cast<uint32_t>(std::min<size_t>(_uLength, data.GetSize()));
    }

    // Load reads from the buffer in memory, not from the file, so it cannot run past the bytes
    // that were checked.
    Base::CStreamReader dataReader(&data);
    const IResource* pResource = _Resource.GetResource();
    // Must stay a named local: it has to last through Load, so that text parsed there is
    // attributed to this file. The resource's own file name is preferred to the path it was mapped
    // to.
    const CAhsDocument::CSourceScope Source(pResource != nullptr && pResource->GetFileName().IsValid()
                                                ? pResource->GetFileName().GetShownName()
                                                : _FileName.GetShownName());
    Load(_Resource, dataReader, uLength);
}
} // namespace Engine
