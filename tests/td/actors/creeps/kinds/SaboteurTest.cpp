// The saboteur in the started game, on a field of 4 x 8 tiles whose entrance
// path runs along row 1 to the grab point at (1, 5): it leaves its path for
// a tower beside it (the one above first), takes it apart, comes back and
// goes on; it turns back when its tower goes, and killed on the job it lets
// the tower resume.
#include "td/actors/creeps/kinds/Saboteur.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "td/actors/cows/CowStates.h"
#include "tests/support/TestSupport.h"
#include "tests/td/actors/WaveField.h"
#include "tests/td/actors/towers/TowerFixture.h"

using TowerTest::Step;
using TowerTest::TileCenter;
using TowerTest::TileSize;

namespace
{
constexpr float DisassemblyTime = 4.0f;
constexpr float SaboteurThreat = 1.0f;

class SaboteurTest : public TowerTest::TowerFixture
{
protected:
    void SetUp() override
    {
        TowerFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_Saboteur = MakeTemplate<TD::CCreepTemplate>("Saboteur.ahsalientemplate", "Saboteur",
                                                      {{"Spawn", 0.25f},
                                                       {"GoToCow", 1.0f},
                                                       {"StartSkill", 0.25f},
                                                       {"Skill", 1.0f},
                                                       {"EndSkill", 0.25f},
                                                       {"Die", 0.25f}});
        TD::CCreepTemplate::CValues Values;
        Values.m_fSpeed = TileSize;
        Values.m_fHitPoints = 100.0f;
        Values.m_fThreat = SaboteurThreat;
        m_Saboteur->SetValues(Values);
        // Towers find creeps by their collision shape.
        m_Saboteur->SetCollisionData(MakeSquare("Saboteur.ahs2dcollision", 20.0f));
        m_Tower = MakeTowerTemplate(TD::CTowerParams(), {});
    }
    // The wave tests' field, without pastures, its entrance path at the
    // height _fPathRow (in tiles).
    void MakeField(float _fPathRow = 1.5f)
    {
        static int s_iField = 0;
        m_pMap = WaveTest::MakeWaveField("Data/Sabotage" + std::to_string(++s_iField) + ".ahsmap",
                                         {}, _fPathRow);
    }
    TD::CTower* PlaceTower(uint8_t _uRow, uint8_t _uColumn)
    {
        TD::CTower* pTower = Place<TD::CTower>(m_Tower, TileCenter(_uRow, _uColumn));
        UpdateFor(Step);
        return pTower;
    }
    TD::CDefiler* SpawnSaboteur()
    {
        return Base::DynamicCast<TD::CDefiler>(
            WaveTest::SpawnOnEntrance(Manager(), *m_pMap, m_Saboteur), true);
    }
    // Map updates until the predicate holds (checked before each); false when
    // the limit came first.
    bool RunUntil(const std::function<bool()>& _Predicate, unsigned _uLimit)
    {
        for (unsigned uFrame = 0; uFrame < _uLimit; ++uFrame)
        {
            if (_Predicate())
                return true;
            Update();
        }
        return _Predicate();
    }
    static std::string SaboteurState(const TD::CDefiler& _Saboteur)
    {
        static const std::vector<std::pair<Base::CTypeID, const char*>> s_Names = {
            {TD::CDefilerGoToCowState::GetStaticType(), "GoToCow"},
            {TD::CDefilerGoToTowerState::GetStaticType(), "GoToTower"},
            {TD::CDefilerStartDisassembleTowerState::GetStaticType(), "StartDisassemble"},
            {TD::CDefilerDisassembleTowerState::GetStaticType(), "Disassemble"},
            {TD::CDefilerEndDisassembleTowerState::GetStaticType(), "EndDisassemble"},
            {TD::CDefilerReturnToPathState::GetStaticType(), "ReturnToPath"},
            {TD::CCreepSpawnState::GetStaticType(), "Spawn"},
            {TD::CCreepDieState::GetStaticType(), "Die"},
            {TD::CCreepEscapeState::GetStaticType(), "Escape"},
        };
        const Base::CState* pState = _Saboteur.GetCurrentState();
        for (const auto& [Type, szName] : s_Names)
            if (pState != nullptr && pState->GetType() == Type)
                return szName;
        return "Other";
    }

