#include "td/actors/towers/Targeting.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "td/actors/creeps/CreepKinds.h"
#include "td/actors/towers/TowerKinds.h"
#include "tests/td/actors/ActorFixture.h"

using Engine::CTypedResourceHandle;

namespace
{
using Cells = std::vector<std::pair<int, int>>;

// A tower whose score the test decides.
class CScoringTower : public TD::CTower
{
public:
    using TD::CTower::CTower;
    float GetTargetScore(const TD::CCreep* _pCreep, float _fThreat) const override
    {
        return m_Score ? m_Score(_pCreep, _fThreat) : _fThreat;
    }
    std::function<float(const TD::CCreep*, float)> m_Score;
};

// A creep whose path left the test decides.
class CDistanceCreep : public TD::CCreep
{
public:
    using TD::CCreep::CCreep;
    float GetRemainingDistance() const override { return m_fRemaining; }
    float m_fRemaining = 0.0f;
};

class TargetingTest : public ActorTest::ActorFixture
{
protected:
    TargetingTest()
    {
        MakeMap(6, 8);
        m_Creep = MakeTemplate<TD::CCreepTemplate>("Data/Grunt.ahstemplate", "Grunt");
        // Its footprint is (0, 0)-(10, 10) from its position: inside the
        // tile it stands on when it stands on a centre.
        m_Creep->SetCollisionData(MakeCollision("Data/Grunt.ahscollision", {{CFloat2(-10, -10), CFloat2(10, 10)}}));
        m_Tower = MakeTemplate<TD::CTowerTemplate>("Data/Cannon.ahstemplate", "CannonTower");
    }

    Cells CellsInRange(const CFloat2& _Position, float _fRange) const
    {
        Cells Visited;
        m_pMap->ForEachCellInRange(_Position, _fRange,
                                   [&](uint8_t _uRow, uint8_t _uColumn) { Visited.emplace_back(_uRow, _uColumn); });
        return Visited;
    }
    CScoringTower* PlaceTower(uint8_t _uRow, uint8_t _uColumn)
    {
        auto* pTower = new CScoringTower(m_Tower);
        pTower->Activate();
        pTower->SetMap(m_pMap.get());
        pTower->SetPosition(TileCenter(_uRow, _uColumn));
        m_pMap->AddChildActor(std::unique_ptr<CScoringTower>(pTower));
        return pTower;
    }
    TD::CCreep* PlaceCreep(const CFloat2& _Position, float _fThreat, float _fRemaining)
    {
        auto* pCreep = new CDistanceCreep(m_Creep);
        pCreep->Activate();
        pCreep->SetMap(m_pMap.get());
        pCreep->SetPosition(_Position);
        m_pMap->AddChildActor(std::unique_ptr<CDistanceCreep>(pCreep));
        pCreep->SetThreat(_fThreat);
        pCreep->m_fRemaining = _fRemaining;
        return pCreep;
    }

    CTypedResourceHandle<TD::CCreepTemplate> m_Creep;
    CTypedResourceHandle<TD::CTowerTemplate> m_Tower;
};

struct SRangeCase
{
    int m_iRow;
    int m_iColumn;
    float m_fRange;
    Cells m_Expected;
};

TEST_F(TargetingTest, ScanVisitsTheTilesWhoseCentresLieWithinTheRange)
{
    const SRangeCase aCases[] = {
        // Range 1 reaches the 3 x 3 square: the diagonal centres lie 1.41
        // tiles away, within 1.5.
        {2, 2, 1.0f, {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}}},
        {2, 2, 0.0f, {{2, 2}}},
        // At the map's edges only tiles of the map.
        {0, 0, 1.0f, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {5, 7, 1.0f, {{4, 6}, {4, 7}, {5, 6}, {5, 7}}},
        // Range 2: the 5 x 5 square without its corners (2.83 tiles away).
        {2, 3, 2.0f, {{0, 2}, {0, 3}, {0, 4}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 1}, {2, 2}, {2, 3},
                      {2, 4}, {2, 5}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {4, 2}, {4, 3}, {4, 4}}},
    };
    for (const SRangeCase& Case : aCases)
        EXPECT_EQ(CellsInRange(TileCenter(uint8_t(Case.m_iRow), uint8_t(Case.m_iColumn)), Case.m_fRange),
                  Case.m_Expected)
            << Case.m_iRow << "," << Case.m_iColumn << " range " << Case.m_fRange;
    // A range far beyond the map covers it once; a point that is no number,
    // or a negative range, reaches nothing.
    EXPECT_EQ(CellsInRange(TileCenter(0, 0), 1e9f).size(), 48u);
    EXPECT_TRUE(CellsInRange(CFloat2(std::nanf(""), 10.0f), 3.0f).empty());
    EXPECT_TRUE(CellsInRange(TileCenter(0, 0), -1.0f).empty());
}

