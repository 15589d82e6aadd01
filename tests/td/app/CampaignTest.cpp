// The bundled campaign as a player meets it: the story-line file lists the
// levels in order, and every level loads with the file checks on, sets up
// its map, cows, deck, ship and barn, opens with its ship and barn views,
// starts the play from its own script and plays a minute of game time
// without one report. A level file that is missing or damaged
// is reported by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "base/EventSubscriber.h"
#include "base/Exception.h"
#include "base/Handle.h"
#include "base/maths/RandomGenerator.h"
#include "engine/animation/Skin.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Localizer.h"
#include "engine/render/Renderer.h"
#include "engine/resources/ResourceManager.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/forms/Form.h"
#include "gui/widgets/Text.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/objects/Obstacle.h"
#include "td/actors/objects/Portal.h"
#include "td/actors/towers/Tower.h"
#include "td/actors/creeps/Creep.h"
#include "td/data/map/TileFlag.h"
#include "td/player/tools/BuildTower.h"
#include "td/actors/creeps/CreepKinds.h"
#include "td/actors/creeps/kinds/SkilledCreeps.h"
#include "td/actors/objects/Barney.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/NinjaLog.h"
#include "td/app/FieldScriptFailure.h"
#include "td/app/LevelProgression.h"
#include "td/data/level/LevelData.h"
#include "td/field/Map.h"
#include "td/level/Level.h"
#include "td/level/LevelStates.h"
#include "td/level/ScenePreview.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Pointer.h"
#include "td/player/Player.h"
#include "td/player/tools/Zapper.h"
#include "tests/support/GameHarness.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/TestSupport.h"

namespace
{
const char* const kStoryLine = "Data/Levels/StoryLine.ahsprogression";

// The story line in the order a player meets it.
const char* const kLevels[] = {"Homestead", "Crossroads", "Stonefield", "Orchard", "Longnight"};

constexpr unsigned kFramesPerMinute = 60 * 60;
// The opening shows two scenes of a few seconds each with the camera's
// travels between them: well inside half a minute.
constexpr unsigned kOpeningFrameLimit = 30 * 60;
// The dark frame the maps draw around their tiles.
constexpr float kMapFrame = 4.0f;
// Where the fields' hint strip ends, one line high under the top bar.
constexpr float kHintStripBottom = 104.0f;

template <class TState>
bool IsIn(const Base::CStateMachine* _pMachine)
{
    const Base::CState* pState = _pMachine != nullptr ? _pMachine->GetCurrentState() : nullptr;
    return pState != nullptr && pState->IsTypeOf(TState::GetStaticType());
}

std::string InfoFile(const std::string& _strLevel)
{
    return "Data/Levels/" + _strLevel + ".ahslevelinfo";
}

// Rows of the screen, from the first to the last one covered.
struct SRows
{
    float m_fTop = std::numeric_limits<float>::max();
    float m_fBottom = std::numeric_limits<float>::lowest();

    void Add(float _fTop, float _fBottom)
    {
        m_fTop = std::min(m_fTop, _fTop);
        m_fBottom = std::max(m_fBottom, _fBottom);
    }
    bool IsEmpty() const { return m_fTop > m_fBottom; }
};

// What the HUD leaves of the screen: from the top bar's bottom edge to the
// deck bar's top edge; empty without the HUD.
SRows FreeRows(TestSupport::CGameHarness& _Harness)
{
    TestSupport::CMenuDriver Menus(_Harness);
    const GUI::CForm* pTop = Menus.Form("Hud", "Hud");
    const GUI::CForm* pDeck = Menus.Form("Hud", "Deck");
    SRows Rows;
    if (pTop != nullptr && pDeck != nullptr)
        Rows = {pTop->GetAbsolutePosition().y + pTop->GetAbsoluteSize().height, pDeck->GetAbsolutePosition().y};
    return Rows;
}

// Where a scene's previews are drawn on the screen, once they have been.
SRows DrawnRows(const TD::CScenePreview& _Scene)
{
    SRows Rows;
    for (uint32_t i = 0; i < _Scene.GetPreviewCount(); ++i)
    {
        const TD::CTDActor* pPreview = _Scene.GetPreview(i);
        const Engine::CSkin* pSkin = pPreview->GetSkin();
        if (pSkin == nullptr)
            continue;
        const Maths::CRectangle Bounds = pSkin->GetBoundingRectangle();
        const float fY = _Scene.GetPosition().y + pPreview->GetPosition().y;
        Rows.Add(fY + Bounds.m_Min.y, fY + Bounds.m_Max.y);
    }
    return Rows;
}

::testing::AssertionResult IsBetweenTheBars(const SRows& _Drawn, const SRows& _Free)
{
    if (_Free.IsEmpty())
        return ::testing::AssertionFailure() << "no HUD";
    if (_Drawn.IsEmpty())
        return ::testing::AssertionFailure() << "nothing drawn";
    if (_Drawn.m_fTop < _Free.m_fTop || _Drawn.m_fBottom > _Free.m_fBottom)
        return ::testing::AssertionFailure() << "rows " << _Drawn.m_fTop << " to " << _Drawn.m_fBottom
                                             << " while the bars leave " << _Free.m_fTop << " to "
                                             << _Free.m_fBottom;
    return ::testing::AssertionSuccess();
}

// The game on a data folder, with the story line the game scripts name; its
// frames do not wait for a display's refresh, so a minute of play takes what
// the frames cost.
class CCampaignRun
{
public:
    explicit CCampaignRun(const std::string& _strData, const std::string& _strWords = std::string())
        : m_Harness(_strData, "-novsync" + (_strWords.empty() ? std::string() : " " + _strWords))
    {
    }

    // False when start-up or the story line did not come.
    bool Start(size_t _uStepCount)
    {
        if (!m_Harness.StartAndRun())
            return false;
        m_Harness.Game().SetStoryLineFromFile(Base::CFileName(kStoryLine));
        TD::CLevelProgression* pStory = m_Harness.Game().GetStoryLine();
        return m_Harness.StepUntil([&] { return pStory->GetProgressionStepCount() >= _uStepCount; }, 300);
    }

    // The level of the story's step, once its data has arrived and it is set
    // up; null when it did not come.
    TD::CLevel* Play(uint32_t _uStep)
    {
        TD::CTDLevelInfo* pInfo = m_Harness.Game().GetStoryLine()->GetLevelInfo(_uStep);
        if (pInfo == nullptr)
            return nullptr;
        // The menu steps aside as its level choice does: the screen and the
        // clicks are the level's.
        if (GUI::CGuiModule* pMenu = m_Harness.Game().GetGuiManager()->GetModule(Base::CString("Menu")))
            pMenu->Hide();
        m_Harness.Game().SetCurrentLevel(pInfo);
        TD::CTD& Game = m_Harness.Game();
        m_Harness.StepUntil([&] { return Game.GetCurrentLevel() != nullptr && Game.GetCurrentLevel()->IsSetUp(); }, 600);
        TD::CLevel* pLevel = Game.GetCurrentLevel();
        return pLevel != nullptr && pLevel->IsSetUp() ? pLevel : nullptr;
    }

