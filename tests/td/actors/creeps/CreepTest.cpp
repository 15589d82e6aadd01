#include "td/actors/creeps/Creep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "base/Handle.h"
#include "engine/animation/Animation.h"
#include "game/modifiers/ModifierData.h"
#include "td/actors/CreepObjective.h"
#include "td/actors/creeps/CreepStates.h"
#include "td/actors/objects/Obstacle.h"
#include "td/data/map/MapData.h"
#include "td/field/RenderableByMap.h"
#include "tests/td/actors/creeps/CreepFixture.h"

using CreepTest::CreepFixture;
using CreepTest::Step;

namespace
{
// A decoy stand-in: a cow the creeps prefer.
class CTestDecoy : public TD::CCow
{
public:
    using TD::CCow::CCow;
    uint32_t GetPriority() const override { return 2; }
};

class CreepStatesTest : public CreepFixture
{
protected:
    CreepStatesTest() { MakeField(); }

    TD::CCow* SpawnDecoy(uint8_t _uRow, uint8_t _uColumn)
    {
        auto* pDecoy = new CTestDecoy(m_CowTemplate);
        pDecoy->Activate();
        pDecoy->SetMap(m_pMap.get());
        pDecoy->SetPosition(TileCenter(_uRow, _uColumn));
        pDecoy->Start();
        pDecoy->SetPasture(m_pMap->GetPasture(_uRow, _uColumn));
        m_pMap->AddChildActor(std::unique_ptr<TD::CCow>(pDecoy));
        return pDecoy;
    }
};

TEST_F(CreepStatesTest, WalksItsEntranceGrabsACowCarriesItAlongTheWaypointsAndEscapesWithIt)
{
    TD::CCow* pCow = SpawnCow(0, 5);
    TD::CPasture* pPasture = m_pMap->GetPasture(0, 5);
    TD::CCreep* pCreep = SpawnCreep();
    ASSERT_NE(pCreep, nullptr);
    EXPECT_EQ(pCreep->GetPosition(), CFloat2(0.0f, 1.5f * ActorTest::TileSize));
    EXPECT_FLOAT_EQ(pCreep->GetThreat(), 0.0f);

    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCreepGoToCowState>(*pCreep); }));
    EXPECT_FLOAT_EQ(pCreep->GetThreat(), CreepTest::CreepThreat);
    EXPECT_FALSE(pCreep->IsOnWaypoints());

    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCreepCarryCowState>(*pCreep); }));
    EXPECT_EQ(pCreep->GetCarriedObjective(), pCow);
    EXPECT_TRUE(pCreep->IsOnWaypoints());
    EXPECT_FLOAT_EQ(pCreep->GetPathDistance(), 0.0f);
    EXPECT_FLOAT_EQ(pCreep->GetThreat(), CreepTest::CreepThreat + 1.0f);
    EXPECT_TRUE(IsIn<TD::CCowGrabbedState>(*pCow));
    // The pasture is free for another cow at once.
    EXPECT_EQ(pPasture->m_pOccupant, nullptr);
    EXPECT_EQ(pCow->GetPasture(), nullptr);

    // The cow follows the creep along the waypoint path.
    Run(60);
    EXPECT_TRUE(IsIn<TD::CCowCarriedState>(*pCow));
    EXPECT_NEAR(pCow->GetPathDistance(), pCreep->GetPathDistance(), 1e-3f);
    EXPECT_NEAR(pCow->GetPosition().y, pCreep->GetPosition().y, 1e-3f);

    CreepTest::CDestroyedCounter Gone(*m_pMap);
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCreepEscapeState>(*pCreep); }));
    EXPECT_FLOAT_EQ(pCreep->GetPathDistance(), pCreep->GetPathLength());
    EXPECT_EQ(pCreep->GetCarriedObjective(), nullptr);
    EXPECT_FLOAT_EQ(pCreep->GetThreat(), 0.0f);
    EXPECT_TRUE(pCow->IsReleased());
    // Carried off: no longer one of the field's cows, though its abduction
    // is still drawn.
    EXPECT_EQ(m_pMap->GetCowCount(), 0u);
    const std::vector<TD::IRenderableByMap*>& Drawn = m_pMap->GetRenderables();
    EXPECT_NE(std::find(Drawn.begin(), Drawn.end(), static_cast<TD::IRenderableByMap*>(pCow)), Drawn.end());
    EXPECT_EQ(Gone.m_iCows, 1);

    ASSERT_TRUE(RunUntil([&] { return m_pMap->GetCowCount() == 0 && m_pMap->All<TD::CTDActor>().empty(); }, 200));
    EXPECT_EQ(Gone.m_iCreeps, 1);
    EXPECT_EQ(Gone.m_iCows, 1);
    EXPECT_EQ(m_pMap->GetKilledCreepCount(), 0u);
}

