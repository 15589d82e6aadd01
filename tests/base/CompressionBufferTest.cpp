/*
 * Exercises Base::CCompressionBuffer, which holds its bytes either plain or as a zlib stream. The
 * tests move one buffer between the two forms and check the data, the reported sizes and the
 * compressed flag after each step. Input comes from a repeatable generator, and where a test needs
 * a ready stream it is made with zlib directly, so that Uncompress is also checked against streams
 * the class did not produce. An assertion recorder collects reports, which lets the failure cases
 * check what was reported as well as what was returned.
 */
#include "base/CompressionBuffer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "tests/support/TestSupport.h"

namespace
{
// Gives the same bytes for the same size and seed. Every seventh byte is random and the others are
// i / 13, cut to eight bits, so the data has runs to compress without being uniform: index 20
// holds 1, while index 21 is random.
Base::CBuffer Pattern(size_t _Size, unsigned _Seed)
{
    Base::CBuffer Bytes(_Size);
    std::mt19937 Random(_Seed);
    for (size_t i = 0; i < _Size; ++i)
        Bytes[i] = static_cast<uint8_t>(i % 7 == 0 ? Random() : i / 13);
    return Bytes;
}

Base::CBuffer ZlibCompress(const Base::CBuffer& _Data)
{
    // compressBound gives the worst-case length. compress() then overwrites Size with the length
    // really used, and the buffer must be cut to that or it would end in unused bytes.
    uLongf Size = compressBound(_Data.GetSize());
    Base::CBuffer Out(Size);
    EXPECT_EQ(compress(Out.GetData(), &Size, _Data.GetData(), _Data.GetSize()), Z_OK);
    Out.Resize(Size);
    return Out;
}

TEST(CompressionBufferTest, NewBufferIsEmptyAndUncompressed)
{
    Base::CCompressionBuffer Buffer;
    EXPECT_TRUE(Buffer.IsEmpty());
    EXPECT_FALSE(Buffer.IsCompressed());
    EXPECT_EQ(Buffer.GetSize(), 0u);
    EXPECT_EQ(Buffer.GetCompressedSize(), 0u);
}

TEST(CompressionBufferTest, CompressThenUncompressGivesTheDataBack)
{
    // One byte is the case where the zlib stream is longer than its input; the buffer must still
    // count as compressed and return the byte.
    for (size_t Size : {size_t(1), size_t(1000), size_t(70000)})
    {
        SCOPED_TRACE(Size);
        TestSupport::CAssertionRecorder Recorder;
        const Base::CBuffer Data = Pattern(Size, 3);
        Base::CCompressionBuffer Buffer;
        Buffer.SetUncompressedData(Data);
        // Before Compress there is no real compressed length, so the getter answers with zlib's
        // upper bound.
        EXPECT_EQ(Buffer.GetCompressedSize(), compressBound(Size));
        EXPECT_TRUE(Buffer.Compress());
        EXPECT_TRUE(Buffer.IsCompressed());
        EXPECT_EQ(Buffer.GetSize(), Buffer.GetData().GetSize());
        // The original size must survive compression, since Uncompress needs it to size its
        // output.
        EXPECT_EQ(Buffer.GetUncompressedSize(), Size);
        // Compressing again changes nothing.
        const Base::CBuffer Compressed = Buffer.GetData();
        EXPECT_TRUE(Buffer.Compress());
        EXPECT_EQ(Buffer.GetData(), Compressed);

        EXPECT_TRUE(Buffer.Uncompress());
        EXPECT_FALSE(Buffer.IsCompressed());
        EXPECT_EQ(Buffer.GetData(), Data);
        EXPECT_EQ(Buffer.GetUncompressedSize(), Size);
        EXPECT_EQ(Recorder.GetCount(), 0u);
    }
}

TEST(CompressionBufferTest, UncompressNeedsTheExactSize)
{
    const Base::CBuffer Data = Pattern(1000, 5);
    const Base::CBuffer Stream = ZlibCompress(Data);
    // The size passed with a stream acts as room for the output: too little fails, more than
    // needed works and is corrected to the real size afterwards.
    struct
    {
        uint32_t m_Size;
        bool m_bOk;
        uint32_t m_ResultSize;
    } const Cases[] = {
        {1000, true, 1000},
        {999, false, 999},  // room too small: zlib's buffer error
        {1200, true, 1000}, // more room: the real size is kept
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.m_Size);
        TestSupport::CAssertionRecorder Recorder;
        Base::CCompressionBuffer Buffer;
        Buffer.SetCompressedData(Stream, Case.m_Size);
        EXPECT_EQ(Buffer.Uncompress(), Case.m_bOk);
        EXPECT_EQ(Buffer.IsCompressed(), !Case.m_bOk);
        EXPECT_EQ(Buffer.GetUncompressedSize(), Case.m_ResultSize);
        if (Case.m_bOk)
        {
            EXPECT_EQ(Buffer.GetSize(), 1000u);
            EXPECT_EQ(Buffer.GetData(), Data);
            EXPECT_EQ(Recorder.GetCount(), 0u);
        }
        else
        {
            EXPECT_TRUE(Recorder.Contains("err == Z_OK"));
            // A failed Uncompress leaves the stream and its compressed state untouched.
            EXPECT_EQ(Buffer.GetData(), Stream);
            EXPECT_EQ(Buffer.GetSize(), Stream.GetSize());
        }
    }
}

