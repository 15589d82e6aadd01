/*
 * Asks SDL about the display and frame of a window, and switches the window between its framed and
 * full-screen forms. The two queries change nothing and report failure as zeros rather than as an
 * error. Place issues its SDL calls in a deliberate order, and asks Platform::SDL::CWindow which
 * of two full-screen methods the display supports. No state is kept between calls.
 */
#include "platform/d3d9/WindowPlacement.h"

#include <SDL.h>

#include "platform/sdl/Window.h"

namespace Platform::D3D9
{
CWindowMetrics CWindowPlacement::Query(SDL_Window* _pWindow)
{
    CWindowMetrics Metrics;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return Metrics;
    int iDisplay = _pWindow != nullptr ? SDL_GetWindowDisplayIndex(_pWindow) : 0;
    if (iDisplay < 0)
        iDisplay = 0;
    SDL_DisplayMode Mode;
    if (SDL_GetDesktopDisplayMode(iDisplay, &Mode) == 0)
    {
        // Clamped before the conversion, since a negative int would turn into a huge unsigned
        // size.
        Metrics.m_DesktopWidth = uint32_t(Mode.w > 0 ? Mode.w : 0);
        Metrics.m_DesktopHeight = uint32_t(Mode.h > 0 ? Mode.h : 0);
    }
    int iTop = 0, iLeft = 0, iBottom = 0, iRight = 0;
    // Borderless and full-screen windows keep a frame size of zero. The null test has to come
    // first, as the flags are read from the window.
    if (_pWindow != nullptr && (SDL_GetWindowFlags(_pWindow) & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN)) == 0 &&
        SDL_GetWindowBordersSize(_pWindow, &iTop, &iLeft, &iBottom, &iRight) == 0)
    {
        Metrics.m_FrameWidth = uint32_t(iLeft + iRight > 0 ? iLeft + iRight : 0);
        Metrics.m_FrameHeight = uint32_t(iTop + iBottom > 0 ? iTop + iBottom : 0);
    }
    return Metrics;
}

double CWindowPlacement::QueryRefreshRate(SDL_Window* _pWindow)
{
    if (!_pWindow)
        return 0.0;
    SDL_DisplayMode Mode;
    // The window's own mode is tried first, then the current mode of its display. SDL gives a rate
    // of 0 for unspecified, so that counts as no answer.
    if (SDL_GetWindowDisplayMode(_pWindow, &Mode) == 0 && Mode.refresh_rate > 0)
        return Mode.refresh_rate;
    const int Display = SDL_GetWindowDisplayIndex(_pWindow);
    if (Display >= 0 && SDL_GetCurrentDisplayMode(Display, &Mode) == 0 && Mode.refresh_rate > 0)
        return Mode.refresh_rate;
    return 0.0;
}

void CWindowPlacement::Place(SDL_Window* _pWindow, bool _bFullScreen, int32_t _X, int32_t _Y, uint32_t _uWidth,
                             uint32_t _uHeight)
{
    if (_pWindow == nullptr)
        return;
    if (_bFullScreen)
    {
        // The desktop's own mode: the back buffer was sized to it.
        if (Platform::SDL::CWindow::IsFullScreenManaged(_pWindow))
        {
            SDL_SetWindowFullscreen(_pWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        // Nothing on the display would honour the request: the window covers
        // the display itself, without a frame.
        int iDisplay = SDL_GetWindowDisplayIndex(_pWindow);
        SDL_Rect Bounds;
        // The bounds are read before anything is changed, so a failure leaves the window as it
        // was.
        if (SDL_GetDisplayBounds(iDisplay >= 0 ? iDisplay : 0, &Bounds) != 0)
            return;
        SDL_SetWindowFullscreen(_pWindow, 0);
        SDL_SetWindowBordered(_pWindow, SDL_FALSE);
        SDL_SetWindowPosition(_pWindow, Bounds.x, Bounds.y);
        SDL_SetWindowSize(_pWindow, Bounds.w, Bounds.h);
        return;
    }
    // Full screen is left first: while it lasts, SDL only stores a new size or position for the
    // later return to windowed form.
    SDL_SetWindowFullscreen(_pWindow, 0);
    SDL_SetWindowBordered(_pWindow, SDL_TRUE);
    SDL_SetWindowSize(_pWindow, int(_uWidth), int(_uHeight));
    // SDL places the client area; the frame's corner is what was asked for.
    int iLeft = 0, iTop = 0, iBottom = 0, iRight = 0;
    if (SDL_GetWindowBordersSize(_pWindow, &iTop, &iLeft, &iBottom, &iRight) != 0)
        iTop = iLeft = 0;
    // With borders of 8 on the left and 30 on top, a requested corner of (100, 50) puts the client
    // area at (108, 80).
    SDL_SetWindowPosition(_pWindow, int(_X) + iLeft, int(_Y) + iTop);
}
} // namespace Platform::D3D9
