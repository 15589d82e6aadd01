// CEvent is how an object announces something to any number of subscribers:
// raising it calls them in the order they were added. Whatever a subscriber
// does while it is called has the result of the same call made just after:
// subscribers added during a raise are first called by the next raise;
// removals take effect at once (a removed subscriber is not called again) and
// are freed after the raise; a subscriber or an event destroyed during a raise
// is neither called nor read again.
#pragma once

#include <cstdint>
#include <type_traits>

#include "base/EventSubscriber.h"

namespace Base
{
// One subscription: listed both by its event and by its subscriber.
struct SEventEntry
{
    CEventBase* m_pEvent;
    // Null once the subscription ended during a raise (freed after it).
    CEventSubscriberBase* m_pSubscriber;
    SEventEntry* m_pPrevious;
    SEventEntry* m_pNext;
    SEventEntry* m_pPreviousOfSubscriber;
    SEventEntry* m_pNextOfSubscriber;
    // The event's raise count when it was added: a raise calls the entries
    // added before it began.
    uint64_t m_uAddedAt;
    // The raise that calls it once and takes it from the event; 0 for none.
    uint64_t m_uTakenBy;
};

// The list handling shared by every signature.
class CEventBase
{
public:
    CEventBase(const CEventBase&) = delete;
    CEventBase& operator=(const CEventBase&) = delete;

    // True when a subscription is active or waiting for the next raise.
    bool HasSubscribers() const;

protected:
    // One per raise under way, innermost first, on the raising stack. It ends
    // the raise when it goes, also when a subscriber throws.
    class CRaise
    {
    public:
        CRaise(CEventBase& _Event, bool _bOnce);
        ~CRaise();
        CRaise(const CRaise&) = delete;
        CRaise& operator=(const CRaise&) = delete;

        SEventEntry* GetFirst() const { return m_pEvent->m_pHead; }
        // The subscriber to call for that entry, or null; a raise that calls
        // each once lets it go now.
        CEventSubscriberBase* Due(SEventEntry* _pEntry) const;
        // Once the event was destroyed: the raise must touch nothing more.
        bool IsEventGone() const { return m_pEvent == nullptr; }

    private:
        friend class CEventBase;
        CEventBase* m_pEvent;
        CRaise* m_pOuter;
        uint64_t m_uSerial;
        bool m_bOnce;
    };

    CEventBase() = default;
    ~CEventBase();

    void AddEntry(CEventSubscriberBase* _pSubscriber);
    // Whether an entry of that subscriber was found.
    bool RemoveEntry(CEventSubscriberBase* _pSubscriber);
    void RemoveAllEntries();

private:
    friend class CEventSubscriberBase;

    // Ends one subscription, from either side.
    void Remove(SEventEntry* _pEntry);
    // Entries that ended during the raises, kept for the walks till then.
    void FreeEnded();
    // Frees an entry no walk will read again.
    static void Free(SEventEntry* _pEntry);
    static void LeaveSubscriber(SEventEntry* _pEntry);

    SEventEntry* m_pHead = nullptr;
    SEventEntry* m_pTail = nullptr;
    CRaise* m_pRaise = nullptr;
    uint64_t m_uRaiseCount = 0;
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
        auto CallOne = [&](Subscriber& _Subscriber) { _Subscriber.Call(_Args...); };
        Raise(false, CallOne);
        if constexpr (!std::is_void_v<R>)
            return R();
    }

    // For an event that tells its subscribers once: those it has now are
    // called and leave it; the ones added during the raise stay for the next,
    // and a removal during the raise reaches only them, as if it came just
    // after the raise.
    void CallOnce(Args... _Args)
    {
        auto CallOne = [&](Subscriber& _Subscriber) { _Subscriber.Call(_Args...); };
        Raise(true, CallOne);
    }

    // A raise where the caller makes each call itself (_Call(subscriber)),
    // for example to hand one subscriber's answer to the next.
    template <class TCall>
    void CallEach(TCall&& _Call)
    {
        Raise(false, _Call);
    }

private:
    template <class TCall>
    void Raise(bool _bOnce, TCall& _Call)
    {
        CRaise Raise(*this, _bOnce);
        // Entries stay in the list until the raise ends, so the next link is
        // still there after the call whatever the subscriber did.
        for (SEventEntry* pEntry = Raise.GetFirst(); pEntry != nullptr; pEntry = pEntry->m_pNext)
        {
            CEventSubscriberBase* pSubscriber = Raise.Due(pEntry);
            if (pSubscriber == nullptr)
                continue;
            _Call(*static_cast<Subscriber*>(pSubscriber));
            if (Raise.IsEventGone())
                return;
        }
    }
};
} // namespace Base
