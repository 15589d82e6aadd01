/*
 * Presents small system-memory back buffers into real SDL windows and checks what arrives there.
 * Each test opens a window, builds a back buffer of the same size and gives the presenter the raw
 * SDL window, while the window object stays with the test, which can resize or destroy it between
 * frames. Where colours matter, they are read back from SDL's window surface. The test holds the
 * back buffer's reference and releases it after the last frame.
 */
#include "platform/d3d9/WindowPresenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3d9/Surface.h"
#include "platform/d3d9/Types.h"
#include "platform/sdl/Window.h"

namespace D3D9Test
{
namespace
{
// Closing the window ends the run after the frame under way, so that frame is
// still presented into a window that no longer exists.
TEST(WindowPresenter, AFrameAfterTheWindowIsDestroyedIsRefusedNotDrawn)
{
    Platform::SDL::CWindow Window("Presenter", 0, 0, 64, 48);
    ASSERT_TRUE(Window.IsOpen()) << Window.GetError();
    Platform::D3D9::CSurface* pBackBuffer = Platform::D3D9::CSurface::Create(
        64, 48, Platform::D3D9::Format::A8R8G8B8, Platform::D3D9::Pool::SystemMem, 0);
    ASSERT_NE(pBackBuffer, nullptr);
    const Platform::D3D9::CSurface& BackBuffer = *pBackBuffer;
    Platform::D3D9::CWindowPresenter Presenter(Window.GetSDLWindow());
    // A first frame that succeeds shows that the later refusal comes from the destroyed window.
    ASSERT_TRUE(Presenter.Present(BackBuffer));

    Window.Destroy();
    EXPECT_FALSE(Presenter.Present(BackBuffer));
    pBackBuffer->Release();
}

// The window's own pixels, 0xRRGGBB.
uint32_t WindowPixel(SDL_Window* _pWindow, int _X, int _Y)
{
    // Asked for anew on each call, because SDL invalidates the window surface when the window is
    // resized.
    SDL_Surface* pSurface = SDL_GetWindowSurface(_pWindow);
    // The value returned without a surface, or outside it, matches none of the colours the tests
    // expect. Negative coordinates are not checked.
    if (!pSurface || _X >= pSurface->w || _Y >= pSurface->h)
        return 0xDEADu;
    uint32_t uValue = 0;
    // Rows are pitch bytes apart, which may exceed the width; the window is taken to have 4 bytes
    // a pixel.
    std::memcpy(&uValue, static_cast<const uint8_t*>(pSurface->pixels) + _Y * pSurface->pitch + _X * 4, 4);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(uValue, pSurface->format, &r, &g, &b);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

TEST(WindowPresenter, TheFrameFillsTheWindowAtItsSizeAndAfterAResize)
{
    Platform::SDL::CWindow Window("Presenter", 0, 0, 8, 4);
    ASSERT_TRUE(Window.IsOpen()) << Window.GetError();
    Platform::D3D9::CSurface* pBackBuffer = Platform::D3D9::CSurface::Create(
        8, 4, Platform::D3D9::Format::A8R8G8B8, Platform::D3D9::Pool::SystemMem, 0);
    ASSERT_NE(pBackBuffer, nullptr);
    // Left half red, right half blue; the alpha left by blending is not shown.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            pBackBuffer->WritePixel(x, y, x < 4 ? 0x40FF0000u : 0x000000FFu);
    Platform::D3D9::CWindowPresenter Presenter(Window.GetSDLWindow());
    ASSERT_TRUE(Presenter.Present(*pBackBuffer));
    EXPECT_EQ(WindowPixel(Window.GetSDLWindow(), 3, 2), 0xFF0000u);
    EXPECT_EQ(WindowPixel(Window.GetSDLWindow(), 4, 2), 0x0000FFu);

    SDL_SetWindowSize(Window.GetSDLWindow(), 16, 8);
    ASSERT_TRUE(Presenter.Present(*pBackBuffer));
    // Twice the width moves the border between the colours from 4 to 8, so 7 and 8 are the columns
    // on either side of it.
    EXPECT_EQ(WindowPixel(Window.GetSDLWindow(), 7, 7), 0xFF0000u);
    EXPECT_EQ(WindowPixel(Window.GetSDLWindow(), 8, 7), 0x0000FFu);
    EXPECT_EQ(WindowPixel(Window.GetSDLWindow(), 15, 0), 0x0000FFu);
    pBackBuffer->Release();
}
// A frame that changed only inside some rectangles shows just them; once the
// window was resized, its new surface holds nothing and gets the whole frame.
TEST(WindowPresenter, APartIsShownIntoTheWindowThatHoldsTheRest)
{
    Platform::SDL::CWindow Window("Presenter", 0, 0, 8, 4);
    ASSERT_TRUE(Window.IsOpen()) << Window.GetError();
    Platform::D3D9::CSurface* pBackBuffer = Platform::D3D9::CSurface::Create(
        8, 4, Platform::D3D9::Format::A8R8G8B8, Platform::D3D9::Pool::SystemMem, 0);
    ASSERT_NE(pBackBuffer, nullptr);
    auto Fill = [&](uint32_t _uColor) {
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                pBackBuffer->WritePixel(x, y, _uColor);
    };
    SDL_Window* pWindow = Window.GetSDLWindow();
    Platform::D3D9::CWindowPresenter Presenter(pWindow);
    Fill(0xFFFF0000u);
    ASSERT_TRUE(Presenter.Present(*pBackBuffer));

    Fill(0xFF00FF00u);
    // Right and bottom are exclusive: the first rectangle covers only (1, 1) and (2, 1), so (3, 1)
    // and (1, 2) next to it must keep the red of the first frame.
    const Platform::D3D9::CRect Part[] = {{1, 1, 3, 2}, {6, 3, 8, 4}};
    ASSERT_TRUE(Presenter.Present(*pBackBuffer, Part, 2));
    EXPECT_EQ(WindowPixel(pWindow, 1, 1), 0x00FF00u);
    EXPECT_EQ(WindowPixel(pWindow, 2, 1), 0x00FF00u);
    EXPECT_EQ(WindowPixel(pWindow, 7, 3), 0x00FF00u);
    EXPECT_EQ(WindowPixel(pWindow, 3, 1), 0xFF0000u);
    EXPECT_EQ(WindowPixel(pWindow, 1, 2), 0xFF0000u);

    // The size ends up as it was, so comparing sizes between frames would not reveal that the
    // surface was lost.
    SDL_SetWindowSize(pWindow, 16, 8);
    SDL_SetWindowSize(pWindow, 8, 4);
    Fill(0xFF0000FFu);
    ASSERT_TRUE(Presenter.Present(*pBackBuffer, Part, 2));
    EXPECT_EQ(WindowPixel(pWindow, 1, 1), 0x0000FFu);
    // This pixel lies outside both rectangles, so its blue shows that the whole frame was drawn.
    EXPECT_EQ(WindowPixel(pWindow, 5, 0), 0x0000FFu);
    pBackBuffer->Release();
}
} // namespace
} // namespace D3D9Test
