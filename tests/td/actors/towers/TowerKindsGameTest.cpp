// Each tower kind of the bundled game, taken from a deck slot and built on
// the field with synthetic mouse clicks, then left to a wave of grunts
// walking in for the cow: the shooting kinds hurt the grunts, the producers
// make their crate or cog, the radiator slows the frost of the tower beside
// it and the sprinkler hastens its cool-down.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/maths/Spline.h"
#include "engine/resources/ResourceManager.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/forms/Form.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/objects/Crate.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/towers/Tower.h"
#include "td/data/map/MapData.h"
#include "td/data/map/TileFlag.h"
#include "td/field/Map.h"
#include "td/level/SlotButtons.h"
#include "tests/support/GameHarness.h"
#include "tests/support/MeadowScene.h"
#include "tests/td/actors/towers/TowerFixture.h"
#include "tests/td/player/PlayerFixture.h"

namespace
{
using PlayerTest::TRecorder;

using TowerTest::TileCenter;
using TowerTest::TileSize;

constexpr int GruntCount = 4;

enum class Effect
{
    HurtsGrunts,
    MakesACrate,
    MakesACog,
    SlowsFrost,
    HastensCoolDown,
};

struct SKindCase
{
    const char* m_szTemplate;
    Effect m_Effect;
};

std::ostream& operator<<(std::ostream& _Stream, const SKindCase& _Case)
{
    return _Stream << _Case.m_szTemplate;
}

class TowerKindsGame : public testing::TestWithParam<SKindCase>
{
protected:
    TowerKindsGame() : m_Harness(TestSupport::CGameHarness::GetBundledDataFolder()) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_Harness.StartAndRun());
        MakeField();
        Player().SetMap(m_pMap.get());
        Player().GetPlayerHand()->Activate();
        GUI::CGuiManager* pGui = Game().GetGuiManager();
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

    template <class T>
    Engine::CTypedResourceHandle<T> Load(const char* _szFile)
    {
        Engine::CTypedResourceHandle<T> Handle(Engine::GetResourceManager().LoadResource(Base::CFileName(_szFile)));
        EXPECT_TRUE(m_Harness.StepUntil([&] { return Handle.Get() != nullptr && Handle->IsLoaded(); }, 120))
            << _szFile;
        // What the file asked for comes in the next frames.
        for (int i = 0; i < 10; ++i)
            m_Harness.Step();
        return Handle;
    }

    // 5 x 8 tiles: the grunts come in along row 1 to the grab point (1, 5)
    // beside the cow's pasture (0, 5) and leave with it down to row 4.
    void MakeField()
    {
        auto Data = Engine::GetResourceManager().GetNamedResource<TD::CMapData>("Data/Test/KindField.ahsmap");
        Data->SetDimensions(5, 8);
        Data->SetSize(CFloat2(TileSize * 8, TileSize * 5));
        for (uint8_t uRow = 0; uRow < 5; ++uRow)
            for (uint8_t uColumn = 0; uColumn < 8; ++uColumn)
                Data->CreateTile(uRow, uColumn)->AddFlag(TD::CTileFlag::Buildable());
        TowerTest::AddWaveRoute(*Data, 4);
        Data->SetLoaded();
        m_pMap = std::make_unique<TD::CMap>(Data, nullptr);
        m_pMap->Activate();
        m_pMap->CreatePastures();
    }

    // One game frame, the field's, then the player's, as the level runs them.
    void Frame()
    {
        ASSERT_TRUE(m_Harness.Step());
        m_pMap->Update(TestSupport::CGameHarness::TimeStep);
        Player().Update(TestSupport::CGameHarness::TimeStep);
    }

    // The bundled crate on a tile away from the road; null when it cannot be
    // loaded.
    TD::CCrate* SpawnBundledCrate()
    {
        auto Template = Load<TD::CCrateTemplate>("Data/Templates/Crate.ahscratetemplate");
        if (!Template.IsValidHandle())
            return nullptr;
        return Game().GetActorManager()->SpawnActor(TD::SActorSpawn<TD::CCrate>{
            .m_Template = Template, .m_Position = TileCenter(3, 6), .m_pMap = m_pMap.get(), .m_pParent = m_pMap.get()});
    }

