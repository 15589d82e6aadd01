// The player inside the running game, driven with synthetic mouse input
// through the application's own handlers (GUI first, then the hand). No
// level hosts the player yet: the test makes the field (a map of its own
// data) and hands it to the game's player, and runs the player's update
// after each game frame as the level will.
#include <gtest/gtest.h>

#include <memory>

#include "engine/resources/ResourceManager.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/forms/Form.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/towers/Tower.h"
#include "td/app/LevelProgression.h"
#include "td/field/Map.h"
#include "td/level/Level.h"
#include "td/level/SlotButtons.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/tools/ZapperStates.h"
#include "tests/support/GameHarness.h"
#include "tests/support/MeadowScene.h"
#include "tests/td/player/PlayerFixture.h"

namespace
{
using PlayerTest::TRecorder;

constexpr float TileSize = 77.0f;

CFloat2 TileCenter(uint8_t _uRow, uint8_t _uColumn)
{
    return CFloat2((_uColumn + 0.5f) * TileSize, (_uRow + 0.5f) * TileSize);
}

class PlayerGame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Harness.StartAndRun());
        Engine::CResourceManager& Resources = Engine::GetResourceManager();
        auto Data = Resources.GetNamedResource<TD::CMapData>("Data/Test/Field.ahsmap");
        Data->SetDimensions(6, 8);
        Data->SetSize(CFloat2(TileSize * 8, TileSize * 6));
        for (uint8_t uRow = 0; uRow < 6; ++uRow)
            for (uint8_t uColumn = 0; uColumn < 8; ++uColumn)
                Data->CreateTile(uRow, uColumn)->AddFlag(TD::CTileFlag::Buildable());
        Data->SetLoaded();
        m_pMap = std::make_unique<TD::CMap>(Data, nullptr);
        m_pMap->Activate();
        Player().SetMap(m_pMap.get());
        Player().GetPlayerHand()->Activate();

        GUI::CGuiManager* pGui = m_Harness.Game().GetGuiManager();
        m_pForm = TestSupport::CreateInputForm(*pGui, "TestLevel", "Slots");
    }
    void TearDown() override
    {
        Player().GetPlayerHand()->Deactivate();
        Player().Reset();
        Player().SetMap(nullptr);
        m_pMap.reset();
    }

    TD::CTD& Game() { return m_Harness.Game(); }
    TD::CTYXPlayer& Player() { return *Game().GetPlayer(); }
    // One game frame, then the player's update.
    void Frame()
    {
        ASSERT_TRUE(m_Harness.Step());
        Player().Update(TestSupport::CGameHarness::TimeStep);
    }
    // A slot window of the game's registered type, on the test's form.
    template <class T>
    T* PlaceSlot(const char* _szType, float _fX, float _fY)
    {
        GUI::CWindow* pWindow = Game().GetGuiManager()->GetComponentFactory()->CreateComponent(
            Base::CCRCString(_szType), Base::CCRCString(_szType));
        T* pSlot = Base::DynamicCast<T>(pWindow);
        EXPECT_NE(pSlot, nullptr) << _szType;
        if (pSlot == nullptr)
            return nullptr;
        m_pForm->AddChildOnEnd(pSlot);
        pSlot->SetAbsolutePosition(Maths::C2DVector<float>(_fX, _fY));
        pSlot->SetAbsoluteSize(CSize2f(100, 100));
        return pSlot;
    }

    TestSupport::CGameHarness m_Harness;
    std::unique_ptr<TD::CMap> m_pMap;
    GUI::CForm* m_pForm = nullptr;
};

