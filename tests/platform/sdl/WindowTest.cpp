/*
 * Covers the window object itself and the helpers around it: opening, lookup by ID, closing, the
 * explanation given when there is no display, the program icon, and when a message box may appear.
 * The windows are local objects, so each one goes at the end of its scope, and the closing test
 * relies on exactly that. Tests that change the environment do it through scoped objects, and the
 * display test must also put SDL's driver hint back, because that is shared by the whole process.
 */
#include "platform/sdl/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/sdl/MessageBox.h"
#include "platform/sdl/ProgramIcon.h"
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
    // Compares addresses: the lookup must return this very object, not another with the same ID.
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
    // Closing ends the lookup but not the object's own memory of its ID, so messages that arrive
    // late can still be matched to it.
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
        // Declared outside the inner block so that SDL can still be asked about the window after
        // the object is gone.
        uint32_t uID = 0;
        {
            Platform::SDL::CWindow Window("Closing", 0, 0, 64, 48, bOpenGL);
            ASSERT_TRUE(Window.IsOpen()) << Window.GetError();
            uID = Window.GetID();
            // Fetched before closing, because GetSDLWindow() returns null afterwards even while
            // the hidden window still exists.
            SDL_Window* pWindow = Window.GetSDLWindow();
            Window.Destroy();
            EXPECT_FALSE(Window.IsOpen());
            EXPECT_EQ(Window.GetSDLWindow(), nullptr);
            EXPECT_EQ(Platform::SDL::CWindow::Find(uID), nullptr);
            // Asks SDL itself, not CWindow, which reports the window as gone in both cases.
            EXPECT_EQ(SDL_GetWindowFromID(uID), bOpenGL ? pWindow : nullptr) << bOpenGL;
            // Only in the OpenGL case does the pointer still refer to a living window; otherwise
            // it must not be used any more.
            if (bOpenGL)
            {
                EXPECT_NE(SDL_GetWindowFlags(pWindow) & SDL_WINDOW_HIDDEN, 0u);
            }
        }
        // The destructor has run by now, so the hidden OpenGL window must be gone as well.
        EXPECT_EQ(SDL_GetWindowFromID(uID), nullptr) << bOpenGL;
    }
}

TEST(Window, NoDisplayIsToldWithHowToRunWithoutOne)
{
    const char* kAdvice = "; to run without a display, set SDL_VIDEODRIVER=offscreen";
    // An empty reason means there is nothing to complain about. A null chosen driver stands for
    // the time before SDL starts, and empty variables count as unset. A driver that was asked for
    // is accepted as it is, so "offscreen" is fine when requested but a failure when SDL merely
    // fell back to it.
    const struct
    {
        const char* m_szRequested;
        const char* m_szDisplay;
        const char* m_szWayland;
        const char* m_szChosen;
        std::string m_strReason;
    } Rows[] = {
        // Before SDL starts.
        {nullptr, nullptr, nullptr, nullptr,
         std::string("no display was found (DISPLAY and WAYLAND_DISPLAY are not set)") + kAdvice},
        {"", "", "", nullptr, std::string("no display was found (DISPLAY and WAYLAND_DISPLAY are not set)") + kAdvice},
        {nullptr, ":0", nullptr, nullptr, ""},
        {nullptr, nullptr, "wayland-0", nullptr, ""},
        {"offscreen", nullptr, nullptr, nullptr, ""},
        {"x11", nullptr, nullptr, nullptr, ""},
        // Once started: a fall-back nobody asked for has no screen.
        {nullptr, nullptr, nullptr, "x11", ""},
        {nullptr, nullptr, nullptr, "offscreen",
         std::string("no display could be reached (SDL fell back to its \"offscreen\" driver)") + kAdvice},
        {nullptr, nullptr, nullptr, "dummy",
         std::string("no display could be reached (SDL fell back to its \"dummy\" driver)") + kAdvice},
        {"offscreen", nullptr, nullptr, "offscreen", ""},
    };
    for (const auto& Row : Rows)
    {
        EXPECT_EQ(Platform::SDL::CWindow::DescribeMissingDisplay(Row.m_szRequested, Row.m_szDisplay, Row.m_szWayland,
                                                                  Row.m_szChosen),
                  Row.m_strReason)
            << (Row.m_szRequested ? Row.m_szRequested : "-") << " " << (Row.m_szChosen ? Row.m_szChosen : "-");
    }

    // The real window, as a newcomer without a display starts it: it does
    // not open, and SDL is not even started to probe for one.
    const char* szDriver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // Copied, because SDL frees its stored string when the hint is changed below.
    const std::string strDriver = szDriver != nullptr ? szDriver : "";
    {
        TestSupport::CScopedEnvironment Driver("SDL_VIDEODRIVER", nullptr);
        TestSupport::CScopedEnvironment Display("DISPLAY", nullptr);
        TestSupport::CScopedEnvironment Wayland("WAYLAND_DISPLAY", nullptr);
        // Override priority makes sure the empty value replaces any hint set earlier, since SDL
        // refuses one of lower priority than the one in place.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "", SDL_HINT_OVERRIDE);
        // Earlier tests may have started SDL's video already, so the state is compared with what
        // it was instead of with 0.
        const uint32_t uStarted = SDL_WasInit(SDL_INIT_VIDEO);
        Platform::SDL::CWindow Window("Nowhere", 0, 0, 320, 200);
        EXPECT_FALSE(Window.IsOpen());
        EXPECT_EQ(Window.GetError(), std::string("no display was found (DISPLAY and WAYLAND_DISPLAY are not set)") +
                                         kAdvice);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), uStarted);
    }
    // Back to the driver the tests run on, however it was chosen.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    // SDL_SetHint has normal priority and would be refused while the override stood, so the reset
    // has to come first. The reset in turn falls back on the environment variable, which is why it
    // waits until the scoped objects above have ended.
    if (!strDriver.empty())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, strDriver.c_str());
    // Shows that the restored driver works, as any later test that opens a window needs it.
    Platform::SDL::CWindow Window("Somewhere", 0, 0, 320, 200);
    EXPECT_TRUE(Window.IsOpen()) << Window.GetError();
}

