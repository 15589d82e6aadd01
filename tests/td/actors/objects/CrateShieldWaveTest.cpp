/*
 * Plays crates, shields and shock waves on small maps and checks their states, their place in the
 * draw list and what they do to creeps and obstacles. Each fixture builds its map and templates
 * first, then places actors whose raw pointers the tests keep while the map owns them. Requests
 * such as a grab, a hit or a zap are made between steps, and the state change they cause is looked
 * for after the next step. Animation lengths set how long most states last, so the expected step
 * counts follow from them.
 */
#include "td/actors/objects/Crate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/modifiers/ModifierData.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/objects/CrateStates.h"
#include "td/actors/objects/Obstacle.h"
#include "td/actors/objects/Shield.h"
#include "td/actors/objects/ShieldModifier.h"
#include "td/actors/objects/ShieldStates.h"
#include "td/actors/objects/ShockWave.h"
#include "td/actors/TimedWait.h"
#include "td/data/map/TileFlag.h"
#include "tests/td/actors/objects/ObjectFixture.h"

using Engine::CTypedResourceHandle;

namespace
{
// A quarter is exact in binary, so sums of frames can be compared with == against lengths such as
// 0.5 and 1.0.
constexpr float Frame = 0.25f;

// Keeps every release in order, so a test can tell a crate released twice from one released once.
class CCountingDispenser : public TD::ICrateDispenser
{
public:
    void ReleaseCrate(TD::CCrate* _pCrate) override { m_Released.push_back(_pCrate); }
    std::vector<TD::CCrate*> m_Released;
};

class CrateTest : public ObjectTest::ObjectFixture
{
protected:
    CrateTest() { MakeMap(3, 3); }

