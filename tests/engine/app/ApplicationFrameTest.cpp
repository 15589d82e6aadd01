/*
 * Runs the application against fakes and checks its frame loop, focus handling, debug lines, input
 * routing and release order. Time comes from a fake clock, which the scripted application moves
 * forward by a listed duration inside its own update, so the next frame measures exactly that
 * length. The fakes append what happens to them to one shared event list, and a test that compares
 * that list clears it first. Fakes are put in place after Init and before the first frame, with
 * raw pointers kept where a test still has to read their counters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/app/AdsManager.h"
#include "engine/app/Application.h"
#include "engine/app/CreateStates.h"
#include "engine/app/IGuiManager.h"
#include "engine/app/MainActor.h"
#include "engine/render/DebugDisplay.h"
#include "engine/resources/ResourceManager.h"
#include "tests/engine/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

namespace
{
using AppTest::CFakeClock;
using AppTest::CTestApplication;

// What the fakes saw, in order.
std::vector<std::string>& Events()
{
    // One list lives for the whole process, so entries from an earlier test remain until a test
    // clears them. Being local to the function, it is built on first use, whichever fake gets
    // there first.
    static std::vector<std::string> s_Events;
    return s_Events;
}

// Counts updates, and records shutdown and deletion as separate events so the release test can
// show that shutdown comes before the destructor.
class CCountingResourceManager : public Engine::CResourceManager
{
public:
    void Update(float /*_fDeltaTime*/) override { ++m_uUpdates; }
    void Shutdown() override { Events().push_back("resource manager shut down"); }
    ~CCountingResourceManager() override { Events().push_back("resource manager deleted"); }
    unsigned m_uUpdates = 0;
};

// Its destructor writes the given name to the event list, which places the moment an actor tree is
// torn down among the other release events.
class CRecordingActor : public Base::CActor
{
public:
    explicit CRecordingActor(std::string _strName) : m_strName(std::move(_strName)) {}
    ~CRecordingActor() override { Events().push_back(m_strName + " deleted"); }
    bool Update(float _fDeltaTime) override
    {
        ++m_uUpdates;
        // The base update still runs, so counting does not change how the actor behaves in the
        // tree.
        return CActor::Update(_fDeltaTime);
    }
    std::string m_strName;
    unsigned m_uUpdates = 0;
};

// An initialization step that stays at work: its update returns true each time, so it remains the
// current step until the run ends or the test stops stepping. That makes it a fixed point for
// checking which steps ran before it and what release does with an unfinished one.
class CWaitingAction : public Engine::CInitAction
{
public:
    // A higher priority runs earlier. With the default 9 the action comes directly after the
    // system step; with 1, as in the release test, it comes after the command interpreter's step.
    explicit CWaitingAction(int32_t _Priority = 9) : m_Priority(_Priority) {}
    bool Update(float _fDeltaTime) override
    {
        CInitAction::Update(_fDeltaTime);
        ++m_uRuns;
        return true;
    }
    void Release() override
    {
        Events().push_back("waiting action released");
        CInitAction::Release();
    }
    int32_t GetPriority() const override { return m_Priority; }
    const std::vector<int32_t>& GetDependencies() const override
    {
        // The function returns a reference, so the empty list has to outlive the call; a plain
        // local would leave the caller with a dangling reference.
        static const std::vector<int32_t> s_None;
        return s_None;
    }
    int32_t GetID() const override { return 99; }
    int32_t m_Priority;
    unsigned m_uRuns = 0;
};

class CRecordingAdsManager : public Engine::IAdsManager
{
public:
    void DisplayInterstitial() override {}
    ~CRecordingAdsManager() override { Events().push_back("ads manager deleted"); }
};

