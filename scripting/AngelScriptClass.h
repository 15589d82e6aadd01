// How program classes, enumerations and globals are declared to scripts. A
// registration object per class remembers, per program class, the compiler
// the class was first registered with and its script name, so later
// registrations (handle casts, handler factories) can find them. Every
// refused registration logs the assertion "b" and registration goes on: the
// script API then lacks that piece and scripts using it fail to compile.
#pragma once

#include <new>
#include <type_traits>

#include "base/Assert.h"
#include "base/DoNothing.h"
#include "base/TypeInfo.h"
#include "engine/resources/data/ScriptCompiler.h"
#include "scripting/AngelScript.h"
#include "scripting/AngelScriptCompiler.h"
#include "scripting/ScriptHandle.h"

namespace Scripting
{
namespace Detail
{
// The statics of a class are forgotten with the compiler they name, so a
// deleted compiler is never reached through them.
using ForgetFunction = void (*)(const CAngelScriptCompiler* _pCompiler);
void RememberStatics(ForgetFunction _pForget);
void ForgetCompiler(const CAngelScriptCompiler* _pCompiler);

// Logs "b" when the engine refused; answers whether it accepted.
inline bool Check(int _iResult)
{
    const bool b = _iResult >= 0;
    BASE_ASSERT(b);
    return b;
}

} // namespace Detail

// The explicit cast of a script base B's handle to T's: the object when it is
// of T's class (or one derived from it), else null.
template <class T, class B>
T* RefCast(B* _pObject)
{
    return Base::DynamicCast<T>(_pObject);
}

template <class T>
class CAngelScriptClass
{
public:
    CAngelScriptClass(CAngelScriptCompiler* _pCompiler, const char* _szName) : m_szName(_szName)
    {
        if (StaticCompiler() == nullptr && _pCompiler != nullptr)
        {
            StaticCompiler() = _pCompiler;
            Detail::RememberStatics(&Forget);
        }
        if (StaticCompiler() != nullptr && _pCompiler != nullptr)
            BASE_ASSERT(ScriptCompiler()->GetASEngine() == _pCompiler->GetASEngine());
    }

    static CAngelScriptCompiler* ScriptCompiler() { return StaticCompiler(); }
    static const char* GetScriptName() { return StaticName(); }
    // Only the first name given sticks.
    static void SetScriptName(const char* _szName)
    {
        if (StaticName() == nullptr)
            StaticName() = _szName;
    }
    // The engine's type id of the script name, looked up once; -1 before.
    static int& CachedTypeId()
    {
        static int s_TypeId = -1;
        return s_TypeId;
    }

    const char* GetName() const { return m_szName; }

    // Constructible in scripts; the plain-data flag lets the engine copy it
    // bytewise. _uExtraFlags adds what the native calling convention needs to
    // know of the class (for example asOBJ_APP_CLASS_ALLFLOATS).
    CAngelScriptClass& RegisterValueType(bool _bPlainData, AngelScript::asDWORD _uExtraFlags = 0)
    {
        using namespace AngelScript;
        asIScriptEngine* pEngine = GetEngine();
        const asDWORD uFlags =
            asOBJ_VALUE | asGetTypeTraits<T>() | (_bPlainData ? static_cast<asDWORD>(asOBJ_POD) : 0u) | _uExtraFlags;
        const Base::CString strCopy = Base::CString("void f(const ") + m_szName + "&in)";
        int r = pEngine != nullptr ? pEngine->RegisterObjectType(m_szName, sizeof(T), uFlags) : asERROR;
        if (r >= 0)
            r = pEngine->RegisterObjectBehaviour(m_szName, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(&Construct),
                                                 asCALL_CDECL_OBJFIRST);
        if (r >= 0)
            r = pEngine->RegisterObjectBehaviour(m_szName, asBEHAVE_CONSTRUCT, strCopy.c_str(),
                                                 asFUNCTION(&CopyConstruct), asCALL_CDECL_OBJFIRST);
        if (r >= 0)
        {
            if constexpr (std::is_trivially_destructible_v<T>)
                r = pEngine->RegisterObjectBehaviour(m_szName, asBEHAVE_DESTRUCT, "void f()",
                                                     asFUNCTION(&Base::DoNothing), asCALL_CDECL_OBJFIRST);
            else
                r = pEngine->RegisterObjectBehaviour(m_szName, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(&Destruct),
                                                     asCALL_CDECL_OBJFIRST);
        }
        Detail::Check(r);
        return *this;
    }