    // A crate of a bomb in the middle of the field, told to _Dispenser.
    TD::CCrate* PlaceBombCrate(CCountingDispenser& _Dispenser)
    {
        auto Bomb = MakeTemplate<TD::CDeckObjectTemplate>("Data/Bomb.ahsobjecttemplate", "Bomb");
        auto Template =
            MakeObjectTemplate<TD::CCrateTemplate>("Crate", "Crate", {{"Idle", 1.0f}, {"IdleGrabbed", 1.0f}});
        // The object the hand is expected to hold after a grab.
        Template->m_ObjectTemplate = Bomb;
        auto* pCrate = Place<TD::CCrate>(Template, TileCenter(1, 1));
        pCrate->SetDispenser(&_Dispenser);
        return pCrate;
    }
};

TEST_F(CrateTest, AGrabbedCrateWaitsForItsObjectAndGoesOnceItIsPlaced)
{
    CCountingDispenser Dispenser;
    TD::CCrate* pCrate = PlaceBombCrate(Dispenser);
    // Comparing with the whole mask asks for both bits; a plain non-zero test would pass with one
    // of them.
    EXPECT_EQ(pCrate->GetRenderKey() & 0xC000u, 0xC000u);
    ObjectTest::CFakeHand& Hand = m_Hand;

    // Grabbed, then the tool put away: back to Idle, still on the map.
    pCrate->Grab();
    // The hand hears of the grab at once, before any step: first Drop, then Toggle. The crate's
    // own state follows only in the next step.
    EXPECT_EQ(Hand.m_Calls, (std::vector<std::string>{"Drop", "Toggle"}));
    EXPECT_EQ(Hand.m_Held, pCrate->GetCrateTemplate()->m_ObjectTemplate);
    Step(Frame);
    EXPECT_TRUE(IsIn<TD::CCrateIdleGrabbedState>(pCrate));
    EXPECT_EQ(std::string(pCrate->GetAnimationName().c_str()), "IdleGrabbed");
    // The grabbed flag falls with the event itself, while the state is left one step later.
    Hand.RaiseDropped();
    EXPECT_FALSE(pCrate->IsGrabbed());
    Step(Frame);
    EXPECT_TRUE(IsIn<TD::CCrateIdleState>(pCrate));
    Step(Frame);
    // The grabbed state left the tool's events: raising them reaches nothing.
    Hand.RaiseDropped();
    Hand.RaiseBuilt();
    Step(Frame);
    EXPECT_TRUE(IsOnMap(pCrate));
    EXPECT_TRUE(Dispenser.m_Released.empty());

    // Grabbed again and its object placed: the crate goes and frees its
    // dispenser, once.
    pCrate->Grab();
    Step(Frame);
    Hand.RaiseBuilt();
    // The event alone does not remove the crate; that waits for the next step.
    EXPECT_TRUE(IsOnMap(pCrate));
    Step(Frame);
    EXPECT_FALSE(IsOnMap(pCrate));
    EXPECT_EQ(Dispenser.m_Released, std::vector<TD::CCrate*>{pCrate});
    // Off the map, the crate can still be read here. After the next step it may be deleted, so the
    // test no longer touches it.
    EXPECT_EQ(pCrate->GetDispenser(), nullptr);
    Step(Frame);
    // A second build must not release the dispenser again, hence the count of one below.
    Hand.RaiseBuilt();
    EXPECT_EQ(Dispenser.m_Released.size(), 1u);
}

// The clicks of one frame all come before the field's update: a tool put
// away, or the crate's object placed, right after the grab still counts.
TEST_F(CrateTest, ToolEventsInTheFrameOfTheGrabReachTheCrate)
{
    CCountingDispenser Dispenser;
    TD::CCrate* pCrate = PlaceBombCrate(Dispenser);
    // A handle rather than the raw pointer, because the steps below may delete the crate and the
    // test has to ask whether they did.
    const Base::CHandle<TD::CCrate> Crate(pCrate);

    pCrate->Grab();
    m_Hand.RaiseDropped();
    Step(Frame, 2);
    EXPECT_FALSE(pCrate->IsGrabbed());
    EXPECT_TRUE(IsIn<TD::CCrateIdleState>(pCrate));
    // Nothing in hand: a later build of the same object is not the crate's.
    m_Hand.RaiseBuilt();
    Step(Frame, 2);
    ASSERT_TRUE(Crate.IsAlive());

    pCrate->Grab();
    // Built and then dropped within one frame: the later drop must not cancel the build, so the
    // crate still goes and is released once.
    m_Hand.RaiseBuilt();
    m_Hand.RaiseDropped();
    Step(Frame, 2);
    EXPECT_FALSE(Crate.IsAlive());
    EXPECT_EQ(Dispenser.m_Released.size(), 1u);
}

// The template's animation lengths are the clock of these tests: spawning, breaking and ending
// take two frames each, being under fire takes four.
class ShieldTest : public ObjectTest::ObjectFixture
{
protected:
    ShieldTest()
    {
        MakeMap(3, 3);
        m_Template = MakeObjectTemplate<TD::CTDActorTemplate>(
            "Shield", "Shield",
            {{"Spawn", 0.5f}, {"Idle", 1.0f}, {"UnderFire", 1.0f}, {"Destroy", 0.5f}, {"End", 0.5f}});
    }
    TD::CShield* MakeShield()
    {
        TD::CShield* pShield = MakeShield(m_Template);
        // Two frames are 0.5 s, the length of Spawn, so the shield has just reached Idle.
        Step(Frame, 2);
        EXPECT_TRUE(IsIn<TD::CShieldIdleState>(pShield));
        return pShield;
    }
    // Started, not yet updated.
    TD::CShield* MakeShield(const CTypedResourceHandle<TD::CTDActorTemplate>& _Template)
    {
        std::unique_ptr<TD::CShield> pShieldOwned = m_Manager.CreateActor<TD::CShield>(_Template);
        // The raw pointer is taken before the move, since the map owns the shield afterwards.
        TD::CShield* pShield = pShieldOwned.get();
        pShield->Activate();
        pShield->SetMap(m_pMap.get());
        pShield->SetPosition(TileCenter(1, 1));
        m_pMap->AddChildActor(std::move(pShieldOwned));
        pShield->Start();
        return pShield;
    }
    // Counts by type, so it needs no pointer to a shield that may already be deleted.
    size_t CountDrawnShields() const
    {
        size_t uCount = 0;
        for (TD::IRenderableByMap* pDrawn : m_pMap->GetRenderables())
            if (Base::DynamicCast<TD::CShield>(pDrawn) != nullptr)
                ++uCount;
        return uCount;
    }
    // Only addresses are compared; the shield passed in is not read.
    bool IsDrawn(const TD::CShield* _pShield) const
    {
        Engine::CRenderTarget* pTarget = nullptr;
        (void)pTarget;
        for (const TD::IRenderableByMap* pDrawn : m_pMap->GetRenderables())
            if (pDrawn == _pShield)
                return true;
        return false;
    }