TEST_F(CreepStatesTest, WithNoCowLeftItWalksOnAlongTheWaypointsAndLeavesEmptyHanded)
{
    TD::CCreep* pCreep = SpawnCreep();
    ASSERT_TRUE(RunUntil([&] { return pCreep->IsOnWaypoints(); }));
    EXPECT_TRUE(IsIn<TD::CCreepGoToCowState>(*pCreep));
    EXPECT_FLOAT_EQ(pCreep->GetPathDistance(), 0.0f);
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCreepEscapeState>(*pCreep); }));
    EXPECT_EQ(pCreep->GetCarriedObjective(), nullptr);
    EXPECT_EQ(pCreep->GetPosition(), CFloat2(0.0f, 3.5f * ActorTest::TileSize));
}

TEST_F(CreepStatesTest, AtTheGrabPointTheHigherPriorityWinsAndTheFirstInOrderOnEqualOnes)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bDecoyBelow;
        bool m_bCowAbove;
        int m_iExpected; // 0: the one above, 1: the one below
    };
    const SCase Cases[] = {
        {"two cows: the one above is first", false, true, 0},
        {"a decoy below beats a cow above", true, true, 1},
        {"a lone cow below", false, false, 1},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        MakeField();
        TD::CCow* pAbove = Case.m_bCowAbove ? SpawnCow(0, 5) : nullptr;
        TD::CCow* pBelow = Case.m_bDecoyBelow ? SpawnDecoy(2, 5) : SpawnCow(2, 5);
        TD::CCreep* pCreep = SpawnCreep();
        ASSERT_TRUE(RunUntil([&] { return pCreep->GetCarriedObjective() != nullptr; }));
        EXPECT_EQ(pCreep->GetCarriedObjective(), static_cast<TD::ICreepObjective*>(Case.m_iExpected == 0 ? pAbove : pBelow));
        m_pMap.reset();
    }
}

TEST_F(CreepStatesTest, OffTheGrabPointItTakesAnObjectiveOnlyWithinFourPixels)
{
    struct SCase
    {
        float m_fOffset;
        bool m_bGrabbed;
    };
    for (const SCase& Case : {SCase{0.0f, true}, SCase{3.9f, true}, SCase{4.1f, false}})
    {
        SCOPED_TRACE(Case.m_fOffset);
        MakeField();
        // Every pasture taken, so the loose cow stays where it is.
        for (const TD::CPasture& Pasture : m_pMap->GetPastures())
            SpawnCow(static_cast<uint8_t>(Pasture.m_uIndex / 8), static_cast<uint8_t>(Pasture.m_uIndex % 8));
        // A loose cow beside the entrance path, in the middle of tile (1, 2).
        TD::CCow* pCow = SpawnCowAt(TileCenter(1, 2) + CFloat2(0.0f, Case.m_fOffset));
        TD::CCreep* pCreep = SpawnCreep();
        ASSERT_TRUE(RunUntil([&] { return pCreep->GetPosition().x > TileCenter(1, 2).x + 8.0f; }));
        EXPECT_EQ(pCreep->GetCarriedObjective() == pCow, Case.m_bGrabbed);
        if (Case.m_bGrabbed)
        {
            // On the waypoint path, about as far as was left of the entrance
            // (the creep walked on since).
            EXPECT_TRUE(pCreep->IsOnWaypoints());
            EXPECT_NEAR(pCreep->GetPathDistance(), EntranceLength() - TileCenter(1, 2).x, 20.0f);
            EXPECT_NEAR(pCow->GetPathDistance(), pCreep->GetPathDistance(), 1e-3f);
        }
        m_pMap.reset();
    }
}

TEST_F(CreepStatesTest, SwitchingToTheWaypointsKeepsWhatWasLeftOfTheEntranceAndMovesTheCarriedCow)
{
    TD::CCow* pCow = SpawnCow(0, 5);
    TD::CCreep* pCreep = SpawnCreep();
    pCreep->Advance(100.0f);
    pCreep->SetObjective(pCow);
    pCreep->SwitchToWaypoints();
    EXPECT_TRUE(pCreep->IsOnWaypoints());
    EXPECT_FLOAT_EQ(pCreep->GetPathDistance(), EntranceLength() - 100.0f);
    EXPECT_FLOAT_EQ(pCow->GetPathDistance(), EntranceLength() - 100.0f);
    // 1.5 tiles down from the grab point, then to the left.
    EXPECT_NEAR(pCreep->GetPosition().x, GrabPoint().x - (EntranceLength() - 100.0f - 2.0f * ActorTest::TileSize), 1e-3f);
    EXPECT_NEAR(pCreep->GetPosition().y, 3.5f * ActorTest::TileSize, 1e-3f);
    // The carried cow moves with each step of the creep.
    pCreep->Advance(10.0f);
    EXPECT_NEAR(pCow->GetPathDistance(), pCreep->GetPathDistance(), 1e-3f);
    // A walk past either end stops there.
    pCreep->Advance(1e6f);
    EXPECT_TRUE(pCreep->HasReachedExit());
    pCreep->Advance(-1e6f);
    EXPECT_FLOAT_EQ(pCreep->GetPathDistance(), 0.0f);
}

