#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "base/EventSubscriber.h"
#include "base/FileName.h"
#include "base/StateWatch.h"
#include "engine/resources/ResourceManager.h"
#include "game/modifiers/Modifier.h"
#include "game/modifiers/ModifierData.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/cows/CowStates.h"
#include "td/actors/creeps/CreepStates.h"
#include "td/actors/objects/Shield.h"
#include "tests/support/TestSupport.h"
#include "tests/td/actors/creeps/CreepFixture.h"

using CreepTest::CreepFixture;

namespace
{
class CDiedCounter : public Base::CEventSubscriber<void(TD::CCreep*)>
{
public:
    void Call(TD::CCreep* _pCreep) override
    {
        ++m_iCount;
        m_fLifeSeen = _pCreep->GetLife();
    }
    int m_iCount = 0;
    float m_fLifeSeen = 0.0f;
};

class CreepLifeTest : public CreepFixture
{
protected:
    CreepLifeTest() { MakeField(); }
};

TEST_F(CreepLifeTest, DiedIsRaisedOnceOnTheHitThatTakesTheLifeToZeroOrBelow)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<float> m_Hits;
        float m_fLife;
        int m_iDied;
    };
    const SCase Cases[] = {
        {"a scratch", {10.0f}, 90.0f, 0},
        {"exactly to zero", {60.0f, 40.0f}, 0.0f, 1},
        {"past zero, hit again", {150.0f, 5.0f}, -55.0f, 1},
        // Once dead it is out of play for good: life given back changes
        // nothing, and it does not die a second time.
        {"brought back above zero, it stays dead", {100.0f, -50.0f, 60.0f}, -10.0f, 1},
        {"brought back and left above zero", {100.0f, -50.0f}, 50.0f, 1},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        TD::CCreep* pCreep = SpawnCreep();
        CDiedCounter Died;
        pCreep->RegisterToEventDied(&Died);
        for (float fHit : Case.m_Hits)
            pCreep->Damage(fHit);
        EXPECT_FLOAT_EQ(pCreep->GetLife(), Case.m_fLife);
        EXPECT_EQ(Died.m_iCount, Case.m_iDied);
        EXPECT_EQ(pCreep->IsDead(), Case.m_iDied > 0);
        if (Case.m_iDied > 0)
        {
            EXPECT_LE(Died.m_fLifeSeen, 0.0f);
        }
        pCreep->UnregisterFromEventDied(&Died);
        pCreep->Destroy();
    }
}

TEST_F(CreepLifeTest, ADeadCreepDiesDropsItsCowAndLeavesAsKilled)
{
    TD::CCow* pCow = SpawnCow(0, 5);
    TD::CCreep* pCreep = SpawnCreep();
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCreepCarryCowState>(*pCreep); }));
    Run(30);
    const float fThreat = pCreep->GetThreat();
    const CFloat2 Where = pCreep->GetPosition();
    pCreep->Damage(CreepTest::CreepLife);
    Run(1);
    EXPECT_TRUE(IsIn<TD::CCreepDieState>(*pCreep));
    EXPECT_FLOAT_EQ(pCreep->GetThreat(), fThreat - 1.0f);
    EXPECT_EQ(pCreep->GetCarriedObjective(), nullptr);
    EXPECT_TRUE(IsIn<TD::CCowDroppedState>(*pCow));
    EXPECT_FALSE(pCow->IsCarried());
    EXPECT_EQ(pCow->GetPosition(), Where);

    // It left the field's creeps as it died; it leaves the field itself
    // once its Die has played.
    const Base::CHandle<Base::CActor> Creep(static_cast<Base::CActor*>(pCreep));
    ASSERT_TRUE(RunUntil([&] { return !Creep.IsAlive(); }, 60));
    EXPECT_EQ(m_pMap->GetKilledCreepCount(), 1u);
    Run(2);
    std::vector<TD::CCreep*> Creeps = m_pMap->All<TD::CCreep>().ToVector();
    EXPECT_TRUE(Creeps.empty());
    EXPECT_EQ(m_pMap->GetCowCount(), 1u);
}

