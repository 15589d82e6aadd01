/*
 * Exercises the player as the owner of its tracks: which plays it accepts, how mixer entries and
 * general volumes shape a track, how fades, pauses and stops interact, and how tracks leave it. A
 * track holds a place in its sound's instance count from PlaySound until its end, and the tests
 * check that count, the track count and the start and end events together. Effects on the device
 * are read from the track's buffer. Time passes through Run, and with deferred loading a queued
 * sound is read when the resource manager is updated.
 */
#include "engine/sound/SoundPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/EventSubscriber.h"
#include "engine/resources/ResourceManager.h"
#include "engine/sound/DirectSSoundTrack.h"
#include "engine/sound/SoundMixer.h"
#include "platform/dsound/SoundBuffer.h"
#include "tests/engine/app/AppTestSupport.h"
#include "tests/engine/resources/decoders/OggFiles.h"
#include "tests/engine/sound/SoundFixture.h"

namespace SoundTest
{
namespace
{
// The player belongs to the fixture and outlives a subscriber made in a test, so the tests
// unregister it before it goes out of scope.
class CTrackCounter : public Engine::CSoundPlayer::TrackEvent::Subscriber
{
public:
    void Call(Engine::CSoundTrack*) override { ++m_uCount; }
    unsigned m_uCount = 0;
};

// Runs its act on the first call only.
class CTrackAct : public Engine::CSoundPlayer::TrackEvent::Subscriber
{
public:
    void Call(Engine::CSoundTrack* _pTrack) override
    {
        ++m_uCount;
        // The act is moved out before it runs. An event raised from within it therefore finds no
        // act and does not recurse, and the running act may put a new one in m_Act for the next
        // event without destroying itself.
        if (m_Act)
            std::exchange(m_Act, nullptr)(_pTrack);
    }
    std::function<void(Engine::CSoundTrack*)> m_Act;
    unsigned m_uCount = 0;
};

class CVolumeRecorder : public Engine::CSoundMixer::VolumeEvent::Subscriber
{
public:
    void Call(Engine::SoundType::Type _Type, float _fVolume) override { m_Calls.emplace_back(_Type, _fVolume); }
    std::vector<std::pair<Engine::SoundType::Type, float>> m_Calls;
};

// DeviceVolume, Frequency and Cursor read the device buffer of a track, which exists once the
// sound has arrived. For a track still waiting it is null, so they are used on started tracks.
class SoundPlayerTest : public CSoundFixture
{
protected:
    // Two seconds of 44100 Hz stereo, loaded whole.
    Engine::CTypedResourceHandle<Engine::CSound> Sound(const std::string& _strName, uint32_t _uFrames = 88200)
    {
        Write(_strName, MakeWave(2, 44100, 16, MakeSine(2, 44100, _uFrames, 8000)));
        return Load(_strName);
    }
    // Entries are looked up by the sound's full file name, so the handle must be valid. The tests
    // set an entry before playing, as a play takes its limit, type, volume and pitch from it.
    void SetEntry(const Engine::CTypedResourceHandle<Engine::CSound>& _Sound, const Engine::CSoundMixEntry& _Entry)
    {
        Player().GetSoundMixer()->SetMixEntry(_Sound->GetFileName().GetFullFileName(), _Entry);
    }
    static Engine::CDirectSSoundTrack* Direct(Engine::CSoundTrack* _pTrack)
    {
        return static_cast<Engine::CDirectSSoundTrack*>(_pTrack);
    }
    static int32_t DeviceVolume(Engine::CSoundTrack* _pTrack)
    {
        // 1 lies outside the device's range of -10000 to 0, so a read that fails cannot pass for
        // full volume.
        int32_t Volume = 1;
        Direct(_pTrack)->GetBuffer()->GetVolume(&Volume);
        return Volume;
    }
    static uint32_t Frequency(Engine::CSoundTrack* _pTrack)
    {
        uint32_t Frequency = 0;
        Direct(_pTrack)->GetBuffer()->GetFrequency(&Frequency);
        return Frequency;
    }
    // The play position is a byte offset in the ring; at 44100 Hz 16-bit stereo one second is
    // 176400 bytes.
    static uint32_t Cursor(Engine::CSoundTrack* _pTrack)
    {
        uint32_t Play = 0;
        Direct(_pTrack)->GetBuffer()->GetCurrentPosition(&Play, nullptr);
        return Play;
    }
};

// With a limit of 2 the third play gets null and raises no start event, so the event count stays
// at 2.
TEST_F(SoundPlayerTest, MaxInstanceRefusesOneMoreUntilATrackEnds)
{
    Engine::CTypedResourceHandle<Engine::CSound> Beep = Sound("beep.wav");
    Engine::CSoundMixEntry Entry;
    Entry.m_uMaxInstance = 2;
    SetEntry(Beep, Entry);
    CTrackCounter Started, Ended;
    Player().RegisterToEventSoundStarted(&Started);
    Player().RegisterToEventSoundEnded(&Ended);

    Engine::CSoundTrack* pFirst = Player().PlaySound(Beep, false, 0.0f);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(Player().PlaySound(Beep, false, 0.0f), nullptr);
    EXPECT_EQ(Player().PlaySound(Beep, false, 0.0f), nullptr);
    EXPECT_EQ(Player().GetTrackCount(), 2u);
    EXPECT_EQ(Started.m_uCount, 2u);

    // A stop without a fade takes effect inside the call: the counts and the event are checked
    // with no update in between.
    pFirst->Stop(0.0f);
    EXPECT_EQ(Player().GetTrackCount(), 1u);
    EXPECT_EQ(Ended.m_uCount, 1u);
    EXPECT_EQ(Player().GetInstanceCount(Beep->GetFileName().GetFullFileName()), 1);
    EXPECT_NE(Player().PlaySound(Beep, false, 0.0f), nullptr);
    Player().UnregisterFromEventSoundStarted(&Started);
    Player().UnregisterFromEventSoundEnded(&Ended);
}

// The default entry has full volume, a pitch of 1, the FX type and room for five instances, so the
// sixth play is refused.
TEST_F(SoundPlayerTest, SoundWithoutEntryPlaysByTheDefaultEntry)
{
    Engine::CTypedResourceHandle<Engine::CSound> Beep = Sound("plain.wav");
    for (int i = 0; i < 5; ++i)
    {
        Engine::CSoundTrack* pTrack = Player().PlaySound(Beep, false, 0.0f);
        ASSERT_NE(pTrack, nullptr);
        EXPECT_EQ(pTrack->GetVolume(), 1.0f);
        EXPECT_EQ(pTrack->GetPitchRatio(), 1.0f);
        EXPECT_EQ(pTrack->GetSoundType(), Engine::SoundType::FX);
        EXPECT_EQ(DeviceVolume(pTrack), 0);
        EXPECT_EQ(Frequency(pTrack), 44100u);
    }
    EXPECT_EQ(Player().PlaySound(Beep, false, 0.0f), nullptr);
}

TEST_F(SoundPlayerTest, PitchIsDrawnBetweenTheEntrysBounds)
{
    Engine::CTypedResourceHandle<Engine::CSound> Beep = Sound("pitch.wav");
    Engine::CSoundMixEntry Entry;
    Entry.m_fMinPitchRatio = 0.8f;
    Entry.m_fMaxPitchRatio = 1.2f;
    // The twenty tracks are on the player at the same time, so the limit has to leave room for
    // them.
    Entry.m_uMaxInstance = 20;
    SetEntry(Beep, Entry);
    // The starting extremes lie outside the bounds, so the first draw replaces both. The check
    // that they end up apart shows that the pitch varies from play to play.
    float fLowest = 2.0f, fHighest = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        Engine::CSoundTrack* pTrack = Player().PlaySound(Beep, false, 0.0f);
        ASSERT_NE(pTrack, nullptr);
        const float fPitch = pTrack->GetPitchRatio();
        EXPECT_GE(fPitch, 0.8f);
        EXPECT_LE(fPitch, 1.2f);
        // The device takes a whole rate: the product is cut off, not rounded, and computed here in
        // float so that the comparison can be exact.
        EXPECT_EQ(Frequency(pTrack), uint32_t(fPitch * 44100.0f));
        fLowest = std::min(fLowest, fPitch);
        fHighest = std::max(fHighest, fPitch);
    }
    EXPECT_LT(fLowest, fHighest);
    Player().StopAllSounds();

