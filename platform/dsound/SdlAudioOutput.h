// The real output: SDL's audio device in queue mode. No callback runs on an
// audio thread; the frame loop queues the mix and keeps a short lead ahead of
// what the sound card has played.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dsound/AudioOutput.h"

namespace Platform::DSound
{
class CSdlAudioOutput : public IAudioOutput
{
public:
    // How far ahead of the sound card the mix runs: long enough to ride out
    // an uneven frame, short enough that a sound starts when it is asked for.
    static constexpr uint32_t LeadMilliseconds = 100;

    CSdlAudioOutput() = default;
    CSdlAudioOutput(const CSdlAudioOutput&) = delete;
    CSdlAudioOutput& operator=(const CSdlAudioOutput&) = delete;
    // Closes the device; what is still queued is dropped.
    ~CSdlAudioOutput() override;

    bool Open(const SWaveFormat& _Format) override;
    uint32_t GetFramesWanted() override;
    void Queue(const void* _pData, uint32_t _uBytes) override;

    // Bytes queued and not yet handed to the sound card.
    uint32_t GetQueuedBytes() const;
    // SDL's words on why the last output that failed to open did; empty
    // until one fails.
    static const std::string& GetLastOpenError();

private:
    void Close();

    uint32_t m_DeviceID = 0;
    uint32_t m_uFrameBytes = 0;
    uint32_t m_uLeadFrames = 0;
    bool m_bSubsystemStarted = false;
};
} // namespace Platform::DSound
