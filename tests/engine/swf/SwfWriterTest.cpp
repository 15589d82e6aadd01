// The tests' SWF writer must write every value into a field wide enough for
// it, or refuse it: a value cut to its field's width makes a corrupt file
// that the tests would then take for the importer's fault.
#include "tests/support/SwfWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/swf/SwfRecords.h"
#include "tests/engine/swf/SwfTestSupport.h"

namespace SwfTest
{
namespace
{
using TestSupport::CSwfBitWriter;
namespace SwfRecord = TestSupport::SwfRecord;
namespace SwfTag = TestSupport::SwfTag;

// 1073741823, the largest value a signed field of 31 bits holds; the smallest is -kMax31 - 1. SWF
// states the width of these fields in a 5-bit count, so 31 is the widest a record can announce.
constexpr int32_t kMax31 = (1 << 30) - 1;

TEST(SwfWriterTest, ValuesNoFieldCanHoldAreRefused)
{
    // Each case builds its own writer, so a refusal leaves nothing behind for the next. Most
    // values lie just past their limit: three unsigned bits end at 7, two signed bits run from -2
    // to 1, and a tag code has 10 bits, so it ends at 1023. The label passes its length of 8
    // because the string would otherwise end at the zero byte.
    const struct
    {
        const char* m_szName;
        std::function<void()> m_Write;
    } Cases[] = {
        {"unsigned bits", [] { CSwfBitWriter().Bits(8, 3); }},
        {"more than 32 bits", [] { CSwfBitWriter().Bits(0, 33); }},
        {"signed bits", [] { CSwfBitWriter().SignedBits(2, 2); }},
        {"negative signed bits", [] { CSwfBitWriter().SignedBits(-3, 2); }},
        {"a value in no bits", [] { CSwfBitWriter().SignedBits(-1, 0); }},
        {"beyond 16.16", [] { CSwfBitWriter().FixedBits(40000.0, 31); }},
        {"rectangle of 32 bits",
         [] {
             CSwfBitWriter Writer;
             // The sum is 2^30, which still fits int32_t but needs 32 bits once signed.
             SwfRecord::Rect(Writer, 0, kMax31 + 1, 0, 0);
         }},
        {"translation of 32 bits",
         [] {
             CSwfBitWriter Writer;
             TestSupport::SSwfMatrix Matrix;
             Matrix.m_TranslateX = std::numeric_limits<int32_t>::min();
             SwfRecord::Matrix(Writer, Matrix);
         }},
        {"scale of 32 bits",
         [] {
             CSwfBitWriter Writer;
             TestSupport::SSwfMatrix Matrix;
             Matrix.m_bHasScale = true;
             // In 16.16 this is 16384 * 65536 = 2^30, again one past kMax31.
             Matrix.m_dScaleY = 16384.0;
             SwfRecord::Matrix(Writer, Matrix);
         }},
        {"colour term of 16 bits",
         [] {
             CSwfBitWriter Writer;
             TestSupport::SSwfColorTransform Transform;
             Transform.m_bHasAdd = true;
             // The width of colour terms is a 4-bit count, so they have at most 15 signed bits,
             // which end at 16383.
             Transform.m_Add[2] = 16384;
             SwfRecord::ColorTransform(Writer, Transform);
         }},
        {"tag code", [] { SwfTag::Make(1024, {}); }},
        {"zero byte in a string", [] { SwfTag::FrameLabel(std::string("Do\0Event", 8)); }},
        {"side that cannot be turned round",
         [] { SwfTag::DefineShapeWithBitmap(1, 2, std::numeric_limits<int32_t>::min(), 20); }},
        {"colour table", [] { SwfTag::DefineBitsLossless2ColorMapped(1, 1, 1, {}, {0}); }},
    };
    for (const auto& Case : Cases)
        EXPECT_THROW(Case.m_Write(), std::invalid_argument) << Case.m_szName;
}

// Takes the last values that still fit, next to those refused above, and reads them back through
// the importer's own reader.
TEST(SwfWriterTest, FieldsAtTheirLimitsReadBack)
{
    {
        CSwfBitWriter Writer;
        SwfRecord::Rect(Writer, -kMax31 - 1, kMax31, 0, 20);
        CBytesReader Reader(Writer.GetBytes());
        Engine::Swf::CSwfRect Rect;
        *Reader >> Rect;
        EXPECT_EQ(Rect.m_fXMin, static_cast<float>(-kMax31 - 1) / 20.0f);
        // A float cannot hold all 30 bits of kMax31, so the expected value is rounded by the same
        // cast before twips become pixels.
        EXPECT_EQ(Rect.m_fXMax, static_cast<float>(kMax31) / 20.0f);
        EXPECT_EQ(Rect.m_fYMax, 1.0f);
        // Nothing left over shows that reader and writer agree on the record's length.
        EXPECT_EQ(Reader->GetRemaining(), 0u);
    }
    {
        TestSupport::SSwfMatrix Source;
        Source.m_bHasScale = true;
        // -2^30 in 16.16: the negative end of the range reaches one step further than the positive
        // one.
        Source.m_dScaleX = -16384.0;
        Source.m_dScaleY = 0.5;
        Source.m_TranslateX = kMax31;
        Source.m_TranslateY = -kMax31 - 1;
        CSwfBitWriter Writer;
        SwfRecord::Matrix(Writer, Source);
        CBytesReader Reader(Writer.GetBytes());
        Engine::Swf::CMatrix Matrix;
        Matrix.Read(*Reader);
        EXPECT_EQ(Matrix.m_fScaleX, -16384.0f);
        EXPECT_EQ(Matrix.m_fScaleY, 0.5f);
        EXPECT_EQ(Matrix.m_fTranslateX, static_cast<float>(kMax31) / 20.0f);
        EXPECT_EQ(Matrix.m_fTranslateY, static_cast<float>(-kMax31 - 1) / 20.0f);
        EXPECT_EQ(Reader->GetRemaining(), 0u);
    }
    {
        TestSupport::SSwfColorTransform Source;
        Source.m_bHasMult = true;
        // Terms are in 256ths, so -16384 reads back as -64.
        Source.m_Mult[3] = -16384;
        Source.m_bHasAdd = true;
        Source.m_Add[0] = 16383;
        CSwfBitWriter Writer;
        SwfRecord::ColorTransform(Writer, Source);
        CBytesReader Reader(Writer.GetBytes());
        Engine::Swf::CColorTransformA Transform;
        *Reader >> Transform;
        EXPECT_EQ(Transform.m_Transformation.GetMultiplier().a, -64.0f);
        // Red was never set, so this checks the multiplier the writer uses by default.
        EXPECT_EQ(Transform.m_Transformation.GetMultiplier().r, 1.0f);
        EXPECT_EQ(Transform.m_Transformation.GetOffset().r, 16383.0f / 256.0f);
        EXPECT_EQ(Reader->GetRemaining(), 0u);
    }
    {
        CSwfBitWriter Writer;
        // The widths add up to one byte, 10 01 111 1. Zero is the one value allowed in no bits and
        // writes none, so the reads below skip it.
        Writer.SignedBits(-2, 2).SignedBits(1, 2).Bits(7, 3).SignedBits(0, 0).Bits(1, 1);
        CBytesReader Reader(Writer.GetBytes());
        EXPECT_EQ(Reader->ReadSignedBits(2), -2);
        EXPECT_EQ(Reader->ReadSignedBits(2), 1);
        EXPECT_EQ(Reader->ReadBits(3), 7u);
        EXPECT_EQ(Reader->ReadBits(1), 1u);
    }
}
} // namespace
} // namespace SwfTest
