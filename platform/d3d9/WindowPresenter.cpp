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

CWindowPresenter::~CWindowPresenter()
{
    if (!CheckWindow())
        return;
    DestroyTexture();
    if (m_pRenderer)
        SDL_DestroyRenderer(m_pRenderer);
}

void CWindowPresenter::DestroyTexture()
{
    if (m_pTexture)
        SDL_DestroyTexture(m_pTexture);
    m_pTexture = nullptr;
    m_uTextureWidth = m_uTextureHeight = 0;
}

bool CWindowPresenter::CheckWindow()
{
    // Window ids are never reused, so an id that finds the same window means
    // the very window this presenter was made for.
    if (m_pWindow && m_uWindowID != 0 && SDL_GetWindowFromID(m_uWindowID) == m_pWindow)
        return true;
    m_pWindow = nullptr;
    m_pRenderer = nullptr;
    m_pTexture = nullptr;
    m_uTextureWidth = m_uTextureHeight = 0;
    return false;
}

bool CWindowPresenter::Present(const CSurface& _BackBuffer, bool _bVSync)
{
    if (!CheckWindow())
        return false;
    if (!m_pRenderer)
    {
        m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, 0);
        if (!m_pRenderer)
            m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, SDL_RENDERER_SOFTWARE);
        if (!m_pRenderer)
            return false;
    }
    if (m_VSync != int(_bVSync))
    {
        SDL_RenderSetVSync(m_pRenderer, _bVSync ? 1 : 0);
        m_VSync = int(_bVSync);
    }
    if (!m_pTexture || m_uTextureWidth != _BackBuffer.GetWidth() || m_uTextureHeight != _BackBuffer.GetHeight())
    {
        DestroyTexture();
        m_pTexture = SDL_CreateTexture(m_pRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       int(_BackBuffer.GetWidth()), int(_BackBuffer.GetHeight()));
        if (!m_pTexture)
            return false;
        m_uTextureWidth = _BackBuffer.GetWidth();
        m_uTextureHeight = _BackBuffer.GetHeight();
        // The back buffer's alpha is whatever blending left there; the window
        // shows colour only.
        SDL_SetTextureBlendMode(m_pTexture, SDL_BLENDMODE_NONE);
    }
    if (SDL_UpdateTexture(m_pTexture, nullptr, _BackBuffer.GetBits(), int(_BackBuffer.GetPitch())) != 0)
        return false;
    SDL_RenderCopy(m_pRenderer, m_pTexture, nullptr, nullptr);
    SDL_RenderPresent(m_pRenderer);
    return true;
}
} // namespace Platform::D3D9