    // Bounds in the wrong order are reported; the draw still stays between them.
    TestSupport::CAssertionRecorder Recorder;
    Entry.m_fMinPitchRatio = 1.5f;
    Entry.m_fMaxPitchRatio = 1.0f;
    SetEntry(Beep, Entry);
    Engine::CSoundTrack* pTrack = Player().PlaySound(Beep, false, 0.0f);
    ASSERT_NE(pTrack, nullptr);
    // The failed check is recorded rather than ending the test, and the draw goes on with 1.0 and
    // 1.5 as its ends.
    EXPECT_TRUE(Recorder.Contains("_lowBound <= _highBound"));
    EXPECT_GE(pTrack->GetPitchRatio(), 1.0f);
    EXPECT_LE(pTrack->GetPitchRatio(), 1.5f);
}

TEST_F(SoundPlayerTest, GeneralVolumeReachesThePlayingTracksOfItsTypeOnce)
{
    Engine::CTypedResourceHandle<Engine::CSound> Music = Sound("music.wav");
    Engine::CTypedResourceHandle<Engine::CSound> Beep = Sound("fx.wav");
    Engine::CSoundMixEntry Entry;
    Entry.m_Type = Engine::SoundType::Music;
    Entry.m_fVolume = 0.8f;
    SetEntry(Music, Entry);
    Engine::CSoundTrack* pMusic = Player().PlaySound(Music, true, 0.0f);
    Engine::CSoundTrack* pBeep = Player().PlaySound(Beep, true, 0.0f);
    ASSERT_NE(pMusic, nullptr);
    ASSERT_NE(pBeep, nullptr);
    EXPECT_EQ(DeviceVolume(pMusic), Engine::CDirectSSoundTrack::ConvertToDeviceVolume(0.8f));

    CVolumeRecorder Recorder;
    Engine::CSoundMixer& Mixer = *Player().GetSoundMixer();
    Mixer.RegisterToEventVolume(&Recorder);
    // The volume on the device is the general volume of the type times the entry's: 0.8 at first,
    // then 0.5 * 0.8 = 0.4. The second, equal call changes nothing and raises no event, and the FX
    // track keeps its full volume.
    Mixer.SetGeneralVolume(Engine::SoundType::Music, 0.5f);
    Mixer.SetGeneralVolume(Engine::SoundType::Music, 0.5f);
    ASSERT_EQ(Recorder.m_Calls.size(), 1u);
    EXPECT_EQ(Recorder.m_Calls[0].first, Engine::SoundType::Music);
    EXPECT_EQ(Recorder.m_Calls[0].second, 0.5f);
    EXPECT_EQ(Mixer.GetGeneralVolume(Engine::SoundType::Music), 0.5f);
    EXPECT_EQ(DeviceVolume(pMusic), Engine::CDirectSSoundTrack::ConvertToDeviceVolume(0.5f * 0.8f));
    EXPECT_EQ(DeviceVolume(pBeep), 0);
    Mixer.UnregisterFromEventVolume(&Recorder);
}

TEST_F(SoundPlayerTest, MixEntriesComeFromSoundMixData)
{
    Engine::CSoundMixEntry Old, New, Other;
    Old.m_fVolume = 0.1f;
    New.m_fVolume = 0.2f;
    Other.m_uMaxInstance = 1;
    Engine::CSoundMixer& Mixer = *Player().GetSoundMixer();
    Mixer.SetMixEntry("Data\\Sounds\\a.wav", Old);
    Engine::CTypedResourceHandle<Engine::CSoundMixData> Mix =
        Engine::GetResourceManager().GetNamedResource<Engine::CSoundMixData>("level.ahssoundmixdata");
    Mix->SetSoundMix("Data\\Sounds\\a.wav", New);
    Mix->SetSoundMix("Data\\Sounds\\b.wav", Other);
    // Merging overwrites the entry already set for a.wav and adds b.wav. A name in neither place,
    // c.wav, gives a default entry.
    Mixer.AddSoundMix(Mix);
    EXPECT_EQ(Mixer.GetMixEntry("Data\\Sounds\\a.wav"), New);
    EXPECT_EQ(Mixer.GetMixEntry("Data\\Sounds\\b.wav"), Other);
    EXPECT_EQ(Mixer.GetMixEntry("Data\\Sounds\\c.wav"), Engine::CSoundMixEntry());
}

TEST_F(SoundPlayerTest, FadeInReachesTheTrackVolumeAfterItsTime)
{
    // The sound lasts 4 s so that it cannot end within the 2 s fade.
    Engine::CTypedResourceHandle<Engine::CSound> Music = Sound("fade.wav", 44100 * 4);
    Engine::CSoundTrack* pTrack = Player().PlaySound(Music, false, 2.0f);
    ASSERT_NE(pTrack, nullptr);
    EXPECT_EQ(DeviceVolume(pTrack), -10000);
    Run(1.0);
    // Halfway through, the level is near 0.5. One step of 1/32 s moves a 2 s fade by 1/64, about
    // 0.016, and the tolerance of 0.02 allows for one step.
    EXPECT_NEAR(pTrack->GetFadeLevel(), 0.5f, 0.02f);
    EXPECT_EQ(DeviceVolume(pTrack), Engine::CDirectSSoundTrack::ConvertToDeviceVolume(pTrack->GetFadeLevel()));
    Run(1.0);
    EXPECT_EQ(pTrack->GetFadeLevel(), 1.0f);
    EXPECT_EQ(DeviceVolume(pTrack), 0);
}

// Frames that do not divide the fade's time leave a sliver of it for the
// last step: the level still never passes the track's own volume.
TEST_F(SoundPlayerTest, FadeInNeverRisesAboveTheTrackVolume)
{
    Engine::CTypedResourceHandle<Engine::CSound> Music = Sound("sliver.wav", 44100 * 4);
    Engine::CSoundMixEntry Entry;
    Entry.m_fVolume = 0.25f;
    SetEntry(Music, Entry);
    Engine::CSoundTrack* pTrack = Player().PlaySound(Music, false, 0.5f);
    ASSERT_NE(pTrack, nullptr);
    // The fade rises to the entry's 0.25 and not to 1, by 0.25 * 0.1 / 0.5 = 0.05 a step. Five
    // steps nominally finish it, but 0.1 is not exact in binary, so a sixth covers a remainder;
    // without a clamp that step would overshoot.
    for (int i = 0; i < 6; ++i)
    {
        Run(0.1, 0.1);
        EXPECT_LE(pTrack->GetFadeLevel(), 0.25f) << "after step " << i;
        EXPECT_LE(DeviceVolume(pTrack), Engine::CDirectSSoundTrack::ConvertToDeviceVolume(0.25f));
    }
    EXPECT_EQ(pTrack->GetFadeLevel(), 0.25f);
}

TEST_F(SoundPlayerTest, StopEndsAtOnceOrFadesOutOverItsTime)
{
    Engine::CTypedResourceHandle<Engine::CSound> Music = Sound("stop.wav", 44100 * 4);
    const Base::CString strName = Music->GetFileName().GetFullFileName();
    Player().PlaySound(Music, false, 0.0f)->Stop(0.0f);
    EXPECT_EQ(Player().GetTrackCount(), 0u);
    EXPECT_EQ(Player().GetInstanceCount(strName), 0);

    Engine::CSoundTrack* pTrack = Player().PlaySound(Music, false, 0.0f);
    ASSERT_NE(pTrack, nullptr);
    // After 1 s of the 1.5 s fade a third of the level is left. 46 steps (1.4375 s) still leave
    // the track playing, and by the 48th, at 1.5 s, it has ended.
    pTrack->Stop(1.5f);
    Run(1.0);
    ASSERT_EQ(Player().GetTrackCount(), 1u);
    EXPECT_NEAR(pTrack->GetFadeLevel(), 1.0f / 3.0f, 0.02f);
    EXPECT_LT(DeviceVolume(pTrack), -1000);
    EXPECT_GT(DeviceVolume(pTrack), -10000);
    Run(0.4375);
    EXPECT_EQ(Player().GetTrackCount(), 1u);
    // pTrack is not used after this, since the ended track no longer belongs to the player.
    Run(2.0 / 32.0);
    EXPECT_EQ(Player().GetTrackCount(), 0u);
    EXPECT_EQ(Player().GetInstanceCount(strName), 0);
    // The freed slot takes a new track.
    EXPECT_NE(Player().PlaySound(Music, false, 0.0f), nullptr);
    EXPECT_EQ(Player().GetInstanceCount(strName), 1);
}

TEST_F(SoundPlayerTest, PauseAndResumeTouchOnlyTheirTypeAndGoOnWhereTheyStopped)
{
    Engine::CTypedResourceHandle<Engine::CSound> Music = Sound("song.wav");
    Engine::CTypedResourceHandle<Engine::CSound> Beep = Sound("click.wav");
    Engine::CSoundMixEntry Entry;
    Entry.m_Type = Engine::SoundType::Music;
    SetEntry(Music, Entry);
    Engine::CSoundTrack* pMusic = Player().PlaySound(Music, true, 0.0f);
    Engine::CSoundTrack* pBeep = Player().PlaySound(Beep, true, 0.0f);
    Run(0.25);

    Player().PauseAllSounds(Engine::SoundType::Music);
    // Both positions are taken after the pause, so the music's must stay put over the next half
    // second while the other track's moves.
    const uint32_t uMusicAt = Cursor(pMusic);
    const uint32_t uBeepAt = Cursor(pBeep);
    Run(0.5);
    EXPECT_EQ(Cursor(pMusic), uMusicAt);
    EXPECT_NE(Cursor(pBeep), uBeepAt);
    EXPECT_FALSE(Direct(pMusic)->GetBuffer()->IsPlaying());

    Player().ResumeAllSounds(Engine::SoundType::Music);
    Run(0.25);
    EXPECT_TRUE(Direct(pMusic)->GetBuffer()->IsPlaying());
    // 0.25 s is 11025 frames of 4 bytes, 44100 bytes, and the music goes on by that amount from
    // where it was paused. The ring of 352800 bytes is long enough for no wrap to disturb the sum.
    EXPECT_EQ(Cursor(pMusic), uMusicAt + 44100 / 4 * 4);
}

// The player's own pause (the window's focus gone) and a pause by type
// are two holds: a kind paused while the player is paused stays paused when
// the player resumes, and a kind resumed while the player is paused plays
// only once the player does.
TEST_F(SoundPlayerTest, PauseByTypeAndThePlayersPauseEachHoldTheirTracks)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bPausedBefore;
        bool m_bResumedInside;
        bool m_bPlaysInside;
        bool m_bPlaysAfter;
    };
    // Both cases are silent while the player is paused; they differ in whether the hold by type
    // remains once Resume has lifted the other.
    const SCase Cases[] = {
        {"type paused inside the player's pause", false, false, false, false},
        {"type resumed inside the player's pause", true, true, false, true},
    };
    int iCase = 0;
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        // A new file name for each case gives it a sound and a mix entry of its own.
        Engine::CTypedResourceHandle<Engine::CSound> Music = Sound("held" + std::to_string(iCase++) + ".wav");
        Engine::CSoundMixEntry Entry;
        Entry.m_Type = Engine::SoundType::Music;
        SetEntry(Music, Entry);
        Engine::CSoundTrack* pMusic = Player().PlaySound(Music, true, 0.0f);
        ASSERT_NE(pMusic, nullptr);
        Run(0.125);
        if (Case.m_bPausedBefore)
            Player().PauseAllSounds(Engine::SoundType::Music);
        Player().Pause();
        if (Case.m_bResumedInside)
            Player().ResumeAllSounds(Engine::SoundType::Music);
        else
            Player().PauseAllSounds(Engine::SoundType::Music);
        EXPECT_EQ(Direct(pMusic)->GetBuffer()->IsPlaying(), Case.m_bPlaysInside);
        Player().Resume();
        Run(0.125);
        EXPECT_EQ(Direct(pMusic)->GetBuffer()->IsPlaying(), Case.m_bPlaysAfter);
        Player().StopAllSounds();
    }
}