// Like every state that lasts its animation, Spawn ends in the update in
// which its time reaches the animation's length (0.5 s), not one later.
TEST_F(CreepStatesTest, SpawnEndsInTheUpdateItsTimeReachesTheAnimationsLength)
{
    TD::CCreep* pCreep = SpawnCreep();
    m_pMap->Update(0.25f);
    EXPECT_TRUE(IsIn<TD::CCreepSpawnState>(*pCreep));
    m_pMap->Update(0.25f);
    EXPECT_TRUE(IsIn<TD::CCreepGoToCowState>(*pCreep));
}

TEST_F(CreepStatesTest, ACreepWalksThePathAsItWasWhenItTookIt)
{
    Maths::CLinearSpline Before = m_pMap->GetWaypoints();
    const CFloat2 OldExit = Before.GetWaypoint(Before.GetWaypointCount() - 1);
    TD::CCreep* pEarly = SpawnCreep();
    TD::CCreep* pAlong = SpawnCreep();
    pEarly->ForcePosition(&m_pMap->GetWaypoints(), 1e6f);
    pAlong->ForcePosition(&m_pMap->GetWaypoints(), 1e6f);
    ASSERT_EQ(pEarly->GetPosition(), OldExit);

    // The map's path grows a leg up the left edge: in place, the same path.
    Maths::CLinearSpline Longer = Before;
    const CFloat2 NewExit(OldExit.x, 0.0f);
    Longer.AddWaypoint(NewExit);
    m_pMap->GetMapData()->SetWaypoints(Longer);
    TD::CCreep* pLate = SpawnCreep();
    pLate->ForcePosition(&m_pMap->GetWaypoints(), 1e6f);
    EXPECT_EQ(pLate->GetPosition(), NewExit);
    EXPECT_FLOAT_EQ(pLate->GetPathLength(), Before.GetLength() + OldExit.y);

    // Those that took it before keep the old one, back and forth; one that
    // takes it again gets the new one.
    for (TD::CCreep* pCreep : {pEarly, pAlong})
    {
        pCreep->Advance(-1e6f);
        pCreep->Advance(1e6f);
        EXPECT_EQ(pCreep->GetPosition(), OldExit);
        EXPECT_FLOAT_EQ(pCreep->GetPathLength(), Before.GetLength());
    }
    pAlong->ForcePosition(pAlong->GetPath(), 1e6f);
    EXPECT_EQ(pAlong->GetPosition(), NewExit);
    EXPECT_EQ(pEarly->GetPosition(), OldExit);
}

TEST_F(CreepStatesTest, AStunnedCreepCrawlsUntilItsTimerFallsBelowZero)
{
    TD::CCreep* pCreep = SpawnCreep();
    EXPECT_FLOAT_EQ(pCreep->GetBaseSpeed(), CreepTest::CreepSpeed);
    pCreep->Stun(0.0f);
    EXPECT_FLOAT_EQ(pCreep->GetBaseSpeed(), TD::CCreep::StunnedSpeed);
    // The template's speed stays what the creep was made with.
    EXPECT_FLOAT_EQ(pCreep->GetBaseStats().m_fSpeed, CreepTest::CreepSpeed);
    Run(1);
    EXPECT_FALSE(pCreep->IsStunned());
    EXPECT_FLOAT_EQ(pCreep->GetBaseSpeed(), CreepTest::CreepSpeed);

    pCreep->Stun(2.0f * Step);
    Run(1);
    // The frame's speed was the stunned one.
    EXPECT_FLOAT_EQ(pCreep->GetSpeed(), TD::CCreep::StunnedSpeed);
    EXPECT_TRUE(pCreep->IsStunned());
}

