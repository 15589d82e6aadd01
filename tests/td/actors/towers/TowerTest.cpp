// The tower's states over time, its overclock, cool-down, disassembly and
// destruction, its shots and its bad input.
#include "td/actors/towers/Tower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "game/modifiers/ModifierData.h"
#include "td/actors/TDActorState.h"
#include "td/actors/TimedWait.h"
#include "td/actors/creeps/CreepStates.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/GearStates.h"
#include "td/actors/towers/TowerStates.h"
#include "tests/support/TestSupport.h"
#include "tests/td/actors/towers/TowerFixture.h"

using TowerTest::TileCenter;

namespace
{
constexpr float Tick = 0.1f;
constexpr float Unchecked = std::numeric_limits<float>::quiet_NaN();

TD::CTowerParams MakeParams(float _fShootingDelay, float _fOverclockDuration = 1.0f, float _fDownDuration = 10.0f)
{
    TD::CTowerParams Params;
    Params.m_iImpactPower = 1;
    Params.m_uRange = 2;
    Params.m_fShootingDelay = _fShootingDelay;
    Params.m_fOverclockDuration = _fOverclockDuration;
    Params.m_fDownDuration = _fDownDuration;
    return Params;
}

class COverclockCounter : public Base::CEventSubscriber<void(TD::CTower*)>
{
public:
    void Call(TD::CTower* /*_pTower*/) override { ++m_iCount; }
    int m_iCount = 0;
};

std::string StateName(const TD::CTower* _pTower)
{
    const auto* pState = Base::DynamicCast<TD::CTowerState>(_pTower->GetCurrentState());
    return pState != nullptr ? pState->GetAnimationName() : "(none)";
}

// One tower started on an empty tile, updated by steps of 0.1 s: the state
// it is in and the shots that hit the creep (when there is one) after each
// step.
struct SFlowCase
{
    const char* m_szName;
    TD::CTowerParams m_Params;
    std::vector<std::pair<const char*, float>> m_Animations;
    bool m_bCreepInRange;
    bool m_bOverclocked;
    std::vector<const char*> m_States;
    std::vector<int> m_Hits;
    // The shoot timer after the last step.
    float m_fFinalShootTimer;
};

void PrintTo(const SFlowCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class TowerFlow : public TowerTest::TowerFixture, public testing::WithParamInterface<SFlowCase>
{
};

TEST_P(TowerFlow, StatesAndShotsStepByStep)
{
    const SFlowCase& Case = GetParam();
    auto Template = MakeTemplate<TD::CTowerTemplate>("Flow.ahstowertemplate", "CannonTower", {});
    for (const auto& Animation : Case.m_Animations)
        Template->AddAnimation(Animation.first, MakeAnimation(std::string("Flow") + Animation.first, Animation.second));
    Template->SetParams(Case.m_Params);
    TD::CCreep* pCreep = Case.m_bCreepInRange ? PlaceCreep(TileCenter(2, 3), 100.0f) : nullptr;
    auto* pTower = Place<TD::CTower>(Template, TileCenter(2, 2));
    ASSERT_NE(pTower, nullptr);
    EXPECT_EQ(StateName(pTower), "Setup");
    if (Case.m_bOverclocked)
        pTower->Overclock();
    std::vector<std::string> States;
    std::vector<int> Hits;
    for (size_t i = 0; i < Case.m_States.size(); ++i)
    {
        Update(Tick);
        States.push_back(StateName(pTower));
        Hits.push_back(pCreep != nullptr ? static_cast<int>(std::lround(100.0f - pCreep->GetLife())) : 0);
    }
    EXPECT_EQ(States, std::vector<std::string>(Case.m_States.begin(), Case.m_States.end()));
    if (!Case.m_Hits.empty())
    {
        EXPECT_EQ(Hits, Case.m_Hits);
    }
    if (!std::isnan(Case.m_fFinalShootTimer))
    {
        EXPECT_NEAR(pTower->GetShootTimer(), Case.m_fFinalShootTimer, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TowerFlow,
    testing::Values(
        // Without the animation the set-up lasts no time at all.
        SFlowCase{"NoSetupAnimationIdleAfterOneUpdate", MakeParams(5.0f), {}, false, false, {"Idle", "Idle"}, {},
                  5.2f},
        SFlowCase{"SetupLastsItsAnimation", MakeParams(5.0f), {{"Setup", 0.25f}}, false, false,
                  {"Setup", "Setup", "Idle"}, {}, Unchecked},
        // Idle finds the creep and enters Fire; the shot is Fire's first
        // update; Fire plays out before going back to Idle.
        SFlowCase{"IdleToFireShotInTheNextUpdate",
                  MakeParams(1.0f),
                  {{"Fire", 0.25f}},
                  true,
                  false,
                  {"Idle", "Fire", "Fire", "Fire", "Idle"},
                  {0, 0, 1, 1, 1},
                  0.2f},
        SFlowCase{"SeveralShotsWithinOneFire",
                  MakeParams(0.15f),
                  {{"Fire", 0.55f}},
                  true,
                  false,
                  {"Idle", "Fire", "Fire", "Fire", "Fire", "Fire", "Fire", "Idle"},
                  {0, 0, 1, 1, 2, 2, 3, 3},
                  Unchecked},
        // Twice the time from the first state on, BeginOverclocked included.
        SFlowCase{"OverclockedShootTimerRunsDouble",
                  MakeParams(1.0f),
                  {{"BeginOverclocked", 0.25f}},
                  false,
                  true,
                  {"Idle", "BeginOverclocked", "BeginOverclocked"},
                  {},
                  1.6f},
        // The overclock runs out after 0.15 s but FireOverclocked plays to its
        // end first; then the whole cool-down cycle, and the shoot timer is 0
        // once EndDown is left.
        SFlowCase{"OverclockExpiringInFireOverclockedWaitsForTheAnimation",
                  MakeParams(10.0f, 0.15f, 0.25f),
                  {{"FireOverclocked", 0.45f}},
                  true,
                  true,
                  {"Idle", "BeginOverclocked", "FireOverclocked", "FireOverclocked", "FireOverclocked",
                   "FireOverclocked", "FireOverclocked", "EndOverclocked", "BeginDown", "Down", "EndDown", "Idle"},
                  {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                  0.0f},
        SFlowCase{"OverclockCycleFromIdleOverclocked",
                  MakeParams(10.0f, 0.25f, 0.15f),
                  {{"EndOverclocked", 0.15f}, {"BeginDown", 0.15f}, {"EndDown", 0.15f}},
                  false,
                  true,
                  {"Idle", "BeginOverclocked", "IdleOverclocked", "IdleOverclocked", "IdleOverclocked",
                   "EndOverclocked", "EndOverclocked", "BeginDown", "BeginDown", "Down", "EndDown", "EndDown", "Idle"},
                  {},
                  0.0f}));

using TowerTestF = TowerTest::TowerFixture;

// The Down state lasts DownDuration / speed; a faster cool-down is kept
// only for the frame it is set in, and BeginDown keeps its own pace.
TEST_F(TowerTestF, CoolDownSpeedShortensDownAndSpeedsTheSkinExceptInBeginDown)
{
    auto Template = MakeTowerTemplate(MakeParams(10.0f, 0.05f, 1.0f), {{"BeginDown", 0.3f}});
    auto* pTower = Place<TD::CTower>(Template, TileCenter(2, 2));
    pTower->Overclock();
    Update(Tick); // Idle
    Update(Tick); // BeginOverclocked
    Update(Tick); // IdleOverclocked
    Update(Tick); // overclock over: EndOverclocked
    ASSERT_EQ(StateName(pTower), "EndOverclocked");
    EXPECT_TRUE(pTower->IsCoolingDown());
    EXPECT_FALSE(pTower->IsOverclocked());
    Update(Tick); // BeginDown
    ASSERT_EQ(StateName(pTower), "BeginDown");
    const float fBefore = pTower->GetCoolDownRemaining();
    pTower->SetCoolDownSpeed(4.0f);
    Update(Tick);
    EXPECT_NEAR(pTower->GetCoolDownRemaining(), fBefore - 0.4f, 1e-4f);
    // Only this frame's speed counts.
    const float fAfter = pTower->GetCoolDownRemaining();
    Update(Tick);
    EXPECT_NEAR(pTower->GetCoolDownRemaining(), fAfter - 0.1f, 1e-4f);
}

TEST_F(TowerTestF, ASmallerCoolDownSpeedIsIgnoredAndZeroIsReported)
{
    auto* pTower = Place<TD::CTower>(MakeTowerTemplate(MakeParams(1.0f), {}), TileCenter(2, 2));
    pTower->SetCoolDownSpeed(3.0f);
    pTower->SetCoolDownSpeed(2.0f);
    EXPECT_FLOAT_EQ(pTower->GetCoolDownTime(), 10.0f / 3.0f);
    TestSupport::CAssertionRecorder Reports;
    pTower->SetCoolDownSpeed(0.0f);
    EXPECT_TRUE(Reports.Contains("_fCoolDownSpeed > 0.0f"));
    EXPECT_FLOAT_EQ(pTower->GetCoolDownTime(), 10.0f / 3.0f);
}

// Zapping for game parameter 9 seconds without a break overclocks; a break
// starts the count again; an overclocked or cooling tower is not overclocked
// again.
TEST_F(TowerTestF, UninterruptedZappingOverclocks)
{
    auto* pTower = Place<TD::CTower>(MakeTowerTemplate(MakeParams(10.0f), {}), TileCenter(2, 2));
    COverclockCounter Counter;
    pTower->RegisterToEventOverclocked(&Counter);
    auto Zap = [&](float _fSeconds) {
        for (float fTime = 0.0f; fTime < _fSeconds - 1e-4f; fTime += Tick)
        {
            pTower->Zap();
            Update(Tick);
        }
    };
    Zap(1.5f);
    Update(Tick); // a break
    Zap(1.5f);
    EXPECT_FALSE(pTower->IsOverclocked());
    Zap(0.6f);
    EXPECT_TRUE(pTower->IsOverclocked());
    EXPECT_EQ(Counter.m_iCount, 1);
    // Already overclocked: zapping changes nothing.
    Zap(3.0f);
    EXPECT_EQ(Counter.m_iCount, 1);
    pTower->UnregisterFromEventOverclocked(&Counter);
}

TEST_F(TowerTestF, FireRatesPerMinute)
{
    TD::CTowerParams Params = MakeParams(2.0f, 3.0f, 9.0f);
    Params.m_iImpactPower = 4;
    auto* pTower = Place<TD::CTower>(MakeTowerTemplate(Params, {}), TileCenter(2, 2));
    EXPECT_FLOAT_EQ(pTower->GetFireRate(), 120.0f);
    EXPECT_FLOAT_EQ(pTower->GetOverclockedFireRate(), 240.0f);
    EXPECT_FLOAT_EQ(pTower->GetAverageOverclockedFireRate(), 60.0f);
}

// A saboteur interrupts the firing tower: Disassembled goes on top of Fire,
// and when it leaves Fire is entered again, its animation from the start.
TEST_F(TowerTestF, DisassemblyPushedOverFireAndPoppedWhenTheSaboteurLeaves)
{
    auto Template = MakeTowerTemplate(MakeParams(10.0f), {{"Fire", 1.0f}, {"Disassembled", 0.5f}});
    PlaceCreep(TileCenter(2, 3));
    auto* pSaboteur = PlaceCreep(TileCenter(3, 2), 100.0f, 0.0f);
    auto* pTower = Place<TD::CTower>(Template, TileCenter(2, 2));
    Update(Tick); // Idle
    Update(Tick); // Fire
    Update(Tick); // the shot
    ASSERT_EQ(StateName(pTower), "Fire");
    Base::CState* pFire = pTower->GetCurrentState();
    EXPECT_TRUE(pTower->CanBeDisassembledBy(pSaboteur));
    pTower->StartDisassembly(pSaboteur);
    Update(Tick);
    EXPECT_EQ(StateName(pTower), "Disassembled");
    EXPECT_EQ(pTower->GetStateCount(), 2u);
    EXPECT_EQ(pTower->GetAnimationName(), "Disassembled");
    // Another saboteur is refused while this one works.
    EXPECT_FALSE(pTower->CanBeDisassembledBy(pTower));
    EXPECT_TRUE(pTower->CanBeDisassembledBy(pSaboteur));
    const float fShootTimer = pTower->GetShootTimer();
    Update(Tick);
    EXPECT_FLOAT_EQ(pTower->GetShootTimer(), fShootTimer) << "no shooting while disassembled";
    pTower->StopDisassembly();
    Update(Tick);
    EXPECT_EQ(pTower->GetCurrentState(), pFire);
    EXPECT_EQ(pTower->GetStateCount(), 1u);
    EXPECT_EQ(pTower->GetAnimationName(), "Fire");
    EXPECT_FLOAT_EQ(pFire->GetTimeInState(), 0.0f);
}

// Disassembled for game parameter 11 seconds: Destruction replaces the
// state on top, plays, and the tower leaves the map.
TEST_F(TowerTestF, FinishedDisassemblyDestroysThenRemoves)
{
    auto Template = MakeTowerTemplate(MakeParams(10.0f), {{"Destroy", 0.5f}});
    auto* pTower = Place<TD::CTower>(Template, TileCenter(2, 2));
    Update(Tick);
    pTower->StartDisassembly(pTower);
    UpdateFor(3.95f);
    EXPECT_EQ(StateName(pTower), "Disassembled");
    EXPECT_FALSE(pTower->IsDestroyed());
    UpdateFor(0.1f);
    EXPECT_TRUE(pTower->IsDestroyed());
    EXPECT_EQ(StateName(pTower), "Destroy");
    EXPECT_EQ(m_pMap->GetTowerCount(), 1u);
    UpdateFor(0.5f);
    EXPECT_EQ(m_pMap->GetTowerCount(), 0u);
    Update(Tick);
    EXPECT_EQ(m_pMap->GetActorsWaitingForDeletion(), 0u);
}

TEST_F(TowerTestF, DestroyAtAnyTimePlaysDestructionThenRemoves)
{
    auto Template = MakeTowerTemplate(MakeParams(10.0f), {{"Destroy", 0.25f}});
    auto* pTower = Place<TD::CTower>(Template, TileCenter(2, 2));
    Update(Tick);
    pTower->Destroy();
    EXPECT_EQ(StateName(pTower), "Destroy");
    // Nor does a saboteur interrupt the destruction.
    pTower->StartDisassembly(pTower);
    Update(Tick);
    EXPECT_EQ(StateName(pTower), "Destroy");
    Update(Tick);
    Update(Tick);
    EXPECT_EQ(m_pMap->GetTowerCount(), 0u);
}

// An animation file may say one of a tower's animations lasts for ages: the
// tower waits no longer than the longest wait for it, so one being built
// still comes to work, one overclocked cools down and works again, and one
// destroyed leaves its tile.
TEST_F(TowerTestF, AnAgesLongAnimationIsWaitedForNoLongerThanTheLongestWait)
{
    struct SCase
    {
        const char* m_szAnimation;
        // Overclocked once in this state (null: never).
        const char* m_szOverclockIn;
        bool m_bCreepInRange;
        bool m_bDestroyed;
    };
    const SCase Cases[] = {
        {"Setup", nullptr, true, false},
        {"Fire", "Fire", true, false},
        {"BeginOverclocked", "Idle", false, false},
        {"FireOverclocked", "Idle", true, false},
        {"EndOverclocked", "Idle", false, false},
        {"BeginDown", "Idle", false, false},
        {"EndDown", "Idle", false, false},
        {"Destroy", nullptr, false, true},
    };
    const auto RunUntil = [&](const std::function<bool()>& _Predicate, float _fSeconds) {
        for (float fTime = 0.0f; fTime < _fSeconds && !_Predicate(); fTime += Tick)
            Update(Tick);
        return _Predicate();
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szAnimation);
        MakeMap(6, 8);
        auto Template = MakeTowerTemplate(MakeParams(0.5f, 1.0f, 1.0f), {{Case.m_szAnimation, 3e38f}},
                                          std::string("AgesLong") + Case.m_szAnimation + ".ahstowertemplate");
        if (Case.m_bCreepInRange)
            PlaceCreep(TileCenter(2, 3), 1e6f);
        auto* pTower = Place<TD::CTower>(Template, TileCenter(2, 2));
        if (Case.m_szOverclockIn != nullptr)
        {
            ASSERT_TRUE(RunUntil([&] { return StateName(pTower) == Case.m_szOverclockIn; }, 2.0f));
            pTower->Overclock();
        }
        if (Case.m_bDestroyed)
        {
            ASSERT_TRUE(RunUntil([&] { return StateName(pTower) == "Idle"; }, 2.0f));
            pTower->Destroy();
            EXPECT_TRUE(RunUntil([&] { return m_pMap->GetTowerCount() == 0; }, TD::LongestTimedWait + 1.0f));
            continue;
        }
        // The overclock (1 s) and the cool-down (1 s) beside the wait.
        EXPECT_TRUE(RunUntil(
            [&] {
                const std::string strState = StateName(pTower);
                return !pTower->IsOverclocked() && !pTower->IsCoolingDown() &&
                       (strState == "Idle" || strState == "Fire");
            },
            TD::LongestTimedWait + 3.0f))
            << StateName(pTower);
    }
}

// The instant hit: ImpactPower on the target, no projectile.
TEST_F(TowerTestF, WithoutProjectileTemplateTheTargetIsHitAtOnce)
{
    TD::CTowerParams Params = MakeParams(1.0f);
    Params.m_iImpactPower = 7;
    auto* pTower = Place<TD::CTower>(MakeTowerTemplate(Params, {}), TileCenter(2, 2));
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 4), 50.0f);
    Update(Tick);
    Update(Tick);
    Update(Tick);
    EXPECT_FLOAT_EQ(pCreep->GetLife(), 43.0f);
    EXPECT_FALSE(pTower->HasTarget()) << "every shot searches afresh";
}

// An instant hit that kills its target, whose death a handler answers by
// sending the creep away: the tower's target goes with it, and nothing is
// left to place the tower's slowdown on.
TEST_F(TowerTestF, AnInstantHitWhoseKillSendsTheTargetAwayPlacesNothing)
{
    TD::CTowerParams Params = MakeParams(1.0f);
    Params.m_iImpactPower = 70;
    auto Template = MakeTowerTemplate(Params, {});
    auto Slow = Resources().GetNamedResource<Game::CModifierData>("Data/Modifiers/Slow.ahsmodifier");
    Slow->SetModifierType("SpeedDebuff");
    Slow->SetModifier(0.5f);
    Slow->SetDuration(5.0f);
    Slow->SetLoaded();
    Template->AddModifierToPlace(Slow);
    auto* pTower = Place<TD::CTower>(Template, TileCenter(2, 2));
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 4), 50.0f);
    struct CSendAway : Base::CEventSubscriber<void(TD::CCreep*)>
    {
        void Call(TD::CCreep* _pCreep) override
        {
            ++m_uCalls;
            _pCreep->Despawn();
        }
        unsigned m_uCalls = 0;
    } SendAway;
    pCreep->RegisterToEventDied(&SendAway);
    Update(Tick);
    Update(Tick);
    Update(Tick);
    EXPECT_EQ(SendAway.m_uCalls, 1u);
    EXPECT_FALSE(pTower->HasTarget());
}

