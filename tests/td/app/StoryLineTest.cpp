// The story line and the level categories in the running game: filled from
// the files the game scripts name once the queued loads have run, opened by
// the game's frame (the story line's current step, every extra category and
// its first level, never a challenge), and a name that cannot be loaded
// reported without stopping the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "td/app/LevelProgression.h"
#include "td/level/TDLevelInfo.h"
#include "tests/engine/resources/LoaderFixtures.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestSupport.h"
#include "tests/td/app/ProgressionFiles.h"

namespace
{
using ProgressionFiles::Rooted;
using ProgressionFiles::StepsBody;

class StoryLine : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::copy(TestSupport::CGameHarness::GetBundledDataFolder(), m_strData,
                              std::filesystem::copy_options::recursive);
        m_pHarness = std::make_unique<TestSupport::CGameHarness>(m_strData, "-unsafe");
        ASSERT_TRUE(m_pHarness->StartAndRun());
        WriteLevels("Data/Story.ahsprogression", {"S1", "S2", "S3"});
        WriteCategories("Data/Challenges.ahsprogression", "Challenge", {"C1", "C2"});
        WriteCategories("Data/Extras.ahsprogression", "Extra", {"E1", "E2"});
    }
    void TearDown() override { m_pHarness.reset(); }

    TD::CTD& Game() { return m_pHarness->Game(); }

    // With the header of the name's type, as the game's loaders expect.
    void Write(const std::string& _strName, const std::string& _strBody)
    {
        const Engine::CResourceInfo* pInfo =
            Engine::GetResourceManager().GetLoaderManager()->FindInfo(Base::CFileName(_strName));
        ASSERT_NE(pInfo, nullptr) << _strName;
        const Base::CBuffer File = LoaderFixtures::MakeFile(*pInfo, _strBody);
        const std::filesystem::path Path = std::filesystem::path(m_strData) / _strName.substr(5);
        std::filesystem::create_directories(Path.parent_path());
        std::ofstream(Path, std::ios::binary)
            .write(reinterpret_cast<const char*>(File.GetData()), static_cast<std::streamsize>(File.GetSize()));
    }
    void WriteLevels(const std::string& _strProgression, const std::vector<std::string>& _Names)
    {
        ProgressionFiles::WriteLevels([this](const std::string& _strName,
                                             const std::string& _strBody) { Write(_strName, _strBody); },
                                      _strProgression, _Names, 4);
    }
    // One category of two levels ("<name>a", "<name>b") per name.
    void WriteCategories(const std::string& _strProgression, const std::string& _strKind,
                         const std::vector<std::string>& _Names)
    {
        std::vector<std::string> Steps;
        for (const std::string& strName : _Names)
        {
            const std::string strLevels = "Data/" + _strKind + "/" + strName + ".ahsprogression";
            WriteLevels(strLevels, {strName + "a", strName + "b"});
            Steps.push_back("Data/" + _strKind + "/" + strName + ".ahsprogressionstep");
            Write(Steps.back(), Rooted("StepFileName " + strLevels + "\r\n"));
        }
        Write(_strProgression, StepsBody(Steps));
    }
    TD::CLevelProgression* Category(TD::CLevelCategories& _Categories, const std::string& _strFile)
    {
        return _Categories.GetLevelCategory(Base::CFileName(_strFile));
    }
    bool StepUntilLoaded(unsigned _uLimit = 60)
    {
        return m_pHarness->StepUntil([this] { return !Game().IsLoading(); }, _uLimit) && m_pHarness->Step();
    }

    TestSupport::CTempDir m_Temp;
    std::string m_strData = m_Temp.Join("Data");
    std::unique_ptr<TestSupport::CGameHarness> m_pHarness;
};

