// A level's results kept apart for normal and veteran play: scores where a
// veteran win also counts for the normal best, won and perfected levels by
// mode, sums over both modes, counts that never wrap, and the data's values
// (or an empty level's when the data is missing).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "engine/resources/ResourceManager.h"
#include "td/level/TDLevelInfo.h"
#include "tests/support/ResourceHostApplication.h"

namespace
{
// Each test makes a fresh info with Make, drives it through SetScore and the Increment calls or by
// writing into the record that GetResults returns by reference, then reads the answers back. The
// flag these calls take is true for veteran play and false for normal play. Two suites derived
// from this fixture run tables of cases, one for won levels and one for perfected ones. gtest
// builds the fixture anew for each test, so no results carry over from one to the next.
class LevelInfo : public testing::Test
{
protected:
    // A level info over level data of that many cows, made in memory.
    std::unique_ptr<TD::CTDLevelInfo> Make(uint32_t _uCows)
    {
        // The count goes up before it is used, giving Level1, then Level2, so two calls in one
        // test never ask the manager for the same name.
        Engine::CTypedResourceHandle<TD::CTDLevelInfoData> Data =
            m_App.m_Manager.GetNamedResource<TD::CTDLevelInfoData>("Level" + std::to_string(++m_uCount));
        Data->m_uCowCount = _uCows;
        Data->m_StepFileName = Base::CFileName("Data/Levels/Farm.ahslevel");
        Data->m_strCategory = "Farm";
        return std::make_unique<TD::CTDLevelInfo>(Data);
    }

