// The tower's projectile: its flight, homing or straight; its impact, the
// direct hit and the area around it once per creep; shields; a target that
// leaves; running out of life; and a level torn down under it.
#include "td/actors/towers/TowerProjectile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/VfxManager.h"
#include "engine/app/Application.h"
#include "engine/resources/data/VfxData.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/sound/SoundTrack.h"
#include "game/modifiers/ModifierData.h"
#include "td/actors/effects/TyxVfx.h"
#include "td/actors/towers/AreaDamage.h"
#include "td/actors/towers/Tower.h"
#include "tests/support/TestSupport.h"
#include "tests/td/actors/towers/TowerFixture.h"

using TowerTest::TileCenter;
using TowerTest::TileSize;

namespace
{
constexpr float Tick = 0.1f;

class ProjectileTest : public TowerTest::TowerFixture
{
protected:
    // ImpactPower 5, AOEPower 2, DamageRange in tiles.
    void MakeTemplates(float _fSpeed, float _fLifeTime, float _fDamageRangeTiles)
    {
        m_Projectile = Resources().GetNamedResource<TD::CTowerProjectileTemplate>("Data/Templates/Ball.ahsprojectile");
        m_Projectile->SetSpeed(_fSpeed);
        m_Projectile->SetMaxLifeTime(_fLifeTime);
        m_Projectile->SetSize(CFloat2(10.0f, 10.0f));
        m_Projectile->SetLoaded();
        TD::CTowerParams Params;
        Params.m_iImpactPower = 5;
        Params.m_iAOEPower = 2;
        Params.m_uRange = 3;
        Params.m_fDamageRange = _fDamageRangeTiles * TileSize;
        Params.m_fShootingDelay = 1.0f;
        m_Tower = MakeTowerTemplate(Params, {});
        m_Tower->SetFiredObjectTemplate(m_Projectile);
    }
    // Flying from _Start at the creep, a child of the map as a tower's is.
    TD::CTowerProjectile* Launch(const CFloat2& _Start, TD::CCreep* _pTarget, bool _bHoming = true)
    {
        const CFloat2 ToTarget = _pTarget->GetPosition() - _Start;
        auto pProjectile = std::make_unique<TD::CTowerProjectile>(
            _Start, ToTarget / std::sqrt(ToTarget.x * ToTarget.x + ToTarget.y * ToTarget.y), _pTarget, m_Projectile);
        pProjectile->SetTowerTemplate(m_Tower);
        pProjectile->SetHoming(_bHoming);
        return m_pMap->AddChildActor(std::move(pProjectile));
    }
    // The tower places a slowdown on what it hurts.
    void AddSlowdown()
    {
        auto Data = Resources().GetNamedResource<Game::CModifierData>("Data/Modifiers/Slow.ahsmodifier");
        Data->SetModifierType("SpeedDebuff");
        Data->SetModifier(0.5f);
        Data->SetDuration(5.0f);
        Data->SetLoaded();
        m_Tower->AddModifierToPlace(Data);
    }
    static bool IsSlowed(const TD::CCreep* _pCreep) { return _pCreep->HasModifier("Data/Modifiers/Slow.ahsmodifier"); }
    size_t InFlight() const { return ChildrenOf<TD::CTowerProjectile>().size(); }
    void StepUntilLanded(int _iLimit = 100)
    {
        for (int i = 0; i < _iLimit && InFlight() > 0; ++i)
            Update(Tick);
        EXPECT_EQ(InFlight(), 0u);
    }

    Engine::CTypedResourceHandle<TD::CTowerProjectileTemplate> m_Projectile;
    Engine::CTypedResourceHandle<TD::CTowerTemplate> m_Tower;
};

// The creep moves away from where it stood at the launch: a homing
// projectile follows and hits it; a straight one explodes where it was
// aimed, missing it.
struct SFlightCase
{
    const char* m_szName;
    bool m_bHoming;
    bool m_bCreepMoves;
    float m_fLifeLost;
};

void PrintTo(const SFlightCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class ProjectileFlight : public ProjectileTest, public testing::WithParamInterface<SFlightCase>
{
};

TEST_P(ProjectileFlight, HitsWhereItFlies)
{
    const SFlightCase& Case = GetParam();
    MakeTemplates(300.0f, 10.0f, 0.0f);
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 5));
    Launch(TileCenter(2, 1), pCreep, Case.m_bHoming);
    Update(Tick);
    if (Case.m_bCreepMoves)
        pCreep->SetPosition(TileCenter(4, 5));
    StepUntilLanded();
    EXPECT_FLOAT_EQ(100.0f - pCreep->GetLife(), Case.m_fLifeLost);
    EXPECT_EQ(pCreep->GetHitMarker(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ProjectileFlight,
                         testing::Values(SFlightCase{"HomingStillCreep", true, false, 7.0f},
                                         SFlightCase{"StraightStillCreep", false, false, 7.0f},
                                         SFlightCase{"HomingFollowsTheCreep", true, true, 7.0f},
                                         SFlightCase{"StraightMissesTheCreep", false, true, 0.0f}));

// One step longer than the distance left lands exactly on the target and
// explodes in that update.
TEST_F(ProjectileTest, OvershootSnapsToTheTargetAndExplodes)
{
    MakeTemplates(10000.0f, 10.0f, 0.0f);
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 5));
    Launch(TileCenter(2, 1), pCreep);
    Update(Tick);
    EXPECT_EQ(InFlight(), 0u);
    EXPECT_FLOAT_EQ(pCreep->GetLife(), 93.0f);
}

