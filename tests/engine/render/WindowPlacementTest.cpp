/*
 * Checks that the D3D9 and OpenGL renderers leave a windowed window at the same place after their
 * first present. For each size the D3D9 result is compared with a computed centre, and the OpenGL
 * result with the D3D9 one. The application points at the renderer in use, so the pointer is set
 * before Init and cleared after Release.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/render/D3D9Renderer.h"
#include "tests/engine/render/OpenGLRig.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/support/TestSupport.h"

namespace RenderTest
{
namespace
{
struct SPosition
{
    int m_iX = -1;
    int m_iY = -1;
    bool operator==(const SPosition&) const = default;
};

SPosition GetPosition(SDL_Window* _pWindow)
{
    SPosition Position;
    SDL_GetWindowPosition(_pWindow, &Position.m_iX, &Position.m_iY);
    return Position;
}

// Windowed, both renderers put the window in the middle of the desktop at
// their first present, wherever it was opened; one larger than the desktop
// starts at its corner.
TEST(RendererWindowPlacement, BothRenderersCentreTheWindowTheSameWay)
{
    SDL_DisplayMode Desktop{};
    {
        // SDL answers display queries only while its video subsystem is running, so a window is
        // opened around the query.
        Platform::SDL::CWindow Probe("Probe", 0, 0, 16, 16);
        ASSERT_TRUE(Probe.IsOpen()) << Probe.GetError();
        ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &Desktop), 0) << SDL_GetError();
    }
    const struct
    {
        uint32_t m_uWidth;
        uint32_t m_uHeight;
    } Sizes[] = {{640, 480}, {320, 200}, {uint32_t(Desktop.w), uint32_t(Desktop.h)}};
    for (const auto& Size : Sizes)
    {
        SCOPED_TRACE(std::to_string(Size.m_uWidth) + "x" + std::to_string(Size.m_uHeight));
        const Engine::CUInt2 WindowSize(Size.m_uWidth, Size.m_uHeight);
        TestSupport::CAssertionRecorder Recorder;
        CTestApplication App;
        SPosition Default;
        {
            // Opened off centre at 7, 9, so a renderer that never moved the window would fail the
            // comparison.
            Platform::SDL::CWindow Window("Default", 7, 9, int32_t(Size.m_uWidth), int32_t(Size.m_uHeight));
            ASSERT_TRUE(Window.IsOpen()) << Window.GetError();
            Engine::CD3D9Renderer Renderer(Window.GetSDLWindow(), WindowSize, WindowSize, false);
            App.SetRenderer(&Renderer);
            Renderer.Init();
            Renderer.Present();
            Default = GetPosition(Window.GetSDLWindow());
            Renderer.Release();
            App.SetRenderer(nullptr);
        }
        // On a 1920 x 1080 desktop, 640 x 480 gives 640, 300; the desktop-sized case gives 0, 0.
        const SPosition Expected{(Desktop.w - int(Size.m_uWidth)) / 2, (Desktop.h - int(Size.m_uHeight)) / 2};
        EXPECT_EQ(Default, Expected) << Default.m_iX << "," << Default.m_iY;

        COpenGLRig Rig(Size.m_uWidth, Size.m_uHeight);
        // The skip leaves the whole test, not just this size; the D3D9 check for the current size
        // has already run.
        if (Rig.Get() == nullptr)
            GTEST_SKIP() << Rig.GetSkipReason();
        SDL_SetWindowPosition(Rig.GetWindow(), 7, 9);
        App.SetRenderer(Rig.Get());
        Rig.Get()->Init();
        Rig.Get()->Present();
        const SPosition OpenGL = GetPosition(Rig.GetWindow());
        EXPECT_EQ(OpenGL, Default) << OpenGL.m_iX << "," << OpenGL.m_iY;
        Rig.Get()->Release();
        App.SetRenderer(nullptr);
        App.m_Manager.Shutdown();
        // The message is evaluated only on failure, when the count is not zero and a first report
        // exists to index.
        EXPECT_EQ(Recorder.GetCount(), 0u) << Recorder.GetReports()[0];
    }
}
} // namespace
} // namespace RenderTest