TEST_F(SoundPlayerTest, InvalidHandlePlaysNothingAndStopAllSoundsEmptiesThePlayer)
{
    // A handle that refers to no sound is refused with null and leaves no track behind.
    EXPECT_EQ(Player().PlaySound(Engine::CTypedResourceHandle<Engine::CSound>(), false, 0.0f), nullptr);
    EXPECT_EQ(Player().GetTrackCount(), 0u);

    Engine::CTypedResourceHandle<Engine::CSound> Beep = Sound("many.wav");
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(Player().PlaySound(Beep, true, 0.0f), nullptr);
    Player().StopAllSounds();
    EXPECT_EQ(Player().GetTrackCount(), 0u);
    EXPECT_EQ(Player().GetInstanceCount(Beep->GetFileName().GetFullFileName()), 0);
}

// A track is told started once it is counted and on the player, so a handler
// may stop it at once: the track is gone from the player and its count, as
// if stopped just after PlaySound, and is freed at the player's next update.
TEST_F(SoundPlayerTest, SoundStartedHandlerMayStopTheTrackAtOnce)
{
    Engine::CTypedResourceHandle<Engine::CSound> Beep = Sound("started.wav");
    const Base::CString strName = Beep->GetFileName().GetFullFileName();
    CTrackAct Started, Ended;
    // -1 tells a handler that did not run from one that saw a count of zero.
    int32_t iCountWhenStarted = -1;
    bool bOnThePlayer = false;
    Started.m_Act = [&](Engine::CSoundTrack* _pTrack)
    {
        iCountWhenStarted = Player().GetInstanceCount(strName);
        bOnThePlayer = _pTrack->GetParentActor() == &Player();
        _pTrack->Stop(0.0f);
    };
    Player().RegisterToEventSoundStarted(&Started);
    Player().RegisterToEventSoundEnded(&Ended);

    // The caller still gets a non-null pointer for a track that has already ended; it must not be
    // used past the next update.
    EXPECT_NE(Player().PlaySound(Beep, false, 0.0f), nullptr);
    EXPECT_EQ(iCountWhenStarted, 1);
    EXPECT_TRUE(bOnThePlayer);
    EXPECT_EQ(Ended.m_uCount, 1u);
    EXPECT_EQ(Player().GetTrackCount(), 0u);
    EXPECT_EQ(Player().GetInstanceCount(strName), 0);
    // The update frees the stopped track. The next play then keeps its track, as the act was used
    // up by the first.
    Run(0.1);
    EXPECT_NE(Player().PlaySound(Beep, false, 0.0f), nullptr);
    EXPECT_EQ(Player().GetTrackCount(), 1u);
    EXPECT_EQ(Started.m_uCount, 2u);
    Player().UnregisterFromEventSoundStarted(&Started);
    Player().UnregisterFromEventSoundEnded(&Ended);
}

