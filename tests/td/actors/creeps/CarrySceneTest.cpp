#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Handle.h"
#include "base/HierarchicalName.h"
#include "base/maths/RandomGenerator.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationTrack.h"
#include "engine/animation/Joint.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/Skin.h"
#include "engine/render/Material.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/creeps/CreepStates.h"
#include "td/actors/creeps/kinds/Boss.h"
#include "td/actors/creeps/kinds/SkilledCreeps.h"
#include "td/data/map/MapData.h"
#include "td/data/map/TileFlag.h"
#include "td/field/Map.h"
#include "tests/engine/animation/AnimationFixture.h"
#include "tests/engine/animation/SoftwareFrame.h"
#include "tests/support/SkinQuads.h"
#include "tests/td/actors/creeps/kinds/KindFixture.h"

using Engine::CTypedResourceHandle;

namespace
{
constexpr float Cell = 16.0f;
const std::string Fixtures = std::string(OSTRAVEL_TEST_FIXTURES) + "/actors/creeps/fixtures/";

// A creep fetching the one cow of a 4 x 3 field of 16-pixel tiles: the
// entrance path runs along the middle row to the grab point at (1, 2), the
// pastures lie above it and beside that, the waypoints go down to the bottom row and left
// to the exit. The creep is a red block, the cow a smaller white one drawn
// over it while carried, on a plain green field.
class CarrySceneTest : public CreepTest::KindFixture
{
protected:
    CarrySceneTest()
    {
        m_App.SetRenderer(&m_Frame.GetRenderer());
        m_White = MakeSolid("White", 255, 255, 255);
        auto Data = MakeMapData("Data/Scene.ahsmap", 3, 4, Cell);
        Data->SetBackground(MakeSolid("Grass", 60, 140, 60));
        Data->SetBackgroundSize(CFloat2(4 * Cell, 3 * Cell));
        Data->GetTile(1, 2)->AddFlag(TD::CTileFlag::GrabPoint());
        for (uint8_t uColumn = 1; uColumn <= 3; ++uColumn)
            Data->GetTile(0, uColumn)->AddFlag(TD::CTileFlag::Pasture());
        Maths::CLinearSpline Entrance;
        Entrance.AddWaypoint(CFloat2(0.0f, 24.0f));
        Entrance.AddWaypoint(CFloat2(40.0f, 24.0f));
        TD::CMapEntrance Main;
        Main.Set(1, 0, 4);
        Data->SetMainEntrance(Main, Entrance);
        Maths::CLinearSpline Waypoints;
        for (const CFloat2& Point : {CFloat2(40.0f, 24.0f), CFloat2(40.0f, 40.0f), CFloat2(0.0f, 40.0f)})
            Waypoints.AddWaypoint(Point);
        Data->SetWaypoints(Waypoints);
        m_pMap = std::make_unique<TD::CMap>(Data, nullptr);
        m_pMap->Activate();
        m_pMap->CreatePastures();

        TD::CCreepTemplate::CValues Values = m_CreepTemplate->GetValues();
        Values.m_fSpeed = 16.0f;
        m_CreepTemplate->SetValues(Values);
        m_CreepTemplate->SetSkin(MakeBlock("Data/RedAlien.ahsskin", CFloat2(10.0f, 10.0f), 0xFFE02020u));
        m_CowTemplate->SetSpeed(8.0f);
        m_CowTemplate->SetSkin(MakeBlock("Data/WhiteCow.ahsskin", CFloat2(6.0f, 4.0f), 0xFFFFFFFFu));
    }
    // On its pasture above the grab point.
    TD::CCow* SpawnSceneCow()
    {
        TD::CCow* pCow = SpawnCowAt(CFloat2(40.0f, 8.0f));
        pCow->SetPasture(m_pMap->GetPasture(0, 2));
        return pCow;
    }
    ~CarrySceneTest() override
    {
        m_pMap.reset();
        m_Frame.GetRenderer().Release();
    }

    CTypedResourceHandle<Engine::CMaterial> MakeSolid(const char* _szName, uint8_t _uRed, uint8_t _uGreen,
                                                      uint8_t _uBlue)
    {
        std::vector<uint8_t> Pixels;
        for (int i = 0; i < 4; ++i)
            Pixels.insert(Pixels.end(), {_uRed, _uGreen, _uBlue, 255});
        auto Material = TestSupport::MakePictureMaterial(Resources(), _szName, Pixels);
        EXPECT_TRUE(Material.IsValidHandle());
        return Material;
    }

