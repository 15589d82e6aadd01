// The machinist on the creep field: with its machine running, every creep
// carrying a cow within its reach escapes at once, and it keeps playing its
// DespawnAlien while such carriers are there; it stops the machine for a
// portal and at the end of its entrance path.
#include "td/actors/creeps/kinds/Machinist.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "td/data/map/TileFlag.h"
#include "tests/td/actors/creeps/kinds/KindFixture.h"

using ActorTest::TileSize;

namespace
{
constexpr float StartLength = 0.25f;
constexpr float DespawnLength = 0.5f;
constexpr float EndLength = 0.25f;

class MachinistTest : public CreepTest::KindFixture
{
protected:
    TD::CMachinist* SpawnMachinist()
    {
        return SpawnKind<TD::CMachinist>("Machinist", {{"StartSkill", StartLength},
                                                       {"WalkSkill", 1.0f},
                                                       {"DespawnAlien", DespawnLength},
                                                       {"EndSkill", EndLength}});
    }
    // The machine running at 4.5 tiles along the entrance path, in tile
    // (1, 4).
    TD::CMachinist* RunningMachinist()
    {
        TD::CMachinist* pMachinist = SpawnMachinist();
        EXPECT_TRUE(RunUntil([&] { return IsIn<TD::CMachinistGoToPasturesState>(*pMachinist); }));
        pMachinist->ForcePosition(pMachinist->GetPath(), 4.5f * TileSize);
        return pMachinist;
    }
    static std::string MachinistState(const TD::CCreep& _Creep)
    {
        static const std::vector<std::pair<Base::CTypeID, const char*>> s_Names = {
            {TD::CMachinistStartSkillState::GetStaticType(), "StartSkill"},
            {TD::CMachinistGoToPasturesState::GetStaticType(), "GoToPastures"},
            {TD::CMachinistDespawnAlien::GetStaticType(), "DespawnAlien"},
            {TD::CMachinistEndSkillState::GetStaticType(), "EndSkill"},
            {TD::CMachinistTeleportInState::GetStaticType(), "TeleportIn"},
            {TD::CMachinistTeleportOutState::GetStaticType(), "TeleportOut"},
        };
        const Base::CState* pState = _Creep.GetCurrentState();
        for (const auto& [Type, szName] : s_Names)
            if (pState != nullptr && pState->GetType() == Type)
                return szName;
        return CreepTest::StateName(_Creep);
    }
};

// Carriers at 0.5, 2.5 and 6 tiles along the waypoints stand in tiles (2, 5),
// (3, 5) and (3, 1); the machinist's reach in tiles takes in the tiles whose
// centres lie within reach + 0.5 tile widths of it.
TEST_F(MachinistTest, EveryCarrierWithinReachEscapesAtOnceFarOnesCarryOn)
{
    struct SCase
    {
        float m_fRadius;
        bool m_bEscapes[3];
    };
    const SCase Cases[] = {
        {1.0f, {true, false, false}}, {2.0f, {true, true, false}}, {0.0f, {false, false, false}}};
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_fRadius);
        m_ObjectServices.m_Params[TD::CMachinist::RadiusParam] = Case.m_fRadius;
        MakeField();
        RunningMachinist();
        TD::CCreep* Carriers[3] = {CarryCowTo(SpawnCowAt(GrabPoint()), 0.5f * TileSize),
                                   CarryCowTo(SpawnCowAt(GrabPoint()), 2.5f * TileSize),
                                   CarryCowTo(SpawnCowAt(GrabPoint()), 6.0f * TileSize)};
        Run(2);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(IsIn<TD::CCreepEscapeState>(*Carriers[i]), Case.m_bEscapes[i]) << i;
        m_pMap.reset();
    }
}

