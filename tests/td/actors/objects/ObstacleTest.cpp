/*
 * Tests how obstacles, graves, portals, mushrooms and ninja logs change state, level and animation
 * on a small map, and which events, reports and new actors they cause. The fixture gives each
 * template animations of known length, so a test can place an actor, step in quarter seconds and
 * name the frame at which something must happen. Attacks are simulated by calling OnZapped before
 * a step; game parameters are written straight into the services. An obstacle's level counts
 * damage: reaching its level count starts the destruction, and a falling level means growth. The
 * number of alien spawners is checked again when each test ends.
 */
#include "td/actors/objects/Obstacle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/EventSubscriber.h"
#include "engine/animation/AnimationTrack.h"
#include "engine/animation/Skin.h"
#include "td/actors/objects/Grave.h"
#include "td/actors/objects/Mushrooms.h"
#include "td/actors/objects/NinjaLog.h"
#include "td/actors/objects/ObstacleStates.h"
#include "td/actors/objects/Portal.h"
#include "td/data/map/TileFlag.h"
#include "tests/td/actors/objects/ObjectFixture.h"

using Engine::CTypedResourceHandle;
using ObjectTest::CCountingAlien;

namespace
{
// A quarter is exact in binary, so sums of frames hit limits such as 1.0 or 2.0 exactly and the
// tests can name the frame.
constexpr float Frame = 0.25f;

// Counts an event without arguments (an obstacle's Destroyed).
class CCallCounter : public Base::CEventSubscriber<void()>
{
public:
    void Call() override { ++m_iCount; }
    int m_iCount = 0;
};

// Keeps the portals in the order their events arrive, so a test can check the order as well as the
// number.
class CPortalClosedCounter : public Base::CEventSubscriber<void(TD::CPortal*)>
{
public:
    void Call(TD::CPortal* _pPortal) override { m_Closed.push_back(_pPortal); }
    std::vector<TD::CPortal*> m_Closed;
};

// Reaches the animation-message hook the skin calls.
struct CMessageSender : TD::CMushrooms
{
    // Naming the hook through this derived class gives access to it. The pointer's type still
    // belongs to the base, so it can be called on an ordinary CMushrooms; no CMessageSender is
    // ever created.
    static void Send(TD::CMushrooms& _Actor, int32_t _iType)
    {
        Engine::CAnimationMessage Message;
        Message.m_TypeID = _iType;
        (_Actor.*(&CMessageSender::OnAnimationMessage))(Message);
    }
};

// The same way in for the log, which needs a derived class of its own.
struct CLogMessageSender : TD::CNinjaLog
{
    static void Send(TD::CNinjaLog& _Log, int32_t _iType)
    {
        Engine::CAnimationMessage Message;
        Message.m_TypeID = _iType;
        (_Log.*(&CLogMessageSender::OnAnimationMessage))(Message);
    }
};

class ObstacleTest : public ObjectTest::ObjectFixture
{
protected:
    // Four rows and five columns: TileCenter(3, 4) is the last tile.
    ObstacleTest() { MakeMap(4, 5); }
    ~ObstacleTest() override
    {
        // The map owns the actors placed on it. It must go first so that their spawners are gone
        // when the count is compared; a spawner left over by any test fails here.
        m_pMap.reset();
        EXPECT_EQ(TD::CAlienObject::GetCount(), m_uSpawnersBefore);
    }

    // Every animation half a second (Idle and BeingDestroyed a second), so
    // the transitions are counted in quarter-second frames.
    template <class T = TD::CObstacleTemplate>
    CTypedResourceHandle<T> ObstacleTemplate(const std::string& _strName, const char* _szClass, bool _bZappable,
                                             float _fDestructionTime)
    {
        auto Template = MakeObjectTemplate<T>(
            _strName, _szClass,
            {{"Idle", 1.0f}, {"Spawn", 0.5f}, {"BeingDestroyed", 1.0f}, {"DestructionTransition", 0.5f},
             {"GrowthTransition", 0.5f}, {"Destruction", 0.5f}, {"RespawnNinja", 0.5f}, {"Open", 0.5f},
             {"Close", 0.5f}});
        Template->SetDestroyedByZapper(_bZappable);
        Template->SetDestructionTime(_fDestructionTime);
        return Template;
    }
    // Half a second under attack, two frames, costs the grave a level. Its aliens are of class
    // TestAlien, which the tests find as CCountingAlien.
    CTypedResourceHandle<TD::CGraveTemplate> GraveTemplate(const std::string& _strName)
    {
        auto Template = ObstacleTemplate<TD::CGraveTemplate>(_strName, "Grave", true, 0.5f);
        Template->m_AlienTemplate = MakeTemplate<TD::CCreepTemplate>("Data/Alien.ahsalientemplate", "TestAlien");
        return Template;
    }

    // Zaps as the zapper does, every frame while it hits, and steps.
    void ZapAndStep(TD::CObstacle* _pObstacle, int _iFrames)
    {
        for (int i = 0; i < _iFrames; ++i)
        {
            _pObstacle->OnZapped();
            Step(Frame);
        }
    }