    CTypedResourceHandle<TD::CTDActorTemplate> m_Template;
};

TEST_F(ShieldTest, AHitShowsUnderFireAndAnotherHitRestartsIt)
{
    TD::CShield* pShield = MakeShield();
    pShield->Hit();
    Step(Frame);
    ASSERT_TRUE(IsIn<TD::CShieldUnderFireState>(pShield));
    // Entering the state uses the hit up; a flag left standing would restart the state on the next
    // step.
    EXPECT_FALSE(pShield->IsHit());
    Step(Frame);
    const Base::CState* pFirst = pShield->GetCurrentState();
    EXPECT_EQ(pFirst->GetTimeInState(), Frame);
    pShield->Hit();
    Step(Frame);
    ASSERT_TRUE(IsIn<TD::CShieldUnderFireState>(pShield));
    // The second hit makes a new state with its time at zero, so the full length of 1.0 is waited
    // again: three frames reach 0.75 and stay, the fourth reaches 1.0 and returns to Idle.
    EXPECT_NE(pShield->GetCurrentState(), pFirst);
    EXPECT_EQ(pShield->GetCurrentState()->GetTimeInState(), 0.0f);
    Step(Frame, 3);
    EXPECT_TRUE(IsIn<TD::CShieldUnderFireState>(pShield));
    Step(Frame);
    EXPECT_TRUE(IsIn<TD::CShieldIdleState>(pShield));
}

// One way for a shield to leave: m_bZap picks Zap over End, and m_bRestore calls it back once the
// leaving state has begun.
struct SEndCase
{
    const char* m_szName;
    bool m_bZap;
    bool m_bRestore;
};

TEST_F(ShieldTest, ZappedOrEndedTheShieldGoesUnlessRestoredAndARestoreHoldsOnlyOnce)
{
    const SEndCase aCases[] = {
        {"zapped", true, false}, {"ended", false, false}, {"zapped, restored", true, true},
        {"ended, restored", false, true},
    };
    for (const SEndCase& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szName);
        TD::CShield* pShield = MakeShield();
        // Kept as a lambda because the restored cases make the same request a second time.
        const auto Request = [&] { Case.m_bZap ? pShield->Zap() : pShield->End(); };
        Request();
        Step(Frame);
        // Two states of their own: an ended shield is not taken for a
        // destroyed one, nor the other way round.
        const Base::CState* pState = pShield->GetCurrentState();
        ASSERT_NE(pState, nullptr);
        EXPECT_EQ(pState->IsTypeOf(TD::CShieldDestroyState::GetStaticType()), Case.m_bZap);
        EXPECT_EQ(pState->IsTypeOf(TD::CShieldEndState::GetStaticType()), !Case.m_bZap);
        if (Case.m_bRestore)
        {
            pShield->Restore();
            // Restore clears both requests at once; the return to Idle comes with the next step,
            // which also uses the restore up.
            EXPECT_FALSE(pShield->IsZapped() || pShield->IsEnded());
            Step(Frame);
            ASSERT_TRUE(IsIn<TD::CShieldIdleState>(pShield));
            EXPECT_FALSE(pShield->IsRestored());
            // A later request is not undone by the old restore.
            Request();
            Step(Frame);
        }
        // The leaving state has only just been entered, at time zero, so the shield is still
        // drawn. Two more frames reach its 0.5 s, and the shield then leaves the draw list and
        // waits for deletion.
        EXPECT_TRUE(IsDrawn(pShield));
        Step(Frame, 2);
        EXPECT_FALSE(IsDrawn(pShield));
        EXPECT_EQ(m_pMap->GetActorsWaitingForDeletion(), 1u);
        Step(Frame);
    }
}

