// Achievements: keyed by the CRC-32 of their name, each unlock reported once
// through the manager's one event, a quiet unlock (a save applied) not at all.
#include <gtest/gtest.h>

#include <vector>

#include "base/CRC32.h"
#include "base/EventSubscriber.h"
#include "game/AchievementManager.h"

namespace
{
class CUnlocks : public Base::CEventSubscriber<void(Game::CAchievement*)>
{
public:
    void Call(Game::CAchievement* _pAchievement) override { m_Unlocked.push_back(_pAchievement); }
    std::vector<Game::CAchievement*> m_Unlocked;
};

TEST(AchievementManager, ReportsEachUnlockOnce)
{
    Game::CAchievementManager Manager;
    CUnlocks Unlocks;
    Manager.RegisterToEventAchievementUnlocked(&Unlocks);
    Game::CAchievement* pFirst = Manager.CreateAchievement("FirstBlood");
    Game::CAchievement* pSecond = Manager.CreateAchievement("Saviour");
    EXPECT_TRUE(pFirst->IsLocked());
    EXPECT_EQ(pFirst->GetID(), Base::CCRC32::Compute("FirstBlood", 10));
    EXPECT_EQ(Manager.GetAchievementByID(pSecond->GetID()), pSecond);
    EXPECT_EQ(Manager.GetAchievementByID(0), nullptr);
    EXPECT_EQ(Manager.GetAchievementByIndex(2), nullptr);

    pFirst->Unlock();
    pFirst->Unlock();
    pSecond->UnlockQuietly();
    EXPECT_EQ(Unlocks.m_Unlocked, std::vector<Game::CAchievement*>{pFirst});
    EXPECT_FALSE(pSecond->IsLocked());

    pFirst->Lock();
    pFirst->Unlock();
    EXPECT_EQ(Unlocks.m_Unlocked.size(), 2u);
    Manager.UnregisterFromEventAchievementUnlocked(&Unlocks);
}
} // namespace
