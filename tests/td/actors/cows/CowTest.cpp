/*
 * Runs cows through their whole cycle on a small field: idle on a pasture, grabbed, carried,
 * dropped, walking back along the waypoint path to the dead end, then on to a free pasture. The
 * tests put a cow or its carrier at a known path distance, step the game frame by frame with Run
 * or RunUntil, and read back state, distance, pasture and flags. Distances count from the grab
 * point, so a returning cow's distance falls towards 0. Running, portals, flight and very long
 * animations are tested as detours from that walk back. Cows belong to the map, so a pointer from
 * one field must not be used once the field is replaced.
 */
#include "td/actors/cows/Cow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/EventSubscriber.h"
#include "engine/animation/AnimationTrack.h"
#include "engine/animation/Skin.h"
#include "engine/resources/ResourceManager.h"
#include "game/modifiers/ModifierData.h"
#include "tests/support/TestSupport.h"
#include "td/actors/cows/CowStates.h"
#include "td/actors/creeps/CreepStates.h"
#include "tests/td/actors/creeps/CreepFixture.h"

using CreepTest::CreepFixture;
using CreepTest::Step;

namespace
{
// Counts the teleport events of the cow it is registered to. The tests keep it on their stack
// while the cow lives on in the field, so they unregister it before they end.
class CTeleportCounter : public Base::CEventSubscriber<void(TD::CCow*)>
{
public:
    void Call(TD::CCow* /*_pCow*/) override { ++m_iCount; }
    int m_iCount = 0;
};

// The plain field is built in the constructor, so a test can spawn cows at once. Tests that need
// other tiles, or a fresh field for each case, call MakeField again.
class CowTest : public CreepFixture
{
protected:
    CowTest() { MakeField(); }

    // Gives -1 when the cow has no skin or its skin has no track. No real time is negative, so a
    // missing animation fails both the range check and the check against 0 instead of passing
    // unseen.
    float AnimationTime(const TD::CCow& _Cow) const
    {
        const Engine::CAnimationTrack* pTrack =
            _Cow.GetSkin() != nullptr ? _Cow.GetSkin()->GetAnimationTrack() : nullptr;
        return pTrack != nullptr ? pTrack->GetTime() : -1.0f;
    }
};

// A cow has a speed and no life: a modifier taking life (the cow bell's
// file of the wrong kind) is refused, and the game goes on.
TEST_F(CowTest, AModifierOfAValueTheCowHasNotIsRefusedNotFatal)
{
    const TestSupport::CFatalThrows Throws;
    // The modifier is filled in by code under a file's name. SetLoaded comes after the values, and
    // the same name serves later to ask whether the cow has the modifier.
    auto Data = Engine::GetResourceManager().GetNamedResource<Game::CModifierData>(
        Base::CFileName("Data/Modifiers/TestBellLife.ahsmodifier").GetFullFileName());
    Data->SetModifierType("LifeDot");
    Data->SetDuration(1.0f);
    Data->SetModifier(1.0f);
    Data->SetLoaded();
    TD::CCow* pCow = SpawnCow(0, 5);
    // Tried twice, so that a first refusal which left something behind would show in the second.
    for (int i = 0; i < 2; ++i)
        EXPECT_NO_THROW(pCow->AddModifier(std::make_unique<Game::CLifeDot>(Data)));
    EXPECT_FALSE(pCow->HasModifier(Data->GetName()));
    // Two frames of updates follow, as a modifier wrongly kept could do its harm when it is
    // updated and not when it is added.
    EXPECT_NO_THROW(Run(2));
}

// The first idle may start anywhere above 0 and up to 2 s; a later one must start at exactly 0.
// The difference keeps cows placed together from moving in step.
TEST_F(CowTest, OnlyTheFirstIdleStartsAtARandomPointOfItsAnimation)
{
    TD::CCow* pCow = SpawnCow(0, 5);
    EXPECT_TRUE(IsIn<TD::CCowIdleState>(*pCow));
    const float fFirst = AnimationTime(*pCow);
    EXPECT_GT(fFirst, 0.0f);
    EXPECT_LE(fFirst, 2.0f);
    // Dropped beside its pasture, it comes back to Idle from the start.
    pCow->Grab(nullptr);
    // There is no carrier here, and no frame runs between grab and drop, so the cow is still at
    // its pasture when it is let go.
    pCow->Drop();
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCowIdleState>(*pCow); }, 100));
    EXPECT_FLOAT_EQ(AnimationTime(*pCow), 0.0f);
}

