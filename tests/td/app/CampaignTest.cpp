// The bundled campaign as a player meets it: the story-line file lists the
// levels in order, and every level loads with the file checks on, sets up
// its map, cows and deck, starts from its own script and plays a minute of
// game time without one report. A level file that is missing or damaged
// is reported by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "td/actors/creeps/CreepKinds.h"
#include "td/actors/creeps/kinds/SkilledCreeps.h"
#include "td/actors/objects/NinjaLog.h"
#include "td/app/LevelProgression.h"
#include "td/app/TDLevelInfo.h"
#include "td/level/Level.h"
#include "td/level/Map.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
const char* const kStoryLine = "Data/Levels/StoryLine.ahsprogression";

// The story line in the order a player meets it.
const char* const kLevels[] = {"Homestead", "Crossroads", "Stonefield", "Orchard", "Longnight"};

constexpr unsigned kFramesPerMinute = 60 * 60;

std::string InfoFile(const std::string& _strLevel)
{
    return "Data/Levels/" + _strLevel + ".ahslevelinfo";
}

// The game on a data folder, with the story line the game scripts name; its
// frames do not wait for a display's refresh, so a minute of play takes what
// the frames cost.
class CCampaignRun
{
public:
    explicit CCampaignRun(const std::string& _strData) : m_Harness(_strData, "-novsync") {}

    // False when start-up or the story line did not come.
    bool Start(size_t _uStepCount)
    {
        if (!m_Harness.StartAndRun())
            return false;
        m_Harness.Game().SetStoryLineFromFile(Base::CFileName(kStoryLine));
        TD::CLevelProgression* pStory = m_Harness.Game().GetStoryLine();
        return m_Harness.StepUntil([&] { return pStory->GetProgressionStepCount() >= _uStepCount; }, 300);
    }

    // The level of the story's step, once its data has arrived and it is set
    // up; null when it did not come.
    TD::CLevel* Play(uint32_t _uStep)
    {
        TD::CTDLevelInfo* pInfo = m_Harness.Game().GetStoryLine()->GetLevelInfo(_uStep);
        if (pInfo == nullptr)
            return nullptr;
        m_Harness.Game().SetCurrentLevel(pInfo);
        TD::CTD& Game = m_Harness.Game();
        m_Harness.StepUntil([&] { return Game.GetLevel() != nullptr && Game.GetLevel()->IsSetUp(); }, 600);
        TD::CLevel* pLevel = Game.GetLevel();
        return pLevel != nullptr && pLevel->IsSetUp() ? pLevel : nullptr;
    }

    TestSupport::CGameHarness m_Harness;
};

class CampaignLevel : public testing::TestWithParam<uint32_t>
{
};

TEST(Campaign, TheStoryLineListsEveryLevelInOrder)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    // Start-up's own notes (no Steam client here) are not the campaign's.
    TestSupport::CAssertionRecorder Reports;
    TD::CLevelProgression* pStory = Run.m_Harness.Game().GetStoryLine();
    ASSERT_EQ(pStory->GetProgressionStepCount(), std::size(kLevels));
    for (uint32_t i = 0; i < std::size(kLevels); ++i)
    {
        const TD::CTDLevelInfo* pInfo = pStory->GetLevelInfo(i);
        ASSERT_NE(pInfo, nullptr) << kLevels[i];
        EXPECT_EQ(pInfo->GetStepFileName().GetFullFileName(),
                  Base::CFileName(("Data/Levels/" + std::string(kLevels[i]) + ".ahslevel").c_str()).GetFullFileName());
        EXPECT_EQ(pInfo->GetStepData()->GetFileName().GetFullFileName(),
                  Base::CFileName(InfoFile(kLevels[i]).c_str()).GetFullFileName());
    }
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