    Engine::CTypedResourceHandle<TD::CCreepTemplate> m_Saboteur;
    Engine::CTypedResourceHandle<TD::CTowerTemplate> m_Tower;
};

// Around a saboteur in (2, 3): above, below, left, right, in that order; a
// tower another saboteur is taking apart does not count.
TEST_F(SaboteurTest, TheTowerAboveComesFirstThenBelowLeftAndRight)
{
    struct STowerAt
    {
        uint8_t m_uRow;
        uint8_t m_uColumn;
    };
    const STowerAt Above{1, 3};
    const STowerAt Below{3, 3};
    const STowerAt Left{2, 2};
    const STowerAt Right{2, 4};
    struct SCase
    {
        std::vector<STowerAt> m_Towers;
        int m_iTaken;
        bool m_bFirstBusy;
    };
    const SCase Cases[] = {
        {{Right, Left, Below, Above}, 3, false},
        {{Right, Left, Below}, 2, false},
        {{Right, Left}, 1, false},
        {{Right}, 0, false},
        {{}, -1, false},
        {{Above, Right}, 1, true},
    };
    int iCase = 0;
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(iCase++);
        MakeField();
        std::vector<TD::CTower*> Towers;
        for (const STowerAt& At : Case.m_Towers)
            Towers.push_back(PlaceTower(At.m_uRow, At.m_uColumn));
        auto* pSaboteur = Place<TD::CDefiler>(m_Saboteur, TileCenter(2, 3), false);
        if (Case.m_bFirstBusy)
        {
            auto* pOther = Place<TD::CDefiler>(m_Saboteur, TileCenter(0, 3), false);
            Towers.front()->StartDisassembly(pOther);
        }
        EXPECT_EQ(pSaboteur->FindTowerToDisassemble(),
                  Case.m_iTaken < 0 ? nullptr : Towers[Case.m_iTaken]);
        m_pMap.reset();
    }
}

// Towers above and below its path at (0, 2) and (2, 2): it takes the one
// above apart (0.5 more threat meanwhile), comes back to the path, then
// takes the one below and goes on to the pastures.
TEST_F(SaboteurTest, ItLeavesThePathTakesTheTowerAboveApartThenTheOneBelowAndGoesOn)
{
    MakeField();
    TD::CTower* pBelow = PlaceTower(2, 2);
    TD::CTower* pAbove = PlaceTower(0, 2);
    TD::CDefiler* pSaboteur = SpawnSaboteur();
    std::vector<std::string> Trace;
    std::vector<TD::CTower*> Targets;
    float fWorkThreat = 0.0f;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            const std::string strState = SaboteurState(*pSaboteur);
            if (Trace.empty() || Trace.back() != strState)
            {
                Trace.push_back(strState);
                Targets.push_back(pSaboteur->GetTargetTower());
                if (strState == "Disassemble")
                    fWorkThreat = pSaboteur->GetThreat();
            }
            return pSaboteur->IsAtEndOfEntranceSpline();
        },
        60 * 60));
    const std::vector<std::string> Round = {"GoToTower",      "StartDisassemble", "Disassemble",
                                            "EndDisassemble", "ReturnToPath",     "GoToCow"};
    std::vector<std::string> Expected = {"Spawn", "GoToCow"};
    Expected.insert(Expected.end(), Round.begin(), Round.end());
    Expected.insert(Expected.end(), Round.begin(), Round.end());
    EXPECT_EQ(Trace, Expected);
    ASSERT_EQ(Targets.size(), Expected.size());
    EXPECT_EQ(Targets[2], pAbove);
    EXPECT_EQ(Targets[8], pBelow);
    EXPECT_FLOAT_EQ(fWorkThreat, SaboteurThreat + 0.5f);
    EXPECT_FLOAT_EQ(pSaboteur->GetThreat(), SaboteurThreat);
    EXPECT_EQ(m_pMap->GetTowerCount(), 0u);
    EXPECT_FALSE(pSaboteur->IsOnWaypoints());
}

TEST_F(SaboteurTest, ItTurnsBackWhenItsTowerIsSoldOnTheWay)
{
    MakeField();
    TD::CTower* pTower = PlaceTower(0, 2);
    TD::CDefiler* pSaboteur = SpawnSaboteur();
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CDefilerGoToTowerState>(pSaboteur); }, 600));
    Update();
    const CFloat2 Left = pSaboteur->GetPosition();
    // Sold: it plays its end and goes.
    pTower->Destroy();
    Update();
    EXPECT_TRUE(IsIn<TD::CDefilerReturnToPathState>(pSaboteur));
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CDefilerGoToCowState>(pSaboteur); }, 600));
    // Back on the path at the centre of the tile it left from, facing on.
    EXPECT_EQ(pSaboteur->GetPosition(), TileCenter(1, 2));
    EXPECT_LT(Left.y, TileCenter(1, 2).y);
    EXPECT_FLOAT_EQ(pSaboteur->GetPathDistance(), 2.5f * TileSize);
    UpdateFor(0.5f);
    EXPECT_GT(pSaboteur->GetPosition().x, TileCenter(1, 2).x);
    EXPECT_FALSE(pSaboteur->IsFlipped());
}

