/*
 * Mixes the playing secondary buffers in software and queues the result on one audio output.
 * Create opens the output before a device exists, SetCooperativeLevel must succeed before
 * CreateSoundBuffer works, and Pump then sums the buffers, applies the primary buffer's volume and
 * converts to the output's sample size. m_OutputFormat ties these together: it describes the
 * format the output was last opened with, and the mix is laid out by it.
 */
#include "platform/dsound/SoundDevice.h"

#include <algorithm>

#include "platform/dsound/SdlAudioOutput.h"
#include "platform/dsound/SoundBuffer.h"

namespace Platform::DSound
{
namespace
{
// Create opens the output with this format and the constructor stores the same one, so the two
// agree from the start.
SWaveFormat MakeDefaultFormat()
{
    SWaveFormat Format;
    Format.m_FormatTag = FormatPcm;
    Format.m_Channels = 2;
    Format.m_SamplesPerSec = 44100;
    Format.m_BitsPerSample = 16;
    Format.m_BlockAlign = 4;
    Format.m_AvgBytesPerSec = 44100 * 4;
    return Format;
}
} // namespace

// The block alignment must follow from the other fields: 2 channels of 16 bits need 2 * 16 / 8 =
// 4. The average byte rate is not checked.
bool CSoundDevice::IsPlayableFormat(const SWaveFormat& _Format)
{
    return _Format.m_FormatTag == FormatPcm && (_Format.m_Channels == 1 || _Format.m_Channels == 2) &&
           (_Format.m_BitsPerSample == 8 || _Format.m_BitsPerSample == 16) &&
           _Format.m_BlockAlign == _Format.m_Channels * _Format.m_BitsPerSample / 8 &&
           _Format.m_SamplesPerSec >= FrequencyMin && _Format.m_SamplesPerSec <= FrequencyMax;
}

Result CSoundDevice::Create(CSoundDevice** _ppDevice, std::unique_ptr<IAudioOutput> _pOutput)
{
    if (_ppDevice == nullptr)
        return InvalidParam;
    *_ppDevice = nullptr;
    if (_pOutput == nullptr)
        _pOutput = std::make_unique<CSdlAudioOutput>();
    // On failure the unique_ptr destroys the output and the caller's pointer stays null.
    if (!_pOutput->Open(MakeDefaultFormat()))
        return NoDriver;
    *_ppDevice = new CSoundDevice(std::move(_pOutput));
    return Ok;
}

CSoundDevice::CSoundDevice(std::unique_ptr<IAudioOutput> _pOutput)
    : m_pOutput(std::move(_pOutput)), m_OutputFormat(MakeDefaultFormat())
{
}

CSoundDevice::~CSoundDevice() = default;

uint32_t CSoundDevice::Release()
{
    // The count is copied first because the member is gone after the delete.
    const uint32_t uLeft = --m_uReferences;
    if (uLeft == 0)
        delete this;
    return uLeft;
}

Result CSoundDevice::SetCooperativeLevel(uintptr_t /*_Window*/, uint32_t _Level)
{
    if (_Level < CooperativeLevel::Normal || _Level > 4)
        return InvalidParam;
    m_Level = _Level;
    return Ok;
}

Result CSoundDevice::CreateSoundBuffer(const SBufferDescription* _pDescription, CSoundBuffer** _ppBuffer,
                                       void* _pOuter)
{
    if (_ppBuffer == nullptr)
        return InvalidParam;
    *_ppBuffer = nullptr;
    if (_pDescription == nullptr || _pOuter != nullptr || _pDescription->m_Size != BufferDescriptionSize)
        return InvalidParam;
    // Level 0 means no cooperative level has been set yet. Bad arguments are reported before this.
    if (m_Level == 0)
        return InvalidCall;
    if ((_pDescription->m_Flags & BufferFlags::PrimaryBuffer) != 0)
    {
        if (_pDescription->m_BufferBytes != 0 || _pDescription->m_pFormat != nullptr ||
            (_pDescription->m_Flags & BufferFlags::ControlFrequency) != 0)
            return InvalidParam;
        // One primary buffer: asking again hands out the same one.
        if (m_pPrimary != nullptr)
        {
            // The flags of the repeated request are dropped; the first description stays in force.
            m_pPrimary->AddRef();
            *_ppBuffer = m_pPrimary;
            return Ok;
        }
        // The primary buffer stays out of m_Buffers, so Pump takes only its volume and never mixes
        // it.
        m_pPrimary = new CSoundBuffer(this, *_pDescription);
        *_ppBuffer = m_pPrimary;
        return Ok;
    }
    const SWaveFormat* pFormat = _pDescription->m_pFormat;
    if (pFormat == nullptr)
        return InvalidParam;
    if (!IsPlayableFormat(*pFormat))
        return BadFormat;
    // Too small to hold a frame or larger than any device allows: a format
    // whose bytes per second round to nothing ends here.
    const uint32_t uBytes = _pDescription->m_BufferBytes;
    if (uBytes < BufferBytesMin || uBytes > BufferBytesMax || uBytes % pFormat->m_BlockAlign != 0)
        return InvalidParam;
    auto* pBuffer = new CSoundBuffer(this, *_pDescription);
    // The list holds a plain pointer without a reference of its own, so Detach must remove the
    // buffer before it is destroyed.
    m_Buffers.push_back(pBuffer);
    *_ppBuffer = pBuffer;
    return Ok;
}

Result CSoundDevice::SetOutputFormat(const SWaveFormat& _Format)
{
    if (!IsPlayableFormat(_Format))
        return BadFormat;
    if (!m_pOutput->Open(_Format))
    {
        // Keep playing the previous format rather than nothing at all.
        m_pOutput->Open(m_OutputFormat);
        return BadFormat;
    }
    // Stored only after the output accepted it, so Pump never mixes for a format that failed to
    // open.
    m_OutputFormat = _Format;
    return Ok;
}

// Works for both kinds: a primary buffer is not in the list, so the erase finds nothing, and
// forgetting it lets CreateSoundBuffer make a new one.
void CSoundDevice::Detach(CSoundBuffer* _pBuffer)
{
    if (_pBuffer == m_pPrimary)
        m_pPrimary = nullptr;
    m_Buffers.erase(std::remove(m_Buffers.begin(), m_Buffers.end(), _pBuffer), m_Buffers.end());
}

void CSoundDevice::Pump()
{
    const uint32_t uChannels = m_OutputFormat.m_Channels;
    const bool bEightBits = m_OutputFormat.m_BitsPerSample == 8;
    const int32_t MasterGain = m_pPrimary != nullptr ? CSoundBuffer::GainOf(m_pPrimary->m_Volume)
                                                 : CSoundBuffer::UnityGain;
    uint32_t uFrames = m_pOutput->GetFramesWanted();
    while (uFrames > 0)
    {
        // A request for 10000 frames is mixed as 4096, 4096 and 1808.
        const uint32_t uChunk = std::min(uFrames, MixChunkFrames);
        const size_t Samples = size_t(uChunk) * uChannels;
        // Cleared for each chunk because the buffers add to what is there; with nothing playing,
        // silence is queued.
        m_Mix.assign(Samples, 0);
        for (CSoundBuffer* pBuffer : m_Buffers)
        {
            if (pBuffer->m_bPlaying)
                pBuffer->MixInto(m_Mix.data(), uChunk, m_OutputFormat);
        }
        m_Bytes.resize(Samples * (bEightBits ? 1 : 2));
        for (size_t i = 0; i < Samples; ++i)
        {
            int32_t Value = m_Mix[i];
            // The sum may exceed 16 bits, so the product needs 64: 65536 * 32768 is already 2^31.
            if (MasterGain != CSoundBuffer::UnityGain)
                Value = int32_t((int64_t(Value) * MasterGain) >> 15);
            // Clamped after the master gain, so a loud sum that the gain brings back into range is
            // not clipped.
            Value = std::clamp(Value, -32768, 32767);
            if (bEightBits)
            {
                // Eight-bit PCM is unsigned around 128: -32768 becomes 0, 0 becomes 128 and 32767
                // becomes 255.
                m_Bytes[i] = uint8_t((Value >> 8) + 128);
            }
            else
            {
                // Low byte first, whatever the host's byte order.
                m_Bytes[2 * i] = uint8_t(Value & 0xFF);
                m_Bytes[2 * i + 1] = uint8_t((Value >> 8) & 0xFF);
            }
        }
        m_pOutput->Queue(m_Bytes.data(), uint32_t(m_Bytes.size()));
        uFrames -= uChunk;
    }
}
} // namespace Platform::DSound