TEST_F(StoryLine, FilledOnceLoadedAndOpenedByTheFrame)
{
    // The game's own scripts may have set a story line already.
    const uint32_t uBefore = Game().GetStoryLine()->GetProgressionStepCount();
    Game().SetStoryLineFromFile(Base::CFileName("Data/Story.ahsprogression"));
    Game().SetChallengeCategoriesFromFile(Base::CFileName("Data/Challenges.ahsprogression"));
    Game().SetDLCCategoriesFromFile(Base::CFileName("Data/Extras.ahsprogression"));
    // Queued: nothing of the new file is there before the loads run.
    EXPECT_EQ(Game().GetStoryLine()->GetProgressionStepCount(), uBefore);
    ASSERT_TRUE(StepUntilLoaded());

    TD::CLevelProgression& Story = *Game().GetStoryLine();
    ASSERT_EQ(Story.GetProgressionStepCount(), 3u);
    EXPECT_EQ(Story.GetLevelInfo(2)->GetShortName(), "S3");
    EXPECT_EQ(Story.GetLevelInfo(2)->GetCowCount(), 4u);
    // The frame opened the current (first) level only.
    EXPECT_FALSE(Story.GetStep(0)->IsLocked());
    EXPECT_TRUE(Story.GetStep(1)->IsLocked());

    TD::CLevelCategories& Extras = *Game().GetDLCCategories();
    ASSERT_EQ(Extras.GetProgressionStepCount(), 2u);
    for (const char* szName : {"E1", "E2"})
    {
        SCOPED_TRACE(szName);
        TD::CLevelProgression* pLevels = Category(Extras, std::string("Data/Extra/") + szName + ".ahsprogression");
        ASSERT_NE(pLevels, nullptr);
        ASSERT_EQ(pLevels->GetProgressionStepCount(), 2u);
        EXPECT_FALSE(pLevels->GetStep(0)->IsLocked());
        EXPECT_TRUE(pLevels->GetStep(1)->IsLocked());
    }
    EXPECT_FALSE(Extras.AreLocked());

    TD::CLevelCategories& Challenges = *Game().GetChallengeCategories();
    ASSERT_EQ(Challenges.GetProgressionStepCount(), 2u);
    EXPECT_TRUE(Challenges.AreLocked());
    TD::CLevelProgression* pC2 = Category(Challenges, "Data/Challenge/C2.ahsprogression");
    ASSERT_NE(pC2, nullptr);
    ASSERT_EQ(pC2->GetProgressionStepCount(), 2u);
    EXPECT_TRUE(pC2->AreLocked());

    // A story line moved on to a locked level opens it at the next frame and
    // goes back to the last unlocked one.
    Story.SetCurrentCategory(2);
    ASSERT_TRUE(m_pHarness->Step());
    EXPECT_FALSE(Story.GetStep(2)->IsLocked());
    EXPECT_TRUE(Story.GetStep(1)->IsLocked());
    EXPECT_EQ(Story.GetCurrentIndex(), 2u);
    Story.Progress();
    EXPECT_TRUE(Story.IsOver());
    ASSERT_TRUE(m_pHarness->Step());
    EXPECT_TRUE(Story.IsOver());

    // The orderly quit gives every progression file back before the
    // resource manager checks that nothing is left.
    EXPECT_EQ(m_pHarness->Finish(), 0);
}

TEST_F(StoryLine, ANameThatCannotBeLoadedIsReportedAndChangesNothing)
{
    Game().SetStoryLineFromFile(Base::CFileName("Data/Story.ahsprogression"));
    ASSERT_TRUE(StepUntilLoaded());
    ASSERT_EQ(Game().GetStoryLine()->GetProgressionStepCount(), 3u);

    TestSupport::CAssertionRecorder Reports;
    for (const char* szName : {"Data/Story.nosuchtype", "../Story.ahsprogression", "Data/Levels/S1.ahslevelinfo"})
    {
        SCOPED_TRACE(szName);
        const size_t uBefore = Reports.GetCount();
        Game().SetStoryLineFromFile(Base::CFileName(szName));
        Game().SetChallengeCategoriesFromFile(Base::CFileName(szName));
        ASSERT_TRUE(StepUntilLoaded());
        EXPECT_GT(Reports.GetCount(), uBefore);
        EXPECT_EQ(Game().GetStoryLine()->GetProgressionStepCount(), 3u);
        EXPECT_EQ(Game().GetChallengeCategories()->GetProgressionStepCount(), 0u);
    }
}
} // namespace
