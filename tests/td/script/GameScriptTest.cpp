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
#include "gui/core/Cursor.h"
#include "gui/core/GuiManager.h"
#include "engine/animation/Animation.h"
#include "engine/animation/Skin.h"
#include "engine/resources/data/SkinData.h"
#include "engine/sound/SoundPlayer.h"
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
    // A field with its file: the scripts enter no other.
    m_Harness.SetStoryLevels({"Data/Levels/Homestead.ahslevel"});
    ASSERT_EQ(Run("@g_Kept = GetGame().GetStoryLine().GetLevelInfo(0);", R"(
        CLevelInfo@ g_Kept;
        void Choose() { GetGame().SetCurrentLevel(g_Kept); Record("chosen"); }
        void Read() { Record(g_Kept.GetLevelName().GetFileName()); }
        void ChooseNew() { GetGame().SetCurrentLevel(GetGame().GetStoryLine().GetLevelInfo(0)); }
    )"),
              "");
    m_Harness.SetStoryLevels({"Data/Levels/Homestead.ahslevel"});
    EXPECT_EQ(m_pRunner->Call("void Choose()"), "The level info was destroyed");
    EXPECT_EQ(Game().GetCurrentLevel(), nullptr);
    EXPECT_EQ(m_pRunner->Call("void Read()"), "The level info was destroyed");
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(m_pRunner->Call("void ChooseNew()"), "");
    ASSERT_NE(Game().GetCurrentLevel(), nullptr);
    EXPECT_EQ(Game().GetCurrentLevel()->GetLevelInfo(), Game().GetStoryLine()->GetLevelInfo(0));
    EXPECT_TRUE(m_Harness.Step());
}

