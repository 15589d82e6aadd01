// The boss on the creep field: it takes every cow of the grab point's block,
// one a frame, and carries them all; it caps the life one hit takes, shuts
// the portals when it sets out and never enters one.
#include "td/actors/creeps/kinds/Boss.h"

#include <vector>

#include <gtest/gtest.h>

#include "td/data/map/TileFlag.h"
#include "tests/td/actors/creeps/kinds/KindFixture.h"

using CreepTest::Step;

namespace
{
constexpr float DamageCap = 50.0f;

class BossTest : public CreepTest::KindFixture
{
protected:
    BossTest() { m_ObjectServices.m_Params[TD::CBoss::DamageCapParam] = DamageCap; }

    // Three more pastures round the grab point at (1, 5) and cows on four of
    // the block's pastures, in the order the grab point's search meets
    // them; one more far away on (3, 7).
    void MakeHerd()
    {
        MakeField({{At(0, 4), &TD::CTileFlag::Pasture()},
                   {At(0, 6), &TD::CTileFlag::Pasture()},
                   {At(2, 6), &TD::CTileFlag::Pasture()}});
        for (const auto& [uRow, uColumn] :
             {std::pair<uint8_t, uint8_t>{0, 4}, {0, 5}, {0, 6}, {2, 5}})
            m_Herd.push_back(SpawnCow(uRow, uColumn));
        m_pFarCow = SpawnCow(3, 7);
    }
    TD::CBoss* SpawnBoss() { return SpawnKind<TD::CBoss>("LikeABoss"); }
    std::vector<TD::ICreepObjective*> HerdObjectives() const
    {
        return std::vector<TD::ICreepObjective*>(m_Herd.begin(), m_Herd.end());
    }

    std::vector<TD::CCow*> m_Herd;
    TD::CCow* m_pFarCow = nullptr;
};

TEST_F(BossTest, TakesEveryCowOfTheBlockOneAFrameWalksOnAndEscapesWithThemAll)
{
    MakeHerd();
    TD::CBoss* pBoss = SpawnBoss();
    CreepTest::CDestroyedCounter Gone(*m_pMap);
    ASSERT_TRUE(RunUntil([&] { return !pBoss->GetHeldObjectives().empty(); }));
    // One more each frame, in the search's order, while it stands there.
    for (size_t uHeld = 2; uHeld <= m_Herd.size(); ++uHeld)
    {
        Run(1);
        EXPECT_EQ(pBoss->GetHeldObjectives().size(), uHeld);
        EXPECT_TRUE(IsIn<TD::CBossGoToPasturesState>(*pBoss));
    }
    EXPECT_EQ(pBoss->GetHeldObjectives(), HerdObjectives());
    EXPECT_FLOAT_EQ(pBoss->GetThreat(), CreepTest::CreepThreat + 4.0f);
    // Carrying in no creep's sense: it goes on searching.
    EXPECT_EQ(pBoss->GetCarriedObjective(), nullptr);
    for (TD::CCow* pCow : m_Herd)
        EXPECT_EQ(pCow->GetCarrier(), pBoss);

    // Nothing more in reach: onto the waypoints, the herd where it stands.
    Run(1);
    ASSERT_TRUE(IsIn<TD::CBossGoToCropCircleState>(*pBoss));
    EXPECT_TRUE(pBoss->IsOnWaypoints());
    Run(30);
    for (TD::CCow* pCow : m_Herd)
        EXPECT_FLOAT_EQ(pCow->GetPathDistance(), pBoss->GetPathDistance());

    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CBossEscapeState>(*pBoss); }));
    EXPECT_TRUE(pBoss->GetHeldObjectives().empty());
    EXPECT_FLOAT_EQ(pBoss->GetThreat(), 0.0f);
    for (TD::CCow* pCow : m_Herd)
        EXPECT_TRUE(pCow->IsReleased());
    ASSERT_TRUE(RunUntil([&] { return Gone.m_iCows == 4 && Gone.m_iCreeps == 1; }));
    EXPECT_TRUE(IsIn<TD::CCowIdleState>(*m_pFarCow));
    EXPECT_EQ(m_pMap->GetCowCount(), 1u);
}

