// A whole level played through the harness on the bundled meadow with the
// bundled kinds: a cannon taken from a deck slot and built by synthetic
// clicks wins it; without it the grunts take the cows and the level is lost.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/EventSubscriber.h"
#include "base/Handle.h"
#include "base/maths/RandomGenerator.h"
#include "engine/resources/ResourceManager.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/forms/Form.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/towers/Tower.h"
#include "td/app/StatManager.h"
#include "td/app/TD.h"
#include "td/field/Map.h"
#include "td/level/SlotButtons.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "td/player/Pointer.h"
#include "td/player/tools/BuildTower.h"
#include "tests/support/LevelEndingWatch.h"
#include "tests/td/level/LevelFixture.h"

namespace LevelTest
{
namespace
{
// Where the cannon goes: grass in the path's bend, which passes within two
// tiles on three sides.
constexpr uint8_t TowerRow = 5;
constexpr uint8_t TowerColumn = 4;

class LevelGameTest : public LevelFixture
{
protected:
    // Assaults of grunts from the main entrance (two unless told), one at
    // each of the times given (two unless told), one cannon on offer and its
    // cost in cogs; the level starts at once, as its script would.
    void StartMeadowLevel(uint32_t _uAssaults = 2, const std::vector<float>& _GruntTimes = {0.0f, 3.0f})
    {
        Maths::CRandomGenerator::GetInstance() = Maths::CRandomGenerator();
        Engine::CResourceManager& Manager = Engine::GetResourceManager();
        auto Load = [&](const char* _szFile)
        { return Manager.LoadResource(Base::CFileName(_szFile)); };
        const Engine::CResourceHandle Map = Load("Data/Maps/Meadow.ahsmap");
        const Engine::CResourceHandle Cow = Load("Data/Templates/Cow.ahscowtemplate");
        const Engine::CResourceHandle Barney = Load("Data/Templates/Barney.ahsbarneytemplate");
        const Engine::CResourceHandle Haystack =
            Load("Data/Templates/Haystack.ahsobstacletemplate");
        const Engine::CResourceHandle Rock = Load("Data/Templates/Rock.ahsobstacletemplate");
        const Engine::CResourceHandle Grunt = Load("Data/Templates/Grunt.ahsalientemplate");
        m_Cannon = Load("Data/Templates/Cannon.ahstowertemplate");
        ASSERT_TRUE(StepUntil([&] { return !Manager.IsLoading(); }, 100));

        auto Data = Manager.GetNamedResource<TD::CLevelData>("Data/LevelTest/Meadow.ahslevel");
        Data->SetFileName(Base::CFileName("Data/LevelTest/Meadow.ahslevel"));
        Data->SetMapData(Map);
        Data->SetCowTemplate(Cow);
        Data->SetBarneyTemplate(Barney);
        Data->SetHaystackTemplate(Haystack);
        Data->SetRockTemplate(Rock);
        Data->SetDeckSize(1);
        Data->AddAvailableElement(m_Cannon);
        Data->SetStartingCogsCount(30);
        Data->SetBuildTowerAvailability(true);
        Data->SetAssaultCount(_uAssaults);
        for (uint32_t uWave = 0; uWave < _uAssaults; ++uWave)
        {
            TD::CCreepWaveInfo Wave;
            for (float fTime : _GruntTimes)
            {
                TD::CCreepWaveInfo::CKey Key;
                Key.m_fTime = fTime;
                Key.m_CreepTemplate = Grunt;
                Wave.AddKey(Key);
            }
            Data->SetWave(uWave, Wave);
        }
        Data->SetLoaded();
        ASSERT_NE(StartLevel(Data), nullptr);
        Level()->RegisterToEventEnded(&m_Ending);
        Level()->Start();
    }

    void TearDown() override
    {
        if (Level() != nullptr)
            Level()->UnregisterFromEventEnded(&m_Ending);
        if (m_pDeckSlot != nullptr)
            m_pDeckSlot->UnregisterFromEventClick(&m_SlotClick);
        LevelFixture::TearDown();
    }