// The creep renews the shield it holds (its skill used again) and later lets
// go of it: the old renewal brings nothing back, and the end plays once.
TEST_F(ShieldTest, ARenewalBeforeTheEndDoesNotBringTheShieldBack)
{
    for (const bool bZap : {true, false})
    {
        SCOPED_TRACE(bZap ? "zapped" : "ended");
        TD::CShield* pShield = MakeShield();
        // Renewed while nothing threatens it, so the restore has no leaving state to undo.
        pShield->Restore();
        Step(Frame);
        bZap ? pShield->Zap() : pShield->End();
        const Base::CTypeID Leaving =
            bZap ? TD::CShieldDestroyState::GetStaticType() : TD::CShieldEndState::GetStaticType();
        // The first step enters the leaving state at 0 and the second finds it at 0.25. The third
        // reaches 0.5 and the shield is gone, so the end is neither skipped nor played twice.
        for (const float fTimeInState : {0.0f, Frame})
        {
            Step(Frame);
            const Base::CState* pState = pShield->GetCurrentState();
            ASSERT_NE(pState, nullptr);
            EXPECT_TRUE(pState->IsTypeOf(Leaving));
            EXPECT_EQ(pState->GetTimeInState(), fTimeInState);
        }
        Step(Frame);
        EXPECT_FALSE(IsDrawn(pShield));
        Step(Frame);
    }
}

// An animation file may say a shield appears, takes fire, breaks or ends
// for ages: it waits no longer than the longest wait, so a shield zapped or
// ended while it appears still goes, one hit shows its idle again, and none
// stays drawn for good once gone.
TEST_F(ShieldTest, AnAgesLongAnimationIsWaitedForNoLongerThanTheLongestWait)
{
    enum class Request
    {
        Zap,
        End,
        Hit,
    };
    // m_szAnimation is the one made too long; m_bGoes tells whether the shield should vanish or be
    // back in Idle.
    struct SCase
    {
        const char* m_szAnimation;
        Request m_Request;
        bool m_bGoes;
    };
    const SCase aCases[] = {
        {"Spawn", Request::Zap, true},
        {"Destroy", Request::Zap, true},
        {"End", Request::End, true},
        {"UnderFire", Request::Hit, false},
    };
    for (const SCase& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szAnimation);
        std::vector<SAnimation> Animations = {
            {"Spawn", 0.5f}, {"Idle", 1.0f}, {"UnderFire", 1.0f}, {"Destroy", 0.5f}, {"End", 0.5f}};
        // Only the animation under test gets a length near the largest float; the others stay
        // short, so a wait that lasts too long can be put down to it.
        for (SAnimation& Animation : Animations)
            if (std::string(Animation.first) == Case.m_szAnimation)
                Animation.second = 3e38f;
        // The animation is part of the template's name, which keeps the templates of the cases
        // apart.
        TD::CShield* pShield = MakeShield(MakeObjectTemplate<TD::CTDActorTemplate>(
            std::string("AgesLongShield") + Case.m_szAnimation, "Shield", Animations));
        // One frame is less than Spawn's 0.5 s, so the zap and the end below are asked for while
        // the shield still appears.
        Step(Frame);
        switch (Case.m_Request)
        {
        case Request::Zap:
            pShield->Zap();
            break;
        case Request::End:
            pShield->End();
            break;
        case Request::Hit:
            // With the step above this makes 0.75 s, past Spawn, as the hit is to be tested from
            // Idle.
            Step(Frame, 2);
            ASSERT_TRUE(IsIn<TD::CShieldIdleState>(pShield));
            pShield->Hit();
            Step(Frame);
            ASSERT_TRUE(IsIn<TD::CShieldUnderFireState>(pShield));
            break;
        }
        // A shield that goes may be deleted in the loop, so those cases count what is drawn and do
        // not read pShield. The one that is hit stays and can be asked for its state.
        const auto Done = [&] {
            return Case.m_bGoes ? CountDrawnShields() == 0 : IsIn<TD::CShieldIdleState>(pShield);
        };
        // Two seconds beyond the longest wait leave room for the short states around it. With an
        // uncapped wait the loop would still end, and the check after it would fail.
        for (float fTime = 0.0f; fTime < TD::LongestTimedWait + 2.0f && !Done(); fTime += Frame)
            Step(Frame);
        EXPECT_TRUE(Done());
        // A new map for each case, so a shield still standing is not counted in the next one.
        MakeMap(3, 3);
    }
}