    // The deck's slot for the template, clicked; then a click on the tile.
    TD::CTower* BuildFromDeck(const Engine::CTypedResourceHandle<TD::CTowerTemplate>& _Template, uint8_t _uRow,
                              uint8_t _uColumn)
    {
        TD::CSlot Slot;
        Slot.SetTemplate(Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate>(_Template));
        Slot.SetCost(_Template->GetCost());
        Player().GetDeck()->AddSlot(Slot);
        Player().AddCogs(1000);
        Player().GetBuildTowerTool()->Unlock();
        GUI::CWindow* pWindow = Game().GetGuiManager()->GetComponentFactory()->CreateComponent(
            Base::CCRCString("DeckSlot"), Base::CCRCString("DeckSlot"));
        auto* pDeckSlot = Base::DynamicCast<TD::CDeckSlot>(pWindow);
        EXPECT_NE(pDeckSlot, nullptr);
        if (pDeckSlot == nullptr)
            return nullptr;
        m_pForm->AddChildOnEnd(pDeckSlot);
        pDeckSlot->SetAbsolutePosition(Maths::C2DVector<float>(900, 650));
        pDeckSlot->SetAbsoluteSize(CSize2f(100, 100));
        // The slot's click takes the tool, as the level's script does.
        TRecorder<void(GUI::CButton*)> Click([this](GUI::CButton*) {
            Player().GetPlayerHand()->ToggleBuildTower(Player().GetDeck()->GetSlot(0).GetTemplate());
        });
        pDeckSlot->RegisterToEventClick(&Click);
        m_Harness.Input().MoveMouse(950, 700);
        m_Harness.Input().PressMouse();
        m_Harness.Input().ReleaseMouse();
        pDeckSlot->UnregisterFromEventClick(&Click);
        TD::CTDActorFromDeck* pPreview = Player().GetBuildTowerTool()->GetPreview();
        EXPECT_NE(pPreview, nullptr);
        const CFloat2 Pointer = TileCenter(_uRow, _uColumn);
        m_Harness.Input().MoveMouse(Pointer.x, Pointer.y);
        Frame();
        m_Harness.Input().PressMouse();
        m_Harness.Input().ReleaseMouse();
        EXPECT_FALSE(Player().GetPlayerHand()->IsUsingTool());
        return Base::DynamicCast<TD::CTower>(pPreview);
    }

    template <class T>
    std::vector<T*> ChildrenOf() const
    {
        return TowerTest::ChildrenOf<T>(*m_pMap);
    }

    TestSupport::CGameHarness m_Harness;
    std::unique_ptr<TD::CMap> m_pMap;
    GUI::CForm* m_pForm = nullptr;
};

