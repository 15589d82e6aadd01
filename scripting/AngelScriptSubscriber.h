// The subscriber through which a script receives a program event: a script
// creates it as a handler object (for example "CButtonEventHandler"), binds
// a script object and function with SetCallback and subscribes it; each
// raise runs the function with the event's arguments. The handler is counted
// by AngelScript and known to its garbage collector. A subscription made
// through CScriptSubscriptions holds a reference, so a handler the script
// dropped stays alive until it is unsubscribed.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "base/Array.h"
#include "base/Assert.h"
#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "engine/resources/data/ScriptParameter.h"
#include "scripting/AngelScript.h"
#include "scripting/AngelScriptClass.h"
#include "scripting/ExecuteContext.h"

namespace Scripting
{
namespace Detail
{
// One argument of an event as a script parameter. Scalars are copied into
// _uSlot so the setter never reads past a narrower value.
template <class A>
Engine::CScriptParameter MakeParameter(const std::remove_reference_t<A>& _Value, uint64_t& _uSlot)
{
    using namespace Engine::ScriptParameterKind;
    using Plain = std::remove_cv_t<std::remove_reference_t<A>>;
    Engine::CScriptParameter Parameter;
    if constexpr (std::is_pointer_v<Plain>)
    {
        Parameter.m_uFlags = Pointer | Int32;
        Parameter.m_uSize = 4;
        Parameter.m_pPointer = const_cast<void*>(static_cast<const void*>(_Value));
    }
    else if constexpr (std::is_class_v<Plain>)
    {
        Parameter.m_uFlags = ByAddress | Reference | Int32;
        Parameter.m_uSize = sizeof(Plain);
        Parameter.m_pValue = &_Value;
    }
    else
    {
        if constexpr (std::is_same_v<Plain, bool>)
            Parameter.m_uFlags = Boolean | Fundamental;
        else if constexpr (std::is_same_v<Plain, float>)
            Parameter.m_uFlags = Float | Fundamental;
        else if constexpr (std::is_enum_v<Plain>)
            Parameter.m_uFlags = Int32;
        else if constexpr (sizeof(Plain) == 1)
            Parameter.m_uFlags = Int8 | Fundamental | (std::is_unsigned_v<Plain> ? Unsigned : 0);
        else if constexpr (sizeof(Plain) == 2)
            Parameter.m_uFlags = Int16 | Fundamental | (std::is_unsigned_v<Plain> ? Unsigned : 0);
        else if constexpr (sizeof(Plain) == 4)
            Parameter.m_uFlags = Int32 | Fundamental | (std::is_unsigned_v<Plain> ? Unsigned : 0);
        else
            Parameter.m_uFlags = Int64 | Fundamental | (std::is_unsigned_v<Plain> ? Unsigned : 0);
        static_assert(sizeof(Plain) <= sizeof(uint64_t));
        _uSlot = 0;
        if constexpr (std::is_enum_v<Plain>)
        {
            const auto uValue = static_cast<uint32_t>(_Value);
            std::memcpy(&_uSlot, &uValue, sizeof(uValue));
            Parameter.m_uSize = 4;
        }
        else
        {
            std::memcpy(&_uSlot, &_Value, sizeof(Plain));
            Parameter.m_uSize = sizeof(Plain);
        }
        Parameter.m_pValue = &_uSlot;
    }
    return Parameter;
}

// An event argument as the script receives it: a handled object goes as its
// cell (ScriptHandle.h), held for the length of the call.
template <class A>
class CEventArgument
{
public:
    explicit CEventArgument(const std::remove_reference_t<A>& _Value) : m_Value(_Value) {}
    Engine::CScriptParameter MakeParameter(uint64_t& _uSlot) const { return Detail::MakeParameter<A>(m_Value, _uSlot); }

private:
    const std::remove_reference_t<A>& m_Value;
};

template <class T>
    requires ScriptHandled<std::remove_cv_t<T>>
class CEventArgument<T*>
{
public:
    explicit CEventArgument(T* _pObject) : m_pHandle(CScriptHandle::For<std::remove_cv_t<T>>(_pObject)) {}
    ~CEventArgument()
    {
        if (m_pHandle != nullptr)
            m_pHandle->Release();
    }
    CEventArgument(const CEventArgument&) = delete;
    CEventArgument& operator=(const CEventArgument&) = delete;
    Engine::CScriptParameter MakeParameter(uint64_t& _uSlot) const
    {
        return Detail::MakeParameter<CScriptHandle*>(m_pHandle, _uSlot);
    }

private:
    CScriptHandle* m_pHandle;
};

// Parameters of the script function beyond the event's arguments receive
// zero (false, 0, null) rather than whatever the engine left there.
void ClearUnsetArguments(AngelScript::asIScriptContext* _pContext, const AngelScript::asIScriptFunction* _pFunction,
                         unsigned _uSet);

unsigned& RunningHandlers();
// Handlers that raise an event whose handlers raise one again nest one
// native call in another; the script engine stops its own nesting further
// on, and then names no place of the script's. This many is far beyond what
// honest handlers nest.
constexpr unsigned kMostNestedHandlers = 64;
// The script whose call raised the event once more fails at that call.
void RefuseNestedHandler();
class CRunningHandler
{
public:
    CRunningHandler() { ++RunningHandlers(); }
    ~CRunningHandler() { --RunningHandlers(); }
    CRunningHandler(const CRunningHandler&) = delete;
    CRunningHandler& operator=(const CRunningHandler&) = delete;
};
} // namespace Detail

// How many script handlers are running: above 0, some program event is being
// raised, and the object that raises it must outlive the handler's call.
unsigned GetRunningHandlerCount();

// Tag tells apart two handler types of one signature: each script type
// needs a class of its own.
template <class Sig, class Tag = void>
class CAngelScriptSubscriber;

template <class R, class... Args, class Tag>
class CAngelScriptSubscriber<R(Args...), Tag> : public Base::CEventSubscriber<R(Args...)>
{
public:
    using Class = CAngelScriptClass<CAngelScriptSubscriber>;
    using Signature = R(Args...);

