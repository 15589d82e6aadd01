// Start-up with and without a running Steam client: without one the reason
// is logged and the game starts without a Steam manager; with one the manager
// runs under the main actor, says whose game it is, delivers the client's
// callbacks every frame, forwards achievement unlocks and shuts the client
// down at release. The local client keeps achievements from run to run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/File.h"
#include "engine/app/MainActor.h"
#include "game/AchievementManager.h"
#include "game/steam/LocalSteamClient.h"
#include "game/steam/SteamClient.h"
#include "game/steam/SteamManager.h"
#include "tests/support/GameHarness.h"
#include "tests/support/RecordingSteamClient.h"

namespace
{
using TestSupport::CRecordingSteamClient;

// Playing without Steam is the ordinary case: one information line, and no
// error anywhere in the start, so an error in the log means a fault.
TEST(SteamStart, WithoutAClientTheGameStartsWithoutSteam)
{
    // No client is set here, so the start finds none; the other SteamStart tests set one before
    // StartAndRun, because the manager is made during the start.
    TestSupport::CGameHarness Harness;
    ASSERT_TRUE(Harness.StartAndRun());
    EXPECT_EQ(Harness.Game().GetSteamManager(), nullptr);
    // The count is of log lines, not of occurrences: the two lines expected below make 2, although
    // the second one names Steam twice, which would give 3.
    EXPECT_EQ(Harness.Log().Count("Steam"), 2u);
    EXPECT_EQ(Harness.Log().Count("[System][Information] Starting SteamManager"), 1u);
    EXPECT_EQ(Harness.Log().Count("[System][Information] Steam client is not running: playing without Steam"), 1u);
    EXPECT_EQ(Harness.Log().Count("[Error]"), 0u);
    EXPECT_TRUE(Harness.Log().Contains("Application Started OK"));
    EXPECT_EQ(Harness.Finish(), 0);
}

TEST(SteamStart, ARunningClientGetsAManagerUnderTheMainActor)
{
    // Declared before the harness, so it is destroyed after it: the manager still calls this
    // client while the game is being released.
    CRecordingSteamClient Client;
    TestSupport::CGameHarness Harness;
    Game::Steam::SetSteamClient(&Client);
    ASSERT_TRUE(Harness.StartAndRun());
    Game::Steam::CSteamManager* pManager = Harness.Game().GetSteamManager();
    ASSERT_NE(pManager, nullptr);
    EXPECT_EQ(pManager->GetParentActor(), Harness.Game().GetMainActor());
    EXPECT_TRUE(Harness.Log().Contains("Steam user: Tester"));
    EXPECT_FALSE(Harness.Log().Contains("Cannot start steam Manager"));
    // The start may already have run callbacks, so only the difference over one frame is checked:
    // one Step must add exactly one run.
    const unsigned uRuns = Client.m_uCallbackRuns;
    ASSERT_TRUE(Harness.Step());
    EXPECT_EQ(Client.m_uCallbackRuns, uRuns + 1);
    EXPECT_EQ(Harness.Finish(), 0);
    // Read after Finish, since the shutdown belongs to the manager's release; exactly 1 also rules
    // out a second shutdown.
    EXPECT_EQ(Client.m_uShutdowns, 1u);
    EXPECT_EQ(Harness.Game().GetSteamManager(), nullptr);
}

TEST(SteamStart, AClientThatRefusesIsReportedLikeNone)
{
    CRecordingSteamClient Client;
    // Set before the start, when the client is asked. Unlike a missing client, a refusing one is
    // logged with its reason, but the outcome is the same: no manager, and the game runs.
    Client.m_bAccepts = false;
    TestSupport::CGameHarness Harness;
    Game::Steam::SetSteamClient(&Client);
    ASSERT_TRUE(Harness.StartAndRun());
    EXPECT_EQ(Harness.Game().GetSteamManager(), nullptr);
    EXPECT_TRUE(Harness.Log().Contains("Cannot start steam Manager: Steam client cannot determine appID"));
    EXPECT_EQ(Harness.Finish(), 0);
}
} // namespace

