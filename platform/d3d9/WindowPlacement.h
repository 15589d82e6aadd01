// What the Direct3D 9 back end asks of the window it draws into: the size of
// the desktop the window is on, what the window's frame adds around its
// client area, and moving the window between the framed and the full-screen
// form.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace Platform::D3D9
{
struct CWindowMetrics
{
    uint32_t m_DesktopWidth = 0;
    uint32_t m_DesktopHeight = 0;
    // Width and height the frame (caption, borders) adds to the client area.
    uint32_t m_FrameWidth = 0;
    uint32_t m_FrameHeight = 0;
};

class CWindowPlacement
{
public:
    // The desktop of the window's display (the first display without a
    // window). A system without a video subsystem answers a zero desktop;
    // a frame the windowing system does not report counts as none.
    static CWindowMetrics Query(SDL_Window* _pWindow);
    // The refresh of the window's display in hertz, 0 when unknown.
    static double QueryRefreshRate(SDL_Window* _pWindow);

    // Where a framed window of that outer extent starts so that it sits in
    // the middle of the desktop: both renderers place their window so, and
    // one larger than the desktop starts at its edge.
    static int32_t CentredCorner(uint32_t _uDesktop, uint32_t _uFramed)
    {
        return _uDesktop >= _uFramed ? int32_t((_uDesktop - _uFramed) / 2) : 0;
    }

    // Full screen: the window covers its display in the desktop's mode (on
    // a display without a window manager, as a frameless window).
    // Windowed: framed, client area _uWidth x _uHeight with its frame's
    // top-left corner at (_X, _Y). Null is ignored.
    static void Place(SDL_Window* _pWindow, bool _bFullScreen, int32_t _X, int32_t _Y, uint32_t _uWidth,
                      uint32_t _uHeight);
};
} // namespace Platform::D3D9
