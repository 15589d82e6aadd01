/*
 * Steps cogs through their whole life on a small test map and checks the states they pass, where
 * they move and what the player is paid. A cog placed from a template runs a state machine that
 * moves only when the map is updated, so each test places it, perhaps grabs it, steps some frames
 * and then looks. The map owns the actors and deletes destroyed ones during a later update, so raw
 * pointers are used only while the object is known to be listed. The Barney tests reuse the cog
 * templates to check how he makes cogs and how he refuses to.
 */
#include "td/actors/objects/Gear.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Exception.h"
#include "td/actors/objects/Barney.h"
#include "td/actors/objects/GearStates.h"
#include "td/actors/TimedWait.h"
#include "tests/td/actors/objects/ObjectFixture.h"

using Engine::CTypedResourceHandle;

namespace
{
// A quarter second is exact in binary, so summed frames hit times such as 0.5 or 1.5 without
// rounding: a half-second animation is two frames.
constexpr float Frame = 0.25f;

class GearTest : public ObjectTest::ObjectFixture
{
protected:
    // Parameters 15 and 16 are the x and y a collected cog travels to, so the counter sits at (10,
    // 20) in every test here.
    GearTest()
    {
        MakeMap(4, 5);
        m_Services.m_Params[15] = 10.0f;
        m_Services.m_Params[16] = 20.0f;
    }

