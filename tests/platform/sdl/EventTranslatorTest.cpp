/*
 * Checks how queued SDL events turn into window messages. Most tests push hand-made events into
 * SDL's own queue, pump, and compare what a recording procedure was handed with an expected list.
 * The fixture opens a fresh window for each test and empties the queue first, so the counts are
 * exact. The record keeps growing from pump to pump until a test clears it, which is why loops
 * clear it before each round. The last test needs no window and checks the text conversion
 * directly.
 */
#include "platform/sdl/EventTranslator.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/ForeignDestroy.h"
#include "platform/sdl/MessagePump.h"
#include "platform/sdl/Window.h"
#include "tests/support/TestSupport.h"

namespace SDLTest
{
namespace
{
using Platform::SDL::SWindowMessage;
namespace Message = Platform::SDL::Message;
namespace SysCommand = Platform::SDL::SysCommand;

// Holds the message by value, because the procedure only gets a reference for the length of the
// call.
struct SReceived
{
    uint32_t m_uWindowID;
    SWindowMessage m_Message;
};

// Records a message before deciding about it, so one that the procedure takes for itself still
// shows up in the list. Returning true means "handled" and stops the default processing; false
// lets it run, which is where follow-up messages such as Destroy after Close come from.
class CRecordingProcedure : public Platform::SDL::IWindowProcedure
{
public:
    bool OnWindowMessage(uint32_t _uWindowID, const SWindowMessage& _Message) override
    {
        m_Received.push_back({_uWindowID, _Message});
        return _Message.m_uMessage == m_uTakenMessage;
    }

