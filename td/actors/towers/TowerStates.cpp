/*
 * Drives a tower through idling, firing, overclocking, cooling down, freezing, disassembly and
 * destruction. A concrete state's Update runs the common CTowerState::Update first and gives up
 * the frame when that returns false, as the tower may already be in another state. Target, shoot
 * timer, overclock time and cool-down are kept by the tower, so they outlast the state that
 * changed them. An overclock that runs its course goes on through EndOverclocked, BeginDown, Down
 * and EndDown back to Idle.
 */
#include "td/actors/towers/TowerStates.h"

#include "td/actors/TimedWait.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/towers/Tower.h"

namespace TD
{
bool CTowerState::Init(const Base::CStateParams* _pParams)
{
    Base::CState::Init(_pParams);
    const CTowerStateParams& Params = Base::CState::GetParams<CTowerStateParams>(_pParams);
    m_pTower = Params.m_pTower;
    m_Params.m_pTower = Params.m_pTower;
    return true;
}

void CTowerState::OnEnter(Base::CState* _pPreviousState)
{
    Base::CState::OnEnter(_pPreviousState);
    m_fDuration = BoundedWait(m_pTower != nullptr ? m_pTower->SetAnimation(GetAnimationName()) : 0.0f);
}

// Nothing here sets the time in state back: a state 3 s old whose new animation lasts 2 s counts
// as over at the next check.
void CTowerState::ReplayAnimation()
{
    if (m_pTower != nullptr)
        m_fDuration = BoundedWait(m_pTower->SetAnimation(GetAnimationName()));
}

// Disassembly is tested before ice, and both before the shoot timer, so the timer stands still
// during a disassembly and, in a state that can be interrupted, under complete ice.
bool CTowerState::Update(float _fDeltaTime)
{
    Base::CState::Update(_fDeltaTime);
    if (m_pTower == nullptr)
        return false;
    // Whatever the state, a target that died or set off since is let go at
    // once: a tower taken apart or frozen keeps no creep that is no more.
    DropLeavingTarget();
    if (m_pTower->IsBeingDisassembled())
    {
        if (!CanBeDisassembled())
            return true;
        // Pushed, not changed to: the interrupted state waits underneath until
        // CTowerDisassembleState pops itself.
        m_pTower->PushState<CTowerDisassembleState>(m_Params);
        return false;
    }
    // Destruction is never left for the ice (nor is a disassembly, which
    // pops itself first).
    if (m_pTower->IsFrozen() && CanBeInterrupted())
    {
        m_pTower->ChangeState<CTowerFrozenState>(m_Params);
        return false;
    }
    // A frame of 0.02 s adds 0.04 while overclocked, so the wait between shots passes in half the
    // time.
    m_pTower->AddShootTime(m_pTower->IsOverclocked() ? 2.0f * _fDeltaTime : _fDeltaTime);
    return true;
}

void CTowerState::DropLeavingTarget()
{
    if (const CCreep* pTarget = m_pTower->GetTarget(); pTarget != nullptr && pTarget->IsLeaving())
        m_pTower->SetTarget(nullptr);
}

void CTowerState::AcquireTarget()
{
    // A target kept from an earlier search may have died or set off since
    // (within this update): shots and beams go to what can still be stopped.
    DropLeavingTarget();
    if (!m_pTower->IsReadyToShoot())
        return;
    if (CCreep* pCreep = m_pTower->FindTarget(m_pTower->GetRange()))
        m_pTower->SetTarget(pCreep);
}

// The shot goes off inside ClearTarget, hence the check before the tower is used again. The second
// AcquireTarget searches only if the tower is still ready; a target found then makes
// IsReadyWithTarget true and keeps the tower firing.
bool CTowerState::FiringStep()
{
    if (!m_pTower->IsReadyToShoot())
        return true;
    AcquireTarget();
    if (m_pTower->HasTarget())
    {
        // A kill's handlers (the death, an overclock it sets off) may take
        // the tower off the field.
        m_pTower->ClearTarget();
        if (!m_pTower->IsActive() || m_pTower->IsPendingDestruction())
            return false;
    }
    AcquireTarget();
    return true;
}

bool CTowerState::IsReadyWithTarget() const
{
    return m_pTower->IsReadyToShoot() && m_pTower->HasTarget();
}

// Callers return straight after this, since the state they run in has just been replaced.
template <class TState>
void CTowerState::GoTo()
{
    m_pTower->ChangeState<TState>(m_Params);
}

bool CTowerSetupState::Update(float _fDeltaTime)
{
    if (!CTowerState::Update(_fDeltaTime))
        return false;
    if (IsAnimationOver())
        GoTo<CTowerIdleState>();
    return true;
}

bool CTowerIdleState::Update(float _fDeltaTime)
{
    if (!CTowerState::Update(_fDeltaTime))
        return false;
    if (m_pTower->IsOverclocked())
        GoTo<CTowerBeginOverclockedState>();
    else if (m_pTower->IsReadyToShoot())
    {
        AcquireTarget();
        if (m_pTower->HasTarget())
            GoTo<CTowerFireState>();
    }
    return true;
}

void CTowerFireState::OnEnter(Base::CState* _pPreviousState)
{
    CTowerState::OnEnter(_pPreviousState);
    if (m_pTower != nullptr)
        m_pTower->PlaySound("Shoot");
}

void CTowerFireState::OnLeave(Base::CState* _pNextState)
{
    if (m_pTower != nullptr)
        m_pTower->StopSound("Shoot");
    CTowerState::OnLeave(_pNextState);
}

// The firing step runs in each update, not once per animation, so a short delay gives several
// shots while one animation plays. The state is left only once the animation is over.
bool CTowerFireState::Update(float _fDeltaTime)
{
    if (!CTowerState::Update(_fDeltaTime))
        return false;
    if (!FiringStep())
        return false;
    if (!IsAnimationOver())
        return true;
    if (m_pTower->IsOverclocked())
        GoTo<CTowerBeginOverclockedState>();
    else if (!IsReadyWithTarget())
        GoTo<CTowerIdleState>();
    return true;
}

// Overclock time is not advanced here, so this animation takes nothing off the overclock's
// duration.
bool CTowerBeginOverclockedState::Update(float _fDeltaTime)
{
    if (!CTowerState::Update(_fDeltaTime))
        return false;
    if (!IsAnimationOver())
        return true;
    AcquireTarget();
    if (IsReadyWithTarget())
        GoTo<CTowerFireOverclockedState>();
    else
        GoTo<CTowerIdleOverclockedState>();
    return true;
}

bool CTowerIdleOverclockedState::Update(float _fDeltaTime)
{
    if (!CTowerState::Update(_fDeltaTime))
        return false;
    m_pTower->AddOverclockTime(_fDeltaTime);
    if (m_pTower->GetOverclockDuration() <= m_pTower->GetOverclockTime())
    {
        m_pTower->EndOverclock();
        GoTo<CTowerEndOverclockedState>();
    }
    else if (m_pTower->IsReadyToShoot())
    {
        AcquireTarget();
        if (m_pTower->HasTarget())
            GoTo<CTowerFireOverclockedState>();
    }
    return true;
}

// The end of the overclock is tested only after the animation: with a duration of 8 s, 7.9 s spent
// and 0.5 s left to play, it ends about 0.4 s late.
bool CTowerFireOverclockedState::Update(float _fDeltaTime)
{
    if (!CTowerState::Update(_fDeltaTime))
        return false;
    if (!FiringStep())
        return false;
    m_pTower->AddOverclockTime(_fDeltaTime);
    if (!IsAnimationOver())
        return true;
    if (m_pTower->GetOverclockDuration() <= m_pTower->GetOverclockTime())
    {
        m_pTower->EndOverclock();
        GoTo<CTowerEndOverclockedState>();
    }
    else if (!IsReadyWithTarget())
        GoTo<CTowerIdleOverclockedState>();
    return true;
}

bool CTowerEndOverclockedState::Update(float _fDeltaTime)
{
    if (!CTowerState::Update(_fDeltaTime))
        return false;
    if (IsAnimationOver())
        GoTo<CTowerBeginDownState>();
    return true;
}

bool CTowerBeginDownState::Update(float _fDeltaTime)
{
    if (!CTowerState::Update(_fDeltaTime))
        return false;
    if (IsAnimationOver())
        GoTo<CTowerDownState>();
    return true;
}

// Two ways out: the tower has stopped cooling down, or this state alone has lasted the whole
// cool-down time. The time spent in BeginDown does not count towards it.
bool CTowerDownState::Update(float _fDeltaTime)
{
    if (!CTowerState::Update(_fDeltaTime))
        return false;
    if (!m_pTower->IsCoolingDown() || GetTimeInState() >= m_pTower->GetCoolDownTime())
        GoTo<CTowerEndDownState>();
    return true;
}

// Done on leaving rather than at the end of the animation, so that a change to the frozen state
// halfway through ends the cool-down too.
void CTowerEndDownState::OnLeave(Base::CState* _pNextState)
{
    if (m_pTower != nullptr)
        m_pTower->StopCoolDown();
    CTowerState::OnLeave(_pNextState);
}

bool CTowerEndDownState::Update(float _fDeltaTime)
{
    if (!CTowerState::Update(_fDeltaTime))
        return false;
    if (IsAnimationOver())
        GoTo<CTowerIdleState>();
    return true;
}

void CTowerFrozenState::OnEnter(Base::CState* _pPreviousState)
{
    CTowerState::OnEnter(_pPreviousState);
    // Has to follow the common entry, which has just set an animation.
    if (m_pTower != nullptr)
        m_pTower->StopAnimation();
}

bool CTowerFrozenState::Update(float _fDeltaTime)
{
    // While the ice is complete the common update enters a fresh frozen
    // state and stops here.
    if (!CTowerState::Update(_fDeltaTime))
        return false;
    if (m_pTower->IsOverclocked())
        GoTo<CTowerIdleOverclockedState>();
    else if (m_pTower->IsCoolingDown())
        GoTo<CTowerIdleState>();
    else
        GoTo<CTowerDownState>();
    return true;
}

bool CTowerDestructionState::Update(float _fDeltaTime)
{
    if (!CTowerState::Update(_fDeltaTime))
        return false;
    if (IsAnimationOver())
    {
        // The tower and this state go with it: nothing may be touched after.
        m_pTower->RemoveFromLevel();
        return false;
    }
    return true;
}

// The tower's flag ends this state, not the animation's length. After the pop the state is off the
// stack, so it returns false and does no more.
bool CTowerDisassembleState::Update(float _fDeltaTime)
{
    if (!CTowerState::Update(_fDeltaTime))
        return false;
    if (!m_pTower->IsBeingDisassembled())
    {
        m_pTower->PopState();
        return false;
    }
    return true;
}
} // namespace TD
