/*
 * Runs the sound device against a virtual output whose clock the tests move by hand, so positions
 * and mixed samples come out the same every time. Buffers are created from a wave format, filled
 * through Lock and Unlock and started with Play; then the clock is advanced. Cursor tests ask the
 * buffer for its position directly, while mixing tests also pump the device and read the samples
 * the output captured. The remaining tests check which formats, sizes, locks and calls are
 * refused, and with which result.
 */
#include "platform/dsound/SoundDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/dsound/SoundBuffer.h"
#include "tests/support/VirtualAudioOutput.h"

namespace
{
namespace DS = Platform::DSound;

DS::SWaveFormat Pcm(uint16_t _Channels, uint32_t _Rate, uint16_t _Bits)
{
    DS::SWaveFormat Format;
    Format.m_FormatTag = DS::FormatPcm;
    Format.m_Channels = _Channels;
    Format.m_SamplesPerSec = _Rate;
    Format.m_BitsPerSample = _Bits;
    // The bytes of one frame: 4 for 16-bit stereo. The byte rate on the next line is built from
    // it, 176400 at 44100 Hz.
    Format.m_BlockAlign = uint16_t(_Channels * _Bits / 8);
    Format.m_AvgBytesPerSec = _Rate * Format.m_BlockAlign;
    return Format;
}

// Holds a device at priority level, the output inside it and the buffers made so far.
class SoundDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto pOutput = std::make_unique<TestSupport::CVirtualAudioOutput>();
        // The device takes over the output, so the raw pointer is taken before the move and is
        // good only as long as the device lives.
        m_pOutput = pOutput.get();
        ASSERT_EQ(DS::CSoundDevice::Create(&m_pDevice, std::move(pOutput)), DS::Ok);
        ASSERT_EQ(m_pDevice->SetCooperativeLevel(0, DS::CooperativeLevel::Priority), DS::Ok);
    }
    void TearDown() override
    {
        // Buffers are released before the device that made them.
        for (DS::CSoundBuffer* pBuffer : m_Buffers)
            pBuffer->Release();
        m_pDevice->Release();
    }

    // The default flags let tests change frequency and volume. Only a buffer that was really
    // created is put on the release list, so refused requests need no cleaning up.
    DS::Result Create(const DS::SWaveFormat& _Format, uint32_t _uBytes, DS::CSoundBuffer** _ppBuffer,
                      uint32_t _Flags = DS::BufferFlags::ControlFrequency | DS::BufferFlags::ControlVolume)
    {
        DS::SBufferDescription Description;
        Description.m_Size = DS::BufferDescriptionSize;
        Description.m_Flags = _Flags;
        Description.m_BufferBytes = _uBytes;
        Description.m_pFormat = &_Format;
        const DS::Result Outcome = m_pDevice->CreateSoundBuffer(&Description, _ppBuffer, nullptr);
        if (DS::Succeeded(Outcome))
            m_Buffers.push_back(*_ppBuffer);
        return Outcome;
    }

    // A secondary buffer whose every frame holds the given bytes.
    DS::CSoundBuffer* Filled(const DS::SWaveFormat& _Format, uint32_t _uFrames, const std::vector<uint8_t>& _Frame)
    {
        DS::CSoundBuffer* pBuffer = nullptr;
        EXPECT_EQ(Create(_Format, _uFrames * _Format.m_BlockAlign, &pBuffer), DS::Ok);
        void* pPart1 = nullptr;
        uint32_t uSize1 = 0;
        // A lock of the whole ring from offset 0 cannot wrap, so no second part is asked for.
        EXPECT_EQ(pBuffer->Lock(0, pBuffer->GetSize(), &pPart1, &uSize1, nullptr, nullptr, 0), DS::Ok);
        // _Frame must be exactly one frame of the format; a length that does not divide the buffer
        // would write past its end.
        for (uint32_t i = 0; i < uSize1; i += uint32_t(_Frame.size()))
            std::memcpy(static_cast<uint8_t*>(pPart1) + i, _Frame.data(), _Frame.size());
        EXPECT_EQ(pBuffer->Unlock(pPart1, uSize1, nullptr, 0), DS::Ok);
        return pBuffer;
    }

    std::vector<int16_t> Mix(double _dSeconds)
    {
        // The capture is cleared first, so the result holds only this step's samples. The clock
        // must move before Pump, which then mixes the time that has passed. Samples are left and
        // right in turn.
        m_pOutput->ClearCapture();
        m_pOutput->Advance(_dSeconds);
        m_pDevice->Pump();
        return m_pOutput->GetSamples();
    }

    DS::CSoundDevice* m_pDevice = nullptr;
    TestSupport::CVirtualAudioOutput* m_pOutput = nullptr;
    std::vector<DS::CSoundBuffer*> m_Buffers;
};