// A level script's end handler that chooses the next level: the ending
// level finishes its report, and is in play until it is over, before it
// goes; the chosen level is the one left, and the handler that never
// unsubscribed goes quietly with the level it listened to.
TEST_F(GameScript, ALevelChosenInTheEndHandlerIsTheOneLeft)
{
    // Fields with their files: the scripts enter no other.
    const std::vector<TD::CTDLevelInfo*> Infos =
        m_Harness.SetStoryLevels({"Data/Levels/Homestead.ahslevel", "Data/Levels/Crossroads.ahslevel"});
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
    EXPECT_EQ(Records(), (Strings{"ended", "Homestead.ahslevel"}));
    EXPECT_FALSE(Ending.IsAlive());
    ASSERT_NE(Game().GetCurrentLevel(), nullptr);
    EXPECT_EQ(Game().GetCurrentLevel()->GetLevelInfo(), Infos[1]);
    ASSERT_TRUE(m_Harness.Step());
    ASSERT_NE(Game().GetCurrentLevel(), nullptr);
    EXPECT_TRUE(Game().GetCurrentLevel()->IsRunning());
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

// An end handler that chooses the next level and then loads the story line
// again (a file already loaded builds its new infos at once): the ending
// level, still reporting its end, names its step's new info, never one of
// the old story line, and a later handler reading it is never given freed
// memory. The level chosen, entered once the end is over, moves to its
// step's new info.
TEST_F(GameScript, TheEndingLevelsInfoOfAStoryLineLoadedAgainInItsEndHandlerIsNotReached)
{
    const char* const szStory = "Data/Levels/StoryLine.ahsprogression";
    Game().SetStoryLineFromFile(Base::CFileName(szStory));
    ASSERT_TRUE(m_Harness.StepUntil(
        [this] { return Game().GetStoryLine()->GetProgressionStepCount() >= 2 && !Game().IsLoading(); }, 120));
    Game().SetCurrentLevel(Game().GetStoryLine()->GetLevelInfo(0));
    ASSERT_TRUE(m_Harness.Step());
    ASSERT_NE(Game().GetCurrentLevel(), nullptr);
    ASSERT_EQ(Run("@g_First.m_Level = GetGame().GetLevel(); @g_Second.m_Level = GetGame().GetLevel();"
                  "GetGame().GetLevel().RegisterToEventLevelEnded(g_First.m_Handler);"
                  "GetGame().GetLevel().RegisterToEventLevelEnded(g_Second.m_Handler);",
                  std::string(R"(
        class Listener : IEventHandler
        {
            CEndLevelEventHandler@ m_Handler = CEndLevelEventHandler();
            CLevel@ m_Level;
            bool m_bChooses;
            Listener(bool _bChooses)
            {
                m_bChooses = _bChooses;
                m_Handler.SetCallback(this, EndLevelEvent(OnEnded));
            }
            void OnEnded(LevelEnding _Ending)
            {
                if (m_bChooses)
                {
                    GetGame().SetCurrentLevel(GetGame().GetStoryLine().GetLevelInfo(1));
                    GetGame().SetStoryLineFromFile(Name(")") +
                      szStory + R"("));
                }
                const CLevelInfo@ i = m_Level.GetLevelInfo();
                Record(i is null ? "none" : i.GetLevelName().GetFileName());
            }
        }
        Listener g_First(true);
        Listener g_Second(false);
    )"),
              "");
    TestSupport::CAssertionRecorder Reports;
    Game().EndCurrentLevel();
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(Records(), (Strings{"Homestead.ahslevel", "Homestead.ahslevel"}));
    ASSERT_NE(Game().GetCurrentLevel(), nullptr);
    EXPECT_EQ(Game().GetCurrentLevel()->GetLevelInfo(), Game().GetStoryLine()->GetLevelInfo(1));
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

// A handle to a destroyed achievement stays refused when new achievements
// are made after it, wherever they are placed: none of them is unlocked
// through it.
TEST_F(Unlocks, AStaleAchievementHandleNeverReachesANewAchievement)
{
    EXPECT_EQ(Run(R"(
        CAchievementManager@ m = GetGame().GetAchievementManager();
        CAchievement@ a = m.CreateAchievement("Old", "", "", CFileName());
        m.DestroyAchievement(a);
        for (uint i = 0; i < 16; ++i)
            m.CreateAchievement("New" + ConvertToString(i), "", "", CFileName());
        a.Unlock();
        Record("not reached");
    )"),
              "The achievement was destroyed");
    EXPECT_EQ(Records(), Strings{});
    Game::CAchievementManager* pManager = Game().GetAchievementManager();
    unsigned uNew = 0;
    for (uint32_t i = 0; i < pManager->GetAchievementCount(); ++i)
    {
        const Game::CAchievement* pAchievement = pManager->GetAchievementByIndex(i);
        if (pAchievement->GetName().substr(0, 3) != "New")
            continue;
        ++uNew;
        EXPECT_TRUE(pAchievement->IsLocked()) << pAchievement->GetName();
    }
    EXPECT_EQ(uNew, 16u);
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

// A handler that raises its own event again (the credits asked for from the
// credits' handler, a slot shown from its Hidden handler and hidden from its
// Showed one) nests one handler in another without end: the nesting stops
// at a bound, the innermost handler failing at its call, reported with its
// place, and the game goes on.
TEST_F(GameScript, HandlersThatRaiseTheirOwnEventAgainStopAtABoundedDepth)
{
    const char* szCommon = R"(
uint g_uCalls = 0;
class CAgain : IEventHandler
{
    CDeckSlot@ m_Slot;
    void OnCredits() { ++g_uCalls; GetGame().ShowCredits(); }
    void OnShowed(CWindow@ _Window) { ++g_uCalls; m_Slot.Hide(); }
    void OnHidden(CWindow@ _Window) { ++g_uCalls; m_Slot.Show(); }
}
CAgain g_Again;
CGameEventHandler@ g_Credits = CGameEventHandler();
CWindowEventHandler@ g_Showed = CWindowEventHandler();
CWindowEventHandler@ g_Hidden = CWindowEventHandler();
)";
    const struct
    {
        const char* m_szBody;
        const char* m_szPlace;
    } aCases[] = {
        {R"(
        g_Credits.SetCallback(g_Again, GameEvent(g_Again.OnCredits));
        GetGame().RegisterToEventCreditsAsked(g_Credits);
        GetGame().ShowCredits();
        GetGame().UnregisterFromEventCreditsAsked(g_Credits);
        RecordInt(g_uCalls);
    )",
         "Test(7) : void CAgain::OnCredits()"},
        {R"(
        @g_Again.m_Slot = CreateDeckSlot("HudDeckSlot", "Again");
        g_Showed.SetCallback(g_Again, WindowEvent(g_Again.OnShowed));
        g_Hidden.SetCallback(g_Again, WindowEvent(g_Again.OnHidden));
        g_Again.m_Slot.RegisterToEventShowed(g_Showed);
        g_Again.m_Slot.RegisterToEventHidden(g_Hidden);
        g_Again.m_Slot.Hide();
        g_Again.m_Slot.UnregisterFromEventShowed(g_Showed);
        g_Again.m_Slot.UnregisterFromEventHidden(g_Hidden);
        DestroyComponent(g_Again.m_Slot);
        RecordInt(g_uCalls);
    )",
         "Test(8) : void CAgain::OnShowed(CWindow@)"},
    };
    const char* szRefusal = "desc: Event handlers nested too deep";
    for (const auto& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szPlace);
        Records().clear();
        const size_t uReports = m_Harness.Log().Count(szRefusal);
        ASSERT_EQ(Run(Case.m_szBody, szCommon), "");
        ASSERT_EQ(Records().size(), 1u);
        EXPECT_GT(std::stoi(Records()[0]), 1);
        EXPECT_LE(std::stoi(Records()[0]), 100);
        EXPECT_EQ(m_Harness.Log().Count(szRefusal), uReports + 1);
        EXPECT_TRUE(m_Harness.Log().Contains(Case.m_szPlace));
        ASSERT_TRUE(m_Harness.Step());
    }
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

