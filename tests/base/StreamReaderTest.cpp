/*
 * Drives CStreamReader over known bytes and compares values, positions, reports and the blocks
 * fetched from a stream. The parameterised tests wrap their content in a CSource through Open; the
 * test parameter decides whether the reader sits on a memory buffer or on a recording stream, and
 * the expectations are the same for both. The window tests use streams only, and where block sizes
 * matter they compare m_Reads. The source tests cover what differs between the two kinds, what
 * copies share, and readers without a source.
 */
#include "base/StreamReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/StreamWriter.h"
#include "tests/base/StreamFixtures.h"
#include "tests/support/TestSupport.h"

using Base::CBuffer;
using Base::CStreamReader;
using Base::CString;
using StreamFixtures::Bytes;
using StreamFixtures::CRecordingStream;
using StreamFixtures::CShortStream;
using StreamFixtures::Pattern;
using StreamFixtures::Text;

namespace
{
// Every behaviour that does not depend on where the bytes come from is checked
// on both sources: a memory buffer and a stream read through the window.
enum class ESource
{
    Memory,
    Stream
};

// Listings and test names show the source rather than its bytes.
const char* NameOf(ESource _Source)
{
    return _Source == ESource::Memory ? "Memory" : "Stream";
}

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ESource.
void PrintTo(ESource _Source, std::ostream* _pOut)
{
    *_pOut << NameOf(_Source);
}

// Keeps the content and the reader over it together. The reader holds the address of a sibling
// member, so an object must stay where it was built.
class CSource
{
public:
    CSource(ESource _Source, const CBuffer& _Content) : m_Memory(_Content), m_Stream(_Content)
    {
        if (_Source == ESource::Memory)
            m_pReader = std::make_unique<CStreamReader>(&m_Memory);
        else
            m_pReader = std::make_unique<CStreamReader>(&m_Stream);
    }
    CStreamReader& operator*() { return *m_pReader; }
    CStreamReader* operator->() { return m_pReader.get(); }

private:
    CBuffer m_Memory;
    CRecordingStream m_Stream;
    // Declared last so that it is destroyed first: the reader lets go of m_Stream while the stream
    // still exists.
    std::unique_ptr<CStreamReader> m_pReader;
};

struct SWordsCase
{
    const char* m_szText;
    std::vector<std::string> m_Words;
};

class StreamReaderTest : public testing::TestWithParam<ESource>
{
protected:
    // Returns the new object directly, so it is built in the caller's variable. A named local that
    // had to be moved out would leave the reader pointing at the old object's members.
    CSource Open(const CBuffer& _Content) { return CSource(GetParam(), _Content); }
    // strlen stops at the first zero byte; content with zeros inside has to come through Text with
    // its length.
    CSource Open(const char* _szText) { return Open(Text(_szText, std::strlen(_szText))); }