    // Initialised before the constructor's body makes the map, so it holds the count from before
    // the test.
    const uint32_t m_uSpawnersBefore = TD::CAlienObject::GetCount();
};

struct SNameCase
{
    const char* m_szClass;
    uint32_t m_uLevel;
    bool m_bOpen;
    const char* m_szExpected;
};

// The suffix is the level plus one: level 1 plays "IdleLevel2" and level 3 plays "IdleLevel4",
// while level 0 plays the bare name. A closed portal adds "Closed" and drops it once open.
TEST_F(ObstacleTest, AnimationNamesCarryTheLevelAboveZeroAndPortalsTheirClosedSuffix)
{
    const SNameCase aCases[] = {
        {"Obstacle", 0, false, "Idle"},   {"Obstacle", 1, false, "IdleLevel2"}, {"Grave", 1, false, "IdleLevel2"},
        {"Mushrooms", 3, false, "IdleLevel4"}, {"Portal", 0, false, "IdleClosed"}, {"Portal", 0, true, "Idle"},
    };
    for (const SNameCase& Case : aCases)
    {
        // Each case gets a template name of its own, such as "NamesPortal0Open", so no case picks
        // up another's resource.
        const std::string strName = std::string("Names") + Case.m_szClass + std::to_string(Case.m_uLevel) +
                                    (Case.m_bOpen ? "Open" : "");
        auto Template = ObstacleTemplate(strName, Case.m_szClass, false, 0.0f);
        // The class name in the template decides what is created, not the type asked for. That is
        // why the cast to CPortal below holds for the open case. The actor stays off the map and
        // dies with this pointer.
        const std::unique_ptr<TD::CObstacle> pObstacle = m_Manager.CreateActor<TD::CObstacle>(Template);
        ASSERT_NE(pObstacle, nullptr);
        pObstacle->Activate();
        pObstacle->SetLevel(Case.m_uLevel);
        if (Case.m_bOpen)
            static_cast<TD::CPortal*>(pObstacle.get())->Open();
        pObstacle->SetAnimation("Idle");
        EXPECT_EQ(std::string(pObstacle->GetAnimationName().c_str()), Case.m_szExpected) << Case.m_szClass;
    }
}

// The level is unsigned, so stepping down from 0 without a stop would wrap round to a huge number.
// LevelUp goes past the rock's level count of 1 here without destroying it, because no update runs
// in between.
TEST_F(ObstacleTest, LevelsStepByOneAndLevelDownAtZeroStaysAtZero)
{
    auto* pRock = Place<TD::CObstacle>(ObstacleTemplate("Rock", "Obstacle", true, 1.0f), TileCenter(1, 1));
    pRock->LevelDown();
    EXPECT_EQ(pRock->GetLevel(), 0u);
    pRock->LevelUp();
    pRock->LevelUp();
    EXPECT_EQ(pRock->GetLevel(), 2u);
    pRock->LevelDown();
    EXPECT_EQ(pRock->GetLevel(), 1u);
}

TEST_F(ObstacleTest, PlacedAtItsLevelCountItIsDestroyedAtItsFirstUpdate)
{
    auto* pRock = Place<TD::CObstacle>(ObstacleTemplate("Rock", "Obstacle", false, 1.0f), TileCenter(1, 1));
    CCallCounter Destroyed;
    pRock->RegisterToEventDestroyed(&Destroyed);
    // A plain obstacle has one level to lose, so level 1 is already its level count. The zapper
    // cannot harm this rock: the level alone brings it down.
    pRock->SetLevel(1);
    Step(Frame);
    EXPECT_TRUE(IsIn<TD::CObstacleDestructionState>(pRock));
    // Entering the destruction puts the level back to 0, which is why the animation is plain
    // "Destruction" without a level suffix.
    EXPECT_EQ(pRock->GetLevel(), 0u);
    EXPECT_EQ(std::string(pRock->GetAnimationName().c_str()), "Destruction");
    // The animation lasts 0.5 s, two frames after the one that entered the state. The event and
    // the removal come with the second of them, not before.
    Step(Frame);
    EXPECT_EQ(Destroyed.m_iCount, 0);
    Step(Frame);
    EXPECT_EQ(Destroyed.m_iCount, 1);
    EXPECT_FALSE(IsOnMap(pRock));
}

TEST_F(ObstacleTest, ZappedWithoutPauseForTheDestructionTimeTheRockGoes)
{
    auto* pRock = Place<TD::CObstacle>(ObstacleTemplate("Rock", "Obstacle", true, 1.0f), TileCenter(1, 1));
    CCallCounter Destroyed;
    pRock->RegisterToEventDestroyed(&Destroyed);
    // The destruction time is 1 s. These two frames take the rock out of idle and into the state
    // where the time counts.
    ZapAndStep(pRock, 2);
    EXPECT_TRUE(IsIn<TD::CObstacleBeingDestroyedState>(pRock));
    // A second under attack in that state: the level rises and destruction
    // plays.
    ZapAndStep(pRock, 4);
    EXPECT_TRUE(IsIn<TD::CObstacleDestructionState>(pRock));
    // Two frames play the 0.5 s "Destruction"; the event must then have come exactly once.
    Step(Frame, 2);
    EXPECT_EQ(Destroyed.m_iCount, 1);
    EXPECT_FALSE(IsOnMap(pRock));
}

TEST_F(ObstacleTest, ReleasedBeforeTheDestructionTimeTheRockIsIdleAtTheSameLevel)
{
    auto* pRock = Place<TD::CObstacle>(ObstacleTemplate("Rock", "Obstacle", true, 1.0f), TileCenter(1, 1));
    ZapAndStep(pRock, 3);
    ASSERT_TRUE(IsIn<TD::CObstacleBeingDestroyedState>(pRock));
    // Two frames without a hit end the attack. The level was not reached, so nothing of the damage
    // remains.
    Step(Frame, 2);
    EXPECT_TRUE(IsIn<TD::CObstacleIdleState>(pRock));
    EXPECT_EQ(pRock->GetLevel(), 0u);
    // The time under attack starts again.
    ZapAndStep(pRock, 4);
    EXPECT_TRUE(IsIn<TD::CObstacleBeingDestroyedState>(pRock));
}

TEST_F(ObstacleTest, ARockTheZapperCannotHarmIgnoresItButKeepsADrillsFlash)
{
    // A destruction time of 100 s keeps the long flash below from breaking the rock.
    auto* pRock = Place<TD::CObstacle>(ObstacleTemplate("Boulder", "Obstacle", false, 100.0f), TileCenter(1, 1));
    // The return value says whether the hit counted.
    EXPECT_FALSE(pRock->OnZapped());
    Step(Frame, 2);
    EXPECT_FALSE(pRock->IsUnderAttack());
    // A flash holds the attack without a call each frame: eight frames later the rock is still
    // under attack, where a single zap would have run out. It also works on a rock the zapper
    // cannot harm.
    pRock->StartFlash();
    Step(Frame, 8);
    EXPECT_TRUE(pRock->IsUnderAttack());
    EXPECT_TRUE(IsIn<TD::CObstacleBeingDestroyedState>(pRock));
    pRock->StopFlash();
    Step(Frame, 2);
    EXPECT_FALSE(pRock->IsUnderAttack());
    EXPECT_TRUE(IsIn<TD::CObstacleIdleState>(pRock));
}

TEST_F(ObstacleTest, AGraveLosesOneLevelPerDestructionTimeWithATransitionBetween)
{
    auto Template = GraveTemplate("Grave");
    // No squad is due during the test, so the levels change through the zapper alone.
    Template->m_fTimeBeforeFirstSquad = 1000.0f;
    auto* pGrave = Place<TD::CGrave>(Template, TileCenter(1, 1));
    // Two frames play the 0.5 s "Spawn" and leave the grave idle at level 0.
    Step(Frame, 2);
    ASSERT_TRUE(IsIn<TD::CObstacleIdleState>(pGrave));
    // The state is noted before each zap and only when it differs from the last one noted. A grave
    // has two levels to lose: the first leads through the transition back under attack, the second
    // into the destruction. The limit of 16 frames ends the loop should the grave stand for ever.
    std::vector<Base::CTypeID> Seen;
    for (int i = 0; i < 16 && IsOnMap(pGrave); ++i)
    {
        const Base::CState* pState = pGrave->GetCurrentState();
        if (pState != nullptr && (Seen.empty() || Seen.back() != pState->GetType()))
            Seen.push_back(pState->GetType());
        ZapAndStep(pGrave, 1);
    }
    const std::vector<Base::CTypeID> Expected = {
        TD::CObstacleIdleState::GetStaticType(),          TD::CObstacleBeingDestroyedState::GetStaticType(),
        TD::CObstacleLevelTransitionState::GetStaticType(), TD::CObstacleBeingDestroyedState::GetStaticType(),
        TD::CObstacleDestructionState::GetStaticType()};
    EXPECT_EQ(Seen, Expected);
    EXPECT_FALSE(IsOnMap(pGrave));
}

TEST_F(ObstacleTest, ALevelThatFellPlaysTheGrowthTransition)
{
    auto Template = GraveTemplate("Grave");
    Template->m_fTimeBeforeFirstSquad = 1000.0f;
    auto* pGrave = Place<TD::CGrave>(Template, TileCenter(1, 1));
    pGrave->SetLevel(1);
    // Long enough for the grave to settle in idle at level 1, so that the fall to 0 below is the
    // one change the next update sees.
    Step(Frame, 3);
    ASSERT_TRUE(IsIn<TD::CObstacleIdleState>(pGrave));
    pGrave->SetLevel(0);
    Step(Frame);
    EXPECT_TRUE(IsIn<TD::CObstacleGrowthLevelTransitionState>(pGrave));
    EXPECT_EQ(std::string(pGrave->GetAnimationName().c_str()), "GrowthTransition");
    // The 0.5 s of "GrowthTransition" take two frames, after which the grave is idle again.
    Step(Frame, 2);
    EXPECT_TRUE(IsIn<TD::CObstacleIdleState>(pGrave));
}

TEST_F(ObstacleTest, RocksOfOneKindStartTheirIdleAnimationsApart)
{
    // Both rocks share one template, so the difference in time must come from the actors. Without
    // it, rocks of one kind would move in step.
    auto Template = ObstacleTemplate("Rock", "Obstacle", false, 0.0f);
    auto* pFirst = Place<TD::CObstacle>(Template, TileCenter(1, 1));
    auto* pSecond = Place<TD::CObstacle>(Template, TileCenter(2, 2));
    const float fFirst = pFirst->GetSkin()->GetAnimationTrack()->GetTime();
    const float fSecond = pSecond->GetSkin()->GetAnimationTrack()->GetTime();
    EXPECT_NE(fFirst, fSecond);
    // The start has to lie within the idle animation, which lasts 1 s.
    for (float fTime : {fFirst, fSecond})
    {
        EXPECT_GE(fTime, 0.0f);
        EXPECT_LE(fTime, 1.0f);
    }
}

TEST_F(ObstacleTest, AClosedPortalIgnoresTheZapperAndAnOpenOneReacts)
{
    auto* pPortal = Place<TD::CPortal>(ObstacleTemplate("Portal", "Portal", true, 1.0f), TileCenter(1, 1));
    // Keeps the portal from closing by itself in the step after it opens, so the zapper's effect
    // can be seen.
    m_Services.m_Params[64] = 100.0f;
    EXPECT_FALSE(pPortal->OnZapped());
    Step(Frame);
    EXPECT_FALSE(pPortal->IsUnderAttack());
    pPortal->Open();
    EXPECT_TRUE(pPortal->OnZapped());
    Step(Frame);
    EXPECT_TRUE(pPortal->IsUnderAttack());
}

TEST_F(ObstacleTest, APortalOpensClosesAndEveryPortalClosedRaisesOneEvent)
{
    auto Template = ObstacleTemplate("Portal", "Portal", true, 1.0f);
    auto* pFirst = Place<TD::CPortal>(Template, TileCenter(1, 1));
    auto* pSecond = Place<TD::CPortal>(Template, TileCenter(2, 3));
    CPortalClosedCounter Closed;
    m_pMap->RegisterToEventPortalClosed(&Closed);
    // One second is four frames: after three both portals are open, and the fourth closes them.
    m_Services.m_Params[64] = 1.0f;
    m_pMap->OpenAllPortals();
    // Opening changes the state at once, without waiting for an update.
    EXPECT_TRUE(IsIn<TD::CPortalOpenState>(pFirst));
    EXPECT_EQ(std::string(pFirst->GetAnimationName().c_str()), "Open");
    Step(Frame, 3);
    EXPECT_TRUE(pFirst->IsOpen() && pSecond->IsOpen());
    EXPECT_TRUE(Closed.m_Closed.empty());
    // The open time reaches game parameter 64: the first portal's last
    // level closes both.
    Step(Frame);
    EXPECT_FALSE(pFirst->IsOpen() || pSecond->IsOpen());
    // One event for each portal, in the order they were placed, although the first one's time
    // closes both.
    const std::vector<TD::CPortal*> Expected = {pFirst, pSecond};
    EXPECT_EQ(Closed.m_Closed, Expected);
    EXPECT_EQ(pFirst->GetOpenTime(), 0.0f);
    EXPECT_TRUE(IsIn<TD::CPortalCloseState>(pSecond));
    // Three seconds cover the 0.5 s "Close" several times over. No further event may come, and the
    // portals stay on the map: closing is their form of destruction.
    Step(Frame, 12);
    EXPECT_EQ(Closed.m_Closed.size(), 2u);
    EXPECT_TRUE(IsOnMap(pFirst) && IsOnMap(pSecond));
    EXPECT_TRUE(IsIn<TD::CObstacleIdleState>(pFirst));
    EXPECT_EQ(pFirst->GetLevel(), 0u);
    EXPECT_EQ(std::string(pFirst->GetAnimationName().c_str()), "IdleClosed");
    // The counter is a local that dies before the map does, so it has to be unregistered.
    m_pMap->UnregisterFromEventPortalClosed(&Closed);
}

TEST_F(ObstacleTest, WithParameter64AtZeroAPortalClosesAtItsFirstUpdate)
{
    auto* pPortal = Place<TD::CPortal>(ObstacleTemplate("Portal", "Portal", true, 1.0f), TileCenter(1, 1));
    CPortalClosedCounter Closed;
    m_pMap->RegisterToEventPortalClosed(&Closed);
    // The first update already brings the open time to 0.25 s, past a limit of 0.
    m_Services.m_Params[64] = 0.0f;
    pPortal->Open();
    Step(Frame);
    EXPECT_FALSE(pPortal->IsOpen());
    EXPECT_EQ(Closed.m_Closed.size(), 1u);
    m_pMap->UnregisterFromEventPortalClosed(&Closed);
}

// The map opens every portal, open or not: an open one enters a fresh open
// state but keeps counting towards parameter 64 from where it was.
TEST_F(ObstacleTest, OpeningAnOpenPortalEntersANewOpenStateAndKeepsItsOpenTime)
{
    auto* pPortal = Place<TD::CPortal>(ObstacleTemplate("Portal", "Portal", true, 1.0f), TileCenter(1, 1));
    // The limit of 1.125 s lies between the fourth and the fifth frame, so a rounding error in the
    // sum cannot move the frame at which the portal closes.
    m_Services.m_Params[64] = 4.5f * Frame;
    pPortal->Open();
    Step(Frame, 3);
    const float fOpenTime = pPortal->GetOpenTime();
    EXPECT_FLOAT_EQ(fOpenTime, 3.0f * Frame);
    // The time in the state must have left 0 first, or the 0 expected after reopening would not
    // prove that the state is new.
    ASSERT_GT(pPortal->GetCurrentState()->GetTimeInState(), 0.0f);
    m_pMap->OpenAllPortals();
    EXPECT_TRUE(pPortal->IsOpen());
    EXPECT_TRUE(IsIn<TD::CPortalOpenState>(pPortal));
    EXPECT_EQ(pPortal->GetCurrentState()->GetTimeInState(), 0.0f);
    EXPECT_EQ(pPortal->GetOpenTime(), fOpenTime);
    // Two more frames reach the limit only if the first three still count.
    Step(Frame, 2);
    EXPECT_FALSE(pPortal->IsOpen());
    EXPECT_EQ(pPortal->GetOpenTime(), 0.0f);
}

TEST_F(ObstacleTest, ClosingWhileOpeningReplacesTheOpeningAndDestroyingReturnsToIdle)
{
    auto* pPortal = Place<TD::CPortal>(ObstacleTemplate("Portal", "Portal", true, 1.0f), TileCenter(1, 1));
    m_Services.m_Params[64] = 100.0f;
    pPortal->Open();
    Step(Frame);
    EXPECT_GT(pPortal->GetOpenTime(), 0.0f);
    // One frame into the 0.5 s "Open" animation: closing must not wait for it to end.
    pPortal->Close();
    EXPECT_TRUE(IsIn<TD::CPortalCloseState>(pPortal));
    pPortal->Open();
    Step(Frame);
    // Destroying a portal does not take it off the map. It drops the running opening, goes back to
    // idle and clears the open time.
    pPortal->Destroy();
    EXPECT_TRUE(IsIn<TD::CObstacleIdleState>(pPortal));
    EXPECT_EQ(pPortal->GetOpenTime(), 0.0f);
    Step(Frame, 2);
    EXPECT_TRUE(IsOnMap(pPortal));
    // Beneath every other actor: the top bit cleared, bit 30 set.
    EXPECT_EQ(pPortal->GetRenderKey() & 0xC0000000u, 0x40000000u);
}

// An animation file may say the opening lasts for ages: the portal waits no
// longer than its longest wait before it stands open in its idle state,
// where the zapper can bring it down and close it.
TEST_F(ObstacleTest, AnAgesLongOpeningIsWaitedForNoLongerThanTheLongestWait)
{
    auto Template = ObstacleTemplate("AgesLongPortal", "Portal", true, 1.0f);
    // Takes the place of the half second "Open" that ObstacleTemplate gave it. 3e38 seconds is
    // near the largest float, so the animation does not end in practice.
    Template->AddAnimation("Open", MakeAnimation("Data/AgesLongPortal/Open.ahsanim", 3e38f));
    auto* pPortal = Place<TD::CPortal>(Template, TileCenter(1, 1));
    // So high that the open time cannot close the portal here; the closing has to come from the
    // zapper.
    m_Services.m_Params[64] = 1e6f;
    pPortal->Open();
    // One second past the longest wait, counted in frames. The portal should then be idle and open
    // to attack.
    Step(Frame, static_cast<int>((TD::CPortalState::LongestTimedWait + 1.0f) / Frame));
    // Twelve frames under attack, against a destruction time of 1 s.
    ZapAndStep(pPortal, static_cast<int>(3.0f / Frame));
    EXPECT_FALSE(pPortal->IsOpen());
}

struct SGraveCase
{
    const char* m_szName;
    float m_fBeforeFirst;
    uint32_t m_uSquads;
    uint32_t m_uPerSquad;
    // Numbers of the frames, counted from 1, in which an alien appears.
    std::vector<int> m_SpawnFrames;
    // The first frame after which the grave stands at level 2, its level count, and is due to be
    // destroyed.
    int m_iLevelCountFrame;
};

TEST_F(ObstacleTest, GravesSendTheirSquadsOnTimeAndGoOnceTheyAreSpent)
{
    // Quarter-second frames, 0.5 s between aliens, 2 s between squads. The
    // age equal to the first delay does not start; a timer equal to its
    // delay spawns.
    const SGraveCase aCases[] = {
        {"two squads of two", 1.0f, 2, 2, {5, 7, 16, 18}, 27},
        {"no squad", 0.5f, 0, 1, {}, 3},
        {"squads of no alien", 0.5f, 3, 0, {}, 5},
    };
    for (const SGraveCase& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szName);
        auto Template = GraveTemplate(std::string("Grave") + Case.m_szName);
        Template->m_fTimeBeforeFirstSquad = Case.m_fBeforeFirst;
        Template->m_fTimeBetween2Aliens = 0.5f;
        Template->m_fTimeBetween2Squads = 2.0f;
        Template->m_uSquadCount = Case.m_uSquads;
        Template->m_uAlienPerSquad = Case.m_uPerSquad;
        const uint32_t uCountBefore = TD::CAlienObject::GetCount();
        auto* pGrave = Place<TD::CGrave>(Template, TileCenter(2, 2));
        // The grave counts as one spawner as soon as it is placed, before it has sent anything.
        EXPECT_EQ(TD::CAlienObject::GetCount(), uCountBefore + 1);
        // The counter is static and carries over from earlier cases and tests.
        CCountingAlien::s_iCreated = 0;
        std::vector<int> Spawns;
        int iLevelCountFrame = -1;
        // Forty frames, 10 s, are well beyond the longest case; a grave that never ends fails
        // below instead of hanging the test.
        for (int iFrame = 1; iFrame <= 40 && IsOnMap(pGrave); ++iFrame)
        {
            const int iBefore = CCountingAlien::s_iCreated;
            Step(Frame);
            if (CCountingAlien::s_iCreated != iBefore)
                Spawns.push_back(iFrame);
            // Looked at while the grave is on the map, and kept from the first time: the
            // destruction puts the level back to 0.
            if (iLevelCountFrame < 0 && IsOnMap(pGrave) && pGrave->GetLevel() >= 2)
                iLevelCountFrame = iFrame;
        }
        EXPECT_EQ(Spawns, Case.m_SpawnFrames);
        EXPECT_EQ(iLevelCountFrame, Case.m_iLevelCountFrame);
        EXPECT_FALSE(IsOnMap(pGrave));
        Step(Frame);
        EXPECT_EQ(TD::CAlienObject::GetCount(), uCountBefore);
    }
}