    // In order of arrival, over all pumps since the last clear.
    std::vector<SReceived> m_Received;
    // A message the procedure handles itself, so no default processing follows.
    uint32_t m_uTakenMessage = 0;
};

// Each test gets its own window because several of them close it. The CWindow object outlives that
// closing: GetID() is still read afterwards to match late messages, so it is deleted only in
// TearDown.
class EventPump : public testing::Test
{
protected:
    void SetUp() override
    {
        m_pWindow = new Platform::SDL::CWindow("Pump", 0, 0, 64, 48);
        // Skipping here keeps the test body from running without a window. TearDown still runs
        // after a skip, so the object is freed on this path too.
        if (!m_pWindow->IsOpen())
            GTEST_SKIP() << m_pWindow->GetError();
        // Nothing SDL queued by itself (the window being shown) may count.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { delete m_pWindow; }

    // SDL_PushEvent returns 1 only when the event was queued, 0 when a filter dropped it and a
    // negative value on error, so comparing with 1 catches both. The event is taken by value: SDL
    // stamps the time into the one it is given, and the caller's event stays as it was for another
    // push. A failed ASSERT leaves only this helper, not the test that called it.
    void Push(SDL_Event _Event) { ASSERT_EQ(SDL_PushEvent(&_Event), 1) << SDL_GetError(); }

    // Fills in the scan code and modifiers but leaves the key symbol 0, so the expected messages
    // cannot depend on the keyboard layout.
    SDL_Event Key(uint32_t _uType, SDL_Scancode _ScanCode, uint16_t _uMod = KMOD_NONE, uint8_t _uRepeat = 0)
    {
        SDL_Event Event = {};
        Event.type = _uType;
        Event.key.windowID = m_pWindow->GetID();
        Event.key.state = _uType == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        Event.key.repeat = _uRepeat;
        Event.key.keysym.scancode = _ScanCode;
        Event.key.keysym.mod = _uMod;
        return Event;
    }

    // Leaves data1 and data2 at 0; a test of an event that carries values, such as a new size,
    // must set them itself.
    SDL_Event Window(uint8_t _uEvent)
    {
        SDL_Event Event = {};
        Event.type = SDL_WINDOWEVENT;
        Event.window.windowID = m_pWindow->GetID();
        Event.window.event = _uEvent;
        return Event;
    }

    // Returns a copy of the whole record, not just this pump's share. Without a clear in between,
    // a pump of 4 messages followed by one of 8 returns 12 the second time.
    std::vector<SReceived> Pump()
    {
        Platform::SDL::PumpMessages(m_Procedure);
        return m_Procedure.m_Received;
    }

    Platform::SDL::CWindow* m_pWindow = nullptr;
    CRecordingProcedure m_Procedure;
};

// A released key was down before, so the repeat argument is true, and bit 31 marks the release.
// The shift is done in 64 bits: the result is 0x80000000 as a positive number, where a 32-bit int
// would turn negative and fill the upper half with ones when widened.
int64_t KeyUpLParam(uint32_t _uMakeCode, bool _bExtended)
{
    return Platform::SDL::MakeKeyLParam(_uMakeCode, _bExtended, true) | (int64_t(1) << 31);
}

// One key event and the message it must become: the middle four fields are the arguments of Key(),
// the last two the expected result.
struct SKeyRow
{
    const char* m_szName;
    SDL_Scancode m_ScanCode;
    uint16_t m_uMod;
    // Nonzero marks an auto-repeat, as in SDL's own field.
    uint8_t m_uRepeat;
    uint32_t m_uType;
    uint32_t m_uMessage;
    int64_t m_iLParam;
};

TEST_F(EventPump, KeysCarryMakeCodesExtendedFlagAndRepeatBit)
{
    using Platform::SDL::MakeKeyLParam;
    // Several rows come in pairs that share a make code and differ only in the extended flag: main
    // and keypad Enter (0x1C), the two Controls (0x1D), Num Lock and Pause (0x45), left arrow and
    // keypad 4 (0x4B). The Alt rows tell system keys from plain ones: Alt itself, F10 and a key
    // pressed with left Alt are SysKeyDown, while right Alt together with left Control is AltGr
    // and stays a plain KeyDown.
    const SKeyRow Rows[] = {
        {"A", SDL_SCANCODE_A, KMOD_NONE, 0, SDL_KEYDOWN, Message::KeyDown, MakeKeyLParam(0x1E, false, false)},
        {"main Enter", SDL_SCANCODE_RETURN, KMOD_NONE, 0, SDL_KEYDOWN, Message::KeyDown, MakeKeyLParam(0x1C, false, false)},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0, SDL_KEYDOWN, Message::KeyDown, MakeKeyLParam(0x1C, true, false)},
        {"left Control", SDL_SCANCODE_LCTRL, KMOD_NONE, 0, SDL_KEYDOWN, Message::KeyDown, MakeKeyLParam(0x1D, false, false)},
        {"right Control", SDL_SCANCODE_RCTRL, KMOD_NONE, 0, SDL_KEYDOWN, Message::KeyDown, MakeKeyLParam(0x1D, true, false)},
        {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NONE, 0, SDL_KEYDOWN, Message::KeyDown, MakeKeyLParam(0x45, true, false)},
        {"Pause", SDL_SCANCODE_PAUSE, KMOD_NONE, 0, SDL_KEYDOWN, Message::KeyDown, MakeKeyLParam(0x45, false, false)},
        {"up arrow", SDL_SCANCODE_UP, KMOD_NONE, 0, SDL_KEYDOWN, Message::KeyDown, MakeKeyLParam(0x48, true, false)},
        {"left arrow", SDL_SCANCODE_LEFT, KMOD_NONE, 0, SDL_KEYDOWN, Message::KeyDown, MakeKeyLParam(0x4B, true, false)},
        {"keypad 4", SDL_SCANCODE_KP_4, KMOD_NONE, 0, SDL_KEYDOWN, Message::KeyDown, MakeKeyLParam(0x4B, false, false)},
        {"Delete", SDL_SCANCODE_DELETE, KMOD_NONE, 0, SDL_KEYDOWN, Message::KeyDown, MakeKeyLParam(0x53, true, false)},
        {"F12", SDL_SCANCODE_F12, KMOD_NONE, 0, SDL_KEYDOWN, Message::KeyDown, MakeKeyLParam(0x58, false, false)},
        {"auto-repeat", SDL_SCANCODE_A, KMOD_NONE, 1, SDL_KEYDOWN, Message::KeyDown, MakeKeyLParam(0x1E, false, true)},
        {"release", SDL_SCANCODE_RCTRL, KMOD_NONE, 0, SDL_KEYUP, Message::KeyUp, KeyUpLParam(0x1D, true)},
        {"left Alt", SDL_SCANCODE_LALT, KMOD_NONE, 0, SDL_KEYDOWN, Message::SysKeyDown, MakeKeyLParam(0x38, false, false)},
        {"right Alt", SDL_SCANCODE_RALT, KMOD_NONE, 0, SDL_KEYDOWN, Message::SysKeyDown, MakeKeyLParam(0x38, true, false)},
        {"Alt+X", SDL_SCANCODE_X, KMOD_LALT, 0, SDL_KEYDOWN, Message::SysKeyDown, MakeKeyLParam(0x2D, false, false)},
        {"AltGr+X", SDL_SCANCODE_X, KMOD_RALT | KMOD_LCTRL, 0, SDL_KEYDOWN, Message::KeyDown, MakeKeyLParam(0x2D, false, false)},
        {"F10", SDL_SCANCODE_F10, KMOD_NONE, 0, SDL_KEYDOWN, Message::SysKeyDown, MakeKeyLParam(0x44, false, false)},
    };
    for (const SKeyRow& Row : Rows)
    {
        SCOPED_TRACE(Row.m_szName);
        // Without this the second row would find two messages and fail the size check.
        m_Procedure.m_Received.clear();
        // The "release" row arrives at once although releases can be held back, because the press
        // of that key went through an earlier pump.
        Push(Key(Row.m_uType, Row.m_ScanCode, Row.m_uMod, Row.m_uRepeat));
        const std::vector<SReceived> Received = Pump();
        ASSERT_EQ(Received.size(), 1u);
        EXPECT_EQ(Received[0].m_uWindowID, m_pWindow->GetID());
        EXPECT_EQ(Received[0].m_Message.m_uMessage, Row.m_uMessage);
        EXPECT_EQ(Received[0].m_Message.m_iLParam, Row.m_iLParam);
    }
    // A key the table does not know says nothing.
    m_Procedure.m_Received.clear();
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_AGAIN));
    // An unknown key must produce no message at all, not one with a zero make code.
    EXPECT_TRUE(Pump().empty());
}