    // Every animation half a second or one, but the one said to last for ages.
    CTypedResourceHandle<TD::CGearTemplate> GearTemplate(const std::string& _strName, uint32_t _uValue,
                                                        float _fLifeTime, float _fAlertTime,
                                                        const std::string& _strAgesLong = "")
    {
        std::vector<SAnimation> Animations = {
            {"SpawnFromTower", 0.5f}, {"SpawnFromBarney", 0.5f}, {"Idle", 1.0f},     {"Alert", 1.0f},
            {"Despawn", 0.5f},        {"Grabbed", 0.5f},         {"TravelToGUI", 1.0f}, {"Register", 0.5f}};
        for (SAnimation& Animation : Animations)
            if (Animation.first == _strAgesLong)
                Animation.second = 3e38f;
        // The name becomes part of the template, skin and animation paths, so cases that need
        // different lengths pass different names.
        auto Template = MakeObjectTemplate<TD::CGearTemplate>(_strName, "Gear", Animations);
        TD::CGearParams Params;
        Params.m_uGearValue = _uValue;
        Params.m_fLifeTime = _fLifeTime;
        Params.m_fAlertTime = _fAlertTime;
        Template->SetParams(Params);
        return Template;
    }
};

// m_bMoved is false when the output is the target itself, which is how a caller learns that it has
// arrived.
struct SApproachCase
{
    float m_fCurrent;
    float m_fTarget;
    float m_fOut;
    bool m_bMoved;
};

TEST(Approach, CoversRatioTimesStepOfTheWayUntilWithinTheThreshold)
{
    // The third case is 2 away and the fourth exactly 4, so both give the target: the threshold
    // itself counts as near. The last is 4.1 away and still moves, by 4.1 x 0.7 = 2.87 to 97.13.
    TestSupport::CAssertionRecorder Reports;
    // Ratio 7, threshold 4, dt 0.1: 70 % of the way while farther than 4.
    const SApproachCase aCases[] = {
        {0.0f, 100.0f, 70.0f, true}, {100.0f, 0.0f, 30.0f, true}, {98.0f, 100.0f, 100.0f, false},
        {100.0f, 96.0f, 96.0f, false}, {100.0f, 95.9f, 100.0f - 4.1f * 0.7f, true},
    };
    for (const SApproachCase& Case : aCases)
    {
        float fTarget = Case.m_fTarget;
        // No case expects -1, so an output left unwritten fails the comparison.
        float fOut = -1.0f;
        EXPECT_EQ(TD::Approach(&Case.m_fCurrent, &fTarget, 0.1f, 7.0f, 4.0f, &fOut), Case.m_bMoved) << Case.m_fCurrent;
        EXPECT_FLOAT_EQ(fOut, Case.m_fOut) << Case.m_fCurrent;
    }
    // Checked before the bad calls below, because the recorder keeps counting for the whole test.
    EXPECT_EQ(Reports.GetCount(), 0u);
    float fCurrent = 0.0f;
    float fTarget = 50.0f;
    // The distance of 50 is far over the threshold, so false here comes from the null output and
    // not from having arrived.
    EXPECT_FALSE(TD::Approach(&fCurrent, &fTarget, 0.1f, 7.0f, 4.0f, nullptr));
    float fOut = 0.0f;
    // One call with both values zero must report both conditions, so the first failed check may
    // not end the call before the second.
    TD::Approach(&fCurrent, &fTarget, 0.0f, 0.0f, 4.0f, &fOut);
    EXPECT_TRUE(Reports.Contains("_fRatio != 0.0f"));
    EXPECT_TRUE(Reports.Contains("_fDeltaTime != 0.0f"));
}

struct SLifeCase
{
    const char* m_szName;
    float m_fLifeTime;
    float m_fAlertTime;
    // Grabbed before this frame; 0: never.
    int m_iGrabFrame;
    // The states in order, with a state that lasts several frames listed once.
    std::vector<Base::CTypeID> m_States;
    uint32_t m_uCogs;
};

TEST_F(GearTest, ACogWarnsVanishesOrIsCollectedAsItsTimesSay)
{
    using namespace TD;
    const Base::CTypeID Spawn = CGearSpawnFromTowerState::GetStaticType();
    const Base::CTypeID Idle = CGearIdleState::GetStaticType();
    const Base::CTypeID Alert = CGearAlertState::GetStaticType();
    const Base::CTypeID Despawn = CGearDespawnState::GetStaticType();
    const Base::CTypeID Grabbed = CGearGrabbedState::GetStaticType();
    const Base::CTypeID Travel = CGearGoToGUIState::GetStaticType();
    const Base::CTypeID Register = CGearRegisterState::GetStaticType();
    // Times run from placement. With an alert time of 1, five frames (1.25 s) have passed before
    // frame 6, so that grab meets Alert; with an alert time of 2, the grab before frame 4 comes at
    // 0.75 s, in Idle. An alert time that is negative or beyond the life time gives no Alert
    // state.
    const SLifeCase aCases[] = {
        {"no alert", 2.0f, -1.0f, 0, {Spawn, Idle, Despawn}, 0},
        {"life below the alert", 2.0f, 3.0f, 0, {Spawn, Idle, Despawn}, 0},
        {"alert then gone", 2.0f, 1.0f, 0, {Spawn, Idle, Alert, Despawn}, 0},
        {"grabbed while alerting", 3.0f, 1.0f, 6, {Spawn, Idle, Alert, Grabbed, Travel, Register}, 5},
        {"grabbed when idle", 3.0f, 2.0f, 4, {Spawn, Idle, Grabbed, Travel, Register}, 5},
    };
    for (const SLifeCase& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szName);
        // The player is shared by all cases, so the count must restart for m_uCogs to be this
        // case's pay alone.
        m_Player.ResetCogs();
        auto* pGear = Place<TD::CGear>(GearTemplate(std::string("Gear") + Case.m_szName, 5, Case.m_fLifeTime,
                                                    Case.m_fAlertTime),
                                       CFloat2(200.0f, 150.0f));
        std::vector<Base::CTypeID> Seen;
        // IsOnMap compares addresses without reading the object, so it can be asked after the cog
        // is deleted, and it must pass before pGear is used in the body. The 80 frames (20 s) only
        // stop a cog that never leaves.
        for (int iFrame = 1; iFrame <= 80 && IsOnMap(pGear); ++iFrame)
        {
            const Base::CState* pState = pGear->GetCurrentState();
            // The state is sampled before the grab and the step, so the state the cog was grabbed
            // in is recorded too. One that began and ended within a single step would not be seen.
            if (pState != nullptr && (Seen.empty() || Seen.back() != pState->GetType()))
                Seen.push_back(pState->GetType());
            if (iFrame == Case.m_iGrabFrame)
                pGear->Grab();
            Step(Frame);
        }
        EXPECT_EQ(Seen, Case.m_States);
        EXPECT_FALSE(IsOnMap(pGear));
        EXPECT_EQ(m_Player.GetCogCount(), Case.m_uCogs);
    }
}

// An animation file may say a cog appears, is grabbed, pays or fades for
// ages: it waits no longer than the longest wait, so a cog grabbed still
// pays and one left still fades, rather than staying on the field for good.
TEST_F(GearTest, AnAgesLongAnimationIsWaitedForNoLongerThanTheLongestWait)
{
    struct SCase
    {
        const char* m_szAnimation;
        bool m_bGrabbed;
    };
    const SCase aCases[] = {{"SpawnFromTower", false}, {"Despawn", false}, {"Grabbed", true}, {"Register", true}};
    for (const SCase& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szAnimation);
        m_Player.ResetCogs();
        auto* pGear = Place<TD::CGear>(
            GearTemplate(std::string("AgesLongGear") + Case.m_szAnimation, 5, 3.0f, -1.0f, Case.m_szAnimation),
            CFloat2(200.0f, 150.0f));
        // Idle after its half-second spawn.
        Step(Frame, 3);
        if (Case.m_bGrabbed)
            pGear->Grab();
        // Counts cogs by type, so nothing depends on pGear once the cog may have been deleted.
        const auto GearsOnMap = [&] {
            size_t uCount = 0;
            for (TD::CTDObject* pObject : m_pMap->All<TD::CTDObject>().ToVector())
                if (Base::DynamicCast<TD::CGear>(pObject) != nullptr)
                    ++uCount;
            return uCount;
        };
        // Its own steps beside the one waited for last a few seconds.
        for (float fTime = 0.0f; fTime < TD::LongestTimedWait + 6.0f && GearsOnMap() != 0; fTime += Frame)
            Step(Frame);
        EXPECT_EQ(GearsOnMap(), 0u);
        EXPECT_EQ(m_Player.GetCogCount(), Case.m_bGrabbed ? 5u : 0u);
        // The next case starts on a new map, so a cog left over from a failed case cannot be
        // counted in it.
        MakeMap(4, 5);
    }
}

