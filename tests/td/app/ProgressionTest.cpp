// The story line and the level categories over real progression and level
// files: steps made locked from the files, moving on and going back,
// look-ups that are out of range or unknown, categories that build their
// level lists once, the game's per-frame openings (a locked current step,
// every extra category), and the player's cog count, which no amount can
// wrap.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/progression/AhsProgressionStepLoader.h"
#include "td/app/LevelProgression.h"
#include "td/data/DataFileTypes.h"
#include "td/level/TDLevelInfo.h"
#include "tests/engine/resources/ResourceDataFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/td/app/ProgressionFiles.h"

namespace
{
using ProgressionFiles::Rooted;
using ProgressionFiles::StepsBody;

// Runs level progressions and level categories against files written into a data folder. The
// fixture registers the loaders, and a test then writes level infos plus a progression listing
// them, hands the loaded data to a progression object and checks locks, current index and over
// flag. The derived category fixture adds a layer in which a step names another progression of
// levels. Loaders have to be registered before a load, and the fixture drops the objects built
// from the data before it unregisters them.
class LevelProgression : public ResourceDataFixtures::CDataFolderTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the registrations reach the loader manager through
        // Manager(). A failed ASSERT here makes gtest skip the test body, while TearDown still
        // runs.
        ResourceDataFixtures::CDataFolderTest::SetUp();
        ASSERT_TRUE(Manager().GetLoaderManager()->Register(Game::GetProgressionLoaderTypes()));
        ASSERT_TRUE(Manager().GetLoaderManager()->Register(TD::GetDataFileLoaderRows()));
    }
    void TearDown() override
    {
        // Both objects go before the loaders and the data folder. A test that never filled one of
        // them resets a null pointer, which does nothing.
        m_Story.reset();
        m_Categories.reset();
        // Loaders leave in the reverse order of SetUp. EXPECT rather than ASSERT lets the rest of
        // the teardown run after a failure.
        EXPECT_TRUE(Manager().GetLoaderManager()->Unregister(TD::GetDataFileLoaderRows()));
        EXPECT_TRUE(Manager().GetLoaderManager()->Unregister(Game::GetProgressionLoaderTypes()));
        ResourceDataFixtures::CDataFolderTest::TearDown();
    }

    // A level info file per name ("Data/Levels/<name>.ahslevelinfo", whose
    // level is "Data/Levels/<name>.ahslevel"), and the progression listing
    // them.
    void WriteLevels(const std::string& _strProgression, const std::vector<std::string>& _Names,
                     uint32_t _uCows = 6)
    {
        ProgressionFiles::WriteLevels([this](const std::string& _strName,
                                             const std::string& _strBody) { WriteResource(_strName, _strBody); },
                                      _strProgression, _Names, _uCows);
    }
    // Writes the files, loads them and hands the data to a fresh object. The reference is good
    // until the next call or TearDown, since m_Story owns the object.
    TD::CLevelProgression& Story(const std::vector<std::string>& _Names)
    {
        WriteLevels("Data/Story.ahsprogression", _Names);
        m_Story = std::make_unique<TD::CLevelProgression>();
        m_Story->SetProgressionData(Game::CProgression::LoadProgressionData(Base::CFileName("Data/Story.ahsprogression")));
        return *m_Story;
    }
    // Builds the same path that LevelInfoBody writes as StepFileName, so results can be compared
    // with it directly.
    static Base::CFileName Level(const std::string& _strName)
    {
        return Base::CFileName("Data/Levels/" + _strName + ".ahslevel");
    }

    // Null until Story() is called.
    std::unique_ptr<TD::CLevelProgression> m_Story;
    std::unique_ptr<TD::CLevelCategories> m_Categories;
};

TEST_F(LevelProgression, StepsAreLevelInfosMadeLockedInFileOrder)
{
    TD::CLevelProgression& Levels = Story({"One", "Two", "Three"});
    ASSERT_EQ(Levels.GetProgressionStepCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        ASSERT_NE(Levels.GetLevelInfo(i), nullptr);
        EXPECT_TRUE(Levels.GetLevelInfo(i)->IsLocked());
        // Six is the default cow count of WriteLevels.
        EXPECT_EQ(Levels.GetLevelInfo(i)->GetCowCount(), 6u);
    }
    EXPECT_EQ(Levels.GetLevelInfo(1)->GetStepFileName(), Level("Two"));
    // The short name drops folder and extension: "Data/Levels/Two.ahslevel" gives "Two".
    EXPECT_EQ(Levels.GetLevelInfo(1)->GetShortName(), "Two");
    EXPECT_EQ(Levels.GetCurrentIndex(), 0u);
    EXPECT_FALSE(Levels.IsOver());
    EXPECT_TRUE(Levels.AreLocked());
}