// Updates record their time step; each frame then lasts the next duration.
class CTimedApplication : public CTestApplication
{
public:
    // The base update runs before the clock moves, so the time added here belongs to this frame
    // and shows up as the step of the next one.
    void Update(float _fDeltaTime) override
    {
        CTestApplication::Update(_fDeltaTime);
        m_Steps.push_back(_fDeltaTime);
        // The update that finds the list empty asks to quit, so a run has one more update than
        // there are durations: four durations give five steps. That last frame is still rendered
        // and counted.
        if (m_Durations.empty())
        {
            Quit(m_ExitCode);
            return;
        }
        CFakeClock::Advance(m_Durations.front());
        m_Durations.erase(m_Durations.begin());
    }
    std::vector<uint64_t> m_Durations;
    std::vector<float> m_Steps;
    // Non-zero by default, so Run skips the release and a test can still read the application's
    // members afterwards.
    int32_t m_ExitCode = -1;
};

// Checks how microseconds on the clock become the step in seconds, with an upper limit of 0.0667.
TEST(ApplicationFrame, TimeStepIsTheLastFrameClamped)
{
    CFakeClock Clock;
    TestSupport::CLogRecorder Log;
    TestSupport::CAssertionRecorder Recorder;
    CTimedApplication App;
    App.Init("T", "App", 0, 0, 1024, 768, Base::CBuffer());
    // Each value shows up one step later: 500000 is half a second and is cut to 0.0667, 50000
    // passes as 0.05, 66700 lies exactly on the limit, and 66800 is just above it and is cut.
    App.m_Durations = {500000, 50000, 66700, 66800};
    EXPECT_EQ(App.Run(), -1);
    ASSERT_EQ(App.m_Steps.size(), 5u);
    // No frame came before the first one, so its step is a tiny fixed value and not a measured
    // one.
    EXPECT_FLOAT_EQ(App.m_Steps[0], 0.000016f);
    EXPECT_EQ(App.m_Steps[1], 0.0667f);
    EXPECT_EQ(App.m_Steps[2], 0.05f);
    EXPECT_EQ(App.m_Steps[3], 0.0667f);
    EXPECT_EQ(App.m_Steps[4], 0.0667f);
    EXPECT_EQ(App.GetFrameCount(), 5u);
    // The total adds up the real durations, 683500 microseconds, and not the clamped steps.
    EXPECT_EQ(App.GetTotalTime(), 500000u + 50000u + 66700u + 66800u);
    EXPECT_EQ(App.m_uRenderCount, 5u);
    // A non-zero exit code leaves the release to the process's end.
    EXPECT_FALSE(Log.Contains("Stopping Application (Release)"));
}

// The setter raises the total to at least the given value; 200 after 500 leaves 500 in place.
TEST(ApplicationFrame, TotalTimeOnlyGrows)
{
    CTestApplication App;
    App.SetTotalTimeAtLeast(500);
    App.SetTotalTimeAtLeast(200);
    EXPECT_EQ(App.GetTotalTime(), 500u);
}