TEST_F(EventPump, TypedTextArrivesInTheFontsCodePage)
{
    // One SDL text event carries a whole UTF-8 string, and each character must become a Char
    // message of its own: the 10 bytes below make five messages.
    SDL_Event Event = {};
    Event.type = SDL_TEXTINPUT;
    Event.text.windowID = m_pWindow->GetID();
    // 'a', e acute, the euro sign, a CJK character the code page lacks, 'z'.
    SDL_strlcpy(Event.text.text, "a\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5z", sizeof(Event.text.text));
    Push(Event);
    const std::vector<SReceived> Received = Pump();
    std::vector<uint64_t> Chars;
    for (const SReceived& Message : Received)
    {
        // The loop variable hides the namespace of the same name, but a name in front of "::" is
        // looked up only among namespaces and types, so Message::Char still means the constant.
        EXPECT_EQ(Message.m_Message.m_uMessage, Message::Char);
        Chars.push_back(Message.m_Message.m_uWParam);
    }
    // The character the code page lacks still arrives, as a byte no text box
    // takes, so the box can say it was refused.
    EXPECT_EQ(Chars, (std::vector<uint64_t>{'a', 0xE9, 0x80, uint8_t(Platform::SDL::MissingCharacter), 'z'}));
}

TEST_F(EventPump, MouseButtonsMovesAndWheelSteps)
{
    using Platform::SDL::MakePointLParam;
    using Platform::SDL::MakeWheelWParam;
    // The negative y checks that coordinates outside the client area survive being packed into the
    // parameter.
    SDL_Event Event = {};
    Event.type = SDL_MOUSEMOTION;
    Event.motion.windowID = m_pWindow->GetID();
    Event.motion.x = 10;
    Event.motion.y = -3;
    Push(Event);
    // The X1 press is there to show that a button without a message of its own is left out: seven
    // events, six messages.
    const struct
    {
        uint8_t m_uButton;
        uint32_t m_uType;
    } Buttons[] = {{SDL_BUTTON_LEFT, SDL_MOUSEBUTTONDOWN}, {SDL_BUTTON_RIGHT, SDL_MOUSEBUTTONDOWN},
                   {SDL_BUTTON_MIDDLE, SDL_MOUSEBUTTONDOWN}, {SDL_BUTTON_X1, SDL_MOUSEBUTTONDOWN},
                   {SDL_BUTTON_MIDDLE, SDL_MOUSEBUTTONUP}, {SDL_BUTTON_LEFT, SDL_MOUSEBUTTONUP},
                   {SDL_BUTTON_RIGHT, SDL_MOUSEBUTTONUP}};
    for (const auto& Button : Buttons)
    {
        // Starts from zero each time, since SDL_Event is a union and values of the previous event
        // would otherwise remain in it.
        Event = {};
        Event.type = Button.m_uType;
        Event.button.windowID = m_pWindow->GetID();
        Event.button.button = Button.m_uButton;
        Event.button.x = 5;
        Event.button.y = 6;
        Push(Event);
    }
    // The precise step is used where there is one and the whole step otherwise: 0.5 gives 60,
    // while y = 2 with a precise 0 gives 2 * 120 = 240. A flipped wheel changes the sign, so 1
    // becomes -120, and a row with no movement gives no message.
    const struct
    {
        int32_t m_iY;
        float m_fPreciseY;
        uint32_t m_uDirection;
    } Wheels[] = {{1, 1.0f, SDL_MOUSEWHEEL_NORMAL}, {-1, -1.0f, SDL_MOUSEWHEEL_NORMAL},
                  {0, 0.5f, SDL_MOUSEWHEEL_NORMAL}, {2, 0.0f, SDL_MOUSEWHEEL_NORMAL},
                  {1, 1.0f, SDL_MOUSEWHEEL_FLIPPED}, {0, 0.0f, SDL_MOUSEWHEEL_NORMAL}};
    for (const auto& Wheel : Wheels)
    {
        Event = {};
        Event.type = SDL_MOUSEWHEEL;
        Event.wheel.windowID = m_pWindow->GetID();
        Event.wheel.y = Wheel.m_iY;
        Event.wheel.preciseY = Wheel.m_fPreciseY;
        Event.wheel.direction = Wheel.m_uDirection;
        Push(Event);
    }
    // The releases of buttons pressed in the same frame wait for the next.
    EXPECT_EQ(Pump().size(), 4u);
    // The record was not cleared, so this holds both frames: the move and three presses from the
    // first pump, then three releases and five wheel steps, 12 in all. The wheel steps had to wait
    // too, because they were queued behind a held release.
    const std::vector<SReceived> Received = Pump();
    const std::vector<std::pair<uint32_t, uint64_t>> Expected = {
        {Message::MouseMove, 0},
        {Message::LButtonDown, 0},
        {Message::RButtonDown, 0},
        {Message::MButtonDown, 0},
        {Message::MButtonUp, 0},
        {Message::LButtonUp, 0},
        {Message::RButtonUp, 0},
        {Message::MouseWheel, MakeWheelWParam(120)},
        {Message::MouseWheel, MakeWheelWParam(-120)},
        {Message::MouseWheel, MakeWheelWParam(60)},
        {Message::MouseWheel, MakeWheelWParam(240)},
        {Message::MouseWheel, MakeWheelWParam(-120)},
    };
    // Fatal on a mismatch, since the loop below indexes both lists by the length of one.
    ASSERT_EQ(Received.size(), Expected.size());
    for (size_t i = 0; i < Expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Received[i].m_Message.m_uMessage, Expected[i].first);
        EXPECT_EQ(Received[i].m_Message.m_uWParam, Expected[i].second);
    }
    EXPECT_EQ(Received[0].m_Message.m_iLParam, MakePointLParam(10, -3));
    EXPECT_EQ(Received[1].m_Message.m_iLParam, MakePointLParam(5, 6));
}

