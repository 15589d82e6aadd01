/*
 * Checks two time-driven helpers by feeding them hand-picked time steps and comparing their state
 * with worked-out values. CColorBlinker swings a colour's alpha between 0 and the alpha it was
 * given while its run time lasts; CTargetMotion carries a position toward a target until it
 * arrives or its time is up. The steps are passed in, so the results follow from the order and
 * size of the Update calls. The two end differently: a blinker with exactly 0 left still runs, a
 * motion with 0 left is done.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/skills/ColorBlinker.h"
#include "game/skills/TargetMotion.h"
#include "tests/support/TestSupport.h"

using Game::CColorBlinker;
using Game::CTargetMotion;

TEST(ColorBlinkerTest, AlphaRunsBetweenZeroAndTheColoursAlpha)
{
    // Colour, run time, then speed in alpha per second. A new blinker stands still until Restart:
    // the update of 1 s below leaves the colour as it was.
    CColorBlinker Blinker(CColor(0.25f, 0.5f, 0.75f, 1.0f), 10.0f, 4.0f);
    EXPECT_FALSE(Blinker.IsRunning());
    Blinker.Update(1.0f);
    EXPECT_EQ(Blinker.GetColor(), CColor(0.25f, 0.5f, 0.75f, 1.0f));

    Blinker.Restart();
    ASSERT_TRUE(Blinker.IsRunning());
    const struct
    {
        // The rows build on one another. 1 + 0.3 * 4 = 2.2 is cut to 1, then 1 - 0.3 * 4 = -0.2 is
        // cut to 0: the excess is dropped, not reflected back into the range.
        float m_fStep;
        float m_fAlpha;
        float m_fSpeed;
    } kSteps[] = {
        {0.3f, 1.0f, -4.0f},  // past the top: held at the colour's alpha, turned
        {0.3f, 0.0f, 4.0f},   // past 0: held at 0, turned
        {0.2f, 0.8f, 4.0f},
        {0.1f, 1.0f, -4.0f},  // from 0.8 by 0.1 s at 4: the top, turned
        {0.1f, 0.6f, -4.0f},
        {0.0f, 0.6f, -4.0f},
    };
    for (const auto& Step : kSteps)
    {
        Blinker.Update(Step.m_fStep);
        SCOPED_TRACE(&Step - kSteps);
        EXPECT_FLOAT_EQ(Blinker.GetColor().a, Step.m_fAlpha);
        EXPECT_EQ(Blinker.GetSpeed(), Step.m_fSpeed);
        EXPECT_EQ(Blinker.GetColor().r, 0.25f);
    }
}

TEST(ColorBlinkerTest, RunsOnceMoreAtZeroThenFreezes)
{
    // Starts at its upper bound of 0.5 going down, so 0.5 s at -1 brings the alpha to 0 just as
    // the time reaches 0.
    CColorBlinker Blinker(CColor(1.0f, 1.0f, 1.0f, 0.5f), 0.5f, -1.0f);
    Blinker.Restart();
    Blinker.Update(0.5f);
    EXPECT_EQ(Blinker.GetRemainingTime(), 0.0f);
    EXPECT_TRUE(Blinker.IsRunning());
    EXPECT_FLOAT_EQ(Blinker.GetColor().a, 0.0f);
    // The last running update goes below 0 and turns the blink upward...
    Blinker.Update(0.25f);
    EXPECT_FALSE(Blinker.IsRunning());
    EXPECT_FLOAT_EQ(Blinker.GetColor().a, 0.0f);
    EXPECT_EQ(Blinker.GetSpeed(), 1.0f);
    // ...but no later update moves it.
    Blinker.Update(0.25f);
    EXPECT_FLOAT_EQ(Blinker.GetColor().a, 0.0f);

    // A new colour sets both the bound and the alpha; Stop ends a new run.
    Blinker.SetColor(CColor(0.0f, 0.0f, 0.0f, 0.75f));
    EXPECT_EQ(Blinker.GetColor(), CColor(0.0f, 0.0f, 0.0f, 0.75f));
    Blinker.Restart();
    Blinker.Stop();
    EXPECT_FALSE(Blinker.IsRunning());
    // Stop leaves -1, below the 0 at which a blinker still runs.
    EXPECT_EQ(Blinker.GetRemainingTime(), -1.0f);
}

TEST(TargetMotionTest, MovesAtItsSpeedWithoutOvershootingForAtMostItsTime)
{
    // The diagonal is 50 long, so 10 units of way give 10 * (0.6, 0.8) = (6, 8). Arrival means
    // less than one unit left: 10.5 - 10 = 0.5 ends the motion, 11 - 10 = 1 does not.
    const struct
    {
        const char* m_szWhat;
        CFloat3 m_Start;
        CFloat3 m_Target;
        float m_fSpeed;
        float m_fTime;
        float m_fStep;
        CFloat3 m_Position;
        bool m_bGoesOn;
    } kCases[] = {
        {"one step along x", {0, 0, 0}, {100, 0, 0}, 10.0f, 100.0f, 1.0f, {10, 0, 0}, true},
        {"diagonal", {0, 0, 0}, {30, 40, 0}, 5.0f, 100.0f, 2.0f, {6, 8, 0}, true},
        {"step past the target lands on it", {0, 0, 0}, {5, 0, 0}, 10.0f, 100.0f, 1.0f, {5, 0, 0}, false},
        {"step exactly to the target", {0, 0, 0}, {10, 0, 0}, 10.0f, 100.0f, 1.0f, {10, 0, 0}, false},
        {"time out after moving", {0, 0, 0}, {100, 0, 0}, 10.0f, 0.5f, 0.5f, {5, 0, 0}, false},
        {"ends within one unit", {0, 0, 0}, {10.5f, 0, 0}, 10.0f, 100.0f, 1.0f, {10, 0, 0}, false},
        {"stops one unit short goes on", {0, 0, 0}, {11, 0, 0}, 10.0f, 100.0f, 1.0f, {10, 0, 0}, true},
        {"no speed stays", {0, 0, 0}, {50, 0, 0}, 0.0f, 5.0f, 1.0f, {0, 0, 0}, true},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szWhat);
        // The direction given here points along y, where none of the targets lies; the expected
        // positions show that Update steers by the target instead.
        CTargetMotion Motion(Case.m_Start, CFloat3(0, 1, 0), Case.m_fSpeed, Case.m_Target, Case.m_fTime);
        EXPECT_FALSE(Motion.IsDone());
        EXPECT_EQ(Motion.Update(Case.m_fStep), Case.m_bGoesOn);
        EXPECT_EQ(Motion.IsDone(), !Case.m_bGoesOn);
        EXPECT_NEAR(Motion.GetPosition().x, Case.m_Position.x, 1e-5f);
        EXPECT_NEAR(Motion.GetPosition().y, Case.m_Position.y, 1e-5f);
        EXPECT_NEAR(Motion.GetPosition().z, Case.m_Position.z, 1e-5f);
    }
}

TEST(TargetMotionTest, FollowsAMovingTarget)
{
    CTargetMotion Motion(CFloat3(0, 0, 0), CFloat3(1, 0, 0), 10.0f, CFloat3(100, 0, 0), 10.0f);
    EXPECT_TRUE(Motion.Update(1.0f));
    Motion.SetTarget(CFloat3(10, 50, 0));
    // From (10, 0, 0) the new target lies straight along y, so the direction turns at once and 10
    // units lead to (10, 10, 0).
    EXPECT_TRUE(Motion.Update(1.0f));
    EXPECT_NEAR(Motion.GetDirection().y, 1.0f, 1e-6f);
    EXPECT_NEAR(Motion.GetPosition().y, 10.0f, 1e-5f);
    EXPECT_NEAR(Motion.GetRemainingTime(), 8.0f, 1e-6f);
    EXPECT_FALSE(Motion.HasReachedTarget());
}

TEST(TargetMotionTest, UpdatingOnTheTargetReportsTheNullDirection)
{
    // Has to exist before the update to catch its report. Start and target are equal, so the way
    // between them has no length to normalize.
    TestSupport::CAssertionRecorder Reports;
    CTargetMotion Motion(CFloat3(3, 4, 0), CFloat3(1, 0, 0), 10.0f, CFloat3(3, 4, 0), 10.0f);
    EXPECT_TRUE(Motion.HasReachedTarget());
    EXPECT_FALSE(Motion.Update(0.1f));
    EXPECT_TRUE(Reports.Contains("Normalizing a null vector"));
    EXPECT_EQ(Motion.GetDirection().GetNorm2(), 0.0f);
    EXPECT_TRUE(Motion.IsDone());
}
