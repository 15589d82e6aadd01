/*
 * Keeps the parameter block an init action owns until release, destruction or replacement, and
 * ends a finished action by passing its release steps to the application's chain before popping
 * the state machine.
 */
#include "engine/app/InitAction.h"

#include "engine/app/Application.h"

#include "base/Logger.h"
#include "base/StateMachine.h"

namespace Engine
{
CInitAction::~CInitAction()
{
    ClearParams();
}

bool CInitAction::Init(const Base::CStateParams* _pParams)
{
    CState::Init(_pParams);
    const CInitActionParams* pParams = Base::DynamicCast<CInitActionParams>(_pParams, true);
    // Initialising again with the block already held must not delete it, or m_pParams would be
    // left dangling.
    if (pParams != m_pParams)
        delete m_pParams;
    m_pParams = pParams;
    return true;
}

void CInitAction::Release()
{
    ClearParams();
    CState::Release();
}

void CInitAction::ClearParams()
{
    delete m_pParams;
    m_pParams = nullptr;
}

void CInitAction::Log(const Base::CString& _strText, int32_t _iLevel) const
{
    Base::CLogger::GetInstance().Log(_strText, _iLevel, GetLogSystem());
}

void CInitAction::Finish()
{
    // Before the pop, which lets the block go.
    if (CApplication* pApplication = GetApplication())
        AddReleaseSteps(pApplication->GetReleaseChain());
    if (GetStateMachine() != nullptr)
        GetStateMachine()->PopState();
}
} // namespace Engine
