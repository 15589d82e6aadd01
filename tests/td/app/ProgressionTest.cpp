// The story line's per-frame refresh (a locked current step is unlocked and
// the story goes back to its last unlocked step), the extra levels that are
// always open, and the player's cog count, which no amount can wrap.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "td/app/LevelInfo.h"
#include "td/app/LevelProgression.h"
#include "td/level/Player.h"

namespace
{
TEST(LevelProgression, RefreshUnlocksTheCurrentStepAndGoesBackToTheLastUnlocked)
{
    TD::CLevelProgression Story;
    for (const char* szName : {"One", "Two", "Three"})
        Story.AddStep(szName, Base::CFileName("Data/Levels/Step.ahsprogressionstep"));
    EXPECT_EQ(Story.GetCurrentStep(), nullptr);
    Story.Refresh();
    EXPECT_EQ(Story.GetCurrentIndex(), TD::CLevelProgression::NoStep);

    Story.UnlockStep(0);
    Story.SetCurrentIndex(2);
    Story.SetOver(true);
    Story.Refresh();
    EXPECT_FALSE(Story.IsStepLocked(2));
    EXPECT_TRUE(Story.IsStepLocked(1));
    EXPECT_EQ(Story.GetCurrentIndex(), 2u);
    EXPECT_FALSE(Story.IsOver());

    // An unlocked current step is left as it is.
    Story.SetCurrentIndex(0);
    Story.Refresh();
    EXPECT_EQ(Story.GetCurrentIndex(), 0u);
    EXPECT_EQ(Story.GetStep(3), nullptr);
    EXPECT_TRUE(Story.IsStepLocked(3));
}

TEST(DLCCategories, RefreshOpensEveryCategoryAndItsFirstStep)
{
    TD::CDLCCategories Extras;
    const Base::CFileName First("Data/Extras/First.ahsprogression");
    const Base::CFileName Missing("Data/Extras/Missing.ahsprogression");
    Extras.GetIndex().AddStep("First", First);
    Extras.GetIndex().AddStep("Missing", Missing);
    TD::CLevelProgression* pFirst = Extras.AddCategory(First);
    pFirst->AddStep("A", Base::CFileName("Data/Levels/A.ahsprogressionstep"));
    pFirst->AddStep("B", Base::CFileName("Data/Levels/B.ahsprogressionstep"));

    Extras.Refresh();
    EXPECT_FALSE(Extras.GetIndex().IsStepLocked(0));
    EXPECT_FALSE(Extras.GetIndex().IsStepLocked(1));
    EXPECT_FALSE(pFirst->IsStepLocked(0));
    EXPECT_TRUE(pFirst->IsStepLocked(1));
    EXPECT_EQ(Extras.FindCategory(Missing), nullptr);
}

struct SCogCase
{
    uint32_t m_Start;
    uint32_t m_Add;
    uint32_t m_Expected;
};

class PlayerCogs : public testing::TestWithParam<SCogCase>
{
};

TEST_P(PlayerCogs, AddingStopsAtTheCap)
{
    TD::CTYXPlayer Player;
    Player.SetCogs(GetParam().m_Start);
    Player.AddCogs(GetParam().m_Add);
    EXPECT_EQ(Player.GetCogs(), GetParam().m_Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerCogs,
                         testing::Values(SCogCase{0, 30, 30}, SCogCase{9990, 9, 9999}, SCogCase{9990, 10, 9999},
                                         SCogCase{5, std::numeric_limits<uint32_t>::max(), 9999},
                                         SCogCase{20000, 0, 9999}));

TEST(PlayerCogs, RemovingMoreThanHeldPaysNothing)
{
    TD::CTYXPlayer Player;
    Player.SetCogs(20);
    EXPECT_FALSE(Player.RemoveCogs(30));
    EXPECT_EQ(Player.GetCogs(), 20u);
    EXPECT_TRUE(Player.RemoveCogs(20));
    EXPECT_EQ(Player.GetCogs(), 0u);
}
} // namespace
