/*
 * Checks the 4 by 4 matrix and the placement that builds one from position, rotation and scale.
 * Points are row vectors: the translation sits in elements 12 to 14, and in a product the left
 * operand acts first. Methods named Set replace the matrix, while the rotate, scale and translate
 * methods change what is there, so their order matters. Results are checked element by element or
 * by sending a point through the matrix, and misuse is read back from the assertion recorder.
 */
#include "base/maths/Transformation.h"

#include <cmath>

#include <gtest/gtest.h>

#include "base/maths/Placement.h"
#include "tests/support/TestSupport.h"

using Maths::CTransformation;

namespace
{
// Half of pi rounded to a float. Its cosine is not exactly 0, so results that depend on it are
// compared with a tolerance.
const float s_fQuarterTurn = 1.5707963f;

// Uses a separate result because TransformPoint reports an assertion when source and destination
// are the same object.
CFloat3 Transform(const CTransformation& _Matrix, const CFloat3& _Point)
{
    CFloat3 Result;
    _Matrix.TransformPoint(&Result, _Point);
    return Result;
}

void ExpectPoint(const CFloat3& _Point, float _x, float _y, float _z, const char* _szWhat)
{
    EXPECT_NEAR(_Point.x, _x, 1e-5f) << _szWhat;
    EXPECT_NEAR(_Point.y, _y, 1e-5f) << _szWhat;
    EXPECT_NEAR(_Point.z, _z, 1e-5f) << _szWhat;
}

void ExpectMatrixNear(const CTransformation& _Matrix, const CTransformation& _Expected)
{
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_NEAR(_Matrix[i], _Expected[i], 1e-6f) << "element " << i;
}

TEST(TransformationTest, NewMatrixIsIdentity)
{
    const CTransformation Matrix;
    // Multiples of 5 (0, 5, 10, 15) are the diagonal of a matrix of four columns.
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(Matrix[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    ExpectPoint(Transform(Matrix, CFloat3(1.0f, 2.0f, 3.0f)), 1.0f, 2.0f, 3.0f, "identity");
}

TEST(TransformationTest, RotationsTurnTheAxes)
{
    struct Case
    {
        // A pointer to the setter lets one table and one loop cover the three axes.
        void (CTransformation::*m_pSet)(float);
        CFloat3 m_From;
        CFloat3 m_To;
        const char* m_szWhat;
    };
    // Row vectors: a positive turn about z takes x to y, clockwise on a
    // screen whose y goes down.
    const Case Cases[] = {
        {&CTransformation::SetRotationZ, CFloat3(1, 0, 0), CFloat3(0, 1, 0), "z: x to y"},
        {&CTransformation::SetRotationZ, CFloat3(0, 1, 0), CFloat3(-1, 0, 0), "z: y to -x"},
        {&CTransformation::SetRotationX, CFloat3(0, 1, 0), CFloat3(0, 0, 1), "x: y to z"},
        {&CTransformation::SetRotationY, CFloat3(0, 0, 1), CFloat3(1, 0, 0), "y: z to x"},
        {&CTransformation::SetRotationY, CFloat3(1, 0, 0), CFloat3(0, 0, -1), "y: x to -z"},
    };
    for (const Case& c : Cases)
    {
        CTransformation Matrix;
        (Matrix.*c.m_pSet)(s_fQuarterTurn);
        ExpectPoint(Transform(Matrix, c.m_From), c.m_To.x, c.m_To.y, c.m_To.z, c.m_szWhat);
        EXPECT_EQ(Matrix[15], 1.0f) << c.m_szWhat;
    }
}

TEST(TransformationTest, ProductAppliesTheLeftOperandFirst)
{
    CTransformation Translation;
    Translation.SetTranslationMatrix(CFloat3(1.0f, 0.0f, 0.0f));
    CTransformation Rotation;
    Rotation.SetRotationZ(s_fQuarterTurn);

    CTransformation TranslateThenRotate;
    Translation.Multiply(Rotation, &TranslateThenRotate);
    // The origin moves to (1, 0, 0) and is then turned to (0, 1, 0). In the other order the turn
    // leaves the origin alone and the result is (1, 0, 0).
    ExpectPoint(Transform(TranslateThenRotate, CFloat3()), 0.0f, 1.0f, 0.0f, "translate, rotate");

    CTransformation RotateThenTranslate;
    Rotation.Multiply(Translation, &RotateThenTranslate);
    ExpectPoint(Transform(RotateThenTranslate, CFloat3()), 1.0f, 0.0f, 0.0f, "rotate, translate");

    // The element layout of a general product, row by row.
    float afA[16];
    float afB[16];
    // A holds 1 to 16 and B holds 16 down to 1, so swapped operands or mixed rows and columns give
    // other sums.
    for (unsigned i = 0; i < 16; ++i)
    {
        afA[i] = static_cast<float>(i + 1);
        afB[i] = static_cast<float>(16 - i);
    }
    CTransformation Product;
    CTransformation(afA).Multiply(CTransformation(afB), &Product);
    // Element 0 is row 0 of A (1, 2, 3, 4) times column 0 of B (16, 12, 8, 4), which is 80.
    // Element 14 takes row 3 and column 2, as 14 = 3 * 4 + 2.
    EXPECT_EQ(Product[0], 1 * 16 + 2 * 12 + 3 * 8 + 4 * 4);
    EXPECT_EQ(Product[3], 1 * 13 + 2 * 9 + 3 * 5 + 4 * 1);
    EXPECT_EQ(Product[14], 13 * 14 + 14 * 10 + 15 * 6 + 16 * 2);
}

TEST(TransformationTest, InPlaceProductMayUseItself)
{
    CTransformation Matrix;
    Matrix.SetTranslationMatrix(CFloat3(1.0f, 2.0f, 3.0f));
    // Both operands are also the destination. Writing elements before all of them were read would
    // spoil the later sums.
    Matrix *= Matrix;
    ExpectPoint(Matrix.GetTranslation(), 2.0f, 4.0f, 6.0f, "translation doubled");

    CTransformation Rotation;
    Rotation.SetRotationZ(0.5f);
    // The same overlap through the pointer argument: two turns of 0.5 must make one of 1.
    Rotation.Multiply(Rotation, &Rotation);
    CTransformation Expected;
    Expected.SetRotationZ(1.0f);
    ExpectMatrixNear(Rotation, Expected);
}

TEST(TransformationTest, OppositeTransformationsGiveTheIdentity)
{
    CTransformation Rotation;
    Rotation.SetRotationZ(0.7f);
    // RotateZ adds to the rotation set above; a second SetRotationZ would leave -0.7 instead of
    // cancelling it.
    Rotation.RotateZ(-0.7f);
    ExpectMatrixNear(Rotation, CTransformation::Identity());

    CTransformation Translation;
    Translation.SetTranslationMatrix(CFloat3(5.0f, -3.0f, 2.0f));
    CTransformation Back;
    Back.SetTranslationMatrix(CFloat3(-5.0f, 3.0f, -2.0f));
    Translation *= Back;
    ExpectMatrixNear(Translation, CTransformation::Identity());

    CTransformation Scaled;
    Scaled.ScaleX(4.0f);
    Scaled.ScaleY(0.5f);
    Scaled.ScaleX(0.25f);
    Scaled.ScaleY(2.0f);
    ExpectMatrixNear(Scaled, CTransformation::Identity());
}

TEST(TransformationTest, ElementOperations)
{
    CTransformation Matrix;
    Matrix.SetRotationZ(s_fQuarterTurn);
    Matrix.ScaleX(2.0f);
    Matrix.ScaleY(3.0f);
    Matrix.ScaleZ(4.0f);
    // Only the diagonal elements change.
    EXPECT_NEAR(Matrix[0], 0.0f, 1e-6f);
    // After a quarter turn the x and y parts are off the diagonal, so the scales of 2 and 3 do not
    // reach them. A full product with a scale matrix would have made this element 2 or 3.
    EXPECT_NEAR(Matrix[1], 1.0f, 1e-6f);
    EXPECT_NEAR(Matrix[4], -1.0f, 1e-6f);
    EXPECT_EQ(Matrix[10], 4.0f);

    // Starts again from the identity; the rotation and scales above would otherwise enter the
    // numbers below.
    Matrix.SetIdentity();
    Matrix.ScaleX(2.0f);
    Matrix.FlipX();
    EXPECT_EQ(Matrix[0], -2.0f);
    Matrix.Translate(1.0f, 2.0f, 3.0f);
    Matrix.Translate(1.0f, 1.0f, 1.0f);
    ExpectPoint(Matrix.GetTranslation(), 2.0f, 3.0f, 4.0f, "translate adds");
    // x is 1 * -2 + 2 = 0, y is 1 + 3 = 4 and z is 1 + 4 = 5.
    ExpectPoint(Transform(Matrix, CFloat3(1.0f, 1.0f, 1.0f)), 0.0f, 4.0f, 5.0f, "scaled and moved");
    // A value other than 1 here makes it visible that ClearTranslation also resets the last
    // element.
    Matrix[15] = 7.0f;
    Matrix.ClearTranslation();
    ExpectPoint(Matrix.GetTranslation(), 0.0f, 0.0f, 0.0f, "cleared");
    EXPECT_EQ(Matrix[15], 1.0f);
}

TEST(TransformationTest, Orthographic)
{
    TestSupport::CAssertionRecorder Recorder;
    CTransformation Matrix;
    // A negative height makes element 5 negative, which flips y. With near -1 and far 1, z becomes
    // 0.5 * z + 0.5, so the depth range is mapped to 0 to 1.
    Matrix.SetOrthographic(1024.0f, -1024.0f, -1.0f, 1.0f);
    EXPECT_EQ(Matrix[0], 2.0f / 1024.0f);
    EXPECT_EQ(Matrix[5], -2.0f / 1024.0f);
    EXPECT_EQ(Matrix[10], 0.5f);
    EXPECT_EQ(Matrix[14], 0.5f);
    EXPECT_EQ(Matrix[15], 1.0f);
    EXPECT_EQ(Recorder.GetCount(), 0u);
    // Near and far are equal, so the depth range is empty and has no scale.
    Matrix.SetOrthographicMatrix(2.0f, 2.0f, 1.0f, 1.0f);
    EXPECT_TRUE(Recorder.Contains("_fNear != _fFar failed"));
}

TEST(TransformationTest, ReportedMisuse)
{
    TestSupport::CAssertionRecorder Recorder;
    CTransformation Matrix;
    Matrix.ScaleX(0.0f);
    Matrix.ScaleY(0.0f);
    Matrix.ScaleZ(0.0f);
    CFloat3 Point(1.0f, 2.0f, 3.0f);
    // Replaces the whole matrix, so the zero scales above have no part in the point checked at the
    // end.
    Matrix.SetTranslationMatrix(CFloat3(1.0f, 1.0f, 1.0f));
    Matrix.TransformPoint(&Point, Point);
    ASSERT_EQ(Recorder.GetCount(), 4u);
    EXPECT_EQ(Recorder.GetReports()[0], "_fScale != 0.0f failed\n  \nin  at line 0");
    EXPECT_EQ(Recorder.GetReports()[1], "_fScale != 0.0f failed\n  \nin  at line 0");
    // Reports quote the condition as it is spelled in the source, and here there is no blank
    // before the operator. The texts must match exactly.
    EXPECT_EQ(Recorder.GetReports()[2], "_fScale!= 0.0f failed\n  \nin  at line 0");
    EXPECT_EQ(Recorder.GetReports()[3],
              "_pDest != &_src failed\n Do not pass same source and destination, computation "
              "result will be wrong \nin  at line 0");
    // The shared point still gets the right answer.
    ExpectPoint(Point, 2.0f, 3.0f, 4.0f, "same source and destination");
}

TEST(PlacementTest, MatrixFollowsTheSetters)
{
    Maths::CPlacement Placement;
    ExpectMatrixNear(Placement.GetMatrix(), CTransformation::Identity());

    Placement.SetPosition(CFloat3(10.0f, 20.0f, 0.0f));
    Placement.SetRotationZ(s_fQuarterTurn);
    Placement.SetScaleX(2.0f);
    Placement.SetScaleY(3.0f);
    CTransformation Expected;
    // The scales come after the rotation and touch just the diagonal, so building the expected
    // matrix in another order would give other elements.
    Expected.RotateZ(s_fQuarterTurn);
    Expected.ScaleX(2.0f);
    Expected.ScaleY(3.0f);
    Expected.Translate(10.0f, 20.0f, 0.0f);
    ExpectMatrixNear(Placement.GetMatrix(), Expected);
    // The quarter turn takes (1, 0, 0) to (0, 1, 0), unscaled because the diagonal is about 0; the
    // position then adds 10 and 20.
    ExpectPoint(Transform(Placement.GetMatrix(), CFloat3(1.0f, 0.0f, 0.0f)), 10.0f, 21.0f, 0.0f,
                "rotated then moved");

    // The cache is rebuilt after every change.
    Placement.SetPosition(CFloat3(0.0f, 0.0f, 0.0f));
    // GetMatrix was already called for the old position, so a cached matrix that was not renewed
    // would still give (10, 20, 0).
    ExpectPoint(Placement.GetMatrix().GetTranslation(), 0.0f, 0.0f, 0.0f, "moved back");
    Placement.SetRotationZ(0.0f);
    // Without a rotation the diagonal holds the scales alone. They have survived the changes of
    // position and angle.
    EXPECT_EQ(Placement.GetMatrix()[0], 2.0f);
    EXPECT_EQ(Placement.GetMatrix()[5], 3.0f);

    // Created this late so that the count covers the zero scale alone.
    TestSupport::CAssertionRecorder Recorder;
    Placement.SetScaleX(0.0f);
    EXPECT_EQ(Recorder.GetCount(), 1u);
}
} // namespace
