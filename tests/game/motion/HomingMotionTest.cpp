// The chase of a point: one step at the speed toward it, landing on it when
// closer than a step, and the end on arrival (closer than one unit) or when
// the life runs out.
#include "game/motion/HomingMotion.h"

#include <gtest/gtest.h>

namespace
{
struct SAdvanceCase
{
    const char* m_szName;
    CFloat3 m_Target;
    float m_fSpeed;
    float m_fLife;
    float m_fDeltaTime;
    bool m_bGoesOn;
    CFloat3 m_Position;
    bool m_bArrived;
};

void PrintTo(const SAdvanceCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class HomingMotionAdvance : public testing::TestWithParam<SAdvanceCase>
{
};

TEST_P(HomingMotionAdvance, OneStepFromTheOrigin)
{
    const SAdvanceCase& Case = GetParam();
    Game::CHomingMotion Motion;
    Motion.Init(CFloat3(0.0f, 0.0f, 0.0f), CFloat3(1.0f, 0.0f, 0.0f), Case.m_fSpeed, Case.m_Target, Case.m_fLife);
    EXPECT_EQ(Motion.Advance(Case.m_fDeltaTime), Case.m_bGoesOn);
    EXPECT_EQ(Motion.IsFinished(), !Case.m_bGoesOn);
    EXPECT_NEAR(Motion.GetPosition().x, Case.m_Position.x, 1e-4f);
    EXPECT_NEAR(Motion.GetPosition().y, Case.m_Position.y, 1e-4f);
    EXPECT_EQ(Motion.HasArrived(), Case.m_bArrived);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HomingMotionAdvance,
    testing::Values(
        SAdvanceCase{"StepTowardTheTarget", CFloat3(30, 40, 0), 10, 5, 1, true, CFloat3(6, 8, 0), false},
        SAdvanceCase{"StepLongerThanTheWayLandsOnIt", CFloat3(30, 40, 0), 100, 5, 1, false, CFloat3(30, 40, 0),
                     true},
        SAdvanceCase{"WithinOneUnitIsThere", CFloat3(0, 10.5f, 0), 10, 5, 1, false, CFloat3(0, 10, 0), true},
        SAdvanceCase{"LifeOverOnTheWay", CFloat3(100, 0, 0), 10, 0.5f, 0.5f, false, CFloat3(5, 0, 0), false},
        // Standing on the target: no direction to divide out, arrived.
        SAdvanceCase{"AlreadyOnTheTarget", CFloat3(0, 0, 0), 10, 5, 1, false, CFloat3(0, 0, 0), true},
        SAdvanceCase{"NoSpeedStays", CFloat3(50, 0, 0), 0, 5, 1, true, CFloat3(0, 0, 0), false}));

// A target moved between steps is chased from where the motion is.
TEST(HomingMotionTest, MovedTargetIsFollowed)
{
    Game::CHomingMotion Motion;
    Motion.Init(CFloat3(0, 0, 0), CFloat3(1, 0, 0), 10.0f, CFloat3(100, 0, 0), 10.0f);
    Motion.Advance(1.0f);
    Motion.SetTarget(10.0f, 50.0f, 0.0f);
    Motion.Advance(1.0f);
    EXPECT_NEAR(Motion.GetPosition().x, 10.0f, 1e-4f);
    EXPECT_NEAR(Motion.GetPosition().y, 10.0f, 1e-4f);
    EXPECT_NEAR(Motion.GetDirection().y, 1.0f, 1e-4f);
}
} // namespace