TEST_F(PlayerGame, PickATowerFromADeckSlotPreviewItBuildItAndPay)
{
    auto Cannon = Engine::GetResourceManager().GetNamedResource<TD::CTowerTemplate>("Data/Test/Cannon.ahstemplate");
    Cannon->SetClassName("CannonTower");
    Cannon->SetCost(30);
    Cannon->AddCanBeBuiltOn(TD::CTileFlag::Buildable().GetValue());
    Cannon->SetLoaded();
    TD::CSlot Slot;
    Slot.SetTemplate(Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate>(Cannon));
    Slot.SetCost(30);
    Player().GetDeck()->AddSlot(Slot);
    Player().AddCogs(100);
    Player().GetBuildTowerTool()->Unlock();

    // The deck slot's click (a script's job in the game) takes the tool.
    auto* pDeckSlot = PlaceSlot<TD::CDeckSlot>("DeckSlot", 900, 650);
    ASSERT_NE(pDeckSlot, nullptr);
    TRecorder<void(GUI::CButton*)> Click([this](GUI::CButton*) {
        Player().GetPlayerHand()->ToggleBuildTower(Player().GetDeck()->GetSlot(0).GetTemplate());
    });
    pDeckSlot->RegisterToEventClick(&Click);
    TD::CDeckSlot* pEmpty = PlaceSlot<TD::CDeckSlot>("DeckSlot", 780, 650);
    ASSERT_NE(pEmpty, nullptr);

    // A press on the empty slot (nobody listens) changes nothing.
    m_Harness.Input().MoveMouse(830, 700);
    EXPECT_TRUE(m_Harness.Input().PressMouse());
    m_Harness.Input().ReleaseMouse();
    EXPECT_FALSE(Player().GetPlayerHand()->IsUsingTool());

    m_Harness.Input().MoveMouse(950, 700);
    EXPECT_TRUE(m_Harness.Input().PressMouse());
    EXPECT_EQ(Click.m_iCalls, 1);
    m_Harness.Input().ReleaseMouse();
    TD::CBuildTower* pTool = Player().GetBuildTowerTool();
    ASSERT_EQ(Player().GetPlayerHand()->GetCurrentTool(), pTool);
    TD::CTDActorFromDeck* pPreview = pTool->GetPreview();
    ASSERT_NE(pPreview, nullptr);

    // The preview follows the pointer from tile to tile, off the map at
    // (-500, -500) while the pointer is over the slots.
    Frame();
    EXPECT_EQ(pPreview->GetPosition(), CFloat2(-500, -500));
    for (const auto& [uRow, uColumn] : {std::pair<uint8_t, uint8_t>{1, 1}, {4, 6}, {2, 3}})
    {
        const CFloat2 Pointer = TileCenter(uRow, uColumn) + CFloat2(20, -25);
        m_Harness.Input().MoveMouse(Pointer.x, Pointer.y);
        Frame();
        EXPECT_EQ(pPreview->GetPosition(), TileCenter(uRow, uColumn));
        EXPECT_TRUE(pTool->IsBuildable());
    }

    TRecorder<void(TD::CBuildTower*, TD::CTDActorFromDeck*)> Built;
    pTool->RegisterToEventElementBuilt(&Built);
    m_Harness.Input().PressMouse();
    m_Harness.Input().ReleaseMouse();
    EXPECT_EQ(Built.m_iCalls, 1);
    EXPECT_EQ(Player().GetCogCount(), 70u);
    EXPECT_FALSE(Player().GetPlayerHand()->IsUsingTool());
    EXPECT_EQ(m_pMap->GetTowerCount(), 1u);
    EXPECT_TRUE(pPreview->IsActive());
    EXPECT_EQ(pPreview->GetPosition(), TileCenter(2, 3));
    // The built tower stays while the game goes on.
    Frame();
    EXPECT_EQ(m_pMap->GetTowerCount(), 1u);
    pTool->UnregisterFromEventElementBuilt(&Built);
    pDeckSlot->UnregisterFromEventClick(&Click);
}

