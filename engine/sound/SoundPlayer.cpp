#include "engine/sound/SoundPlayer.h"

#include <vector>

#include "base/Assert.h"
#include "base/maths/Range.h"
#include "base/maths/RandomGenerator.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundMixer.h"
#include "engine/sound/SoundTrack.h"

namespace Engine
{
CSoundPlayer::CSoundPlayer() : m_pMixer(new CSoundMixer())
{
    m_VolumeSubscriber.Set(this, &CSoundPlayer::OnGeneralVolumeChanged);
    m_pMixer->RegisterToEventVolume(&m_VolumeSubscriber);
}

CSoundPlayer::~CSoundPlayer()
{
    m_pMixer->UnregisterFromEventVolume(&m_VolumeSubscriber);
    m_RetiredTracks.clear();
    // At once and without events: whoever listened may be going away too.
    // Nothing of the player runs here (a running track is the player
    // running): the release chain deletes it after the last frame.
    while (CActorNode* pNode = GetNode()->GetFirstChild())
    {
        Base::CActor* pChild = pNode->m_Data;
        if (CSoundTrack* pTrack = Base::DynamicCast<CSoundTrack>(pChild))
            pTrack->StopOutput();
        RemoveChildActor(pChild).reset();
    }
    delete m_pMixer;
}

template <class F>
void CSoundPlayer::ForEachTrack(F&& _Function) const
{
    // Read ahead: the function may take the track off the player. One that
    // ended during this player's update is still listed until it is over,
    // but is the player's no more.
    for (CActorNode* pNode = GetNode()->GetFirstChild(); pNode != nullptr;)
    {
        CActorNode* pNext = pNode->GetNextSibling();
        CSoundTrack* pTrack = Base::DynamicCast<CSoundTrack>(pNode->m_Data);
        if (pTrack != nullptr && pTrack->GetParentActor() == this)
            _Function(pTrack);
        pNode = pNext;
    }
}

void CSoundPlayer::DestroyTrack(CSoundTrack* _pTrack)
{
    if (m_iActing > 0 && _pTrack != nullptr && _pTrack->GetParentActor() == this)
    {
        if (std::unique_ptr<Base::CActor> pTrack = RemoveChildActor(_pTrack))
        {
            _pTrack->LeaveHandles();
            m_RetiredTracks.push_back(std::move(pTrack));
            return;
        }
    }
    DestroyChildActor(_pTrack);
}

void CSoundPlayer::DeleteRetiredTracks()
{
    if (m_iActing > 0)
        return;
    std::vector<std::unique_ptr<Base::CActor>> Retired;
    Retired.swap(m_RetiredTracks);
}

bool CSoundPlayer::Update(float _fDeltaTime)
{
    DeleteRetiredTracks();
    return CActor::Update(_fDeltaTime);
}

CSoundTrack* CSoundPlayer::PlaySound(const CTypedResourceHandle<CSound>& _Sound, bool _bLoop, float _fFadeInTime)
{
    if (!_Sound.IsValidHandle())
        return nullptr;
    CSoundTrack* pTrack = CreateTrack(_Sound);
    if (pTrack == nullptr)
        return nullptr;
    if (!pTrack->Play(_bLoop, _fFadeInTime))
        return nullptr;
    return pTrack;
}

void CSoundPlayer::StopAllSounds()
{
    // Each track once: a track stopped during this player's update stays a
    // child until the update ends, so "while there is a child" never would.
    // By handle, as a SoundEnded handler may stop or destroy a listed track.
    std::vector<Base::CHandle<CSoundTrack>> Tracks;
    for (CActorNode* pNode = GetNode()->GetFirstChild(); pNode != nullptr; pNode = pNode->GetNextSibling())
    {
        CSoundTrack* pTrack = Base::DynamicCast<CSoundTrack>(pNode->m_Data);
        BASE_ASSERT(pTrack);
        if (pTrack != nullptr)
            Tracks.emplace_back(pTrack);
    }
    CActing Acting(this);
    for (const Base::CHandle<CSoundTrack>& Track : Tracks)
    {
        if (CSoundTrack* pTrack = Track.Get())
            pTrack->Stop(0.0f);
    }
}

void CSoundPlayer::PauseAllSounds(SoundType::Type _Type)
{
    // By handle, as StopAllSounds walks them: a track that ends here tells
    // its end, and a handler may stop another listed one.
    std::vector<Base::CHandle<CSoundTrack>> Tracks;
    ForEachTrack([_Type, &Tracks](CSoundTrack* _pTrack) {
        if (_pTrack->GetSoundType() == _Type && _pTrack->GetPlayer() != nullptr)
            Tracks.emplace_back(_pTrack);
    });
    CActing Acting(this);
    for (const Base::CHandle<CSoundTrack>& Track : Tracks)
    {
        CSoundTrack* pTrack = Track.Get();
        if (pTrack == nullptr)
            continue;
        // Whoever stopped it has let it go: paused, its fade would wait for
        // good, holding its place. Silence is where the fade was going.
        if (pTrack->IsFadingOut())
        {
            pTrack->Stop(0.0f);
            continue;
        }
        pTrack->Pause();
        pTrack->SetStartPending(false);
        // Paused by its type now: the player's resume must not start it.
        pTrack->SetHeldByPlayer(false);
    }
}

void CSoundPlayer::ResumeAllSounds(SoundType::Type _Type)
{
    ForEachTrack([this, _Type](CSoundTrack* _pTrack) {
        if (_pTrack->GetSoundType() != _Type || _pTrack->GetPlayer() == nullptr)
            return;
        // No output exists before the sound does: wait for it.
        if (!_pTrack->IsSoundReady())
        {
            _pTrack->SetStartPending(true);
            return;
        }
        _pTrack->SetStartPending(false);
        // While the player itself is paused the track waits for its resume.
        if (m_bPaused)
        {
            _pTrack->SetHeldByPlayer(true);
            return;
        }
        _pTrack->Start();
    });
}

void CSoundPlayer::Pause()
{
    if (m_bPaused)
        return;
    m_bPaused = true;
    ForEachTrack([](CSoundTrack* _pTrack) {
        // Only what plays now comes back with Resume.
        if (!_pTrack->IsActive())
            return;
        _pTrack->Pause();
        _pTrack->SetHeldByPlayer(true);
    });
    Deactivate();
}

void CSoundPlayer::Resume()
{
    if (!m_bPaused)
        return;
    m_bPaused = false;
    Activate();
    ForEachTrack([](CSoundTrack* _pTrack) {
        if (!_pTrack->IsHeldByPlayer())
            return;
        _pTrack->SetHeldByPlayer(false);
        _pTrack->Start();
    });
}

bool CSoundPlayer::RegisterSoundInstance(CSoundTrack* _pTrack)
{
    const Base::CString strName = _pTrack->GetSoundFileName();
    int32_t& Count = m_SoundInstancePlaying[Base::CCRCString(strName)];
    const CSoundMixEntry& Entry = m_pMixer->GetMixEntry(strName);
    if (int64_t(Entry.m_uMaxInstance) < int64_t(Count) + 1)
        return false;
    ++Count;
    _pTrack->SetSoundType(Entry.m_Type);
    _pTrack->SetVolume(Entry.m_fVolume);
    // The range reports bounds in the wrong order; the draw still uses them.
    const Maths::CRange<float> Pitch(Entry.m_fMinPitchRatio, Entry.m_fMaxPitchRatio);
    _pTrack->SetPitchRatio(Maths::CRandomGenerator::GetInstance().GetValue(Pitch));
    return true;
}

void CSoundPlayer::RaiseSoundStarted(CSoundTrack* _pTrack)
{
    CActing Acting(this);
    m_SoundStarted.Call(_pTrack);
}

bool CSoundPlayer::UnregisterSoundInstance(CSoundTrack* _pTrack)
{
    const auto oIter = m_SoundInstancePlaying.find(Base::CCRCString(_pTrack->GetSoundFileName()));
    if (oIter == m_SoundInstancePlaying.end())
    {
        Base::Assert(false, "oIter != m_SoundInstancePlaying.End()", "", 0);
        return false;
    }
    if (oIter->second <= 0)
        return false;
    --oIter->second;
    CActing Acting(this);
    m_SoundEnded.Call(_pTrack);
    return true;
}

void CSoundPlayer::OnGeneralVolumeChanged(SoundType::Type _Type, float /*_fVolume*/)
{
    ForEachTrack([_Type](CSoundTrack* _pTrack) {
        if (_pTrack->GetSoundType() == _Type)
            _pTrack->SetVolume(_pTrack->GetVolume());
    });
}

uint32_t CSoundPlayer::GetTrackCount() const
{
    return GetNode()->GetChildCount();
}

CSoundTrack* CSoundPlayer::GetTrack(uint32_t _index) const
{
    if (_index >= GetTrackCount())
    {
        Base::AssertMsg(false, "_index < m_ChildCount", "Index out of bounds", "", 0);
        return nullptr;
    }
    CActorNode* pNode = GetNode()->GetFirstChild();
    for (uint32_t i = 0; i < _index; ++i)
        pNode = pNode->GetNextSibling();
    return Base::DynamicCast<CSoundTrack>(pNode->m_Data);
}

int32_t CSoundPlayer::GetInstanceCount(const Base::CString& _strFileName) const
{
    const auto oIter = m_SoundInstancePlaying.find(Base::CCRCString(_strFileName));
    return oIter != m_SoundInstancePlaying.end() ? oIter->second : 0;
}
} // namespace Engine
