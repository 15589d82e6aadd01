// Scripts run on the started game's own compiler: the menus' view of the
// story line, the level infos, the saves, the achievements and the game's
// requests, as the menu and end-of-level scripts reach them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/EventSubscriber.h"
#include "base/Handle.h"
#include "base/TypeInfo.h"
#include "engine/resources/ResourceManager.h"
#include "game/AchievementManager.h"
#include "game/EventTracer.h"
#include "game/ProfileManager.h"
#include "td/app/LevelProgression.h"
#include "td/app/SaveManager.h"
#include "td/data/info/TDLevelInfoData.h"
#include "td/level/Level.h"
#include "td/level/TDLevelInfo.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestSupport.h"
#include "tests/td/script/ScriptRunner.h"

namespace
{
using Strings = ScriptTest::CScriptRunner::Strings;

class GameScript : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Harness.StartAndRun());
        m_pRunner = std::make_unique<ScriptTest::CScriptRunner>(Game().GetScriptCompiler());
        ASSERT_TRUE(m_pRunner->IsReady());
    }
    void TearDown() override { m_pRunner.reset(); }

    TD::CTD& Game() { return m_Harness.Game(); }
    std::string Run(const std::string& _strBody, const std::string& _strDeclarations = std::string())
    {
        return m_pRunner->Run(_strBody, _strDeclarations);
    }
    Strings& Records() { return m_pRunner->m_Records; }

    TestSupport::CGameHarness m_Harness;
    std::unique_ptr<ScriptTest::CScriptRunner> m_pRunner;
};

// ---- Story line and level infos ----

TEST_F(GameScript, TheStoryLineEndsOnItsLastLevelAndNamesItsLevels)
{
    m_Harness.SetStoryLevels({"Data/Levels/A.ahslevel", "Data/Levels/B.ahslevel"});
    EXPECT_EQ(Run(R"(
        CStoryLine@ s = GetGame().GetStoryLine();
        RecordInt(s.GetLevelInfoCount());
        RecordInt(s.GetLevelIndex(Name("Data/Levels/B.ahslevel")));
        RecordInt(s.GetLevelIndex(Name("Data/Levels/Missing.ahslevel")));
        Record(s.GetLevelInfo(1).IsLocked() ? "locked" : "open");
        s.Progress();
        Record(s.GetLevelInfo(1).IsLocked() ? "locked" : "open");
        Record(s.IsOver() ? "over" : "going");
        s.Progress();
        Record(s.IsOver() ? "over" : "going");
        Record(s.GetCurrentLevelInfo().GetLevelName().GetFileName());
        Record(s.GetLevelInfo(2) is null ? "null" : "info");
    )"),
              "");
    EXPECT_EQ(Records(), (Strings{"2", "1", "-1", "locked", "open", "going", "over", "B.ahslevel", "null"}));
}

// Every result getter reads its own field: the values set differ so that a
// getter bound to a neighbour shows.
TEST_F(GameScript, LevelInfoResultsSumBothModes)
{
    TD::CTDLevelInfo* pInfo = m_Harness.SetStoryLevels({"Data/Levels/A.ahslevel"})[0];
    auto* pData = Base::DynamicCast<TD::CTDLevelInfoData>(pInfo->GetStepData().Get());
    ASSERT_NE(pData, nullptr);
    pData->m_uCowCount = 5;
    pData->m_strCategory = "Hills";
    pData->m_strWinRtcIdentifier = "WinCut";
    pData->m_strLoseRtcIdentifier = "LoseCut";
    TD::SLevelResults& Normal = pInfo->GetResults(false);
    Normal.m_uWonCount = 2;
    Normal.m_uCogsCollected = 100;
    Normal.m_uCogsDecayed = 7;
    Normal.m_uBestScore = 5;
    TD::SLevelResults& Veteran = pInfo->GetResults(true);
    Veteran.m_uCogsCollected = 20;
    Veteran.m_uCogsDecayed = 1;
    Veteran.m_uBestScore = 3;
    pInfo->SetPreviousBestScore(4);
    EXPECT_EQ(Run(R"(
        CLevelInfo@ i = GetGame().GetStoryLine().GetLevelInfo(0);
        RecordInt(i.GetCowCount());
        RecordInt(i.GetWonCount());
        RecordInt(i.GetCogCollected());
        RecordInt(i.GetCogDecayed());
        RecordInt(i.GetBestScore());
        RecordInt(i.GetPreviousBestScore());
        Record((i.IsWon(true) ? "vw " : "vl ") + (i.IsWon(false) ? "w" : "l"));
        Record((i.IsPerfected(true) ? "vp " : "vn ") + (i.IsPerfected(false) ? "p" : "n"));
        Record(i.GetCategory() + " " + i.GetWinRtcIdentifier() + " " + i.GetLoseRtcIdentifier());
        Record("[" + i.GetLocalizedName() + "][" + i.GetPreviewName().GetFullFileName() + "]");
    )"),
              "");
    EXPECT_EQ(Records(),
              (Strings{"5", "2", "120", "8", "5", "4", "vl w", "vn p", "Hills WinCut LoseCut", "[][]"}));
}