    TestSupport::CGameHarness m_Harness;
};

class CampaignLevel : public testing::TestWithParam<uint32_t>
{
};

TEST(Campaign, TheStoryLineListsEveryLevelInOrder)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    // Start-up's own notes (no Steam client here) are not the campaign's.
    TestSupport::CAssertionRecorder Reports;
    TD::CLevelProgression* pStory = Run.m_Harness.Game().GetStoryLine();
    ASSERT_EQ(pStory->GetProgressionStepCount(), std::size(kLevels));
    for (uint32_t i = 0; i < std::size(kLevels); ++i)
    {
        const TD::CTDLevelInfo* pInfo = pStory->GetLevelInfo(i);
        ASSERT_NE(pInfo, nullptr) << kLevels[i];
        EXPECT_EQ(pInfo->GetStepFileName().GetFullFileName(),
                  Base::CFileName(("Data/Levels/" + std::string(kLevels[i]) + ".ahslevel").c_str()).GetFullFileName());
        EXPECT_EQ(pInfo->GetStepData()->GetFileName().GetFullFileName(),
                  Base::CFileName(InfoFile(kLevels[i]).c_str()).GetFullFileName());
    }
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

TEST_P(CampaignLevel, OpensWithItsShipAndBarnThenPlaysAMinuteWithoutAReport)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    // Start-up's own notes (no Steam client here) are not the campaign's.
    TestSupport::CAssertionRecorder Reports;
    try
    {
        TD::CLevel* pLevel = Run.Play(GetParam());
        ASSERT_NE(pLevel, nullptr);
        const TD::CTDLevelInfo* pInfo = pLevel->GetLevelInfo();
        // The info's count makes a perfect result: it must be the map's.
        EXPECT_EQ(pLevel->GetMap()->GetCowCount(), pInfo->GetCowCount());
        EXPECT_GT(pLevel->GetAvailableElements().size(), 0u);

        // The scenes came with the level: the ship stands its aliens on its
        // dummies (too few would have been fatal), the barn every element.
        const TD::CShip* pShip = pLevel->GetShip();
        const TD::CBarn* pBarn = pLevel->GetBarn();
        ASSERT_NE(pShip, nullptr);
        ASSERT_NE(pBarn, nullptr);
        EXPECT_TRUE(pLevel->GetLevelData()->GetShipData()->IsLoaded());
        EXPECT_TRUE(pLevel->GetLevelData()->GetBarnData()->IsLoaded());
        EXPECT_GT(pShip->GetPreviewCount(), 0u);
        EXPECT_LE(pShip->GetPreviewCount(), pShip->CountDummies());
        EXPECT_EQ(pBarn->GetElementCount(), pLevel->GetAvailableElements().size());
        EXPECT_LE(pBarn->GetElementCount(), pBarn->CountDummies());
        const bool bBarnShown = pLevel->IsBarnAvailable();

        // Its script opens with the ship, then the barn when the field offers
        // more than the deck holds, and starts the play by itself. The HUD
        // is up all along: what a scene shows stands between its bars. From
        // here on frames run: the level is held by handle, which tells it gone
        // even when a new level takes its address.
        const Base::CHandle<TD::CLevel> Level(pLevel);
        TD::CTD& Game = Run.m_Harness.Game();
        bool bSawShip = false;
        bool bSawBarn = false;
        SRows ShipRows;
        SRows BarnRows;
        const bool bStarted = Run.m_Harness.StepUntil(
            [&]
            {
                if (!Level.IsAlive())
                    return true;
                if (IsIn<TD::CLevelSeeShipState>(Level.Get()))
                {
                    bSawShip = true;
                    ShipRows = DrawnRows(*Level->GetShip());
                }
                if (IsIn<TD::CLevelSeeBarnState>(Level.Get()))
                {
                    bSawBarn = true;
                    BarnRows = DrawnRows(*Level->GetBarn());
                }
                return Level->IsStarted();
            },
            kOpeningFrameLimit);
        ASSERT_TRUE(bStarted);
        ASSERT_TRUE(Level.IsAlive());
        ASSERT_EQ(Game.GetCurrentLevel(), Level.Get());
        EXPECT_TRUE(Level->IsStarted());
        EXPECT_TRUE(bSawShip);
        EXPECT_EQ(bSawBarn, bBarnShown);
        const SRows Free = FreeRows(Run.m_Harness);
        EXPECT_TRUE(IsBetweenTheBars(ShipRows, Free)) << "the ship's aliens";
        if (bBarnShown)
        {
            EXPECT_TRUE(IsBetweenTheBars(BarnRows, Free)) << "the barn's elements";
        }
        // The scenes go once the camera is back on the field.
        EXPECT_EQ(Level->GetShip(), nullptr);
        EXPECT_EQ(Level->GetBarn(), nullptr);
        // Every tile of the field, with the map's frame around it, shows
        // between the bars.
        const TD::CMap* pMap = Level->GetMap();
        SRows Field;
        Field.Add(pMap->GetPosition().y + pMap->GetTileRect(0, 0).m_Min.y - kMapFrame,
                  pMap->GetPosition().y + pMap->GetTileRect(pMap->GetRowCount() - 1, 0).m_Max.y + kMapFrame);
        EXPECT_TRUE(IsBetweenTheBars(Field, Free)) << "the field";
        // The herd and its fences clear of the hint strip, and every cow
        // inside her tile: on a pasture's top row she stands in front of
        // the fence, not on its rail.
        pMap->ForEachTileWithFlag(TD::CTileFlag::Pasture(), [&](uint8_t _uRow, uint8_t _uColumn, TD::CTile*) {
            EXPECT_GE(pMap->GetPosition().y + pMap->GetTileRect(_uRow, _uColumn).m_Min.y, kHintStripBottom)
                << "pasture tile " << int(_uRow) << " " << int(_uColumn);
        });
        for (const TD::CCow* pCow : pMap->All<TD::CCow>())
        {
            const Engine::CSkin* pSkin = pCow->GetSkin();
            ASSERT_NE(pSkin, nullptr);
            EXPECT_GE(pSkin->GetBoundingRectangle().m_Min.y, -pMap->GetTileHeight() / 2.0f) << "a cow's top";
        }

        // A minute of play after the opening (a lost level is no longer
        // playing, so the start was checked first).
        for (unsigned uFrame = 0; uFrame < kFramesPerMinute && Level.IsAlive(); ++uFrame)
            ASSERT_TRUE(Run.m_Harness.Step());
        // The aliens came; won or lost, the level stays until the player leaves.
        ASSERT_TRUE(Level.IsAlive());
        ASSERT_EQ(Game.GetCurrentLevel(), Level.Get());
        EXPECT_GE(Level->GetLaunchedAssaultCount(), 1u);
        EXPECT_GT(Level->GetLevelTime(), 55.0f);
        // The player quits in the middle of the level.
        EXPECT_EQ(Run.m_Harness.Finish(), 0);
    }
    catch (const TestSupport::CFatalThrown& Fatal)
    {
        FAIL() << Fatal.m_strReport;
    }
    catch (const Base::CException& Exception)
    {
        FAIL() << Exception.GetMessage();
    }
    for (const std::string& strReport : Reports.GetReports())
        ADD_FAILURE() << strReport;
}

