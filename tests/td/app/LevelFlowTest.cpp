// What belongs to a level goes with it: its pause, the requests asked of
// it, and its update once it is let go. Requests asked from handlers are
// all kept, in order, each acting on the level as it stands when done.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Actor.h"
#include "base/EventSubscriber.h"
#include "base/Handle.h"
#include "engine/animation/AnimationPlayer.h"
#include "td/level/Level.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
template <class Sig>
class TCall;
template <class... Args>
class TCall<void(Args...)> : public Base::CEventSubscriber<void(Args...)>
{
public:
    explicit TCall(std::function<void()> _Do) : m_Do(std::move(_Do)) {}
    void Call(Args...) override
    {
        ++m_uCalls;
        m_Do();
    }
    std::function<void()> m_Do;
    unsigned m_uCalls = 0;
};
using CEndCall = TCall<void(TD::CLevel*, TD::LevelEnding::Type)>;

class LevelFlow : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Harness.StartAndRun());
        m_Infos = m_Harness.SetStoryLevels({"Data/Levels/Test.ahslevel", "Data/Levels/Other.ahslevel"});
        Enter(m_Infos[0]);
    }
    void Enter(TD::CTDLevelInfo* _pInfo)
    {
        Game().SetCurrentLevel(_pInfo);
        ASSERT_TRUE(m_Harness.Step());
        ASSERT_NE(Game().GetCurrentLevel(), nullptr);
        ASSERT_TRUE(Game().GetCurrentLevel()->IsRunning());
    }
    void PauseNow()
    {
        Game().Pause();
        ASSERT_TRUE(m_Harness.Step());
        ASSERT_TRUE(Game().IsPaused());
    }
    TD::CTD& Game() { return m_Harness.Game(); }

    TestSupport::CGameHarness m_Harness;
    std::vector<TD::CTDLevelInfo*> m_Infos;
};

// A pause, carried out or only asked, goes with the level it paused: left
// for the menu or for another field, the game is not paused, the animations
// run, and the next level plays.
TEST_F(LevelFlow, APauseGoesWithItsLevel)
{
    for (const bool bCarriedOut : {true, false})
    {
        for (const bool bToOther : {false, true})
        {
            SCOPED_TRACE(std::string(bCarriedOut ? "paused" : "pause asked") + (bToOther ? ", other field" : ", menu"));
            if (Game().GetCurrentLevel() == nullptr)
                Enter(m_Infos[0]);
            if (bCarriedOut)
                PauseNow();
            else
                Game().Pause();
            Game().SetCurrentLevel(bToOther ? m_Infos[1] : nullptr);
            EXPECT_FALSE(Game().IsPaused());
            // A pause only asked is done first, in the order asked, at the
            // frame's safe point, and the level change after it there.
            ASSERT_TRUE(m_Harness.Step());
            EXPECT_FALSE(Game().IsPauseOrResumeRequested());
            EXPECT_FALSE(Game().IsPaused());
            EXPECT_TRUE(Game().GetAnimationPlayer()->IsActive());
            if (bToOther)
            {
                if (!bCarriedOut)
                {
                    ASSERT_TRUE(m_Harness.Step());
                }
                ASSERT_NE(Game().GetCurrentLevel(), nullptr);
                EXPECT_TRUE(Game().GetCurrentLevel()->IsActive());
                Game().SetCurrentLevel(nullptr);
            }
        }
    }
}

