// The load-time tool's hook on the bundled game: with its environment value
// the game notes the main menu, asks for the story's level, notes it on
// screen and quits on its own; the tool relies on those lines coming in that
// order. Without the value (or with one that is not a step) nothing happens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "td/app/LoadTiming.h"
#include "td/level/Level.h"
#include "td/level/TDLevelInfo.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
// The index of the first log line holding the text, or the line count.
size_t LineOf(const std::vector<std::string>& _Lines, const char* _szText)
{
    return size_t(std::find_if(_Lines.begin(), _Lines.end(),
                               [&](const std::string& _strLine) {
                                   return _strLine.find(_szText) != std::string::npos;
                               }) -
                  _Lines.begin());
}

TEST(LoadTiming, NotesTheMenuAndTheLevelInOrderThenQuits)
{
    TestSupport::CScopedEnvironment Timing(TD::CLoadTiming::EnvironmentName, "0");
    TestSupport::CGameHarness Harness(TestSupport::CGameHarness::GetBundledDataFolder(), "-novsync");
    ASSERT_TRUE(Harness.Start());
    unsigned uFrames = 0;
    while (Harness.Step() && uFrames < 1000)
        ++uFrames;
    ASSERT_LT(uFrames, 1000u) << "the game did not quit on its own";

    const std::vector<std::string>& Lines = Harness.Log().m_Lines;
    const size_t uMenu = LineOf(Lines, TD::CLoadTiming::MenuShownLine);
    const size_t uRequested = LineOf(Lines, TD::CLoadTiming::LevelRequestedLine);
    const size_t uShown = LineOf(Lines, TD::CLoadTiming::LevelShownLine);
    ASSERT_LT(uShown, Lines.size()) << testing::PrintToString(Lines);
    EXPECT_LT(uMenu, uRequested);
    EXPECT_LT(uRequested, uShown);
    TD::CLevel* pLevel = Harness.Game().GetCurrentLevel();
    ASSERT_NE(pLevel, nullptr);
    EXPECT_TRUE(pLevel->IsSetUp());
    EXPECT_EQ(pLevel->GetLevelInfo()->GetShortName(), "Homestead");
    EXPECT_EQ(Harness.Finish(), 0);
}

TEST(LoadTiming, OnlyAWholeStepNumberTurnsItOn)
{
    struct SCase
    {
        const char* m_szValue;
        bool m_bOn;
    };
    const SCase Cases[] = {
        {nullptr, false}, {"", false}, {"x", false}, {"1x", false}, {"-", false},
        {"-1", false}, {"99999999999", false}, {"0", true}, {"4", true},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szValue != nullptr ? Case.m_szValue : "(unset)");
        TestSupport::CScopedEnvironment Timing(TD::CLoadTiming::EnvironmentName, Case.m_szValue);
        EXPECT_EQ(TD::CLoadTiming::FromEnvironment() != nullptr, Case.m_bOn);
    }
}
} // namespace