TEST_P(CampaignLevel, SetsUpStartsAndPlaysAMinuteWithoutAReport)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    // Start-up's own notes (no Steam client here) are not the campaign's.
    TestSupport::CAssertionRecorder Reports;
    try
    {
        TD::CLevel* pLevel = Run.Play(GetParam());
        ASSERT_NE(pLevel, nullptr);
        const TD::CTDLevelInfo* pInfo = pLevel->GetLevelInfo();
        // The info's count makes a perfect result: it must be the map's.
        EXPECT_EQ(pLevel->GetMap()->GetCowCount(), pInfo->GetCowCount());
        EXPECT_GT(pLevel->GetAvailableElements().size(), 0u);

        TD::CTD& Game = Run.m_Harness.Game();
        unsigned uFrame = 0;
        // Its script starts the play at once (a lost level is no longer
        // playing, so this is checked early).
        for (; uFrame < 60; ++uFrame)
            ASSERT_TRUE(Run.m_Harness.Step());
        EXPECT_TRUE(pLevel->IsPlayStarted());
        for (; uFrame < kFramesPerMinute && Game.GetLevel() == pLevel; ++uFrame)
            ASSERT_TRUE(Run.m_Harness.Step());
        // The aliens came; won or lost, the level stays until the player leaves.
        ASSERT_EQ(Game.GetLevel(), pLevel);
        EXPECT_GE(pLevel->GetLaunchedAssaultCount(), 1u);
        EXPECT_GT(pLevel->GetLevelTime(), 55.0f);
        // The player quits in the middle of the level.
        EXPECT_EQ(Run.m_Harness.Finish(), 0);
    }
    catch (const TestSupport::CFatalThrown& Fatal)
    {
        FAIL() << Fatal.m_strReport;
    }
    catch (const Base::CException& Exception)
    {
        FAIL() << Exception.GetMessage();
    }
    for (const std::string& strReport : Reports.GetReports())
        ADD_FAILURE() << strReport;
}

INSTANTIATE_TEST_SUITE_P(Story, CampaignLevel, testing::Range(0u, uint32_t(std::size(kLevels))),
                         [](const testing::TestParamInfo<uint32_t>& _Info) { return std::string(kLevels[_Info.param]); });

struct SBrokenLevelCase
{
    const char* m_szName;
    // Empty: the file is removed.
    const char* m_szText;
};

