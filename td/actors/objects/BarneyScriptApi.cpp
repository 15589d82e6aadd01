/*
 * Exposes CBarney to AngelScript, pairing each script declaration with a checked wrapper around
 * the C++ method.
 */
#include "td/actors/objects/BarneyScriptApi.h"

#include "td/actors/ActorScriptApi.h"
#include "td/actors/objects/Barney.h"

namespace TD
{
bool RegisterBarneyScriptType(AngelScript::asIScriptEngine* _pEngine)
{
    using namespace AngelScript;
    // The methods below attach to this type by name, so it has to exist first.
    if (!RegisterActorScriptType(_pEngine, "CBarney"))
        return false;
    const struct
    {
        const char* m_szDeclaration;
        asSFuncPtr m_Function;
    } aMethods[] = {
        {"void SetDefaultStateName(const CString&in)",
         asFunctionPtr(Scripting::CheckedMethod<CBarney, &CBarney::SetDefaultStateName>())},
        {"float GetGenerationDelay()", asFunctionPtr(Scripting::CheckedMethod<CBarney, &CBarney::GetGenerationDelay>())},
        {"uint GetMinGearLimit() const", asFunctionPtr(Scripting::CheckedMethod<CBarney, &CBarney::GetMinGearLimit>())},
        {"bool DoesGenerateCogs() const",
         asFunctionPtr(Scripting::CheckedMethod<CBarney, &CBarney::DoesGenerateCogs>())},
        {"void GenerateCog()", asFunctionPtr(Scripting::CheckedMethod<CBarney, &CBarney::GenerateCog>())},
    };
    bool bOk = true;
    // The call stands left of bOk, so one failure does not keep the later methods from being
    // registered; a single negative code still makes the result false.
    for (const auto& Method : aMethods)
        bOk = _pEngine->RegisterObjectMethod("CBarney", Method.m_szDeclaration, Method.m_Function,
                                             asCALL_CDECL_OBJFIRST) >= 0 &&
              bOk;
    return bOk;
}
} // namespace TD
