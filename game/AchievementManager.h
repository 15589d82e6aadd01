// The game's achievements: made by the game scripts, each unlocked once, and
// every unlock reported through the manager's one event (the Steam layer and
// the saves listen there). An achievement can need others: it then unlocks
// itself when the last of them does. Achievements are keyed by the CRC-32 of
// their name, the key saves store.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "base/FileName.h"
#include "base/Handle.h"
#include "base/String.h"
#include "base/Uncopyable.h"
#include "engine/render/Material.h"
#include "engine/resources/ResourceHandle.h"

namespace Game
{
// Scripts hold achievements through generational handles: one destroyed
// while a script still holds it is told, never taken for another.
class CAchievement : public Base::IUncopyable, public Base::CHandled<CAchievement>
{
    BASE_DECLARE_TYPE(CAchievement, Base::IUncopyable)
public:
    using UnlockedEvent = Base::CEvent<void(CAchievement*)>;

    // Locked; the ID is the CRC-32 of the name.
    explicit CAchievement(const Base::CString& _strName, const Base::CString& _strNameIdentifier = Base::CString(),
                          const Base::CString& _strDescriptionIdentifier = Base::CString(),
                          const Engine::CTypedResourceHandle<Engine::CMaterial>& _Preview =
                              Engine::CTypedResourceHandle<Engine::CMaterial>());
    // Leaves the events of the achievements it needs. Those that need it must
    // have let it go first (the manager sees to that).
    ~CAchievement() override;

    // Raises Unlocked only on the change from locked.
    void Unlock();
    // No event.
    void Lock() { m_bLocked = true; }
    // What applying a save does: no event.
    void UnlockQuietly() { m_bLocked = false; }
    bool IsLocked() const { return m_bLocked; }
    const Base::CString& GetName() const { return m_strName; }
    uint32_t GetID() const { return m_ID; }
    const Engine::CTypedResourceHandle<Engine::CMaterial>& GetPreviewMaterial() const { return m_Preview; }
    const Base::CString& GetNameIdentifier() const { return m_strNameIdentifier; }
    const Base::CString& GetDescriptionIdentifier() const { return m_strDescriptionIdentifier; }
    // The localizer's texts for the identifiers.
    const Base::CString& GetLocalizedName() const;
    const Base::CString& GetLocalizedDescription() const;

    // Needed once only, however often added; itself never.
    void AddAchievementNeeded(CAchievement* _pAchievement);
    // Forgets a needed achievement (one being destroyed): no unlock waits on
    // it any more.
    void RemoveAchievementNeeded(CAchievement* _pAchievement);
    const std::vector<CAchievement*>& GetAchievementsNeeded() const { return m_AchievementsNeeded; }

    void RegisterToEventUnlocked(UnlockedEvent::Subscriber* _pS) { m_Unlocked.AddSubscriber(_pS); }
    void UnregisterFromEventUnlocked(UnlockedEvent::Subscriber* _pS) { m_Unlocked.RemoveSubscriber(_pS); }
    // True while its Unlocked event is being raised: it may not be deleted.
    bool IsRaisingUnlocked() const { return m_uRaiseDepth > 0; }

private:
    friend class CAchievementManager;

    // Reports the unlock now, or, deep inside the reports of a long chain,
    // once the outermost report is over: chains of any length unlock link by
    // link without nesting every report in the one before.
    void RaiseUnlocked();
    // The reports that wait, each in its turn.
    static void RaiseWaitingUnlocks();
    // A needed achievement unlocked: when it was the last one locked, this
    // one unlocks (and reports) in turn.
    void OnNeededUnlocked(CAchievement* _pNeeded);

    std::vector<CAchievement*> m_AchievementsNeeded;
    UnlockedEvent m_Unlocked;
    Base::CEventMemberSubscriber<CAchievement, void(CAchievement*)> m_NeededSubscriber;
    // The needed achievements whose event the subscriber is still on.
    std::vector<CAchievement*> m_Subscribed;
    uint32_t m_uRaiseDepth = 0;
    bool m_bLocked = true;
    // Destroyed: an unlock it still had to report is dropped.
    bool m_bDestroyed = false;
    Base::CString m_strNameIdentifier;
    Base::CString m_strDescriptionIdentifier;
    Base::CString m_strName;
    uint32_t m_ID;
    Engine::CTypedResourceHandle<Engine::CMaterial> m_Preview;
};

class CAchievementManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CAchievementManager, Base::IUncopyable)
public:
    CAchievementManager();
    // Destroys every achievement, first to last.
    ~CAchievementManager() override;

    // The preview (when named) is loaded through the resource manager. The
    // manager owns the achievement and hears its unlock.
    CAchievement* CreateAchievement(const Base::CString& _strName,
                                    const Base::CString& _strNameIdentifier = Base::CString(),
                                    const Base::CString& _strDescriptionIdentifier = Base::CString(),
                                    const Base::CFileName& _PreviewFileName = Base::CFileName());
    // Those that need it forget it first. One the manager does not hold is
    // reported and left alone.
    void DestroyAchievement(CAchievement* _pAchievement);

    uint32_t GetAchievementCount() const { return uint32_t(m_Achievements.size()); }
    // Null past the end: indices come from scripts.
    CAchievement* GetAchievementByIndex(uint32_t _Index) const;
    // The first made with that name, or that key; null when none is.
    CAchievement* GetAchievementByName(const Base::CString& _strName) const;
    CAchievement* GetAchievementByID(uint32_t _ID) const;
    // Whether the achievement the handle names is alive and held here (not
    // destroyed, nor waiting for its event to end): decided by its id, never
    // by an address a new achievement may have taken.
    bool HoldsAchievement(const Base::CHandle<CAchievement>& _Achievement) const;

    // Raised once per reported unlock, with the achievement.
    void RegisterToEventAchievementUnlocked(CAchievement::UnlockedEvent::Subscriber* _pS)
    {
        m_AchievementUnlocked.AddSubscriber(_pS);
    }
    void UnregisterFromEventAchievementUnlocked(CAchievement::UnlockedEvent::Subscriber* _pS)
    {
        m_AchievementUnlocked.RemoveSubscriber(_pS);
    }

private:
    void OnUnlocked(CAchievement* _pAchievement) { m_AchievementUnlocked.Call(_pAchievement); }
    // Deletes the destroyed achievements no longer raising their event.
    void BuryDestroyed();

    Base::CEventMemberSubscriber<CAchievementManager, void(CAchievement*)> m_UnlockedSubscriber;
    CAchievement::UnlockedEvent m_AchievementUnlocked;
    std::vector<std::unique_ptr<CAchievement>> m_Achievements;
    // Destroyed from inside their own Unlocked event: already unlinked,
    // deleted once that event is over.
    std::vector<std::unique_ptr<CAchievement>> m_Destroyed;
};
} // namespace Game
