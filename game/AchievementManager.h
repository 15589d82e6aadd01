// The game's achievements: made by the game scripts, each unlocked once, and
// every unlock reported through the manager's one event (the Steam layer and
// the saves listen there). Achievements are keyed by the CRC-32 of their
// name, the key saves store.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "base/String.h"
#include "base/Uncopyable.h"

namespace Game
{
class CAchievement : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CAchievement, Base::IUncopyable)
public:
    using UnlockedEvent = Base::CEvent<void(CAchievement*)>;

    explicit CAchievement(const Base::CString& _strName);

    // Raises Unlocked only on the change from locked.
    void Unlock();
    void Lock() { m_bLocked = true; }
    // What applying a save does: no event.
    void UnlockQuietly() { m_bLocked = false; }
    bool IsLocked() const { return m_bLocked; }
    const Base::CString& GetName() const { return m_strName; }
    uint32_t GetID() const { return m_ID; }

    void RegisterToEventUnlocked(UnlockedEvent::Subscriber* _pS) { m_Unlocked.AddSubscriber(_pS); }
    void UnregisterFromEventUnlocked(UnlockedEvent::Subscriber* _pS) { m_Unlocked.RemoveSubscriber(_pS); }

private:
    UnlockedEvent m_Unlocked;
    Base::CString m_strName;
    uint32_t m_ID;
    bool m_bLocked = true;
};

class CAchievementManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CAchievementManager, Base::IUncopyable)
public:
    CAchievementManager();
    ~CAchievementManager() override;

    // Owned by the manager, which hears its unlock.
    CAchievement* CreateAchievement(const Base::CString& _strName);
    size_t GetAchievementCount() const { return m_Achievements.size(); }
    CAchievement* GetAchievement(size_t _Index) const;
    // Null when no achievement has that key.
    CAchievement* FindAchievement(uint32_t _ID) const;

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

    Base::CEventMemberSubscriber<CAchievementManager, void(CAchievement*)> m_UnlockedSubscriber;
    CAchievement::UnlockedEvent m_AchievementUnlocked;
    std::vector<std::unique_ptr<CAchievement>> m_Achievements;
};
} // namespace Game
