/*
 * Unlocking clears the lock and raises the achievement's own event, on which two kinds of
 * subscriber sit. The manager's passes the unlock on to its common event, and those of dependent
 * achievements check whether they can now unlock too, which repeats the same path one link
 * further. File-level state shared by all achievements limits how deep these reports nest and
 * queues the rest. Because handlers may destroy achievements during a report, the manager unlinks
 * a destroyed one at once but keeps the object until its event has ended.
 */
#include "game/AchievementManager.h"

#include <algorithm>
#include <deque>

#include "base/Assert.h"
#include "base/CRC32.h"
#include "engine/app/Application.h"
#include "engine/app/Localizer.h"
#include "game/DataFileRequest.h"

namespace Game
{
namespace
{
const Base::CString& Localize(const Base::CString& _strIdentifier)
{
    // Returned by reference when there is no application or localizer, so it has to outlive the
    // call.
    static const Base::CString s_strEmpty;
    Engine::CApplication* pApplication = Engine::GetApplication();
    Engine::CLocalizer* pLocalizer = pApplication != nullptr ? pApplication->GetLocalizer() : nullptr;
    return pLocalizer != nullptr ? pLocalizer->LocalizeText(_strIdentifier) : s_strEmpty;
}

// Compares addresses without following them, so null or an unknown pointer is simply not found.
// Removing the first match is enough, since AddAchievementNeeded lets no pointer in twice.
template <class T>
bool Erase(std::vector<T*>& _List, const T* _pItem)
{
    auto oIter = std::find(_List.begin(), _List.end(), _pItem);
    if (oIter == _List.end())
        return false;
    _List.erase(oIter);
    return true;
}
} // namespace

CAchievement::CAchievement(const Base::CString& _strName, const Base::CString& _strNameIdentifier,
                           const Base::CString& _strDescriptionIdentifier,
                           const Engine::CTypedResourceHandle<Engine::CMaterial>& _Preview)
    : m_strNameIdentifier(_strNameIdentifier), m_strDescriptionIdentifier(_strDescriptionIdentifier),
      m_strName(_strName), m_ID(Base::CCRC32::Compute(_strName.data(), _strName.size())), m_Preview(_Preview)
{
    m_NeededSubscriber.Set(this, &CAchievement::OnNeededUnlocked);
}

CAchievement::~CAchievement()
{
    ReleaseHandleId();
    // Every pointer left here must still be alive. RemoveAchievementNeeded takes out one that is
    // being destroyed, and the manager's destructor empties the list beforehand.
    for (CAchievement* pNeeded : m_Subscribed)
        pNeeded->UnregisterFromEventUnlocked(&m_NeededSubscriber);
}

namespace
{
// Chains as deep as menus make are reported inside the report that
// unlocked them; deeper links wait until the outermost report is over, so
// the stack never grows with a chain's length.
constexpr uint32_t kNestedReports = 32;
// Unlocks to report once the outermost report is over, in the order they
// happened; by handle, since a handler may destroy one meanwhile.
std::deque<Base::CHandle<CAchievement>> s_WaitingUnlocks;
// Reports running now across all achievements, where m_uRaiseDepth counts those of a single one.
uint32_t s_uReporting = 0;
bool s_bRaisingWaiting = false;
} // namespace

// In a chain of 40 where each needs the one before, unlocking the first nests reports 1 to 32. The
// 33rd is already unlocked but finds the count at 32 and is queued. Once the count is back to 0 it
// is reported from the queue, and the remaining seven nest inside it, to a depth of 8.
void CAchievement::RaiseUnlocked()
{
    if (s_uReporting >= kNestedReports)
    {
        s_WaitingUnlocks.emplace_back(this);
        return;
    }
    {
        // Whatever a handler throws, the report is over when it leaves.
        struct SReport
        {
            uint32_t& m_uDepth;
            explicit SReport(uint32_t& _uDepth) : m_uDepth(_uDepth) { ++s_uReporting, ++m_uDepth; }
            ~SReport() { --s_uReporting, --m_uDepth; }
        } Report(m_uRaiseDepth);
        // During this call m_uRaiseDepth is above zero, which makes DestroyAchievement keep the
        // object instead of deleting it under its own event.
        m_Unlocked.Call(this);
    }
    // No member may be touched from here on: the depth has dropped again, so a handler run from
    // the queue can get this achievement deleted.
    if (s_uReporting == 0)
        RaiseWaitingUnlocks();
}

void CAchievement::RaiseWaitingUnlocks()
{
    // The loop below comes back here through RaiseUnlocked each time the count returns to zero.
    // The loop already running takes whatever was queued meanwhile, so the stack stays flat.
    if (s_bRaisingWaiting)
        return;
    struct SRaising
    {
        SRaising() { s_bRaisingWaiting = true; }
        ~SRaising() { s_bRaisingWaiting = false; }
    } Raising;
    while (!s_WaitingUnlocks.empty())
    {
        CAchievement* pAchievement = s_WaitingUnlocks.front().Get();
        // Removed before its report, so a handler that throws cannot cause the same unlock to be
        // taken from the queue twice.
        s_WaitingUnlocks.pop_front();
        // One locked again meanwhile is not reported as unlocked.
        if (pAchievement == nullptr || pAchievement->m_bDestroyed || pAchievement->m_bLocked)
            continue;
        pAchievement->RaiseUnlocked();
    }
}

void CAchievement::Unlock()
{
    if (!m_bLocked)
        return;
    // Must come before the event: dependents ask IsLocked while it is raised, and a handler
    // calling Unlock again must find nothing left to do.
    m_bLocked = false;
    RaiseUnlocked();
}

const Base::CString& CAchievement::GetLocalizedName() const
{
    return Localize(m_strNameIdentifier);
}

const Base::CString& CAchievement::GetLocalizedDescription() const
{
    return Localize(m_strDescriptionIdentifier);
}

void CAchievement::AddAchievementNeeded(CAchievement* _pAchievement)
{
    // A second entry would also mean a second subscription to the same event. Adding one that is
    // already unlocked does not unlock this achievement, as the check runs only in
    // OnNeededUnlocked.
    if (_pAchievement == nullptr || _pAchievement == this ||
        std::find(m_AchievementsNeeded.begin(), m_AchievementsNeeded.end(), _pAchievement) !=
            m_AchievementsNeeded.end())
        return;
    _pAchievement->RegisterToEventUnlocked(&m_NeededSubscriber);
    m_Subscribed.push_back(_pAchievement);
    m_AchievementsNeeded.push_back(_pAchievement);
}

void CAchievement::RemoveAchievementNeeded(CAchievement* _pAchievement)
{
    if (Erase(m_Subscribed, _pAchievement))
        _pAchievement->UnregisterFromEventUnlocked(&m_NeededSubscriber);
    Erase(m_AchievementsNeeded, _pAchievement);
}

void CAchievement::OnNeededUnlocked(CAchievement* _pNeeded)
{
    if (Erase(m_Subscribed, _pNeeded))
        _pNeeded->UnregisterFromEventUnlocked(&m_NeededSubscriber);
    // The full list is checked, not m_Subscribed. With A and B needed, A's unlock stops at the
    // locked B; B's unlock finds both open and goes on.
    for (const CAchievement* pNeeded : m_AchievementsNeeded)
    {
        if (pNeeded->IsLocked())
            return;
    }
    Unlock();
}

CAchievementManager::CAchievementManager()
{
    m_UnlockedSubscriber.Set(this, &CAchievementManager::OnUnlocked);
}

CAchievementManager::~CAchievementManager()
{
    // All go together: none need forget the others one by one, a walk of
    // every achievement for each. The lists of needed achievements are let
    // go first, so none reaches one deleted before it; each subscription
    // ends with its event or its subscriber.
    for (std::vector<std::unique_ptr<CAchievement>>* pList : {&m_Achievements, &m_Destroyed})
    {
        for (const std::unique_ptr<CAchievement>& pAchievement : *pList)
        {
            pAchievement->m_bDestroyed = true;
            // With this list empty, the achievement's destructor has nobody to unregister from and
            // so cannot reach one deleted earlier.
            pAchievement->m_Subscribed.clear();
            pAchievement->m_AchievementsNeeded.clear();
        }
    }
    m_Achievements.clear();
    m_Destroyed.clear();
}

CAchievement* CAchievementManager::CreateAchievement(const Base::CString& _strName,
                                                     const Base::CString& _strNameIdentifier,
                                                     const Base::CString& _strDescriptionIdentifier,
                                                     const Base::CFileName& _PreviewFileName)
{
    BuryDestroyed();
    Engine::CTypedResourceHandle<Engine::CMaterial> Preview;
    Preview = RequestDataFile(_PreviewFileName, "Achievement preview");
    m_Achievements.push_back(
        std::make_unique<CAchievement>(_strName, _strNameIdentifier, _strDescriptionIdentifier, Preview));
    // The object lives on the heap, so this pointer stays good when the vector grows.
    CAchievement* pAchievement = m_Achievements.back().get();
    pAchievement->RegisterToEventUnlocked(&m_UnlockedSubscriber);
    return pAchievement;
}

void CAchievementManager::DestroyAchievement(CAchievement* _pAchievement)
{
    BuryDestroyed();
    auto oIter = std::find_if(m_Achievements.begin(), m_Achievements.end(),
                              [_pAchievement](const std::unique_ptr<CAchievement>& _p) { return _p.get() == _pAchievement; });
    Base::Assert(oIter != m_Achievements.end(), "m_Achievements.DoesContain(_pAchievement)", "", 0);
    // The assertion may return, so an unknown pointer, or one destroyed before, is also turned
    // away here.
    if (oIter == m_Achievements.end())
        return;
    // Ownership moves out first, so erasing the slot does not delete an achievement that is still
    // to be unlinked.
    std::unique_ptr<CAchievement> pAchievement = std::move(*oIter);
    m_Achievements.erase(oIter);
    pAchievement->m_bDestroyed = true;
    // No achievement may keep waiting on, or listening to, one that goes.
    for (const std::unique_ptr<CAchievement>& pOther : m_Achievements)
        pOther->RemoveAchievementNeeded(pAchievement.get());
    for (const std::unique_ptr<CAchievement>& pOther : m_Destroyed)
        pOther->RemoveAchievementNeeded(pAchievement.get());
    pAchievement->UnregisterFromEventUnlocked(&m_UnlockedSubscriber);
    // Otherwise the local pointer deletes it on return.
    if (pAchievement->IsRaisingUnlocked())
        m_Destroyed.push_back(std::move(pAchievement));
}

// Runs at the start of each create and destroy, so an achievement whose event has ended stays in
// memory until the next of those calls or the manager's end.
void CAchievementManager::BuryDestroyed()
{
    std::erase_if(m_Destroyed, [](const std::unique_ptr<CAchievement>& _p) { return !_p->IsRaisingUnlocked(); });
}

CAchievement* CAchievementManager::GetAchievementByIndex(uint32_t _Index) const
{
    // Positions are not lasting keys: destroying index 1 of three moves the last from index 2 to
    // 1.
    return _Index < m_Achievements.size() ? m_Achievements[_Index].get() : nullptr;
}

CAchievement* CAchievementManager::GetAchievementByName(const Base::CString& _strName) const
{
    for (const std::unique_ptr<CAchievement>& pAchievement : m_Achievements)
    {
        if (pAchievement->GetName() == _strName)
            return pAchievement.get();
    }
    return nullptr;
}

CAchievement* CAchievementManager::GetAchievementByID(uint32_t _ID) const
{
    for (const std::unique_ptr<CAchievement>& pAchievement : m_Achievements)
    {
        if (pAchievement->GetID() == _ID)
            return pAchievement.get();
    }
    return nullptr;
}

bool CAchievementManager::HoldsAchievement(const Base::CHandle<CAchievement>& _Achievement) const
{
    const CAchievement* pAchievement = _Achievement.Get();
    if (pAchievement == nullptr)
        return false;
    // Live, so comparing with the held ones is identity.
    return std::any_of(m_Achievements.begin(), m_Achievements.end(),
                       [pAchievement](const std::unique_ptr<CAchievement>& _p) { return _p.get() == pAchievement; });
}
} // namespace Game
