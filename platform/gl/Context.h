// An OpenGL rendering context on an SDL window: fixed-function
// compatibility profile, double buffered, made current on the game thread
// once and kept current. Swapping and the swap interval go through SDL.
#pragma once

#include <string>

struct SDL_Window;

namespace Platform::GL
{
class CContext
{
public:
    // Asks SDL for the framebuffer the back end wants; call it before the
    // window is made, since some windowing systems pick the visual then.
    static void SetWindowAttributes();

    // Null, with SDL's words in _strError, when no context can be made (a
    // window without the OpenGL flag, or no driver).
    static CContext* Create(SDL_Window* _pWindow, std::string& _strError);
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    void MakeCurrent();
    void Swap();
    // 0 turns vertical sync off; false when the driver refuses.
    bool SetSwapInterval(int _iInterval);
    // False where no display paces the swaps, whatever the swap interval
    // says: the offscreen and dummy video drivers swap at once.
    static bool HasDisplaySync();
    SDL_Window* GetWindow() const { return m_pWindow; }

private:
    CContext(SDL_Window* _pWindow, void* _pContext) : m_pWindow(_pWindow), m_pContext(_pContext) {}

    SDL_Window* m_pWindow;
    void* m_pContext;
};
} // namespace Platform::GL