TEST_F(SaboteurTest, KilledAtWorkItLetsTheTowerResume)
{
    MakeField();
    TD::CTower* pTower = PlaceTower(0, 2);
    TD::CDefiler* pSaboteur = SpawnSaboteur();
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CTowerDisassembleState>(pTower); }, 60 * 10));
    UpdateFor(DisassemblyTime / 2.0f);
    ASSERT_TRUE(pTower->IsBeingDisassembled());
    pSaboteur->Damage(1000.0f);
    EXPECT_FALSE(pTower->IsBeingDisassembled());
    UpdateFor(2 * Step);
    EXPECT_TRUE(IsIn<TD::CCreepDieState>(pSaboteur));
    EXPECT_FALSE(IsIn<TD::CTowerDisassembleState>(pTower));
    // Past the time the countdown needed, the tower still stands.
    UpdateFor(DisassemblyTime);
    EXPECT_FALSE(pTower->IsDestroyed());
    EXPECT_EQ(m_pMap->GetTowerCount(), 1u);
}

// Killed with a cow, it drops the cow at once, as every creep does; the cow
// does not wait for the dying saboteur to leave the field.
TEST_F(SaboteurTest, KilledCarryingACowItDropsItAtOnce)
{
    m_pMap = WaveTest::MakeWaveField("Data/SabotageCow.ahsmap", {{0, 5}});
    auto Cow = MakeTemplate<TD::CCowTemplate>("SabotageCow.ahscowtemplate", "Cow", {});
    Cow->SetSpeed(38.5f);
    TD::CCow* pCow = Place<TD::CCow>(Cow, TileCenter(0, 5));
    pCow->SetPasture(m_pMap->GetPasture(0, 5));
    TD::CDefiler* pSaboteur = SpawnSaboteur();
    ASSERT_TRUE(RunUntil([&] { return pSaboteur->GetCarriedObjective() != nullptr; }, 60 * 10));
    Update();
    ASSERT_TRUE(IsIn<TD::CCowCarriedState>(pCow));
    const float fThreat = pSaboteur->GetThreat();
    pSaboteur->Damage(1000.0f);
    UpdateFor(Step);
    EXPECT_TRUE(IsIn<TD::CCreepDieState>(pSaboteur));
    EXPECT_EQ(pSaboteur->GetCarriedObjective(), nullptr);
    EXPECT_EQ(pCow->GetCarrier(), nullptr);
    EXPECT_FALSE(IsIn<TD::CCowCarriedState>(pCow));
    EXPECT_FLOAT_EQ(pSaboteur->GetThreat(), fThreat - 1.0f);
}

// At work its threat is half a point above what it set out with, so a tower
// scoring by threat takes it before a creep that set out with the same
// threat, even one nearer the exit.
TEST_F(SaboteurTest, AtWorkItIsTheTargetBeforeACreepOfItsThreat)
{
    MakeField();
    PlaceTower(0, 2);
    TD::CDefiler* pSaboteur = SpawnSaboteur();
    ASSERT_TRUE(
        RunUntil([&] { return IsIn<TD::CDefilerDisassembleTowerState>(pSaboteur); }, 60 * 10));
    TD::CCreep* pOther = PlaceCreep(TileCenter(1, 4), 100.0f, SaboteurThreat);
    pOther->ForcePosition(pOther->GetPath(), 4.5f * TileSize);
    ASSERT_LT(pOther->GetRemainingDistance(), pSaboteur->GetRemainingDistance());
    TD::CTowerParams Params;
    Params.m_uRange = 3;
    TD::CTower* pWatcher = Place<TD::CTower>(
        MakeTowerTemplate(Params, {}, "Watcher.ahstowertemplate"), TileCenter(2, 3));
    UpdateFor(Step);
    EXPECT_EQ(pWatcher->FindTarget(Params.m_uRange), pSaboteur);
    pSaboteur->SetThreat(SaboteurThreat);
    EXPECT_EQ(pWatcher->FindTarget(Params.m_uRange), pOther);
}

// An entrance path a little off the tile centres: no path passes through
// the point the saboteur comes back to. It is reported and the saboteur
// goes on along its path from where it left it.
TEST_F(SaboteurTest, WithNoPathThroughItsReturnPointItGoesOnFromWhereItLeft)
{
    MakeField(1.4f);
    PlaceTower(0, 2);
    TD::CDefiler* pSaboteur = SpawnSaboteur();
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CDefilerGoToTowerState>(pSaboteur); }, 600));
    const float fLeftAt = pSaboteur->GetPathDistance();
    TestSupport::CAssertionRecorder Reports;
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CDefilerGoToCowState>(pSaboteur); }, 60 * 20));
    EXPECT_TRUE(Reports.Contains("Something wrong with the saboteur coming back to path"));
    EXPECT_FLOAT_EQ(pSaboteur->GetPathDistance(), fLeftAt);
    EXPECT_FLOAT_EQ(pSaboteur->GetPosition().y, 1.4f * TileSize);
    EXPECT_FALSE(pSaboteur->IsOnWaypoints());
}
} // namespace

