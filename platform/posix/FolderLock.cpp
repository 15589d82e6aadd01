#include "platform/posix/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Platform::Posix
{
std::unique_ptr<CFolderLock> CFolderLock::Take(const std::string& _strFolder, std::string& _strProblem)
{
    const std::string strPath = _strFolder + "/" + FileName;
    const int iFd = open(strPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (iFd < 0)
    {
        _strProblem = "the lock file " + strPath + " cannot be opened: " + std::strerror(errno);
        return nullptr;
    }
    if (flock(iFd, LOCK_EX | LOCK_NB) != 0)
    {
        const int iError = errno;
        // The holder wrote its process id when it took the lock.
        char szHolder[32] = {};
        const ssize_t Read = pread(iFd, szHolder, sizeof(szHolder) - 1, 0);
        close(iFd);
        if (iError != EWOULDBLOCK)
        {
            _strProblem = "the lock file " + strPath + " cannot be locked: " + std::strerror(iError);
            return nullptr;
        }
        std::string strHolder = Read > 0 ? std::string(szHolder, static_cast<size_t>(Read)) : std::string();
        strHolder = strHolder.substr(0, strHolder.find_first_not_of("0123456789"));
        _strProblem = "another copy of the game" + (strHolder.empty() ? std::string() : " (process " + strHolder + ")") +
                      " is running on the user folder " + _strFolder;
        return nullptr;
    }
    const std::string strId = std::to_string(getpid()) + "\n";
    if (ftruncate(iFd, 0) == 0)
    {
        // Only a note for whoever finds the folder taken; the lock holds without it.
        [[maybe_unused]] const ssize_t Written = pwrite(iFd, strId.data(), strId.size(), 0);
    }
    return std::unique_ptr<CFolderLock>(new CFolderLock(iFd));
}

CFolderLock::~CFolderLock()
{
    // Closing the file ends the lock.
    close(m_iFd);
}
} // namespace Platform::Posix