INSTANTIATE_TEST_SUITE_P(Story, CampaignLevel, testing::Range(0u, uint32_t(std::size(kLevels))),
                         [](const testing::TestParamInfo<uint32_t>& _Info) { return std::string(kLevels[_Info.param]); });

// The first level's opening and hints, as a player meets them ---------------

// The hint strip's line of that name, empty while no hint is up.
std::string HintText(TD::CTD& _Game, const char* _szLine)
{
    GUI::CGuiModule* pModule = _Game.GetGuiManager()->GetModule(Base::CString("Hints"));
    GUI::CForm* pHint = pModule != nullptr ? pModule->GetForm(Base::CString("Hint")) : nullptr;
    if (pHint == nullptr || !pHint->IsVisible() || pModule->IsWaitingForDeletion(pHint))
        return std::string();
    const auto* pText = Base::DynamicCast<GUI::CText>(pHint->GetChild(Base::CString(_szLine)));
    return pText != nullptr ? std::string(pText->GetText().c_str()) : std::string();
}

// The first level, its opening on the ship's view.
TD::CLevel* OpenFirstLevel(CCampaignRun& _Run)
{
    TD::CLevel* pLevel = _Run.Play(0);
    if (pLevel == nullptr ||
        !_Run.m_Harness.StepUntil([&] { return IsIn<TD::CLevelSeeShipState>(pLevel); }, 5 * 60))
        return nullptr;
    return pLevel;
}

// The first level past its opening, in play.
TD::CLevel* PlayFirstLevel(CCampaignRun& _Run)
{
    TD::CLevel* pLevel = OpenFirstLevel(_Run);
    return pLevel != nullptr && TestSupport::CMenuDriver(_Run.m_Harness).SkipOpening() ? pLevel : nullptr;
}

// A point of the scene clear of the HUD's bars.
constexpr float kSceneX = 512.0f;
constexpr float kSceneY = 400.0f;

enum class SkipBy
{
    Click,
    Key
};

class OpeningSkip : public testing::TestWithParam<SkipBy>
{
};

// The scenes stay for seconds; a click on them or a key moves the opening on
// at once. The first field shows the ship alone: the play starts after the
// camera's travel back.
TEST_P(OpeningSkip, StartsThePlayAfterTheTravelBack)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    TD::CLevel* pLevel = OpenFirstLevel(Run);
    ASSERT_NE(pLevel, nullptr);
    Run.m_Harness.Step();
    EXPECT_FALSE(pLevel->IsStarted());
    if (GetParam() == SkipBy::Click)
        Run.m_Harness.Input().Click(kSceneX, kSceneY);
    else
    {
        Run.m_Harness.Input().KeyDown(Engine::KeyScanCode::Space);
        Run.m_Harness.Input().KeyUp(Engine::KeyScanCode::Space);
    }
    EXPECT_TRUE(Run.m_Harness.StepUntil([&] { return pLevel->IsStarted(); }, 2 * 60));
    EXPECT_EQ(pLevel->GetShip(), nullptr);
    EXPECT_EQ(Run.m_Harness.Finish(), 0);
}

// The second field shows the ship, then the barn: one click or key moves the
// opening one scene on, as its line says, never past both at once.
TEST_P(OpeningSkip, OneInputMovesTheOpeningOneSceneOn)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    TD::CLevel* pLevel = Run.Play(1);
    ASSERT_NE(pLevel, nullptr);
    ASSERT_TRUE(pLevel->IsBarnAvailable());
    ASSERT_TRUE(Run.m_Harness.StepUntil([&] { return IsIn<TD::CLevelSeeShipState>(pLevel); }, 5 * 60));
    auto GoOn = [&]
    {
        if (GetParam() == SkipBy::Click)
            Run.m_Harness.Input().Click(kSceneX, kSceneY);
        else
        {
            Run.m_Harness.Input().KeyDown(Engine::KeyScanCode::Space);
            Run.m_Harness.Input().KeyUp(Engine::KeyScanCode::Space);
        }
    };
    GoOn();
    // Well before the ship's own time is up.
    EXPECT_TRUE(Run.m_Harness.StepUntil(
        [&] { return pLevel->IsStarted() || IsIn<TD::CLevelSeeBarnState>(pLevel); }, 2 * 60));
    EXPECT_TRUE(IsIn<TD::CLevelSeeBarnState>(pLevel));
    EXPECT_FALSE(pLevel->IsStarted());
    GoOn();
    EXPECT_TRUE(Run.m_Harness.StepUntil([&] { return pLevel->IsStarted(); }, 2 * 60));
    EXPECT_EQ(pLevel->GetBarn(), nullptr);
    EXPECT_EQ(Run.m_Harness.Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Input, OpeningSkip, testing::Values(SkipBy::Click, SkipBy::Key),
                         [](const testing::TestParamInfo<SkipBy>& _Info)
                         { return _Info.param == SkipBy::Click ? std::string("Click") : std::string("Key"); });