// Launched where its target stands (a creep over the firing point): the
// motion has no direction to the target, which is reported and leaves the
// null vector, and the projectile explodes there in its first update.
TEST_F(ProjectileTest, LaunchedOnItsTargetReportsTheNullDirectionAndExplodes)
{
    MakeTemplates(300.0f, 10.0f, 0.0f);
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 5));
    TestSupport::CAssertionRecorder Reports;
    auto pProjectile =
        std::make_unique<TD::CTowerProjectile>(pCreep->GetPosition(), CFloat2(1.0f, 0.0f), pCreep, m_Projectile);
    pProjectile->SetTowerTemplate(m_Tower);
    m_pMap->AddChildActor(std::move(pProjectile));
    Update(Tick);
    EXPECT_TRUE(Reports.Contains("Normalizing a null vector"));
    EXPECT_EQ(InFlight(), 0u);
    EXPECT_FLOAT_EQ(pCreep->GetLife(), 93.0f);
}

TEST_F(ProjectileTest, LifeRunningOutEndsTheFlightSilently)
{
    MakeTemplates(100.0f, 0.35f, 1.5f);
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 6));
    TD::CCreep* pNear = PlaceCreep(TileCenter(2, 2));
    Launch(TileCenter(2, 1), pCreep);
    Update(Tick);
    Update(Tick);
    Update(Tick);
    EXPECT_EQ(InFlight(), 1u);
    Update(Tick);
    EXPECT_EQ(InFlight(), 0u);
    EXPECT_FLOAT_EQ(pCreep->GetLife(), 100.0f);
    EXPECT_FLOAT_EQ(pNear->GetLife(), 100.0f);
    for (auto* pRenderable : m_pMap->GetRenderables())
        EXPECT_EQ(Base::DynamicCast<TD::CTowerProjectile>(pRenderable), nullptr);
}

// The impact plays the tower's sound of the name the tower gave, once, and
// shows the projectile's impact effect in front where it hit; a projectile
// whose life runs out first plays and shows nothing.
TEST_F(ProjectileTest, TheImpactPlaysTheTowersSoundOnceAndShowsItsEffectInFront)
{
    class CStarted : public Engine::CSoundPlayer::TrackEvent::Subscriber
    {
    public:
        void Call(Engine::CSoundTrack* _pTrack) override { m_Sounds.push_back(_pTrack->GetSound()); }
        std::vector<Engine::CTypedResourceHandle<Engine::CSound>> m_Sounds;
    };
    const bool bDeferred = Resources().IsDeferredLoading();
    Resources().SetDeferredLoading(false);
    const Engine::CTypedResourceHandle<Engine::CSound> Pop(
        Resources().LoadResource(Base::CFileName("Data/Sounds/Pop.wav")));
    Resources().SetDeferredLoading(bDeferred);
    ASSERT_TRUE(Pop.IsValidHandle());
    Engine::CSoundPlayer* pSounds = Engine::GetApplication()->GetSoundPlayer();
    ASSERT_NE(pSounds, nullptr);
    CStarted Started;
    pSounds->RegisterToEventSoundStarted(&Started);
    Engine::CVfxManager& Effects = *Engine::GetApplication()->GetVfxManager();

    struct SCase
    {
        const char* m_szName;
        float m_fLifeTime;
        size_t m_uSounds;
    };
    for (const SCase& Case : {SCase{"lands", 10.0f, 1}, SCase{"runs out of life", 0.15f, 0}})
    {
        SCOPED_TRACE(Case.m_szName);
        MakeTemplates(300.0f, Case.m_fLifeTime, 0.0f);
        m_Tower->AddSound("Impact", Pop, false);
        m_Projectile->m_VfxOnImpact = Resources().GetNamedResource<Engine::CVfxData>("Data/Fx/Impact.ahsvfx");
        TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 5));
        const size_t uEffects = Effects.GetVfxList().GetSize();
        Started.m_Sounds.clear();
        Launch(TileCenter(2, 1), pCreep)->SetImpactSoundName("Impact");
        StepUntilLanded();
        EXPECT_EQ(Started.m_Sounds.size(), Case.m_uSounds);
        if (Case.m_uSounds == 0)
        {
            EXPECT_EQ(Effects.GetVfxList().GetSize(), uEffects);
            continue;
        }
        EXPECT_EQ(Started.m_Sounds[0], Pop);
        ASSERT_EQ(Effects.GetVfxList().GetSize(), uEffects + 1);
        auto* pEffect = Base::DynamicCast<TD::CTyxVfx>(Effects.GetVfxList()[uEffects]);
        ASSERT_NE(pEffect, nullptr);
        EXPECT_EQ(pEffect->GetLayer(), 5);
        EXPECT_EQ(pEffect->GetMap(), m_pMap.get());
        EXPECT_NEAR(pEffect->GetPosition().x, pCreep->GetPosition().x, 20.0f);
        EXPECT_NEAR(pEffect->GetPosition().y, pCreep->GetPosition().y, 10.0f);
        pCreep->Despawn();
    }
    pSounds->UnregisterFromEventSoundStarted(&Started);
}