TEST_F(CreepStatesTest, OnlyWalkingAnimationsFollowTheSpeedAndNeverBelowSevenTenths)
{
    auto Data = MakeSpeedData("Data/Speed.ahsmodifier");
    struct SCase
    {
        float m_fFactor;
        bool m_bWalking;
        float m_fRatio;
    };
    const SCase Cases[] = {
        {0.5f, true, 0.7f},
        {0.9f, true, 0.9f},
        {1.5f, true, 1.5f},
        {0.5f, false, 1.0f},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.m_fFactor << (Case.m_bWalking ? " walking" : " dying"));
        MakeField();
        TD::CCreep* pCreep = SpawnCreep();
        ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCreepGoToCowState>(*pCreep); }));
        pCreep->AddModifier(std::make_unique<CreepTest::CSpeedSetter>(Data, CreepTest::CreepSpeed * Case.m_fFactor));
        if (!Case.m_bWalking)
            pCreep->ChangeState<TD::CCreepDieState>(TD::CCreepStateParams(pCreep));
        Run(1);
        EXPECT_FLOAT_EQ(pCreep->GetSpeedFactor(), Case.m_fFactor);
        EXPECT_FLOAT_EQ(pCreep->GetAnimationSpeedRatio(), Case.m_fRatio);
        m_pMap.reset();
    }
}
// Measured against the speed it may have now: a stun alone neither tints a
// walking creep as slowed nor slows its walk; a slow-down on top of it does.
TEST_F(CreepStatesTest, AStunAloneIsNoSlowDown)
{
    auto Data = MakeSpeedData("Data/StunnedSlow.ahsmodifier");
    const struct
    {
        const char* m_szName;
        float m_fModifiedSpeed; // 0: no modifier
        float m_fFactor;
        float m_fRatio;
        bool m_bTinted;
    } Cases[] = {
        {"stunned", 0.0f, 1.0f, 1.0f, false},
        {"stunned and slowed", TD::CCreep::StunnedSpeed * 0.5f, 0.5f, 0.7f, true},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        MakeField();
        TD::CCreep* pCreep = SpawnCreep();
        ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCreepGoToCowState>(*pCreep); }));
        pCreep->Stun(1.0f);
        if (Case.m_fModifiedSpeed > 0.0f)
            pCreep->AddModifier(std::make_unique<CreepTest::CSpeedSetter>(Data, Case.m_fModifiedSpeed));
        Run(1);
        ASSERT_TRUE(pCreep->IsStunned());
        EXPECT_FLOAT_EQ(pCreep->GetSpeedFactor(), Case.m_fFactor);
        EXPECT_FLOAT_EQ(pCreep->GetAnimationSpeedRatio(), Case.m_fRatio);
        CColor Tint;
        EXPECT_EQ(pCreep->GetTint(&Tint), Case.m_bTinted);
        m_pMap.reset();
    }
}

// A creep already on the field that is sent to another entrance walks that
// entrance's path from as far along as it had come.
TEST_F(CreepStatesTest, AnEntranceSetOnTheFieldIsTakenAtOnce)
{
    Maths::CLinearSpline Side;
    const float fSideY = 2.5f * ActorTest::TileSize;
    Side.AddWaypoint(CFloat2(0.0f, fSideY));
    Side.AddWaypoint(CFloat2(5.5f * ActorTest::TileSize, fSideY));
    TD::CMapEntrance Entrance;
    Entrance.Set(2, 0, 8);
    TD::CMapData& Data = *m_pMap->GetMapData().Get();
    Data.AddSecondaryEntrance(Entrance, Side);
    const Maths::CLinearSpline* pSide = Data.GetSecondaryEntranceSpline(0);
    ASSERT_NE(pSide, nullptr);

    TD::CCreep* pCreep = SpawnCreep();
    ASSERT_TRUE(RunUntil([&] { return pCreep->GetPathDistance() > ActorTest::TileSize; }));
    const float fDistance = pCreep->GetPathDistance();
    pCreep->SetEntrance(0);
    EXPECT_EQ(pCreep->GetEntrance(), 0);
    EXPECT_EQ(pCreep->GetPath(), pSide);
    EXPECT_FLOAT_EQ(pCreep->GetPathDistance(), fDistance);
    EXPECT_FLOAT_EQ(pCreep->GetPosition().y, fSideY);
    Run(10);
    EXPECT_EQ(pCreep->GetPath(), pSide);
    EXPECT_FLOAT_EQ(pCreep->GetPosition().y, fSideY);
    EXPECT_GT(pCreep->GetPathDistance(), fDistance);
}

class CreepPortalTest : public CreepFixture
{
protected:
    // Portals on the entrance path at (1, 1) and (1, 4).
    CreepPortalTest()
    {
        MakeField({{TD::STileCoord{1, 1}, &TD::CTileFlag::PortalDummy()},
                   {TD::STileCoord{4, 1}, &TD::CTileFlag::PortalDummy()}});
    }
};

