// The bundled campaign played to its end as a player plays it: through the
// menus to a level, then the clicks of a play script (tests/td/data/
// playthroughs) on the HUD's deck and tools and on the field. The first
// level is won with towers and the zapper and lost without a defence; the
// last level, with every kind met so far, is won. A play that stops moving
// fails with the level's state instead of running on.
#include "tests/support/PlayThrough.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/EventSubscriber.h"
#include "base/Exception.h"
#include "base/maths/RandomGenerator.h"
#include "td/actors/deck/ExplosiveBarrel.h"
#include "td/actors/objects/ShockWave.h"
#include "td/field/Map.h"
#include "td/level/Level.h"
#include "td/level/TDLevelInfo.h"
#include "tests/support/GameHarness.h"
#include "tests/support/PlayScript.h"
#include "tests/support/TestSupport.h"

namespace
{
const std::string kScripts = std::string(OSTRAVEL_TEST_FIXTURES) + "/data/playthroughs/";

struct SBadScriptCase
{
    const char* m_szWhat;
    const char* m_szText;
    // The line the error must name, and a word of its reason.
    unsigned m_uLine;
    const char* m_szReason;
};

void PrintTo(const SBadScriptCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szWhat;
}

class BadPlayScript : public testing::TestWithParam<SBadScriptCase>
{
};

TEST_P(BadPlayScript, IsRefusedWithItsLineNumberAndText)
{
    const SBadScriptCase& Case = GetParam();
    try
    {
        TestSupport::ParsePlayScript(Case.m_szText, "bad.txt");
        FAIL() << "taken";
    }
    catch (const TestSupport::CPlayScriptError& Error)
    {
        const std::string strMessage = Error.what();
        std::string strLine;
        if (Case.m_uLine > 0)
        {
            // The offending line, comment and spaces trimmed.
            std::string strText = Case.m_szText;
            for (unsigned i = 1; i < Case.m_uLine; ++i)
                strText = strText.substr(strText.find('\n') + 1);
            strLine = strText.substr(0, strText.find_first_of("#\n"));
            strLine = strLine.substr(0, strLine.find_last_not_of(' ') + 1);
            EXPECT_NE(strMessage.find("bad.txt:" + std::to_string(Case.m_uLine) + ": "),
                      std::string::npos)
                << strMessage;
            EXPECT_NE(strMessage.find("\"" + strLine + "\""), std::string::npos) << strMessage;
        }
        EXPECT_NE(strMessage.find(Case.m_szReason), std::string::npos) << strMessage;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadPlayScript,
    testing::Values(
        SBadScriptCase{"NoLevel", "at 1 s: pick cogs\nexpect win\n", 1, "level NAME"},
        SBadScriptCase{"LevelTwice", "level A\nlevel B\nexpect win\n", 2, "twice"},
        SBadScriptCase{"NoEnding", "level A\nat 1 s: pick cogs\n", 0, "expect win"},
        SBadScriptCase{"AfterTheEnding", "level A\nexpect loss\nat 1 s: pick cogs\n", 3, "follow"},
        SBadScriptCase{"UnknownEnding", "level A\nexpect draw\n", 2, "'win' or 'loss'"},
        SBadScriptCase{"UnknownStatement", "level A\n# fine\nwait 3 s\nexpect win\n", 3,
                       "starts with"},
        SBadScriptCase{"TimeWithoutUnit", "level A\nat 3: pick cogs\nexpect win\n", 2, "'s'"},
        SBadScriptCase{"TimeNotANumber", "level A\nat 3x s: pick cogs\nexpect win\n", 2,
                       "not a number"},
        SBadScriptCase{"NegativeTime", "level A\nat -1 s: pick cogs\nexpect win\n", 2,
                       "out of range"},
        SBadScriptCase{"TimeGoesBack",
                       "level A\nat 5 s: pick cogs\nat 4 s: pick cogs\nexpect win\n", 3,
                       "goes back"},
        SBadScriptCase{"NoColon", "level A\nat 5 s pick cogs\nexpect win\n", 2, "':'"},
        SBadScriptCase{"NoCommand", "level A\nat 5 s:\nexpect win\n", 2, "empty command"},
        SBadScriptCase{"EmptyCommandBetween",
                       "level A\nat 5 s: pick cogs;; pick cogs\nexpect win\n", 2, "empty command"},
        SBadScriptCase{"UnknownCommand", "level A\nat 5 s: dance\nexpect win\n", 2,
                       "unknown command 'dance'"},
        SBadScriptCase{"SlotNotANumber", "level A\nat 5 s: click deck slot one\nexpect win\n", 2,
                       "whole number"},
        SBadScriptCase{"RowTooLarge", "level A\nat 5 s: click tile 256 1\nexpect win\n", 2,
                       "up to 255"},
        SBadScriptCase{"ColumnMissing", "level A\nat 5 s: click tile 2\nexpect win\n", 2,
                       "missing"},
        SBadScriptCase{"WordTooMany", "level A\nat 5 s: click tile 2 3 4   # three\nexpect win\n",
                       2, "too many"},
        SBadScriptCase{"ZapWithoutTime", "level A\nat 5 s: zap alien near tile 2 3\nexpect win\n",
                       2, "'for'"},
        SBadScriptCase{"ZapTileWithoutColumn", "level A\nat 5 s: zap tile 2 for 1 s\nexpect win\n",
                       2, "whole number"},
        SBadScriptCase{"ZapForNothing",
                       "level A\nat 5 s: zap alien near tile 2 3 for 0 s\nexpect win\n", 2,
                       "more than 0 s"},
        SBadScriptCase{"RepeatEveryNothing", "level A\nevery 0 s from 1 s: pick cogs\nexpect win\n",
                       2, "more than 0 s"},
        SBadScriptCase{"BuildWithoutRoads", "level A\nat 1 s: build slot 0\nexpect win\n", 2, "'by' expected"},
        SBadScriptCase{"ZapTheHerdForNothing",
                       "level A\nat 1 s: zap the alien nearest the herd for 0 s\nexpect win\n", 2,
                       "more than 0 s"},
        SBadScriptCase{"HandWithoutTime", "level A\nhand fast\nexpect win\n", 2, "'s'"}),
    [](const testing::TestParamInfo<SBadScriptCase>& _Info)
    { return std::string(_Info.param.m_szWhat); });

TEST(PlayScript, ReadsStepsInOrderWithTheirCommands)
{
    const TestSupport::SPlayScript Script = TestSupport::ParsePlayScript(
        "# a comment line\n"
        "level Homestead\r\n"
        "at 1.5 s: click deck slot 2; click tile 3 4  # build\n"
        "  every 2 s from 0 s: pick cogs\n"
        "at 1.5 s: click tool Zapper; zap alien near tile 4 10 for 2.5 s; zap tile 3 9 for 1 s\n"
        "at 2 s: build slot 3 by the roads; zap the alien nearest the herd for 1.5 s\n"
        "\n"
        "expect loss\n",
        "good.txt");
    EXPECT_EQ(Script.m_strLevel, "Homestead");
    EXPECT_FALSE(Script.m_bExpectWin);
    EXPECT_EQ(Script.m_fHandSeconds, 0.0f);
    ASSERT_EQ(Script.m_Steps.size(), 4u);
    using Kind = TestSupport::SPlayCommand::Kind;

    const TestSupport::SPlayStep& Build = Script.m_Steps[0];
    EXPECT_EQ(Build.m_uLine, 3u);
    EXPECT_EQ(Build.m_fAt, 1.5f);
    EXPECT_EQ(Build.m_fEvery, 0.0f);
    ASSERT_EQ(Build.m_Commands.size(), 2u);
    EXPECT_EQ(Build.m_Commands[0].m_Kind, Kind::ClickDeckSlot);
    EXPECT_EQ(Build.m_Commands[0].m_uSlot, 2u);
    EXPECT_EQ(Build.m_Commands[1].m_Kind, Kind::ClickTile);
    EXPECT_EQ(Build.m_Commands[1].m_uRow, 3u);
    EXPECT_EQ(Build.m_Commands[1].m_uColumn, 4u);

    const TestSupport::SPlayStep& Cogs = Script.m_Steps[1];
    EXPECT_EQ(Cogs.m_fAt, 0.0f);
    EXPECT_EQ(Cogs.m_fEvery, 2.0f);
    ASSERT_EQ(Cogs.m_Commands.size(), 1u);
    EXPECT_EQ(Cogs.m_Commands[0].m_Kind, Kind::PickCogs);

    // A repeat does not move the once-only steps' clock back.
    const TestSupport::SPlayStep& Zap = Script.m_Steps[2];
    ASSERT_EQ(Zap.m_Commands.size(), 3u);
    EXPECT_EQ(Zap.m_Commands[0].m_Kind, Kind::ClickTool);
    EXPECT_EQ(Zap.m_Commands[0].m_strTool, "Zapper");
    EXPECT_EQ(Zap.m_Commands[1].m_Kind, Kind::ZapAlien);
    EXPECT_EQ(Zap.m_Commands[1].m_uRow, 4u);
    EXPECT_EQ(Zap.m_Commands[1].m_uColumn, 10u);
    EXPECT_EQ(Zap.m_Commands[1].m_fSeconds, 2.5f);
    EXPECT_EQ(Zap.m_Commands[2].m_Kind, Kind::ZapTile);
    EXPECT_EQ(Zap.m_Commands[2].m_uRow, 3u);
    EXPECT_EQ(Zap.m_Commands[2].m_uColumn, 9u);
    EXPECT_EQ(Zap.m_Commands[2].m_fSeconds, 1.0f);

    // A player's own way, not by the tile, and a hand that takes its time.
    const TestSupport::SPlayStep& Naive = Script.m_Steps[3];
    ASSERT_EQ(Naive.m_Commands.size(), 2u);
    EXPECT_EQ(Naive.m_Commands[0].m_Kind, Kind::BuildByTheRoads);
    EXPECT_EQ(Naive.m_Commands[0].m_uSlot, 3u);
    EXPECT_EQ(Naive.m_Commands[1].m_Kind, Kind::ZapNearestTheHerd);
    EXPECT_EQ(Naive.m_Commands[1].m_fSeconds, 1.5f);
    EXPECT_EQ(TestSupport::ParsePlayScript("level A\nhand 0.6 s\nexpect win\n", "hand.txt").m_fHandSeconds, 0.6f);
}

// The game on the bundled data, started to its main menu; frames do not
// wait for a display.
class PlayThroughTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The same plays whatever ran before in this process: the scripts'
        // timings are tuned to one sequence of numbers.
        Maths::CRandomGenerator::GetInstance() = Maths::CRandomGenerator();
        ASSERT_TRUE(m_Harness.StartAndRun());
    }