    CAngelScriptSubscriber() = default;
    ~CAngelScriptSubscriber() override { ReleaseCallback(); }
    CAngelScriptSubscriber(const CAngelScriptSubscriber&) = delete;
    CAngelScriptSubscriber& operator=(const CAngelScriptSubscriber&) = delete;

    // Takes over the references the script engine handed in.
    void SetCallback(AngelScript::asIScriptObject* _pObject, AngelScript::asIScriptFunction* _pMethod)
    {
        ReleaseCallback();
        m_pObject = _pObject;
        m_pMethod = _pMethod;
        BASE_ASSERT(m_pMethod);
    }

    R Call(Args... _Args) override
    {
        // The handler may unsubscribe (and so release) itself while it runs.
        CSelfReference Keep(this);
        return Run(_Args...);
    }

    // For a caller that holds a reference of its own and lets it go once the
    // handler has run: that reference keeps the handler alive through the
    // call, so the release is the last thing that touches it.
    R CallAndRelease(Args... _Args)
    {
        Run(_Args...);
        Release();
        return R();
    }

    int AddRef()
    {
        m_RefCount = (m_RefCount & 0x7FFFFFFFu) + 1;
        return static_cast<int>(m_RefCount);
    }
    int Release()
    {
        m_RefCount = (m_RefCount & 0x7FFFFFFFu) - 1;
        const int iCount = static_cast<int>(m_RefCount);
        if (iCount == 0)
            delete this;
        return iCount;
    }
    int GetRefCount() const { return static_cast<int>(m_RefCount & 0x7FFFFFFFu); }
    void SetGCFlag() { m_RefCount |= 0x80000000u; }
    bool GetGCFlag() const { return (m_RefCount & 0x80000000u) != 0; }
    void EnumReferences(AngelScript::asIScriptEngine* _pEngine)
    {
        if (m_pObject != nullptr)
            _pEngine->GCEnumCallback(m_pObject);
        if (m_pMethod != nullptr)
            _pEngine->GCEnumCallback(m_pMethod);
    }
    void ReleaseAllReferences(AngelScript::asIScriptEngine* /*_pEngine*/) { ReleaseCallback(); }