// A shot whose kill a handler answers by taking the tower itself off the
// field: the tower's state, still running, asks nothing more of it.
TEST_F(TowerTestF, ATowerTakenOffTheFieldByItsKillsHandlerChangesNoMoreState)
{
    TD::CTowerParams Params = MakeParams(1.0f);
    Params.m_iImpactPower = 70;
    auto* pTower = Place<TD::CTower>(MakeTowerTemplate(Params, {}), TileCenter(2, 2));
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 4), 50.0f);
    struct CTakeTowerAway : Base::CEventSubscriber<void(TD::CCreep*)>
    {
        void Call(TD::CCreep* /*_pCreep*/) override { m_pTower->Despawn(); }
        TD::CTower* m_pTower = nullptr;
    } TakeTowerAway;
    TakeTowerAway.m_pTower = pTower;
    pCreep->RegisterToEventDied(&TakeTowerAway);
    const TestSupport::CAssertionRecorder Reports;
    for (int i = 0; i < 4; ++i)
        Update(Tick);
    EXPECT_TRUE(pCreep->IsDead());
    EXPECT_EQ(Reports.GetCount(), 0u) << (Reports.GetCount() > 0 ? Reports.GetReports().front() : "");
}

// A tower that cannot shoot (taken apart, being destroyed) still lets go of
// a target that died or set off, in the next update, as a shooting tower
// does: it does not keep it until the creep leaves the map.
TEST_F(TowerTestF, ATowerThatCannotShootDropsATargetThatIsLeaving)
{
    struct SCase
    {
        const char* m_szWhat;
        void (*m_pStop)(TD::CTower*);
        void (*m_pLeave)(TD::CCreep*);
    };
    const auto TakeApart = [](TD::CTower* _pTower) { _pTower->StartDisassembly(_pTower); };
    const auto Destroy = [](TD::CTower* _pTower) { _pTower->Destroy(); };
    const auto Die = [](TD::CCreep* _pCreep) { _pCreep->SetLife(0.0f); };
    const auto Escape = [](TD::CCreep* _pCreep) {
        _pCreep->ChangeState<TD::CCreepEscapeState>(TD::CCreepStateParams(_pCreep));
    };
    const SCase aCases[] = {
        {"a creep dying while the tower is taken apart", TakeApart, Die},
        {"a creep escaping while the tower is taken apart", TakeApart, Escape},
        {"a creep dying while the tower is destroyed", Destroy, Die},
    };
    // The creeps' Die and Escape last long: they stay on the map meanwhile.
    auto CreepTemplate = MakeCreepTemplate(100.0f);
    CreepTemplate->AddAnimation("Die", MakeAnimation("LongDie", 5.0f));
    CreepTemplate->AddAnimation("Escape", MakeAnimation("LongEscape", 5.0f));
    auto Template = MakeTowerTemplate(MakeParams(10.0f), {{"Disassembled", 0.5f}, {"Destroy", 5.0f}});
    for (const SCase& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szWhat);
        auto* pTower = Place<TD::CTower>(Template, TileCenter(2, 2));
        TD::CCreep* pCreep = Place<TD::CCreep>(CreepTemplate, TileCenter(4, 2));
        Update(Tick);
        pTower->SetTarget(pCreep);
        Case.m_pStop(pTower);
        Update(Tick);
        ASSERT_EQ(pTower->GetTarget(), pCreep) << "a target that is still there is kept";
        Case.m_pLeave(pCreep);
        Update(Tick);
        EXPECT_TRUE(pCreep->IsLeaving());
        EXPECT_EQ(pTower->GetTarget(), nullptr);
        EXPECT_TRUE(m_pMap->GetTowerCount() != 0 && pTower->IsActive()) << "the tower is still there";
        pTower->RemoveFromLevel();
        pCreep->Despawn();
        Update(Tick);
    }
}

