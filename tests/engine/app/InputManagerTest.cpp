/*
 * Tests the path of window messages through the input manager to its listeners and to the
 * application. Messages are built by small helpers and queued in a scripted manager, whose pump
 * passes them to the window procedure during Update; the mouse and keyboard then report the
 * frame's outcome to listeners that write each call as a line of text. Most tests compare these
 * lines frame by frame, and device state carries over from one frame to the next. The last tests
 * install the scripted manager in an application and check focus, repainting and quitting.
 */
#include "engine/app/InputManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/app/AppTestSupport.h"
#include "engine/app/HandlesFocusEvents.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Mouse.h"
#include "platform/sdl/WindowMessage.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/TestSupport.h"

namespace
{
using Platform::SDL::SWindowMessage;
namespace Msg = Platform::SDL::Message;

SWindowMessage Make(uint32_t _uMessage, uint64_t _uWParam = 0, int64_t _iLParam = 0)
{
    SWindowMessage Message;
    Message.m_uMessage = _uMessage;
    Message.m_uWParam = _uWParam;
    Message.m_iLParam = _iLParam;
    return Message;
}
// _uMake is the key's code without the extended offset; _bRepeat sets the previous-state bit,
// which marks a down as auto-repeat and not as a new press.
SWindowMessage KeyDown(uint32_t _uMake, bool _bExtended = false, bool _bRepeat = false)
{
    return Make(Msg::KeyDown, 0, Platform::SDL::MakeKeyLParam(_uMake, _bExtended, _bRepeat));
}
SWindowMessage KeyUp(uint32_t _uMake, bool _bExtended = false)
{
    // The previous-state bit is set because a key that goes up was down before.
    return Make(Msg::KeyUp, 0, Platform::SDL::MakeKeyLParam(_uMake, _bExtended, true));
}
// ButtonStatesMoveOnOncePerFrame has a local variable Mouse that hides this function, so the call
// needs the leading :: there.
SWindowMessage Mouse(uint32_t _uMessage, int32_t _iX, int32_t _iY)
{
    return Make(_uMessage, 0, Platform::SDL::MakePointLParam(_iX, _iY));
}
// The delta travels in the first parameter, unlike the positions and key data above. 120 is one
// notch.
SWindowMessage Wheel(int32_t _iDelta)
{
    return Make(Msg::MouseWheel, Platform::SDL::MakeWheelWParam(_iDelta));
}

// The platform's pump stand-in: the messages queued for the next frame go
// through the window procedure, as the real pump hands them over.
class CScriptedInputManager : public Engine::CInputManager
{
public:
    std::vector<SWindowMessage> m_Queue;

protected:
    // Runs only while the manager is active. The queue is emptied afterwards, so a message is seen
    // in one frame and later frames show just what follows from the stored state.
    void PumpMessages() override
    {
        for (const SWindowMessage& Message : m_Queue)
            WindowProc(Message);
        m_Queue.clear();
    }
};

// Writes every call it gets as one line; answers with m_bTake.
class CRecorder : public Engine::IHandlesMouseEvents,
                  public Engine::IHandlesKeyboardEvents,
                  public Engine::IHandlesFocusEvents
{
public:
    // Keeps a reference to the log, which must outlive the recorder. Several recorders may share
    // one log, and then the name in front of each line shows who was called and in what order.
    explicit CRecorder(std::vector<std::string>& _Log, std::string _strName = "")
        : m_Log(_Log), m_strName(std::move(_strName))
    {
    }
    bool OnMouseButtonDown(const Engine::CMouse&, Engine::MouseButton::Type _Button) override
    {
        return Record("button down " + std::to_string(_Button));
    }
    bool OnMouseButtonUp(const Engine::CMouse&, Engine::MouseButton::Type _Button) override
    {
        return Record("button up " + std::to_string(_Button));
    }
    bool OnMouseMove(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>& _Delta) override
    {
        return Record("move " + Text(_Delta.x) + "," + Text(_Delta.y) + " to " + Text(_Mouse.GetPosition().x) +
                      "," + Text(_Mouse.GetPosition().y));
    }
    bool OnMouseWheel(const Engine::CMouse&, float _fDelta) override { return Record("wheel " + Text(_fDelta)); }
    bool OnKeyDown(const Engine::CKeyboard&, Engine::KeyScanCode::Value _Key) override
    {
        return Record("key down " + std::to_string(_Key));
    }
    bool OnKeyUp(const Engine::CKeyboard&, Engine::KeyScanCode::Value _Key) override
    {
        return Record("key up " + std::to_string(_Key));
    }
    bool OnKeyHeld(const Engine::CKeyboard&, Engine::KeyScanCode::Value _Key) override
    {
        return Record("key held " + std::to_string(_Key));
    }
    bool OnChar(const Engine::CKeyboard&, unsigned char _Char) override
    {
        // to_string takes the character as a number, so 'e' is logged as 101 and codes above 127
        // stay positive.
        return Record("char " + std::to_string(_Char));
    }
    // Focus calls have no return value, so m_bTake has no effect on them.
    void OnFocusLost() override { Record("focus lost"); }
    void OnFocusGained() override { Record("focus gained"); }

    // True tells the device that the call is taken and later listeners should not get it.
    bool m_bTake = false;

private:
    static std::string Text(float _f)
    {
        char szText[32];
        // %g drops trailing zeros, so 1.0 is written as 1 and half a notch as 0.5, which keeps the
        // expected lines short.
        snprintf(szText, sizeof(szText), "%g", static_cast<double>(_f));
        return szText;
    }
    bool Record(const std::string& _strLine)
    {
        m_Log.push_back(m_strName.empty() ? _strLine : m_strName + ": " + _strLine);
        return m_bTake;
    }
    std::vector<std::string>& m_Log;
    std::string m_strName;
};

// Connects one recorder to the mouse, the keyboard and the focus events of an active manager. Each
// test gets a new fixture, so it begins with all keys and buttons up and the mouse at 0,0.
class InputManagerTest : public ::testing::Test
{
protected:
    InputManagerTest()
    {
        m_Input.Activate();
        m_Input.GetMouse().AddListener(&m_Recorder);
        m_Input.GetKeyboard().AddListener(&m_Recorder);
        m_Input.AddFocusListener(&m_Recorder);
    }

