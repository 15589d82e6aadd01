#include "engine/resources/decoders/OggDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "base/Buffer.h"
#include "base/MemoryStream.h"
#include "base/StreamReader.h"
#include "engine/resources/decoders/OggSoundInfo.h"
#include "tests/engine/resources/decoders/OggFiles.h"
#include "tests/support/TestSupport.h"

namespace
{
using Bytes = std::vector<uint8_t>;

Engine::COggDecoder& Decoder()
{
    return Engine::COggDecoder::GetInstance();
}

// Everything the reader still has, pulled block by block as a track would.
Base::CBuffer DecodeAll(Base::CStreamReader& _reader, Engine::CSoundInfo& _Info, uint32_t _uBlock = 4096)
{
    Base::CBuffer Pcm;
    for (int i = 0; i < 100000; ++i)
    {
        Base::CBuffer Block;
        const uint32_t uCount = Decoder().Decode(Block, _uBlock, _reader, _Info);
        EXPECT_LE(uCount, _uBlock);
        EXPECT_EQ(Block.GetSize(), uCount);
        if (uCount == 0)
            break;
        Pcm.Append(Block.GetData(), uCount);
    }
    return Pcm;
}

double Rms(const Base::CBuffer& _Pcm)
{
    double fSum = 0;
    const size_t Count = _Pcm.GetSize() / 2;
    for (size_t i = 0; i < Count; ++i)
    {
        const int16_t Sample = int16_t(_Pcm[2 * i] | (_Pcm[2 * i + 1] << 8));
        fSum += double(Sample) * Sample;
    }
    return Count ? std::sqrt(fSum / double(Count)) : 0.0;
}

struct COggCase
{
    int m_Channels;
    long m_Rate;
    long m_Frames;
};
const COggCase s_Cases[] = {{1, 22050, 11025}, {2, 44100, 8000}};

TEST(OggDecoderTest, HeaderGivesTheFormatAndDecodingTheWholeLength)
{
    for (const COggCase& Case : s_Cases)
    {
        SCOPED_TRACE(Case.m_Channels);
        Base::CBuffer File = [&] {
            const Bytes b = TestOgg::EncodeSine(Case.m_Channels, Case.m_Rate, Case.m_Frames, 0.5f);
            return Base::CBuffer(b.data(), b.size());
        }();
        ASSERT_FALSE(File.IsEmpty());
        TestSupport::CAssertionRecorder Recorder;
        Base::CStreamReader HeaderReader(&File);
        std::unique_ptr<Engine::CSoundInfo> pInfo;
        ASSERT_TRUE(Decoder().ReadHeader(HeaderReader, pInfo));
        ASSERT_NE(Base::DynamicCast<Engine::COggSoundInfo>(pInfo.get()), nullptr);
        EXPECT_EQ(pInfo->m_Encoding, Engine::SoundEncodingOgg);
        EXPECT_EQ(pInfo->m_Channels, Case.m_Channels);
        EXPECT_EQ(pInfo->m_SampleRate, uint32_t(Case.m_Rate));
        EXPECT_EQ(pInfo->m_BitsPerSample, 16);
        EXPECT_EQ(pInfo->m_BlockAlign, 2 * Case.m_Channels);
        EXPECT_EQ(pInfo->m_ByteRate, uint32_t(Case.m_Rate * 2 * Case.m_Channels));

        // A track reads with a reader of its own, from the start.
        Base::CStreamReader TrackReader(&File);
        const Base::CBuffer Pcm = DecodeAll(TrackReader, *pInfo, 3000);
        EXPECT_EQ(Pcm.GetSize(), size_t(Case.m_Frames) * pInfo->m_BlockAlign);
        // 16-bit signed little-endian: a sine of amplitude 0.5 has an RMS of
        // about 0.5 / sqrt(2) of full scale.
        EXPECT_NEAR(Rms(Pcm), 0.5 * 32767 / std::sqrt(2.0), 0.1 * 32767 / std::sqrt(2.0));
        EXPECT_EQ(Recorder.GetCount(), 0u);
    }
}

// Looping rewinds the reader to 0; a streamed sound reads through a window.
TEST(OggDecoderTest, RewindingGivesTheSamePcmFromMemoryAndFromAStream)
{
    const Bytes Encoded = TestOgg::EncodeSine(2, 44100, 20000, 0.4f);
    Base::CBuffer File(Encoded.data(), Encoded.size());
    Base::CMemoryStream Stream(File);
    for (bool bStream : {false, true})
    {
        SCOPED_TRACE(bStream ? "stream" : "memory");
        TestSupport::CAssertionRecorder Recorder;
        Base::CStreamReader HeaderReader = bStream ? Base::CStreamReader(&Stream) : Base::CStreamReader(&File);
        std::unique_ptr<Engine::CSoundInfo> pInfo;
        ASSERT_TRUE(Decoder().ReadHeader(HeaderReader, pInfo));

        Base::CStreamReader Reader = bStream ? Base::CStreamReader(&Stream) : Base::CStreamReader(&File);
        const Base::CBuffer First = DecodeAll(Reader, *pInfo);
        ASSERT_EQ(First.GetSize(), 20000u * 4);
        Reader.SetPosition(0);
        EXPECT_EQ(DecodeAll(Reader, *pInfo, 777), First);
        // A rewind part-way through.
        Base::CBuffer Start;
        Decoder().Decode(Start, 5000, Reader, *pInfo);
        Reader.SetPosition(0);
        EXPECT_EQ(DecodeAll(Reader, *pInfo), First);
        EXPECT_EQ(Recorder.GetCount(), 0u);
    }
}

// The pages of an Ogg file, as offsets and sizes.
std::vector<std::pair<size_t, size_t>> Pages(const Bytes& _File)
{
    std::vector<std::pair<size_t, size_t>> Result;
    for (size_t Offset = 0; Offset + 27 <= _File.size();)
    {
        const size_t Segments = _File[Offset + 26];
        size_t Size = 27 + Segments;
        for (size_t i = 0; i < Segments && Offset + 27 + i < _File.size(); ++i)
            Size += _File[Offset + 27 + i];
        Result.emplace_back(Offset, Size);
        Offset += Size;
    }
    return Result;
}

// The Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, not reflected,
// computed with the checksum field zeroed.
uint32_t PageCrc(const uint8_t* _pPage, size_t _Size)
{
    uint32_t Crc = 0;
    for (size_t i = 0; i < _Size; ++i)
    {
        Crc ^= uint32_t(i >= 22 && i < 26 ? 0 : _pPage[i]) << 24;
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc & 0x80000000u) ? (Crc << 1) ^ 0x04C11DB7u : Crc << 1;
    }
    return Crc;
}