    // The deck slot button a HUD would show; its click takes the build
    // tool with the slot's element, as the game's scripts do.
    void ShowDeckSlot()
    {
        GUI::CGuiManager* pGui = Game().GetGuiManager();
        GUI::CGuiModule* pModule = pGui->CreateModule("LevelGameTest");
        pModule->ActivateInputHandle();
        auto* pForm = new GUI::CForm(Base::CCRCString("Deck"));
        pModule->AddForm(pForm);
        pForm->Show();
        GUI::CWindow* pWindow = pGui->GetComponentFactory()->CreateComponent(
            Base::CCRCString("DeckSlot"), Base::CCRCString("DeckSlot"));
        m_pDeckSlot = Base::DynamicCast<TD::CDeckSlot>(pWindow);
        ASSERT_NE(m_pDeckSlot, nullptr);
        pForm->AddChildOnEnd(m_pDeckSlot);
        m_pDeckSlot->SetAbsolutePosition(Maths::C2DVector<float>(900, 650));
        m_pDeckSlot->SetAbsoluteSize(CSize2f(100, 100));
        m_SlotClick.Set(this, &LevelGameTest::OnSlotClicked);
        m_pDeckSlot->RegisterToEventClick(&m_SlotClick);
    }
    void OnSlotClicked(GUI::CButton*)
    {
        TD::CTYXPlayer* pPlayer = Game().GetPlayer();
        pPlayer->GetPlayerHand()->ToggleBuildTower(pPlayer->GetDeck()->GetSlot(0).GetTemplate());
    }

    void Click(const CFloat2& _Point)
    {
        m_Harness.Input().MoveMouse(_Point.x, _Point.y);
        Steps(1);
        m_Harness.Input().PressMouse();
        m_Harness.Input().ReleaseMouse();
        Steps(1);
    }

    bool PlayToTheEnd()
    {
        return StepUntil([&] { return m_Ending.m_bEnded; }, 20000);
    }