// A list of events pushed together and the messages expected from each pump after it. An empty
// inner list is a pump that must deliver nothing, which proves that nothing was left waiting or
// sent twice.
struct STapCase
{
    const char* m_szName;
    std::vector<SDL_Event> m_Events;
    // The messages of each pump in turn.
    std::vector<std::vector<uint32_t>> m_Frames;
};

// Being outside the fixture it does not know the window, so the window ID stays 0 and the caller
// must set it before pushing.
SDL_Event Button(uint32_t _uType, uint8_t _uButton)
{
    SDL_Event Event = {};
    Event.type = _uType;
    Event.button.button = _uButton;
    return Event;
}

// A press and its release never share a frame: the input's per-frame
// states would keep only the release. What follows the release waits with it.
TEST_F(EventPump, AReleaseOfAPressOfTheSameFrameWaitsForTheNext)
{
    // The double click shows that the rule starts afresh with each pump. The first pump gives the
    // down and stops at its release. The second gives that release and the next down, which now
    // counts as a press of this frame, so the last release waits for the third pump. Only the same
    // button's press holds a release back: a right release after a left press goes straight
    // through.
    const STapCase Cases[] = {
        {"click",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT)},
         {{Message::LButtonDown}, {Message::LButtonUp, Message::RButtonDown}, {}}},
        {"double click",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT)},
         {{Message::LButtonDown}, {Message::LButtonUp, Message::LButtonDown}, {Message::LButtonUp}}},
        {"other button's release",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT)},
         {{Message::LButtonDown, Message::RButtonUp}, {}}},
        {"key tap",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE)},
         {{Message::KeyDown}, {Message::KeyUp}}},
        // Auto-repeat is no new press: the key was down before this frame.
        {"repeat then release",
         {Key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, 1), Key(SDL_KEYUP, SDL_SCANCODE_A)},
         {{Message::KeyDown, Message::KeyUp}, {}}},
    };
    for (const STapCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        // Removes whatever SDL queued by itself in the meantime, which would otherwise count in
        // the first frame of this case.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // Works on a copy, because the table is const and the window ID still has to be filled in.
        for (SDL_Event Event : Case.m_Events)
        {
            if (Event.type == SDL_MOUSEBUTTONDOWN || Event.type == SDL_MOUSEBUTTONUP)
                Event.button.windowID = m_pWindow->GetID();
            Push(Event);
        }
        // One pump for each expected frame, with the record cleared first so that each comparison
        // sees that pump alone.
        for (const std::vector<uint32_t>& Frame : Case.m_Frames)
        {
            m_Procedure.m_Received.clear();
            std::vector<uint32_t> Messages;
            for (const SReceived& Received : Pump())
                Messages.push_back(Received.m_Message.m_uMessage);
            EXPECT_EQ(Messages, Frame);
        }
    }
}

