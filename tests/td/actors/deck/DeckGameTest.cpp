// The deck objects in the running game, on the bundled templates: each one
// is taken from a deck slot and put on the field with the mouse, then a wave
// walks in to take the cow away and the object does its work on it. And the
// picture of every kind in its main state, as the engine draws the art.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Handle.h"
#include "base/maths/Spline.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/2DCollisionData.h"
#include "game/params/GameParamsManager.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/forms/Form.h"
#include "gui/widgets/Image.h"
#include "gui/widgets/SkinDisplay.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/deck/DeckObject.h"
#include "td/actors/deck/Decoy.h"
#include "td/actors/objects/Obstacle.h"
#include "td/actors/objects/ObstacleStates.h"
#include "td/actors/towers/Tower.h"
#include "td/data/map/TileFlag.h"
#include "td/field/Map.h"
#include "td/level/SlotButtons.h"
#include "td/player/tools/BuildTower.h"
#include "tests/support/GameHarness.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/MeadowScene.h"
#include "tests/support/TestSupport.h"
#include "tests/td/actors/PlaceOnMap.h"
#include "tests/td/player/PlayerFixture.h"

namespace
{
using PlayerTest::TRecorder;

constexpr float TileSize = 77.0f;
constexpr float Step = TestSupport::CGameHarness::TimeStep;

CFloat2 TileCenter(uint8_t _uRow, uint8_t _uColumn)
{
    return CFloat2((_uColumn + 0.5f) * TileSize, (_uRow + 0.5f) * TileSize);
}

// 4 x 8 tiles: the creeps come in along row 1 from the left edge to the grab
// point at (1, 5) between the pastures (0, 5) and (2, 5), and leave down
// column 5 and along row 3 back to the left edge. A rock lies at (0, 1).
class DeckGame : public ::testing::Test
{
public:
    // The cases' steps drive the fixture through a reference to it.
    void SetUp() override
    {
        ASSERT_TRUE(m_Harness.StartAndRun());
        GUI::CGuiManager* pGui = Game().GetGuiManager();
        m_pForm = TestSupport::CreateInputForm(*pGui, "TestLevel", "Slots");
        auto Creep = Resources().GetNamedResource<TD::CCreepTemplate>("Data/Test/DeckGrunt.ahstemplate");
        Creep->SetClassName("Grunt");
        TD::CCreepTemplate::CValues Values = Creep->GetValues();
        Values.m_fHitPoints = 100.0f;
        Values.m_fSpeed = 154.0f;
        Creep->SetValues(Values);
        // A footprint: the objects see a creep on their tile through it.
        auto Shape = Resources().GetNamedResource<Engine::C2DCollisionData>("Data/Test/DeckGrunt.ahs2dcollision");
        Shape->AddRect(Maths::CRectangle(CFloat2(-20.0f, -20.0f), CFloat2(20.0f, 20.0f)));
        Shape->SetLoaded();
        Creep->SetCollisionData(Shape);
        Creep->SetLoaded();
        m_Creep = Creep;
        auto Cow = Resources().GetNamedResource<TD::CCowTemplate>("Data/Test/DeckCow.ahstemplate");
        Cow->SetClassName("Cow");
        Cow->SetSpeed(38.5f);
        Cow->SetLoaded();
        m_Cow = Cow;
    }
    void TearDown() override
    {
        Player().GetPlayerHand()->Deactivate();
        Player().Reset();
        Player().SetMap(nullptr);
        m_pMap.reset();
    }

    Engine::CResourceManager& Resources() { return Engine::GetResourceManager(); }
    TD::CTD& Game() { return m_Harness.Game(); }
    TD::CTYXPlayer& Player() { return *Game().GetPlayer(); }

