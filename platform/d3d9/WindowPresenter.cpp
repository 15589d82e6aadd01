/*
 * Copies finished back buffers into an SDL window's pixel surface and shows them, either whole, by
 * rectangles or row by row. The routes share m_bHoldsFrame: a direct copy of the whole frame sets
 * it, window events clear it, and the rectangle route relies on it to know that the pixels it
 * skips are still right. For the row route, BeginRows, CopyRows and EndRows must run in that
 * order, with m_pRowsTarget holding the surface in between. CheckWindow comes before any use of
 * the window surface, because SDL frees that surface together with its window.
 */
#include "platform/d3d9/WindowPresenter.h"

#include <SDL.h>

#include <vector>

#include "platform/d3d9/Surface.h"
#include "platform/d3d9/Types.h"
#include "platform/d3d9/WindowPlacement.h"

namespace Platform::D3D9
{
// The count is in pixels, not bytes. The OR fills the top byte and leaves the colour alone:
// 0x40123456 becomes 0xFF123456.
void CopyOpaque(const uint32_t* _pSource, uint32_t* _pDest, size_t _Count)
{
    for (size_t i = 0; i < _Count; ++i)
        _pDest[i] = _pSource[i] | 0xFF000000u;
}

CWindowPresenter::CWindowPresenter(SDL_Window* _pWindow) : m_pWindow(_pWindow)
{
    // Without a window the id stays 0, which makes CheckWindow fail and tells the destructor that
    // no watch was added.
    if (m_pWindow)
    {
        m_uWindowID = SDL_GetWindowID(m_pWindow);
        SDL_AddEventWatch(&CWindowPresenter::OnEvent, this);
    }
    // Unless told otherwise, SDL backs a window surface with a renderer and a
    // texture (OpenGL, software rasterised where there is no GPU): slower to
    // start and to show than the system's own framebuffer. SDL reads this the
    // first time any window asks for its surface; the environment still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

CWindowPresenter::~CWindowPresenter()
{
    // Tests the id, not m_pWindow: CheckWindow nulls the pointer once the window is gone, yet the
    // watch must still be removed or SDL would go on calling OnEvent with a dead presenter.
    if (m_uWindowID != 0)
        SDL_DelEventWatch(&CWindowPresenter::OnEvent, this);
    DestroySource();
}

// SDL calls a watch when an event is added to its queue, so the flag drops before the program
// takes the event out. SDL ignores the value a watch returns.
int CWindowPresenter::OnEvent(void* _pPresenter, SDL_Event* _pEvent)
{
    auto* pPresenter = static_cast<CWindowPresenter*>(_pPresenter);
    if (_pEvent->type == SDL_WINDOWEVENT && _pEvent->window.windowID == pPresenter->m_uWindowID)
    {
        switch (_pEvent->window.event)
        {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            pPresenter->m_bHoldsFrame = false;
            break;
        default:
            break;
        }
    }
    return 0;
}

void CWindowPresenter::DestroySource()
{
    // The surface only wraps the back buffer's memory, so freeing it leaves the pixels with their
    // CSurface.
    if (m_pSource)
        SDL_FreeSurface(m_pSource);
    m_pSource = nullptr;
    m_pSourceBits = nullptr;
}

bool CWindowPresenter::CheckWindow()
{
    // Window ids are never reused, so an id that finds the same window means
    // the very window this presenter was made for.
    if (m_pWindow && m_uWindowID != 0 && SDL_GetWindowFromID(m_uWindowID) == m_pWindow)
        return true;
    // Makes the loss permanent: later checks fail on the null pointer, and GetWindow answers null.
    m_pWindow = nullptr;
    return false;
}

double CWindowPresenter::GetRefreshRate() const
{
    return CWindowPlacement::QueryRefreshRate(m_pWindow);
}

bool CWindowPresenter::Present(const CSurface& _BackBuffer)
{
    if (!CheckWindow())
        return false;
    // SDL remakes the window surface after a resize; asking every frame
    // costs nothing when it is still valid.
    SDL_Surface* pWindowSurface = SDL_GetWindowSurface(m_pWindow);
    if (!pWindowSurface)
        return false;
    const int Width = int(_BackBuffer.GetWidth()), Height = int(_BackBuffer.GetHeight());
    // The wrapper points at the back buffer's memory, so newly drawn pixels show through it
    // without a rebuild. A new address or size calls for a new wrapper.
    if (!m_pSource || m_pSourceBits != _BackBuffer.GetBits() || m_pSource->w != Width || m_pSource->h != Height)
    {
        DestroySource();
        // The back buffer's alpha is whatever blending left there; the window
        // shows colour only.
        m_pSource = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(_BackBuffer.GetBits()), Width, Height, 32,
                                                       int(_BackBuffer.GetPitch()), SDL_PIXELFORMAT_XRGB8888);
        if (!m_pSource)
            return false;
        m_pSourceBits = _BackBuffer.GetBits();
        SDL_SetSurfaceBlendMode(m_pSource, SDL_BLENDMODE_NONE);
    }
    const bool bSameSize = pWindowSurface->w == Width && pWindowSurface->h == Height;
    const uint32_t uFormat = pWindowSurface->format->format;
    int Copied = 0;
    // Cleared before copying, so a failed lock or a picture that went through a blit leaves it
    // false.
    m_bHoldsFrame = false;
    if (bSameSize && (uFormat == SDL_PIXELFORMAT_ARGB8888 || uFormat == SDL_PIXELFORMAT_XRGB8888))
    {
        // The usual case: one pass over the rows, alpha made opaque, instead
        // of SDL's general converter.
        if (SDL_MUSTLOCK(pWindowSurface) && SDL_LockSurface(pWindowSurface) != 0)
            return false;
        const uint8_t* pSource = _BackBuffer.GetBits();
        uint8_t* pDest = static_cast<uint8_t*>(pWindowSurface->pixels);
        for (int y = 0; y < Height; ++y, pSource += _BackBuffer.GetPitch(), pDest += pWindowSurface->pitch)
            CopyOpaque(reinterpret_cast<const uint32_t*>(pSource), reinterpret_cast<uint32_t*>(pDest), size_t(Width));
        if (SDL_MUSTLOCK(pWindowSurface))
            SDL_UnlockSurface(pWindowSurface);
        // Set on this path alone, where the surface is known to be 32-bit. The rectangle route
        // writes 4-byte pixels without checking the format itself, and depends on that.
        m_bHoldsFrame = true;
    }
    else
        Copied = bSameSize ? SDL_BlitSurface(m_pSource, nullptr, pWindowSurface, nullptr)
                           : SDL_BlitScaled(m_pSource, nullptr, pWindowSurface, nullptr);
    // Copied is still 0 after the direct path; a failed blit keeps a bad picture from being shown.
    return Copied == 0 && SDL_UpdateWindowSurface(m_pWindow) == 0;
}

CWindowPresenter::CRows CWindowPresenter::BeginRows(const CSurface& _BackBuffer)
{
    if (!CheckWindow())
        return {};
    SDL_Surface* pWindowSurface = SDL_GetWindowSurface(m_pWindow);
    if (pWindowSurface == nullptr || pWindowSurface->w != int(_BackBuffer.GetWidth()) ||
        pWindowSurface->h != int(_BackBuffer.GetHeight()) ||
        (pWindowSurface->format->format != SDL_PIXELFORMAT_ARGB8888 &&
         pWindowSurface->format->format != SDL_PIXELFORMAT_XRGB8888))
        return {};
    // The lock taken here stays in force after the return and is released by EndRows.
    if (SDL_MUSTLOCK(pWindowSurface) && SDL_LockSurface(pWindowSurface) != 0)
        return {};
    // Until EndRows the surface may mix old and new rows, so it does not count as a whole frame.
    m_bHoldsFrame = false;
    m_pRowsTarget = pWindowSurface;
    return {static_cast<uint8_t*>(pWindowSurface->pixels), size_t(pWindowSurface->pitch)};
}

// Source rows are packed with no padding, while the target goes by its pitch in bytes: at width
// 640, row 2 starts at source pixel 1280. _Bottom is exclusive, so the bands 0 to 100 and 100 to
// 200 do not overlap.
void CWindowPresenter::CopyRows(const CRows& _Rows, const uint32_t* _pSource, uint32_t _uWidth, int32_t _Top,
                                int32_t _Bottom)
{
    for (int32_t y = _Top; y < _Bottom; ++y)
        CopyOpaque(_pSource + size_t(y) * _uWidth, reinterpret_cast<uint32_t*>(_Rows.m_pPixels + size_t(y) * _Rows.m_uPitch),
                   _uWidth);
}

bool CWindowPresenter::EndRows()
{
    SDL_Surface* pWindowSurface = m_pRowsTarget;
    // Taken out at once, so a second EndRows without a new BeginRows returns false. If the window
    // has gone, the surface went with it and must not be unlocked.
    m_pRowsTarget = nullptr;
    if (pWindowSurface == nullptr || !CheckWindow())
        return false;
    if (SDL_MUSTLOCK(pWindowSurface))
        SDL_UnlockSurface(pWindowSurface);
    m_bHoldsFrame = true;
    return SDL_UpdateWindowSurface(m_pWindow) == 0;
}

bool CWindowPresenter::Present(const CSurface& _BackBuffer, const CRect* _pRects, uint32_t _uCount)
{
    if (!CheckWindow())
        return false;
    SDL_Surface* pWindowSurface = SDL_GetWindowSurface(m_pWindow);
    const int Width = int(_BackBuffer.GetWidth()), Height = int(_BackBuffer.GetHeight());
    if (pWindowSurface == nullptr || !m_bHoldsFrame || pWindowSurface->w != Width || pWindowSurface->h != Height)
        return Present(_BackBuffer);
    // The window already holds the frame and nothing in it changed, so this is a success.
    if (_uCount == 0)
        return true;
    if (SDL_MUSTLOCK(pWindowSurface) && SDL_LockSurface(pWindowSurface) != 0)
        return false;
    std::vector<SDL_Rect> Rects;
    Rects.reserve(_uCount);
    for (uint32_t i = 0; i < _uCount; ++i)
    {
        const CRect& R = _pRects[i];
        // Offsets are in bytes, at 4 per pixel: left 10 and top 2 with a pitch of 2560 start at 2
        // * 2560 + 40 = 5160.
        const uint8_t* pSource = _BackBuffer.GetBits() + size_t(R.m_Top) * _BackBuffer.GetPitch() + size_t(R.m_Left) * 4;
        uint8_t* pDest = static_cast<uint8_t*>(pWindowSurface->pixels) + size_t(R.m_Top) * size_t(pWindowSurface->pitch) +
                         size_t(R.m_Left) * 4;
        for (int32_t y = R.m_Top; y < R.m_Bottom;
             ++y, pSource += _BackBuffer.GetPitch(), pDest += pWindowSurface->pitch)
            CopyOpaque(reinterpret_cast<const uint32_t*>(pSource), reinterpret_cast<uint32_t*>(pDest),
                       size_t(R.m_Right - R.m_Left));
        // The right and bottom edges are exclusive, so left 10 and right 30 give a width of 20.
        Rects.push_back(SDL_Rect{R.m_Left, R.m_Top, R.m_Right - R.m_Left, R.m_Bottom - R.m_Top});
    }
    if (SDL_MUSTLOCK(pWindowSurface))
        SDL_UnlockSurface(pWindowSurface);
    return SDL_UpdateWindowSurfaceRects(m_pWindow, Rects.data(), int(Rects.size())) == 0;
}
} // namespace Platform::D3D9