void PrintTo(const SBrokenLevelCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class BrokenLevelFile : public testing::TestWithParam<SBrokenLevelCase>
{
};

// The first level's file changed in a copy of the bundled data: a missing
// file leaves the level empty and the game going, with the file named in
// the log; a damaged one ends the game with a message naming it.
TEST_P(BrokenLevelFile, IsNamedInTheError)
{
    const SBrokenLevelCase& Case = GetParam();
    const std::string strFile = std::string(kLevels[0]) + ".ahslevel";
    TestSupport::CTempDir Temp;
    const std::string strData = Temp.Join("Data");
    std::filesystem::copy(TestSupport::CGameHarness::GetBundledDataFolder(), strData,
                          std::filesystem::copy_options::recursive);
    const std::string strLevel = strData + "/Levels/" + strFile;
    if (*Case.m_szText == '\0')
        std::filesystem::remove(strLevel);
    else
        std::ofstream(strLevel, std::ios::binary | std::ios::trunc) << Case.m_szText;

    CCampaignRun Run(strData);
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    TestSupport::CAssertionRecorder Reports;
    bool bEnded = false;
    try
    {
        Run.Play(0);
        for (int i = 0; i < 30; ++i)
            ASSERT_TRUE(Run.m_Harness.Step());
    }
    catch (const Base::CException&)
    {
        bEnded = true;
    }
    // Reported, or said in the log.
    const std::vector<std::string>& Lines = Run.m_Harness.Log().m_Lines;
    EXPECT_TRUE(Reports.Contains(strFile) ||
                std::any_of(Lines.begin(), Lines.end(),
                            [&](const std::string& _strLine) { return _strLine.find(strFile) != std::string::npos; }))
        << testing::PrintToString(Reports.GetReports());
    // Only a missing file lets the game go on, with the level left empty.
    EXPECT_EQ(bEnded, *Case.m_szText != '\0');
    if (!bEnded)
    {
        ASSERT_NE(Run.m_Harness.Game().GetLevel(), nullptr);
        EXPECT_FALSE(Run.m_Harness.Game().GetLevel()->IsSetUp());
        EXPECT_EQ(Run.m_Harness.Finish(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenLevelFile,
    testing::Values(SBrokenLevelCase{"Missing", ""},
                    // The header promises more than the body holds.
                    SBrokenLevelCase{"Damaged", "ZRA\r\nahs\r\nlevel\r\n1 1\r\n\r\n999\r\n"},
                    // Edited by hand: the master file no longer vouches for it.
                    SBrokenLevelCase{"HandEdited", "ROOT\r\n{\r\n\tMap Data/Maps/Nowhere.ahsmap\r\n}\r\n"}),
    [](const testing::TestParamInfo<SBrokenLevelCase>& _Info) { return std::string(_Info.param.m_szName); });
} // namespace

namespace
{
// The first registered actor of the kind T among those the getter lists.
template <class T, class TBase>
T* FindOnMap(const TD::CMap& _Map, void (TD::CMap::*_pGetter)(std::vector<TBase*>*) const)
{
    std::vector<TBase*> Actors;
    (_Map.*_pGetter)(&Actors);
    for (TBase* pActor : Actors)
        if (pActor->IsTypeOf(T::GetStaticType()))
            return static_cast<T*>(pActor);
    return nullptr;
}

// In the level where red ninjas first come: one killed leaves a log where it
// fell, and the log, left alone, lets a blue ninja out.
TEST(Campaign, AKilledRedNinjaLeavesALogThatLeftAloneLetsABlueNinjaOut)
{
    CCampaignRun Run(TestSupport::CGameHarness::GetBundledDataFolder());
    ASSERT_TRUE(Run.Start(std::size(kLevels)));
    TestSupport::CAssertionRecorder Reports;
    try
    {
        const uint32_t uStep = static_cast<uint32_t>(
            std::find(std::begin(kLevels), std::end(kLevels), std::string("Stonefield")) - std::begin(kLevels));
        TD::CLevel* pLevel = Run.Play(uStep);
        ASSERT_NE(pLevel, nullptr);
        const TD::CMap& Map = *pLevel->GetMap();
        TD::CRedNinja* pNinja = nullptr;
        ASSERT_TRUE(Run.m_Harness.StepUntil(
            [&] { return (pNinja = FindOnMap<TD::CRedNinja>(Map, &TD::CMap::GetCreeps)) != nullptr; },
            2 * kFramesPerMinute));
        // Once it has walked in from the entrance.
        for (int i = 0; i < 60; ++i)
            ASSERT_TRUE(Run.m_Harness.Step());
        pNinja = FindOnMap<TD::CRedNinja>(Map, &TD::CMap::GetCreeps);
        ASSERT_NE(pNinja, nullptr);
        const CFloat2 Fallen = pNinja->GetPosition();
        pNinja->Damage(pNinja->GetLife() + 1.0f);

        TD::CNinjaLog* pLog = nullptr;
        ASSERT_TRUE(Run.m_Harness.StepUntil(
            [&] { return (pLog = FindOnMap<TD::CNinjaLog>(Map, &TD::CMap::GetTDObjects)) != nullptr; }, 120));
        EXPECT_NEAR(pLog->GetPosition().x, Fallen.x, 1.0f);
        EXPECT_NEAR(pLog->GetPosition().y, Fallen.y, 1.0f);
        // The red ninja itself is gone, dead, not swapped for a live one.
        EXPECT_TRUE(Run.m_Harness.StepUntil(
            [&] { return FindOnMap<TD::CRedNinja>(Map, &TD::CMap::GetCreeps) == nullptr; }, 120));

        // Nobody zaps it: its countdown (a few seconds) runs out.
        ASSERT_TRUE(Run.m_Harness.StepUntil(
            [&] { return FindOnMap<TD::CBlueNinja>(Map, &TD::CMap::GetCreeps) != nullptr; }, 20 * 60));
        EXPECT_TRUE(Run.m_Harness.StepUntil(
            [&] { return FindOnMap<TD::CNinjaLog>(Map, &TD::CMap::GetTDObjects) == nullptr; }, 120));
        EXPECT_EQ(Run.m_Harness.Finish(), 0);
    }
    catch (const TestSupport::CFatalThrown& Fatal)
    {
        FAIL() << Fatal.m_strReport;
    }
    for (const std::string& strReport : Reports.GetReports())
        ADD_FAILURE() << strReport;
}
} // namespace
