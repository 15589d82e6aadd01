#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/resources/data/VfxData.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/towers/Tower.h"
#include "td/player/tools/TyxTrail.h"
#include "td/player/tools/ZapperStates.h"
#include "tests/support/TestSupport.h"
#include "tests/td/player/PlayerFixture.h"

namespace
{
using PlayerTest::TRecorder;

class ZapperTest : public PlayerTest::PlayerFixture
{
protected:
    static constexpr float Step = 0.25f;

    ZapperTest()
    {
        m_Template = Resources().GetNamedResource<TD::CZapperTemplate>("Data/Zap.ahszappertemplate");
        m_Template->m_fOverheatTime = 2.0f;
        m_Template->m_fDownTime = 1.0f;
        m_Template->m_fDPS = 4.0f;
        // Left unloaded: the effects wait for their data.
        m_Template->m_Vfx["Interaction"] = Resources().GetNamedResource<Engine::CVfxData>("Data/Fx/Hit.ahsvfx");
        m_Template->m_Vfx["NoInteraction"] = Resources().GetNamedResource<Engine::CVfxData>("Data/Fx/Miss.ahsvfx");
        m_Template->SetLoaded();
        m_Creep = MakeTemplate<TD::CCreepTemplate>("Data/Grunt.ahstemplate", "Grunt");
        m_Zapper.RegisterToEventOverHeatLevelChanged(&m_LevelChanged);
        m_Zapper.RegisterToEventBroken(&m_Broken);
        m_Zapper.RegisterToEventRepaired(&m_Repaired);
    }

    // Given the template and unlocked as the level does, then taken into the
    // hand and past its pick-up.
    void TakeZapper()
    {
        m_Zapper.SetTemplate(m_Template);
        m_Zapper.Unlock();
        Hand().ToggleZapper();
        Frames(3, Step);
        ASSERT_NE(Base::DynamicCast<TD::CZapperIdleInHandState>(m_Zapper.GetCurrentState()), nullptr);
    }
    TD::CCreep* PlaceCreep(const CFloat2& _Position)
    {
        TD::CCreep* pCreep = Place<TD::CCreep>(m_Creep, _Position);
        pCreep->SetLife(1000.0f);
        return pCreep;
    }

    TD::CZapper& m_Zapper = *m_pPlayer->GetZapperTool();
    Engine::CTypedResourceHandle<TD::CZapperTemplate> m_Template;
    Engine::CTypedResourceHandle<TD::CCreepTemplate> m_Creep;
    std::vector<std::string> m_Log;
    TRecorder<void(TD::CZapper*)> m_LevelChanged{[this](TD::CZapper* _p) {
        m_Log.push_back("level " + std::to_string(_p->GetOverheatLevel()) + " at " + std::to_string(_p->GetHeat()) +
                        " " + _p->GetShootSoundName());
    }};
    TRecorder<void(TD::CZapper*)> m_Broken{
        [this](TD::CZapper* _p) { m_Log.push_back("broken at " + std::to_string(_p->GetHeat())); }};
    TRecorder<void(TD::CZapper*)> m_Repaired{[this](TD::CZapper*) { m_Log.push_back("repaired"); }};
};

TEST_F(ZapperTest, HittingACreepHeatsItUpToTheBreakAndDownTimeRepairsIt)
{
    TakeZapper();
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 2));
    Move(TileCenter(2, 2));
    ASSERT_TRUE(Press());
    EXPECT_EQ(m_Zapper.GetShootSoundName(), Base::CString("Shoot1"));
    // The first frame enters the fire state and hits; each later one heats
    // by its length: 2 s of hitting per level, the break at exactly 6 s.
    Frames(1, Step);
    EXPECT_TRUE(m_Zapper.IsHitting());
    EXPECT_EQ(Base::DynamicCast<TD::CZapperFireState>(m_Zapper.GetCurrentState()) != nullptr, true);
    // The loop follows the level: Shoot2 from the moment it becomes 1.
    Frames(7, Step);
    EXPECT_EQ(m_Zapper.GetShootSoundName(), Base::CString("Shoot1"));
    Frames(1, Step);
    EXPECT_EQ(m_Zapper.GetShootSoundName(), Base::CString("Shoot2"));
    Frames(16, Step);
    // The event comes before the loop changes.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"level 1 at 2.000000 Shoot1", "level 2 at 4.000000 Shoot2",
                                               "level 3 at 6.000000 Shoot3", "broken at 6.000000"}));
    EXPECT_NE(Base::DynamicCast<TD::CZapperBrokenState>(m_Zapper.GetCurrentState()), nullptr);
    // 1 damage per frame of hitting (DPS 4 x 0.25 s).
    EXPECT_FLOAT_EQ(pCreep->GetLife(), 1000.0f - 25.0f);
    // Broken, the heat no longer rises, and DownTime later it is repaired
    // though the hand still holds it.
    m_Log.clear();
    Frames(4, Step);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"repaired", "level 0 at 0.000000 Shoot4"}));
    EXPECT_EQ(m_Zapper.GetShootSoundName(), Base::CString("Shoot1"));
    EXPECT_NE(Base::DynamicCast<TD::CZapperIdleInGUIState>(m_Zapper.GetCurrentState()), nullptr);
    EXPECT_EQ(m_Zapper.GetHeat(), 0.0f);
    EXPECT_TRUE(m_Zapper.IsGrabbed());
}

