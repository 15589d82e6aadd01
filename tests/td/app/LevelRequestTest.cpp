// The level requests that scripts and the window make are carried out by the
// next frame, in the order asked, each on the level it was asked of: one
// asked of a level ended or begun again before it is dropped with that
// level; losing the focus pauses at the next frame and getting it back does
// not resume. Requests and level choices
// made inside the game's own events give what they give just after them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Actor.h"
#include "base/EventSubscriber.h"
#include "base/Handle.h"
#include "td/data/level/LevelData.h"
#include "td/level/Level.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
// What one frame did to the level, as the test sees it afterwards.
enum class Outcome
{
    Unchanged,
    Paused,
    Resumed,
    Ended,
    Restarted,
};

struct SRequestCase
{
    const char* m_szName;
    bool m_bStartPaused;
    // The requests, in the order the script made them.
    std::function<void(TD::CTD&)> m_Requests;
    Outcome m_Outcome;
    // What is left for the frame after.
    bool m_bPauseLeft;
    bool m_bRestartLeft;
};

void PrintTo(const SRequestCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class CVoidCounter : public Base::CEventSubscriber<void()>
{
public:
    void Call() override { ++m_uCalls; }
    unsigned m_uCalls = 0;
};

class LevelRequests : public testing::TestWithParam<SRequestCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Harness.StartAndRun());
        m_pInfo = m_Harness.SetStoryLevels({"Data/Levels/Test.ahslevel"})[0];
        m_Harness.Game().SetCurrentLevel(m_pInfo);
        ASSERT_TRUE(m_Harness.Step());
        ASSERT_NE(Game().GetCurrentLevel(), nullptr);
        ASSERT_TRUE(Game().GetCurrentLevel()->IsRunning());
        Game().RegisterToEventGamePaused(&m_Paused);
        Game().RegisterToEventGameResumed(&m_Resumed);
    }
    void TearDown() override
    {
        Game().UnregisterFromEventGamePaused(&m_Paused);
        Game().UnregisterFromEventGameResumed(&m_Resumed);
    }
    TD::CTD& Game() { return m_Harness.Game(); }

    TestSupport::CGameHarness m_Harness;
    TD::CTDLevelInfo* m_pInfo = nullptr;
    CVoidCounter m_Paused;
    CVoidCounter m_Resumed;
};