// Steps the application by hand, without focus and then with it, and compares what moves on in
// each state.
TEST(ApplicationFrame, WithoutFocusOnlyInputLoadsAndDrawingGoOn)
{
    CFakeClock Clock;
    TestSupport::CAssertionRecorder Recorder;
    CTestApplication App;
    App.Init("T", "App", 0, 0, 1024, 768, Base::CBuffer());
    auto* pResources = new CCountingResourceManager();
    // The application owns the fake from here on; the raw pointer is kept only to read its
    // counter.
    App.m_pResourceManager.reset(pResources);
    auto* pWaiting = new CWaitingAction();
    pWaiting->SetParams(new Engine::CInitActionParams(0));
    // Added before the actions are registered below, so it takes its place in the same queue as
    // the engine's own steps.
    App.AddInitAction(pWaiting);
    auto* pChild = App.GetMainActor()->AddChildActor(std::make_unique<CRecordingActor>("child"));
    pChild->Activate();
    App.RegisterInitActions();
    // The system's step is first; the waiting one follows it.
    auto* pFirst = static_cast<Engine::CInitAction*>(App.GetAppInitializer()->GetCurrentState());
    ASSERT_EQ(pFirst->GetID(), Engine::InitActionID::System);

    bool bRaised = false;
    struct CSubscriber : Engine::CApplication::MouseButtonEvent::Subscriber
    {
        bool* m_pRaised;
        bool Call(const Engine::CMouse&, Engine::MouseButton::Type, bool) override
        {
            *m_pRaised = true;
            return false;
        }
    } Subscriber;
    // The subscriber is a local type and cannot reach the test's variables, so it reports through
    // a pointer to the flag.
    Subscriber.m_pRaised = &bRaised;
    App.RegisterToEventMouseButtonDown(&Subscriber);

    App.OnFocusLost();
    EXPECT_FALSE(App.HasFocus());
    for (int i = 0; i < 3; ++i)
        App.Step();
    Engine::CMouse Mouse;
    App.OnMouseButtonDown(Mouse, Engine::MouseButton::LeftButton);
    EXPECT_TRUE(bRaised);
    // Resource updates and rendering both ran in each of the three steps without focus.
    EXPECT_EQ(pResources->m_uUpdates, 3u);
    EXPECT_EQ(App.m_uRenderCount, 3u);
    EXPECT_EQ(App.GetAppInitializer()->GetCurrentState(), pFirst);
    // The initialization step has not merely failed to finish: no time at all has passed in it.
    EXPECT_EQ(pFirst->GetTimeInState(), 0.0f);

    App.OnFocusGained();
    App.Step();
    // One step with focus completes the system step and makes the waiting action current, but its
    // first update comes only with the following step.
    EXPECT_EQ(App.GetAppInitializer()->GetCurrentState(), pWaiting);
    EXPECT_EQ(pWaiting->m_uRuns, 0u);
    App.Step();
    EXPECT_EQ(pWaiting->m_uRuns, 1u);
    // Three updates without focus plus two with it.
    EXPECT_EQ(pResources->m_uUpdates, 5u);
    // The subscriber is declared after the application and so is destroyed first; it has to be
    // unregistered before that.
    App.UnregisterFromEventMouseButtonDown(&Subscriber);

    // Once the main actor is the root, its children stand still without focus too.
    App.OnInitActionsDone();
    App.Step();
    EXPECT_EQ(pChild->m_uUpdates, 1u);
    App.OnFocusLost();
    App.Step();
    EXPECT_EQ(pChild->m_uUpdates, 1u);
}

// The frame and rate lines have to be rewritten each frame, not appended, and must leave lines
// added by others alone.
TEST(ApplicationFrame, FrameLinesAreRefreshedInPlace)
{
    CFakeClock Clock;
    TestSupport::CAssertionRecorder Recorder;
    CTimedApplication App;
    App.Init("T", "App", 0, 0, 1024, 768, Base::CBuffer());
    App.m_pDebugDisplay = std::make_unique<Engine::CDebugDisplay>();
    App.m_pDebugDisplay->AddLine("someone else's line");
    App.m_pDebugDisplay->Show();
    // Forty durations give forty-one updates, and the line left by the last frame reads 40: it
    // counts the frames before it.
    App.m_Durations.assign(40, 50000);
    App.Run();
    // One foreign line plus the two frame lines; appending would have left dozens.
    ASSERT_EQ(App.m_pDebugDisplay->GetLineCount(), 3u);
    EXPECT_EQ(App.m_pDebugDisplay->GetLine(0), "someone else's line");
    EXPECT_EQ(App.m_pDebugDisplay->GetLine(1).rfind("Frame # ", 0), 0u);
    EXPECT_EQ(App.m_pDebugDisplay->GetLine(1), "Frame # 40");
    EXPECT_EQ(App.m_pDebugDisplay->GetLine(2).rfind("FPS: ", 0), 0u);
    // The smoothed rate heads for 20 frames a second.
    const int FPS = std::stoi(App.m_pDebugDisplay->GetLine(2).substr(5));
    // Frames of 50000 microseconds mean 20 a second, but a smoothed value only approaches that, so
    // a range is checked.
    EXPECT_GT(FPS, 10);
    EXPECT_LE(FPS, 20);
}

