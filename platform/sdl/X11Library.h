// The few Xlib calls the window code makes itself, looked up at run time in
// the library SDL's X11 driver has loaded: nothing links Xlib, and systems
// without it (or other video drivers) simply have none of them.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

namespace Platform::SDL
{
#if defined(SDL_VIDEO_DRIVER_X11)
struct SX11Library
{
    using ErrorHandler = int (*)(Display*, XErrorEvent*);
    ErrorHandler (*m_pSetErrorHandler)(ErrorHandler) = nullptr;
    Atom (*m_pInternAtom)(Display*, const char*, Bool) = nullptr;
    int (*m_pGetWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                unsigned long*, unsigned char**) = nullptr;
    int (*m_pFree)(void*) = nullptr;
    Window (*m_pDefaultRootWindow)(Display*) = nullptr;
    int (*m_pSync)(Display*, Bool) = nullptr;
    Status (*m_pGetGeometry)(Display*, Drawable, Window*, int*, int*, unsigned int*, unsigned int*, unsigned int*,
                             unsigned int*) = nullptr;
    Bool (*m_pQueryExtension)(Display*, const char*, int*, int*, int*) = nullptr;
    int (*m_pPutBackEvent)(Display*, XEvent*) = nullptr;

    bool IsLoaded() const
    {
        return m_pSetErrorHandler != nullptr && m_pInternAtom != nullptr && m_pGetWindowProperty != nullptr &&
               m_pFree != nullptr && m_pDefaultRootWindow != nullptr && m_pSync != nullptr &&
               m_pGetGeometry != nullptr && m_pQueryExtension != nullptr && m_pPutBackEvent != nullptr;
    }
};

// Loaded once; every pointer null when the library is not there.
const SX11Library& GetX11Library();
// The X display and window behind an SDL window; false on other drivers.
bool GetX11Window(SDL_Window* _pWindow, Display*& _pDisplay, Window& _Window);
#endif
} // namespace Platform::SDL