// Loading the story line again makes new level infos and lets the old ones
// go: a script that kept one is told when it uses it, whether it reads it or
// chooses it as the level, and never reaches the freed info. The new info
// of the same step serves.
TEST_F(GameScript, ALevelInfoOfAStoryLineLoadedAgainIsToldNotReached)
{
    m_Harness.SetStoryLevels({"Data/Levels/A.ahslevel"});
    ASSERT_EQ(Run("@g_Kept = GetGame().GetStoryLine().GetLevelInfo(0);", R"(
        CLevelInfo@ g_Kept;
        void Choose() { GetGame().SetCurrentLevel(g_Kept); Record("chosen"); }
        void Read() { Record(g_Kept.GetLevelName().GetFileName()); }
        void ChooseNew() { GetGame().SetCurrentLevel(GetGame().GetStoryLine().GetLevelInfo(0)); }
    )"),
              "");
    m_Harness.SetStoryLevels({"Data/Levels/A.ahslevel"});
    EXPECT_EQ(m_pRunner->Call("void Choose()"), "The level info was destroyed");
    EXPECT_EQ(Game().GetCurrentLevel(), nullptr);
    EXPECT_EQ(m_pRunner->Call("void Read()"), "The level info was destroyed");
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(m_pRunner->Call("void ChooseNew()"), "");
    ASSERT_NE(Game().GetCurrentLevel(), nullptr);
    EXPECT_EQ(Game().GetCurrentLevel()->GetLevelInfo(), Game().GetStoryLine()->GetLevelInfo(0));
    EXPECT_TRUE(m_Harness.Step());
}

