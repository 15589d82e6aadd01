#include "platform/sdl/MessageBox.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/posix/QuitSignals.h"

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
    if (!CanShowMessageBox())
        return;
    // The box waits for a click in a loop of its own: shown from a child
    // process, a quit signal (the terminal's Ctrl+C, a time limit) closes it
    // and the program goes on to its end.
    Posix::RunInChildUnlessQuit(
        [](void* _pText) {
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", static_cast<const char*>(_pText), nullptr);
        },
        const_cast<char*>(_szText));
}
} // namespace Platform::SDL