// A SoundEnded handler that stops another track StopAllSounds has listed:
// every track ends once, none is reached after it was freed.
TEST_F(SoundPlayerTest, StopAllSoundsHoldsWhenAHandlerStopsAListedTrack)
{
    Engine::CTypedResourceHandle<Engine::CSound> Beep = Sound("all.wav");
    std::vector<Engine::CSoundTrack*> Tracks;
    for (int i = 0; i < 3; ++i)
        Tracks.push_back(Player().PlaySound(Beep, true, 0.0f));
    ASSERT_EQ(Player().GetTrackCount(), 3u);
    CTrackAct Ended;
    // The act stops the third track from inside the first end event, while StopAllSounds is still
    // at work. When that track's turn comes it must be passed over, or the event count would go
    // past 3.
    Ended.m_Act = [&](Engine::CSoundTrack*) { Tracks[2]->Stop(0.0f); };
    Player().RegisterToEventSoundEnded(&Ended);

    Player().StopAllSounds();
    EXPECT_EQ(Ended.m_uCount, 3u);
    EXPECT_EQ(Player().GetTrackCount(), 0u);
    EXPECT_EQ(Player().GetInstanceCount(Beep->GetFileName().GetFullFileName()), 0);
    Run(0.1);
    EXPECT_EQ(Player().GetTrackCount(), 0u);
    Player().UnregisterFromEventSoundEnded(&Ended);
}