    Engine::CResourceHandle m_Cannon;
    TestSupport::CLevelEndingWatch m_Ending;
    TD::CDeckSlot* m_pDeckSlot = nullptr;
    Base::CEventMemberSubscriber<LevelGameTest, void(GUI::CButton*)> m_SlotClick;
};

TEST_F(LevelGameTest, ACannonTakenFromADeckSlotIsBuiltBySyntheticClicks)
{
    StartMeadowLevel();
    ShowDeckSlot();
    TD::CTYXPlayer* pPlayer = Game().GetPlayer();
    ASSERT_EQ(pPlayer->GetDeck()->GetSlotCount(), 1u);
    ASSERT_EQ(pPlayer->GetCogCount(), 30u);

    Click(CFloat2(950, 700));
    ASSERT_EQ(pPlayer->GetPlayerHand()->GetCurrentTool(),
              static_cast<TD::CPlayerSkill*>(pPlayer->GetBuildTowerTool()));
    TD::CMap* pMap = Level()->GetMap();
    const CFloat2 Tile = pMap->GetTileCenter(TowerRow, TowerColumn);
    Click(pMap->GetPosition() + Tile);
    std::vector<TD::CTower*> Towers = pMap->All<TD::CTower>().ToVector();
    ASSERT_EQ(Towers.size(), 1u);
    EXPECT_EQ(Towers[0]->GetPosition(), Tile);
    EXPECT_EQ(Towers[0]->GetParentActor(), Level());
    EXPECT_EQ(pPlayer->GetCogCount(), 0u);
    EXPECT_FALSE(pPlayer->GetPlayerHand()->IsUsingTool());

    // Set up, and the first grunts on their way.
    Steps(600);
    // Set up: idle, or already firing at the first grunt in range.
    EXPECT_NE(Towers[0]->GetAnimationName(), "Setup");
    EXPECT_FALSE(m_Ending.m_bEnded);
    ExpectFrame("MeadowInPlay.png");
}

TEST_F(LevelGameTest, ACannonBuiltFromTheDeckWinsTheMeadow)
{
    StartMeadowLevel();
    ShowDeckSlot();
    Click(CFloat2(950, 700));
    TD::CMap* pMap = Level()->GetMap();
    Click(pMap->GetPosition() + pMap->GetTileCenter(TowerRow, TowerColumn));
    ASSERT_EQ(pMap->GetTowerCount(), 1u);
    ASSERT_TRUE(PlayToTheEnd());
    EXPECT_EQ(m_Ending.m_Ending, TD::LevelEnding::Win);
    EXPECT_EQ(pMap->GetCowCount(), 2u);
    ExpectFrame("MeadowWon.png");
}

TEST_F(LevelGameTest, WithoutATowerTheGruntsTakeTheCowsAndTheMeadowIsLost)
{
    StartMeadowLevel();
    ASSERT_TRUE(PlayToTheEnd());
    EXPECT_EQ(m_Ending.m_Ending, TD::LevelEnding::Lose);
    EXPECT_EQ(Level()->GetMap()->GetCowCount(), 0u);
    ExpectFrame("MeadowLost.png");
}

// One assault: the second grunt carries the last cow off. It leaves the
// field at the end of its escape, the cow only at the end of its longer
// abduction; the assault is over in between, and the meadow is lost.
TEST_F(LevelGameTest, TheLastGruntCarryingOffTheLastCowLosesTheMeadow)
{
    StartMeadowLevel(1);
    ASSERT_TRUE(PlayToTheEnd());
    EXPECT_EQ(m_Ending.m_Ending, TD::LevelEnding::Lose);
    EXPECT_EQ(Level()->GetMap()->GetCowCount(), 0u);
}

// One grunt, no tower: it carries a cow off and the last assault is over
// once it has escaped, while the cow's abduction still plays. The cow is
// lost from the moment the grunt escapes with it, for every count the
// player sees: the field's, the statistics', the score the level list shows.
TEST_F(LevelGameTest, ACowCarriedOffAsTheMeadowIsWonIsLostForEveryCount)
{
    StartMeadowLevel(1, {0.0f});
    TD::CMap* pMap = Level()->GetMap();
    const uint32_t uHerd = pMap->GetCowCount();
    ASSERT_EQ(uHerd, 2u);
    m_pInfo->GetLevelInfoData()->m_uCowCount = uHerd;
    TD::CStatManager& Stats = *Game().GetStatManager();
    const uint32_t uSavedBefore = Stats.m_uCowsSaved;
    const uint32_t uLostBefore = Stats.m_uCowsLost;
    // Frame by frame, once a cow is carried off: what the field counts.
    std::vector<Base::CHandle<TD::CCow>> Herd;
    for (TD::CCow* pCow : Level()->GetCows())
        Herd.emplace_back(pCow);
    bool bCarriedOff = false;
    uint32_t uMostCounted = 0;
    ASSERT_TRUE(StepUntil(
        [&]
        {
            for (const Base::CHandle<TD::CCow>& Cow : Herd)
                bCarriedOff = bCarriedOff || !Cow.IsAlive() || Cow->IsReleased();
            if (bCarriedOff)
                uMostCounted = std::max(uMostCounted, pMap->GetCowCount());
            return m_Ending.m_bEnded;
        },
        20000));
    ASSERT_TRUE(bCarriedOff);
    EXPECT_EQ(m_Ending.m_Ending, TD::LevelEnding::Win);
    EXPECT_EQ(uMostCounted, uHerd - 1);
    EXPECT_EQ(pMap->GetCowCount(), uHerd - 1);
    EXPECT_EQ(Level()->GetCows().size(), uHerd - 1);
    EXPECT_EQ(Stats.m_uCowsSaved - uSavedBefore, uHerd - 1);
    EXPECT_EQ(Stats.m_uCowsLost - uLostBefore, 1u);
    EXPECT_EQ(m_pInfo->GetBestScore(), uHerd - 1);
    EXPECT_FALSE(m_pInfo->IsPerfected(false));
    m_pInfo->GetLevelInfoData()->m_uCowCount = 0;
}
} // namespace
} // namespace LevelTest
