/*
 * These tests check how an input manager is tied to a window and how window events travel from the
 * SDL queue to the application. The first builds managers directly and looks them up by window
 * number. The other two start a test application step by step until its input manager exists, then
 * cause an event and run a single further step to see the effect. Start-up has to come first,
 * because the window number that the events carry is known only once the system has made its main
 * window.
 */
#include "engine/app/Win32InputManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/CreateStates.h"
#include "engine/app/Keyboard.h"
#include "engine/app/MainActor.h"
#include "engine/app/Win32System.h"
#include "platform/sdl/ForeignDestroy.h"
#include "platform/sdl/Window.h"
#include "tests/engine/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

namespace AppTest
{
namespace
{
TEST(Win32InputManager, EachWindowFindsItsOwnManager)
{
    // On the heap so that it can be destroyed in the middle of the test, while the second manager
    // lives on. The lookups afterwards show that destruction removes the manager's own entry and
    // leaves the other in place.
    auto* pFirst = new Engine::CWin32InputManager(5);
    Engine::CWin32InputManager Second(6);
    EXPECT_EQ(Engine::CWin32InputManager::FromWindow(5), pFirst);
    EXPECT_EQ(Engine::CWin32InputManager::FromWindow(6), &Second);
    EXPECT_EQ(Engine::CWin32InputManager::FromWindow(7), nullptr);
    EXPECT_EQ(pFirst->GetWindow(), 5u);
    delete pFirst;
    EXPECT_EQ(Engine::CWin32InputManager::FromWindow(5), nullptr);
    EXPECT_EQ(Engine::CWin32InputManager::FromWindow(6), &Second);
}

// Keeps the scan code of each key event it receives, in order of arrival, so a test can compare
// the whole sequence and would notice a missing or repeated event.
class CKeyRecorder : public Engine::CApplication::KeyEvent::Subscriber
{
public:
    bool Call(const Engine::CKeyboard&, Engine::KeyScanCode::Value _Key, bool) override
    {
        m_Keys.push_back(_Key);
        return false;
    }
    std::vector<uint32_t> m_Keys;
};

TEST(Win32InputManager, WindowEventsReachTheApplicationThroughItsStartUpStep)
{
    CFakeClock Clock;
    TestSupport::CAssertionRecorder Recorder;
    TestSupport::CLogRecorder Log;
    CTestApplication App;
    App.Init("T", "InputGame", 0, 0, 320, 240, Base::CBuffer());
    App.RegisterInitActions();
    CKeyRecorder Keys;
    // The recorder is declared after the application and so is destroyed before it. It therefore
    // has to be unregistered at the end of the test, or the application would be left with a
    // dangling subscriber.
    App.RegisterToEventKeyDown(&Keys);
    // System, main window, resource manager, input manager.
    for (int i = 0; i < 4 && App.GetInputManager() == nullptr; ++i)
        App.Step();
    ASSERT_NE(App.GetInputManager(), nullptr);
    EXPECT_TRUE(Log.Contains("[System][Information] Starting Input Manager"));
    EXPECT_TRUE(Log.Contains("[System][Information] Input Manager Started"));
    auto* pManager = Base::DynamicCast<Engine::CWin32InputManager>(App.GetInputManager());
    ASSERT_NE(pManager, nullptr);
    EXPECT_TRUE(pManager->IsActive());
    auto* pSystem = Base::DynamicCast<Engine::CWin32System>(App.GetSystem());
    ASSERT_NE(pSystem, nullptr);
    const uint32_t uWindow = pSystem->GetMainWindowID();
    EXPECT_EQ(pManager->GetWindow(), uWindow);
    // Creating the window can queue events of its own. They are dropped here so that the step
    // below works on the pushed events.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    SDL_Event Event = {};
    Event.type = SDL_KEYDOWN;
    Event.key.windowID = uWindow;
    Event.key.keysym.scancode = SDL_SCANCODE_RCTRL;
    ASSERT_EQ(SDL_PushEvent(&Event), 1);
    // SDL_Event is a union, so the key fields share storage with the window fields. Clearing it
    // keeps remains of the key event out of the next one; the queue already holds its own copy.
    Event = {};
    Event.type = SDL_WINDOWEVENT;
    Event.window.windowID = uWindow;
    Event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_EQ(SDL_PushEvent(&Event), 1);
    // One step has to handle both queued events: the key reaches the recorder and the focus loss
    // reaches the application.
    App.Step();
    EXPECT_EQ(Keys.m_Keys, (std::vector<uint32_t>{Engine::KeyScanCode::RightControl}));
    EXPECT_FALSE(App.HasFocus());

    // Closing the window destroys it, and its destruction quits.
    Event = {};
    Event.type = SDL_WINDOWEVENT;
    Event.window.windowID = uWindow;
    Event.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&Event), 1);
    App.Step();
    EXPECT_TRUE(Engine::CApplication::IsQuitting());
    EXPECT_FALSE(pSystem->GetMainWindow()->IsOpen());
    // Exactly one message is expected, although both the close request and the destruction that
    // follows take part in quitting.
    EXPECT_EQ(Log.Count("[System][Information] Quit requested by closing the window"), 1u);
    App.UnregisterFromEventKeyDown(&Keys);
}

// A window destroyed by another program ends the game as its close box
// does: a quit that says why.
TEST(Win32InputManager, AWindowDestroyedElsewhereQuitsAsAClosedOne)
{
    CFakeClock Clock;
    TestSupport::CAssertionRecorder Recorder;
    TestSupport::CLogRecorder Log;
    CTestApplication App;
    App.Init("T", "InputGame", 0, 0, 320, 240, Base::CBuffer());
    App.RegisterInitActions();
    // The limit of four steps makes a failed start end in the assertions below instead of looping
    // for ever.
    for (int i = 0; i < 4 && App.GetInputManager() == nullptr; ++i)
        App.Step();
    auto* pSystem = Base::DynamicCast<Engine::CWin32System>(App.GetSystem());
    ASSERT_NE(pSystem, nullptr);
    ASSERT_NE(App.GetInputManager(), nullptr);
    Platform::SDL::MarkForeignlyDestroyed(pSystem->GetMainWindowID());
    App.Step();
    EXPECT_TRUE(Engine::CApplication::IsQuitting());
    EXPECT_FALSE(pSystem->GetMainWindow()->IsOpen());
    EXPECT_EQ(Log.Count("[System][Information] Quit requested by closing the window"), 1u);
}
} // namespace
} // namespace AppTest