TEST_P(LevelRequests, RequestsOfAFrameInTheOrderAsked)
{
    const SRequestCase& Case = GetParam();
    if (Case.m_bStartPaused)
    {
        Game().Pause();
        ASSERT_TRUE(m_Harness.Step());
        ASSERT_TRUE(Game().IsPaused());
        m_Paused.m_uCalls = 0;
    }
    // By handle: a restarted level may take the address of the one it
    // replaces.
    const Base::CHandle<TD::CLevel> Before(Game().GetCurrentLevel());
    Case.m_Requests(Game());
    ASSERT_TRUE(m_Harness.Step());

    TD::CLevel* pAfter = Game().GetCurrentLevel();
    switch (Case.m_Outcome)
    {
    case Outcome::Unchanged:
        EXPECT_TRUE(Before.IsAlive());
        EXPECT_EQ(pAfter, Before.Get());
        EXPECT_EQ(Game().IsPaused(), Case.m_bStartPaused);
        break;
    case Outcome::Paused:
        EXPECT_TRUE(Before.IsAlive());
        EXPECT_EQ(pAfter, Before.Get());
        EXPECT_TRUE(Game().IsPaused());
        EXPECT_FALSE(pAfter->IsActive());
        EXPECT_FALSE(Game().GetPlayer()->IsHandActive());
        EXPECT_EQ(m_Paused.m_uCalls, 1u);
        break;
    case Outcome::Resumed:
        EXPECT_TRUE(Before.IsAlive());
        EXPECT_EQ(pAfter, Before.Get());
        EXPECT_FALSE(Game().IsPaused());
        EXPECT_TRUE(pAfter->IsActive());
        // The tools are the play's: back with the resume once it started.
        EXPECT_EQ(Game().GetPlayer()->IsHandActive(), pAfter->IsStarted());
        EXPECT_EQ(m_Resumed.m_uCalls, 1u);
        break;
    case Outcome::Ended:
        EXPECT_EQ(pAfter, nullptr);
        EXPECT_FALSE(Game().IsPaused());
        break;
    case Outcome::Restarted:
        EXPECT_FALSE(Before.IsAlive());
        ASSERT_NE(pAfter, nullptr);
        EXPECT_EQ(pAfter->GetLevelInfo(), m_pInfo);
        EXPECT_FALSE(Game().IsPaused());
        break;
    }
    EXPECT_EQ(Game().IsPauseOrResumeRequested(), Case.m_bPauseLeft);
    EXPECT_EQ(Game().IsRestartLevelRequested(), Case.m_bRestartLeft);
    EXPECT_FALSE(Game().IsEndLevelRequested());

    // The frame after carries out nothing that was dropped, and touches no
    // missing level.
    TestSupport::CAssertionRecorder Reports;
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(Reports.GetCount(), 0u);
    if (Case.m_Outcome == Outcome::Ended)
    {
        EXPECT_EQ(Game().GetCurrentLevel(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LevelRequests,
    testing::Values(
        SRequestCase{"Pause", false, [](TD::CTD& _Game) { _Game.Pause(); }, Outcome::Paused, false, false},
        SRequestCase{"Resume", true, [](TD::CTD& _Game) { _Game.Resume(); }, Outcome::Resumed, false, false},
        SRequestCase{"ResumeAfterAStartUnderThePause", true,
                     [](TD::CTD& _Game) {
                         _Game.GetCurrentLevel()->Start();
                         _Game.Resume();
                     },
                     Outcome::Resumed, false, false},
        SRequestCase{"ResumeWhenRunning", false, [](TD::CTD& _Game) { _Game.Resume(); }, Outcome::Unchanged, false,
                     false},
        SRequestCase{"PauseWhenPaused", true, [](TD::CTD& _Game) { _Game.Pause(); }, Outcome::Unchanged, false, false},
        SRequestCase{"End", false, [](TD::CTD& _Game) { _Game.EndCurrentLevel(); }, Outcome::Ended, false, false},
        SRequestCase{"Restart", false, [](TD::CTD& _Game) { _Game.EndCurrentLevelForRestart(); },
                     Outcome::Restarted, false, false},
        SRequestCase{"AnEndOfALevelBegunAgainGoesWithIt", false,
                     [](TD::CTD& _Game) {
                         _Game.Pause();
                         _Game.EndCurrentLevelForRestart();
                         _Game.EndCurrentLevel();
                     },
                     Outcome::Restarted, false, false},
        SRequestCase{"RestartAfterEndIsDropped", false,
                     [](TD::CTD& _Game) {
                         _Game.EndCurrentLevel();
                         _Game.EndCurrentLevelForRestart();
                     },
                     Outcome::Ended, false, false},
        SRequestCase{"RestartBeatsPause", false,
                     [](TD::CTD& _Game) {
                         _Game.Pause();
                         _Game.EndCurrentLevelForRestart();
                     },
                     Outcome::Restarted, false, false},
        SRequestCase{"PauseAfterRestartIsIgnored", false,
                     [](TD::CTD& _Game) {
                         _Game.EndCurrentLevelForRestart();
                         _Game.Pause();
                     },
                     Outcome::Restarted, false, false},
        SRequestCase{"PauseAfterEndIsIgnored", false,
                     [](TD::CTD& _Game) {
                         _Game.EndCurrentLevel();
                         _Game.Pause();
                     },
                     Outcome::Ended, false, false},
        SRequestCase{"EndWhilePausedResumes", true, [](TD::CTD& _Game) { _Game.EndCurrentLevel(); }, Outcome::Ended,
                     false, false},
        SRequestCase{"SameLevelInfoRestarts", false,
                     [](TD::CTD& _Game) { _Game.SetCurrentLevel(_Game.GetCurrentLevel()->GetLevelInfo()); },
                     Outcome::Restarted, false, false}),
    [](const testing::TestParamInfo<SRequestCase>& _Info) { return std::string(_Info.param.m_szName); });

// Without a level there is nothing to end, restart or pause, and the
// difficulty values are the defaults.
TEST(LevelRequestsWithoutLevel, AreIgnored)
{
    TestSupport::CGameHarness Harness;
    ASSERT_TRUE(Harness.StartAndRun());
    TD::CTD& Game = Harness.Game();
    Game.EndCurrentLevel();
    Game.EndCurrentLevelForRestart();
    Game.Pause();
    EXPECT_FALSE(Game.IsEndLevelRequested());
    EXPECT_FALSE(Game.IsRestartLevelRequested());
    EXPECT_FALSE(Game.IsPauseOrResumeRequested());
    EXPECT_FLOAT_EQ(Game.GetCreepLifeRatio(), 1.0f);
    EXPECT_FLOAT_EQ(Game.GetCreepLifeCap(), 0.0f);
    EXPECT_FLOAT_EQ(Game.GetCreepSpeedRatio(), 1.0f);
    EXPECT_FLOAT_EQ(Game.GetCreepSpeedCap(), 0.0f);
    EXPECT_FLOAT_EQ(Game.GetZapperPowerRatio(), 1.0f);
}

// With a level, the five getters read the level's "EasyMode" block, or its
// "VeteranMode" block while the game's veteran mode is on.
TEST(LevelDifficulty, GettersReadTheBlockOfTheGamesMode)
{
    TestSupport::CGameHarness Harness;
    ASSERT_TRUE(Harness.StartAndRun());
    TD::CTD& Game = Harness.Game();
    Game.SetCurrentLevel(Harness.SetStoryLevels({"Data/Levels/Homestead.ahslevel"})[0]);
    ASSERT_TRUE(Harness.StepUntil(
        [&] {
            return Game.GetCurrentLevel() != nullptr && Game.GetCurrentLevel()->GetLevelData() != nullptr &&
                   Game.GetCurrentLevel()->GetLevelData()->IsLoaded();
        },
        300));
    TD::CLevelData* pData = Game.GetCurrentLevel()->GetLevelDataHandle().Get();
    // Life ratio, life cap, speed cap, speed ratio, zapper power ratio.
    pData->SetEasySettings({0.5f, 10.0f, 20.0f, 0.25f, 1.5f});
    pData->SetVeteranSettings({2.0f, 30.0f, 40.0f, 1.75f, 0.8f});
    for (const bool bVeteran : {false, true})
    {
        SCOPED_TRACE(bVeteran ? "veteran" : "easy");
        Game.SetVeteranMode(bVeteran);
        EXPECT_FLOAT_EQ(Game.GetCreepLifeRatio(), bVeteran ? 2.0f : 0.5f);
        EXPECT_FLOAT_EQ(Game.GetCreepLifeCap(), bVeteran ? 30.0f : 10.0f);
        EXPECT_FLOAT_EQ(Game.GetCreepSpeedCap(), bVeteran ? 40.0f : 20.0f);
        EXPECT_FLOAT_EQ(Game.GetCreepSpeedRatio(), bVeteran ? 1.75f : 0.25f);
        EXPECT_FLOAT_EQ(Game.GetZapperPowerRatio(), bVeteran ? 0.8f : 1.5f);
    }
    Game.SetVeteranMode(false);
}

// Losing the focus during a level pauses it at the next frame; getting the
// focus back leaves it paused until a script resumes.
TEST_F(LevelRequests, FocusLossPausesAndFocusGainDoesNotResume)
{
    Game().OnFocusLost();
    EXPECT_FALSE(Game().IsPaused());
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_TRUE(Game().IsPaused());
    Game().OnFocusGained();
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_TRUE(Game().IsPaused());
    Game().Resume();
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_FALSE(Game().IsPaused());
}
} // namespace

namespace
{
// Requests made from inside the level's own end report or update: the
// handler gets what the same call made just after the event gets, and the
// level whose event runs is never destroyed under it.
enum class Raise
{
    // Its end report, carried out by the frame (EndCurrentLevel).
    End,
    Restart,
    // A win reported from inside the level's own update.
    WinInUpdate,
};

enum class Left
{
    None,
    // A level of the other story step.
    Other,
    // A new level of the ending level's own step.
    Again,
};

struct SInEventCase
{
    const char* m_szName;
    Raise m_Raise;
    // The handler, given the game and the other step's info.
    std::function<void(TD::CTD&, TD::CTDLevelInfo*)> m_Handler;
    Left m_Left;
};

void PrintTo(const SInEventCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class CEndHandler : public Base::CEventSubscriber<void(TD::CLevel*, TD::LevelEnding::Type)>
{
public:
    explicit CEndHandler(std::function<void()> _Handler) : m_Handler(std::move(_Handler)) {}
    void Call(TD::CLevel*, TD::LevelEnding::Type) override
    {
        if (m_uCalls++ == 0)
            m_Handler();
    }
    std::function<void()> m_Handler;
    unsigned m_uCalls = 0;
};

// A child of the level that reports a win from inside the level's update,
// as the won state does.
class CWinningActor : public Base::CActor
{
public:
    explicit CWinningActor(TD::CLevel* _pLevel) : m_pLevel(_pLevel) { Activate(); }
    bool Update(float _fDeltaTime) override
    {
        if (!Base::CActor::Update(_fDeltaTime))
            return false;
        if (!std::exchange(m_bDone, true))
            m_pLevel->ReportLevelWon();
        return true;
    }

private:
    TD::CLevel* m_pLevel;
    bool m_bDone = false;
};

class LevelRequestsInEvents : public testing::TestWithParam<SInEventCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Harness.StartAndRun());
        m_Infos = m_Harness.SetStoryLevels({"Data/Levels/Test.ahslevel", "Data/Levels/Other.ahslevel"});
        Game().SetCurrentLevel(m_Infos[0]);
        ASSERT_TRUE(m_Harness.Step());
        ASSERT_NE(Game().GetCurrentLevel(), nullptr);
    }
    TD::CTD& Game() { return m_Harness.Game(); }

    TestSupport::CGameHarness m_Harness;
    std::vector<TD::CTDLevelInfo*> m_Infos;
};

TEST_P(LevelRequestsInEvents, GiveWhatTheSameCallAfterTheEventGives)
{
    const SInEventCase& Case = GetParam();
    TD::CLevel* pLevel = Game().GetCurrentLevel();
    const Base::CHandle<TD::CLevel> Ending(pLevel);
    CEndHandler Handler([&] { Case.m_Handler(Game(), m_Infos[1]); });
    pLevel->RegisterToEventEnded(&Handler);
    TestSupport::CAssertionRecorder Reports;
    switch (Case.m_Raise)
    {
    case Raise::End:
        Game().EndCurrentLevel();
        break;
    case Raise::Restart:
        Game().EndCurrentLevelForRestart();
        break;
    case Raise::WinInUpdate:
        pLevel->AddChildActor(std::make_unique<CWinningActor>(pLevel));
        break;
    }
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(Handler.m_uCalls, 1u);
    EXPECT_FALSE(Ending.IsAlive());
    // The frame after carries out nothing left over and touches no missing
    // level.
    ASSERT_TRUE(m_Harness.Step());
    TD::CLevel* pAfter = Game().GetCurrentLevel();
    switch (Case.m_Left)
    {
    case Left::None:
        EXPECT_EQ(pAfter, nullptr);
        break;
    case Left::Other:
    case Left::Again:
        ASSERT_NE(pAfter, nullptr);
        EXPECT_EQ(pAfter->GetLevelInfo(), m_Infos[Case.m_Left == Left::Other ? 1 : 0]);
        EXPECT_TRUE(pAfter->IsRunning());
        break;
    }
    EXPECT_FALSE(Game().IsEndLevelRequested());
    EXPECT_FALSE(Game().IsRestartLevelRequested());
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
    if (Ending.IsAlive())
        Ending.Get()->UnregisterFromEventEnded(&Handler);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LevelRequestsInEvents,
    testing::Values(
        SInEventCase{"OtherLevelChosenAsItEnds", Raise::End,
                     [](TD::CTD& _Game, TD::CTDLevelInfo* _pOther) { _Game.SetCurrentLevel(_pOther); }, Left::Other},
        SInEventCase{"OwnLevelChosenAsItEnds", Raise::End,
                     [](TD::CTD& _Game, TD::CTDLevelInfo*) {
                         _Game.SetCurrentLevel(_Game.GetCurrentLevel()->GetLevelInfo());
                     },
                     Left::Again},
        SInEventCase{"RestartAskedAsItEnds", Raise::End,
                     [](TD::CTD& _Game, TD::CTDLevelInfo*) { _Game.EndCurrentLevelForRestart(); }, Left::None},
        SInEventCase{"EndAskedAsItEnds", Raise::End,
                     [](TD::CTD& _Game, TD::CTDLevelInfo*) { _Game.EndCurrentLevel(); }, Left::None},
        SInEventCase{"OtherLevelChosenAsItRestarts", Raise::Restart,
                     [](TD::CTD& _Game, TD::CTDLevelInfo* _pOther) { _Game.SetCurrentLevel(_pOther); }, Left::Other},
        SInEventCase{"OtherLevelChosenInItsOwnUpdate", Raise::WinInUpdate,
                     [](TD::CTD& _Game, TD::CTDLevelInfo* _pOther) { _Game.SetCurrentLevel(_pOther); }, Left::Other}),
    [](const testing::TestParamInfo<SInEventCase>& _Info) { return std::string(_Info.param.m_szName); });

// Pausing and resuming: a handler of the pause that asks to resume (or of
// the resume that asks to pause) is heard as it would be just after.
TEST_F(LevelRequests, ThePauseEventsTakeTheOppositeRequest)
{
    struct CAsk : Base::CEventSubscriber<void()>
    {
        explicit CAsk(std::function<void()> _Ask) : m_Ask(std::move(_Ask)) {}
        void Call() override { m_Ask(); }
        std::function<void()> m_Ask;
    };
    CAsk Resume([&] { Game().Resume(); });
    CAsk Pause([&] { Game().Pause(); });
    Game().RegisterToEventGamePaused(&Resume);
    Game().RegisterToEventGameResumed(&Pause);
    Game().Pause();
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_TRUE(Game().IsPaused());
    EXPECT_TRUE(Game().IsPauseOrResumeRequested());
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_FALSE(Game().IsPaused());
    EXPECT_TRUE(Game().IsPauseOrResumeRequested());
    Game().UnregisterFromEventGamePaused(&Resume);
    Game().UnregisterFromEventGameResumed(&Pause);
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_TRUE(Game().IsPaused());
}
// A restart or an end asked, then the level left for no level in the same
// frame: the frame carries out the leave, as the same calls made one after
// the other between frames would, and looks for no level to restart or end.
TEST_F(LevelRequests, ARequestOvertakenByALeaveInTheSameFrameFindsNoLevel)
{
    const std::pair<const char*, std::function<void()>> kAsks[] = {
        {"own level chosen", [&] { Game().SetCurrentLevel(Game().GetCurrentLevel()->GetLevelInfo()); }},
        {"restart", [&] { Game().EndCurrentLevelForRestart(); }},
        {"end", [&] { Game().EndCurrentLevel(); }},
    };
    for (const auto& [szAsk, Ask] : kAsks)
    {
        SCOPED_TRACE(szAsk);
        if (Game().GetCurrentLevel() == nullptr)
        {
            Game().SetCurrentLevel(m_pInfo);
            ASSERT_TRUE(m_Harness.Step());
        }
        ASSERT_NE(Game().GetCurrentLevel(), nullptr);
        TestSupport::CAssertionRecorder Reports;
        Ask();
        Game().SetCurrentLevel(nullptr);
        ASSERT_TRUE(m_Harness.Step());
        ASSERT_TRUE(m_Harness.Step());
        EXPECT_EQ(Game().GetCurrentLevel(), nullptr);
        EXPECT_FALSE(Game().IsEndLevelRequested());
        EXPECT_FALSE(Game().IsRestartLevelRequested());
        EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
    }
}
} // namespace