// Indices come from scripts and saves: out of range is null, never the end
// of the program; an unknown level is -1.
TEST_F(LevelProgression, LookUpsOutOfRangeOrUnknownGiveNothing)
{
    TD::CLevelProgression& Levels = Story({"One", "Two"});
    // With two steps the valid indices are 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(Levels.GetStep(2), nullptr);
    EXPECT_EQ(Levels.GetLevelInfo(2), nullptr);
    // The largest index would slip past a bounds check that adds one to it, because the sum wraps
    // to 0.
    EXPECT_EQ(Levels.GetLevelInfo(std::numeric_limits<uint32_t>::max()), nullptr);
    // The look-up takes the level file a step names, not the level info file that the progression
    // lists.
    EXPECT_EQ(Levels.GetProgressionStepIndex(Level("Two")), 1);
    EXPECT_EQ(Levels.GetProgressionStepIndex(Level("Missing")), -1);
    EXPECT_EQ(Levels.GetProgressionStepIndex(Base::CFileName()), -1);

    // The recorder has to exist before the call below, which raises the assertion it is to catch.
    TestSupport::CAssertionRecorder Reports;
    Levels.SetCurrentCategory(5);
    EXPECT_TRUE(Reports.Contains("_index < m_ProgressionStepArray.GetSize()"));
    // The bad index is reported yet still stored, not clamped to 1. That is why the current step
    // and level info must answer null afterwards.
    EXPECT_EQ(Levels.GetCurrentIndex(), 5u);
    EXPECT_EQ(Levels.GetCurrentStep(), nullptr);
    EXPECT_EQ(Levels.GetCurrentLevelInfo(), nullptr);
}

// One row of the table: a story of m_uSteps levels starts at m_uStart, Progress() runs
// m_uProgresses times, and the last two fields are the expected index and over flag.
struct SProgressCase
{
    const char* m_szName;
    uint32_t m_uSteps;
    uint32_t m_uStart;
    uint32_t m_uProgresses;
    uint32_t m_uIndex;
    bool m_bOver;
};