TEST_F(CreepPortalTest, AnOpenPortalTakesTheCreepToTheOtherOnceAndTheLockKeepsItFromBouncingBack)
{
    TD::CPortal* pIn = SpawnPortal(1, 1);
    TD::CPortal* pOut = SpawnPortal(1, 4);
    ASSERT_NE(pIn, nullptr);
    ASSERT_NE(pOut, nullptr);
    TD::CCreep* pCreep = SpawnCreep();
    EXPECT_FLOAT_EQ(pCreep->GetTeleportTime(), -1.0f);
    int iTeleportIns = 0;
    bool bWasIn = false;
    ASSERT_TRUE(RunUntil([&] {
        const bool bIn = IsIn<TD::CCreepTeleportInState>(*pCreep);
        if (bIn && !bWasIn)
            ++iTeleportIns;
        bWasIn = bIn;
        return pCreep->GetPosition().x > TileCenter(1, 4).x + 10.0f;
    }));
    EXPECT_EQ(iTeleportIns, 1);
    EXPECT_GE(pCreep->GetTeleportTime(), 0.0f);
    EXPECT_LT(pCreep->GetTeleportTime(), 1.0f);
    EXPECT_FALSE(pCreep->IsOnWaypoints());
}

TEST_F(CreepPortalTest, ThePortalTestNeedsAnOpenPortalWithinFourPixelsAndOneSecondAfterTheLastTeleport)
{
    TD::CPortal* pPortal = SpawnPortal(1, 1, false);
    TD::CCreep* pCreep = SpawnCreep();
    pCreep->PopAllStates();
    struct SCase
    {
        const char* m_szName;
        bool m_bOpen;
        float m_fOffset;
        float m_fTeleportTime;
        bool m_bCan;
    };
    const SCase Cases[] = {
        {"closed", false, 0.0f, -1.0f, false},
        {"open, never teleported", true, 0.0f, -1.0f, true},
        {"open, 3.9 px away", true, 3.9f, -1.0f, true},
        {"open, 4 px away", true, 4.0f, -1.0f, false},
        {"just teleported", true, 0.0f, 0.0f, false},
        {"0.99 s after", true, 0.0f, 0.99f, false},
        {"1 s after", true, 0.0f, 1.0f, true},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        if (Case.m_bOpen)
            pPortal->Open();
        else
            pPortal->Close();
        pCreep->ForcePosition(pCreep->GetPath(), TileCenter(1, 1).x - Case.m_fOffset);
        if (Case.m_fTeleportTime >= 0.0f)
        {
            pCreep->StartTeleportCooldown();
            pCreep->Update(Case.m_fTeleportTime);
        }
        EXPECT_EQ(pCreep->CanTeleport(), Case.m_bCan);
    }
}

// A creep that walks through its skill (the freezer and its kin) stops on an
// open portal instead of walking over it, and goes through once the skill is
// over, as its walking state would have.
TEST_F(CreepPortalTest, AWalkingSkillStopsOnAnOpenPortalAndTheWalkTakesItThrough)
{
    class CSkilledWalker : public TD::CCreep
    {
    public:
        using TD::CCreep::CCreep;
        bool CanMoveDuringSkill() const override { return true; }
    };
    SpawnPortal(1, 1);
    SpawnPortal(1, 4);
    auto* pCreep = CreepTest::StartOnMainEntrance(std::make_unique<CSkilledWalker>(m_CreepTemplate), *m_pMap);
    const float fPortal = TileCenter(1, 1).x;
    // Half a second short of the portal: the skill would take it 18 pixels
    // past it.
    ASSERT_TRUE(RunUntil([&] { return pCreep->GetPosition().x >= fPortal - 20.0f; }));
    ASSERT_TRUE(IsIn<TD::CCreepGoToCowState>(*pCreep));
    pCreep->ChangeState<TD::CCreepSkillState>(TD::CCreepStateParams(pCreep));
    float fFurthest = 0.0f;
    ASSERT_TRUE(RunUntil([&] {
        fFurthest = std::max(fFurthest, pCreep->GetPosition().x);
        return !IsIn<TD::CCreepSkillState>(*pCreep);
    }, 60));
    EXPECT_LT(fFurthest, fPortal + TD::CCreep::ReachDistance);
    EXPECT_TRUE(RunUntil([&] { return pCreep->GetTeleportTime() >= 0.0f; }, 60));
    EXPECT_GT(pCreep->GetPosition().x, TileCenter(1, 4).x - TD::CCreep::ReachDistance);
}