// Every script operation that takes a file name, handed one it cannot use:
// missing, of no known type, of another kind, or outside the data folder.
// The call is refused there and then, told with the file and the script's
// place; the object keeps what it had, and the frames after run on (a name
// queued for loading would otherwise end the game a frame later).
TEST_F(GameScript, FileNamesThatCannotBeServedAreRefusedWhereTheScriptGaveThem)
{
    struct SOperation
    {
        const char* m_szOperation;
        // Globals, with a CleanUp() that lets go of what SetUp made; SetUp,
        // TryIt ($ stands for the name) and Probe bodies.
        const char* m_szGlobals;
        const char* m_szSetUp;
        const char* m_szCall;
        const char* m_szProbe;
        // A name of the operation's own kind that is not there, and a file of
        // another kind that is.
        const char* m_szMissing;
        const char* m_szOtherKind;
        // What the refused call itself records.
        Strings m_CallRecords;
    };
    const SOperation Operations[] = {
        {"CSlot.SetTemplate", "CSlot g_Slot; void CleanUp() {}", "g_Slot.SetTemplate(Name(\"Data/Templates/Cannon.ahstowertemplate\"));",
         "g_Slot.SetTemplate($);", "RecordInt(g_Slot.IsEmtpy() ? 1 : 0);", "Data/Templates/Nowhere.ahstowertemplate",
         "Data/Templates/Grunt.ahsalientemplate", {}},
        {"CPlayerHand.SetDefaultCursor", "void CleanUp() {}", "", "GetGame().GetPlayer().GetPlayerHand().SetDefaultCursor($);", "",
         "Data/Skins/Nowhere.ahsskin", "Data/Anims/ArrowCursor/Idle.ahsanimation", {}},
        {"CPlayerHand.SetDefaultCursorAnim", "void CleanUp() {}", "", "GetGame().GetPlayer().GetPlayerHand().SetDefaultCursorAnim($);",
         "", "Data/Anims/ArrowCursor/Nowhere.ahsanimation", "Data/Skins/ArrowCursor.ahsskin", {}},
        {"CGame.SetStoryLineFromFile", "void CleanUp() {}", "", "GetGame().SetStoryLineFromFile($);",
         "RecordInt(GetGame().GetStoryLine().GetLevelInfoCount());", "Data/Levels/Nowhere.ahsprogression",
         "Data/Levels/Homestead.ahslevelinfo", {}},
        {"CGame.SetChallengeCategoriesFromFile", "void CleanUp() {}", "", "GetGame().SetChallengeCategoriesFromFile($);",
         "RecordInt(GetGame().GetChallengeCategories().GetLevelCatergoryInfoCount());",
         "Data/Levels/Nowhere.ahsprogression", "Data/Sounds/Game.ahssoundmixdata", {}},
        {"CGame.SetDLCCategoriesFromFile", "void CleanUp() {}", "", "GetGame().SetDLCCategoriesFromFile($);",
         "RecordInt(GetGame().GetDLCCategories().GetLevelCatergoryInfoCount());", "Data/Levels/Nowhere.ahsprogression",
         "Data/Sounds/Game.ahssoundmixdata", {}},
        {"CGame.LoadSoundMix", "void CleanUp() {}", "", "GetGame().LoadSoundMix($);", "", "Data/Sounds/Nowhere.ahssoundmixdata",
         "Data/Texts/Texts.ahslocalizedtexts", {}},
        {"CGame.LoadLocalizedTexts", "void CleanUp() {}", "", "GetGame().LoadLocalizedTexts($);",
         "RecordInt(GetGame().GetLocalizer().AreTextsAvailable() ? 1 : 0);", "Data/Texts/Nowhere.ahslocalizedtexts",
         "Data/Sounds/Game.ahssoundmixdata", {}},
        {"PlayMusic", "void CleanUp() {}", "", "PlayMusic($, true);", "", "Data/Sounds/Nowhere.ogg", "Data/Skins/ArrowCursor.ahsskin",
         {}},
        {"PlaySound", "void CleanUp() {}", "", "PlaySound($, true);", "", "Data/Sounds/Nowhere.wav", "Data/Skins/ArrowCursor.ahsskin",
         {}},
        {"CRtcPlayer.CreateRtcFromFile", "void CleanUp() {}", "",
         "RecordInt(GetGame().GetRtcPlayer().CreateRtcFromFile($) is null ? 1 : 0);", "", "Data/Scenes/Nowhere.ahsrtc",
         "Data/Scenes/Barn.ahsbarn", {"1"}},
        {"CAchievementManager.CreateAchievement", "void CleanUp() {}", "",
         "RecordInt(GetGame().GetAchievementManager().CreateAchievement(\"Refused\", \"A\", \"B\", $) is null ? 1 : 0);",
         "", "Data/Materials/Icons/Nowhere.ahsmaterial", "Data/Skins/ArrowCursor.ahsskin", {"0"}},
        {"CGuiManager.ChangeStyleFromFile", "class CHeard : IEventHandler { void OnStyle() { Record(\"style\"); } } "
                                            "CHeard g_Heard; CStyleLoadedEventHandler@ g_Style; void CleanUp() {}",
         "@g_Style = CStyleLoadedEventHandler(); g_Style.SetCallback(g_Heard, StyleLoadedEvent(g_Heard.OnStyle)); "
         "GetGuiManager().RegisterToEventStyleLoaded(g_Style);",
         "GetGuiManager().ChangeStyleFromFile($); GetGuiManager().UnregisterFromEventStyleLoaded(g_Style);",
         "RecordInt(GetGuiManager().IsStyleAvailable() ? 1 : 0);", "Data/GUI/Nowhere.ahszriss",
         "Data/GUI/Default.ahszrcci", {"style"}},
        {"CImage.SetImageName", "CImage@ g_Image; void CleanUp() { DestroyComponent(g_Image); }", "@g_Image = CreateImage(\"Image\", \"i\");",
         "g_Image.SetImageName($);", "", "Data/Materials/Icons/Nowhere.ahsmaterial", "Data/Skins/ArrowCursor.ahsskin",
         {}},
        {"SetImageName", "CButton@ g_Button; void CleanUp() { DestroyComponent(g_Button); }", "@g_Button = CreateButton(\"DefaultButton\", \"b\");",
         "g_Button.SetImageName($);", "", "Data/Materials/Icons/Nowhere.ahsmaterial", "Data/Skins/ArrowCursor.ahsskin",
         {}},
        {"CSkinDisplay.SetSkinName", "CSkinDisplay@ g_Display; void CleanUp() { DestroyComponent(g_Display); }",
         "@g_Display = CreateSkinDisplay(\"SkinDisplay\", \"d\");", "g_Display.SetSkinName($);", "",
         "Data/Skins/Nowhere.ahsskin", "Data/Anims/ArrowCursor/Idle.ahsanimation", {}},
        {"CSkinDisplay.SetAnimationName", "CSkinDisplay@ g_Display; void CleanUp() { DestroyComponent(g_Display); }",
         "@g_Display = CreateSkinDisplay(\"SkinDisplay\", \"d\"); "
         "g_Display.SetSkinName(Name(\"Data/Skins/ArrowCursor.ahsskin\"));",
         "g_Display.SetAnimationName($);", "", "Data/Anims/ArrowCursor/Nowhere.ahsanimation",
         "Data/Skins/ArrowCursor.ahsskin", {}},
    };
    const GUI::CCursor* pCursor = Game().GetGuiManager()->GetCursor();
    ASSERT_NE(pCursor, nullptr);
    // What the script cannot read back: the hand's cursor and the tracks.
    auto NativeState = [&]() {
        const Engine::CSkin* pSkin = pCursor->GetSkin();
        const Engine::CAnimation* pAnimation = pSkin != nullptr ? pSkin->GetAnimation().Get() : nullptr;
        return (pSkin != nullptr ? std::string(pSkin->GetSkinData()->GetName()) : std::string("no skin")) + " " +
               (pAnimation != nullptr ? std::string(pAnimation->GetName()) : std::string("no animation")) + " " +
               std::to_string(Game().GetSoundPlayer()->GetTrackCount());
    };
    for (const SOperation& Operation : Operations)
    {
        for (const char* szName : {Operation.m_szMissing, "Data/Sounds/Game.unknowntype", Operation.m_szOtherKind,
                                   "../Outside.ahsskin"})
        {
            SCOPED_TRACE(std::string(Operation.m_szOperation) + " " + szName);
            std::string strCall = Operation.m_szCall;
            strCall.replace(strCall.find('$'), 1, std::string("Name(\"") + szName + "\")");
            const std::string strGlobals = std::string(Operation.m_szGlobals) + "\nvoid SetUp() { " +
                                           Operation.m_szSetUp + " }\nvoid TryIt() {\n" + strCall +
                                           "\n}\nvoid Probe() { " + Operation.m_szProbe + " }\n";
            Records().clear();
            ASSERT_EQ(Run("SetUp(); Probe();", strGlobals), "");
            const Strings Before = Records();
            const std::string strNativeBefore = NativeState();
            const size_t uRefusals = m_Harness.Log().Count(std::string(Operation.m_szOperation) + " refused ");
            Records().clear();
            EXPECT_EQ(m_pRunner->Call("void TryIt()"), "");
            EXPECT_EQ(Records(), Operation.m_CallRecords);
            Records().clear();
            EXPECT_EQ(m_pRunner->Call("void Probe()"), "");
            EXPECT_EQ(Records(), Before);
            EXPECT_EQ(NativeState(), strNativeBefore);
            // One line names the operation, the file and the script's place.
            ASSERT_EQ(m_Harness.Log().Count(std::string(Operation.m_szOperation) + " refused "), uRefusals + 1);
            const std::string& strLine = m_Harness.Log().m_Lines.back();
            EXPECT_NE(strLine.find(Base::CFileName(szName).GetFullFileName()), std::string::npos) << strLine;
            EXPECT_NE(strLine.find("called from Test, line "), std::string::npos) << strLine;
            EXPECT_EQ(m_pRunner->Call("void CleanUp()"), "");
            for (int iFrame = 0; iFrame < 3; ++iFrame)
                ASSERT_TRUE(m_Harness.Step());
        }
    }
}

