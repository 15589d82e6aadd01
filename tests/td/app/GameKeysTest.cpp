// Only Alt+Enter toggles full screen, and the game layer reports it as
// handled; Enter alone, Alt with another key, or the right Alt key do not.
// Alt counts as it was at the Enter press, however the key messages fall
// into frames.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>
#include <string>

#include "engine/app/InputManager.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Win32System.h"
#include "engine/render/Renderer.h"
#include "platform/sdl/WindowMessage.h"
#include "tests/support/GameHarness.h"

namespace
{
struct SKeyCase
{
    const char* m_szName;
    std::vector<Engine::KeyScanCode::Value> m_Held;
    Engine::KeyScanCode::Value m_Key;
    bool m_bToggles;
};

void PrintTo(const SKeyCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class GameKeys : public testing::TestWithParam<SKeyCase>
{
};

TEST_P(GameKeys, OnlyAltEnterTogglesFullScreen)
{
    const SKeyCase& Case = GetParam();
    TestSupport::CGameHarness Harness;
    ASSERT_TRUE(Harness.StartAndRun());
    Engine::CRenderer* pRenderer = Harness.Game().GetRenderer();
    ASSERT_NE(pRenderer, nullptr);
    const bool bBefore = pRenderer->IsFullScreen();
    Engine::CKeyboard Keyboard;
    for (Engine::KeyScanCode::Value Held : Case.m_Held)
    {
        Keyboard.SetKeyPressed(uint32_t(Held));
        Harness.Input().KeyDown(Held);
    }
    Keyboard.SetKeyPressed(uint32_t(Case.m_Key));
    EXPECT_EQ(Harness.Game().HandleKeyDown(Keyboard, Case.m_Key, false), Case.m_bToggles);
    EXPECT_EQ(pRenderer->IsFullScreen(), Case.m_bToggles ? !bBefore : bBefore);
    EXPECT_FALSE(Harness.Game().HandleKeyUp(Keyboard, Case.m_Key, false));

    // The same key through the application's input, as a frame delivers it:
    // a toggle there toggles back.
    Harness.Input().KeyDown(Case.m_Key);
    EXPECT_EQ(pRenderer->IsFullScreen(), bBefore);
    ASSERT_TRUE(Harness.Step());
    EXPECT_EQ(Harness.Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GameKeys,
    testing::Values(SKeyCase{"AltEnter", {Engine::KeyScanCode::LeftAlt}, Engine::KeyScanCode::Return, true},
                    SKeyCase{"EnterAlone", {}, Engine::KeyScanCode::Return, false},
                    SKeyCase{"AltOtherKey", {Engine::KeyScanCode::LeftAlt}, Engine::KeyScanCode::Space, false},
                    SKeyCase{"RightAltEnter", {Engine::KeyScanCode::RightAlt}, Engine::KeyScanCode::Return, false},
                    SKeyCase{"AltNumpadEnter", {Engine::KeyScanCode::LeftAlt}, Engine::KeyScanCode::NumpadEnter,
                             false}),
    [](const testing::TestParamInfo<SKeyCase>& _Info) { return std::string(_Info.param.m_szName); });

// One key message: the key's index (above 127 for extended keys) and whether
// it is a press.
struct SKeyMessage
{
    uint32_t m_uKey;
    bool m_bDown;
};

constexpr SKeyMessage AltDown{Engine::KeyScanCode::LeftAlt, true};
constexpr SKeyMessage AltUp{Engine::KeyScanCode::LeftAlt, false};
constexpr SKeyMessage EnterDown{Engine::KeyScanCode::Return, true};
constexpr SKeyMessage EnterUp{Engine::KeyScanCode::Return, false};

struct SChordCase
{
    const char* m_szName;
    // The messages of each frame, in the order they come.
    std::vector<std::vector<SKeyMessage>> m_Frames;
    unsigned m_uToggles;
};

void PrintTo(const SChordCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

// The window's messages handed over by the pump of each frame as they are
// queued, with no frame boundary of the pump's own.
class CQueuedInputManager : public Engine::CInputManager
{
public:
    std::vector<Platform::SDL::SWindowMessage> m_Queue;

protected:
    void PumpMessages() override
    {
        for (const Platform::SDL::SWindowMessage& Message : m_Queue)
            WindowProc(Message);
        m_Queue.clear();
    }
};

class AltEnterChord : public testing::TestWithParam<SChordCase>
{
};

TEST_P(AltEnterChord, TogglesAsAltWasAtTheEnterPress)
{
    const SChordCase& Case = GetParam();
    TestSupport::CGameHarness Harness;
    ASSERT_TRUE(Harness.StartAndRun());
    Engine::CRenderer* pRenderer = Harness.Game().GetRenderer();
    ASSERT_NE(pRenderer, nullptr);
    CQueuedInputManager Input;
    Input.Activate();
    Input.GetKeyboard().AddListener(&Harness.Game());
    unsigned uToggles = 0;
    bool bFullScreen = pRenderer->IsFullScreen();
    // One frame more, with no message: a release told late toggles nothing.
    std::vector<std::vector<SKeyMessage>> Frames = Case.m_Frames;
    Frames.emplace_back();
    for (const std::vector<SKeyMessage>& Frame : Frames)
    {
        for (const SKeyMessage& Key : Frame)
        {
            Platform::SDL::SWindowMessage Message;
            Message.m_uMessage = Key.m_bDown ? Platform::SDL::Message::KeyDown : Platform::SDL::Message::KeyUp;
            Message.m_iLParam = Platform::SDL::MakeKeyLParam(Key.m_uKey & 0x7F, Key.m_uKey > 0x7F, !Key.m_bDown);
            Input.m_Queue.push_back(Message);
        }
        Input.Update(TestSupport::CGameHarness::TimeStep);
        if (pRenderer->IsFullScreen() != bFullScreen)
            ++uToggles;
        bFullScreen = pRenderer->IsFullScreen();
    }
    EXPECT_EQ(uToggles, Case.m_uToggles);
    Input.GetKeyboard().RemoveListener(&Harness.Game());
    EXPECT_EQ(Harness.Finish(), 0);
}

constexpr SKeyMessage RightAltDown{Engine::KeyScanCode::RightAlt, true};
constexpr SKeyMessage RightAltUp{Engine::KeyScanCode::RightAlt, false};
constexpr SKeyMessage PadEnterDown{Engine::KeyScanCode::NumpadEnter, true};
constexpr SKeyMessage PadEnterUp{Engine::KeyScanCode::NumpadEnter, false};

INSTANTIATE_TEST_SUITE_P(
    Frames, AltEnterChord,
    testing::Values(
        // A quick chord: all four in one frame.
        SChordCase{"AllInOneFrame", {{AltDown, EnterDown, EnterUp, AltUp}}, 1},
        SChordCase{"AltLetGoInTheFrameOfTheEnterPress", {{AltDown}, {EnterDown, AltUp}, {EnterUp}}, 1},
        SChordCase{"EnterReleasedInTheNextFrame", {{AltDown, EnterDown}, {EnterUp, AltUp}}, 1},
        SChordCase{"AltHeldOverFrames", {{AltDown}, {EnterDown}, {EnterUp}, {AltUp}}, 1},
        SChordCase{"TwoChordsInTwoFrames", {{AltDown, EnterDown, EnterUp}, {EnterDown, EnterUp, AltUp}}, 2},
        SChordCase{"AltAfterEnter", {{EnterDown, AltDown, EnterUp, AltUp}}, 0},
        SChordCase{"AltLetGoBeforeEnter", {{AltDown, AltUp, EnterDown, EnterUp}}, 0},
        SChordCase{"AltLetGoAFrameBeforeEnter", {{AltDown}, {AltUp}, {EnterDown, EnterUp}}, 0},
        SChordCase{"RightAlt", {{RightAltDown, EnterDown, EnterUp, RightAltUp}}, 0},
        SChordCase{"NumpadEnter", {{AltDown, PadEnterDown, PadEnterUp, AltUp}}, 0}),
    [](const testing::TestParamInfo<SChordCase>& _Info) { return std::string(_Info.param.m_szName); });

// The desktop's own events through the game's input: Alt let go in the
// frame that brings the Enter press still makes the chord.
TEST(AltEnterFromTheDesktop, AltLetGoWithTheEnterPressStillToggles)
{
    TestSupport::CGameHarness Harness;
    ASSERT_TRUE(Harness.StartAndRun());
    Engine::CRenderer* pRenderer = Harness.Game().GetRenderer();
    ASSERT_NE(pRenderer, nullptr);
    auto* pSystem = Base::DynamicCast<Engine::CWin32System>(Harness.Game().GetSystem());
    ASSERT_NE(pSystem, nullptr);
    const bool bBefore = pRenderer->IsFullScreen();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    auto Push = [&](Uint32 _uType, SDL_Scancode _Key, Uint16 _uMod)
    {
        SDL_Event Event = {};
        Event.type = _uType;
        Event.key.windowID = pSystem->GetMainWindowID();
        Event.key.state = _uType == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        Event.key.keysym.scancode = _Key;
        Event.key.keysym.mod = _uMod;
        ASSERT_EQ(SDL_PushEvent(&Event), 1);
    };
    Push(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
    ASSERT_TRUE(Harness.Step());
    Push(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
    Push(SDL_KEYUP, SDL_SCANCODE_LALT, KMOD_NONE);
    Push(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_NONE);
    ASSERT_TRUE(Harness.Step());
    EXPECT_NE(pRenderer->IsFullScreen(), bBefore);
    // The release told in the next frame toggles nothing more.
    ASSERT_TRUE(Harness.Step());
    EXPECT_NE(pRenderer->IsFullScreen(), bBefore);
    EXPECT_EQ(Harness.Finish(), 0);
}
} // namespace