TEST_F(GearTest, ATravellingCogClosesInOnTheCounterAndCountsWithinFourPixels)
{
    // The life of 100 s keeps expiry out of the way, and starting at the counter's y leaves only x
    // to change.
    auto* pGear = Place<TD::CGear>(GearTemplate("Gear", 3, 100.0f, -1.0f), CFloat2(110.0f, 20.0f));
    // Grabbed before its first update, the cog still plays its spawn and passes Idle first, yet it
    // stops being vacuumable at once.
    pGear->Grab();
    EXPECT_FALSE(pGear->CanBeVacuumed());
    // Spawn, Idle, then half a second of Grabbed.
    Step(Frame, 5);
    ASSERT_TRUE(IsIn<TD::CGearGoToGUIState>(pGear));
    // x: 110 -> 110 + (10 - 110) x 7 x 0.1 = 40; y already there.
    Step(0.1f);
    EXPECT_FLOAT_EQ(pGear->GetPosition().x, 40.0f);
    EXPECT_FLOAT_EQ(pGear->GetPosition().y, 20.0f);
    Step(0.1f);
    // 40 - 30 x 0.7 = 19, and the next step gives 19 - 9 x 0.7 = 12.7, which is 2.7 from the
    // counter and so near enough to register.
    EXPECT_FLOAT_EQ(pGear->GetPosition().x, 19.0f);
    Step(0.1f);
    EXPECT_FLOAT_EQ(pGear->GetPosition().x, 12.7f);
    // Within 4 on both axes: Register, without a last move.
    Step(0.1f);
    EXPECT_TRUE(IsIn<TD::CGearRegisterState>(pGear));
    EXPECT_FLOAT_EQ(pGear->GetPosition().x, 12.7f);
}

TEST_F(GearTest, ACogAlreadyAtTheCounterRegistersAtItsFirstTravellingUpdate)
{
    // Three pixels off on each axis, inside the threshold of 4, so no travelling move is made and
    // the position stays exactly as placed.
    auto* pGear = Place<TD::CGear>(GearTemplate("Gear", 3, 100.0f, -1.0f), CFloat2(13.0f, 17.0f));
    pGear->Grab();
    Step(Frame, 5);
    ASSERT_TRUE(IsIn<TD::CGearGoToGUIState>(pGear));
    Step(Frame);
    EXPECT_TRUE(IsIn<TD::CGearRegisterState>(pGear));
    EXPECT_EQ(pGear->GetPosition(), CFloat2(13.0f, 17.0f));
}

// Ten cogs on top of CogLimit - 2 would pass the limit. The sum is refused whole, not cut down to
// the 2 that would fit, and the cog still finishes Register and leaves the map.
TEST_F(GearTest, ASumThePlayerRefusesStillTakesTheCogAway)
{
    m_Player.ResetCogs();
    m_Player.AddCogs(TD::CTYXPlayer::CogLimit - 2);
    auto* pGear = Place<TD::CGear>(GearTemplate("Gear", 10, 100.0f, -1.0f), CFloat2(10.0f, 20.0f));
    pGear->Grab();
    Step(Frame, 12);
    EXPECT_FALSE(IsOnMap(pGear));
    EXPECT_EQ(m_Player.GetCogCount(), TD::CTYXPlayer::CogLimit - 2);
}

TEST_F(GearTest, ACogDrawsOnItsOwnLayerAndKeepsItsValues)
{
    auto* pGear = Place<TD::CGear>(GearTemplate("Gear", 7, 4.0f, 1.5f), CFloat2(10.0f, 20.0f));
    // Only the bits in the mask are checked; the rest of the key may vary.
    EXPECT_EQ(pGear->GetRenderKey() & 0xC000C000u, 0xC000C000u);
    EXPECT_EQ(pGear->GetGearValue(), 7u);
    EXPECT_TRUE(pGear->IsTypeOf(TD::IGrabbable::GetStaticType()));
    EXPECT_TRUE(pGear->CanBeVacuumed());
    // Five frames make 1.25 s, short of the alert time of 1.5. The sixth reaches it exactly, which
    // already counts, while the life of 4 s is far from over.
    Step(Frame, 5);
    EXPECT_FALSE(pGear->ShouldAlert());
    Step(Frame);
    EXPECT_TRUE(pGear->ShouldAlert());
    EXPECT_FALSE(pGear->IsExpired());
}

