#include "base/StateMachine.h"

namespace Base
{
CStateMachine::~CStateMachine()
{
    while (!m_StateStack.empty())
        PopState();
    DeleteDeadStates();
}

bool CStateMachine::Update(float _fDeltaTime)
{
    m_bUpdating = true;
    if (!m_DeadStates.empty())
        DeleteDeadStates();
    // An inactive machine keeps the flag set: states popped from it before its
    // next update wait in the dead list.
    if (!m_bActive)
        return false;
    if (!m_StateStack.empty())
        m_StateStack.back()->Update(_fDeltaTime);
    m_bUpdating = false;
    return true;
}

void CStateMachine::Activate()
{
    if (m_bActive)
        return;
    m_bActive = true;
    // A state pushed while the machine was off has not been entered yet.
    if (!m_StateStack.empty() && !m_StateStack.back()->IsActive())
    {
        Assert(m_StateStack.back()->GetTimeInState() == 0.0f,
               "m_StateStack.Top()->GetTimeInState() == 0.0f", "", 0);
        m_StateStack.back()->OnEnter(nullptr);
    }
    OnActivate();
}

void CStateMachine::Deactivate()
{
    if (!m_bActive)
        return;
    m_bActive = false;
    OnDeactivate();
}

void CStateMachine::PushState(CState* _pState)
{
    if (_pState == nullptr)
    {
        Assert(false, "_pState", "", 0);
        return;
    }
    _pState->SetStateMachine(this);
    EnterState(_pState, GetCurrentState());
}

void CStateMachine::EnterState(CState* _pState, CState* _pPreviousState)
{
    if (m_bActive)
        _pState->OnEnter(_pPreviousState);
    m_StateStack.push_back(_pState);
    OnStatePushed(_pState);
}

void CStateMachine::PopState()
{
    if (m_StateStack.empty())
        return;
    CState* pOldState = m_StateStack.back();
    m_StateStack.pop_back();
    CState* pNewTop = GetCurrentState();
    pOldState->OnLeave(pNewTop);
    if (pNewTop != nullptr)
        pNewTop->OnEnter(pOldState);
    if (m_bUpdating)
    {
        m_DeadStates.push_back(pOldState);
        return;
    }
    pOldState->Release();
    delete pOldState;
}

void CStateMachine::PopAllStates()
{
    while (!m_StateStack.empty())
        PopState();
}

void CStateMachine::DeleteDeadStates()
{
    // Most recent first.
    while (!m_DeadStates.empty())
    {
        CState* pState = m_DeadStates.back();
        m_DeadStates.pop_back();
        pState->Release();
        delete pState;
    }
}
} // namespace Base