// A style asked for by no name at all keeps the style in place and tells it,
// as every refused name does: a script waiting for StyleLoaded goes on.
TEST_F(GameScript, AStyleAskedForByNoNameIsRefusedAndTheStyleInPlaceTold)
{
    const std::string strGlobals =
        "class CHeard : IEventHandler { void OnStyle() { Record(\"style\"); } } CHeard g_Heard; "
        "CStyleLoadedEventHandler@ g_Style;\n"
        "void TryIt() { @g_Style = CStyleLoadedEventHandler(); "
        "g_Style.SetCallback(g_Heard, StyleLoadedEvent(g_Heard.OnStyle)); "
        "GetGuiManager().RegisterToEventStyleLoaded(g_Style); CFileName f; GetGuiManager().ChangeStyleFromFile(f); "
        "GetGuiManager().UnregisterFromEventStyleLoaded(g_Style); RecordInt(GetGuiManager().IsStyleAvailable() ? 1 : 0); }\n";
    const size_t uRefusals = m_Harness.Log().Count("CGuiManager.ChangeStyleFromFile refused ");
    Records().clear();
    ASSERT_EQ(Run("TryIt();", strGlobals), "");
    EXPECT_EQ(Records(), (Strings{"style", "1"}));
    EXPECT_EQ(m_Harness.Log().Count("CGuiManager.ChangeStyleFromFile refused "), uRefusals + 1);
}

