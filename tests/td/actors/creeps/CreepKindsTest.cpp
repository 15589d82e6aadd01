// The creep kinds and their skills in the real game's actor manager: each
// key makes its class, each skill starts as its kind configures it, acts
// only on its own animation message and only on what it may act on, and
// the kinds with one-time changes (unmasking, berserk, the rocket jump)
// make them once.
#include "tests/td/actors/creeps/KindsFixture.h"

#include <functional>
#include <memory>
#include <tuple>
#include <utility>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationPlayer.h"
#include "game/modifiers/ModifierData.h"
#include "td/actors/creeps/CreepKinds.h"
#include "td/actors/creeps/kinds/CreepSkills.h"
#include "td/actors/creeps/kinds/SkilledCreeps.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/towers/AreaDamage.h"
#include "td/actors/towers/Targeting.h"
#include "td/actors/GameServices.h"
#include "tests/support/TestSupport.h"
#include "tests/td/actors/creeps/CreepFixture.h"

namespace KindsTest
{
namespace
{
Engine::CAnimationMessage Message(int32_t _iType)
{
    Engine::CAnimationMessage Result;
    Result.m_TypeID = _iType;
    return Result;
}

template <class TState>
bool IsInState(const TD::CTDActor* _pActor)
{
    return _pActor->GetCurrentState() != nullptr && _pActor->GetCurrentState()->GetType() == TState::GetStaticType();
}

class CreepKindsTest : public KindsFixture
{
protected:
    // Towers near tile (1, 2), one of them inactive, and one farther away.
    std::tuple<TD::CTower*, TD::CTower*, TD::CTower*> PlaceTowersAroundTile2()
    {
        TD::CTower* pNear = PlaceTowerAt(0, 2);
        TD::CTower* pInactive = PlaceTowerAt(2, 2);
        pInactive->Deactivate();
        return {pNear, pInactive, PlaceTowerAt(0, 5)};
    }
    // Made by the manager, neither on a map nor started.
    std::unique_ptr<TD::CCreep> Make(const std::string& _strKey)
    {
        return Manager().CreateActor<TD::CCreep>(KindTemplate(_strKey));
    }
};

TEST_F(CreepKindsTest, EachKeyMakesItsKind)
{
    const std::pair<const char*, Base::CTypeID> Kinds[] = {
        {"Clown", TD::CClown::GetStaticType()},
        {"Freeze", TD::CFreezer::GetStaticType()},
        {"MetalHead", TD::CMetalGuitarist::GetStaticType()},
        {"Professor", TD::CProfessor::GetStaticType()},
        {"Maid", TD::CMaid::GetStaticType()},
        {"Incognito", TD::CIncognito::GetStaticType()},
        {"NinjaRed", TD::CRedNinja::GetStaticType()},
        {"Roadie", TD::CRoadie::GetStaticType()},
        {"Soldier", TD::CSoldier::GetStaticType()},
        {"TeleportUser", TD::CTeleporter::GetStaticType()},
    };
    for (const auto& [szKey, Type] : Kinds)
    {
        std::unique_ptr<TD::CCreep> pCreep = Make(szKey);
        ASSERT_NE(pCreep, nullptr) << szKey;
        EXPECT_EQ(pCreep->GetType(), Type) << szKey;
        EXPECT_TRUE(pCreep->IsTypeOf(TD::CCreep::GetStaticType())) << szKey;
    }
}

TEST_F(CreepKindsTest, SkillsStartWithTheirKindsCoolDownsAndSwitchOnWhenTheCreepSetsOut)
{
    struct SCase
    {
        const char* m_szKey;
        Base::CTypeID m_Skill;
        float m_fCoolDown;
        bool m_bReady;
        bool m_bActive;
    };
    const SCase Cases[] = {
        {"Freeze", TD::CFreezeSkill::GetStaticType(), 5.0f, true, false},
        {"MetalHead", TD::CRiffSkill::GetStaticType(), 3.0f, false, false},
        {"Professor", TD::CShieldSkill::GetStaticType(), 8.0f, true, false},
        {"Maid", TD::CVacuumSkill::GetStaticType(), 0.0f, true, false},
        {"Soldier", TD::CRocketJumpSkill::GetStaticType(), 0.0f, true, false},
        {"TeleportUser", TD::CTeleporterSkill::GetStaticType(), 1.0f, false, true},
    };
    for (const SCase& Case : Cases)
    {
        std::unique_ptr<TD::CCreep> pCreep = Make(Case.m_szKey);
        ASSERT_EQ(pCreep->GetSkillCount(), 1u) << Case.m_szKey;
        const Game::CSkill* pSkill = pCreep->GetSkill(0);
        EXPECT_EQ(pSkill->GetType(), Case.m_Skill) << Case.m_szKey;
        EXPECT_FLOAT_EQ(pSkill->GetCoolDownTime(), Case.m_fCoolDown) << Case.m_szKey;
        EXPECT_EQ(!pSkill->IsCoolingDown(), Case.m_bReady) << Case.m_szKey;
        EXPECT_EQ(pSkill->IsActive(), Case.m_bActive) << Case.m_szKey;
        TD::CCreep* pOut = SetOut(Case.m_szKey, EntranceAt(1));
        EXPECT_TRUE(pOut->GetSkill(0)->IsActive()) << Case.m_szKey;
    }
    for (const char* szPlain : {"Clown", "Incognito", "NinjaRed", "Roadie"})
        EXPECT_EQ(Make(szPlain)->GetSkillCount(), 0u) << szPlain;
}

TEST_F(CreepKindsTest, TheFreezerFreezesOnlyOnItsMessageAndOnlyActiveTowersInItsRadius)
{
    const auto [pNear, pInactive, pFar] = PlaceTowersAroundTile2();
    TD::CCreep* pFreezer = SetOut("Freeze", EntranceAt(2));
    Update();
    // Ready at once: it walks into its Skill state and keeps going.
    ASSERT_TRUE(IsInState<TD::CCreepSkillState>(pFreezer));
    EXPECT_TRUE(pFreezer->CanMoveDuringSkill());
    auto* pSkill = SkillOf<TD::CFreezeSkill>(pFreezer);
    pSkill->OnAnimationMessage(Message(4));
    EXPECT_EQ(pNear->GetFrostActor(), nullptr);
    pSkill->OnAnimationMessage(Message(TD::CAnimatedCreepSkill::ActMessageType));
    EXPECT_NE(pNear->GetFrostActor(), nullptr);
    EXPECT_EQ(pInactive->GetFrostActor(), nullptr);
    EXPECT_EQ(pFar->GetFrostActor(), nullptr);
    // The next use waits for the whole cool-down.
    UpdateFor(SkillLength + 2 * Step);
    EXPECT_TRUE(IsInState<TD::CCreepGoToCowState>(pFreezer));
    UpdateFor(5.0f - SkillLength - 4 * Step);
    EXPECT_TRUE(IsInState<TD::CCreepGoToCowState>(pFreezer));
    UpdateFor(4 * Step);
    EXPECT_TRUE(IsInState<TD::CCreepSkillState>(pFreezer));
}

TEST_F(CreepKindsTest, TheBundledFreezersSkillAnimationRaisesTheEventItsSkillActsOn)
{
    const bool bDeferred = Resources().IsDeferredLoading();
    Resources().SetDeferredLoading(false);
    const Engine::CTypedResourceHandle<TD::CCreepTemplate> Template(
        Resources().LoadResource(Base::CFileName("Data/Templates/Freezer.ahsalientemplate")));
    Resources().SetDeferredLoading(bDeferred);
    ASSERT_NE(Template.Get(), nullptr);
    ASSERT_TRUE(Template->GetSkin().IsValidHandle());
    TD::CTower* pTower = PlaceTowerAt(0, 2);
    auto* pFreezer = CreepTest::StartOnMainEntrance(Manager().CreateActor<TD::CCreep>(Template), *m_pMap);
    ASSERT_NE(pFreezer, nullptr);
    pFreezer->ForcePosition(pFreezer->GetPath(), EntranceAt(2));
    pFreezer->GoToObjective();
    Update();
    auto* pSkill = SkillOf<TD::CFreezeSkill>(pFreezer);
    ASSERT_TRUE(pSkill->IsWaitingForMessage());
    Engine::CAnimationPlayer* pPlayer = m_Harness.Game().GetAnimationPlayer();
    for (float fTime = 0.0f; fTime < 1.0f && pTower->GetFrostActor() == nullptr; fTime += Step)
    {
        pPlayer->Update(Step);
        Update();
    }
    EXPECT_NE(pTower->GetFrostActor(), nullptr);
    EXPECT_FALSE(pSkill->IsWaitingForMessage());
}

TEST_F(CreepKindsTest, ARiffMakesTheRoadiesInItsRadiusBerserkOnceAndNeverTheDead)
{
    auto* pNear = static_cast<TD::CRoadie*>(SetOut("Roadie", EntranceAt(3)));
    auto* pFar = static_cast<TD::CRoadie*>(SetOut("Roadie", EntranceAt(0)));
    auto* pDead = static_cast<TD::CRoadie*>(SetOut("Roadie", EntranceAt(1)));
    pDead->SetLife(0.0f);
    pDead->GoBerserk();
    EXPECT_FALSE(pDead->IsBerserk());
    EXPECT_FLOAT_EQ(pDead->GetLife(), 0.0f);
    TD::CCreep* pGuitarist = SetOut("MetalHead", EntranceAt(2));
    // Cooling down at the start: the first riff waits one cool-down.
    UpdateFor(3.0f - 2 * Step);
    EXPECT_FALSE(IsInState<TD::CCreepSkillState>(pGuitarist));
    UpdateFor(3 * Step);
    ASSERT_TRUE(IsInState<TD::CCreepSkillState>(pGuitarist));

    SkillOf<TD::CRiffSkill>(pGuitarist)->OnAnimationMessage(Message(TD::CAnimatedCreepSkill::ActMessageType));
    EXPECT_TRUE(pNear->IsBerserk());
    EXPECT_FLOAT_EQ(pNear->GetLife(), 150.0f);
    // min(cap 0 + 1.5, ratio 1 x 1.5) tiles per second.
    EXPECT_FLOAT_EQ(pNear->GetSpeed(), 1.5f * 77.0f);
    EXPECT_TRUE(IsInState<TD::CCreepSkillState>(pNear));
    EXPECT_EQ(pNear->GetAnimationName(), "SkillBerserk");
    EXPECT_FALSE(pNear->ShowsDamage());
    EXPECT_FALSE(pFar->IsBerserk());
    EXPECT_TRUE(pFar->ShowsDamage());

    pNear->Damage(50.0f);
    pNear->GoBerserk();
    EXPECT_FLOAT_EQ(pNear->GetLife(), 100.0f);
    // Berserk, it stands still through its Skill animation, then walks fast.
    const float fDistance = pNear->GetPathDistance();
    Update();
    EXPECT_FLOAT_EQ(pNear->GetPathDistance(), fDistance);
    UpdateFor(SkillLength + 2 * Step);
    EXPECT_GT(pNear->GetPathDistance(), fDistance);
    EXPECT_FLOAT_EQ(pNear->GetSpeed(), 1.5f * 77.0f);
}

// A level's speed difficulty in place while it lives; the rest as without a
// level.
class CSpeedDifficulty final : public TD::CEngineGameServices
{
public:
    CSpeedDifficulty(float _fCap, float _fRatio)
        : m_fCap(_fCap), m_fRatio(_fRatio), m_pPrevious(TD::SetGameServices(this))
    {
    }
    ~CSpeedDifficulty() override { TD::SetGameServices(m_pPrevious); }
    CSpeedDifficulty(const CSpeedDifficulty&) = delete;
    CSpeedDifficulty& operator=(const CSpeedDifficulty&) = delete;
    float GetCreepSpeedCap() const override { return m_fCap; }
    float GetCreepSpeedRatio() const override { return m_fRatio; }

private:
    float m_fCap;
    float m_fRatio;
    TD::IGameServices* m_pPrevious;
};

// The cap is in tiles a second: over the template's speed when walking, over
// the berserk speed once berserk; the lesser of the capped and the scaled
// speed wins in both.
TEST_F(CreepKindsTest, TheRoadiesSpeedsAreTheLesserOfTheCappedAndTheScaledSpeed)
{
    struct SCase
    {
        const char* m_szName;
        float m_fCap;
        float m_fRatio;
        float m_fWalking;
        float m_fBerserk;
    };
    // Template speed one tile a second, berserk speed 1.5 tiles a second.
    const SCase aCases[] = {
        {"the cap bounds", 0.5f, 2.0f, 1.5f * 77.0f, 2.0f * 77.0f},
        {"the ratio bounds", 4.0f, 0.5f, 0.5f * 77.0f, 0.75f * 77.0f},
        {"the ratio walking, both berserk", 1.5f, 2.0f, 2.0f * 77.0f, 3.0f * 77.0f},
        {"both walking, the cap berserk", 0.25f, 1.25f, 1.25f * 77.0f, 1.75f * 77.0f},
    };
    for (const SCase& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szName);
        const CSpeedDifficulty Difficulty(Case.m_fCap, Case.m_fRatio);
        auto* pRoadie = static_cast<TD::CRoadie*>(SetOut("Roadie", EntranceAt(3), 77.0f));
        ASSERT_NE(pRoadie, nullptr);
        EXPECT_FLOAT_EQ(pRoadie->GetSpeed(), Case.m_fWalking);
        pRoadie->GoBerserk();
        ASSERT_TRUE(pRoadie->IsBerserk());
        EXPECT_FLOAT_EQ(pRoadie->GetSpeed(), Case.m_fBerserk);
    }
}

TEST_F(CreepKindsTest, TheShieldSkillShieldsTheProfessorAndItsNeighboursWithOneModifierEach)
{
    auto Data = Resources().GetNamedResource<Game::CModifierData>(
        Base::CFileName(TD::CShieldSkill::ModifierFile).GetFullFileName());
    Data->SetLoaded();
    TD::CCreep* pNear = SetOut("Grunt", EntranceAt(3));
    TD::CCreep* pFar = SetOut("Grunt", EntranceAt(0));
    TD::CCreep* pProfessor = SetOut("Professor", EntranceAt(2));
    EXPECT_FLOAT_EQ(Data->GetDuration(), 4.0f);
    Update();
    ASSERT_TRUE(IsInState<TD::CCreepSkillState>(pProfessor));
    auto* pSkill = SkillOf<TD::CShieldSkill>(pProfessor);
    // As a data file finishing its load after the professor came would.
    Data->SetDuration(1.0f);
    for (int iUse = 0; iUse < 2; ++iUse)
    {
        pSkill->OnAnimationMessage(Message(TD::CAnimatedCreepSkill::ActMessageType));
        EXPECT_FLOAT_EQ(Data->GetDuration(), 4.0f);
        for (TD::CCreep* pShielded : {pNear, pProfessor})
        {
            EXPECT_TRUE(pShielded->HasShield()) << iUse;
            EXPECT_EQ(pShielded->GetModifierCount(), 1u) << iUse;
        }
        EXPECT_FALSE(pFar->HasShield());
        EXPECT_EQ(pFar->GetModifierCount(), 0u);
    }
}

TEST_F(CreepKindsTest, TheMaidVacuumsWhatMayBeVacuumedInItsRadiusAtEveryUpdate)
{
    // Pulled in over two seconds, long enough to follow the maid.
    m_GearTemplate->AddAnimation("BeingVacuumed", MakeAnimation("KindsGearVacuumed", 2.0f));
    TD::CGear* pNear = Place<TD::CGear>(m_GearTemplate, TileCenter(0, 2));
    TD::CGear* pFar = Place<TD::CGear>(m_GearTemplate, TileCenter(3, 6));
    // Held by someone, it says it may not be vacuumed.
    TD::CGear* pHeld = Place<TD::CGear>(m_GearTemplate, TileCenter(2, 2));
    pHeld->Grab();
    TD::CCreep* pMaid = SetOut("Maid", EntranceAt(2));
    Update();
    EXPECT_TRUE(pNear->IsVacuumed());
    EXPECT_EQ(pNear->GetVacuumTarget(), pMaid->GetPosition());
    EXPECT_FALSE(pFar->IsVacuumed());
    EXPECT_FALSE(pHeld->IsVacuumed());
    // The pull follows the maid from one update to the next.
    pMaid->ForcePosition(pMaid->GetPath(), EntranceAt(2) + 20.0f);
    Update();
    EXPECT_EQ(pNear->GetVacuumTarget(), pMaid->GetPosition());
    // Never its own state: the maid just walks on.
    EXPECT_TRUE(IsInState<TD::CCreepGoToCowState>(pMaid));
}

TEST_F(CreepKindsTest, TheIncognitoIsUnmaskedByItsFirstZapOnly)
{
    std::unique_ptr<TD::CCreep> pMade = Make("Incognito");
    EXPECT_FLOAT_EQ(pMade->GetThreat(), TD::CIncognito::ThreatUnderCover);

    auto* pIncognito = static_cast<TD::CIncognito*>(SetOut("Incognito", EntranceAt(2)));
    EXPECT_EQ(pIncognito->GetAnimationName(), "GoToCowUnderCover");
    // The bundled template keeps its threat negative once it sets out:
    // towers pass it by until it is unmasked.
    TD::CTower* pTower = PlaceTowerAt(0, 2);
    pIncognito->SetThreat(TD::CIncognito::ThreatUnderCover);
    EXPECT_EQ(pTower->FindTarget(2), nullptr);
    pIncognito->Zap();
    EXPECT_FALSE(pIncognito->IsUnderCover());
    EXPECT_FLOAT_EQ(pIncognito->GetThreat(), 1.0f);
    EXPECT_EQ(pTower->FindTarget(2), pIncognito);
    EXPECT_TRUE(IsInState<TD::CCreepSkillState>(pIncognito));
    EXPECT_EQ(pIncognito->GetAnimationName(), "Skill");
    Update();
    EXPECT_FLOAT_EQ(pIncognito->GetSpeed(), 2.0f * 77.0f);

    UpdateFor(SkillLength + 2 * Step);
    pIncognito->SetThreat(3.0f);
    pIncognito->Zap();
    EXPECT_FLOAT_EQ(pIncognito->GetThreat(), 3.0f);
    EXPECT_TRUE(IsInState<TD::CCreepGoToCowState>(pIncognito));
}

TEST_F(CreepKindsTest, DeathSpawnsTheGeneratedActorExceptForTheRedNinjaWhoseMessageDoes)
{
    auto Generated = KindTemplate("Grunt", 0.0f);
    const std::pair<const char*, size_t> Kinds[] = {{"Grunt", 1}, {"Clown", 1}, {"NinjaRed", 0}};
    for (const auto& [szKey, uSpawned] : Kinds)
    {
        KindTemplate(szKey, 1.0f)->SetGeneratedActorTemplate(Generated);
        TD::CCreep* pCreep = SetOut(szKey, EntranceAt(2), 1.0f);
        const size_t uBefore = ChildrenOf<TD::CCreep>().size();
        pCreep->SetLife(0.0f);
        EXPECT_EQ(ChildrenOf<TD::CCreep>().size(), uBefore + uSpawned) << szKey;
    }
    auto* pNinja = static_cast<TD::CRedNinja*>(SetOut("NinjaRed", EntranceAt(2), 1.0f));
    const size_t uBefore = ChildrenOf<TD::CCreep>().size();
    pNinja->OnAnimationMessage(Message(4));
    pNinja->OnAnimationMessage(Message(TD::CRedNinja::SpawnMessageType));
    EXPECT_EQ(ChildrenOf<TD::CCreep>().size(), uBefore + 1);
}

// Red ninjas whose generated actor is their own template, or two templates
// naming each other: every ninja gets the spawn message each round. The line
// of generated actors stops where it would make a template it already made,
// so the ninja set out still makes one per message and the field grows by
// rounds, never doubling.
TEST_F(CreepKindsTest, AGeneratedLineStopsBeforeATemplateItAlreadyMade)
{
    auto Self = KindTemplate("NinjaRed", 1.0f);
    auto First = KindTemplate("NinjaRed", 2.0f);
    auto Second = KindTemplate("NinjaRed", 3.0f);
    Self->SetGeneratedActorTemplate(Self);
    First->SetGeneratedActorTemplate(Second);
    Second->SetGeneratedActorTemplate(First);
    // The ninjas in play after each round.
    const std::pair<float, std::vector<size_t>> Cases[] = {{1.0f, {2, 3, 4, 5}}, {2.0f, {2, 4, 7, 11}}};
    for (const auto& [fSpeed, Counts] : Cases)
    {
        SCOPED_TRACE(fSpeed);
        for (TD::CRedNinja* pOld : ChildrenOf<TD::CRedNinja>())
            pOld->Despawn();
        SetOut("NinjaRed", EntranceAt(2), fSpeed);
        for (const size_t uCount : Counts)
        {
            for (TD::CRedNinja* pNinja : ChildrenOf<TD::CRedNinja>())
                if (!pNinja->IsDespawning())
                    pNinja->OnAnimationMessage(Message(TD::CRedNinja::SpawnMessageType));
            size_t uInPlay = 0;
            for (const TD::CRedNinja* pNinja : ChildrenOf<TD::CRedNinja>())
                uInPlay += pNinja->IsDespawning() ? 0 : 1;
            EXPECT_EQ(uInPlay, uCount);
        }
    }
    // The templates hold each other: let go.
    for (auto* pTemplate : {Self.Get(), First.Get(), Second.Get()})
        pTemplate->SetGeneratedActorTemplate({});
}

TEST_F(CreepKindsTest, AKilledClownOverclocksTheActiveTowersAroundIt)
{
    const auto [pNear, pInactive, pFar] = PlaceTowersAroundTile2();
    TD::CCreep* pClown = SetOut("Clown", EntranceAt(2));
    pClown->Damage(KindLife);
    EXPECT_TRUE(pNear->IsOverclocked());
    EXPECT_FALSE(pInactive->IsOverclocked());
    EXPECT_FALSE(pFar->IsOverclocked());
}

// A handler of one tower's overclock may take another tower in the clown's
// reach off the field (and delete it): the clown goes on with the towers
// still there and leaves the gone one alone.
TEST_F(CreepKindsTest, AKilledClownSkipsATowerAnOverclockHandlerTookOffTheField)
{
    TD::CTower* const Towers[] = {PlaceTowerAt(0, 2), PlaceTowerAt(2, 2)};
    const Base::CHandle<Base::CActor> Kept[] = {Base::CHandle<Base::CActor>(Towers[0]),
                                                Base::CHandle<Base::CActor>(Towers[1])};
    // Whichever is overclocked first takes the other one away.
    struct STakeOther : Base::CEventSubscriber<void(TD::CTower*)>
    {
        TD::CTower* m_pOther = nullptr;
        void Call(TD::CTower*) override
        {
            if (TD::CTower* pOther = std::exchange(m_pOther, nullptr); pOther != nullptr)
                pOther->GetParentActor()->DestroyChildActor(pOther);
        }
    } Handlers[2];
    Handlers[0].m_pOther = Towers[1];
    Handlers[1].m_pOther = Towers[0];
    Towers[0]->RegisterToEventOverclocked(&Handlers[0]);
    Towers[1]->RegisterToEventOverclocked(&Handlers[1]);
    TD::CCreep* pClown = SetOut("Clown", EntranceAt(2));
    pClown->Damage(KindLife);
    ASSERT_NE(Kept[0].IsAlive(), Kept[1].IsAlive());
    const TD::CTower* pLeft = static_cast<const TD::CTower*>(Kept[0].IsAlive() ? Kept[0].Get() : Kept[1].Get());
    EXPECT_TRUE(pLeft->IsOverclocked());
}

// Every kind, killed, is out of play at once: no list of the field holds it
// (towers, traps, zones, skills and the zapper find creeps there), no tower
// aims at it, no blast or zap touches it, its own skills stop, and it plays
// its Die.
TEST_F(CreepKindsTest, EveryKindKilledIsOutOfPlayForEveryFinderAndEffect)
{
    const char* const Keys[] = {"Grunt",     "Mook",    "Skeleton",  "Zombie",   "NinjaBlue",   "LikeABoss",
                                "Clown",     "Freeze",  "MetalHead", "Professor", "Maid",       "Incognito",
                                "Machinist", "NinjaRed", "Roadie",   "Saboteur", "Soldier",     "TeleportUser"};
    TD::CTower* pTower = PlaceTowerAt(0, 2);
    struct SCheck
    {
        const char* m_szName;
        std::function<bool(TD::CCreep*)> m_Untouched;
    };
    const auto Listed = [&](TD::CCreep* _pCreep) {
        for (uint8_t uRow = 0; uRow < m_pMap->GetRowCount(); ++uRow)
            for (uint8_t uColumn = 0; uColumn < m_pMap->GetColumnCount(); ++uColumn)
            {
                for (TD::CCreep* pOnTile : m_pMap->GetCreepsOnTile(uRow, uColumn))
                    if (pOnTile == _pCreep)
                        return true;
                for (TD::CTDActor* pOnTile : m_pMap->GetActorsOnTile(uRow, uColumn))
                    if (pOnTile == static_cast<TD::CTDActor*>(_pCreep))
                        return true;
            }
        for (TD::CCreep* pListed : m_pMap->All<TD::CCreep>())
            if (pListed == _pCreep)
                return true;
        return false;
    };
    const SCheck Checks[] = {
        {"the field's lists", [&](TD::CCreep* _pCreep) { return !Listed(_pCreep); }},
        {"a tower's choice", [&](TD::CCreep*) { return TD::FindTowerTarget(*pTower, 3) == nullptr; }},
        {"a blast", [&](TD::CCreep* _pCreep) {
             const float fLife = _pCreep->GetLife();
             TD::CAreaDamage Area;
             Area.m_Circle = Maths::CCircle(_pCreep->GetPosition(), 2.0f * TileSize);
             Area.m_fDamage = 10.0f;
             TD::ApplyAreaDamage(*m_pMap, _pCreep->GetPosition(), 2.0f, Area);
             TD::ClearAreaDamageMarks(*m_pMap, _pCreep->GetPosition(), 2.0f);
             return _pCreep->GetLife() == fLife;
         }},
        {"the zapper", [&](TD::CCreep* _pCreep) {
             _pCreep->Zap();
             return !_pCreep->IsZapped();
         }},
        {"its own skills", [&](TD::CCreep* _pCreep) {
             Update();
             return !IsInState<TD::CCreepSkillState>(_pCreep) && !IsInState<TD::CCreepOpenPortalState>(_pCreep);
         }},
        {"its Die", [&](TD::CCreep* _pCreep) {
             for (int i = 0; i < 5 && !IsInState<TD::CCreepDieState>(_pCreep); ++i)
                 Update();
             return IsInState<TD::CCreepDieState>(_pCreep);
         }},
    };
    for (const char* szKey : Keys)
    {
        TD::CCreep* pCreep = SetOut(szKey, EntranceAt(2), 1.0f);
        ASSERT_NE(pCreep, nullptr) << szKey;
        Update();
        ASSERT_EQ(TD::FindTowerTarget(*pTower, 3), pCreep) << szKey;
        // Its life taken outright: the boss caps every hit.
        pCreep->SetLife(0.0f);
        ASSERT_TRUE(pCreep->IsOutOfPlay()) << szKey;
        for (const SCheck& Check : Checks)
            EXPECT_TRUE(Check.m_Untouched(pCreep)) << szKey << ": " << Check.m_szName;
        pCreep->Despawn();
        Update();
    }
}

// An animation file may say it lasts for ages: an alien waits no longer than
// its longest wait in its Spawn and in its Die, so it sets out, and dies out
// of the field, in a time a field can end in.
TEST_F(CreepKindsTest, AnAgesLongSpawnOrDieIsWaitedForNoLongerThanTheLongestWait)
{
    auto Template = MakeTemplate<TD::CCreepTemplate>("AgesLong.ahsalientemplate", "Grunt",
                                                     {{"Spawn", 3e38f}, {"GoToCow", 1.0f}, {"Die", 1e6f}});
    TD::CCreepTemplate::CValues Values;
    Values.m_fHitPoints = KindLife;
    Values.m_fSpeed = 1.0f;
    Template->SetValues(Values);
    TD::CCreep* pCreep = CreepTest::StartOnMainEntrance(Manager().CreateActor<TD::CCreep>(Template), *m_pMap);
    ASSERT_NE(pCreep, nullptr);
    const Base::CHandle<Base::CActor> Creep(static_cast<Base::CActor*>(pCreep));
    const float fWait = TD::CCreep::LongestTimedWait + 1.0f;
    for (float fTime = 0.0f; fTime < fWait && IsInState<TD::CCreepSpawnState>(pCreep); fTime += Step)
        Update();
    ASSERT_FALSE(IsInState<TD::CCreepSpawnState>(pCreep));
    pCreep->Damage(10.0f * KindLife);
    for (float fTime = 0.0f; fTime < fWait && Creep.IsAlive(); fTime += Step)
        Update();
    EXPECT_FALSE(Creep.IsAlive());
}
} // namespace
} // namespace KindsTest
