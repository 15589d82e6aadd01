/*
 * Checks rounding down, rounding to the nearest whole number, linear interpolation and the
 * pseudo-random generator. The first three run through tables of inputs and results, with the
 * stress on negative values, limits and refused arguments. The generator is compared with known
 * sequences and then drawn from through ranges, which works only while the default seed and the
 * order of the draws stay the same.
 */
#include "base/maths/MathsFunctions.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "base/maths/RandomGenerator.h"
#include "tests/support/TestSupport.h"

namespace
{
TEST(MathsFunctionsTest, FloorIsATrueFloor)
{
    struct Case
    {
        float m_fValue;
        int32_t m_Expected;
    };
    // Cutting off the fraction would turn -0.25 into 0 and -1.5 into -1, so the negative rows tell
    // a floor from a cast. Values outside 32 bits stop at the nearest limit, and NaN gives the
    // lowest integer.
    const Case Cases[] = {
        {1.5f, 1},
        {1.0f, 1},
        {0.0f, 0},
        {-0.0f, 0},
        {-0.25f, -1},
        {-1.5f, -2},
        {-2.0f, -2},
        {-2.5f, -3},
        {2.9999998f, 2},
        {1e9f, 1000000000},
        {3e9f, std::numeric_limits<int32_t>::max()},
        {-3e9f, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : Cases)
        EXPECT_EQ(Maths::Floor(c.m_fValue), c.m_Expected) << c.m_fValue;
}

TEST(MathsFunctionsTest, RoundHalvesAwayFromZero)
{
    struct Case
    {
        float m_fValue;
        float m_fExpected;
    };
    // 1e10 has to come back unchanged although it does not fit a 32-bit integer.
    const Case Cases[] = {
        {2.5f, 3.0f},   {-2.5f, -3.0f}, {2.4f, 2.0f}, {-2.4f, -2.0f}, {0.0f, 0.0f},
        {-0.5f, -1.0f}, {0.5f, 1.0f},   {7.0f, 7.0f}, {1e10f, 1e10f},
    };
    for (const Case& c : Cases)
        EXPECT_EQ(Maths::Round(c.m_fValue), c.m_fExpected) << c.m_fValue;
}

TEST(MathsFunctionsTest, LinearInterpolation)
{
    struct Case
    {
        float m_fStart;
        float m_fEnd;
        float m_fElapsed;
        float m_fDuration;
        bool m_bResult;
        float m_fExpected;
    };
    // The result is start + (end - start) x elapsed / duration, as in 10 - 10 x 0.5 / 2 = 7.5.
    // With a duration of zero or less, or with equal ends, the call returns false and still
    // delivers the end value.
    const Case Cases[] = {
        {0.0f, 10.0f, 1.0f, 2.0f, true, 5.0f},
        {0.0f, 10.0f, 3.0f, 2.0f, true, 15.0f}, // not clamped
        {10.0f, 0.0f, 0.5f, 2.0f, true, 7.5f},
        {0.0f, 10.0f, 1.0f, 0.0f, false, 10.0f},
        {0.0f, 10.0f, 1.0f, -1.0f, false, 10.0f},
        {4.0f, 4.0f, 1.0f, 2.0f, false, 4.0f},
    };
    for (const Case& c : Cases)
    {
        // No row expects -1, so a result that was not written shows up, in the false rows too.
        float fResult = -1.0f;
        EXPECT_EQ(
            Maths::LinearInterpolation(c.m_fStart, c.m_fEnd, c.m_fElapsed, c.m_fDuration, &fResult),
            c.m_bResult);
        EXPECT_EQ(fResult, c.m_fExpected);
    }
    EXPECT_FALSE(Maths::LinearInterpolation(0.0f, 10.0f, 1.0f, 2.0f, nullptr));
}

TEST(RandomGeneratorTest, FixedSeedGivesAFixedSequence)
{
    // The classic runtime step: seed 1 starts 41, 18467, 6334.
    Maths::CRandomGenerator SeedOne(1);
    EXPECT_EQ(SeedOne.GetNext(), 41u);
    EXPECT_EQ(SeedOne.GetNext(), 18467u);
    EXPECT_EQ(SeedOne.GetNext(), 6334u);

    Maths::CRandomGenerator Generator;
    // The first number, 31677, is also what the first draw in the next test is worked out from.
    const uint32_t Expected[] = {31677, 9176, 5729, 2090, 30934, 11820, 11215, 32488};
    for (uint32_t uValue : Expected)
        EXPECT_EQ(Generator.GetNext(), uValue);
    EXPECT_EQ(Generator.GetMaxValue(), 32767u);
    EXPECT_EQ(&Maths::CRandomGenerator::GetInstance(), &Maths::CRandomGenerator::GetInstance());
}

TEST(RandomGeneratorTest, ValuesStayInTheirRange)
{
    Maths::CRandomGenerator Generator;
    // 31677 / 32767 of the way from 10 to 20.
    EXPECT_FLOAT_EQ(Generator.GetValue(Maths::CRange<float>(10.0f, 20.0f)),
                    10.0f + 10.0f * 31677.0f / 32767.0f);
    EXPECT_EQ(Generator.GetValue(Maths::CRange<float>(2.0f, 2.0f)), 2.0f);
    // The minimum starts at the top and the maximum at the bottom, so the final checks pass only
    // if the draws really come near both ends.
    float fMin = 1.0f;
    float fMax = 0.0f;
    for (int i = 0; i < 20000; ++i)
    {
        const float fValue = Generator.GetValue(Maths::CRange<float>(0.0f, 1.0f));
        ASSERT_GE(fValue, 0.0f);
        ASSERT_LE(fValue, 1.0f);
        fMin = std::min(fMin, fValue);
        fMax = std::max(fMax, fValue);
    }
    EXPECT_LT(fMin, 0.01f);
    EXPECT_GT(fMax, 0.99f);

    TestSupport::CAssertionRecorder Recorder;
    // 40000 is more than the generator's largest number, 32767. The draw is reported once, yet a
    // value within the upper bound still comes back.
    const float fValue = Generator.GetValue(Maths::CRange<float>(0.0f, 40000.0f));
    EXPECT_LE(fValue, 40000.0f);
    ASSERT_EQ(Recorder.GetCount(), 1u);
    EXPECT_EQ(Recorder.GetReports()[0],
              "_range.GetHighBound() <= m_MaxValue failed\n  \nin  at line 0");
}
} // namespace
