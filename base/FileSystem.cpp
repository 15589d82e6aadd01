/*
 * Carries out the program's folder and file operations with POSIX calls. Names come in with
 * backslashes and CFile turns them into platform paths; entries read from a folder go the other
 * way through NameOfListedFile and NameOfListedFolder, which leave out those the program could not
 * name again. Depending on the operation, failure shows as a return value, as errno or as an
 * exception. The single instance records the working directory when it is first asked for, so that
 * must happen before anything else changes it if RestoreInitialDirectory is to lead back to the
 * start.
 */
#include "base/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/File.h"
#include "base/PlatformNames.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"

namespace Base
{
namespace
{
std::string Join(const std::string& _strDir, const std::string& _strName)
{
    // Entries of the working directory keep their bare names, without a "./" in front. The
    // directory text must not be empty, because back() is read below.
    if (_strDir == ".")
        return _strName;
    return _strDir.back() == '/' ? _strDir + _strName : _strDir + "/" + _strName;
}

bool IsDirectory(const std::string& _strPath)
{
    // stat follows links, so a link to a directory counts as a directory here.
    struct stat Status;
    return stat(_strPath.c_str(), &Status) == 0 && S_ISDIR(Status.st_mode);
}

CDirName ReadWorkingDirectory()
{
    // Given a null buffer, getcwd allocates one of the right size; it is ours to free once the
    // name has been built from it.
    char* szPath = getcwd(nullptr, 0);
    if (szPath == nullptr)
        return CDirName();
    // Bytes of the platform's, spelt so that the program's names keep them.
    const CDirName Path = NameOfPlatformFolder(szPath);
    std::free(szPath);
    return Path;
}

bool IsEmptyName(const CFileName& _FileName, const char* _szOperation)
{
    if (!_FileName.GetFullFileName().empty())
        return false;
    const CString strMessage = CString(_szOperation) + ": the file name is empty";
    BASE_ASSERT_MSG(false, strMessage.c_str());
    return true;
}

// The entries of a folder except "." and "..", in an order that does not
// depend on the file system: by name without regard to case, then by bytes.
std::vector<std::string> ReadEntries(const std::string& _strDir)
{
    std::vector<std::string> Names;
    DIR* pDir = opendir(_strDir.c_str());
    // A folder that cannot be opened gives the same empty list as a folder without entries.
    if (pDir == nullptr)
        return Names;
    while (const dirent* pEntry = readdir(pDir))
    {
        const std::string strName = pEntry->d_name;
        if (strName != "." && strName != "..")
            Names.push_back(strName);
    }
    closedir(pDir);
    std::sort(Names.begin(), Names.end(), [](const std::string& _A, const std::string& _B) {
        // "B" and "b" can exist side by side here and compare equal without case, so bytes settle
        // the tie: "b", "a", "B" come out as "a", "B", "b".
        const int iOrder = strcasecmp(_A.c_str(), _B.c_str());
        return iOrder != 0 ? iOrder < 0 : _A < _B;
    });
    return Names;
}

// Patterns written for the other platform: "*.*" (or any pattern ending in
// ".*") also matches names without an extension.
bool MatchesPattern(const std::string& _strPattern, const std::string& _strName)
{
    // FNM_NOESCAPE keeps a backslash in a pattern an ordinary character. FNM_PERIOD is not set, so
    // "*" also matches names that start with a dot.
    const int iFlags = FNM_CASEFOLD | FNM_NOESCAPE;
    if (fnmatch(_strPattern.c_str(), _strName.c_str(), iFlags) == 0)
        return true;
    if (_strPattern.size() >= 2 && _strPattern.compare(_strPattern.size() - 2, 2, ".*") == 0)
    {
        // "read*.*" has the stem "read*", which matches "readme". A name that does contain a dot
        // had its chance in the full match above.
        const std::string strStem = _strPattern.substr(0, _strPattern.size() - 2);
        return _strName.find('.') == std::string::npos && fnmatch(strStem.c_str(), _strName.c_str(), iFlags) == 0;
    }
    return false;
}

uint32_t ToMegabytes(double _dBytes)
{
    const double dMB = _dBytes / 1048576.0;
    // The limit is tested before the cast, because converting a double that does not fit into 32
    // bits is undefined.
    return dMB >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(dMB);
}
} // namespace

CFileSystemDrive CFileSystemDrive::FromFigures(uint32_t _uNumber, uint64_t _uTotalClusters, uint64_t _uFreeClusters,
                                               uint64_t _uSectorsPerCluster, uint64_t _uBytesPerSector)
{
    // Doubles keep the products from wrapping as 64-bit integers could. For example, 1000000
    // clusters, 250000 of them free, with 8 sectors of 512 bytes, make 4096 bytes a cluster, so
    // 3906 MB in total and 976 MB free.
    const double dClusterBytes = double(_uSectorsPerCluster) * double(_uBytesPerSector);
    CFileSystemDrive Drive;
    // Drive 1 becomes 'A' and drive 3 becomes 'C'.
    Drive.m_Letter = static_cast<char>(64 + _uNumber);
    Drive.m_uTotalMB = ToMegabytes(double(_uTotalClusters) * dClusterBytes);
    Drive.m_uFreeMB = ToMegabytes(double(_uFreeClusters) * dClusterBytes);
    // The rounded figure decides, so a drive with less than one whole megabyte left counts as
    // full.
    Drive.m_uState = Drive.m_uFreeMB != 0 ? STATE_FREE_SPACE : STATE_FULL;
    return Drive;
}

CFileSystem& CFileSystem::GetInstance()
{
    static CFileSystem s_Instance;
    return s_Instance;
}

CFileSystem::CFileSystem()
{
    m_CurrentDirectory = ReadWorkingDirectory();
    m_InitialDirectory = m_CurrentDirectory;
}

bool CFileSystem::DirectoryExists(const CDirName& _Path) const
{
    if (_Path.GetPath().empty())
        return true;
    // Whether the directory could be entered, without leaving the working
    // directory for it.
    const std::string strPath = CFile::GetPlatformPath(_Path);
    // For a directory, X_OK asks for the right to search it, which is what chdir needs.
    return IsDirectory(strPath) && access(strPath.c_str(), X_OK) == 0;
}

bool CFileSystem::FileExists(const CFileName& _FileName) const
{
    if (IsEmptyName(_FileName, "FileExists"))
        return false;
    // Without waiting on a named pipe for a writer.
    const int Fd = open(CFile::GetPlatformPath(_FileName).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
        return false;
    struct stat Status;
    // The open descriptor is examined, not the path again, so the answer is about the very thing
    // that was opened. Directories can be opened for reading too and have to be ruled out here.
    const bool bFile = fstat(Fd, &Status) == 0 && !S_ISDIR(Status.st_mode);
    close(Fd);
    return bFile;
}

bool CFileSystem::CreateDirectory(const CDirName& _Path)
{
    if (DirectoryExists(_Path))
        return true;
    // The existing part of the path was matched without regard to case; the
    // rest is made part by part as it is spelt.
    const std::string strPath = CFile::GetPlatformPath(_Path);
    size_t Pos = 0;
    int iError = 0;
    while (Pos != std::string::npos)
    {
        // The search starts one past the last slash, so the root slash of an absolute path is
        // never taken as a part. "a/b/c" yields "a", "a/b" and, once no slash is left, the whole
        // text. Doubled or trailing slashes give parts that end in '/', which are skipped.
        Pos = strPath.find('/', Pos + 1);
        const std::string strPart = strPath.substr(0, Pos);
        if (strPart.empty() || strPart.back() == '/' || IsDirectory(strPart))
            continue;
        const int r = mkdir(strPart.c_str(), 0777);
        // EEXIST is no failure yet: another process may have made the directory in the meantime,
        // or something else may hold the name. The check after the loop decides, and ENOTDIR is
        // the answer if no part was refused but the path still cannot be entered.
        if (r != 0 && errno != EEXIST)
        {
            iError = errno;
            BASE_ASSERT(r == 0);
            break;
        }
    }
    if (DirectoryExists(_Path))
        return true;
    // The caller tells why from errno: the refused part's answer, not what
    // the report or the last look left there.
    errno = iError != 0 ? iError : ENOTDIR;
    return false;
}

bool CFileSystem::DeleteFile(const CFileName& _FileName)
{
    if (IsEmptyName(_FileName, "DeleteFile"))
        return false;
    const std::string strPath = CFile::GetPlatformPath(_FileName);
    struct stat Status;
    // lstat looks at a link itself, so a link is removed even when it points to a directory or to
    // nothing. The thing it points to stays.
    if (lstat(strPath.c_str(), &Status) != 0 || S_ISDIR(Status.st_mode))
        return false;
    return unlink(strPath.c_str()) == 0;
}

int CFileSystem::RemoveEmptyDirectory(const CDirName& _Path)
{
    if (_Path.GetPath().empty())
    {
        BASE_ASSERT_MSG(false, "RemoveEmptyDirectory: the directory name is empty");
        return -1;
    }
    // rmdir refuses a directory that still has entries, so a wrong call cannot lose files.
    return rmdir(CFile::GetPlatformPath(_Path).c_str());
}

void CFileSystem::RemoveDirectory(const CDirName& _Root)
{
    // The empty name is the working directory: never removed by accident.
    if (_Root.GetPath().empty())
    {
        BASE_ASSERT_MSG(false, "RemoveDirectory: the directory name is empty");
        return;
    }
    const std::string strRoot = CFile::GetPlatformPath(_Root);
    struct stat Status;
    if (strRoot == "/" || lstat(strRoot.c_str(), &Status) != 0)
        return;
    if (S_ISLNK(Status.st_mode))
    {
        unlink(strRoot.c_str());
        return;
    }
    if (!S_ISDIR(Status.st_mode))
        return;

    // The list grows while it is walked; every directory is opened without
    // following a link, so the walk never leaves the tree.
    std::vector<std::string> Dirs{strRoot};
    // The loop goes by index because push_back may move the vector's contents, which would break
    // iterators and references. Each directory is added after its parent, and the removal below
    // depends on that order.
    for (size_t i = 0; i < Dirs.size(); ++i)
    {
        const int Fd = open(Dirs[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (Fd < 0)
            continue;
        // On success the stream owns the descriptor and closedir closes both; only a failed
        // fdopendir leaves it to be closed by hand.
        DIR* pDir = fdopendir(Fd);
        if (pDir == nullptr)
        {
            close(Fd);
            continue;
        }
        while (const dirent* pEntry = readdir(pDir))
        {
            const std::string strName = pEntry->d_name;
            if (strName == "." || strName == "..")
                continue;
            struct stat Entry;
            // Entries are looked up relative to the open directory and without following links, so
            // a link to a folder is unlinked below like a file and never joins the list.
            if (fstatat(Fd, strName.c_str(), &Entry, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(Entry.st_mode))
                Dirs.push_back(Join(Dirs[i], strName));
            else
                unlinkat(Fd, strName.c_str(), 0);
        }
        closedir(pDir);
    }
    // Going backwards removes children before their parents, as rmdir needs: t, t/a, t/b, t/a/c
    // are removed as t/a/c, t/b, t/a, t. Failures are passed over, so a directory that keeps an
    // entry stays, and its parents with it.
    for (size_t i = Dirs.size(); i-- > 0;)
        rmdir(Dirs[i].c_str());
    rmdir(strRoot.c_str());
}

void CFileSystem::CopyFile(const CFileName& _Source, const CFileName& _Destination)
{
    Copy(_Source, _Destination, true);
}

void CFileSystem::CopyToNewFile(const CFileName& _Source, const CFileName& _Destination)
{
    Copy(_Source, _Destination, false);
}

void CFileSystem::Copy(const CFileName& _Source, const CFileName& _Destination, bool _bReplace)
{
    // An empty name would mean the working folder here: it is refused before
    // anything is touched, as opening it would fail.
    if (_Source.GetFullFileName().empty())
        throw CFileNotFoundException("m_pFile", "Cannot open file  for read.");
    if (_Destination.GetFullFileName().empty())
        throw CFileException("m_pFile", "Cannot open file  for creation.");
    // The result is not checked here: if the folder could not be made, opening the destination
    // fails and that error reaches the caller.
    CreateDirectory(_Destination.GetSubDirectory());
    CFile Source;
    // The source is opened before the destination is created, so a missing source throws while an
    // existing destination still has its content.
    Source.OpenForRead(_Source);
    CFile Destination;
    if (_bReplace)
        Destination.OpenForCreation(_Destination);
    else
        Destination.OpenForNewFile(_Destination);
    {
        // The inner block ends the reader and the writer while the files they point to are still
        // open. The flush has to come before Destination is closed, or bytes still held by the
        // writer would have no file to go to.
        CStreamReader Reader(&Source);
        CStreamWriter Writer(&Destination);
        Reader.ReadTo(Writer, Source.GetSize());
        Writer.Flush();
    }
    Destination.Close();
    Source.Close();
}

void CFileSystem::MoveToNewName(const CFileName& _Source, const CFileName& _Destination)
{
    if (IsEmptyName(_Source, "MoveToNewName") || IsEmptyName(_Destination, "MoveToNewName"))
        throw CFileException("!_Source.IsEmpty() && !_Destination.IsEmpty()", "Cannot move with an empty file name.");
    const std::string strSource = CFile::GetPlatformPath(_Source);
    const std::string strDestination = CFile::GetPlatformPath(_Destination);
    // RENAME_NOREPLACE makes the check and the move one step: if the destination exists, the call
    // fails with EEXIST and nothing changes.
    int iResult = renameat2(AT_FDCWD, strSource.c_str(), AT_FDCWD, strDestination.c_str(), RENAME_NOREPLACE);
    // EINVAL comes from a file system without support for the flag, ENOSYS from a kernel without
    // the call. EINVAL also answers moving a folder into itself; the plain rename then fails with
    // the same error.
    if (iResult != 0 && (errno == EINVAL || errno == ENOSYS))
    {
        // A file system that cannot refuse in the same step: looked at first.
        struct stat Status;
        // lstat makes even a dangling link at the destination count as taken. iResult keeps its
        // failure in that case, so the EEXIST set here is what gets thrown.
        if (lstat(strDestination.c_str(), &Status) == 0)
            errno = EEXIST;
        else
            iResult = rename(strSource.c_str(), strDestination.c_str());
    }
    if (iResult != 0)
    {
        // Saved first, because building the message may make calls that change errno.
        const int iError = errno;
        throw CFileException("renameat2", "Cannot move " + _Source.GetShownName() + " to " +
                                              _Destination.GetShownName() + ": " + std::strerror(iError),
                             iError);
    }
}

CFileSystemFile CFileSystem::GetFileInfo(const CFileName& _FileName) const
{
    CFileSystemFile Info;
    Info.m_FileName = _FileName;
    if (IsEmptyName(_FileName, "GetFileInfo"))
        return Info;
    struct stat Status;
    // If the file cannot be looked up, the result still carries the name, with size and time left
    // at 0. A file of 1023 bytes also reports 0 KB, so a zero size does not prove that a file is
    // missing or empty.
    if (stat(CFile::GetPlatformPath(_FileName).c_str(), &Status) == 0)
    {
        Info.m_uSizeInKB = static_cast<uint64_t>(Status.st_size) / 1024u;
        Info.m_iTime = static_cast<int64_t>(Status.st_mtime);
    }
    return Info;
}

namespace
{
void ReportListedName(const CDirName& _Folder, const std::string& _strEntry)
{
    const CString strMessage = "\"" + CString(_strEntry) + "\" in " + CString(CFile::GetPlatformPath(_Folder)) +
                               " cannot be one name of that folder in the program's spelling: it is left out";
    AssertMsg(false, "IsValid()", strMessage.c_str(), "", 0);
}
} // namespace

bool NameOfListedFile(const CDirName& _Folder, const std::string& _strEntry, CFileName& _Name)
{
    // A backslash or colon is legal in a name on this platform but has a meaning in the program's
    // paths: "a\b" would be read as file "b" in folder "a".
    if (_strEntry.empty() || _strEntry.find_first_of("\\/:") != std::string::npos)
    {
        ReportListedName(_Folder, _strEntry);
        return false;
    }
    // A name the program's file names cannot hold was reported by them.
    CFileName Name;
    if (!Name.Set(_Folder.GetPath() + CString(_strEntry)))
        return false;
    // The text has to split back into exactly this folder and this entry, otherwise the name would
    // later lead to a different file. _Name is written only after this check, so a refusal leaves
    // the caller's value alone.
    if (Name.GetSubDirectory().GetPath() != _Folder.GetPath() || Name.GetFileName() != CString(_strEntry))
    {
        ReportListedName(_Folder, _strEntry);
        return false;
    }
    _Name = Name;
    return true;
}

bool NameOfListedFolder(const CDirName& _Folder, const std::string& _strEntry, CDirName& _Path)
{
    // The closing backslash marks the whole text as a directory, in the form that CFileName::Set
    // also hands over.
    const CString strJoined = _Folder.GetPath() + CString(_strEntry) + "\\";
    if (_strEntry.empty() || _strEntry.find_first_of("\\/:") != std::string::npos ||
        !CDirName::IsValidPath(strJoined))
    {
        ReportListedName(_Folder, _strEntry);
        return false;
    }
    _Path = CDirName(strJoined);
    return true;
}

uint32_t CFileSystem::ListDirectories(CArray<CFileSystemDir>* _pDirs, const CDirName& _rootPath) const
{
    BASE_ASSERT(_pDirs);
    BASE_ASSERT(_rootPath.IsValid());
    Assert(DirectoryExists(_rootPath), "PathExists(_rootPath)", "", 0);
    if (_pDirs == nullptr)
        return 0;
    const std::string strRoot = CFile::GetPlatformPath(_rootPath);
    uint32_t uCount = 0;
    for (const std::string& strName : ReadEntries(strRoot))
    {
        struct stat Status;
        // lstat keeps links to directories out, so a caller that descends through the results
        // cannot be led in a circle by a link. An entry that vanished since the folder was read is
        // skipped.
        if (lstat(Join(strRoot, strName).c_str(), &Status) != 0 || !S_ISDIR(Status.st_mode))
            continue;
        CFileSystemDir Dir;
        if (!NameOfListedFolder(_rootPath, strName, Dir.m_Path))
            continue;
        _pDirs->Add(Dir);
        ++uCount;
    }
    return uCount;
}

uint32_t CFileSystem::ListFiles(CArray<CFileSystemFile>* _pFiles, const CDirName& _rootPath,
                                const CString& _strPattern, const CString& _strExclusion) const
{
    BASE_ASSERT(_pFiles);
    BASE_ASSERT(_rootPath.IsValid());
    Assert(DirectoryExists(_rootPath), "PathExists(_rootPath)", "", 0);
    if (_pFiles == nullptr)
        return 0;
    const std::string strRoot = CFile::GetPlatformPath(_rootPath);
    uint32_t uCount = 0;
    for (const std::string& strName : ReadEntries(strRoot))
    {
        // A link counts as what it points to; a dangling one as an empty file.
        const std::string strPath = Join(strRoot, strName);
        struct stat Status;
        // stat never reports a link as such, so Status describes a link only when the fallback
        // ran, that is for a dangling one. The S_ISLNK test further down relies on this to give it
        // size 0.
        if (stat(strPath.c_str(), &Status) != 0 && lstat(strPath.c_str(), &Status) != 0)
            continue;
        if (S_ISDIR(Status.st_mode) || !MatchesPattern(_strPattern, strName))
            continue;
        // Counted before the exclusion and the name check, so the result can exceed the number
        // added: "*.txt" with exclusion "old" on "a.txt", "b.txt" and "old.txt" returns 3 and adds
        // 2. The exclusion text, unlike the pattern, is compared with regard to case.
        ++uCount;
        if (!_strExclusion.empty() && strName.find(_strExclusion) != std::string::npos)
            continue;
        CFileSystemFile File;
        if (!NameOfListedFile(_rootPath, strName, File.m_FileName))
            continue;
        File.m_uSizeInKB = S_ISLNK(Status.st_mode) ? 0 : static_cast<uint64_t>(Status.st_size) / 1024u;
        File.m_iTime = static_cast<int64_t>(Status.st_mtime);
        _pFiles->Add(File);
    }
    return uCount;
}

CFileSystemDrive CFileSystem::GetDriveInfo(uint32_t _uNumber) const
{
    struct statvfs Figures;
    // On failure all figures are zero, which FromFigures reports as a full drive of 0 MB.
    if (statvfs(".", &Figures) != 0)
        return CFileSystemDrive::FromFigures(_uNumber, 0, 0, 0, 0);
    // f_blocks and f_bavail are counted in units of f_frsize, so that is passed as the sector size
    // with one sector to a cluster. f_bavail leaves out blocks reserved for privileged processes.
    return CFileSystemDrive::FromFigures(_uNumber, Figures.f_blocks, Figures.f_bavail, 1, Figures.f_frsize);
}

bool CFileSystem::SetCurrentDirectory(const CDirName& _Path)
{
    if (!DirectoryExists(_Path))
        return false;
    if (chdir(CFile::GetPlatformPath(_Path).c_str()) != 0)
        return false;
    m_bChanged = true;
    // Read back from the system because _Path may be relative or differ in case from the real
    // folder.
    m_CurrentDirectory = ReadWorkingDirectory();
    return true;
}

void CFileSystem::RestoreInitialDirectory()
{
    // Only SetCurrentDirectory sets the flag, so a chdir made elsewhere does not by itself cause a
    // return to the start.
    if (!m_bChanged)
        return;
    m_CurrentDirectory = m_InitialDirectory;
    if (chdir(CFile::GetPlatformPath(m_InitialDirectory).c_str()) != 0)
        BASE_ASSERT_MSG(false, "The initial directory cannot be entered again");
}
} // namespace Base