// The map deletes its actors in draw-list order, which follows spawning until
// the first sort: each side must unlink from the other whichever goes first
// (ASan reports the dangling side).
TEST_F(CreepLifeTest, TheMapGoesWithACarriedCowInEitherOrder)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bCowFirst;
        unsigned m_uFrames;
    };
    const SCase Cases[] = {
        {"cow made first", true, 0},
        {"creep made first", false, 0},
        {"cow made first, sorted", true, 3},
        {"creep made first, sorted", false, 3},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        MakeField();
        TD::CCow* pCow = Case.m_bCowFirst ? SpawnCow(0, 5) : nullptr;
        TD::CCreep* pCreep = SpawnCreep();
        if (pCow == nullptr)
            pCow = SpawnCow(0, 5);
        ASSERT_NE(pCow, nullptr);
        ASSERT_NE(pCreep, nullptr);
        pCreep->ChangeState<TD::CCreepCarryCowState>(TD::CCreepStateParams(pCreep));
        pCreep->Advance(EntranceLength());
        pCreep->SetObjective(pCow);
        pCreep->SwitchToWaypoints();
        Run(Case.m_uFrames);
        ASSERT_EQ(pCow->GetCarrier(), pCreep);
        m_pMap.reset();
    }
}

// Either side may go on its own while the other stays on the map, however
// the carry began or was cut short.
TEST_F(CreepLifeTest, ACarrierOrItsCowDestroyedAloneLeavesTheOtherNamingNothing)
{
    enum class EGoes
    {
        Cow,
        Creep
    };
    struct SCase
    {
        const char* m_szName;
        // Grabbed by the creep, or the cow told it is grabbed.
        bool m_bCreepGrabs;
        // The cow let go (released) before one side goes.
        bool m_bReleased;
        EGoes m_Goes;
    };
    const SCase Cases[] = {
        {"creep grabs, cow goes", true, false, EGoes::Cow},
        {"creep grabs, creep goes", true, false, EGoes::Creep},
        {"cow grabbed, cow goes", false, false, EGoes::Cow},
        {"cow grabbed, creep goes", false, false, EGoes::Creep},
        {"cow released, cow goes", true, true, EGoes::Cow},
        {"cow released, creep goes", true, true, EGoes::Creep},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        MakeField();
        TD::CCow* pCow = SpawnCow(0, 5);
        TD::CCreep* pCreep = SpawnCreep();
        ASSERT_NE(pCow, nullptr);
        ASSERT_NE(pCreep, nullptr);
        if (Case.m_bCreepGrabs)
            pCreep->SetObjective(pCow);
        else
            pCow->Grab(pCreep);
        EXPECT_EQ(pCreep->GetCarriedObjective(), pCow);
        if (Case.m_bReleased)
        {
            pCow->Release();
            EXPECT_EQ(pCreep->GetCarriedObjective(), nullptr);
        }
        if (Case.m_Goes == EGoes::Cow)
        {
            m_pMap->DestroyChildActor(pCow);
            EXPECT_EQ(pCreep->GetCarriedObjective(), nullptr);
        }
        else
        {
            m_pMap->DestroyChildActor(pCreep);
            EXPECT_FALSE(pCow->IsCarried());
        }
        m_pMap.reset();
    }
}

// A cow taken off the field while carried (a handler despawns it) is
// deleted only at the map's next update: until then its carrier must not
// hold it, or the carrier's death, escape or step acts on a cow out of play.
TEST_F(CreepLifeTest, ACarriedCowTakenOffTheFieldLeavesItsCarrierAtOnce)
{
    enum class EThen
    {
        Dies,
        Escapes,
        Walks
    };
    for (const EThen Then : {EThen::Dies, EThen::Escapes, EThen::Walks})
    {
        SCOPED_TRACE(static_cast<int>(Then));
        MakeField();
        TD::CCow* pCow = SpawnCow(0, 5);
        TD::CCreep* pCreep = CarryCowTo(pCow, ActorTest::TileSize);
        ASSERT_EQ(pCreep->GetCarriedObjective(), pCow);
        const TestSupport::CAssertionRecorder Reports;
        pCow->Despawn();
        EXPECT_EQ(pCreep->GetCarriedObjective(), nullptr);
        if (Then == EThen::Dies)
            pCreep->Damage(CreepTest::CreepLife);
        else if (Then == EThen::Escapes)
            pCreep->ChangeState<TD::CCreepEscapeState>(TD::CCreepStateParams(pCreep));
        else
            pCreep->Advance(ActorTest::TileSize);
        Run(2);
        EXPECT_EQ(Reports.GetCount(), 0u) << (Reports.GetCount() > 0 ? Reports.GetReports().front() : "");
        m_pMap.reset();
    }
}

