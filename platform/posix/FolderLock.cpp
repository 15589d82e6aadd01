#include "platform/posix/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Platform::Posix
{
namespace
{
// Only a plain file of its own takes the lock: a hard link is another
// file's second name, and the holder's id written into it would land there.
int KeepOwnFile(int _iFd)
{
    struct stat Status = {};
    if (_iFd >= 0 && (fstat(_iFd, &Status) != 0 || !S_ISREG(Status.st_mode) || Status.st_nlink > 1))
    {
        close(_iFd);
        return -1;
    }
    return _iFd;
}

// The lock file as it is, when it cannot be made or written: a lock needs
// no write access. Without waiting on a named pipe.
int OpenExistingForReading(const std::string& _strPath)
{
    return KeepOwnFile(open(_strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
}
} // namespace

std::unique_ptr<CFolderLock> CFolderLock::Take(const std::string& _strFolder, std::string& _strProblem,
                                               bool* _pHeldElsewhere)
{
    if (_pHeldElsewhere != nullptr)
        *_pHeldElsewhere = false;
    const std::string strPath = _strFolder + "/" + FileName;
    int iFd = open(strPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    const int iOpenError = errno;
    iFd = KeepOwnFile(iFd);
    const bool bWritable = iFd >= 0;
    // A folder that cannot be written (or a lock file that is not a plain
    // file of its own) still takes a lock: on the file as it is, else on the
    // folder itself. Every copy in the same folder then meets the same lock.
    if (iFd < 0)
        iFd = OpenExistingForReading(strPath);
    if (iFd < 0)
        iFd = open(_strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (iFd < 0)
    {
        _strProblem = "the lock file " + strPath + " cannot be opened: " + std::strerror(iOpenError);
        return nullptr;
    }
    if (flock(iFd, LOCK_EX | LOCK_NB) != 0)
    {
        const int iError = errno;
        // The holder wrote its process id when it took the lock.
        char szHolder[32] = {};
        struct stat Status = {};
        const ssize_t Read = fstat(iFd, &Status) == 0 && S_ISREG(Status.st_mode)
                                 ? pread(iFd, szHolder, sizeof(szHolder) - 1, 0)
                                 : 0;
        close(iFd);
        if (iError != EWOULDBLOCK)
        {
            _strProblem = "the lock file " + strPath + " cannot be locked: " + std::strerror(iError);
            return nullptr;
        }
        if (_pHeldElsewhere != nullptr)
            *_pHeldElsewhere = true;
        std::string strHolder = Read > 0 ? std::string(szHolder, static_cast<size_t>(Read)) : std::string();
        strHolder = strHolder.substr(0, strHolder.find_first_not_of("0123456789"));
        _strProblem = "another copy of the game" + (strHolder.empty() ? std::string() : " (process " + strHolder + ")") +
                      " is running on the user folder " + _strFolder;
        return nullptr;
    }
    if (bWritable)
    {
        const std::string strId = std::to_string(getpid()) + "\n";
        if (ftruncate(iFd, 0) == 0)
        {
            // Only a note for whoever finds the folder taken; the lock holds without it.
            [[maybe_unused]] const ssize_t Written = pwrite(iFd, strId.data(), strId.size(), 0);
        }
    }
    return std::unique_ptr<CFolderLock>(new CFolderLock(iFd));
}

CFolderLock::~CFolderLock()
{
    // Closing the file ends the lock.
    close(m_iFd);
}
} // namespace Platform::Posix