// The level started while paused starts at the resume, as if started just
// after it: its tools stay off under the pause, and nothing is reported.
TEST_F(LevelFlow, AStartUnderThePauseTakesEffectAtTheResume)
{
    PauseNow();
    TestSupport::CAssertionRecorder Reports;
    TD::CLevel* pLevel = Game().GetCurrentLevel();
    pLevel->Start();
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
    EXPECT_FALSE(pLevel->IsStarted());
    EXPECT_FALSE(Game().GetPlayer()->IsHandActive());
    Game().Resume();
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_FALSE(Game().IsPaused());
    EXPECT_TRUE(pLevel->IsStarted());
    EXPECT_TRUE(Game().GetPlayer()->IsHandActive());
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

// The tools belong to the play: a pause and its resume in the opening,
// before the level starts, leave them off as they were, and the start
// brings them.
TEST_F(LevelFlow, AResumeBeforeTheStartLeavesTheToolsOff)
{
    TD::CLevel* pLevel = Game().GetCurrentLevel();
    ASSERT_FALSE(pLevel->IsStarted());
    ASSERT_FALSE(Game().GetPlayer()->IsHandActive());
    PauseNow();
    Game().Resume();
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_FALSE(Game().IsPaused());
    EXPECT_FALSE(Game().GetPlayer()->IsHandActive());
    pLevel->Start();
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_TRUE(Game().GetPlayer()->IsHandActive());
}

// A start asked while a pause waits for the frame's safe point comes after
// it, in the order asked: the level starts at the resume, as a start asked
// just after the pause does.
TEST_F(LevelFlow, AStartAskedAfterAPauseWaitsForTheResume)
{
    TD::CLevel* pLevel = Game().GetCurrentLevel();
    Game().Pause();
    pLevel->Start();
    EXPECT_FALSE(pLevel->IsStarted());
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_TRUE(Game().IsPaused());
    EXPECT_FALSE(pLevel->IsStarted());
    EXPECT_FALSE(Game().GetPlayer()->IsHandActive());
    Game().Resume();
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_TRUE(pLevel->IsStarted());
    EXPECT_TRUE(Game().GetPlayer()->IsHandActive());
}

// A script that asks the flow for something in a loop, between frames or
// from a handler of the flow, has a bounded number of requests done: the
// rest are dropped, a report says so, and the frame ends.
TEST_F(LevelFlow, RequestsAskedInALoopAreBoundedAndTold)
{
    for (const bool bFromHandler : {false, true})
    {
        SCOPED_TRACE(bFromHandler ? "from a handler of the pause" : "between frames");
        const TestSupport::CAssertionRecorder Reports;
        const auto Flood = [this] {
            for (int i = 0; i < 10000; ++i)
            {
                Game().Pause();
                Game().Resume();
            }
        };
        bool bFlooded = false;
        TCall<void()> Paused([&] {
            if (bFromHandler && !std::exchange(bFlooded, true))
                Flood();
        });
        Game().RegisterToEventGamePaused(&Paused);
        if (bFromHandler)
            Game().Pause();
        else
            Flood();
        const bool bStepped = m_Harness.Step() && m_Harness.Step();
        Game().UnregisterFromEventGamePaused(&Paused);
        ASSERT_TRUE(bStepped);
        EXPECT_LE(Paused.m_uCalls, 1000u);
        EXPECT_TRUE(Reports.Contains("requests of the level's flow"));
        if (Game().IsPaused())
        {
            Game().Resume();
            ASSERT_TRUE(m_Harness.Step());
        }
    }
}

// Two handlers of a level's end: the first chooses another field, the
// second asks a restart or an end. Both are kept, in order, as when asked
// just after the end: the chosen field is begun again, or ended.
TEST_F(LevelFlow, TwoEndHandlersRequestsAreBothKeptInOrder)
{
    for (const bool bRestart : {true, false})
    {
        SCOPED_TRACE(bRestart ? "restart" : "end");
        if (Game().GetCurrentLevel() == nullptr)
            Enter(m_Infos[0]);
        TD::CLevel* pLevel = Game().GetCurrentLevel();
        const Base::CHandle<TD::CLevel> Ending(pLevel);
        Base::CHandle<TD::CLevel> Chosen;
        CEndCall Choose([&] {
            Game().SetCurrentLevel(m_Infos[1]);
            Chosen = Base::CHandle<TD::CLevel>(Game().GetCurrentLevel());
        });
        CEndCall Ask([&] {
            if (bRestart)
                Game().EndCurrentLevelForRestart();
            else
                Game().EndCurrentLevel();
        });
        pLevel->RegisterToEventEnded(&Choose);
        pLevel->RegisterToEventEnded(&Ask);
        Game().EndCurrentLevel();
        ASSERT_TRUE(m_Harness.Step());
        ASSERT_TRUE(m_Harness.Step());
        ASSERT_TRUE(m_Harness.Step());
        EXPECT_FALSE(Ending.IsAlive());
        EXPECT_EQ(Choose.m_uCalls, 1u);
        EXPECT_FALSE(Chosen.IsAlive());
        if (bRestart)
        {
            ASSERT_NE(Game().GetCurrentLevel(), nullptr);
            EXPECT_EQ(Game().GetCurrentLevel()->GetLevelInfo(), m_Infos[1]);
            EXPECT_TRUE(Game().GetCurrentLevel()->IsRunning());
        }
        else
            EXPECT_EQ(Game().GetCurrentLevel(), nullptr);
        if (Ending.IsAlive())
        {
            Ending.Get()->UnregisterFromEventEnded(&Choose);
            Ending.Get()->UnregisterFromEventEnded(&Ask);
        }
    }
}

// A field chosen by a handler of the level's end raised as the game quits
// is dropped: no level is made on the way out.
TEST_F(LevelFlow, AFieldChosenWhileTheGameQuitsIsDropped)
{
    TD::CLevel* pLevel = Game().GetCurrentLevel();
    const TD::CTDLevelInfo* pInPlay = nullptr;
    CEndCall Choose([&] {
        Game().SetCurrentLevel(m_Infos[1]);
        pInPlay = Game().GetCurrentLevel() != nullptr ? Game().GetCurrentLevel()->GetLevelInfo() : nullptr;
    });
    pLevel->RegisterToEventEnded(&Choose);
    EXPECT_EQ(m_Harness.Finish(), 0);
    EXPECT_EQ(Choose.m_uCalls, 1u);
    EXPECT_NE(pInPlay, m_Infos[1]);
}

// Requests asked one after another between frames are done in the order
// asked, each on the flow as it stands then: a request of a level that has
// gone since is dropped with it, and a field chosen after a request waits
// its turn rather than overtaking it.
TEST_F(LevelFlow, RequestsAreDoneInTheOrderAsked)
{
    struct SCase
    {
        const char* m_szName;
        std::function<void()> m_Ask;
        // The step of the level in play after the frames, or -1 for none.
        int m_iLeft;
        // Whether it is still the level that was in play.
        bool m_bSame;
        unsigned m_uPausedCalls;
    };
    const SCase kCases[] = {
        {"end, then its own field chosen",
         [&] {
             Game().EndCurrentLevel();
             Game().SetCurrentLevel(m_Infos[0]);
         },
         0, false, 0},
        {"pause, then another field chosen",
         [&] {
             Game().Pause();
             Game().SetCurrentLevel(m_Infos[1]);
         },
         1, false, 1},
        {"restart, then an end of the level restarted",
         [&] {
             Game().EndCurrentLevelForRestart();
             Game().EndCurrentLevel();
         },
         0, false, 0},
        {"pause, then resume", [&] {
             Game().Pause();
             Game().Resume();
         },
         0, true, 1},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szName);
        if (Game().GetCurrentLevel() == nullptr || Game().GetCurrentLevel()->GetLevelInfo() != m_Infos[0])
            Enter(m_Infos[0]);
        const Base::CHandle<TD::CLevel> Before(Game().GetCurrentLevel());
        TCall<void()> Paused([] {});
        Game().RegisterToEventGamePaused(&Paused);
        TestSupport::CAssertionRecorder Reports;
        Case.m_Ask();
        ASSERT_TRUE(m_Harness.Step());
        ASSERT_TRUE(m_Harness.Step());
        Game().UnregisterFromEventGamePaused(&Paused);
        EXPECT_EQ(Paused.m_uCalls, Case.m_uPausedCalls);
        EXPECT_FALSE(Game().IsPaused());
        EXPECT_EQ(Before.IsAlive() && Before.Get() == Game().GetCurrentLevel(), Case.m_bSame);
        if (Case.m_iLeft < 0)
            EXPECT_EQ(Game().GetCurrentLevel(), nullptr);
        else
        {
            ASSERT_NE(Game().GetCurrentLevel(), nullptr);
            EXPECT_EQ(Game().GetCurrentLevel()->GetLevelInfo(), m_Infos[static_cast<size_t>(Case.m_iLeft)]);
            EXPECT_TRUE(Game().GetCurrentLevel()->IsRunning());
        }
        EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
    }
}