// A level script's end handler that chooses the next level at once: the
// ending level finishes its report before it goes, the chosen level is the
// one left, and the handler that never unsubscribed goes quietly with the
// level it listened to.
TEST_F(GameScript, ALevelChosenInTheEndHandlerIsTheOneLeft)
{
    const std::vector<TD::CTDLevelInfo*> Infos =
        m_Harness.SetStoryLevels({"Data/Levels/A.ahslevel", "Data/Levels/B.ahslevel"});
    Game().SetCurrentLevel(Infos[0]);
    ASSERT_TRUE(m_Harness.Step());
    const Base::CHandle<TD::CLevel> Ending(Game().GetCurrentLevel());
    ASSERT_EQ(Run("GetGame().GetLevel().RegisterToEventLevelEnded(g_Listener.m_Handler);", R"(
        class Listener : IEventHandler
        {
            CEndLevelEventHandler@ m_Handler = CEndLevelEventHandler();
            Listener() { m_Handler.SetCallback(this, EndLevelEvent(OnEnded)); }
            void OnEnded(LevelEnding _Ending)
            {
                Record("ended");
                GetGame().SetCurrentLevel(GetGame().GetStoryLine().GetLevelInfo(1));
                Record(GetGame().GetLevel().GetLevelInfo().GetLevelName().GetFileName());
            }
        }
        Listener g_Listener;
    )"),
              "");
    TestSupport::CAssertionRecorder Reports;
    Game().EndCurrentLevel();
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(Records(), (Strings{"ended", "B.ahslevel"}));
    EXPECT_FALSE(Ending.IsAlive());
    ASSERT_NE(Game().GetCurrentLevel(), nullptr);
    EXPECT_EQ(Game().GetCurrentLevel()->GetLevelInfo(), Infos[1]);
    ASSERT_TRUE(m_Harness.Step());
    ASSERT_NE(Game().GetCurrentLevel(), nullptr);
    EXPECT_TRUE(Game().GetCurrentLevel()->IsRunning());
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

// ---- Saves ----

TEST_F(GameScript, SavesAreMadeChosenAndDeletedByName)
{
    EXPECT_EQ(Run(R"(
        CSaveManager@ m = GetGame().GetSaveManager();
        CSave@ a = m.CreateNewSave("Ann");
        m.CreateNewSave("Bob");
        RecordInt(m.GetSaveCount());
        Record(m.DoesSaveExist("Bob") ? "Bob" : "no Bob");
        m.SetAsCurrentSave("Bob");
        Record(m.GetCurrentSave().GetName());
        m.SetAsCurrentSave(a);
        Record(m.GetCurrentSave().GetName());
        m.SetAsCurrentSave(null);
        Record(m.GetCurrentSave().GetName());
        CProfileManager@ p = GetGame().GetProfileManager();
        RecordInt(p.GetProfileCount());
        Record(p.GetCurrentProfile().GetName());
        Record(p.DoesProfileExist("Ann") ? "Ann" : "no Ann");
        m.DeleteSave(7);
        RecordInt(m.GetSaveCount());
    )"),
              "");
    EXPECT_EQ(Records(), (Strings{"2", "Bob", "Bob", "Ann", "Ann", "2", "Ann", "Ann", "2"}));
}

// A script may keep a save that is then deleted: using it stops the script
// with an exception, never reaches the freed save. A deleted current save
// stays usable until another becomes current.
TEST_F(GameScript, ASaveDeletedWhileAScriptHoldsItIsToldNotReached)
{
    struct SCase
    {
        const char* m_szWhat;
        const char* m_szBody;
        Strings m_Records;
    };
    const SCase kCases[] = {
        {"another save", R"(
            CSaveManager@ m = GetGame().GetSaveManager();
            CSave@ a = m.CreateNewSave("Ann");
            m.CreateNewSave("Bob");
            m.DeleteSave(0);
            Record("deleted");
            Record(a.GetName());
        )",
         {"deleted"}},
        {"the current save", R"(
            CSaveManager@ m = GetGame().GetSaveManager();
            CSave@ c = m.CreateNewSave("Cid");
            m.DeleteSave(m.GetSaveCount() - 1);
            Record(c.GetName());
            m.SetAsCurrentSave(m.GetSave(0));
            Record("another is current");
            Record(c.GetName());
        )",
         {"Cid", "another is current"}},
    };
    for (const SCase& Case : kCases)
    {
        Records().clear();
        EXPECT_EQ(Run(Case.m_szBody), "The save was deleted") << Case.m_szWhat;
        EXPECT_EQ(Records(), Case.m_Records) << Case.m_szWhat;
    }
    EXPECT_TRUE(m_Harness.Step());
}

TEST_F(GameScript, SavingWithoutACurrentSaveIsReportedAndWritesNothing)
{
    TD::CSaveManager* pSaves = Base::DynamicCast<TD::CSaveManager>(Game().GetProfileManager());
    ASSERT_NE(pSaves, nullptr);
    ASSERT_EQ(pSaves->GetCurrentSave(), nullptr);
    EXPECT_EQ(Run("GetGame().GetSaveManager().SaveCurrentSave();"), "");
    EXPECT_TRUE(m_Harness.Log().Contains("there is no current save"));
    EXPECT_EQ(pSaves->GetSaveCount(), 0u);
}

// ---- Achievements ----

class Unlocks : public GameScript
{
protected:
    static constexpr const char* Listener = R"(
        class Listener : IEventHandler
        {
            CAchievementEventHandler@ m_Handler;
            Listener(CAchievement@ _a)
            {
                @m_Handler = CAchievementEventHandler();
                m_Handler.SetCallback(this, AchievementEvent(OnUnlocked));
                _a.RegisterToEventUnlocked(m_Handler);
            }
            void OnUnlocked(CAchievement@ _a) { Record("unlocked " + _a.GetName()); }
        }
    )";
};

