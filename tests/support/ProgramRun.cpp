#include "tests/support/ProgramRun.h"

extern char** environ;

namespace TestSupport
{
std::vector<std::string> HeadlessEnvironment(const std::string& _strDataHome)
{
    std::vector<std::string> Environment;
    for (char** ppEntry = environ; *ppEntry != nullptr; ++ppEntry)
    {
        const std::string strEntry = *ppEntry;
        const std::string strName = strEntry.substr(0, strEntry.find('='));
        if (strName != "XDG_DATA_HOME" && strName != "SDL_VIDEODRIVER" && strName != "SDL_AUDIODRIVER" &&
            strName != "LIBGL_ALWAYS_SOFTWARE")
            Environment.push_back(strEntry);
    }
    Environment.push_back("XDG_DATA_HOME=" + _strDataHome);
    Environment.push_back("SDL_VIDEODRIVER=offscreen");
    Environment.push_back("SDL_AUDIODRIVER=dummy");
    Environment.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    return Environment;
}

std::vector<char*> ToPointerList(std::vector<std::string>& _Texts)
{
    std::vector<char*> Pointers;
    for (std::string& strText : _Texts)
        Pointers.push_back(strText.data());
    Pointers.push_back(nullptr);
    return Pointers;
}
} // namespace TestSupport
