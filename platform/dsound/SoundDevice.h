// A software sound device shaped after what the engine's sound back end
// calls: it makes one primary buffer (the output format) and any number of
// secondary ring buffers, and mixes the playing ones into its output when
// pumped. There is no thread: pumping happens when a play cursor is read and
// when the owner asks, so the frame loop drives the sound.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Uncopyable.h"
#include "platform/dsound/AudioOutput.h"
#include "platform/dsound/Types.h"

namespace Platform::DSound
{
class CSoundBuffer;

class CSoundDevice : public Base::IUncopyable
{
public:
    // The most frames mixed in one go, so a long pump needs no large buffers.
    static constexpr uint32_t MixChunkFrames = 4096;

    // Opens the output (SDL's audio device when none is given) at 44100 Hz,
    // 16-bit stereo. NoDriver when it cannot open; the device then does not exist.
    static Result Create(CSoundDevice** _ppDevice, std::unique_ptr<IAudioOutput> _pOutput = nullptr);

    // Counted references: every buffer holds one on its device, so buffers
    // released after the device still find it.
    uint32_t AddRef() { return ++m_uReferences; }
    uint32_t Release();

    // Any window is accepted; only the level matters (Priority lets the
    // primary buffer's format change).
    Result SetCooperativeLevel(uintptr_t _Window, uint32_t _Level);
    // A primary buffer (one per device, no format) or a secondary ring of the
    // described format and size. _pOuter must be null.
    Result CreateSoundBuffer(const SBufferDescription* _pDescription, CSoundBuffer** _ppBuffer, void* _pOuter);

    // Mixes every frame the output wants from the playing buffers and queues it.
    void Pump();

    const SWaveFormat& GetOutputFormat() const { return m_OutputFormat; }
    IAudioOutput* GetOutput() const { return m_pOutput.get(); }

    // PCM of one or two channels of 8 or 16 bits, with a consistent block
    // alignment and a rate the mixer can play.
    static bool IsPlayableFormat(const SWaveFormat& _Format);

private:
    friend class CSoundBuffer;

    explicit CSoundDevice(std::unique_ptr<IAudioOutput> _pOutput);
    ~CSoundDevice() override;

    // Reopens the output; the previous format stays when that fails.
    Result SetOutputFormat(const SWaveFormat& _Format);
    void Detach(CSoundBuffer* _pBuffer);

    uint32_t m_uReferences = 1;
    std::unique_ptr<IAudioOutput> m_pOutput;
    SWaveFormat m_OutputFormat;
    uint32_t m_Level = 0;
    CSoundBuffer* m_pPrimary = nullptr;
    std::vector<CSoundBuffer*> m_Buffers;
    std::vector<int32_t> m_Mix;
    std::vector<uint8_t> m_Bytes;
};
} // namespace Platform::DSound
