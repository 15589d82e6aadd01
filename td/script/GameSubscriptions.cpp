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
                               RemoveFunction _pRemove, ReleaseFunction _pRelease, const void* _pModule,
                               ModuleFunction _pModuleOf)
{
    // Looked over only once the list has doubled since the last look: each
    // subscription pays a bounded share, and the entries of gone owners
    // never outnumber the rest by much.
    if (m_Entries.size() >= m_uPruneAt)
    {
        Prune();
        m_uPruneAt = std::max(kFirstPrune, 2 * m_Entries.size());
    }
    // Among entries of the same owner and key the newest goes last.
    m_Entries.emplace(SKey{_pOwner, _pKey},
                      SEntry{_pOwner, _OwnerId, _pKey, _pSubscriber, _pRemove, _pRelease, _pModule, _pModuleOf,
                             m_uNextSerial++});
}

void CGameSubscriptions::ForgetModule(const void* _pModule)
{
    if (_pModule == nullptr)
        return;
    // Taken out first: a handler let go here may unsubscribe others.
    std::vector<SEntry> Gone;
    for (auto oEntry = m_Entries.begin(); oEntry != m_Entries.end();)
    {
        if (!RunsModule(oEntry->second, _pModule))
        {
            ++oEntry;
            continue;
        }
        Gone.push_back(oEntry->second);
        oEntry = m_Entries.erase(oEntry);
    }
    SortBySerial(Gone);
    for (const SEntry& Entry : Gone)
    {
        if (IsOwnerAlive(Entry))
            Entry.m_pRemove(Entry.m_pOwner, Entry.m_pHandler);
        Entry.m_pRelease(Entry.m_pHandler);
    }
}

bool CGameSubscriptions::Untrack(void* _pOwner, void* _pKey, RemoveFunction _pRemove)
{
    // Only the entries of that owner and key are looked at, the first made
    // first.
    const auto [oBegin, oEnd] = m_Entries.equal_range(SKey{_pOwner, _pKey});
    for (auto oEntry = oBegin; oEntry != oEnd; ++oEntry)
    {
        const SEntry Entry = oEntry->second;
        ++m_uEntriesCompared;
        if (Entry.m_pRemove != _pRemove || !IsOwnerAlive(Entry))
            continue;
        m_Entries.erase(oEntry);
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
    Entries.reserve(m_Entries.size());
    for (const auto& Entry : m_Entries)
        Entries.push_back(Entry.second);
    m_Entries.clear();
    m_uPruneAt = kFirstPrune;
    SortBySerial(Entries);
    for (const SEntry& Entry : Entries)
    {
        if (IsOwnerAlive(Entry))
            Entry.m_pRemove(Entry.m_pOwner, Entry.m_pHandler);
        Entry.m_pRelease(Entry.m_pHandler);
    }
}

void CGameSubscriptions::SortBySerial(std::vector<SEntry>& _Entries)
{
    std::sort(_Entries.begin(), _Entries.end(),
              [](const SEntry& _A, const SEntry& _B) { return _A.m_uSerial < _B.m_uSerial; });
}

bool CGameSubscriptions::RunsModule(const SEntry& _Entry, const void* _pModule)
{
    // The handler holds its function, so asking it is safe whatever its
    // owner became.
    return _Entry.m_pModule == _pModule ||
           (_Entry.m_pModuleOf != nullptr && _Entry.m_pModuleOf(_Entry.m_pKey) == _pModule);
}

bool CGameSubscriptions::IsOwnerAlive(const SEntry& _Entry)
{
    return _Entry.m_OwnerId.IsNull() || Base::CHandle<Base::CActor>::FromId(_Entry.m_OwnerId).IsAlive();
}

void CGameSubscriptions::Prune()
{
    m_uOwnersChecked += m_Entries.size();
    std::vector<SEntry> Gone;
    for (auto oEntry = m_Entries.begin(); oEntry != m_Entries.end();)
    {
        if (IsOwnerAlive(oEntry->second))
        {
            ++oEntry;
            continue;
        }
        Gone.push_back(oEntry->second);
        oEntry = m_Entries.erase(oEntry);
    }
    SortBySerial(Gone);
    for (const SEntry& Entry : Gone)
        Entry.m_pRelease(Entry.m_pHandler);
}
} // namespace TD