// Blown down at once (as a shock wave does it), a grave plays its
// destruction at level 0: it sends no alien while it crumbles.
TEST_F(ObstacleTest, AGraveBroughtDownSendsNoAlienWhileItCrumbles)
{
    auto Template = GraveTemplate("CrumblingGrave");
    // With these delays a grave that went on sending would put out an alien each frame, and 100 of
    // them outlast the destruction.
    Template->m_fTimeBeforeFirstSquad = 0.0f;
    Template->m_fTimeBetween2Aliens = Frame;
    Template->m_fTimeBetween2Squads = 0.0f;
    Template->m_uSquadCount = 1;
    Template->m_uAlienPerSquad = 100;
    auto* pGrave = Place<TD::CGrave>(Template, TileCenter(2, 2));
    Step(Frame, 3);
    ASSERT_TRUE(IsIn<TD::CObstacleIdleState>(pGrave));
    // The grave may have sent aliens while it settled; those before the fall do not count.
    CCountingAlien::s_iCreated = 0;
    // Setting the level to the level count starts the destruction at the next update, with no
    // attack state before it.
    pGrave->SetLevel(pGrave->GetLevelCount());
    for (int iFrame = 0; iFrame < 8 && IsOnMap(pGrave); ++iFrame)
        Step(Frame);
    EXPECT_FALSE(IsOnMap(pGrave));
    EXPECT_EQ(CCountingAlien::s_iCreated, 0);
}