    AngelScript::asIScriptObject* GetObject() const { return m_pObject; }
    AngelScript::asIScriptFunction* GetMethod() const { return m_pMethod; }

    // A new handler for a script; the collector learns of it at once.
    static CAngelScriptSubscriber* Factory()
    {
        auto* pSubscriber = new CAngelScriptSubscriber();
        CAngelScriptCompiler* pCompiler = Class::ScriptCompiler();
        AngelScript::asIScriptEngine* pEngine = pCompiler != nullptr ? pCompiler->GetASEngine() : nullptr;
        if (pEngine != nullptr)
        {
            if (Class::CachedTypeId() == -1)
                Class::CachedTypeId() = pEngine->GetTypeIdByDecl(Class::GetScriptName());
            pEngine->NotifyGarbageCollectorOfNewObject(pSubscriber, pEngine->GetTypeInfoById(Class::CachedTypeId()));
        }
        return pSubscriber;
    }

    // The handler type _szHandlerName with its funcdef (whose name must be
    // the handler's without its first letter and without "Handler").
    // Answers whether the funcdef was registered.
    static bool RegisterEvent(CAngelScriptCompiler* _pCompiler, const char* _szFuncdef, const char* _szHandlerName)
    {
        using namespace AngelScript;
        asIScriptEngine* pEngine = _pCompiler != nullptr ? _pCompiler->GetASEngine() : nullptr;
        const bool bFuncdef = pEngine != nullptr && pEngine->RegisterFuncdef(_szFuncdef) >= 0;
        std::string strFuncdefName = std::string(_szHandlerName).substr(1);
        for (size_t Found = strFuncdefName.find("Handler"); Found != std::string::npos;
             Found = strFuncdefName.find("Handler"))
            strFuncdefName.erase(Found, 7);
        const std::string strSetCallback = "void SetCallback(IEventHandler@, " + strFuncdefName + "@)";
        Class Registration(_pCompiler, _szHandlerName);
        Class::SetScriptName(_szHandlerName);
        Registration.RegisterGCRefType();
        const bool b = Registration.RegisterMethod(strSetCallback.c_str(), &CAngelScriptSubscriber::SetCallback);
        BASE_ASSERT(b);
        {
            const bool b = bFuncdef;
            BASE_ASSERT(b);
        }
        return bFuncdef;
    }

private:
    R Run(Args... _Args)
    {
        // A handler never armed has nothing to run.
        if (m_pMethod == nullptr)
        {
            BASE_ASSERT(m_pMethod);
            return R();
        }
        if (Detail::RunningHandlers() >= Detail::kMostNestedHandlers)
        {
            Detail::RefuseNestedHandler();
            return R();
        }
        Detail::CRunningHandler Running;
        uint64_t Slots[sizeof...(Args) + 1] = {};
        (void)Slots;
        Base::CArray<Engine::CScriptParameter> Parameters;
        Parameters.Reserve(sizeof...(Args));
        size_t uIndex = 0;
        const std::tuple<Detail::CEventArgument<Args>...> Arguments{_Args...};
        std::apply([&](const auto&... _Argument) { (Parameters.Add(_Argument.MakeParameter(Slots[uIndex++])), ...); },
                   Arguments);
        {
            CPooledContext Context(m_pMethod->GetEngine());
            AngelScript::asIScriptContext* pContext = Context.Get();
            if (pContext != nullptr)
            {
                pContext->Prepare(m_pMethod);
                // A delegate (the script's "ThingEvent(this.OnThing)") carries
                // its object; any other function is run on the bound object,
                // which fails for a global one.
                if (m_pObject != nullptr && m_pMethod->GetFuncType() != AngelScript::asFUNC_DELEGATE)
                    pContext->SetObject(m_pObject);
                Detail::ClearUnsetArguments(pContext, m_pMethod, sizeof...(Args));
                // A handler that fails has been reported and its owner told:
                // the event goes on to its other subscribers.
                ExecuteContext(pContext, Parameters, false, false);
            }
        }
        // What the script answers is never read: a script handler does not
        // mark an event as handled.
        return R();
    }