TEST_F(CowTest, ADroppedCowWalksBackToTheDeadEndThenStraightToAFreePastureAndIdles)
{
    TD::CCow* pCow = SpawnCow(0, 5);
    // Two tiles along the waypoints from the grab point; the cow's own distance must agree with
    // the place its carrier was taken to.
    TD::CCreep* pCreep = CarryCowTo(pCow, 2.0f * ActorTest::TileSize);
    EXPECT_NEAR(pCow->GetPathDistance(), 2.0f * ActorTest::TileSize, 1e-3f);
    Run(1);
    // Damage equal to the creep's whole life kills it, so this drop comes from the carrier's death
    // and not from a call to DropObjective.
    pCreep->Damage(CreepTest::CreepLife);
    Run(1);
    EXPECT_TRUE(IsIn<TD::CCowDroppedState>(*pCow));
    // A cow can be taken again as soon as it is dropped, before it starts to walk.
    EXPECT_TRUE(pCow->IsAvailable());
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCowComeBackState>(*pCow); }, 60));
    const float fLast = pCow->GetPathDistance();
    Run(10);
    // Ten frames at the cow's base speed must shorten the distance by speed times time, which
    // shows both the pace and the direction of the walk.
    EXPECT_NEAR(fLast - pCow->GetPathDistance(), 10.0f * Step * CreepTest::CowSpeed, 1e-2f);
    ASSERT_TRUE(RunUntil([&] { return pCow->IsInDeadEnd(); }, 1000));
    // Compared exactly: the cow must stop on the grab point itself, not a part of a frame's step
    // before or beyond it.
    EXPECT_EQ(pCow->GetPosition(), GrabPoint());
    // It stopped at the dead end and takes the first free pasture that is
    // no grab point.
    Run(1);
    TD::CPasture* pPasture = m_pMap->GetPasture(0, 5);
    EXPECT_EQ(pCow->GetPasture(), pPasture);
    // The link is kept on both sides: the cow knows its pasture and the pasture its occupant.
    // Checking one alone would miss a pasture that still looks free to other cows.
    EXPECT_EQ(pPasture->m_pOccupant, pCow);
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCowIdleState>(*pCow); }, 1000));
    EXPECT_EQ(pCow->GetPosition(), pPasture->m_Position);
    // The last stretch to the pasture is off the waypoint path, so the path distance stays at 0.
    EXPECT_FLOAT_EQ(pCow->GetPathDistance(), 0.0f);
}

TEST_F(CowTest, AtTheDeadEndWithEveryPastureTakenItIdlesAndTriesAgainEachFrame)
{
    std::vector<TD::CCow*> Others;
    // The index counts tiles row by row, 8 to a row: 21 gives row 21 / 8 = 2 and column 21 % 8 =
    // 5. Others keeps the order of the map's pastures, which the test relies on below.
    for (const TD::CPasture& Pasture : m_pMap->GetPastures())
        Others.push_back(SpawnCow(static_cast<uint8_t>(Pasture.m_uIndex / 8), static_cast<uint8_t>(Pasture.m_uIndex % 8)));
    TD::CCow* pCow = SpawnCowAt(GrabPoint());
    // Path position 0 is the dead end, so the cow looks for a pasture without having to walk there
    // first.
    pCow->SetPathPosition(0.0f);
    Run(5);
    EXPECT_TRUE(IsIn<TD::CCowIdleState>(*pCow));
    EXPECT_EQ(pCow->GetPasture(), nullptr);

    // The pasture below is freed: the cow takes it and walks there.
    TD::CCreep* pCreep = SpawnCreep();
    // Making a settled cow the creep's objective is what frees its pasture; the creep need not
    // have reached it. Others[1] stands on the second pasture, the one at (2, 5).
    pCreep->SetObjective(Others[1]);
    Run(1);
    EXPECT_TRUE(IsIn<TD::CCowComeBackState>(*pCow));
    EXPECT_EQ(pCow->GetPasture(), m_pMap->GetPasture(2, 5));
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCowIdleState>(*pCow); }, 1000));
    EXPECT_EQ(pCow->GetPosition(), TileCenter(2, 5));
}