namespace
{
// A started game with the recording client.
class SteamRunning : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests may use the manager
    // without checking it for null. TearDown still runs and finishes the harness.
    void SetUp() override
    {
        Game::Steam::SetSteamClient(&m_Client);
        ASSERT_TRUE(m_Harness.StartAndRun());
        ASSERT_NE(m_Harness.Game().GetSteamManager(), nullptr);
    }
    void TearDown() override { EXPECT_EQ(m_Harness.Finish(), 0); }
    Game::CAchievementManager& Achievements() { return *m_Harness.Game().GetAchievementManager(); }

    // Must stay ahead of m_Harness: members are destroyed in reverse order, so the client outlives
    // the game that holds its address.
    CRecordingSteamClient m_Client;
    TestSupport::CGameHarness m_Harness;
};

TEST_F(SteamRunning, AnUnlockIsSetAndStoredOnce)
{
    Game::CAchievement* pAchievement = Achievements().CreateAchievement("FirstWin");
    // Drops the calls recorded up to here, so that the exact comparison below sees only what
    // Unlock causes.
    m_Client.m_Calls.clear();
    pAchievement->Unlock();
    EXPECT_EQ(m_Client.m_Calls, (std::vector<std::string>{"SetAchievement FirstWin", "StoreStats"}));
    pAchievement->Unlock();
    // What a save applies is not reported again.
    pAchievement->Lock();
    // The Lock before it makes this a real change of state; on an achievement still unlocked it
    // would prove nothing. The total stays at 2 calls after the repeated Unlock, the Lock and
    // this.
    pAchievement->UnlockQuietly();
    EXPECT_EQ(m_Client.m_Calls.size(), 2u);
}

TEST_F(SteamRunning, AFailedStoreIsReportedAndTheGameGoesOn)
{
    m_Client.m_bStoreStatsResult = false;
    TestSupport::CLogRecorder Log;
    Achievements().CreateAchievement("FirstWin")->Unlock();
    EXPECT_TRUE(Log.Contains("bRes"));
    EXPECT_TRUE(m_Harness.Step());
}

TEST_F(SteamRunning, WithoutUserStatsAnUnlockCallsNothing)
{
    // Switched off only after the start, so the manager exists and has to notice the lack at the
    // moment of the unlock.
    m_Client.m_bHasUserStats = false;
    m_Client.m_Calls.clear();
    Achievements().CreateAchievement("FirstWin")->Unlock();
    EXPECT_TRUE(m_Client.m_Calls.empty());
}

TEST_F(SteamRunning, CallbacksOfThisGameAreLoggedOthersIgnored)
{
    const uint64_t uOurs = m_Client.m_uAppID;
    EXPECT_EQ(m_Harness.Game().GetSteamManager()->GetGameID(), uOurs);
    // The result also selects the kind of callback: 0 queues an achievement-stored one, anything
    // else a stats-stored one with that result. So {uOurs, 2} must log "failed : 2", while the
    // same result for uOurs + 1 must log nothing.
    struct SCase
    {
        uint64_t m_uGameID;
        uint32_t m_uResult; // 0: an achievement-stored callback
        const char* m_szLine; // null: nothing logged
    };
    const SCase kCases[] = {
        {uOurs, 1, "User Stats stored successfully"},
        {uOurs, 2, "User Stats storing failed : 2"},
        {uOurs + 1, 2, nullptr},
        {uOurs, 0, "Achievement FirstWin stored on steam"},
        {uOurs + 1, 0, nullptr},
    };
    for (const SCase& Case : kCases)
    {
        // A fresh recorder for each case keeps the lines of earlier cases out of the count.
        TestSupport::CLogRecorder Log;
        if (Case.m_uResult != 0)
            m_Client.QueueStatsStored(Case.m_uGameID, Case.m_uResult);
        else
            m_Client.QueueAchievementStored(Case.m_uGameID, "FirstWin");
        // Queuing alone delivers nothing; the callback reaches the manager when the frame runs the
        // client's callbacks.
        ASSERT_TRUE(m_Harness.Step());
        const bool bAny = Log.Contains("User Stats") || Log.Contains("stored on steam");
        if (Case.m_szLine == nullptr)
        {
            EXPECT_FALSE(bAny) << Case.m_uGameID << " " << Case.m_uResult;
        }
        else
        {
            EXPECT_EQ(Log.Count(Case.m_szLine), 1u) << Case.m_szLine;
        }
    }
}

