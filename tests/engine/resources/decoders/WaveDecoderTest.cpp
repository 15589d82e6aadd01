/*
 * Builds wave files chunk by chunk in memory and runs them through the shared wave decoder. Format
 * makes the body of a format chunk, Chunk adds id and size, and Riff joins the chunks into a file.
 * ReadHeader then turns a reader into a sound description, and DecodeAll uses that description to
 * pull sample blocks, which are compared with the bytes put in. Good files must raise no report;
 * bad ones must raise exactly one and leave no description.
 */
#include "engine/resources/decoders/WaveDecoder.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Buffer.h"
#include "base/MemoryStream.h"
#include "base/StreamReader.h"
#include "tests/support/TestSupport.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// Keeps the low 16 bits, low byte first, and drops anything above them.
void Put16(Bytes& _Out, uint32_t _Value)
{
    _Out.push_back(uint8_t(_Value));
    _Out.push_back(uint8_t(_Value >> 8));
}

void Put32(Bytes& _Out, uint32_t _Value)
{
    Put16(_Out, _Value & 0xFFFF);
    Put16(_Out, _Value >> 16);
}

// One chunk; an odd-sized one gets its pad byte unless told otherwise.
Bytes Chunk(const std::string& _strId, const Bytes& _Data, bool _bPad = true, uint32_t _SizeField = 0)
{
    Bytes Out(_strId.begin(), _strId.end());
    // A _SizeField of 0 stands for the true size; any other value is written as it is, which lets
    // a header claim more than the chunk holds.
    Put32(Out, _SizeField ? _SizeField : uint32_t(_Data.size()));
    Out.insert(Out.end(), _Data.begin(), _Data.end());
    // RIFF chunks start at even offsets. The pad byte is not counted in the size: 3 bytes of data
    // are stored with size 3 and take up 4.
    if (_bPad && (_Data.size() & 1))
        Out.push_back(0);
    return Out;
}

// Gives the 16-byte body of a format chunk, or 18 bytes with _bExtra, whose last field says that
// an extension of 0 bytes follows.
Bytes Format(uint16_t _Channels, uint32_t _Rate, uint16_t _Bits, uint16_t _AudioFormat = 1, bool _bExtra = false)
{
    Bytes Out;
    // 2 channels of 16 bits give 4 bytes. The division rounds down, so 12-bit mono gives 1, and
    // the cast wraps: 65535 channels of 16 bits give 131070, stored as 65534.
    const uint16_t BlockAlign = uint16_t(_Channels * _Bits / 8);
    Put16(Out, _AudioFormat);
    Put16(Out, _Channels);
    Put32(Out, _Rate);
    Put32(Out, _Rate * BlockAlign);
    Put16(Out, BlockAlign);
    Put16(Out, _Bits);
    if (_bExtra)
        Put16(Out, 0);
    return Out;
}

Bytes Riff(const std::vector<Bytes>& _Chunks, const char* _szForm = "WAVE")
{
    Bytes Body(_szForm, _szForm + 4);
    for (const Bytes& Part : _Chunks)
        Body.insert(Body.end(), Part.begin(), Part.end());
    Bytes Out = {'R', 'I', 'F', 'F'};
    // The size counts the form name and the chunks, but not the 8 bytes of "RIFF" and the size
    // itself.
    Put32(Out, uint32_t(Body.size()));
    Out.insert(Out.end(), Body.begin(), Body.end());
    return Out;
}

// All values differ, so a byte skipped, repeated or taken from a header shows up in a comparison.
// The 20 bytes are 5 frames of 16-bit stereo or 20 of 8-bit mono.
const Bytes s_Samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

Engine::CWaveDecoder& Decoder()
{
    return Engine::CWaveDecoder::GetInstance();
}

// Collects blocks until the decoder returns 0, its sign for the end of the samples. The reader
// carries the position from one call to the next.
Bytes DecodeAll(Base::CStreamReader& _reader, Engine::CSoundInfo& _Info, uint32_t _uBlock)
{
    Bytes Out;
    // The bound ends the test if the decoder never returns 0. The 20 sample bytes in full blocks
    // of 7 need three calls and a fourth that returns nothing.
    for (int i = 0; i < 1000; ++i)
    {
        Base::CBuffer Block;
        const uint32_t uCount = Decoder().Decode(Block, _uBlock, _reader, _Info);
        EXPECT_EQ(Block.GetSize(), uCount);
        if (uCount == 0)
            break;
        Out.insert(Out.end(), Block.GetData(), Block.GetData() + uCount);
    }
    return Out;
}

