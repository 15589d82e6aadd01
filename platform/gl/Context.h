// An OpenGL rendering context on an SDL window: fixed-function
// compatibility profile, double buffered, made current on the game thread
// once and kept current. Swapping and the swap interval go through SDL;
// where the driver can copy part of the back buffer to the window (GLX's
// MESA_copy_sub_buffer), frames can be shown without swapping instead.
#pragma once

#include <cstdint>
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

    // How a finished frame reaches the window.
    enum class ShowMode
    {
        // Swapped: the back buffer is undefined afterwards.
        Swap,
        // Copied from the back buffer, whole or in parts, which keeps it.
        Copy,
        // Nothing shows it (no display): the back buffer simply stays.
        Unseen,
    };
    ShowMode GetShowMode() const { return m_ShowMode; }

    void MakeCurrent();
    void Swap();
    // Under ShowMode::Copy: copies the back buffer's rectangles to the
    // window, each x, y (from the bottom), width, height; none at all copies
    // the whole window.
    void Copy(const int32_t* _pRects, uint32_t _uCount);
    // 0 turns vertical sync off; false when the driver refuses.
    bool SetSwapInterval(int _iInterval);
    // False where no display paces the swaps, whatever the swap interval
    // says: the offscreen and dummy video drivers swap at once.
    static bool HasDisplaySync();
    SDL_Window* GetWindow() const { return m_pWindow; }

private:
    using CopyFunction = void (*)(void* _pDisplay, unsigned long _Drawable, int _iX, int _iY, int _iWidth,
                                  int _iHeight);

    CContext(SDL_Window* _pWindow, void* _pContext) : m_pWindow(_pWindow), m_pContext(_pContext) {}
    // Looks for the copy, with the context current.
    void ChooseShowMode();

    SDL_Window* m_pWindow;
    void* m_pContext;
    ShowMode m_ShowMode = ShowMode::Swap;
    CopyFunction m_pCopy = nullptr;
    void* m_pDisplay = nullptr;
    unsigned long m_Drawable = 0;
};
} // namespace Platform::GL