TEST_P(TowerKindsGame, BuiltFromTheDeckItActsOnAWave)
{
    const SKindCase& Case = GetParam();
    auto Template = Load<TD::CTowerTemplate>(Case.m_szTemplate);
    auto Grunt = Load<TD::CCreepTemplate>("Data/Templates/Grunt.ahsalientemplate");
    auto Cow = Load<TD::CCowTemplate>("Data/Templates/Cow.ahscowtemplate");
    ASSERT_TRUE(Template.IsValidHandle() && Grunt.IsValidHandle() && Cow.IsValidHandle());
    std::unique_ptr<TD::CCow> pCowOwned = Game().GetActorManager()->CreateActor<TD::CCow>(Cow);
    TD::CCow* pCow = pCowOwned.get();
    ASSERT_NE(pCow, nullptr);
    pCow->Activate();
    pCow->SetMap(m_pMap.get());
    pCow->SetPosition(TileCenter(0, 5));
    pCow->Start();
    m_pMap->AddChildActor(std::move(pCowOwned));
    pCow->SetPasture(m_pMap->GetPasture(0, 5));

    TD::CTower* pTower = BuildFromDeck(Template, 2, 3);
    ASSERT_NE(pTower, nullptr);
    EXPECT_EQ(m_pMap->GetTowerCount(), 1u);

    // The tower the radiator and the sprinkler look after.
    TD::CTower* pNeighbour = nullptr;
    if (Case.m_Effect == Effect::SlowsFrost || Case.m_Effect == Effect::HastensCoolDown)
    {
        auto Cannon = Load<TD::CTowerTemplate>("Data/Templates/Cannon.ahstowertemplate");
        pNeighbour = Game().GetActorManager()->SpawnActor(TD::SActorSpawn<TD::CTower>{
            .m_Template = Cannon, .m_Position = TileCenter(2, 4), .m_pMap = m_pMap.get(), .m_pParent = m_pMap.get()});
        ASSERT_NE(pNeighbour, nullptr);
        pNeighbour->SetFrostEnabled(Case.m_Effect == Effect::SlowsFrost);
        if (Case.m_Effect == Effect::HastensCoolDown)
            pNeighbour->EndOverclock();
    }

    bool bHurt = false;
    int iSpawned = 0;
    float fTime = 0.0f;
    // The sprinkler is measured over a second once it is set up.
    float fCoolDown = 0.0f;
    for (int iFrame = 0; iFrame < 60 * 12; ++iFrame)
    {
        if (iSpawned < GruntCount && iFrame % 40 == 0)
        {
            std::unique_ptr<TD::CCreep> pGruntOwned = Game().GetActorManager()->CreateActor<TD::CCreep>(Grunt);
            TD::CCreep* pGrunt = pGruntOwned.get();
            ASSERT_NE(pGrunt, nullptr);
            pGrunt->Activate();
            pGrunt->SetEntrance(-1);
            pGrunt->SetMap(m_pMap.get());
            pGrunt->Start();
            m_pMap->AddChildActor(std::move(pGruntOwned));
            ++iSpawned;
        }
        Frame();
        fTime += TestSupport::CGameHarness::TimeStep;
        std::vector<TD::CCreep*> Grunts = m_pMap->All<TD::CCreep>().ToVector();
        for (const TD::CCreep* pGrunt : Grunts)
            bHurt = bHurt || pGrunt->GetLife() < pGrunt->GetBaseLife();
        bHurt = bHurt || m_pMap->GetKilledCreepCount() > 0;
        if (Case.m_Effect == Effect::HastensCoolDown && iFrame == 60)
            fCoolDown = pNeighbour->GetCoolDownRemaining();
        const bool bActed = (Case.m_Effect == Effect::HurtsGrunts && bHurt) ||
                            (Case.m_Effect == Effect::MakesACrate && !ChildrenOf<TD::CCrate>().empty()) ||
                            (Case.m_Effect == Effect::MakesACog && !ChildrenOf<TD::CGear>().empty()) ||
                            (Case.m_Effect == Effect::HastensCoolDown && iFrame == 120);
        if (bActed)
            break;
    }
    switch (Case.m_Effect)
    {
    case Effect::HurtsGrunts:
        EXPECT_TRUE(bHurt);
        break;
    case Effect::MakesACrate:
        EXPECT_EQ(ChildrenOf<TD::CCrate>().size(), 1u);
        break;
    case Effect::MakesACog:
        EXPECT_GE(ChildrenOf<TD::CGear>().size(), 1u);
        break;
    case Effect::SlowsFrost:
        EXPECT_LT(pNeighbour->GetFrost(), 0.5f * fTime);
        EXPECT_GT(pNeighbour->GetFrost(), 0.0f);
        break;
    case Effect::HastensCoolDown:
        // Game parameter 46 doubles the speed.
        EXPECT_GT(fCoolDown - pNeighbour->GetCoolDownRemaining(), 1.5f);
        break;
    }
}

