/*
 * Runs an actor's state as an object of a script class, passing each step of the state's life on
 * to the script method that matches it. Init must come first, since it makes the object that the
 * later calls go to; without a program or an object they do nothing. Release ends the object, and
 * the program has to live until then.
 */
#include "td/actors/ScriptedState.h"

#include "base/Assert.h"
#include "scripting/AngelScriptProgram.h"
#include "scripting/ScriptHandle.h"
#include "td/actors/TDActor.h"

namespace TD
{
CTDActorScriptedState::CTDActorScriptedState()
{
    Engine::CScriptParameter DeltaTime;
    DeltaTime.m_uFlags = Engine::ScriptParameterKind::Float | Engine::ScriptParameterKind::Fundamental;
    DeltaTime.m_uSize = sizeof(float);
    // The argument holds the address of the member, not a value, so Update only has to write
    // m_fDeltaTime before it calls the script.
    DeltaTime.m_pValue = &m_fDeltaTime;
    m_UpdateArguments.Add(DeltaTime);
}

CTDActorScriptedState::~CTDActorScriptedState() = default;

bool CTDActorScriptedState::Init(const Base::CStateParams* _pParams)
{
    Base::CState::Init(_pParams);
    const CTDActorScriptedStateParams& Params = Base::CState::GetParams<CTDActorScriptedStateParams>(_pParams);
    m_strClassName = Params.m_strClassName;
    m_pProgram = Params.m_pProgram;
    if (m_pProgram == nullptr)
        return true;
    BASE_ASSERT(m_pProgram->IsCompiled());
    m_pObject = m_pProgram->CreateObject(m_strClassName);
    // Scripts hold the actor through its handle cell, never its address.
    CTDActor* pActor = Base::DynamicCast<CTDActor>(GetStateMachine());
    Scripting::CScriptHandle* pHandle = Scripting::CScriptHandle::For<Base::CActor>(pActor);
    Engine::CScriptParameter Actor;
    Actor.m_uFlags = Engine::ScriptParameterKind::Pointer | Engine::ScriptParameterKind::Int32;
    Actor.m_uSize = 4;
    Actor.m_pPointer = pHandle;
    Base::CArray<Engine::CScriptParameter> Arguments;
    Arguments.Add(Actor);
    Call("Init", Arguments);
    // Gives up the reference this method took for the call; a script that wants to keep the actor
    // has to hold a reference of its own.
    if (pHandle != nullptr)
        pHandle->Release();
    return true;
}

bool CTDActorScriptedState::Update(float _fDeltaTime)
{
    Base::CState::Update(_fDeltaTime);
    m_fDeltaTime = _fDeltaTime;
    Call("Update", m_UpdateArguments);
    return true;
}

void CTDActorScriptedState::Release()
{
    // The script's own Release runs while its object still exists. The pointer is cleared
    // afterwards, so a later Call does nothing and a second Release cannot destroy the object
    // twice.
    Call("Release", Base::CArray<Engine::CScriptParameter>());
    if (m_pObject != nullptr && m_pProgram != nullptr)
        m_pProgram->DestroyObject(m_pObject);
    m_pObject = nullptr;
    Base::CState::Release();
}

void CTDActorScriptedState::OnEnter(Base::CState* _pPreviousState)
{
    Base::CState::OnEnter(_pPreviousState);
    Call("Enter", Base::CArray<Engine::CScriptParameter>());
}

void CTDActorScriptedState::OnLeave(Base::CState* _pNextState)
{
    Call("Exit", Base::CArray<Engine::CScriptParameter>());
    Base::CState::OnLeave(_pNextState);
}

void CTDActorScriptedState::Call(const char* _szMethod, const Base::CArray<Engine::CScriptParameter>& _Arguments)
{
    if (m_pObject == nullptr || m_pProgram == nullptr)
        return;
    // The entry method is set anew before every run, because the same program also serves other
    // states and methods.
    m_pProgram->SetEntryMethod(m_pObject, _szMethod);
    m_pProgram->Execute(_Arguments);
}
} // namespace TD