    void MakeField(int _iCase)
    {
        // A map resource of its own per case: tile flags stay on the data.
        auto Data = Resources().GetNamedResource<TD::CMapData>("Data/Test/DeckField" + std::to_string(_iCase) +
                                                               ".ahsmap");
        Data->SetDimensions(4, 8);
        Data->SetSize(CFloat2(TileSize * 8, TileSize * 4));
        for (uint8_t uRow = 0; uRow < 4; ++uRow)
            for (uint8_t uColumn = 0; uColumn < 8; ++uColumn)
                Data->CreateTile(uRow, uColumn)->AddFlag(TD::CTileFlag::Buildable());
        for (uint8_t uColumn = 0; uColumn <= 5; ++uColumn)
        {
            for (uint8_t uRow : {1, 3})
            {
                Data->GetTile(uRow, uColumn)->RemoveFlag(TD::CTileFlag::Buildable());
                Data->GetTile(uRow, uColumn)->AddFlag(TD::CTileFlag::Path());
            }
        }
        Data->GetTile(2, 5)->AddFlag(TD::CTileFlag::Path());
        Data->GetTile(1, 5)->AddFlag(TD::CTileFlag::GrabPoint());
        for (uint8_t uRow : {0, 2})
        {
            Data->GetTile(uRow, 5)->RemoveFlag(TD::CTileFlag::Buildable());
            Data->GetTile(uRow, 5)->AddFlag(TD::CTileFlag::Pasture());
        }
        Data->GetTile(0, 1)->RemoveFlag(TD::CTileFlag::Buildable());
        Data->GetTile(0, 1)->AddFlag(TD::CTileFlag::Rock());
        Maths::CLinearSpline Entrance;
        Entrance.AddWaypoint(CFloat2(0.0f, 1.5f * TileSize));
        Entrance.AddWaypoint(TileCenter(1, 5));
        TD::CMapEntrance Main;
        Main.Set(1, 0, 8);
        Data->SetMainEntrance(Main, Entrance);
        Maths::CLinearSpline Waypoints;
        Waypoints.AddWaypoint(TileCenter(1, 5));
        Waypoints.AddWaypoint(TileCenter(3, 5));
        Waypoints.AddWaypoint(CFloat2(0.0f, 3.5f * TileSize));
        Data->SetWaypoints(Waypoints);
        Data->SetLoaded();
        m_pMap = std::make_unique<TD::CMap>(Data, nullptr);
        m_pMap->Activate();
        m_pMap->CreatePastures();
        Player().SetMap(m_pMap.get());
        Player().GetPlayerHand()->Activate();
        m_pCow = PlaceActor<TD::CCow>(m_Cow, TileCenter(0, 5));
        m_pCow->SetPasture(m_pMap->GetPasture(0, 5));
    }

    template <class T>
    T* PlaceActor(const Engine::CResourceHandle& _Template, const CFloat2& _Position)
    {
        return TestSupport::PlaceOnMap<T>(*Game().GetActorManager(), *m_pMap, _Template, _Position);
    }

    // A bundled template, loaded with what it names.
    Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate> LoadDeckTemplate(const std::string& _strFile)
    {
        Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate> Template(
            Resources().LoadResource(Base::CFileName(_strFile.c_str())));
        EXPECT_TRUE(m_Harness.StepUntil([&] { return Template.Get() != nullptr && Template->IsLoaded(); }, 120))
            << _strFile;
        for (int i = 0; i < 10; ++i)
            m_Harness.Step();
        return Template;
    }

    // One game frame, the player's update, then the field's, as the level
    // runs them.
    void Frame()
    {
        ASSERT_TRUE(m_Harness.Step());
        Player().Update(Step);
        m_pMap->Update(Step);
    }
    void Frames(float _fSeconds)
    {
        for (float fTime = 0.0f; fTime < _fSeconds; fTime += Step)
            Frame();
    }
    void Click(const CFloat2& _Position)
    {
        m_Harness.Input().MoveMouse(_Position.x, _Position.y);
        Frame();
        m_Harness.Input().PressMouse();
        m_Harness.Input().ReleaseMouse();
    }

