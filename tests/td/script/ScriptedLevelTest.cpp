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

#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/2DCollisionData.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/sound/SoundTrack.h"
#include "td/actors/ScriptedState.h"
#include "td/actors/objects/Barney.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/deck/Bomb.h"
#include "td/actors/deck/DeckObject.h"
#include "td/app/DebugModule.h"
#include "td/field/Map.h"
#include "td/level/Level.h"
#include "td/level/ScenePreview.h"
#include "td/player/Player.h"
#include "td/player/tools/CowBell.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestSupport.h"
#include "tests/td/level/FieldActorsFixture.h"
#include "tests/td/level/LevelFixture.h"
#include "tests/td/script/ScriptRunner.h"

namespace
{
using Strings = ScriptTest::CScriptRunner::Strings;

class LevelAPI : public LevelTest::LevelFixture
{
protected:
    using LevelFixture::LevelFixture;

    void SetUp() override
    {
        LevelFixture::SetUp();
        m_pRunner = std::make_unique<ScriptTest::CScriptRunner>(Game().GetScriptCompiler());
        ASSERT_TRUE(m_pRunner->IsReady());
    }
    void TearDown() override
    {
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
        Game().DestroyCurrentLevel();
    }
}

TEST_F(LevelAPI, TheLevelLengthAddsTheLastEntryOfEveryWave)
{
    LevelTest::SLevelSpec Spec;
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
    Steps(10);
    const float fTime = Level()->GetLevelTime();
    const Base::CState* pState = Level()->GetCurrentState();
    ASSERT_GT(fTime, 0.0f);
    EXPECT_EQ(Run("GetGame().GetLevel().Start();"), "");
    EXPECT_EQ(Level()->GetLevelTime(), fTime);
    EXPECT_EQ(Level()->GetCurrentState(), pState);
    EXPECT_EQ(Level()->GetLaunchedAssaultCount(), 1u);
}

// The barn with six elements (the last a generator) and the ship with one
// alien that has a shape, each standing on a dummy.
TEST_F(LevelAPI, TheBarnAndTheShipAnswerTheScript)
{
    auto Square = Engine::GetResourceManager().GetNamedResource<Engine::C2DCollisionData>("Data/LevelTest/Grunt.ahs2d");
    Square->AddRect(Maths::CRectangle(CFloat2(-10.0f, -10.0f), CFloat2(10.0f, 10.0f)));
    Square->SetLoaded();
    m_CreepTemplate->SetCollisionData(Square);
    LevelTest::SLevelSpec Spec;
    Spec.m_uDeckSize = 1;
    Spec.m_uElementCount = 6;
    Spec.m_bBarn = true;
    Spec.m_bShip = true;
    for (int i = 0; i < 6; ++i)
        Spec.m_BarnDummies.emplace_back(20.0f + 30.0f * float(i), 50.0f);
    Spec.m_ShipDummies = {CFloat2(100.0f, 60.0f)};
    ASSERT_NE(StartLevel(Spec), nullptr);
    const CFloat2 Alien = Spec.m_ShipDummies[0] + LevelTest::StageOffset;
    EXPECT_EQ(Run(R"(
        CBarn@ b = GetGame().GetLevel().GetBarn();
        CDeck@ d = GetGame().GetPlayer().GetDeck();
        RecordInt(b.GetElementCount());
        RecordInt(b.GetDeckElementIndexForTemplate(GetGame().GetPlayer().GetSlot(5).GetTemplate()));
        CDeckElementTemplate none;
        RecordInt(b.GetDeckElementIndexForTemplate(none));
        Record(b.GetDeckElementForIndex(5) is null ? "null" : "element");
        Record(b.GetDeckElementForIndex(6) is null ? "null" : "element");
        b.SelectDeckElement(5);
        Record(d.HasGenerator() ? "generator" : "none");
        d.AddSlot(GetGame().GetPlayer().GetSlot(5));
        Record(d.HasGenerator() ? "generator" : "none");
        b.UnselectDeckElement(5);
        d.Clear();
        Record(d.HasGenerator() ? "generator" : "none");
        CShip@ s = GetGame().GetLevel().GetShip();
        CFloat2 p;
        p.x = )" + std::to_string(Alien.x) + "; p.y = " + std::to_string(Alien.y) + R"(;
        Record(s.GetAlienForPosition(p) is null ? "no alien" : "alien");
        p.x = -500;
        Record(s.GetAlienForPosition(p) is null ? "no alien" : "alien");
    )"),
              "");
    EXPECT_EQ(Records(), (Strings{"6", "5", "-1", "element", "null", "none", "generator", "none", "alien", "no alien"}));
    EXPECT_EQ(Run("GetGame().GetLevel().GetBarn().SelectDeckElement(6);"), "Index out of range");
    EXPECT_EQ(Run("GetGame().GetLevel().GetBarn().UnselectDeckElement(-1);"), "Index out of range");
}

// The barn and the ship go when the previews end, the level when the game
// leaves it: handles a script kept are refused, never followed.
TEST_F(LevelAPI, HandlesKeptPastTheirObjectAreRefused)
{
    LevelTest::SLevelSpec Spec;
    Spec.m_uDeckSize = 1;
    Spec.m_uElementCount = 2;
    Spec.m_bBarn = true;
    ASSERT_NE(StartLevel(Spec), nullptr);
    EXPECT_EQ(Run(R"(
        @g_Barn = GetGame().GetLevel().GetBarn();
        @g_Level = GetGame().GetLevel();
        @g_Watch.m_Handler = CPositionChangedEventHandler();
        g_Watch.m_Handler.SetCallback(g_Watch, PositionChangedEvent(g_Watch.OnMoved));
        g_Barn.RegisterToEventPositionChanged(g_Watch.m_Handler);
    )",
                  R"(
        class Watch : IEventHandler
        {
            CPositionChangedEventHandler@ m_Handler;
            void OnMoved(const CFloat2&in _Position) { RecordInt(int64(_Position.x)); }
        }
        Watch g_Watch;
        CBarn@ g_Barn;
        CLevel@ g_Level;
        void UseBarn() { RecordInt(g_Barn.GetElementCount()); }
        void UseLevel() { Record(g_Level.IsActive() ? "active" : "inactive"); }
    )"),
              "");
    Level()->GetBarn()->SetPosition(CFloat2(42.0f, 0.0f));
    EXPECT_EQ(m_pRunner->Call("void UseBarn()"), "");
    EXPECT_EQ(Records(), (Strings{"42", "2"}));

