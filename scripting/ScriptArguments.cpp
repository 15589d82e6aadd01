/*
 * Checks values that scripts pass to the program and logs each refusal together with the script
 * position it came from. The file and number checks end in RefuseScriptArgument, which asks
 * GetScriptCaller for that position through AngelScript's active context. Loading runs the file
 * check first and then turns a failed load into the same kind of refusal.
 */
#include "scripting/ScriptArguments.h"

#include <cmath>
#include <string>

#include "base/Exception.h"
#include "base/Logger.h"
#include "engine/resources/ResourceManager.h"
#include "scripting/AngelScript.h"

using namespace AngelScript;

namespace Scripting
{
bool IsScriptCalling()
{
    const asIScriptContext* pContext = asGetActiveContext();
    // A context can be active with nothing on its call stack, and then there is no line or
    // function to name.
    return pContext != nullptr && pContext->GetCallstackSize() > 0;
}

Base::CString GetScriptCaller()
{
    asIScriptContext* pContext = asGetActiveContext();
    // Guards the calls below: past this point pContext is not null and level 0, the innermost
    // function, exists.
    if (!IsScriptCalling())
        return "no script running";
    const char* szSection = nullptr;
    const int iLine = pContext->GetLineNumber(0, nullptr, &szSection);
    Base::CString strCaller =
        (szSection != nullptr && szSection[0] != '\0' ? Base::CString(szSection)
                                                      : Base::CString("a script")) +
        ", line " + Base::CString(std::to_string(iLine));
    if (const asIScriptFunction* pFunction = pContext->GetFunction(0))
        strCaller += Base::CString(", in ") + pFunction->GetDeclaration(true);
    return strCaller;
}

void RefuseScriptArgument(const char* _szOperation, const Base::CString& _strWhat,
                          const Base::CString& _strWhy)
{
    Base::CLogger::GetInstance().Log(Base::CString(_szOperation) + " refused " + _strWhat + ": " +
                                         _strWhy + " (called from " + GetScriptCaller() + ")",
                                     Base::LogLevel::Error);
}

bool CheckScriptNumber(float _fValue, const char* _szOperation, const char* _szWhat)
{
    // Only NaN is refused; infinities and negative numbers pass.
    if (!std::isnan(_fValue))
        return true;
    RefuseScriptArgument(_szOperation, _szWhat, "it is not a number");
    return false;
}

bool CheckScriptFile(const Base::CFileName& _FileName, const char* _szOperation,
                     Base::CTypeID _Type, ScriptFileUse::Type _Use)
{
    if (!Engine::HasResourceManager())
    {
        RefuseScriptArgument(_szOperation, _FileName.GetFullFileName(), "no resource manager runs");
        return false;
    }
    const Base::CString strProblem = Engine::GetResourceManager().GetRequestProblem(
        _FileName, _Type, _Use == ScriptFileUse::Stream);
    if (strProblem.empty())
        return true;
    RefuseScriptArgument(_szOperation, _FileName.GetFullFileName(), strProblem);
    return false;
}

Engine::CResourceHandle LoadScriptFile(const Base::CFileName& _FileName, const char* _szOperation,
                                       Base::CTypeID _Type, ScriptFileUse::Type _Use)
{
    // The refusal is already logged here, so the caller only has to test the handle.
    if (!CheckScriptFile(_FileName, _szOperation, _Type, _Use))
        return Engine::CResourceHandle();
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    // Only Base::CException becomes a refusal; an exception of another type passes through to the
    // caller.
    try
    {
        return _Use == ScriptFileUse::Stream ? Manager.LoadStreamedResource(_FileName)
                                             : Manager.LoadResource(_FileName);
    }
    catch (const Base::CException& Failure)
    {
        // A load made at once (deferred loading off, or a stream opened)
        // that fails is the same bad argument, found a little later.
        RefuseScriptArgument(_szOperation, _FileName.GetFullFileName(), Failure.GetMessage());
        return Engine::CResourceHandle();
    }
}
} // namespace Scripting