    // One frame with these messages; what the listeners heard.
    std::vector<std::string> Frame(std::vector<SWindowMessage> _Messages)
    {
        // Cleared first, so the result holds this frame's calls only; key and button states are
        // kept.
        m_Log.clear();
        m_Input.m_Queue = std::move(_Messages);
        m_Input.Update(0.016f);
        return m_Log;
    }

    struct SFrame
    {
        std::vector<SWindowMessage> m_Messages;
        std::vector<std::string> m_Expected;
    };
    // The frames run on the same manager, so their order matters: a key pressed in one frame is
    // still held in the next unless a release is sent.
    void RunFrames(const std::vector<SFrame>& _Frames)
    {
        for (size_t i = 0; i < _Frames.size(); ++i)
        {
            SCOPED_TRACE("frame " + std::to_string(i));
            EXPECT_EQ(Frame(_Frames[i].m_Messages), _Frames[i].m_Expected);
        }
    }

    // Declaration order matters: members go in reverse, so the manager is destroyed while the
    // recorder it points to still exists, and the recorder before its log.
    std::vector<std::string> m_Log;
    CRecorder m_Recorder{m_Log};
    CScriptedInputManager m_Input;
};

// Held comes from the stored state and not from the messages: two repeats in one frame give one
// call, and a frame with no message gives one as well.
TEST_F(InputManagerTest, HeldKeyGivesOneDownThenHeldEachFrameThenOneUp)
{
    RunFrames({
        {{KeyDown(Engine::KeyScanCode::A)}, {"key down 30"}},
        // The keyboard's auto-repeat sends more downs with the previous-state bit.
        {{KeyDown(Engine::KeyScanCode::A, false, true), KeyDown(Engine::KeyScanCode::A, false, true)},
         {"key held 30"}},
        {{}, {"key held 30"}},
        {{KeyUp(Engine::KeyScanCode::A)}, {"key up 30"}},
        {{}, {}},
    });
}

// The states run 3 up, 0 just pressed, 1 held, 2 just released, and back to 3. Down means 0 or 1.
// In the frame of the release a key is neither down nor up, which is why IsKeyReleasedOrUp covers
// 2 and 3 together.
TEST_F(InputManagerTest, KeyStatesMoveOnOncePerFrame)
{
    const Engine::CKeyboard& Keyboard = m_Input.GetKeyboard();
    const uint32_t Key = Engine::KeyScanCode::Space;
    struct SStep
    {
        std::vector<SWindowMessage> m_Messages;
        uint32_t m_State;
        bool m_bDown, m_bUp, m_bReleasedOrUp;
    };
    const SStep Steps[] = {
        {{}, 3, false, true, true},
        {{KeyDown(Key)}, 0, true, false, false},
        {{}, 1, true, false, false},
        {{KeyUp(Key)}, 2, false, false, true},
        {{}, 3, false, true, true},
    };
    for (const SStep& Step : Steps)
    {
        SCOPED_TRACE(Step.m_State);
        Frame(Step.m_Messages);
        EXPECT_EQ(Keyboard.GetKeyState(Key), Step.m_State);
        EXPECT_EQ(Keyboard.IsKeyDown(Key), Step.m_bDown);
        EXPECT_EQ(Keyboard.IsKeyUp(Key), Step.m_bUp);
        EXPECT_EQ(Keyboard.IsKeyReleasedOrUp(Key), Step.m_bReleasedOrUp);
    }
}

// Buttons use the same four state numbers as keys, and each moves on by itself: when the middle
// button is pressed, left and right pass from 0 to 1, and releasing left leaves the other two
// held.
TEST_F(InputManagerTest, ButtonStatesMoveOnOncePerFrame)
{
    const Engine::CMouse& Mouse = m_Input.GetMouse();
    struct SStep
    {
        std::vector<SWindowMessage> m_Messages;
        uint32_t m_Left, m_Middle, m_Right;
    };
    const SStep Steps[] = {
        {{}, 3, 3, 3},
        {{::Mouse(Msg::LButtonDown, 1, 1), ::Mouse(Msg::RButtonDown, 1, 1)}, 0, 3, 0},
        {{::Mouse(Msg::MButtonDown, 1, 1)}, 1, 0, 1},
        {{::Mouse(Msg::LButtonUp, 1, 1)}, 2, 1, 1},
        {{::Mouse(Msg::MButtonUp, 1, 1), ::Mouse(Msg::RButtonUp, 1, 1)}, 3, 2, 2},
        {{}, 3, 3, 3},
    };
    for (size_t i = 0; i < std::size(Steps); ++i)
    {
        SCOPED_TRACE(i);
        Frame(Steps[i].m_Messages);
        EXPECT_EQ(Mouse.GetButtonState(Engine::MouseButton::LeftButton), Steps[i].m_Left);
        EXPECT_EQ(Mouse.GetButtonState(Engine::MouseButton::MiddleButton), Steps[i].m_Middle);
        EXPECT_EQ(Mouse.GetButtonState(Engine::MouseButton::RightButton), Steps[i].m_Right);
        // States 0 and 1, just pressed and held, both count as down.
        EXPECT_EQ(Mouse.IsLeftButtonDown(), Steps[i].m_Left <= 1);
        EXPECT_EQ(Mouse.IsMiddleButtonDown(), Steps[i].m_Middle <= 1);
        EXPECT_EQ(Mouse.IsRightButtonDown(), Steps[i].m_Right <= 1);
    }
}

// The mouse reports once per frame, from where it stood after the last one: the presses at 12,20
// and 15,18 become a single move of 5,-2 from 10,20. The button values are 1 left, 4 right and 2
// middle, so the order of the calls is not the order of the numbers.
TEST_F(InputManagerTest, MouseDispatchesMoveLeftRightMiddleThenWheel)
{
    // Sets the starting point, so the first delta below is measured from 10,20 and not from 0,0.
    Frame({::Mouse(Msg::MouseMove, 10, 20)});
    // Arrival order does not matter: the mouse tells in its own order.
    RunFrames({
        {{Wheel(120), ::Mouse(Msg::MButtonDown, 12, 20), ::Mouse(Msg::RButtonDown, 12, 20),
          ::Mouse(Msg::LButtonDown, 15, 18)},
         {"move 5,-2 to 15,18", "button down 1", "button down 4", "button down 2", "wheel 1"}},
        {{::Mouse(Msg::MButtonUp, 15, 18), ::Mouse(Msg::LButtonUp, 15, 18), ::Mouse(Msg::RButtonUp, 15, 18)},
         {"button up 1", "button up 4", "button up 2"}},
        // Positions are signed words: off the window to the left and above.
        {{::Mouse(Msg::MouseMove, -5, -7)}, {"move -20,-25 to -5,-7"}},
        {{}, {}},
    });
}

// The state holds one value per key, so the later release replaces the press, and listeners hear
// no down at all. Code that must not miss a quick tap can ask WasKeyPressedThisFrame, as the next
// test does.
TEST_F(InputManagerTest, PressAndReleaseInOneFrameShowOnlyTheRelease)
{
    RunFrames({
        {{KeyDown(Engine::KeyScanCode::Escape), KeyUp(Engine::KeyScanCode::Escape)}, {"key up 1"}},
        {{::Mouse(Msg::MButtonDown, 0, 0), ::Mouse(Msg::MButtonUp, 0, 0)}, {"button up 2"}},
        {{}, {}},
    });
}

// What was down at a press holds for the rest of the frame, also once the
// press or the held key was let go within it; a frame without the press
// answers with the keys as they are.
TEST_F(InputManagerTest, KeysDownAtAPressAreKeptForTheFrame)
{
    const Engine::CKeyboard& Keyboard = m_Input.GetKeyboard();
    constexpr uint32_t Alt = Engine::KeyScanCode::LeftAlt;
    constexpr uint32_t Enter = Engine::KeyScanCode::Return;
    struct SStep
    {
        const char* m_szWhat;
        std::vector<SWindowMessage> m_Messages;
        // Whether Enter was pressed in the frame, whether Alt was down at that press, and whether
        // Alt is down once the frame's messages are through.
        bool m_bPressed, m_bAltAtPress, m_bAltNow;
    };
    // The steps build on each other: Enter is still down after the third, so the fourth releases
    // it before pressing again. In the fifth, Enter goes down with Alt and once more after Alt is
    // let go; the second press overwrites the first, so Alt counts as up. In the sixth there is no
    // press, so the answer falls back to the current keys, where Alt is down.
    const SStep Steps[] = {
        {"all in one frame", {KeyDown(Alt), KeyDown(Enter), KeyUp(Enter), KeyUp(Alt)}, true, true, false},
        {"the next frame", {}, false, false, false},
        {"Alt after Enter", {KeyDown(Enter), KeyDown(Alt)}, true, false, true},
        {"Alt held, then let go", {KeyUp(Enter), KeyDown(Enter), KeyUp(Alt)}, true, true, false},
        {"the last press counts", {KeyDown(Alt), KeyUp(Enter), KeyDown(Enter), KeyUp(Alt), KeyDown(Enter)},
         true, false, false},
        {"an auto-repeat is no press", {KeyDown(Alt), KeyDown(Enter, false, true)}, false, true, true},
    };
    for (const SStep& Step : Steps)
    {
        SCOPED_TRACE(Step.m_szWhat);
        Frame(Step.m_Messages);
        EXPECT_EQ(Keyboard.WasKeyPressedThisFrame(Enter), Step.m_bPressed);
        EXPECT_EQ(Keyboard.WasKeyDownAtPress(Enter, Alt), Step.m_bAltAtPress);
        EXPECT_EQ(Keyboard.IsKeyDown(Alt), Step.m_bAltNow);
    }
}

// An extended key is its make code plus 128: 29 is the left control key and 29 + 128 = 157 the
// right one. The same rule keeps the up arrow apart from the numpad's 8, which share make code 72.
TEST_F(InputManagerTest, ExtendedKeysComeAfterTheFirst128)
{
    struct SCase
    {
        uint32_t m_uMake;
        bool m_bExtended;
        uint32_t m_Expected;
    };
    const SCase Cases[] = {
        {29, false, Engine::KeyScanCode::LeftControl},  {29, true, Engine::KeyScanCode::RightControl},
        {28, false, Engine::KeyScanCode::Return},       {28, true, Engine::KeyScanCode::NumpadEnter},
        {69, true, Engine::KeyScanCode::NumLock},       {69, false, Engine::KeyScanCode::Pause},
        {56, true, Engine::KeyScanCode::RightAlt},      {72, true, Engine::KeyScanCode::UpArrow},
        {75, true, Engine::KeyScanCode::LeftArrow},     {77, true, Engine::KeyScanCode::RightArrow},
        {80, true, Engine::KeyScanCode::DownArrow},     {72, false, Engine::KeyScanCode::NumPad8},
    };
    // Pins the numbers themselves; the cases alone would compare the enum only with the manager's
    // sum.
    ASSERT_EQ(Engine::KeyScanCode::RightControl, 157u);
    ASSERT_EQ(Engine::KeyScanCode::NumpadEnter, 156u);
    ASSERT_EQ(Engine::KeyScanCode::NumLock, 197u);
    ASSERT_EQ(Engine::KeyScanCode::Pause, 69u);
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_Expected);
        const std::string strKey = std::to_string(Case.m_Expected);
        EXPECT_EQ(Frame({KeyDown(Case.m_uMake, Case.m_bExtended)}), std::vector<std::string>{"key down " + strKey});
        // The release keeps this key from adding a held line to the next case.
        EXPECT_EQ(Frame({KeyUp(Case.m_uMake, Case.m_bExtended)}), std::vector<std::string>{"key up " + strKey});
    }
    // Alt comes as a system key.
    EXPECT_EQ(Frame({Make(Msg::SysKeyDown, 0, Platform::SDL::MakeKeyLParam(56, false, false))}),
              std::vector<std::string>{"key down 56"});
    EXPECT_EQ(Frame({Make(Msg::SysKeyDown, 0, Platform::SDL::MakeKeyLParam(56, false, true))}),
              std::vector<std::string>{"key held 56"});
    EXPECT_EQ(Frame({Make(Msg::SysKeyUp, 0, Platform::SDL::MakeKeyLParam(56, false, true))}),
              std::vector<std::string>{"key up 56"});
}

