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
            EXPECT_FALSE(Game().IsPauseOrResumeRequested());
            ASSERT_TRUE(m_Harness.Step());
            EXPECT_FALSE(Game().IsPaused());
            EXPECT_TRUE(Game().GetAnimationPlayer()->IsActive());
            if (bToOther)
            {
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

// A level let go by one of its children in its update is silent at once:
// its other children are not updated any more.
TEST_F(LevelFlow, ALevelLetGoInItsOwnUpdateRunsNoMoreOfIt)
{
    TD::CLevel* pLevel = Game().GetCurrentLevel();
    unsigned uFirst = 0, uSecond = 0;
    pLevel->AddChildActor(std::make_unique<CLeavingActor>(uFirst, [&] { Game().SetCurrentLevel(nullptr); }));
    pLevel->AddChildActor(std::make_unique<CLeavingActor>(uSecond, nullptr));
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(Game().GetCurrentLevel(), nullptr);
    EXPECT_EQ(uFirst, 1u);
    EXPECT_EQ(uSecond, 0u);
}
} // namespace
