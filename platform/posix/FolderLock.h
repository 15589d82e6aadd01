// One running copy of the program per user folder: an advisory lock on a
// file in the folder, held for as long as the lock object lives. The lock
// belongs to the open file, so the system lets it go with the process,
// however that ends: a crashed copy never leaves the folder locked.
#pragma once

#include <memory>
#include <string>

namespace Platform::Posix
{
class CFolderLock
{
public:
    static constexpr const char* FileName = "instance.lock";

    // The lock on the folder (which must exist), or null when another open
    // file holds it, in this process or another (*_pHeldElsewhere then
    // true), or nothing can be locked; _strProblem then tells which, with
    // the holder's process id when it is known. A folder that cannot be
    // written is still locked: through the lock file as it is, or when
    // there is none (or it is no plain file) through the folder itself.
    static std::unique_ptr<CFolderLock> Take(const std::string& _strFolder, std::string& _strProblem,
                                             bool* _pHeldElsewhere = nullptr);
    ~CFolderLock();
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

private:
    explicit CFolderLock(int _iFd) : m_iFd(_iFd) {}

    int m_iFd;
};
} // namespace Platform::Posix
