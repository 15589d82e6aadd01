/*
 * Checks how CSwfStreamReader turns bytes into bit fields, numbers and strings, and how the file
 * header and the matrix, colour and fill records are built from those reads. Input is either
 * spelled out as bytes or made with CSwfBitWriter and CSwfWriter, then read through a
 * CBytesReader. Besides the values, the tests check where the reader stands afterwards, since a
 * record that takes one bit or byte too many shifts everything behind it. Bit fields and byte
 * reads share one reader, so the rules for realigning between them run through many of the cases.
 */
#include "engine/swf/SwfStreamReader.h"

#include <gtest/gtest.h>

#include "base/MemoryStream.h"
#include "engine/swf/SwfRecords.h"
#include "engine/swf/SwfTypes.h"
#include "tests/engine/swf/SwfTestSupport.h"
#include "tests/support/TestSupport.h"

namespace SwfTest
{
namespace
{
using TestSupport::CBytes;
using TestSupport::CSwfBitWriter;

TEST(SwfStreamReaderTest, RectExampleReadsInPixelsAndRealigns)
{
    // The first 5 bits, 01111, give a width of 15 bits for each of the four sides. That makes 5 +
    // 4 * 15 = 65 bits, rounded up to 9 bytes. The second side holds 11000 twips, which is 550
    // pixels, and the last one 8000, which is 400.
    CBytesReader Reader({0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x42});
    Engine::Swf::CSwfRect Rect;
    *Reader >> Rect;
    EXPECT_EQ(Rect.m_fXMin, 0.0f);
    EXPECT_EQ(Rect.m_fXMax, 550.0f);
    EXPECT_EQ(Rect.m_fYMin, 0.0f);
    EXPECT_EQ(Rect.m_fYMax, 400.0f);
    EXPECT_EQ(Reader->GetPosition(), 9u);
    uint8_t Next = 0;
    *Reader >> Next;
    EXPECT_EQ(Next, 0x42);
}

TEST(SwfStreamReaderTest, SignedAndFixedBitFields)
{
    struct SCase
    {
        uint32_t m_uPattern;
        uint32_t m_uCount;
        bool m_bFixed;
        double m_dExpected;
    };
    // Signed fields take their top bit as the sign, so five ones are -1 and a single 1 bit is -1
    // too. Fixed fields divide the signed value by 65536: 0x1C000 in 17 bits is 114688 - 131072 =
    // -16384, which gives -0.25. A field of 0 bits is 0 and moves nothing.
    const SCase Cases[] = {
        {0b11111, 5, false, -1.0},
        {0b01111, 5, false, 15.0},
        {0b1, 1, false, -1.0},
        {0b1'0000'0000'0000'0000, 17, true, -1.0},
        {0b01'1000'0000'0000'0000, 18, true, 1.5},
        {0b1'1100'0000'0000'0000, 17, true, -0.25},
        {0, 0, false, 0.0},
    };
    for (const SCase& Case : Cases)
    {
        CSwfBitWriter Writer;
        // The marker 101 follows directly, without alignment, so a field that took a bit too many
        // or too few spoils the next read.
        Writer.Bits(Case.m_uPattern, Case.m_uCount).Bits(0b101, 3);
        CBytesReader Reader(Writer.GetBytes());
        const double dValue = Case.m_bFixed ? Reader->ReadFixedBits(Case.m_uCount)
                                            : Reader->ReadSignedBits(Case.m_uCount);
        EXPECT_EQ(dValue, Case.m_dExpected) << Case.m_uCount << " bits of " << Case.m_uPattern;
        // The field took exactly its bits.
        EXPECT_EQ(Reader->ReadBits(3), 0b101u) << Case.m_uCount;
    }
}

TEST(SwfStreamReaderTest, ByteReadsSkipThePartlyReadByte)
{
    // 0xAB is 10101 011 in bits, of which 101 is taken first. The whole byte has been fetched by
    // then, so the byte read gives 0xCD, and the 01011 left over stays in the bit buffer. Code
    // that starts a new bit field after byte reads therefore has to call ResetBits, or it gets
    // stale bits.
    CBytesReader Reader({0xAB, 0xCD});
    EXPECT_EQ(Reader->ReadBits(3), 0b101u);
    uint8_t Byte = 0;
    *Reader >> Byte;
    EXPECT_EQ(Byte, 0xCD);
    // Without ResetBits the rest of the first byte is still there.
    EXPECT_EQ(Reader->ReadBits(5), 0b01011u);
    Reader->ResetBits();
    EXPECT_EQ(Reader->GetPosition(), 2u);
}

TEST(SwfStreamReaderTest, StringsAppendAndStopAtTheZeroByte)
{
    CBytesReader Reader({0x00, 'a', 'b', 0x00});
    Engine::Swf::CSwfString String;
    *Reader >> String;
    EXPECT_EQ(String.m_strString, "");
    EXPECT_EQ(Reader->GetPosition(), 1u);
    // Reading adds to the text already there and does not clear it, so a string object that is
    // used again must be emptied by its user.
    String.m_strString = "x";
    *Reader >> String;
    EXPECT_EQ(String.m_strString, "xab");

    // Cut short: the end of the data ends the string.
    TestSupport::CAssertionRecorder Recorder;
    // There is no closing zero byte; the text read so far is kept and the failure shows in
    // HasReadPastEnd.
    CBytesReader Short({'a', 'b'});
    Engine::Swf::CSwfString Cut;
    *Short >> Cut;
    EXPECT_EQ(Cut.m_strString, "ab");
    EXPECT_TRUE(Short->HasReadPastEnd());
}

TEST(SwfStreamReaderTest, ReadsOverAStreamAndChains)
{
    CSwfBitWriter Writer;
    // Three widths in a row, each with a value whose bytes differ or whose place matters, so a
    // wrong byte order or a wrong size shows up.
    Writer.U16(0x1234).U32(0xDEADBEEF).U8(7);
    const CBytes Bytes = Writer.GetBytes();
    Base::CMemoryStream Stream(Base::CBuffer(Bytes.data(), Bytes.size()));
    Engine::Swf::CSwfStreamReader Reader(&Stream);
    EXPECT_EQ(Reader.GetStream(), &Stream);
    EXPECT_TRUE(Reader.IsTypeOf(Base::IBinaryStreamReader::GetStaticType()));
    uint16_t uShort = 0;
    uint32_t uLong = 0;
    uint8_t uByte = 0;
    Reader >> uShort >> uLong >> uByte;
    EXPECT_EQ(uShort, 0x1234);
    EXPECT_EQ(uLong, 0xDEADBEEFu);
    EXPECT_EQ(uByte, 7);
    // Using up the last byte does not count as reading past the end; the flag needs a read that
    // finds too little.
    EXPECT_FALSE(Reader.HasReadPastEnd());
    EXPECT_EQ(Reader.GetRemaining(), 0u);
}

TEST(SwfFileHeaderTest, ReadsTheWritersHeaderAndFrameRates)
{
    struct SCase
    {
        uint16_t m_uRate;
        float m_fExpected;
    };
    // Signed 8.8 fixed point, the raw value divided by 256: 0x1800 is 6144 / 256 = 24, 0x8000 is
    // -32768 / 256 = -128, and 0xFF80 is -128 / 256 = -0.5.
    const SCase Cases[] = {{0x1800, 24.0f}, {0x0C80, 12.5f}, {0x8000, -128.0f}, {0xFF80, -0.5f}};
    for (const SCase& Case : Cases)
    {
        TestSupport::CSwfWriter Writer;
        Writer.SetFrameRate(Case.m_uRate);
        // The writer takes twips, 20 to a pixel; the header gives pixels back.
        Writer.SetFrameSize(550 * 20, 400 * 20);
        Writer.SetFrameCount(42);
        Writer.Add(TestSupport::SwfTag::End());
        const CBytes File = Writer.Build();
        CBytesReader Reader(File);
        Engine::Swf::CSwfFileHeader Header;
        ASSERT_TRUE(Header.Read(*Reader));
        EXPECT_STREQ(Header.m_Signature, "FWS");
        EXPECT_EQ(Header.m_Version, 10);
        // The length in the header counts the whole file, the header itself included.
        EXPECT_EQ(Header.m_FileLength, File.size());
        EXPECT_EQ(Header.m_FrameSize.m_fXMax, 550.0f);
        EXPECT_EQ(Header.m_FrameSize.m_fYMax, 400.0f);
        EXPECT_EQ(Header.m_fFrameRate, Case.m_fExpected) << Case.m_uRate;
        EXPECT_EQ(Header.m_FrameCount, 42);
        // The tags start right after the header.
        EXPECT_EQ(Reader->GetRemaining(), 2u);
    }
}

TEST(SwfFileHeaderTest, RefusesEverySignatureButFWS)
{
    TestSupport::CSwfWriter Writer;
    Writer.Add(TestSupport::SwfTag::End());
    struct SCase
    {
        CBytes m_File;
        const char* m_szReport;
    };
    CBytes Other = Writer.Build();
    Other[0] = 'Z';
    CBytes Lying = Writer.Build(true);
    Lying[4] = 0xFF; // a compressed file claiming a far larger length
    // A compressed file has a report of its own; a wrong first letter and a file of two bytes
    // share the other one.
    const SCase Cases[] = {
        {Writer.Build(true), "Trying to read a compressed SWF, only uncompressed can be read"},
        {Lying, "Trying to read a compressed SWF, only uncompressed can be read"},
        {Other, "signature is not FWS"},
        {{'F', 'W'}, "signature is not FWS"},
    };
    for (const SCase& Case : Cases)
    {
        TestSupport::CAssertionRecorder Recorder;
        CBytesReader Reader(Case.m_File);
        Engine::Swf::CSwfFileHeader Header;
        EXPECT_FALSE(Header.Read(*Reader));
        EXPECT_TRUE(Recorder.Contains(Case.m_szReport)) << Case.m_szReport;
        // Nothing after the signature was read.
        EXPECT_LE(Reader->GetPosition(), 3u);
        // Still 0, so the length in the file was not taken over, however large the compressed file
        // claims to be.
        EXPECT_EQ(Header.m_FileLength, 0u);
    }
}

TEST(SwfRecordsTest, MatrixExamples)
{
    {
        // Translation only, with no bits: 7 bits, then realigned.
        CBytesReader Reader({0x00, 0x55});
        Engine::Swf::CMatrix Matrix;
        *Reader >> Matrix;
        EXPECT_FALSE(Matrix.m_bHasScale);
        EXPECT_FALSE(Matrix.m_bHasRotate);
        // A part that is absent keeps its identity value: scale 1, skew and offset 0.
        EXPECT_EQ(Matrix.m_fScaleX, 1.0f);
        EXPECT_EQ(Matrix.m_fScaleY, 1.0f);
        EXPECT_EQ(Matrix.m_fRotateSkew0, 0.0f);
        EXPECT_EQ(Matrix.m_fTranslateX, 0.0f);
        EXPECT_EQ(Reader->GetPosition(), 1u);
    }
    {
        CSwfBitWriter Writer;
        // The scale flag, a width of 17, then the two scales: 0x10000 is only the sign bit, so
        // -1.0, and 0x08000 is 32768 / 65536 = 0.5. With no rotation and no offset bits this makes
        // 1 + 5 + 34 + 1 + 5 = 46 bits, and Align fills the sixth byte. The 0x42 is found only if
        // the matrix realigns as well.
        Writer.Bits(1, 1).Bits(17, 5).Bits(0x10000, 17).Bits(0x08000, 17).Bits(0, 1).Bits(0, 5).Align().U8(0x42);
        CBytesReader Reader(Writer.GetBytes());
        Engine::Swf::CMatrix Matrix;
        *Reader >> Matrix;
        EXPECT_TRUE(Matrix.m_bHasScale);
        EXPECT_EQ(Matrix.m_fScaleX, -1.0f);
        EXPECT_EQ(Matrix.m_fScaleY, 0.5f);
        uint8_t Next = 0;
        *Reader >> Next;
        EXPECT_EQ(Next, 0x42);
    }
    {
        // The values are exact in binary, so the round trip can be compared with EXPECT_EQ.
        // Offsets are turned from twips into pixels, 300 to 15 and -500 to -25, while scale and
        // skew are plain factors.
        TestSupport::SSwfMatrix Written;
        Written.m_bHasScale = true;
        Written.m_dScaleX = 2.5;
        Written.m_dScaleY = -0.75;
        Written.m_bHasRotate = true;
        Written.m_dRotateSkew0 = 0.125;
        Written.m_dRotateSkew1 = -3.0;
        Written.m_TranslateX = 300;
        Written.m_TranslateY = -500;
        CSwfBitWriter Writer;
        TestSupport::SwfRecord::Matrix(Writer, Written);
        CBytesReader Reader(Writer.GetBytes());
        Engine::Swf::CMatrix Matrix;
        *Reader >> Matrix;
        EXPECT_EQ(Matrix.m_fScaleX, 2.5f);
        EXPECT_EQ(Matrix.m_fScaleY, -0.75f);
        EXPECT_TRUE(Matrix.m_bHasRotate);
        EXPECT_EQ(Matrix.m_fRotateSkew0, 0.125f);
        EXPECT_EQ(Matrix.m_fRotateSkew1, -3.0f);
        EXPECT_EQ(Matrix.m_fTranslateX, 15.0f);
        EXPECT_EQ(Matrix.m_fTranslateY, -25.0f);
        EXPECT_EQ(Reader->GetRemaining(), 0u);
        EXPECT_FALSE(Reader->HasReadPastEnd());
    }
}

TEST(SwfRecordsTest, ColorTransformExamples)
{
    {
        // Add terms only, 9 bits: 255, 0, 0, 0.
        CSwfBitWriter Writer;
        // The add flag comes before the multiply flag, then the width in 4 bits. 255 needs 9 bits
        // because the terms are signed: in 8 bits it would read as -1.
        Writer.Bits(1, 1).Bits(0, 1).Bits(9, 4).Bits(255, 9).Bits(0, 9).Bits(0, 9).Bits(0, 9);
        CBytesReader Reader(Writer.GetBytes());
        Engine::Swf::CColorTransformA Transform;
        *Reader >> Transform;
        const CColor& Add = Transform.m_Transformation.GetOffset();
        const CColor& Mult = Transform.m_Transformation.GetMultiplier();
        // Terms are stored in units of 1/256, so 255 falls just short of 1.
        EXPECT_EQ(Add.r, 255.0f / 256.0f);
        EXPECT_EQ(Add.g + Add.b + Add.a, 0.0f);
        // The four missing multiply terms stay at 1 each.
        EXPECT_EQ(Mult.r + Mult.g + Mult.b + Mult.a, 4.0f);
        EXPECT_EQ(Reader->GetRemaining(), 0u);
    }
    {
        // Both: the multiply terms come first.
        CSwfBitWriter Writer;
        // 256 stands for a factor of 1 and takes 9 bits plus the sign, hence a width of 10.
        Writer.Bits(1, 1).Bits(1, 1).Bits(10, 4);
        for (uint32_t Value : {256u, 256u, 256u, 128u, 0u, 0u, 0u, 0u})
            Writer.Bits(Value, 10);
        CBytesReader Reader(Writer.GetBytes());
        Engine::Swf::CColorTransformA Transform;
        *Reader >> Transform;
        const CColor& Mult = Transform.m_Transformation.GetMultiplier();
        EXPECT_EQ(Mult.r, 1.0f);
        EXPECT_EQ(Mult.b, 1.0f);
        EXPECT_EQ(Mult.a, 0.5f);
        EXPECT_EQ(Transform.m_Transformation.GetOffset().r, 0.0f);
        EXPECT_EQ(Reader->GetRemaining(), 0u);
    }
}

TEST(SwfRecordsTest, FillStyles)
{
    {
        // A solid fill of a version 1 shape: type and RGB.
        CBytesReader Reader({0x00, 10, 20, 30, 0x77});
        // The shape version is given at construction because the bytes do not say whether a colour
        // has an alpha; 0x77 must be left unread here.
        Engine::Swf::CFillStyle Style(1);
        *Reader >> Style;
        EXPECT_TRUE(Style.m_bHasColor);
        EXPECT_EQ(Style.m_ColorRGB.m_uG, 20);
        EXPECT_EQ(Reader->GetPosition(), 4u);
    }
    {
        // Version 3 reads RGBA.
        CBytesReader Reader({0x00, 10, 20, 30, 40});
        Engine::Swf::CFillStyle Style(3);
        *Reader >> Style;
        EXPECT_EQ(Style.m_Color.m_uA, 40);
        EXPECT_EQ(Reader->GetRemaining(), 0u);
    }
    {
        // A linear gradient: matrix, then two RGB records (alpha made opaque).
        CBytesReader Reader({0x10, 0x00, 0x02, 0, 1, 2, 3, 255, 4, 5, 6});
        Engine::Swf::CFillStyle Style(1);
        *Reader >> Style;
        EXPECT_TRUE(Style.m_bHasGradientMatrix);
        EXPECT_TRUE(Style.m_bHasGradient);
        ASSERT_EQ(Style.m_Gradient.m_Records.size(), 2u);
        EXPECT_EQ(Style.m_Gradient.m_Records[1].m_uRatio, 255);
        EXPECT_EQ(Style.m_Gradient.m_Records[1].m_Color.m_uB, 6);
        EXPECT_EQ(Style.m_Gradient.m_Records[1].m_Color.m_uA, 255);
        EXPECT_EQ(Reader->GetRemaining(), 0u);
    }
    {
        // A clipped bitmap fill.
        CBytesReader Reader({0x41, 0x05, 0x00, 0x00});
        Engine::Swf::CFillStyle Style(1);
        *Reader >> Style;
        EXPECT_TRUE(Style.HasBitmap());
        EXPECT_EQ(Style.GetBitmapID(), 5);
        EXPECT_EQ(Reader->GetRemaining(), 0u);
    }
    {
        // 255 takes the count from the next two bytes.
        CSwfBitWriter Writer;
        Writer.U8(255).U16(300);
        for (int i = 0; i < 300; ++i)
            Writer.U8(0).U8(static_cast<uint8_t>(i)).U8(0).U8(0);
        CBytesReader Reader(Writer.GetBytes());
        Engine::Swf::CFillStyleArray Array(1);
        *Reader >> Array;
        EXPECT_EQ(Array.m_uFillStyleCount, 300);
        ASSERT_EQ(Array.m_FillStyles.size(), 300u);
        EXPECT_EQ(Array.m_FillStyles[299].m_ColorRGB.m_uR, 299 % 256);
        EXPECT_EQ(Reader->GetRemaining(), 0u);
    }
}

TEST(SwfRecordsTest, ACountFarBeyondTheDataStopsAtItsEnd)
{
    TestSupport::CAssertionRecorder Recorder;
    // The count claims 65535 styles, but the 4 bytes left hold a single one. The array has to stop
    // at the first failed read instead of adding empty styles up to the count.
    CBytesReader Reader({255, 0xFF, 0xFF, 0x00, 1, 2, 3});
    Engine::Swf::CFillStyleArray Array(1);
    *Reader >> Array;
    // This field keeps the claimed number even after a short read, so m_FillStyles.size() is the
    // limit for indexing.
    EXPECT_EQ(Array.m_uFillStyleCount, 0xFFFF);
    EXPECT_LE(Array.m_FillStyles.size(), 2u);
    EXPECT_TRUE(Reader->HasReadPastEnd());
}
} // namespace
} // namespace SwfTest