struct SHeatCase
{
    const char* m_szName;
    float m_fOverheatTime;
    float m_fHeat;
    bool m_bBreaks;
    uint32_t m_uLevel;
};

TEST_F(ZapperTest, HeatBreaksAtThreeLevelsExactlyAndNeverWithoutOverheatTime)
{
    const SHeatCase aCases[] = {
        {"just below", 2.0f, 5.75f, false, 2},
        {"exactly 3 x OverheatTime", 2.0f, 6.0f, true, 3},
        {"OverheatTime 0", 0.0f, 100.0f, false, 0},
        // More levels than a count holds: the most it can hold, not a wrap.
        {"OverheatTime a hair above 0", 1e-20f, 1.0f, true, UINT32_MAX},
    };
    for (const SHeatCase& Case : aCases)
    {
        m_Template->m_fOverheatTime = Case.m_fOverheatTime;
        TakeZapper();
        m_Log.clear();
        PlaceCreep(TileCenter(4, 4));
        Move(TileCenter(4, 4));
        Press();
        Frames(1, Step);
        m_Zapper.HeatUp(Case.m_fHeat - Step);
        // This frame heats by the last step.
        Frames(1, Step);
        EXPECT_EQ(m_Zapper.GetOverheatLevel(), Case.m_uLevel) << Case.m_szName;
        EXPECT_EQ(Base::DynamicCast<TD::CZapperBrokenState>(m_Zapper.GetCurrentState()) != nullptr, Case.m_bBreaks)
            << Case.m_szName;
        EXPECT_EQ(m_Broken.m_iCalls, Case.m_bBreaks ? 1 : 0) << Case.m_szName;
        Release();
        Hand().DropCurrentTool();
        m_Zapper.Reset();
        m_Broken.m_iCalls = 0;
    }
}

TEST_F(ZapperTest, OnlyTheFrontMostCreepIsHitAndACowOnlyTileMisses)
{
    TakeZapper();
    TD::CCreep* pBack = PlaceCreep(TileCenter(1, 1) - CFloat2(0, 10));
    TD::CCreep* pFront = PlaceCreep(TileCenter(1, 1) + CFloat2(0, 10));
    ASSERT_GT(pFront->GetRenderKey(), pBack->GetRenderKey());
    Move(TileCenter(1, 1));
    Press();
    Frames(4, Step);
    EXPECT_FLOAT_EQ(pFront->GetLife(), 996.0f);
    EXPECT_FLOAT_EQ(pBack->GetLife(), 1000.0f);
    EXPECT_TRUE(m_Zapper.HasInteractionEffect());
    EXPECT_FALSE(m_Zapper.HasMissEffect());

    // Cows are never zapped: the beam misses there and nothing heats.
    auto Cow = MakeTemplate<TD::CCowTemplate>("Data/Cow.ahstemplate", "Cow");
    Place<TD::CCow>(Cow, TileCenter(3, 5));
    Move(TileCenter(3, 5));
    // The fire state heats on the last frame's hit once more.
    Frames(1, Step);
    const float fHeat = m_Zapper.GetHeat();
    Frames(4, Step);
    EXPECT_FALSE(m_Zapper.IsHitting());
    EXPECT_TRUE(m_Zapper.HasMissEffect());
    EXPECT_FALSE(m_Zapper.HasInteractionEffect());
    EXPECT_EQ(m_Zapper.GetHeat(), fHeat);
}