    // A block of the size and colour whose pivot is the middle of its
    // bottom edge, as actors stand. With _szLook the block hangs on a joint
    // of that name below "Body", beside the pivot, so animations can move it
    // alone.
    CTypedResourceHandle<Engine::CSkinData> MakeBlock(const char* _szName, const CFloat2& _Size, uint32_t _uColor,
                                                      const char* _szLook = nullptr)
    {
        auto Skin = MakeSkin(_szName, CFloat2(_Size.x * 0.5f, _Size.y));
        const std::string strLook = _szLook != nullptr ? std::string("Body/") + _szLook : std::string();
        if (_szLook != nullptr)
            AnimationTest::BuildSkeleton(*Skin->GetSkeleton(), {{strLook.c_str(), AnimationTest::Translation(0, 0)}});
        Base::CArray<Engine::CSkinVertex> Vertices;
        Base::CArray<uint16_t> Indices;
        TestSupport::AddSkinQuad(Vertices, Indices,
                                 Skin->GetSkeleton()->GetRoot()->FindJointByName(_szLook != nullptr ? _szLook : "Body"),
                                 _Size.x, _Size.y, _uColor);
        Skin->SetVertices(Vertices, true, true, false);
        Skin->SetIndices(Indices);
        Skin->SetMaterial(m_White);
        return Skin;
    }

    // The map drawn as it stands against the recorded picture.
    void ExpectSceneMatches(const char* _szGolden)
    {
        m_App.m_AnimationPlayer.Update(0.0f);
        m_Frame.Begin();
        Engine::CRenderTarget* pTarget = m_Frame.Target();
        m_pMap->Render(pTarget);
        RenderTest::ExpectMatchesGolden(m_Frame.End(), AnimationTest::CSoftwareFrame::Width,
                                        AnimationTest::CSoftwareFrame::Height, Fixtures + _szGolden);
    }

