// Shows finished frames in an SDL window: the back buffer goes into a
// streaming texture the size of the buffer, stretched over the window.
#pragma once

#include <cstdint>

#include "base/Uncopyable.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace Platform::D3D9
{
class CSurface;

class CWindowPresenter : public Base::IUncopyable
{
public:
    explicit CWindowPresenter(SDL_Window* _pWindow);
    ~CWindowPresenter() override;

    // False when the window cannot show the frame (no renderer could be made,
    // or the window has been destroyed since).
    bool Present(const CSurface& _BackBuffer, bool _bVSync);
    SDL_Window* GetWindow() const { return m_pWindow; }

private:
    void DestroyTexture();
    // The window still exists; when it does not, its renderer and textures
    // went with it and are forgotten, never touched again.
    bool CheckWindow();

    SDL_Window* m_pWindow;
    uint32_t m_uWindowID = 0;
    SDL_Renderer* m_pRenderer = nullptr;
    SDL_Texture* m_pTexture = nullptr;
    uint32_t m_uTextureWidth = 0, m_uTextureHeight = 0;
    int m_VSync = -1;
};
} // namespace Platform::D3D9