    Level()->EndPreviews();
    EXPECT_EQ(m_pRunner->Call("void UseBarn()"), "The actor was destroyed");
    EXPECT_EQ(m_pRunner->Call("void UseLevel()"), "");
    Game().DestroyCurrentLevel();
    EXPECT_EQ(m_pRunner->Call("void UseLevel()"), "The actor was destroyed");
    EXPECT_EQ(Records(), (Strings{"42", "2", "active"}));
}

// A music the level cannot play is refused where the script asked for it:
// the music playing goes on, and the frames after run on.
TEST_F(LevelAPI, ChangeMusicRefusesWhatItCannotPlayAndTheMusicGoesOn)
{
    ASSERT_NE(StartLevel(LevelTest::SLevelSpec()), nullptr);
    ASSERT_EQ(Run("GetGame().GetLevel().ChangeMusic(Name(\"Data/Sounds/Theme.ogg\"));"), "");
    auto Stopping = [this]() {
        unsigned uStopping = 0;
        Engine::CSoundPlayer* pPlayer = Game().GetSoundPlayer();
        for (uint32_t i = 0; i < pPlayer->GetTrackCount(); ++i)
            uStopping += pPlayer->GetTrack(i)->IsStopped() ? 1 : 0;
        return uStopping;
    };
    const unsigned uStoppingBefore = Stopping();
    for (const char* szName : {"Data/Sounds/Nowhere.ogg", "Data/Sounds/Theme.unknowntype", "Data/Skins/ArrowCursor.ahsskin"})
    {
        SCOPED_TRACE(szName);
        const size_t uRefusals = m_Harness.Log().Count("CLevel.ChangeMusic refused ");
        EXPECT_EQ(Run(std::string("GetGame().GetLevel().ChangeMusic(Name(\"") + szName + "\"));"), "");
        EXPECT_EQ(m_Harness.Log().Count("CLevel.ChangeMusic refused "), uRefusals + 1);
        EXPECT_EQ(Stopping(), uStoppingBefore);
        for (int iFrame = 0; iFrame < 3; ++iFrame)
            ASSERT_TRUE(m_Harness.Step());
    }
}

