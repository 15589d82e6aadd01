/*
 * Checks that vectors, colours and matrices become text and come back from it. Numbers are written
 * with six significant digits and one blank between them; reading cuts the text at blanks and
 * fills components in order. A wrong number of words is reported through an assertion, yet a value
 * still comes back, so the tests look at both the result and the recorder. Text that is not a
 * number gives 0 without a report.
 */
#include "base/maths/MathsText.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using Base::CString;

namespace
{
TEST(MathsTextTest, ExactTexts)
{
    EXPECT_EQ(Base::ConvertToString(CFloat2(1.0f, -0.25f)), "1 -0.25");
    EXPECT_EQ(Base::ConvertToString(CFloat3(1.0f, 0.5f, -2.0f)), "1 0.5 -2");
    EXPECT_EQ(Base::ConvertToString(CColor(1.0f, 0.0f, 0.5f, 0.333333f)), "1 0 0.5 0.333333");
    // Exponents are padded to three digits, so 1e6 must read "1e+006" and not "1e+06".
    EXPECT_EQ(Base::ConvertToString(CFloat2(1e6f, 1.5e-7f)), "1e+006 1.5e-007");
    EXPECT_EQ(Base::ConvertToString(Maths::CTransformation::Identity()),
              "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1");

    Maths::CTransformation Moved;
    Moved.SetTranslationMatrix(CFloat3(100.0f, -20.5f, 3.0f));
    // The translation lands in elements 12 to 14, just before the closing 1, because the matrix is
    // written row by row.
    EXPECT_EQ(Base::ConvertToString(Moved), "1 0 0 0 0 1 0 0 0 0 1 0 100 -20.5 3 1");
}

TEST(MathsTextTest, RoundTrips)
{
    TestSupport::CAssertionRecorder Recorder;
    const CFloat2 Vector2(-12.5f, 0.0001f);
    const CFloat2 Vector2Back = CFloat2::FromString(Base::ConvertToString(Vector2));
    EXPECT_EQ(Vector2Back.x, Vector2.x);
    EXPECT_EQ(Vector2Back.y, Vector2.y);

    const CFloat3 Vector3(1.0f, 0.5f, -2.0f);
    const CFloat3 Vector3Back = Base::ConvertToFloat3(Base::ConvertToString(Vector3));
    EXPECT_EQ(Vector3Back.x, 1.0f);
    EXPECT_EQ(Vector3Back.y, 0.5f);
    EXPECT_EQ(Vector3Back.z, -2.0f);

    const CColor Color(0.125f, 1.0f, 0.0f, 0.75f);
    EXPECT_EQ(Base::ConvertToColor(Base::ConvertToString(Color)), Color);

    Maths::CTransformation Matrix;
    Matrix.SetRotationZ(0.5f);
    Matrix.ScaleX(2.0f);
    Matrix.Translate(10.0f, -4.0f, 0.25f);
    const Maths::CTransformation Back =
        Base::ConvertToTransformation(Base::ConvertToString(Matrix));
    // The allowed error grows with elements above 1 and stays at 1e-5 below that: the translation
    // of 10 may be off by 1e-4.
    for (unsigned i = 0; i < 16; ++i)
    {
        // Six significant digits are kept.
        EXPECT_NEAR(Back[i], Matrix[i], 1e-5f * std::max(1.0f, std::fabs(Matrix[i]))) << i;
    }
    EXPECT_EQ(Recorder.GetCount(), 0u);
}

TEST(MathsTextTest, ReadingOrderAndExtraWords)
{
    TestSupport::CAssertionRecorder Recorder;
    // Five words for four components: the first four are used, the fifth is dropped, and the count
    // mismatch makes one report.
    EXPECT_EQ(Base::ConvertToColor("0.1 0.2 0.3 0.4 0.5"), CColor(0.1f, 0.2f, 0.3f, 0.4f));
    ASSERT_EQ(Recorder.GetCount(), 1u);
    EXPECT_EQ(Recorder.GetReports()[0], "params.GetSize() == 4 failed\n  \nin  at line 0");

    float afValues[16];
    CString strText;
    for (unsigned i = 0; i < 16; ++i)
    {
        // Multiples of 1.5 up to 22.5 are exact both as floats and in six digits, so the elements
        // can be compared with EXPECT_EQ below.
        afValues[i] = static_cast<float>(i) * 1.5f;
        strText += Base::ConvertToString(afValues[i]) + " ";
    }
    // A trailing blank makes no empty word.
    const Maths::CTransformation Matrix = Base::ConvertToTransformation(strText);
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(Matrix[i], afValues[i]) << i;
    // Still the one report from the colour above, so the sixteen words and the trailing blank
    // added none.
    EXPECT_EQ(Recorder.GetCount(), 1u);
}

TEST(MathsTextTest, MalformedTextsFallBackAndReport)
{
    struct Case
    {
        const char* m_szText;
        float m_x;
        float m_y;
        // Tells whether the word count was wrong; a word that fails to parse does not count as
        // such.
        bool m_bReported;
    };
    const Case Cases[] = {
        {"1  2", 1.0f, 0.0f, true}, // the middle word is empty
        {" 3 4", 0.0f, 3.0f, true}, // a leading blank makes an empty first word
        {"5", 5.0f, 0.0f, true},    // a missing word reads as 0
        {"", 0.0f, 0.0f, true},
        {"abc 7", 0.0f, 7.0f, false}, // not a number: 0
        {"2.5xyz -1e2", 2.5f, -100.0f, false},
        {"1\t2 3", 1.0f, 3.0f, false}, // only blanks separate
    };
    for (const Case& c : Cases)
    {
        // A new recorder for each case, so that a report from one text cannot satisfy the check of
        // the next.
        TestSupport::CAssertionRecorder Recorder;
        const CFloat2 v = CFloat2::FromString(c.m_szText);
        EXPECT_EQ(v.x, c.m_x) << '"' << c.m_szText << '"';
        EXPECT_EQ(v.y, c.m_y) << '"' << c.m_szText << '"';
        EXPECT_EQ(Recorder.Contains("params.GetSize() == 2 failed"), c.m_bReported)
            << '"' << c.m_szText << '"';
    }

    TestSupport::CAssertionRecorder Recorder;
    const CFloat3 Short = Base::ConvertToFloat3("1 2");
    EXPECT_EQ(Short.x, 1.0f);
    EXPECT_EQ(Short.y, 2.0f);
    EXPECT_EQ(Short.z, 0.0f);
    // One word that is not a number: the word count is reported, and all four components become 0.
    EXPECT_EQ(Base::ConvertToColor("garbage"), CColor(0, 0, 0, 0));
    const Maths::CTransformation Matrix = Base::ConvertToTransformation("9");
    EXPECT_EQ(Matrix[0], 9.0f);
    for (unsigned i = 1; i < 16; ++i)
        EXPECT_EQ(Matrix[i], 0.0f) << i;
    // One report for each of the three short texts, in call order, so index 0 is the vector and
    // index 2 the matrix.
    ASSERT_EQ(Recorder.GetCount(), 3u);
    EXPECT_EQ(Recorder.GetReports()[0], "params.GetSize() == 3 failed\n  \nin  at line 0");
    EXPECT_EQ(Recorder.GetReports()[2], "params.GetSize() == 16 failed\n  \nin  at line 0");
}
} // namespace