// Only a key that types or confirms answers the opening's "press a key": a
// modifier, a function key or an arrow alone leaves the scene, and so does
// Alt+Enter, which the game takes for the full screen.
TEST(OpeningSkip, KeysThatNeitherTypeNorConfirmLeaveTheScene)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    TD::CLevel* pLevel = Run.Play(1);
    ASSERT_NE(pLevel, nullptr);
    ASSERT_TRUE(Run.m_Harness.StepUntil([&] { return IsIn<TD::CLevelSeeShipState>(pLevel); }, 5 * 60));
    auto& Input = Run.m_Harness.Input();
    using Key = Engine::KeyScanCode::Value;
    const Key NoAnswers[] = {Engine::KeyScanCode::LeftShift,  Engine::KeyScanCode::RightShift,
                             Engine::KeyScanCode::LeftControl, Engine::KeyScanCode::RightControl,
                             Engine::KeyScanCode::LeftAlt,    Engine::KeyScanCode::RightAlt,
                             Engine::KeyScanCode::CapsLock,   Engine::KeyScanCode::LeftWindows,
                             Engine::KeyScanCode::F5,         Engine::KeyScanCode::UpArrow,
                             Engine::KeyScanCode::Tabulation};
    for (const Key NoAnswer : NoAnswers)
    {
        Input.KeyDown(NoAnswer);
        Input.KeyUp(NoAnswer);
        ASSERT_TRUE(Run.m_Harness.Step());
        EXPECT_TRUE(IsIn<TD::CLevelSeeShipState>(pLevel)) << "after key " << NoAnswer;
    }
    Engine::CRenderer* pRenderer = Run.m_Harness.Game().GetRenderer();
    ASSERT_NE(pRenderer, nullptr);
    const bool bFullScreen = pRenderer->IsFullScreen();
    for (int iToggle = 0; iToggle < 2; ++iToggle)
    {
        Input.KeyDown(Engine::KeyScanCode::LeftAlt);
        Input.KeyDown(Engine::KeyScanCode::Return);
        Input.KeyUp(Engine::KeyScanCode::Return);
        Input.KeyUp(Engine::KeyScanCode::LeftAlt);
        EXPECT_EQ(pRenderer->IsFullScreen(), iToggle == 0 ? !bFullScreen : bFullScreen);
        for (int i = 0; i < 30; ++i)
            ASSERT_TRUE(Run.m_Harness.Step());
        EXPECT_TRUE(IsIn<TD::CLevelSeeShipState>(pLevel)) << "after Alt+Enter " << iToggle + 1;
    }
    // Enter alone confirms.
    Input.KeyDown(Engine::KeyScanCode::Return);
    Input.KeyUp(Engine::KeyScanCode::Return);
    EXPECT_TRUE(Run.m_Harness.StepUntil(
        [&] { return pLevel->IsStarted() || IsIn<TD::CLevelSeeBarnState>(pLevel); }, 2 * 60));
    EXPECT_TRUE(IsIn<TD::CLevelSeeBarnState>(pLevel));
    EXPECT_EQ(Run.m_Harness.Finish(), 0);
}

TEST(OpeningSkip, EscapeStaysThePauseKey)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    TD::CLevel* pLevel = OpenFirstLevel(Run);
    ASSERT_NE(pLevel, nullptr);
    Run.m_Harness.Input().KeyDown(Engine::KeyScanCode::Escape);
    Run.m_Harness.Input().KeyUp(Engine::KeyScanCode::Escape);
    for (int i = 0; i < 2 * 60; ++i)
        ASSERT_TRUE(Run.m_Harness.Step());
    EXPECT_TRUE(Run.m_Harness.Game().IsPaused());
    EXPECT_FALSE(pLevel->IsStarted());
    EXPECT_TRUE(IsIn<TD::CLevelSeeShipState>(pLevel));
    // Resumed before the level started, the field still waits for the start.
    ASSERT_NE(pLevel->GetBarney(), nullptr);
    EXPECT_FALSE(pLevel->GetBarney()->IsActive());
    Run.m_Harness.Game().Resume();
    ASSERT_TRUE(Run.m_Harness.Step());
    EXPECT_FALSE(Run.m_Harness.Game().IsPaused());
    EXPECT_TRUE(pLevel->GetBarney()->IsActive());
    EXPECT_FALSE(pLevel->GetMap()->IsActive());
    EXPECT_EQ(Run.m_Harness.Finish(), 0);
}

// Barney and the map belong to the level: the pause that stops the level
// stops them too, or Barney would go on throwing cogs (every 8 s, up to five
// on the field) at a game that stands still.
TEST(Campaign, APauseStopsBarneysCogsAndResumingBringsThemBack)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    TD::CLevel* pLevel = OpenFirstLevel(Run);
    ASSERT_NE(pLevel, nullptr);
    ASSERT_TRUE(TestSupport::CMenuDriver(Run.m_Harness).SkipOpening());
    TD::CMap* pMap = pLevel->GetMap();
    TD::CBarney* pBarney = pLevel->GetBarney();
    ASSERT_NE(pBarney, nullptr);

    Run.m_Harness.Game().Pause();
    ASSERT_TRUE(Run.m_Harness.Step());
    ASSERT_TRUE(Run.m_Harness.Game().IsPaused());
    EXPECT_FALSE(pLevel->IsActive());
    EXPECT_FALSE(pBarney->IsActive());
    EXPECT_FALSE(pMap->IsActive());
    const uint32_t uCogs = pMap->GetCogCount();
    for (int i = 0; i < 20 * 60; ++i)
        ASSERT_TRUE(Run.m_Harness.Step());
    EXPECT_EQ(pMap->GetCogCount(), uCogs);

    Run.m_Harness.Game().Resume();
    ASSERT_TRUE(Run.m_Harness.Step());
    EXPECT_TRUE(pLevel->IsActive());
    EXPECT_TRUE(pBarney->IsActive());
    EXPECT_TRUE(pMap->IsActive());
    EXPECT_TRUE(Run.m_Harness.StepUntil([&] { return pMap->GetCogCount() > uCogs; }, 10 * 60));
    EXPECT_EQ(Run.m_Harness.Finish(), 0);
}

// The menus always end a level before the next; a level replaced without an
// ending leaves its hint and its input handlers behind until the next click,
// which the new level's opening still gets. (The level's own events report
// the subscribers they still had as they go.)
TEST(OpeningSkip, ALevelReplacedInItsOpeningLeavesNothingBehind)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    const TestSupport::CAssertionRecorder Reports;
    ASSERT_NE(OpenFirstLevel(Run), nullptr);
    TD::CLevel* pSecond = Run.Play(1);
    ASSERT_NE(pSecond, nullptr);
    ASSERT_TRUE(Run.m_Harness.StepUntil([&] { return IsIn<TD::CLevelSeeShipState>(pSecond); }, 5 * 60));
    // A click for each scene: the ship, then the barn.
    Run.m_Harness.Input().Click(kSceneX, kSceneY);
    ASSERT_TRUE(Run.m_Harness.StepUntil([&] { return IsIn<TD::CLevelSeeBarnState>(pSecond); }, 2 * 60));
    Run.m_Harness.Input().Click(kSceneX, kSceneY);
    ASSERT_TRUE(Run.m_Harness.StepUntil([&] { return pSecond->IsStarted(); }, 2 * 60));
    Run.m_Harness.Step();
    GUI::CGuiModule* pHints = Run.m_Harness.Game().GetGuiManager()->GetModule(Base::CString("Hints"));
    ASSERT_NE(pHints, nullptr);
    EXPECT_EQ(pHints->GetFormCount(), 1u);
    EXPECT_EQ(HintText(Run.m_Harness.Game(), "Line"), "Two roads now: build where they meet to guard both.");
    EXPECT_EQ(Run.m_Harness.Finish(), 0);
}

struct SHintCase
{
    const char* m_szLanguage;
    // In the game's code page.
    const char* m_szShip;
    const char* m_szSkip;
    const char* m_szDeck;
    const char* m_szZapper;
};

