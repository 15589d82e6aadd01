// The field soak (tests/support/FieldSoak.h) on ten seeds in every
// build: generated levels entered through the menus, played at random by
// mouse and keyboard to their ends, every rule of the play checked as they
// go. Thousands more run by hand: bench/field_soak.cpp. The handler mode's
// seeds play with a subscriber on every event doing, now and then, what a
// level script could do right there.
#include <gtest/gtest.h>

#include <iostream>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/EventSubscriber.h"
#include "engine/app/Application.h"
#include "td/player/Player.h"
#include "td/player/tools/BuildTower.h"
#include "tests/support/FieldSoak.h"
#include "tests/support/GameHarness.h"

namespace
{
// Small levels that together play every bundled map, every tower and deck
// object, each way into a field and out of it the soak takes (the menu
// during play, the menu and Restart in the last moments before the end is
// reported), and every move it brings about besides the player's: a script
// locking and switching off the tool in the hand, a decoy held as a boss
// lands, a freeze on a tower being taken down, the first of two saboteurs
// at one tower shot as the second comes. In two halves, so that two cores
// share them.
const std::vector<uint32_t> kEverythingA = {1353, 66, 614, 1444};
const std::vector<uint32_t> kEverythingB = {544, 72, 713, 580};
// Seeds that met faults the soak has found, played as they are: the first
// barrel to go off ended the game (a fatal error), and a field was won as
// the last alien carried off the last cow.
const std::vector<uint32_t> kFoundA = {129};
const std::vector<uint32_t> kFoundB = {159};
// Seeds of the handler mode: acts made at the level's, the map's, the
// tools', the sounds', the forms' and the states' events, levels changed
// by handlers among them.
const std::vector<uint32_t> kHandlersA = {311, 318, 321};
const std::vector<uint32_t> kHandlersB = {313, 326, 339, 342};

// The soak's own data folder and a game started on it.
class CSoakGame
{
public:
    CSoakGame() : m_Harness(m_Data.GetPath(), "-novsync"), m_Soak(m_Harness, m_Data) {}