TEST_F(Unlocks, AChainedAchievementUnlocksAfterWhatItNeeds)
{
    EXPECT_EQ(Run(R"(
        CAchievementManager@ m = GetGame().GetAchievementManager();
        // The campaign's own are there already.
        uint n = m.GetAchievementCount();
        CAchievement@ a = m.CreateAchievement("A", "", "", CFileName());
        CAchievement@ b = m.CreateAchievement("B", "", "", CFileName());
        CAchievement@ c = m.CreateAchievement("C", "", "", CFileName());
        Listener la(a);
        Listener lc(c);
        a.AddAchievementNeeded(b);
        a.AddAchievementNeeded(c);
        b.Unlock();
        Record(a.IsLocked() ? "A locked" : "A open");
        c.Unlock();
        Record(m.GetAchievementByName("A").IsLocked() ? "A locked" : "A open");
        RecordInt(m.GetAchievementCount() - n);
        Record(m.GetAchievementByID(b.GetID()).GetName());
    )",
                  Listener),
              "");
    EXPECT_EQ(Records(), (Strings{"A locked", "unlocked C", "unlocked A", "A open", "3", "B"}));
}

TEST_F(Unlocks, ADestroyedAchievementIsAScriptExceptionAndItsHandlersGo)
{
    EXPECT_EQ(Run(R"(
        CAchievementManager@ m = GetGame().GetAchievementManager();
        uint n = m.GetAchievementCount();
        CAchievement@ a = m.CreateAchievement("Gone", "", "", CFileName());
        Listener l(a);
        m.DestroyAchievement(a);
        RecordInt(m.GetAchievementCount() - n);
        a.Unlock();
        Record("not reached");
    )",
                  Listener),
              "The achievement was destroyed");
    EXPECT_EQ(Records(), Strings{"0"});
    EXPECT_EQ(Run("CAchievementManager@ m = GetGame().GetAchievementManager();"
                  "m.GetAchievementByIndex(m.GetAchievementCount());"),
              "Index out of range");
}

// ---- The game's requests ----

class CCounter : public Base::CEventSubscriber<void()>
{
public:
    void Call() override { ++m_uCalls; }
    unsigned m_uCalls = 0;
};

TEST_F(GameScript, PauseTwiceInAFramePausesOnceAndResumeWithoutALevelDoesNothing)
{
    CCounter Paused;
    CCounter Resumed;
    Game().RegisterToEventGamePaused(&Paused);
    Game().RegisterToEventGameResumed(&Resumed);
    EXPECT_EQ(Run("GetGame().Resume();"), "");
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(Resumed.m_uCalls, 0u);

    Game().SetCurrentLevel(m_Harness.SetStoryLevels({"Data/Levels/A.ahslevel"})[0]);
    ASSERT_TRUE(m_Harness.Step());
    ASSERT_NE(Game().GetCurrentLevel(), nullptr);
    EXPECT_EQ(Run("GetGame().Pause(); GetGame().Pause();"), "");
    ASSERT_TRUE(m_Harness.Step());
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(Paused.m_uCalls, 1u);
    EXPECT_EQ(Run("Record(GetGame().IsPaused() ? \"paused\" : \"running\");"), "");
    EXPECT_EQ(Records(), Strings{"paused"});
    Game().UnregisterFromEventGamePaused(&Paused);
    Game().UnregisterFromEventGameResumed(&Resumed);
}

TEST_F(GameScript, LoadEndedReachesTheScriptAfterALevelChange)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(Run(R"(
        g_Listener.m_Handler.SetCallback(g_Listener, LoadEndedEvent(g_Listener.OnLoadEnded));
        GetGame().RegisterToEventLoadEnded(g_Listener.m_Handler);
    )",
                  R"(
        class Listener : IEventHandler
        {
            CLoadEndedEventHandler@ m_Handler = CLoadEndedEventHandler();
            void OnLoadEnded() { Record("load ended"); }
        }
        Listener g_Listener;
    )"),
              "");
    Game().SetCurrentLevel(m_Harness.SetStoryLevels({"Data/Levels/A.ahslevel"})[0]);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(Records(), Strings{"load ended"});
}

// Without a service host the web service is off: the checks answer at once,
// from nothing sent, and no answer says the game is out of date.
TEST_F(GameScript, TheGameAnswersWithoutAServiceHost)
{
    ASSERT_TRUE(Game().CanHaveExternalLinks());
    EXPECT_TRUE(m_Harness.Log().Contains("no service host is set"));
    EXPECT_EQ(Run(R"(
        CGame@ g = GetGame();
        Record(g.IsServiceAvailable() ? "available" : "unavailable");
        Record(g.IsUpToDate() ? "up to date" : "out of date");
        Record(g.IsAutoUpdateEnabled() ? "auto" : "manual");
        g.AutoUpdate();
        Record(g.IsAutoUpdateEnabled() ? "auto" : "manual");
        Record(g.GetVersion());
        RecordInt(g.GetSplashScreenCount());
        Record(g.GetLocalizer() is null || g.GetSoundPlayer() is null || g.GetRtcPlayer() is null ? "missing" : "services");
    )"),
              "");
    EXPECT_EQ(Records(), (Strings{"unavailable", "up to date", "manual", "manual", Game().GetVersion(),
                                  std::to_string(Game().GetSplashScreenCount()), "services"}));
}