// Rewrites every page of the file through _Change (offset of the page, its
// bytes), then seals each page's checksum again.
Bytes RewritePages(Bytes _File, const std::function<void(size_t, uint8_t*)>& _Change)
{
    for (const auto& [Offset, Size] : Pages(_File))
    {
        _Change(Offset, _File.data() + Offset);
        const uint32_t Crc = PageCrc(_File.data() + Offset, Size);
        for (int i = 0; i < 4; ++i)
            _File[Offset + 22 + i] = uint8_t(Crc >> (8 * i));
    }
    return _File;
}

// Files vorbisfile cannot open, and odd formats it opens that no sound card
// plays (refused rather than handed to a track that would build its buffers
// from them): no description, one report.
// Links of one format one after the other play as one sound, to the end of
// the last, from memory and through a stream alike.
TEST(OggDecoderTest, AChainedStreamOfOneFormatPlaysEveryLinkToTheEnd)
{
    Bytes Encoded = TestOgg::EncodeSine(1, 22050, 11025, 0.5f);
    const Bytes Second = TestOgg::EncodeSine(1, 22050, 5000, 0.5f, 0x5eee);
    Encoded.insert(Encoded.end(), Second.begin(), Second.end());
    Base::CBuffer File(Encoded.data(), Encoded.size());
    Base::CMemoryStream Stream(File);
    for (bool bStream : {false, true})
    {
        SCOPED_TRACE(bStream ? "stream" : "memory");
        TestSupport::CAssertionRecorder Recorder;
        Base::CStreamReader HeaderReader = bStream ? Base::CStreamReader(&Stream) : Base::CStreamReader(&File);
        std::unique_ptr<Engine::CSoundInfo> pInfo;
        ASSERT_TRUE(Decoder().ReadHeader(HeaderReader, pInfo));
        Base::CStreamReader Reader = bStream ? Base::CStreamReader(&Stream) : Base::CStreamReader(&File);
        const Base::CBuffer Pcm = DecodeAll(Reader, *pInfo, 3000);
        EXPECT_EQ(Pcm.GetSize(), (11025u + 5000u) * 2);
        EXPECT_EQ(Recorder.GetCount(), 0u);
        // Looped: the whole chain again.
        Reader.SetPosition(0);
        EXPECT_EQ(DecodeAll(Reader, *pInfo), Pcm);
    }
}

