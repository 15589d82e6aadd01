// The story line's per-frame refresh (a locked current step is unlocked and
// the story goes back to its last unlocked step), the extra levels that are
// always open, and the player's cog count, which no amount can wrap.
#include <gtest/gtest.h>

#include <cstdint>

#include "td/app/LevelInfo.h"
#include "td/app/LevelProgression.h"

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
} // namespace