TEST_F(PlayerGame, ZapACreepUntilTheZapperOverheats)
{
    auto Zap = Engine::GetResourceManager().GetNamedResource<TD::CZapperTemplate>("Data/Test/Zap.ahszappertemplate");
    Zap->m_fOverheatTime = 0.25f;
    Zap->m_fDownTime = 0.5f;
    Zap->m_fDPS = 6.0f;
    Zap->SetLoaded();
    TD::CZapper* pZapper = Player().GetZapperTool();
    pZapper->SetTemplate(Zap);
    pZapper->Unlock();
    auto Grunt = Engine::GetResourceManager().GetNamedResource<TD::CCreepTemplate>("Data/Test/Grunt.ahstemplate");
    Grunt->SetClassName("Grunt");
    Grunt->SetLoaded();
    std::unique_ptr<TD::CCreep> pCreepOwned = Game().GetActorManager()->CreateActor<TD::CCreep>(Grunt);
    TD::CCreep* pCreep = pCreepOwned.get();
    ASSERT_NE(pCreep, nullptr);
    pCreep->Activate();
    pCreep->SetMap(m_pMap.get());
    pCreep->SetPosition(TileCenter(3, 4));
    m_pMap->AddChildActor(std::move(pCreepOwned));
    pCreep->SetLife(100.0f);

    auto* pToolSlot = PlaceSlot<TD::CToolSlot>("ToolSlot", 900, 650);
    ASSERT_NE(pToolSlot, nullptr);
    TRecorder<void(GUI::CButton*)> Click([this](GUI::CButton*) { Player().GetPlayerHand()->ToggleZapper(); });
    pToolSlot->RegisterToEventClick(&Click);
    m_Harness.Input().MoveMouse(950, 700);
    m_Harness.Input().PressMouse();
    m_Harness.Input().ReleaseMouse();
    ASSERT_EQ(Player().GetPlayerHand()->GetCurrentTool(), pZapper);

    TRecorder<void(TD::CZapper*)> Broken;
    pZapper->RegisterToEventBroken(&Broken);
    m_Harness.Input().MoveMouse(TileCenter(3, 4).x, TileCenter(3, 4).y);
    for (int i = 0; i < 3; ++i)
        Frame();
    m_Harness.Input().PressMouse();
    ASSERT_TRUE(pZapper->IsZapping());
    // Three OverheatTime periods of hitting break it: about 45 frames.
    for (int i = 0; i < 120 && Broken.m_iCalls == 0; ++i)
        Frame();
    EXPECT_EQ(Broken.m_iCalls, 1);
    EXPECT_NE(Base::DynamicCast<TD::CZapperBrokenState>(pZapper->GetCurrentState()), nullptr);
    EXPECT_LT(pCreep->GetLife(), 100.0f - 6.0f * 0.7f);
    m_Harness.Input().ReleaseMouse();
    EXPECT_FALSE(pZapper->IsZapping());
    pZapper->UnregisterFromEventBroken(&Broken);
    pToolSlot->UnregisterFromEventClick(&Click);
}

TEST_F(PlayerGame, PausedGameHoldsTheCountdownAndTheHand)
{
    TD::CTDLevelInfo* pInfo = m_Harness.SetStoryLevels({"Data/Levels/Test.ahslevel"})[0];
    Game().SetCurrentLevel(pInfo);
    Frame();
    ASSERT_NE(Game().GetCurrentLevel(), nullptr);
    // In play: the hand is the play's, off in the opening.
    Game().GetCurrentLevel()->Start();
    // Kept out of the GUI, whose frames would update it too.
    auto pSlot = std::make_unique<TD::CDeckSlot>(Base::CCRCString("Slot"));
    TRecorder<void(TD::CDeckSlot*)> Over;
    pSlot->RegisterToEventReuseTimeOver(&Over);
    pSlot->SetReuseTime(1.0f);
    pSlot->Reuse();
    pSlot->Update(0.25f);
    Game().Pause();
    Frame();
    ASSERT_TRUE(Game().IsPaused());
    EXPECT_FALSE(Player().IsHandActive());
    pSlot->Update(0.25f);
    EXPECT_EQ(pSlot->GetRemainingTime(), 0.75f);
    // Even a frame longer than what is left ends nothing while paused.
    pSlot->Update(5.0f);
    EXPECT_EQ(pSlot->GetRemainingTime(), 0.75f);
    EXPECT_EQ(Over.m_iCalls, 0);
    Game().Resume();
    Frame();
    EXPECT_TRUE(Player().IsHandActive());
    pSlot->Update(0.25f);
    EXPECT_EQ(pSlot->GetRemainingTime(), 0.5f);
    pSlot->Update(5.0f);
    EXPECT_EQ(Over.m_iCalls, 1);
    pSlot->UnregisterFromEventReuseTimeOver(&Over);
}
} // namespace