// A track that ended during the player's update stays in its list until the
// update is over, but is the player's no more: what the player does to its
// tracks meanwhile (a handler resuming them) leaves it ended.
TEST_F(SoundPlayerTest, ATrackThatEndedInTheUpdateIsNotResumedByAHandler)
{
    Engine::CTypedResourceHandle<Engine::CSound> Beep = Sound("resume.wav");
    Engine::CSoundTrack* pFirst = Player().PlaySound(Beep, true, 0.0f);
    Engine::CSoundTrack* pSecond = Player().PlaySound(Beep, true, 0.0f);
    ASSERT_NE(pSecond, nullptr);
    // Both fades are shorter than one step of 1/32 s, so the two tracks end in the same update.
    pFirst->Stop(0.01f);
    pSecond->Stop(0.01f);
    bool bFirstPlaying = false;
    CTrackAct Ended;
    // The first event merely arms the act for the second. The inner function refers to the test's
    // own variables, so it stays usable after the outer one is gone.
    Ended.m_Act = [&](Engine::CSoundTrack*)
    {
        // The first track's end comes first; act on the second's.
        Ended.m_Act = [&](Engine::CSoundTrack*)
        {
            // The first track has ended but is still in memory here, since ended tracks stay in
            // the list until the update is over; its buffer can be asked whether the resume woke
            // it.
            Player().ResumeAllSounds(pFirst->GetSoundType());
            bFirstPlaying = Direct(pFirst)->GetBuffer()->IsPlaying();
        };
    };
    Player().RegisterToEventSoundEnded(&Ended);
    Run(1.0 / 32.0);
    EXPECT_EQ(Ended.m_uCount, 2u);
    EXPECT_FALSE(bFirstPlaying);
    EXPECT_EQ(Player().GetTrackCount(), 0u);
    Player().UnregisterFromEventSoundEnded(&Ended);
}