// Numbers and names that are no numbers or names the tables know: a NaN
// handed as a time or a volume, a language outside the enumeration, an
// identifier no text names. Each is refused with the script's place instead
// of a count that never ends (the waiter never told), a NaN volume, or a
// fatal stop; what the object held stays.
TEST_F(GameScript, ValuesOutsideWhatAnOperationTakesAreRefusedAndNothingWaitsForGood)
{
    struct SCase
    {
        const char* m_szRefusal;
        // Globals, with Call() and After(), which runs a few frames later.
        const char* m_szGlobals;
        Strings m_Expected;
    };
    const char* szCommon = R"(
float NaN() { return Sqrt(-1.0f); }
class CHeard : IEventHandler
{
    void OnFaded() { Record("faded"); }
    void OnReady(CDeckSlot@ _Slot) { Record("ready"); }
}
CHeard g_Heard;
)";
    const SCase Cases[] = {
        {"CSoundMixer.SetGeneralVolume", R"(
void Call() { CSoundMixer@ m = GetGame().GetSoundPlayer().GetSoundMixer(); m.SetGeneralVolume(Music, 0.5f);
              m.SetGeneralVolume(Music, NaN()); }
void After() { Record(ConvertToString(GetGame().GetSoundPlayer().GetSoundMixer().GetGeneralVolume(Music))); }
)",
         {"0.5"}},
        // Ended at once, as a fade of 0 is: refusing it would leave the
        // handler untold.
        {nullptr, R"(
CFadeEventHandler@ g_Faded;
void Call() { @g_Faded = CFadeEventHandler(); g_Faded.SetCallback(g_Heard, FadeEvent(g_Heard.OnFaded));
              GetGuiManager().FadeOut(NaN(), g_Faded); }
void After() {}
)",
         {"faded"}},
        {"CDeckSlot.SetReuseTime", R"(
CForm@ g_Form; CDeckSlot@ g_Slot; CReuseTimeOverEventHandler@ g_Ready;
void Call()
{
    CGuiModule@ m = GetGuiManager().CreateModule("Numbers");
    @g_Form = CreateForm("Form", "Numbers"); m.AddForm(g_Form); g_Form.Show();
    @g_Slot = CreateDeckSlot("HudDeckSlot", "Deck0"); g_Form.AddChildOnEnd(g_Slot);
    @g_Ready = CReuseTimeOverEventHandler(); g_Ready.SetCallback(g_Heard, ReuseTimeOverEvent(g_Heard.OnReady));
    g_Slot.RegisterToEventReuseTimeOver(g_Ready);
    g_Slot.SetReuseTime(0.05f); g_Slot.SetReuseTime(NaN()); g_Slot.Reuse();
}
void After()
{
    g_Slot.UnregisterFromEventReuseTimeOver(g_Ready);
    DestroyComponent(g_Form);
    GetGuiManager().DestroyModule(GetGuiManager().GetModule("Numbers"));
}
)",
         {"ready"}},
        {"CLinkedForm.SetNext", R"(
void Call() { CLinkedForm@ a = CreateLinkedForm("LinkedForm", "a"); a.SetNext(a, NaN()); DestroyComponent(a); }
void After() {}
)",
         {}},
        {"Ceil", "void Call() { RecordInt(Ceil(NaN())); } void After() {}", {"0"}},
        {"Floor", "void Call() { RecordInt(Floor(NaN())); } void After() {}", {"0"}},
        {"CLocalizer.SetLanguage", R"(
void Call() { GetGame().GetLocalizer().SetLanguage(Language(99)); }
void After() { Record(GetGame().GetLocalizer().LocalizeText("MUSIC_THEME")); }
)",
         {"Data/Sounds/Theme.ogg"}},
        {"CLocalizer.LocalizeResource", R"(
void Call() { Record("[" + GetGame().GetLocalizer().LocalizeResource("NO_SUCH_FILE").GetFullFileName() + "]"); }
void After() {}
)",
         {"[]"}},
    };
    for (const SCase& Case : Cases)
    {
        const std::string strRefusal = std::string(Case.m_szRefusal != nullptr ? Case.m_szRefusal : "FadeOut") + " refused ";
        SCOPED_TRACE(strRefusal);
        const size_t uRefusals = m_Harness.Log().Count(strRefusal);
        Records().clear();
        ASSERT_EQ(Run("Call();", std::string(szCommon) + Case.m_szGlobals), "");
        for (int iFrame = 0; iFrame < 10; ++iFrame)
            ASSERT_TRUE(m_Harness.Step());
        EXPECT_EQ(m_pRunner->Call("void After()"), "");
        EXPECT_EQ(Records(), Case.m_Expected);
        // What After let go of goes at the GUI's next update.
        ASSERT_TRUE(m_Harness.Step());
        ASSERT_EQ(m_Harness.Log().Count(strRefusal), uRefusals + (Case.m_szRefusal != nullptr ? 1 : 0));
        for (const std::string& strLine : m_Harness.Log().m_Lines)
        {
            if (strLine.find(strRefusal) != std::string::npos)
            {
                EXPECT_NE(strLine.find("called from Test, line "), std::string::npos) << strLine;
            }
        }
    }
}