    class CSelfReference
    {
    public:
        explicit CSelfReference(CAngelScriptSubscriber* _pSubscriber) : m_pSubscriber(_pSubscriber)
        {
            m_pSubscriber->AddRef();
        }
        ~CSelfReference() { m_pSubscriber->Release(); }
        CSelfReference(const CSelfReference&) = delete;
        CSelfReference& operator=(const CSelfReference&) = delete;

    private:
        CAngelScriptSubscriber* m_pSubscriber;
    };

    void ReleaseCallback()
    {
        if (m_pObject != nullptr)
            m_pObject->Release();
        if (m_pMethod != nullptr)
            m_pMethod->Release();
        m_pObject = nullptr;
        m_pMethod = nullptr;
    }

    AngelScript::asIScriptObject* m_pObject = nullptr;
    AngelScript::asIScriptFunction* m_pMethod = nullptr;
    uint32_t m_RefCount = 1;
};

template <class T>
CAngelScriptClass<T>& CAngelScriptClass<T>::RegisterGCRefType()
{
    using namespace AngelScript;
    asIScriptEngine* pEngine = GetEngine();
    const Base::CString strFactory = Base::CString(m_szName) + "@ f()";
    int r = pEngine != nullptr ? pEngine->RegisterObjectType(m_szName, sizeof(T), asOBJ_REF | asOBJ_GC) : asERROR;
    if (r >= 0)
        r = pEngine->RegisterObjectBehaviour(m_szName, asBEHAVE_ADDREF, "void f()", asMETHOD(T, AddRef),
                                             asCALL_THISCALL);
    if (r >= 0)
        r = pEngine->RegisterObjectBehaviour(m_szName, asBEHAVE_RELEASE, "void f()", asMETHOD(T, Release),
                                             asCALL_THISCALL);
    if (r >= 0)
        r = pEngine->RegisterObjectBehaviour(m_szName, asBEHAVE_FACTORY, strFactory.c_str(), asFUNCTION(&T::Factory),
                                             asCALL_CDECL);
    if (r >= 0)
        r = pEngine->RegisterObjectBehaviour(m_szName, asBEHAVE_SETGCFLAG, "void f()", asMETHOD(T, SetGCFlag),
                                             asCALL_THISCALL);
    if (r >= 0)
        r = pEngine->RegisterObjectBehaviour(m_szName, asBEHAVE_GETGCFLAG, "bool f()", asMETHOD(T, GetGCFlag),
                                             asCALL_THISCALL);
    if (r >= 0)
        r = pEngine->RegisterObjectBehaviour(m_szName, asBEHAVE_GETREFCOUNT, "int f()", asMETHOD(T, GetRefCount),
                                             asCALL_THISCALL);
    if (r >= 0)
        r = pEngine->RegisterObjectBehaviour(m_szName, asBEHAVE_ENUMREFS, "void f(int&in)",
                                             asMETHOD(T, EnumReferences), asCALL_THISCALL);
    if (r >= 0)
        r = pEngine->RegisterObjectBehaviour(m_szName, asBEHAVE_RELEASEREFS, "void f(int&in)",
                                             asMETHOD(T, ReleaseAllReferences), asCALL_THISCALL);
    Detail::Check(r);
    return *this;
}

template <class T>
template <class Sig>
CAngelScriptClass<T>& CAngelScriptClass<T>::Event(const char* _szFuncdef, const char* _szHandlerName)
{
    const bool b = CAngelScriptSubscriber<Sig>::RegisterEvent(StaticCompiler(), _szFuncdef, _szHandlerName);
    BASE_ASSERT(b);
    return *this;
}

// The script handlers subscribed to an owner's events. Each subscription
// holds one reference on its handler, dropped when it is unsubscribed or
// when the owner clears or destroys the list, which it does before its
// events go away.
class CScriptSubscriptions
{
public:
    CScriptSubscriptions() = default;
    ~CScriptSubscriptions() { Clear(); }
    CScriptSubscriptions(const CScriptSubscriptions&) = delete;
    CScriptSubscriptions& operator=(const CScriptSubscriptions&) = delete;

