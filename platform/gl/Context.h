// An OpenGL rendering context on an SDL window: fixed-function
// compatibility profile, double buffered, made current on the game thread
// once and kept current. Swapping and the swap interval go through SDL;
// where the driver can copy part of the back buffer to the window (GLX's
// MESA_copy_sub_buffer), frames can be shown without swapping instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace Platform::GL
{
class CContext
{
public:
    // Asks SDL for the framebuffer the back end wants, and Mesa's software
    // rasteriser for no threads of its own (unless the environment names a
    // count); call it before the window is made, since some windowing
    // systems pick the visual, and start the driver, then.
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
    // the whole frame. The frame was drawn for _iFrameWidth x _iFrameHeight.
    // False when the whole frame was swapped instead (see PlanCopy): the back
    // buffer is then undefined, and the next frame must be drawn whole.
    bool Copy(const int32_t* _pRects, uint32_t _uCount, int _iFrameWidth, int _iFrameHeight);

    // A size in pixels; 0 x 0 when unknown.
    struct SSize
    {
        int m_iWidth = 0;
        int m_iHeight = 0;
        bool operator==(const SSize&) const = default;
    };
    // What a copy does. The driver draws into a buffer it sizes to the window
    // only when a swap lets it look again, and copying a rectangle outside
    // that buffer is an error the display answers by ending the program. So
    // the rectangles are cut to the buffer, and the whole frame is swapped
    // (empty m_Rects) while the frame, the window and the buffer disagree on
    // the size, or after the display refused a copy.
    struct SCopyPlan
    {
        bool m_bSwap = false;
        std::vector<int32_t> m_Rects;
    };
    static SCopyPlan PlanCopy(const int32_t* _pRects, uint32_t _uCount, const SSize& _Frame, const SSize& _Window,
                              const SSize& _Buffer, bool _bRefused);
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
    // The window's size on the display now: what the driver gives its back
    // buffer when it next looks, after a swap. Unknown when it cannot be
    // asked.
    SSize MeasureDrawable() const;

    SDL_Window* m_pWindow;
    void* m_pContext;
    ShowMode m_ShowMode = ShowMode::Swap;
    CopyFunction m_pCopy = nullptr;
    void* m_pDisplay = nullptr;
    unsigned long m_Drawable = 0;
    // The driver's back buffer, as measured after the last swap.
    SSize m_Buffer;
};
} // namespace Platform::GL
