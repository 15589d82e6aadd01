/*
 * Keeps a ring of samples with its play state and controls, and adds its sound to a mix. MixInto
 * moves m_Position, a 32.32 fixed-point count of source frames, through the ring and leaves the
 * per-frame work to a template instance chosen for the format. A primary buffer holds no samples
 * of its own: it carries the device's output format, accepts Play without effect and refuses Lock.
 * Each buffer keeps a reference on its device from construction until its last Release, and
 * GetCurrentPosition pumps the device before it reads the position.
 */
#include "platform/dsound/SoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dsound/SoundDevice.h"

namespace Platform::DSound
{
namespace
{
constexpr int32_t UnityGain = CSoundBuffer::UnityGain;

// Brings both widths to the signed 16-bit range. Unsigned 8-bit samples rest at 128, so 0 becomes
// -32768, 128 becomes 0 and 255 becomes 32512. Index Channels - 1 is the right sample in stereo
// and the same single sample in mono. The memcpy avoids any alignment demand on the frame pointer.
template <int Channels, int Bits>
inline void ReadFrame(const uint8_t* _pFrame, int32_t& _Left, int32_t& _Right)
{
    if constexpr (Bits == 16)
    {
        int16_t Samples[Channels];
        std::memcpy(Samples, _pFrame, sizeof(Samples));
        _Left = Samples[0];
        _Right = Samples[Channels - 1];
    }
    else
    {
        _Left = (int32_t(_pFrame[0]) - 128) << 8;
        _Right = (int32_t(_pFrame[Channels - 1]) - 128) << 8;
    }
}

// Adds _uCount output frames read from the ring at the 32.32 position,
// stepping by _Step source frames per output frame. The caller keeps the span
// inside the ring, so only the frame after the last one may wrap.
template <int Channels, int Bits, int OutChannels, bool SameRate>
void MixSpan(const uint8_t* _pData, uint32_t _uFrameCount, bool _bWrap, uint64_t& _Position, uint64_t _Step,
             int32_t _Gain, int32_t* _pMix, uint32_t _uCount)
{
    constexpr uint32_t FrameBytes = Channels * Bits / 8;
    for (uint32_t i = 0; i < _uCount; ++i)
    {
        const uint32_t uIndex = uint32_t(_Position >> 32);
        int32_t Left = 0, Right = 0;
        ReadFrame<Channels, Bits>(_pData + size_t(uIndex) * FrameBytes, Left, Right);
        if constexpr (!SameRate)
        {
            // Linear between this frame and the next.
            uint32_t uNext = uIndex + 1;
            // After the last frame a looping buffer blends towards frame 0, and a one-shot repeats
            // its last frame, so nothing past the ring is read.
            if (uNext >= _uFrameCount)
                uNext = _bWrap ? 0 : uIndex;
            int32_t NextLeft = 0, NextRight = 0;
            ReadFrame<Channels, Bits>(_pData + size_t(uNext) * FrameBytes, NextLeft, NextRight);
            // The top 15 bits of the fractional part, to match the shift by 15 below. Halfway
            // between 1000 and 2000 it is 16384, which adds 500.
            const int64_t Fraction = int64_t((_Position >> 17) & 0x7FFF);
            Left += int32_t(((NextLeft - Left) * Fraction) >> 15);
            Right += int32_t(((NextRight - Right) * Fraction) >> 15);
        }
        // The gain is a fraction with 15 bits, so 16384 halves a sample. Unity skips the
        // multiplication.
        if (_Gain != UnityGain)
        {
            Left = (Left * _Gain) >> 15;
            Right = (Right * _Gain) >> 15;
        }
        // Samples are added to what the mix already holds, so several buffers can share it.
        // Nothing is clipped here; the sums stay 32-bit.
        if constexpr (OutChannels == 2)
        {
            _pMix[0] += Left;
            _pMix[1] += Right;
            _pMix += 2;
        }
        else
        {
            *_pMix++ += (Left + Right) >> 1;
        }
        _Position += _Step;
    }
}

using MixFunction = void (*)(const uint8_t*, uint32_t, bool, uint64_t&, uint64_t, int32_t, int32_t*, uint32_t);

template <int Channels, int Bits, int OutChannels>
MixFunction SelectRate(bool _bSameRate)
{
    return _bSameRate ? &MixSpan<Channels, Bits, OutChannels, true> : &MixSpan<Channels, Bits, OutChannels, false>;
}

template <int Channels, int Bits>
MixFunction SelectOutput(uint32_t _OutChannels, bool _bSameRate)
{
    return _OutChannels == 2 ? SelectRate<Channels, Bits, 2>(_bSameRate) : SelectRate<Channels, Bits, 1>(_bSameRate);
}

// Turns the run-time format into one MixSpan instance, which keeps format tests out of the
// per-frame loop. Channel counts other than 2 are read as mono, and widths other than 16 as 8-bit.
MixFunction SelectMix(const SWaveFormat& _Source, uint32_t _OutChannels, bool _bSameRate)
{
    if (_Source.m_Channels == 2)
    {
        return _Source.m_BitsPerSample == 16 ? SelectOutput<2, 16>(_OutChannels, _bSameRate)
                                             : SelectOutput<2, 8>(_OutChannels, _bSameRate);
    }
    return _Source.m_BitsPerSample == 16 ? SelectOutput<1, 16>(_OutChannels, _bSameRate)
                                         : SelectOutput<1, 8>(_OutChannels, _bSameRate);
}
} // namespace

CSoundBuffer::CSoundBuffer(CSoundDevice* _pDevice, const SBufferDescription& _Description)
    : m_pDevice(_pDevice), m_Flags(_Description.m_Flags),
      m_bPrimary((_Description.m_Flags & BufferFlags::PrimaryBuffer) != 0)
{
    m_pDevice->AddRef();
    if (m_bPrimary)
    {
        m_Format = m_pDevice->GetOutputFormat();
        return;
    }
    // A secondary buffer needs a non-null format with a non-zero block size, since both are used
    // here unchecked.
    m_Format = *_Description.m_pFormat;
    // Filled with silence, which is the midpoint 0x80 for unsigned 8-bit samples and 0 for signed
    // 16-bit ones.
    m_Data.assign(_Description.m_BufferBytes, m_Format.m_BitsPerSample == 8 ? 0x80 : 0);
    // Only whole frames are played: 1002 bytes at 4 per frame give 250, and the last 2 bytes are
    // left out.
    m_uFrameCount = _Description.m_BufferBytes / m_Format.m_BlockAlign;
    m_Frequency = m_Format.m_SamplesPerSec;
}

CSoundBuffer::~CSoundBuffer() = default;

uint32_t CSoundBuffer::Release()
{
    const uint32_t uLeft = --m_uReferences;
    if (uLeft == 0)
    {
        // The order matters. The pointer is saved because the member dies with the buffer, Detach
        // runs while the buffer still exists, and the device's reference goes last because
        // dropping it may end the device.
        CSoundDevice* pDevice = m_pDevice;
        pDevice->Detach(this);
        delete this;
        pDevice->Release();
    }
    return uLeft;
}

Result CSoundBuffer::QueryInterface(Interface _Id, CSoundBuffer** _ppBuffer)
{
    if (_ppBuffer == nullptr)
        return InvalidParam;
    *_ppBuffer = nullptr;
    if (_Id != Interface::Buffer && _Id != Interface::Buffer8)
        return NoInterface;
    AddRef();
    *_ppBuffer = this;
    return Ok;
}

Result CSoundBuffer::SetFormat(const SWaveFormat* _pFormat)
{
    if (!m_bPrimary)
        return InvalidCall;
    if (_pFormat == nullptr)
        return InvalidParam;
    if (m_pDevice->m_Level < CooperativeLevel::Priority)
        return PriorityLevelNeeded;
    const Result Outcome = m_pDevice->SetOutputFormat(*_pFormat);
    // The buffer's own format follows only when the device has accepted the new one, so the two
    // stay in step.
    if (Succeeded(Outcome))
        m_Format = *_pFormat;
    return Outcome;
}

Result CSoundBuffer::GetFormat(SWaveFormat* _pFormat) const
{
    if (_pFormat == nullptr)
        return InvalidParam;
    *_pFormat = m_Format;
    return Ok;
}

Result CSoundBuffer::Play(uint32_t _Reserved, uint32_t /*_Priority*/, uint32_t _Flags)
{
    if (_Reserved != 0 || (_Flags & ~PlayFlags::Looping) != 0)
        return InvalidParam;
    if (m_bPrimary)
        return Ok;
    // The position is left alone, so Play after Stop carries on where the sound halted, and Play
    // on a sounding buffer only changes its looping.
    m_bPlaying = true;
    m_bLooping = (_Flags & PlayFlags::Looping) != 0;
    return Ok;
}

Result CSoundBuffer::Stop()
{
    m_bPlaying = false;
    return Ok;
}

Result CSoundBuffer::GetCurrentPosition(uint32_t* _pPlay, uint32_t* _pWrite)
{
    if (!m_bPrimary)
        m_pDevice->Pump();
    // The upper 32 bits are the whole frame: frame 100 at 4 bytes per frame is reported as 400.
    // Both cursors get this same value.
    const uint32_t uPlay = uint32_t(m_Position >> 32) * m_Format.m_BlockAlign;
    if (_pPlay != nullptr)
        *_pPlay = uPlay;
    if (_pWrite != nullptr)
        *_pWrite = uPlay;
    return Ok;
}

Result CSoundBuffer::Lock(uint32_t _uOffset, uint32_t _uBytes, void** _ppPart1, uint32_t* _pSize1,
                          void** _ppPart2, uint32_t* _pSize2, uint32_t _Flags)
{
    if (_ppPart1 == nullptr || _pSize1 == nullptr)
        return InvalidParam;
    *_ppPart1 = nullptr;
    *_pSize1 = 0;
    if (_ppPart2 != nullptr)
        *_ppPart2 = nullptr;
    if (_pSize2 != nullptr)
        *_pSize2 = 0;
    if (m_bPrimary || m_bLocked)
        return InvalidCall;
    const uint32_t uSize = GetSize();
    if (_Flags != 0 || _uBytes == 0 || _uBytes > uSize || _uOffset >= uSize)
        return InvalidParam;
    // A lock that runs past the end continues at the start of the ring: 300 bytes at offset 900 of
    // 1000 split into 100 and 200.
    const uint32_t uFirst = std::min(_uBytes, uSize - _uOffset);
    const uint32_t uSecond = _uBytes - uFirst;
    // A wrapping lock needs somewhere to put its second part.
    if (uSecond != 0 && (_ppPart2 == nullptr || _pSize2 == nullptr))
        return InvalidParam;
    m_pLockedPart1 = m_Data.data() + _uOffset;
    m_pLockedPart2 = uSecond != 0 ? m_Data.data() : nullptr;
    *_ppPart1 = m_pLockedPart1;
    *_pSize1 = uFirst;
    if (uSecond != 0)
    {
        *_ppPart2 = m_pLockedPart2;
        *_pSize2 = uSecond;
    }
    m_bLocked = true;
    return Ok;
}

Result CSoundBuffer::Unlock(void* _pPart1, uint32_t /*_uSize1*/, void* _pPart2, uint32_t /*_uSize2*/)
{
    if (!m_bLocked)
        return InvalidCall;
    // The pointers must be those Lock gave out, though the second may be null even after a
    // wrapping lock. On a mismatch the buffer stays locked. The sizes are not needed, because the
    // caller wrote straight into m_Data.
    if (_pPart1 != m_pLockedPart1 || (_pPart2 != nullptr && _pPart2 != m_pLockedPart2))
        return InvalidParam;
    m_bLocked = false;
    m_pLockedPart1 = nullptr;
    m_pLockedPart2 = nullptr;
    return Ok;
}

Result CSoundBuffer::SetVolume(int32_t _Volume)
{
    if ((m_Flags & BufferFlags::ControlVolume) == 0)
        return ControlUnavailable;
    if (_Volume < VolumeMin || _Volume > VolumeMax)
        return InvalidParam;
    m_Volume = _Volume;
    // Worked out once here, so that mixing needs no power function.
    m_Gain = GainOf(_Volume);
    return Ok;
}

Result CSoundBuffer::GetVolume(int32_t* _pVolume) const
{
    if (_pVolume == nullptr)
        return InvalidParam;
    if ((m_Flags & BufferFlags::ControlVolume) == 0)
        return ControlUnavailable;
    *_pVolume = m_Volume;
    return Ok;
}

Result CSoundBuffer::SetFrequency(uint32_t _Frequency)
{
    if (m_bPrimary)
        return InvalidCall;
    if ((m_Flags & BufferFlags::ControlFrequency) == 0)
        return ControlUnavailable;
    // Replaced before the range check, so the buffer's own rate has to pass the limits too.
    if (_Frequency == FrequencyOriginal)
        _Frequency = m_Format.m_SamplesPerSec;
    if (_Frequency < FrequencyMin || _Frequency > FrequencyMax)
        return InvalidParam;
    m_Frequency = _Frequency;
    return Ok;
}

Result CSoundBuffer::GetFrequency(uint32_t* _pFrequency) const
{
    if (_pFrequency == nullptr)
        return InvalidParam;
    if (m_bPrimary)
        return InvalidCall;
    if ((m_Flags & BufferFlags::ControlFrequency) == 0)
        return ControlUnavailable;
    *_pFrequency = m_Frequency;
    return Ok;
}

// Twenty decibels are a factor of ten in amplitude, hence the division by 2000: -2000 gives a
// tenth of UnityGain. The lowest volume is exact silence rather than a very small gain.
int32_t CSoundBuffer::GainOf(int32_t _Volume)
{
    if (_Volume <= VolumeMin)
        return 0;
    if (_Volume >= VolumeMax)
        return UnityGain;
    // Hundredths of a decibel of amplitude.
    return int32_t(std::lround(double(UnityGain) * std::pow(10.0, double(_Volume) / 2000.0)));
}

void CSoundBuffer::MixInto(int32_t* _pMix, uint32_t _uFrames, const SWaveFormat& _Output)
{
    if (m_uFrameCount == 0 || _Output.m_SamplesPerSec == 0)
        return;
    // Source frames per output frame in 32.32: a 22050 Hz buffer in a 44100 Hz output steps by
    // 0x80000000, half a frame. A step of exactly one frame selects the variant without
    // interpolation.
    const uint64_t Step = (uint64_t(m_Frequency) << 32) / _Output.m_SamplesPerSec;
    const MixFunction pMix = SelectMix(m_Format, _Output.m_Channels, Step == (uint64_t(1) << 32));
    const uint64_t End = uint64_t(m_uFrameCount) << 32;
    uint32_t uDone = 0;
    while (uDone < _uFrames && m_bPlaying)
    {
        // Output frames until the position passes the end of the ring.
        const uint64_t Left = (End - m_Position + Step - 1) / Step;
        const uint32_t uCount = uint32_t(std::min<uint64_t>(_uFrames - uDone, Left));
        pMix(m_Data.data(), m_uFrameCount, m_bLooping, m_Position, Step, m_Gain,
             _pMix + size_t(uDone) * _Output.m_Channels, uCount);
        uDone += uCount;
        if (m_Position >= End)
        {
            if (m_bLooping)
            {
                // The overshoot is kept so that the loop stays in time: position 4 in a ring of 3
                // goes on at 1.
                m_Position -= End;
            }
            else
            {
                // The rest of the mix is left as it was, and a later Play starts from the
                // beginning.
                m_bPlaying = false;
                m_Position = 0;
            }
        }
    }
}
} // namespace Platform::DSound
