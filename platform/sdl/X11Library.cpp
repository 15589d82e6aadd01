/*
 * Looks up a handful of Xlib functions by name on first use and reads the native X11 handles out
 * of an SDL window. The table is all or nothing, so one IsLoaded check covers every pointer in it.
 */
#include "platform/sdl/X11Library.h"

namespace Platform::SDL
{
#if defined(SDL_VIDEO_DRIVER_X11)
namespace
{
template <class F> void Find(void* _pLibrary, const char* _szName, F& _pFunction)
{
    _pFunction = reinterpret_cast<F>(SDL_LoadFunction(_pLibrary, _szName));
}
} // namespace

const SX11Library& GetX11Library()
{
    // A failed lookup is kept as well: later calls get the empty table and do not try again.
    static const SX11Library s_Library = [] {
        SX11Library Library;
        // The library SDL loaded: asking for it again only finds it. Kept
        // for the rest of the run, as SDL keeps it.
        void* pLibrary = SDL_LoadObject("libX11.so.6");
        if (pLibrary == nullptr)
            return Library;
        Find(pLibrary, "XSetErrorHandler", Library.m_pSetErrorHandler);
        Find(pLibrary, "XInternAtom", Library.m_pInternAtom);
        Find(pLibrary, "XGetWindowProperty", Library.m_pGetWindowProperty);
        Find(pLibrary, "XFree", Library.m_pFree);
        Find(pLibrary, "XDefaultRootWindow", Library.m_pDefaultRootWindow);
        Find(pLibrary, "XSync", Library.m_pSync);
        Find(pLibrary, "XGetGeometry", Library.m_pGetGeometry);
        Find(pLibrary, "XQueryExtension", Library.m_pQueryExtension);
        Find(pLibrary, "XPutBackEvent", Library.m_pPutBackEvent);
        // With eight of the nine functions found, the eight are dropped too.
        if (!Library.IsLoaded())
            Library = SX11Library();
        return Library;
    }();
    return s_Library;
}

bool GetX11Window(SDL_Window* _pWindow, Display*& _pDisplay, Window& _Window)
{
    SDL_SysWMinfo Info;
    // SDL checks this version before it fills the struct, so it must be set ahead of the query.
    SDL_VERSION(&Info.version);
    if (_pWindow == nullptr || SDL_GetWindowWMInfo(_pWindow, &Info) != SDL_TRUE || Info.subsystem != SDL_SYSWM_X11)
        return false;
    _pDisplay = Info.info.x11.display;
    _Window = Info.info.x11.window;
    return _pDisplay != nullptr;
}
#endif
} // namespace Platform::SDL
