// The kinds whose skills depend on the map: the soldier's rocket jump
// between dummy tiles, the teleporter's portals, the acid zone's tiles; and
// a wave of every kind walking a defended field to its end.
#include "tests/td/actors/creeps/KindsFixture.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "engine/resources/data/CompositeControllerData.h"
#include "engine/resources/data/VfxData.h"
#include "game/modifiers/ModifierData.h"
#include "td/actors/AcidZone.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/kinds/CreepSkills.h"
#include "td/actors/creeps/kinds/SkilledCreeps.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/Portal.h"
#include "tests/support/TestSupport.h"
#include "tests/td/actors/creeps/CreepFixture.h"

namespace KindsTest
{
namespace
{
constexpr float WalkSpeed = 77.0f;

template <class TState>
bool IsInState(const TD::CTDActor* _pActor)
{
    return _pActor->GetCurrentState() != nullptr && _pActor->GetCurrentState()->GetType() == TState::GetStaticType();
}

class CreepKindsPathTest : public KindsFixture
{
protected:
    // Map updates until the predicate holds; false when the limit came first.
    bool RunUntil(const std::function<bool()>& _Predicate, float _fLimit = 10.0f)
    {
        for (float fTime = 0.0f; fTime < _fLimit; fTime += Step)
        {
            if (_Predicate())
                return true;
            Update();
        }
        return _Predicate();
    }
    // The acid zone's modifier and effect at the game's resource paths it
    // reads them from; the modifier's values are the test's.
    Engine::CTypedResourceHandle<Game::CModifierData> AcidModifierAtTheGamesPaths()
    {
        Game::CGameResourcePathManager* pPaths = m_Harness.Game().GetGameResourcePathManager();
        while (pPaths->GetData()->GetCount() <= TD::CAcidZone::ModifierPath)
            pPaths->AddPath("TestPadding", Base::CFileName("Data/Unused.ahsactortemplate"));
        pPaths->GetData()->SetPath(TD::CAcidZone::ModifierPath,
                                   Base::CFileName("Data/Modifiers/TestAcid.ahsmodifier"));
        pPaths->GetData()->SetPath(TD::CAcidZone::EffectPath, Base::CFileName("Data/Effects/TestAcid.ahsvfx"));
        return Resources().GetNamedResource<Game::CModifierData>(
            Base::CFileName("Data/Modifiers/TestAcid.ahsmodifier").GetFullFileName());
    }
    // Counts the frames the creep spends in the state over the time.
    template <class TState>
    int FramesIn(const TD::CCreep* _pCreep, float _fSeconds)
    {
        int iFrames = 0;
        for (float fTime = 0.0f; fTime < _fSeconds; fTime += Step)
        {
            Update();
            iFrames += IsInState<TState>(_pCreep) ? 1 : 0;
        }
        return iFrames;
    }
    TD::CCow* PlaceCow(uint8_t _uRow, uint8_t _uColumn)
    {
        if (!m_CowTemplate.IsValidHandle())
        {
            m_CowTemplate = MakeTemplate<TD::CCowTemplate>(
                "KindsCow.ahscowtemplate", "Cow",
                {{"Idle", 1.0f}, {"Grabbed", 0.25f}, {"Carried", 1.0f}, {"Abduction", 0.25f}, {"Dropped", 0.25f},
                 {"ComeBack", 1.0f}, {"RocketJump", 1.0f}});
            m_CowTemplate->SetSpeed(38.5f);
        }
        TD::CCow* pCow = Place<TD::CCow>(m_CowTemplate, TileCenter(_uRow, _uColumn));
        if (pCow != nullptr)
            pCow->SetPasture(m_pMap->GetPasture(_uRow, _uColumn));
        return pCow;
    }

