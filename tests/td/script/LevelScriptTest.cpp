// A running level as its script sees it: what the level answers, the view
// and start requests, and a level script of the test's own driving a level
// from its previews to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "td/actors/tools/CowBell.h"
#include "td/level/DebugModule.h"
#include "td/level/Level.h"
#include "td/level/Map.h"
#include "td/level/Player.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestSupport.h"
#include "tests/td/level/LevelFixture.h"
#include "tests/td/script/ScriptRunner.h"

namespace
{
using Strings = ScriptTest::CScriptRunner::Strings;

// Fixture for tests that ask a running level through short script bodies. A test starts a level,
// hands a body to Run, expects an empty answer and then compares the strings the body recorded.
class LevelAPI : public LevelTest::LevelFixture
{
protected:
    using LevelFixture::LevelFixture;

    void SetUp() override
    {
        LevelFixture::SetUp();
        // The runner is built on the game's own compiler, so the base SetUp has to come first. If
        // the runner is not ready, the fatal assertion below keeps the test body from running.
        m_pRunner = std::make_unique<ScriptTest::CScriptRunner>(Game().GetScriptCompiler());
        ASSERT_TRUE(m_pRunner->IsReady());
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the runner goes while the game whose compiler it was given still
        // stands.
        m_pRunner.reset();
        LevelFixture::TearDown();
    }
    std::string Run(const std::string& _strBody, const std::string& _strDeclarations = std::string())
    {
        return m_pRunner->Run(_strBody, _strDeclarations);
    }
    Strings& Records() { return m_pRunner->m_Records; }

    std::unique_ptr<ScriptTest::CScriptRunner> m_pRunner;
};

// The barn is worth a visit only when the level offers more elements than
// the deck holds.
TEST_F(LevelAPI, TheBarnIsAvailableWhenTheOfferExceedsTheDeck)
{
    // With a deck of 4, an offer of 4 leaves the barn closed and 5 opens it. In the third case
    // GetBarn answers null, and the script asks that first.
    const struct
    {
        uint32_t m_uElements;
        bool m_bBarn;
        const char* m_szExpected;
    } aCases[] = {
        {4, true, "barn closed"},
        {5, true, "barn open"},
        {5, false, "no barn"},
    };
    for (const auto& Case : aCases)
    {
        SCOPED_TRACE(Case.m_uElements);
        Records().clear();
        LevelTest::SLevelSpec Spec;
        Spec.m_uDeckSize = 4;
        Spec.m_uElementCount = Case.m_uElements;
        Spec.m_bBarn = Case.m_bBarn;
        ASSERT_NE(StartLevel(Spec), nullptr);
        EXPECT_EQ(Run(R"(
            CLevel@ l = GetGame().GetLevel();
            Record(l.GetBarn() is null ? "no barn" : (l.IsBarnAvailable() ? "barn open" : "barn closed"));
        )"),
                  "");
        EXPECT_EQ(Records(), Strings{Case.m_szExpected});
        // The next case starts a level of its own, so this one has to go first.
        Game().DestroyCurrentLevel();
    }
}

TEST_F(LevelAPI, TheLevelLengthAddsTheLastEntryOfEveryWave)
{
    LevelTest::SLevelSpec Spec;
    // The last entries are 30 and 45, and the empty wave adds nothing: 75 in all. The script
    // multiplies by ten to keep one decimal in an integer, hence 750.
    Spec.m_Waves = {{0.0f, 12.0f, 30.0f}, {}, {45.0f}};
    ASSERT_NE(StartLevel(Spec), nullptr);
    EXPECT_EQ(Run("RecordInt(int64(GetGame().GetLevel().GetLevelLength() * 10));"), "");
    EXPECT_EQ(Records(), Strings{"750"});
}

// A second Start would reset the level's clock and enter the start state
// again.
TEST_F(LevelAPI, StartTwiceStartsOnce)
{
    ASSERT_NE(StartLevel(LevelTest::SLevelSpec()), nullptr);
    EXPECT_EQ(Run("GetGame().GetLevel().Start();"), "");
    ASSERT_TRUE(StepUntil([&] { return Level()->GetLaunchedAssaultCount() == 1; }, 600));
    // These steps move the clock on from the launch, so that a reset to zero by the second Start
    // would show. No step runs between the two readings, which is why the times can be compared
    // exactly.
    Steps(10);
    const float fTime = Level()->GetLevelTime();
    const Base::CState* pState = Level()->GetCurrentState();
    ASSERT_GT(fTime, 0.0f);
    EXPECT_EQ(Run("GetGame().GetLevel().Start();"), "");
    EXPECT_EQ(Level()->GetLevelTime(), fTime);
    EXPECT_EQ(Level()->GetCurrentState(), pState);
    EXPECT_EQ(Level()->GetLaunchedAssaultCount(), 1u);
}

// Nothing in play asks for the debug forms: a script does.
TEST_F(LevelAPI, DebugFormsComeAndGoAtTheScriptsCall)
{
    ASSERT_NE(StartLevel(LevelTest::SLevelSpec()), nullptr);
    Level()->Start();
    ASSERT_TRUE(StepUntil([&] {
        std::vector<TD::CCreep*> Creeps;
        Level()->GetMap()->GetCreeps(&Creeps);
        return Creeps.size() == 1;
    }));
    TD::CDebugModule* pModule = Game().GetDebugModule();
    ASSERT_NE(pModule, nullptr);
    EXPECT_EQ(pModule->GetFormCount(), 0u);
    EXPECT_EQ(Run("GetGame().ShowDebug();"), "");
    EXPECT_EQ(pModule->GetFormCount(), 1u);
    EXPECT_TRUE(pModule->IsActive());
    EXPECT_EQ(Run("GetGame().HideDebug();"), "");
    EXPECT_EQ(pModule->GetFormCount(), 0u);
    EXPECT_FALSE(pModule->IsActive());
}

// ---- A level script of the test's own ----

constexpr const char* DrivingScript = R"(
class Driver : IEventHandler
{
    CPreviewEventHandler@ m_PreviewsStarted = CPreviewEventHandler();
    CPreviewEventHandler@ m_PreviewsStopped = CPreviewEventHandler();
    CPlayerToolEventHandler@ m_Unlocked = CPlayerToolEventHandler();
    CEndLevelEventHandler@ m_Ended = CEndLevelEventHandler();