// A creep destroyed while targeted is forgotten through the map's event.
TEST_F(TowerTestF, TargetLeavingTheMapIsDropped)
{
    auto* pTower = Place<TD::CTower>(MakeTowerTemplate(MakeParams(1.0f), {}), TileCenter(2, 2));
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 3));
    pTower->SetTarget(pCreep);
    pCreep->Despawn();
    EXPECT_EQ(pTower->GetTarget(), nullptr);
    Update(Tick);
}

TEST_F(TowerTestF, GeneratedObjectSpawnsBesideTheTower)
{
    auto Template = MakeTowerTemplate(MakeParams(1.0f), {});
    auto* pTower = Place<TD::CTower>(Template, TileCenter(2, 2));
    EXPECT_EQ(pTower->SpawnGeneratedObject(), nullptr);
    Template->SetGeneratedObjectTemplate(MakeCreepTemplate(5.0f));
    TD::CTDActor* pSpawned = pTower->SpawnGeneratedObject();
    ASSERT_NE(pSpawned, nullptr);
    EXPECT_EQ(pSpawned->GetParentActor(), m_pMap.get());
    EXPECT_EQ(pSpawned->GetPosition(), pTower->GetPosition());
    EXPECT_EQ(pSpawned->GetMap(), m_pMap.get());
    EXPECT_TRUE(pSpawned->IsActive());
}