// Cows with no pasture left try again each frame: a field of many taken
// pastures and many such cows costs each frame in step with their number,
// not with cows times pastures.
TEST_F(CowTest, CowsWithoutAPastureAskAtACostInStepWithTheField)
{
    // STileCoord takes the column first, then the row. Rows 0 and 3 are flagged over all 8
    // columns, 16 tiles in all.
    std::vector<std::pair<TD::STileCoord, const TD::CTileFlag*>> Flags;
    for (uint8_t uColumn = 0; uColumn < 8; ++uColumn)
        for (const uint8_t uRow : {0, 3})
            Flags.push_back({TD::STileCoord{uColumn, uRow}, &TD::CTileFlag::Pasture()});
    MakeField(Flags);
    const size_t uPastures = m_pMap->GetPastures().size();
    std::vector<TD::CCow*> Settled;
    for (const TD::CPasture& Pasture : m_pMap->GetPastures())
        Settled.push_back(
            SpawnCow(static_cast<uint8_t>(Pasture.m_uIndex / 8), static_cast<uint8_t>(Pasture.m_uIndex % 8)));
    constexpr size_t kHomeless = 40;
    std::vector<TD::CCow*> Homeless;
    for (size_t i = 0; i < kHomeless; ++i)
    {
        Homeless.push_back(SpawnCowAt(GrabPoint()));
        Homeless.back()->SetPathPosition(0.0f);
    }
    // The cows settle into their idle search before the count starts, so the cost of spawning and
    // of the first frames is left out.
    Run(2);
    constexpr unsigned kFrames = 10;
    // The map's counter keeps running, so the cost of the ten frames is the difference of two
    // readings.
    const uint64_t uBefore = m_pMap->GetPasturesLookedAt();
    Run(kFrames);
    // The bound grows with the sum of pastures and cows, not their product. With 16 pastures it
    // allows 4 * (16 + 40) * 10 = 2240 looks, while 40 cows looking at 16 pastures each for ten
    // frames would take 6400.
    EXPECT_LE(m_pMap->GetPasturesLookedAt() - uBefore, uint64_t(4) * (uPastures + kHomeless) * kFrames);

    // A pasture freed is taken at once by one of them.
    TD::CCreep* pCreep = SpawnCreep();
    pCreep->SetObjective(Settled[1]);
    Run(1);
    // Exactly one: with none the free pasture went unnoticed, with more several cows took the same
    // place in one frame.
    EXPECT_EQ(std::count_if(Homeless.begin(), Homeless.end(),
                            [](const TD::CCow* _pCow) { return _pCow->GetPasture() != nullptr; }),
              1);
}

