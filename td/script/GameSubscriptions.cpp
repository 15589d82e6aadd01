#include "td/script/GameSubscriptions.h"

#include <algorithm>

#include "base/Actor.h"

namespace TD
{
CGameSubscriptions& CGameSubscriptions::Get()
{
    static CGameSubscriptions s_Subscriptions;
    return s_Subscriptions;
}

void CGameSubscriptions::Track(void* _pOwner, Base::SHandleId _OwnerId, void* _pKey, void* _pSubscriber,
                               RemoveFunction _pRemove, ReleaseFunction _pRelease, const void* _pModule)
{
    // Looked over only once the list has doubled since the last look: each
    // subscription pays a bounded share, and the entries of gone owners
    // never outnumber the rest by much.
    if (m_Entries.size() >= m_uPruneAt)
    {
        Prune();
        m_uPruneAt = std::max(kFirstPrune, 2 * m_Entries.size());
    }
    m_Entries.push_back({_pOwner, _OwnerId, _pKey, _pSubscriber, _pRemove, _pRelease, _pModule});
}

void CGameSubscriptions::ForgetModule(const void* _pModule)
{
    if (_pModule == nullptr)
        return;
    // Taken out first: a handler let go here may unsubscribe others.
    // One pass: the others keep their order.
    std::vector<SEntry> Gone;
    const auto oEnd = std::remove_if(m_Entries.begin(), m_Entries.end(), [&Gone, _pModule](const SEntry& _Entry) {
        if (_Entry.m_pModule != _pModule)
            return false;
        Gone.push_back(_Entry);
        return true;
    });
    m_Entries.erase(oEnd, m_Entries.end());
    for (const SEntry& Entry : Gone)
    {
        if (IsOwnerAlive(Entry))
            Entry.m_pRemove(Entry.m_pOwner, Entry.m_pHandler);
        Entry.m_pRelease(Entry.m_pHandler);
    }
}

bool CGameSubscriptions::Untrack(void* _pOwner, void* _pKey, RemoveFunction _pRemove)
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const SEntry Entry = m_Entries[i];
        if (Entry.m_pOwner != _pOwner || Entry.m_pKey != _pKey || Entry.m_pRemove != _pRemove ||
            !IsOwnerAlive(Entry))
            continue;
        m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
        Entry.m_pRemove(Entry.m_pOwner, Entry.m_pHandler);
        Entry.m_pRelease(Entry.m_pHandler);
        return true;
    }
    return false;
}

void CGameSubscriptions::Clear()
{
    // Taken out first: a handler let go here may unsubscribe others.
    std::vector<SEntry> Entries;
    Entries.swap(m_Entries);
    m_uPruneAt = kFirstPrune;
    for (const SEntry& Entry : Entries)
    {
        if (IsOwnerAlive(Entry))
            Entry.m_pRemove(Entry.m_pOwner, Entry.m_pHandler);
        Entry.m_pRelease(Entry.m_pHandler);
    }
}

bool CGameSubscriptions::IsOwnerAlive(const SEntry& _Entry)
{
    return _Entry.m_OwnerId.IsNull() || Base::CHandle<Base::CActor>::FromId(_Entry.m_OwnerId).IsAlive();
}

void CGameSubscriptions::Prune()
{
    m_uOwnersChecked += m_Entries.size();
    std::vector<SEntry> Gone;
    const auto oEnd = std::remove_if(m_Entries.begin(), m_Entries.end(), [&Gone](const SEntry& _Entry) {
        if (IsOwnerAlive(_Entry))
            return false;
        Gone.push_back(_Entry);
        return true;
    });
    m_Entries.erase(oEnd, m_Entries.end());
    for (const SEntry& Entry : Gone)
        Entry.m_pRelease(Entry.m_pHandler);
}
} // namespace TD
