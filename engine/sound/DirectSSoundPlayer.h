// The sound player with real output: it opens the sound device with its
// primary buffer at 44100 Hz, 16-bit stereo, and makes each track a ring
// buffer of its own on that device. The device is pumped once per update
// before the tracks refill, so playing needs nothing but the frame loop.
#pragma once

#include <memory>

#include "engine/sound/SoundPlayer.h"
#include "platform/dsound/AudioOutput.h"

namespace Platform::DSound
{
class CSoundBuffer;
class CSoundDevice;
} // namespace Platform::DSound

namespace Engine
{
class CDirectSSoundPlayer : public CSoundPlayer
{
    BASE_DECLARE_TYPE(CDirectSSoundPlayer, CSoundPlayer)
public:
    // On SDL's audio device unless an output is given (tests give a virtual
    // one). Throws Base::CException when the device or its primary buffer
    // cannot start.
    explicit CDirectSSoundPlayer(std::unique_ptr<Platform::DSound::IAudioOutput> _pOutput = nullptr);
    // On a device already open, which the player takes over (released also
    // when the constructor throws).
    explicit CDirectSSoundPlayer(Platform::DSound::CSoundDevice* _pDevice);
    ~CDirectSSoundPlayer() override;

    bool Update(float _fDeltaTime) override;
    // Null, with the reason logged, when the sound's buffer cannot be made.
    CSoundTrack* CreateTrack(const CTypedResourceHandle<CSound>& _Sound) override;

    Platform::DSound::CSoundDevice* GetDevice() const { return m_pDevice; }

private:
    // The cooperative level and the primary buffer's format on m_pDevice;
    // throws like the constructor.
    void SetUpDevice();
    void ReleaseDevice();

    Platform::DSound::CSoundDevice* m_pDevice = nullptr;
    Platform::DSound::CSoundBuffer* m_pPrimaryBuffer = nullptr;
};

// The player a program starts with: the sound device's player, or, when that
// cannot start, the silent player with the reason logged once. No sound
// device at all is an ordinary machine, not a fault: one plain warning.
CSoundPlayer* CreateSoundPlayerOrSilent(std::unique_ptr<Platform::DSound::IAudioOutput> _pOutput = nullptr);
} // namespace Engine