// The factors stand close around the limit: 1.0 must still walk, 1.01 must already run. The slowed
// cow at 0.5 shows that a changed speed alone is no reason to run.
TEST_F(CowTest, AReturningCowRunsOnlyWhenStrictlyFasterThanItsBaseSpeed)
{
    auto Data = MakeSpeedData("Data/CowSpeed.ahsmodifier");
    struct SCase
    {
        float m_fFactor;
        bool m_bRuns;
    };
    for (const SCase& Case : {SCase{1.0f, false}, SCase{0.5f, false}, SCase{1.01f, true}, SCase{2.0f, true}})
    {
        SCOPED_TRACE(Case.m_fFactor);
        MakeField();
        TD::CCow* pCow = SpawnCow(0, 5);
        TD::CCreep* pCreep = CarryCowTo(pCow, 3.0f * ActorTest::TileSize);
        pCreep->DropObjective();
        ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCowComeBackState>(*pCow); }, 60));
        // The setter is given a speed, not a factor, so the case's factor is multiplied by the
        // base speed here.
        pCow->AddModifier(std::make_unique<CreepTest::CSpeedSetter>(Data, CreepTest::CowSpeed * Case.m_fFactor));
        // Modifiers act after the states: the new speed counts from the
        // next frame.
        Run(1);
        // Read after the frame in which the modifier took effect, so the next frame's step is
        // wholly at the new speed.
        const float fStart = pCow->GetPathDistance();
        Run(1);
        EXPECT_EQ(IsIn<TD::CCowStartRunState>(*pCow), Case.m_bRuns);
        if (!Case.m_bRuns)
        {
            // A cow that does not run must still walk at the changed speed, half the usual step
            // for 0.5.
            EXPECT_NEAR(fStart - pCow->GetPathDistance(), CreepTest::CowSpeed * Case.m_fFactor * Step, 1e-3f);
            m_pMap.reset();
            continue;
        }
        ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCowRunState>(*pCow); }, 60));
        // One more frame shows that the run lasts while the speed stays raised.
        Run(1);
        EXPECT_TRUE(IsIn<TD::CCowRunState>(*pCow));
        // The raise ends: back to the walk.
        pCow->RemoveModifier("Data/CowSpeed.ahsmodifier");
        Run(2);
        EXPECT_TRUE(IsIn<TD::CCowComeBackState>(*pCow));
        m_pMap.reset();
    }
}

// Each flag is cleared before the next is set, so a refusal can have just one cause.
TEST_F(CowTest, GrabbedCarriedFlyingTeleportingOrReleasedCowsAreNotAvailable)
{
    TD::CCow* pCow = SpawnCow(0, 5);
    EXPECT_TRUE(pCow->IsAvailable());
    pCow->SetFlying(true);
    EXPECT_FALSE(pCow->IsAvailable());
    pCow->SetFlying(false);
    pCow->SetTeleporting(true);
    EXPECT_FALSE(pCow->IsAvailable());
    pCow->SetTeleporting(false);
    pCow->Grab(nullptr);
    // Release is not Drop: the cow is no longer carried, yet it stays out of reach, as it is on
    // its way off the field.
    pCow->Release();
    EXPECT_FALSE(pCow->IsCarried());
    EXPECT_FALSE(pCow->IsAvailable());
}

TEST_F(CowTest, AGroupMemberPlaysNumberedAnimationsUntilItIsDropped)
{
    TD::CCow* pCow = SpawnCow(0, 5);
    TD::CCreep* pCreep = SpawnCreep();
    // The place in the group counts from 0 and the animation names from 1, so place 2 plays
    // "Pos3". The number is kept through Dropped, and ComeBack is played without one.
    pCow->Grab(pCreep, 2);
    EXPECT_EQ(pCow->GetAnimationName(), "GrabbedPos3");
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCowCarriedState>(*pCow); }, 60));
    EXPECT_EQ(pCow->GetAnimationName(), "CarriedPos3");
    pCow->Drop();
    EXPECT_EQ(pCow->GetAnimationName(), "DroppedPos3");
    ASSERT_TRUE(RunUntil([&] { return !IsIn<TD::CCowDroppedState>(*pCow); }, 60));
    EXPECT_EQ(pCow->GetAnimationName(), "ComeBack");
}

// No field is built in the constructor, since the portal tiles must be known when the field is
// made.
class CowPortalTest : public CreepFixture
{
protected:
    // Portals on the waypoint path at (3, 3) and (3, 1).
    void MakePortals(const std::vector<TD::STileCoord>& _Tiles)
    {
        std::vector<std::pair<TD::STileCoord, const TD::CTileFlag*>> Flags;
        for (const TD::STileCoord& Tile : _Tiles)
            Flags.emplace_back(Tile, &TD::CTileFlag::PortalDummy());
        MakeField(Flags);
        // The tiles are flagged before the portals are spawned on them. SpawnPortal takes the row
        // first, while STileCoord is written column first: {1, 3} is the tile (3, 1).
        for (const TD::STileCoord& Tile : _Tiles)
            SpawnPortal(Tile.m_uRow, Tile.m_uColumn);
    }
};

