#include "platform/d3d9/WindowPresenter.h"

#include <gtest/gtest.h>

#include "platform/d3d9/Surface.h"
#include "platform/sdl/Window.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace D3D9Test
{
namespace
{
// Closing the window ends the run after the frame under way, so that frame is
// still presented into a window that no longer exists.
TEST(WindowPresenter, AFrameAfterTheWindowIsDestroyedIsRefusedNotDrawn)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler NoLeakCheck;
#endif
    Platform::SDL::CWindow Window("Presenter", 0, 0, 64, 48);
    ASSERT_TRUE(Window.IsOpen()) << Window.GetError();
    Platform::D3D9::CSurface* pBackBuffer = Platform::D3D9::CSurface::Create(
        64, 48, Platform::D3D9::Format::A8R8G8B8, Platform::D3D9::Pool::SystemMem, 0);
    ASSERT_NE(pBackBuffer, nullptr);
    const Platform::D3D9::CSurface& BackBuffer = *pBackBuffer;
    Platform::D3D9::CWindowPresenter Presenter(Window.GetSDLWindow());
    ASSERT_TRUE(Presenter.Present(BackBuffer, false));

    Window.Destroy();
    EXPECT_FALSE(Presenter.Present(BackBuffer, false));
    EXPECT_FALSE(Presenter.Present(BackBuffer, true));
    pBackBuffer->Release();
}
} // namespace
} // namespace D3D9Test