TEST(WaveDecoderTest, CanonicalHeaderGivesTheFormatAndStopsAtTheSamples)
{
    const Bytes File = Riff({Chunk("fmt ", Format(2, 22050, 16)), Chunk("data", s_Samples)});
    // 12 bytes for RIFF, size and WAVE, 24 for the format chunk and 8 for the data header make 44.
    ASSERT_EQ(File.size(), 44u + s_Samples.size());
    Base::CBuffer Buffer(File.data(), File.size());
    Base::CStreamReader Reader(&Buffer);
    std::unique_ptr<Engine::CSoundInfo> pInfo;
    TestSupport::CAssertionRecorder Recorder;
    ASSERT_TRUE(Decoder().ReadHeader(Reader, pInfo));
    EXPECT_EQ(pInfo->m_Encoding, Engine::SoundEncodingWave);
    EXPECT_EQ(pInfo->m_Channels, 2);
    EXPECT_EQ(pInfo->m_SampleRate, 22050u);
    EXPECT_EQ(pInfo->m_ByteRate, 88200u);
    EXPECT_EQ(pInfo->m_BlockAlign, 4);
    EXPECT_EQ(pInfo->m_BitsPerSample, 16);
    // The reader is left on the first sample byte, so decoding can go on from there.
    EXPECT_EQ(Reader.GetPosition(), 44u);
    EXPECT_EQ(Recorder.GetCount(), 0u);
}