// Show is not called here, so ten timed frames must leave the display empty.
TEST(ApplicationFrame, HiddenDebugDisplayGetsNoLines)
{
    CFakeClock Clock;
    TestSupport::CAssertionRecorder Recorder;
    CTimedApplication App;
    App.Init("T", "App", 0, 0, 1024, 768, Base::CBuffer());
    App.m_pDebugDisplay = std::make_unique<Engine::CDebugDisplay>();
    App.m_Durations.assign(10, 50000);
    App.Run();
    EXPECT_EQ(App.m_pDebugDisplay->GetLineCount(), 0u);
}

// Answers every call with m_bTake and records it.
class CFakeGuiManager : public Engine::IGuiManager
{
public:
    // All input handlers go through here, so one flag decides whether the GUI takes an input, and
    // the recorded name matches the one used for the event.
    bool Record(const char* _szCall)
    {
        Events().push_back(std::string("gui ") + _szCall);
        return m_bTake;
    }
    bool OnMouseButtonDown(const Engine::CMouse&, Engine::MouseButton::Type) override { return Record("button down"); }
    bool OnMouseButtonUp(const Engine::CMouse&, Engine::MouseButton::Type) override { return Record("button up"); }
    bool OnMouseMove(const Engine::CMouse&, const Maths::C2DVector<float>&) override { return Record("move"); }
    bool OnMouseWheel(const Engine::CMouse&, float) override { return Record("wheel"); }
    bool OnKeyDown(const Engine::CKeyboard&, Engine::KeyScanCode::Value) override { return Record("key down"); }
    bool OnKeyUp(const Engine::CKeyboard&, Engine::KeyScanCode::Value) override { return Record("key up"); }
    bool OnKeyHeld(const Engine::CKeyboard&, Engine::KeyScanCode::Value) override { return Record("key held"); }
    bool OnChar(const Engine::CKeyboard&, unsigned char) override { return Record("char"); }
    void Render(Engine::CRenderTarget*&) override {}
    bool m_bTake = false;
};

// Records the event name with the handled flag it was raised with.
template <class Sig>
class CEventRecorder;
// Splitting the signature into its argument types lets one recorder serve mouse and keyboard
// events with different parameters; the handled flag must be the last of them.
template <class... Args>
class CEventRecorder<bool(Args...)> : public Base::CEventSubscriber<bool(Args...)>
{
public:
    explicit CEventRecorder(const char* _szName) : m_szName(_szName) {}
    bool Call(Args... _Args) override
    {
        // The tuple holds references, so the mouse or keyboard is not copied. With three
        // arguments, index 2 picks the flag.
        const bool bHandled = std::get<sizeof...(Args) - 1>(std::forward_as_tuple(_Args...));
        Events().push_back(std::string("event ") + m_szName + (bHandled ? " handled" : " free"));
        return false;
    }
    const char* m_szName;
};

