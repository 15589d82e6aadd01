// How the field, its actors, the player and the level reach the running
// game: its fixed files by id (no game, or an id past the table, leaves the
// caller without the file instead of ending the program) and the game's own
// parts, mouse included, while it runs.
#include "td/actors/GameServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/EventSubscriber.h"
#include "engine/resources/Resource.h"
#include "game/params/GameParamsData.h"
#include "game/params/GameParamsManager.h"
#include "gui/core/GuiManager.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
// Counts the mouse moves it hears.
class CMoveCounter : public Base::CEventSubscriber<bool(const Engine::CMouse&, const Maths::C2DVector<float>&, bool)>
{
public:
    bool Call(const Engine::CMouse& /*_Mouse*/, const Maths::C2DVector<float>& /*_Delta*/, bool /*_bHandled*/) override
    {
        ++m_iMoves;
        return false;
    }
    int m_iMoves = 0;
};

TEST(GameServicesWithoutGameTest, FixedFilesAreMissingAndNothingEnds)
{
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CFatalThrows Fatal;
    const TD::CEngineGameServices Services;
    for (uint32_t uId : {0u, 8u, std::numeric_limits<uint32_t>::max()})
        EXPECT_FALSE(Services.LoadGameResource(uId).IsValidHandle()) << uId;
    EXPECT_EQ(Services.GetSoundPlayer(), nullptr);
    EXPECT_EQ(Services.GetGuiManager(), nullptr);
    EXPECT_EQ(Reports.GetCount(), 0u);
}

class GameServicesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Harness.StartAndRun()); }

    // Declared first: reports made while the game goes are caught too.
    TestSupport::CAssertionRecorder m_Reports;
    TestSupport::CFatalThrows m_Fatal;
    TestSupport::CGameHarness m_Harness;
};

TEST_F(GameServicesTest, FixedFilesComeByIdAndAnIdPastTheTableIsReportedNotTheEnd)
{
    TD::IGameServices& Services = TD::GetGameServices();
    const Game::CGameResourcePathsData& Table = *m_Harness.Game().GetGameResourcePathManager()->GetData();
    const auto uCount = static_cast<uint32_t>(Table.GetCount());
    ASSERT_GT(uCount, 1u);
    // In the table: the file of that path, the same one when asked again.
    for (uint32_t uId : {0u, uCount - 1})
    {
        SCOPED_TRACE(uId);
        const Engine::CResourceHandle File = Services.LoadGameResource(uId);
        ASSERT_TRUE(File.IsValidHandle());
        EXPECT_EQ(File.GetResource()->GetFileName().GetFullFileName(), Table.GetPaths()[uId].GetFullFileName());
        EXPECT_EQ(Services.LoadGameResource(uId).GetResource(), File.GetResource());
    }
    EXPECT_EQ(m_Reports.GetCount(), 0u);

    // Past it: nothing, one report naming the id, and the game goes on.
    for (uint32_t uId : {uCount, uCount + 1, std::numeric_limits<uint32_t>::max()})
    {
        SCOPED_TRACE(uId);
        m_Reports.Clear();
        EXPECT_FALSE(Services.LoadGameResource(uId).IsValidHandle());
        EXPECT_EQ(m_Reports.GetCount(), 1u);
        EXPECT_TRUE(m_Reports.Contains("Resource path id " + std::to_string(uId) + " is past the end"));
    }
    EXPECT_TRUE(m_Harness.Step());
}

// The parameters file may hold fewer entries than the game reads: such an id
// reads 0, told once naming the file, and the game goes on.
TEST_F(GameServicesTest, AParameterPastTheFileIsReportedOnceNotTheEnd)
{
    TD::IGameServices& Services = TD::GetGameServices();
    const Game::CGameParamsData& Table = *m_Harness.Game().GetGameParamsManager()->GetData();
    const auto uCount = static_cast<uint32_t>(Table.GetCount());
    ASSERT_GT(uCount, 0u);
    EXPECT_EQ(Services.GetGameParam(uCount - 1), Table.GetValues()[uCount - 1]);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
    for (uint32_t uId : {uCount, std::numeric_limits<uint32_t>::max()})
    {
        SCOPED_TRACE(uId);
        m_Reports.Clear();
        EXPECT_EQ(Services.GetGameParam(uId), 0.0f);
        EXPECT_EQ(Services.GetGameParam(uId), 0.0f);
        EXPECT_EQ(m_Reports.GetCount(), 1u);
        EXPECT_TRUE(m_Reports.Contains("Game parameter id " + std::to_string(uId) + " is past the end of " +
                                       Table.GetName().c_str()));
    }
    EXPECT_TRUE(m_Harness.Step());
}

TEST_F(GameServicesTest, WhileTheGameRunsItsOwnPartsAnswerAndItsMouseIsHeardUntilLetGo)
{
    TD::IGameServices& Services = TD::GetGameServices();
    TD::CTD& Game = m_Harness.Game();
    ASSERT_NE(Services.GetSoundPlayer(), nullptr);
    EXPECT_EQ(Services.GetSoundPlayer(), Game.GetSoundPlayer());
    ASSERT_NE(Services.GetLocalizer(), nullptr);
    EXPECT_EQ(Services.GetLocalizer(), Game.GetLocalizer());
    EXPECT_EQ(Services.GetRtcPlayer(), Game.GetRtcPlayer());
    ASSERT_NE(Services.GetGuiManager(), nullptr);
    EXPECT_EQ(Services.GetGuiManager(), GUI::GetGuiManager());

    CMoveCounter Moves;
    TD::SMouseListeners Listeners;
    Listeners.m_pMove = &Moves;
    Services.ListenToMouse(Listeners);
    m_Harness.Input().MoveMouse(100.0f, 120.0f);
    EXPECT_EQ(Moves.m_iMoves, 1);
    Services.StopListeningToMouse(Listeners);
    m_Harness.Input().MoveMouse(140.0f, 160.0f);
    EXPECT_EQ(Moves.m_iMoves, 1);
    // Letting go twice, or of what was never added, changes nothing.
    Services.StopListeningToMouse(Listeners);
    Services.StopListeningToMouse(TD::SMouseListeners());
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}
} // namespace
