// The game layer's LoadEnded: raised once after each loading period, also
// for a level change that queued no load (leaving a level for none
// included), and only on a frame with the focus:
// a period that ends in the background is reported when the focus is back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/EventSubscriber.h"
#include "engine/resources/ResourceManager.h"
#include "td/app/TD.h"
#include "td/data/level/LevelData.h"
#include "td/level/Level.h"
#include "td/level/TDLevelInfo.h"
#include "tests/support/GameHarness.h"

namespace
{
class CCounter : public Base::CEventSubscriber<void()>
{
public:
    void Call() override { ++m_uCalls; }
    unsigned m_uCalls = 0;
};

class LoadEnded : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Harness.StartAndRun());
        // The start-up's own loads end first.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(m_Harness.Step());
        m_Harness.Game().RegisterToEventLoadEnded(&m_Counter);
    }
    void TearDown() override { m_Harness.Game().UnregisterFromEventLoadEnded(&m_Counter); }

    TestSupport::CGameHarness m_Harness;
    CCounter m_Counter;
};

TEST_F(LoadEnded, WaitsForTheFocus)
{
    TD::CTD& Game = m_Harness.Game();
    Game.SetCurrentLevel(m_Harness.SetStoryLevels({"Data/Levels/A.ahslevel"})[0]);
    Game.OnFocusLost();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(m_Counter.m_uCalls, 0u);
    Game.OnFocusGained();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(m_Counter.m_uCalls, 1u);
}

// A level file of the bundled data: its loads are asked for with the level
// change, so LoadEnded comes once they are done, never before. (The level's
// script project, asked for at its set-up, may make a loading period of its
// own when the level's data loaded within one frame.)
TEST_F(LoadEnded, ComesAfterTheNewLevelsLoads)
{
    TD::CTD& Game = m_Harness.Game();
    class CLevelDataWatch : public Base::CEventSubscriber<void()>
    {
    public:
        explicit CLevelDataWatch(TD::CTD& _Game) : m_Game(_Game) {}
        void Call() override
        {
            const TD::CLevel* pLevel = m_Game.GetCurrentLevel();
            m_DataLoaded.push_back(pLevel != nullptr && pLevel->GetLevelDataHandle().IsValidHandle() &&
                                   pLevel->GetLevelDataHandle()->IsLoaded());
        }
        TD::CTD& m_Game;
        std::vector<bool> m_DataLoaded;
    } Watch(Game);
    Game.RegisterToEventLoadEnded(&Watch);
    Game.SetCurrentLevel(m_Harness.SetStoryLevels({"Data/Levels/Homestead.ahslevel"})[0]);
    const bool bSetUp = m_Harness.StepUntil(
        [&] { return Game.GetCurrentLevel()->IsSetUp() && !Engine::GetResourceManager().IsLoading(); }, 600);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m_Harness.Step());
    Game.UnregisterFromEventLoadEnded(&Watch);
    EXPECT_TRUE(bSetUp);
    ASSERT_FALSE(Watch.m_DataLoaded.empty());
    EXPECT_EQ(Watch.m_DataLoaded, std::vector<bool>(Watch.m_DataLoaded.size(), true));
}

TEST_F(LoadEnded, ALevelChangeWithoutLoadsStillEndsOnce)
{
    TD::CTD& Game = m_Harness.Game();
    Game.SetCurrentLevel(m_Harness.SetStoryLevels({"Data/Levels/A.ahslevel"})[0]);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(m_Counter.m_uCalls, 1u);
}

TEST_F(LoadEnded, LeavingALevelEndsOnceToo)
{
    TD::CTD& Game = m_Harness.Game();
    Game.SetCurrentLevel(m_Harness.SetStoryLevels({"Data/Levels/A.ahslevel"})[0]);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_Harness.Step());
    Game.EndCurrentLevel();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_Harness.Step());
    ASSERT_EQ(Game.GetCurrentLevel(), nullptr);
    EXPECT_EQ(m_Counter.m_uCalls, 2u);
}
// A level change made by a LoadEnded handler still gets its own LoadEnded,
// as the same call made outside the event does: a menu waiting for it would
// wait for ever. Asked for no file (leaving the level for none), or made at
// once (another field chosen) while nothing loads at the end of the event.
class LoadEndedInside : public LoadEnded, public testing::WithParamInterface<bool>
{
};

TEST_P(LoadEndedInside, ALevelChangeInsideTheEventGetsOneOfItsOwn)
{
    TD::CTD& Game = m_Harness.Game();
    const std::vector<TD::CTDLevelInfo*> Infos =
        m_Harness.SetStoryLevels({"Data/Levels/A.ahslevel", "Data/Levels/B.ahslevel"});
    class CChanger : public Base::CEventSubscriber<void()>
    {
    public:
        explicit CChanger(TD::CTD& _Game) : m_Game(_Game) {}
        void Call() override
        {
            if (++m_uCalls != 1)
                return;
            if (m_pOther != nullptr)
                m_Game.SetCurrentLevel(m_pOther);
            else
                m_Game.EndCurrentLevel();
        }
        TD::CTD& m_Game;
        TD::CTDLevelInfo* m_pOther = nullptr;
        unsigned m_uCalls = 0;
    } Changer(Game);
    if (GetParam())
        Changer.m_pOther = Infos[1];
    Game.RegisterToEventLoadEnded(&Changer);
    Game.SetCurrentLevel(Infos[0]);
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(m_Harness.Step());
    Game.UnregisterFromEventLoadEnded(&Changer);
    const TD::CLevel* pLevel = Game.GetCurrentLevel();
    EXPECT_EQ(pLevel != nullptr ? pLevel->GetLevelInfo() : nullptr, Changer.m_pOther);
    EXPECT_EQ(Changer.m_uCalls, 2u);
    EXPECT_EQ(m_Counter.m_uCalls, 2u);
}

INSTANTIATE_TEST_SUITE_P(LoadEnded, LoadEndedInside, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& _Info)
                         { return std::string(_Info.param ? "AnotherFieldChosen" : "LevelLeft"); });
} // namespace