// A level started before it runs (chosen, its start still pending for the
// next frame) starts once it does, as if started just after: nothing is
// reported.
TEST_F(LevelFlow, AStartBeforeTheLevelRunsTakesEffectOnceItRuns)
{
    Game().SetCurrentLevel(m_Infos[1]);
    TD::CLevel* pLevel = Game().GetCurrentLevel();
    ASSERT_NE(pLevel, nullptr);
    ASSERT_FALSE(pLevel->IsRunning());
    TestSupport::CAssertionRecorder Reports;
    pLevel->Start();
    ASSERT_TRUE(m_Harness.Step());
    ASSERT_EQ(Game().GetCurrentLevel(), pLevel);
    EXPECT_TRUE(pLevel->IsRunning());
    EXPECT_TRUE(pLevel->IsStarted());
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

// A child of the level that lets the level go in its update.
class CLeavingActor : public Base::CActor
{
public:
    CLeavingActor(unsigned& _uUpdates, std::function<void()> _Do) : m_uUpdates(_uUpdates), m_Do(std::move(_Do))
    {
        Activate();
    }
    bool Update(float _fDeltaTime) override
    {
        if (!Base::CActor::Update(_fDeltaTime))
            return false;
        ++m_uUpdates;
        if (m_Do)
            std::exchange(m_Do, nullptr)();
        return true;
    }
    unsigned& m_uUpdates;
    std::function<void()> m_Do;
};

// A level left by one of its children in its update is left at the frame's
// safe point, as if left just after that update: the update runs whole, the
// level is gone by the frame's end, and nothing of it runs any more.
TEST_F(LevelFlow, ALevelLeftInItsOwnUpdateGoesAtTheSafePointAndRunsNoMore)
{
    TD::CLevel* pLevel = Game().GetCurrentLevel();
    unsigned uFirst = 0, uSecond = 0;
    pLevel->AddChildActor(std::make_unique<CLeavingActor>(uFirst, [&] { Game().SetCurrentLevel(nullptr); }));
    pLevel->AddChildActor(std::make_unique<CLeavingActor>(uSecond, nullptr));
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(Game().GetCurrentLevel(), nullptr);
    EXPECT_EQ(uFirst, 1u);
    EXPECT_EQ(uSecond, 1u);
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(uFirst, 1u);
    EXPECT_EQ(uSecond, 1u);
}
} // namespace