// Each message names the frame the player saw when acting: the frame before
// the last one shown for events sent before it was, even when a held release
// keeps them for a later pump; and for the second press of a double-click,
// the frame of its first press.
TEST_F(EventPump, MessagesNameTheFrameThePlayerActedOn)
{
    // The click count matters here: 2 is how SDL marks the second press of a double-click.
    auto Press = [this](uint32_t _uType, uint8_t _uButton, uint8_t _uClicks)
    {
        SDL_Event Event = Button(_uType, _uButton);
        Event.button.windowID = m_pWindow->GetID();
        Event.button.clicks = _uClicks;
        Push(Event);
    };
    // The order of these calls is the test: two events are sent while frame 6 is on screen, two
    // after frame 7 has replaced it, and only then is anything pumped.
    Platform::SDL::NoteFrameShown(6);
    Press(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1);
    Press(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1);
    Platform::SDL::NoteFrameShown(7);
    Press(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2);
    Press(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1);
    // The left release is held for the second pump yet still names 6, the frame it was sent in.
    // The second left press came after frame 7 but has a click count of 2, so it takes 6 from its
    // first press. The right press is a single click and names 7.
    const std::vector<std::vector<std::pair<uint32_t, uint32_t>>> Frames = {
        {{Message::LButtonDown, 6}},
        {{Message::LButtonUp, 6}, {Message::LButtonDown, 6}, {Message::RButtonDown, 7}},
    };
    for (const auto& Frame : Frames)
    {
        m_Procedure.m_Received.clear();
        std::vector<std::pair<uint32_t, uint32_t>> Messages;
        for (const SReceived& Received : Pump())
            Messages.emplace_back(Received.m_Message.m_uMessage, Received.m_Message.m_uFrame);
        EXPECT_EQ(Messages, Frame);
    }
}