void PrintTo(const SHintCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szLanguage;
}

class FirstLevelHints : public testing::TestWithParam<SHintCase>
{
};

// The hints in the player's language: the ship's while it shows, the deck's
// as the play starts, the zapper's once the first alien has landed; each
// stays until it could be read, whatever is clicked, and the next waits its
// turn.
TEST_P(FirstLevelHints, ComeAtTheirMomentInThePlayersLanguage)
{
    const SHintCase& Case = GetParam();
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder(),
                     std::string("-forcelanguage ") + Case.m_szLanguage);
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    TestSupport::CAssertionRecorder Reports;
    TD::CTD& Game = Run.m_Harness.Game();
    TD::CLevel* pLevel = OpenFirstLevel(Run);
    ASSERT_NE(pLevel, nullptr);
    EXPECT_EQ(HintText(Game, "Line"), Case.m_szShip);
    EXPECT_EQ(HintText(Game, "Note"), Case.m_szSkip);

    Run.m_Harness.Input().Click(kSceneX, kSceneY);
    ASSERT_TRUE(Run.m_Harness.StepUntil([&] { return pLevel->IsStarted(); }, 2 * 60));
    Run.m_Harness.Step();
    EXPECT_EQ(HintText(Game, "Line"), Case.m_szDeck);
    EXPECT_EQ(HintText(Game, "Note"), "");

    // Clicks at once leave it up: on the field, and on the deck card the
    // hint speaks of.
    Run.m_Harness.Input().Click(kSceneX, kSceneY);
    Run.m_Harness.Step();
    EXPECT_EQ(HintText(Game, "Line"), Case.m_szDeck);
    TestSupport::CMenuDriver Menus(Run.m_Harness);
    ASSERT_TRUE(Menus.Press(Menus.Form("Hud", "Deck"), "Deck0"));
    EXPECT_EQ(HintText(Game, "Line"), Case.m_szDeck);
    Game.GetPlayer()->GetPlayerHand()->DropCurrentTool();
    // The first alien's hint waits for the deck's to be read.
    ASSERT_TRUE(Run.m_Harness.StepUntil([&] { return pLevel->IsThereLivingAlien(); }, 10 * 60));
    Run.m_Harness.Step();
    EXPECT_EQ(HintText(Game, "Line"), Case.m_szDeck);
    for (int i = 0; i < 5 * 60; ++i)
        ASSERT_TRUE(Run.m_Harness.Step());
    // Read: a click on the field puts it away, and the waiting one comes.
    Run.m_Harness.Input().Click(kSceneX, kSceneY);
    Run.m_Harness.Step();
    EXPECT_EQ(HintText(Game, "Line"), Case.m_szZapper);
    // Taking the zapper is what it asks: it goes at once.
    Game.GetPlayer()->GetPlayerHand()->ToggleZapper();
    Run.m_Harness.Step();
    EXPECT_NE(HintText(Game, "Line"), Case.m_szZapper);
    EXPECT_TRUE(Reports.GetReports().empty()) << testing::PrintToString(Reports.GetReports());
    EXPECT_EQ(Run.m_Harness.Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, FirstLevelHints,
    testing::Values(SHintCase{"English", "The alien ship: these aliens are coming for your cows.",
                              "Click or press a key to go on.",
                              "Build a tower: click a deck card, then grass by the road.",
                              "An alien! Take the zapper, bottom right, and hold the click on it."},
                    SHintCase{"French", "Le vaisseau : ces aliens viennent pour vos vaches.",
                              "Cliquez ou appuyez sur une touche pour continuer.",
                              "Une tour : cliquez une carte, puis l'herbe pr\xe8s du chemin.",
                              "Un alien ! Zappeur en bas \xe0 droite : maintenez le clic dessus."}),
    [](const testing::TestParamInfo<SHintCase>& _Info) { return std::string(_Info.param.m_szLanguage); });

// The ship's hint speaks of the ship: it never shows over the field while
// the screen darkens on the way to the ship, and it is up once the ship is.
TEST(FirstLevelHints, TheShipsHintComesWithTheShipsView)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    TD::CTD& Game = Run.m_Harness.Game();
    const std::string strShip(Game.GetLocalizer()->LocalizeText("TUTO_SHIP").c_str());
    TD::CLevel* pLevel = Run.Play(0);
    ASSERT_NE(pLevel, nullptr);
    ASSERT_TRUE(pLevel->IsShipAvailable());
    const auto ShipInView = [&] { return pLevel->GetShip() != nullptr && pLevel->GetShip()->GetPosition().y > -0.5f; };
    int iFramesOverTheField = 0;
    for (int i = 0; i < 3 * 60 && !IsIn<TD::CLevelSeeShipState>(pLevel); ++i)
    {
        if (HintText(Game, "Line") == strShip && !ShipInView())
            ++iFramesOverTheField;
        ASSERT_TRUE(Run.m_Harness.Step());
    }
    ASSERT_TRUE(IsIn<TD::CLevelSeeShipState>(pLevel));
    EXPECT_EQ(iFramesOverTheField, 0);
    EXPECT_EQ(HintText(Game, "Line"), strShip);
    EXPECT_EQ(Run.m_Harness.Finish(), 0);
}

// Left alone, the first field's hints come one after the other, each up
// long enough to be read, none lost to the next; their strip is drawn under
// the HUD's module, so the pause's veil covers it with the field.
TEST(FirstLevelHints, EachComesInTurnAndThePauseCoversThem)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    TD::CTD& Game = Run.m_Harness.Game();
    TD::CLevel* pLevel = PlayFirstLevel(Run);
    ASSERT_NE(pLevel, nullptr);
    std::vector<std::string> Shown;
    std::vector<int> Frames;
    for (int i = 0; i < 60 * 60; ++i)
    {
        const std::string strLine = HintText(Game, "Line");
        if (!strLine.empty() && (Shown.empty() || Shown.back() != strLine))
        {
            Shown.push_back(strLine);
            Frames.push_back(0);
        }
        if (!strLine.empty())
            ++Frames.back();
        ASSERT_TRUE(Run.m_Harness.StepWithoutDrawing());
    }
    const auto Localized = [&Game](const char* _szId) { return std::string(Game.GetLocalizer()->LocalizeText(_szId)); };
    EXPECT_EQ(Shown, (std::vector<std::string>{Localized("TUTO_DECK"), Localized("TUTO_ZAPPER"), Localized("TUTO_COGS")}));
    for (size_t i = 0; i < Frames.size(); ++i)
        EXPECT_GE(Frames[i], 10 * 60) << Shown[i];

    GUI::CGuiManager* pGui = Game.GetGuiManager();
    int iHints = -1;
    int iHud = -1;
    for (uint32_t i = 0; i < pGui->GetModuleCount(); ++i)
    {
        if (pGui->GetModule(i) == pGui->GetModule(Base::CString("Hints")))
            iHints = int(i);
        if (pGui->GetModule(i) == pGui->GetModule(Base::CString("Hud")))
            iHud = int(i);
    }
    ASSERT_GE(iHints, 0);
    EXPECT_LT(iHints, iHud);
    EXPECT_EQ(Run.m_Harness.Finish(), 0);
}

