// Where the device's mix goes. The device asks the output how many sample
// frames it wants now and hands them over; the output's own clock (a sound
// card's consumption, or a test's virtual time) therefore drives the play
// cursors. Everything runs on the caller's thread.
#pragma once

#include <cstdint>

#include "platform/dsound/Types.h"

namespace Platform::DSound
{
class IAudioOutput
{
public:
    virtual ~IAudioOutput() = default;

    // Opens, or reopens, the output at the format (PCM, 8 or 16 bits, one or
    // two channels). False when nothing can play it; the output is then closed.
    virtual bool Open(const SWaveFormat& _Format) = 0;
    // How many sample frames should be mixed now, 0 while enough are queued.
    virtual uint32_t GetFramesWanted() = 0;
    // Frames in the format of the last successful Open.
    virtual void Queue(const void* _pData, uint32_t _uBytes) = 0;
};
} // namespace Platform::DSound