TEST(SoundDeviceCreateTest, NoOutputMeansNoDevice)
{
    // Starts as a non-null value, so the check below shows that a failed Create resets it.
    DS::CSoundDevice* pDevice = reinterpret_cast<DS::CSoundDevice*>(1);
    EXPECT_EQ(DS::CSoundDevice::Create(&pDevice, std::make_unique<TestSupport::CVirtualAudioOutput>(false)),
              DS::NoDriver);
    EXPECT_EQ(pDevice, nullptr);
}

TEST_F(SoundDeviceTest, SecondaryBuffersRefuseWhatTheMixerCannotPlay)
{
    DS::SWaveFormat Adpcm = Pcm(2, 44100, 16);
    Adpcm.m_FormatTag = 2;
    DS::SWaveFormat WrongAlign = Pcm(2, 44100, 16);
    // A 16-bit stereo frame has 4 bytes, so 2 contradicts the other fields.
    WrongAlign.m_BlockAlign = 2;
    // Most rows break one rule each. 4 and 3 bytes lie on either side of the minimum size, both
    // whole numbers of 1-byte frames; 10 bytes are two and a half 4-byte frames; 0x10000000
    // divides by 4, so only its size counts against it.
    const struct
    {
        const char* m_szCase;
        DS::SWaveFormat m_Format;
        uint32_t m_uBytes;
        DS::Result m_Expected;
    } kCases[] = {
        {"stereo 16-bit", Pcm(2, 44100, 16), 352800, DS::Ok},
        {"smallest buffer", Pcm(1, 22050, 8), 4, DS::Ok},
        // A byte rate below the block alignment gives a half size of 0.
        {"empty buffer", Pcm(2, 44100, 16), 0, DS::InvalidParam},
        {"below one frame of the minimum", Pcm(1, 22050, 8), 3, DS::InvalidParam},
        {"larger than any device", Pcm(2, 44100, 16), 0x10000000, DS::InvalidParam},
        {"part of a frame", Pcm(2, 44100, 16), 10, DS::InvalidParam},
        {"compressed", Adpcm, 400, DS::BadFormat},
        {"three channels", Pcm(3, 44100, 16), 600, DS::BadFormat},
        {"24-bit", Pcm(2, 44100, 24), 600, DS::BadFormat},
        {"block alignment not a frame", WrongAlign, 400, DS::BadFormat},
        {"rate below the minimum", Pcm(1, 50, 8), 100, DS::BadFormat},
    };
    for (const auto& Case : kCases)
    {
        DS::CSoundBuffer* pBuffer = nullptr;
        EXPECT_EQ(Create(Case.m_Format, Case.m_uBytes, &pBuffer), Case.m_Expected) << Case.m_szCase;
        // A refused request must leave the pointer null.
        EXPECT_EQ(pBuffer != nullptr, DS::Succeeded(Case.m_Expected)) << Case.m_szCase;
    }
}

TEST_F(SoundDeviceTest, PrimaryFormatNeedsThePriorityLevelAndReopensTheOutput)
{
    DS::SBufferDescription Description;
    Description.m_Size = DS::BufferDescriptionSize;
    Description.m_Flags = DS::BufferFlags::PrimaryBuffer | DS::BufferFlags::ControlVolume;
    DS::CSoundBuffer* pPrimary = nullptr;
    ASSERT_EQ(m_pDevice->CreateSoundBuffer(&Description, &pPrimary, nullptr), DS::Ok);
    // This buffer did not come from Create, so it is listed for release by hand.
    m_Buffers.push_back(pPrimary);

    const DS::SWaveFormat Format = Pcm(1, 22050, 8);
    ASSERT_EQ(m_pDevice->SetCooperativeLevel(0, DS::CooperativeLevel::Normal), DS::Ok);
    EXPECT_EQ(pPrimary->SetFormat(&Format), DS::PriorityLevelNeeded);
    ASSERT_EQ(m_pDevice->SetCooperativeLevel(0, DS::CooperativeLevel::Priority), DS::Ok);
    EXPECT_EQ(pPrimary->SetFormat(&Format), DS::Ok);
    // Setting the format of the primary buffer changes the format of the output itself.
    EXPECT_EQ(m_pOutput->GetFormat().m_SamplesPerSec, 22050u);
    EXPECT_EQ(m_pOutput->GetFormat().m_BitsPerSample, 8u);

    // Locking and playing a primary buffer are not this device's business.
    void* pPart = nullptr;
    uint32_t uSize = 0;
    EXPECT_EQ(pPrimary->Lock(0, 4, &pPart, &uSize, nullptr, nullptr, 0), DS::InvalidCall);
    EXPECT_EQ(pPrimary->SetFrequency(44100), DS::InvalidCall);
}