    // A reference type owned by the program: scripts only borrow handles, so
    // counting references does nothing and scripts cannot create one. A
    // handled class (one that may die while scripts hold it) is held through
    // counted cells instead (ScriptHandle.h): every function that takes or
    // gives one is bound through CheckedFunction or CheckedMethod.
    CAngelScriptClass& RegisterRefType()
    {
        using namespace AngelScript;
        asIScriptEngine* pEngine = GetEngine();
        int r = pEngine != nullptr ? pEngine->RegisterObjectType(m_szName, sizeof(T), asOBJ_REF) : asERROR;
        if constexpr (ScriptHandled<T>)
        {
            if (r >= 0)
                RegisterHandleBehaviours(pEngine, m_szName);
            SetScriptName(m_szName);
            return *this;
        }
        // The engine hands the object first; DoNothing takes no parameter and
        // leaves it where it is.
        if (r >= 0)
            r = pEngine->RegisterObjectBehaviour(m_szName, asBEHAVE_ADDREF, "void f()",
                                                 asFUNCTION(&Base::DoNothing), asCALL_CDECL_OBJFIRST);
        if (r >= 0)
            r = pEngine->RegisterObjectBehaviour(m_szName, asBEHAVE_RELEASE, "void f()",
                                                 asFUNCTION(&Base::DoNothing), asCALL_CDECL_OBJFIRST);
        Detail::Check(r);
        SetScriptName(m_szName);
        return *this;
    }

    // The plain form: whether the engine accepted the method.
    template <class M>
    bool RegisterMethod(const char* _szDeclaration, M _Method)
    {
        using namespace AngelScript;
        asIScriptEngine* pEngine = GetEngine();
        const int r = pEngine != nullptr ? pEngine->RegisterObjectMethod(m_szName, _szDeclaration,
                                                                          asSMethodPtr<sizeof(M)>::Convert(_Method),
                                                                          asCALL_THISCALL)
                                         : asERROR;
        return Detail::Check(r);
    }

    // The chained form, reporting a refusal once more.
    template <class M>
    CAngelScriptClass& Method(const char* _szDeclaration, M _Method)
    {
        const bool b = RegisterMethod(_szDeclaration, _Method);
        BASE_ASSERT(b);
        return *this;
    }

    CAngelScriptClass& RegisterProperty(const char* _szDeclaration, int _iOffset)
    {
        AngelScript::asIScriptEngine* pEngine = GetEngine();
        const int r = pEngine != nullptr ? pEngine->RegisterObjectProperty(m_szName, _szDeclaration, _iOffset)
                                         : AngelScript::asERROR;
        const bool b = Detail::Check(r);
        BASE_ASSERT(b);
        return *this;
    }

    // What the implicit cast to a base hands back: the object itself.
    static void* ImplicitCastToBase(void* _pObject) { return _pObject; }

    // The handle converts implicitly to the base class's handle. Only for a
    // base that starts at the derived object's address: the pointer is not
    // adjusted.
    CAngelScriptClass& RegisterImplicitRefCast(const char* _szBaseName)
    {
        using namespace AngelScript;
        asIScriptEngine* pEngine = GetEngine();
        const Base::CString strCast = Base::CString(_szBaseName) + "@ opImplCast()";
        const Base::CString strConstCast = Base::CString("const ") + _szBaseName + "@ opImplCast() const";
        int r = pEngine != nullptr ? pEngine->RegisterObjectMethod(m_szName, strCast.c_str(),
                                                                   asFUNCTION(&ImplicitCastToBase),
                                                                   asCALL_CDECL_OBJFIRST)
                                   : asERROR;
        if (r >= 0)
            r = pEngine->RegisterObjectMethod(m_szName, strConstCast.c_str(), asFUNCTION(&ImplicitCastToBase),
                                              asCALL_CDECL_OBJFIRST);
        Detail::Check(r);
        return *this;
    }

