/*
 * Finds the per-user data path and the program's own folder from the environment, the user
 * database and /proc, and creates folders along with their parents. The path lookups answer
 * failure with an empty string. Nothing is cached, so each call asks the system again.
 */
#include "platform/posix/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace Platform::Posix
{
namespace
{
bool IsFolder(const std::string& _strPath)
{
    struct stat Info;
    return stat(_strPath.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

std::string StripTrailingSlashes(std::string _strPath)
{
    while (_strPath.size() > 1 && _strPath.back() == '/')
        _strPath.pop_back();
    return _strPath;
}
} // namespace

std::string GetDataHome()
{
    // The rules call a relative value invalid: it would move with the
    // working folder.
    const char* szDataHome = std::getenv("XDG_DATA_HOME");
    if (szDataHome != nullptr && szDataHome[0] == '/')
        return StripTrailingSlashes(szDataHome);
    std::string strHome;
    const char* szHome = std::getenv("HOME");
    if (szHome != nullptr && szHome[0] == '/')
        strHome = szHome;
    else if (const passwd* pUser = getpwuid(getuid()); pUser != nullptr && pUser->pw_dir != nullptr)
        strHome = pUser->pw_dir;
    if (strHome.empty() || strHome[0] != '/')
        return std::string();
    strHome = StripTrailingSlashes(strHome);
    // A home of "/" is dropped here, so the result is "/.local/share" and not "//.local/share".
    return (strHome == "/" ? std::string() : strHome) + "/.local/share";
}

bool CreateFolders(const std::string& _strPath, unsigned _uMode)
{
    if (_strPath.empty())
        return false;
    size_t uPos = 0;
    while (uPos != std::string::npos)
    {
        // Searching from uPos + 1 skips a leading slash: "/a/b" gives "/a", then the whole path
        // once find returns npos, which also ends the loop.
        uPos = _strPath.find('/', uPos + 1);
        const std::string strPart = _strPath.substr(0, uPos);
        if (strPart.empty() || strPart.back() == '/')
            continue;
        // EEXIST also comes back for a plain file, so the check after the loop decides.
        if (mkdir(strPart.c_str(), static_cast<mode_t>(_uMode)) != 0 && errno != EEXIST)
            return false;
    }
    if (IsFolder(_strPath))
        return true;
    // Something else of that name stands in the way.
    errno = ENOTDIR;
    return false;
}

int GetFolderWriteError(const std::string& _strPath)
{
    return access(_strPath.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

std::string GetProgramFolder()
{
    std::vector<char> Path(PATH_MAX + 1, '\0');
    const ssize_t Length = readlink("/proc/self/exe", Path.data(), PATH_MAX);
    if (Length <= 0)
        return std::string();
    // readlink writes no terminator; its count sets the length.
    const std::string strPath(Path.data(), static_cast<size_t>(Length));
    const size_t uSlash = strPath.rfind('/');
    return uSlash == std::string::npos ? std::string() : strPath.substr(0, uSlash + 1);
}
} // namespace Platform::Posix