    // The deck slot's click (a script's job in the game) takes the build
    // tool with the slot's element; a click on the tile builds it there.
    TD::CDeckObject* BuildFromDeckSlot(const std::string& _strFile, uint8_t _uRow, uint8_t _uColumn)
    {
        auto Template = LoadDeckTemplate(_strFile);
        if (!Template.IsValidHandle())
            return nullptr;
        TD::CSlot Slot;
        Slot.SetTemplate(Template);
        Slot.SetCost(Template->GetCost());
        Player().GetDeck()->Clear();
        Player().GetDeck()->AddSlot(Slot);
        Player().RemoveCogs(Player().GetCogCount());
        Player().AddCogs(100);
        Player().GetBuildTowerTool()->Unlock();
        if (m_pDeckSlot == nullptr)
        {
            GUI::CWindow* pWindow = Game().GetGuiManager()->GetComponentFactory()->CreateComponent(
                Base::CCRCString("DeckSlot"), Base::CCRCString("DeckSlot"));
            m_pDeckSlot = Base::DynamicCast<TD::CDeckSlot>(pWindow);
            EXPECT_NE(m_pDeckSlot, nullptr);
            if (m_pDeckSlot == nullptr)
                return nullptr;
            m_pForm->AddChildOnEnd(m_pDeckSlot);
            m_pDeckSlot->SetAbsolutePosition(Maths::C2DVector<float>(900, 650));
            m_pDeckSlot->SetAbsoluteSize(CSize2f(100, 100));
        }
        TD::CDeckSlot* pDeckSlot = m_pDeckSlot;
        TRecorder<void(GUI::CButton*)> Clicked([&](GUI::CButton*) {
            Player().GetPlayerHand()->ToggleBuildTower(Player().GetDeck()->GetSlot(0).GetTemplate());
        });
        pDeckSlot->RegisterToEventClick(&Clicked);
        Click(CFloat2(950, 700));
        pDeckSlot->UnregisterFromEventClick(&Clicked);
        TD::CBuildTower* pTool = Player().GetBuildTowerTool();
        EXPECT_EQ(Player().GetPlayerHand()->GetCurrentTool(), pTool);
        TD::CTDActorFromDeck* pPreview = pTool->GetPreview();
        EXPECT_NE(pPreview, nullptr);
        m_Harness.Input().MoveMouse(TileCenter(_uRow, _uColumn).x + 10.0f, TileCenter(_uRow, _uColumn).y - 12.0f);
        Frame();
        EXPECT_TRUE(pTool->IsBuildable());
        Click(TileCenter(_uRow, _uColumn) + CFloat2(10.0f, -12.0f));
        EXPECT_FALSE(Player().GetPlayerHand()->IsUsingTool());
        EXPECT_EQ(Player().GetCogCount(), 100u - Template->GetCost());
        auto* pObject = Base::DynamicCast<TD::CDeckObject>(pPreview);
        EXPECT_NE(pObject, nullptr);
        if (pObject != nullptr)
        {
            EXPECT_TRUE(pObject->IsActive());
            EXPECT_EQ(pObject->GetPosition(), TileCenter(_uRow, _uColumn));
        }
        return pObject;
    }

    TD::CCreep* SpawnCreep()
    {
        std::unique_ptr<TD::CCreep> pCreepOwned = Game().GetActorManager()->CreateActor<TD::CCreep>(m_Creep);
        TD::CCreep* pCreep = pCreepOwned.get();
        EXPECT_NE(pCreep, nullptr);
        if (pCreep == nullptr)
            return nullptr;
        pCreep->Activate();
        pCreep->SetEntrance(-1);
        pCreep->SetMap(m_pMap.get());
        pCreep->Start();
        m_pMap->AddChildActor(std::move(pCreepOwned));
        return pCreep;
    }
    std::vector<TD::CDeckObject*> DeckObjects() const
    {
        std::vector<TD::CDeckObject*> Objects = m_pMap->All<TD::CDeckObject>().ToVector();
        return Objects;
    }
    size_t CreepCount() const
    {
        std::vector<TD::CCreep*> Creeps = m_pMap->All<TD::CCreep>().ToVector();
        return Creeps.size();
    }