TEST_F(ZapperTest, InputNeedsHeldTimeAndAMissedReleaseStopsAtTheNextMove)
{
    m_Zapper.SetTemplate(m_Template);
    m_Zapper.Unlock();
    Hand().ToggleZapper();
    // Taken this very frame: the press does nothing.
    EXPECT_FALSE(Press());
    EXPECT_FALSE(m_Zapper.IsZapping());
    Release();
    Frames(3, Step);
    EXPECT_TRUE(Press());
    EXPECT_TRUE(m_Zapper.IsZapping());
    // The release went elsewhere; the next move sees the button up.
    m_Mouse.SetButtonReleased(Engine::MouseButton::LeftButton);
    Move(TileCenter(0, 0));
    EXPECT_FALSE(m_Zapper.IsZapping());
    EXPECT_TRUE(m_Zapper.GetShootSoundName().empty());
}

TEST_F(ZapperTest, DroppingWhileFiringGoesToDropAndKeepsTheHeat)
{
    TakeZapper();
    PlaceCreep(TileCenter(2, 6));
    Move(TileCenter(2, 6));
    Press();
    Frames(5, Step);
    const float fHeat = m_Zapper.GetHeat();
    ASSERT_GT(fHeat, 0.0f);
    EXPECT_TRUE(Release(Engine::MouseButton::RightButton));
    EXPECT_FALSE(m_Zapper.IsZapping());
    Frames(1, Step);
    EXPECT_NE(Base::DynamicCast<TD::CZapperDropState>(m_Zapper.GetCurrentState()), nullptr);
    EXPECT_EQ(m_Zapper.GetHeat(), fHeat);
    // Taken back during the drop, it is picked up again directly.
    Hand().ToggleZapper();
    Frames(1, Step);
    EXPECT_NE(Base::DynamicCast<TD::CZapperGrabbState>(m_Zapper.GetCurrentState()), nullptr);
}

TEST_F(ZapperTest, ResetForgetsTemplateTrailAndHeat)
{
    auto Trail = Resources().GetNamedResource<Engine::CTrailData>("Data/Fx/Zap.ahstrail");
    m_Template->m_Trail = Trail;
    TakeZapper();
    ASSERT_NE(m_Zapper.GetTrail(), nullptr);
    const auto& Drawn = m_pMap->GetRenderables();
    const TD::IRenderableByMap* pTrail = m_Zapper.GetTrail();
    EXPECT_NE(std::find(Drawn.begin(), Drawn.end(), pTrail), Drawn.end());
    EXPECT_EQ(pTrail->GetRenderKey(), 0x60000000u);
    m_Zapper.HeatUp(3.0f);
    m_Zapper.Reset();
    EXPECT_TRUE(m_Zapper.IsLocked());
    EXPECT_EQ(m_Zapper.GetTrail(), nullptr);
    EXPECT_FALSE(m_Zapper.GetTemplate().IsValidHandle());
    EXPECT_EQ(m_Zapper.GetHeat(), 0.0f);
    EXPECT_EQ(m_Zapper.GetOverheatLevel(), 0u);
    EXPECT_EQ(std::find(Drawn.begin(), Drawn.end(), pTrail), Drawn.end());
}

