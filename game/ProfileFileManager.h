// Where profile files live: the profile manager stores, lists, dates, reads
// and deletes them through this interface. The standard manager keeps them
// on the local file system and goes through the resource manager's loaders
// and savers; files are written through the atomic-write path. Profile
// files are named by the program and matched exactly, letter case included.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/DirName.h"
#include "base/FileName.h"
#include "base/FileSystem.h"
#include "base/String.h"
#include "base/Uncopyable.h"
#include "engine/resources/ResourceHandle.h"

namespace Base
{
class CBuffer;
class CFile;
} // namespace Base

namespace Game
{
// The bytes coded as a file name over the characters from 0x21 up to
// _uLast without the eleven that file names cannot hold, so no separator,
// dot or wildcard appears; each character carries as many bits as the
// largest power of two of those characters allows. Empty for no bytes.
Base::CString CodeFileName(const Base::CString& _strBytes, uint8_t _uLast);
// The bytes a coded name stands for; empty when the text is not a name that
// CodeFileName makes with that table.
Base::CString DecodeFileName(const Base::CString& _strCoded, uint8_t _uLast);

// The name a profile's record is known by in the resource manager. The
// manager matches names whatever their letter case, and two profiles' files
// may differ in nothing else (player names are coded with both cases): the
// file's exact bytes follow its name, so each file has a record of its own.
Base::CString ProfileRecordName(const Base::CFileName& _FileName);

// Orders a listing newest first; files of equal times keep their order.
void OrderNewestFirst(std::vector<Base::CFileSystemFile>& _Files);

class IProfileFileManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(IProfileFileManager, Base::IUncopyable)
public:
    // Far beyond any real profile (a save of a thousand levels stays under
    // 100 KiB); a larger file is refused by name before it is read.
    static constexpr uint32_t MaxFileSize = 1024 * 1024;

    virtual void DeleteFile(const Base::CFileName& _FileName) = 0;
    // Appends the folder's files of that extension, newest first.
    virtual void ListFiles(std::vector<Base::CFileName>& _Files, const Base::CDirName& _Folder,
                           const Base::CString& _strExtension) = 0;
    // Larger is newer; 0 for a file that is not there.
    virtual uint64_t GetFileTime(const Base::CFileName& _FileName) = 0;
    // Whether a file is stored under that name.
    virtual bool FileExists(const Base::CFileName& _FileName) = 0;
    // Whether anything stands under that name: a file, or what is listed as
    // a profile in a file's place (a folder, a named pipe, a link).
    virtual bool NameTaken(const Base::CFileName& _FileName) { return FileExists(_FileName); }
    // The name ListFiles gives the file stored under _FileName, so that a
    // file already held is known when it is listed.
    virtual Base::CFileName GetListedName(const Base::CFileName& _FileName) const { return _FileName; }
    // Throws Base::CFileException, keeping the old file, when it cannot be written.
    virtual void Save(const Engine::CResourceHandle& _Resource,
                      const Base::CFileName& _FileName) = 0;
    // Throws Base::CException when the file cannot be read or is refused,
    // also when it is larger than MaxFileSize.
    virtual Engine::CResourceHandle Load(const Base::CFileName& _FileName) = 0;
};

class CStandardProfileFileManager : public IProfileFileManager
{
    BASE_DECLARE_TYPE(CStandardProfileFileManager, IProfileFileManager)
public:
    void DeleteFile(const Base::CFileName& _FileName) override;
    // Every entry of the name, folders, named pipes and other things that
    // are no plain file among them (each logged): what stands where a
    // profile's file would go is listed, and its load then fails.
    void ListFiles(std::vector<Base::CFileName>& _Files, const Base::CDirName& _Folder,
                   const Base::CString& _strExtension) override;
    uint64_t GetFileTime(const Base::CFileName& _FileName) override;
    // A regular file, letter case matched.
    bool FileExists(const Base::CFileName& _FileName) override;
    bool NameTaken(const Base::CFileName& _FileName) override;
    void Save(const Engine::CResourceHandle& _Resource, const Base::CFileName& _FileName) override;
    Engine::CResourceHandle Load(const Base::CFileName& _FileName) override;

    // The file's bytes, when it is a regular file no larger than
    // MaxFileSize; otherwise Base::CException, nothing read.
    static void ReadProfileFile(const Base::CFileName& _FileName, Base::CBuffer& _Data);
    // Reads a profile from bytes the caller holds, at once (deferred loading
    // is off meanwhile); _Name is the name it is known by.
    static Engine::CResourceHandle LoadFromBuffer(const Base::CFileName& _Name,
                                                  Base::CBuffer& _Data);
    // The saver of the name's extension writes the resource into memory.
    static void SaveToBuffer(const Engine::CResourceHandle& _Resource,
                             const Base::CFileName& _FileName, Base::CBuffer& _Data);

protected:
    // The file the profile is written into; tests make one that fails.
    virtual std::unique_ptr<Base::CFile> MakeFile();
};
} // namespace Game