TEST(Window, ProgramIconIsARoundedPictureWithTransparentCorners)
{
    using Platform::SDL::ProgramIconSize;
    EXPECT_TRUE(Platform::SDL::MakeProgramIcon(0).empty());
    const std::vector<uint32_t> Icon = Platform::SDL::MakeProgramIcon(ProgramIconSize);
    // Fatal, because At() below indexes without a check of its own.
    ASSERT_EQ(Icon.size(), size_t(ProgramIconSize * ProgramIconSize));
    // Pixels are stored row by row from the top, with alpha in the highest byte.
    const auto At = [&](int _x, int _y) { return Icon[size_t(_y * ProgramIconSize + _x)]; };
    const int Last = ProgramIconSize - 1;
    for (uint32_t uCorner : {At(0, 0), At(Last, 0), At(0, Last), At(Last, Last)})
        EXPECT_EQ(uCorner >> 24, 0u);
    // The frame is opaque and dark; inside, a picture of several colours.
    EXPECT_EQ(At(ProgramIconSize / 2, 2) >> 24, 0xFFu);
    EXPECT_LT(At(ProgramIconSize / 2, 2) & 0xFFu, 0x40u);
    std::set<uint32_t> Colours;
    // Stays 6 pixels away from each edge, clear of the frame and the rounded corners.
    for (int y = 6; y < ProgramIconSize - 6; ++y)
    {
        for (int x = 6; x < ProgramIconSize - 6; ++x)
        {
            EXPECT_EQ(At(x, y) >> 24, 0xFFu) << x << "," << y;
            Colours.insert(At(x, y));
        }
    }
    EXPECT_GE(Colours.size(), 8u);

    Platform::SDL::CWindow Window("Icon", 0, 0, 64, 48);
    ASSERT_TRUE(Window.IsOpen()) << Window.GetError();
    EXPECT_TRUE(Window.SetIcon(Icon.data(), ProgramIconSize, ProgramIconSize));
    // Missing pixels or a zero width must be refused with false.
    EXPECT_FALSE(Window.SetIcon(nullptr, ProgramIconSize, ProgramIconSize));
    EXPECT_FALSE(Window.SetIcon(Icon.data(), 0, ProgramIconSize));
}

TEST(MessageBox, ShownOnlyWithADisplayOutsideCI)
{
    // Null leaves a variable unset. CI counts as soon as it exists, even when empty, and either
    // display variable is enough by itself. A driver without a screen rules the box out although
    // DISPLAY is set.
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
        // All four variables are set for each row, so the result does not depend on the machine
        // that runs the test.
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