TEST_F(CowPortalTest, ACarriedCowTeleportsWithItsCreepAndHearsItTwice)
{
    MakePortals({{3, 3}, {1, 3}});
    TD::CCow* pCow = SpawnCow(0, 5);
    CTeleportCounter Teleported;
    pCow->RegisterToEventTeleported(&Teleported);
    TD::CCreep* pCreep = SpawnCreep();
    // Ends 8 pixels beyond the centre of the far portal, so the creep has come out and walked on.
    ASSERT_TRUE(RunUntil([&] { return pCreep->IsOnWaypoints() && pCreep->GetPosition().x < TileCenter(3, 1).x - 8.0f; }));
    EXPECT_EQ(pCreep->GetCarriedObjective(), pCow);
    // Two events for one passage of a carried cow; a cow walking by itself hears one, as the next
    // test shows.
    EXPECT_EQ(Teleported.m_iCount, 2);
    EXPECT_NEAR(pCow->GetPathDistance(), pCreep->GetPathDistance(), 1e-3f);
    EXPECT_FALSE(pCow->IsTeleporting());
    pCow->UnregisterFromEventTeleported(&Teleported);
}

TEST_F(CowPortalTest, AReturningCowTeleportsOnceAndNotAgainWithinASecond)
{
    MakePortals({{3, 3}, {1, 3}});
    TD::CCow* pCow = SpawnCow(0, 5);
    CTeleportCounter Teleported;
    pCow->RegisterToEventTeleported(&Teleported);
    // Dropped past the far portal: it walks back into it.
    TD::CCreep* pCreep = CarryCowTo(pCow, 6.0f * ActorTest::TileSize);
    // With its states popped, the creep has none left that could send it after the cow again.
    pCreep->PopAllStates();
    pCreep->DropObjective();
    int iTeleportIns = 0;
    bool bWasIn = false;
    ASSERT_TRUE(RunUntil([&] {
        const bool bIn = IsIn<TD::CCowTeleportInState>(*pCow);
        // Counts entries into the state, not frames spent in it: a frame counts only when the one
        // before was not in TeleportIn.
        if (bIn && !bWasIn)
            ++iTeleportIns;
        bWasIn = bIn;
        return pCow->GetPosition().x > TileCenter(3, 3).x + 8.0f;
    }));
    EXPECT_EQ(iTeleportIns, 1);
    EXPECT_EQ(Teleported.m_iCount, 1);
    // The cow has left the portal behind less than a second after its teleport, so it was still
    // inside the time in which it must not go in again.
    EXPECT_LT(pCow->GetTeleportTime(), 1.0f);
    pCow->UnregisterFromEventTeleported(&Teleported);
}

// Dropped between two open portals (its carrier walked past the first while
// it was shut): the portal it walks back into would send it past where it
// was dropped, away from the pastures, and back again while they stay open.
TEST_F(CowPortalTest, AReturningCowTakesNoPortalThatLeadsAwayFromThePastures)
{
    MakePortals({{3, 3}, {1, 3}});
    TD::CCow* pCow = SpawnCow(0, 5);
    const float fDropped = 5.0f * ActorTest::TileSize;
    TD::CCreep* pCreep = CarryCowTo(pCow, fDropped);
    // Along the waypoints the portals lie at 4 and 6 tiles, the drop at 5. Walking back, the cow
    // meets the one at 4, which would put it out at 6, farther from the dead end than where it was
    // dropped.
    pCreep->PopAllStates();
    pCreep->DropObjective();
    float fFarthest = pCow->GetPathDistance();
    EXPECT_TRUE(RunUntil([&] {
        // The largest distance is kept over the whole walk, since a jump away and back would not
        // show in where the cow ends.
        fFarthest = std::max(fFarthest, pCow->GetPathDistance());
        return pCow->IsInDeadEnd();
    }));
    EXPECT_LE(fFarthest, fDropped + 1e-3f);
}

