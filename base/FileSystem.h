// The one object through which the program asks about and changes folders
// and files: existence, creation with missing parents, deletion, removal of a
// tree, copies, listings, sizes and times, free space and the working
// directory. Names are CDirName and CFileName values; on this platform they
// resolve without regard to case where the exact spelling does not exist.
#pragma once

#include <cstdint>

#include "base/Array.h"
#include "base/DirName.h"
#include "base/FileName.h"
#include "base/String.h"
#include "base/Uncopyable.h"

namespace Base
{
class CFileSystemElement
{
    BASE_DECLARE_ROOT_TYPE(CFileSystemElement)
public:
    virtual ~CFileSystemElement() = default;
    // The byte size divided by 1024, rounded down.
    uint64_t m_uSizeInKB = 0;
};

class CFileSystemDir : public CFileSystemElement
{
    BASE_DECLARE_TYPE(CFileSystemDir, CFileSystemElement)
public:
    CDirName m_Path;
};

class CFileSystemFile : public CFileSystemElement
{
    BASE_DECLARE_TYPE(CFileSystemFile, CFileSystemElement)
public:
    CFileName m_FileName;
    // Seconds since 1970-01-01 00:00 UTC.
    int64_t m_iTime = 0;
};

class CFileSystemDrive
{
public:
    static constexpr uint32_t STATE_FREE_SPACE = 1;
    static constexpr uint32_t STATE_FULL = 2;

    // Sizes from the figures a file system reports, in whole megabytes.
    static CFileSystemDrive FromFigures(uint32_t _uNumber, uint64_t _uTotalClusters, uint64_t _uFreeClusters,
                                        uint64_t _uSectorsPerCluster, uint64_t _uBytesPerSector);

    bool operator==(const CFileSystemDrive& _Other) const { return m_Letter == _Other.m_Letter; }
    bool operator!=(const CFileSystemDrive& _Other) const { return m_Letter != _Other.m_Letter; }

    char m_Letter = 0;
    uint32_t m_uTotalMB = 0;
    uint32_t m_uFreeMB = 0;
    uint32_t m_uState = 0;
};

class CFileSystem : public IUncopyable
{
    BASE_DECLARE_TYPE(CFileSystem, IUncopyable)
public:
    static CFileSystem& GetInstance();

    // True for the empty path (the working directory).
    bool DirectoryExists(const CDirName& _Path) const;
    // True when the file can be opened for reading.
    bool FileExists(const CFileName& _FileName) const;
    // Creates every missing directory of the path; true when it exists
    // afterwards, else false with errno saying why.
    bool CreateDirectory(const CDirName& _Path);
    // True when the file was removed.
    bool DeleteFile(const CFileName& _FileName);
    // 0 on success, as the platform answers.
    int RemoveEmptyDirectory(const CDirName& _Path);
    // Removes the directory with everything in it. Symbolic links inside are
    // removed as links, never followed; a root that is a link loses only the link.
    void RemoveDirectory(const CDirName& _Root);
    // Creates the destination's directory first. Throws CFileNotFoundException
    // for a missing source and CFileException when the copy cannot be written.
    void CopyFile(const CFileName& _Source, const CFileName& _Destination);
    // The same, except that a file already at the destination is never
    // replaced: CFileException with EEXIST, and that file stays as it was.
    void CopyToNewFile(const CFileName& _Source, const CFileName& _Destination);
    // Renames whatever has the source name (a file, a folder, a named pipe)
    // within its file system. Nothing already at the destination is ever
    // replaced: CFileException with EEXIST, as for any other failure with
    // the system's error number.
    void MoveToNewName(const CFileName& _Source, const CFileName& _Destination);
    CFileSystemFile GetFileInfo(const CFileName& _FileName) const;

    // Appends the sub-directories of the root (symbolic links excluded);
    // returns how many it appended.
    uint32_t ListDirectories(CArray<CFileSystemDir>* _pDirs, const CDirName& _rootPath) const;
    // Appends the files matching the pattern ('*' and '?', without regard to
    // case; "*.*" matches every name) whose names do not contain the
    // exclusion text; returns the number that matched the pattern, excluded
    // ones included.
    uint32_t ListFiles(CArray<CFileSystemFile>* _pFiles, const CDirName& _rootPath, const CString& _strPattern,
                       const CString& _strExclusion) const;

    // This platform has one tree and no drive letters: every number reports
    // the file system that holds the working directory, under its letter.
    CFileSystemDrive GetDriveInfo(uint32_t _uNumber) const;

    bool SetCurrentDirectory(const CDirName& _Path);
    void RestoreInitialDirectory();
    const CDirName& GetCurrentDirectory() const { return m_CurrentDirectory; }
    const CDirName& GetInitialDirectory() const { return m_InitialDirectory; }

private:
    CFileSystem();
    void Copy(const CFileName& _Source, const CFileName& _Destination, bool _bReplace);

    CDirName m_CurrentDirectory;
    CDirName m_InitialDirectory;
    bool m_bChanged = false;
};
} // namespace Base