    void Begin()
    {
        CLevel@ l = GetGame().GetLevel();
        m_PreviewsStarted.SetCallback(this, PreviewEvent(OnPreviewsStarted));
        m_PreviewsStopped.SetCallback(this, PreviewEvent(OnPreviewsStopped));
        m_Unlocked.SetCallback(this, PlayerToolEvent(OnUnlocked));
        m_Ended.SetCallback(this, EndLevelEvent(OnEnded));
        l.RegisterToEventPreviewsStarted(m_PreviewsStarted);
        l.RegisterToEventPreviewsStopped(m_PreviewsStopped);
        l.RegisterToEventToolUnlocked(m_Unlocked);
        l.RegisterToEventLevelEnded(m_Ended);
        l.StartPreviews();
    }
    void OnPreviewsStarted()
    {
        Record("previews started");
        GetGame().GetLevel().StopPreviews();
    }
    void OnPreviewsStopped()
    {
        Record("previews stopped");
        CLevel@ l = GetGame().GetLevel();
        l.Start();
        l.UnlockCowBell();
        CFileName music;
        music.Set("Data/Sounds/Theme.ogg");
        l.ChangeMusic(music);
    }
    void OnUnlocked(CPlayerTool@ _pTool) { Record(_pTool.IsLocked() ? "tool still locked" : "tool unlocked"); }
    void OnEnded(LevelEnding _Ending) { Record(_Ending == Win ? "won" : "ended otherwise"); }
}
// Barney idles: the test is about the level.
class BarneyIdle
{
    void Init(CBarney@ _Barney) {}
    void Enter() {}
    void Update(float _fDeltaTime) {}
    void Exit() {}
    void Release() {}
}
Driver g_Driver;
void main()
{
    GetGame().GetLevel().GetBarney().SetDefaultStateName("BarneyIdle");
    g_Driver.Begin();
}
)";

// The bundled data with the level script added; the copy's new files are
// not in the master file, so the game runs on it unchecked.
struct SScriptedData
{
    // m_Temp is declared before m_strFolder and so is built first; the initialiser of m_strFolder
    // depends on that order.
    SScriptedData() : m_strFolder(m_Temp.Join("Data"))
    {
        std::filesystem::copy(TestSupport::CGameHarness::GetBundledDataFolder(), m_strFolder,
                              std::filesystem::copy_options::recursive);
        // An output stream does not create missing folders, so the folder must exist before the
        // two files are written. Both streams are temporaries, closed at the end of their
        // statements.
        std::filesystem::create_directories(m_strFolder + "/LevelScript");
        std::ofstream(m_strFolder + "/LevelScript/Driver.zrass", std::ios::binary) << DrivingScript;
        std::ofstream(m_strFolder + "/LevelScript/Driver.bhsproj", std::ios::binary)
            << "ROOT\n{\n Name Driver\n Files\n {\n  F Data/LevelScript/Driver.zrass\n }\n}\n";
    }

    TestSupport::CTempDir m_Temp;
    std::string m_strFolder;
};

// The data is the first base, so the copied folder is complete before LevelAPI receives its path,
// and it is removed only after the level fixture is gone. Swapping the bases would hand over a
// string not yet built.
class LevelScript : private SScriptedData, public LevelAPI
{
protected:
    LevelScript() : LevelAPI(m_strFolder, "-unsafe") {}
};

// The script's events form a chain: main starts the previews, their start event stops them, and
// the stop event starts the level, unlocks the bell and changes the music. The test only steps the
// game, kills the creep and reads the records.
TEST_F(LevelScript, DrivesTheLevelFromItsPreviewsToItsEnd)
{
    auto Data = MakeLevelData(LevelTest::SLevelSpec());
    // The project is named by its path under Data, which here is the copied folder with the script
    // added.
    Data->m_ScriptProjectFileName = Base::CFileName("Data/LevelScript/Driver.bhsproj");
    ASSERT_NE(StartLevel(Data), nullptr);
    ASSERT_TRUE(StepUntil([&] { return std::count(Records().begin(), Records().end(), "tool unlocked") == 1; }, 600))
        << testing::PrintToString(Records());
    TD::CTYXPlayer* pPlayer = Game().GetPlayer();
    EXPECT_FALSE(pPlayer->GetCowBellTool()->IsLocked());
    EXPECT_NE(Level()->GetMusicTrack(), nullptr);

    // The creep must be on the map before it is killed, or KillAllCreeps would find nothing and
    // the level would not end by it.
    ASSERT_TRUE(StepUntil([&] {
        std::vector<TD::CCreep*> Creeps;
        Level()->GetMap()->GetCreeps(&Creeps);
        return Creeps.size() == 1;
    }));
    KillAllCreeps();
    // Any record after the unlock ends the wait, also a wrong ending; the full list below then
    // tells which one came and that nothing was recorded twice.
    ASSERT_TRUE(StepUntil([&] { return Records().back() != "tool unlocked"; }));
    EXPECT_EQ(Records(), (Strings{"previews started", "previews stopped", "tool unlocked", "won"}));
}
} // namespace