TEST(CompressionBufferTest, DamagedStreamsAreRefusedAndKept)
{
    const Base::CBuffer Stream = ZlibCompress(Pattern(500, 9));
    Base::CBuffer Truncated(Stream.GetData(), Stream.GetSize() / 2);
    Base::CBuffer Flipped = Stream;
    // A zlib header is two bytes long, so index 2 is the first byte of the deflate data. The
    // header remains valid and the failure comes from the data behind it.
    Flipped[2] ^= 0xFF;
    for (const Base::CBuffer* pInput : {&Truncated, &Flipped})
    {
        TestSupport::CAssertionRecorder Recorder;
        Base::CCompressionBuffer Buffer;
        Buffer.SetCompressedData(*pInput, 500);
        EXPECT_FALSE(Buffer.Uncompress());
        EXPECT_TRUE(Buffer.IsCompressed());
        EXPECT_EQ(Buffer.GetData(), *pInput);
        EXPECT_EQ(Recorder.GetCount(), 1u);
        EXPECT_TRUE(Recorder.Contains("err == Z_OK"));
    }
}

TEST(CompressionBufferTest, ModifyingCompressedDataIsReported)
{
    TestSupport::CAssertionRecorder Recorder;
    Base::CCompressionBuffer Buffer;
    Buffer.SetCompressedData(ZlibCompress(Pattern(10, 1)), 10);
    // While the data is compressed the caller gets an empty buffer, not the stream, along with the
    // report.
    EXPECT_TRUE(Buffer.GetModifiableData().IsEmpty());
    EXPECT_TRUE(Recorder.Contains("!m_bCompressed"));
    EXPECT_TRUE(Recorder.Contains("Can only modify non compressed buffer"));

    Recorder.Clear();
    EXPECT_TRUE(Buffer.Uncompress());
    // The write goes through the returned reference into the buffer itself, as the next check
    // shows.
    Buffer.GetModifiableData()[0] = 42;
    EXPECT_EQ(Buffer.GetData()[0], 42);
    EXPECT_EQ(Recorder.GetCount(), 0u);
}

TEST(CompressionBufferTest, ClearKeepsTheForm)
{
    Base::CCompressionBuffer Buffer;
    Buffer.SetUncompressedData(Pattern(100, 2));
    ASSERT_TRUE(Buffer.Compress());
    Buffer.Clear();
    EXPECT_TRUE(Buffer.IsEmpty());
    // Clear drops the bytes and the remembered size, but a compressed buffer stays marked as
    // compressed.
    EXPECT_TRUE(Buffer.IsCompressed());
    EXPECT_EQ(Buffer.GetSize(), 0u);
    EXPECT_EQ(Buffer.GetUncompressedSize(), 0u);
}

TEST(CompressionBufferTest, ZeroSizeIsReportedButStillTried)
{
    TestSupport::CAssertionRecorder Recorder;
    Base::CCompressionBuffer Buffer;
    // Compressing nothing still yields a stream with header and checksum, so the input here is not
    // empty; only the declared size is zero.
    Buffer.SetCompressedData(ZlibCompress(Base::CBuffer()), 0);
    EXPECT_TRUE(Buffer.Uncompress());
    EXPECT_TRUE(Buffer.GetData().IsEmpty());
    EXPECT_TRUE(Recorder.Contains("m_UncompressedSize"));
}
} // namespace
