// Achievements: keyed by the CRC-32 of their name, each unlock reported once
// through the manager's one event, a quiet unlock (a save applied) not at
// all; chains that unlock an achievement when the last one it needs does;
// destroying one that others need or that is raising its own event.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/CRC32.h"
#include "base/EventSubscriber.h"
#include "game/AchievementManager.h"
#include "tests/support/TestSupport.h"

namespace
{
class CUnlocks : public Base::CEventSubscriber<void(Game::CAchievement*)>
{
public:
    void Call(Game::CAchievement* _pAchievement) override
    {
        m_Unlocked.push_back(_pAchievement->GetName());
        if (m_OnCall)
            m_OnCall(_pAchievement);
    }
    std::vector<std::string> m_Unlocked;
    std::function<void(Game::CAchievement*)> m_OnCall;
};

class Achievements : public testing::Test
{
protected:
    void SetUp() override { m_Manager.RegisterToEventAchievementUnlocked(&m_Unlocks); }
    void TearDown() override { m_Manager.UnregisterFromEventAchievementUnlocked(&m_Unlocks); }

    Game::CAchievementManager m_Manager;
    CUnlocks m_Unlocks;
};

TEST_F(Achievements, ReportsEachUnlockOnce)
{
    Game::CAchievement* pFirst = m_Manager.CreateAchievement("FirstBlood");
    Game::CAchievement* pSecond = m_Manager.CreateAchievement("Saviour");
    EXPECT_TRUE(pFirst->IsLocked());
    EXPECT_EQ(pFirst->GetID(), Base::CCRC32::Compute("FirstBlood", 10));
    EXPECT_EQ(m_Manager.GetAchievementByID(pSecond->GetID()), pSecond);
    EXPECT_EQ(m_Manager.GetAchievementByID(0), nullptr);
    EXPECT_EQ(m_Manager.GetAchievementByIndex(2), nullptr);

    pFirst->Unlock();
    pFirst->Unlock();
    pSecond->UnlockQuietly();
    EXPECT_EQ(m_Unlocks.m_Unlocked, std::vector<std::string>{"FirstBlood"});
    EXPECT_FALSE(pSecond->IsLocked());

    // Relocked, it reports its next unlock again.
    pFirst->Lock();
    EXPECT_TRUE(pFirst->IsLocked());
    pFirst->Unlock();
    EXPECT_EQ(m_Unlocks.m_Unlocked.size(), 2u);
}

TEST_F(Achievements, AChainUnlocksWhenTheLastNeededOneDoes)
{
    Game::CAchievement* pA = m_Manager.CreateAchievement("A");
    Game::CAchievement* pB = m_Manager.CreateAchievement("B");
    Game::CAchievement* pC = m_Manager.CreateAchievement("C");
    pA->AddAchievementNeeded(pB);
    pA->AddAchievementNeeded(pC);
    // Twice, and itself: one entry, one subscription, no loop.
    pA->AddAchievementNeeded(pB);
    pA->AddAchievementNeeded(pA);
    EXPECT_EQ(pA->GetAchievementsNeeded(), (std::vector<Game::CAchievement*>{pB, pC}));

    pB->Unlock();
    EXPECT_TRUE(pA->IsLocked());
    pC->Unlock();
    EXPECT_FALSE(pA->IsLocked());
    EXPECT_EQ(m_Unlocks.m_Unlocked, (std::vector<std::string>{"B", "C", "A"}));

    // The chain fired once: relocking and unlocking C does not unlock A
    // again, which stays unlocked.
    pC->Lock();
    pC->Unlock();
    EXPECT_EQ(m_Unlocks.m_Unlocked, (std::vector<std::string>{"B", "C", "A", "C"}));
}

TEST_F(Achievements, ChainsGoOnThroughSeveralLevels)
{
    Game::CAchievement* pTop = m_Manager.CreateAchievement("Top");
    Game::CAchievement* pMiddle = m_Manager.CreateAchievement("Middle");
    Game::CAchievement* pBottom = m_Manager.CreateAchievement("Bottom");
    pTop->AddAchievementNeeded(pMiddle);
    pMiddle->AddAchievementNeeded(pBottom);
    pBottom->Unlock();
    EXPECT_EQ(m_Unlocks.m_Unlocked, (std::vector<std::string>{"Bottom", "Middle", "Top"}));
}

// Scripts make the chains: however long one is, unlocking its end unlocks
// (and reports) every link, from the end, without the stack growing with it.
TEST(AchievementChains, ALongChainUnlocksEveryLinkInOrder)
{
    const uint32_t kLinks = 200000;
    const TestSupport::SChildCost Cost = TestSupport::RunInChild(
        [&]
        {
            auto pManager = std::make_unique<Game::CAchievementManager>();
            CUnlocks Unlocks;
            pManager->RegisterToEventAchievementUnlocked(&Unlocks);
            std::vector<Game::CAchievement*> Chain;
            for (uint32_t i = 0; i < kLinks; ++i)
            {
                Chain.push_back(pManager->CreateAchievement(std::to_string(i)));
                if (i != 0)
                    Chain[i - 1]->AddAchievementNeeded(Chain[i]);
            }
            Chain.back()->Unlock();
            bool bInOrder = Unlocks.m_Unlocked.size() == kLinks && !Chain.front()->IsLocked();
            for (uint32_t i = 0; bInOrder && i < kLinks; ++i)
                bInOrder = Unlocks.m_Unlocked[i] == std::to_string(kLinks - 1 - i);
            pManager->UnregisterFromEventAchievementUnlocked(&Unlocks);
            return bInOrder;
        },
        60);
    EXPECT_TRUE(Cost.m_bSucceeded);
}

// The manager goes at every quit, with however many achievements the
// scripts made, in step with their number.
TEST(AchievementChains, ManyAchievementsGoInStepWithTheirNumber)
{
    const uint32_t kAchievements = 200000;
    const TestSupport::SChildCost Cost = TestSupport::RunInChild(
        [&]
        {
            auto pManager = std::make_unique<Game::CAchievementManager>();
            Game::CAchievement* pPrevious = nullptr;
            for (uint32_t i = 0; i < kAchievements; ++i)
            {
                Game::CAchievement* pAchievement = pManager->CreateAchievement(std::to_string(i));
                // Each needs the one made before and the one made after it.
                pAchievement->AddAchievementNeeded(pPrevious);
                if (pPrevious != nullptr)
                    pPrevious->AddAchievementNeeded(pAchievement);
                pPrevious = pAchievement;
            }
            pManager.reset();
            return true;
        },
        60);
    EXPECT_TRUE(Cost.m_bSucceeded);
}

TEST_F(Achievements, AQuietUnlockOfANeededOneStartsNoChain)
{
    Game::CAchievement* pA = m_Manager.CreateAchievement("A");
    Game::CAchievement* pB = m_Manager.CreateAchievement("B");
    pA->AddAchievementNeeded(pB);
    pB->UnlockQuietly();
    EXPECT_TRUE(pA->IsLocked());
    EXPECT_TRUE(m_Unlocks.m_Unlocked.empty());
}

TEST_F(Achievements, SameNamesShareAnIdAndLookUpsGiveTheFirstMade)
{
    Game::CAchievement* pFirst = m_Manager.CreateAchievement("Twin", "Name1");
    Game::CAchievement* pSecond = m_Manager.CreateAchievement("Twin", "Name2");
    EXPECT_EQ(pFirst->GetID(), pSecond->GetID());
    EXPECT_EQ(m_Manager.GetAchievementByID(pSecond->GetID()), pFirst);
    EXPECT_EQ(m_Manager.GetAchievementByName("Twin"), pFirst);
    EXPECT_EQ(m_Manager.GetAchievementByName("twin"), nullptr);
    EXPECT_EQ(m_Manager.GetAchievementCount(), 2u);
    EXPECT_EQ(m_Manager.GetAchievementByIndex(1), pSecond);
    EXPECT_EQ(pSecond->GetNameIdentifier(), "Name2");
}

// One that others need goes: they no longer wait on it nor listen to it, and
// unlocking what remains still works.
TEST_F(Achievements, DestroyingANeededOneLeavesNoDanglingDependency)
{
    Game::CAchievement* pA = m_Manager.CreateAchievement("A");
    Game::CAchievement* pB = m_Manager.CreateAchievement("B");
    Game::CAchievement* pC = m_Manager.CreateAchievement("C");
    pA->AddAchievementNeeded(pB);
    pA->AddAchievementNeeded(pC);
    pB->AddAchievementNeeded(pC);
    const Base::CHandle<Game::CAchievement> B(pB);
    EXPECT_TRUE(m_Manager.HoldsAchievement(B));
    m_Manager.DestroyAchievement(pB);
    EXPECT_EQ(m_Manager.GetAchievementCount(), 2u);
    EXPECT_FALSE(m_Manager.HoldsAchievement(B));
    // Whatever is made next, at whatever address, the old handle stays dead.
    for (int i = 0; i < 8; ++i)
        m_Manager.CreateAchievement(Base::CString("Next") + Base::ConvertToString(i));
    EXPECT_FALSE(m_Manager.HoldsAchievement(B));
    EXPECT_EQ(pA->GetAchievementsNeeded(), std::vector<Game::CAchievement*>{pC});
    pC->Unlock();
    EXPECT_FALSE(pA->IsLocked());
    EXPECT_EQ(m_Unlocks.m_Unlocked, (std::vector<std::string>{"C", "A"}));
}

TEST_F(Achievements, DestroyingOneThatWaitsLeavesWhatItNeeded)
{
    Game::CAchievement* pA = m_Manager.CreateAchievement("A");
    Game::CAchievement* pB = m_Manager.CreateAchievement("B");
    pA->AddAchievementNeeded(pB);
    m_Manager.DestroyAchievement(pA);
    pB->Unlock();
    EXPECT_EQ(m_Unlocks.m_Unlocked, std::vector<std::string>{"B"});
}

TEST_F(Achievements, DestroyingOneTheManagerDoesNotHoldIsReported)
{
    Game::CAchievementManager Other;
    Game::CAchievement* pForeign = Other.CreateAchievement("Foreign");
    m_Manager.CreateAchievement("Own");
    TestSupport::CAssertionRecorder Reports;
    m_Manager.DestroyAchievement(pForeign);
    m_Manager.DestroyAchievement(nullptr);
    EXPECT_EQ(Reports.GetCount(), 2u);
    EXPECT_TRUE(Reports.Contains("m_Achievements.DoesContain(_pAchievement)"));
    EXPECT_EQ(Other.GetAchievementByName("Foreign"), pForeign);
    EXPECT_EQ(m_Manager.GetAchievementCount(), 1u);
}

// A handler of the unlock may destroy the very achievement being reported:
// it leaves the manager at once and is deleted once its event is over.
TEST_F(Achievements, DestroyedFromItsOwnUnlockIsDeletedAfterwards)
{
    Game::CAchievement* pA = m_Manager.CreateAchievement("A");
    Game::CAchievement* pB = m_Manager.CreateAchievement("B");
    pB->AddAchievementNeeded(pA);
    const Base::CHandle<Game::CAchievement> A(pA);
    m_Unlocks.m_OnCall = [this](Game::CAchievement* _pAchievement) {
        if (_pAchievement->GetName() == "A")
            m_Manager.DestroyAchievement(_pAchievement);
    };
    pA->Unlock();
    EXPECT_FALSE(m_Manager.HoldsAchievement(A));
    // B was no longer waiting on A when A's event reached it.
    EXPECT_TRUE(pB->IsLocked());
    EXPECT_EQ(m_Unlocks.m_Unlocked, std::vector<std::string>{"A"});
    m_Manager.CreateAchievement("C");
    EXPECT_EQ(m_Manager.GetAchievementCount(), 2u);
}

TEST_F(Achievements, APreviewOfNoKnownTypeIsReportedAndLeftOut)
{
    TestSupport::CAssertionRecorder Reports;
    Game::CAchievement* pA = m_Manager.CreateAchievement("A", "", "", Base::CFileName("Data/Preview.nosuchtype"));
    ASSERT_NE(pA, nullptr);
    EXPECT_FALSE(pA->GetPreviewMaterial().IsValidHandle());
    EXPECT_EQ(Reports.GetCount(), 1u);
}
} // namespace