    // A null handler is ignored.
    template <class Sig>
    void Subscribe(Base::CEvent<Sig>& _Event, CAngelScriptSubscriber<Sig>* _pHandler)
    {
        if (_pHandler == nullptr)
            return;
        _pHandler->AddRef();
        _Event.AddSubscriber(_pHandler);
        SSerials& Serials = m_Serials[SKey{&_Event, _pHandler}];
        Serials.m_List.push_back(m_uNextSerial);
        m_Entries.push_back({&_Event, _pHandler, &Remove<Sig>, m_uNextSerial++});
    }

    // Nothing when the handler is not subscribed to that event.
    template <class Sig>
    void Unsubscribe(Base::CEvent<Sig>& _Event, CAngelScriptSubscriber<Sig>* _pHandler)
    {
        if (_pHandler == nullptr || !TakeFirst(SKey{&_Event, _pHandler}))
            return;
        _Event.RemoveSubscriber(_pHandler);
        _pHandler->Release();
    }

    void Clear()
    {
        // Taken out first: a handler released here may unsubscribe others.
        std::vector<SEntry> Entries;
        Entries.swap(m_Entries);
        m_uHoles = 0;
        m_Serials.clear();
        for (const SEntry& Entry : Entries)
        {
            if (Entry.m_pHandler != nullptr)
                Entry.m_pRemove(Entry.m_pEvent, Entry.m_pHandler);
        }
    }

    size_t GetCount() const { return m_Entries.size() - m_uHoles; }
    // How many entries unsubscriptions went over, for tests.
    uint64_t GetEntriesVisited() const { return m_uEntriesVisited; }

private:
    struct SEntry
    {
        void* m_pEvent;
        void* m_pHandler;
        void (*m_pRemove)(void* _pEvent, void* _pHandler);
        // Tells the order the entries were made in.
        uint64_t m_uSerial;
    };
    struct SKey
    {
        void* m_pEvent;
        void* m_pHandler;
        bool operator==(const SKey&) const = default;
    };
    struct SKeyHash
    {
        size_t operator()(const SKey& _Key) const
        {
            const std::hash<const void*> Hash;
            return Hash(_Key.m_pEvent) * 31 + Hash(_Key.m_pHandler);
        }
    };
    // The serials of a key's entries, the first made first; those before
    // m_uFirst are gone.
    struct SSerials
    {
        std::vector<uint64_t> m_List;
        size_t m_uFirst = 0;
    };

    // Takes the first entry of the key out of the list; false when there is
    // none.
    bool TakeFirst(const SKey& _Key);

    template <class Sig>
    static void Remove(void* _pEvent, void* _pHandler)
    {
        auto* pHandler = static_cast<CAngelScriptSubscriber<Sig>*>(_pHandler);
        static_cast<Base::CEvent<Sig>*>(_pEvent)->RemoveSubscriber(pHandler);
        pHandler->Release();
    }

    // In the order they were made. One unsubscribed leaves a hole (a null
    // handler), closed once they are half the list: a script may unsubscribe
    // many one call at a time.
    std::vector<SEntry> m_Entries;
    size_t m_uHoles = 0;
    std::unordered_map<SKey, SSerials, SKeyHash> m_Serials;
    uint64_t m_uNextSerial = 0;
    uint64_t m_uEntriesVisited = 0;
};
} // namespace Scripting
