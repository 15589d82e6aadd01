// Start-up with and without a running Steam client: without one the reason
// is logged and the game starts without a Steam manager; with one the manager
// runs under the main actor, says whose game it is, delivers the client's
// callbacks every frame and shuts the client down at release.
#include <gtest/gtest.h>

#include "engine/app/MainActor.h"
#include "game/steam/SteamClient.h"
#include "game/steam/SteamManager.h"
#include "tests/support/GameHarness.h"
#include "tests/support/RecordingSteamClient.h"

namespace
{
using TestSupport::CRecordingSteamClient;

TEST(SteamStart, WithoutAClientTheGameStartsWithoutSteam)
{
    TestSupport::CGameHarness Harness;
    ASSERT_TRUE(Harness.StartAndRun());
    EXPECT_EQ(Harness.Game().GetSteamManager(), nullptr);
    EXPECT_EQ(Harness.Log().Count("Cannot start steam Manager: Steam client is not running"), 1u);
    EXPECT_TRUE(Harness.Log().Contains("Application Started OK"));
    EXPECT_EQ(Harness.Finish(), 0);
}

TEST(SteamStart, ARunningClientGetsAManagerUnderTheMainActor)
{
    CRecordingSteamClient Client;
    TestSupport::CGameHarness Harness;
    Game::Steam::SetSteamClient(&Client);
    ASSERT_TRUE(Harness.StartAndRun());
    Game::Steam::CSteamManager* pManager = Harness.Game().GetSteamManager();
    ASSERT_NE(pManager, nullptr);
    EXPECT_EQ(pManager->GetParentActor(), Harness.Game().GetMainActor());
    EXPECT_TRUE(Harness.Log().Contains("Steam user: Tester"));
    EXPECT_FALSE(Harness.Log().Contains("Cannot start steam Manager"));
    const unsigned uRuns = Client.m_uCallbackRuns;
    ASSERT_TRUE(Harness.Step());
    EXPECT_EQ(Client.m_uCallbackRuns, uRuns + 1);
    EXPECT_EQ(Harness.Finish(), 0);
    EXPECT_EQ(Client.m_uShutdowns, 1u);
    EXPECT_EQ(Harness.Game().GetSteamManager(), nullptr);
}

TEST(SteamStart, AClientThatRefusesIsReportedLikeNone)
{
    CRecordingSteamClient Client;
    Client.m_bAccepts = false;
    TestSupport::CGameHarness Harness;
    Game::Steam::SetSteamClient(&Client);
    ASSERT_TRUE(Harness.StartAndRun());
    EXPECT_EQ(Harness.Game().GetSteamManager(), nullptr);
    EXPECT_TRUE(Harness.Log().Contains("Cannot start steam Manager: Steam client cannot determine appID"));
    EXPECT_EQ(Harness.Finish(), 0);
}
} // namespace
