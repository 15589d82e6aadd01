#include "base/Event.h"

namespace Base
{
CEventBase::~CEventBase()
{
    BASE_ASSERT(!HasSubscribers());
    AssertMsg(m_uCallDepth == 0, "!m_bCalling", "You cannot destroy an event when this one is calling", "", 0);
    // Entries only: the subscribers belong to their owners.
    m_uCallDepth = 0;
    RemoveAllEntries();
}

bool CEventBase::HasSubscribers() const
{
    for (const SEntry* pEntry = m_pHead; pEntry != nullptr; pEntry = pEntry->m_pNext)
    {
        if (pEntry->m_State != StateRemoved)
            return true;
    }
    return false;
}

void CEventBase::AddEntry(void* _pSubscriber)
{
    SEntry* pEntry = new SEntry{m_uCallDepth > 0 ? StateAdded : StateActive, _pSubscriber, nullptr};
    if (m_pTail != nullptr)
        m_pTail->m_pNext = pEntry;
    else
        m_pHead = pEntry;
    m_pTail = pEntry;
}

bool CEventBase::RemoveEntry(void* _pSubscriber)
{
    SEntry* pPrevious = nullptr;
    for (SEntry* pEntry = m_pHead; pEntry != nullptr; pPrevious = pEntry, pEntry = pEntry->m_pNext)
    {
        // An entry already removed during this raise is not the one to remove again.
        if (pEntry->m_pSubscriber != _pSubscriber || pEntry->m_State == StateRemoved)
            continue;
        if (m_uCallDepth > 0)
        {
            pEntry->m_State = StateRemoved;
            return true;
        }
        if (pPrevious != nullptr)
            pPrevious->m_pNext = pEntry->m_pNext;
        else
            m_pHead = pEntry->m_pNext;
        if (m_pTail == pEntry)
            m_pTail = pPrevious;
        delete pEntry;
        return true;
    }
    return false;
}

void CEventBase::RemoveAllEntries()
{
    if (m_uCallDepth > 0)
    {
        for (SEntry* pEntry = m_pHead; pEntry != nullptr; pEntry = pEntry->m_pNext)
            pEntry->m_State = StateRemoved;
        return;
    }
    while (m_pHead != nullptr)
    {
        SEntry* pNext = m_pHead->m_pNext;
        delete m_pHead;
        m_pHead = pNext;
    }
    m_pTail = nullptr;
}

void CEventBase::EndRaise()
{
    if (--m_uCallDepth > 0)
        return;
    SEntry* pPrevious = nullptr;
    for (SEntry* pEntry = m_pHead; pEntry != nullptr;)
    {
        SEntry* pNext = pEntry->m_pNext;
        if (pEntry->m_State == StateRemoved)
        {
            if (pPrevious != nullptr)
                pPrevious->m_pNext = pNext;
            else
                m_pHead = pNext;
            if (m_pTail == pEntry)
                m_pTail = pPrevious;
            delete pEntry;
        }
        else
        {
            pPrevious = pEntry;
        }
        pEntry = pNext;
    }
}
} // namespace Base