// Layouts met in real files: where the samples are found and what a track
// then plays, block by block, from a reader of its own.
TEST(WaveDecoderTest, FindsTheSamplesWhereverTheyFollowTheFormat)
{
    // 8-bit mono has a frame of one byte, so the block size of 7 used below never splits a frame.
    const Bytes Fmt = Chunk("fmt ", Format(1, 44100, 8));
    const Bytes List = Chunk("LIST", {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 2, 0, 0, 0, 'x', 0});
    // Three bytes and a pad: a decoder that skips by the size alone would land one byte early and
    // miss the data chunk.
    const Bytes Odd = Chunk("note", {'a', 'b', 'c'});
    const Bytes Trailer = Chunk("LIST", Bytes(30, 'T'));
    // m_Samples is both the expected output and, by its length, the expected m_DataSize. A data
    // chunk that claims 0xFFFFFFF0 bytes must therefore be cut to the 20 that exist, and a
    // trailing chunk must not be counted in.
    const struct
    {
        const char* m_szName;
        Bytes m_File;
        Bytes m_Samples;
    } Cases[] = {
        {"format chunk of 18 bytes", Riff({Chunk("fmt ", Format(1, 44100, 8, 1, true)), Chunk("data", s_Samples)}),
         s_Samples},
        {"list chunk before the data", Riff({Fmt, List, Chunk("data", s_Samples)}), s_Samples},
        {"odd-sized chunk with its pad byte", Riff({Fmt, Odd, Chunk("data", s_Samples)}), s_Samples},
        {"odd-sized data, pad byte missing at the end", Riff({Fmt, Chunk("data", {9, 8, 7}, false)}), {9, 8, 7}},
        {"chunk after the data is not played", Riff({Fmt, Chunk("data", s_Samples), Trailer}), s_Samples},
        {"data size past the end of the file", Riff({Fmt, Chunk("data", s_Samples, true, 0xFFFFFFF0)}), s_Samples},
        {"empty data", Riff({Fmt, Chunk("data", {})}), {}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        TestSupport::CAssertionRecorder Recorder;
        Base::CBuffer Buffer(Case.m_File.data(), Case.m_File.size());
        Base::CStreamReader HeaderReader(&Buffer);
        std::unique_ptr<Engine::CSoundInfo> pInfo;
        ASSERT_TRUE(Decoder().ReadHeader(HeaderReader, pInfo));
        EXPECT_EQ(pInfo->m_SampleRate, 44100u);
        EXPECT_EQ(pInfo->m_DataSize, Case.m_Samples.size());
        // This reader starts at 0 and has not seen the header, so the decoder must find the
        // samples from the description and not from where ReadHeader stopped.
        Base::CStreamReader TrackReader(&Buffer);
        EXPECT_EQ(DecodeAll(TrackReader, *pInfo, 7), Case.m_Samples);
        EXPECT_EQ(Recorder.GetCount(), 0u);
    }
}

// A looping track rewinds its reader to 0: the header must not play.
TEST(WaveDecoderTest, RewindStartsAgainAtTheSamplesInMemoryAndStreamed)
{
    // The 5000-byte LIST chunk moves the samples to offset 12 + 24 + 5008 + 8 = 5052, so a decoder
    // that assumes 44 would play 'L' bytes. The junk chunk behind them must stay unplayed.
    const Bytes File = Riff({Chunk("fmt ", Format(2, 22050, 16)), Chunk("LIST", Bytes(5000, 'L')),
                             Chunk("data", s_Samples), Chunk("junk", Bytes(9, 'J'))});
    Base::CBuffer Buffer(File.data(), File.size());
    Base::CMemoryStream Stream(Buffer);
    // Both passes read the same bytes, once straight from the buffer and once through a stream
    // over it.
    for (bool bStream : {false, true})
    {
        SCOPED_TRACE(bStream ? "stream" : "memory");
        TestSupport::CAssertionRecorder Recorder;
        Base::CStreamReader Reader = bStream ? Base::CStreamReader(&Stream) : Base::CStreamReader(&Buffer);
        std::unique_ptr<Engine::CSoundInfo> pInfo;
        ASSERT_TRUE(Decoder().ReadHeader(Reader, pInfo));
        EXPECT_EQ(DecodeAll(Reader, *pInfo, 8), s_Samples);
        Reader.SetPosition(0);
        // A block of 100 asks for more than there is: the decoder must stop after 20 bytes and not
        // run on into the junk chunk.
        EXPECT_EQ(DecodeAll(Reader, *pInfo, 100), s_Samples);
        EXPECT_EQ(Recorder.GetCount(), 0u);
    }
}

// Each refused file gives one report, hands out no description and does not
// read past the data.
TEST(WaveDecoderTest, BadFilesAreReportedAndRefused)
{
    // 8 bytes of chunk header and 16 of format. The "too small" case below takes bytes 8 to 19 of
    // this, a body of 12.
    const Bytes Fmt = Chunk("fmt ", Format(2, 22050, 16));
    const Bytes Data = Chunk("data", s_Samples);
    // The cuts below fall at known places in this file: 14 bytes end inside the "fmt " id, 30
    // leave 10 of the 16 format bytes, and 40 end after the "data" id, before its size.
    const Bytes Good = Riff({Fmt, Data});
    // Two rows need their numbers worked out. The format body starts at byte 20 and the block
    // align lies 12 further, so b[32] = 7 replaces the right value 4. A LIST chunk that claims
    // 0xFFFFFFF0 bytes covers the data chunk behind it, which is why none is found.
    const struct
    {
        const char* m_szName;
        Bytes m_File;
        const char* m_szReport;
    } Cases[] = {
        {"empty", {}, "Not a wave file (RIFF)"},
        {"not RIFF", [&] { Bytes b = Good; b[0] = 'X'; return b; }(), "Not a wave file (RIFF)"},
        {"not WAVE", Riff({Fmt, Data}, "AVI "), "Not a wave file (WAVE)"},
        {"chunk before the format", Riff({Chunk("LIST", Bytes(4, 'x')), Fmt, Data}), "Not a wave file (fmt)"},
        {"cut before the format", Bytes(Good.begin(), Good.begin() + 14), "Not a wave file (fmt)"},
        {"floating-point samples", Riff({Chunk("fmt ", Format(2, 22050, 32, 3)), Data}), "Uncompressed wave wanted"},
        {"format chunk too small", Riff({Chunk("fmt ", Bytes(Fmt.begin() + 8, Fmt.begin() + 20)), Data}),
         "Wave format chunk is ill-formed"},
        {"format chunk cut", Bytes(Good.begin(), Good.begin() + 30), "Wave format chunk is ill-formed"},
        {"no channels", Riff({Chunk("fmt ", Format(0, 22050, 16)), Data}), "Wave format chunk is ill-formed"},
        // Values that read but make no sense: refused rather than handed to a track.
        {"sample rate 4294967295", Riff({Chunk("fmt ", Format(2, 0xFFFFFFFF, 16)), Data}),
         "Wave format is not one a sound card plays"},
        {"65535 channels", Riff({Chunk("fmt ", Format(65535, 22050, 16)), Data}),
         "Wave format is not one a sound card plays"},
        {"12-bit samples", Riff({Chunk("fmt ", Format(1, 22050, 12)), Data}), "Wave format is not one a sound card plays"},
        {"block align that is not the frame size",
         [&] { Bytes b = Good; b[32] = 7; return b; }(), "Wave format is not one a sound card plays"},
        {"no data chunk", Riff({Fmt, Chunk("LIST", Bytes(8, 'x'))}), "no data chunk found"},
        {"chunk size past the end", Riff({Fmt, Chunk("LIST", Bytes(8, 'x'), true, 0xFFFFFFF0), Data}),
         "no data chunk found"},
        {"cut inside a chunk header", Bytes(Good.begin(), Good.begin() + 40), "no data chunk found"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        TestSupport::CAssertionRecorder Recorder;
        Base::CBuffer Buffer(Case.m_File.data(), Case.m_File.size());
        Base::CStreamReader Reader(&Buffer);
        // Starts with a description in place, so the null check below proves that ReadHeader
        // clears the pointer on failure and does not merely leave it alone.
        std::unique_ptr<Engine::CSoundInfo> pInfo = std::make_unique<Engine::CSoundInfo>();
        EXPECT_FALSE(Decoder().ReadHeader(Reader, pInfo));
        EXPECT_EQ(pInfo, nullptr);
        // Exactly one: the decoder must stop at the first fault and not report those that follow
        // from it.
        EXPECT_EQ(Recorder.GetCount(), 1u);
        EXPECT_TRUE(Recorder.Contains(Case.m_szReport));
    }
}
} // namespace