TEST_F(ShieldTest, AFixedRenderKeyStaysWhereItsCreepPutIt)
{
    TD::CShield* pShield = MakeShield();
    EXPECT_EQ(pShield->GetRenderKey() & 0x14000u, 0x14000u);
    pShield->FixRenderKey(0x12345u);
    // Another row means another height, from which a key that was not fixed would be computed
    // anew.
    pShield->SetPosition(TileCenter(2, 2));
    EXPECT_EQ(pShield->GetRenderKey(), 0x12345u);
}

// Row 1, columns 0 to 4, is the only path on this map; column 5 and the rows beside it are where a
// wave must stop or do nothing.
class ShockWaveTest : public ObjectTest::ObjectFixture
{
protected:
    ShockWaveTest()
    {
        MakeMap(3, 6);
        // Row 1 is a path up to column 4.
        for (uint8_t uColumn = 0; uColumn < 5; ++uColumn)
            m_pMap->GetTile(1, uColumn)->AddFlag(TD::CTileFlag::Path());
        // The tests below count on these two values: a wave covers 4 tiles a second, and a hit
        // takes 3 from a creep's life of 10.
        m_Services.m_Params[59] = 4.0f;
        m_Services.m_Params[60] = 3.0f;
        m_Creep = MakeTemplate<TD::CCreepTemplate>("Data/Grunt.ahsalientemplate", "Grunt");
        // A box 20 wide and 10 high around the creep's position, wide enough to lie on two tiles
        // when the creep stands near a line between them.
        m_Creep->SetCollisionData(MakeCollision("Data/Grunt.ahscollision", {{CFloat2(-10, -5), CFloat2(10, 5)}}));
        TD::CCreepTemplate::CValues Values;
        Values.m_fHitPoints = 10.0f;
        m_Creep->SetValues(Values);
        m_Wave = MakeObjectTemplate<TD::CTDActorTemplate>(
            "Wave", "ShockWave", {{"Idle10", 1.0f}, {"Idle-10", 1.0f}, {"Idle01", 1.0f}, {"Idle0-1", 1.0f}});
    }
    // Not started: a creep's first state walks a path the test has none of.
    TD::CCreep* MakeCreep(const CFloat2& _Position)
    {
        std::unique_ptr<TD::CCreep> pCreepOwned = m_Manager.CreateActor<TD::CCreep>(m_Creep);
        TD::CCreep* pCreep = pCreepOwned.get();
        pCreep->Activate();
        pCreep->SetMap(m_pMap.get());
        pCreep->SetPosition(_Position);
        m_pMap->AddChildActor(std::move(pCreepOwned));
        return pCreep;
    }
    // Row, column and direction are given before the wave gets its map and is activated. It has no
    // launching actor, hence the nullptr.
    TD::CShockWave* Launch(uint8_t _uRow, uint8_t _uColumn, int8_t _iDx, int8_t _iDy)
    {
        std::unique_ptr<TD::CShockWave> pWaveOwned = m_Manager.CreateActor<TD::CShockWave>(m_Wave);
        TD::CShockWave* pWave = pWaveOwned.get();
        pWave->SetChain(2);
        pWave->Launch(nullptr, _uRow, _uColumn, _iDx, _iDy);
        pWave->SetMap(m_pMap.get());
        pWave->Activate();
        m_pMap->AddChildActor(std::move(pWaveOwned));
        return pWave;
    }
    // Looks the address up without reading the actor, so it can be asked about a wave that is
    // already deleted.
    bool IsDrawn(const TD::IRenderableByMap* _pActor) const
    {
        const auto& Drawn = m_pMap->GetRenderables();
        return std::find(Drawn.begin(), Drawn.end(), _pActor) != Drawn.end();
    }

