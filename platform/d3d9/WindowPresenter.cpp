#include "platform/d3d9/WindowPresenter.h"

#include <SDL.h>

#include "platform/d3d9/Surface.h"

namespace Platform::D3D9
{
CWindowPresenter::CWindowPresenter(SDL_Window* _pWindow) : m_pWindow(_pWindow)
{
    if (m_pWindow)
        m_uWindowID = SDL_GetWindowID(m_pWindow);
}

CWindowPresenter::~CWindowPresenter() { DestroySource(); }

void CWindowPresenter::DestroySource()
{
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
    m_pWindow = nullptr;
    return false;
}

double CWindowPresenter::GetRefreshRate() const
{
    if (!m_pWindow)
        return 0.0;
    SDL_DisplayMode Mode;
    if (SDL_GetWindowDisplayMode(m_pWindow, &Mode) == 0 && Mode.refresh_rate > 0)
        return Mode.refresh_rate;
    const int Display = SDL_GetWindowDisplayIndex(m_pWindow);
    if (Display >= 0 && SDL_GetCurrentDisplayMode(Display, &Mode) == 0 && Mode.refresh_rate > 0)
        return Mode.refresh_rate;
    return 0.0;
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
    const int Copied = bSameSize ? SDL_BlitSurface(m_pSource, nullptr, pWindowSurface, nullptr)
                                 : SDL_BlitScaled(m_pSource, nullptr, pWindowSurface, nullptr);
    return Copied == 0 && SDL_UpdateWindowSurface(m_pWindow) == 0;
}
} // namespace Platform::D3D9