// An alien leaves the field as its Escape ends, inside its own update: what
// the rest of that update would do to it (a damage over time due that frame)
// no longer reaches it, so it is not also counted killed, nor heard dying.
TEST_F(CreepLifeTest, AnAlienThatEscapedInItsUpdateIsNotKilledByWhatThatUpdateStillHolds)
{
    auto Dot = Engine::GetResourceManager().GetNamedResource<Game::CModifierData>(
        Base::CFileName("Data/Modifiers/TestEscapeDot.ahsmodifier").GetFullFileName());
    Dot->SetModifierType("LifeDot");
    Dot->SetDuration(1.0f);
    Dot->SetModifier(1.0e6f);
    Dot->SetAbsolute(true);
    Dot->SetLoaded();
    TD::CCreep* pCreep = SpawnCreep();
    CDiedCounter Died;
    pCreep->RegisterToEventDied(&Died);
    pCreep->ChangeState<TD::CCreepEscapeState>(TD::CCreepStateParams(pCreep));
    const float fLength = pCreep->GetAnimationLength();
    // Up to the update in which its Escape ends.
    while (pCreep->GetCurrentState()->GetTimeInState() + CreepTest::Step < fLength)
        Run(1);
    pCreep->AddModifier(std::make_unique<Game::CLifeDot>(Dot));
    const Base::CHandle<Base::CActor> Creep(static_cast<Base::CActor*>(pCreep));
    Run(1);
    EXPECT_EQ(Died.m_iCount, 0);
    EXPECT_EQ(m_pMap->GetKilledCreepCount(), 0u);
    Run(1);
    EXPECT_FALSE(Creep.IsAlive());
}

// A creep takes one cow at a time: the one it held before falls, so it
// no longer names the creep that may then go.
TEST_F(CreepLifeTest, GrabbingASecondCowDropsTheFirst)
{
    TD::CCow* pFirst = SpawnCow(0, 5);
    TD::CCow* pSecond = SpawnCow(2, 5);
    TD::CCreep* pCreep = SpawnCreep();
    const float fThreat = pCreep->GetThreat();
    pCreep->SetObjective(pFirst);
    pSecond->Grab(pCreep);
    EXPECT_EQ(pCreep->GetCarriedObjective(), pSecond);
    EXPECT_FALSE(pFirst->IsCarried());
    EXPECT_TRUE(IsIn<TD::CCowDroppedState>(*pFirst));
    EXPECT_FLOAT_EQ(pCreep->GetThreat(), fThreat + 1.0f);
    m_pMap->DestroyChildActor(pCreep);
    EXPECT_FALSE(pSecond->IsCarried());
}

// Handlers of the grab may send either side away inside it: what one side
// still holds of the other must not outlive that side's leaving play.
struct SSendAwayAtGrab
{
    static inline bool s_bCreepToo = false;
    static void Watch(Base::CStateMachine& _Machine, Base::CState& _State, bool _bEntered)
    {
        if (_bEntered && dynamic_cast<TD::CCowGrabbedState*>(&_State) != nullptr)
            static_cast<TD::CCow&>(_Machine).Despawn();
        else if (s_bCreepToo && !_bEntered && dynamic_cast<TD::CCreepGoToCowState*>(&_State) != nullptr)
            static_cast<TD::CCreep&>(_Machine).Despawn();
    }
};

