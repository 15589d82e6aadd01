// The script handlers subscribed to the game's events. Each subscription
// holds one reference on its handler, so a handler a script dropped while
// still subscribed is never freed under the event. An owner that may die
// mid-level (an actor) is remembered by its generational id: once it is gone
// its entries only let their handlers go, its events are never touched.
// A handler goes with the script program that made it: a level's program
// let go takes its handlers out of the game's events too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "base/Handle.h"

namespace TD
{
class CGameSubscriptions
{
public:
    using RemoveFunction = void (*)(void* _pOwner, void* _pHandler);
    using ReleaseFunction = void (*)(void* _pHandler);
    // The module whose function the script handler _pKey runs now.
    using ModuleFunction = const void* (*)(void* _pKey);

    static CGameSubscriptions& Get();

    // _pSubscriber (the script handler _pKey, or a relay holding it) was
    // just added to the owner's event with a reference the entry keeps.
    // _OwnerId null: an owner that outlives the script engine. _pRemove
    // takes it out of that event again and names the event.
    // _pModule: the script module whose function the handler runs;
    // _pModuleOf, when given, tells it again later, since a script may give
    // a handler its function after registering it.
    void Track(void* _pOwner, Base::SHandleId _OwnerId, void* _pKey, void* _pSubscriber, RemoveFunction _pRemove,
               ReleaseFunction _pRelease, const void* _pModule = nullptr, ModuleFunction _pModuleOf = nullptr);
    // Every handler that ran a function of that module when it was
    // registered, or runs one now, is taken out of its event and let go: the
    // program of the module is going.
    void ForgetModule(const void* _pModule);
    // The first matching entry is taken out of its event and let go; false
    // when there is none.
    bool Untrack(void* _pOwner, void* _pKey, RemoveFunction _pRemove);

    // Every handler is let go, and taken out of the events of owners that
    // still live: the script engine is going.
    void Clear();
    size_t GetCount() const { return m_Entries.size(); }
    // How many entries the looks for gone owners went over, for tests.
    uint64_t GetOwnersChecked() const { return m_uOwnersChecked; }
    // How many entries the unsubscriptions compared, for tests.
    uint64_t GetEntriesCompared() const { return m_uEntriesCompared; }

private:
    struct SEntry
    {
        void* m_pOwner;
        Base::SHandleId m_OwnerId;
        void* m_pKey;
        void* m_pHandler;
        RemoveFunction m_pRemove;
        ReleaseFunction m_pRelease;
        const void* m_pModule;
        ModuleFunction m_pModuleOf;
        // Tells the order the entries were made in.
        uint64_t m_uSerial;
    };
    // An unsubscription names the owner and the handler.
    using SKey = std::pair<void*, void*>;

    static bool IsOwnerAlive(const SEntry& _Entry);
    static bool RunsModule(const SEntry& _Entry, const void* _pModule);
    // Entries of owners that are gone.
    void Prune();
    // In the order the entries were made.
    static void SortBySerial(std::vector<SEntry>& _Entries);

    static constexpr size_t kFirstPrune = 64;
    // By owner and key: a script unsubscribing each of many handlers finds
    // each entry without going over the others.
    std::multimap<SKey, SEntry> m_Entries;
    uint64_t m_uNextSerial = 0;
    // The size at which the next subscription looks for gone owners.
    size_t m_uPruneAt = kFirstPrune;
    uint64_t m_uOwnersChecked = 0;
    uint64_t m_uEntriesCompared = 0;
};

// The module of the function a script handler runs, null when unknown.
template <class Handler> const void* ModuleOf(const Handler* _pHandler)
{
    const auto* pMethod = _pHandler->GetMethod();
    if (pMethod == nullptr)
        return nullptr;
    if (const auto* pDelegate = pMethod->GetDelegateFunction())
        pMethod = pDelegate;
    return pMethod->GetModule();
}

template <class T> Base::SHandleId OwnerIdOf(T* _pOwner)
{
    if constexpr (requires { _pOwner->GetHandleId(); })
        return _pOwner->GetHandleId();
    else
        return Base::SHandleId();
}

// The register and unregister pair of one event: Register and Unregister
// are the owner's member functions taking the event's subscriber.
template <class T, class Handler, auto Register, auto Unregister> struct SGameEvent
{
    static void Remove(void* _pOwner, void* _pHandler)
    {
        (static_cast<T*>(_pOwner)->*Unregister)(static_cast<Handler*>(_pHandler));
    }
    static void Release(void* _pHandler) { static_cast<Handler*>(_pHandler)->Release(); }
    static const void* Module(void* _pHandler) { return ModuleOf(static_cast<Handler*>(_pHandler)); }

    static void Subscribe(T* _pOwner, Handler* _pHandler)
    {
        if (_pOwner == nullptr || _pHandler == nullptr)
            return;
        _pHandler->AddRef();
        (_pOwner->*Register)(_pHandler);
        CGameSubscriptions::Get().Track(_pOwner, OwnerIdOf(_pOwner), _pHandler, _pHandler, &Remove, &Release,
                                        ModuleOf(_pHandler), &Module);
    }
    static void Unsubscribe(T* _pOwner, Handler* _pHandler)
    {
        if (_pOwner != nullptr && _pHandler != nullptr)
            CGameSubscriptions::Get().Untrack(_pOwner, _pHandler, &Remove);
    }
};

// The same for an event whose arguments the script sees fewer of: Relay
// (a subscriber of the event made from the handler, holding it) passes on
// what the handler's class takes.
template <class T, class Handler, class Relay, auto Register, auto Unregister> struct SRelayedGameEvent
{
    static void Remove(void* _pOwner, void* _pRelay) { (static_cast<T*>(_pOwner)->*Unregister)(static_cast<Relay*>(_pRelay)); }
    static void Release(void* _pRelay) { delete static_cast<Relay*>(_pRelay); }
    static const void* Module(void* _pHandler) { return ModuleOf(static_cast<Handler*>(_pHandler)); }

    static void Subscribe(T* _pOwner, Handler* _pHandler)
    {
        if (_pOwner == nullptr || _pHandler == nullptr)
            return;
        auto* pRelay = new Relay(_pHandler);
        (_pOwner->*Register)(pRelay);
        CGameSubscriptions::Get().Track(_pOwner, OwnerIdOf(_pOwner), _pHandler, pRelay, &Remove, &Release,
                                        ModuleOf(_pHandler), &Module);
    }
    static void Unsubscribe(T* _pOwner, Handler* _pHandler)
    {
        if (_pOwner != nullptr && _pHandler != nullptr)
            CGameSubscriptions::Get().Untrack(_pOwner, _pHandler, &Remove);
    }
};
} // namespace TD
