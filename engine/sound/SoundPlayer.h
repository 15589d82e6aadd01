// The actor under the main actor through which everything is heard. Asked to
// play a sound, it has its back end create a track, admits the track against
// the sound's mix entry (at most MaxInstance tracks of one file at once) and
// gives it the entry's type, volume and a random pitch. The tracks are its
// children. The silent player, used when no sound device starts, creates none.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/Actor.h"
#include "base/CRC32.h"
#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/sound/SoundType.h"

namespace Engine
{
class CSound;
class CSoundMixer;
class CSoundTrack;

class CSoundPlayer : public Base::CActor
{
    BASE_DECLARE_TYPE(CSoundPlayer, Base::CActor)
public:
    using TrackEvent = Base::CEvent<void(CSoundTrack*)>;

    CSoundPlayer();
    // Stops and deletes every track, then the mixer.
    ~CSoundPlayer() override;

    // Null when the back end makes no track for the sound.
    virtual CSoundTrack* CreateTrack(const CTypedResourceHandle<CSound>& _Sound) = 0;
    // Removes the child track and deletes it (after the update when one runs).
    // While a track's event is being raised, or StopAllSounds walks the
    // tracks, a track is only retired (off the player, silent) and deleted
    // at the player's next update: the walk, or the track whose method
    // raised the event, may still read it.
    virtual void DestroyTrack(CSoundTrack* _pTrack);
    // The safe point where retired tracks are deleted.
    bool Update(float _fDeltaTime) override;

    CSoundMixer* GetSoundMixer() const { return m_pMixer; }

    // Null for an invalid handle, a sound the back end cannot play or one
    // already playing as often as its entry allows; else the playing track.
    CSoundTrack* PlaySound(const CTypedResourceHandle<CSound>& _Sound, bool _bLoop, float _fFadeInTime);
    void StopAllSounds();
    // Only the tracks of that type; one of them fading out after a stop
    // ends at once instead.
    void PauseAllSounds(SoundType::Type _Type);
    // A track whose sound is still loading keeps waiting for it and starts
    // when it arrives; the others go on where they were paused.
    void ResumeAllSounds(SoundType::Type _Type);
    // Pauses the playing tracks and the player's update; Resume starts those
    // tracks again.
    void Pause();
    void Resume();

    // Called by the tracks: admission counts the track in and sets its type,
    // volume and pitch; release counts it out and raises SoundEnded.
    bool RegisterSoundInstance(CSoundTrack* _pTrack);
    bool UnregisterSoundInstance(CSoundTrack* _pTrack);
    // Raised by the track once it is admitted, a child of the player and
    // started (or waiting for its sound), so a handler may stop it.
    void RaiseSoundStarted(CSoundTrack* _pTrack);
    void OnGeneralVolumeChanged(SoundType::Type _Type, float _fVolume);

    uint32_t GetTrackCount() const;
    CSoundTrack* GetTrack(uint32_t _index) const;
    // Admitted tracks of that file now playing.
    int32_t GetInstanceCount(const Base::CString& _strFileName) const;

    void RegisterToEventSoundStarted(TrackEvent::Subscriber* _pS) { m_SoundStarted.AddSubscriber(_pS); }
    void UnregisterFromEventSoundStarted(TrackEvent::Subscriber* _pS) { m_SoundStarted.RemoveSubscriber(_pS); }
    void RegisterToEventSoundEnded(TrackEvent::Subscriber* _pS) { m_SoundEnded.AddSubscriber(_pS); }
    void UnregisterFromEventSoundEnded(TrackEvent::Subscriber* _pS) { m_SoundEnded.RemoveSubscriber(_pS); }

    // Held while a track's event is raised or the tracks are walked: tracks
    // destroyed meanwhile are retired, not deleted.
    class CActing
    {
    public:
        explicit CActing(CSoundPlayer* _pPlayer) : m_pPlayer(_pPlayer) { ++m_pPlayer->m_iActing; }
        ~CActing() { --m_pPlayer->m_iActing; }
        CActing(const CActing&) = delete;
        CActing& operator=(const CActing&) = delete;

    private:
        CSoundPlayer* m_pPlayer;
    };

private:
    template <class F>
    void ForEachTrack(F&& _Function) const;
    void DeleteRetiredTracks();

    TrackEvent m_SoundStarted;
    TrackEvent m_SoundEnded;
    Base::CEventMemberSubscriber<CSoundPlayer, void(SoundType::Type, float)> m_VolumeSubscriber;
    CSoundMixer* m_pMixer;
    std::map<Base::CCRCString, int32_t> m_SoundInstancePlaying;
    bool m_bPaused = false;
    int m_iActing = 0;
    std::vector<std::unique_ptr<Base::CActor>> m_RetiredTracks;
};

// The player of a program without sound: it never creates a track.
class CDummySoundPlayer : public CSoundPlayer
{
    BASE_DECLARE_TYPE(CDummySoundPlayer, CSoundPlayer)
public:
    CSoundTrack* CreateTrack(const CTypedResourceHandle<CSound>& /*_Sound*/) override { return nullptr; }
    void DestroyTrack(CSoundTrack* /*_pTrack*/) override {}
};
} // namespace Engine
