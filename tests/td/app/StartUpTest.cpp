// The game started for real on the bundled data: its start-up steps run in
// the order their ids, priorities and dependencies give, the game scripts'
// "InitScripts" runs once and shows the first form, frames are drawn, and the
// scripts' quit ends the run as an ordinary quit.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/app/InitAction.h"
#include "engine/app/Localizer.h"
#include "engine/app/MainActor.h"
#include "engine/resources/ResourceManager.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "td/app/SaveManager.h"
#include "td/app/StatManager.h"
#include "td/app/TDSave.h"
#include "td/data/save/TDSaveData.h"
#include "tests/support/GameHarness.h"
#include "tests/gui/style/StyleFixtures.h"
#include "tests/support/GoldenImage.h"

namespace
{
struct SStep
{
    int32_t m_ID;
    int32_t m_Priority;
    std::vector<int32_t> m_Dependencies;
    // A line the step logs, when it logs one of its own.
    const char* m_szLine;
};

// The game's 28 start-up steps in the order they must run.
const std::vector<SStep>& ExpectedSteps()
{
    static const std::vector<SStep> s_Steps = {
        {9, 4, {}, "Starting System"},
        {18, 4, {}, "Starting SteamManager"},
        {5, 3, {9}, "Creating Main Window"},
        {6, 3, {5}, "Starting Renderer"},
        {3, 4, {9, 5}, "Starting Input Manager"},
        {7, 3, {6}, "Starting ResourceManager"},
        {10, 3, {6, 7}, nullptr},
        {15, 5, {7}, "Adding GUI LoadersFactory"},
        {21, 5, {7}, "Adding TYX Resource Loader Factories"},
        {16, 4, {7}, "Starting GuiManager"},
        {0, 3, {7}, "Starting Animation Player"},
        {12, 3, {7}, "Starting Rtc Player"},
        {13, 3, {7}, nullptr},
        {4, 3, {7}, "Starting Localizer"},
        {8, 3, {7}, "Starting Sound player"},
        {28, 3, {16}, "Adding Special components"},
        {24, 3, {7}, "Starting Angel Script Compiler"},
        {29, 3, {7, 0}, "Adding Misc stuff"},
        {1, 2, {7}, "Starting Command Interpreter"},
        {25, 3, {24, 28, 4}, "Loading Game Scripts"},
        {2, 2, {6}, "Starting Debug Display"},
        {22, 2, {7}, "Adding TYX Resource Saver Factories"},
        {19, 2, {1}, "Adding TYX Commands"},
        {23, 2, {25}, "Starting DebugModule"},
        {26, 2, {21}, "Load Game Params"},
        {27, 2, {21}, "Load Game Resource Paths"},
        {11, 1, {9, 5}, "Starting Network Manager"},
        {14, 0, {}, "Application Started OK"},
    };
    return s_Steps;
}

const Engine::CInitAction* TopAction(TD::CTD& _Game)
{
    const Engine::CAppInitializer* pInitializer = _Game.GetAppInitializer();
    return pInitializer != nullptr ? Base::DynamicCast<Engine::CInitAction>(pInitializer->GetCurrentState())
                                   : nullptr;
}

size_t LinePosition(const std::vector<std::string>& _Lines, const std::string& _strText)
{
    const auto oIter = std::find_if(_Lines.begin(), _Lines.end(), [&](const std::string& _strLine) {
        return _strLine.find(_strText) != std::string::npos;
    });
    return size_t(oIter - _Lines.begin());
}

// Each step, as it comes to the top of the start-up queue, has the id,
// priority and dependencies of its row, and the rows come in order; the log
// shows the steps' own lines in the same order.
TEST(GameStartUp, RunsTheStepsInOrderOfIdPriorityAndDependencies)
{
    TestSupport::CGameHarness Harness;
    ASSERT_TRUE(Harness.Start());
    std::vector<SStep> Seen;
    while (!Harness.IsStarted() && Seen.size() <= ExpectedSteps().size())
    {
        const Engine::CInitAction* pTop = TopAction(Harness.Game());
        if (pTop != nullptr && (Seen.empty() || Seen.back().m_ID != pTop->GetID()))
            Seen.push_back({pTop->GetID(), pTop->GetPriority(), pTop->GetDependencies(), nullptr});
        ASSERT_TRUE(Harness.Step());
    }
    const std::vector<SStep>& Expected = ExpectedSteps();
    ASSERT_EQ(Seen.size(), Expected.size());
    for (size_t i = 0; i < Expected.size(); ++i)
    {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(Seen[i].m_ID, Expected[i].m_ID);
        EXPECT_EQ(Seen[i].m_Priority, Expected[i].m_Priority);
        EXPECT_EQ(Seen[i].m_Dependencies, Expected[i].m_Dependencies);
    }
    const std::vector<std::string>& Lines = Harness.Log().m_Lines;
    // One past the previous step's line.
    size_t Next = 0;
    for (const SStep& Step : Expected)
    {
        if (Step.m_szLine == nullptr)
            continue;
        const size_t Position = LinePosition(Lines, Step.m_szLine);
        ASSERT_LT(Position, Lines.size()) << Step.m_szLine;
        EXPECT_GE(Position, Next) << Step.m_szLine;
        Next = Position + 1;
    }
    EXPECT_EQ(Harness.Finish(), 0);
}

// "InitScripts" ran once (a second run would make a second "Menu" module,
// which is fatal), the GUI manager now lives under the main actor, frames are
// drawn with the first form on them, and the form's quit button ends the run
// with 0 after "ReleaseScripts" and the whole release.
TEST(GameStartUp, ShowsTheFirstFormAndQuitsThroughTheScriptsWithZero)
{
    TestSupport::CGameHarness Harness;
    ASSERT_TRUE(Harness.StartAndRun());
    GUI::CGuiManager* pGui = Harness.Game().GetGuiManager();
    ASSERT_NE(pGui, nullptr);
    EXPECT_EQ(pGui->GetParentActor(), Harness.Game().GetMainActor());
    ASSERT_TRUE(Harness.StepUntil([&] { return pGui->GetModule("Menu") != nullptr; }, 10));
    EXPECT_EQ(Harness.Log().Count("Game scripts started"), 1u);
    EXPECT_NE(Harness.Game().GetGameScriptProgram(), nullptr);
    EXPECT_NE(Harness.Game().GetDebugModule(), nullptr);
    EXPECT_NE(Harness.Game().GetGameParamsManager(), nullptr);
    EXPECT_NE(Harness.Game().GetGameResourcePathManager(), nullptr);
    for (int i = 0; i < 5; ++i)
        Harness.Step();

    const Engine::CUInt2 Size = Harness.GetFrameSize();
    RenderTest::ExpectMatchesGolden(Harness.CaptureFrame(), Size.x, Size.y,
                                    std::string(OSTRAVEL_TEST_FIXTURES) + "/app/fixtures/FirstForm.png");

    // The "Quit" button of the first form, in logical pixels.
    Harness.Input().Click(512.0f, 488.0f);
    EXPECT_TRUE(Engine::CApplication::IsQuitting());
    EXPECT_EQ(Harness.Finish(), 0);
    EXPECT_TRUE(Harness.Log().Contains("Quit requested by the game scripts"));
    EXPECT_EQ(Harness.Log().Count("Game scripts released"), 1u);
    EXPECT_TRUE(Harness.Log().Contains("Stopping Gui Manager"));
    EXPECT_TRUE(Harness.Log().Contains("Stopping Application (Release) OK"));
    EXPECT_EQ(GUI::GetGuiManager(), nullptr);
}

// Closing the window is the same ordinary quit: the game scripts' release
// runs, the whole release follows and the exit code is 0.
TEST(GameStartUp, ClosingTheWindowQuitsWithZero)
{
    TestSupport::CGameHarness Harness;
    ASSERT_TRUE(Harness.StartAndRun());
    // What the desktop sends when the close box is clicked.
    SDL_Event Event = {};
    Event.type = SDL_QUIT;
    SDL_PushEvent(&Event);
    EXPECT_TRUE(Harness.StepUntil([] { return Engine::CApplication::IsQuitting(); }, 5));
    EXPECT_EQ(Harness.Finish(), 0);
    EXPECT_EQ(Harness.Log().Count("Game scripts released"), 1u);
    EXPECT_TRUE(Harness.Log().Contains("Stopping Application (Release) OK"));
}

// A save the game scripts write as they are released still holds the
// player's statistics: they are kept until the scripts have run. A second
// run on the same user folder reads the save back.
TEST(GameStartUp, ASaveWrittenAsTheScriptsAreReleasedKeepsTheStatistics)
{
    TestSupport::CTempDir Temp;
    const std::string strData = Temp.Join("Data");
    std::filesystem::copy(TestSupport::CGameHarness::GetBundledDataFolder(), strData,
                          std::filesystem::copy_options::recursive);
    const std::string strScriptFile = strData + "/Scripts/TYX.zrass";
    std::string strScript;
    {
        std::ifstream File(strScriptFile, std::ios::binary);
        strScript.assign(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
    }
    const size_t uMark = strScript.find("Trace(\"Game scripts released\");");
    ASSERT_NE(uMark, std::string::npos);
    strScript.insert(uMark, "GetGame().GetSaveManager().SaveCurrentSave();\n    ");
    std::ofstream(strScriptFile, std::ios::binary) << strScript;

    const TestSupport::CTempDir Home;
    {
        // The copy's changed script is not in the master file.
        TestSupport::CGameHarness Harness(strData, "-unsafe");
        const TestSupport::CScopedEnvironment UserFolder("XDG_DATA_HOME", Home.GetPath().c_str());
        ASSERT_TRUE(Harness.StartAndRun());
        auto& Saves = *Base::DynamicCast<TD::CSaveManager>(Harness.Game().GetProfileManager(), true);
        ASSERT_NE(Saves.CreateNewSave("Anne"), nullptr);
        Harness.Game().GetStatManager()->m_uWrenchUses = 7;
        EXPECT_EQ(Harness.Finish(), 0);
    }
    TestSupport::CGameHarness Harness(strData, "-unsafe");
    const TestSupport::CScopedEnvironment UserFolder("XDG_DATA_HOME", Home.GetPath().c_str());
    ASSERT_TRUE(Harness.StartAndRun());
    auto& Saves = *Base::DynamicCast<TD::CSaveManager>(Harness.Game().GetProfileManager(), true);
    Saves.ParseDirForSaves();
    ASSERT_EQ(Saves.GetSaveCount(), 1u);
    const auto* pSave = Base::DynamicCast<TD::CTDSave>(Saves.GetSave(0), true);
    EXPECT_EQ(pSave->GetRecord().m_Statistics.m_uWrenchUses, 7u);
    EXPECT_EQ(Harness.Finish(), 0);
}

// One name given to two resources: a second style naming the shipped font's
// name after another file, and two script projects of one Name. The name
// moves to the later one; each resource goes with its own handles, so the
// quit finds nothing left and exits with 0.
TEST(GameStartUp, TwoResourcesGivenOneNameEachGoAndTheQuitIsZero)
{
    TestSupport::CTempDir Temp;
    const std::string strData = Temp.Join("Data");
    std::filesystem::copy(TestSupport::CGameHarness::GetBundledDataFolder(), strData,
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(strData + "/Fonts/Sans.ahsfont", strData + "/Fonts/Copy.ahsfont");
    std::ofstream(strData + "/GUI/Copy.ahszriss", std::ios::binary)
        << StyleFixtures::MakeStyleFile("ROOT\n{\n\tCreationInstructionSet Data/GUI/Default.ahszrcci\n\tFonts\n\t{\n"
                                        "\t\tLoadFont SystemFont Data/Fonts/Copy.ahsfont\n\t}\n\tClasses\n\t{\n\t}\n}\n");
    for (const char* szProject : {"/Scripts/CopyA.bhsproj", "/Scripts/CopyB.bhsproj"})
        std::ofstream(strData + szProject, std::ios::binary)
            << "ROOT\n{\n Name Copy\n Files\n {\n  F Data/Scripts/TYX.zrass\n }\n}\n";

    // The copy's new files are not in the master file.
    TestSupport::CGameHarness Harness(strData, "-unsafe");
    ASSERT_TRUE(Harness.StartAndRun());
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    Engine::CResourceHandle Shipped = Manager.GetLoadedResource("SystemFont");
    ASSERT_TRUE(Shipped.IsValidHandle());
    const Engine::IResource* pShipped = Shipped.GetResource();
    Harness.Game().GetGuiManager()->ChangeStyleFromFile(Base::CFileName("Data/GUI/Copy.ahszriss"));
    {
        const Engine::CResourceHandle A = Manager.LoadResource(Base::CFileName("Data/Scripts/CopyA.bhsproj"));
        const Engine::CResourceHandle B = Manager.LoadResource(Base::CFileName("Data/Scripts/CopyB.bhsproj"));
        ASSERT_TRUE(Harness.WaitForLoads());
        ASSERT_TRUE(A.GetResource()->IsLoaded() && B.GetResource()->IsLoaded());
        EXPECT_EQ(Manager.GetLoadedResource("Copy").GetResource(), B.GetResource());
        EXPECT_EQ(A.GetResource()->GetRefCount(), 1u);
        EXPECT_EQ(B.GetResource()->GetRefCount(), 1u);
    }
    Engine::CResourceHandle Font = Manager.GetLoadedResource("SystemFont");
    ASSERT_TRUE(Font.IsValidHandle());
    EXPECT_NE(Font.GetResource(), pShipped);
    EXPECT_EQ(Font.GetResource()->GetFileName(), Base::CFileName("Data/Fonts/Copy.ahsfont"));
    Font.Release();
    Shipped.Release();

    const TestSupport::CFatalThrows Throws;
    int32_t iExit = -1;
    EXPECT_NO_THROW(iExit = Harness.Finish());
    EXPECT_EQ(iExit, 0);
    EXPECT_FALSE(Harness.Log().Contains("Some resources haven't been released"));
}

// A quit (a termination signal, the window closed) may come at any frame of
// start-up, while a step is waiting for what it loads: each one ends the run
// with 0 through the whole release, the step at work letting go of what it
// holds before the resource manager stops. One run to count the frames, then
// one run quitting after each number of them.
TEST(GameStartUp, AQuitAtAnyFrameOfStartUpReleasesEverythingWithZero)
{
    unsigned uFrames = 0;
    {
        TestSupport::CGameHarness Harness;
        ASSERT_TRUE(Harness.Start());
        while (!Harness.IsStarted() && uFrames < TestSupport::CGameHarness::StartFrameLimit)
        {
            ASSERT_TRUE(Harness.Step());
            ++uFrames;
        }
        ASSERT_TRUE(Harness.IsStarted());
        EXPECT_EQ(Harness.Finish(), 0);
    }
    for (unsigned uQuitAfter = 0; uQuitAfter < uFrames; ++uQuitAfter)
    {
        SCOPED_TRACE("quit after " + std::to_string(uQuitAfter) + " frames");
        TestSupport::CGameHarness Harness;
        ASSERT_TRUE(Harness.Start());
        for (unsigned i = 0; i < uQuitAfter; ++i)
            ASSERT_TRUE(Harness.Step());
        EXPECT_FALSE(Harness.IsStarted());
        EXPECT_EQ(Harness.Finish(), 0);
        EXPECT_TRUE(Harness.Log().Contains("Stopping Application (Release) OK"));
        EXPECT_FALSE(Harness.Log().Contains("Some resources haven't been released"));
    }
}

// What a player's log shows on every start: only the missing Steam client
// is said as an error. The texts of both languages come in one order, so
// none is reported missing while the table loads.
// Without a Steam client (the ordinary case) a start reports nothing at all:
// a report in the log means something is wrong.
TEST(GameStartUp, ReportsNothing)
{
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CGameHarness Harness;
    ASSERT_TRUE(Harness.StartAndRun());
    ASSERT_TRUE(Harness.StepUntil([&] { return Harness.Game().GetLocalizer()->AreTextsAvailable(); }, 120));
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(Harness.Step());
    for (const std::string& strReport : Reports.GetReports())
        ADD_FAILURE() << strReport;
    EXPECT_EQ(Harness.Finish(), 0);
}
} // namespace