// Notches are the delta divided by 120. A later wheel message replaces an earlier one and is not
// added to it: -240 followed by 120 gives 1, not -1.
TEST_F(InputManagerTest, WheelInNotchesOnlyTheLastOfAFrameCounts)
{
    struct SCase
    {
        std::vector<int32_t> m_Deltas;
        std::vector<std::string> m_Expected;
    };
    const SCase Cases[] = {
        {{120}, {"wheel 1"}},
        {{-120}, {"wheel -1"}},
        {{60}, {"wheel 0.5"}},
        {{120, 120}, {"wheel 1"}},
        {{-240, 120}, {"wheel 1"}},
        {{}, {}},
    };
    for (const SCase& Case : Cases)
    {
        std::vector<SWindowMessage> Messages;
        for (int32_t Delta : Case.m_Deltas)
            Messages.push_back(Wheel(Delta));
        SCOPED_TRACE(Case.m_Deltas.empty() ? 0 : Case.m_Deltas.back());
        EXPECT_EQ(Frame(Messages), Case.m_Expected);
        // With no wheel message the value is 0 again, so a turn does not linger into later frames.
        EXPECT_EQ(m_Input.GetMouse().GetWheel(), Case.m_Deltas.empty() ? 0.0f : Case.m_Deltas.back() / 120.0f);
    }
}

