// The bomb's set-up, ticking, explosion and removal, the kills it reports,
// and what the deck actor base gives every element: its one-frame range
// display and its texts.
#include "td/actors/deck/Bomb.h"

#include <vector>

#include <gtest/gtest.h>

#include "base/EventSubscriber.h"
#include "td/actors/objects/Gear.h"
#include "tests/td/actors/towers/TowerFixture.h"

using TowerTest::TileCenter;
using TowerTest::TileSize;

namespace
{
constexpr float Tick = 0.1f;

class CExplodedRecorder : public Base::CEventSubscriber<void(TD::CBomb*, uint32_t)>
{
public:
    void Call(TD::CBomb* /*_pBomb*/, uint32_t _uKilled) override { m_Kills.push_back(_uKilled); }
    std::vector<uint32_t> m_Kills;
};

class BombTest : public TowerTest::TowerFixture
{
protected:
    TD::CBomb* PlaceBomb(const CFloat2& _Position)
    {
        auto Template = MakeTemplate<TD::CDeckObjectTemplate>(
            "Bomb.ahsobjecttemplate", "Bomb", {{"Setup", 0.45f}, {"Explosion", 0.25f}});
        auto* pBomb = Place<TD::CBomb>(Template, _Position);
        if (pBomb != nullptr)
            pBomb->RegisterToEventExploded(&m_Exploded);
        return pBomb;
    }
    void TearDown() override
    {
        for (TD::CBomb* pBomb : ChildrenOf<TD::CBomb>())
            pBomb->UnregisterFromEventExploded(&m_Exploded);
        TowerTest::TowerFixture::TearDown();
    }

    CExplodedRecorder m_Exploded;
};

// Setup for 0.45 s, ticking for parameter 23 seconds (1 s) counted only
// once the set-up is over, the explosion for 0.25 s, then gone.
TEST_F(BombTest, SetupThenTickingThenExplosionThenRemoval)
{
    TD::CBomb* pBomb = PlaceBomb(TileCenter(2, 2));
    for (int i = 0; i < 4; ++i)
        Update(Tick);
    EXPECT_FALSE(pBomb->IsTicking());
    EXPECT_FLOAT_EQ(pBomb->GetTickingTimer(), 1.0f);
    Update(Tick);
    EXPECT_TRUE(pBomb->IsTicking());
    EXPECT_EQ(pBomb->GetAnimationName(), "Ticking");
    for (int i = 0; i < 11 && pBomb->IsTicking(); ++i)
        Update(Tick);
    EXPECT_FALSE(pBomb->IsTicking());
    EXPECT_EQ(pBomb->GetAnimationName(), "Explosion");
    EXPECT_EQ(m_Exploded.m_Kills.size(), 1u);
    Update(Tick);
    Update(Tick);
    EXPECT_EQ(ChildrenOf<TD::CBomb>().size(), 1u);
    Update(Tick);
    EXPECT_TRUE(ChildrenOf<TD::CBomb>().empty());
    EXPECT_EQ(m_Exploded.m_Kills.size(), 1u);
}

// Three creeps in the blast, one of them dead already and one across two
// tiles: the two living ones die, each damaged once, and two kills are
// reported; a creep out of range is untouched.
TEST_F(BombTest, EachCreepIsHitOnceAndOnlyNewDeathsCount)
{
    TD::CCreep* pUnder = PlaceCreep(TileCenter(2, 2), 5.0f);
    TD::CCreep* pAcross = PlaceCreep(CFloat2(3.0f * TileSize, 2.5f * TileSize), 5.0f);
    TD::CCreep* pDead = PlaceCreep(TileCenter(1, 2), 0.0f);
    TD::CCreep* pStrong = PlaceCreep(TileCenter(3, 1), 100.0f);
    TD::CCreep* pFar = PlaceCreep(TileCenter(4, 6), 5.0f);
    TD::CBomb* pBomb = PlaceBomb(TileCenter(2, 2));
    pBomb->Explode();
    ASSERT_EQ(m_Exploded.m_Kills, std::vector<uint32_t>{2u});
    EXPECT_FLOAT_EQ(pUnder->GetLife(), -5.0f);
    EXPECT_FLOAT_EQ(pAcross->GetLife(), -5.0f);
    EXPECT_TRUE(pDead->IsDead());
    EXPECT_FLOAT_EQ(pStrong->GetLife(), 90.0f);
    EXPECT_FLOAT_EQ(pFar->GetLife(), 5.0f);
    for (TD::CCreep* pCreep : {pUnder, pAcross, pDead, pStrong, pFar})
        EXPECT_EQ(pCreep->GetHitMarker(), 0);
}

// A death in the blast whose handler sends a neighbour away leaves that
// neighbour out of play: the blast neither hurts it nor counts it killed.
TEST_F(BombTest, ACreepSentAwayByAnotherDeathInTheBlastIsNeitherHurtNorCounted)
{
    TD::CCreep* pFirst = PlaceCreep(TileCenter(2, 2), 5.0f);
    TD::CCreep* pSecond = PlaceCreep(TileCenter(2, 2), 5.0f);
    TowerTest::CDespawnOther OnFirst;
    TowerTest::CDespawnOther OnSecond;
    OnFirst.m_pOther = pSecond;
    OnSecond.m_pOther = pFirst;
    pFirst->RegisterToEventDied(&OnFirst);
    pSecond->RegisterToEventDied(&OnSecond);
    PlaceBomb(TileCenter(2, 2))->Explode();
    EXPECT_EQ(OnFirst.m_iDeaths + OnSecond.m_iDeaths, 1);
    EXPECT_EQ(m_Exploded.m_Kills, std::vector<uint32_t>{1u});
}

// Once gone off, the bomb is spent: the wrench finds nothing in it to give
// back while its explosion plays.
TEST_F(BombTest, AnExplodedBombGivesNoGear)
{
    TD::CBomb* pBomb = PlaceBomb(TileCenter(2, 2));
    ASSERT_TRUE(pBomb->GetDeckTemplate()->GetGearTemplate().IsValidHandle());
    EXPECT_TRUE(pBomb->CanBeDismantled());
    pBomb->Explode();
    EXPECT_FALSE(pBomb->CanBeDismantled());
    pBomb->Dismantle();
    EXPECT_FALSE(pBomb->IsDestroyed());
    EXPECT_TRUE(ChildrenOf<TD::CGear>().empty());
}

TEST_F(BombTest, RadiusZeroExplodesWithoutDamageOrEvent)
{
    SetGameParam(TowerTest::BombRadius, 0.0f);
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 2), 5.0f);
    TD::CBomb* pBomb = PlaceBomb(TileCenter(2, 2));
    pBomb->Explode();
    EXPECT_TRUE(m_Exploded.m_Kills.empty());
    EXPECT_FLOAT_EQ(pCreep->GetLife(), 5.0f);
    EXPECT_GT(pBomb->GetExplosionTimer(), 0.0f);
    EXPECT_EQ(pBomb->GetRange(), 0u);
}

