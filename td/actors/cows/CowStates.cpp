/*
 * Drives a cow through its states: each OnEnter starts an animation, and each Update decides when
 * to hand over to the next state. A grabbed cow goes from Grabbed to Carried and, once released to
 * its carrier, to Abducted; a dropped one goes to ComeBack. ComeBack and Run share WalkBack, which
 * can divert into a lift (TakeOff, Fly, Land, then ComeBack again) or push a teleport on top of
 * the walk. The flying and teleporting flags live on the cow, so the states that set them must
 * also see them cleared.
 */
#include "td/actors/cows/CowStates.h"

#include <cmath>

#include "base/Assert.h"
#include "base/maths/RandomGenerator.h"
#include "td/actors/cows/Cow.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
// Tells WalkBack which state is calling, and so which speed change makes it switch.
enum class EWalk
{
    ComeBack,
    Run
};

// The return walk of ComeBack and Run, first rule that applies.
void WalkBack(CCow* _pCow, const CCowStateParams& _Params, EWalk _Walk, float _fDeltaTime)
{
    // Tested before flight and teleport, so a cow at the pasture end neither takes off nor enters
    // a portal.
    if (_pCow->IsInDeadEnd())
    {
        // This call may also claim a free pasture. False means the cow stands on its centre or
        // found none free; it idles in both cases, and Idle keeps asking.
        if (!_pCow->IsAwayFromPasture())
        {
            _pCow->ChangeState<CCowIdleState>(_Params);
            return;
        }
        // From the dead end, straight to the pasture's centre.
        const CFloat2 Target = _pCow->GetPasture()->m_Position;
        const CFloat2 Delta = Target - _pCow->GetPosition();
        const float fDistance = std::sqrt(Delta.x * Delta.x + Delta.y * Delta.y);
        const float fStep = _pCow->GetValue() * _fDeltaTime;
        // Stops at the centre instead of overshooting. At speed 50 and 0.1 s the step is 5: from
        // 20 away the cow covers a quarter of Delta, from 3 away it lands on Target.
        if (fStep > fDistance)
            _pCow->SetPosition(Target);
        else
            _pCow->SetPosition(_pCow->GetPosition() + Delta * (fStep / fDistance));
        // Uses the Delta from before the move, which still has a direction when the cow has just
        // reached Target.
        _pCow->FaceDirection(Delta);
        return;
    }
    if (_pCow->IsFlying())
    {
        _pCow->ChangeState<CCowTakeOffState>(_Params);
        return;
    }
    // Pushed, not changed to: the walk stays beneath and resumes when TeleportOut pops itself.
    if (_pCow->CanTeleport())
    {
        _pCow->PushState<CCowTeleportInState>(_Params);
        return;
    }
    // Running needs a speed strictly above the base. With a base of 40, a cow at 60 runs, and one
    // back at 40 walks. The two tests below are opposites, so ComeBack and Run cannot bounce at a
    // steady speed.
    const bool bFaster = _pCow->GetValue() > _pCow->GetBaseValue();
    if (_Walk == EWalk::ComeBack && bFaster)
    {
        _pCow->ChangeState<CCowStartRunState>(_Params);
        return;
    }
    if (_Walk == EWalk::Run && !bFaster)
    {
        _pCow->ChangeState<CCowComeBackState>(_Params);
        return;
    }
    // A free cow moves toward distance 0, and the clamp there lets IsInDeadEnd compare with
    // exactly 0.
    _pCow->MoveAlongPath(_pCow->GetValue() * _fDeltaTime);
}
} // namespace

void CCowIdleState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    const float fLength = m_pActor->SetAnimation(CowAnimation::Idle);
    // Only a cow with no earlier state gets a random start; one returning to Idle plays from the
    // beginning.
    if (_pPreviousState == nullptr)
    {
        BASE_ASSERT_MSG(0.0f <= fLength, "_lowBound <= _highBound");
        m_pActor->SetAnimationTime(
            Maths::CRandomGenerator::GetInstance().GetValue(Maths::CRange<float>(0.0f, fLength)));
    }
}

bool CCowIdleState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    // The order matters: only a cow without a pasture asks, and asking is what claims one. A cow
    // that already holds one stays idle.
    if (m_pActor->GetPasture() == nullptr && m_pActor->IsAwayFromPasture())
        m_pActor->ChangeState<CCowComeBackState>(m_Params);
    return true;
}

void CCowGrabbedState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    PlayTimed(CowAnimation::Grabbed);
}

bool CCowGrabbedState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pActor->ChangeState<CCowCarriedState>(m_Params);
    return true;
}

void CCowCarriedState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    m_pActor->SetAnimation(CowAnimation::Carried);
}