// Characters are kept in a list of their own and told after the key calls, so the key up comes
// first although its message arrived last. The list keeps both characters in order, where a key
// keeps only its final state.
TEST_F(InputManagerTest, CharactersFollowTheKeysInOrderAndLastOneFrame)
{
    RunFrames({
        {{KeyDown(Engine::KeyScanCode::E), Make(Msg::Char, 'e'), Make(Msg::Char, 0xE9), KeyUp(Engine::KeyScanCode::E)},
         {"key up 18", "char 101", "char 233"}},
        {{}, {}},
    });
    // The second, empty frame has cleared the list.
    EXPECT_TRUE(m_Input.GetChars().empty());
}

TEST_F(InputManagerTest, ListenerThatTakesACallHidesItFromLaterOnes)
{
    // Added after the fixture's recorder and therefore asked second. It writes to the same log, so
    // the expected lines show the order across both.
    CRecorder Second(m_Log, "second");
    m_Input.GetMouse().AddListener(&Second);
    m_Input.GetKeyboard().AddListener(&Second);
    m_Input.AddFocusListener(&Second);

    m_Recorder.m_bTake = true;
    // All three calls are taken by the first recorder, so no line of the second appears. The mouse
    // is told before the keyboard, although the key message came first.
    EXPECT_EQ(Frame({KeyDown(Engine::KeyScanCode::Q), Wheel(120), Make(Msg::Char, 'q')}),
              (std::vector<std::string>{"wheel 1", "key down 16", "char 113"}));
    m_Recorder.m_bTake = false;
    // The press is at 0,0, where the mouse already stands, so no move is reported. Q is still down
    // from the frame before and adds its held lines.
    EXPECT_EQ(Frame({::Mouse(Msg::LButtonDown, 0, 0)}),
              (std::vector<std::string>{"button down 1", "second: button down 1", "key held 16",
                                        "second: key held 16"}));
    // Focus changes reach every listener.
    EXPECT_EQ(Frame({Make(Msg::KillFocus)}),
              (std::vector<std::string>{"focus lost", "second: focus lost", "key held 16", "second: key held 16"}));

    // Second is a local and ends before the fixture's manager, so it has to be taken off all three
    // lists; the frame below also shows that it no longer hears anything.
    m_Input.GetMouse().RemoveListener(&Second);
    m_Input.GetKeyboard().RemoveListener(&Second);
    m_Input.RemoveFocusListener(&Second);
    // The focus call comes before the key call, although the key message was first in the queue.
    EXPECT_EQ(Frame({KeyUp(Engine::KeyScanCode::Q), Make(Msg::Activate, 1)}),
              (std::vector<std::string>{"focus gained", "key up 16"}));
}

