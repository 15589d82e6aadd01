// The PCM format of a sound as its decoder delivers it: what the sound tracks
// build their device buffers from. A sound owns its description.
#pragma once

#include <cstdint>

#include "base/TypeInfo.h"

namespace Engine
{
enum ESoundEncoding : uint8_t
{
    SoundEncodingWave = 0, // PCM stored in a Wave file
    SoundEncodingOgg = 1,  // Ogg Vorbis, decoded to 16-bit PCM
};

class CSoundInfo
{
    BASE_DECLARE_ROOT_TYPE(CSoundInfo)
public:
    CSoundInfo() = default;
    CSoundInfo(const CSoundInfo&) = default;
    CSoundInfo& operator=(const CSoundInfo&) = default;
    virtual ~CSoundInfo() = default;

    uint8_t m_Encoding = SoundEncodingWave;
    uint16_t m_Channels = 2;
    uint32_t m_SampleRate = 44100;
    uint32_t m_ByteRate = 176400;   // bytes of PCM per second
    uint16_t m_BitsPerSample = 16;
    uint16_t m_BlockAlign = 4;      // bytes of one sample frame, all channels

    // Where the samples lie in a Wave file, so that decoding neither plays the
    // header after a rewind nor the chunks that follow the data.
    uint32_t m_DataStart = 0;
    uint32_t m_DataSize = 0;

    // Formats a sound card plays; a file claiming anything else (a sample
    // rate of 4294967295, 65535 channels) is damaged and refused.
    static constexpr uint16_t kMaxChannels = 8;
    static constexpr uint32_t kMinSampleRate = 1000;
    static constexpr uint32_t kMaxSampleRate = 384000;
    bool IsPlayable() const
    {
        return m_Channels >= 1 && m_Channels <= kMaxChannels && m_SampleRate >= kMinSampleRate &&
               m_SampleRate <= kMaxSampleRate &&
               (m_BitsPerSample == 8 || m_BitsPerSample == 16 || m_BitsPerSample == 24 || m_BitsPerSample == 32) &&
               m_BlockAlign == m_Channels * (m_BitsPerSample / 8);
    }
};
} // namespace Engine
