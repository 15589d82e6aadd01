/*
 * Keeps a state's activity flag and clock: entering expects a machine to be set and restarts the
 * time that updates add up, and releasing forgets the machine.
 */
#include "base/State.h"

#include "base/Assert.h"

namespace Base
{
bool CState::Init(const CStateParams* /*_pParams*/)
{
    return true;
}

bool CState::Update(float _fDeltaTime)
{
    m_fTimeInState += _fDeltaTime;
    return true;
}

void CState::Release()
{
    m_pStateMachine = nullptr;
}

void CState::OnEnter(CState* /*_pPreviousState*/)
{
    Assert(m_pStateMachine != nullptr, "m_pStateMachine", "", 0);
    m_bActive = true;
    m_fTimeInState = 0.0f;
}

void CState::OnLeave(CState* /*_pNextState*/)
{
    m_bActive = false;
}
} // namespace Base
