// The stream over a file of the local file system, opened for reading, for
// creation or for appending, and read or written through a stream reader or
// writer. A file opened for creation is written beside its target and only
// replaces it once everything reached the disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/FileName.h"
#include "base/Stream.h"

namespace Base
{
class CFile : public CStream
{
    BASE_DECLARE_TYPE(CFile, CStream)
public:
    CFile() = default;
    // Closes a file still open. A file being created is committed, unless the
    // destructor runs during unwinding: then the old file is left untouched.
    ~CFile() override;

    uint32_t GetSize() const override { return m_uSize; }
    // Writes at the file position; the recorded position and size stay as
    // they are. A short write is remembered and fails the Close.
    uint32_t Write(const CBuffer& _Buffer) override;
    uint32_t Read(CBuffer* _pBuffer, uint32_t _uStartPos, uint32_t _uSize) override;
    bool IsDataAvailable() const override { return !IsEndOfFile(); }
    void SetPosition(uint32_t _uPosition) override;

    // Throws CFileNotFoundException when the file cannot be opened or is not
    // a regular file; opening never waits (on a named pipe, say).
    virtual void OpenForRead(const CFileName& _FileName);
    // Writes go to a temporary file in the same folder; Close renames it over
    // the target. The temporary name is "." + the name + ".tmp-" and six
    // random letters, with the name's start dropped where that would pass the
    // longest name the folder takes. Throws CFileException when the temporary
    // file cannot be made.
    virtual void OpenForCreation(const CFileName& _FileName);
    // As OpenForCreation, but Close never replaces a file: when one is there
    // by then it throws CFileException with EEXIST and leaves that file be.
    void OpenForNewFile(const CFileName& _FileName);
    // Creates the file when missing; every write goes to the end. Throws
    // CFileException when the file cannot be opened, or when anything but a
    // regular file of its own stands there: a symbolic link is not followed,
    // a file with another name (a hard link) is refused with EMLINK, and a
    // named pipe is refused without waiting for its reader.
    virtual void OpenForAppend(const CFileName& _FileName);
    // For a written file: flushes, syncs a created file to the disk and
    // renames it over its target. Any failure throws CFileException, and a
    // created file's target then keeps its old content.
    virtual void Close();
    virtual bool IsEndOfFile() const;

    // Drops a file being created without touching its target; otherwise the
    // same as Close without reporting.
    void Discard();

    bool IsOpenForRead() const { return m_bOpenForRead; }
    bool IsOpen() const { return m_bOpen; }
    const CFileName& GetFileName() const { return m_FileName; }

    // The path handed to the operating system: separators turned into '/'
    // and, where the exact path does not exist, each part matched without
    // regard to case, as the data's names expect (not while a
    // CExactFileNames lives).
    static std::string GetPlatformPath(const CFileName& _FileName);
    // The same for a directory, without its final separator ("." for the
    // empty directory, which is the working directory).
    static std::string GetPlatformPath(const CDirName& _DirName);
    // True when the folder exists, looked up the same way; the empty name is
    // the working folder.
    static bool IsFolder(const CDirName& _Folder);

private:
    enum class EMode
    {
        Closed,
        Read,
        Create,
        Append,
    };

    void Reset();

    CFileName m_FileName;
    std::FILE* m_pFile = nullptr;
    uint32_t m_uSize = 0;
    bool m_bOpenForRead = false;
    bool m_bOpen = false;
    EMode m_eMode = EMode::Closed;
    bool m_bWriteFailed = false;
    // Close links the written file to its target instead of renaming.
    bool m_bNewFileOnly = false;
    // The errno of the first failed write, 0 when none failed.
    int m_iWriteError = 0;
    std::string m_strTargetPath;
    std::string m_strTempPath;
    // Exceptions in flight when a creation began: more at destruction means
    // the writing code is unwinding and its output is incomplete.
    int m_iUncaughtAtOpen = 0;
};
// The name, in the folder _strDir, of the temporary file that a file named
// _strBase is written under before it takes its name: always short enough
// for the folder, whatever the length of _strBase it accepts.
std::string TemporaryBaseName(const std::string& _strDir, const std::string& _strBase);

// While one lives, names reach the operating system exactly as spelt: for
// files the program names itself (a player's save), where two spellings are
// two files, and a name that only matches another's letters in another case
// must not find that other file. Scopes nest; one thread's scope leaves the
// other threads alone.
class CExactFileNames
{
public:
    CExactFileNames();
    ~CExactFileNames();
    CExactFileNames(const CExactFileNames&) = delete;
    CExactFileNames& operator=(const CExactFileNames&) = delete;

    static bool IsActive();
};
} // namespace Base