// Nothing in play asks for the debug forms: a script does.
TEST_F(LevelAPI, DebugFormsComeAndGoAtTheScriptsCall)
{
    ASSERT_NE(StartLevel(LevelTest::SLevelSpec()), nullptr);
    Level()->Start();
    ASSERT_TRUE(StepUntil([&] {
        std::vector<TD::CCreep*> Creeps = Level()->GetMap()->All<TD::CCreep>().ToVector();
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

// ---- Actors put on the field ----

// A deck object of no class the script knows beyond CDeckObject.
class CPlainDeckObject : public TD::CDeckObject
{
    BASE_DECLARE_TYPE(CPlainDeckObject, TD::CDeckObject)
public:
    using TD::CDeckObject::CDeckObject;
};

class FieldScript : public LevelTest::FieldActorsFixture
{
protected:
    void SetUp() override
    {
        FieldActorsFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_pRunner = std::make_unique<ScriptTest::CScriptRunner>(Game().GetScriptCompiler());
        ASSERT_TRUE(m_pRunner->IsReady());
        PlayQuietLevel();
    }
    void TearDown() override
    {
        m_pRunner.reset();
        FieldActorsFixture::TearDown();
    }

    std::unique_ptr<ScriptTest::CScriptRunner> m_pRunner;
};

// The explicit cast narrows to the class the object has, null otherwise.
TEST_F(FieldScript, ADeckObjectCastsToABombOnlyWhenItIsOne)
{
    Game().GetActorManager()->RegisterFactoryOf<CPlainDeckObject, TD::CDeckObjectTemplate, TD::CTDActorFromDeckTemplate>(
        "Plain");
    const char* szWatch = R"(
        class Watch : IEventHandler
        {
            CDeckObjectEventHandler@ m_Handler = CDeckObjectEventHandler();
            void OnCreated(CDeckObject@ _Object)
            {
                CBomb@ b = cast<CBomb>(_Object);
                Record(b is null ? "not a bomb" : "bomb");
                if (b !is null)
                {
                    CDeckObject@ back = b;
                    Record(back is _Object ? "same object" : "another object");
                }
            }
        }
        Watch g_Watch;
    )";
    EXPECT_EQ(m_pRunner->Run(R"(
        g_Watch.m_Handler.SetCallback(g_Watch, DeckObjectEvent(g_Watch.OnCreated));
        GetGame().GetLevel().GetMap().RegisterToEventDeckObjectCreated(g_Watch.m_Handler);
    )",
                             szWatch),
              "");
    Engine::CResourceManager& Resources = Engine::GetResourceManager();
    for (const char* szClass : {"Plain", "Bomb"})
    {
        auto Template = Resources.GetNamedResource<TD::CDeckObjectTemplate>(std::string("Data/FieldTest/") + szClass);
        Template->SetClassName(szClass);
        Template->SetLoaded();
        ASSERT_NE(Place<TD::CDeckObject>(Template, LevelTest::TileCenter(3, 2)), nullptr) << szClass;
    }
    EXPECT_EQ(m_pRunner->m_Records, (Strings{"not a bomb", "bomb", "same object"}));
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
        music.Set("Data/Sounds/Field.ogg");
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

// Barney's states of a script of the test's own, which change and pop his
// states from inside their "Enter" and "Exit". Each class but Idle writes
// down its calls ("Update" only the first time).
constexpr const char* StatesScript = R"(
CBarney@ g_Barney;
class Idle
{
    void Init(CBarney@ _Barney) { @g_Barney = _Barney; }
    void Enter() {}
    void Update(float _fDeltaTime) {}
    void Exit() {}
    void Release() {}
}
// Opening moves on at once.
class Opening
{
    void Init(CBarney@ _Barney) { Record("Opening.Init"); }
    void Enter() { Record("Opening.Enter"); g_Barney.ChangeState("Working"); }
    void Update(float _fDeltaTime) { Record("Opening.Update"); }
    void Exit() { Record("Opening.Exit"); }
    void Release() { Record("Opening.Release"); }
}
class Working
{
    bool m_bUpdated = false;
    void Init(CBarney@ _Barney) { Record("Working.Init"); }
    void Enter() { Record("Working.Enter"); }
    void Update(float _fDeltaTime)
    {
        if (!m_bUpdated)
            Record("Working.Update");
        m_bUpdated = true;
    }
    void Exit() { Record("Working.Exit"); }
    void Release() { Record("Working.Release"); }
}
// Leaving, a guard takes the state below it along.
class Guard
{
    void Init(CBarney@ _Barney) { Record("Guard.Init"); }
    void Enter() { Record("Guard.Enter"); }
    void Update(float _fDeltaTime) {}
    void Exit() { Record("Guard.Exit"); g_Barney.PopState(); }
    void Release() { Record("Guard.Release"); }
}
// A guard that leaves by itself at its first update.
class Sentry
{
    void Init(CBarney@ _Barney) { Record("Sentry.Init"); }
    void Enter() { Record("Sentry.Enter"); }
    void Update(float _fDeltaTime) { g_Barney.PopState(); }
    void Exit() { Record("Sentry.Exit"); g_Barney.PopState(); }
    void Release() { Record("Sentry.Release"); }
}
// Entered, it leaves the level.
class Leaver
{
    void Init(CBarney@ _Barney) { Record("Leaver.Init"); }
    void Enter() { Record("Leaver.Enter"); GetGame().SetCurrentLevel(null); Record("Leaver.Left"); }
    void Update(float _fDeltaTime) { Record("Leaver.Update"); }
    void Exit() { Record("Leaver.Exit"); }
    void Release() { Record("Leaver.Release"); }
}
void main()
{
    GetGame().GetLevel().GetBarney().SetDefaultStateName("Idle");
}
)";

// State names the level script has no class for, each at a line of its own.
constexpr const char* UnknownStatesScript = R"(class BarneyIdle
{
    void Init(CBarney@ _Barney) {}
    void Enter() {}
    void Update(float _fDeltaTime) {}
    void Exit() {}
    void Release() {}
}
void main()
{
    CBarney@ b = GetGame().GetLevel().GetBarney();
    b.SetDefaultStateName("BarneyIdle");
    b.SetDefaultStateName("BarneyAtWerk");
    b.ChangeState("NoSuchState");
    b.PushState("NoSuchState");
}
)";

// A level script that leaves a deck slot of its own in a module of the
// menus, listening to it.
constexpr const char* KeptSlotScript = R"(
class CKept : IEventHandler
{
    CReuseTimeOverEventHandler@ m_Ready = CReuseTimeOverEventHandler();
    CWindowEventHandler@ m_Hidden = CWindowEventHandler();
    void OnReady(CDeckSlot@ _Slot) { Record("ready"); }
    void OnHidden(CWindow@ _Slot) { Record("hidden"); }
}
CKept g_Kept;
void main()
{
    CGuiModule@ m = GetGuiManager().CreateModule("Kept");
    CForm@ f = CreateForm("Form", "Kept");
    m.AddForm(f);
    f.Show();
    CDeckSlot@ s = CreateDeckSlot("HudDeckSlot", "Slot");
    f.AddChildOnEnd(s);
    g_Kept.m_Ready.SetCallback(g_Kept, ReuseTimeOverEvent(g_Kept.OnReady));
    s.RegisterToEventReuseTimeOver(g_Kept.m_Ready);
    g_Kept.m_Hidden.SetCallback(g_Kept, WindowEvent(g_Kept.OnHidden));
    s.RegisterToEventHidden(g_Kept.m_Hidden);
}
)";