    // Each text read to its end by _pRead gives the words of its case, with
    // nothing reported.
    template <size_t N>
    void ExpectWords(const SWordsCase (&_Cases)[N], CString (CStreamReader::*_pRead)())
    {
        TestSupport::CAssertionRecorder Recorder;
        for (const SWordsCase& c : _Cases)
        {
            CSource Reader = Open(c.m_szText);
            // The loop below ends on EndOfStream, not on an empty word, because an empty word is a
            // valid result: "a  b" gives "a", "", "b".
            std::vector<std::string> Words;
            while (!Reader->EndOfStream())
                Words.push_back(((*Reader).*_pRead)());
            EXPECT_EQ(Words, c.m_Words) << c.m_szText;
        }
        EXPECT_EQ(Recorder.GetCount(), 0u);
    }
};

// The last argument names each instance, which gives test names ending in /Memory and /Stream.
INSTANTIATE_TEST_SUITE_P(Sources, StreamReaderTest,
                         testing::Values(ESource::Memory, ESource::Stream),
                         [](const testing::TestParamInfo<ESource>& _Info) { return NameOf(_Info.param); });

TEST_P(StreamReaderTest, Lines)
{
    struct Case
    {
        const char* m_szText;
        std::vector<std::string> m_Lines;
    };
    // A line end closes a line and opens none: "ab\ncd\n" has two lines, not three, while "\r\n"
    // alone is one empty line. Empty text is at its end at once and gives no line.
    const Case Cases[] = {
        {"ab\r\ncd", {"ab", "cd"}},
        {"ab\n\ncd", {"ab", "", "cd"}},
        {"ab\ncd\n", {"ab", "cd"}},
        {"\r\n", {""}},
        // A lone carriage return is dropped, it does not end the line.
        {"ab\rcd\r\nef", {"abcd", "ef"}},
        {"x", {"x"}},
        {"", {}},
    };
    TestSupport::CAssertionRecorder Recorder;
    for (const Case& c : Cases)
    {
        CSource Reader = Open(c.m_szText);
        std::vector<std::string> Lines;
        while (!Reader->EndOfStream())
            Lines.push_back(Reader->ReadLine());
        EXPECT_EQ(Lines, c.m_Lines) << c.m_szText;
        // One more ReadLine at the end gives an empty line and, as the count after the loop shows,
        // no report.
        EXPECT_EQ(Reader->ReadLine(), "");
    }
    EXPECT_EQ(Recorder.GetCount(), 0u);
}

TEST_P(StreamReaderTest, Words)
{
    // Each blank ends one word, so two in a row have an empty word between them and a leading
    // blank gives an empty first word. A tab is part of the word. "\r\n" separates once, since the
    // carriage return is dropped and the line feed ends the word.
    const SWordsCase Cases[] = {
        {"a b\n", {"a", "b"}},
        {"a  b", {"a", "", "b"}},
        {" a", {"", "a"}},
        {"a\tb c", {"a\tb", "c"}},
        {"a\r\nb", {"a", "b"}},
    };
    ExpectWords(Cases, &CStreamReader::ReadWord);
}

// The words of a command line: quotes keep blanks and line ends inside one
// argument and go themselves; inside them a backslash stands for the quote or
// backslash after it and for itself before anything else.
TEST_P(StreamReaderTest, Arguments)
{
    // Quotes may open and close in the middle of an argument: a" b "c is the single argument "a b
    // c". An empty pair still makes an argument, and a quote left open runs to the end of the text
    // without a report. Outside quotes a backslash is an ordinary character, as in C:\z.
    const SWordsCase Cases[] = {
        {"-datadir \"my games/Data\" -windowed", {"-datadir", "my games/Data", "-windowed"}},
        {"a\" b \"c d", {"a b c", "d"}},
        {"\"line\none\" two\n", {"line\none", "two"}},
        {"\"\" x", {"", "x"}},
        {"\"say \\\"hi\\\" \\\\\"", {"say \"hi\" \\"}},
        {"\"C:\\Games\\x y\" C:\\z", {"C:\\Games\\x y", "C:\\z"}},
        {"\"open to the end", {"open to the end"}},
        {"a\r\nb", {"a", "b"}},
    };
    ExpectWords(Cases, &CStreamReader::ReadArgument);
}

TEST_P(StreamReaderTest, CharactersTextAndRest)
{
    // The length is given because the literal has a zero byte in it: a, b, 0, c, CR, LF, d, e make
    // 8.
    CSource Reader = Open(Text("ab\0c\r\nde", 8));
    EXPECT_EQ(Reader->Peek(), 'a');
    // The second Peek sees the same byte, so peeking does not move the position.
    EXPECT_EQ(Reader->Peek(), 'a');
    EXPECT_EQ(Reader->ReadChar(), 'a');
    // ReadText counts bytes and takes the zero like any other. One byte from ReadChar and three
    // from here make position 4.
    EXPECT_EQ(Reader->ReadText(3), CString("b\0c", 3));
    EXPECT_EQ(Reader->GetPosition(), 4u);
    EXPECT_EQ(Reader->GetRemaining(), 4u);
    // Line ends come through unchanged here, unlike in ReadLine.
    EXPECT_EQ(Reader->ReadToEnd(), "\r\nde");
    EXPECT_TRUE(Reader->EndOfStream());
    EXPECT_EQ(Reader->Peek(), 0);
    EXPECT_EQ(Reader->ReadToEnd(), "");
}

TEST_P(StreamReaderTest, TypedValuesAreLittleEndian)
{
    CSource Reader = Open(Bytes({0x01, 0x02, 0x03, 0x04,                         // uint32
                                 0xFF, 0xFF,                                     // int16
                                 0x00, 0x00, 0x80, 0x3F,                         // float
                                 0x80,                                           // int8
                                 0xFE,                                           // uint8
                                 0x34, 0x12,                                     // uint16
                                 0xFE, 0xFF, 0xFF, 0xFF,                         // int32
                                 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, // uint64
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, // int64
                                 0x00, 0x01, 0x02}));                            // bools
    // The starting values differ from the expected ones, b0 being true and b1 false for instance,
    // so a Read that left its target alone would be noticed.
    uint32_t u32 = 0;
    int16_t i16 = 0;
    float f = 0;
    int8_t i8 = 0;
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint64_t u64 = 0;
    int64_t i64 = 0;
    bool b0 = true, b1 = false, b2 = false;
    // Read returns the reader, which allows the chain; the order of the calls has to follow the
    // byte layout above.
    Reader->Read(u32).Read(i16).Read(f).Read(i8).Read(u8).Read(u16).Read(i32).Read(u64).Read(i64);
    Reader->Read(b0).Read(b1).Read(b2);
    // The first byte is the lowest: 01 02 03 04 gives 0x04030201, and 00 00 80 3F gives
    // 0x3F800000, which is 1.0f.
    EXPECT_EQ(u32, 0x04030201u);
    EXPECT_EQ(i16, -1);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(i8, -128);
    EXPECT_EQ(u8, 0xFE);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(u64, 0x0102030405060708u);
    EXPECT_EQ(i64, INT64_MIN);
    EXPECT_FALSE(b0);
    EXPECT_TRUE(b1);
    EXPECT_TRUE(b2); // any byte but 0
    EXPECT_TRUE(Reader->EndOfStream());
    // 4 + 2 + 4 + 1 + 1 + 2 + 4 + 8 + 8 bytes and three bools make 37, so no read skips padding.
    EXPECT_EQ(Reader->GetPosition(), 37u);
}

TEST_P(StreamReaderTest, StringsAndBits)
{
    // "abc" and "de" each end at their zero byte, which is consumed but not kept. The last zero
    // stands alone and gives the empty string.
    CSource Reader = Open(Text("abc\0de\0\0", 8));
    CString strFirst, strSecond, strThird;
    Reader->ReadString(strFirst).ReadString(strSecond).ReadString(strThird);
    EXPECT_EQ(strFirst, "abc");
    EXPECT_EQ(strSecond, "de");
    EXPECT_EQ(strThird, "");

    // Bits come from the high end of each byte. 0xA5 is 101 00101, so 3 bits give 5 and the next 5
    // bits give 5 again; the top two bits of 0xF0 give 3. ResetBits drops the six bits left of
    // 0xF0.
    CSource Bits = Open(Bytes({0xA5, 0xF0, 0x3C}));
    EXPECT_EQ(Bits->ReadBits(3), 5u);
    EXPECT_EQ(Bits->ReadBits(5), 5u);
    EXPECT_EQ(Bits->ReadBits(2), 3u);
    Bits->ResetBits();
    EXPECT_EQ(Bits->ReadBits(4), 3u); // a fresh byte: 0x3C
    EXPECT_EQ(Bits->ReadBits(0), 0u);
    // Four bits of 0x3C are still unread, but its byte has already been taken from the source, and
    // EndOfStream goes by bytes.
    EXPECT_TRUE(Bits->EndOfStream());

    CSource Wide = Open(Bytes({0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(Wide->ReadBits(4), 0xDu);
    // A read may span bytes that were begun earlier: after the D, 24 bits cover E, AD, BE and the
    // upper half of EF.
    EXPECT_EQ(Wide->ReadBits(24), 0xEADBEEu);
}

TEST_P(StreamReaderTest, BlockReadsTakeWhatIsLeft)
{
    CSource Reader = Open(Pattern(14));
    Reader->Skip(10);
    uint8_t Out[10] = {};
    // Asking for 10 with 4 left copies 4 and returns that count; the next call returns 0.
    EXPECT_EQ(Reader->ReadBytes(Out, 10), 4u);
    EXPECT_EQ(CBuffer(Out, 4), Bytes({10, 11, 12, 13}));
    EXPECT_EQ(Reader->ReadBytes(Out, 10), 0u);

    CSource Again = Open(Pattern(14));
    // The 99 already in the buffer shows that ReadBuffer appends and does not replace.
    CBuffer Target = Bytes({99});
    EXPECT_EQ(Again->ReadBuffer(Target, 3), 3u);
    EXPECT_EQ(Target, Bytes({99, 0, 1, 2}));
    CBuffer Copied;
    Base::CStreamWriter Writer(&Copied);
    EXPECT_EQ(Again->ReadTo(Writer, 2), 2u);
    EXPECT_EQ(Copied, Bytes({3, 4}));
    CBuffer Rest;
    // 14 bytes less the 3 and 2 taken above leave 9, the first of them 5.
    EXPECT_EQ(Again->ReadAll(Rest), 9u);
    EXPECT_EQ(Rest.GetSize(), 9u);
    EXPECT_EQ(Rest[0], 5);
    EXPECT_EQ(Again->ReadAll(Rest), 0u);
    EXPECT_EQ(Again->ReadBuffer(Rest, 5), 0u);
}

TEST_P(StreamReaderTest, ReadsPastTheEndGiveZerosAndReportOncePerCall)
{
    TestSupport::CAssertionRecorder Recorder;
    {
        CSource Reader = Open(CBuffer());
        int32_t Value = 7;
        EXPECT_FALSE(Reader->HasReadPastEnd());
        Reader->Read(Value);
        EXPECT_EQ(Value, 0);
        // The whole report is compared. A typed read that starts with nothing left names the
        // failed condition, while the cases below, which run out part-way or call ReadChar at the
        // end, give the EOS text.
        EXPECT_EQ(Recorder.GetReports(), (std::vector<std::string>{"!EndOfStream() failed\n  \nin  at line 0"}));
        EXPECT_TRUE(Reader->HasReadPastEnd());
    }
    struct Case
    {
        const char* m_szWhat;
        // A plain function pointer is enough because the lambdas capture nothing; they get the
        // reader as their argument.
        void (*m_pRead)(CStreamReader&);
    };
    // Each read starts with two bytes left and wants more.
    const Case Cases[] = {
        {"uint32", [](CStreamReader& _Reader) {
             // The two bytes that exist become the low ones, giving 0x0201. The missing upper
             // bytes are zero, not left over from the starting value.
             uint32_t Value = 0xFFFFFFFF;
             _Reader.Read(Value);
             EXPECT_EQ(Value, 0x0201u);
         }},
        {"uint64", [](CStreamReader& _Reader) {
             uint64_t Value = 1;
             _Reader.Read(Value);
             EXPECT_EQ(Value, 0x0201u);
         }},
        {"text", [](CStreamReader& _Reader) {
             EXPECT_EQ(_Reader.ReadText(4000000000u), CString("\1\2"));
         }},
        {"string", [](CStreamReader& _Reader) {
             CString strValue;
             _Reader.ReadString(strValue);
             EXPECT_EQ(strValue, "\1\2");
         }},
        {"bits", [](CStreamReader& _Reader) { EXPECT_EQ(_Reader.ReadBits(24), 0x010200u); }},
        {"chars", [](CStreamReader& _Reader) {
             _Reader.Skip(2);
             EXPECT_EQ(_Reader.ReadChar(), 0);
         }},
    };
    for (const Case& c : Cases)
    {
        // Emptied for each case, so the comparison with a one-element list shows exactly one
        // report per call, even for uint64, which lacks six bytes.
        Recorder.Clear();
        CSource Reader = Open(Bytes({1, 2}));
        c.m_pRead(*Reader);
        EXPECT_EQ(Recorder.GetReports(), (std::vector<std::string>{"0 failed\n EOS \nin  at line 0"}))
            << c.m_szWhat;
        EXPECT_TRUE(Reader->EndOfStream()) << c.m_szWhat;
        EXPECT_TRUE(Reader->HasReadPastEnd()) << c.m_szWhat;
        // The position counts bytes that were really there and stays at 2, however many were asked
        // for.
        EXPECT_EQ(Reader->GetPosition(), 2u) << c.m_szWhat;
    }
}

TEST_P(StreamReaderTest, SkipAndSetPosition)
{
    CSource Reader = Open(Pattern(10));
    Reader->Skip(3); // also on a reader that has read nothing yet
    EXPECT_EQ(Reader->ReadChar(), 3);
    Reader->SetPosition(1);
    EXPECT_EQ(Reader->GetPosition(), 1u);
    EXPECT_EQ(Reader->ReadChar(), 1);
    Reader->SetPosition(10); // the very end
    EXPECT_TRUE(Reader->EndOfStream());
    Reader->SetPosition(11); // past it: nothing moves
    EXPECT_EQ(Reader->GetPosition(), 10u);
    Reader->SetPosition(8);
    EXPECT_EQ(Reader->ReadChar(), 8);
    // Skip stops at the end, here going from 9 to 10, whereas SetPosition beyond the end is
    // refused and moves nothing.
    Reader->Skip(50);
    EXPECT_EQ(Reader->GetPosition(), 10u);
    EXPECT_TRUE(Reader->EndOfStream());
    EXPECT_EQ(Reader->GetRemaining(), 0u);
}

TEST(StreamReaderWindowTest, RefillsBlockByBlock)
{
    const CBuffer Content = Pattern(5000);
    CRecordingStream Stream(Content);
    {
        CStreamReader Reader(&Stream);
        CBuffer Read;
        while (!Reader.EndOfStream())
            Read.Append(static_cast<uint8_t>(Reader.ReadChar()));
        EXPECT_EQ(Read, Content);
        EXPECT_EQ(Reader.GetPosition(), 5000u);
        // 5000 bytes are one full block of 4096 and the remaining 904. Reaching the end costs no
        // further read of the stream.
        EXPECT_EQ(Stream.m_Reads, (std::vector<uint32_t>{4096, 904}));
    }
    // Block reads across the window edge give the same bytes, whatever the offsets.
    for (uint32_t uFirst : {0u, 1u, 4095u, 4096u, 4097u})
    {
        // The split points lie at the start and on both sides of the 4096 edge, so the second read
        // begins inside, at or just beyond the first block.
        CStreamReader Reader(&Stream);
        CBuffer Head(uFirst), Tail(5000 - uFirst);
        EXPECT_EQ(Reader.ReadBytes(Head.GetData(), uFirst), uFirst);
        // 6000 is more than the stream has left; the reader copies only 5000 - uFirst bytes,
        // exactly the size of Tail.
        EXPECT_EQ(Reader.ReadBytes(Tail.GetData(), 6000), 5000 - uFirst);
        Head.Append(Tail.GetData(), Tail.GetSize());
        EXPECT_EQ(Head, Content) << uFirst;
    }
    // Moving far away reads the block at the new place; moving inside it does not.
    CStreamReader Reader(&Stream);
    Stream.m_Reads.clear();
    Reader.SetPosition(4500);
    // ReadChar returns a char, and 4500 % 251 is 233, so the expected value needs the same
    // conversion where char is signed.
    EXPECT_EQ(Reader.ReadChar(), char(4500 % 251));
    Reader.SetPosition(4990);
    EXPECT_EQ(Reader.ReadChar(), char(4990 % 251));
    Reader.SetPosition(10);
    Reader.Skip(4200);
    EXPECT_EQ(Reader.ReadChar(), char(4210 % 251));
    // The read at 4500 fetches the last 500 bytes, which also hold 4990. The block for position 10
    // covers 10 to 4105; skipping to 4210 leaves it, and 790 bytes remain from there.
    EXPECT_EQ(Stream.m_Reads, (std::vector<uint32_t>{500, 4096, 790}));
}

TEST(StreamReaderWindowTest, SourceThatStopsDeliveringEndsEveryRead)
{
    TestSupport::CAssertionRecorder Recorder;
    const CBuffer Content = Text("ab cd", 5);
    {
        // This stream gives no size and keeps saying that data is available, so only a read that
        // brings nothing can tell the reader to stop.
        CShortStream Stream(Content, Base::CStream::UnknownSize);
        CStreamReader Reader(&Stream);
        std::vector<std::string> Lines;
        while (!Reader.EndOfStream())
            Lines.push_back(Reader.ReadLine());
        EXPECT_EQ(Lines, (std::vector<std::string>{"ab cd"}));
        EXPECT_EQ(Reader.GetRemaining(), 0u);
        Reader.SetPosition(1); // a new place is read again
        EXPECT_EQ(Reader.ReadWord(), "b");
        // The end met before does not stick: after "b" the reader still has "cd" to give.
        EXPECT_FALSE(Reader.EndOfStream());
    }
    {
        // The claim of 1 MiB is backed by 5 bytes. The last word must neither grow by zeros nor be
        // followed by empty words.
        CShortStream Stream(Content, 1u << 20);
        CStreamReader Reader(&Stream);
        std::vector<std::string> Words;
        while (!Reader.EndOfStream())
            Words.push_back(Reader.ReadWord());
        EXPECT_EQ(Words, (std::vector<std::string>{"ab", "cd"}));
    }
    {
        CShortStream Stream(Content, Base::CStream::UnknownSize);
        CStreamReader Reader(&Stream);
        EXPECT_EQ(Reader.ReadToEnd(), "ab cd");
        // With the end already met, a very large request returns nothing.
        EXPECT_EQ(Reader.ReadText(1u << 30), "");
        CBuffer All;
        EXPECT_EQ(Reader.ReadAll(All), 0u);
        EXPECT_EQ(Reader.ReadBuffer(All, 1u << 30), 0u);
    }
    {
        CShortStream Stream(Content, 1u << 20);
        CStreamReader Reader(&Stream);
        CBuffer Copy;
        Base::CStreamWriter Writer(&Copy);
        // Copying succeeds although the source delivers less than it claimed, and the copy holds
        // just the delivered bytes.
        EXPECT_TRUE(Writer.WriteFrom(Reader));
        EXPECT_EQ(Copy, Content);
    }
}

TEST(StreamReaderSourceTest, MemoryReaderSeesAppendedBytesAndNoStream)
{
    CBuffer Memory = Text("ab", 2);
    CStreamReader Reader(&Memory);
    EXPECT_EQ(Reader.GetStream(), nullptr);
    EXPECT_EQ(Reader.ReadText(2), "ab");
    EXPECT_TRUE(Reader.EndOfStream());
    Memory.Append("cd", 2);
    // A memory reader judges its end by the buffer's present size, so it goes on after an append.
    EXPECT_FALSE(Reader.EndOfStream());
    EXPECT_EQ(Reader.ReadText(2), "cd");

    // A reader without a source acts as one at its end: moves do nothing and reads return 0, so
    // the null target is not written to.
    CStreamReader Empty;
    EXPECT_FALSE(Empty.HasSource());
    EXPECT_TRUE(Empty.EndOfStream());
    EXPECT_EQ(Empty.GetRemaining(), 0u);
    Empty.Skip(3);
    Empty.SetPosition(0);
    CBuffer Out;
    EXPECT_EQ(Empty.ReadAll(Out), 0u);
    EXPECT_EQ(Empty.ReadBytes(nullptr, 4), 0u);
}

// A memory reader hands out the rest of its buffer without a copy and ends up
// where ReadAll would leave it; a stream reader has nothing to hand out and
// stays where it was.
TEST(StreamReaderSourceTest, OnlyMemoryReadersGiveTheirBytesInPlace)
{
    CBuffer Memory = Text("header body", 11);
    CStreamReader Reader(&Memory);
    Reader.Skip(7);
    const uint8_t* pBytes = nullptr;
    uint32_t uSize = 0;
    ASSERT_TRUE(Reader.TakeInPlace(pBytes, uSize));
    // The pointer leads into Memory itself, just after "header ", which shows that nothing was
    // copied.
    EXPECT_EQ(pBytes, Memory.GetData() + 7);
    EXPECT_EQ(uSize, 4u);
    EXPECT_EQ(Reader.GetPosition(), 11u);
    EXPECT_TRUE(Reader.EndOfStream());
    EXPECT_FALSE(Reader.HasReadPastEnd());
    // At the end: no bytes, still in place.
    EXPECT_TRUE(Reader.TakeInPlace(pBytes, uSize));
    // Success with a null pointer means an empty rest; a caller has to tell it from a refusal by
    // the return value.
    EXPECT_EQ(pBytes, nullptr);
    EXPECT_EQ(uSize, 0u);

    CRecordingStream Stream(Text("header body", 11));
    CStreamReader StreamReader(&Stream);
    StreamReader.Skip(7);
    EXPECT_FALSE(StreamReader.TakeInPlace(pBytes, uSize));
    EXPECT_EQ(uSize, 0u);
    // A refusal leaves the position at 7, so the caller can go on with an ordinary read.
    EXPECT_EQ(StreamReader.GetPosition(), 7u);
    EXPECT_EQ(StreamReader.ReadText(4), "body");

    CStreamReader Empty;
    EXPECT_FALSE(Empty.TakeInPlace(pBytes, uSize));
}

TEST(StreamReaderSourceTest, CopiesAttachAndReadOnTheirOwn)
{
    CRecordingStream Stream(Pattern(5000));
    {
        CStreamReader Reader(&Stream);
        EXPECT_EQ(Reader.GetStream(), &Stream);
        // Leaves two bytes of the first block, so that the 4-byte read below needs the next one.
        Reader.Skip(4094);
        CStreamReader Copy(Reader);
        EXPECT_EQ(Stream.GetRefCount(), 2u);
        EXPECT_EQ(Copy.GetPosition(), 4094u);
        uint32_t Value = 0;
        Copy.Read(Value); // crosses the window edge in the copy only
        EXPECT_EQ(Value, 0x51504F4Eu); // the pattern bytes 78, 79, 80, 81
        EXPECT_EQ(Reader.GetPosition(), 4094u);
        CStreamReader Assigned;
        Assigned = Copy;
        EXPECT_EQ(Stream.GetRefCount(), 3u);
        // Assigning an empty reader gives up the stream and lowers the count by one.
        Assigned = CStreamReader();
        EXPECT_EQ(Stream.GetRefCount(), 2u);
    }
    EXPECT_FALSE(Stream.IsStillUsed());
}

TEST(StreamReaderSourceTest, NullSourcesAreReported)
{
    TestSupport::CAssertionRecorder Recorder;
    // The cast picks the stream constructor; a bare nullptr would fit the one taking a buffer as
    // well.
    CStreamReader Reader(static_cast<Base::CStream*>(nullptr));
    EXPECT_TRUE(Recorder.Contains("NULL Stream passed"));
    EXPECT_FALSE(Reader.HasSource());
    EXPECT_EQ(Reader.ReadChar(), 0);
}
} // namespace