// The target leaves the map in flight: the projectile goes on to the last
// point it aimed at and damages the area only.
TEST_F(ProjectileTest, TargetLeavingTheMapLeavesAreaDamageOnly)
{
    MakeTemplates(300.0f, 10.0f, 1.5f);
    TD::CCreep* pTarget = PlaceCreep(TileCenter(2, 5));
    TD::CCreep* pBeside = PlaceCreep(TileCenter(3, 5));
    TD::CTowerProjectile* pProjectile = Launch(TileCenter(2, 1), pTarget);
    Update(Tick);
    pTarget->Despawn();
    EXPECT_EQ(pProjectile->GetTarget(), nullptr);
    StepUntilLanded();
    EXPECT_FLOAT_EQ(pBeside->GetLife(), 98.0f);
    EXPECT_EQ(pBeside->GetHitMarker(), 0);
}

// A handler of the target's death that sends it away at once (a script's,
// say) leaves the impact nothing to mark: the area around still takes its
// share, the projectile ends.
class CDespawnOnDeath : public Base::CEventSubscriber<void(TD::CCreep*)>
{
public:
    void Call(TD::CCreep* _pCreep) override { _pCreep->Despawn(); }
};

TEST_F(ProjectileTest, ATargetSentAwayByItsDeathsHandlerLeavesTheImpactWhole)
{
    MakeTemplates(10000.0f, 10.0f, 1.5f);
    AddSlowdown();
    TD::CCreep* pTarget = PlaceCreep(TileCenter(2, 4));
    TD::CCreep* pBeside = PlaceCreep(TileCenter(3, 4));
    pTarget->SetLife(3.0f);
    CDespawnOnDeath Despawner;
    pTarget->RegisterToEventDied(&Despawner);
    Launch(TileCenter(2, 1), pTarget);
    Update(Tick);
    EXPECT_EQ(InFlight(), 0u);
    EXPECT_FLOAT_EQ(pBeside->GetLife(), 98.0f);
    EXPECT_EQ(pBeside->GetHitMarker(), 0);
}

