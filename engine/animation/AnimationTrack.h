// Plays one animation onto a joint tree: as time goes on it applies the keys
// that fall due to the joints below the root joint and raises the messages
// that fall due. Created stopped and inactive; the animation player creates,
// updates and destroys it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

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

    CAnimationTrack(CJoint* _pRootJoint, const CTypedResourceHandle<CAnimation>& _Animation);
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

    // A negative ratio (or NaN) is reported and the ratio kept.
    void SetSpeedRatio(float _fRatio);
    float GetSpeedRatio() const { return m_fSpeedRatio; }
    // Ignored at or beyond the length; going back makes earlier keys and
    // messages due again at the next update.
    void SetTime(float _fTime);
    float GetTime() const { return m_fTime; }

    void SetRootJoint(CJoint* _pJoint)
    {
        m_pRootJoint = _pJoint;
        m_pKeyJointsAnimation = nullptr;
    }
    CJoint* GetRootJoint() const { return m_pRootJoint; }
    const CTypedResourceHandle<CAnimation>& GetAnimation() const { return m_Animation; }
    // Only the animation player gives a track another animation, rewinding it.
    void SetAnimation(const CTypedResourceHandle<CAnimation>& _Animation)
    {
        m_Animation = _Animation;
        ++m_uChangeCount;
        // Another animation may come to live where a released one was.
        m_pKeyJointsAnimation = nullptr;
    }

    void RegisterToEventAnimationMessage(MessageSubscriber* _pSubscriber) { m_EventMessage.AddSubscriber(_pSubscriber); }
    void UnregisterFromEventAnimationMessage(MessageSubscriber* _pSubscriber)
    {
        m_EventMessage.RemoveSubscriber(_pSubscriber);
    }
    void RegisterToEventEnded(TrackSubscriber* _pSubscriber) { m_EventEnded.AddSubscriber(_pSubscriber); }
    void UnregisterFromEventEnded(TrackSubscriber* _pSubscriber) { m_EventEnded.RemoveSubscriber(_pSubscriber); }
    void RegisterToEventLooped(TrackSubscriber* _pSubscriber) { m_EventLooped.AddSubscriber(_pSubscriber); }
    void UnregisterFromEventLooped(TrackSubscriber* _pSubscriber) { m_EventLooped.RemoveSubscriber(_pSubscriber); }

    // Applies every due key, then raises every due message. A key whose
    // joint is missing is told once and skipped.
    void UpdateKeys();

    // True while one of the track's events is being raised: a subscriber
    // that lets the track go then must not have it deleted under the raise.
    bool IsRaisingEvent() const { return m_uRaiseDepth > 0; }

private:
    template <class TEvent, class... Args>
    void Raise(TEvent& _Event, Args&&... _Args)
    {
        ++m_uRaiseDepth;
        _Event.Call(std::forward<Args>(_Args)...);
        --m_uRaiseDepth;
    }

    // The joint a key moves, found below the root joint on the first key
    // that names it, then reused while the animation, the root and what
    // hangs below it stay the same. Null when there is none.
    // _pbFirstMiss is set when the joint is missing and was not missed before
    // in this animation and shape.
    CJoint* FindKeyJoint(const CAnimation& _Animation, uint32_t _uKeyIndex, bool* _pbFirstMiss);
    // Finds the joint of every slot in one walk of the tree below the root:
    // a search per slot would cost slots x joints, and again at every pass
    // for the joints that are missing.
    void ResolveKeyJoints(const CAnimation& _Animation);

    // What every update reads comes first, so that a track costs as few
    // cache lines as possible; the events are only read when raised.
    CJoint* m_pRootJoint;
    CTypedResourceHandle<CAnimation> m_Animation;
    float m_fTime = 0.0f;
    float m_fSpeedRatio = 1.0f;
    uint32_t m_uKeyIndex = 0;
    uint32_t m_uMessageIndex = 0;
    bool m_bStopped = true;
    bool m_bLoop = true;
    // The joints found for the keys belong to this animation (null: none
    // resolved yet) and to this shape of the tree below the root joint;
    // giving the track another root or animation forgets them. A slot's
    // joint is null when the tree has none of its name.
    uint32_t m_uKeyJointsShape = 0;
    const CAnimation* m_pKeyJointsAnimation = nullptr;
    std::vector<CJoint*> m_KeyJoints;
    // The slots whose joint was found missing (and told) in this animation
    // and shape.
    std::vector<bool> m_KeyJointsMissed;
    uint32_t m_uRaiseDepth = 0;
    // Moves on whenever the time, the indexes or the animation are set from
    // outside the pass, so a pass under way knows its bounds are stale.
    uint32_t m_uChangeCount = 0;
    Base::CEvent<void(CAnimationTrack*)> m_EventEnded;
    Base::CEvent<void(CAnimationTrack*)> m_EventLooped;
    Base::CEvent<void(CAnimationTrack*, const CAnimationMessage&)> m_EventMessage;
};
} // namespace Engine
