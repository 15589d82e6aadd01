// A track of the sound device's player: a ring buffer of two seconds of the
// sound's PCM, refilled one second at a time from the frame loop as the play
// cursor frees it, for streamed and in-memory sounds alike. The buffer always
// loops; the track notices the end of the sound by the cursors. Volume goes
// to the device in hundredths of a decibel, pitch as a playback frequency.
#pragma once

#include <memory>

#include "base/Buffer.h"
#include "base/EventSubscriber.h"
#include "engine/sound/SoundTrack.h"
#include "platform/dsound/Types.h"

namespace Platform::DSound
{
class CSoundBuffer;
class CSoundDevice;
} // namespace Platform::DSound

namespace Engine
{
class CDirectSSoundPlayer;
class CSoundInfo;

class CDirectSSoundTrack : public CSoundTrack
{
    BASE_DECLARE_TYPE(CDirectSSoundTrack, CSoundTrack)
public:
    // Sets the buffer up at once when the sound is streamed or loaded,
    // otherwise when it has loaded. Throws Base::CException when the buffer
    // cannot be made.
    CDirectSSoundTrack(const CTypedResourceHandle<CSound>& _Sound, const Base::CStreamReader& _Reader,
                       CDirectSSoundPlayer* _pPlayer, Platform::DSound::CSoundDevice* _pDevice);
    ~CDirectSSoundTrack() override;

    // Fades, then refills and end detection.
    bool Update(float _fDeltaTime) override;

    void Start() override;
    void Pause() override;
    void StopOutput() override;
    void OnSoundReady() override;
    void SetOutputVolume(float _fLevel) override;
    void ApplyPitch() override;

    // The device volume of an output level from 0 to 1: -1000 hundredths of
    // a decibel per halving, 0 at 1, the minimum at 0.
    static int32_t ConvertToDeviceVolume(float _fLevel);

    Platform::DSound::CSoundBuffer* GetBuffer() const { return m_pBuffer; }
    uint32_t GetHalfSize() const { return m_uHalfSize; }
    uint32_t GetWritePosition() const { return m_uWritePosition; }
    uint32_t GetWriteWraps() const { return m_uWriteWraps; }
    uint32_t GetPlayWraps() const { return m_uPlayWraps; }

private:
    void CreateBuffer();
    // Writes up to one half of the ring at the write position.
    void FillHalf();
    // Nothing more will come from the reader.
    bool IsReaderAtEnd() const;
    void Rewind();
    // Up to one half into m_Decoded; 0 marks the end.
    uint32_t Decode();
    // The Loaded event's handler: a buffer that cannot be made there ends the
    // track at its next update instead of throwing into the loader.
    void OnSoundLoaded();
    void StopListening();

    Platform::DSound::CSoundBuffer* m_pBuffer = nullptr;
    Base::CEventMemberSubscriber<CDirectSSoundTrack, void()> m_LoadedSubscriber;
    uint32_t m_uHalfSize = 0;
    uint32_t m_uStreamSize = 0;
    Platform::DSound::CSoundDevice* m_pDevice;
    uint32_t m_uWritePosition = 0;
    Platform::DSound::SBufferDescription m_Description;
    Platform::DSound::SWaveFormat m_Format;
    uint32_t m_uPlayPosition = 0;
    uint32_t m_uPreviousPlayPosition = 0;
    uint32_t m_uPlayWraps = 0;
    uint32_t m_uWriteWraps = 0;
    bool m_bVolumePending = false;
    bool m_bPitchPending = false;

    // This track's own decoding state, read from its own reader: two tracks
    // of one sound must not share one decoder position.
    std::unique_ptr<CSoundInfo> m_pInfo;
    // Where the sound's data ends in the reader; a decoder that stops before
    // it met damaged data.
    uint32_t m_uDataEnd = 0;
    Base::CBuffer m_Decoded;
    bool m_bListening = false;
    bool m_bDecoderDone = false;
    bool m_bFailed = false;
};
} // namespace Engine