TEST_F(CreepPortalTest, TheOpenPortalAnimationOpensThePortalsOnlyOnItsMessage)
{
    TD::CPortal* pPortal = SpawnPortal(1, 1, false);
    TD::CCreep* pCreep = SpawnCreep();
    pCreep->ChangeState<TD::CCreepOpenPortalState>(TD::CCreepStateParams(pCreep));
    auto* pState = static_cast<TD::CCreepOpenPortalState*>(pCreep->GetCurrentState());
    Engine::CAnimationMessage Other;
    Other.m_TypeID = 6;
    pState->OnAnimationMessage(Other);
    EXPECT_FALSE(pPortal->IsOpen());
    ASSERT_TRUE(RunUntil([&] { return !IsIn<TD::CCreepOpenPortalState>(*pCreep); }, 60));
    EXPECT_FALSE(pPortal->IsOpen());
    EXPECT_TRUE(IsIn<TD::CCreepGoToCowState>(*pCreep));

    pCreep->ChangeState<TD::CCreepOpenPortalState>(TD::CCreepStateParams(pCreep));
    Engine::CAnimationMessage Open;
    Open.m_TypeID = TD::CCreepOpenPortalState::OpenMessageType;
    static_cast<TD::CCreepOpenPortalState*>(pCreep->GetCurrentState())->OnAnimationMessage(Open);
    EXPECT_TRUE(pPortal->IsOpen());
}

// Killed before its state noticed, a creep whose animation still reaches
// the opening message opens nothing: a dying alien sets nothing off.
TEST_F(CreepPortalTest, AKilledCreepsOpeningMessageOpensNoPortal)
{
    TD::CPortal* pPortal = SpawnPortal(1, 1, false);
    TD::CCreep* pCreep = SpawnCreep();
    pCreep->ChangeState<TD::CCreepOpenPortalState>(TD::CCreepStateParams(pCreep));
    auto* pState = static_cast<TD::CCreepOpenPortalState*>(pCreep->GetCurrentState());
    pCreep->Damage(pCreep->GetLife() + 1.0f);
    ASSERT_TRUE(pCreep->IsDead());
    Engine::CAnimationMessage Open;
    Open.m_TypeID = TD::CCreepOpenPortalState::OpenMessageType;
    pState->OnAnimationMessage(Open);
    EXPECT_FALSE(pPortal->IsOpen());
}

class CreepCarrierPortalTest : public CreepFixture
{
protected:
    // A portal on the waypoints at (3, 2) and one at (1, 2) that only the
    // entrance path passes.
    CreepCarrierPortalTest()
    {
        MakeField({{TD::STileCoord{2, 3}, &TD::CTileFlag::PortalDummy()},
                   {TD::STileCoord{2, 1}, &TD::CTileFlag::PortalDummy()}});
    }
};

// A carrier put on the entrance path (where the portal at (1, 2) would have
// sent it, or a landing there) walks it to its end at the grab point, takes
// the waypoints from there and leaves by the exit with its cow.
TEST_F(CreepCarrierPortalTest, ACarrierSentOntoTheEntrancePathTakesTheWaypointsAtItsEnd)
{
    TD::CCow* pCow = SpawnCow(0, 5);
    const Base::CHandle<TD::CCreep> Carrier(CarryCowTo(pCow, 300.0f));
    float fDistance = 0.0f;
    const Maths::CLinearSpline* pEntrance = m_pMap->FindClosestSpline(TileCenter(1, 2), &fDistance, false);
    ASSERT_NE(pEntrance, nullptr);
    Carrier->ForcePosition(pEntrance, fDistance);
    ASSERT_FALSE(Carrier->IsOnWaypoints());
    ASSERT_TRUE(
        RunUntil([&] { return !Carrier.IsAlive() || IsIn<TD::CCreepEscapeState>(*Carrier.Get()); },
                 60 * 20));
    ASSERT_TRUE(Carrier.IsAlive());
    EXPECT_TRUE(Carrier->IsOnWaypoints());
    EXPECT_TRUE(pCow->IsReleased());
}

// Through the portal on the waypoints the carrier would come out on the
// entrance path, farther from the exit than it went in: back to the
// pastures and round again for as long as the portals stay open. It walks
// over it, never goes through, and leaves with its cow.
TEST_F(CreepCarrierPortalTest, ACarrierWalksOverAPortalThatWouldTakeItBack)
{
    SpawnPortal(3, 2);
    SpawnPortal(1, 2);
    TD::CCow* pCow = SpawnCow(0, 5);
    const Base::CHandle<TD::CCreep> Carrier(CarryCowTo(pCow, 300.0f));
    ASSERT_TRUE(
        RunUntil([&] { return !Carrier.IsAlive() || IsIn<TD::CCreepEscapeState>(*Carrier.Get()); },
                 60 * 20));
    ASSERT_TRUE(Carrier.IsAlive());
    EXPECT_FLOAT_EQ(Carrier->GetTeleportTime(), -1.0f);
    EXPECT_TRUE(pCow->IsReleased());
}

class CreepRocketJumpTest : public CreepFixture
{
protected:
    // The landing point on the waypoint path at (3, 2).
    CreepRocketJumpTest() { MakeField({{TD::STileCoord{2, 3}, &TD::CTileFlag::RJEndDummy()}}); }
};