    void TearDown() override
    {
        if (HasFailure())
        {
            for (const std::string& strLine : m_Harness.Log().m_Lines)
            {
                if (strLine.find("rror") != std::string::npos ||
                    strLine.find("zrass") != std::string::npos)
                    std::fprintf(stderr, "%s\n", strLine.c_str());
            }
        }
        if (m_Harness.IsStarted())
        {
            EXPECT_EQ(m_Harness.Finish(), 0);
        }
    }

    // The script's level entered through the menus and played to the end;
    // nothing on the way may be reported.
    void PlayScript(const std::string& _strFile)
    {
        const TestSupport::SPlayScript Script = TestSupport::LoadPlayScript(kScripts + _strFile);
        TestSupport::CAssertionRecorder Reports;
        try
        {
            ASSERT_TRUE(m_Play.EnterLevel(Script.m_strLevel));
            EXPECT_TRUE(m_Play.Play(Script));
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

    TD::CMap* Map() { return m_Harness.Game().GetCurrentLevel()->GetMap(); }

    TestSupport::CGameHarness m_Harness{TestSupport::CGameHarness::GetBundledDataFolder(),
                                        "-novsync"};
    TestSupport::CPlayThrough m_Play{m_Harness};
};

TEST_F(PlayThroughTest, TheFirstLevelIsWonWithTowersFromTheDeckAndTheZapper)
{
    ASSERT_NO_FATAL_FAILURE(PlayScript("HomesteadWin.txt"));
    EXPECT_EQ(m_Play.GetBuiltKinds().count("Cannon"), 3u);
    EXPECT_GT(m_Play.GetZapHitFrames(), 0u);
    EXPECT_GT(m_Play.GetPickedCogs(), 0u);
    EXPECT_GT(Map()->GetCowCount(), 0u);
    EXPECT_GT(Map()->GetKilledCreepCount(), 0u);
}

TEST_F(PlayThroughTest, TheFirstLevelIsLostWithoutADefence)
{
    ASSERT_NO_FATAL_FAILURE(PlayScript("HomesteadLoss.txt"));
    EXPECT_TRUE(m_Play.GetBuiltKinds().empty());
    EXPECT_EQ(Map()->GetCowCount(), 0u);
    EXPECT_EQ(Map()->GetKilledCreepCount(), 0u);
}

// The last field brings frost, machinists that take towers apart and the
// boss: towers and deck objects of several kinds, the zapper on aliens and
// on frozen towers.
TEST_F(PlayThroughTest, TheLastLevelIsWonWithTowersDeckObjectsAndTheZapper)
{
    ASSERT_NO_FATAL_FAILURE(PlayScript("LongnightWin.txt"));
    const std::multiset<std::string>& Built = m_Play.GetBuiltKinds();
    for (const char* szKind : {"FlameThrower", "Cannon", "Mine", "ExplosiveBarrel"})
        EXPECT_GT(Built.count(szKind), 0u) << szKind;
    EXPECT_GT(m_Play.GetZapHitFrames(), 0u);
    EXPECT_GT(Map()->GetCowCount(), 0u);
}

// The fourth field as a player meets it who has learned the first three,
// with nothing scripted by the tile: a first try keeps most of the herd.
TEST_F(PlayThroughTest, TheOrchardIsWonOnAFirstTryByAPlayerOfTheFirstFields)
{
    ASSERT_NO_FATAL_FAILURE(PlayScript("OrchardFirstTry.txt"));
    EXPECT_GT(m_Play.GetBuiltKinds().count("Tesla"), 0u);
    EXPECT_GT(m_Play.GetZapHitFrames(), 0u);
    const TD::CTDLevelInfo* pInfo = m_Harness.Game().GetCurrentLevel()->GetLevelInfo();
    EXPECT_GE(Map()->GetCowCount() * 4, pInfo->GetCowCount() * 3);
}

// What the barrel's explosion left on the field as it went off: its chain
// count, and the shock waves beside it, each with the look of its template
// (a template still loading would have none).
class CExplosionWatch : public Base::CEventSubscriber<void(TD::CExplosiveBarrel*, uint32_t)>
{
public:
    void Call(TD::CExplosiveBarrel* _pBarrel, uint32_t _uChain) override
    {
        m_Chains.push_back(_uChain);
        const Base::CActor* pParent = _pBarrel->GetParentActor();
        for (auto* pNode = pParent->GetNode()->GetFirstChild(); pNode != nullptr;
             pNode = pNode->GetNextSibling())
        {
            if (const auto* pWave = Base::DynamicCast<TD::CShockWave>(pNode->m_Data))
            {
                ++m_uWaves;
                m_uWavesSeen += pWave->GetSkin() != nullptr ? 1u : 0u;
            }
        }
    }
    std::vector<uint32_t> m_Chains;
    uint32_t m_uWaves = 0;
    uint32_t m_uWavesSeen = 0;
};

// A barrel built from the deck on the road of the last field and zapped
// until it goes off: its shock waves run along the road, and the field
// plays on.
TEST_F(PlayThroughTest, ABarrelZappedOnTheRoadGoesOffAndThePlayGoesOn)
{
    // Deck slot 3 is the barrel; tile (6, 8) lies on the road.
    const TestSupport::SPlayScript Build = TestSupport::ParsePlayScript(
        "level Longnight\n"
        "at 0.5 s: click deck slot 3; click tile 6 8; click tool Zapper\n"
        "expect win\n",
        "build.txt");
    const TestSupport::SPlayScript Zap = TestSupport::ParsePlayScript(
        "level Longnight\nat 1 s: zap tile 6 8 for 2 s\nexpect win\n", "zap.txt");
    CExplosionWatch Watch;
    TestSupport::CAssertionRecorder Reports;
    try
    {
        ASSERT_TRUE(m_Play.EnterLevel(Build.m_strLevel));
        ASSERT_TRUE(m_Play.PlaySteps(Build));
        std::vector<TD::CDeckObject*> Objects = Map()->All<TD::CDeckObject>().ToVector();
        ASSERT_EQ(Objects.size(), 1u);
        auto* pBarrel = Base::DynamicCast<TD::CExplosiveBarrel>(Objects[0], true);
        pBarrel->RegisterToEventExploded(&Watch);
        ASSERT_TRUE(m_Play.PlaySteps(Zap));
    }
    catch (const TestSupport::CFatalThrown& Fatal)
    {
        FAIL() << Fatal.m_strReport;
    }
    EXPECT_EQ(Watch.m_Chains, std::vector<uint32_t>{0u});
    EXPECT_GT(Watch.m_uWaves, 0u);
    EXPECT_EQ(Watch.m_uWavesSeen, Watch.m_uWaves);
    EXPECT_FALSE(m_Harness.Game().GetCurrentLevel()->IsEnded());
    for (const std::string& strReport : Reports.GetReports())
        ADD_FAILURE() << strReport;
}

// A level held paused never moves on: the wait for its first step gives up
// after a minute of game time and says where the level stood.
TEST_F(PlayThroughTest, APlayThatStallsFailsWithTheLevelsState)
{
    const TestSupport::SPlayScript Script = TestSupport::ParsePlayScript(
        "level Homestead\nat 5 s: pick cogs\nexpect win\n", "paused.txt");
    ASSERT_TRUE(m_Play.EnterLevel(Script.m_strLevel));
    m_Harness.Game().Pause();
    const testing::AssertionResult Result = m_Play.Play(Script);
    ASSERT_FALSE(Result);
    const std::string strMessage = Result.message();
    for (const char* szPart :
         {"paused.txt:2: waiting for 5.0 s", "no progress for 60.0 s of game time", "(paused)",
          "level time ", "state ", "aliens alive 0", "cows 3", "cogs 60"})
        EXPECT_NE(strMessage.find(szPart), std::string::npos) << szPart << " in: " << strMessage;
    m_Harness.Game().Resume();
}
} // namespace