// A hit that kills, at once (no projectile) or on landing, directly or in the
// area around: the dead alien, out of play while its Die plays, or sent away
// by its death's handler, gets none of the tower's modifiers.
TEST_F(ProjectileTest, AHitThatKillsPlacesNothingOnTheDead)
{
    uint8_t uRow = 0;
    for (const bool bInstant : {false, true})
        for (const bool bSentAway : {false, true})
        {
            SCOPED_TRACE(std::string(bInstant ? "at once" : "on landing") +
                         (bSentAway ? ", sent away by its death's handler" : ", dying where it fell"));
            MakeTemplates(10000.0f, 10.0f, bInstant ? 0.0f : 1.5f);
            if (bInstant)
                m_Tower->SetFiredObjectTemplate({});
            AddSlowdown();
            auto* pTower = Place<TD::CTower>(m_Tower, TileCenter(uRow, 1));
            TD::CCreep* pTarget = PlaceCreep(TileCenter(uRow, 3));
            TD::CCreep* pBeside = bInstant ? nullptr : PlaceCreep(TileCenter(uRow, 4));
            pTarget->SetLife(3.0f);
            if (pBeside != nullptr)
                pBeside->SetLife(1.0f);
            CDespawnOnDeath Despawner;
            if (bSentAway)
                pTarget->RegisterToEventDied(&Despawner);
            if (bInstant)
            {
                pTower->SetTarget(pTarget);
                pTower->FireAtTarget();
                EXPECT_FALSE(pTower->HasTarget());
            }
            else
            {
                Launch(TileCenter(uRow, 1), pTarget);
            }
            Update(Tick);
            if (!bSentAway)
            {
                EXPECT_FALSE(IsSlowed(pTarget));
            }
            if (pBeside != nullptr)
            {
                EXPECT_FALSE(IsSlowed(pBeside));
            }
            uRow += 2;
        }
}

// A death in the blast whose handler sends a neighbour away (a script's,
// say) leaves that neighbour out of play: the blast no longer hurts it, so
// it does not die as well, having left the field.
using TowerTest::CDespawnOther;

TEST_F(ProjectileTest, ACreepSentAwayByAnotherDeathInTheBlastDoesNotDieInIt)
{
    MakeTemplates(10000.0f, 10.0f, 1.5f);
    TD::CCreep* pTarget = PlaceCreep(TileCenter(2, 4));
    TD::CCreep* pFirst = PlaceCreep(TileCenter(3, 4));
    TD::CCreep* pSecond = PlaceCreep(TileCenter(3, 4));
    pFirst->SetLife(1.0f);
    pSecond->SetLife(1.0f);
    // Whichever the blast reaches first sends the other away.
    CDespawnOther OnFirst;
    CDespawnOther OnSecond;
    OnFirst.m_pOther = pSecond;
    OnSecond.m_pOther = pFirst;
    pFirst->RegisterToEventDied(&OnFirst);
    pSecond->RegisterToEventDied(&OnSecond);
    Launch(TileCenter(2, 1), pTarget);
    Update(Tick);
    EXPECT_EQ(InFlight(), 0u);
    EXPECT_EQ(OnFirst.m_iDeaths + OnSecond.m_iDeaths, 1);
}

// The direct target takes ImpactPower + AOEPower and no second AOEPower; a
// creep across two visited tiles takes AOEPower once; shielded creeps take
// nothing, directly or in the area.
TEST_F(ProjectileTest, EachCreepIsHurtOncePerImpact)
{
    MakeTemplates(10000.0f, 10.0f, 1.5f);
    AddSlowdown();
    TD::CCreep* pTarget = PlaceCreep(TileCenter(2, 4));
    TD::CCreep* pAcross = PlaceCreep(CFloat2(5.0f * TileSize, 2.5f * TileSize));
    TD::CCreep* pShielded = PlaceCreep(TileCenter(1, 4));
    pShielded->SetShield(true);
    TD::CCreep* pFar = PlaceCreep(TileCenter(2, 7));
    Launch(TileCenter(2, 1), pTarget);
    Update(Tick);
    EXPECT_FLOAT_EQ(pTarget->GetLife(), 93.0f);
    EXPECT_FLOAT_EQ(pAcross->GetLife(), 98.0f);
    EXPECT_FLOAT_EQ(pShielded->GetLife(), 100.0f);
    EXPECT_FLOAT_EQ(pFar->GetLife(), 100.0f);
    EXPECT_TRUE(IsSlowed(pTarget));
    EXPECT_TRUE(IsSlowed(pAcross));
    EXPECT_FALSE(IsSlowed(pShielded));
    EXPECT_FALSE(IsSlowed(pFar));
    for (TD::CCreep* pCreep : {pTarget, pAcross, pShielded, pFar})
        EXPECT_EQ(pCreep->GetHitMarker(), 0);
}

TEST_F(ProjectileTest, ShieldedTargetTakesNothingThroughItsShield)
{
    MakeTemplates(10000.0f, 10.0f, 1.0f);
    AddSlowdown();
    TD::CCreep* pTarget = PlaceCreep(TileCenter(2, 4));
    pTarget->SetShield(true);
    Launch(TileCenter(2, 1), pTarget);
    Update(Tick);
    EXPECT_FLOAT_EQ(pTarget->GetLife(), 100.0f);
    EXPECT_EQ(pTarget->GetModifierCount(), 0u);
    EXPECT_EQ(pTarget->GetHitMarker(), 0);
}