TEST_F(ObstacleTest, AnAlienFromAGraveStandsOnItAndIsStartedAndGenerated)
{
    auto Template = GraveTemplate("Grave");
    // With no delay the first alien comes in the first frame, when the age of 0.25 s is already
    // past 0.
    Template->m_fTimeBeforeFirstSquad = 0.0f;
    auto* pGrave = Place<TD::CGrave>(Template, TileCenter(2, 3));
    Step(Frame);
    std::vector<CCountingAlien*> Aliens;
    // Aliens are added to the map itself, next to the grave, so walking the map's direct children
    // finds them. The cast gives null for the other actors.
    for (Base::CActor::CActorNode* pNode = m_pMap->GetNode()->GetFirstChild(); pNode != nullptr;
         pNode = pNode->GetNextSibling())
        if (auto* pAlien = Base::DynamicCast<CCountingAlien>(pNode->m_Data))
            Aliens.push_back(pAlien);
    ASSERT_EQ(Aliens.size(), 1u);
    // The alien takes over the grave's position and map, and is started and generated exactly once
    // each.
    EXPECT_EQ(Aliens[0]->GetPosition(), pGrave->GetPosition());
    EXPECT_EQ(Aliens[0]->GetMap(), m_pMap.get());
    EXPECT_EQ(Aliens[0]->m_iStarts, 1);
    EXPECT_EQ(Aliens[0]->m_iGenerates, 1);
    EXPECT_TRUE(Aliens[0]->IsActive());
}