TEST_F(SoundPlayerTest, TrackOfALoadingSoundStartsWhenItArrivesEvenAfterPauseAndResume)
{
    Write("late.wav", MakeWave(2, 44100, 16, MakeSine(2, 44100, 44100, 8000)));
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    Manager.SetDeferredLoading(true);
    // With the queue on, Load returns a handle whose sound is read when the manager is next
    // updated. PlaySound accepts it: the track is counted at once, has no buffer and stays
    // pending.
    Engine::CTypedResourceHandle<Engine::CSound> Late = Load("late.wav");
    ASSERT_FALSE(Late->IsLoaded());
    Engine::CSoundTrack* pTrack = Player().PlaySound(Late, false, 0.0f);
    ASSERT_NE(pTrack, nullptr);
    EXPECT_TRUE(pTrack->IsStartPending());
    EXPECT_EQ(Direct(pTrack)->GetBuffer(), nullptr);

    // No output to reach yet: the track keeps waiting for its sound.
    Player().PauseAllSounds(Engine::SoundType::FX);
    Player().ResumeAllSounds(Engine::SoundType::FX);
    EXPECT_TRUE(pTrack->IsStartPending());
    // Updates of the player alone do not load the sound, so the track has to survive them without
    // being taken for ended.
    Run(0.125);
    EXPECT_EQ(Player().GetTrackCount(), 1u);

    Manager.Update(0.0f);
    ASSERT_TRUE(Late->IsLoaded());
    Output().ClearCapture();
    Run(0.25);
    EXPECT_FALSE(pTrack->IsStartPending());
    ASSERT_NE(Direct(pTrack)->GetBuffer(), nullptr);
    EXPECT_TRUE(Direct(pTrack)->GetBuffer()->IsPlaying());
    const std::vector<int16_t> Captured = Output().GetSamples();
    EXPECT_TRUE(std::any_of(Captured.begin(), Captured.end(), [](int16_t _S) { return _S != 0; }));
}

