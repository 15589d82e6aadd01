// The ice's level and states on its own, and the tower's cold building up
// into it, freezing the tower and thawing under the zapper.
#include "td/actors/towers/Frost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Handle.h"
#include "td/actors/TimedWait.h"
#include "td/actors/towers/Tower.h"
#include "td/actors/towers/TowerStates.h"
#include "tests/td/actors/towers/TowerFixture.h"

using TowerTest::TileCenter;

namespace
{
constexpr float Tick = 0.1f;

class FrostTest : public TowerTest::TowerFixture
{
protected:
    void SetUp() override
    {
        TowerTest::TowerFixture::SetUp();
        for (const char* szName : {"Create", "Idle", "Freeze", "Destroy", "Idle2", "Freeze2", "Destroy2"})
            m_FrostTemplate->AddAnimation(szName, MakeAnimation(std::string("Frost") + szName, 0.25f));
    }

    // On the map, started at level 0.
    TD::CFrost* MakeFrost() { return MakeFrost(m_FrostTemplate); }
    TD::CFrost* MakeFrost(const Engine::CTypedResourceHandle<TD::CTDActorTemplate>& _Template)
    {
        auto pFrost = std::make_unique<TD::CFrost>(_Template);
        pFrost->Activate();
        pFrost->SetMap(m_pMap.get());
        pFrost->SetPosition(TileCenter(1, 1));
        pFrost->Start();
        return m_pMap->AddChildActor(std::move(pFrost));
    }
    static std::string StateOf(const TD::CFrost* _pFrost)
    {
        const Base::CState* pState = _pFrost->GetCurrentState();
        if (Base::DynamicCast<TD::CFrostCreateState>(pState) != nullptr)
            return "Create";
        if (Base::DynamicCast<TD::CFrostIdleState>(pState) != nullptr)
            return "Idle";
        if (Base::DynamicCast<TD::CFrostGrowState>(pState) != nullptr)
            return "Grow";
        if (Base::DynamicCast<TD::CFrostDestroyState>(pState) != nullptr)
            return "Destroy";
        return "(none)";
    }
};

enum class Action
{
    None,
    Increase,
    Freeze,
    Thaw,
};

// Before each 0.1 s step an action on the level; after it the state and
// the animation played (animations last 0.25 s).
struct SFrostStep
{
    Action m_Action;
    const char* m_szState;
    const char* m_szAnimation;
};

struct SFrostCase
{
    const char* m_szName;
    std::vector<SFrostStep> m_Steps;
    bool m_bRemovedAtEnd;
};

void PrintTo(const SFrostCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class FrostFlow : public FrostTest, public testing::WithParamInterface<SFrostCase>
{
};

TEST_P(FrostFlow, LevelChangesShowThroughTheStates)
{
    const SFrostCase& Case = GetParam();
    TD::CFrost* pFrost = MakeFrost();
    for (size_t i = 0; i < Case.m_Steps.size(); ++i)
    {
        const SFrostStep& Step = Case.m_Steps[i];
        switch (Step.m_Action)
        {
        case Action::Increase:
            pFrost->IncreaseLevel();
            break;
        case Action::Freeze:
            pFrost->SetFrozen();
            break;
        case Action::Thaw:
            EXPECT_FALSE(pFrost->Thaw());
            break;
        case Action::None:
            break;
        }
        Update(Tick);
        if (ChildrenOf<TD::CFrost>().empty())
        {
            EXPECT_EQ(std::string(Step.m_szState), "(removed)") << "step " << i;
            break;
        }
        EXPECT_EQ(StateOf(pFrost), Step.m_szState) << "step " << i;
        EXPECT_EQ(pFrost->GetAnimationName(), Step.m_szAnimation) << "step " << i;
    }
    EXPECT_EQ(ChildrenOf<TD::CFrost>().empty(), Case.m_bRemovedAtEnd);
    Update(Tick);
    if (Case.m_bRemovedAtEnd)
    {
        for (auto* pRenderable : m_pMap->GetRenderables())
            EXPECT_EQ(Base::DynamicCast<TD::CFrost>(pRenderable), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrostFlow,
    testing::Values(
        // Partly frozen it forms and idles; complete it grows with the
        // level-2 names; thawed it breaks up and leaves.
        SFrostCase{"CreateIdleGrowIdleDestroy",
                   {{Action::Increase, "Create", "Create"},
                    {Action::None, "Create", "Create"},
                    {Action::None, "Idle", "Idle"},
                    {Action::Freeze, "Grow", "Freeze2"},
                    {Action::None, "Grow", "Freeze2"},
                    {Action::None, "Grow", "Freeze2"},
                    {Action::None, "Idle", "Idle2"},
                    {Action::Thaw, "Destroy", "Destroy"},
                    {Action::None, "Destroy", "Destroy"},
                    {Action::None, "Destroy", "Destroy"},
                    {Action::None, "(removed)", ""}},
                   true},
        SFrostCase{"LevelZeroAtIdleDies",
                   {{Action::None, "Create", "Create"},
                    {Action::None, "Create", "Create"},
                    {Action::None, "Idle", "Idle"},
                    {Action::None, "Destroy", "Destroy"}},
                   false},
        // A rise while the ice forms is taken in by the idle state's entry:
        // no growing for it.
        SFrostCase{"RiseDuringCreateSeenOnlyByIdle",
                   {{Action::Increase, "Create", "Create"},
                    {Action::Increase, "Create", "Create"},
                    {Action::None, "Idle", "Idle2"},
                    {Action::None, "Idle", "Idle2"},
                    {Action::Increase, "Idle", "Idle2"}},
                   false}));

TEST_F(FrostTest, LevelStaysWithinZeroToTwo)
{
    TD::CFrost* pFrost = MakeFrost();
    EXPECT_EQ(pFrost->IncreaseLevel(), 1);
    EXPECT_TRUE(pFrost->IsPartlyFrozen());
    EXPECT_EQ(pFrost->IncreaseLevel(), 2);
    EXPECT_TRUE(pFrost->IsFrozen());
    EXPECT_EQ(pFrost->IncreaseLevel(), 2);
    EXPECT_FALSE(pFrost->Thaw());
    EXPECT_EQ(pFrost->GetLevel(), 0);
}

// An animation file may say the ice forms, grows or breaks up for ages: it
// waits no longer than the longest wait, so the ice of a tower that thawed
// still goes, rather than staying on show over it for the rest of the field.
TEST_F(FrostTest, AnAgesLongAnimationIsWaitedForNoLongerThanTheLongestWait)
{
    struct SCase
    {
        const char* m_szAnimation;
        // Partly frozen once idle, so that it grows.
        bool m_bGrows;
    };
    const SCase Cases[] = {{"Create", false}, {"Freeze", true}, {"Destroy", false}};
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szAnimation);
        const std::string strName = std::string("AgesLongFrost") + Case.m_szAnimation;
        auto Template =
            Resources().GetNamedResource<TD::CTDActorTemplate>("Data/Templates/" + strName + ".ahsactortemplate");
        Template->SetClassName("Frost");
        for (const char* szName : {"Create", "Idle", "Freeze", "Destroy"})
            Template->AddAnimation(szName, MakeAnimation(strName + szName,
                                                         std::string(szName) == Case.m_szAnimation ? 3e38f : 0.25f));
        Template->SetLoaded();
        TD::CFrost* pFrost = MakeFrost(Template);
        if (Case.m_bGrows)
        {
            for (int i = 0; i < 3; ++i)
                Update(Tick);
            ASSERT_EQ(StateOf(pFrost), "Idle");
            pFrost->IncreaseLevel();
            Update(Tick);
            ASSERT_EQ(StateOf(pFrost), "Grow");
        }
        EXPECT_FALSE(pFrost->Thaw());
        for (float fTime = 0.0f; fTime < TD::LongestTimedWait + 1.0f && !ChildrenOf<TD::CFrost>().empty();
             fTime += Tick)
            Update(Tick);
        EXPECT_TRUE(ChildrenOf<TD::CFrost>().empty()) << StateOf(pFrost);
        // Whatever was left goes with this map.
        MakeMap(6, 8);
    }
}

TEST_F(FrostTest, FrostParameterBlockOfAnotherClassIsFatal)
{
    TD::CFrost* pFrost = MakeFrost();
    TestSupport::CFatalThrows Fatal;
    TestSupport::CAssertionRecorder Reports;
    const TD::CTowerStateParams Wrong;
    EXPECT_THROW(pFrost->ChangeState<TD::CFrostIdleState>(Wrong), TestSupport::CFatalThrown);
    EXPECT_TRUE(Reports.Contains("Bad cast, object type is not this one"));
}

class TowerFrostTest : public FrostTest
{
protected:
    void SetUp() override
    {
        FrostTest::SetUp();
        SetGameParam(TowerTest::FrostToGrow, 1.25f);
        SetGameParam(TowerTest::FrostToFreeze, 2.25f);
        TD::CTowerParams Params;
        Params.m_uRange = 2;
        Params.m_fShootingDelay = 0.5f;
        m_pTower = Place<TD::CTower>(MakeTowerTemplate(Params, {{"Down", 0.2f}, {"EndDown", 0.2f}}), TileCenter(2, 2));
        m_pTower->SetFrostEnabled(true);
    }
    void Steps(int _iCount)
    {
        for (int i = 0; i < _iCount; ++i)
            Update(Tick);
    }
    std::string TowerState() const
    {
        const auto* pState = Base::DynamicCast<TD::CTowerState>(m_pTower->GetCurrentState());
        return pState != nullptr ? pState->GetAnimationName() : "(none)";
    }

    TD::CTower* m_pTower = nullptr;
};

// Below parameter 12 nothing shows; from 12 the ice grows while the tower
// goes on; at 13 the tower freezes, loses its target and stops.
TEST_F(TowerFrostTest, ColdGrowsIceAtParameter12AndFreezesAt13)
{
    Steps(12);
    EXPECT_EQ(m_pTower->GetFrostActor(), nullptr);
    Steps(1);
    ASSERT_NE(m_pTower->GetFrostActor(), nullptr);
    EXPECT_TRUE(m_pTower->GetFrostActor()->IsPartlyFrozen());
    EXPECT_FALSE(m_pTower->IsFrozen());
    EXPECT_EQ(TowerState(), "Idle");
    m_pTower->SetTarget(PlaceCreep(TileCenter(2, 3)));
    Steps(9);
    EXPECT_FALSE(m_pTower->IsFrozen());
    Steps(1);
    EXPECT_TRUE(m_pTower->IsFrozen());
    EXPECT_EQ(m_pTower->GetTarget(), nullptr);
    EXPECT_EQ(m_pTower->GetShootTimer(), 0.0f);
    Steps(1);
    EXPECT_EQ(TowerState(), "");
    // No shooting while frozen.
    Steps(5);
    EXPECT_EQ(m_pTower->GetShootTimer(), 0.0f);
    EXPECT_EQ(ChildrenOf<TD::CFrost>().size(), 1u);
}

// Zapping the ice for parameter 10 seconds melts it; the tower recovers
// through Down and EndDown, and its shoot timer is 0 after EndDown.
TEST_F(TowerFrostTest, ZappedIceThawsAndTheTowerRecoversThroughDown)
{
    m_pTower->Freeze();
    ASSERT_TRUE(m_pTower->IsFrozen());
    m_pTower->Overclock();
    EXPECT_FALSE(m_pTower->IsOverclocked()) << "a frozen tower cannot be overclocked";
    Steps(2);
    EXPECT_EQ(TowerState(), "");
    // The tower reads the ice's flash time of the frame before.
    int iZaps = 0;
    for (; iZaps < 40 && m_pTower->GetFrostActor() != nullptr; ++iZaps)
    {
        m_pTower->Zap();
        Update(Tick);
    }
    EXPECT_EQ(m_pTower->GetFrostActor(), nullptr);
    EXPECT_GE(iZaps, 30);
    EXPECT_EQ(m_pTower->GetFrost(), 0.0f);
    std::vector<std::string> States;
    for (int i = 0; i < 6; ++i)
    {
        Update(Tick);
        States.push_back(TowerState());
    }
    EXPECT_EQ(States, (std::vector<std::string>{"Down", "EndDown", "EndDown", "Idle", "Idle", "Idle"}));
    // The ice breaks up and leaves on its own.
    Steps(5);
    EXPECT_TRUE(ChildrenOf<TD::CFrost>().empty());
}

TEST_F(TowerFrostTest, ShootTimerIsZeroWhenEndDownIsLeft)
{
    m_pTower->Freeze();
    Steps(1);
    m_pTower->ResetFrost();
    while (TowerState() != "EndDown")
        Update(Tick);
    while (TowerState() == "EndDown")
        Update(Tick);
    EXPECT_EQ(TowerState(), "Idle");
    EXPECT_EQ(m_pTower->GetShootTimer(), 0.0f);
}

// No cold without the level's frost, on a tower that cannot freeze, or
// while overclocked.
TEST_F(TowerFrostTest, NoColdWhereFrostCannotTakeHold)
{
    m_pTower->SetFrostEnabled(false);
    Steps(30);
    EXPECT_EQ(m_pTower->GetFrost(), 0.0f);
    m_pTower->SetFrostEnabled(true);
    m_pTower->Overclock();
    Steps(3);
    EXPECT_EQ(m_pTower->GetFrost(), 0.0f);
}

// A saboteur and the destruction both melt the ice.
TEST_F(TowerFrostTest, DisassemblyAndDestructionMeltTheIce)
{
    Steps(14);
    ASSERT_NE(m_pTower->GetFrostActor(), nullptr);
    m_pTower->StartDisassembly(m_pTower);
    EXPECT_EQ(m_pTower->GetFrostActor(), nullptr);
    EXPECT_EQ(m_pTower->GetFrost(), 0.0f);
    m_pTower->StopDisassembly();
    m_pTower->Freeze();
    ASSERT_NE(m_pTower->GetFrostActor(), nullptr);
    m_pTower->Destroy();
    EXPECT_EQ(m_pTower->GetFrostActor(), nullptr);
}
// Whatever ends a tower, its ice goes with it and breaks up: none is left
// drawn where the tower stood. A saboteur's countdown (parameter 11, 4 s)
// melts the ice once as it starts, but the cold grows it again, or a
// freezer's skill lands, before the countdown completes.
TEST_F(TowerFrostTest, WhateverEndsATowerTakesItsIceAlong)
{
    struct SCase
    {
        const char* m_szWhat;
        void (*m_pEnd)(TD::CTower*);
    };
    const SCase aCases[] = {
        {"a disassembly the cold grew ice during",
         [](TD::CTower* _pTower) { _pTower->StartDisassembly(_pTower); }},
        {"a disassembly a freezer's skill landed during",
         [](TD::CTower* _pTower) {
             _pTower->StartDisassembly(_pTower);
             _pTower->Freeze();
         }},
        {"the tower taken off the field at once", [](TD::CTower* _pTower) { _pTower->RemoveFromLevel(); }},
        {"the tower destroyed", [](TD::CTower* _pTower) { _pTower->Destroy(); }},
    };
    const auto Template = MakeTowerTemplate(TD::CTowerParams(), {{"Destroy", 0.5f}}, "Iced.ahstowertemplate");
    m_pTower->RemoveFromLevel();
    for (const SCase& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szWhat);
        const Base::CHandle<TD::CTower> Tower(Place<TD::CTower>(Template, TileCenter(3, 3)));
        Tower->SetFrostEnabled(true);
        Steps(14);
        ASSERT_NE(Tower->GetFrostActor(), nullptr);
        Case.m_pEnd(Tower.Get());
        for (int iTick = 0; iTick < 60 && Tower.IsAlive(); ++iTick)
            Update(Tick);
        EXPECT_FALSE(Tower.IsAlive());
        // The ice breaks up and leaves on its own.
        Steps(5);
        EXPECT_TRUE(ChildrenOf<TD::CFrost>().empty());
    }
}

// Taken apart by the wrench (its "Destroy" playing for 3 s), a tower is
// destroyed whatever lands on it meanwhile: a freezer's skill, the level's
// cold reaching the freezing point, a dying clown's overclock. It shows no
// ice and no overclock and leaves when its animation has played.
TEST_F(TowerFrostTest, ATowerBeingDestroyedIsDestroyedWhateverLandsOnIt)
{
    struct SCase
    {
        const char* m_szWhat;
        void (*m_pLand)(TD::CTower*);
    };
    const SCase aCases[] = {
        {"a freezer's skill", [](TD::CTower* _pTower) { _pTower->Freeze(); }},
        {"the cold", [](TD::CTower*) {}},
        {"a dying clown", [](TD::CTower* _pTower) { _pTower->Overclock(); }},
    };
    const auto Template = MakeTowerTemplate(TD::CTowerParams(), {{"Destroy", 3.0f}}, "Wrenched.ahstowertemplate");
    for (const SCase& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szWhat);
        const Base::CHandle<TD::CTower> Tower(Place<TD::CTower>(Template, TileCenter(4, 4)));
        Tower->SetFrostEnabled(true);
        Steps(1);
        Tower->Destroy();
        for (int iTick = 0; iTick < 40 && Tower.IsAlive(); ++iTick)
        {
            Case.m_pLand(Tower.Get());
            Update(Tick);
            if (!Tower.IsAlive())
                break;
            EXPECT_TRUE(IsIn<TD::CTowerDestructionState>(Tower.Get())) << iTick;
            EXPECT_FALSE(Tower->IsFrozen()) << iTick;
            EXPECT_FALSE(Tower->IsOverclocked()) << iTick;
        }
        EXPECT_FALSE(Tower.IsAlive());
        // Nothing of it is left on the field but the ice it melted.
        Steps(5);
    }
}
} // namespace

namespace
{
// With no ice template to be had (an empty path), cold takes no hold: the
// tower is never frozen and goes on firing.
TEST_F(TowerFrostTest, WithoutAnIceTemplateATowerIsNeverStoppedForGood)
{
    m_Harness.Game().GetGameResourcePathManager()->GetData()->SetPath(TowerTest::FrostPath, Base::CFileName(""));
    m_pTower->Freeze();
    Steps(100);
    EXPECT_FALSE(m_pTower->IsFrozen());
    EXPECT_TRUE(m_pTower->IsReadyToShoot());
}
} // namespace
