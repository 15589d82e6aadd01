// Names the platform hands in are bytes. A folder the platform names (the
// user's data home, the working folder) and a name a folder's listing gives
// are taken into the program's spelling only where its rules (a backslash is
// a separator, a colon a drive, "%?*|\"<>" invalid) would read them as they
// are; nothing the platform gives is parsed as another place.
#pragma once

#include <string>

#include "base/DirName.h"
#include "base/FileName.h"

namespace Base
{
// The name of an absolute folder the platform gave, in the program's
// spelling. Where the program's names would read one of its bytes otherwise,
// the folder gets a drive of its own, which this platform never uses, and
// that drive stands for its bytes wherever a name is handed to the system
// (CFile::GetPlatformPath). Empty for a name that is not absolute.
CDirName NameOfPlatformFolder(const std::string& _strPath);
// The platform's bytes for a name that begins with such a drive, with the
// separators after it turned into '/'; other names only have their
// separators turned.
std::string ToPlatformSpelling(const std::string& _strName);

// A name a folder's listing gave, as one name of that folder in the
// program's spelling; a name the program would read as another place (a file
// "..\x.sav" would be x.sav in the parent folder) is refused with a report.
bool NameOfListedFile(const CDirName& _Folder, const std::string& _strEntry, CFileName& _Name);
bool NameOfListedFolder(const CDirName& _Folder, const std::string& _strEntry, CDirName& _Path);
} // namespace Base