TEST_F(MachinistTest, ItPlaysDespawnAlienAgainWhileACarrierStaysNear)
{
    m_ObjectServices.m_Params[TD::CMachinist::RadiusParam] = 1.0f;
    MakeField();
    TD::CMachinist* pMachinist = RunningMachinist();
    // A carrier without states never escapes.
    TD::CCreep* pStuck = SpawnCreep();
    pStuck->PopAllStates();
    pStuck->ForcePosition(&m_pMap->GetWaypoints(), 0.5f * TileSize);
    pStuck->SetObjective(SpawnCowAt(pStuck->GetPosition()));
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CMachinistDespawnAlien>(*pMachinist); }));
    const CFloat2 Where = pMachinist->GetPosition();
    // Each round restarts the state.
    int iRounds = 0;
    const Base::CState* pLast = pMachinist->GetCurrentState();
    // Two and a half rounds of 30 frames.
    for (int iFrame = 0; iFrame < 75; ++iFrame)
    {
        Run(1);
        if (pMachinist->GetCurrentState() != pLast)
        {
            pLast = pMachinist->GetCurrentState();
            EXPECT_TRUE(IsIn<TD::CMachinistDespawnAlien>(*pMachinist));
            ++iRounds;
        }
    }
    EXPECT_EQ(iRounds, 2);
    EXPECT_EQ(pMachinist->GetPosition(), Where);

    pStuck->DropObjective();
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CMachinistGoToPasturesState>(*pMachinist); }, 40));
    EXPECT_TRUE(pMachinist->IsSkillActive());
    EXPECT_FALSE(pMachinist->HasCarriersNearby());
}

// Walking its entrance path over an open portal at (1, 2), it stops the
// machine, passes to the other portal tile (1, 4) and starts it again; at
// the end of the path it stops it for good and walks on as a plain creep.
TEST_F(MachinistTest, APortalOrTheEndOfItsPathStopsTheMachine)
{
    m_ObjectServices.m_Params[TD::CMachinist::RadiusParam] = 1.0f;
    MakeField(
        {{At(1, 2), &TD::CTileFlag::PortalDummy()}, {At(1, 4), &TD::CTileFlag::PortalDummy()}});
    SpawnPortal(1, 2);
    TD::CMachinist* pMachinist = SpawnMachinist();
    std::vector<std::string> Trace;
    std::vector<bool> Machine;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            const std::string strState = MachinistState(*pMachinist);
            if (Trace.empty() || Trace.back() != strState)
            {
                Trace.push_back(strState);
                Machine.push_back(pMachinist->IsSkillActive());
            }
            return strState == "GoToCow";
        }));
    const std::vector<std::string> Expected = {
        "Spawn",       "StartSkill", "GoToPastures", "EndSkill", "TeleportIn",
        "TeleportOut", "StartSkill", "GoToPastures", "EndSkill", "GoToCow"};
    EXPECT_EQ(Trace, Expected);
    EXPECT_EQ(Machine,
              (std::vector<bool>{false, true, true, true, false, false, true, true, true, false}));
    EXPECT_TRUE(pMachinist->IsAtEndOfEntranceSpline());
}

// The portal it stopped the machine for shuts before the stop is over: it
// starts the machine again and walks on.
TEST_F(MachinistTest, APortalShuttingWhileItStopsTheMachineSendsItBackToTheRoad)
{
    m_ObjectServices.m_Params[TD::CMachinist::RadiusParam] = 1.0f;
    MakeField(
        {{At(1, 2), &TD::CTileFlag::PortalDummy()}, {At(1, 4), &TD::CTileFlag::PortalDummy()}});
    TD::CPortal* pPortal = SpawnPortal(1, 2);
    TD::CMachinist* pMachinist = SpawnMachinist();
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CMachinistEndSkillState>(*pMachinist); }));
    pPortal->Close();
    const float fStopped = pMachinist->GetPathDistance();
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CMachinistGoToPasturesState>(*pMachinist); }, 60));
    EXPECT_TRUE(pMachinist->IsSkillActive());
    Run(30);
    EXPECT_GT(pMachinist->GetPathDistance(), fStopped);
}

TEST_F(MachinistTest, KilledWhileWalkingItDies)
{
    MakeField();
    TD::CMachinist* pMachinist = RunningMachinist();
    pMachinist->SetLife(0.0f);
    Run(1);
    EXPECT_TRUE(IsIn<TD::CCreepDieState>(*pMachinist));
}
} // namespace

namespace
{
// Its machine dies with it: a carrier in reach while it plays its Die keeps
// its cow and walks on.
TEST_F(MachinistTest, KilledWithItsMachineRunningItSendsNoCarrierAway)
{
    m_ObjectServices.m_Params[TD::CMachinist::RadiusParam] = 1.0f;
    MakeField();
    TD::CMachinist* pMachinist = RunningMachinist();
    pMachinist->SetLife(0.0f);
    TD::CCreep* pCarrier = CarryCowTo(SpawnCowAt(GrabPoint()), 0.5f * TileSize);
    Run(3);
    EXPECT_TRUE(IsIn<TD::CCreepDieState>(*pMachinist));
    EXPECT_FALSE(IsIn<TD::CCreepEscapeState>(*pCarrier));
    EXPECT_FALSE(pCarrier->HasReachedExit());
}
} // namespace