class BarneyTest : public GearTest
{
protected:
    // The raw pointer is taken before ownership moves to the map, and it stays good only as long
    // as the map keeps the actor. Without cogs the gear template is left unset, which is what the
    // refusal test needs.
    TD::CBarney* MakeBarney(bool _bWithCogs)
    {
        auto Template = MakeObjectTemplate<TD::CBarneyTemplate>(_bWithCogs ? "Barney" : "PoorBarney", "Barney", {});
        Template->SetGenerationDelay(4.5f);
        Template->SetCogLimit(12);
        if (_bWithCogs)
            Template->SetGearTemplate(GearTemplate("BarneyCog", 2, 10.0f, -1.0f));
        std::unique_ptr<TD::CBarney> pBarneyOwned = m_Manager.CreateActor<TD::CBarney>(Template);
        TD::CBarney* pBarney = pBarneyOwned.get();
        pBarney->Activate();
        m_pMap->AddChildActor(std::move(pBarneyOwned));
        pBarney->SetMap(m_pMap.get());
        pBarney->SetPosition(CFloat2(300.0f, 60.0f));
        return pBarney;
    }
};

TEST_F(BarneyTest, BarneyThrowsACogAtTheParameterPointFromHisSpawnState)
{
    // The cogs must appear at this point and not at Barney's own position of (300, 60).
    m_Services.m_Params[20] = 120.0f;
    m_Services.m_Params[21] = 40.0f;
    TD::CBarney* pBarney = MakeBarney(true);
    EXPECT_EQ(pBarney->GetGenerationDelay(), 4.5f);
    EXPECT_EQ(pBarney->GetMinGearLimit(), 12u);
    EXPECT_TRUE(pBarney->DoesGenerateCogs());
    EXPECT_EQ(pBarney->GetRenderKey() & 0xE0000000u, 0xE0000000u);
    const size_t uDrawn = m_pMap->GetRenderables().size();
    pBarney->GenerateCog();
    pBarney->GenerateCog();
    // No frame has been stepped, so cogs join the map, and below show their spawn state and
    // animation, within GenerateCog itself.
    EXPECT_EQ(m_pMap->GetCogCount(), 2u);
    std::vector<TD::CTDObject*> Objects = m_pMap->All<TD::CTDObject>().ToVector();
    for (TD::CTDObject* pObject : Objects)
    {
        auto* pGear = Base::DynamicCast<TD::CGear>(pObject);
        // The list must hold cogs alone: Barney is on the map too, but were he listed as a map
        // object the cast would give null and end the test here.
        ASSERT_NE(pGear, nullptr);
        EXPECT_EQ(pGear->GetPosition(), CFloat2(120.0f, 40.0f));
        EXPECT_TRUE(IsIn<TD::CGearSpawnFromBarneyState>(pGear));
        EXPECT_EQ(std::string(pGear->GetAnimationName().c_str()), "SpawnFromBarney");
    }
    EXPECT_GE(m_pMap->GetRenderables().size(), uDrawn);
}

TEST_F(BarneyTest, BarneyWithoutAStateNameOrACogTemplateRefusesWithTheReasons)
{
    TD::CBarney* pBarney = MakeBarney(false);
    EXPECT_FALSE(pBarney->DoesGenerateCogs());
    try
    {
        pBarney->Start();
        // Reached only if Start returns normally. It records a failure without throwing, so the
        // second refusal is still tried.
        ADD_FAILURE() << "started without a state name";
    }
    catch (const Base::CException& Error)
    {
        EXPECT_EQ(std::string(Error.GetMessage().c_str()),
                  "Call SetDefaultStateName from script on barney before launching the level");
    }
    try
    {
        pBarney->GenerateCog();
        ADD_FAILURE() << "generated a cog without a template";
    }
    catch (const Base::CException& Error)
    {
        EXPECT_EQ(std::string(Error.GetMessage().c_str()), "Do not change to this state if gearTemplate is invalid!!");
    }
    // Each refusal both reports its failed condition and throws, so the recorder is checked as
    // well as the messages.
    EXPECT_TRUE(m_Reports.Contains("!m_strDefaultStateName.IsEmpty()"));
    EXPECT_TRUE(m_Reports.Contains("m_pTemplate->GetGearTemplate().IsValidHandle()"));
    // GenerateCog must refuse before anything is added, leaving no half-made cog on the map.
    EXPECT_EQ(m_pMap->GetCogCount(), 0u);
}
} // namespace