TEST_F(CreepRocketJumpTest, TheJumpFliesThreeQuartersOfItsLengthASecondForFourThirdsAndLandsWithTheCowCarried)
{
    TD::CCow* pCow = SpawnCow(0, 5);
    TD::CCreep* pCreep = SpawnCreep();
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCreepCarryCowState>(*pCreep); }));
    ASSERT_TRUE(pCreep->StartRocketJump());
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCreepRocketJumpState>(*pCreep); }, 60));
    auto* pJump = static_cast<TD::CCreepRocketJumpState*>(pCreep->GetCurrentState());
    const CFloat2 Start = pCreep->GetPosition();
    const CFloat2 Target = TileCenter(3, 2);
    const CFloat2 Delta = Target - Start;
    const float fLength = std::sqrt(Delta.x * Delta.x + Delta.y * Delta.y);
    EXPECT_FLOAT_EQ(pJump->GetSpeed(), 0.75f * fLength);
    EXPECT_EQ(pCow->GetAnimationName(), "RocketJump");

    Run(1);
    const CFloat2 Moved = pCreep->GetPosition() - Start;
    EXPECT_NEAR(std::sqrt(Moved.x * Moved.x + Moved.y * Moved.y), 0.75f * fLength * Step, 1e-3f);
    EXPECT_EQ(pCow->GetPosition(), pCreep->GetPosition());

    // 4/3 s at that speed cover the whole jump.
    unsigned uFrames = 1;
    ASSERT_TRUE(RunUntil([&] { return !IsIn<TD::CCreepRocketJumpState>(*pCreep) || (++uFrames, false); }, 200));
    EXPECT_NEAR(static_cast<float>(uFrames) * Step, 4.0f / 3.0f, 2.0f * Step);
    EXPECT_TRUE(IsIn<TD::CCreepEndRocketJumpState>(*pCreep));
    EXPECT_TRUE(pCreep->IsOnWaypoints());
    EXPECT_NEAR(pCreep->GetPosition().x, Target.x, 1e-3f);
    EXPECT_NEAR(pCreep->GetPosition().y, Target.y, 1e-3f);
    EXPECT_EQ(pCow->GetAnimationName(), "Carried");
    EXPECT_FLOAT_EQ(pCow->GetPathDistance(), pCreep->GetPathDistance());
    EXPECT_EQ(pCow->GetPosition(), pCreep->GetPosition());
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCreepCarryCowState>(*pCreep); }, 60));
}

class CreepBadInputTest : public CreepFixture
{
};

// Aliens are generated where an obstacle or a grave stands, which its file
// decides: one off every path is told and left out, the game goes on.
TEST_F(CreepBadInputTest, AnAlienGeneratedOffEveryPathIsLeftOutWithAReport)
{
    MakeField();
    TestSupport::CFatalThrows Fatal;
    // A rock whose file names an alien as the actor it leaves behind,
    // destroyed where no path passes.
    auto Rock = MakeTemplate<TD::CObstacleTemplate>("Data/AlienRock.ahstemplate", "Obstacle");
    Rock->SetGeneratedActorTemplate(m_CreepTemplate);
    auto* pRock = Place<TD::CObstacle>(Rock, TileCenter(0, 0));
    ASSERT_NE(pRock, nullptr);
    TestSupport::CAssertionRecorder Reports;
    pRock->SetLevel(1);
    Run(40);
    EXPECT_TRUE(Reports.Contains("Cannot Generate an alien outside a spline: Data/Grunt.ahstemplate"));
    std::vector<TD::CCreep*> Creeps;
    m_pMap->GetCreeps(&Creeps);
    EXPECT_TRUE(Creeps.empty());

    std::unique_ptr<TD::CCreep> pCreepOwned = m_Manager.CreateActor<TD::CCreep>(m_CreepTemplate);
    TD::CCreep* pCreep = pCreepOwned.get();
    ASSERT_NE(pCreep, nullptr);
    pCreep->Activate();
    pCreep->SetMap(m_pMap.get());
    m_pMap->AddChildActor(std::move(pCreepOwned));
    // On the waypoint path it takes that path at the point's distance.
    pCreep->SetPosition(CFloat2(100.0f, 3.5f * ActorTest::TileSize));
    pCreep->Generate();
    EXPECT_TRUE(pCreep->IsOnWaypoints());
    EXPECT_FLOAT_EQ(pCreep->GetRemainingDistance(), 100.0f);
    // A wave that is none is the program's fault too.
    try
    {
        pCreep->SetWave(nullptr);
        ADD_FAILURE() << "no fatal error";
    }
    catch (const TestSupport::CFatalThrown& Thrown)
    {
        EXPECT_NE(Thrown.m_strReport.find("_pWave failed"), std::string::npos) << Thrown.m_strReport;
    }
}

