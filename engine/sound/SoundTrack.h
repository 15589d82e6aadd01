// One playing sound: an actor under the sound player that the back end
// creates. The track is admitted by the player against its mix entry, plays,
// fades in or out, and removes itself when done; the back end gives it its
// output (Start, Pause, StopOutput, the output volume and the pitch).
#pragma once

#include "base/Actor.h"
#include "base/StreamReader.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundType.h"

namespace Engine
{
class CSoundDecoder;
class CSoundPlayer;

class CSoundTrack : public Base::CActor
{
    BASE_DECLARE_TYPE(CSoundTrack, Base::CActor)
public:
    // The reader runs over the sound's stream or over its buffer; the player
    // may be null (such a track never plays).
    CSoundTrack(const CTypedResourceHandle<CSound>& _Sound, const Base::CStreamReader& _Reader,
                CSoundPlayer* _pPlayer);
    ~CSoundTrack() override;

    // A pending start waits for the sound; then fades. False once the track
    // is inactive, finished or its sound is not there yet.
    bool Update(float _fDeltaTime) override;

    // Taken off its player while something may still read it (it is freed
    // at the player's next update): gone for every handle at once, as a
    // track that ended is.
    void LeaveHandles() { ReleaseHandleId(); }

    // Starts or resumes the output.
    virtual void Start() = 0;
    virtual void Pause() = 0;
    virtual void StopOutput() = 0;
    // The sound has become usable (loaded, or streamed from the start).
    virtual void OnSoundReady() = 0;
    // 0 to 1.
    virtual void SetOutputVolume(float _fLevel) = 0;
    virtual void ApplyPitch() = 0;

    // Admission by the player, then the track joins it and starts (or waits
    // for its sound). A track that is refused, or has no player, deletes
    // itself and answers false: the caller must not use it again. SoundStarted
    // is raised last; a handler that stops the track retires it (off the
    // player, deleted at the player's next update) and the answer stays true.
    bool Play(bool _bLoop, float _fFadeInTime);
    // Fades out over the time, then finishes; 0 or less, or a track whose
    // output is not running (paused by type, or waiting for its sound),
    // finishes at once (the track may then be gone when this returns).
    void Stop(float _fFadeOutTime);

    // Stores the track's own volume; with a player the output follows the
    // general volume of the track's type times this (or the fade level while
    // fading).
    void SetVolume(float _fVolume);
    float GetVolume() const { return m_fVolume; }
    void SetPitchRatio(float _fRatio);
    float GetPitchRatio() const { return m_fPitchRatio; }
    void SetSoundType(SoundType::Type _Type) { m_SoundType = _Type; }
    SoundType::Type GetSoundType() const { return m_SoundType; }
    void SetLoop(bool _bLoop) { m_bLoop = _bLoop; }
    bool IsLooping() const { return m_bLoop; }
    const CTypedResourceHandle<CSound>& GetSound() const { return m_Sound; }
    CSoundPlayer* GetPlayer() const { return m_pPlayer; }
    bool IsStopped() const { return m_bStopped; }
    // Told to stop with a fade that has not ended yet.
    bool IsFadingOut() const { return m_bStopped && m_fFadeOutRemaining > 0.0f && !m_bFinished; }
    bool IsStartPending() const { return m_bStartPending; }
    void SetStartPending(bool _bPending) { m_bStartPending = _bPending; }
    float GetFadeLevel() const { return m_fFadeLevel; }
    // Set on the tracks the player's own Pause stopped.
    void SetHeldByPlayer(bool _bHeld) { m_bHeldByPlayer = _bHeld; }
    bool IsHeldByPlayer() const { return m_bHeldByPlayer; }
    // The key of the mix entry and of the instance count: the sound's full
    // file name.
    Base::CString GetSoundFileName() const;
    // Loaded, or streamed (a streamed sound plays while it is read).
    bool IsSoundReady() const;

protected:
    // Releases the track through its player (which stops the output and
    // destroys it); a track the player does not count deletes itself. The
    // track may be gone afterwards.
    void Finish();
    float GetGeneralVolume() const;
    bool IsFading() const { return m_fFadeInRemaining > 0.0f || m_fFadeOutRemaining > 0.0f; }

    CTypedResourceHandle<CSound> m_Sound;
    CSoundDecoder* m_pDecoder = nullptr;
    CSoundPlayer* m_pPlayer;
    Base::CStreamReader m_Reader;
    float m_fVolume = 1.0f;
    float m_fPitchRatio = 1.0f;
    float m_fFadeOutRemaining = -1.0f;
    float m_fFadeInRemaining = -1.0f;
    SoundType::Type m_SoundType = SoundType::FX;
    bool m_bLoop = false;
    bool m_bStopped = true;
    float m_fFadeLevel = 0.0f;
    bool m_bStartPending = false;
    // Set once released: a second Stop must not count the track out twice.
    bool m_bFinished = false;
    bool m_bHeldByPlayer = false;
};
} // namespace Engine
