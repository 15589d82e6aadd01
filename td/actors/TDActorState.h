// The states of map actors. CTDActorState is the base of the states that
// only need their actor, entered with a CTDActorStateParams naming it;
// CTDActorVacuumedState is the glide of an actor caught by the vacuum skill
// towards the (moving) suction point, arriving as its "BeingVacuumed"
// animation ends, after which the actor is removed.
#pragma once

#include "base/State.h"
#include "td/actors/TimedWait.h"

namespace TD
{
class CTDActor;

class CTDActorStateParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CTDActorStateParams, Base::CStateParams)
public:
    CTDActorStateParams() = default;
    explicit CTDActorStateParams(CTDActor* _pActor) : m_pActor(_pActor) {}

    CTDActor* m_pActor = nullptr;
};

class CTDActorState : public Base::CState
{
    BASE_DECLARE_TYPE(CTDActorState, Base::CState)
public:
    // A block of another class is a fatal bad cast.
    bool Init(const Base::CStateParams* _pParams) override;
    virtual const CTDActorStateParams& GetParams() const { return m_Params; }
    CTDActor* GetActor() const { return m_pActor; }

protected:
    CTDActor* m_pActor = nullptr;
    CTDActorStateParams m_Params;
};

class CTDActorVacuumedState : public CTDActorState
{
    BASE_DECLARE_TYPE(CTDActorVacuumedState, CTDActorState)
public:
    // What every actor that can be vacuumed plays while it glides.
    static constexpr const char* AnimationName = "BeingVacuumed";
    // The longest glide (seconds): an animation file may say it lasts for
    // ages, and an actor gliding for good would stand where it was caught,
    // doing nothing, for the rest of the field.
    static constexpr float LongestTimedWait = TD::LongestTimedWait;

    void OnEnter(Base::CState* _pPreviousState) override;
    // Each frame covers dt / (time left) of the way that remains, so the
    // actor reaches a moving target when the animation ends; once both axes
    // are there the actor's states are popped and its parent destroys it.
    bool Update(float _fDeltaTime) override;
    float GetDuration() const { return m_fDuration; }

private:
    float m_fDuration = 0.0f;
};
} // namespace TD