// The deck's first tower on the first tile that takes it, built as a player
// builds: the card taken, then the tile pointed at and clicked.
bool BuildTheFirstTower(CCampaignRun& _Run, TD::CMap& _Map)
{
    TD::CTYXPlayer* pPlayer = _Run.m_Harness.Game().GetPlayer();
    const uint32_t uTowers = _Map.GetTowerCount();
    pPlayer->GetPlayerHand()->ToggleBuildTower(pPlayer->GetSlot(0).GetTemplate());
    for (uint8_t uRow = 0; uRow < _Map.GetRowCount(); ++uRow)
        for (uint8_t uColumn = 0; uColumn < _Map.GetColumnCount(); ++uColumn)
        {
            const CFloat2 At = _Map.GetPosition() + _Map.GetTileCenter(uRow, uColumn);
            _Run.m_Harness.Input().MoveMouse(At.x, At.y);
            _Run.m_Harness.Step();
            if (!pPlayer->GetBuildTowerTool()->IsBuildable())
                continue;
            _Run.m_Harness.Input().Click(At.x, At.y);
            _Run.m_Harness.Step();
            return _Map.GetTowerCount() == uTowers + 1;
        }
    return false;
}

// A tower an alien starts taking apart shows it where it stands, and the
// first time a hint names the alien: the tower can still be saved.
TEST(FirstLevelHints, ATowerTakenApartIsShownAndItsAlienNamed)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    TD::CTD& Game = Run.m_Harness.Game();
    TD::CLevel* pLevel = PlayFirstLevel(Run);
    ASSERT_NE(pLevel, nullptr);
    TD::CMap* pMap = pLevel->GetMap();
    ASSERT_TRUE(BuildTheFirstTower(Run, *pMap));
    std::vector<TD::CCreep*> Creeps;
    ASSERT_TRUE(Run.m_Harness.StepUntil(
        [&] {
            Creeps = pMap->All<TD::CCreep>().ToVector();
            return !Creeps.empty();
        },
        20 * 60));
    std::vector<TD::CTower*> Towers = pMap->All<TD::CTower>().ToVector();
    ASSERT_EQ(Towers.size(), 1u);
    TD::CTower* pTower = Towers.front();
    const std::string strAlien =
        Game.GetLocalizer()->LocalizeText(Creeps.front()->GetCreepTemplate()->m_strNameIdentifier).c_str();
    std::string strHint = Game.GetLocalizer()->LocalizeText("TUTO_SABOTAGE").c_str();
    strHint.replace(strHint.find("%s"), 2, strAlien);
    // The hint up when it starts is the one the first alien brought.
    const std::string strBefore = HintText(Game, "Line");
    ASSERT_NE(strBefore, "");
    pTower->StartDisassembly(Creeps.front());
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(Run.m_Harness.Step());
    EXPECT_EQ(std::string(pTower->GetAnimationName()), "Disassembled");
    // At once: the tower is gone in seconds. The hint it replaced comes back.
    EXPECT_EQ(HintText(Game, "Line"), strHint);
    EXPECT_TRUE(Run.m_Harness.StepUntil([&] { return HintText(Game, "Line") == strBefore; }, 20 * 60));
    EXPECT_EQ(Run.m_Harness.Finish(), 0);
}

// A handler that came before the field's own may send the tower away as its
// disassembly starts: the field's script is handed no tower then, and plays
// on (it failed, and the field was left, when it read the tower regardless).
TEST(FirstLevelHints, ATowerSentAwayByAnEarlierHandlerLeavesTheFieldInPlay)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    TD::CTD& Game = Run.m_Harness.Game();
    struct CSendAway : Base::CEventSubscriber<void(TD::CTower*)>
    {
        void Call(TD::CTower* _pTower) override { _pTower->Despawn(); }
    } SendAway;
    // Heard before the field's script subscribes: at the map's first frame.
    if (GUI::CGuiModule* pMenu = Game.GetGuiManager()->GetModule(Base::CString("Menu")))
        pMenu->Hide();
    Game.SetCurrentLevel(Game.GetStoryLine()->GetLevelInfo(0));
    TD::CMap* pMap = nullptr;
    ASSERT_TRUE(Run.m_Harness.StepUntil(
        [&] {
            TD::CLevel* pLevel = Game.GetCurrentLevel();
            pMap = pLevel != nullptr ? pLevel->GetMap() : nullptr;
            return pMap != nullptr;
        },
        600));
    pMap->RegisterToEventTowerDisassemblyStarted(&SendAway);
    const Base::CHandle<TD::CLevel> Level(Game.GetCurrentLevel());
    ASSERT_TRUE(Run.m_Harness.StepUntil([&] { return Level->IsSetUp(); }, 600));
    ASSERT_TRUE(TestSupport::CMenuDriver(Run.m_Harness).SkipOpening());
    ASSERT_TRUE(BuildTheFirstTower(Run, *pMap));
    std::vector<TD::CCreep*> Creeps;
    ASSERT_TRUE(Run.m_Harness.StepUntil(
        [&] {
            Creeps = pMap->All<TD::CCreep>().ToVector();
            return !Creeps.empty();
        },
        20 * 60));
    std::vector<TD::CTower*> Towers = pMap->All<TD::CTower>().ToVector();
    ASSERT_EQ(Towers.size(), 1u);
    Towers.front()->StartDisassembly(Creeps.front());
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(Run.m_Harness.Step());
    EXPECT_TRUE(Level.IsAlive());
    EXPECT_EQ(Game.GetCurrentLevel(), Level.Get());
    EXPECT_EQ(std::string(TD::GetFieldScriptFailureFile().c_str()), "");
    if (Level.IsAlive())
        pMap->UnregisterFromEventTowerDisassemblyStarted(&SendAway);
    EXPECT_EQ(Run.m_Harness.Finish(), 0);
}

