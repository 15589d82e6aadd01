// What a script holds for a program object that may die first (windows,
// cut-scenes, and the game's actors, slots and players): one small counted
// cell per object carrying the object's generational id, never its address.
// Every bound function reaches the object through the cell, so a handle kept
// past the object's end (even when a new object took its address) raises a
// script exception instead of reaching freed or foreign memory.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/Handle.h"
#include "scripting/AngelScript.h"

namespace Scripting
{
class CScriptHandle
{
public:
    // The object's one cell, made on first use, with a reference for the
    // caller; null for the null id.
    static CScriptHandle* Acquire(Base::SHandleId _Id);
    template <class T> static CScriptHandle* For(const T* _pObject)
    {
        return Acquire(_pObject != nullptr ? _pObject->GetHandleId() : Base::SHandleId());
    }

    void AddRef() { ++m_iRefCount; }
    void Release();
    int GetRefCount() const { return m_iRefCount; }

    Base::SHandleId GetId() const { return m_Id; }
    // Null once the object is gone, and for an object not of class T.
    template <class T> T* Get() const { return Base::CHandle<T>::FromId(m_Id).Get(); }

    // Cells alive, for tests: scripts that let go of every handle leave none.
    static size_t GetCount();

    CScriptHandle(const CScriptHandle&) = delete;
    CScriptHandle& operator=(const CScriptHandle&) = delete;

private:
    explicit CScriptHandle(Base::SHandleId _Id) : m_Id(_Id) {}
    ~CScriptHandle() = default;

    Base::SHandleId m_Id;
    int m_iRefCount = 1;
};

// Stops the running script with _szMessage; nothing outside a script.
void RaiseScriptException(const char* _szMessage);

// Which classes of a handled family scripts hold through cells
// (bCovers<T>), what the family adds to "the object still lives and is of
// the handle's class" before scripts may use one (the GUI: not waiting for
// deletion), and what the script is told otherwise. A family opts in by
// specialising this where its script types are bound, for every file that
// binds them; other classes of the family (the engine's players are actors)
// stay plain program-owned pointers.
template <class TFamily> struct SScriptLiveness
{
    template <class T> static constexpr bool bCovers = false;
    static bool IsUsable(const TFamily* /*_pObject*/) { return true; }
    static const char* GoneMessage() { return "The object was destroyed"; }
};

template <class T>
concept ScriptHandled = requires
{
    typename T::HandleFamily;
}
&&SScriptLiveness<typename T::HandleFamily>::template bCovers<T>;

namespace Detail
{
// How a native type crosses into and out of a script call. Pointers to
// handled classes become cells; everything else passes as it is.
template <class A> struct SScriptSide
{
    using Type = A;
    static A In(Type _Value, bool& /*_bOk*/) { return static_cast<A>(_Value); }
    static void Done(Type /*_Value*/, bool /*_bOwned*/) {}
    static Type Out(A _Value) { return static_cast<A>(_Value); }
    static Type Nothing()
    {
        if constexpr (std::is_reference_v<A>)
        {
            static std::remove_cvref_t<A> s_Nothing{};
            return s_Nothing;
        }
        else
            return Type{};
    }
};

template <> struct SScriptSide<void>
{
    using Type = void;
    static void Nothing() {}
};

template <class T>
requires ScriptHandled<std::remove_cv_t<T>>
struct SScriptSide<T*>
{
    using Plain = std::remove_cv_t<T>;
    using Family = typename Plain::HandleFamily;
    using Type = CScriptHandle*;

    // Null passes; a handle that no longer resolves, resolves to another
    // class or to an object the family holds back fails the call.
    static T* In(CScriptHandle* _pHandle, bool& _bOk)
    {
        if (_pHandle == nullptr)
            return nullptr;
        Plain* pObject = _pHandle->Get<Plain>();
        if (pObject == nullptr || !SScriptLiveness<Family>::IsUsable(pObject))
        {
            if (_bOk)
                RaiseScriptException(SScriptLiveness<Family>::GoneMessage());
            _bOk = false;
            return nullptr;
        }
        return pObject;
    }
    // A handle argument arrives with a reference the callee lets go.
    static void Done(CScriptHandle* _pHandle, bool _bOwned)
    {
        if (_bOwned && _pHandle != nullptr)
            _pHandle->Release();
    }
    // A returned handle carries a reference for the script.
    static CScriptHandle* Out(T* _pObject) { return CScriptHandle::For<Plain>(_pObject); }
    static CScriptHandle* Nothing() { return nullptr; }
};

template <class R, class... A> struct SSignature
{
};

template <class F> struct SSignatureOf;
template <class C, class R, class... A> struct SSignatureOf<R (C::*)(A...) const>
{
    using Type = SSignature<R, A...>;
};

// The wrapper of one native callable F (a stateless lambda or a function
// object) with the script's side of each type. _bObjFirst: the first
// parameter is the object the method is called on, which the script lends.
template <class F, bool bObjFirst, class Sig> struct SCheckedCall;

template <class F, bool bObjFirst, class R, class... A>
struct SCheckedCall<F, bObjFirst, SSignature<R, A...>>
{
    using Result = typename SScriptSide<R>::Type;

    static Result Call(typename SScriptSide<A>::Type... _Args)
    {
        bool bOk = true;
        // Braces: converted left to right, so the object is checked first.
        std::tuple<A...> Native{SScriptSide<A>::In(_Args, bOk)...};
        // The objects are resolved: the cells' references are done with.
        Finish(std::index_sequence_for<A...>{}, _Args...);
        if (!bOk)
            return SScriptSide<R>::Nothing();
        if constexpr (std::is_void_v<R>)
            std::apply(F{}, std::move(Native));
        else
            return SScriptSide<R>::Out(std::apply(F{}, std::move(Native)));
    }

private:
    template <size_t... I>
    static void Finish(std::index_sequence<I...>, typename SScriptSide<A>::Type... _Args)
    {
        (SScriptSide<A>::Done(_Args, !(bObjFirst && I == 0)), ...);
    }
};

template <class T, auto Method, class M = decltype(Method)> struct SMethodFunction;
template <class T, auto Method, class C, class R, class... A>
struct SMethodFunction<T, Method, R (C::*)(A...)>
{
    R operator()(T* _pThis, A... _Args) const
    {
        return (_pThis->*Method)(std::forward<A>(_Args)...);
    }
};
template <class T, auto Method, class C, class R, class... A>
struct SMethodFunction<T, Method, R (C::*)(A...) const>
{
    R operator()(T* _pThis, A... _Args) const
    {
        return (_pThis->*Method)(std::forward<A>(_Args)...);
    }
};
} // namespace Detail

// The checked function for a stateless function object F (a lambda without
// captures): its native parameters and result, the script's handles at the
// call. ObjFirst for object methods.
template <class F, bool bObjFirst = true> constexpr auto CheckedFunction(F = {})
{
    using Sig = typename Detail::SSignatureOf<decltype(&F::operator())>::Type;
    return &Detail::SCheckedCall<F, bObjFirst, Sig>::Call;
}

// The checked function for a member function of T (or of a base of T)
// called on a T.
template <class T, auto Method> constexpr auto CheckedMethod()
{
    using Caller = Detail::SMethodFunction<T, Method>;
    using Sig = typename Detail::SSignatureOf<decltype(&Caller::operator())>::Type;
    return &Detail::SCheckedCall<Caller, true, Sig>::Call;
}

// The counting behaviours of a handled class's script type.
void RegisterHandleBehaviours(AngelScript::asIScriptEngine* _pEngine, const char* _szName);
} // namespace Scripting