// The bundled data with the level script added; the copy's new files are
// not in the master file, so the game runs on it unchecked.
struct SScriptedData
{
    SScriptedData() : m_strFolder(m_Temp.Join("Data"))
    {
        std::filesystem::copy(TestSupport::CGameHarness::GetBundledDataFolder(), m_strFolder,
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(m_strFolder + "/LevelScript");
        std::ofstream(m_strFolder + "/LevelScript/Driver.zrass", std::ios::binary) << DrivingScript;
        std::ofstream(m_strFolder + "/LevelScript/Driver.bhsproj", std::ios::binary)
            << "ROOT\n{\n Name Driver\n Files\n {\n  F Data/LevelScript/Driver.zrass\n }\n}\n";
        std::ofstream(m_strFolder + "/LevelScript/States.zrass", std::ios::binary) << StatesScript;
        std::ofstream(m_strFolder + "/LevelScript/States.bhsproj", std::ios::binary)
            << "ROOT\n{\n Name States\n Files\n {\n  F Data/LevelScript/States.zrass\n }\n}\n";
        std::ofstream(m_strFolder + "/LevelScript/Unknown.zrass", std::ios::binary) << UnknownStatesScript;
        std::ofstream(m_strFolder + "/LevelScript/Unknown.bhsproj", std::ios::binary)
            << "ROOT\n{\n Name Unknown\n Files\n {\n  F Data/LevelScript/Unknown.zrass\n }\n}\n";
        std::ofstream(m_strFolder + "/LevelScript/Kept.zrass", std::ios::binary) << KeptSlotScript;
        std::ofstream(m_strFolder + "/LevelScript/Kept.bhsproj", std::ios::binary)
            << "ROOT\n{\n Name Kept\n Files\n {\n  F Data/LevelScript/Kept.zrass\n }\n}\n";
        std::ofstream(m_strFolder + "/LevelScript/Broken.zrass", std::ios::binary) << "void main() { Nowhere(); }\n";
        std::ofstream(m_strFolder + "/LevelScript/Nameless.zrass", std::ios::binary) << "void main() {}\n";
        std::ofstream(m_strFolder + "/LevelScript/Nameless.bhsproj", std::ios::binary)
            << "ROOT\n{\n Name Nameless\n Files\n {\n  F Data/LevelScript/Nameless.zrass\n }\n}\n";
        std::ofstream(m_strFolder + "/LevelScript/Broken.bhsproj", std::ios::binary)
            << "ROOT\n{\n Name Broken\n Files\n {\n  F Data/LevelScript/Broken.zrass\n }\n}\n";
    }

    TestSupport::CTempDir m_Temp;
    std::string m_strFolder;
};

class ScriptedLevel : private SScriptedData, public LevelAPI
{
protected:
    ScriptedLevel() : LevelAPI(m_strFolder, "-unsafe") {}
};

TEST_F(ScriptedLevel, DrivesTheLevelFromItsPreviewsToItsEnd)
{
    auto Data = MakeLevelData(LevelTest::SLevelSpec());
    Data->SetScriptProjectFileName(Base::CFileName("Data/LevelScript/Driver.bhsproj"));
    ASSERT_NE(StartLevel(Data), nullptr);
    ASSERT_TRUE(StepUntil([&] { return std::count(Records().begin(), Records().end(), "tool unlocked") == 1; }, 600))
        << testing::PrintToString(Records());
    TD::CTYXPlayer* pPlayer = Game().GetPlayer();
    EXPECT_FALSE(pPlayer->GetCowBellTool()->IsLocked());
    EXPECT_NE(Level()->GetMusicTrack(), nullptr);

    ASSERT_TRUE(StepUntil([&] {
        std::vector<TD::CCreep*> Creeps = Level()->GetMap()->All<TD::CCreep>().ToVector();
        return Creeps.size() == 1;
    }));
    KillAllCreeps();
    ASSERT_TRUE(StepUntil([&] { return Records().back() != "tool unlocked"; }));
    EXPECT_EQ(Records(), (Strings{"previews started", "previews stopped", "tool unlocked", "won"}));
}
// Barney's states run by the script above, on a level that has started.
class ScriptedStates : public ScriptedLevel
{
protected:
    void SetUp() override
    {
        ScriptedLevel::SetUp();
        auto Data = MakeLevelData(LevelTest::SLevelSpec());
        Data->SetScriptProjectFileName(Base::CFileName("Data/LevelScript/States.bhsproj"));
        ASSERT_NE(StartLevel(Data), nullptr);
        m_pBarney = Level()->GetBarney();
        ASSERT_NE(m_pBarney, nullptr);
        ASSERT_EQ(m_pBarney->GetStateCount(), 1u);
    }
    // The snippet run on Barney ("b"); its script exception, or empty.
    std::string RunOnBarney(const std::string& _strBody)
    {
        return Run("CBarney@ b = GetGame().GetLevel().GetBarney();\n" + _strBody);
    }
    Strings TakeRecords()
    {
        Strings Taken;
        Taken.swap(Records());
        return Taken;
    }