// Runs the same inputs with no GUI, with one that declines and with one that takes them. The event
// is raised in all three cases, after the GUI was asked, and carries its answer.
TEST(ApplicationInput, GuiFirstThenTheEventWithItsAnswer)
{
    enum class EGui { None, Declines, Takes };
    for (EGui Gui : {EGui::None, EGui::Declines, EGui::Takes})
    {
        SCOPED_TRACE(static_cast<int>(Gui));
        CTestApplication App;
        CFakeGuiManager GuiManager;
        GuiManager.m_bTake = Gui == EGui::Takes;
        App.m_pGuiManager = Gui == EGui::None ? nullptr : &GuiManager;

        CEventRecorder<bool(const Engine::CMouse&, Engine::MouseButton::Type, bool)> ButtonDown("button down"), ButtonUp("button up");
        CEventRecorder<bool(const Engine::CMouse&, const Maths::C2DVector<float>&, bool)> Move("move");
        CEventRecorder<bool(const Engine::CMouse&, float, bool)> Wheel("wheel");
        CEventRecorder<bool(const Engine::CKeyboard&, Engine::KeyScanCode::Value, bool)> KeyDown("key down"), KeyUp("key up"), KeyHeld("key held");
        App.RegisterToEventMouseButtonDown(&ButtonDown);
        App.RegisterToEventMouseButtonUp(&ButtonUp);
        App.RegisterToEventMouseMove(&Move);
        App.RegisterToEventMouseWheel(&Wheel);
        App.RegisterToEventKeyDown(&KeyDown);
        App.RegisterToEventKeyUp(&KeyUp);
        App.RegisterToEventKeyHeld(&KeyHeld);

        Engine::CMouse Mouse;
        Engine::CKeyboard Keyboard;
        const bool bTaken = Gui == EGui::Takes;
        const std::string strFlag = bTaken ? " handled" : " free";
        // The name has to equal the one given to the matching recorder and to the fake GUI, since
        // the expected events are built from it.
        struct SCall
        {
            const char* m_szName;
            std::function<bool()> m_Call;
        };
        const SCall Calls[] = {
            {"button down", [&] { return App.OnMouseButtonDown(Mouse, Engine::MouseButton::LeftButton); }},
            {"button up", [&] { return App.OnMouseButtonUp(Mouse, Engine::MouseButton::RightButton); }},
            {"move", [&] { return App.OnMouseMove(Mouse, Maths::C2DVector<float>(1.0f, 2.0f)); }},
            {"wheel", [&] { return App.OnMouseWheel(Mouse, 1.0f); }},
            {"key down", [&] { return App.OnKeyDown(Keyboard, Engine::KeyScanCode::Escape); }},
            {"key up", [&] { return App.OnKeyUp(Keyboard, Engine::KeyScanCode::Return); }},
            {"key held", [&] { return App.OnKeyHeld(Keyboard, Engine::KeyScanCode::Space); }},
        };
        for (const SCall& Call : Calls)
        {
            SCOPED_TRACE(Call.m_szName);
            Events().clear();
            EXPECT_EQ(Call.m_Call(), bTaken);
            std::vector<std::string> Expected;
            if (Gui != EGui::None)
                Expected.push_back(std::string("gui ") + Call.m_szName);
            // For the wheel, a GUI that takes it gives "gui wheel" and then "event wheel handled";
            // without a GUI there is only "event wheel free".
            Expected.push_back(std::string("event ") + Call.m_szName + strFlag);
            EXPECT_EQ(Events(), Expected);
        }

        // Characters go to the GUI only.
        Events().clear();
        // With no GUI the character is reported as not taken.
        EXPECT_EQ(App.OnChar(Keyboard, 'a'), bTaken);
        EXPECT_EQ(Events(), Gui == EGui::None ? std::vector<std::string>{}
                                              : std::vector<std::string>{"gui char"});

        // The recorders are destroyed before the application, so each one is unregistered while it
        // still exists.
        App.UnregisterFromEventMouseButtonDown(&ButtonDown);
        App.UnregisterFromEventMouseButtonUp(&ButtonUp);
        App.UnregisterFromEventMouseMove(&Move);
        App.UnregisterFromEventMouseWheel(&Wheel);
        App.UnregisterFromEventKeyDown(&KeyDown);
        App.UnregisterFromEventKeyUp(&KeyUp);
        App.UnregisterFromEventKeyHeld(&KeyHeld);
        // The GUI fake is a local that goes before the application, which must not keep a pointer
        // to it.
        App.m_pGuiManager = nullptr;
    }
}

// Handling a move marks the mouse as scaled. The coordinates come out unchanged here, so only the
// flag shows that the step was done.
TEST(ApplicationInput, MousePositionIsScaledOncePerFrame)
{
    CTestApplication App;
    Engine::CMouse Mouse;
    Mouse.SetPosition(Maths::C2DVector<float>(100.0f, 50.0f));
    EXPECT_FALSE(Mouse.IsScaled());
    App.OnMouseMove(Mouse, Maths::C2DVector<float>(1.0f, 1.0f));
    EXPECT_TRUE(Mouse.IsScaled());
    EXPECT_EQ(Mouse.GetPosition().x, 100.0f);
    EXPECT_EQ(Mouse.GetPosition().y, 50.0f);
}

