// Plays one animation onto a joint tree: as time goes on it applies the keys
// that fall due to the joints below the target joint and raises the messages
// that fall due. Created stopped and inactive; the animation player updates it.
#pragma once

#include <cstdint>

#include "base/Actor.h"
#include "base/Event.h"
#include "engine/animation/Animation.h"

namespace Engine
{
class CJoint;

class CAnimationTrack : public Base::CActor
{
    BASE_DECLARE_TYPE(CAnimationTrack, Base::CActor)
public:
    using TrackSubscriber = Base::CEventSubscriber<void(CAnimationTrack*)>;
    using MessageSubscriber = Base::CEventSubscriber<void(CAnimationTrack*, const CAnimationMessage&)>;

    CAnimationTrack(CJoint* _pTargetJoint, const CTypedResourceHandle<CAnimation>& _Animation);
    ~CAnimationTrack() override = default;

    bool Update(float _fDeltaTime) override;

    // Does not rewind: what is due at the current time is applied at once.
    void Play(bool _bLoop);
    // Rewinds and raises Ended; a stopped track stays silent.
    void Stop();
    void Pause();
    void Rewind();

    bool IsStopped() const { return m_bStopped && !IsActive(); }
    bool IsPaused() const { return !m_bStopped && !IsActive(); }
    bool IsLooping() const { return m_bLoop; }

    // A negative ratio is reported and still stored.
    void SetSpeedRatio(float _fRatio);
    float GetSpeedRatio() const { return m_fSpeedRatio; }
    // Ignored at or beyond the length; going back makes earlier keys and
    // messages due again at the next update.
    void SetTime(float _fTime);
    float GetTime() const { return m_fTime; }

    void SetTargetJoint(CJoint* _pJoint) { m_pTargetJoint = _pJoint; }
    const CTypedResourceHandle<CAnimation>& GetAnimation() const { return m_Animation; }

    void RegisterToEventMessage(MessageSubscriber* _pSubscriber) { m_EventMessage.AddSubscriber(_pSubscriber); }
    void UnregisterFromEventMessage(MessageSubscriber* _pSubscriber) { m_EventMessage.RemoveSubscriber(_pSubscriber); }
    void RegisterToEventEnded(TrackSubscriber* _pSubscriber) { m_EventEnded.AddSubscriber(_pSubscriber); }
    void UnregisterFromEventEnded(TrackSubscriber* _pSubscriber) { m_EventEnded.RemoveSubscriber(_pSubscriber); }
    void RegisterToEventLooped(TrackSubscriber* _pSubscriber) { m_EventLooped.AddSubscriber(_pSubscriber); }
    void UnregisterFromEventLooped(TrackSubscriber* _pSubscriber) { m_EventLooped.RemoveSubscriber(_pSubscriber); }

    // Applies every due key, then raises every due message. A missing joint
    // is fatal.
    void UpdateKeys();

private:
    CJoint* m_pTargetJoint;
    CTypedResourceHandle<CAnimation> m_Animation;
    float m_fTime = 0.0f;
    float m_fSpeedRatio = 1.0f;
    uint32_t m_uKeyIndex = 0;
    uint32_t m_uMessageIndex = 0;
    Base::CEvent<void(CAnimationTrack*)> m_EventEnded;
    Base::CEvent<void(CAnimationTrack*)> m_EventLooped;
    Base::CEvent<void(CAnimationTrack*, const CAnimationMessage&)> m_EventMessage;
    bool m_bStopped = true;
    bool m_bLoop = true;
};
} // namespace Engine