// The heat falls by OverheatTime / cool-down time a second, in the hand
// (idle) and in the GUI alike, and not at all with a cool-down time of 0;
// in the hand the cursor follows the level: OverHeatingPlus, OverHeating,
// Idle.
struct SCoolingCase
{
    const char* m_szName;
    bool m_bInHand;
    float m_fCoolDownTime;
    float m_fSeconds;
    float m_fHeat;
    uint32_t m_uLevel;
    const char* m_szAnimation;
};

TEST_F(ZapperTest, TheHeatCoolsInTheHandAndTheGuiAtTheirRatesAndNotAtZero)
{
    const SCoolingCase aCases[] = {
        {"hand, no cooling", true, 0.0f, 4.0f, 5.0f, 2, "OverHeatingPlus"},
        {"hand, a level in 4 s", true, 4.0f, 2.0f, 4.0f, 2, "OverHeatingPlus"},
        {"hand, down to level 1", true, 4.0f, 4.0f, 3.0f, 1, "OverHeating"},
        {"hand, down to level 0", true, 4.0f, 8.0f, 1.0f, 0, "Idle"},
        {"hand, never below 0", true, 4.0f, 12.0f, 0.0f, 0, "Idle"},
        {"gui, no cooling", false, 0.0f, 4.0f, 5.0f, 2, "Idle"},
        {"gui, a level in 2 s", false, 2.0f, 2.0f, 3.0f, 1, "Idle"},
    };
    for (const char* szName : {"Idle", "OverHeating", "OverHeatingPlus", "Pickup"})
        m_Template->SetAnimation(szName, MakeAnimation((std::string("Data/Zap") + szName + ".ahsanim").c_str(),
                                                       std::string(szName) == "Pickup" ? 0.25f : 1.0f));
    for (const SCoolingCase& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szName);
        m_Template->m_fHandCoolDownTime = Case.m_bInHand ? Case.m_fCoolDownTime : 0.0f;
        m_Template->m_fGUICoolDownTime = Case.m_bInHand ? 0.0f : Case.m_fCoolDownTime;
        if (Case.m_bInHand)
            TakeZapper();
        else
        {
            m_Zapper.SetTemplate(m_Template);
            m_Zapper.Unlock();
            Frames(1, Step);
        }
        m_Zapper.HeatUp(5.0f);
        ASSERT_EQ(m_Zapper.GetOverheatLevel(), 2u);
        Frames(static_cast<int>(Case.m_fSeconds / Step), Step);
        EXPECT_FLOAT_EQ(m_Zapper.GetHeat(), Case.m_fHeat);
        EXPECT_EQ(m_Zapper.GetOverheatLevel(), Case.m_uLevel);
        EXPECT_EQ(m_Zapper.GetCurrentAnimation(), m_Template->GetAnimation(Case.m_szAnimation));
        Hand().DropCurrentTool();
        m_Zapper.Reset();
    }
}

TEST_F(ZapperTest, StateWithABlockOfAnotherKindIsFatal)
{
    TestSupport::CFatalThrows Throws;
    m_Zapper.SetTemplate(m_Template);
    m_Zapper.Unlock();
    const Base::CStateParams Other;
    EXPECT_THROW(m_Zapper.ChangeState<TD::CZapperFireState>(Other), TestSupport::CFatalThrown);
}
} // namespace

namespace
{
// An animation file may say the pick-up or the drop lasts for ages: the
// zapper waits for neither longer than its longest wait, so one in the hand
// comes to heat (and break) as it fires, and one put down comes to rest,
// where it cools.
TEST_F(ZapperTest, AnAgesLongPickupOrDropIsWaitedForNoLongerThanTheLongestWait)
{
    const int iLongestWait = static_cast<int>((TD::CZapperState::LongestTimedWait + 1.0f) / Step);
    m_Template->AddAnimation("Pickup", MakeAnimation("Data/Zap/AgesLongPickup.ahsanim", 3e38f));
    m_Zapper.SetTemplate(m_Template);
    m_Zapper.Unlock();
    Hand().ToggleZapper();
    Frames(iLongestWait, Step);
    EXPECT_NE(Base::DynamicCast<TD::CZapperIdleInHandState>(m_Zapper.GetCurrentState()), nullptr);

    m_Template->AddAnimation("Drop", MakeAnimation("Data/Zap/AgesLongDrop.ahsanim", 3e38f));
    EXPECT_TRUE(Release(Engine::MouseButton::RightButton));
    Frames(iLongestWait, Step);
    EXPECT_NE(Base::DynamicCast<TD::CZapperIdleInGUIState>(m_Zapper.GetCurrentState()), nullptr);
}
} // namespace

