// Statistics counted from the events of a level played by the headless game:
// a field made in code with creeps, cows, towers and gears on it, the
// player's zapper and cogs. Cow distances go in millionths of a 77-pixel tile
// by how the cow moved; time in microseconds with fractions dropped; the
// per-level counts land in the level info's block of the current mode; and
// nothing is counted before the level runs or after it ends.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/app/Mouse.h"
#include "game/skills/Alterable.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/tools/Zapper.h"
#include "td/app/StatManager.h"
#include "td/app/TDLevelInfo.h"
#include "td/level/Level.h"
#include "td/level/Player.h"
#include "tests/td/actors/towers/TowerFixture.h"

namespace
{
using TowerTest::TileCenter;

class StatManagerFixture : public TowerTest::TowerFixture
{
protected:
    void SetUp() override
    {
        TowerTest::TowerFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_CowTemplate = MakeTemplate<TD::CCowTemplate>("StatCow.ahscowtemplate", "Cow", {});
        m_CowTemplate->SetSpeed(CowSpeed);
        m_TowerTemplate = MakeTowerTemplate(TD::CTowerParams(), {});
        m_pInfo = m_Harness.SetStoryLevels({"Data/Levels/Test.ahslevel"})[0];
        Game().GetPlayer()->SetMap(m_pMap.get());
    }
    void TearDown() override
    {
        // The level's end lets go of the field before it goes.
        if (Game().GetCurrentLevel() != nullptr)
        {
            Game().EndCurrentLevel();
            m_Harness.Step();
        }
        Game().GetPlayer()->SetMap(nullptr);
        TowerTest::TowerFixture::TearDown();
    }

    TD::CTD& Game() { return m_Harness.Game(); }
    TD::CStatManager& Stats() { return *Game().GetStatManager(); }
    const TD::CTDLevelInfo::SResults& Results(bool _bVeteran = false) const { return m_pInfo->GetResults(_bVeteran); }

    // The level made and started; the statistics see it start a frame later.
    void StartLevel()
    {
        Game().SetCurrentLevel(m_pInfo);
        ASSERT_TRUE(m_Harness.Step());
        ASSERT_TRUE(m_Harness.Step());
        ASSERT_TRUE(Stats().IsLevelRunning());
        ASSERT_EQ(Stats().GetCurrentLevelInfo(), m_pInfo);
    }
    TD::CCow* PlaceCow(const CFloat2& _Position)
    {
        return Place<TD::CCow>(m_CowTemplate, _Position, false);
    }
    TD::CZapper& StartZapping()
    {
        TD::CZapper& Zapper = *Game().GetPlayer()->GetZapperTool();
        Zapper.Unlock();
        Zapper.Grab();
        Zapper.CPlayerSkill::Update(TowerTest::Step);
        Zapper.OnMouseButtonDown(m_Mouse, Engine::MouseButton::LeftButton);
        return Zapper;
    }

