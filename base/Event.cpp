#include "base/Event.h"

#include <atomic>

#include "base/EventCounters.h"

namespace Base
{
namespace
{
std::atomic<uint64_t> s_uEntriesWalked{0};
} // namespace

uint64_t GetEventEntriesWalked()
{
    return s_uEntriesWalked.load(std::memory_order_relaxed);
}

CEventSubscriberBase::~CEventSubscriberBase()
{
    while (m_pFirstEntry != nullptr)
        m_pFirstEntry->m_pEvent->Remove(m_pFirstEntry);
}

CEventBase::~CEventBase()
{
    // The subscribers are let go, not destroyed: they belong to their owners.
    // A raise under way (the event's owner destroyed by a subscriber) stops
    // as the call that destroyed it returns.
    for (CRaise* pRaise = m_pRaise; pRaise != nullptr; pRaise = pRaise->m_pOuter)
        pRaise->m_pEvent = nullptr;
    while (SEventEntry* pEntry = m_pHead)
    {
        m_pHead = pEntry->m_pNext;
        Free(pEntry);
    }
}

bool CEventBase::HasSubscribers() const
{
    for (const SEventEntry* pEntry = m_pHead; pEntry != nullptr; pEntry = pEntry->m_pNext)
    {
        if (pEntry->m_pSubscriber != nullptr && pEntry->m_uTakenBy == 0)
            return true;
    }
    return false;
}

void CEventBase::AddEntry(CEventSubscriberBase* _pSubscriber)
{
    BASE_ASSERT(_pSubscriber);
    if (_pSubscriber == nullptr)
        return;
    SEventEntry* pEntry =
        new SEventEntry{this, _pSubscriber, m_pTail, nullptr, nullptr, _pSubscriber->m_pFirstEntry, m_uRaiseCount, 0};
    if (m_pTail != nullptr)
        m_pTail->m_pNext = pEntry;
    else
        m_pHead = pEntry;
    m_pTail = pEntry;
    if (_pSubscriber->m_pFirstEntry != nullptr)
        _pSubscriber->m_pFirstEntry->m_pPreviousOfSubscriber = pEntry;
    _pSubscriber->m_pFirstEntry = pEntry;
}

bool CEventBase::RemoveEntry(CEventSubscriberBase* _pSubscriber)
{
    if (_pSubscriber == nullptr)
        return false;
    // The subscriber's first entry here. An entry already removed during a
    // raise has no subscriber left, and one taken by a raise that calls it
    // once is no longer the event's. Looked for from both sides at once: the
    // event's entries from the first, the subscriber's (the last made first)
    // to their end; so ending one of many subscriptions, of an event or of a
    // subscriber, costs the shorter of the two lists.
    const auto IsDue = [this, _pSubscriber](const SEventEntry* _pEntry)
    { return _pEntry->m_pEvent == this && _pEntry->m_pSubscriber == _pSubscriber && _pEntry->m_uTakenBy == 0; };
    SEventEntry* pFound = nullptr;
    SEventEntry* pOfEvent = m_pHead;
    SEventEntry* pOfSubscriber = _pSubscriber->m_pFirstEntry;
    SEventEntry* pFirstOfSubscriber = nullptr;
    uint64_t uWalked = 0;
    while (pOfEvent != nullptr)
    {
        ++uWalked;
        if (IsDue(pOfEvent))
        {
            pFound = pOfEvent;
            break;
        }
        pOfEvent = pOfEvent->m_pNext;
        if (pOfSubscriber == nullptr)
        {
            pFound = pFirstOfSubscriber;
            break;
        }
        ++uWalked;
        if (IsDue(pOfSubscriber))
            pFirstOfSubscriber = pOfSubscriber;
        pOfSubscriber = pOfSubscriber->m_pNextOfSubscriber;
    }
    s_uEntriesWalked.fetch_add(uWalked, std::memory_order_relaxed);
    if (pFound == nullptr)
        return false;
    Remove(pFound);
    return true;
}

void CEventBase::RemoveAllEntries()
{
    for (SEventEntry* pEntry = m_pHead; pEntry != nullptr;)
    {
        SEventEntry* pNext = pEntry->m_pNext;
        if (pEntry->m_pSubscriber != nullptr && pEntry->m_uTakenBy == 0)
            Remove(pEntry);
        pEntry = pNext;
    }
}

CEventBase::CRaise::CRaise(CEventBase& _Event, bool _bOnce)
    : m_pEvent(&_Event), m_pOuter(_Event.m_pRaise), m_uSerial(++_Event.m_uRaiseCount), m_bOnce(_bOnce)
{
    _Event.m_pRaise = this;
    if (!_bOnce)
        return;
    for (SEventEntry* pEntry = _Event.m_pHead; pEntry != nullptr; pEntry = pEntry->m_pNext)
    {
        if (pEntry->m_pSubscriber != nullptr && pEntry->m_uTakenBy == 0)
            pEntry->m_uTakenBy = m_uSerial;
    }
}

CEventBase::CRaise::~CRaise()
{
    if (m_pEvent == nullptr)
        return;
    // Those a throwing subscriber kept from being told leave all the same.
    if (m_bOnce)
    {
        for (SEventEntry* pEntry = m_pEvent->m_pHead; pEntry != nullptr; pEntry = pEntry->m_pNext)
        {
            if (pEntry->m_uTakenBy == m_uSerial)
                LeaveSubscriber(pEntry);
        }
    }
    m_pEvent->m_pRaise = m_pOuter;
    if (m_pOuter == nullptr)
        m_pEvent->FreeEnded();
}

CEventSubscriberBase* CEventBase::CRaise::Due(SEventEntry* _pEntry) const
{
    CEventSubscriberBase* pSubscriber = _pEntry->m_pSubscriber;
    if (pSubscriber == nullptr)
        return nullptr;
    if (!m_bOnce)
        return _pEntry->m_uTakenBy == 0 && _pEntry->m_uAddedAt < m_uSerial ? pSubscriber : nullptr;
    if (_pEntry->m_uTakenBy != m_uSerial)
        return nullptr;
    LeaveSubscriber(_pEntry);
    return pSubscriber;
}

void CEventBase::FreeEnded()
{
    for (SEventEntry* pEntry = m_pHead; pEntry != nullptr;)
    {
        SEventEntry* pNext = pEntry->m_pNext;
        if (pEntry->m_pSubscriber == nullptr)
        {
            (pEntry->m_pPrevious != nullptr ? pEntry->m_pPrevious->m_pNext : m_pHead) = pNext;
            (pNext != nullptr ? pNext->m_pPrevious : m_pTail) = pEntry->m_pPrevious;
            delete pEntry;
        }
        pEntry = pNext;
    }
}

void CEventBase::Remove(SEventEntry* _pEntry)
{
    LeaveSubscriber(_pEntry);
    // During a raise a walk may stand on it: freed when the raise ends.
    if (m_pRaise != nullptr)
        return;
    (_pEntry->m_pPrevious != nullptr ? _pEntry->m_pPrevious->m_pNext : m_pHead) = _pEntry->m_pNext;
    (_pEntry->m_pNext != nullptr ? _pEntry->m_pNext->m_pPrevious : m_pTail) = _pEntry->m_pPrevious;
    delete _pEntry;
}

void CEventBase::Free(SEventEntry* _pEntry)
{
    LeaveSubscriber(_pEntry);
    delete _pEntry;
}

void CEventBase::LeaveSubscriber(SEventEntry* _pEntry)
{
    CEventSubscriberBase* pSubscriber = _pEntry->m_pSubscriber;
    if (pSubscriber == nullptr)
        return;
    (_pEntry->m_pPreviousOfSubscriber != nullptr ? _pEntry->m_pPreviousOfSubscriber->m_pNextOfSubscriber
                                                  : pSubscriber->m_pFirstEntry) = _pEntry->m_pNextOfSubscriber;
    if (_pEntry->m_pNextOfSubscriber != nullptr)
        _pEntry->m_pNextOfSubscriber->m_pPreviousOfSubscriber = _pEntry->m_pPreviousOfSubscriber;
    _pEntry->m_pSubscriber = nullptr;
}
} // namespace Base