TEST_F(CreepLifeTest, ACowSentAwayAsItIsGrabbedIsHeldByNobody)
{
    for (bool bCreepToo : {false, true})
    {
        SCOPED_TRACE(bCreepToo ? "its carrier sent away as it turns to carry" : "the cow alone");
        MakeField();
        m_Reports.Clear();
        TD::CCow* pCow = SpawnCow(0, 5);
        TD::CCreep* pCreep = SpawnCreep();
        const Base::CHandle<Base::CActor> Cow(static_cast<Base::CActor*>(pCow));
        const Base::CHandle<Base::CActor> Creep(static_cast<Base::CActor*>(pCreep));
        SSendAwayAtGrab::s_bCreepToo = bCreepToo;
        Base::SetTransitionWatch(&SSendAwayAtGrab::Watch);
        const bool bGone = RunUntil([&] { return !Cow.IsAlive(); }, 600);
        Base::SetTransitionWatch(nullptr);
        ASSERT_TRUE(bGone);
        EXPECT_FALSE(m_Reports.Contains("IsActive()"));
        if (!bCreepToo)
        {
            ASSERT_TRUE(Creep.IsAlive());
            EXPECT_EQ(pCreep->GetCarriedObjective(), nullptr);
            EXPECT_FALSE(IsIn<TD::CCreepCarryCowState>(*pCreep));
        }
        m_pMap.reset();
    }
}

// The threat a grab adds is the cow's: whenever the cow is sent away from
// its carrier, the creep is left as worth shooting as one that carries
// nothing, not as one still carrying.
struct SSendAwayCarriedCow
{
    enum class EWhen
    {
        AsItIsGrabbed,
        AsItsCarrierTurnsToCarry,
        WhileCarried
    };
    static inline EWhen s_When = EWhen::AsItIsGrabbed;
    static inline TD::CCow* s_pCow = nullptr;
    static void Watch(Base::CStateMachine& _Machine, Base::CState& _State, bool _bEntered)
    {
        if (!_bEntered || s_pCow == nullptr)
            return;
        if ((s_When == EWhen::AsItIsGrabbed && dynamic_cast<TD::CCowGrabbedState*>(&_State) != nullptr &&
             &_Machine == s_pCow) ||
            (s_When == EWhen::AsItsCarrierTurnsToCarry && dynamic_cast<TD::CCreepCarryCowState*>(&_State) != nullptr))
            std::exchange(s_pCow, nullptr)->Despawn();
    }
};

TEST_F(CreepLifeTest, ACowSentAwayFromItsCarrierTakesTheGrabsThreatWithIt)
{
    using EWhen = SSendAwayCarriedCow::EWhen;
    for (const EWhen When : {EWhen::AsItIsGrabbed, EWhen::AsItsCarrierTurnsToCarry, EWhen::WhileCarried})
    {
        SCOPED_TRACE(static_cast<int>(When));
        MakeField();
        TD::CCow* pCow = SpawnCow(0, 5);
        TD::CCreep* pCreep = SpawnCreep();
        const Base::CHandle<Base::CActor> Cow(static_cast<Base::CActor*>(pCow));
        SSendAwayCarriedCow::s_When = When;
        SSendAwayCarriedCow::s_pCow = When == EWhen::WhileCarried ? nullptr : pCow;
        Base::SetTransitionWatch(&SSendAwayCarriedCow::Watch);
        const bool bGrabbed = RunUntil([&] { return !Cow.IsAlive() || pCreep->GetCarriedObjective() != nullptr; });
        Base::SetTransitionWatch(nullptr);
        ASSERT_TRUE(bGrabbed);
        if (When == EWhen::WhileCarried)
        {
            Run(5);
            pCow->Despawn();
        }
        Run(2);
        EXPECT_FALSE(Cow.IsAlive());
        EXPECT_EQ(pCreep->GetCarriedObjective(), nullptr);
        EXPECT_FLOAT_EQ(pCreep->GetThreat(), CreepTest::CreepThreat);
        m_pMap.reset();
    }
}