    static constexpr float CowSpeed = 38.5f;
    Engine::CTypedResourceHandle<TD::CCowTemplate> m_CowTemplate;
    Engine::CTypedResourceHandle<TD::CTowerTemplate> m_TowerTemplate;
    TD::CTDLevelInfo* m_pInfo = nullptr;
    Engine::CMouse m_Mouse;
};

enum class Gait
{
    Walking,
    Running,
    Flying,
    Carried,
};

struct SMoveCase
{
    const char* m_szName;
    Gait m_Gait;
    CFloat2 m_Step;
    uint64_t m_uWalking;
    uint64_t m_uRunning;
    uint64_t m_uLifted;
};

void PrintTo(const SMoveCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class CowDistance : public StatManagerFixture, public testing::WithParamInterface<SMoveCase>
{
};

TEST_P(CowDistance, GoesToTheCounterOfHowTheCowMoved)
{
    const SMoveCase& Case = GetParam();
    const CFloat2 Start = TileCenter(2, 2);
    TD::CCow* pCow = PlaceCow(Start);
    ASSERT_NE(pCow, nullptr);
    StartLevel();
    Game::IHasAlterableSpeed& Speed = *pCow;
    if (Case.m_Gait == Gait::Running)
        Speed.SetValue(Speed.GetBaseValue() * 2.0f);
    if (Case.m_Gait == Gait::Flying)
        pCow->SetFlying(true);
    if (Case.m_Gait == Gait::Carried)
        pCow->Grab(PlaceCreep(TileCenter(0, 0)));

    pCow->SetPosition(Start + Case.m_Step);
    EXPECT_EQ(Stats().m_uCowWalkingDistance, Case.m_uWalking);
    EXPECT_EQ(Stats().m_uCowRunningDistance, Case.m_uRunning);
    EXPECT_EQ(Stats().m_uCowLiftedDistance, Case.m_uLifted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CowDistance,
    testing::Values(SMoveCase{"TwoTilesAtBaseSpeed", Gait::Walking, CFloat2(154.0f, 0.0f), 2000000, 0, 0},
                    SMoveCase{"OnePixelDropsTheFraction", Gait::Walking, CFloat2(0.0f, -1.0f), 12987, 0, 0},
                    SMoveCase{"FiveTilesAslant", Gait::Walking, CFloat2(231.0f, 308.0f), 5000000, 0, 0},
                    SMoveCase{"FasterThanBase", Gait::Running, CFloat2(-154.0f, 0.0f), 0, 2000000, 0},
                    SMoveCase{"Flying", Gait::Flying, CFloat2(0.0f, 77.0f), 0, 0, 1000000},
                    SMoveCase{"CarriedByACreep", Gait::Carried, CFloat2(77.0f, 0.0f), 0, 0, 0}),
    testing::PrintToStringParamName());

TEST_F(StatManagerFixture, NothingCountsBeforeTheLevelRunsNorAfterItEnds)
{
    TD::CCow* pCow = PlaceCow(TileCenter(1, 1));
    pCow->SetPosition(TileCenter(1, 3));
    Game().GetPlayer()->AddCogs(40);
    EXPECT_EQ(Stats().m_uCowWalkingDistance, 0u);
    EXPECT_EQ(Results().m_uCogsCollected, 0u);

    StartLevel();
    Game().GetPlayer()->AddCogs(10);
    EXPECT_EQ(Results().m_uCogsCollected, 10u);

    Game().EndCurrentLevel();
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_FALSE(Stats().IsLevelRunning());
    Game().GetPlayer()->AddCogs(10);
    pCow->SetPosition(TileCenter(1, 1));
    EXPECT_EQ(Results().m_uCogsCollected, 10u);
    EXPECT_EQ(Stats().m_uCowWalkingDistance, 0u);
}

class StatCounts;

struct SCountCase
{
    const char* m_szName;
    std::function<void(StatCounts&)> m_Play;
    // Read after the play.
    std::function<uint64_t(StatCounts&)> m_Read;
    uint64_t m_uExpected;
};

void PrintTo(const SCountCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class StatCounts : public StatManagerFixture, public testing::WithParamInterface<SCountCase>
{
public:
    using StatManagerFixture::Game;
    using StatManagerFixture::m_GearTemplate;
    using StatManagerFixture::m_Harness;
    using StatManagerFixture::m_pMap;
    using StatManagerFixture::m_TowerTemplate;
    using StatManagerFixture::Place;
    using StatManagerFixture::PlaceCreep;
    using StatManagerFixture::Results;
    using StatManagerFixture::StartZapping;
    using StatManagerFixture::Stats;
};

TEST_P(StatCounts, FromTheEventsOfARunningLevel)
{
    StartLevel();
    GetParam().m_Play(*this);
    EXPECT_EQ(GetParam().m_Read(*this), GetParam().m_uExpected);
}

using F = StatCounts;
INSTANTIATE_TEST_SUITE_P(
    Table, StatCounts,
    testing::Values(
        SCountCase{"CogsGainedAreCollected",
                   [](F& _T) {
                       _T.Game().GetPlayer()->AddCogs(30);
                       _T.Game().GetPlayer()->AddCogs(5);
                   },
                   [](F& _T) { return uint64_t(_T.Results().m_uCogsCollected); }, 35},
        SCountCase{"CogsLostAreSpent",
                   [](F& _T) {
                       _T.Game().GetPlayer()->AddCogs(30);
                       _T.Game().GetPlayer()->RemoveCogs(12);
                   },
                   [](F& _T) { return uint64_t(_T.Results().m_uCogsSpent); }, 12},
        SCountCase{"AnUnchangedCountSpendsNothing",
                   [](F& _T) { _T.Game().GetPlayer()->ResetCogs(); },
                   [](F& _T) { return uint64_t(_T.Results().m_uCogsSpent); }, 0},
        SCountCase{"ADeadCreepIsKilled",
                   [](F& _T) {
                       TD::CCreep* pCreep = _T.PlaceCreep(TileCenter(1, 1));
                       pCreep->SetLife(0.0f);
                       _T.m_pMap->DestroyActor(pCreep);
                   },
                   [](F& _T) { return uint64_t(_T.Results().m_uCreepsKilled); }, 1},
        SCountCase{"ACreepLeavingAliveIsNotKilled",
                   [](F& _T) { _T.m_pMap->DestroyActor(_T.PlaceCreep(TileCenter(1, 1))); },
                   [](F& _T) { return uint64_t(_T.Results().m_uCreepsKilled); }, 0},
        SCountCase{"AGearLeftOnTheFieldDecays",
                   [](F& _T) { _T.m_pMap->DestroyActor(_T.Place<TD::CGear>(_T.m_GearTemplate, TileCenter(2, 2))); },
                   [](F& _T) { return uint64_t(_T.Results().m_uCogsDecayed); }, 3},
        SCountCase{"AGrabbedGearDoesNotDecay",
                   [](F& _T) {
                       TD::CGear* pGear = _T.Place<TD::CGear>(_T.m_GearTemplate, TileCenter(2, 2));
                       pGear->Grab();
                       _T.m_pMap->DestroyActor(pGear);
                   },
                   [](F& _T) { return uint64_t(_T.Results().m_uCogsDecayed); }, 0},
        SCountCase{"ATowerBuiltDuringTheLevelCountsItsOverclocks",
                   [](F& _T) {
                       TD::CTower* pTower = _T.Place<TD::CTower>(_T.m_TowerTemplate, TileCenter(3, 3));
                       pTower->Overclock();
                   },
                   [](F& _T) { return uint64_t(_T.Stats().m_uTowersOverclocked); }, 1},
        SCountCase{"ABrokenZapper",
                   [](F& _T) { _T.Game().GetPlayer()->GetZapperTool()->Break(); },
                   [](F& _T) { return uint64_t(_T.Stats().m_uZapperBreakdowns); }, 1},
        SCountCase{"APause",
                   [](F& _T) {
                       _T.Game().Pause();
                       ASSERT_TRUE(_T.m_Harness.Step());
                   },
                   [](F& _T) { return uint64_t(_T.Stats().m_uGamePauses); }, 1},
        SCountCase{"AFrameOfZapping",
                   [](F& _T) {
                       ASSERT_TRUE(_T.StartZapping().IsZapping());
                       _T.Stats().Update(0.015625f);
                   },
                   [](F& _T) { return _T.Stats().m_uZappingTime; }, 15625},
        SCountCase{"ZappingDropsFractionsOfAMicrosecond",
                   [](F& _T) {
                       ASSERT_TRUE(_T.StartZapping().IsZapping());
                       _T.Stats().Update(0.0000019f);
                   },
                   [](F& _T) { return _T.Stats().m_uZappingTime; }, 1}),
    testing::PrintToStringParamName());

TEST_F(StatManagerFixture, TowersStandingAtTheStartAreNotListenedTo)
{
    TD::CTower* pTower = Place<TD::CTower>(m_TowerTemplate, TileCenter(3, 3));
    StartLevel();
    pTower->Overclock();
    EXPECT_EQ(Stats().m_uTowersOverclocked, 0u);
}

TEST_F(StatManagerFixture, ARunningLevelGainsTimeUnlessPaused)
{
    StartLevel();
    uint64_t uBefore = Results().m_uTimeInLevel;
    Stats().Update(0.5f);
    EXPECT_EQ(Results().m_uTimeInLevel - uBefore, 500000u);

    Game().Pause();
    ASSERT_TRUE(m_Harness.Step());
    ASSERT_TRUE(Game().IsPaused());
    uBefore = Results().m_uTimeInLevel;
    Stats().Update(1.0f);
    EXPECT_EQ(Results().m_uTimeInLevel, uBefore);
}

TEST_F(StatManagerFixture, VeteranModeCountsInTheVeteranBlock)
{
    StartLevel();
    Game().SetVeteranMode(true);
    Game().GetPlayer()->AddCogs(7);
    Game().SetVeteranMode(false);
    EXPECT_EQ(Results(true).m_uCogsCollected, 7u);
    EXPECT_EQ(Results(false).m_uCogsCollected, 0u);
}

TEST_F(StatManagerFixture, LeavingOrRestartingALevelCountsNoCows)
{
    for (uint8_t uColumn = 0; uColumn < 3; ++uColumn)
        PlaceCow(TileCenter(0, uColumn));
    StartLevel();
    Game().EndCurrentLevelForRestart();
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_FALSE(Stats().IsLevelRunning());
    // The new play of the same level.
    ASSERT_TRUE(m_Harness.Step());
    ASSERT_TRUE(m_Harness.Step());
    ASSERT_TRUE(Stats().IsLevelRunning());
    Game().EndCurrentLevel();
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(Stats().m_uCowsSaved, 0u);
    EXPECT_EQ(Stats().m_uCowsLost, 0u);
}
} // namespace
