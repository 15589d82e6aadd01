// A map actor's state whose behaviour is a class of the level's script
// program: the state makes one object of that class and calls its "Init"
// (with the actor), "Enter", "Update" (with the frame time), "Exit" and
// "Release" as the state is made, entered, run, left and deleted.
#pragma once

#include "base/Array.h"
#include "base/State.h"
#include "base/String.h"
#include "engine/resources/data/ScriptParameter.h"

namespace Scripting
{
class CBaseScriptObject;
class CBaseScriptProgram;
} // namespace Scripting

namespace TD
{
class CTDActor;

class CTDActorScriptedStateParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CTDActorScriptedStateParams, Base::CStateParams)
public:
    explicit CTDActorScriptedStateParams(const Base::CString& _strClassName) : m_strClassName(_strClassName) {}

    Base::CString m_strClassName;
    Scripting::CBaseScriptProgram* m_pProgram = nullptr;
};

class CTDActorScriptedState : public Base::CState
{
    BASE_DECLARE_TYPE(CTDActorScriptedState, Base::CState)
public:
    CTDActorScriptedState();
    ~CTDActorScriptedState() override;

    bool Init(const Base::CStateParams* _pParams) override;
    bool Update(float _fDeltaTime) override;
    void Release() override;
    void OnEnter(Base::CState* _pPreviousState) override;
    void OnLeave(Base::CState* _pNextState) override;

    const Base::CString& GetClassName() const { return m_strClassName; }
    Scripting::CBaseScriptObject* GetScriptObject() const { return m_pObject; }

private:
    // Nothing without an object: a class the program lacks was reported
    // when the object could not be made.
    void Call(const char* _szMethod, const Base::CArray<Engine::CScriptParameter>& _Arguments);

    Base::CString m_strClassName;
    Scripting::CBaseScriptObject* m_pObject = nullptr;
    Scripting::CBaseScriptProgram* m_pProgram = nullptr;
    // Prepared once: Update only changes where its value lies.
    Base::CArray<Engine::CScriptParameter> m_UpdateArguments;
    float m_fDeltaTime = 0.0f;
};
} // namespace TD