TEST_F(CreepLifeTest, AShieldTakesTheHitsAndAZapBreaksItWithoutAFlash)
{
    TD::CCreep* pCreep = SpawnCreep();
    pCreep->SetShield(true);
    pCreep->Damage(500.0f);
    EXPECT_FLOAT_EQ(pCreep->GetLife(), CreepTest::CreepLife);
    EXPECT_FALSE(pCreep->IsDamageBlinking());

    pCreep->Zap();
    EXPECT_FALSE(pCreep->HasShield());
    Run(1);
    EXPECT_FLOAT_EQ(pCreep->GetFlashTime(), 0.0f);

    // Unshielded: the zap flashes, the damage blinks.
    pCreep->Zap();
    pCreep->Damage(30.0f);
    EXPECT_TRUE(pCreep->IsDamageBlinking());
    Run(1);
    EXPECT_GT(pCreep->GetFlashTime(), 0.0f);
    EXPECT_FLOAT_EQ(pCreep->GetLife(), CreepTest::CreepLife - 30.0f);
}

TEST_F(CreepLifeTest, TheShieldShownIsTheGamesFixedFileWhichATestCanSupplyWithoutAGame)
{
    // Without the file the creep is shielded with nothing to show.
    TD::CCreep* pBare = SpawnCreep();
    pBare->SetShield(true);
    EXPECT_TRUE(pBare->HasShield());
    EXPECT_EQ(pBare->GetShield(), nullptr);

    // The shield template is fixed file 8.
    const auto Template = MakeTemplate<TD::CTDActorTemplate>("Data/TestShield.ahsactortemplate", "Shield");
    m_ObjectServices.m_Files[8] = Template;
    TD::CCreep* pCreep = SpawnCreep();
    pCreep->SetShield(true);
    const TD::CShield* pShield = pCreep->GetShield();
    ASSERT_NE(pShield, nullptr);
    EXPECT_EQ(pShield->GetTemplate().Get(), Template.Get());
    EXPECT_EQ(pShield->GetPosition(), pCreep->GetPosition());
    EXPECT_TRUE(pCreep->HasShield());
}

TEST_F(CreepLifeTest, DamagePicturesShowFromAQuarterOfTheLifeLost)
{
    struct SCase
    {
        float m_fLife;
        uint32_t m_uPictures;
        int32_t m_iIndex;
    };
    const SCase Cases[] = {
        {100.0f, 3, -1}, {76.0f, 3, -1}, {75.0f, 3, 0}, {50.0f, 3, 1}, {25.0f, 3, 2},
        {1.0f, 3, 2},    {0.0f, 3, -1},  {-5.0f, 3, -1}, {50.0f, 0, -1}, {40.0f, 1, 0},
        // Healed above its base life.
        {150.0f, 3, -1},
    };
    TD::CCreep* pCreep = SpawnCreep();
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.m_fLife << " of 100, " << Case.m_uPictures << " pictures");
        pCreep->SetLife(Case.m_fLife);
        EXPECT_EQ(pCreep->GetDamagePictureIndex(Case.m_uPictures), Case.m_iIndex);
    }
}

TEST_F(CreepLifeTest, ABaseLifeOfZeroLosesNothing)
{
    TD::CCreepTemplate::CValues Values = m_CreepTemplate->GetValues();
    Values.m_fHitPoints = 0.0f;
    m_CreepTemplate->SetValues(Values);
    TD::CCreep* pCreep = SpawnCreep();
    pCreep->SetLife(5.0f);
    EXPECT_FLOAT_EQ(pCreep->GetLostLifeRatio(), 0.0f);
    EXPECT_EQ(pCreep->GetDamagePictureIndex(3), -1);
}