TEST_F(SoundDeviceTest, LockSplitsWhereTheRingWrapsAndHoldsOneLockAtATime)
{
    DS::CSoundBuffer* pBuffer = nullptr;
    ASSERT_EQ(Create(Pcm(2, 44100, 16), 400, &pBuffer), DS::Ok);
    void* pPart1 = nullptr;
    void* pPart2 = nullptr;
    uint32_t uSize1 = 0, uSize2 = 0;
    // Offset 392 of a 400-byte ring leaves 8 bytes to the end; the other 8 are at the start. The
    // first part therefore begins 392 bytes after the second.
    ASSERT_EQ(pBuffer->Lock(392, 16, &pPart1, &uSize1, &pPart2, &uSize2, 0), DS::Ok);
    EXPECT_EQ(uSize1, 8u);
    EXPECT_EQ(uSize2, 8u);
    EXPECT_EQ(static_cast<uint8_t*>(pPart1) - static_cast<uint8_t*>(pPart2), 392);

    void* pOther = nullptr;
    uint32_t uOther = 0;
    EXPECT_EQ(pBuffer->Lock(0, 4, &pOther, &uOther, nullptr, nullptr, 0), DS::InvalidCall);
    // With the parts swapped the call is refused and the lock stays held, which is why the correct
    // Unlock after it still succeeds, and only the one after that finds nothing locked.
    EXPECT_EQ(pBuffer->Unlock(pPart2, uSize1, pPart1, uSize2), DS::InvalidParam);
    EXPECT_EQ(pBuffer->Unlock(pPart1, uSize1, pPart2, uSize2), DS::Ok);
    EXPECT_EQ(pBuffer->Unlock(pPart1, uSize1, pPart2, uSize2), DS::InvalidCall);
    // A wrapping lock without room for its second part, and one past the size.
    EXPECT_EQ(pBuffer->Lock(392, 16, &pPart1, &uSize1, nullptr, nullptr, 0), DS::InvalidParam);
    EXPECT_EQ(pBuffer->Lock(0, 404, &pPart1, &uSize1, &pPart2, &uSize2, 0), DS::InvalidParam);
}

TEST_F(SoundDeviceTest, PlayCursorFollowsTheClockAtTheBufferFrequency)
{
    // Positions are bytes and fall on whole frames. Frequency 0 means the buffer's own rate: 22050
    // * 0.25 = 5512.5, cut to 5512 frames or 11024 bytes. At 11025 Hz it is 2756.25, cut to 2756
    // frames or 5512 bytes.
    const struct
    {
        uint32_t m_Frequency;
        uint32_t m_uExpectedPlay;
    } kCases[] = {
        // A quarter of a second of a one-second ring of 22050 Hz mono 16-bit.
        {0, 11024},
        {44100, 22050},
        {11025, 5512},
    };
    for (const auto& Case : kCases)
    {
        DS::CSoundBuffer* pBuffer = nullptr;
        ASSERT_EQ(Create(Pcm(1, 22050, 16), 44100, &pBuffer), DS::Ok);
        ASSERT_EQ(pBuffer->SetFrequency(Case.m_Frequency), DS::Ok);
        ASSERT_EQ(pBuffer->Play(0, 0, DS::PlayFlags::Looping), DS::Ok);
        m_pOutput->Advance(0.25);
        // The starting value 1 is no frame boundary, so a cursor left unwritten would be noticed.
        uint32_t uPlay = 1, uWrite = 1;
        ASSERT_EQ(pBuffer->GetCurrentPosition(&uPlay, &uWrite), DS::Ok);
        EXPECT_EQ(uPlay, Case.m_uExpectedPlay) << Case.m_Frequency;
        EXPECT_EQ(uWrite, uPlay);
        pBuffer->Stop();
    }
}

TEST_F(SoundDeviceTest, LoopingBufferWrapsAndOtherBuffersStopAtTheirEnd)
{
    DS::CSoundBuffer* pLooping = nullptr;
    DS::CSoundBuffer* pOnce = nullptr;
    // Both rings hold exactly one second.
    ASSERT_EQ(Create(Pcm(2, 44100, 16), 44100 * 4, &pLooping), DS::Ok);
    ASSERT_EQ(Create(Pcm(2, 44100, 16), 44100 * 4, &pOnce), DS::Ok);
    ASSERT_EQ(pLooping->Play(0, 0, DS::PlayFlags::Looping), DS::Ok);
    ASSERT_EQ(pOnce->Play(0, 0, 0), DS::Ok);
    // Half a second past the end, the looping buffer is at 22050 frames, while the other has
    // stopped and gone back to 0. Pump is not called: asking for the position is enough.
    m_pOutput->Advance(1.5);
    uint32_t uPlay = 0;
    ASSERT_EQ(pLooping->GetCurrentPosition(&uPlay, nullptr), DS::Ok);
    EXPECT_EQ(uPlay, 22050u * 4);
    EXPECT_TRUE(pLooping->IsPlaying());
    ASSERT_EQ(pOnce->GetCurrentPosition(&uPlay, nullptr), DS::Ok);
    EXPECT_EQ(uPlay, 0u);
    EXPECT_FALSE(pOnce->IsPlaying());
}

