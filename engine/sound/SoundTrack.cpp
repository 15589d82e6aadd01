#include "engine/sound/SoundTrack.h"

#include <algorithm>

#include "base/Assert.h"
#include "base/maths/MathsFunctions.h"
#include "engine/sound/SoundMixer.h"
#include "engine/sound/SoundPlayer.h"

namespace Engine
{
namespace
{
// One frame of a fade toward _fTarget with _fRemaining seconds still to go.
// A frame as long as that or longer (a long frame, or a sliver of the fade
// left by rounding) reaches the target rather than carrying past it.
float FadeStep(float _fLevel, float _fTarget, float _fDeltaTime, float _fRemaining)
{
    if (_fDeltaTime >= _fRemaining)
        return _fTarget;
    float fLevel = _fTarget;
    Maths::LinearInterpolation(_fLevel, _fTarget, _fDeltaTime, _fRemaining, &fLevel);
    return fLevel;
}
} // namespace

CSoundTrack::CSoundTrack(const CTypedResourceHandle<CSound>& _Sound, const Base::CStreamReader& _Reader,
                         CSoundPlayer* _pPlayer)
    : m_Sound(_Sound), m_pPlayer(_pPlayer), m_Reader(_Reader)
{
    if (m_Sound.IsValidHandle())
        m_pDecoder = m_Sound->GetDecoder();
}

CSoundTrack::~CSoundTrack() = default;

Base::CString CSoundTrack::GetSoundFileName() const
{
    return m_Sound.IsValidHandle() ? m_Sound->GetFileName().GetFullFileName() : Base::CString();
}

bool CSoundTrack::IsSoundReady() const
{
    return m_Sound.IsValidHandle() && (m_Sound->IsLoaded() || m_Sound->IsStreamedSound());
}

float CSoundTrack::GetGeneralVolume() const
{
    return m_pPlayer != nullptr ? m_pPlayer->GetSoundMixer()->GetGeneralVolume(m_SoundType) : 1.0f;
}

bool CSoundTrack::Play(bool _bLoop, float _fFadeInTime)
{
    if (m_pPlayer == nullptr || !m_pPlayer->RegisterSoundInstance(this))
    {
        BASE_ASSERT(!GetParentActor());
        delete this;
        return false;
    }
    if (_fFadeInTime > 0.0f)
    {
        m_fFadeInRemaining = _fFadeInTime;
        m_fFadeOutRemaining = -1.0f;
        m_fFadeLevel = 0.0f;
        SetOutputVolume(GetGeneralVolume() * 0.0f);
    }
    m_bLoop = _bLoop;
    // The player owns its playing tracks.
    m_pPlayer->AddChildActor(std::unique_ptr<CSoundTrack>(this));
    if (!IsSoundReady())
        m_bStartPending = true;
    else
    {
        Start();
        m_bStopped = false;
    }
    // Told last, admitted and in place: a handler that stops the track
    // retires it, and this call reads nothing of it afterwards.
    m_pPlayer->RaiseSoundStarted(this);
    return true;
}

bool CSoundTrack::Update(float _fDeltaTime)
{
    if (m_bStartPending)
    {
        // A sound whose load failed never comes: the track ends now, giving
        // its place back and telling its end, as a track that has played.
        if (m_Sound.IsValidHandle() && m_Sound->IsLoadFailed())
        {
            m_bStartPending = false;
            Finish();
            return false;
        }
        if (!IsSoundReady())
            return false;
        Start();
        m_bStopped = false;
        m_bStartPending = false;
    }
    if (!CActor::Update(_fDeltaTime))
        return false;
    if (!IsSoundReady())
        return false;

    if (m_fFadeInRemaining > 0.0f)
    {
        m_fFadeInRemaining -= _fDeltaTime;
        if (m_fFadeInRemaining <= 0.0f)
        {
            m_fFadeInRemaining = -1.0f;
            m_fFadeLevel = m_fVolume;
        }
        else
        {
            m_fFadeLevel = FadeStep(m_fFadeLevel, m_fVolume, _fDeltaTime, m_fFadeInRemaining);
        }
        SetOutputVolume(GetGeneralVolume() * m_fFadeLevel);
    }
    else if (m_fFadeOutRemaining > 0.0f)
    {
        m_fFadeOutRemaining -= _fDeltaTime;
        if (m_fFadeOutRemaining <= 0.0f)
        {
            m_fFadeOutRemaining = -1.0f;
            Finish();
            return false;
        }
        m_fFadeLevel = FadeStep(m_fFadeLevel, 0.0f, _fDeltaTime, m_fFadeOutRemaining);
        SetOutputVolume(GetGeneralVolume() * std::max(m_fFadeLevel, 0.0f));
    }
    return true;
}

void CSoundTrack::Stop(float _fFadeOutTime)
{
    if (!m_Sound.IsValidHandle() || m_bFinished)
        return;
    // A fade runs on the updates of a running output. One paused by its type,
    // or still waiting for its sound, would wait for them for good, holding
    // its place: it has nothing to fade and ends at once. The player's own
    // pause gives its tracks back, so theirs fade once it is over.
    const bool bSilent = !IsActive() && !m_bHeldByPlayer;
    m_bStartPending = false;
    m_fFadeOutRemaining = _fFadeOutTime;
    m_bStopped = true;
    m_fFadeInRemaining = -1.0f;
    m_fFadeLevel = m_fVolume;
    if (_fFadeOutTime <= 0.0f || bSilent)
        Finish();
}

void CSoundTrack::Finish()
{
    if (m_bFinished)
        return;
    m_bFinished = true;
    if (m_pPlayer != nullptr && m_pPlayer->UnregisterSoundInstance(this))
    {
        StopOutput();
        m_pPlayer->DestroyTrack(this);
        return;
    }
    BASE_ASSERT(!GetParentActor());
    // Deleting a child in place would pull it out from under its parent's
    // update: the parent deletes it, after that update when one runs.
    if (Base::CActor* pParent = GetParentActor())
        pParent->DestroyChildActor(this);
    else
        delete this;
}

void CSoundTrack::SetVolume(float _fVolume)
{
    m_fVolume = _fVolume;
    if (m_pPlayer != nullptr)
        SetOutputVolume(GetGeneralVolume() * (IsFading() ? m_fFadeLevel : m_fVolume));
}

void CSoundTrack::SetPitchRatio(float _fRatio)
{
    m_fPitchRatio = _fRatio;
    ApplyPitch();
}
} // namespace Engine