// Lets initialization run up to the waiting action, quits with code zero and compares the whole
// release sequence, log lines and fake events together, with a fixed list.
TEST(ApplicationRelease, ChainRunsInOrderOnlyForExitCodeZero)
{
    CFakeClock Clock;
    TestSupport::CLogRecorder Log;
    TestSupport::CAssertionRecorder Recorder;
    CTimedApplication App;
    App.Init("T", "App", 0, 0, 1024, 768, Base::CBuffer());
    App.m_pResourceManager = std::make_unique<CCountingResourceManager>();
    App.m_pAdsManager = std::make_unique<CRecordingAdsManager>();
    App.GetMainActor()->AddChildActor(std::make_unique<CRecordingActor>("main actor child"));
    // Behind the command interpreter's step, so that one has run.
    auto* pWaiting = new CWaitingAction(1);
    pWaiting->SetParams(new Engine::CInitActionParams(0));
    App.AddInitAction(pWaiting);
    App.m_pDebugDisplay = std::make_unique<Engine::CDebugDisplay>();
    // One frame for each engine step queued before the waiting action (the
    // system, main window, renderer, input manager, resource manager, default
    // shaders, animation and cut-scene players, effect manager, localizer and
    // command interpreter, in their priority order).
    App.m_Durations = {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
    // Eleven durations give twelve updates: the last one runs the waiting action and then quits.
    // Zero is what makes Run carry out the release.
    App.m_ExitCode = 0;
    // Drops reports collected during Init, so the renderer check at the end looks only at the run
    // and its release.
    Recorder.Clear();

    // Fakes record into the same list as the log lines.
    Events().clear();
    {
        AppTest::CLogInto Forward(Events());
        EXPECT_EQ(App.Run(), 0);
    }

    std::vector<std::string> Order;
    // Startup writes log lines to the same list; they are skipped until the first sign of release.
    bool bReleasing = false;
    for (const std::string& strEvent : Events())
    {
        // The waiting action is released before the application logs that it is stopping, so
        // either event has to open the recorded part.
        bReleasing = bReleasing || strEvent.find("Stopping Application (Release)") != std::string::npos ||
                     strEvent == "waiting action released";
        if (!bReleasing)
            continue;
        // Log lines carry a prefix; keep the text after it.
        const size_t Text = strEvent.find("] ");
        // Cuts after the first "] ", two characters long. Events from the fakes contain no such
        // text and are kept whole.
        Order.push_back(Text == std::string::npos ? strEvent : strEvent.substr(Text + 2));
    }
    const std::vector<std::string> Expected = {
        // A step still at work goes first, while everything it may hold
        // something of still runs.
        "waiting action released",
        "Stopping Application (Release)",
        "Stopping Localizer",
        "main actor child deleted",
        "Stopping DebugDisplay",
        // The renderer's shader runtime goes with it.
        "Destroying Context",
        "Stopping Resource Manager",
        "resource manager shut down",
        "resource manager deleted",
        "ads manager deleted",
        "Stopping Application (Release) OK",
    };
    EXPECT_EQ(Order, Expected);
    // The renderer step made the renderer, so the check before destroying it passes.
    EXPECT_FALSE(Recorder.Contains("m_pRenderer"));
    // Shows that the interpreter was started, so the null pointer checked next is the result of
    // the release and not of a step that never ran.
    EXPECT_TRUE(Log.Contains("Command Interpreter Started"));
    EXPECT_EQ(App.GetCommandInterpreter(), nullptr);
    EXPECT_EQ(App.GetMainActor(), nullptr);
    EXPECT_FALSE(Engine::HasResourceManager());
    EXPECT_EQ(App.GetDebugDisplay(), nullptr);
    EXPECT_EQ(App.GetAdsManager(), nullptr);
    EXPECT_EQ(App.GetRootActor(), nullptr);
}

// The default gives a null player without raising an assertion, even when Init has not been
// called.
TEST(ApplicationRelease, DefaultSoundPlayerIsNone)
{
    TestSupport::CAssertionRecorder Recorder;
    CTestApplication App;
    EXPECT_EQ(App.CreateSoundPlayer(), nullptr);
    EXPECT_EQ(Recorder.GetCount(), 0u);
}
} // namespace