TEST_F(CreepLifeTest, ThreatRisesWithTheCowFallsWithTheDropAndEndsAtZeroOnEscape)
{
    TD::CCow* pCow = SpawnCow(0, 5);
    TD::CCreep* pCreep = SpawnCreep();
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCreepGoToCowState>(*pCreep); }));
    struct SStep
    {
        const char* m_szName;
        std::function<void()> m_Action;
        float m_fThreat;
    };
    const SStep Steps[] = {
        {"grab", [&] { pCreep->SetObjective(pCow); }, CreepTest::CreepThreat + 1.0f},
        {"drop", [&] { pCreep->DropObjective(); }, CreepTest::CreepThreat},
        {"drop with nothing held", [&] { pCreep->DropObjective(); }, CreepTest::CreepThreat},
        {"grab again", [&] { pCreep->SetObjective(pCow); }, CreepTest::CreepThreat + 1.0f},
        {"release", [&] { pCreep->ReleaseObjective(); }, 0.0f},
    };
    for (const SStep& Step : Steps)
    {
        SCOPED_TRACE(Step.m_szName);
        Step.m_Action();
        EXPECT_FLOAT_EQ(pCreep->GetThreat(), Step.m_fThreat);
    }
    EXPECT_TRUE(pCow->IsReleased());
    EXPECT_FALSE(pCow->IsAvailable());
}

TEST_F(CreepLifeTest, TheRemainingDistanceIsWhatIsLeftOfTheCurrentPath)
{
    TD::CCreep* pCreep = SpawnCreep();
    EXPECT_FLOAT_EQ(pCreep->GetRemainingDistance(), EntranceLength());
    pCreep->Advance(100.0f);
    EXPECT_FLOAT_EQ(pCreep->GetRemainingDistance(), EntranceLength() - 100.0f);
}
// What is added over the creep when it is drawn: the first of an effect of
// subtype 1, one of subtype 2 or a slow-down, then the damage blink on top
// (components clamped to 1).
TEST_F(CreepLifeTest, TheTintIsTheFirstEffectKindOrTheSlowDownPlusTheDamageBlink)
{
    struct SCase
    {
        std::vector<uint32_t> m_Subtypes;
        bool m_bSlow;
        bool m_bHit;
        bool m_bTinted;
        CColor m_Tint;
    };
    const SCase Cases[] = {
        {{}, false, false, false, CColor(0.0f, 0.0f, 0.0f, 1.0f)},
        {{}, true, false, true, CColor(0.0f, 0.02f, 0.784f, 1.0f)},
        {{1}, false, false, true, CColor(0.482f, 0.0f, 0.584f, 1.0f)},
        {{2}, true, false, true, CColor(0.341f, 0.216f, 0.0f, 1.0f)},
        {{2, 1}, false, false, true, CColor(0.482f, 0.0f, 0.584f, 1.0f)},
        {{3}, false, false, false, CColor(0.0f, 0.0f, 0.0f, 1.0f)},
        {{1}, false, true, true, CColor(0.784f, 0.278f, 0.784f, 1.0f)},
        {{}, true, true, true, CColor(0.302f, 0.298f, 0.984f, 1.0f)},
    };
    int iCase = 0;
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(iCase++);
        TD::CCreep* pCreep = SpawnCreep();
        ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CCreepGoToCowState>(*pCreep); }));
        const float fSpeed = Case.m_bSlow ? CreepTest::CreepSpeed * 0.5f : CreepTest::CreepSpeed;
        if (Case.m_bSlow)
            pCreep->AddModifier(std::make_unique<CreepTest::CSpeedSetter>(MakeSpeedData("TintSlow"), fSpeed));
        for (uint32_t uSubtype : Case.m_Subtypes)
        {
            auto Data = MakeSpeedData(("TintKind" + std::to_string(uSubtype)).c_str());
            Data->SetSubtype(uSubtype);
            pCreep->AddModifier(std::make_unique<CreepTest::CSpeedSetter>(Data, fSpeed));
        }
        Run(1);
        if (Case.m_bHit)
            pCreep->Damage(1.0f);
        CColor Tint;
        EXPECT_EQ(pCreep->GetTint(&Tint), Case.m_bTinted);
        EXPECT_NEAR(Tint.r, Case.m_Tint.r, 1e-5f);
        EXPECT_NEAR(Tint.g, Case.m_Tint.g, 1e-5f);
        EXPECT_NEAR(Tint.b, Case.m_Tint.b, 1e-5f);
        EXPECT_FLOAT_EQ(Tint.a, 1.0f);
        pCreep->Destroy();
    }
}
} // namespace