TEST_F(EventPump, FocusChangesAndCloseRequest)
{
    Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    Push(Window(SDL_WINDOWEVENT_MOVED));
    Push(Window(SDL_WINDOWEVENT_CLOSE));
    const std::vector<SReceived> Received = Pump();
    // Four events make five messages: gaining focus gives one, losing it two (Activate with 0,
    // then KillFocus), the move none, and the close request two.
    ASSERT_EQ(Received.size(), 5u);
    EXPECT_EQ(Received[0].m_Message.m_uMessage, Message::Activate);
    EXPECT_EQ(Received[0].m_Message.m_uWParam, 1u);
    EXPECT_EQ(Received[1].m_Message.m_uMessage, Message::Activate);
    EXPECT_EQ(Received[1].m_Message.m_uWParam, 0u);
    EXPECT_EQ(Received[2].m_Message.m_uMessage, Message::KillFocus);
    // Closing destroys the window by default, then says so.
    EXPECT_EQ(Received[3].m_Message.m_uMessage, Message::Close);
    EXPECT_EQ(Received[4].m_Message.m_uMessage, Message::Destroy);
    // The window object keeps its ID after closing, so the Destroy message can still be matched to
    // it.
    EXPECT_EQ(Received[4].m_uWindowID, m_pWindow->GetID());
    EXPECT_FALSE(m_pWindow->IsOpen());
}

// Uncovered, the window needs its picture again: a renderer that keeps
// unchanged frames must draw the next one.
TEST_F(EventPump, ExposedWindowAsksForAPaint)
{
    Push(Window(SDL_WINDOWEVENT_EXPOSED));
    const std::vector<SReceived> Received = Pump();
    ASSERT_EQ(Received.size(), 1u);
    EXPECT_EQ(Received[0].m_Message.m_uMessage, Message::Paint);
    EXPECT_EQ(Received[0].m_uWindowID, m_pWindow->GetID());
}

// Whoever resized the window (a window manager, full screen, the program),
// the client area's new size reaches the procedure; an empty one does not.
TEST_F(EventPump, NewClientSizesArriveAsSizeMessages)
{
    // 65535 is the largest size that fits the 16 bits each side has in the message. In the last
    // row only the width is out of range, which is enough to count the area as empty.
    const struct
    {
        int m_iWidth;
        int m_iHeight;
        bool m_bSaid;
    } Cases[] = {{1280, 720, true}, {1100, 600, true}, {65535, 1, true}, {0, 0, false}, {-5, 10, false}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(std::to_string(Case.m_iWidth) + "x" + std::to_string(Case.m_iHeight));
        m_Procedure.m_Received.clear();
        SDL_Event Event = Window(SDL_WINDOWEVENT_SIZE_CHANGED);
        Event.window.data1 = Case.m_iWidth;
        Event.window.data2 = Case.m_iHeight;
        Push(Event);
        const std::vector<SReceived> Received = Pump();
        if (!Case.m_bSaid)
        {
            EXPECT_TRUE(Received.empty());
            continue;
        }
        ASSERT_EQ(Received.size(), 1u);
        EXPECT_EQ(Received[0].m_uWindowID, m_pWindow->GetID());
        EXPECT_EQ(Received[0].m_Message.m_uMessage, Message::Size);
        // Width sits in the low 16 bits and height in the next 16: 1280x720 is 0x500 and 0x2D0,
        // packed as 0x02D00500.
        EXPECT_EQ(Received[0].m_Message.m_iLParam & 0xFFFF, Case.m_iWidth);
        EXPECT_EQ((Received[0].m_Message.m_iLParam >> 16) & 0xFFFF, Case.m_iHeight);
    }
}

// A window destroyed by someone else (a tool, the window manager) is closed
// as a clicked close box would close it, once.
TEST_F(EventPump, AWindowDestroyedElsewhereIsClosedAndSaysSo)
{
    // Only marks the ID; the next pump acts on the mark. The procedure hears Destroy alone,
    // without a Close it could take to keep the window.
    Platform::SDL::MarkForeignlyDestroyed(m_pWindow->GetID());
    std::vector<SReceived> Received = Pump();
    ASSERT_EQ(Received.size(), 1u);
    EXPECT_EQ(Received[0].m_uWindowID, m_pWindow->GetID());
    EXPECT_EQ(Received[0].m_Message.m_uMessage, Message::Destroy);
    EXPECT_FALSE(m_pWindow->IsOpen());
    m_Procedure.m_Received.clear();
    // The mark is used up by the first pump, so a second one must not report the same window
    // again.
    EXPECT_TRUE(Pump().empty());
}