// The hand refuses to take the build tool without a template (from a slot
// whose template was refused, or never set) or with one still loading,
// rather than ending the game when the tool is taken.
TEST_F(GameScript, TheBuildToolIsNotTakenWithoutATemplate)
{
    ASSERT_FALSE(Engine::GetResourceManager().GetLoadedResource("Data\\Templates\\Mortar.ahstowertemplate").IsValidHandle());
    ASSERT_TRUE(Engine::GetResourceManager().IsDeferredLoading());
    EXPECT_EQ(Run(R"(
        CPlayerHand@ h = GetGame().GetPlayer().GetPlayerHand();
        CDeckElementTemplate t;
        h.ToggleBuildTower(t);
        RecordInt(h.IsUsingTool() ? 1 : 0);
        CSlot s;
        s.SetTemplate(Name("Data/Templates/Nowhere.ahstowertemplate"));
        h.ToggleBuildTower(s.GetTemplate());
        RecordInt(h.IsUsingTool() ? 1 : 0);
        s.SetTemplate(Name("Data/Templates/Mortar.ahstowertemplate"));
        h.ToggleBuildTower(s.GetTemplate());
        RecordInt(h.IsUsingTool() ? 1 : 0);
    )"),
              "");
    EXPECT_EQ(Records(), (Strings{"0", "0", "0"}));
    EXPECT_EQ(m_Harness.Log().Count("CPlayerHand.ToggleBuildTower refused the template: it is empty"), 2u);
    EXPECT_EQ(m_Harness.Log().Count("CPlayerHand.ToggleBuildTower refused Data\\Templates\\Mortar.ahstowertemplate: "
                                    "the template is still loading"),
              1u);
    ASSERT_TRUE(m_Harness.Step());
}

// The sound mix is loaded at once, and the manager's loading mode is as it
// was afterwards, in either mode, also when the file is refused.
TEST_F(GameScript, LoadSoundMixLeavesTheLoadingModeAsItFoundIt)
{
    Engine::CResourceManager& Resources = Engine::GetResourceManager();
    for (const bool bDeferred : {true, false})
    {
        SCOPED_TRACE(bDeferred ? "deferred" : "at once");
        Resources.SetDeferredLoading(bDeferred);
        EXPECT_EQ(Run("GetGame().LoadSoundMix(Name(\"Data/Sounds/Game.ahssoundmixdata\"));"), "");
        EXPECT_EQ(Resources.IsDeferredLoading(), bDeferred);
        EXPECT_EQ(Run("GetGame().LoadSoundMix(Name(\"Data/Sounds/Missing.ahssoundmixdata\"));"), "");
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
