/*
 * Checks a playing track against its output buffer and the captured mix. A test either builds a
 * sound in memory from a description of its choosing, so that the header can disagree with the
 * samples, or writes a file and loads or streams it through the fixture. The track copies its
 * sound into a ring of two halves of one second, so the sound lengths are picked around those
 * marks. The output exists once the player has been used, which is why captures are cleared after
 * the first Play.
 */
#include "engine/sound/DirectSSoundTrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/ResourceManager.h"
#include "engine/resources/decoders/SoundInfo.h"
#include "engine/resources/decoders/WaveDecoder.h"
#include "engine/sound/SoundPlayer.h"
#include "platform/dsound/SoundBuffer.h"
#include "tests/engine/app/AppTestSupport.h"
#include "tests/engine/resources/decoders/OggFiles.h"
#include "tests/engine/sound/SoundFixture.h"

namespace SoundTest
{
namespace
{
class DirectSSoundTrackTest : public CSoundFixture
{
protected:
    // A sound in memory with a description of the test's own making over
    // Wave bytes, loaded at once.
    Engine::CTypedResourceHandle<Engine::CSound> MakeSound(const std::string& _strName, const Engine::CSoundInfo& _Info,
                                                           const std::string& _strWave)
    {
        // The sound is filled by hand, so the description it carries is the caller's and need not
        // agree with the header inside the Wave bytes.
        Engine::CTypedResourceHandle<Engine::CSound> Sound =
            Engine::GetResourceManager().GetNamedResource<Engine::CSound>(_strName);
        Sound->GetBuffer().Assign(_strWave.data(), _strWave.size());
        Sound->SetDecoder(&Engine::CWaveDecoder::GetInstance());
        Sound->SetSoundInfo(std::make_unique<Engine::CSoundInfo>(_Info));
        // Marked loaded last, once bytes, decoder and description are in place, so that PlaySound
        // can start the track at once instead of leaving it pending.
        Sound->SetLoaded();
        return Sound;
    }