    TestSupport::CSoakDataFolder m_Data;
    TestSupport::CGameHarness m_Harness;
    TestSupport::CFieldSoak m_Soak;
};

struct STotals
{
    uint32_t m_uPlayed = 0;
    uint32_t m_uBuilt = 0;
    uint32_t m_uZapFrames = 0;
    uint32_t m_uSpawned = 0;
    TestSupport::TActTable m_Acts;
};

// Every seed in order in one game; each must keep every rule and end won
// or lost, or in the menu where its plan leaves for it.
std::vector<TestSupport::SSoakResult> PlaySeeds(const std::vector<uint32_t>& _Seeds, STotals* _pTotals = nullptr,
                                                bool _bHandlers = false)
{
    std::vector<TestSupport::SSoakResult> Results;
    auto pGame = std::make_unique<CSoakGame>();
    pGame->m_Soak.ActFromEveryHandler(_bHandlers);
    if (!pGame->m_Harness.StartAndRun())
    {
        ADD_FAILURE() << "the game did not start";
        return Results;
    }
    for (uint32_t uSeed : _Seeds)
    {
        Results.push_back(pGame->m_Soak.Play(uSeed));
        const TestSupport::SSoakResult& Result = Results.back();
        const TestSupport::SSoakPlan Plan = TestSupport::PlanSoakLevel(uSeed);
        EXPECT_TRUE(Result.IsClean()) << Plan.Describe() << "\n" << Result.Describe();
        EXPECT_TRUE(Result.m_strEnding == "won" || Result.m_strEnding == "lost" ||
                    ((Plan.LeavesForTheMenu() || _bHandlers) && Result.m_strEnding == "left for the menu"))
            << "seed " << uSeed << ": " << Result.m_strEnding;
        if (_pTotals != nullptr)
        {
            ++_pTotals->m_uPlayed;
            _pTotals->m_uBuilt += Result.m_uBuilt;
            _pTotals->m_uZapFrames += Result.m_uZapFrames;
            _pTotals->m_uSpawned += Result.m_uSpawned;
            TestSupport::AddActs(_pTotals->m_Acts, Result.m_Acts);
        }
        if (Result.m_bGameSpoilt)
        {
            // A fatal error thrown through the game's update leaves it
            // half-way: taking it down could touch what is already gone. It
            // is left as it is, and the seeds after it wait for the mend.
            ADD_FAILURE() << "the seeds after " << uSeed << " were not played";
            static_cast<void>(pGame.release());
            return Results;
        }
    }
    EXPECT_EQ(pGame->m_Harness.Finish(), 0);
    return Results;
}

// The player did play: an idle soak would keep every rule.
void PlayAndExpectPlayed(const std::vector<uint32_t>& _Seeds)
{
    STotals Totals;
    PlaySeeds(_Seeds, &Totals);
    EXPECT_GE(Totals.m_uBuilt, Totals.m_uPlayed);
    EXPECT_GE(Totals.m_uZapFrames, 60u * Totals.m_uPlayed);
    EXPECT_GE(Totals.m_uSpawned, 3u * Totals.m_uPlayed);
}

TEST(FieldSoakEverythingA, EveryRuleHolds)
{
    PlayAndExpectPlayed(kEverythingA);
}

TEST(FieldSoakEverythingB, EveryRuleHolds)
{
    PlayAndExpectPlayed(kEverythingB);
}

TEST(FieldSoakFoundA, EveryRuleHolds)
{
    PlayAndExpectPlayed(kFoundA);
}

TEST(FieldSoakFoundB, EveryRuleHolds)
{
    PlayAndExpectPlayed(kFoundB);
}

// Every act but the level changes made (those are rarer: at most one a
// level), a level changed by a handler, acts at events of every source;
// the table shows where. The acts drawn at the sounds' events follow the
// audio device's timing, so a seed's play varies from run to run: the rules
// hold whatever is drawn there.
void PlayWithHandlers(const std::vector<uint32_t>& _Seeds)
{
    STotals Totals;
    PlaySeeds(_Seeds, &Totals, true);
    std::cout << TestSupport::DescribeActs(Totals.m_Acts);
    std::map<std::string, uint64_t> ByAct;
    std::map<std::string, uint64_t> BySource;
    for (const auto& [strEvent, Acts] : Totals.m_Acts)
        for (const auto& [strAct, uCount] : Acts)
            if (strAct != "raised")
            {
                ByAct[strAct] += uCount;
                BySource[strEvent.substr(0, strEvent.find(':'))] += uCount;
            }
    for (const char* szAct : {"Start()", "take tool", "drop tool", "lock tool", "destroy sender", "stop sound",
                              "start fade", "change Barney", "pop Barney"})
        EXPECT_GT(ByAct[szAct], 0u) << szAct;
    EXPECT_GT(ByAct["leave"] + ByAct["restart"] + ByAct["choose level"], 0u);
    for (const char* szSource : {"level", "map", "player", "tool", "sound", "form", "state entered", "state left"})
        EXPECT_GT(BySource[szSource], 0u) << szSource;
}

TEST(FieldSoakHandlersA, EveryRuleHoldsWhateverTheHandlersDo)
{
    PlayWithHandlers(kHandlersA);
}

TEST(FieldSoakHandlersB, EveryRuleHoldsWhateverTheHandlersDo)
{
    PlayWithHandlers(kHandlersB);
}

// The game quits during the play (a press that reached the main menu's Quit,
// a closed window): the seed ends with the quit as its finding, and the game
// is left for a new one, instead of playing on without frames.
TEST(FieldSoakQuit, AGameQuitDuringThePlayEndsTheSeedWithAFinding)
{
    struct CQuitter : Base::CEventSubscriber<void(TD::CBuildTower*, TD::CTDActorFromDeck*)>
    {
        void Call(TD::CBuildTower*, TD::CTDActorFromDeck*) override { Engine::CApplication::Quit(0); }
    } Quitter;
    CSoakGame Game;
    ASSERT_TRUE(Game.m_Harness.StartAndRun());
    TD::CBuildTower* pBuild = Game.m_Harness.Game().GetPlayer()->GetBuildTowerTool();
    pBuild->RegisterToEventElementBuilt(&Quitter);
    const TestSupport::SSoakResult Result = Game.m_Soak.Play(kEverythingA[0]);
    pBuild->UnregisterFromEventElementBuilt(&Quitter);
    ASSERT_EQ(Result.m_Findings.size(), 1u) << Result.Describe();
    EXPECT_EQ(Result.m_Findings[0].m_strRule, "the game goes on");
    EXPECT_TRUE(Result.m_bGameSpoilt);
    EXPECT_EQ(Game.m_Harness.Finish(), 0);
}

// One seed, one end state, whatever the game played before it: the seed
// played after another in one game and first in a new one ends the same.
TEST(FieldSoakDeterminism, ASeedEndsTheSameAfterOtherSeeds)
{
    const uint32_t uSeed = kEverythingB[3];
    std::vector<TestSupport::SSoakResult> After = PlaySeeds({kEverythingA[3], uSeed});
    std::vector<TestSupport::SSoakResult> Alone = PlaySeeds({uSeed});
    ASSERT_EQ(After.size(), 2u);
    ASSERT_EQ(Alone.size(), 1u);
    EXPECT_EQ(After[1].m_strEnding, Alone[0].m_strEnding);
    EXPECT_EQ(After[1].m_uEndState, Alone[0].m_uEndState);
    EXPECT_NE(Alone[0].m_uEndState, 0u);
}
} // namespace