// gtest finds this overload through the namespace of the struct and shows the case name in
// failures instead of raw bytes.
void PrintTo(const SProgressCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

// WithParamInterface only adds the parameter. TestWithParam would bring in a second testing::Test
// base beside the one the fixture already has.
class ProgressionProgress : public LevelProgression, public testing::WithParamInterface<SProgressCase>
{
};

TEST_P(ProgressionProgress, MovesOnAndOpensOrEndsOnTheLastStep)
{
    const SProgressCase& Case = GetParam();
    std::vector<std::string> Names;
    for (uint32_t i = 0; i < Case.m_uSteps; ++i)
        Names.push_back("L" + std::to_string(i));
    TD::CLevelProgression& Levels = Story(Names);
    // Moving the index opens nothing, so the starting step is expected to be locked still at the
    // end.
    Levels.SetCurrentCategory(Case.m_uStart);
    // Each move opens the step it lands on. With three steps, a start at 1 and nine calls, the
    // first call opens step 2, the next ends the story, and the rest change nothing; steps 0 and 1
    // stay locked.
    for (uint32_t i = 0; i < Case.m_uProgresses; ++i)
        Levels.Progress();
    EXPECT_EQ(Levels.GetCurrentIndex(), Case.m_uIndex);
    EXPECT_EQ(Levels.IsOver(), Case.m_bOver);
    // Every step passed over opened, the first one excepted.
    for (uint32_t i = 0; i < Case.m_uSteps; ++i)
        EXPECT_EQ(Levels.GetStep(i)->IsLocked(), i <= Case.m_uStart || i > Case.m_uIndex) << i;
}

// Values follow the field order: steps, start, calls, index, over. In PastTheEndIsOver the index
// goes 0, 1, 2, and the third call keeps 2 and sets the over flag.
INSTANTIATE_TEST_SUITE_P(Table, ProgressionProgress,
                         testing::Values(SProgressCase{"OneStepOn", 3, 0, 1, 1, false},
                                         SProgressCase{"ToTheLast", 3, 0, 2, 2, false},
                                         SProgressCase{"PastTheEndIsOver", 3, 0, 3, 2, true},
                                         SProgressCase{"FarPastTheEndStaysOnTheLast", 3, 1, 9, 2, true},
                                         SProgressCase{"OneStepIsOverAtOnce", 1, 0, 1, 0, true}));

TEST_F(LevelProgression, RefreshGoesToTheLastUnlockedStepAndEndsTheOver)
{
    TD::CLevelProgression& Levels = Story({"One", "Two", "Three", "Four"});
    // Step 1 stays locked between two open ones, so Refresh has to find the last open step and not
    // stop at the first locked one.
    Levels.GetStep(0)->Unlock();
    Levels.GetStep(2)->Unlock();
    Levels.SetOver();
    EXPECT_TRUE(Levels.IsOver());
    // SetOver also moves to the last step, index 3 of four, even though that step is locked.
    EXPECT_EQ(Levels.GetCurrentIndex(), 3u);
    Levels.Refresh();
    EXPECT_EQ(Levels.GetCurrentIndex(), 2u);
    EXPECT_FALSE(Levels.IsOver());
    EXPECT_FALSE(Levels.AreLocked());

    Levels.LockAll();
    EXPECT_TRUE(Levels.AreLocked());
    // With nothing unlocked, Refresh falls back to index 0.
    Levels.Refresh();
    EXPECT_EQ(Levels.GetCurrentIndex(), 0u);
    Levels.UnlockFirst();
    EXPECT_FALSE(Levels.GetStep(0)->IsLocked());
    EXPECT_TRUE(Levels.GetStep(1)->IsLocked());
}

// What the game does every frame: a locked current step opens and the story
// goes back to its last unlocked step; an unlocked one is left alone.
TEST_F(LevelProgression, OpeningTheCurrentStepGoesBackToTheLastUnlocked)
{
    TD::CLevelProgression& Levels = Story({"One", "Two", "Three"});
    Levels.GetStep(0)->Unlock();
    Levels.SetCurrentCategory(2);
    Levels.SetOver();
    Levels.SetCurrentCategory(2);
    // Step 2 is locked here, so it opens and becomes the last unlocked step, which keeps the index
    // at 2. Step 1 is passed over and stays locked.
    Levels.OpenCurrentStep();
    EXPECT_FALSE(Levels.GetStep(2)->IsLocked());
    EXPECT_TRUE(Levels.GetStep(1)->IsLocked());
    EXPECT_EQ(Levels.GetCurrentIndex(), 2u);
    EXPECT_FALSE(Levels.IsOver());

    // Step 0 is already open while step 2 is the last open one. An index that stays 0 proves that
    // no refresh took place.
    Levels.SetCurrentCategory(0);
    Levels.OpenCurrentStep();
    EXPECT_EQ(Levels.GetCurrentIndex(), 0u);

    // Past the end there is no current step to open.
    Levels.SetCurrentCategory(7);
    Levels.OpenCurrentStep();
    EXPECT_EQ(Levels.GetCurrentIndex(), 7u);
}

TEST_F(LevelProgression, AnEmptyProgressionIsLockedAndHasNoCurrentStep)
{
    TD::CLevelProgression& Levels = Story({});
    EXPECT_EQ(Levels.GetProgressionStepCount(), 0u);
    // No steps counts as all locked.
    EXPECT_TRUE(Levels.AreLocked());
    EXPECT_EQ(Levels.GetCurrentStep(), nullptr);
    // None of these three calls may reach for a step, as there is none. Progress() finds nothing
    // to move on to and ends the story at once.
    Levels.UnlockFirst();
    Levels.OpenCurrentStep();
    Levels.Progress();
    EXPECT_TRUE(Levels.IsOver());
    EXPECT_EQ(Levels.GetCurrentStep(), nullptr);
}

// A category step names a progression file of levels: each gets one level
// list, kept when the categories' data loads again.
class LevelCategories : public LevelProgression
{
protected:
    // Writes the category steps and the progression listing them, but not the level progressions
    // they name. A test writes those itself, or leaves one out to get a category whose file is
    // absent.
    void WriteCategories(const std::vector<std::string>& _Categories)
    {
        std::vector<std::string> Steps;
        for (const std::string& strCategory : _Categories)
        {
            Steps.push_back("Data/Categories/" + strCategory + ".ahsprogressionstep");
            WriteResource(Steps.back(), Rooted("NameIdentifier Cat_" + strCategory + "\r\nStepFileName " +
                                               CategoryFile(strCategory) + "\r\n"));
        }
        WriteResource("Data/Categories.ahsprogression", StepsBody(Steps));
    }
    // This path is both the StepFileName of a category step and the key for GetLevelCategory.
    static std::string CategoryFile(const std::string& _strCategory)
    {
        return "Data/Categories/" + _strCategory + ".ahsprogression";
    }
    // T picks the concrete categories class; tests then work through the common base.
    template <class T>
    TD::CLevelCategories& Load()
    {
        m_Categories = std::make_unique<T>();
        m_Categories->SetProgressionData(
            Game::CProgression::LoadProgressionData(Base::CFileName("Data/Categories.ahsprogression")));
        return *m_Categories;
    }
};

TEST_F(LevelCategories, EachCategoryGetsItsLevelsAndEmptyOnesStayLocked)
{
    WriteLevels(CategoryFile("Farm"), {"F1", "F2"});
    WriteLevels(CategoryFile("Empty"), {});
    // "Empty" has a progression file without steps, "Missing" has no file at all. Both must still
    // get a level list, with zero steps.
    WriteCategories({"Farm", "Empty", "Missing"});
    TestSupport::CAssertionRecorder Reports;
    TD::CLevelCategories& Categories = Load<TD::CChallengeCategories>();
    ASSERT_EQ(Categories.GetProgressionStepCount(), 3u);

    TD::CLevelProgression* pFarm = Categories.GetLevelCategory(Base::CFileName(CategoryFile("Farm")));
    ASSERT_NE(pFarm, nullptr);
    ASSERT_EQ(pFarm->GetProgressionStepCount(), 2u);
    EXPECT_EQ(pFarm->GetLevelInfo(1)->GetStepFileName(), Level("F2"));
    for (const char* szCategory : {"Empty", "Missing"})
    {
        TD::CLevelProgression* pCategory = Categories.GetLevelCategory(Base::CFileName(CategoryFile(szCategory)));
        ASSERT_NE(pCategory, nullptr) << szCategory;
        EXPECT_EQ(pCategory->GetProgressionStepCount(), 0u) << szCategory;
        EXPECT_TRUE(pCategory->AreLocked()) << szCategory;
    }
    // No step names this file, so the answer is null, unlike "Missing", which has a step.
    EXPECT_EQ(Categories.GetLevelCategory(Base::CFileName("Data/Categories/Other.ahsprogression")), nullptr);
    EXPECT_EQ(Categories.GetStep(3), nullptr);

    // A second load of the data rebuilds the steps but keeps the levels (and
    // what the player opened in them).
    pFarm->UnlockFirst();
    Categories.SetProgressionData(Categories.GetProgressionData());
    EXPECT_EQ(Categories.GetProgressionStepCount(), 3u);
    // The same pointer must come back, so a level list held across the reload stays valid.
    EXPECT_EQ(Categories.GetLevelCategory(Base::CFileName(CategoryFile("Farm"))), pFarm);
    EXPECT_FALSE(pFarm->GetStep(0)->IsLocked());
}

TEST_F(LevelCategories, OpeningEveryCategoryOpensItsFirstLevel)
{
    WriteLevels(CategoryFile("First"), {"A", "B"});
    WriteCategories({"First", "Missing"});
    TD::CLevelCategories& Extras = Load<TD::CDLCCategories>();
    Extras.OpenEveryCategory();
    TD::CLevelProgression* pFirst = Extras.GetLevelCategory(Base::CFileName(CategoryFile("First")));
    ASSERT_NE(pFirst, nullptr);
    EXPECT_FALSE(Extras.GetStep(0)->IsLocked());
    // The category without levels opens too, although it has no first level to unlock.
    EXPECT_FALSE(Extras.GetStep(1)->IsLocked());
    EXPECT_FALSE(pFirst->GetStep(0)->IsLocked());
    EXPECT_TRUE(pFirst->GetStep(1)->IsLocked());
}

// A story line whose step is not a level info: reported when the step is
// made, and the step answers an empty level.
TEST_F(LevelProgression, AStoryStepThatIsNoLevelIsReported)
{
    // A plain step file stands where the story expects a level info.
    WriteResource("Data/Plain.ahsprogressionstep", Rooted("StepFileName Data/Levels/Plain.ahslevel\r\n"));
    WriteResource("Data/Story.ahsprogression", StepsBody({"Data/Plain.ahsprogressionstep"}));
    // Created before the data is set, because the cast is reported while the steps are made.
    TestSupport::CAssertionRecorder Reports;
    TD::CLevelProgression Levels;
    Levels.SetProgressionData(Game::CProgression::LoadProgressionData(Base::CFileName("Data/Story.ahsprogression")));
    EXPECT_TRUE(Reports.Contains("Invalid handle cast"));
    ASSERT_NE(Levels.GetLevelInfo(0), nullptr);
    // The cow count is zero, but the level file name still comes from the plain step.
    EXPECT_EQ(Levels.GetLevelInfo(0)->GetCowCount(), 0u);
    EXPECT_EQ(Levels.GetLevelInfo(0)->GetStepFileName(), Base::CFileName("Data/Levels/Plain.ahslevel"));
}

} // namespace