// A ninja log the zapper hits stays a log and holds the field open until it
// is worn down: the first hit of the field says so at once, the next ones
// do not say it again.
TEST(FirstLevelHints, TheFirstZappedLogIsTold)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    TD::CTD& Game = Run.m_Harness.Game();
    TD::CLevel* pLevel = PlayFirstLevel(Run);
    ASSERT_NE(pLevel, nullptr);
    TD::CMap* pMap = pLevel->GetMap();
    Engine::CResourceHandle Template =
        Engine::GetResourceManager().LoadResource(Base::CFileName("Data/Templates/NinjaLog.ahsobstacletemplate"));
    ASSERT_TRUE(Run.m_Harness.StepUntil(
        [&] { return Template.IsValidHandle() && Template.GetResource()->IsLoaded(); }, 120));
    // Two logs on grass far from the road, where no alien passes.
    std::vector<Base::CHandle<Base::CActor>> Logs;
    for (uint8_t uRow = 0; uRow < pMap->GetRowCount() && Logs.size() < 2; ++uRow)
        for (uint8_t uColumn = 0; uColumn < pMap->GetColumnCount() && Logs.size() < 2; ++uColumn)
        {
            const TD::CTile* pTile = pMap->GetTile(uRow, uColumn);
            if (uRow % 3 != 0 || uColumn < 9 || !pTile->HasFlag(TD::CTileFlag::Buildable()) ||
                !pMap->IsTileEmpty(uRow, uColumn))
                continue;
            TD::CObstacle* pLog = pMap->CreateActorOnTile(Template, uRow, uColumn);
            ASSERT_NE(Base::DynamicCast<TD::CNinjaLog>(pLog), nullptr);
            Logs.emplace_back(pLog);
        }
    ASSERT_EQ(Logs.size(), 2u);
    // The game lets go of every resource as it ends.
    Template.Release();
    const std::string strHint = Game.GetLocalizer()->LocalizeText("TUTO_NINJALOG").c_str();
    TestSupport::CMenuDriver Menus(Run.m_Harness);
    ASSERT_TRUE(Menus.Press(Menus.Form("Hud", "Deck"), "Zapper"));
    ASSERT_EQ(Game.GetPlayer()->GetPlayerHand()->GetCurrentTool(),
              static_cast<TD::CPlayerSkill*>(Game.GetPlayer()->GetZapperTool()));
    // How often the hint came up, counted as it appears.
    int iTold = 0;
    bool bUp = false;
    auto Watch = [&]
    {
        const bool bNow = HintText(Game, "Line") == strHint;
        iTold += bNow && !bUp ? 1 : 0;
        bUp = bNow;
    };
    // Each log held under the beam until it is gone, as the hint asks, both
    // before they could turn into ninjas.
    for (const Base::CHandle<Base::CActor>& Log : Logs)
    {
        const CFloat2 At = pMap->GetPosition() + Base::DynamicCast<TD::CTDActor>(Log.Get())->GetPosition();
        Run.m_Harness.Input().MoveMouse(At.x, At.y);
        Run.m_Harness.Input().PressMouse();
        EXPECT_TRUE(Run.m_Harness.StepUntil(
            [&]
            {
                Watch();
                return !Log.IsAlive();
            },
            5 * 60));
        Run.m_Harness.Input().ReleaseMouse();
        EXPECT_EQ(iTold, 1);
    }
    // Told once, and not again after it went.
    for (int i = 0; i < 40 * 60; ++i)
    {
        ASSERT_TRUE(Run.m_Harness.StepWithoutDrawing());
        Watch();
    }
    EXPECT_EQ(iTold, 1);
    EXPECT_FALSE(bUp);
    EXPECT_EQ(Run.m_Harness.Finish(), 0);
}

// The Orchard tells its two roads as the play starts, and the wrench, which
// takes a tower apart, only once a tower stands.
TEST(FieldHints, TheOrchardTellsItsRoadsFirstAndTheWrenchOnceATowerStands)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    TD::CTD& Game = Run.m_Harness.Game();
    const auto Localized = [&Game](const char* _szId) { return std::string(Game.GetLocalizer()->LocalizeText(_szId)); };
    const uint32_t uOrchard = uint32_t(std::find(std::begin(kLevels), std::end(kLevels), std::string("Orchard")) - std::begin(kLevels));
    TD::CLevel* pLevel = Run.Play(uOrchard);
    ASSERT_NE(pLevel, nullptr);
    ASSERT_TRUE(TestSupport::CMenuDriver(Run.m_Harness).SkipOpening());
    std::set<std::string> Shown;
    for (int i = 0; i < 20 * 60; ++i)
    {
        Shown.insert(HintText(Game, "Line"));
        ASSERT_TRUE(Run.m_Harness.StepWithoutDrawing());
    }
    EXPECT_EQ(Shown.count(Localized("TUTO_TWO_PASTURES")), 1u);
    EXPECT_EQ(Shown.count(Localized("TUTO_WRENCH")), 0u);
    ASSERT_TRUE(BuildTheFirstTower(Run, *pLevel->GetMap()));
    EXPECT_TRUE(Run.m_Harness.StepUntil([&] { return HintText(Game, "Line") == Localized("TUTO_WRENCH"); }, 20 * 60));
    EXPECT_EQ(Run.m_Harness.Finish(), 0);
}

// The Stonefield's portals are stones by the road until an alien opens
// them: the hint about them comes then, not as the play starts.
TEST(FieldHints, TheStonefieldTellsItsPortalsOnceAnAlienOpensThem)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    TD::CTD& Game = Run.m_Harness.Game();
    const std::string strPortals = Game.GetLocalizer()->LocalizeText("TUTO_PORTALS").c_str();
    const uint32_t uStonefield =
        uint32_t(std::find(std::begin(kLevels), std::end(kLevels), std::string("Stonefield")) - std::begin(kLevels));
    TD::CLevel* pLevel = Run.Play(uStonefield);
    ASSERT_NE(pLevel, nullptr);
    ASSERT_TRUE(TestSupport::CMenuDriver(Run.m_Harness).SkipOpening());
    TD::CMap* pMap = pLevel->GetMap();
    const auto AnyOpen = [pMap]
    {
        for (TD::CTDObject* pObject : pMap->All<TD::CTDObject>())
            if (const auto* pPortal = Base::DynamicCast<TD::CPortal>(pObject); pPortal != nullptr && pPortal->IsOpen())
                return true;
        return false;
    };
    bool bToldEarly = false;
    for (int i = 0; i < 90 * 60 && !AnyOpen(); ++i)
    {
        bToldEarly = bToldEarly || HintText(Game, "Line") == strPortals;
        ASSERT_TRUE(Run.m_Harness.StepWithoutDrawing());
    }
    ASSERT_TRUE(AnyOpen());
    EXPECT_FALSE(bToldEarly);
    bool bTold = false;
    for (int i = 0; i < 20 * 60 && !bTold; ++i)
    {
        ASSERT_TRUE(Run.m_Harness.StepWithoutDrawing());
        bTold = HintText(Game, "Line") == strPortals;
    }
    EXPECT_TRUE(bTold);
    EXPECT_EQ(Run.m_Harness.Finish(), 0);
}