// A sound asked for whole waits in the queue when the same file is opened
// as a stream (a script's PlaySound, then its PlayMusic): the track that
// waited plays it as the stream's does, once the queue comes to it too.
TEST_F(SoundPlayerTest, ATrackWaitingForASoundThatIsThenStreamedPlaysIt)
{
    Write("both.wav", MakeWave(2, 44100, 16, MakeSine(2, 44100, 44100 * 2, 8000)));
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    Manager.SetDeferredLoading(true);
    AppTest::CLogRecorder Log;
    Engine::CTypedResourceHandle<Engine::CSound> Whole = Load("both.wav");
    ASSERT_FALSE(Whole->IsLoaded());
    Engine::CSoundTrack* pWaiting = Player().PlaySound(Whole, true, 0.0f);
    ASSERT_NE(pWaiting, nullptr);
    Engine::CTypedResourceHandle<Engine::CSound> Streamed = Stream("both.wav");
    // Both calls must give the same resource, or the waiting track would be left with a sound the
    // stream does not reach.
    ASSERT_EQ(Streamed.Get(), Whole.Get());
    Engine::CSoundTrack* pStreaming = Player().PlaySound(Streamed, true, 0.0f);
    ASSERT_NE(pStreaming, nullptr);
    // In the first round the queue has not run, and both tracks must already play because opening
    // the stream made the sound playable. In the second the manager is updated, which must leave
    // the running tracks alone.
    for (const bool bQueueRun : {false, true})
    {
        SCOPED_TRACE(bQueueRun ? "queue run" : "queue waiting");
        if (bQueueRun)
            Manager.Update(0.0f);
        Run(0.25);
        // Both loop: neither may have ended.
        ASSERT_EQ(Player().GetTrackCount(), 2u);
        EXPECT_EQ(Log.Count("[Error]"), 0u);
        for (Engine::CSoundTrack* pTrack : {pWaiting, pStreaming})
        {
            ASSERT_NE(Direct(pTrack)->GetBuffer(), nullptr);
            EXPECT_TRUE(Direct(pTrack)->GetBuffer()->IsPlaying());
        }
    }
}

TEST_F(SoundPlayerTest, DamagedStreamEndsItsTrackWithAReportWhileOthersPlayOn)
{
    const std::vector<uint8_t> Ogg = TestOgg::EncodeSine(2, 44100, 44100 * 3, 0.2f);
    ASSERT_FALSE(Ogg.empty());
    Write("broken.ogg", ToString(Ogg));
    Write("broken.wav", MakeWave(2, 44100, 16, MakeSine(2, 44100, 44100 * 3, 8000)));
    Engine::CTypedResourceHandle<Engine::CSound> Healthy = Sound("healthy.wav");
    ASSERT_NE(Player().PlaySound(Healthy, true, 0.0f), nullptr);

    for (const char* szFile : {"broken.wav", "broken.ogg"})
    {
        TestSupport::CAssertionRecorder Recorder;
        AppTest::CLogRecorder Log;
        Engine::CTypedResourceHandle<Engine::CSound> Broken = Stream(szFile);
        ASSERT_NE(Player().PlaySound(Broken, false, 0.0f), nullptr) << szFile;
        // The file loses its second half while it plays.
        std::filesystem::resize_file(PathOf(szFile), std::filesystem::file_size(PathOf(szFile)) / 2);
        Run(2.0);
        EXPECT_EQ(Player().GetTrackCount(), 1u) << szFile;
        EXPECT_EQ(Log.Count("[Error] Sound data is damaged, the track stops: "), 1u) << szFile;
        Output().ClearCapture();
        Run(0.25);
        const std::vector<int16_t> Captured = Output().GetSamples();
        EXPECT_TRUE(std::any_of(Captured.begin(), Captured.end(), [](int16_t _S) { return _S != 0; })) << szFile;
    }
}
// A track asked for while its sound waits in the queue, whose load then
// fails (no file, or a folder in its place), ends at its next update: its
// place goes back and its end is told, instead of waiting for good.
TEST_F(SoundPlayerTest, TrackOfASoundWhoseQueuedLoadFailsEndsAndGivesItsPlaceBack)
{
    // A folder of that name exists but cannot be read as a sound, while gone.wav is not there at
    // all.
    std::filesystem::create_directories(PathOf("folder.wav"));
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    Manager.SetDeferredLoading(true);
    for (const char* szFile : {"gone.wav", "folder.wav"})
    {
        SCOPED_TRACE(szFile);
        CTrackCounter Ended;
        Player().RegisterToEventSoundEnded(&Ended);
        {
            Engine::CTypedResourceHandle<Engine::CSound> Sound = Load(szFile);
            ASSERT_FALSE(Sound->IsLoaded());
            Engine::CSoundMixEntry Entry;
            // One place is the whole allowance, and the loop flag rules out an end by playing
            // through, so an end here comes from the failed load.
            Entry.m_uMaxInstance = 1;
            SetEntry(Sound, Entry);
            Engine::CSoundTrack* pTrack = Player().PlaySound(Sound, true, 0.0f);
            ASSERT_NE(pTrack, nullptr);
            EXPECT_TRUE(pTrack->IsStartPending());
            // The failure must stay inside the manager: no exception, and the sound simply remains
            // not loaded.
            EXPECT_NO_THROW(Manager.Update(0.0f));
            EXPECT_FALSE(Sound->IsLoaded());
            Run(0.125);
            EXPECT_EQ(Ended.m_uCount, 1u);
            EXPECT_EQ(Player().GetTrackCount(), 0u);
            EXPECT_EQ(Player().GetInstanceCount(Sound->GetFileName().GetFullFileName()), 0);
        }
        Player().UnregisterFromEventSoundEnded(&Ended);
    }
}

