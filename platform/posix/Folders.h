// Where the program keeps per-user data, and creating folders for it. The
// data home follows the XDG base-directory rules: $XDG_DATA_HOME when it is
// an absolute path, else ~/.local/share.
#pragma once

#include <string>

namespace Platform::Posix
{
// Without a trailing slash; empty when neither the variables nor the user
// database name a home.
std::string GetDataHome();
// Creates each missing folder of the path with the mode (before the umask).
// True when the path is a folder afterwards; otherwise errno tells why.
bool CreateFolders(const std::string& _strPath, unsigned _uMode);
// 0 when the process may create files in the folder, else the error number
// that says why not (EACCES, EROFS...).
int GetFolderWriteError(const std::string& _strPath);
// The running program's folder with its final slash; empty when unknown.
std::string GetProgramFolder();
} // namespace Platform::Posix
