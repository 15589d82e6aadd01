// CEvent is how an object announces something to any number of subscribers:
// raising it calls them in the order they were added. Subscribers may come and
// go while the event is being raised, even the one being called: additions
// wait for the next raise, removals take effect at once and are freed after it.
#pragma once

#include <cstdint>
#include <type_traits>

#include "base/EventSubscriber.h"

namespace Base
{
// The list handling shared by every signature.
class CEventBase
{
public:
    CEventBase(const CEventBase&) = delete;
    CEventBase& operator=(const CEventBase&) = delete;

    // True when an entry is active or waiting for the next raise.
    bool HasSubscribers() const;

protected:
    enum EState : int32_t
    {
        StateRemoved = 0,
        StateAdded = 1,
        StateActive = 2
    };
    struct SEntry
    {
        int32_t m_State;
        void* m_pSubscriber;
        SEntry* m_pNext;
    };

    CEventBase() = default;
    ~CEventBase();

    void AddEntry(void* _pSubscriber);
    // Whether an entry of that subscriber was found.
    bool RemoveEntry(void* _pSubscriber);
    void RemoveAllEntries();
    // A raise from inside a subscriber of the same event is nested: only the
    // outermost raise activates new entries and frees removed ones.
    SEntry* BeginRaise()
    {
        ++m_uCallDepth;
        return m_pHead;
    }
    void EndRaise();
    bool IsOutermostRaise() const { return m_uCallDepth == 1; }

private:
    SEntry* m_pHead = nullptr;
    SEntry* m_pTail = nullptr;
    uint32_t m_uCallDepth = 0;
};

template <class Sig>
class CEvent;

template <class R, class... Args>
class CEvent<R(Args...)> : public CEventBase
{
public:
    using Subscriber = CEventSubscriber<R(Args...)>;

    CEvent() = default;

    void AddSubscriber(Subscriber* _pSubscriber) { AddEntry(_pSubscriber); }
    // Removes the first entry of that subscriber; false when there is none.
    bool RemoveSubscriber(Subscriber* _pSubscriber) { return RemoveEntry(_pSubscriber); }
    void RemoveAllSubscribers() { RemoveAllEntries(); }

    // The subscribers' answers are ignored: a boolean event answers false.
    R Call(Args... _Args)
    {
        CallEach([&](Subscriber& _Subscriber) { _Subscriber.Call(_Args...); });
        if constexpr (!std::is_void_v<R>)
            return R();
    }

    // A raise where the caller makes each call itself (_Call(subscriber)),
    // for example to hand one subscriber's answer to the next.
    template <class TCall>
    void CallEach(TCall&& _Call)
    {
        // The next link is read only after the call, so entries added or
        // removed by the subscriber never break the walk.
        for (SEntry* pEntry = BeginRaise(); pEntry != nullptr; pEntry = pEntry->m_pNext)
        {
            if (pEntry->m_State == StateActive)
                _Call(*static_cast<Subscriber*>(pEntry->m_pSubscriber));
            else if (pEntry->m_State == StateAdded && IsOutermostRaise())
                pEntry->m_State = StateActive;
        }
        EndRaise();
    }
};
} // namespace Base