// True tells the pump not to pass the message on to the system's default handling. KeyMenu + 1
// gives false, so a value close to the key menu command is not mistaken for it. Input messages
// give false too, though the manager uses them itself.
TEST_F(InputManagerTest, WindowProcedureSkipsDefaultProcessingOnlyForTheKeyMenu)
{
    struct SCase
    {
        SWindowMessage m_Message;
        bool m_bSkip;
    };
    const SCase Cases[] = {
        {Make(Msg::SysCommand, Platform::SDL::SysCommand::KeyMenu), true},
        // Alt+F4 still closes the window.
        {Make(Msg::SysCommand, Platform::SDL::SysCommand::CloseCommand), false},
        {Make(Msg::SysCommand, Platform::SDL::SysCommand::KeyMenu + 1), false},
        {Make(Msg::Close), false},
        {KeyDown(Engine::KeyScanCode::F4), false},
        {Make(Msg::SysKeyDown, 0, Platform::SDL::MakeKeyLParam(56, false, false)), false},
        {::Mouse(Msg::MouseMove, 3, 4), false},
        {Make(Msg::Char, 'x'), false},
        {Make(0x0400), false},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_Message.m_uMessage);
        EXPECT_EQ(m_Input.WindowProc(Case.m_Message), Case.m_bSkip);
    }
}