TEST_F(BombTest, RangeIsTheRadiusInWholeTiles)
{
    TD::CBomb* pBomb = PlaceBomb(TileCenter(2, 2));
    const struct
    {
        float m_fRadius;
        uint32_t m_uRange;
    } aCases[] = {{1.9f, 1u},
                  {2.0f, 2u},
                  {0.5f, 0u},
                  {-3.0f, 0u},
                  {std::numeric_limits<float>::quiet_NaN(), 0u}};
    for (const auto& Case : aCases)
    {
        SetGameParam(TowerTest::BombRadius, Case.m_fRadius);
        EXPECT_EQ(pBomb->GetRange(), Case.m_uRange) << Case.m_fRadius;
    }
}

// Shown once, the range is there for the frame of the call only.
TEST_F(BombTest, RangeShowsForOneFrame)
{
    auto* pTower = Place<TD::CTower>(MakeTowerTemplate(TD::CTowerParams(), {}), TileCenter(2, 2));
    EXPECT_LT(pTower->GetRangeTimer(), 0.0f);
    pTower->ShowRange();
    EXPECT_GE(pTower->GetRangeTimer(), 0.0f);
    Update(Tick);
    EXPECT_LT(pTower->GetRangeTimer(), 0.0f);
    pTower->ShowRange();
    pTower->HideRange();
    EXPECT_LT(pTower->GetRangeTimer(), 0.0f);
}

// Empty identifiers give empty texts; the preview is the "IdlePreview"
// animation's file when the template has one.
TEST_F(BombTest, DeckTextsAndPreview)
{
    auto Template = MakeTowerTemplate(TD::CTowerParams(), {});
    auto* pTower = Place<TD::CTower>(Template, TileCenter(2, 2));
    Template->SetCost(12);
    EXPECT_EQ(pTower->GetCost(), 12u);
    EXPECT_TRUE(pTower->GetName().empty());
    EXPECT_TRUE(pTower->GetCostText().empty());
    EXPECT_FALSE(pTower->GetPreviewAnimationName().IsValid());
    auto Preview = MakeAnimation("TowerIdlePreview", 1.0f);
    Preview->SetFileName(Base::CFileName("Data/Anims/Preview.ahsanim"));
    Template->AddAnimation("IdlePreview", Preview);
    EXPECT_EQ(pTower->GetPreviewAnimationName().GetFullFileName(),
              Base::CFileName("Data/Anims/Preview.ahsanim").GetFullFileName());
    Template->m_strNameIdentifier = "TOWER_NAME";
    EXPECT_FALSE(pTower->GetName().empty());
}
} // namespace