TEST(OggDecoderTest, BadHeadersAreRefusedWithoutADescription)
{
    const Bytes Good = TestOgg::EncodeSine(1, 22050, 4000, 0.5f);
    std::mt19937 Random(3);
    Bytes Noise(3000);
    for (uint8_t& b : Noise)
        b = uint8_t(Random());
    // A second link in another format after the first: a chained stream.
    const Bytes Stereo = RewritePages(TestOgg::EncodeSine(2, 22050, 4000, 0.5f),
                                      [](size_t, uint8_t* _pPage) { _pPage[14] ^= 0x5A; });
    Bytes Chained = Good;
    Chained.insert(Chained.end(), Stereo.begin(), Stereo.end());
    // The identification header (first page, after its 28-byte header and the
    // 7-byte packet type) holds the version, then channels and the rate.
    const Bytes HugeRate = RewritePages(Good, [](size_t _Offset, uint8_t* _pPage) {
        if (_Offset == 0)
            std::fill(_pPage + 28 + 7 + 4 + 1, _pPage + 28 + 7 + 4 + 1 + 4, 0xFF);
    });
    const char* const kUnreadable = "cannot read OGG header";
    const char* const kUnplayable = "OGG format is not one a sound card plays";
    const struct
    {
        const char* m_szName;
        Bytes m_File;
        const char* m_szReport;
    } Cases[] = {
        {"empty", {}, kUnreadable},
        {"noise", Noise, kUnreadable},
        {"a wave file", {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}, kUnreadable},
        {"first page only", Bytes(Good.begin(), Good.begin() + 58), kUnreadable},
        {"headers cut", Bytes(Good.begin(), Good.begin() + 200), kUnreadable},
        {"nine channels", TestOgg::EncodeSine(9, 22050, 2000, 0.5f), kUnplayable},
        {"sample rate 4294967295", HugeRate, kUnplayable},
        {"channel count that changes in a chained stream", Chained, "chained OGG stream changes its format"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        TestSupport::CAssertionRecorder Recorder;
        Base::CBuffer File(Case.m_File.data(), Case.m_File.size());
        Base::CStreamReader Reader(&File);
        std::unique_ptr<Engine::CSoundInfo> pInfo = std::make_unique<Engine::CSoundInfo>();
        EXPECT_FALSE(Decoder().ReadHeader(Reader, pInfo));
        EXPECT_EQ(pInfo, nullptr);
        EXPECT_TRUE(Recorder.Contains(Case.m_szReport));
    }
}

// A lost page, a damaged page and a cut file: vorbisfile reports holes and
// errors, which are never counted as PCM, and decoding still comes to an end
// with whole sample frames.
TEST(OggDecoderTest, DamagedAudioIsNeverCountedAsData)
{
    const Bytes Good = TestOgg::EncodeSine(2, 44100, 60000, 0.5f);
    const auto PageList = Pages(Good);
    ASSERT_GT(PageList.size(), 6u);
    const auto [MiddleOffset, MiddleSize] = PageList[PageList.size() / 2];
    const struct
    {
        const char* m_szName;
        Bytes m_File;
    } Cases[] = {
        {"page lost", [&] {
             Bytes b = Good;
             b.erase(b.begin() + MiddleOffset, b.begin() + MiddleOffset + MiddleSize);
             return b;
         }()},
        {"page damaged", [&] {
             Bytes b = Good;
             for (size_t i = MiddleOffset + 40; i < MiddleOffset + MiddleSize; i += 7)
                 b[i] ^= 0x5A;
             return b;
         }()},
        {"file cut", Bytes(Good.begin(), Good.begin() + MiddleOffset + MiddleSize / 2)},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        TestSupport::CAssertionRecorder Recorder;
        Base::CBuffer File(Case.m_File.data(), Case.m_File.size());
        Base::CStreamReader Reader(&File);
        std::unique_ptr<Engine::CSoundInfo> pInfo;
        ASSERT_TRUE(Decoder().ReadHeader(Reader, pInfo));
        Base::CStreamReader TrackReader(&File);
        const Base::CBuffer Pcm = DecodeAll(TrackReader, *pInfo);
        EXPECT_GT(Pcm.GetSize(), 0u);
        EXPECT_LT(Pcm.GetSize(), 60000u * 4);
        EXPECT_EQ(Pcm.GetSize() % 4, 0u);
    }
}

TEST(OggDecoderTest, DecodingWithAnotherKindOfDescriptionIsFatal)
{
    TestSupport::CAssertionRecorder Recorder;
    TestSupport::CFatalThrows Fatal;
    Engine::CSoundInfo WaveInfo;
    Base::CBuffer Data;
    Base::CStreamReader Reader(&Data);
    Base::CBuffer Out;
    EXPECT_THROW(Decoder().Decode(Out, 100, Reader, WaveInfo), TestSupport::CFatalThrown);
}
} // namespace