    Engine::CDirectSSoundTrack* Play(const Engine::CTypedResourceHandle<Engine::CSound>& _Sound, bool _bLoop = false)
    {
        return static_cast<Engine::CDirectSSoundTrack*>(Player().PlaySound(_Sound, _bLoop, 0.0f));
    }
};

Engine::CSoundInfo Info(uint16_t _Channels, uint32_t _Rate, uint16_t _Bits, uint32_t _ByteRate, uint16_t _BlockAlign)
{
    Engine::CSoundInfo Info;
    Info.m_Channels = _Channels;
    Info.m_SampleRate = _Rate;
    Info.m_BitsPerSample = _Bits;
    Info.m_ByteRate = _ByteRate;
    Info.m_BlockAlign = _BlockAlign;
    return Info;
}

TEST(DirectSSoundTrackVolume, LevelsFollowTheDecibelCurve)
{
    // Device volume is in hundredths of a decibel, with -10000 as silence. Halving the level costs
    // about 10 dB: 0.5 gives -998 and 0.25 about twice that, -1995.
    const struct
    {
        float m_fLevel;
        int32_t m_Expected;
    } kCases[] = {
        {1.0f, 0}, {0.5f, -998}, {0.25f, -1995}, {0.0f, -10000},
        // Outside 0 to 1 the level is held at the ends.
        {1.5f, 0}, {-0.5f, -10000},
    };
    for (const auto& Case : kCases)
        EXPECT_EQ(Engine::CDirectSSoundTrack::ConvertToDeviceVolume(Case.m_fLevel), Case.m_Expected) << Case.m_fLevel;
}

// A half holds one second of whole frames: 44100 frames of 4 bytes make 176400, and 22050 frames
// of 1 byte make 22050. The uneven rate goes 176402 / 4 = 44100 frames with 2 bytes dropped,
// giving 176400 again.
TEST_F(DirectSSoundTrackTest, OneSecondHalvesOfEachFormat)
{
    const struct
    {
        const char* m_szName;
        Engine::CSoundInfo m_Info;
        uint32_t m_uHalfSize;
    } kCases[] = {
        {"stereo16.wav", Info(2, 44100, 16, 176400, 4), 176400},
        {"mono8.wav", Info(1, 22050, 8, 22050, 1), 22050},
        // A byte rate that is not whole frames is rounded down to them.
        {"uneven.wav", Info(2, 44100, 16, 176402, 4), 176400},
        // A byte rate far above the sample rate's (a damaged header) cannot
        // make the ring larger than two seconds of the sound's frames.
        {"overstated.wav", Info(2, 44100, 16, 176400 * 64, 4), 176400},
    };
    for (const auto& Case : kCases)
    {
        const std::string strWave = MakeWave(Case.m_Info.m_Channels, Case.m_Info.m_SampleRate,
                                             Case.m_Info.m_BitsPerSample, MakeSine(Case.m_Info.m_Channels, 44100, 100, 1000));
        Engine::CTypedResourceHandle<Engine::CSound> Sound = MakeSound(Case.m_szName, Case.m_Info, strWave);
        Engine::CDirectSSoundTrack* pTrack = Play(Sound);
        ASSERT_NE(pTrack, nullptr) << Case.m_szName;
        EXPECT_EQ(pTrack->GetHalfSize(), Case.m_uHalfSize) << Case.m_szName;
        ASSERT_NE(pTrack->GetBuffer(), nullptr);
        EXPECT_EQ(pTrack->GetBuffer()->GetSize(), 2 * Case.m_uHalfSize) << Case.m_szName;
        pTrack->Stop(0.0f);
    }
}

// A rate of 2 bytes per second over frames of 4 bytes rounds down to zero frames, which would
// leave a half with no size. The play must then fail as a whole: null, no track counted and one
// error line.
TEST_F(DirectSSoundTrackTest, ByteRateBelowOneFrameIsRefusedNotDividedBy)
{
    TestSupport::CAssertionRecorder Recorder;
    AppTest::CLogRecorder Log;
    const std::string strWave = MakeWave(2, 44100, 16, MakeSine(2, 44100, 100, 1000));
    Engine::CTypedResourceHandle<Engine::CSound> Sound = MakeSound("tiny.wav", Info(2, 44100, 16, 2, 4), strWave);
    EXPECT_EQ(Player().PlaySound(Sound, false, 0.0f), nullptr);
    EXPECT_EQ(Player().GetTrackCount(), 0u);
    EXPECT_EQ(Log.Count("[Error] Impossible to create secondary sound buffer(1). (error :"), 1u);
    EXPECT_TRUE(Log.Contains(" for sound "));
}

TEST_F(DirectSSoundTrackTest, PitchIsAppliedToTheSoundsOwnRate)
{
    Write("low.wav", MakeWave(1, 22050, 16, MakeSine(1, 22050, 22050, 1000)));
    Engine::CTypedResourceHandle<Engine::CSound> Sound = Load("low.wav");
    Engine::CDirectSSoundTrack* pTrack = Play(Sound);
    ASSERT_NE(pTrack, nullptr);
    uint32_t Frequency = 0;
    // Setting the same ratio twice must give 22050 * 1.5 = 33075 both times; a ratio applied to
    // the buffer's current rate would reach 49612 on the second pass.
    for (int i = 0; i < 2; ++i)
    {
        pTrack->SetPitchRatio(1.5f);
        ASSERT_EQ(pTrack->GetBuffer()->GetFrequency(&Frequency), Platform::DSound::Ok);
        EXPECT_EQ(Frequency, 33075u);
    }
    pTrack->SetPitchRatio(0.5f);
    ASSERT_EQ(pTrack->GetBuffer()->GetFrequency(&Frequency), Platform::DSound::Ok);
    EXPECT_EQ(Frequency, 11025u);
}

// The mix of 44100 Hz 16-bit stereo at full volume is the sound itself, so
// the captured output must match the file's samples to the bit.
TEST_F(DirectSSoundTrackTest, RefillsWrapTheRingAndTheTrackEndsAfterItsLastSample)
{
    // 154350 stereo frames last 3.5 s, longer than the 2 s ring, so the write position has to come
    // round to the start at least once.
    const std::vector<int16_t> Samples = MakeSine(2, 44100, 44100 * 7 / 2, 12000);
    Write("long.wav", MakeWave(2, 44100, 16, Samples));
    Write("trailer.wav", MakeWave(2, 44100, 16, Samples, true));
    const struct
    {
        const char* m_szCase;
        bool m_bStreamed;
        const char* m_szFile;
    } kCases[] = {{"in memory", false, "long.wav"}, {"streamed, chunk after the data", true, "trailer.wav"}};
    for (const auto& Case : kCases)
    {
        Engine::CTypedResourceHandle<Engine::CSound> Sound = Case.m_bStreamed ? Stream(Case.m_szFile) : Load(Case.m_szFile);
        Engine::CDirectSSoundTrack* pTrack = Play(Sound);
        ASSERT_NE(pTrack, nullptr) << Case.m_szCase;
        Output().ClearCapture();
        const Base::CString strName = pTrack->GetSoundFileName();
        double dEnded = 0.0;
        uint32_t uWraps = 0;
        // Steps of 1/32 s add up exactly in binary, so the end can be bounded tightly: 3.5 s is
        // 112 steps, and the track has to be gone after step 113 or 114. If it does not end within
        // 5 s, dEnded stays zero and fails the check against 3.5.
        for (double dTime = 0.0; dTime < 5.0 && dEnded == 0.0; dTime += 1.0 / 32.0)
        {
            Run(1.0 / 32.0);
            // The wrap count is read while the player still has the track; once the count is zero
            // the pointer may no longer be used.
            if (Player().GetTrackCount() == 0)
                dEnded = dTime + 1.0 / 32.0;
            else
                uWraps = pTrack->GetWriteWraps();
        }
        EXPECT_GE(uWraps, 1u) << Case.m_szCase;
        EXPECT_GT(dEnded, 3.5) << Case.m_szCase;
        EXPECT_LE(dEnded, 3.5 + 2.0 / 32.0) << Case.m_szCase;
        EXPECT_EQ(Player().GetInstanceCount(strName), 0) << Case.m_szCase;

        const std::vector<int16_t> Captured = Output().GetSamples();
        ASSERT_GE(Captured.size(), Samples.size()) << Case.m_szCase;
        EXPECT_TRUE(std::equal(Samples.begin(), Samples.end(), Captured.begin())) << Case.m_szCase;
        EXPECT_TRUE(std::all_of(Captured.begin() + Samples.size(), Captured.end(), [](int16_t _S) { return _S == 0; }))
            << Case.m_szCase;
    }
}

TEST_F(DirectSSoundTrackTest, SoundShorterThanOneRefillPlaysOnceOrLoopsWithoutGaps)
{
    // 13230 frames last 0.3 s. After 9 steps (0.28125 s) the track must still play, and after 11
    // (0.34375 s) it must be gone.
    const std::vector<int16_t> Samples = MakeSine(2, 44100, 13230, 9000);
    Write("short.wav", MakeWave(2, 44100, 16, Samples));
    Engine::CTypedResourceHandle<Engine::CSound> Sound = Load("short.wav");

    ASSERT_NE(Play(Sound), nullptr);
    Run(9.0 / 32.0);
    EXPECT_EQ(Player().GetTrackCount(), 1u);
    Run(2.0 / 32.0);
    EXPECT_EQ(Player().GetTrackCount(), 0u);
    std::vector<int16_t> Captured = Output().GetSamples();
    ASSERT_GE(Captured.size(), Samples.size());
    EXPECT_TRUE(std::equal(Samples.begin(), Samples.end(), Captured.begin()));

    Output().ClearCapture();
    ASSERT_NE(Play(Sound, true), nullptr);
    // 2.5 s is more than eight rounds of the sound and passes both halves of the ring, so a gap at
    // a loop point or a refill would shift the samples against the modulo below.
    Run(2.5);
    EXPECT_EQ(Player().GetTrackCount(), 1u);
    Captured = Output().GetSamples();
    ASSERT_GE(Captured.size(), size_t(44100 * 2 * 2));
    size_t uMismatches = 0;
    for (size_t i = 0; i < Captured.size(); ++i)
        uMismatches += Captured[i] != Samples[i % Samples.size()] ? 1 : 0;
    EXPECT_EQ(uMismatches, 0u);
}

TEST_F(DirectSSoundTrackTest, OggTracksDecodeOnTheirOwnEvenOfOneSound)
{
    // 1.5 s of sound. The amplitude of 0.2 leaves room for the sum of two tracks in 16 bits, about
    // 13100 at the peak, so their mix is exactly double and not clipped.
    const std::vector<uint8_t> File = TestOgg::EncodeSine(2, 44100, 44100 * 3 / 2, 0.2f);
    ASSERT_FALSE(File.empty());
    Write("tune.ogg", ToString(File));
    const std::vector<int16_t> Reference = DecodeOgg(File);
    ASSERT_EQ(Reference.size(), size_t(44100 * 3 / 2 * 2));

    // Streamed: the output is the decoder's PCM.
    Engine::CTypedResourceHandle<Engine::CSound> Streamed = Stream("tune.ogg");
    ASSERT_NE(Play(Streamed), nullptr);
    Run(2.0);
    EXPECT_EQ(Player().GetTrackCount(), 0u);
    std::vector<int16_t> Captured = Output().GetSamples();
    ASSERT_GE(Captured.size(), Reference.size());
    EXPECT_TRUE(std::equal(Reference.begin(), Reference.end(), Captured.begin()));

    // Two tracks of one sound in memory, started together: twice the PCM.
    Output().ClearCapture();
    Engine::CTypedResourceHandle<Engine::CSound> Whole = Load("tune.ogg");
    ASSERT_NE(Play(Whole), nullptr);
    // If both tracks drew from one decoder position, each would get just part of the PCM and the
    // sum would not be twice the reference.
    ASSERT_NE(Play(Whole), nullptr);
    Run(2.0);
    Captured = Output().GetSamples();
    ASSERT_GE(Captured.size(), Reference.size());
    size_t uMismatches = 0;
    for (size_t i = 0; i < Reference.size(); ++i)
        uMismatches += Captured[i] != 2 * Reference[i] ? 1 : 0;
    EXPECT_EQ(uMismatches, 0u);
}
} // namespace
} // namespace SoundTest