// An alien whose generated actor is the grave it came from: the grave's
// aliens carry on the line of generated actors that made the grave, so the
// line stops before that grave comes round again. The alien set out makes
// one grave a round; the field grows by rounds, never doubling.
TEST_F(ObstacleTest, AGravesAliensCarryOnTheLineThatMadeTheGrave)
{
    auto Grave = GraveTemplate("LoopingGrave");
    Grave->m_fTimeBeforeFirstSquad = 0.0f;
    Grave->m_fTimeBetween2Aliens = Frame;
    Grave->m_uSquadCount = 1;
    Grave->m_uAlienPerSquad = 1;
    // Closes the ring: the grave sends the alien, and the alien's generated actor is that same
    // grave.
    Grave->m_AlienTemplate->SetGeneratedActorTemplate(Grave);
    Place<TD::CGrave>(Grave, TileCenter(2, 2));
    // Collects the aliens into a list of its own, because SpawnGeneratedActor adds actors to the
    // map while the loop below is running.
    const auto Aliens = [this]
    {
        std::vector<CCountingAlien*> Found;
        for (Base::CActor::CActorNode* pNode = m_pMap->GetNode()->GetFirstChild(); pNode != nullptr;
             pNode = pNode->GetNextSibling())
            if (auto* pAlien = Base::DynamicCast<CCountingAlien>(pNode->m_Data))
                Found.push_back(pAlien);
        return Found;
    };
    // Two frames are enough for a grave without a first delay to send its single alien.
    Step(Frame, 2);
    std::vector<size_t> Counts;
    for (int iRound = 0; iRound < 5; ++iRound)
    {
        for (CCountingAlien* pAlien : Aliens())
            pAlien->SpawnGeneratedActor();
        Step(Frame, 2);
        Counts.push_back(Aliens().size());
    }
    // One alien stands at the start and each round adds one. Had the new aliens been able to make
    // graves too, the counts would have run 2, 4, 8, 16, 32.
    EXPECT_EQ(Counts, (std::vector<size_t>{2, 3, 4, 5, 6}));
    // The templates hold each other: let go.
    Grave->m_AlienTemplate->SetGeneratedActorTemplate({});
}