    CTypedResourceHandle<TD::CCreepTemplate> m_Creep;
    CTypedResourceHandle<TD::CTDActorTemplate> m_Wave;
};

struct SDirectionCase
{
    int8_t m_iDx;
    int8_t m_iDy;
    const char* m_szAnimation;
};

// The name is "Idle" followed by both direction numbers, x first: -1 and 0 give "Idle-10", 0 and
// -1 give "Idle0-1".
TEST_F(ShockWaveTest, TheAnimationNamesTheDirectionAndTheWaveStartsAtItsTileCentre)
{
    const SDirectionCase aCases[] = {{1, 0, "Idle10"}, {-1, 0, "Idle-10"}, {0, 1, "Idle01"}, {0, -1, "Idle0-1"}};
    for (const SDirectionCase& Case : aCases)
    {
        TD::CShockWave* pWave = Launch(1, 2, Case.m_iDx, Case.m_iDy);
        EXPECT_EQ(std::string(pWave->GetAnimationName().c_str()), Case.m_szAnimation);
        EXPECT_EQ(pWave->GetPosition(), TileCenter(1, 2));
        EXPECT_EQ(pWave->GetChain(), 2);
        EXPECT_TRUE(IsDrawn(pWave));
        EXPECT_EQ(pWave->GetRenderKey() & 0x18000u, 0x18000u);
    }
}

// A handler of one creep's death may take another creep on the wave's tile
// off the field (and delete it): the wave leaves the gone one alone.
TEST_F(ShockWaveTest, AWaveSkipsACreepADeathHandlerTookOffTheField)
{
    // Far above the creeps' 10 hit points, so the first hit kills.
    m_Services.m_Params[60] = 100.0f;
    TD::CCreep* const Creeps[] = {MakeCreep(TileCenter(1, 1)), MakeCreep(TileCenter(1, 1))};
    // Taken before the launch, since one of the raw pointers will be dead by the end.
    const Base::CHandle<Base::CActor> Kept[] = {Base::CHandle<Base::CActor>(Creeps[0]),
                                                Base::CHandle<Base::CActor>(Creeps[1])};
    // Whichever dies first takes the other one away.
    struct STakeOther : Base::CEventSubscriber<void(TD::CCreep*)>
    {
        TD::CCreep* m_pOther = nullptr;
        void Call(TD::CCreep*) override
        {
            // The pointer is emptied before the other creep is destroyed, so a further call of
            // this handler finds nothing to destroy.
            if (TD::CCreep* pOther = std::exchange(m_pOther, nullptr); pOther != nullptr)
                pOther->GetParentActor()->DestroyChildActor(pOther);
        }
    } Handlers[2];
    Handlers[0].m_pOther = Creeps[1];
    Handlers[1].m_pOther = Creeps[0];
    Creeps[0]->RegisterToEventDied(&Handlers[0]);
    Creeps[1]->RegisterToEventDied(&Handlers[1]);
    TD::CShockWave* pWave = Launch(1, 0, 1, 0);
    // The wave is updated directly and the field is not stepped, so a creep it killed is not
    // cleared away by the map. Five updates of 0.1 s at 4 tiles a second cover two tiles, which
    // takes the wave from column 0 across column 1.
    for (int i = 0; i < 5; ++i)
        pWave->Update(0.1f);
    // Unequal means exactly one is alive: the creep that was hit first is still there, and the
    // other was destroyed by its handler.
    EXPECT_NE(Kept[0].IsAlive(), Kept[1].IsAlive());
}

