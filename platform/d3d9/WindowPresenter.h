// Shows finished frames in an SDL window: the back buffer is copied straight
// into the window's own pixel surface (stretched when the window has another
// size), with no renderer or GPU texture in between. Nothing here waits for
// the display: the device paces its frames itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/Uncopyable.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace Platform::D3D9
{
class CSurface;
struct CRect;

// Copies 0xAARRGGBB pixels with alpha set to opaque.
void CopyOpaque(const uint32_t* _pSource, uint32_t* _pDest, size_t _Count);

class CWindowPresenter : public Base::IUncopyable
{
public:
    explicit CWindowPresenter(SDL_Window* _pWindow);
    ~CWindowPresenter() override;

    // False when the window cannot show the frame (it has been destroyed, or
    // it has no pixel surface).
    bool Present(const CSurface& _BackBuffer);
    // Shows only the rectangles (cut to the back buffer already) when the
    // window still holds the rest of the picture, and the whole frame when
    // it may not (a new or resized window surface, a stretched picture).
    bool Present(const CSurface& _BackBuffer, const CRect* _pRects, uint32_t _uCount);
    // A whole frame copied row by row, by whichever threads draw the rows:
    // the window's pixels when they take the back buffer as it is (same
    // size, 32-bit), locked until EndRows shows them; null pixels when the
    // window needs Present's general path instead. CopyRows may run on any
    // thread, for rows no other call copies at the same time.
    struct CRows
    {
        uint8_t* m_pPixels = nullptr;
        size_t m_uPitch = 0;
    };
    CRows BeginRows(const CSurface& _BackBuffer);
    static void CopyRows(const CRows& _Rows, const uint32_t* _pSource, uint32_t _uWidth, int32_t _Top, int32_t _Bottom);
    bool EndRows();
    SDL_Window* GetWindow() const { return m_pWindow; }
    // The display mode's refresh rate, 0 when unknown.
    double GetRefreshRate() const;

private:
    // The window still exists; when it does not, its surface went with it and
    // is never touched again.
    bool CheckWindow();
    void DestroySource();

    SDL_Window* m_pWindow;
    uint32_t m_uWindowID = 0;
    // The back buffer's pixels seen as an SDL surface, remade when they move.
    SDL_Surface* m_pSource = nullptr;
    const void* m_pSourceBits = nullptr;
    // The window's surface holds the last frame, copied whole at the back
    // buffer's size: a part may follow. A resized or uncovered window (SDL
    // remakes its surface, or the system lost its pixels) holds nothing.
    bool m_bHoldsFrame = false;
    // Between BeginRows and EndRows.
    SDL_Surface* m_pRowsTarget = nullptr;
    static int OnEvent(void* _pPresenter, SDL_Event* _pEvent);
};
} // namespace Platform::D3D9
