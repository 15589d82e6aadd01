// One buffer of the software sound device. The primary buffer only carries
// the output format (and a master volume). A secondary buffer is a ring of
// PCM that the caller writes through Lock/Unlock while the device plays it:
// the play cursor moves as the device mixes, at the buffer's frequency, with
// its volume in hundredths of a decibel.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Uncopyable.h"
#include "platform/dsound/Types.h"

namespace Platform::DSound
{
class CSoundDevice;

class CSoundBuffer : public Base::IUncopyable
{
public:
    // Gains are Q15: this one leaves samples as they are.
    static constexpr int32_t UnityGain = 1 << 15;

    uint32_t AddRef() { return ++m_uReferences; }
    // The last reference stops the buffer and takes it off its device.
    uint32_t Release();
    // Both interfaces are this object: the answer is one more reference.
    Result QueryInterface(Interface _Id, CSoundBuffer** _ppBuffer);

    // Primary buffer only, at the Priority cooperative level.
    Result SetFormat(const SWaveFormat* _pFormat);
    Result GetFormat(SWaveFormat* _pFormat) const;
    // Starts, or goes on, from the play cursor. Without Looping the buffer
    // stops at its end and the cursor goes back to 0.
    Result Play(uint32_t _Reserved, uint32_t _Priority, uint32_t _Flags);
    // Keeps the play cursor where it is.
    Result Stop();
    // Byte offsets; reading the cursor first mixes what the output wants, so
    // the cursor is as current as the output's clock. The write cursor is the
    // first byte not yet mixed, the same as the play cursor here.
    Result GetCurrentPosition(uint32_t* _pPlay, uint32_t* _pWrite);
    // Up to the buffer's size from the offset, split in two where the ring
    // wraps (the second part is null and 0 when it does not). One lock at a
    // time; the flags must be 0.
    Result Lock(uint32_t _uOffset, uint32_t _uBytes, void** _ppPart1, uint32_t* _pSize1, void** _ppPart2,
                uint32_t* _pSize2, uint32_t _Flags);
    // The parts handed out by Lock; the sizes may be smaller (what was written).
    Result Unlock(void* _pPart1, uint32_t _uSize1, void* _pPart2, uint32_t _uSize2);
    Result SetVolume(int32_t _Volume);
    Result GetVolume(int32_t* _pVolume) const;
    Result SetFrequency(uint32_t _Frequency);
    Result GetFrequency(uint32_t* _pFrequency) const;

    bool IsPlaying() const { return m_bPlaying; }
    bool IsPrimary() const { return m_bPrimary; }
    uint32_t GetSize() const { return uint32_t(m_Data.size()); }

private:
    friend class CSoundDevice;

    CSoundBuffer(CSoundDevice* _pDevice, const SBufferDescription& _Description);
    ~CSoundBuffer() override;

    // Adds _uFrames frames at the output's rate and channel count to the mix.
    void MixInto(int32_t* _pMix, uint32_t _uFrames, const SWaveFormat& _Output);
    // The gain of a volume; 0 at the minimum.
    static int32_t GainOf(int32_t _Volume);

    CSoundDevice* m_pDevice;
    uint32_t m_uReferences = 1;
    uint32_t m_Flags;
    bool m_bPrimary;
    SWaveFormat m_Format;
    std::vector<uint8_t> m_Data;
    uint32_t m_uFrameCount = 0;
    // In frames, 32.32 fixed point, so rates that do not divide evenly keep
    // their fraction from one mix to the next.
    uint64_t m_Position = 0;
    uint32_t m_Frequency = 0;
    int32_t m_Volume = VolumeMax;
    int32_t m_Gain = UnityGain;
    bool m_bPlaying = false;
    bool m_bLooping = false;
    bool m_bLocked = false;
    uint8_t* m_pLockedPart1 = nullptr;
    uint8_t* m_pLockedPart2 = nullptr;
};
} // namespace Platform::DSound
