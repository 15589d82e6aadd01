// The data soak's sample: a file of every type, each damage taken in turn,
// the game played on each in a process of its own (the data_soak program's
// worker). Whatever the damage, the game ends by its quit, never hangs,
// names the file, and plays or refuses each field as a player would see.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "tests/support/DataSoak.h"
#include "tests/support/GameHarness.h"

namespace
{
using TestSupport::EDataDamage;

TEST(DataSoak, TheSampleTakesInEveryTypeOfFileAndEveryDamage)
{
    const std::vector<std::string> Files =
        TestSupport::ListDataFiles(TestSupport::CGameHarness::GetBundledDataFolder());
    std::set<std::string> Types;
    for (const std::string& strFile : Files)
        Types.insert(TestSupport::DataFileType(strFile));
    const std::set<std::string> StartUp =
        TestSupport::StartUpDataFiles(TestSupport::CGameHarness::GetBundledDataFolder());
    EXPECT_EQ(StartUp.count("Scripts/Hud.zrass"), 1u);
    for (size_t uPerRun : {1u, 3u})
    {
        std::set<std::string> SampledTypes;
        std::set<EDataDamage> SampledDamages;
        for (const TestSupport::SDataSoakCase& Case : TestSupport::SampleDataSoakCases(Files, {}, uPerRun, StartUp))
        {
            std::set<std::string> InRun;
            size_t uStartUp = 0;
            for (const auto& [strFile, Damage] : Case.GetDamagedFiles())
                uStartUp += StartUp.count(strFile);
            // A file the game cannot start without would hide the others.
            EXPECT_TRUE(uStartUp == 0 || uStartUp == Case.GetDamagedFiles().size()) << Case.Describe();
            for (const auto& [strFile, Damage] : Case.GetDamagedFiles())
            {
                EXPECT_TRUE(InRun.insert(strFile).second) << strFile << " twice in a run";
                SampledTypes.insert(TestSupport::DataFileType(strFile));
                SampledDamages.insert(Damage);
            }
            EXPECT_LE(InRun.size(), uPerRun);
        }
        EXPECT_EQ(SampledTypes, Types) << uPerRun;
        EXPECT_EQ(SampledDamages.size(), TestSupport::AllDataDamages().size()) << uPerRun;
    }
    // Fewer types than damages still takes in every damage, never one file
    // twice in a run.
    std::set<EDataDamage> FewDamages;
    for (const TestSupport::SDataSoakCase& Case : TestSupport::SampleDataSoakCases({"a.png", "b.wav"}, {}, 3))
    {
        std::set<std::string> InRun;
        for (const auto& [strFile, Damage] : Case.GetDamagedFiles())
        {
            EXPECT_TRUE(InRun.insert(strFile).second) << strFile << " twice in a run";
            FewDamages.insert(Damage);
        }
    }
    EXPECT_EQ(FewDamages.size(), TestSupport::AllDataDamages().size());
}

// The whole run holds every file with every damage once, and takes the
// types in turn, each with another damage: a run cut short has taken in
// every type and every damage, and after its first round every file.
TEST(DataSoak, TheWholeRunTakesEveryFileWithEveryDamageTheTypesInTurn)
{
    const std::vector<std::string> Files = {"a/1.png", "a/2.png", "a/3.png", "b.wav", "c.ahsmap"};
    const std::vector<TestSupport::SDataSoakCase> Cases = TestSupport::AllDataSoakCases(Files);
    std::set<std::pair<std::string, EDataDamage>> Seen;
    for (const TestSupport::SDataSoakCase& Case : Cases)
        EXPECT_TRUE(Seen.insert({Case.m_strFile, Case.m_Damage}).second) << Case.Describe();
    EXPECT_EQ(Seen.size(), Files.size() * TestSupport::AllDataDamages().size());
    // The first three runs: one of each type, each with another damage.
    std::set<std::string> FirstTypes;
    std::set<EDataDamage> FirstDamages;
    for (size_t i = 0; i < 3; ++i)
    {
        FirstTypes.insert(TestSupport::DataFileType(Cases[i].m_strFile));
        FirstDamages.insert(Cases[i].m_Damage);
    }
    EXPECT_EQ(FirstTypes, (std::set<std::string>{"png", "wav", "ahsmap"}));
    EXPECT_EQ(FirstDamages.size(), 3u);
    // Every file once before any file comes again, and the files of a type
    // each with another damage.
    std::set<std::string> FirstRound;
    std::set<EDataDamage> PngDamages;
    for (size_t i = 0; i < Files.size(); ++i)
    {
        FirstRound.insert(Cases[i].m_strFile);
        if (TestSupport::DataFileType(Cases[i].m_strFile) == "png")
            PngDamages.insert(Cases[i].m_Damage);
    }
    EXPECT_EQ(FirstRound.size(), Files.size());
    EXPECT_EQ(PngDamages.size(), 3u);
}

TEST(DataSoak, EveryDamageInTheSampleLeavesTheGameGoing)
{
    TestSupport::SDataSoakOptions Options;
    Options.m_strProgram = OSTRAVEL_DATA_SOAK;
    Options.m_strBundledData = TestSupport::CGameHarness::GetBundledDataFolder();
    Options.m_uJobs = 2;
    // Far beyond a run's time, even in the checked build on a loaded
    // machine: only a game that waits for good reaches it.
    Options.m_TimeLimit = std::chrono::seconds(240);
    TestSupport::CDataSoak Soak(Options);
    std::string strWhy;
    ASSERT_TRUE(Soak.RunBaseline(strWhy)) << strWhy;
    // Three files damaged together in each run keep the sample within two
    // minutes on two cores.
    std::vector<TestSupport::SDataSoakCase> Cases =
        TestSupport::SampleDataSoakCases(TestSupport::ListDataFiles(Options.m_strBundledData), Soak.GetReadFiles(), 3,
                                         TestSupport::StartUpDataFiles(Options.m_strBundledData));
    // The scripts that fail where they run again: the fields' own (each
    // field's tick), and the menus' and the HUD's handlers.
    Cases.push_back({"Scripts/Levels/Field.zrass", EDataDamage::Throw, {}});
    Cases.push_back({"Scripts/Levels/Field.zrass", EDataDamage::Loop, {}});
    Cases.push_back({"Scripts/Hud.zrass", EDataDamage::Throw, {{"Scripts/TYX.zrass", EDataDamage::Loop}}});
    const std::vector<TestSupport::SDataSoakResult> Results = Soak.Run(Cases);
    for (const TestSupport::SDataSoakResult& Result : Results)
    {
        std::ostringstream Failures;
        for (const std::string& strFailure : Result.m_Failures)
            Failures << "\n    " << strFailure;
        EXPECT_TRUE(Result.m_Failures.empty())
            << Result.m_Case.Describe() << " (" << Result.m_strFields << "):" << Failures.str();
    }
}
} // namespace