    AnimationTest::CSoftwareFrame m_Frame;
    CTypedResourceHandle<Engine::CMaterial> m_White;
};

// The text of a recorded trace file, or what the test writes over it when
// OSTRAVEL_UPDATE_GOLDENS is set.
void ExpectMatchesTrace(const std::string& _strTrace, const std::string& _strPath)
{
    const char* szUpdate = std::getenv("OSTRAVEL_UPDATE_GOLDENS");
    if (szUpdate != nullptr && std::string(szUpdate) == "1")
    {
        std::ofstream(_strPath) << _strTrace;
        return;
    }
    std::ifstream File(_strPath);
    ASSERT_TRUE(File.good()) << _strPath;
    std::stringstream Recorded;
    Recorded << File.rdbuf();
    EXPECT_EQ(_strTrace, Recorded.str());
}

TEST_F(CarrySceneTest, ACreepCarryingACowAlongThePathLooksAsRecorded)
{
    SpawnSceneCow();
    TD::CCreep* pCreep = SpawnCreep();
    ASSERT_TRUE(RunUntil([&] {
        return pCreep->GetCarriedObjective() != nullptr && pCreep->GetPosition().x <= 28.0f;
    }));
    ExpectSceneMatches("CreepCarryingCow.png");
}

TEST_F(CarrySceneTest, TheSceneFollowsTheRecordedStatesWithAFixedSeed)
{
    Maths::CRandomGenerator::GetInstance() = Maths::CRandomGenerator(Maths::CRandomGenerator::s_DefaultSeed);
    TD::CCow* pCow = SpawnSceneCow();
    TD::CCreep* pCreep = SpawnCreep();
    std::string strTrace;
    char szLine[160];
    std::snprintf(szLine, sizeof(szLine), "cow idle starts at %.4f s\n",
                  pCow->GetSkin()->GetAnimationTrack()->GetTime());
    strTrace += szLine;
    std::string strCreep;
    std::string strCow;
    CreepTest::CDestroyedCounter Gone(*m_pMap);
    const Base::CHandle<TD::CCow> Cow(pCow);
    for (unsigned uFrame = 0; uFrame < 1200 && Cow.IsAlive(); ++uFrame)
    {
        // Both leave: the creep after its escape, untouched once its
        // destroyed event came; the cow, off the field's cows from the
        // escape on, after its abduction.
        const std::string strNowCreep = Gone.m_iCreeps == 0 ? CreepTest::StateName(*pCreep) : "Gone";
        const std::string strNowCow = CreepTest::StateName(*pCow);
        if (strNowCreep != strCreep || strNowCow != strCow)
        {
            strCreep = strNowCreep;
            strCow = strNowCow;
            std::snprintf(szLine, sizeof(szLine), "frame %4u: creep %-10s cow %-9s cow at (%.2f, %.2f)\n", uFrame,
                          strCreep.c_str(), strCow.c_str(), pCow->GetPosition().x, pCow->GetPosition().y);
            strTrace += szLine;
        }
        m_pMap->Update(CreepTest::Step);
    }
    EXPECT_EQ(Gone.m_iCows, 1);
    ExpectMatchesTrace(strTrace, Fixtures + "CreepCarryingCow.trace");
}

TEST_F(CarrySceneTest, ASoldierRocketJumpingBackWithItsCowLooksAsRecorded)
{
    // It grabs the cow, walks the waypoints down, and on the bottom row's
    // end dummy jumps back up to the start dummy in the top corner.
    m_pMap->GetTile(2, 1)->AddFlag(TD::CTileFlag::RJEndDummy());
    m_pMap->GetTile(0, 0)->AddFlag(TD::CTileFlag::RJStartDummy());
    SpawnSceneCow();
    auto* pSoldier = CreepTest::StartOnMainEntrance(std::make_unique<TD::CSoldier>(m_CreepTemplate), *m_pMap);
    // A third of the way through its flight, between the two paths.
    ASSERT_TRUE(RunUntil([&] {
        const Base::CState* pState = pSoldier->GetCurrentState();
        return pState != nullptr && pState->GetType() == TD::CCreepRocketJumpState::GetStaticType() &&
               pState->GetTimeInState() >= TD::CCreepRocketJumpState::Duration / 3.0f;
    }));
    EXPECT_TRUE(pSoldier->IsUnarmed());
    ASSERT_NE(pSoldier->GetCarriedObjective(), nullptr);
    ExpectSceneMatches("SoldierRocketJump.png");
}

// The boss, a larger purple block, takes the three cows of the pastures
// above the grab point and walks off with the herd: each cow stands where
// the boss does and its group animation ("CarriedPos1"...) lifts it to its
// own place around it.
TEST_F(CarrySceneTest, ABossCarryingItsHerdLooksAsRecorded)
{
    const CFloat2 Places[] = {CFloat2(-7.0f, -11.0f), CFloat2(7.0f, -11.0f), CFloat2(0.0f, -16.0f)};
    for (int i = 0; i < 3; ++i)
    {
        const std::string strPos = "Pos" + std::to_string(i + 1);
        for (const char* szState : {"Grabbed", "Carried"})
        {
            auto Animation = MakeAnimation(("Data/Cow/" + std::string(szState) + strPos + ".ahsanim").c_str(), 1.0f);
            Engine::CAnimationKey Key;
            Key.m_fTime = 0.0f;
            Key.m_JointName = Base::CHierarchicalName("Body/Look");
            Key.m_Transformation.SetTranslationMatrix(CFloat3(Places[i].x, Places[i].y, 0.0f));
            Animation->AddKey(Key);
            m_CowTemplate->AddAnimation(std::string(szState) + strPos, Animation);
        }
    }
    m_CowTemplate->SetSkin(MakeBlock("Data/HerdCow.ahsskin", CFloat2(6.0f, 4.0f), 0xFFFFFFFFu, "Look"));
    std::vector<TD::CCow*> Herd;
    for (uint8_t uColumn = 1; uColumn <= 3; ++uColumn)
    {
        TD::CCow* pCow = SpawnCowAt(CFloat2((uColumn + 0.5f) * Cell, 8.0f));
        pCow->SetPasture(m_pMap->GetPasture(0, uColumn));
        Herd.push_back(pCow);
    }
    const auto Plain = m_CreepTemplate->GetSkin();
    m_CreepTemplate->SetSkin(MakeBlock("Data/PurpleBoss.ahsskin", CFloat2(14.0f, 12.0f), 0xFF9030C0u));
    TD::CBoss* pBoss = SpawnKind<TD::CBoss>("LikeABoss");
    m_CreepTemplate->SetSkin(Plain);
    ASSERT_TRUE(RunUntil([&] { return pBoss->IsOnWaypoints() && pBoss->GetPosition().x <= 28.0f; }));
    EXPECT_EQ(pBoss->GetHeldObjectives().size(), 3u);
    m_App.m_AnimationPlayer.Update(0.0f);
    m_Frame.Begin();
    Engine::CRenderTarget* pTarget = m_Frame.Target();
    m_pMap->Render(pTarget);
    RenderTest::ExpectMatchesGolden(m_Frame.End(), AnimationTest::CSoftwareFrame::Width,
                                    AnimationTest::CSoftwareFrame::Height, Fixtures + "BossCarryingCows.png");
}
} // namespace
