#include "base/StateMachine.h"

#include "base/StateWatch.h"

#include <utility>

namespace Base
{
namespace
{
TransitionWatch s_pTransitionWatch = nullptr;

void WatchTransition(CStateMachine& _Machine, CState& _State, bool _bEntered)
{
    if (s_pTransitionWatch != nullptr)
        s_pTransitionWatch(_Machine, _State, _bEntered);
}
} // namespace

void SetTransitionWatch(TransitionWatch _pWatch)
{
    s_pTransitionWatch = _pWatch;
}

CStateMachine::~CStateMachine()
{
    // What the states ask for on their way out is dropped: nothing would run
    // it, and a state that always pushes another on leaving would never let
    // the machine end.
    m_bDestroying = true;
    m_bInTransition = true;
    while (!m_StateStack.empty())
        PopTop();
    // Left queued by a transition that threw: never entered.
    if (m_pQueuedTransitions != nullptr)
    {
        for (const SQueuedTransition& Queued : *m_pQueuedTransitions)
        {
            if (Queued.m_pState != nullptr)
            {
                Queued.m_pState->Release();
                delete Queued.m_pState;
            }
        }
        m_pQueuedTransitions->clear();
    }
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
    // Asked for by a state's leave while the machine ends: there is no
    // machine after it to switch on, and the state the pop brings back would
    // be entered twice.
    if (m_bDestroying)
        return;
    // Asked for by a state's enter or leave: a state the transition under
    // way enters would be entered twice.
    if (m_bInTransition)
    {
        Queue(ETransition::Activate, nullptr);
        return;
    }
    SwitchOn();
}

void CStateMachine::SwitchOn()
{
    if (m_bActive)
        return;
    m_bActive = true;
    // Switched off and on again by the enter below: the two cancel out, and
    // the switch-on under way tells its owner once.
    if (std::exchange(m_bOffAfterActivating, false))
        return;
    // A state pushed while the machine was off has not been entered yet.
    if (!m_StateStack.empty() && !m_StateStack.back()->IsActive())
    {
        Assert(m_StateStack.back()->GetTimeInState() == 0.0f,
               "m_StateStack.Top()->GetTimeInState() == 0.0f", "", 0);
        CTransitionScope Transition(*this);
        const bool bOuter = !std::exchange(m_bActivating, true);
        try
        {
            m_StateStack.back()->OnEnter(nullptr);
            WatchTransition(*this, *m_StateStack.back(), true);
            Transition.RunQueued();
        }
        catch (...)
        {
            if (bOuter)
                m_bActivating = m_bOffAfterActivating = false;
            throw;
        }
        if (bOuter)
            m_bActivating = false;
    }
    OnActivate();
    // Switched off by the state's enter: told after the switch-on, as it
    // would be had it been asked just after.
    if (std::exchange(m_bOffAfterActivating, false))
        OnDeactivate();
}

void CStateMachine::Deactivate()
{
    // The machine ends anyway.
    if (m_bDestroying)
        return;
    // Asked for by a state's leave: the state the transition under way
    // brings in would never be entered.
    if (m_bInTransition)
    {
        Queue(ETransition::Deactivate, nullptr);
        return;
    }
    SwitchOff();
}

void CStateMachine::SwitchOff()
{
    if (!m_bActive)
        return;
    m_bActive = false;
    if (m_bActivating)
    {
        m_bOffAfterActivating = true;
        return;
    }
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
    if (m_bDestroying)
    {
        _pState->Release();
        delete _pState;
        return;
    }
    if (m_bInTransition)
    {
        Queue(ETransition::Push, _pState);
        return;
    }
    CTransitionScope Transition(*this);
    EnterState(_pState, GetCurrentState());
    Transition.RunQueued();
}

void CStateMachine::EnterState(CState* _pState, CState* _pPreviousState)
{
    if (m_bActive)
    {
        try
        {
            _pState->OnEnter(_pPreviousState);
        }
        catch (...)
        {
            // It never reached the stack, and nobody else holds it: it goes
            // with the replaced states.
            m_DeadStates.push_back(_pState);
            throw;
        }
    }
    m_StateStack.push_back(_pState);
    OnStatePushed(_pState);
    if (m_bActive)
        WatchTransition(*this, *_pState, true);
}

void CStateMachine::PopState()
{
    if (m_bInTransition)
    {
        if (!m_bDestroying)
            Queue(ETransition::Pop, nullptr);
        return;
    }
    CTransitionScope Transition(*this);
    PopTop();
    Transition.RunQueued();
}

void CStateMachine::PopAllStates()
{
    if (m_bInTransition)
    {
        if (!m_bDestroying)
            Queue(ETransition::PopAll, nullptr);
        return;
    }
    // One transition: what the states ask for on their way out comes once
    // the stack is empty.
    CTransitionScope Transition(*this);
    while (!m_StateStack.empty())
        PopTop();
    Transition.RunQueued();
}

void CStateMachine::DeleteDeadStates()
{
    // A state's Release may ask for transitions too: they wait until the
    // dead states are gone.
    CTransitionScope Transition(*this);
    // Most recent first.
    while (!m_DeadStates.empty())
    {
        CState* pState = m_DeadStates.back();
        m_DeadStates.pop_back();
        pState->Release();
        delete pState;
    }
    Transition.RunQueued();
}

void CStateMachine::Queue(ETransition _Kind, CState* _pState)
{
    if (m_pQueuedTransitions == nullptr)
        m_pQueuedTransitions = std::make_unique<std::deque<SQueuedTransition>>();
    m_pQueuedTransitions->push_back(SQueuedTransition{_Kind, _pState});
}

void CStateMachine::QueueNewState(ETransition _Kind, std::unique_ptr<CState> _pState, const CStateParams& _Params)
{
    CState* pState = _pState.release();
    Queue(_Kind, pState);
    try
    {
        pState->Init(&_Params);
    }
    catch (...)
    {
        // A block the state refuses: as outside a transition, the state goes
        // without being released.
        std::deque<SQueuedTransition>& Queued = *m_pQueuedTransitions;
        for (auto oIter = Queued.begin(); oIter != Queued.end(); ++oIter)
        {
            if (oIter->m_pState == pState)
            {
                Queued.erase(oIter);
                break;
            }
        }
        delete pState;
        throw;
    }
}

void CStateMachine::RunQueuedTransitions()
{
    // Those the queued ones ask for join the end of the queue.
    while (m_pQueuedTransitions != nullptr && !m_pQueuedTransitions->empty())
    {
        const SQueuedTransition Queued = m_pQueuedTransitions->front();
        m_pQueuedTransitions->pop_front();
        switch (Queued.m_Kind)
        {
        case ETransition::Push:
            EnterState(Queued.m_pState, GetCurrentState());
            break;
        case ETransition::Change:
        {
            CState* pOldState = nullptr;
            try
            {
                pOldState = LeaveTopFor(Queued.m_pState);
            }
            catch (...)
            {
                // Off the queue and never entered: nobody else frees it.
                m_DeadStates.push_back(Queued.m_pState);
                throw;
            }
            EnterState(Queued.m_pState, pOldState);
            break;
        }
        case ETransition::Pop:
            PopTop();
            break;
        case ETransition::PopAll:
            while (!m_StateStack.empty())
                PopTop();
            break;
        case ETransition::Activate:
            SwitchOn();
            break;
        case ETransition::Deactivate:
            SwitchOff();
            break;
        }
    }
}

CState* CStateMachine::LeaveTopFor(CState* _pNewState)
{
    if (m_StateStack.empty())
        return nullptr;
    CState* pOldState = m_StateStack.back();
    m_StateStack.pop_back();
    // Queued before it is left, so a new state that refuses its block
    // cannot leak the old one.
    m_DeadStates.push_back(pOldState);
    pOldState->OnLeave(_pNewState);
    WatchTransition(*this, *pOldState, false);
    return pOldState;
}

void CStateMachine::PopTop()
{
    if (m_StateStack.empty())
        return;
    CState* pOldState = m_StateStack.back();
    m_StateStack.pop_back();
    CState* pNewTop = GetCurrentState();
    try
    {
        pOldState->OnLeave(pNewTop);
        if (!m_bDestroying)
            WatchTransition(*this, *pOldState, false);
        if (pNewTop != nullptr)
        {
            pNewTop->OnEnter(pOldState);
            if (!m_bDestroying)
                WatchTransition(*this, *pNewTop, true);
        }
    }
    catch (...)
    {
        m_DeadStates.push_back(pOldState);
        throw;
    }
    if (m_bUpdating)
    {
        m_DeadStates.push_back(pOldState);
        return;
    }
    pOldState->Release();
    delete pOldState;
}
} // namespace Base
