// A whole level played through the harness on the bundled meadow with the
// bundled kinds: a cannon taken from a deck slot and built by synthetic
// clicks wins it; without it the grunts take the cows and the level is lost.
#include <string>

#include <gtest/gtest.h>

#include "base/EventSubscriber.h"
#include "base/maths/RandomGenerator.h"
#include "engine/resources/ResourceManager.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/forms/Form.h"
#include "td/actors/towers/Tower.h"
#include "td/app/TD.h"
#include "td/field/Map.h"
#include "td/level/SlotButtons.h"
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
    // Assaults of two grunts each from the main entrance (two unless told),
    // one cannon on offer and its cost in cogs; the level starts at once, as
    // its script would.
    void StartMeadowLevel(uint32_t _uAssaults = 2)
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
            for (float fTime : {0.0f, 3.0f})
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
} // namespace
} // namespace LevelTest