    // On the script base B (of class TBase): the explicit cast of its handle
    // to this class's, checked by the program's type identity (RefCast).
    template <class TBase>
    CAngelScriptClass& RegisterRefCast(const char* _szBaseName)
    {
        using namespace AngelScript;
        asIScriptEngine* pEngine = GetEngine();
        const Base::CString strCast = Base::CString(m_szName) + "@ opCast()";
        const int r = pEngine != nullptr ? pEngine->RegisterObjectMethod(_szBaseName, strCast.c_str(),
                                                                         asFUNCTION((&RefCast<T, TBase>)),
                                                                         asCALL_CDECL_OBJFIRST)
                                         : asERROR;
        Detail::Check(r);
        return *this;
    }

    // Declared with the subscribers: a handler type for events of signature Sig.
    template <class Sig>
    CAngelScriptClass& Event(const char* _szFuncdef, const char* _szHandlerName);

    // Event handler types only (see AngelScriptSubscriber.h).
    CAngelScriptClass& RegisterGCRefType();

private:
    static CAngelScriptCompiler*& StaticCompiler()
    {
        static CAngelScriptCompiler* s_pCompiler = nullptr;
        return s_pCompiler;
    }
    static const char*& StaticName()
    {
        static const char* s_szName = nullptr;
        return s_szName;
    }
    static void Forget(const CAngelScriptCompiler* _pCompiler)
    {
        if (StaticCompiler() != _pCompiler)
            return;
        StaticCompiler() = nullptr;
        StaticName() = nullptr;
        CachedTypeId() = -1;
    }
    // Registration goes to the engine of the class's first compiler.
    static AngelScript::asIScriptEngine* GetEngine()
    {
        return StaticCompiler() != nullptr ? StaticCompiler()->GetASEngine() : nullptr;
    }

    static void Construct(void* _pMemory)
    {
        if (_pMemory != nullptr)
            new (_pMemory) T();
    }
    static void CopyConstruct(void* _pMemory, const T& _Other)
    {
        if (_pMemory != nullptr)
            new (_pMemory) T(_Other);
    }
    static void Destruct(T* _pObject) { _pObject->~T(); }
    const char* m_szName;
};

// Enumerations: one registration object per enumeration.
class CAngelScriptEnum
{
public:
    CAngelScriptEnum(CAngelScriptCompiler* _pCompiler, const char* _szName);
    CAngelScriptEnum& AddValue(const char* _szName, int _iValue);

private:
    const char* m_szName;
    CAngelScriptCompiler* m_pCompiler;
};

template <class F>
bool RegisterGlobalFunction(CAngelScriptCompiler* _pCompiler, const char* _szDeclaration, F _Function)
{
    AngelScript::asIScriptEngine* pEngine = _pCompiler != nullptr ? _pCompiler->GetASEngine() : nullptr;
    const int r = pEngine != nullptr ? pEngine->RegisterGlobalFunction(_szDeclaration, AngelScript::asFunctionPtr(_Function),
                                                                       AngelScript::asCALL_CDECL)
                                     : AngelScript::asERROR;
    return Detail::Check(r);
}

// Scripts read and write the program's variable at that address itself.
bool RegisterGlobalProperty(CAngelScriptCompiler* _pCompiler, const char* _szDeclaration, void* _pProperty);

// The check made before the script API is registered: only an AngelScript
// compiler gets past it; any other compiler is a fatal error.
CAngelScriptCompiler* CheckScriptCompiler(Engine::CScriptCompiler* _pScriptCompiler);
} // namespace Scripting