    TD::CBarney* m_pBarney = nullptr;
};

// A change asked for inside a scripted state's "Enter" comes after the change
// that entered it: the state changed to is the one that runs.
TEST_F(ScriptedStates, AChangeInsideEnterIsTheStateThatRuns)
{
    EXPECT_EQ(RunOnBarney("b.ChangeState(\"Opening\");"), "");
    ASSERT_TRUE(StepUntil([&] { return !Records().empty() && Records().back() == "Working.Update"; }, 10))
        << testing::PrintToString(Records());
    EXPECT_EQ(TakeRecords(), (Strings{"Opening.Init", "Opening.Enter", "Working.Init", "Opening.Exit", "Working.Enter",
                                      "Opening.Release", "Working.Update"}));
    EXPECT_EQ(m_pBarney->GetStateCount(), 1u);
}

// A pop asked for inside the "Exit" of a state being popped comes after that
// pop: the state below is entered while it is still there, then popped in
// turn, however the first pop came.
enum class EFirstPop
{
    FromAScript,
    FromTheStatesUpdate,
    AtTheLevelsEnd,
};
std::string FirstPopName(const testing::TestParamInfo<EFirstPop>& _Info)
{
    switch (_Info.param)
    {
    case EFirstPop::FromAScript:
        return "FromAScript";
    case EFirstPop::FromTheStatesUpdate:
        return "FromTheStatesUpdate";
    case EFirstPop::AtTheLevelsEnd:
        break;
    }
    return "AtTheLevelsEnd";
}
class ScriptedStatesPoppedInsideExit : public ScriptedStates, public testing::WithParamInterface<EFirstPop>
{
};

TEST_P(ScriptedStatesPoppedInsideExit, EntersTheStateBelowBeforePoppingIt)
{
    EXPECT_EQ(RunOnBarney("b.ChangeState(\"Working\");"), "");
    TakeRecords();
    if (GetParam() == EFirstPop::FromAScript)
    {
        EXPECT_EQ(RunOnBarney("b.PushState(\"Guard\"); b.PopState();"), "");
        EXPECT_EQ(TakeRecords(), (Strings{"Guard.Init", "Guard.Enter", "Guard.Exit", "Working.Enter", "Guard.Release",
                                          "Working.Exit", "Working.Release"}));
    }
    else if (GetParam() == EFirstPop::FromTheStatesUpdate)
    {
        // Both go at the next update, the last one popped first.
        EXPECT_EQ(RunOnBarney("b.PushState(\"Sentry\");"), "");
        Steps(2);
        EXPECT_EQ(TakeRecords(), (Strings{"Sentry.Init", "Sentry.Enter", "Sentry.Exit", "Working.Enter",
                                          "Working.Exit", "Working.Release", "Sentry.Release"}));
    }
    else
    {
        EXPECT_EQ(RunOnBarney("b.PushState(\"Guard\");"), "");
        TakeRecords();
        Game().DestroyCurrentLevel();
        EXPECT_EQ(TakeRecords(),
                  (Strings{"Guard.Exit", "Working.Enter", "Guard.Release", "Working.Exit", "Working.Release"}));
        return;
    }
    EXPECT_EQ(m_pBarney->GetStateCount(), 0u);
}

// A scripted state's "Enter" leaving the level, the change asked from a
// snippet (outside the level's update): the level is let go at once, and
// torn down, Barney with it, once his change is over.
TEST_F(ScriptedStates, LeavingTheLevelFromEnterTearsItDownAfterTheChange)
{
    EXPECT_EQ(RunOnBarney("b.ChangeState(\"Leaver\");"), "");
    EXPECT_EQ(TakeRecords(), (Strings{"Leaver.Init", "Leaver.Enter", "Leaver.Left"}));
    EXPECT_EQ(Game().GetCurrentLevel(), nullptr);
    Steps(2);
    EXPECT_EQ(TakeRecords(), (Strings{"Leaver.Exit", "Leaver.Release"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, ScriptedStatesPoppedInsideExit,
                         testing::Values(EFirstPop::FromAScript, EFirstPop::FromTheStatesUpdate,
                                         EFirstPop::AtTheLevelsEnd),
                         FirstPopName);

// A level given in code whose script does not compile (the game enters no
// field read from a file whose script does not): it plays on without its
// script, the log naming the project once, and a state a script asks of
// its actors is refused rather than ending the game.
TEST_F(ScriptedLevel, AScriptThatDoesNotCompileLeavesTheLevelWithoutItAndNamesItsProject)
{
    auto Data = MakeLevelData(LevelTest::SLevelSpec());
    Data->SetScriptProjectFileName(Base::CFileName("Data/LevelScript/Broken.bhsproj"));
    ASSERT_NE(StartLevel(Data), nullptr);
    Steps(60);
    ASSERT_NE(Level(), nullptr);
    EXPECT_EQ(Level()->GetCurrentProgram(), nullptr);
    EXPECT_EQ(m_Harness.Log().Count("Broken.bhsproj does not compile"), 1u);
    TD::CBarney* pBarney = Level()->GetBarney();
    ASSERT_NE(pBarney, nullptr);
    const size_t uStates = pBarney->GetStateCount();
    for (const char* szOperation : {"ChangeState", "PushState"})
    {
        EXPECT_EQ(Run(std::string("GetGame().GetLevel().GetBarney().") + szOperation + "(\"Idle\");"), "");
        EXPECT_TRUE(m_Harness.Log().Contains(std::string(szOperation) +
                                             " refused state \"Idle\": the actor's level has no script program"))
            << szOperation;
    }
    EXPECT_EQ(pBarney->GetStateCount(), uStates);
    Steps(10);
}

// A state name the level script has no class for is refused where the
// script gave it, with its file and line, and the actor keeps what it had:
// Barney starts in the default state named before.
TEST_F(ScriptedLevel, StateNamesTheScriptHasNoClassForAreRefusedWithTheirLine)
{
    auto Data = MakeLevelData(LevelTest::SLevelSpec());
    Data->SetScriptProjectFileName(Base::CFileName("Data/LevelScript/Unknown.bhsproj"));
    TestSupport::CAssertionRecorder Reports;
    ASSERT_NE(StartLevel(Data), nullptr);
    ASSERT_TRUE(StepUntil([&] { return Level()->GetBarney() != nullptr && Level()->GetBarney()->GetCurrentState(); },
                          600));
    const struct
    {
        const char* m_szRefusal;
        int m_iLine;
    } kCases[] = {
        {"SetDefaultStateName refused state \"BarneyAtWerk\"", 13},
        {"ChangeState refused state \"NoSuchState\"", 14},
        {"PushState refused state \"NoSuchState\"", 15},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szRefusal);
        EXPECT_EQ(m_Harness.Log().Count(Case.m_szRefusal), 1u);
        EXPECT_TRUE(m_Harness.Log().Contains(std::string(Case.m_szRefusal) +
                                             ": the level script Unknown has no class of that name (called from "))
            << testing::PrintToString(m_Harness.Log().m_Lines);
        EXPECT_TRUE(m_Harness.Log().Contains("Unknown.zrass, line " + std::to_string(Case.m_iLine) + ", in void main()"));
    }
    const auto* pState = Base::DynamicCast<TD::CTDActorScriptedState>(Level()->GetBarney()->GetCurrentState());
    ASSERT_NE(pState, nullptr);
    EXPECT_EQ(pState->GetClassName(), "BarneyIdle");
    EXPECT_EQ(Level()->GetBarney()->GetStateCount(), 1u);
    EXPECT_FALSE(Reports.Contains("Unknown class"));
}
// A level script that never names Barney's first state fails alone: the
// level says so once, naming the script, and plays on with Barney idle.
TEST_F(ScriptedLevel, ALevelScriptThatNamesNoStateForBarneyLeavesHimIdle)
{
    auto Data = MakeLevelData(LevelTest::SLevelSpec());
    Data->SetScriptProjectFileName(Base::CFileName("Data/LevelScript/Nameless.bhsproj"));
    TestSupport::CAssertionRecorder Reports;
    ASSERT_NE(StartLevel(Data), nullptr);
    ASSERT_TRUE(StepUntil([&] { return Level() != nullptr && Level()->GetCurrentProgram() != nullptr; }, 600));
    Steps(30);
    ASSERT_NE(Level(), nullptr);
    ASSERT_NE(Level()->GetBarney(), nullptr);
    EXPECT_EQ(Level()->GetBarney()->GetStateCount(), 0u);
    EXPECT_EQ(m_Harness.Log().Count("Nameless.bhsproj gave Barney no state to start in (Call SetDefaultStateName from "
                                    "script on barney before launching the level): he stays idle"),
              1u)
        << testing::PrintToString(m_Harness.Log().m_Lines);
}

// What a level's script listens to goes with the level: a deck slot it left
// in a module of the menus calls its handler while the level plays, and no
// more once the level and its script are gone.
TEST_F(ScriptedLevel, ADeckSlotThatOutlivesTheLevelNoLongerCallsItsScript)
{
    auto Data = MakeLevelData(LevelTest::SLevelSpec());
    Data->SetScriptProjectFileName(Base::CFileName("Data/LevelScript/Kept.bhsproj"));
    ASSERT_NE(StartLevel(Data), nullptr);
    ASSERT_TRUE(StepUntil([&] { return Level()->GetCurrentProgram() != nullptr; }, 600));
    const char* szReuse = R"(
        CDeckSlot@ s = cast<CDeckSlot>(GetGuiManager().GetModule("Kept").GetForm("Kept").GetChild("Slot"));
        s.SetReuseTime(0.01f);
        s.Reuse();
    )";
    ASSERT_EQ(Run(szReuse), "");
    Steps(5);
    EXPECT_EQ(Records(), Strings{"ready"});
    Game().DestroyCurrentLevel();
    Steps(2);
    Records().clear();
    ASSERT_EQ(Run(szReuse), "");
    Steps(5);
    EXPECT_EQ(Records(), Strings{});
}

// The same for the window events of a slot the level's script left behind.
TEST_F(ScriptedLevel, AWindowThatOutlivesTheLevelNoLongerCallsItsScript)
{
    auto Data = MakeLevelData(LevelTest::SLevelSpec());
    Data->SetScriptProjectFileName(Base::CFileName("Data/LevelScript/Kept.bhsproj"));
    ASSERT_NE(StartLevel(Data), nullptr);
    ASSERT_TRUE(StepUntil([&] { return Level()->GetCurrentProgram() != nullptr; }, 600));
    const char* szHide = R"(
        CDeckSlot@ s = cast<CDeckSlot>(GetGuiManager().GetModule("Kept").GetForm("Kept").GetChild("Slot"));
        s.Show();
        s.Hide();
    )";
    ASSERT_EQ(Run(szHide), "");
    EXPECT_EQ(Records(), Strings{"hidden"});
    Game().DestroyCurrentLevel();
    Steps(2);
    Records().clear();
    ASSERT_EQ(Run(szHide), "");
    EXPECT_EQ(Records(), Strings{});
}
} // namespace