TEST_F(ObstacleTest, TheSpawnerCountHoldsTheAssaultOpenUntilTheLastGraveIsDone)
{
    const uint32_t uBefore = TD::CAlienObject::GetCount();
    auto Short = GraveTemplate("ShortGrave");
    // With no squad to send, a grave goes as soon as its first delay has passed.
    Short->m_uSquadCount = 0;
    auto Long = GraveTemplate("LongGrave");
    Long->m_uSquadCount = 0;
    Long->m_fTimeBeforeFirstSquad = 3.0f;
    auto* pShort = Place<TD::CGrave>(Short, TileCenter(0, 0));
    Place<TD::CGrave>(Long, TileCenter(3, 4));
    auto* pLog = Place<TD::CNinjaLog>(ObstacleTemplate("Log", "NinjaLog", true, 0.0f), TileCenter(1, 0));
    // Two graves and a log: a ninja log counts as a spawner too, since a ninja may come out of it.
    EXPECT_EQ(TD::CAlienObject::GetCount(), uBefore + 3);
    EXPECT_EQ(TD::CAlienObject::GetCountRef(), TD::CAlienObject::GetCount());
    pLog->Destroy();
    // Within 1.5 s the short grave is gone and the destroyed log has left the count; the long one,
    // still waiting out its 3 s, is the one that remains.
    Step(Frame, 6);
    EXPECT_FALSE(IsOnMap(pShort));
    EXPECT_EQ(TD::CAlienObject::GetCount(), uBefore + 1);
    // At 5.5 s in all the long grave has passed its delay and its destruction.
    Step(Frame, 16);
    EXPECT_EQ(TD::CAlienObject::GetCount(), uBefore);
}

// An animation file may say a grave's destruction lasts for ages: the grave
// should wait no longer than the longest wait for it, or it holds the
// assault open for good and the field is never won.
TEST_F(ObstacleTest, AnAgesLongDestructionHoldsTheAssaultOpenNoLongerThanTheLongestWait)
{
    const uint32_t uBefore = TD::CAlienObject::GetCount();
    auto Template = GraveTemplate("AgesLongGrave");
    // Without squads the grave reaches its destruction early, and the test is left with the wait
    // alone.
    Template->m_uSquadCount = 0;
    Template->AddAnimation("Destruction", MakeAnimation("Data/AgesLongGrave/Destruction.ahsanim", 3e38f));
    Place<TD::CGrave>(Template, TileCenter(1, 1));
    // 32 s in 128 frames: 30 s for the wait and 2 s for what comes before it.
    Step(Frame, static_cast<int>((30.0f + 2.0f) / Frame));
    EXPECT_EQ(TD::CAlienObject::GetCount(), uBefore);
}

TEST_F(ObstacleTest, AGraveOfAnotherTemplateIsReportedAndEndsItself)
{
    // The class is a grave's but the template is a plain obstacle's, so the grave finds no squad
    // data. The cast is reported when it is placed, the handle stays invalid, and the grave must
    // then end itself rather than stay and hold its spawner.
    auto* pGrave = Place<TD::CGrave>(ObstacleTemplate("NotAGrave", "Grave", false, 0.0f), TileCenter(1, 1));
    EXPECT_TRUE(m_Reports.Contains("Invalid handle cast"));
    EXPECT_FALSE(pGrave->GetGraveTemplate().IsValidHandle());
    Step(Frame, 6);
    EXPECT_FALSE(IsOnMap(pGrave));
}

class MushroomsTest : public ObstacleTest
{
protected:
    MushroomsTest()
    {
        // Growth times for the tests below: the first step takes 2 s, and each later one half of
        // that more than the one before.
        m_Services.m_Params[48] = 2.0f;
        m_Services.m_Params[49] = 0.5f;
    }
    TD::CTile& Tile(uint8_t _uRow, uint8_t _uColumn) { return *m_pMap->GetTile(_uRow, _uColumn); }
    // A map of its own for each case: the tile flags start clear.
    void MakeFreshMap(const std::string& _strName)
    {
        // The old map goes first and takes its actors with it; pointers to them must not be used
        // after this call.
        m_pMap.reset();
        m_pMap = std::make_unique<TD::CMap>(MakeMapData(("Data/" + _strName + ".ahsmap").c_str(), 3, 3), nullptr);
        m_pMap->Activate();
    }
};