TEST_F(SoundDeviceTest, MixAppliesVolumeConvertsFormatsAndClamps)
{
    // 16-bit samples are little-endian: E8 03 is 1000 and 30 F8 is -2000. The 8-bit 0xC0 is 192,
    // so (192 - 128) * 256 = 16384. Volume is in hundredths of a decibel: -600 scales by
    // 10^(-6/20), about 0.501.
    const struct
    {
        const char* m_szCase;
        DS::SWaveFormat m_Format;
        std::vector<uint8_t> m_Frame;
        int32_t m_Volume;
        int16_t m_Left;
        int16_t m_Right;
    } kCases[] = {
        {"as written", Pcm(2, 44100, 16), {0xE8, 0x03, 0x30, 0xF8}, 0, 1000, -2000},
        {"silent at the minimum", Pcm(2, 44100, 16), {0xE8, 0x03, 0x30, 0xF8}, DS::VolumeMin, 0, 0},
        // -6 dB is about half the amplitude.
        {"six decibels down", Pcm(2, 44100, 16), {0xE8, 0x03, 0x30, 0xF8}, -600, 501, -1002},
        {"mono on both sides", Pcm(1, 44100, 16), {0x10, 0x27}, 0, 10000, 10000},
        {"8-bit centred on 128", Pcm(1, 44100, 8), {0xC0}, 0, 16384, 16384},
    };
    for (const auto& Case : kCases)
    {
        DS::CSoundBuffer* pBuffer = Filled(Case.m_Format, 4410, Case.m_Frame);
        ASSERT_EQ(pBuffer->SetVolume(Case.m_Volume), DS::Ok);
        ASSERT_EQ(pBuffer->Play(0, 0, DS::PlayFlags::Looping), DS::Ok);
        const std::vector<int16_t> Samples = Mix(0.01);
        // 0.01 s at 44100 Hz is 441 frames of two samples.
        ASSERT_EQ(Samples.size(), 882u) << Case.m_szCase;
        // Samples 100 and 101 are the left and right of frame 50; the margin of 1 allows for
        // rounding.
        EXPECT_NEAR(Samples[100], Case.m_Left, 1) << Case.m_szCase;
        EXPECT_NEAR(Samples[101], Case.m_Right, 1) << Case.m_szCase;
        // Stopped so that the next case is mixed alone.
        pBuffer->Stop();
    }

    // Two loud buffers add up past the sample range and are clamped.
    DS::CSoundBuffer* pFirst = Filled(Pcm(1, 44100, 16), 4410, {0x00, 0x60});
    // Each sample is 0x6000, or 24576. The sum of 49152 would turn into -16384 if it were cut to
    // 16 bits instead of clamped.
    DS::CSoundBuffer* pSecond = Filled(Pcm(1, 44100, 16), 4410, {0x00, 0x60});
    pFirst->Play(0, 0, DS::PlayFlags::Looping);
    pSecond->Play(0, 0, DS::PlayFlags::Looping);
    const std::vector<int16_t> Samples = Mix(0.01);
    ASSERT_FALSE(Samples.empty());
    EXPECT_EQ(Samples[0], 32767);
}

TEST_F(SoundDeviceTest, LowerRatesAreInterpolatedToTheOutputRate)
{
    // A 22050 Hz ramp: each output frame between two input frames is their mean.
    DS::CSoundBuffer* pBuffer = nullptr;
    ASSERT_EQ(Create(Pcm(1, 22050, 16), 2000, &pBuffer), DS::Ok);
    void* pPart = nullptr;
    uint32_t uSize = 0;
    ASSERT_EQ(pBuffer->Lock(0, 2000, &pPart, &uSize, nullptr, nullptr, 0), DS::Ok);
    // The largest value, 999 * 20 = 19980, still fits 16 bits.
    for (int16_t i = 0; i < 1000; ++i)
    {
        const int16_t Value = int16_t(i * 20);
        std::memcpy(static_cast<uint8_t*>(pPart) + 2 * i, &Value, 2);
    }
    pBuffer->Unlock(pPart, uSize, nullptr, 0);
    pBuffer->Play(0, 0, 0);
    const std::vector<int16_t> Samples = Mix(0.01);
    ASSERT_EQ(Samples.size(), 882u);
    // Output frame 3 lies at input position 1.5, between 20 and 40, and must be exactly 30. The
    // even index picks the left channel.
    for (size_t Frame = 0; Frame < 100; ++Frame)
        EXPECT_EQ(Samples[2 * Frame], int16_t(Frame * 10)) << Frame;
}
} // namespace