// A tower's object whose generated actor is that tower: the objects carry
// on the line of generated actors that made their tower, so the line stops
// before the tower comes round again; the field grows by rounds, never
// doubling.
TEST_F(TowerTestF, GeneratedObjectsCarryOnTheLineThatMadeTheirTower)
{
    auto Template = MakeTowerTemplate(MakeParams(1.0f), {});
    auto Object = MakeCreepTemplate(5.0f);
    Template->SetGeneratedObjectTemplate(Object);
    Object->SetGeneratedActorTemplate(Template);
    Place<TD::CTower>(Template, TileCenter(2, 2));
    std::vector<size_t> Counts;
    for (int iRound = 0; iRound < 5; ++iRound)
    {
        for (TD::CTower* pTower : m_pMap->All<TD::CTower>().ToVector())
            pTower->SpawnGeneratedObject();
        for (TD::CCreep* pCreep : m_pMap->All<TD::CCreep>().ToVector())
            pCreep->SpawnGeneratedActor();
        Counts.push_back(m_pMap->All<TD::CTower>().ToVector().size());
    }
    EXPECT_EQ(Counts, (std::vector<size_t>{2, 4, 7, 11, 16}));
    // The templates hold each other: let go.
    Object->SetGeneratedActorTemplate({});
}

// The wrench: a gear worth the template's value takes the tower's place and
// the tower goes through its destruction; without a gear or when refused,
// nothing happens.
TEST_F(TowerTestF, DismantleLeavesAGearAndDestroysTheTower)
{
    auto* pTower = Place<TD::CTower>(MakeTowerTemplate(MakeParams(1.0f), {}), TileCenter(2, 2));
    ASSERT_EQ(pTower->GetDeckTemplate()->GetGearTemplate().Get(), m_GearTemplate.Get());
    Update(Tick);
    pTower->Dismantle();
    EXPECT_TRUE(pTower->IsDestroyed());
    EXPECT_EQ(StateName(pTower), "Destroy");
    std::vector<TD::CTDObject*> Objects = m_pMap->All<TD::CTDObject>().ToVector();
    TD::CGear* pGear = nullptr;
    for (TD::CTDObject* pObject : Objects)
        if (auto* pFound = Base::DynamicCast<TD::CGear>(pObject))
            pGear = pFound;
    ASSERT_NE(pGear, nullptr);
    EXPECT_EQ(pGear->GetPosition(), TileCenter(2, 2));
    EXPECT_EQ(pGear->GetGearTemplate().Get(), m_GearTemplate.Get());
    EXPECT_TRUE(IsIn<TD::CGearSpawnFromTowerState>(pGear));
}