// A level change a handler of the frame asks (here, of the credits' end) is
// made at the frame's safe point, as if asked just after the handler: the
// event's next handler still finds the level as it stood, and the frame ends
// with the change made.
TEST_F(LevelFlow, ALevelChangeAskedByAHandlerIsMadeAsJustAfterIt)
{
    struct SCase
    {
        const char* m_szName;
        std::function<void(TD::CTD&, TD::CTDLevelInfo*)> m_Ask;
        bool m_bToOther;
    };
    const SCase aCases[] = {
        {"choose", [](TD::CTD& _Game, TD::CTDLevelInfo* _pOther) { _Game.SetCurrentLevel(_pOther); }, true},
        {"enter", [](TD::CTD& _Game, TD::CTDLevelInfo* _pOther) { EXPECT_TRUE(_Game.EnterLevel(_pOther)); }, true},
        {"leave", [](TD::CTD& _Game, TD::CTDLevelInfo*) { _Game.DestroyCurrentLevel(); }, false},
    };
    // The other field is one whose level file is there, so that it can be
    // entered.
    Game().SetCurrentLevel(nullptr);
    const std::vector<TD::CTDLevelInfo*> Infos =
        m_Harness.SetStoryLevels({"Data/Levels/Test.ahslevel", "Data/Levels/Homestead.ahslevel"});
    for (const SCase& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szName);
        if (Game().GetCurrentLevel() == nullptr || Game().GetCurrentLevel()->GetLevelInfo() != Infos[0])
            Enter(Infos[0]);
        const Base::CHandle<TD::CLevel> Before(Game().GetCurrentLevel());
        TCall<void()> Ask([&] { Case.m_Ask(Game(), Infos[1]); });
        bool bSeenAsItStood = false;
        TCall<void()> See([&] { bSeenAsItStood = Before.IsAlive() && Game().GetCurrentLevel() == Before.Get(); });
        Game().RegisterToEventCreditsEnded(&Ask);
        Game().RegisterToEventCreditsEnded(&See);
        Game().HideCredits();
        ASSERT_TRUE(m_Harness.Step());
        Game().UnregisterFromEventCreditsEnded(&Ask);
        Game().UnregisterFromEventCreditsEnded(&See);
        EXPECT_EQ(See.m_uCalls, 1u);
        EXPECT_TRUE(bSeenAsItStood);
        EXPECT_FALSE(Before.IsAlive());
        const TD::CLevel* pNow = Game().GetCurrentLevel();
        if (Case.m_bToOther)
        {
            ASSERT_NE(pNow, nullptr);
            EXPECT_EQ(pNow->GetLevelInfo(), Infos[1]);
        }
        else
            EXPECT_EQ(pNow, nullptr);
    }
}

