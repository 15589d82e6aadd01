#include "platform/sdl/MessageBox.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace Platform::SDL
{
namespace
{
bool IsSet(const char* _szName)
{
    const char* szValue = std::getenv(_szName);
    return szValue != nullptr && szValue[0] != '\0';
}
} // namespace

bool CanShowMessageBox()
{
    if (std::getenv("CI") != nullptr)
        return false;
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
        return false;
    // The headless drivers have nothing to show a box on.
    const char* szDriver = std::getenv("SDL_VIDEODRIVER");
    return szDriver == nullptr ||
           (std::strcmp(szDriver, "offscreen") != 0 && std::strcmp(szDriver, "dummy") != 0);
}

void ShowErrorBox(const char* _szText)
{
    if (CanShowMessageBox())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", _szText, nullptr);
}
} // namespace Platform::SDL