TEST_F(ShockWaveTest, AWaveHitsEachCreepAndObstacleOnItsPathOnceAndStopsOffThePath)
{
    // Across the line between columns 1 and 2: listed on both tiles.
    TD::CCreep* pAcross = MakeCreep(CFloat2(2 * ActorTest::TileSize - 4.0f, TileCenter(1, 0).y));
    TD::CCreep* pShielded = MakeCreep(TileCenter(1, 3));
    pShielded->SetShield(true);
    TD::CCreep* pBeside = MakeCreep(TileCenter(0, 2));
    auto Rock = MakeObjectTemplate<TD::CObstacleTemplate>("Rock", "Obstacle", {{"Destruction", 0.5f}});
    auto* pRock = Place<TD::CObstacle>(Rock, TileCenter(1, 4));
    auto* pOffPath = Place<TD::CObstacle>(Rock, TileCenter(0, 4));
    TD::CShockWave* pWave = Launch(1, 0, 1, 0);
    // 4 tiles a second: 30.8 pixels a frame of 0.1 s; the next step from
    // column 4 lands on column 5, off the path.
    int iFrames = 0;
    // The cap of 50 keeps a wave that never ends from hanging the test.
    while (IsDrawn(pWave) && iFrames < 50)
    {
        Step(0.1f);
        ++iFrames;
    }
    // In tiles, the wave starts at 0.5 and moves 0.4 a frame: 11 frames give 4.9, still in column
    // 4, and the 12th gives 5.3.
    EXPECT_EQ(iFrames, 12);
    // Two hits would leave 4. The creep is listed on both tiles the wave crosses but loses only 3.
    EXPECT_EQ(pAcross->GetLife(), 7.0f);
    // The shield does not absorb the hit: it is lost and the creep loses the 3 as well.
    EXPECT_FALSE(pShielded->HasShield());
    EXPECT_EQ(pShielded->GetLife(), 7.0f);
    EXPECT_EQ(pBeside->GetLife(), 10.0f);
    EXPECT_EQ(pOffPath->GetLevel(), 0u);
    // One second, enough for the rock's 0.5 s Destruction to play out before it leaves the map.
    Step(0.1f, 10);
    EXPECT_FALSE(IsOnMap(pRock));
    EXPECT_TRUE(IsOnMap(pOffPath));
}

TEST_F(ShockWaveTest, AWaveLaunchedTowardsTheEdgeEndsAtItsFirstStep)
{
    // Two tiles' worth in one frame: past the left edge.
    TD::CShockWave* pWave = Launch(1, 0, -1, 0);
    // From 0.5 tiles the wave would land at -1.5, where the map has no tile, so it must end
    // without looking one up.
    Step(0.5f);
    EXPECT_FALSE(IsDrawn(pWave));
}

TEST_F(ShockWaveTest, TheShieldModifierShieldsACreepAndNothingElse)
{
    auto Data = Resources().GetNamedResource<Game::CModifierData>("Data/ShieldSkillModifier.ahsmodifier");
    // Marked as loaded by hand, so the modifiers can use the data without a file being read.
    Data->SetLoaded();
    TD::CCreep* pCreep = MakeCreep(TileCenter(1, 1));
    pCreep->AddModifier(std::make_unique<TD::CShieldModifier>(Data));
    EXPECT_TRUE(pCreep->HasShield());
    // A second modifier on the same creep. Ending it takes the shield away although the first was
    // not removed, so the shield is a single flag and not a count of modifiers.
    TD::CShieldModifier Modifier(Data);
    Modifier.SetTarget(pCreep);
    Modifier.OnEnd();
    EXPECT_FALSE(pCreep->HasShield());

    auto Plain = MakeObjectTemplate<TD::CTDActorTemplate>("Plain", "Plain", {});
    auto pActor = MakePlainActor(Plain);
    // While this object lives, a fatal report arrives as an exception the test can catch. It is
    // declared before the stray modifier, so it also outlives it.
    TestSupport::CFatalThrows Fatal;
    TD::CShieldModifier Stray(Data);
    try
    {
        Stray.SetTarget(pActor.get());
        ADD_FAILURE() << "a shield on a plain actor";
    }
    catch (const TestSupport::CFatalThrown& Thrown)
    {
        // Only part of the report is compared, which leaves the text around it free to change.
        EXPECT_NE(Thrown.m_strReport.find("Bad cast, object type is not this one"), std::string::npos);
    }
}
} // namespace