// The area walk: a creep on every tile, the impact at a point with a radius
// in tiles; the tiles whose creeps are hurt.
struct SAreaCase
{
    const char* m_szName;
    CFloat2 m_Center;
    float m_fRange;
    std::set<std::pair<int, int>> m_Hurt;
};

void PrintTo(const SAreaCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class AreaWalk : public ProjectileTest, public testing::WithParamInterface<SAreaCase>
{
};

TEST_P(AreaWalk, HurtsTheCreepsInTheCircleOnVisitedTiles)
{
    const SAreaCase& Case = GetParam();
    MakeTemplates(1.0f, 1.0f, Case.m_fRange);
    std::vector<std::pair<std::pair<int, int>, TD::CCreep*>> Creeps;
    for (uint8_t uRow = 0; uRow < 6; ++uRow)
        for (uint8_t uColumn = 0; uColumn < 8; ++uColumn)
            Creeps.push_back({{uRow, uColumn}, PlaceCreep(TileCenter(uRow, uColumn))});
    TD::CAreaDamage Area;
    Area.m_Circle = Maths::CCircle(Case.m_Center, Case.m_fRange * TileSize);
    Area.m_TowerTemplate = m_Tower;
    Area.m_fDamage = 3.0f;
    TD::ApplyAreaDamage(*m_pMap, Case.m_Center, Case.m_fRange, Area);
    std::set<std::pair<int, int>> Hurt;
    for (const auto& Entry : Creeps)
        if (Entry.second->GetLife() < 100.0f)
        {
            EXPECT_FLOAT_EQ(Entry.second->GetLife(), 97.0f);
            EXPECT_EQ(Entry.second->GetHitMarker(), 1);
            Hurt.insert(Entry.first);
        }
    EXPECT_EQ(Hurt, Case.m_Hurt);
    TD::ClearAreaDamageMarks(*m_pMap, Case.m_Center, Case.m_fRange);
    for (const auto& Entry : Creeps)
        EXPECT_EQ(Entry.second->GetHitMarker(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AreaWalk,
    testing::Values(
        SAreaCase{"RadiusZero", TileCenter(2, 3), 0.0f, {{2, 3}}},
        SAreaCase{"HalfATile", TileCenter(2, 3), 0.5f, {{2, 3}}},
        SAreaCase{"OneAndAHalf", TileCenter(2, 3), 1.5f,
                  {{1, 2}, {1, 3}, {1, 4}, {2, 2}, {2, 3}, {2, 4}, {3, 2}, {3, 3}, {3, 4}}},
        SAreaCase{"TopLeftCorner", TileCenter(0, 0), 1.5f, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        SAreaCase{"BottomRightCorner", TileCenter(5, 7), 1.5f, {{4, 6}, {4, 7}, {5, 6}, {5, 7}}},
        // Off the grid the walk starts from the nearest tile, but the
        // circle itself reaches nobody.
        SAreaCase{"OffTheMap", CFloat2(-200.0f, -200.0f), 0.5f, {}},
        SAreaCase{"NotANumber", CFloat2(-1.0f, -1.0f), std::numeric_limits<float>::quiet_NaN(), {}}));

// A tower with a projectile template fires a projectile (no damage before
// it lands) from its fire point; a creep on the tower itself is not shot.
TEST_F(ProjectileTest, ProjectileTowerFiresAndTheShotLandsLater)
{
    MakeTemplates(150.0f, 10.0f, 0.0f);
    auto* pTower = Place<TD::CTower>(m_Tower, TileCenter(2, 1));
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 3));
    Update(Tick); // Idle
    Update(Tick); // Fire
    Update(Tick); // the shot
    ASSERT_EQ(InFlight(), 1u);
    EXPECT_FLOAT_EQ(pCreep->GetLife(), 100.0f);
    StepUntilLanded();
    EXPECT_FLOAT_EQ(pCreep->GetLife(), 93.0f);

    pTower->SetTarget(PlaceCreep(pTower->GetPosition()));
    pTower->FireAtTarget();
    EXPECT_EQ(InFlight(), 0u);
}

// Tearing the level down with shots in the air leaves nothing behind.
TEST_F(ProjectileTest, LevelTornDownWithProjectilesInFlight)
{
    MakeTemplates(50.0f, 10.0f, 1.0f);
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 6));
    for (int i = 0; i < 3; ++i)
        Launch(TileCenter(i, 0), pCreep);
    Update(Tick);
    ASSERT_EQ(InFlight(), 3u);
    m_pMap.reset();
}
} // namespace