// A script names files under the data folder only: names leaving it are
// refused and the game goes on with what it had.
TEST_F(GameScript, FileNamesFromScriptsStayInTheDataFolder)
{
    m_Harness.SetStoryLevels({"Data/Levels/A.ahslevel"});
    const char* aNames[] = {"../outside.ahsprogression", "/etc/passwd.ahsprogression",
                            "Data/../../outside.ahsprogression"};
    for (const char* szName : aNames)
    {
        SCOPED_TRACE(szName);
        Records().clear();
        EXPECT_EQ(Run(std::string("GetGame().SetStoryLineFromFile(Name(\"") + szName +
                      "\")); GetGame().LoadSoundMix(Name(\"" + szName + "\"));"
                      " RecordInt(GetGame().GetStoryLine().GetLevelInfoCount());"),
                  "");
        EXPECT_EQ(Records(), Strings{"1"});
    }
}

// The sound mix is loaded at once, and the manager's loading mode is as it
// was afterwards, in either mode, also when the file is missing: a script
// then stops with the loader's words.
TEST_F(GameScript, LoadSoundMixLeavesTheLoadingModeAsItFoundIt)
{
    Engine::CResourceManager& Resources = Engine::GetResourceManager();
    for (const bool bDeferred : {true, false})
    {
        SCOPED_TRACE(bDeferred ? "deferred" : "at once");
        Resources.SetDeferredLoading(bDeferred);
        EXPECT_EQ(Run("GetGame().LoadSoundMix(Name(\"Data/Sounds/Game.ahssoundmixdata\"));"), "");
        EXPECT_EQ(Resources.IsDeferredLoading(), bDeferred);
        const std::string strMissing =
            std::string("Data/Sounds/Missing") + (bDeferred ? "1" : "2") + ".ahssoundmixdata";
        const std::string strException = Run("GetGame().LoadSoundMix(Name(\"" + strMissing + "\"));");
        EXPECT_NE(strException.find(strMissing.substr(12)), std::string::npos) << strException;
        EXPECT_EQ(Resources.IsDeferredLoading(), bDeferred);
    }
    Resources.SetDeferredLoading(true);
}

// The three trace calls of the scripts reach the game's event tracer, each
// through its own operation, with the map of the one name and value given.
TEST_F(GameScript, TraceCallsReachTheGamesEventTracer)
{
    struct CRecordingTracer : Game::IEventTracer
    {
        void TraceEvent(const Base::CString& _strEvent, const Parameters& _Parameters) override
        {
            Record("trace", _strEvent, _Parameters);
        }
        void StartTraceEvent(const Base::CString& _strEvent, const Parameters& _Parameters) override
        {
            Record("start", _strEvent, _Parameters);
        }
        void EndTraceEvent(const Base::CString& _strEvent, const Parameters& _Parameters) override
        {
            Record("end", _strEvent, _Parameters);
        }
        void Record(const char* _szCall, const Base::CString& _strEvent, const Parameters& _Parameters)
        {
            std::string strCall = std::string(_szCall) + " " + _strEvent;
            for (const auto& [strName, strValue] : _Parameters)
                strCall += " " + strName + "=" + strValue;
            m_pCalls->push_back(strCall);
        }
        Strings* m_pCalls = nullptr;
    };
    Strings Calls;
    auto pTracer = std::make_unique<CRecordingTracer>();
    pTracer->m_pCalls = &Calls;
    Game().SetEventTracer(std::move(pTracer));
    EXPECT_EQ(Run(R"(
        TraceEvent("Menu Opened", "Screen", "Main");
        StartTraceEvent("Loading", "Level", "Crossroads");
        EndTraceEvent("Loading", "Seconds", "");
    )"),
              "");
    EXPECT_EQ(Calls, (Strings{"trace Menu Opened Screen=Main", "start Loading Level=Crossroads",
                              "end Loading Seconds="}));
}
} // namespace
