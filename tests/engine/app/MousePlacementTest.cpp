// The mouse meets the picture on every window size: the window is resized as
// a window manager (or full screen) would, the pointer's presses come through
// the real input path (SDL events, the translator, the input manager, the
// application), and the logical position the listeners see must be the one
// the picture shows under the pointer, where the renderer placed it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Mouse.h"
#include "engine/app/Win32System.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderTarget.h"
#include "tests/engine/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

namespace AppTest
{
namespace
{
using Engine::CUInt2;

// The real frame: the back end presents, and so applies a new window size.
class CDrawingApplication : public CTestApplication
{
protected:
    void Render() override { Engine::CApplication::Render(); }
};

struct SPosition
{
    float x;
    float y;
};

class CPositionRecorder : public Engine::CApplication::MouseMoveEvent::Subscriber,
                          public Engine::CApplication::MouseButtonEvent::Subscriber
{
public:
    bool Call(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>&, bool) override
    {
        m_Moves.push_back({_Mouse.GetPosition().x, _Mouse.GetPosition().y});
        return false;
    }
    bool Call(const Engine::CMouse& _Mouse, Engine::MouseButton::Type, bool) override
    {
        m_Presses.push_back({_Mouse.GetPosition().x, _Mouse.GetPosition().y});
        return false;
    }
    std::vector<SPosition> m_Moves;
    std::vector<SPosition> m_Presses;
};

struct SPoint
{
    const char* m_szWhere;
    int m_iX;
    int m_iY;
    // Where on the 1024 x 768 logical screen the press lands.
    SPosition m_Logical;
};

struct SWindowCase
{
    const char* m_szName;
    CUInt2 m_Window;
    // The picture's rectangle in the window.
    CUInt2 m_PicturePosition;
    CUInt2 m_PictureSize;
    std::vector<SPoint> m_Points;
};

// Positions with a bar are held at the picture's edge; the last pixel of the
// logical screen is 1023 x 767.
const SWindowCase s_Cases[] = {
    {"SameAsTheLogicalScreen", {1024, 768}, {0, 0}, {1024, 768},
     {{"centre", 512, 384, {512, 384}}, {"top left", 0, 0, {0, 0}}, {"bottom right", 1023, 767, {1023, 767}}}},
    // The README's own example: pillarbox bars of 160 pixels.
    {"Wide1280x720", {1280, 720}, {160, 0}, {960, 720},
     {{"centre", 640, 360, {512, 384}},
      {"picture's top left", 160, 0, {0, 0}},
      {"picture's bottom right", 1119, 719, {1022.93f, 766.93f}},
      {"a third across", 480, 240, {341.33f, 256}},
      {"left bar", 80, 360, {0, 384}},
      {"right bar", 1200, 100, {1023, 106.67f}}}},
    {"Smaller800x600", {800, 600}, {0, 0}, {800, 600},
     {{"centre", 400, 300, {512, 384}}, {"bottom right", 799, 599, {1022.72f, 766.72f}}, {"a point", 100, 50, {128, 64}}}},
    // Resized by a window manager to a shape nothing asked for.
    {"Wide1100x600", {1100, 600}, {150, 0}, {800, 600},
     {{"centre", 550, 300, {512, 384}}, {"left bar", 149, 300, {0, 384}}, {"right bar", 950, 300, {1023, 384}},
      {"picture's left edge", 150, 0, {0, 0}}}},
    // Full screen on a 5:4 display: letterbox bars of 32 pixels.
    {"FullScreen5To4", {1280, 1024}, {0, 32}, {1280, 960},
     {{"centre", 640, 512, {512, 384}}, {"top bar", 640, 10, {512, 0}}, {"bottom bar", 640, 1000, {512, 767}},
      {"picture's top", 0, 32, {0, 0}}}},
    // Full screen on a 16:9 display.
    {"FullScreen16To9", {1920, 1080}, {240, 0}, {1440, 1080},
     {{"centre", 960, 540, {512, 384}}, {"picture's top left", 240, 0, {0, 0}}, {"left bar", 10, 10, {0, 7.11f}}}},
    // Taller than 4:3.
    {"Tall600x800", {600, 800}, {0, 175}, {600, 450},
     {{"centre", 300, 400, {512, 384}}, {"top bar", 300, 20, {512, 0}}, {"picture's bottom left", 0, 624, {0, 766.29f}}}},
};

class MousePlacement : public testing::TestWithParam<const char*>
{
};

TEST_P(MousePlacement, APressLandsWhereThePictureShowsThePointer)
{
    CFakeClock Clock;
    TestSupport::CAssertionRecorder Recorder;
    CDrawingApplication App;
    App.Init("T", "MouseGame", 0, 0, 1024, 768, MakeCommandLine(std::string("-windowed ") + GetParam()));
    App.RegisterInitActions();
    for (int i = 0; i < 12 && (App.GetInputManager() == nullptr || App.GetRenderer() == nullptr); ++i)
        App.Step();
    ASSERT_NE(App.GetInputManager(), nullptr);
    ASSERT_NE(App.GetRenderer(), nullptr);
    auto* pSystem = Base::DynamicCast<Engine::CWin32System>(App.GetSystem());
    ASSERT_NE(pSystem, nullptr);
    SDL_Window* pWindow = pSystem->GetMainSDLWindow();
    ASSERT_NE(pWindow, nullptr);
    const uint32_t uWindow = pSystem->GetMainWindowID();
    // The renderer's first present places the window.
    App.Step();
    CPositionRecorder Positions;
    App.RegisterToEventMouseMove(&Positions);
    App.RegisterToEventMouseButtonDown(&Positions);

    for (const SWindowCase& Case : s_Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        // What a window manager does: the window gets its new size, and SDL
        // says so.
        SDL_SetWindowSize(pWindow, int(Case.m_Window.x), int(Case.m_Window.y));
        App.Step();
        App.Step();
        EXPECT_EQ(App.GetRenderer()->GetBackBufferSize(), Case.m_Window);
        const Engine::CRenderTarget* pGui = App.GetGuiRenderTarget();
        ASSERT_NE(pGui, nullptr);
        EXPECT_EQ(pGui->GetPosition(), Case.m_PicturePosition);
        EXPECT_EQ(pGui->GetSize(), Case.m_PictureSize);
        EXPECT_EQ(App.GetSceneRenderTarget()->GetPosition(), Case.m_PicturePosition);
        EXPECT_EQ(App.GetSceneRenderTarget()->GetSize(), Case.m_PictureSize);

        for (const SPoint& Point : Case.m_Points)
        {
            SCOPED_TRACE(Point.m_szWhere);
            Positions.m_Moves.clear();
            Positions.m_Presses.clear();
            SDL_Event Event = {};
            Event.type = SDL_MOUSEBUTTONDOWN;
            Event.button.windowID = uWindow;
            Event.button.button = SDL_BUTTON_LEFT;
            Event.button.state = SDL_PRESSED;
            Event.button.x = Point.m_iX;
            Event.button.y = Point.m_iY;
            ASSERT_EQ(SDL_PushEvent(&Event), 1);
            App.Step();
            Event.type = SDL_MOUSEBUTTONUP;
            Event.button.state = SDL_RELEASED;
            ASSERT_EQ(SDL_PushEvent(&Event), 1);
            App.Step();
            ASSERT_EQ(Positions.m_Presses.size(), 1u);
            EXPECT_NEAR(Positions.m_Presses[0].x, Point.m_Logical.x, 0.01f);
            EXPECT_NEAR(Positions.m_Presses[0].y, Point.m_Logical.y, 0.01f);
            // A press somewhere new moves the pointer there first.
            for (const SPosition& Move : Positions.m_Moves)
            {
                EXPECT_NEAR(Move.x, Point.m_Logical.x, 0.01f);
                EXPECT_NEAR(Move.y, Point.m_Logical.y, 0.01f);
            }
        }
    }
    App.UnregisterFromEventMouseMove(&Positions);
    App.UnregisterFromEventMouseButtonDown(&Positions);
    EXPECT_EQ(Recorder.GetCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EachRenderer, MousePlacement, testing::Values("", "-renderer OpenGL"),
                         [](const testing::TestParamInfo<const char*>& _Info) {
                             return std::string(_Info.param[0] == '\0' ? "Direct3D9" : "OpenGL");
                         });
} // namespace
} // namespace AppTest