// The first level as the play starts, its deck hint over the field: a window
// large enough to read it.
TEST(FirstLevelHints, TheDeckHintOverTheField)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder(), "-width 512 -height 384");
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    // The previews and the cows start their animations at random moments:
    // the same draws every run.
    Maths::CRandomGenerator::GetInstance() = Maths::CRandomGenerator();
    TD::CLevel* pLevel = OpenFirstLevel(Run);
    ASSERT_NE(pLevel, nullptr);
    Run.m_Harness.Input().Click(kSceneX, kSceneY);
    ASSERT_TRUE(Run.m_Harness.StepUntil([&] { return pLevel->IsStarted(); }, 2 * 60));
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(Run.m_Harness.Step());
    ASSERT_NE(HintText(Run.m_Harness.Game(), "Line"), "");
    const Engine::CUInt2 Size = Run.m_Harness.GetFrameSize();
    RenderTest::ExpectMatchesGolden(Run.m_Harness.CaptureFrame(), Size.x, Size.y,
                                    std::string(OSTRAVEL_TEST_FIXTURES) + "/app/fixtures/FirstLevelHint.png");
    EXPECT_EQ(Run.m_Harness.Finish(), 0);
}

struct SBrokenLevelCase
{
    const char* m_szName;
    // Empty: the file is removed.
    const char* m_szText;
};

void PrintTo(const SBrokenLevelCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class BrokenLevelFile : public testing::TestWithParam<SBrokenLevelCase>
{
};

// The first level's file changed in a copy of the bundled data: missing or
// damaged, it is read when the field is chosen and leaves the level empty
// and the game going, with the file named in the log.
TEST_P(BrokenLevelFile, IsNamedInTheError)
{
    const SBrokenLevelCase& Case = GetParam();
    const std::string strFile = std::string(kLevels[0]) + ".ahslevel";
    TestSupport::CTempDir Temp;
    const std::string strData = Temp.Join("Data");
    std::filesystem::copy(TestSupport::CGameHarness::GetBundledDataFolder(), strData,
                          std::filesystem::copy_options::recursive);
    const std::string strLevel = strData + "/Levels/" + strFile;
    if (*Case.m_szText == '\0')
        std::filesystem::remove(strLevel);
    else
        std::ofstream(strLevel, std::ios::binary | std::ios::trunc) << Case.m_szText;

    CCampaignRun Run(strData);
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    TestSupport::CAssertionRecorder Reports;
    bool bEnded = false;
    try
    {
        Run.Play(0);
        for (int i = 0; i < 30; ++i)
            ASSERT_TRUE(Run.m_Harness.Step());
    }
    catch (const Base::CException&)
    {
        bEnded = true;
    }
    // Reported, or said in the log.
    const std::vector<std::string>& Lines = Run.m_Harness.Log().m_Lines;
    EXPECT_TRUE(Reports.Contains(strFile) ||
                std::any_of(Lines.begin(), Lines.end(),
                            [&](const std::string& _strLine) { return _strLine.find(strFile) != std::string::npos; }))
        << testing::PrintToString(Reports.GetReports());
    ASSERT_FALSE(bEnded) << "the game ended";
    ASSERT_NE(Run.m_Harness.Game().GetCurrentLevel(), nullptr);
    EXPECT_FALSE(Run.m_Harness.Game().GetCurrentLevel()->IsSetUp());
    EXPECT_EQ(Run.m_Harness.Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenLevelFile,
    testing::Values(SBrokenLevelCase{"Missing", ""},
                    // The header promises more than the body holds.
                    SBrokenLevelCase{"Damaged", "ZRA\r\nahs\r\nlevel\r\n1 1\r\n\r\n999\r\n"},
                    // Edited by hand: the master file no longer vouches for it.
                    SBrokenLevelCase{"HandEdited", "ROOT\r\n{\r\n\tMap Data/Maps/Nowhere.ahsmap\r\n}\r\n"}),
    [](const testing::TestParamInfo<SBrokenLevelCase>& _Info) { return std::string(_Info.param.m_szName); });
} // namespace

namespace
{
// The first registered actor of the kind T among those of its family.
template <class T, class TFamily>
T* FindOnMap(const TD::CMap& _Map)
{
    for (TFamily* pActor : _Map.All<TFamily>())
        if (pActor->IsTypeOf(T::GetStaticType()))
            return static_cast<T*>(pActor);
    return nullptr;
}

// In the level where red ninjas first come: one killed leaves a log where it
// fell, and the log, left alone, lets a blue ninja out.
TEST(Campaign, AKilledRedNinjaLeavesALogThatLeftAloneLetsABlueNinjaOut)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    TestSupport::CAssertionRecorder Reports;
    try
    {
        const uint32_t uStep = static_cast<uint32_t>(
            std::find(std::begin(kLevels), std::end(kLevels), std::string("Stonefield")) - std::begin(kLevels));
        TD::CLevel* pLevel = Run.Play(uStep);
        ASSERT_NE(pLevel, nullptr);
        const TD::CMap& Map = *pLevel->GetMap();
        TD::CRedNinja* pNinja = nullptr;
        ASSERT_TRUE(Run.m_Harness.StepUntil(
            [&] { return (pNinja = FindOnMap<TD::CRedNinja, TD::CCreep>(Map)) != nullptr; },
            2 * kFramesPerMinute));
        // Once it has walked in from the entrance.
        for (int i = 0; i < 60; ++i)
            ASSERT_TRUE(Run.m_Harness.Step());
        pNinja = FindOnMap<TD::CRedNinja, TD::CCreep>(Map);
        ASSERT_NE(pNinja, nullptr);
        const CFloat2 Fallen = pNinja->GetPosition();
        pNinja->Damage(pNinja->GetLife() + 1.0f);

        TD::CNinjaLog* pLog = nullptr;
        ASSERT_TRUE(Run.m_Harness.StepUntil(
            [&] { return (pLog = FindOnMap<TD::CNinjaLog, TD::CTDObject>(Map)) != nullptr; }, 120));
        EXPECT_NEAR(pLog->GetPosition().x, Fallen.x, 1.0f);
        EXPECT_NEAR(pLog->GetPosition().y, Fallen.y, 1.0f);
        // The red ninja itself is gone, dead, not swapped for a live one.
        EXPECT_TRUE(Run.m_Harness.StepUntil(
            [&] { return FindOnMap<TD::CRedNinja, TD::CCreep>(Map) == nullptr; }, 120));

        // Nobody zaps it: its countdown (a few seconds) runs out.
        ASSERT_TRUE(Run.m_Harness.StepUntil(
            [&] { return FindOnMap<TD::CBlueNinja, TD::CCreep>(Map) != nullptr; }, 20 * 60));
        EXPECT_TRUE(Run.m_Harness.StepUntil(
            [&] { return FindOnMap<TD::CNinjaLog, TD::CTDObject>(Map) == nullptr; }, 120));
        EXPECT_EQ(Run.m_Harness.Finish(), 0);
    }
    catch (const TestSupport::CFatalThrown& Fatal)
    {
        FAIL() << Fatal.m_strReport;
    }
    for (const std::string& strReport : Reports.GetReports())
        ADD_FAILURE() << strReport;
}
} // namespace
