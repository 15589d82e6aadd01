/*
 * Stores game profiles as files on the local file system and turns byte strings into file names
 * and back. Saving runs from a resource through a saver into a memory buffer and only then to
 * disk; loading runs the other way, from disk into a buffer whose size is limited and then through
 * the resource manager's loader. The memory steps are static and can be used without the disk
 * steps. Listing gathers files and folders with the profile extension, sorts them newest first and
 * appends their names. The manager keeps no state of its own, but loading briefly changes a
 * setting of the shared resource manager.
 */
#include "game/ProfileFileManager.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "base/Array.h"
#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/PlatformNames.h"
#include "base/Logger.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "base/TextCoder.h"
#include "engine/resources/ResourceManager.h"

namespace Game
{
namespace
{
// Builds the coder's alphabet in ascending character order. With _uLast 0x7E there are 94
// characters from 0x21 on; less the eleven excluded, 83 remain, so 64 of them can be used and each
// carries 6 bits. Coding and decoding must pass the same _uLast, or the tables differ.
Base::CString FileNameTable(uint8_t _uLast)
{
    const Base::CString strExcluded = "\"%*./:<>?\\|";
    Base::CString strTable;
    // The counter is wider than _uLast on purpose: a uint8_t could never exceed 0xFF, and the loop
    // would not end for that value.
    for (unsigned c = 0x21; c <= _uLast; ++c)
    {
        if (strExcluded.find(static_cast<char>(c)) == Base::CString::npos)
            strTable += static_cast<char>(c);
    }
    return strTable;
}
} // namespace

Base::CString CodeFileName(const Base::CString& _strBytes, uint8_t _uLast)
{
    if (_strBytes.empty())
        return Base::CString();
    Base::CTextCoder Coder;
    Coder.SetTable(FileNameTable(_uLast).c_str());
    const uint32_t uCount = static_cast<uint32_t>(_strBytes.size());
    // Filled with zeros, so that the c_str() copy below ends at the last character written even
    // when the size asked for leaves room to spare.
    Base::CString strBuffer(Coder.GetEncodedSize(1, uCount), '\0');
    if (Coder.Encode(strBuffer.data(), static_cast<uint32_t>(strBuffer.size()), _strBytes.data(),
                     uCount) == nullptr)
        return Base::CString();
    return Base::CString(strBuffer.c_str());
}

// Empty stands for both "no text" and "not a coded name", so a caller cannot tell the two apart.
Base::CString DecodeFileName(const Base::CString& _strCoded, uint8_t _uLast)
{
    if (_strCoded.empty())
        return Base::CString();
    Base::CTextCoder Coder;
    Coder.SetTable(FileNameTable(_uLast).c_str());
    Base::CBuffer Decoded;
    if (!Coder.Decode(&Decoded, _strCoded.c_str()))
        return Base::CString();
    const uint32_t uCount = Coder.GetDecodedSize(_strCoded.c_str(), 1);
    Base::CString strBytes(reinterpret_cast<const char*>(Decoded.GetData()), uCount);
    // Only a text that codes back to exactly this name came from it.
    return CodeFileName(strBytes, _uLast) == _strCoded ? strBytes : Base::CString();
}

// For "a.sav" the result is "a.sav|612E736176", for "A.sav" it is "A.sav|412E736176": the two
// still differ when letter case is ignored. The digits use capitals only, so folding the case
// cannot make two different keys equal.
Base::CString ProfileRecordName(const Base::CFileName& _FileName)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const Base::CString strName = _FileName.GetFullFileName();
    Base::CString strKey = strName + "|";
    for (char c : strName)
    {
        // Through unsigned char, since a plain char may be signed: a byte such as 0xE9 would then
        // be negative and index before the start of kDigits.
        strKey += kDigits[static_cast<unsigned char>(c) >> 4];
        strKey += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return strKey;
}

void OrderNewestFirst(std::vector<Base::CFileSystemFile>& _Files)
{
    // The greatest time first; among equal times the file system's order.
    std::stable_sort(_Files.begin(), _Files.end(),
                     [](const Base::CFileSystemFile& _A, const Base::CFileSystemFile& _B)
                     { return _A.m_iTime > _B.m_iTime; });
}

void CStandardProfileFileManager::DeleteFile(const Base::CFileName& _FileName)
{
    // A named object, so that exact matching lasts until the function returns; an unnamed
    // temporary would end before the call below.
    const Base::CExactFileNames Exact;
    Base::CFileSystem::GetInstance().DeleteFile(_FileName);
}

void CStandardProfileFileManager::ListFiles(std::vector<Base::CFileName>& _Files,
                                            const Base::CDirName& _Folder,
                                            const Base::CString& _strExtension)
{
    const Base::CExactFileNames Exact;
    Base::CFileSystem& FileSystem = Base::CFileSystem::GetInstance();
    // A folder that does not exist yet is no error: nothing is appended to _Files.
    if (!FileSystem.DirectoryExists(_Folder))
        return;
    Base::CArray<Base::CFileSystemFile> Found;
    FileSystem.ListFiles(&Found, _Folder, "*." + _strExtension, Base::CString());
    std::vector<Base::CFileSystemFile> Left(Found.begin(), Found.end());
    // A folder of a profile's name (or a link to one) is listed too: it
    // stands where that profile's file would be written, so the profile is
    // shown to the player as one that cannot be read rather than dropped.
    std::error_code Error;
    // The extension is compared in lower case on both sides, so a folder "X.SAV" is found for
    // "sav". A name that is only the suffix, ".sav", is passed over because nothing stands before
    // the dot.
    const std::string strSuffix = "." + _strExtension.ToLower();
    for (std::filesystem::directory_iterator Entries(Base::CFile::GetPlatformPath(_Folder), Error), End;
         !Error && Entries != End; Entries.increment(Error))
    {
        const std::string strName = Entries->path().filename().string();
        std::error_code EntryError;
        if (strName.size() <= strSuffix.size() ||
            Base::CString(strName.substr(strName.size() - strSuffix.size())).ToLower() != strSuffix ||
            !Entries->is_directory(EntryError))
            continue;
        Base::CFileSystemFile Folder;
        if (!Base::NameOfListedFile(_Folder, strName, Folder.m_FileName))
            continue;
        const std::filesystem::file_time_type Time = std::filesystem::last_write_time(Entries->path(), EntryError);
        // The epoch of file_clock depends on the platform, so the time is converted to
        // system-clock seconds before it is sorted with the others. A folder whose time cannot be
        // read gets 0 and comes after everything dated later.
        Folder.m_iTime = EntryError ? 0
                                    : std::chrono::duration_cast<std::chrono::seconds>(
                                          std::chrono::file_clock::to_sys(Time).time_since_epoch())
                                          .count();
        Left.push_back(Folder);
    }
    for (const Base::CFileSystemFile& File : Left)
    {
        const std::string strPath = Base::CFile::GetPlatformPath(File.m_FileName);
        // The error-code overload does not throw: an entry that cannot be examined counts as not
        // regular and is logged. This loop only reports; the entry stays in the list.
        if (!std::filesystem::is_regular_file(strPath, Error))
            Base::CLogger::GetInstance().Log(Base::CString(strPath) +
                                                 " is not a regular file: it is listed as a profile that "
                                                 "cannot be read",
                                             Base::LogLevel::Warning, 0);
    }
    OrderNewestFirst(Left);
    for (const Base::CFileSystemFile& File : Left)
        _Files.push_back(File.m_FileName);
}

uint64_t CStandardProfileFileManager::GetFileTime(const Base::CFileName& _FileName)
{
    const Base::CExactFileNames Exact;
    if (!Base::CFileSystem::GetInstance().FileExists(_FileName))
        return 0;
    return static_cast<uint64_t>(Base::CFileSystem::GetInstance().GetFileInfo(_FileName).m_iTime);
}

bool CStandardProfileFileManager::FileExists(const Base::CFileName& _FileName)
{
    const Base::CExactFileNames Exact;
    return Base::CFileSystem::GetInstance().FileExists(_FileName);
}

// CProfileManager::DeleteSave asks this after a deletion to learn whether the name is really free.
// FileExists would not do there, as a folder left in place is not a regular file.
bool CStandardProfileFileManager::NameTaken(const Base::CFileName& _FileName)
{
    const Base::CExactFileNames Exact;
    if (_FileName.GetFullFileName().empty())
        return false;
    // The entry itself: a link to nothing still stands there.
    std::error_code Error;
    // symlink_status looks at the link itself, where status would follow it and report a dangling
    // link as absent.
    return std::filesystem::exists(
        std::filesystem::symlink_status(Base::CFile::GetPlatformPath(_FileName), Error));
}

void CStandardProfileFileManager::SaveToBuffer(const Engine::CResourceHandle& _Resource,
                                               const Base::CFileName& _FileName,
                                               Base::CBuffer& _Data)
{
    Base::CStreamWriter Writer(&_Data);
    Engine::GetResourceManager().SaveResourceToStream(
        _Resource, Writer, Engine::CResourceManager::GetExtensionID(_FileName));
    // Bytes the writer still holds must reach _Data before the caller uses it.
    Writer.Flush();
}

void CStandardProfileFileManager::Save(const Engine::CResourceHandle& _Resource,
                                       const Base::CFileName& _FileName)
{
    // Complete in memory first: a saver that fails leaves the disk alone.
    Base::CBuffer Data;
    SaveToBuffer(_Resource, _FileName, Data);
    const Base::CExactFileNames Exact;
    // Cleared so that an error left by some earlier call is not reported as this one's. A real
    // cause such as EACCES is kept below; 0 and EEXIST both become ENOTDIR.
    errno = 0;
    if (!Base::CFileSystem::GetInstance().CreateDirectory(_FileName.GetSubDirectory()))
    {
        // Something that is not a folder may stand in the way; mkdir then
        // leaves no error of its own.
        const int iError = errno != 0 && errno != EEXIST ? errno : ENOTDIR;
        throw Base::CFileException(
            "CreateDirectory", "Cannot create the folder of " + _FileName.GetShownName(), iError);
    }
    std::unique_ptr<Base::CFile> pFile = MakeFile();
    pFile->OpenForCreation(_FileName);
    // Close is guarded along with Write, because a failure while finishing the file must discard
    // it too. The exception is passed on, so the caller learns that the profile was not saved.
    try
    {
        pFile->Write(Data);
        pFile->Close();
    }
    catch (...)
    {
        pFile->Discard();
        throw;
    }
}

std::unique_ptr<Base::CFile> CStandardProfileFileManager::MakeFile()
{
    return std::make_unique<Base::CFile>();
}

Engine::CResourceHandle CStandardProfileFileManager::LoadFromBuffer(const Base::CFileName& _Name,
                                                                    Base::CBuffer& _Data)
{
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    // The setting belongs to the shared manager, so its former value is put back on both the
    // normal and the throwing path. Loading must finish here: Reader lives only inside the try
    // block, and _Data belongs to the caller.
    const bool bDeferred = Manager.IsDeferredLoading();
    Manager.SetDeferredLoading(false);
    Engine::CResourceHandle Resource;
    try
    {
        Base::CStreamReader Reader(&_Data);
        Resource = Manager.LoadResourceFromStream(ProfileRecordName(_Name), _Name, Reader,
                                                  Engine::CResourceManager::GetExtensionID(_Name),
                                                  static_cast<uint32_t>(_Data.GetSize()));
    }
    catch (...)
    {
        Manager.SetDeferredLoading(bDeferred);
        throw;
    }
    Manager.SetDeferredLoading(bDeferred);
    // The record is known by the longer key, while the resource itself carries the plain file
    // name. An invalid handle is returned as it is, for the caller to check.
    if (Resource.IsValidHandle())
        Resource.GetResource()->SetFileName(_Name);
    return Resource;
}

void CStandardProfileFileManager::ReadProfileFile(const Base::CFileName& _FileName,
                                                  Base::CBuffer& _Data)
{
    const Base::CExactFileNames Exact;
    Base::CFile File;
    // Opened before the size is checked, so the size is that of the file about to be read. The
    // limit itself is allowed: 1048576 bytes are read, 1048577 are refused.
    File.OpenForRead(_FileName);
    // A file no profile ever grows to is not read into memory at all.
    if (File.GetSize() > MaxFileSize)
        throw Base::CException("uSize <= MaxFileSize",
                               "The profile file " + _FileName.GetShownName() + " is " +
                                   Base::ConvertToString(File.GetSize()) +
                                   " bytes, more than any profile holds: it is not read");
    Base::CStreamReader Reader(&File);
    Reader.ReadAll(_Data);
    File.Close();
}

Engine::CResourceHandle CStandardProfileFileManager::Load(const Base::CFileName& _FileName)
{
    // Saves live in the user folder, outside the data folder the resource
    // manager's own file loads are confined to.
    Base::CBuffer Data;
    // Throws for a missing or oversized file, so the loader is not reached and no record is made
    // for it.
    ReadProfileFile(_FileName, Data);
    return LoadFromBuffer(_FileName, Data);
}
} // namespace Game
