#include "game/AchievementManager.h"

#include "base/CRC32.h"

namespace Game
{
CAchievement::CAchievement(const Base::CString& _strName)
    : m_strName(_strName), m_ID(Base::CCRC32::Compute(_strName.data(), _strName.size()))
{
}

void CAchievement::Unlock()
{
    if (!m_bLocked)
        return;
    m_bLocked = false;
    m_Unlocked.Call(this);
}

CAchievementManager::CAchievementManager()
{
    m_UnlockedSubscriber.Set(this, &CAchievementManager::OnUnlocked);
}

CAchievementManager::~CAchievementManager()
{
    for (const std::unique_ptr<CAchievement>& pAchievement : m_Achievements)
        pAchievement->UnregisterFromEventUnlocked(&m_UnlockedSubscriber);
}

CAchievement* CAchievementManager::CreateAchievement(const Base::CString& _strName)
{
    m_Achievements.push_back(std::make_unique<CAchievement>(_strName));
    CAchievement* pAchievement = m_Achievements.back().get();
    pAchievement->RegisterToEventUnlocked(&m_UnlockedSubscriber);
    return pAchievement;
}

CAchievement* CAchievementManager::GetAchievement(size_t _Index) const
{
    return _Index < m_Achievements.size() ? m_Achievements[_Index].get() : nullptr;
}

CAchievement* CAchievementManager::FindAchievement(uint32_t _ID) const
{
    for (const std::unique_ptr<CAchievement>& pAchievement : m_Achievements)
    {
        if (pAchievement->GetID() == _ID)
            return pAchievement.get();
    }
    return nullptr;
}
} // namespace Game