namespace
{
// A handler of what the beam sets off (here an alien's death) that puts the
// zapper down ends the beam as a drop just after the hit would: no hit, no
// interaction loop or effect left behind by the zapper on the shelf.
TEST_F(ZapperTest, AHandlerOfTheHitThatPutsTheZapperDownEndsTheBeam)
{
    TakeZapper();
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 2));
    pCreep->SetLife(0.5f);
    TRecorder<void(TD::CCreep*)> DropOnDeath{[this](TD::CCreep*) { Hand().DropCurrentTool(); }};
    pCreep->RegisterToEventDied(&DropOnDeath);
    Move(TileCenter(2, 2));
    ASSERT_TRUE(Press());
    Frames(1, Step);
    ASSERT_EQ(DropOnDeath.m_iCalls, 1);
    EXPECT_FALSE(m_Zapper.IsGrabbed());
    EXPECT_FALSE(m_Zapper.IsZapping());
    EXPECT_FALSE(m_Zapper.IsHitting());
    EXPECT_FALSE(m_Zapper.HasInteractionEffect());
    EXPECT_FALSE(m_Zapper.HasMissEffect());
}
} // namespace

namespace
{
// A tower whose destruction plays out in front of an alien is out of play:
// the beam passes over it to the alien behind.
TEST_F(ZapperTest, TheBeamPassesOverATowerBeingDestroyed)
{
    TakeZapper();
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 2) - CFloat2(0, 10));
    TD::CTower* pTower = Place<TD::CTower>(m_Cannon, TileCenter(2, 2) + CFloat2(0, 10));
    ASSERT_GT(pTower->GetRenderKey(), pCreep->GetRenderKey());
    pTower->Destroy();
    Move(TileCenter(2, 2));
    ASSERT_TRUE(Press());
    Frames(2, Step);
    EXPECT_TRUE(m_Zapper.IsHitting());
    EXPECT_LT(pCreep->GetLife(), 1000.0f);
}
} // namespace

namespace
{
// A handler of the overheat that locks the zapper (a script taking the tool
// away as it overheats) switches it off under its firing state: nothing of
// that state's update is left to come back when the zapper is unlocked (no
// break told then, no change asked of a switched-off zapper).
TEST_F(ZapperTest, AnOverheatHandlerThatLocksTheZapperLeavesNoBreakForTheUnlock)
{
    TakeZapper();
    PlaceCreep(TileCenter(2, 2));
    TRecorder<void(TD::CZapper*)> LockAtThree{[](TD::CZapper* _p) {
        if (_p->GetOverheatLevel() > 2)
            _p->Lock();
    }};
    m_Zapper.RegisterToEventOverHeatLevelChanged(&LockAtThree);
    Move(TileCenter(2, 2));
    ASSERT_TRUE(Press());
    TestSupport::CAssertionRecorder Asserts;
    Frames(26, Step);
    ASSERT_TRUE(m_Zapper.IsLocked());
    EXPECT_EQ(Asserts.GetCount(), 0u);
    EXPECT_EQ(m_Zapper.GetCurrentState(), nullptr);
    m_Zapper.Unlock();
    EXPECT_EQ(m_Broken.m_iCalls, 0);
    EXPECT_NE(Base::DynamicCast<TD::CZapperIdleInGUIState>(m_Zapper.GetCurrentState()), nullptr);
    m_Zapper.UnregisterFromEventOverHeatLevelChanged(&LockAtThree);
}
} // namespace