    TestSupport::CGameHarness m_Harness;
    std::unique_ptr<TD::CMap> m_pMap;
    GUI::CForm* m_pForm = nullptr;
    TD::CDeckSlot* m_pDeckSlot = nullptr;
    Engine::CTypedResourceHandle<TD::CCreepTemplate> m_Creep;
    Engine::CTypedResourceHandle<TD::CCowTemplate> m_Cow;
    TD::CCow* m_pCow = nullptr;
};

struct SKindCase
{
    const char* m_szTemplate;
    uint8_t m_uRow;
    uint8_t m_uColumn;
    // Before the build: what the kind needs on its tile.
    std::function<void(DeckGame&)> m_Prepare;
    // Frames with the wave; answers when it has done its work.
    std::function<void(DeckGame&, TD::CDeckObject*)> m_Act;
};

TEST_F(DeckGame, EachKindIsBuiltFromADeckSlotAndActsOnAWave)
{
    const SKindCase Cases[] = {
        {"Data/Templates/Mine.ahsobjecttemplate", 1, 2,
         [](DeckGame& _Test) {
             // Less than the creep's life, so that it lives to be looked at.
             _Test.Game().GetGameParamsManager()->SetParam(27, 40.0f);
         },
         [](DeckGame& _Test, TD::CDeckObject*) {
             // Armed before the creep comes: set-up, activation, rising.
             _Test.Frames(3.5f);
             TD::CCreep* pCreep = _Test.SpawnCreep();
             _Test.Frames(2.0f);
             EXPECT_FLOAT_EQ(pCreep->GetLife(), 60.0f);
             EXPECT_TRUE(_Test.DeckObjects().empty());
         }},
        {"Data/Templates/AcidTrap.ahsobjecttemplate", 1, 2, nullptr,
         [](DeckGame& _Test, TD::CDeckObject*) {
             _Test.Frames(1.0f);
             EXPECT_EQ(_Test.m_pMap->GetZoneCount(), 0u);
             _Test.SpawnCreep();
             _Test.Frames(2.0f);
             EXPECT_EQ(_Test.m_pMap->GetZoneCount(), 1u);
             EXPECT_TRUE(_Test.DeckObjects().empty());
         }},
        {"Data/Templates/ExplosiveBarrel.ahsobjecttemplate", 1, 2, nullptr,
         [](DeckGame& _Test, TD::CDeckObject*) {
             _Test.Frames(1.0f);
             TD::CCreep* pCreep = _Test.SpawnCreep();
             bool bStunned = false;
             for (int i = 0; i < 120; ++i)
             {
                 _Test.Frame();
                 bStunned = bStunned || pCreep->IsStunned();
             }
             EXPECT_TRUE(bStunned);
             EXPECT_FLOAT_EQ(pCreep->GetLife(), 100.0f);
             EXPECT_TRUE(_Test.DeckObjects().empty());
         }},
        {"Data/Templates/Decoy.ahsobjecttemplate", 2, 5, nullptr,
         [](DeckGame& _Test, TD::CDeckObject* _pDecoy) {
             _Test.Frames(1.0f);
             TD::CCreep* pCreep = _Test.SpawnCreep();
             ASSERT_TRUE(_Test.m_Harness.StepUntil(
                 [&] {
                     _Test.Player().Update(Step);
                     _Test.m_pMap->Update(Step);
                     return pCreep->GetCarriedObjective() != nullptr;
                 },
                 600));
             // The decoy before the cow.
             EXPECT_EQ(pCreep->GetCarriedObjective(), static_cast<TD::ICreepObjective*>(
                                                          static_cast<TD::CDecoy*>(_pDecoy)));
             _Test.Frames(6.0f);
             EXPECT_EQ(_Test.CreepCount(), 0u);
             EXPECT_EQ(_Test.m_pMap->GetCowCount(), 1u);
             EXPECT_TRUE(_Test.DeckObjects().empty());
         }},
        {"Data/Templates/Helicowpter.ahsobjecttemplate", 3, 3, nullptr,
         [](DeckGame& _Test, TD::CDeckObject*) {
             TD::CCreep* pCreep = _Test.SpawnCreep();
             // Shot down beyond the pad with the cow: the cow walks back
             // over the pad, which flies it home.
             ASSERT_TRUE(_Test.m_Harness.StepUntil(
                 [&] {
                     _Test.Player().Update(Step);
                     _Test.m_pMap->Update(Step);
                     return pCreep->GetCarriedObjective() != nullptr &&
                            pCreep->GetPosition().x < TileCenter(3, 2).x;
                 },
                 900));
             pCreep->Damage(1000.0f);
             bool bFlying = false;
             for (int i = 0; i < 600 && !bFlying; ++i)
             {
                 _Test.Frame();
                 bFlying = _Test.m_pCow->IsFlying();
             }
             EXPECT_TRUE(bFlying);
         }},
        {"Data/Templates/Drill.ahsobjecttemplate", 0, 1,
         [](DeckGame& _Test) {
             auto Rock = _Test.Resources().GetNamedResource<TD::CObstacleTemplate>("Data/Test/DeckRock.ahstemplate");
             Rock->SetClassName("Obstacle");
             Rock->SetDestructionTime(1.0f);
             Rock->SetDestructingObject(Base::CFileName("Data/Templates/Drill.ahsobjecttemplate"));
             Rock->SetLoaded();
             _Test.PlaceActor<TD::CObstacle>(Rock, TileCenter(0, 1));
         },
         [](DeckGame& _Test, TD::CDeckObject*) {
             _Test.SpawnCreep();
             _Test.Frames(4.0f);
             EXPECT_EQ(_Test.m_pMap->GetObstacleCount(), 0u);
             EXPECT_TRUE(_Test.DeckObjects().empty());
         }},
        {"Data/Templates/WaterCan.ahsobjecttemplate", 2, 2,
         [](DeckGame& _Test) {
             TD::CTower* pTower = _Test.PlaceActor<TD::CTower>(
                 _Test.LoadDeckTemplate("Data/Templates/Cannon.ahstowertemplate"), TileCenter(2, 2));
             ASSERT_NE(pTower, nullptr);
             _Test.Frames(1.0f);
             pTower->EndOverclock();
             EXPECT_TRUE(pTower->IsCoolingDown());
         },
         [](DeckGame& _Test, TD::CDeckObject*) {
             std::vector<TD::CTower*> Towers = _Test.m_pMap->All<TD::CTower>().ToVector();
             ASSERT_EQ(Towers.size(), 1u);
             _Test.Frame();
             EXPECT_FALSE(Towers[0]->IsCoolingDown());
             _Test.SpawnCreep();
             _Test.Frames(2.0f);
             EXPECT_TRUE(_Test.DeckObjects().empty());
         }},
    };
    int iCase = 0;
    for (const SKindCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szTemplate);
        MakeField(iCase++);
        if (Case.m_Prepare)
            Case.m_Prepare(*this);
        TD::CDeckObject* pObject = BuildFromDeckSlot(Case.m_szTemplate, Case.m_uRow, Case.m_uColumn);
        ASSERT_NE(pObject, nullptr);
        Case.m_Act(*this, pObject);
        Player().GetPlayerHand()->Deactivate();
        Player().Reset();
        Player().SetMap(nullptr);
        m_pMap.reset();
    }
}