// Only the low word of the activation parameter counts: 0 is lost, 1 and 2 are gained, and another
// value such as 3 is ignored. So 0x10000, whose low word is 0, is a loss. Repeated messages are
// not merged: 1 followed by 2 reports a gain twice.
TEST_F(InputManagerTest, FocusFollowsActivationAndKillFocus)
{
    struct SCase
    {
        SWindowMessage m_Message;
        std::vector<std::string> m_Expected;
    };
    const SCase Cases[] = {
        {Make(Msg::Activate, 0), {"focus lost"}},
        {Make(Msg::Activate, 1), {"focus gained"}},
        {Make(Msg::Activate, 2), {"focus gained"}},
        // The high word (the minimised flag) is not part of the state.
        {Make(Msg::Activate, 0x10000), {"focus lost"}},
        {Make(Msg::Activate, 3), {}},
        {Make(Msg::KillFocus), {"focus lost"}},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_Message.m_uWParam);
        EXPECT_EQ(Frame({Case.m_Message}), Case.m_Expected);
    }
}

// Without Activate, Update returns false and does not pump, so the message stays in the queue and
// no listener is called.
TEST_F(InputManagerTest, InactiveManagerReadsNothing)
{
    CScriptedInputManager Inactive;
    Inactive.GetKeyboard().AddListener(&m_Recorder);
    Inactive.m_Queue = {KeyDown(Engine::KeyScanCode::A)};
    EXPECT_FALSE(Inactive.Update(0.016f));
    EXPECT_TRUE(m_Log.empty());
    EXPECT_EQ(Inactive.m_Queue.size(), 1u);
}