    // One creep of each kind half a second apart, from the main entrance of
    // a field with dummies, a portal tile, two cows and three cannons; the
    // map and the animations run until every creep has left, killed or
    // escaped.
    void RunDefendedWave(const std::vector<Engine::CTypedResourceHandle<TD::CCreepTemplate>>& _Kinds)
    {
        TD::CTowerParams Params;
        Params.m_iImpactPower = 40;
        Params.m_uRange = 2;
        auto Cannon = MakeTowerTemplate(Params, {}, "KindsCannon.ahstowertemplate");
        MakeField({{At(1, 2), &TD::CTileFlag::RJStartDummy()}, {At(3, 3), &TD::CTileFlag::RJEndDummy()},
                   {At(1, 4), &TD::CTileFlag::PortalDummy()}});
        for (const TD::STileCoord Site : {At(0, 2), At(2, 3), At(2, 1)})
            Place<TD::CTower>(Cannon, TileCenter(Site.m_uRow, Site.m_uColumn));
        PlaceCow(0, 5);
        PlaceCow(2, 5);
        Engine::CAnimationPlayer* pPlayer = m_Harness.Game().GetAnimationPlayer();
        const auto Frame = [&] {
            pPlayer->Update(Step);
            Update();
        };
        for (const auto& Kind : _Kinds)
        {
            auto* pCreep = CreepTest::StartOnMainEntrance(Manager().CreateActor<TD::CCreep>(Kind), *m_pMap);
            ASSERT_NE(pCreep, nullptr);
            for (float fTime = 0.0f; fTime < 0.5f; fTime += Step)
                Frame();
        }
        float fTime = 0.0f;
        for (; fTime < 90.0f && !ChildrenOf<TD::CCreep>().empty(); fTime += Step)
            Frame();
        EXPECT_LT(fTime, 90.0f) << ChildrenOf<TD::CCreep>().size() << " creeps still on the field";
        // The defence took its share; the rest reached the exit.
        EXPECT_GT(m_pMap->GetKilledCreepCount(), 0u);
        EXPECT_LT(m_pMap->GetKilledCreepCount(), _Kinds.size());
    }

