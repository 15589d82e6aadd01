/*
 * Keeps the list of forget functions that classes add when they first take a compiler, and
 * registers enumerations and global variables with its engine. ForgetCompiler runs that list when
 * a compiler shuts down, so no class keeps pointing at it. A null compiler or engine becomes
 * asERROR, reported like a refusal.
 */
#include "scripting/AngelScriptClass.h"

#include <vector>

namespace Scripting
{
namespace Detail
{
namespace
{
std::vector<ForgetFunction>& Statics()
{
    static std::vector<ForgetFunction> s_Forget;
    return s_Forget;
}
} // namespace

void RememberStatics(ForgetFunction _pForget)
{
    for (ForgetFunction pKnown : Statics())
    {
        // A class comes here again when it takes a new compiler after its old one was forgotten.
        if (pKnown == _pForget)
            return;
    }
    Statics().push_back(_pForget);
}

void ForgetCompiler(const CAngelScriptCompiler* _pCompiler)
{
    // A forget function must not call RememberStatics, whose push_back could invalidate this loop.
    for (ForgetFunction pForget : Statics())
        pForget(_pCompiler);
}
} // namespace Detail

// Only the pointer to the name is kept, for AddValue, so the text must outlive this object.
CAngelScriptEnum::CAngelScriptEnum(CAngelScriptCompiler* _pCompiler, const char* _szName)
    : m_szName(_szName), m_pCompiler(_pCompiler)
{
    AngelScript::asIScriptEngine* pEngine = m_pCompiler != nullptr ? m_pCompiler->GetASEngine() : nullptr;
    Detail::Check(pEngine != nullptr ? pEngine->RegisterEnum(m_szName) : AngelScript::asERROR);
}

CAngelScriptEnum& CAngelScriptEnum::AddValue(const char* _szName, int _iValue)
{
    AngelScript::asIScriptEngine* pEngine = m_pCompiler != nullptr ? m_pCompiler->GetASEngine() : nullptr;
    Detail::Check(pEngine != nullptr ? pEngine->RegisterEnumValue(m_szName, _szName, _iValue) : AngelScript::asERROR);
    return *this;
}

bool RegisterGlobalProperty(CAngelScriptCompiler* _pCompiler, const char* _szDeclaration, void* _pProperty)
{
    BASE_ASSERT(_pProperty);
    AngelScript::asIScriptEngine* pEngine = _pCompiler != nullptr ? _pCompiler->GetASEngine() : nullptr;
    return Detail::Check(pEngine != nullptr ? pEngine->RegisterGlobalProperty(_szDeclaration, _pProperty)
                                            : AngelScript::asERROR);
}

CAngelScriptCompiler* CheckScriptCompiler(Engine::CScriptCompiler* _pScriptCompiler)
{
    // The type check calls through the pointer, so null must skip it.
    if (_pScriptCompiler != nullptr)
        BASE_ASSERT_MSG(_pScriptCompiler->IsTypeOf(Scripting::CAngelScriptCompiler::GetStaticType()),
                        "Only angelscript is supported atm");
    return Base::DynamicCast<CAngelScriptCompiler>(_pScriptCompiler, true);
}
} // namespace Scripting