// A bad index must neither wrap round nor touch another key: cut down to 8 bits, 256 would press
// key 0 and 1000 would release key 232, and the loop over all keys would find them changed.
TEST(KeyboardTest, KeyIndexAbove255IsReportedAndChangesNothing)
{
    TestSupport::CAssertionRecorder Recorder;
    Engine::CKeyboard Keyboard;
    Keyboard.SetKeyPressed(256);
    Keyboard.SetKeyReleased(1000);
    EXPECT_EQ(Recorder.GetCount(), 2u);
    EXPECT_TRUE(Recorder.Contains("_index < Size"));
    Recorder.Clear();
    // A read out of range is reported too and answers 0.
    EXPECT_EQ(Keyboard.GetKeyState(300), 0u);
    EXPECT_TRUE(Recorder.Contains("_index < Size"));
    // Cleared so that the count at the end covers valid indexes only.
    Recorder.Clear();
    for (uint32_t i = 0; i < Engine::CKeyboard::KeyCount; ++i)
        EXPECT_EQ(Keyboard.GetKeyState(i), 3u) << i;
    // 255 is the last valid index. The press shows at once, with no update in between.
    Keyboard.SetKeyPressed(255);
    EXPECT_EQ(Keyboard.GetKeyState(255), 0u);
    EXPECT_EQ(Recorder.GetCount(), 0u);
}

// The application as the devices' and the focus listener, as its create-state
// sets it up.
class CInputApplication : public AppTest::CTestApplication
{
public:
    using Engine::CApplication::m_pInputManager;
};

