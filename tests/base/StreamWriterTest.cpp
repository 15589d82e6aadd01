/*
 * Checks the bytes CStreamWriter produces and when a stream gets to see them. A memory writer's
 * bytes are compared with literal lists; for a stream, the sizes in m_Writes show that full blocks
 * of 4096 go out at once and the rest waits for Flush or the destructor. The round trip writes one
 * sequence to both kinds of target and reads it back with CStreamReader, so its write and read
 * halves must keep the same order.
 */
#include "base/StreamWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/StreamReader.h"
#include "tests/base/StreamFixtures.h"
#include "tests/support/TestSupport.h"

using Base::CBuffer;
using Base::CStreamReader;
using Base::CStreamWriter;
using Base::CString;
using StreamFixtures::Bytes;
using StreamFixtures::CRecordingStream;
using StreamFixtures::Pattern;

namespace
{
TEST(StreamWriterTest, BytesOfEachWrite)
{
    struct Case
    {
        const char* m_szWhat;
        void (*m_pWrite)(CStreamWriter&);
        CBuffer m_Expected;
    };
    // The endings differ by method: WriteLine adds CR LF, WriteWord a blank, WriteString a zero
    // byte, and WriteText and WriteChar add nothing. Numbers go out lowest byte first, without
    // padding.
    const Case Cases[] = {
        {"line", [](CStreamWriter& _W) { _W.WriteLine("abc"); }, Bytes({0x61, 0x62, 0x63, 0x0D, 0x0A})},
        {"word line", [](CStreamWriter& _W) { _W.WriteWord("a"); _W.WriteLine("b"); },
         Bytes({'a', ' ', 'b', '\r', '\n'})},
        {"text char", [](CStreamWriter& _W) { _W.WriteText("ab"); _W.WriteChar('\0'); }, Bytes({'a', 'b', 0})},
        {"empty string", [](CStreamWriter& _W) { _W.WriteString(""); }, Bytes({0})},
        {"string", [](CStreamWriter& _W) { _W.WriteString("abc"); }, Bytes({0x61, 0x62, 0x63, 0x00})},
        {"uint32", [](CStreamWriter& _W) { _W.Write(uint32_t(0x04030201)); }, Bytes({1, 2, 3, 4})},
        {"float", [](CStreamWriter& _W) { _W.Write(1.0f); }, Bytes({0x00, 0x00, 0x80, 0x3F})},
        {"int16 int8", [](CStreamWriter& _W) { _W.Write(int16_t(-2)).Write(int8_t(-1)); }, Bytes({0xFE, 0xFF, 0xFF})},
        {"uint64", [](CStreamWriter& _W) { _W.Write(uint64_t(0x0102030405060708)); },
         Bytes({8, 7, 6, 5, 4, 3, 2, 1})},
        {"bools", [](CStreamWriter& _W) { _W.Write(true).Write(false); }, Bytes({1, 0})},
        {"block", [](CStreamWriter& _W) { _W.WriteBytes("xyz", 2); _W.WriteBuffer(Bytes({7})); },
         Bytes({'x', 'y', 7})},
    };
    for (const Case& c : Cases)
    {
        // A new buffer for each case, since a memory writer appends to what it finds.
        CBuffer Memory;
        CStreamWriter Writer(&Memory);
        c.m_pWrite(Writer);
        Writer.Flush(); // keeps a memory writer's bytes
        EXPECT_EQ(Memory, c.m_Expected) << c.m_szWhat;
        EXPECT_EQ(Writer.GetStream(), nullptr);
    }
}

TEST(StreamWriterTest, StreamSeesWholeBlocksThenTheRest)
{
    struct Case
    {
        const char* m_szWhat;
        void (*m_pWrite)(CStreamWriter&);
        // Sizes of the writes the stream has received before Flush; the list after Flush repeats
        // them and adds the rest, if there is one.
        std::vector<uint32_t> m_BeforeFlush;
        std::vector<uint32_t> m_AfterFlush;
    };
    const Case Cases[] = {
        {"single bytes",
         [](CStreamWriter& _W) {
             // 10000 bytes are two blocks of 4096 and 1808 left over. Writing them singly or as
             // one buffer, as in the next case, gives the stream the same blocks.
             for (int i = 0; i < 10000; ++i)
                 _W.Write(uint8_t(i % 251));
         },
         {4096, 4096},
         {4096, 4096, 1808}},
        {"one block write", [](CStreamWriter& _W) { _W.WriteBuffer(Pattern(10000)); }, {4096, 4096}, {4096, 4096, 1808}},
        {"value across the edge",
         [](CStreamWriter& _W) {
             // 4094 bytes leave room for two. The first half of the value completes the block,
             // which goes out, and the other two bytes wait for Flush.
             _W.WriteBuffer(Pattern(4094));
             _W.Write(uint32_t(0x04030201));
         },
         {4096},
         {4096, 2}},
        {"exactly one block", [](CStreamWriter& _W) { _W.WriteBuffer(Pattern(4096)); }, {4096}, {4096}},
        {"nothing", [](CStreamWriter&) {}, {}, {}},
    };
    for (const Case& c : Cases)
    {
        CRecordingStream Stream;
        CStreamWriter Writer(&Stream);
        c.m_pWrite(Writer);
        EXPECT_EQ(Stream.m_Writes, c.m_BeforeFlush) << c.m_szWhat;
        Writer.Flush();
        EXPECT_EQ(Stream.m_Writes, c.m_AfterFlush) << c.m_szWhat;
        // With nothing pending, a second Flush must not send an empty write.
        Writer.Flush();
        EXPECT_EQ(Stream.m_Writes, c.m_AfterFlush) << c.m_szWhat;
    }
    // The pattern arrives in order, whatever the block edges.
    CRecordingStream Stream;
    {
        CStreamWriter Writer(&Stream);
        for (int i = 0; i < 3; ++i)
            Writer.WriteBuffer(Pattern(3000));
        EXPECT_EQ(Stream.GetRefCount(), 1u);
    } // no Flush: the destructor delivers the last block
    // 9000 bytes less two blocks of 4096 leave 808. The writes of 3000 do not show in the sizes.
    EXPECT_EQ(Stream.m_Writes, (std::vector<uint32_t>{4096, 4096, 808}));
    CBuffer Expected;
    // Pattern starts again at 0 on each call, so the expected bytes are three pieces of 3000 and
    // not one Pattern(9000).
    for (int i = 0; i < 3; ++i)
        Expected.Append(Pattern(3000).GetData(), 3000);
    EXPECT_EQ(Stream.GetBuffer(), Expected);
    EXPECT_FALSE(Stream.IsStillUsed());
}

// Everything written comes back as it was, through memory and through a stream.
TEST(StreamWriterTest, RoundTripOfEveryType)
{
    // Text, strings and numbers follow each other with no marks between them, so CheckAll has to
    // read in just this order and with the same types.
    auto WriteAll = [](CStreamWriter& _W) {
        _W.WriteLine("first line");
        _W.WriteWord("word");
        // WriteString may hold blanks and tabs because its zero byte ends it; WriteWord could not,
        // as a blank ends a word.
        _W.WriteString("with blank\tand tab");
        _W.Write(std::numeric_limits<int64_t>::min()).Write(std::numeric_limits<uint64_t>::max());
        _W.Write(-0.0f).Write(std::numeric_limits<float>::denorm_min()).Write(3.25e-7f);
        _W.Write(std::numeric_limits<int32_t>::min()).Write(uint32_t(0xDEADBEEF));
        _W.Write(int16_t(-12345)).Write(uint16_t(65535)).Write(int8_t(-128)).Write(uint8_t(255));
        _W.Write(true).Write(false);
        _W.WriteString("");
        // Longer than a block, so a stream meets at least one block edge inside it.
        _W.WriteBuffer(Pattern(5000));
        // Has to come last: nothing marks its end, and CheckAll reads it with ReadToEnd.
        _W.WriteText("tail");
    };
    auto CheckAll = [](CStreamReader& _R) {
        EXPECT_EQ(_R.ReadLine(), "first line");
        EXPECT_EQ(_R.ReadWord(), "word");
        CString str;
        _R.ReadString(str);
        EXPECT_EQ(str, "with blank\tand tab");
        int64_t i64 = 0;
        uint64_t u64 = 0;
        float fZero = 1, fDenorm = 0, fSmall = 0;
        int32_t i32 = 0;
        uint32_t u32 = 0;
        int16_t i16 = 0;
        uint16_t u16 = 0;
        int8_t i8 = 0;
        uint8_t u8 = 0;
        bool bTrue = false, bFalse = true;
        _R.Read(i64).Read(u64).Read(fZero).Read(fDenorm).Read(fSmall).Read(i32).Read(u32);
        _R.Read(i16).Read(u16).Read(i8).Read(u8).Read(bTrue).Read(bFalse).ReadString(str);
        EXPECT_EQ(i64, std::numeric_limits<int64_t>::min());
        EXPECT_EQ(u64, std::numeric_limits<uint64_t>::max());
        // -0.0f equals 0.0f in a comparison, so only signbit shows that the sign came through.
        EXPECT_TRUE(fZero == 0.0f && std::signbit(fZero));
        EXPECT_EQ(fDenorm, std::numeric_limits<float>::denorm_min());
        EXPECT_EQ(fSmall, 3.25e-7f);
        EXPECT_EQ(i32, std::numeric_limits<int32_t>::min());
        EXPECT_EQ(u32, 0xDEADBEEFu);
        EXPECT_EQ(i16, -12345);
        EXPECT_EQ(u16, 65535);
        EXPECT_EQ(i8, -128);
        EXPECT_EQ(u8, 255);
        EXPECT_TRUE(bTrue);
        EXPECT_FALSE(bFalse);
        // str held the earlier text until now, so an empty result shows that it was replaced.
        EXPECT_EQ(str, "");
        CBuffer Block;
        EXPECT_EQ(_R.ReadBuffer(Block, 5000), 5000u);
        EXPECT_EQ(Block, Pattern(5000));
        EXPECT_EQ(_R.ReadToEnd(), "tail");
        EXPECT_TRUE(_R.EndOfStream());
    };
    TestSupport::CAssertionRecorder Recorder;
    CBuffer Memory;
    {
        CStreamWriter Writer(&Memory);
        WriteAll(Writer);
    }
    CStreamReader MemoryReader(&Memory);
    CheckAll(MemoryReader);

    CRecordingStream Stream;
    {
        // The inner scope ends the writer, and with it delivers the last block, before the stream
        // is read.
        CStreamWriter Writer(&Stream);
        WriteAll(Writer);
    }
    // Both kinds of target must hold the same bytes, so the blocks leave no trace in the content.
    EXPECT_EQ(Stream.GetBuffer(), Memory);
    CStreamReader StreamReader(&Stream);
    CheckAll(StreamReader);
    EXPECT_EQ(Recorder.GetCount(), 0u);
}

TEST(StreamWriterTest, WriteFromCopiesTheRestOfAReader)
{
    CRecordingStream Source(Pattern(9000));
    CStreamReader Reader(&Source);
    Reader.Skip(100);
    CRecordingStream Target;
    {
        CStreamWriter Writer(&Target);
        EXPECT_TRUE(Writer.WriteFrom(Reader));
    }
    CBuffer Expected;
    Expected.Append(Pattern(9000).GetData() + 100, 8900);
    EXPECT_EQ(Target.GetBuffer(), Expected);
    // 8900 bytes are copied, two blocks and 708. The target's blocks count from its own start, not
    // from the offset of 100 in the source.
    EXPECT_EQ(Target.m_Writes, (std::vector<uint32_t>{4096, 4096, 708}));
    EXPECT_TRUE(Reader.EndOfStream());
}

TEST(StreamWriterTest, MemoryWriterAppendsToWhatIsThere)
{
    CBuffer Memory = Bytes({1, 2});
    CStreamWriter Writer(&Memory);
    Writer.Write(uint8_t(3));
    // There is no Flush before this check: a memory writer's bytes are in the buffer as soon as
    // Write returns.
    EXPECT_EQ(Memory, Bytes({1, 2, 3}));
    // A reader and a writer over one buffer: what is written can be read next.
    CStreamReader Reader(&Memory);
    // Puts the reader at the end of the three bytes, so its next value can come only from the
    // write that follows.
    Reader.Skip(3);
    Writer.Write(uint16_t(0x0504));
    uint16_t Value = 0;
    Reader.Read(Value);
    EXPECT_EQ(Value, 0x0504);
}

TEST(StreamWriterTest, NullTargetsAreReportedAndWritesDropped)
{
    TestSupport::CAssertionRecorder Recorder;
    {
        CStreamWriter Writer(static_cast<Base::CStream*>(nullptr));
        Writer.WriteLine("lost");
        Writer.Write(uint32_t(1));
        Writer.Flush();
    }
    // The constructor reports the null stream; the writes and the Flush on such a writer then have
    // no effect.
    EXPECT_TRUE(Recorder.Contains("m_pStream failed\n NULL stream passed to writer"));
    CBuffer Memory;
    CStreamWriter Writer(&Memory);
    // The target is valid here and the data is null: nothing is appended, although the length says
    // 4.
    Writer.WriteBytes(nullptr, 4);
    EXPECT_TRUE(Memory.IsEmpty());
}
} // namespace