TEST_F(SteamRunning, ResettingClearsEveryAchievementThenStores)
{
    Achievements().CreateAchievement("A");
    Achievements().CreateAchievement("B");
    // The campaign's own come first, in the manager's order.
    std::vector<std::string> Expected;
    // Built from the manager's own list, so the test holds however many achievements the campaign
    // brings.
    for (uint32_t i = 0; i < Achievements().GetAchievementCount(); ++i)
        Expected.push_back("ClearAchievement " + std::string(Achievements().GetAchievementByIndex(i)->GetName()));
    Expected.push_back("StoreStats");
    // A, B and the store make at least 3 entries, which also keeps the index below in range: with
    // exactly 3, Size() - 2 is 1, the entry of B.
    ASSERT_GE(Expected.size(), 3u);
    EXPECT_EQ(Expected[Expected.size() - 2], "ClearAchievement B");
    m_Client.m_Calls.clear();
    m_Harness.Game().GetSteamManager()->ResetAchievements();
    EXPECT_EQ(m_Client.m_Calls, Expected);
}

// The local client chosen by the setting, over two runs on one user folder.
TEST(LocalSteam, AchievementsOfOneRunAreThereInTheNext)
{
    TestSupport::CTempDir Home;
    // Lives to the end of the test, so both runs ask for the local client.
    TestSupport::CScopedEnvironment Local("OSTRAVEL_STEAM", "local");
    std::string strFolder;
    {
        TestSupport::CGameHarness Harness;
        TestSupport::CScopedEnvironment User("XDG_DATA_HOME", Home.GetPath().c_str());
        ASSERT_TRUE(Harness.StartAndRun());
        ASSERT_NE(Harness.Game().GetSteamManager(), nullptr);
        Harness.Game().GetAchievementManager()->CreateAchievement("FirstWin")->Unlock();
        TestSupport::CLogRecorder Log;
        ASSERT_TRUE(Harness.Step());
        EXPECT_TRUE(Log.Contains("User Stats stored successfully"));
        EXPECT_TRUE(Log.Contains("Achievement FirstWin stored on steam"));
        // Copied out while the game is still there, because the harness ends with this block and
        // the folder is needed after it.
        strFolder = Base::CFile::GetPlatformPath(Base::CDirName(Harness.Game().GetUserDataFolder()));
        EXPECT_EQ(Harness.Finish(), 0);
    }
    EXPECT_FALSE(Game::Steam::HasInstalledSteamClient());
    // A separate client on the same folder, so the achievement can only come from what the first
    // run wrote to disk.
    Game::Steam::CLocalSteamClient Client(std::filesystem::path(strFolder) / "Steam");
    EXPECT_TRUE(Client.IsAchieved("FirstWin"));

    // Damaged files: Steam counts as not running and start-up goes on.
    std::ofstream(std::filesystem::path(strFolder) / "Steam" / "achievements.txt", std::ios::app)
        << std::string(1, '\x07') << "\n";
    // The temporary stream above closed at the end of its statement, so the damaged line is on
    // disk before this start reads the file.
    TestSupport::CGameHarness Harness;
    // The first override ended with its block, so the user folder has to be set again for the
    // second run to meet the damaged file.
    TestSupport::CScopedEnvironment User("XDG_DATA_HOME", Home.GetPath().c_str());
    ASSERT_TRUE(Harness.StartAndRun());
    EXPECT_EQ(Harness.Game().GetSteamManager(), nullptr);
    EXPECT_TRUE(Harness.Log().Contains("Steam client is not running: playing without Steam"));
    EXPECT_TRUE(Harness.Log().Contains("Application Started OK"));
    EXPECT_EQ(Harness.Finish(), 0);
}
} // namespace
