/*
 * Checks the two-component vector, mainly with floats and at the end with integers. Float vectors
 * compare with a small tolerance, so tests that need exact values look at x and y directly.
 * Dividing by zero and normalizing a null vector are expected to raise one assertion each, which a
 * recorder catches and compares by its text.
 */
#include "base/maths/Vector2.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace
{
TEST(Vector2Test, Arithmetic)
{
    const CFloat2 a(1.0f, 2.0f);
    const CFloat2 b(3.0f, -4.0f);
    EXPECT_EQ(a + b, CFloat2(4.0f, -2.0f));
    EXPECT_EQ(a - b, CFloat2(-2.0f, 6.0f));
    EXPECT_EQ(-a, CFloat2(-1.0f, -2.0f));
    EXPECT_EQ(a * 2.0f, CFloat2(2.0f, 4.0f));
    EXPECT_EQ(b / 2.0f, CFloat2(1.5f, -2.0f));
    // Vector times vector is the dot product: 1 * 3 + 2 * -4 = -5.
    EXPECT_FLOAT_EQ(a * b, -5.0f);

    CFloat2 c = a;
    c += b;
    // The running value goes (4, -2), (3, -3), (9, -9) and last (1, -1).
    c -= CFloat2(1.0f, 1.0f);
    c *= 3.0f;
    EXPECT_EQ(c, CFloat2(9.0f, -9.0f));
    c /= 9.0f;
    EXPECT_EQ(c, CFloat2(1.0f, -1.0f));
}

TEST(Vector2Test, DivisionUsesTheFloatReciprocal)
{
    // 1/3 is rounded to a float before the product, so 3 / 3 is not exactly 1.
    const float fInverse = 1.0f / 3.0f;
    const CFloat2 v = CFloat2(3.0f, 7.0f) / 3.0f;
    // Compared by component, since the vector's own equality would hide a difference in the last
    // digit.
    EXPECT_EQ(v.x, 3.0f * fInverse);
    EXPECT_EQ(v.y, 7.0f * fInverse);
}

TEST(Vector2Test, DivisionByZeroIsReported)
{
    TestSupport::CAssertionRecorder Recorder;
    CFloat2 v(1.0f, 1.0f);
    v /= 0.0f;
    ASSERT_EQ(Recorder.GetCount(), 1u);
    EXPECT_EQ(Recorder.GetReports()[0], "_f != 0 failed\n  \nin  at line 0");
}

TEST(Vector2Test, EqualityTolerance)
{
    struct Case
    {
        CFloat2 m_Other;
        bool m_bEqual;
    };
    const CFloat2 Base(1.0f, 2.0f);
    // A difference of about 5e-7 still counts as equal and one of 1e-5 does not, so the tolerance
    // lies between them. Each component is tried alone, because one that differs is enough.
    const Case Cases[] = {
        {CFloat2(1.0f, 2.0f), true},       {CFloat2(1.0000005f, 2.0f), true},
        {CFloat2(1.0f, 1.9999995f), true}, {CFloat2(1.00001f, 2.0f), false},
        {CFloat2(1.0f, 2.00001f), false},  {CFloat2(-1.0f, 2.0f), false},
    };
    for (const Case& c : Cases)
    {
        EXPECT_EQ(Base == c.m_Other, c.m_bEqual) << c.m_Other.x << " " << c.m_Other.y;
        EXPECT_EQ(Base != c.m_Other, !c.m_bEqual) << c.m_Other.x << " " << c.m_Other.y;
    }
}

TEST(Vector2Test, NormAndNormalize)
{
    CFloat2 v(3.0f, 4.0f);
    EXPECT_EQ(v.GetNorm2(), 25.0f);
    EXPECT_EQ(v.GetNorm(), 5.0f);
    // Normalize works in place and returns the same object, so calls can be chained.
    EXPECT_EQ(&v.Normalize(), &v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    EXPECT_NEAR(v.GetNorm(), 1.0f, 1e-6f);

    TestSupport::CAssertionRecorder Recorder;
    CFloat2 Null(0.0f, 0.0f);
    Null.Normalize();
    // After the report the vector is still (0, 0), not the result of a division by a zero length.
    EXPECT_EQ(Null.x, 0.0f);
    EXPECT_EQ(Null.y, 0.0f);
    ASSERT_EQ(Recorder.GetCount(), 1u);
    EXPECT_EQ(Recorder.GetReports()[0],
              "norm2 > 0.0f failed\n Normalizing a null vector \nin  at line 0");
}

TEST(Vector2Test, Constants)
{
    struct Case
    {
        const CFloat2& m_Value;
        float m_x;
        float m_y;
    };
    // Up is (0, -1) and down is (0, 1): y grows downwards, as on the screen.
    const Case Cases[] = {
        {float2_Null(), 0.0f, 0.0f},  {float2_XAxis(), 1.0f, 0.0f}, {float2_YAxis(), 0.0f, 1.0f},
        {float2_Right(), 1.0f, 0.0f}, {float2_Left(), -1.0f, 0.0f}, {float2_Down(), 0.0f, 1.0f},
        {float2_Up(), 0.0f, -1.0f},
    };
    for (const Case& c : Cases)
    {
        EXPECT_EQ(c.m_Value.x, c.m_x);
        EXPECT_EQ(c.m_Value.y, c.m_y);
    }
    // Both calls must give the same object, so a reference to a constant can be kept.
    EXPECT_EQ(&float2_Up(), &float2_Up());
}

TEST(Vector2Test, IntegerVectorDividesExactly)
{
    using CInt2 = Maths::C2DVector<int32_t>;
    EXPECT_EQ(CInt2::GetZero(), CInt2(0, 0));
    // Multiplying by an integer reciprocal would give 0, as 1 / 7 is 0. The division is done
    // directly and truncates towards zero: -9 / 7 is -1.
    EXPECT_EQ(CInt2(49, -9) / 7, CInt2(7, -1));
    EXPECT_EQ(CInt2(5, 6) - CInt2(1, 8), CInt2(4, -2));
    // Integers compare exactly: the float tolerance must not make 1 equal 2.
    EXPECT_NE(CInt2(1, 0), CInt2(2, 0));
}
} // namespace