struct SCreepSpec
{
    int m_iRow;
    int m_iColumn;
    float m_fThreat;
    float m_fRemaining;
};

struct STargetCase
{
    const char* m_szName;
    std::vector<SCreepSpec> m_Creeps;
    // Score = threat x factor + offset.
    float m_fFactor;
    float m_fOffset;
    int m_iExpected;
};

TEST_F(TargetingTest, HighestScoreWinsThenLeastPathLeftThenFirstMet)
{
    const STargetCase aCases[] = {
        {"highest threat", {{2, 1, 1, 100}, {2, 3, 3, 500}, {1, 2, 2, 10}}, 1, 0, 1},
        {"equal threat: least path left", {{2, 1, 2, 300}, {2, 3, 2, 100}, {1, 2, 2, 200}}, 1, 0, 1},
        {"equal in both: first visited", {{3, 3, 2, 100}, {1, 1, 2, 100}}, 1, 0, 1},
        {"negative score alone", {{2, 1, 1, 100}}, -1, 0, -1},
        {"negative beside a positive", {{2, 1, -5, 1}, {2, 3, 1, 900}}, 1, 0, 1},
        {"score 0 wins by the tie rule", {{2, 1, 0, 49999}}, 1, 0, 0},
        {"score 0 with a long way left", {{2, 1, 0, 50000}}, 1, 0, -1},
        {"out of range", {{4, 2, 9, 1}, {2, 0, 9, 1}}, 1, 0, -1},
        {"the tower's score decides", {{2, 1, 3, 100}, {2, 3, 1, 100}}, -1, 4, 1},
    };
    for (const STargetCase& Case : aCases)
    {
        CScoringTower* pTower = PlaceTower(2, 2);
        const float fFactor = Case.m_fFactor;
        const float fOffset = Case.m_fOffset;
        pTower->m_Score = [fFactor, fOffset](const TD::CCreep*, float _fThreat) { return _fThreat * fFactor + fOffset; };
        std::vector<TD::CCreep*> Creeps;
        for (const SCreepSpec& Spec : Case.m_Creeps)
            Creeps.push_back(PlaceCreep(TileCenter(uint8_t(Spec.m_iRow), uint8_t(Spec.m_iColumn)), Spec.m_fThreat,
                                        Spec.m_fRemaining));
        TD::CCreep* pExpected = Case.m_iExpected >= 0 ? Creeps[size_t(Case.m_iExpected)] : nullptr;
        EXPECT_EQ(pTower->FindTarget(1), pExpected) << Case.m_szName;
        // Range 0 never finds anything.
        EXPECT_EQ(pTower->FindTarget(0), nullptr) << Case.m_szName;
        m_pMap->DestroyAllChildActors();
    }
}

TEST_F(TargetingTest, CreepCountsOnlyOnTilesItsFootprintReaches)
{
    CScoringTower* pTower = PlaceTower(2, 2);
    EXPECT_EQ(pTower->GetRange(), 1u);
    // Listed on tile (2, 3) by its bounding box, but its footprint starts at
    // its position, in the next column beyond the range.
    auto Wide = MakeTemplate<TD::CCreepTemplate>("Data/Wide.ahstemplate", "Grunt");
    Wide->SetCollisionData(MakeCollision("Data/Wide.ahscollision", {{CFloat2(-60, -10), CFloat2(10, 10)}}));
    auto* pWide = Place<TD::CCreep>(Wide, CFloat2(4 * ActorTest::TileSize + 5.0f, TileCenter(2, 0).y));
    pWide->SetThreat(5.0f);
    ASSERT_EQ(m_pMap->OnTile<TD::CCreep>(2, 3).size(), 1u);
    EXPECT_EQ(pTower->FindTarget(1), nullptr);
    EXPECT_EQ(pTower->FindTarget(2), pWide);

    // A creep without collision shapes has no footprint: never a target,
    // even on the tower's own tile.
    auto Bare = MakeTemplate<TD::CCreepTemplate>("Data/Bare.ahstemplate", "Grunt");
    auto* pBare = Place<TD::CCreep>(Bare, TileCenter(2, 2));
    pBare->SetThreat(9.0f);
    ASSERT_EQ(m_pMap->OnTile<TD::CCreep>(2, 2).size(), 1u);
    EXPECT_EQ(pTower->FindTarget(1), nullptr);

    // A tower on no map finds nothing.
    CScoringTower Loose(m_Tower);
    EXPECT_EQ(Loose.FindTarget(3), nullptr);
}
} // namespace