TEST_F(BossTest, KilledItDropsEveryCowItCarries)
{
    MakeHerd();
    TD::CBoss* pBoss = SpawnBoss();
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CBossGoToCropCircleState>(*pBoss); }));
    Run(30);
    // Two capped hits.
    pBoss->Damage(1000.0f);
    EXPECT_FALSE(pBoss->IsDead());
    pBoss->Damage(1000.0f);
    ASSERT_TRUE(pBoss->IsDead());
    // Dropped as it dies, before its Die begins.
    EXPECT_TRUE(pBoss->GetHeldObjectives().empty());
    EXPECT_FLOAT_EQ(pBoss->GetThreat(), CreepTest::CreepThreat);
    for (TD::CCow* pCow : m_Herd)
    {
        EXPECT_FALSE(pCow->IsCarried());
        EXPECT_FALSE(pCow->IsReleased());
        EXPECT_TRUE(IsIn<TD::CCowDroppedState>(*pCow));
    }
    Run(1);
    EXPECT_TRUE(IsIn<TD::CCreepDieState>(*pBoss));
    // They find their way back once the boss has gone.
    const Base::CHandle<Base::CActor> Boss(static_cast<Base::CActor*>(pBoss));
    ASSERT_TRUE(RunUntil([&] { return !Boss.IsAlive(); }));
    ASSERT_TRUE(RunUntil(
        [&]
        {
            for (TD::CCow* pCow : m_Herd)
                if (!IsIn<TD::CCowIdleState>(*pCow))
                    return false;
            return true;
        }));
    EXPECT_EQ(m_pMap->GetCowCount(), 5u);
}

TEST_F(BossTest, NoHitTakesMoreThanTheCap)
{
    MakeField();
    struct SCase
    {
        float m_fCap;
        float m_fHit;
        float m_fLife;
    };
    const SCase Cases[] = {
        {DamageCap, 10.0f, 90.0f},
        {DamageCap, DamageCap, 50.0f},
        {DamageCap, 80.0f, 50.0f},
        {30.0f, 80.0f, 70.0f},
    };
    for (const SCase& Case : Cases)
    {
        m_ObjectServices.m_Params[TD::CBoss::DamageCapParam] = Case.m_fCap;
        TD::CBoss* pBoss = SpawnBoss();
        pBoss->Damage(Case.m_fHit);
        EXPECT_FLOAT_EQ(pBoss->GetLife(), Case.m_fLife) << Case.m_fCap << " " << Case.m_fHit;
        pBoss->Destroy();
    }
}

TEST_F(BossTest, SettingOutItClosesEveryPortalAndItNeverEntersOne)
{
    MakeField(
        {{At(1, 2), &TD::CTileFlag::PortalDummy()}, {At(3, 2), &TD::CTileFlag::PortalDummy()}});
    TD::CPortal* pOnItsWay = SpawnPortal(1, 2);
    TD::CPortal* pOther = SpawnPortal(3, 2);
    TD::CBoss* pBoss = SpawnBoss();
    ASSERT_TRUE(IsIn<TD::CBossSpawnState>(*pBoss));
    ASSERT_TRUE(pOnItsWay->IsOpen());
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CBossGoToPasturesState>(*pBoss); }));
    EXPECT_FALSE(pOnItsWay->IsOpen());
    EXPECT_FALSE(pOther->IsOpen());

    // Opened again under its feet, the portal is walked over.
    pOnItsWay->Open();
    ASSERT_TRUE(RunUntil(
        [&]
        {
            EXPECT_TRUE(IsIn<TD::CBossGoToPasturesState>(*pBoss));
            return pBoss->GetPosition().x > 3.0f * ActorTest::TileSize;
        }));
    EXPECT_FALSE(pBoss->CanTeleport());
    EXPECT_FALSE(pBoss->IsOnWaypoints());
}
} // namespace

// Killed while it lands, the boss is out of play: its Spawn ends in its Die
// and it shuts no portal on its way out.
TEST_F(BossTest, KilledInItsSpawnItDiesAndLeavesThePortalsOpen)
{
    MakeField({{At(1, 2), &TD::CTileFlag::PortalDummy()}});
    TD::CPortal* pPortal = SpawnPortal(1, 2);
    TD::CBoss* pBoss = SpawnBoss();
    ASSERT_TRUE(IsIn<TD::CBossSpawnState>(*pBoss));
    pBoss->SetLife(0.0f);
    ASSERT_TRUE(RunUntil([&] { return !IsIn<TD::CBossSpawnState>(*pBoss); }));
    EXPECT_TRUE(IsIn<TD::CCreepDieState>(*pBoss));
    EXPECT_TRUE(pPortal->IsOpen());
}
