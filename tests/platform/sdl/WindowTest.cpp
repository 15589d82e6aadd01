#include "platform/sdl/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/sdl/MessageBox.h"
#include "tests/support/TestSupport.h"

namespace SDLTest
{
namespace
{
TEST(Window, OpensWithTheClientSizeAndIsFoundByItsID)
{
    Platform::SDL::CWindow Window("Title", 0, 0, 320, 200);
    ASSERT_TRUE(Window.IsOpen()) << Window.GetError();
    EXPECT_NE(Window.GetID(), 0u);
    int iWidth = 0;
    int iHeight = 0;
    SDL_GetWindowSize(Window.GetSDLWindow(), &iWidth, &iHeight);
    EXPECT_EQ(iWidth, 320);
    EXPECT_EQ(iHeight, 200);
    EXPECT_STREQ(SDL_GetWindowTitle(Window.GetSDLWindow()), "Title");
    EXPECT_EQ(Platform::SDL::CWindow::Find(Window.GetID()), &Window);
    EXPECT_EQ(Platform::SDL::CWindow::GetMainID(), Window.GetID());
    // No such file: the window keeps the desktop's icon.
    EXPECT_FALSE(Window.SetIconFromFile("/nonexistent/icon.bmp"));

    int32_t iDesktopWidth = 0;
    int32_t iDesktopHeight = 0;
    ASSERT_TRUE(Platform::SDL::CWindow::GetDesktopSize(iDesktopWidth, iDesktopHeight));
    EXPECT_GT(iDesktopWidth, 0);
    EXPECT_GT(iDesktopHeight, 0);

    const uint32_t uID = Window.GetID();
    Window.Destroy();
    EXPECT_FALSE(Window.IsOpen());
    EXPECT_EQ(Window.GetID(), uID);
    EXPECT_EQ(Platform::SDL::CWindow::Find(uID), nullptr);
    EXPECT_EQ(Platform::SDL::CWindow::GetMainID(), 0u);
}

// Closed, a window for OpenGL counts as gone but stays alive, hidden, until
// its object goes: the context drawing into it is released first. Any other
// window is destroyed at once.
TEST(Window, ClosedOpenGLWindowLivesHiddenUntilItsObjectGoes)
{
    for (const bool bOpenGL : {false, true})
    {
        uint32_t uID = 0;
        {
            Platform::SDL::CWindow Window("Closing", 0, 0, 64, 48, bOpenGL);
            ASSERT_TRUE(Window.IsOpen()) << Window.GetError();
            uID = Window.GetID();
            SDL_Window* pWindow = Window.GetSDLWindow();
            Window.Destroy();
            EXPECT_FALSE(Window.IsOpen());
            EXPECT_EQ(Window.GetSDLWindow(), nullptr);
            EXPECT_EQ(Platform::SDL::CWindow::Find(uID), nullptr);
            EXPECT_EQ(SDL_GetWindowFromID(uID), bOpenGL ? pWindow : nullptr) << bOpenGL;
            if (bOpenGL)
            {
                EXPECT_NE(SDL_GetWindowFlags(pWindow) & SDL_WINDOW_HIDDEN, 0u);
            }
        }
        EXPECT_EQ(SDL_GetWindowFromID(uID), nullptr) << bOpenGL;
    }
}

TEST(MessageBox, ShownOnlyWithADisplayOutsideCI)
{
    const struct
    {
        const char* m_szCI;
        const char* m_szDisplay;
        const char* m_szWayland;
        const char* m_szDriver;
        bool m_bShown;
    } Rows[] = {
        {nullptr, ":0", nullptr, nullptr, true},
        {nullptr, nullptr, "wayland-0", "wayland", true},
        {"true", ":0", nullptr, nullptr, false},
        {"", ":0", nullptr, nullptr, false},
        {nullptr, nullptr, nullptr, nullptr, false},
        {nullptr, ":0", nullptr, "offscreen", false},
        {nullptr, ":0", nullptr, "dummy", false},
    };
    for (const auto& Row : Rows)
    {
        TestSupport::CScopedEnvironment CI("CI", Row.m_szCI);
        TestSupport::CScopedEnvironment Display("DISPLAY", Row.m_szDisplay);
        TestSupport::CScopedEnvironment Wayland("WAYLAND_DISPLAY", Row.m_szWayland);
        TestSupport::CScopedEnvironment Driver("SDL_VIDEODRIVER", Row.m_szDriver);
        EXPECT_EQ(Platform::SDL::CanShowMessageBox(), Row.m_bShown)
            << (Row.m_szCI ? Row.m_szCI : "-") << " " << (Row.m_szDisplay ? Row.m_szDisplay : "-");
    }
}
} // namespace
} // namespace SDLTest