// Bad input: a parameter block of another class is fatal; a range of 0 and
// a shooting delay of 0 neither hang nor divide by zero.
TEST_F(TowerTestF, StateWithAnotherParameterBlockIsAFatalBadCast)
{
    auto* pTower = Place<TD::CTower>(MakeTowerTemplate(MakeParams(1.0f), {}), TileCenter(2, 2));
    TestSupport::CFatalThrows Fatal;
    TestSupport::CAssertionRecorder Reports;
    const TD::CTDActorStateParams Wrong(pTower);
    EXPECT_THROW(pTower->ChangeState<TD::CTowerIdleState>(Wrong), TestSupport::CFatalThrown);
    EXPECT_TRUE(Reports.Contains("Bad cast, object type is not this one"));
}

TEST_F(TowerTestF, RangeZeroAndShootingDelayZeroStayBounded)
{
    TD::CTowerParams Params = MakeParams(0.0f, 0.0f, 0.0f);
    Params.m_uRange = 0;
    auto* pBlind = Place<TD::CTower>(MakeTowerTemplate(Params, {{"Fire", 0.3f}}, "Blind.ahstowertemplate"),
                                     TileCenter(0, 0));
    Params.m_uRange = 2;
    auto* pRapid = Place<TD::CTower>(MakeTowerTemplate(Params, {{"Fire", 0.3f}}, "Rapid.ahstowertemplate"),
                                     TileCenter(5, 7));
    TD::CCreep* pCreep = PlaceCreep(TileCenter(0, 1), 1000.0f);
    TD::CCreep* pFar = PlaceCreep(TileCenter(5, 6), 1000.0f);
    UpdateFor(1.0f);
    EXPECT_FLOAT_EQ(pCreep->GetLife(), 1000.0f);
    EXPECT_EQ(StateName(pBlind), "Idle");
    // One shot per update while firing, not a loop.
    EXPECT_GT(pFar->GetLife(), 1000.0f - 61.0f);
    EXPECT_LT(pFar->GetLife(), 1000.0f);
    EXPECT_EQ(pRapid->GetFireRate(), 0.0f);
    EXPECT_EQ(pRapid->GetAverageOverclockedFireRate(), 0.0f);
}
} // namespace