bool CCowCarriedState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    // Polled, so a release that came during Grabbed is picked up once Carried runs.
    if (m_pActor->IsReleased())
        m_pActor->ChangeState<CCowAbductedState>(m_Params);
    return true;
}

void CCowAbductedState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    PlayTimed(CowAnimation::Abduction);
}

bool CCowAbductedState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pActor->Abduct();
    return true;
}

void CCowDroppedState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    PlayTimed(CowAnimation::Dropped);
}

bool CCowDroppedState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pActor->ChangeState<CCowComeBackState>(m_Params);
    return true;
}

void CCowComeBackState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    m_pActor->SetAnimation(CowAnimation::ComeBack);
}

bool CCowComeBackState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    WalkBack(m_pActor, m_Params, EWalk::ComeBack, _fDeltaTime);
    return true;
}

void CCowStartRunState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    PlayTimed(CowAnimation::StartRun);
}

bool CCowStartRunState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    // Speed is not checked here; if it has dropped meanwhile, Run's first update returns to
    // ComeBack.
    if (IsAnimationOver())
        m_pActor->ChangeState<CCowRunState>(m_Params);
    return true;
}

void CCowRunState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    m_pActor->SetAnimation(CowAnimation::Run);
}

bool CCowRunState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    WalkBack(m_pActor, m_Params, EWalk::Run, _fDeltaTime);
    return true;
}

void CCowTakeOffState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    PlayTimed(CowAnimation::TakeOff);
    // Must be set before Fly, which lands at once when the flag is off.
    m_pActor->SetFlying(true);
}

bool CCowTakeOffState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    if (IsAnimationOver())
    {
        // Holds because WalkBack handles the dead end before it starts a lift, and the cow does
        // not move during take-off.
        Base::Assert(!m_pActor->IsInDeadEnd(), "!m_pCow->IsInDeadEnd()", "", 0);
        m_pActor->ChangeState<CCowFlyState>(m_Params);
    }
    return true;
}

void CCowFlyState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    m_pActor->SetAnimation(CowAnimation::Fly);
}

bool CCowFlyState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    // The lift ends at the first of three: flag cleared, path end reached, or time up. At 100
    // pixels per second for 2 s, it covers about 200 pixels.
    if (m_pActor->IsFlying() && !m_pActor->IsInDeadEnd() && GetTimeInState() < m_pActor->GetFlightDuration())
        m_pActor->MoveAlongPath(m_pActor->GetFlightSpeed() * _fDeltaTime);
    else
        m_pActor->ChangeState<CCowLandState>(m_Params);
    return true;
}

void CCowLandState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    PlayTimed(CowAnimation::Land);
}

bool CCowLandState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pActor->ChangeState<CCowComeBackState>(m_Params);
    return true;
}

void CCowLandState::OnLeave(Base::CState* _pNextState)
{
    // Cleared on any way out of Land; otherwise ComeBack would see a flying cow and take off
    // again.
    m_pActor->SetFlying(false);
    CCowState::OnLeave(_pNextState);
}

void CCowTeleportInState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    PlayTimed(m_pActor->IsCarried() ? CowAnimation::CarriedTeleportIn : CowAnimation::TeleportIn);
    m_pActor->SetTeleporting(true);
}

bool CCowTeleportInState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pActor->ChangeState<CCowTeleportOutState>(m_Params);
    return true;
}

void CCowTeleportInState::OnLeave(Base::CState* _pNextState)
{
    // On the normal way to TeleportOut the flag stays set, so the cow remains frozen until
    // OnTeleportedOut ends the teleport.
    if (_pNextState == nullptr || !_pNextState->IsTypeOf(CCowTeleportOutState::GetStaticType()))
        m_pActor->SetTeleporting(false);
    CCowState::OnLeave(_pNextState);
}

void CCowTeleportOutState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    // A repeated OnEnter must not search again: the exit is found from where the cow stands, so a
    // second jump could undo the first.
    if (m_bEntered)
        return;
    m_bEntered = true;
    PlayTimed(m_pActor->IsCarried() ? CowAnimation::CarriedTeleportOut : CowAnimation::TeleportOut);
    float fDistance = 0.0f;
    if (m_pActor->FindPortalExit(&fDistance))
        m_pActor->SetPathPosition(fDistance);
}

bool CCowTeleportOutState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pActor->PopState();
    return true;
}

void CCowTeleportOutState::OnLeave(Base::CState* _pNextState)
{
    CCowState::OnLeave(_pNextState);
    // Done on leaving, not when the animation ends, so an interrupted exit also ends the teleport
    // and starts the lock.
    m_pActor->OnTeleportedOut();
}
} // namespace TD