// A crate grabbed while the build tool is locked puts nothing in the hand:
// it waits on the field for a grab that works, and what the player builds
// from the deck meanwhile does not use it up.
TEST_F(TowerKindsGame, ACrateGrabbedWhileTheBuildToolIsLockedIsNotUsedUpByADeckBuild)
{
    auto Cannon = Load<TD::CTowerTemplate>("Data/Templates/Cannon.ahstowertemplate");
    ASSERT_TRUE(Cannon.IsValidHandle());
    TD::CCrate* pCrate = SpawnBundledCrate();
    ASSERT_NE(pCrate, nullptr);
    const Base::CHandle<TD::CCrate> Crate(pCrate);
    Player().GetBuildTowerTool()->Lock();
    pCrate->Grab();
    EXPECT_FALSE(Player().GetPlayerHand()->IsUsingTool());
    for (int i = 0; i < 30; ++i)
        Frame();
    ASSERT_NE(BuildFromDeck(Cannon, 2, 3), nullptr);
    for (int i = 0; i < 30; ++i)
        Frame();
    ASSERT_TRUE(Crate.IsAlive());
    EXPECT_FALSE(Crate.Get()->IsGrabbed());
}

// The crate's object put away in the very frame the crate was grabbed (a
// second click, a script): the crate is grabbed no more, and what the player
// builds from the deck later does not use it up.
TEST_F(TowerKindsGame, ACrateWhoseObjectIsPutAwayInTheFrameOfItsGrabIsNotUsedUpByADeckBuild)
{
    auto Cannon = Load<TD::CTowerTemplate>("Data/Templates/Cannon.ahstowertemplate");
    ASSERT_TRUE(Cannon.IsValidHandle());
    TD::CCrate* pCrate = SpawnBundledCrate();
    ASSERT_NE(pCrate, nullptr);
    const Base::CHandle<TD::CCrate> Crate(pCrate);
    Player().GetBuildTowerTool()->Unlock();
    pCrate->Grab();
    ASSERT_TRUE(Player().GetPlayerHand()->IsUsingTool());
    Player().GetPlayerHand()->DropCurrentTool();
    for (int i = 0; i < 30; ++i)
        Frame();
    ASSERT_TRUE(Crate.IsAlive());
    EXPECT_FALSE(Crate.Get()->IsGrabbed());
    ASSERT_NE(BuildFromDeck(Cannon, 2, 3), nullptr);
    for (int i = 0; i < 30; ++i)
        Frame();
    ASSERT_TRUE(Crate.IsAlive());
    EXPECT_FALSE(Crate.Get()->IsGrabbed());
}

INSTANTIATE_TEST_SUITE_P(
    Bundled, TowerKindsGame,
    testing::Values(SKindCase{"Data/Templates/Cannon.ahstowertemplate", Effect::HurtsGrunts},
                    SKindCase{"Data/Templates/CannonPlus.ahstowertemplate", Effect::HurtsGrunts},
                    SKindCase{"Data/Templates/Barbecue.ahstowertemplate", Effect::HurtsGrunts},
                    SKindCase{"Data/Templates/Mortar.ahstowertemplate", Effect::HurtsGrunts},
                    SKindCase{"Data/Templates/PoisonSplasher.ahstowertemplate", Effect::HurtsGrunts},
                    SKindCase{"Data/Templates/Fridge.ahstowertemplate", Effect::HurtsGrunts},
                    SKindCase{"Data/Templates/FlameThrower.ahstowertemplate", Effect::HurtsGrunts},
                    SKindCase{"Data/Templates/Tesla.ahstowertemplate", Effect::HurtsGrunts},
                    SKindCase{"Data/Templates/BombGenerator.ahstowertemplate", Effect::MakesACrate},
                    SKindCase{"Data/Templates/Generator.ahstowertemplate", Effect::MakesACog},
                    SKindCase{"Data/Templates/Radiator.ahstowertemplate", Effect::SlowsFrost},
                    SKindCase{"Data/Templates/Sprinkler.ahstowertemplate", Effect::HastensCoolDown}),
    [](const testing::TestParamInfo<SKindCase>& _Info) {
        std::string strName = _Info.param.m_szTemplate + std::string("Data/Templates/").size();
        return strName.substr(0, strName.find('.'));
    });
} // namespace
