// The values the sound device layer shares with its callers: results, the PCM
// format and buffer descriptions, and the flag and limit constants. The
// shapes follow what the engine's sound back end fills in; the numbers are
// this layer's own.
#pragma once

#include <cstdint>

namespace Platform::DSound
{
// Negative values are failures.
using Result = int32_t;
constexpr Result Ok = 0;
constexpr Result InvalidParam = static_cast<Result>(0x80DA0001u);
constexpr Result InvalidCall = static_cast<Result>(0x80DA0002u);
constexpr Result BadFormat = static_cast<Result>(0x80DA0003u);
constexpr Result PriorityLevelNeeded = static_cast<Result>(0x80DA0004u);
constexpr Result NoDriver = static_cast<Result>(0x80DA0005u);
constexpr Result ControlUnavailable = static_cast<Result>(0x80DA0006u);
constexpr Result NoInterface = static_cast<Result>(0x80DA0007u);
constexpr Result OutOfMemory = static_cast<Result>(0x80DA0008u);

inline bool Succeeded(Result _Result)
{
    return _Result >= 0;
}

constexpr uint16_t FormatPcm = 1;

// One PCM format: what a buffer holds, or what the device plays.
struct SWaveFormat
{
    uint16_t m_FormatTag = 0;
    uint16_t m_Channels = 0;
    uint32_t m_SamplesPerSec = 0;
    uint32_t m_AvgBytesPerSec = 0;
    uint16_t m_BlockAlign = 0;
    uint16_t m_BitsPerSample = 0;
    uint16_t m_ExtraSize = 0;
};

// The size callers write into a description, as its 32-bit layout measures it.
constexpr uint32_t BufferDescriptionSize = 36;

struct SBufferDescription
{
    uint32_t m_Size = 0;
    uint32_t m_Flags = 0;
    uint32_t m_BufferBytes = 0;
    uint32_t m_Reserved = 0;
    // Null for the primary buffer, whose format is set afterwards.
    const SWaveFormat* m_pFormat = nullptr;
};

namespace BufferFlags
{
constexpr uint32_t PrimaryBuffer = 0x01;
constexpr uint32_t ControlFrequency = 0x20;
constexpr uint32_t ControlVolume = 0x80;
} // namespace BufferFlags

namespace CooperativeLevel
{
constexpr uint32_t Normal = 1;
// Needed to change the primary buffer's format.
constexpr uint32_t Priority = 2;
} // namespace CooperativeLevel

namespace PlayFlags
{
constexpr uint32_t Looping = 1;
} // namespace PlayFlags

// Hundredths of a decibel of attenuation: 0 plays as written, the minimum is
// silence.
constexpr int32_t VolumeMin = -10000;
constexpr int32_t VolumeMax = 0;
// Playback frequencies in Hz; FrequencyOriginal goes back to the format's rate.
constexpr uint32_t FrequencyOriginal = 0;
constexpr uint32_t FrequencyMin = 100;
constexpr uint32_t FrequencyMax = 200000;
// The sizes a secondary buffer may have.
constexpr uint32_t BufferBytesMin = 4;
constexpr uint32_t BufferBytesMax = 0x0FFFFFFF;

// What QueryInterface can hand out of a buffer.
enum class Interface : uint32_t
{
    Buffer = 1,
    Buffer8 = 2,
};
} // namespace Platform::DSound