TEST_F(CowPortalTest, TheCowStaysWhenTheOtherPortalIsNotOnTheWaypointPath)
{
    struct SCase
    {
        const char* m_szName;
        TD::STileCoord m_Other;
    };
    // (column, row): a portal on the entrance path, one on no path.
    for (const SCase& Case : {SCase{"entrance path", {2, 1}}, SCase{"no path", {0, 0}}})
    {
        SCOPED_TRACE(Case.m_szName);
        MakePortals({{1, 3}, Case.m_Other});
        TD::CCow* pCow = SpawnCow(0, 5);
        TD::CCreep* pCreep = CarryCowTo(pCow, 6.0f * ActorTest::TileSize);
        pCreep->PopAllStates();
        pCreep->DropObjective();
        // The cow still goes through both teleport states; with no exit on its path it comes out
        // where it went in, at (3, 1), and walks on.
        ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCowTeleportOutState>(*pCow); }));
        EXPECT_EQ(pCow->GetPosition(), TileCenter(3, 1));
        ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCowComeBackState>(*pCow); }, 60));
        EXPECT_FALSE(pCow->IsTeleporting());
        m_pMap.reset();
    }
}

// No portals are spawned here, only their tiles flagged: the choice of exit is called directly,
// from the flagged tile (3, 4), which leaves two others to choose from.
TEST_F(CowPortalTest, PastTwoPortalsACreepLeavesByTheLastOtherAndACowByTheFirst)
{
    // (column, row): on the waypoint path, (2, 5) comes first row by row and
    // (3, 1) last; column by column it would be the other way round.
    MakeField({{{5, 2}, &TD::CTileFlag::PortalDummy()},
               {{1, 3}, &TD::CTileFlag::PortalDummy()},
               {{4, 3}, &TD::CTileFlag::PortalDummy()}});
    const CFloat2 Start = TileCenter(3, 4);
    // Along the waypoints: two tiles down from the grab point, then left.
    const float fStart = 3.0f * ActorTest::TileSize;

    TD::CCreep* pCreep = SpawnCreep();
    pCreep->ForcePosition(&m_pMap->GetWaypoints(), fStart);
    ASSERT_EQ(pCreep->GetPosition(), Start);
    TD::MoveToOtherPortals(pCreep, false);
    EXPECT_EQ(pCreep->GetPosition(), TileCenter(3, 1));

    TD::CCow* pCow = SpawnCowAt(Start);
    pCow->SetPathPosition(fStart);
    // The cow is moved on entering the state, so its new place can be checked without running a
    // frame. The tile (2, 5) is one tile down from the grab point, hence the distance of 1.
    pCow->ChangeState<TD::CCowTeleportOutState>(TD::CCowStateParams(pCow));
    EXPECT_FLOAT_EQ(pCow->GetPathDistance(), 1.0f * ActorTest::TileSize);
    EXPECT_EQ(pCow->GetPosition(), TileCenter(2, 5));
}

TEST_F(CowPortalTest, ADropDuringTheTeleportEndsItSoTheCowWalksOn)
{
    MakePortals({{3, 3}, {1, 3}});
    TD::CCow* pCow = SpawnCow(0, 5);
    TD::CCreep* pCreep = CarryCowTo(pCow, 10.0f);
    // TeleportIn is called on the cow itself while it is carried, so no portal is needed, and the
    // carried form of the animation is expected.
    pCow->TeleportIn();
    EXPECT_TRUE(pCow->IsTeleporting());
    EXPECT_EQ(pCow->GetAnimationName(), "CarriedTeleportIn");
    pCreep->DropObjective();
    // If the drop left the cow teleporting, it would stay unavailable and could not walk the last
    // 10 pixels to the dead end.
    EXPECT_FALSE(pCow->IsTeleporting());
    EXPECT_TRUE(pCow->IsAvailable());
    ASSERT_TRUE(RunUntil([&] { return pCow->IsInDeadEnd(); }, 200));
}
} // namespace

