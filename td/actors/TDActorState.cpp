/*
 * Binds a state to its actor in Init, then runs the vacuum glide: OnEnter fixes its duration from
 * the animation, and Update spends what is left of it, ending in Despawn.
 */
#include "td/actors/TDActorState.h"

#include "td/actors/TDActor.h"
#include "td/field/Map.h"

namespace TD
{
bool CTDActorState::Init(const Base::CStateParams* _pParams)
{
    Base::CState::Init(_pParams);
    const CTDActorStateParams& Params = Base::CState::GetParams<CTDActorStateParams>(_pParams);
    m_pActor = Params.m_pActor;
    m_Params.m_pActor = Params.m_pActor;
    return true;
}

void CTDActorVacuumedState::OnEnter(Base::CState* _pPreviousState)
{
    CTDActorState::OnEnter(_pPreviousState);
    m_fDuration = m_pActor != nullptr ? m_pActor->SetAnimation(AnimationName) : 0.0f;
    // Written as a negated test so that NaN, which fails every comparison, is cut too: 45 and NaN
    // both become 30.
    if (!(m_fDuration <= LongestTimedWait))
        m_fDuration = LongestTimedWait;
}

bool CTDActorVacuumedState::Update(float _fDeltaTime)
{
    CTDActorState::Update(_fDeltaTime);
    if (m_pActor == nullptr)
        return false;
    const float fRemaining = m_fDuration - GetTimeInState();
    const CFloat2& Position = m_pActor->GetPosition();
    const CFloat2& Target = m_pActor->GetVacuumTarget();
    bool bMoving = false;
    auto Step = [&](float _fFrom, float _fTo) {
        if (fRemaining > 0.0f && _fFrom != _fTo)
        {
            bMoving = true;
            // From 0 to 100 with 0.5 s left and a 0.1 s frame, the step is 100 / 0.5 * 0.1 = 20.
            return _fFrom + (_fTo - _fFrom) / fRemaining * _fDeltaTime;
        }
        return _fTo;
    };
    const float fX = Step(Position.x, Target.x);
    const float fY = Step(Position.y, Target.y);
    // Once time is up neither axis sets bMoving, so the actor leaves from where it stands, without
    // a last move.
    if (bMoving)
    {
        m_pActor->SetPosition(CFloat2(fX, fY));
        return true;
    }
    // The actor goes with this state: nothing of it may be touched after.
    m_pActor->Despawn();
    return false;
}
} // namespace TD