// A field that cannot be played, asked by a handler or between frames, is
// refused at once: nothing changes, the game answers that the field was
// refused until another is asked, and a LoadEnded follows, where the
// scripts learn of it as they learn of every level change.
TEST_F(LevelFlow, AFieldThatCannotBePlayedIsAnsweredAsRefused)
{
    Game().SetCurrentLevel(nullptr);
    const std::vector<TD::CTDLevelInfo*> Infos =
        m_Harness.SetStoryLevels({"Data/Levels/Test.ahslevel", "Data/Levels/Gone.ahslevel"});
    Enter(Infos[0]);
    const Base::CHandle<TD::CLevel> InPlay(Game().GetCurrentLevel());
    TCall<void()> LoadEnded([] {});
    Game().RegisterToEventLoadEnded(&LoadEnded);
    for (const bool bByHandler : {true, false})
    {
        SCOPED_TRACE(bByHandler ? "by a handler" : "between frames");
        ASSERT_TRUE(m_Harness.WaitForLoads());
        const unsigned uLoadEnded = LoadEnded.m_uCalls;
        bool bEntered = true;
        TCall<void()> Ask([&] { bEntered = Game().EnterLevel(Infos[1]); });
        Game().RegisterToEventCreditsEnded(&Ask);
        if (bByHandler)
            Game().HideCredits();
        else
            bEntered = Game().EnterLevel(Infos[1]);
        ASSERT_TRUE(m_Harness.Step());
        ASSERT_TRUE(m_Harness.Step());
        Game().UnregisterFromEventCreditsEnded(&Ask);
        EXPECT_FALSE(bEntered);
        EXPECT_TRUE(Game().IsLevelRefused(Infos[1]));
        EXPECT_FALSE(Game().IsLevelRefused(Infos[0]));
        EXPECT_EQ(LoadEnded.m_uCalls, uLoadEnded + 1);
        EXPECT_TRUE(InPlay.IsAlive());
        EXPECT_EQ(Game().GetCurrentLevel(), InPlay.Get());
    }
    Game().UnregisterFromEventLoadEnded(&LoadEnded);
    // Asked again, its own field is begun again: the refusal is forgotten.
    EXPECT_TRUE(Game().EnterLevel(Infos[0]));
    EXPECT_FALSE(Game().IsLevelRefused(Infos[1]));
}

// A level that plays without a field (no level file, no data given) has
// the hand on once started: left, or begun again in the first frame of its
// play, the hand goes with it, and the next level's opening has it off.
TEST_F(LevelFlow, TheHandGoesWithAStartedLevelWithoutAField)
{
    for (const bool bRestart : {false, true})
    {
        SCOPED_TRACE(bRestart ? "begun again" : "left");
        if (Game().GetCurrentLevel() == nullptr)
            Enter(m_Infos[0]);
        ASSERT_EQ(Game().GetCurrentLevel()->GetMap(), nullptr);
        Game().GetCurrentLevel()->Start();
        ASSERT_TRUE(Game().GetPlayer()->IsHandActive());
        if (bRestart)
        {
            ASSERT_TRUE(Game().EndCurrentLevelForRestart());
            ASSERT_TRUE(m_Harness.Step());
            ASSERT_NE(Game().GetCurrentLevel(), nullptr);
            EXPECT_FALSE(Game().GetCurrentLevel()->IsStarted());
        }
        else
            Game().SetCurrentLevel(nullptr);
        EXPECT_FALSE(Game().GetPlayer()->IsHandActive());
    }
}