TEST_F(MushroomsTest, EachStepOfGrowthTakesLongerAndTheTileFlagFollows)
{
    auto* pMushrooms = Place<TD::CMushrooms>(ObstacleTemplate("Mushrooms", "Mushrooms", true, 0.5f), TileCenter(1, 1));
    EXPECT_EQ(pMushrooms->GetLevel(), 3u);
    // Holds at level 3, where new mushrooms begin, and no longer at level 0, where their growth
    // ends.
    EXPECT_TRUE(pMushrooms->IsFullyGrown());
    EXPECT_FALSE(Tile(1, 1).HasFlag(TD::CTileFlag::GrownMushrooms()));
    // P48, then P48 + P49 x P48 x n for n = 1 and 2: 2 s, 3 s, 4 s.
    const uint32_t aLevels[] = {3, 3, 3, 3, 3, 3, 3, 2};
    // Growth lowers the level. The first step takes 2 s, so seven frames stay at 3 and the eighth
    // brings 2. The time runs from the first frame, while the spawn animation is still playing.
    for (uint32_t uLevel : aLevels)
    {
        Step(Frame);
        EXPECT_EQ(pMushrooms->GetLevel(), uLevel);
    }
    EXPECT_TRUE(Tile(1, 1).HasFlag(TD::CTileFlag::GrownMushrooms()));
    // The second step takes 3 s: eleven frames change nothing and the twelfth does.
    Step(Frame, 11);
    EXPECT_EQ(pMushrooms->GetLevel(), 2u);
    Step(Frame);
    EXPECT_EQ(pMushrooms->GetLevel(), 1u);
    // Sixteen frames for the 4 s of the last step.
    Step(Frame, 16);
    EXPECT_EQ(pMushrooms->GetLevel(), 0u);
    // Level 0 is the end of the growth. Ten seconds more must not take the unsigned level below
    // it.
    Step(Frame, 40);
    EXPECT_EQ(pMushrooms->GetLevel(), 0u);
    EXPECT_TRUE(Tile(1, 1).HasFlag(TD::CTileFlag::GrownMushrooms()));
    EXPECT_FALSE(pMushrooms->IsFullyGrown());
}

TEST_F(MushroomsTest, AnotherActorOnTheTileHoldsTheGrowthWithoutLosingTheTime)
{
    auto* pMushrooms = Place<TD::CMushrooms>(ObstacleTemplate("Mushrooms", "Mushrooms", true, 0.5f), TileCenter(1, 1));
    Step(Frame, 4);
    EXPECT_EQ(pMushrooms->GetGrowthTimer(), 1.0f);
    // A second obstacle on the same tile stops the timer without clearing it: 5 s later it still
    // reads 1.0.
    auto* pRock = Place<TD::CObstacle>(ObstacleTemplate("Rock", "Obstacle", true, 0.0f), TileCenter(1, 1));
    Step(Frame, 20);
    EXPECT_EQ(pMushrooms->GetLevel(), 3u);
    EXPECT_EQ(pMushrooms->GetGrowthTimer(), 1.0f);
    // Brings the rock down: one frame to enter the destruction and two to play it.
    pRock->SetLevel(1);
    Step(Frame, 3);
    ASSERT_FALSE(IsOnMap(pRock));
    // The second already counted and these four frames make up the 2 s of the first step.
    Step(Frame, 4);
    EXPECT_EQ(pMushrooms->GetLevel(), 2u);
}

TEST_F(MushroomsTest, ZappedMushroomsStopAtTheirSmallestAndAreNeverDestroyed)
{
    auto* pMushrooms = Place<TD::CMushrooms>(ObstacleTemplate("Mushrooms", "Mushrooms", true, 0.5f), TileCenter(1, 1));
    pMushrooms->SetLevel(1);
    // Ten seconds under attack at half a second a level, far more than the two levels between 1
    // and 3. The level must stop at 3 instead of reaching the count that starts a destruction.
    ZapAndStep(pMushrooms, 40);
    EXPECT_TRUE(IsOnMap(pMushrooms));
    EXPECT_EQ(pMushrooms->GetLevel(), 3u);
    EXPECT_TRUE(IsIn<TD::CObstacleBeingDestroyedState>(pMushrooms));
    // Setting the level is held to the same limit, so a shock wave cannot destroy them either.
    pMushrooms->SetLevel(7);
    EXPECT_EQ(pMushrooms->GetLevel(), 3u);
    EXPECT_FALSE(m_Reports.Contains("Mushrooms should never get destroyed"));
    // Calling Destroy directly is the case that gets reported; the zapping above must not have led
    // to it.
    pMushrooms->Destroy();
    EXPECT_TRUE(m_Reports.Contains("Mushrooms should never get destroyed"));
}

struct SSpreadCase
{
    const char* m_szName;
    std::vector<std::pair<uint8_t, uint8_t>> m_Buildable;
    std::vector<std::pair<uint8_t, uint8_t>> m_Occupied;
    // Row and column of the tile expected to grow mushrooms, or -1 where none should. They are int
    // because the unsigned tile numbers cannot hold -1.
    int m_iRow;
    int m_iColumn;
};

TEST_F(MushroomsTest, SpreadingTakesTheFirstFreeBuildableNeighbourAboveBelowLeftRight)
{
    // The mushrooms stand at (1, 1) of a 3 by 3 map. In the last case the buildable tiles are
    // diagonal neighbours, which do not count, and the left one is taken.
    const SSpreadCase aCases[] = {
        {"all free", {{0, 1}, {2, 1}, {1, 0}, {1, 2}}, {}, 0, 1},
        {"above not buildable", {{2, 1}, {1, 0}, {1, 2}}, {}, 2, 1},
        {"above and below taken", {{0, 1}, {2, 1}, {1, 0}, {1, 2}}, {{0, 1}, {2, 1}}, 1, 0},
        {"only the right", {{1, 2}}, {}, 1, 2},
        {"nowhere", {{0, 0}, {2, 2}}, {{1, 0}}, -1, -1},
    };
    const auto Rock = ObstacleTemplate("Rock", "Obstacle", true, 0.0f);
    for (const SSpreadCase& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szName);
        MakeFreshMap(std::string("Spread") + Case.m_szName);
        auto Template = ObstacleTemplate(std::string("Mushrooms") + Case.m_szName, "Mushrooms", true, 0.5f);
        // New mushrooms are made from the template the services hold, not from the one that
        // spreads.
        m_Services.m_MushroomsTemplate = Template;
        for (const auto& Cell : Case.m_Buildable)
            Tile(Cell.first, Cell.second).AddFlag(TD::CTileFlag::Buildable());
        for (const auto& Cell : Case.m_Occupied)
            Place<TD::CObstacle>(Rock, TileCenter(Cell.first, Cell.second));
        auto* pMushrooms = Place<TD::CMushrooms>(Template, TileCenter(1, 1));
        // Counted after the rocks and the first mushrooms are placed, so a difference can only be
        // the new ones.
        const size_t uBefore = m_pMap->GetObstacleCount();
        // Sent by hand instead of by an animation: the spreading happens within the call, and no
        // step is needed.
        CMessageSender::Send(*pMushrooms, TD::CMushrooms::SpreadMessage);
        if (Case.m_iRow < 0)
        {
            EXPECT_EQ(m_pMap->GetObstacleCount(), uBefore);
            continue;
        }
        ASSERT_EQ(m_pMap->GetObstacleCount(), uBefore + 1);
        const auto uRow = static_cast<uint8_t>(Case.m_iRow);
        const auto uColumn = static_cast<uint8_t>(Case.m_iColumn);
        EXPECT_TRUE(Tile(uRow, uColumn).HasFlag(TD::CTileFlag::Mushrooms()));
        const auto Objects = m_pMap->OnTile<TD::CTDObject>(uRow, uColumn);
        ASSERT_EQ(Objects.size(), 1u);
        auto* pNew = Base::DynamicCast<TD::CMushrooms>(Objects[0]);
        ASSERT_NE(pNew, nullptr);
        // The new mushrooms start like placed ones, spawning and at level 3, and have yet to grow.
        EXPECT_TRUE(IsIn<TD::CObstacleSpawnState>(pNew));
        EXPECT_EQ(pNew->GetLevel(), 3u);
    }
}

