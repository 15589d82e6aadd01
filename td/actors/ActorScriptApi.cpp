/*
 * Registers a script reference type for actors under the name the caller gives. What a script
 * holds is a CScriptHandle cell; the wrappers resolve it to a CTDActor at each call, and a call on
 * an actor that is gone ends in a script exception.
 */
#include "td/actors/ActorScriptApi.h"

#include <string>

namespace TD
{
namespace
{
struct SMethod
{
    const char* m_szDeclaration;
    AngelScript::asSFuncPtr m_Function;
};
} // namespace

bool RegisterActorScriptType(AngelScript::asIScriptEngine* _pEngine, const char* _szType)
{
    using namespace AngelScript;
    // A null engine or a refused type name ends here, before any method is added.
    if (_pEngine == nullptr || _pEngine->RegisterObjectType(_szType, 0, asOBJ_REF) < 0)
        return false;
    Scripting::RegisterHandleBehaviours(_pEngine, _szType);
    // Each wrapper is a plain function with the cell as its first parameter, which is what
    // asCALL_CDECL_OBJFIRST below expects. The lambdas must stay without captures for that.
    const SMethod aMethods[] = {
        {"float SetAnimation(const CString&in)",
         asFunctionPtr(Scripting::CheckedMethod<CTDActor, &CTDActor::SetAnimation>())},
        {"float GetAnimationLength()const",
         asFunctionPtr(Scripting::CheckedMethod<CTDActor, &CTDActor::GetAnimationLength>())},
        {"void ChangeState(const CString&in)",
         asFunctionPtr(Scripting::CheckedFunction([](CTDActor* _pActor, const Base::CString& _strClass) {
             _pActor->ChangeState(_strClass);
         }))},
        {"void PushState(const CString&in)",
         asFunctionPtr(Scripting::CheckedFunction([](CTDActor* _pActor, const Base::CString& _strClass) {
             _pActor->PushState(_strClass);
         }))},
        {"void PopState()", asFunctionPtr(Scripting::CheckedFunction([](CTDActor* _pActor) { _pActor->PopState(); }))},
        {"void Activate()", asFunctionPtr(Scripting::CheckedFunction([](CTDActor* _pActor) { _pActor->Activate(); }))},
        {"void Deactivate()",
         asFunctionPtr(Scripting::CheckedFunction([](CTDActor* _pActor) { _pActor->Deactivate(); }))},
        {"bool IsActive() const",
         asFunctionPtr(Scripting::CheckedFunction([](CTDActor* _pActor) { return _pActor->IsActive(); }))},
    };
    bool bOk = true;
    // The registration stands left of the &&, so one failure does not skip the methods after it.
    for (const SMethod& Method : aMethods)
        bOk = _pEngine->RegisterObjectMethod(_szType, Method.m_szDeclaration, Method.m_Function,
                                             asCALL_CDECL_OBJFIRST) >= 0 &&
              bOk;
    // The declaration needs CFloat2. Without that type GetPosition is left out and the result can
    // still be true, so register CFloat2 first where scripts need positions.
    if (_pEngine->GetTypeInfoByName("CFloat2") != nullptr)
        bOk = _pEngine->RegisterObjectMethod(
                  _szType, "const CFloat2& GetPosition()const",
                  asFunctionPtr(Scripting::CheckedMethod<CTDActor, &CTDActor::GetPosition>()),
                  asCALL_CDECL_OBJFIRST) >= 0 &&
              bOk;
    return bOk;
}
} // namespace TD
