/*
 * Checks arithmetic, length and normalizing of the three-component float vector. Components are
 * compared one by one through a helper, and the misuse cases go on with the same null vector, so
 * their reports arrive in the order of the calls.
 */
#include "base/maths/Vector3.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace
{
void ExpectVector(const CFloat3& _v, float _x, float _y, float _z)
{
    EXPECT_FLOAT_EQ(_v.x, _x);
    EXPECT_FLOAT_EQ(_v.y, _y);
    EXPECT_FLOAT_EQ(_v.z, _z);
}

TEST(Vector3Test, Arithmetic)
{
    const CFloat3 a(1.0f, 2.0f, 3.0f);
    const CFloat3 b(-2.0f, 0.5f, 4.0f);
    ExpectVector(a + b, -1.0f, 2.5f, 7.0f);
    ExpectVector(a - b, 3.0f, 1.5f, -1.0f);
    ExpectVector(-a, -1.0f, -2.0f, -3.0f);
    ExpectVector(a * 2.0f, 2.0f, 4.0f, 6.0f);
    ExpectVector(b / 0.5f, -4.0f, 1.0f, 8.0f);
    // Dot product: -2 + 1 + 12 = 11.
    EXPECT_FLOAT_EQ(a * b, 11.0f);

    // Step by step: (-1, 2.5, 7), (-2, 1.5, 6), (-4, 3, 12), then (-1, 0.75, 3).
    CFloat3 c = a;
    c += b;
    c -= CFloat3(1.0f, 1.0f, 1.0f);
    c *= 2.0f;
    c /= 4.0f;
    ExpectVector(c, -1.0f, 0.75f, 3.0f);
}

TEST(Vector3Test, NormNormalizeAndNull)
{
    // 4 + 9 + 36 = 49 has the whole root 7, which allows exact comparison.
    CFloat3 v(2.0f, 3.0f, 6.0f);
    EXPECT_EQ(v.GetNorm2(), 49.0f);
    EXPECT_EQ(v.GetNorm(), 7.0f);
    EXPECT_FALSE(v.IsNull());
    v.Normalize();
    ExpectVector(v, 2.0f / 7.0f, 3.0f / 7.0f, 6.0f / 7.0f);

    TestSupport::CAssertionRecorder Recorder;
    CFloat3 Null = float3_Null();
    EXPECT_TRUE(Null.IsNull());
    EXPECT_EQ(Null.GetNorm(), 0.0f);
    Null.Normalize();
    ExpectVector(Null, 0.0f, 0.0f, 0.0f);
    // The second report; the one from Normalize stays first in the list.
    Null /= 0.0f;
    ASSERT_EQ(Recorder.GetCount(), 2u);
    EXPECT_EQ(Recorder.GetReports()[0],
              "norm2 > 0.0f failed\n Normalizing a null vector \nin  at line 0");
    EXPECT_EQ(Recorder.GetReports()[1], "_f != 0 failed\n  \nin  at line 0");
}
} // namespace