namespace
{
// The lift's parameters without the game's tables.
class CLiftedCow : public TD::CCow
{
public:
    using TD::CCow::CCow;
    float GetFlightDuration() const override { return 1.0f; }
    float GetFlightSpeed() const override { return 100.0f; }
};

// Spawns its own kind of cow, because the flight values come from virtual methods that a plain
// CCow would answer differently.
class CowFlightTest : public CreepFixture
{
protected:
    CowFlightTest() { MakeField(); }

    CLiftedCow* SpawnLiftedCow()
    {
        // The map owns the cow from AddChildActor on; the pointer returned is borrowed and ends
        // with the map. Map and position are set before Start, the pasture after it.
        auto* pCow = new CLiftedCow(m_CowTemplate);
        pCow->Activate();
        pCow->SetMap(m_pMap.get());
        pCow->SetPosition(TileCenter(0, 5));
        pCow->Start();
        pCow->SetPasture(m_pMap->GetPasture(0, 5));
        m_pMap->AddChildActor(std::unique_ptr<TD::CCow>(pCow));
        return pCow;
    }
};

TEST_F(CowFlightTest, ALiftedCowTakesOffFliesBackAndLandsAfterItsTimeOrAtTheDeadEnd)
{
    struct SCase
    {
        const char* m_szName;
        float m_fDroppedAt;
        float m_fLandsAt;
    };
    // 1 s at 100 px/s from 3 tiles flies 100 px; from 1 tile it meets the
    // dead end first.
    const SCase Cases[] = {
        {"time runs out", 3.0f * ActorTest::TileSize, 3.0f * ActorTest::TileSize - 100.0f},
        {"dead end first", ActorTest::TileSize, 0.0f},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        MakeField();
        CLiftedCow* pCow = SpawnLiftedCow();
        TD::CCreep* pCreep = CarryCowTo(pCow, Case.m_fDroppedAt);
        pCreep->PopAllStates();
        pCreep->DropObjective();
        ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCowComeBackState>(*pCow); }, 60));
        // The flag alone is set while the cow walks back; its own state must see it and take off
        // in the next frame.
        pCow->SetFlying(true);
        EXPECT_FALSE(pCow->IsAvailable());
        Run(1);
        EXPECT_TRUE(IsIn<TD::CCowTakeOffState>(*pCow));
        ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCowFlyState>(*pCow); }, 60));
        ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCowLandState>(*pCow); }, 200));
        // The 2 pixels leave room for a flight that ends on a frame and not at exactly 1 s.
        EXPECT_NEAR(pCow->GetPathDistance(), Case.m_fLandsAt, 2.0f);
        // The cow counts as flying until it has finished landing, so it cannot be taken while
        // still coming down.
        EXPECT_TRUE(pCow->IsFlying());
        ASSERT_TRUE(RunUntil([&] { return !IsIn<TD::CCowLandState>(*pCow); }, 60));
        EXPECT_FALSE(pCow->IsFlying());
        m_pMap.reset();
    }
}
} // namespace