// A header the decoder refuses leaves the sound without a format, streamed
// or whole: the track asked for it (looping, so it never ends by itself)
// ends at its next update and gives its place back, instead of waiting for
// a sound that will never be playable.
TEST_F(SoundPlayerTest, SoundWhoseHeaderIsRefusedEndsItsTrack)
{
    const struct
    {
        const char* m_szFile;
        bool m_bStreamed;
    } Cases[] = {{"noise.wav", true}, {"noise.ogg", true}, {"noise.wav", false}};
    Write("noise.wav", "RIFX this is no wave at all");
    Write("noise.ogg", "OggS but nothing a decoder can read");
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.m_szFile) + (Case.m_bStreamed ? " streamed" : " whole"));
        TestSupport::CAssertionRecorder Recorder;
        CTrackCounter Ended;
        Player().RegisterToEventSoundEnded(&Ended);
        {
            Engine::CTypedResourceHandle<Engine::CSound> Noise = Case.m_bStreamed ? Stream(Case.m_szFile)
                                                                                  : Load(Case.m_szFile);
            ASSERT_TRUE(Noise.IsValidHandle());
            // The handle is valid although the header was refused; the missing description is what
            // marks the sound as unplayable.
            EXPECT_EQ(Noise->GetSoundInfo(), nullptr);
            // Either answer is accepted: a refused play, or a track that ends within the next
            // updates. The player must be empty in both cases.
            if (Player().PlaySound(Noise, true, 0.0f) != nullptr)
            {
                Run(0.125);
                EXPECT_EQ(Ended.m_uCount, 1u);
            }
            EXPECT_EQ(Player().GetTrackCount(), 0u);
            EXPECT_EQ(Player().GetInstanceCount(Noise->GetFileName().GetFullFileName()), 0);
        }
        Player().UnregisterFromEventSoundEnded(&Ended);
    }
}

// A fade-out runs on the track's output. A track told to stop with a fade
// whose output is not running (paused by its type before or after the stop,
// or still waiting for its sound) ends at once, giving its place back,
// rather than waiting for good for updates that no one may ever resume.
TEST_F(SoundPlayerTest, StopWithAFadeEndsATrackWhoseOutputIsNotRunning)
{
    Write("waiting.wav", MakeWave(2, 44100, 16, MakeSine(2, 44100, 44100, 8000)));
    enum class EOutput
    {
        PausedThenStopped,
        StoppedThenPaused,
        Waiting,
    };
    for (const EOutput Output : {EOutput::PausedThenStopped, EOutput::StoppedThenPaused, EOutput::Waiting})
    {
        SCOPED_TRACE(int(Output));
        const bool bWaiting = Output == EOutput::Waiting;
        // Deferred loading is set again on each round, because the waiting case needs an unloaded
        // sound and the others a loaded one.
        Engine::GetResourceManager().SetDeferredLoading(bWaiting);
        Engine::CTypedResourceHandle<Engine::CSound> Song =
            bWaiting ? Load("waiting.wav") : Sound("paused" + std::to_string(int(Output)) + ".wav");
        ASSERT_EQ(Song->IsLoaded(), !bWaiting);
        Engine::CSoundMixEntry Entry;
        Entry.m_uMaxInstance = 1;
        SetEntry(Song, Entry);
        CTrackCounter Ended;
        Player().RegisterToEventSoundEnded(&Ended);
        Engine::CSoundTrack* pTrack = Player().PlaySound(Song, true, 0.0f);
        ASSERT_NE(pTrack, nullptr);
        if (Output == EOutput::PausedThenStopped)
            Player().PauseAllSounds(Engine::SoundType::FX);
        pTrack->Stop(1.5f);
        if (Output == EOutput::StoppedThenPaused)
            Player().PauseAllSounds(Engine::SoundType::FX);

        // In the waiting case the queue runs after the track was told to stop; the sound's arrival
        // must not start the track again.
        Engine::GetResourceManager().Update(0.0f);
        Run(2.0);
        EXPECT_EQ(Ended.m_uCount, 1u);
        EXPECT_EQ(Player().GetTrackCount(), 0u);
        EXPECT_EQ(Player().GetInstanceCount(Song->GetFileName().GetFullFileName()), 0);
        // With a limit of one, a new play is accepted only if the old track gave its place back.
        EXPECT_NE(Player().PlaySound(Song, true, 0.0f), nullptr);
        Player().StopAllSounds();
        Player().UnregisterFromEventSoundEnded(&Ended);
    }
}
} // namespace
} // namespace SoundTest