// Follows two messages from the queue to the application: the focus change alters HasFocus, and
// the key down is passed on to a subscriber of the application's own event.
TEST(ApplicationInputManager, FocusAndInputReachTheApplicationThroughItsUpdate)
{
    CInputApplication App;
    CScriptedInputManager* pInput = new CScriptedInputManager();
    pInput->Activate();
    pInput->GetMouse().AddListener(&App);
    pInput->GetKeyboard().AddListener(&App);
    pInput->AddFocusListener(&App);
    // The application owns the manager now; pInput stays usable for filling the queue as long as
    // App lives.
    App.m_pInputManager.reset(pInput);

    std::vector<std::string> Log;
    struct CKeys : Base::CEventSubscriber<bool(const Engine::CKeyboard&, Engine::KeyScanCode::Value, bool)>
    {
        explicit CKeys(std::vector<std::string>& _Log) : m_Log(_Log) {}
        bool Call(const Engine::CKeyboard&, Engine::KeyScanCode::Value _Key, bool) override
        {
            m_Log.push_back("key down " + std::to_string(_Key));
            // Not taken, so the event stays open to others.
            return false;
        }
        std::vector<std::string>& m_Log;
    } Keys(Log);
    App.RegisterToEventKeyDown(&Keys);

    pInput->m_Queue = {Make(Msg::KillFocus), KeyDown(Engine::KeyScanCode::F1)};
    App.Update(0.016f);
    EXPECT_FALSE(App.HasFocus());
    // Input is still read while the window has no focus.
    EXPECT_EQ(Log, std::vector<std::string>{"key down 59"});

    pInput->m_Queue = {Make(Msg::Activate, 1)};
    App.Update(0.016f);
    EXPECT_TRUE(App.HasFocus());
    // Keys is destroyed before App, so it must be unregistered first or the application would keep
    // a pointer to a dead object.
    App.UnregisterFromEventKeyDown(&Keys);
    // The application deletes the manager it was given.
}

// The window's picture was damaged: the renderer draws the next frame even
// though it repeats the last one, and keeps the one after.
TEST(ApplicationInputManager, PaintHasTheNextFrameDrawnAgain)
{
    CInputApplication App;
    Engine::CRecordingRenderer Renderer(Engine::CUInt2(64, 48), Engine::CUInt2(64, 48));
    App.SetRenderer(&Renderer);
    Renderer.Init();
    Renderer.SetKeepUnchangedFrames(true);
    CScriptedInputManager* pInput = new CScriptedInputManager();
    pInput->Activate();
    App.m_pInputManager.reset(pInput);
    // One whole frame. Update comes first because it reads the paint message, which must reach the
    // renderer before BeginFrame and RenderTargets decide whether the picture can be kept.
    auto FrameKept = [&] {
        App.Update(0.016f);
        Renderer.BeginFrame();
        Renderer.RenderTargets();
        return Renderer.IsFrameKept();
    };
    // The first frame has no earlier one to repeat, so it is drawn; the second is the same and is
    // kept.
    EXPECT_FALSE(FrameKept());
    EXPECT_TRUE(FrameKept());
    // Counts for one frame only: the next is drawn, and the one after is kept again.
    pInput->m_Queue = {Make(Msg::Paint)};
    EXPECT_FALSE(FrameKept());
    EXPECT_TRUE(FrameKept());
    Renderer.Release();
}

// The destroy message is read by the first pump inside Run, which then leaves its loop and returns
// 0. IsQuitting is asked of the class, not of this application object.
TEST(ApplicationInputManager, DestroyingTheWindowEndsTheRunCleanly)
{
    CInputApplication App;
    App.Init("T", "App", 0, 0, 1024, 768, Base::CBuffer());
    CScriptedInputManager* pInput = new CScriptedInputManager();
    pInput->Activate();
    App.m_pInputManager.reset(pInput);
    pInput->m_Queue = {Make(Msg::Destroy)};
    EXPECT_EQ(App.Run(), 0);
    EXPECT_TRUE(Engine::CApplication::IsQuitting());
}
} // namespace