TEST_F(EventPump, ProcedureThatTakesCloseKeepsTheWindow)
{
    // Taking Close stops the default processing that would destroy the window, so no Destroy
    // follows and the count stays at one.
    m_Procedure.m_uTakenMessage = Message::Close;
    Push(Window(SDL_WINDOWEVENT_CLOSE));
    const std::vector<SReceived> Received = Pump();
    ASSERT_EQ(Received.size(), 1u);
    EXPECT_TRUE(m_pWindow->IsOpen());
}

TEST_F(EventPump, AltF4ClosesAndAltAloneAsksForTheMenu)
{
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT));
    std::vector<SReceived> Received = Pump();
    // One key press sets off a chain in which each message comes from the default processing of
    // the one before: SysKeyDown, SysCommand, Close, Destroy. A procedure that took one of them
    // would cut off the rest.
    ASSERT_EQ(Received.size(), 4u);
    EXPECT_EQ(Received[0].m_Message.m_uMessage, Message::SysKeyDown);
    EXPECT_EQ(Received[1].m_Message.m_uMessage, Message::SysCommand);
    EXPECT_EQ(Received[1].m_Message.m_uWParam, SysCommand::CloseCommand);
    EXPECT_EQ(Received[2].m_Message.m_uMessage, Message::Close);
    EXPECT_EQ(Received[3].m_Message.m_uMessage, Message::Destroy);
    EXPECT_FALSE(m_pWindow->IsOpen());

    m_Procedure.m_Received.clear();
    // The window is closed by now, yet key messages for its ID still reach the procedure.
    Push(Key(SDL_KEYUP, SDL_SCANCODE_LALT));
    Received = Pump();
    ASSERT_EQ(Received.size(), 2u);
    EXPECT_EQ(Received[0].m_Message.m_uMessage, Message::SysKeyUp);
    EXPECT_EQ(Received[1].m_Message.m_uMessage, Message::SysCommand);
    EXPECT_EQ(Received[1].m_Message.m_uWParam, SysCommand::KeyMenu);
}

TEST_F(EventPump, QuitRequestClosesTheMainWindow)
{
    // A quit event names no window, so the pump has to pick the main one, the only one open here.
    SDL_Event Event = {};
    Event.type = SDL_QUIT;
    Push(Event);
    const std::vector<SReceived> Received = Pump();
    ASSERT_EQ(Received.size(), 2u);
    EXPECT_EQ(Received[0].m_uWindowID, m_pWindow->GetID());
    EXPECT_EQ(Received[0].m_Message.m_uMessage, Message::Close);
    EXPECT_EQ(Received[1].m_Message.m_uMessage, Message::Destroy);
    // With the window gone a second request finds nothing to close.
    m_Procedure.m_Received.clear();
    Push(Event);
    const std::vector<SReceived> Again = Pump();
    ASSERT_EQ(Again.size(), 1u);
    // A window ID of 0 stands for "no window", the same value GetMainID() gives once the main
    // window is closed.
    EXPECT_EQ(Again[0].m_uWindowID, 0u);
}

TEST(Utf8ToWindows1252, KeepsWhatTheCodePageHasAndDropsTheRest)
{
    const struct
    {
        const char* m_szInput;
        std::string m_strExpected;
    } Rows[] = {
        {"plain", "plain"},
        {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},
        // Curly quotes, the em dash and the trade mark live in 0x80-0x9F.
        {"\xE2\x80\x9C\xE2\x80\x94\xE2\x84\xA2", "\x93\x97\x99"},
        // The C1 controls themselves have no place there.
        {"\xC2\x81", ""},
        // An overlong slash and a truncated sequence are dropped.
        {"\xC0\xAF/", "/"},
        {"a\xE2\x82", "a"},
        {"\xF0\x9F\x98\x80!", "!"},
    };
    for (const auto& Row : Rows)
        EXPECT_EQ(Platform::SDL::Utf8ToWindows1252(Row.m_szInput), Row.m_strExpected) << Row.m_szInput;
}
} // namespace
} // namespace SDLTest
