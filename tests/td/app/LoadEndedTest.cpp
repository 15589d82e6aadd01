// The game layer's LoadEnded: raised once after each loading period, also
// for a level change that queued no load (leaving a level for none
// included), and only on a frame with the focus:
// a period that ends in the background is reported when the focus is back.
#include <gtest/gtest.h>

#include "base/EventSubscriber.h"
#include "td/app/TDLevelInfo.h"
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
    ASSERT_EQ(Game.GetLevel(), nullptr);
    EXPECT_EQ(m_Counter.m_uCalls, 2u);
}
} // namespace