    // Owns the manager that Make asks for its data. The infos are locals of the test bodies, so
    // they are gone before this member is destroyed.
    TestSupport::CResourceHostApplication m_App;
    unsigned m_uCount = 0;
};

TEST_F(LevelInfo, AVeteranScoreAlsoCountsForTheNormalBest)
{
    std::unique_ptr<TD::CTDLevelInfo> pInfo = Make(6);
    pInfo->SetScore(5, true);
    EXPECT_EQ(pInfo->GetResults(true).m_uBestScore, 5u);
    EXPECT_EQ(pInfo->GetResults(false).m_uBestScore, 5u);
    // A lower score leaves both bests at 5: a best only rises.
    pInfo->SetScore(3, false);
    EXPECT_EQ(pInfo->GetResults(true).m_uBestScore, 5u);
    EXPECT_EQ(pInfo->GetResults(false).m_uBestScore, 5u);
    // The sharing goes one way. A normal 6 lifts the normal best from 5 to 6 and leaves the
    // veteran best at 5.
    pInfo->SetScore(6, false);
    EXPECT_EQ(pInfo->GetResults(true).m_uBestScore, 5u);
    EXPECT_EQ(pInfo->GetBestScore(), 6u);

    // The previous best is what the best was before the latest score.
    EXPECT_EQ(pInfo->GetPreviousBestScore(), 0u);
    // Three scores have left the previous best at 0. Once this call is made it reads 6, even
    // though the 2 that follows beats nothing.
    pInfo->UpdateBestScore();
    pInfo->SetScore(2, true);
    EXPECT_EQ(pInfo->GetPreviousBestScore(), 6u);
}

struct SWonCase
{
    // Shown by PrintTo when a case is reported; the suite gives no name generator, so the test
    // names themselves carry only an index.
    const char* m_szName;
    uint16_t m_uNormalWins;
    uint16_t m_uVeteranWins;
    bool m_bWonNormal;
    bool m_bWonVeteran;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the struct.
// Without it a failure would show the raw bytes of the row.
void PrintTo(const SWonCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

// LevelInfo is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class LevelInfoWon : public LevelInfo, public testing::WithParamInterface<SWonCase>
{
};

TEST_P(LevelInfoWon, ByMode)
{
    const SWonCase& Case = GetParam();
    std::unique_ptr<TD::CTDLevelInfo> pInfo = Make(6);
    for (uint16_t i = 0; i < Case.m_uNormalWins; ++i)
        pInfo->IncrementWon(false);
    for (uint16_t i = 0; i < Case.m_uVeteranWins; ++i)
        pInfo->IncrementWon(true);
    EXPECT_EQ(pInfo->IsWon(false), Case.m_bWonNormal);
    EXPECT_EQ(pInfo->IsWon(true), Case.m_bWonVeteran);
    // The cast makes the sum unsigned, as two uint16_t values would otherwise add up as int. The
    // row Both expects 2 + 3 = 5.
    EXPECT_EQ(pInfo->GetWonCount(), uint32_t(Case.m_uNormalWins) + Case.m_uVeteranWins);
}

INSTANTIATE_TEST_SUITE_P(Table, LevelInfoWon,
                         testing::Values(SWonCase{"Never", 0, 0, false, false},
                                         SWonCase{"OneNormalWin", 1, 0, true, false},
                                         SWonCase{"OneVeteranWin", 0, 1, true, true},
                                         SWonCase{"Both", 2, 3, true, true}));

struct SPerfectCase
{
    const char* m_szName;
    uint32_t m_uCows;
    uint8_t m_uNormalBest;
    uint8_t m_uVeteranBest;
    uint16_t m_uNormalWins;
    uint16_t m_uVeteranWins;
    bool m_bPerfectNormal;
    bool m_bPerfectVeteran;
};

void PrintTo(const SPerfectCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class LevelInfoPerfected : public LevelInfo, public testing::WithParamInterface<SPerfectCase>
{
};

TEST_P(LevelInfoPerfected, ByMode)
{
    const SPerfectCase& Case = GetParam();
    std::unique_ptr<TD::CTDLevelInfo> pInfo = Make(Case.m_uCows);
    // Written straight into the records, because SetScore(6, true) would raise the normal best as
    // well and the row with 4 normal and 6 veteran could not be set up.
    pInfo->GetResults(false).m_uBestScore = Case.m_uNormalBest;
    pInfo->GetResults(true).m_uBestScore = Case.m_uVeteranBest;
    pInfo->GetResults(false).m_uWonCount = Case.m_uNormalWins;
    pInfo->GetResults(true).m_uWonCount = Case.m_uVeteranWins;
    EXPECT_EQ(pInfo->IsPerfected(false), Case.m_bPerfectNormal);
    EXPECT_EQ(pInfo->IsPerfected(true), Case.m_bPerfectVeteran);
}

// The rows fit one rule: a best of at least the cow count, and at least one win. Veteran play
// looks at its own record alone, while normal play accepts either. With 6 cows, bests of 6 and 4
// perfect normal play only; with 0 cows, a best of 0 is enough and the wins decide.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelInfoPerfected,
    testing::Values(SPerfectCase{"NormalPerfect", 6, 6, 4, 1, 1, true, false},
                    // A veteran best above the normal one decides alone.
                    SPerfectCase{"VeteranPerfect", 6, 4, 6, 1, 1, true, true},
                    SPerfectCase{"BothPerfect", 6, 6, 6, 1, 1, true, true},
                    SPerfectCase{"NeitherPerfect", 6, 5, 5, 1, 1, false, false},
                    SPerfectCase{"NeverPlayed", 6, 0, 0, 0, 0, false, false},
                    // Without cows every win keeps the whole herd; before
                    // the first win there is nothing to have perfected, in
                    // the mode asked.
                    SPerfectCase{"NoCowsNeverWon", 0, 0, 0, 0, 0, false, false},
                    SPerfectCase{"NoCowsWonInNormalPlay", 0, 0, 0, 1, 0, true, false},
                    SPerfectCase{"NoCowsWonAsAVeteran", 0, 0, 0, 0, 1, true, true},
                    // Data that count fewer cows than a win kept (none given,
                    // or a map with more): the end screen called that herd
                    // whole, and so does the level list.
                    SPerfectCase{"CowsKeptWhereTheDataGiveNone", 0, 6, 0, 1, 0, true, false},
                    SPerfectCase{"MoreCowsKeptThanTheDataGive", 4, 3, 5, 0, 1, true, true}));

TEST_F(LevelInfo, CountsAndSumsKeepTheModesApart)
{
    std::unique_ptr<TD::CTDLevelInfo> pInfo = Make(6);
    pInfo->IncrementPlayed(false);
    pInfo->IncrementPlayed(true);
    pInfo->IncrementPlayed(true);
    pInfo->IncrementLost(true);
    pInfo->GetResults(false).m_uCogsCollected = 40;
    pInfo->GetResults(true).m_uCogsCollected = 2;
    pInfo->GetResults(false).m_uCogsDecayed = 7;
    EXPECT_EQ(pInfo->GetResults(false).m_uPlayedCount, 1u);
    EXPECT_EQ(pInfo->GetResults(true).m_uPlayedCount, 2u);
    EXPECT_EQ(pInfo->GetResults(true).m_uLostCount, 1u);
    EXPECT_EQ(pInfo->GetResults(false).m_uLostCount, 0u);
    // The sum takes both records: 40 + 2 = 42.
    EXPECT_EQ(pInfo->GetCogCollected(), 42u);
    EXPECT_EQ(pInfo->GetCogDecayed(), 7u);

    pInfo->ClearResults();
    EXPECT_EQ(pInfo->GetResults(false), TD::SLevelResults());
    EXPECT_EQ(pInfo->GetResults(true), TD::SLevelResults());
}

TEST_F(LevelInfo, CountsStopAtTheirLargestValue)
{
    std::unique_ptr<TD::CTDLevelInfo> pInfo = Make(6);
    // A reference to the info's own record, so the increments below show through it.
    TD::SLevelResults& Normal = pInfo->GetResults(false);
    // At 65535 one more would wrap a uint16_t to 0, and a level won that often would then read as
    // never won.
    Normal.m_uPlayedCount = Normal.m_uWonCount = Normal.m_uLostCount = std::numeric_limits<uint16_t>::max();
    pInfo->IncrementPlayed(false);
    pInfo->IncrementWon(false);
    pInfo->IncrementLost(false);
    EXPECT_EQ(Normal.m_uPlayedCount, std::numeric_limits<uint16_t>::max());
    EXPECT_EQ(Normal.m_uWonCount, std::numeric_limits<uint16_t>::max());
    EXPECT_EQ(Normal.m_uLostCount, std::numeric_limits<uint16_t>::max());
    EXPECT_TRUE(pInfo->IsWon(false));
}

TEST_F(LevelInfo, AnswersFromItsDataOrAsAnEmptyLevel)
{
    std::unique_ptr<TD::CTDLevelInfo> pInfo = Make(9);
    EXPECT_TRUE(pInfo->IsLocked());
    EXPECT_EQ(pInfo->GetCowCount(), 9u);
    EXPECT_EQ(pInfo->GetCategory(), "Farm");
    EXPECT_EQ(pInfo->GetShortName(), "Farm");
    EXPECT_TRUE(pInfo->GetLocalizedName().empty());
    EXPECT_FALSE(pInfo->GetPreviewName().IsValid());

    // The braces matter: with parentheses this line would declare a function. The default handle
    // refers to no data, so the getters below have to answer with zero, empty text or an invalid
    // name.
    TD::CTDLevelInfo Empty{Game::CProgressionStep::CStepHandle()};
    EXPECT_EQ(Empty.GetCowCount(), 0u);
    EXPECT_TRUE(Empty.GetCategory().empty());
    EXPECT_FALSE(Empty.GetStepFileName().IsValid());
    EXPECT_FALSE(Empty.GetLevelUnlocked().IsValid());
    EXPECT_TRUE(Empty.GetLocalizedDescription().empty());
}
} // namespace