struct SSecondDrillCase
{
    const char* m_szWhen;
    // Frames after the first drill went down, until the moment.
    std::function<bool(TD::CObstacle&, TD::CDeckObject&)> m_Moment;
};

// One drill to a rock: while another is setting up on it, wearing it down
// or watching it break, the build tool keeps a second one off the rock (it
// would be paid for nothing, and one set up after the rock broke would find
// no rock under it).
TEST_F(DeckGame, ASecondDrillIsKeptOffARockAlreadyTaken)
{
    // Its last half second: less than a drill's set-up.
    auto IsAboutToBreak = [](const TD::CObstacle& _Rock)
    {
        const Base::CState* pState = _Rock.GetCurrentState();
        return pState != nullptr && pState->IsTypeOf(TD::CObstacleDestructionState::GetStaticType()) &&
               pState->GetTimeInState() >= 0.2f;
    };
    const SSecondDrillCase Cases[] = {
        {"the first one setting up", [](TD::CObstacle&, TD::CDeckObject&) { return true; }},
        {"the rock worn down", [](TD::CObstacle& _Rock, TD::CDeckObject&) { return _Rock.IsUnderAttack(); }},
        {"the rock about to break", [&](TD::CObstacle& _Rock, TD::CDeckObject&) { return IsAboutToBreak(_Rock); }},
        // Taken apart at the last moment: the rock still breaks.
        {"the rock about to break without its drill",
         [&](TD::CObstacle& _Rock, TD::CDeckObject& _Drill)
         {
             if (!IsAboutToBreak(_Rock))
                 return false;
             _Drill.Destroy();
             return true;
         }},
    };
    // The bundled rock: it breaks in an animation longer than the drill's
    // set-up.
    const Engine::CTypedResourceHandle<TD::CObstacleTemplate> Rock(
        Resources().LoadResource(Base::CFileName("Data/Templates/Rock.ahsobstacletemplate")));
    ASSERT_TRUE(m_Harness.StepUntil([&] { return Rock.Get() != nullptr && Rock->IsLoaded(); }, 120));
    int iCase = 0;
    for (const SSecondDrillCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szWhen);
        MakeField(100 + iCase++);
        const Base::CHandle<Base::CActor> RockOnField(PlaceActor<TD::CObstacle>(Rock, TileCenter(0, 1)));
        TD::CDeckObject* pFirst = BuildFromDeckSlot("Data/Templates/Drill.ahsobjecttemplate", 0, 1);
        ASSERT_NE(pFirst, nullptr);
        const Base::CHandle<Base::CActor> FirstDrill(pFirst);
        TestSupport::CAssertionRecorder Reports;
        for (int i = 0; i < 900 && !Case.m_Moment(*Base::DynamicCast<TD::CObstacle>(RockOnField.Get()), *pFirst); ++i)
        {
            Frame();
            ASSERT_TRUE(RockOnField.IsAlive() && FirstDrill.IsAlive());
        }
        TD::CBuildTower* pTool = Player().GetBuildTowerTool();
        Player().GetPlayerHand()->ToggleBuildTower(Player().GetDeck()->GetSlot(0).GetTemplate());
        ASSERT_EQ(Player().GetPlayerHand()->GetCurrentTool(), pTool);
        m_Harness.Input().MoveMouse(TileCenter(0, 1).x, TileCenter(0, 1).y);
        Frame();
        EXPECT_FALSE(pTool->IsBuildable());
        Click(TileCenter(0, 1));
        Frame();
        EXPECT_EQ(Player().GetPlayerHand()->GetCurrentTool(), pTool);
        Player().GetPlayerHand()->DropCurrentTool();
        // The rock breaks and every drill on it packs up, without a word.
        Frames(6.0f);
        EXPECT_FALSE(RockOnField.IsAlive());
        EXPECT_TRUE(DeckObjects().empty());
        for (const std::string& strReport : Reports.GetReports())
            ADD_FAILURE() << strReport;
        Player().GetPlayerHand()->Deactivate();
        Player().Reset();
        Player().SetMap(nullptr);
        m_pMap.reset();
    }
}