    Engine::CTypedResourceHandle<TD::CCowTemplate> m_CowTemplate;
};

TEST_F(CreepKindsPathTest, TheSoldierJumpsAheadFromAStartDummyOnceAndWalksOnUnarmed)
{
    // Two start dummies on its way: only the first one counts.
    MakeField({{At(1, 1), &TD::CTileFlag::RJStartDummy()},
               {At(1, 3), &TD::CTileFlag::RJStartDummy()},
               {At(3, 2), &TD::CTileFlag::RJEndDummy()}});
    auto* pSoldier = static_cast<TD::CSoldier*>(SetOut("Soldier", EntranceAt(0), WalkSpeed));
    ASSERT_TRUE(RunUntil([&] { return IsInState<TD::CCreepStartRocketJumpState>(pSoldier); }));
    EXPECT_TRUE(pSoldier->IsUnarmed());
    // The jump itself still plays armed.
    EXPECT_EQ(pSoldier->GetAnimationName(), "Skill");
    ASSERT_TRUE(RunUntil([&] { return IsInState<TD::CCreepGoToCowState>(pSoldier); }));
    EXPECT_EQ(pSoldier->GetAnimationName(), "GoToCowUnarmed");

    pSoldier->ForcePosition(m_pMap->GetSplineFromEntrance(-1), EntranceAt(2));
    EXPECT_EQ(FramesIn<TD::CCreepStartRocketJumpState>(pSoldier, 2.0f), 0);
}

TEST_F(CreepKindsPathTest, TheSoldierJumpsBackFromAnEndDummyOnlyWhileCarryingACow)
{
    MakeField({{At(1, 1), &TD::CTileFlag::RJStartDummy()}, {At(3, 3), &TD::CTileFlag::RJEndDummy()}});
    // On the waypoint path without a cow it walks over the end dummy.
    TD::CCreep* pEmpty = SetOut("Soldier", TD::CCreep::ReachDistance, WalkSpeed);
    pEmpty->SwitchToWaypoints();
    pEmpty->ForcePosition(&m_pMap->GetWaypoints(), 2.0f * TileSize);
    EXPECT_EQ(FramesIn<TD::CCreepStartRocketJumpState>(pEmpty, 2.5f), 0);
    EXPECT_FALSE(static_cast<TD::CSoldier*>(pEmpty)->IsUnarmed());

    TD::CCow* pCow = PlaceCow(2, 5);
    auto* pCarrier = static_cast<TD::CSoldier*>(SetOut("Soldier", EntranceAt(5), WalkSpeed));
    pCarrier->SetObjective(pCow);
    pCarrier->SwitchToWaypoints();
    pCarrier->ForcePosition(&m_pMap->GetWaypoints(), 2.0f * TileSize);
    pCarrier->ChangeState<TD::CCreepCarryCowState>(TD::CCreepStateParams(pCarrier));
    ASSERT_TRUE(RunUntil([&] { return IsInState<TD::CCreepRocketJumpState>(pCarrier); }));
    EXPECT_TRUE(pCarrier->IsUnarmed());
    EXPECT_EQ(pCarrier->GetCarriedObjective(), pCow);
}

TEST_F(CreepKindsPathTest, ASoldierWithNoDummyToLandOnIsToldSoAndWalksOnWithItsJumpSpent)
{
    MakeField({{At(1, 2), &TD::CTileFlag::RJStartDummy()}});
    auto* pSoldier = static_cast<TD::CSoldier*>(SetOut("Soldier", EntranceAt(1), WalkSpeed));
    TestSupport::CAssertionRecorder Reports;
    ASSERT_TRUE(RunUntil([&] { return pSoldier->IsUnarmed(); }, 3.0f));
    EXPECT_TRUE(Reports.Contains("No rocket jump dummy to jump to has been found on map"));
    EXPECT_TRUE(IsInState<TD::CCreepGoToCowState>(pSoldier));
    const float fDistance = pSoldier->GetPathDistance();
    Update();
    EXPECT_GT(pSoldier->GetPathDistance(), fDistance);
    EXPECT_FALSE(SkillOf<TD::CRocketJumpSkill>(pSoldier)->HasJumped());
}

TEST_F(CreepKindsPathTest, TheTeleporterOpensPortalsFromAPortalTileUnlessItsPortalIsOpen)
{
    enum class Portal
    {
        None,
        Shut,
        Open
    };
    const std::pair<Portal, bool> Cases[] = {{Portal::None, true}, {Portal::Shut, true}, {Portal::Open, false}};
    auto PortalTemplate = MakeTemplate<TD::CObstacleTemplate>("KindsPortal.ahsobstacletemplate", "Portal", {});
    for (const auto& [Kind, bOpens] : Cases)
    {
        MakeField({{At(1, 3), &TD::CTileFlag::PortalDummy()}, {At(3, 2), &TD::CTileFlag::PortalDummy()}});
        if (Kind != Portal::None)
        {
            TD::CPortal* pPortal = Place<TD::CPortal>(PortalTemplate, TileCenter(1, 3));
            if (Kind == Portal::Open)
                pPortal->Open();
        }
        TD::CCreep* pTeleporter = SetOut("TeleportUser", EntranceAt(3));
        // Its one-second cool-down runs from its creation.
        EXPECT_EQ(FramesIn<TD::CCreepOpenPortalState>(pTeleporter, 1.0f - 2 * Step), 0);
        EXPECT_EQ(FramesIn<TD::CCreepOpenPortalState>(pTeleporter, 0.5f) > 0, bOpens) << static_cast<int>(Kind);
        // A portal that stays shut does not hold it: one try per visit.
        if (bOpens)
        {
            UpdateFor(0.5f);
            EXPECT_EQ(FramesIn<TD::CCreepOpenPortalState>(pTeleporter, 3.0f), 0) << static_cast<int>(Kind);
        }
        pTeleporter->Despawn();
    }
}

TEST_F(CreepKindsPathTest, AnAcidZoneMarksTheCreepsOnItsTilesUntilItsTimeIsUp)
{
    auto Data = AcidModifierAtTheGamesPaths();
    Data->SetModifierType("LifeDot");
    Data->SetDuration(0.5f);
    Data->SetModifier(0.0f);
    Data->SetAbsolute(true);
    Data->SetLoaded();

    TD::CCreep* pInside = SetOut("Grunt", EntranceAt(2));
    TD::CCreep* pOutside = SetOut("Grunt", EntranceAt(0));
    m_pMap->AddZone(std::make_unique<TD::CAcidZone>(TileCenter(1, 2), m_pMap.get()));
    ASSERT_EQ(m_pMap->GetZoneCount(), 1u);
    Update();
    EXPECT_TRUE(pInside->HasModifier(Data->GetName()));
    EXPECT_FALSE(pOutside->HasModifier(Data->GetName()));
    // Renewed at each update: it outlasts its own half second.
    UpdateFor(1.0f);
    EXPECT_TRUE(pInside->HasModifier(Data->GetName()));
    EXPECT_EQ(pInside->GetModifierCount(), 1u);
    UpdateFor(1.0f + 2 * Step);
    EXPECT_EQ(m_pMap->GetZoneCount(), 0u);
    // Gone from the map, its last modifier runs out on its own.
    UpdateFor(0.5f + 2 * Step);
    EXPECT_FALSE(pInside->HasModifier(Data->GetName()));
}

// A zone whose time is up takes its effect with it: one that loops would
// otherwise show acid on the field for good.
TEST_F(CreepKindsPathTest, AnAcidZoneThatEndsTakesItsEffectWithIt)
{
    auto Data = AcidModifierAtTheGamesPaths();
    Data->SetModifierType("LifeDot");
    Data->SetLoaded();
    auto Controller = Resources().GetNamedResource<Engine::CCompositeControllerData>(
        Base::CFileName("Data/Effects/TestAcid.ahscompositecontroller").GetFullFileName());
    Controller->SetLoaded();
    auto Animation =
        Resources().GetNamedResource<Engine::CAnimation>(Base::CFileName("Data/Effects/TestAcid.ahsanimation").GetFullFileName());
    Animation->SetLength(0.1f);
    Animation->SetLoaded();
    auto Effect =
        Resources().GetNamedResource<Engine::CVfxData>(Base::CFileName("Data/Effects/TestAcid.ahsvfx").GetFullFileName());
    Effect->SetCompositeController(Controller);
    Effect->SetAnimation(Animation);
    Effect->SetLoop(true);
    Effect->SetLoaded();

    m_pMap->AddZone(std::make_unique<TD::CAcidZone>(TileCenter(1, 2), m_pMap.get()));
    ASSERT_EQ(m_pMap->GetEffectCount(), 1u);
    UpdateFor(2.0f + 2 * Step);
    EXPECT_EQ(m_pMap->GetZoneCount(), 0u);
    EXPECT_EQ(m_pMap->GetEffectCount(), 0u);
}

// A crowd is found one alien at a time however many tiles each covers, by
// the acid under it and by a maid's vacuum over it: every alien of it, first
// and last alike. (What a pass costs over a crowd is measured by
// bench/creep_crowd_bench, not here.)
TEST_F(CreepKindsPathTest, AreaEffectsOverACrowdReachEveryAlienOfIt)
{
    auto Data = AcidModifierAtTheGamesPaths();
    Data->SetModifierType("LifeDot");
    Data->SetDuration(0.5f);
    Data->SetLoaded();
    TD::CGear* pGear = Place<TD::CGear>(m_GearTemplate, TileCenter(0, 2));
    std::vector<TD::CCreep*> Crowd;
    for (uint32_t i = 0; i < 2000; ++i)
        Crowd.push_back(SetOut("Grunt", EntranceAt(2)));
    TD::CCreep* pMaid = SetOut("Maid", EntranceAt(2));
    auto pZone = std::make_unique<TD::CAcidZone>(TileCenter(1, 2), m_pMap.get());
    TD::CAcidZone* pAcid = pZone.get();
    m_pMap->AddZone(std::move(pZone));
    pAcid->Update(Step);
    SkillOf<TD::CVacuumSkill>(pMaid)->Use();
    const size_t uReached = size_t(std::count_if(Crowd.begin(), Crowd.end(), [&](TD::CCreep* _pCreep) {
        return _pCreep->HasModifier(Data->GetName());
    }));
    EXPECT_EQ(uReached, Crowd.size());
    EXPECT_TRUE(pGear->IsVacuumed());
}

TEST_F(CreepKindsPathTest, AWaveOfEveryKindWalksADefendedFieldToItsEnd)
{
    std::vector<Engine::CTypedResourceHandle<TD::CCreepTemplate>> Kinds;
    for (const char* szKind : {"Grunt", "Mook", "Skeleton", "Zombie", "NinjaBlue", "Clown", "Freeze", "MetalHead",
                               "Professor", "Maid", "Incognito", "NinjaRed", "Roadie", "Soldier", "TeleportUser"})
        Kinds.push_back(KindTemplate(szKind, WalkSpeed));
    RunDefendedWave(Kinds);
}

TEST_F(CreepKindsPathTest, AWaveOfTheBundledKindsPlaysTheirOwnAnimationsOnADefendedField)
{
    std::vector<Engine::CTypedResourceHandle<TD::CCreepTemplate>> Kinds;
    const bool bDeferred = Resources().IsDeferredLoading();
    Resources().SetDeferredLoading(false);
    for (const char* szFile : {"Grunt", "Runner", "Clown", "Freezer", "MetalHead", "Professor", "Maid", "Incognito",
                               "NinjaRed", "Roadie", "Soldier", "TeleportUser"})
    {
        Kinds.emplace_back(Resources().LoadResource(
            Base::CFileName(std::string("Data/Templates/") + szFile + ".ahsalientemplate")));
        ASSERT_NE(Kinds.back().Get(), nullptr) << szFile;
    }
    Resources().SetDeferredLoading(bDeferred);
    RunDefendedWave(Kinds);
}
} // namespace
} // namespace KindsTest
