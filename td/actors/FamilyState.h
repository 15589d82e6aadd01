// What the states of every family share (creeps, cows, objects, decoys and
// the zapper): the family's block naming the actor, checked and kept at Init
// (a block of another class is a fatal bad cast), and, for the states that
// last one animation, that animation's length.
#pragma once

#include "base/State.h"
#include "td/actors/TimedWait.h"

namespace TD
{
template <class TParams, class TActor, TActor* TParams::*ActorMember>
class CFamilyState : public Base::CState
{
public:
    bool Init(const Base::CStateParams* _pParams) override
    {
        Base::CState::Init(_pParams);
        const TParams& Params = GetParams<TParams>(_pParams);
        m_Params.*ActorMember = Params.*ActorMember;
        m_pActor = Params.*ActorMember;
        return true;
    }

protected:
    // Plays the animation and keeps its length for IsAnimationOver, no
    // longer than the longest timed wait.
    void PlayTimed(const char* _szName)
    {
        m_fLength = BoundedWait(m_pActor != nullptr ? m_pActor->SetAnimation(_szName) : 0.0f);
    }
    // In the update in which the time in state reaches the length.
    bool IsAnimationOver() const { return GetTimeInState() >= m_fLength; }

    TParams m_Params;
    TActor* m_pActor = nullptr;
    float m_fLength = 0.0f;
};
} // namespace TD

// A state of a family that only acts on entry and in its update.
#define TD_DECLARE_FAMILY_STATE(_Class, _Base)                                                     \
    class _Class : public _Base                                                                    \
    {                                                                                              \
        BASE_DECLARE_TYPE(_Class, _Base)                                                           \
    public:                                                                                        \
        void OnEnter(Base::CState* _pPreviousState) override;                                      \
        bool Update(float _fDeltaTime) override;                                                   \
    };