// Every kind in its main state on the meadow, drawn from the bundled art:
// the path's mine, acid trap, barrel and helicowpter, a new and a worn
// decoy on the pastures, a drill on a rock and a watering can over a tower.
class DeckPicture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Harness.StartAndRun()); }

    TestSupport::CGameHarness m_Harness{TestSupport::CGameHarness::GetBundledDataFolder(), "-width 640 -height 480"};
};

struct SKindOnMap
{
    const char* m_szSkin;
    const char* m_szAnimation;
    int m_iColumn;
    int m_iRow;
};

TEST_F(DeckPicture, EveryKindInItsMainState)
{
    TestSupport::CAssertionRecorder Reports;
    // The scene's art is read at once: the picture is of the art, not of its
    // loading.
    const TestSupport::CImmediateLoads AtOnce;
    GUI::CForm* pForm = TestSupport::CreateMeadowSceneForm(*m_Harness.Game().GetGuiManager(), "DeckScene");
    const SKindOnMap kKinds[] = {
        {"Mine", "Activated", 2, 1},        {"AcidTrap", "Idle", 3, 3},      {"ExplosiveBarrel", "Idle", 4, 6},
        {"Helicowpter", "Activated", 7, 4}, {"Decoy", "Idle", 10, 2},        {"Decoy", "IdleUsedLevel2", 10, 5},
        {"Rock", "Idle", 1, 4},             {"Drill", "Drilling", 1, 4},     {"Cannon", "Down", 6, 2},
        {"WaterCan", "Water", 6, 2},
    };
    int iIndex = 0;
    for (const SKindOnMap& Kind : kKinds)
    {
        auto* pDisplay = new GUI::CSkinDisplay(Base::CCRCString(("Kind" + std::to_string(iIndex++)).c_str()));
        pForm->AddChildOnEnd(pDisplay);
        // The skin's origin, its spot on the ground, on the tile's centre.
        pDisplay->SetAbsolutePosition(
            Maths::C2DVector<float>(11.0f + 77.0f * (Kind.m_iColumn + 0.5f), 77.0f * (Kind.m_iRow + 0.5f) + 14.0f));
        pDisplay->SetAbsoluteSize(CSize2f(1, 1));
        pDisplay->SetSkinName(Base::CFileName(std::string("Data/Skins/") + Kind.m_szSkin + ".ahsskin"));
        pDisplay->SetAnimationName(
            Base::CFileName(std::string("Data/Anims/") + Kind.m_szSkin + "/" + Kind.m_szAnimation + ".ahsanimation"));
    }
    for (int i = 0; i < 12; ++i)
        m_Harness.Step();
    const Engine::CUInt2 Size = m_Harness.GetFrameSize();
    ASSERT_EQ(Size.x, 640u);
    RenderTest::ExpectMatchesGolden(m_Harness.CaptureFrame(), Size.x, Size.y,
                                    std::string(OSTRAVEL_TEST_FIXTURES) + "/actors/deck/fixtures/DeckKinds.png");
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}
} // namespace