namespace
{
// An animation file may say it lasts for ages: a cow waits no longer than
// its longest wait in a state that ends with its animation, so none is left
// teleporting or flying for good (out of the aliens' reach and never moving
// again), nor carried off and never leaving the field.
TEST_F(CowTest, AnAgesLongAnimationIsWaitedForNoLongerThanTheLongestWait)
{
    // A cow of the usual animations but the one named, which lasts for ages.
    const auto PlaceAgesLong = [&](const std::string& _strAnimation) {
        // A template of its own for each animation name, so the long animation does not reach the
        // fixture's shared cow template.
        auto Template = MakeTemplate<TD::CCowTemplate>("Data/AgesLong" + _strAnimation + ".ahstemplate", "Cow");
        Template->SetSpeed(CreepTest::CowSpeed);
        Template->SetSkin(m_CowTemplate->GetSkin());
        for (const char* szName : TD::CowAnimation::AllNames)
            Template->AddAnimation(szName, m_CowTemplate->GetAnimation(szName));
        // Added after the usual ones, so that it takes the place of the one with the same name.
        // 3e38 s is near the largest float but still finite.
        Template->AddAnimation(_strAnimation.c_str(),
                               MakeAnimation(("Data/AgesLong/" + _strAnimation + ".ahsanim").c_str(), 3e38f));
        return Place<TD::CCow>(Template, TileCenter(3, 3));
    };
    struct SCase
    {
        const char* m_szAnimation;
        // One function brings the cow into the wait, the other tells whether it still waits. For
        // flight and teleport that is the flag and not the state, as the flag is what keeps the
        // cow out of reach.
        std::function<void(TD::CCow&)> m_Enter;
        std::function<bool(const TD::CCow&)> m_IsWaiting;
    };
    const SCase Cases[] = {
        {"Grabbed", [](TD::CCow& _Cow) { _Cow.Grab(nullptr); }, IsIn<TD::CCowGrabbedState>},
        {"Dropped",
         [](TD::CCow& _Cow) {
             _Cow.Grab(nullptr);
             _Cow.Drop();
         },
         IsIn<TD::CCowDroppedState>},
        {"StartRun", [](TD::CCow& _Cow) { _Cow.ChangeState<TD::CCowStartRunState>(TD::CCowStateParams(&_Cow)); },
         IsIn<TD::CCowStartRunState>},
        {"TakeOff", [](TD::CCow& _Cow) { _Cow.ChangeState<TD::CCowTakeOffState>(TD::CCowStateParams(&_Cow)); },
         [](const TD::CCow& _Cow) { return _Cow.IsFlying(); }},
        {"Land",
         [](TD::CCow& _Cow) {
             // This cow did not take off, so the flag is set by hand; landing must then clear it.
             _Cow.SetFlying(true);
             _Cow.ChangeState<TD::CCowLandState>(TD::CCowStateParams(&_Cow));
         },
         [](const TD::CCow& _Cow) { return _Cow.IsFlying(); }},
        {"TeleportIn", [](TD::CCow& _Cow) { _Cow.PushState<TD::CCowTeleportInState>(TD::CCowStateParams(&_Cow)); },
         [](const TD::CCow& _Cow) { return _Cow.IsTeleporting(); }},
        {"TeleportOut",
         [](TD::CCow& _Cow) {
             // TeleportIn is pushed over the cow's current state and then exchanged for
             // TeleportOut, the order of a real passage, so the state below is still there to
             // return to.
             _Cow.PushState<TD::CCowTeleportInState>(TD::CCowStateParams(&_Cow));
             _Cow.ChangeState<TD::CCowTeleportOutState>(TD::CCowStateParams(&_Cow));
         },
         [](const TD::CCow& _Cow) { return _Cow.IsTeleporting(); }},
    };
    // The longest wait in frames, with one second to spare for the steps around it.
    const unsigned uLongestWait = static_cast<unsigned>((TD::CCow::LongestTimedWait + 1.0f) / Step);
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szAnimation);
        TD::CCow* pCow = PlaceAgesLong(Case.m_szAnimation);
        ASSERT_NE(pCow, nullptr);
        Case.m_Enter(*pCow);
        // Without this check a cow that never began to wait would pass the next line at once.
        ASSERT_TRUE(Case.m_IsWaiting(*pCow));
        EXPECT_TRUE(RunUntil([&] { return !Case.m_IsWaiting(*pCow); }, uLongestWait));
        MakeField();
    }

    // Carried off, it leaves the field whatever its abduction lasts.
    TD::CCow* pCow = PlaceAgesLong("Abduction");
    ASSERT_NE(pCow, nullptr);
    // The cow is destroyed while the test runs, so its end is read from a handle; the plain
    // pointer must not be used after that.
    const Base::CHandle<Base::CActor> Cow(static_cast<Base::CActor*>(pCow));
    pCow->Grab(nullptr);
    pCow->Release();
    EXPECT_TRUE(RunUntil([&] { return !Cow.IsAlive(); }, uLongestWait));
}
} // namespace
