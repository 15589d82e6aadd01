#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/Viewport.h"
#include "tests/support/HostApplication.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/TestSupport.h"

namespace
{
using ::testing::ElementsAre;
using Engine::CUInt2;

// The scene and GUI targets come after the renderer's default viewport; the
// command line's full-screen and vertical-sync choices reach the renderer.
TEST(ApplicationRenderTargets, ViewportsThenDisplayModeAndVerticalSync)
{
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CHostApplication App;
    App.SetLogicalSize(1024, 768);
    App.SetDisplayMode(true, false);
    Engine::CRecordingRenderer Renderer(CUInt2(1024, 768), CUInt2(1024, 768));
    Renderer.SetDesktop(CUInt2(1280, 720), CUInt2(0, 0));
    Renderer.Init();
    App.SetRenderer(&Renderer);
    App.CreateRenderTargets();

    ASSERT_NE(App.GetSceneRenderTarget(), nullptr);
    EXPECT_EQ(App.GetSceneRenderTarget()->GetTargetSlot(), 1);
    EXPECT_EQ(App.GetGuiRenderTarget()->GetTargetSlot(), 2);
    EXPECT_TRUE(Renderer.IsFullScreen());
    EXPECT_THAT(Renderer.GetCalls(), ElementsAre("ApplyDisplayMode", "DisableVSync"));
    // Full screen on a 1280 x 720 desktop: the 4:3 targets are letterboxed.
    EXPECT_EQ(App.GetGuiRenderTarget()->GetSize(), CUInt2(960, 720));

    // The mouse is scaled from the back buffer to the logical screen.
    Engine::CMouse Mouse;
    Mouse.SetPosition(Maths::C2DVector<float>(640.0f, 360.0f));
    App.OnMouseMove(Mouse, Maths::C2DVector<float>(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(Mouse.GetPosition().x, 640.0f * 1024.0f / 1280.0f);
    EXPECT_FLOAT_EQ(Mouse.GetPosition().y, 360.0f * 768.0f / 720.0f);
    Renderer.Release();
    EXPECT_EQ(Reports.GetCount(), 0u);
}
} // namespace