// Two saboteurs come to the tower above their path at (0, 2): set out
// together, both reach it in the same frame; half a second apart, the second
// chose it before the first set to work and is refused on its way. Either
// way one takes it apart and the other goes back to its path; that one
// dying then leaves the other's work alone, and the tower falls.
TEST_F(SaboteurTest, ASaboteurRefusedATowerLeavesTheOnesWorkThereAlone)
{
    for (unsigned uApart : {0u, 30u})
    {
        SCOPED_TRACE(uApart);
        MakeField();
        TD::CTower* pTower = PlaceTower(0, 2);
        TD::CDefiler* Saboteurs[2] = {SpawnSaboteur(), nullptr};
        for (unsigned u = 0; u < uApart; ++u)
            Update();
        Saboteurs[1] = SpawnSaboteur();
        TD::CDefiler* pWorker = nullptr;
        TD::CDefiler* pRefused = nullptr;
        ASSERT_TRUE(RunUntil(
            [&]
            {
                for (int i = 0; i < 2; ++i)
                {
                    if (SaboteurState(*Saboteurs[i]) == "Disassemble" &&
                        SaboteurState(*Saboteurs[1 - i]) == "ReturnToPath")
                    {
                        pWorker = Saboteurs[i];
                        pRefused = Saboteurs[1 - i];
                        return true;
                    }
                }
                return false;
            },
            60 * 10));
        EXPECT_EQ(pTower->GetDisassembler(), pWorker);
        pRefused->Damage(1000.0f);
        EXPECT_TRUE(pTower->IsBeingDisassembled());
        EXPECT_TRUE(RunUntil([&] { return m_pMap->GetTowerCount() == 0; },
                             static_cast<unsigned>((DisassemblyTime + 1.0f) * 60)));
        EXPECT_TRUE(RunUntil([&] { return SaboteurState(*pWorker) == "GoToCow"; }, 60 * 5));
        m_pMap.reset();
    }
}

// Set out together, two saboteurs reach the tower above their path in the
// same frame: one sets to work, the other enters its work on a tower already
// taken. The one at work is killed before the other has looked again: the
// other takes the tower apart in its place, and the tower falls; it never
// stands at a tower nobody takes apart.
TEST_F(SaboteurTest, TheSaboteurLeftAtATowerWhoseWorkerDiedTakesItApart)
{
    MakeField();
    TD::CTower* pTower = PlaceTower(0, 2);
    TD::CDefiler* Saboteurs[2] = {SpawnSaboteur(), SpawnSaboteur()};
    ASSERT_TRUE(RunUntil(
        [&]
        {
            return SaboteurState(*Saboteurs[0]) == "Disassemble" && SaboteurState(*Saboteurs[1]) == "Disassemble";
        },
        60 * 10));
    TD::CDefiler* pWorker = Saboteurs[pTower->GetDisassembler() == Saboteurs[0] ? 0 : 1];
    TD::CDefiler* pOther = Saboteurs[pWorker == Saboteurs[0] ? 1 : 0];
    ASSERT_EQ(pTower->GetDisassembler(), pWorker);
    pWorker->Damage(1000.0f);
    EXPECT_FALSE(pTower->IsBeingDisassembled());
    Update();
    EXPECT_EQ(pTower->GetDisassembler(), pOther);
    EXPECT_TRUE(RunUntil([&] { return m_pMap->GetTowerCount() == 0; },
                         static_cast<unsigned>((DisassemblyTime + 1.0f) * 60)));
    EXPECT_TRUE(RunUntil([&] { return SaboteurState(*pOther) == "GoToCow"; }, 60 * 5));
}

namespace
{
// Killed while it plays its StartSkill, it dies there: the tower is never
// taken apart, not even for a moment.
TEST_F(SaboteurTest, KilledAsItBeginsItNeverStartsOnTheTower)
{
    MakeField();
    TD::CTower* pTower = PlaceTower(0, 2);
    TD::CDefiler* pSaboteur = SpawnSaboteur();
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CDefilerStartDisassembleTowerState>(pSaboteur); }, 60 * 10));
    pSaboteur->Damage(1000.0f);
    bool bStarted = false;
    for (int i = 0; i < 60 && !IsIn<TD::CCreepDieState>(pSaboteur); ++i)
    {
        Update();
        bStarted = bStarted || pTower->IsBeingDisassembled() || IsIn<TD::CDefilerDisassembleTowerState>(pSaboteur);
    }
    EXPECT_TRUE(IsIn<TD::CCreepDieState>(pSaboteur));
    EXPECT_FALSE(bStarted);
    EXPECT_FALSE(IsIn<TD::CTowerDisassembleState>(pTower));
}
} // namespace