TEST_F(ObstacleTest, ALogLeftAloneTurnsIntoANinjaAndALogZappedOnceNeverDoes)
{
    // Parameter 30 is the time a log waits before it turns into a ninja: 2 s, eight frames.
    m_Services.m_Params[30] = 2.0f;
    // With 100 s to destroy it, the single hit cannot bring the zapped log down, so it is still
    // there at the end.
    auto Template = ObstacleTemplate("Log", "NinjaLog", true, 100.0f);
    auto* pAlone = Place<TD::CNinjaLog>(Template, TileCenter(1, 1));
    auto* pZapped = Place<TD::CNinjaLog>(Template, TileCenter(2, 2));
    // The field hears of the first hit, once, so the player can be told.
    CCallCounter Hits;
    m_pMap->RegisterToEventNinjaLogHit(&Hits);
    EXPECT_TRUE(IsIn<TD::CObstacleSpawnState>(pAlone));
    pZapped->OnZapped();
    // One frame short of the countdown.
    Step(Frame, 7);
    EXPECT_EQ(Hits.m_iCount, 1);
    EXPECT_FALSE(pAlone->HasRespawned());
    Step(Frame);
    EXPECT_TRUE(pAlone->HasRespawned());
    EXPECT_TRUE(IsIn<TD::CNinjaLogRespawnState>(pAlone));
    EXPECT_EQ(std::string(pAlone->GetAnimationName().c_str()), "RespawnNinja");
    // The 0.5 s of "RespawnNinja" take two frames, and the log leaves the map with them.
    Step(Frame, 2);
    EXPECT_FALSE(IsOnMap(pAlone));
    // Five times the countdown: one hit has stopped it for good, not just put it back.
    Step(Frame, 40);
    EXPECT_TRUE(pZapped->WasEverAttacked());
    EXPECT_FALSE(pZapped->HasRespawned());
    EXPECT_TRUE(IsOnMap(pZapped));
    pZapped->OnZapped();
    Step(Frame, 2);
    EXPECT_EQ(Hits.m_iCount, 1);
    m_pMap->UnregisterFromEventNinjaLogHit(&Hits);
}

// Blown down at once (as a shock wave does it), the log plays its
// destruction at level 0: a countdown running out meanwhile brings no ninja.
TEST_F(ObstacleTest, ALogBroughtDownNeverTurnsIntoANinja)
{
    // The countdown ends at the fourth frame. Three are stepped first, so it runs out in the very
    // frame in which the destruction begins.
    m_Services.m_Params[30] = 1.0f;
    auto* pLog = Place<TD::CNinjaLog>(ObstacleTemplate("BlownLog", "NinjaLog", true, 100.0f), TileCenter(1, 1));
    Step(Frame, 3);
    ASSERT_TRUE(IsIn<TD::CObstacleIdleState>(pLog));
    pLog->SetLevel(pLog->GetLevelCount());
    for (int iFrame = 0; iFrame < 8 && IsOnMap(pLog); ++iFrame)
    {
        Step(Frame);
        // The map is asked first, so the state is looked at only while the log is still there.
        EXPECT_FALSE(IsOnMap(pLog) && IsIn<TD::CNinjaLogRespawnState>(pLog));
    }
    EXPECT_FALSE(IsOnMap(pLog));
    EXPECT_FALSE(pLog->HasRespawned());
}

// The ninja comes out of the log at the type-5 message of "RespawnNinja":
// the template's generated actor, standing where the log is, started and
// generated; no other message brings one.
TEST_F(ObstacleTest, TheNinjaLogsSpawnMessageBringsItsGeneratedActor)
{
    m_Services.m_Params[30] = 1.0f;
    auto Template = ObstacleTemplate("SpawningLog", "NinjaLog", true, 100.0f);
    Template->SetGeneratedActorTemplate(MakeTemplate<TD::CCreepTemplate>("Data/Ninja.ahsalientemplate", "TestAlien"));
    auto* pLog = Place<TD::CNinjaLog>(Template, TileCenter(2, 3));
    // Four frames end the 1 s countdown and bring the log into its respawn state.
    Step(Frame, 4);
    ASSERT_TRUE(IsIn<TD::CNinjaLogRespawnState>(pLog));
    CCountingAlien::s_iCreated = 0;
    // The numbers on either side of 5 must bring nothing.
    CLogMessageSender::Send(*pLog, 4);
    CLogMessageSender::Send(*pLog, 6);
    EXPECT_EQ(CCountingAlien::s_iCreated, 0);
    // The ninja appears within the call, without a step.
    CLogMessageSender::Send(*pLog, 5);
    ASSERT_EQ(CCountingAlien::s_iCreated, 1);
    std::vector<CCountingAlien*> Aliens;
    for (Base::CActor::CActorNode* pNode = m_pMap->GetNode()->GetFirstChild(); pNode != nullptr;
         pNode = pNode->GetNextSibling())
        if (auto* pAlien = Base::DynamicCast<CCountingAlien>(pNode->m_Data))
            Aliens.push_back(pAlien);
    ASSERT_EQ(Aliens.size(), 1u);
    EXPECT_EQ(Aliens[0]->GetPosition(), pLog->GetPosition());
    EXPECT_EQ(Aliens[0]->m_iStarts, 1);
    EXPECT_EQ(Aliens[0]->m_iGenerates, 1);
}
} // namespace