// What a creep carries flies along with it as an actor; an objective that
// is none is the program's fault.
TEST_F(CreepBadInputTest, ARocketJumpCarryingAnObjectiveThatIsNoActorIsAFatalBadCast)
{
    class CNoActor : public TD::ICreepObjective
    {
    public:
        uint32_t GetPriority() const override { return 1; }
        void Release() override {}
        bool IsReleased() const override { return false; }
        void Grab(TD::CCreep* /*_pCreep*/) override {}
        void Grab(TD::CCreep* /*_pCreep*/, uint32_t /*_uIndex*/) override {}
        void Drop() override {}
        void TeleportIn() override {}
        void TeleportOut() override {}
        void MoveAlongPath(float /*_fDistance*/) override {}
        void SetPathPosition(float /*_fDistance*/) override {}
        TD::CTDActor* GetObjectiveActor() override { return nullptr; }
    };
    MakeField();
    TD::CCreep* pCreep = SpawnCreep();
    CNoActor Objective;
    pCreep->HoldObjective(&Objective);
    {
        TestSupport::CFatalThrows Fatal;
        try
        {
            pCreep->ChangeState<TD::CCreepRocketJumpState>(TD::CCreepRocketJumpStateParams(pCreep, TileCenter(3, 2)));
            ADD_FAILURE() << "no fatal error";
        }
        catch (const TestSupport::CFatalThrown& Thrown)
        {
            EXPECT_NE(Thrown.m_strReport.find("Bad cast, object type is not this one"), std::string::npos);
        }
    }
    pCreep->ForgetObjective(&Objective);
}

TEST_F(CreepBadInputTest, NoPathNoDummyAndALandingOffThePathsKeepTheCreepWhereItWas)
{
    MakeField({{TD::STileCoord{0, 0}, &TD::CTileFlag::RJEndDummy()}});
    TD::CCreep* pCreep = SpawnCreep();
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCreepGoToCowState>(*pCreep); }));
    Run(20);
    const CFloat2 Where = pCreep->GetPosition();
    const float fDistance = pCreep->GetPathDistance();

    pCreep->ForcePosition(nullptr, 10.0f);
    EXPECT_TRUE(m_Reports.Contains("Cannot Force a position for an alien outside a spline"));
    EXPECT_EQ(pCreep->GetPosition(), Where);
    EXPECT_FLOAT_EQ(pCreep->GetPathDistance(), fDistance);

    // The landing point at (0, 0) lies on no path: back where it jumped from.
    m_Reports.Clear();
    ASSERT_TRUE(pCreep->StartRocketJump());
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCreepEndRocketJumpState>(*pCreep); }, 200));
    EXPECT_TRUE(m_Reports.Contains("Cannot Force a position for an alien outside a spline"));
    EXPECT_EQ(pCreep->GetPosition(), Where);
    EXPECT_FALSE(pCreep->IsOnWaypoints());

    // A map without a landing point.
    MakeField();
    pCreep = SpawnCreep();
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCreepGoToCowState>(*pCreep); }));
    EXPECT_FALSE(pCreep->StartRocketJump());
    EXPECT_TRUE(m_Reports.Contains("No rocket jump dummy to jump to has been found on map"));
    EXPECT_TRUE(IsIn<TD::CCreepGoToCowState>(*pCreep));
}
TEST_F(CreepBadInputTest, APathLeavingTheMapIsWalkedToItsEndWithTilesTakenAtTheEdge)
{
    struct SCase
    {
        const char* m_szName;
        CFloat2 m_Exit;
    };
    const SCase Cases[] = {
        {"left", CFloat2(-500.0f, 3.5f * ActorTest::TileSize)},
        {"below", CFloat2(GrabPoint().x, 5000.0f)},
        {"far up and left", CFloat2(-1.0e6f, -1.0e6f)},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        MakeField({{TD::STileCoord{0, 3}, &TD::CTileFlag::PortalDummy()}}, Case.m_Exit);
        SpawnPortal(3, 0);
        TD::CCreep* pCreep = SpawnCreep();
        pCreep->ChangeState<TD::CCreepGoToCowState>(TD::CCreepStateParams(pCreep));
        pCreep->SwitchToWaypoints();
        // Walked in large steps to the end, searching and testing portals.
        for (int i = 0; i < 40 && !pCreep->HasReachedExit(); ++i)
        {
            pCreep->Advance(pCreep->GetPathLength() / 30.0f);
            EXPECT_EQ(pCreep->FindObjective(), nullptr);
            EXPECT_FALSE(pCreep->CanTeleport());
        }
        EXPECT_TRUE(pCreep->HasReachedExit());
        EXPECT_EQ(pCreep->GetPosition(), Case.m_Exit);
        Run(1);
        EXPECT_TRUE(IsIn<TD::CCreepEscapeState>(*pCreep));
        m_pMap.reset();
    }
}
} // namespace
