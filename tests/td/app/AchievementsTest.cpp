// The campaign's achievements as the game scripts make and unlock them on
// the bundled data: all there at start, each with its texts in both
// languages; a won level unlocks its own once and the Steam layer hears it
// once; the story's one follows the last level one; a save brings them
// back in the next run without telling the platform again; and the menu
// lists them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/Handle.h"
#include "engine/app/Localizer.h"
#include "engine/resources/ResourceManager.h"
#include "game/AchievementManager.h"
#include "game/steam/SteamClient.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/creeps/Creep.h"
#include "td/app/LevelProgression.h"
#include "td/app/SaveManager.h"
#include "td/data/templates/FamilyTemplates.h"
#include "td/field/Map.h"
#include "td/level/Level.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "td/player/tools/CowBell.h"
#include "td/player/tools/Wrench.h"
#include "td/player/tools/Zapper.h"
#include "tests/support/GameHarness.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/RecordingSteamClient.h"

namespace
{
using TestSupport::CGameHarness;
using TestSupport::CMenuDriver;
using TestSupport::CRecordingSteamClient;

// Ends with a slash, so a golden's file name can be appended as it stands, as the screen test does
// with Achievements.png.
const std::string kFixtures = std::string(OSTRAVEL_TEST_FIXTURES) + "/app/fixtures/";
// A level's achievement is named by this prefix followed by the level's file name without
// extension, as in WON_Homestead.
const char* const kLevelPrefix = "WON_";

// Searching backwards from position 0 can only match at the very start, so this is a prefix test:
// a name with WON_ further in, such as STORY_WON_X, does not count.
bool IsLevelAchievement(const Game::CAchievement& _Achievement)
{
    return std::string(_Achievement.GetName()).rfind(kLevelPrefix, 0) == 0;
}

// Keeps the manager's index order, which several tests lean on: the expected name lists, the last
// level's achievement and the numbered widgets of the screen. The pointers are borrowed from the
// running game.
std::vector<Game::CAchievement*> AllOf(CGameHarness& _Harness)
{
    Game::CAchievementManager* pManager = _Harness.Game().GetAchievementManager();
    std::vector<Game::CAchievement*> Achievements;
    for (uint32_t i = 0; i < pManager->GetAchievementCount(); ++i)
        Achievements.push_back(pManager->GetAchievementByIndex(i));
    return Achievements;
}

// Comparing the whole list of names, instead of asking after one achievement, also catches any
// that unlocked unasked. The names come in the manager's order, so an expected list has to be
// written in that order too.
std::vector<std::string> UnlockedNames(CGameHarness& _Harness)
{
    std::vector<std::string> Names;
    for (Game::CAchievement* pAchievement : AllOf(_Harness))
    {
        if (!pAchievement->IsLocked())
            Names.push_back(pAchievement->GetName());
    }
    return Names;
}

// Play asks for a profile when there is none: made here, then the level
// choice starts the story's first level and its HUD is awaited.
bool StartTheFirstLevel(CGameHarness& _Harness, CMenuDriver& _Menus, const char* _szProfile)
{
    // The chain stops at the first step that fails, so no later screen is looked for after a
    // failed press. The wait for the HUD gives up after 600 steps and makes the whole call false.
    return _Menus.Press(_Menus.Screen("MainMenu"), "Play") && _Menus.AskForProfile(_szProfile) &&
           _Menus.Press(_Menus.Screen("Levels"), "Level0") &&
           _Harness.StepUntil([&] { return _Menus.Form("Hud", "Hud") != nullptr; }, 600) && _Menus.SkipOpening();
}

// The end screen may come some steps after the win itself, so the form is awaited for up to 600
// steps. Both parts must succeed for a true result.
bool WinAndAwaitTheEndScreen(CGameHarness& _Harness, CMenuDriver& _Menus)
{
    return _Menus.WinTheLevel() && _Harness.StepUntil([&] { return _Menus.Form("Hud", "Won") != nullptr; }, 600);
}

// A started game on the bundled data with the recording Steam client.
class AchievementsTest : public ::testing::Test
{
protected:
    // The client has to be set before the game starts, so that the start-up already finds it and
    // the Steam manager is there. A failed assertion here keeps the test's body from running, so
    // the tests can count on the main menu being up.
    void SetUp() override
    {
        Game::Steam::SetSteamClient(&m_Client);
        ASSERT_TRUE(m_Harness.StartAndRun());
        ASSERT_NE(m_Harness.Game().GetSteamManager(), nullptr);
        ASSERT_TRUE(m_Harness.StepUntil([this] { return m_Menus.Screen("MainMenu") != nullptr; }, 20));
    }

    void TearDown() override
    {
        if (HasFailure())
        {
            // Only a failed test prints, and only the log lines that matter. Leaving out the first
            // letter lets one search find both "Error" and "error".
            for (const std::string& strLine : m_Harness.Log().m_Lines)
            {
                if (strLine.find("rror") != std::string::npos || strLine.find("zrass") != std::string::npos)
                    std::fprintf(stderr, "%s\n", strLine.c_str());
            }
        }
        // TearDown also runs when SetUp failed, possibly before the game was started, hence the
        // check.
        if (m_Harness.IsStarted())
            m_Harness.Finish();
    }

    Game::CAchievement* Named(const char* _szName)
    {
        return m_Harness.Game().GetAchievementManager()->GetAchievementByName(_szName);
    }

    // Erasing keeps the order of what remains, so back() on the result is the level achievement
    // with the highest index.
    std::vector<Game::CAchievement*> LevelAchievements()
    {
        std::vector<Game::CAchievement*> Levels = AllOf(m_Harness);
        std::erase_if(Levels, [](Game::CAchievement* _p) { return !IsLevelAchievement(*_p); });
        return Levels;
    }

    // Gives the text as the tables hold it, with placeholders such as %d still in it; the caller
    // fills them in.
    std::string Localized(const char* _szIdentifier)
    {
        return m_Harness.Game().GetLocalizer()->LocalizeText(_szIdentifier);
    }

    // Declared before the harness, so it is destroyed after it: the game holds a pointer to this
    // client and may still call it while it shuts down.
    CRecordingSteamClient m_Client;
    // Twice the harness's usual frame: the golden is there to be looked at.
    CGameHarness m_Harness{CGameHarness::GetBundledDataFolder(), "-width 512 -height 384"};
    // Built on the harness, so it has to be declared after it.
    CMenuDriver m_Menus{m_Harness};
};

// Made by the start-up's scripts before any profile could be chosen, in
// both languages, each with its own key (the CRC-32 saves keep).
TEST(BundledAchievements, AreAllMadeAtStartWithTheirOwnKeysAndTextsInBothLanguages)
{
    using Texts = std::map<std::string, std::pair<std::string, std::string>>;
    // Language, then achievement name, then the pair of shown name and description. The texts are
    // copied into strings because each language's harness is gone by the time the two are
    // compared.
    std::map<std::string, Texts> ByLanguage;
    for (const char* szLanguage : {"English", "French"})
    {
        CGameHarness Harness(CGameHarness::GetBundledDataFolder(), std::string("-forcelanguage ") + szLanguage);
        ASSERT_TRUE(Harness.StartAndRun()) << szLanguage;
        const std::vector<Game::CAchievement*> Achievements = AllOf(Harness);
        // A lower bound, so that adding achievements does not break the test.
        EXPECT_GE(Achievements.size(), 8u);
        // One set each for keys, names and shown names: insert() reports false in its second
        // member when the value was there already, which turns a duplicate into a failure naming
        // the achievement.
        std::set<uint32_t> Keys;
        std::set<std::string> Names;
        std::set<std::string> Shown;
        Texts& Language = ByLanguage[szLanguage];
        for (Game::CAchievement* pAchievement : Achievements)
        {
            const std::string strName(pAchievement->GetName());
            EXPECT_TRUE(pAchievement->IsLocked()) << strName;
            EXPECT_TRUE(Keys.insert(pAchievement->GetID()).second) << strName;
            EXPECT_TRUE(Names.insert(strName).second) << strName;
            const auto& Preview = pAchievement->GetPreviewMaterial();
            // The order matters: the resource is only asked for once the handle is known to be
            // valid.
            EXPECT_TRUE(Preview.IsValidHandle() && Preview.GetResource()->IsLoaded()) << strName;
            const std::string strShown(pAchievement->GetLocalizedName());
            const std::string strDescription(pAchievement->GetLocalizedDescription());
            EXPECT_FALSE(strShown.empty()) << strName;
            EXPECT_FALSE(strDescription.empty()) << strName;
            EXPECT_TRUE(Shown.insert(strShown).second) << strName << ": " << strShown;
            Language[strName] = {strShown, strDescription};
        }
        // An identifier missing from the tables is reported, and a preview
        // that did not load too.
        EXPECT_EQ(Harness.Log().Count("String identifier"), 0u) << szLanguage;
        EXPECT_EQ(Harness.Log().Count("Achievement preview"), 0u) << szLanguage;
        EXPECT_EQ(Harness.Finish(), 0);
    }
    const Texts& English = ByLanguage["English"];
    const Texts& French = ByLanguage["French"];
    // Equal sizes here and each English name found in French below together prove that both
    // languages have the same set of names.
    ASSERT_EQ(English.size(), French.size());
    for (const auto& [strName, Shown] : English)
    {
        // Has to be an assertion that stops the test, since at() throws on a missing name.
        ASSERT_EQ(French.count(strName), 1u) << strName;
        // A text that is the same in both languages counts as untranslated. A title spelled alike
        // in English and French would therefore fail here too.
        EXPECT_NE(French.at(strName).first, Shown.first) << strName;
        EXPECT_NE(French.at(strName).second, Shown.second) << strName;
    }
}

TEST_F(AchievementsTest, EveryStoryLevelHasOneAndTheStoryNeedsThemAll)
{
    // The level choice reads the story line.
    ASSERT_TRUE(m_Menus.Press(m_Menus.Screen("MainMenu"), "Play"));
    // The story line has no steps to count until the level choice has read it, so the wait is for
    // a count above zero, at most 300 steps.
    TD::CLevelProgression* pStory = m_Harness.Game().GetStoryLine();
    ASSERT_TRUE(m_Harness.StepUntil([&] { return pStory->GetProgressionStepCount() > 0; }, 300));
    std::vector<Game::CAchievement*> Levels = LevelAchievements();
    // The equal counts, with a named achievement found for each step below, rule out both a level
    // without one and one left over for a level that is not in the story.
    ASSERT_EQ(Levels.size(), pStory->GetProgressionStepCount());
    for (uint32_t i = 0; i < pStory->GetProgressionStepCount(); ++i)
    {
        const std::string strLevel(pStory->GetLevelInfo(i)->GetStepFileName().GetFileNameNoExt());
        EXPECT_NE(Named((kLevelPrefix + strLevel).c_str()), nullptr) << strLevel;
    }

    Game::CAchievement* pStoryWon = Named("STORY_WON");
    ASSERT_NE(pStoryWon, nullptr);
    // The last one is held back to test the edge: with all the others unlocked the story's must
    // still be locked, and this single unlock must tip it. pop_back() only shortens the local
    // list.
    Game::CAchievement* pLast = Levels.back();
    Levels.pop_back();
    for (Game::CAchievement* pLevel : Levels)
        pLevel->Unlock();
    EXPECT_TRUE(pStoryWon->IsLocked());
    // Forgets the calls of the earlier levels, so the list compared below holds just what the last
    // unlock caused.
    m_Client.m_Calls.clear();
    pLast->Unlock();
    EXPECT_FALSE(pStoryWon->IsLocked());
    // No step is run in between, so the story's achievement has to follow within the Unlock() call
    // itself. The exact list also fixes the order: the level's own is set and stored before the
    // story's is.
    EXPECT_EQ(m_Client.m_Calls, (std::vector<std::string>{"SetAchievement " + std::string(pLast->GetName()),
                                                          "StoreStats", "SetAchievement STORY_WON", "StoreStats"}));
}

// A needed achievement tells the one waiting on it only once: a second
// profile locks them all, and the story's one must still follow.
TEST_F(AchievementsTest, TheStoryStillFollowsItsLevelsAfterAProfileChange)
{
    Game::CAchievement* pStoryWon = Named("STORY_WON");
    ASSERT_NE(pStoryWon, nullptr);
    ASSERT_TRUE(m_Menus.Press(m_Menus.Screen("MainMenu"), "Profiles"));
    ASSERT_TRUE(m_Menus.AskForProfile("Ann"));
    for (Game::CAchievement* pLevel : LevelAchievements())
        pLevel->Unlock();
    // The first round must have worked, or the second would prove nothing about following again.
    ASSERT_FALSE(pStoryWon->IsLocked());

    ASSERT_TRUE(m_Menus.Press(m_Menus.Screen("MainMenu"), "Profiles"));
    ASSERT_TRUE(m_Menus.AskForProfile("Bob"));
    EXPECT_EQ(UnlockedNames(m_Harness), std::vector<std::string>{});
    // Ann's round already sent STORY_WON once; without clearing, the count below would be 2
    // instead of 1.
    m_Client.m_Calls.clear();
    for (Game::CAchievement* pLevel : LevelAchievements())
        pLevel->Unlock();
    EXPECT_FALSE(pStoryWon->IsLocked());
    EXPECT_EQ(m_Client.CountCalls("SetAchievement STORY_WON"), 1u);
}

TEST_F(AchievementsTest, WinningTheFirstLevelUnlocksItsAchievementOnceAndSteamHearsItOnce)
{
    ASSERT_TRUE(StartTheFirstLevel(m_Harness, m_Menus, "Ann"));
    // The name is built from the level that was really started, so the test does not depend on
    // which level comes first in the story.
    const std::string strFirst =
        kLevelPrefix + std::string(m_Harness.Game().GetCurrentLevel()->GetLevelInfo()->GetStepFileName().GetFileNameNoExt());
    Game::CAchievement* pFirst = Named(strFirst.c_str());
    ASSERT_NE(pFirst, nullptr);
    EXPECT_TRUE(pFirst->IsLocked());
    m_Client.m_Calls.clear();
    ASSERT_TRUE(WinAndAwaitTheEndScreen(m_Harness, m_Menus));
    EXPECT_FALSE(pFirst->IsLocked());
    EXPECT_EQ(m_Client.CountCalls("SetAchievement " + strFirst), 1u);
    // Won outright with the herd whole: that one too, and nothing else.
    EXPECT_EQ(UnlockedNames(m_Harness), (std::vector<std::string>{strFirst, "HERD_KEPT"}));
    // CountCalls also matches on the front part of a call, so this counts the achievements of any
    // name: one for the level and one for the herd, each followed by its own StoreStats.
    EXPECT_EQ(m_Client.CountCalls("SetAchievement"), 2u);
    EXPECT_EQ(m_Client.CountCalls("StoreStats"), 2u);

    // Won again: nothing new to tell.
    const Base::CHandle<TD::CLevel> Won(m_Harness.Game().GetCurrentLevel());
    // The handle to the won level is taken before the press, because WaitForNextLevel needs it to
    // tell the new level from the old one.
    ASSERT_TRUE(m_Menus.Press(m_Menus.Form("Hud", "Won"), "Retry"));
    ASSERT_TRUE(m_Menus.WaitForNextLevel(Won));
    ASSERT_TRUE(m_Menus.SkipOpening());
    ASSERT_TRUE(WinAndAwaitTheEndScreen(m_Harness, m_Menus));
    // The calls were not cleared after the first win, so a total still at 2 means the second win
    // sent none.
    EXPECT_EQ(m_Client.CountCalls("SetAchievement"), 2u);
}

TEST_F(AchievementsTest, ALostLevelUnlocksNothing)
{
    ASSERT_TRUE(StartTheFirstLevel(m_Harness, m_Menus, "Ann"));
    // Cleared after the level has started, so the zero below speaks of the loss alone.
    m_Client.m_Calls.clear();
    ASSERT_TRUE(m_Menus.LoseTheLevel());
    ASSERT_TRUE(m_Harness.StepUntil([this] { return m_Menus.Form("Hud", "Lost") != nullptr; }, 600));
    EXPECT_EQ(UnlockedNames(m_Harness), std::vector<std::string>{});
    EXPECT_EQ(m_Client.CountCalls("SetAchievement"), 0u);
}

// Feats of one level, each on the first level played afresh: counts start
// again with every level, and a tool the level keeps locked is no feat.
TEST_F(AchievementsTest, FeatsOfOneLevelUnlockTheirsAndCountOnlyThatLevel)
{
    ASSERT_TRUE(StartTheFirstLevel(m_Harness, m_Menus, "Ann"));
    // Fetched once and used across all the restarts, whereas the map belongs to the current level
    // and is fetched anew on each call of DefeatAliens.
    TD::CTYXPlayer* pPlayer = m_Harness.Game().GetPlayer();
    const Engine::CTypedResourceHandle<TD::CCreepTemplate> Grunt(
        Engine::GetResourceManager().LoadResource(Base::CFileName("Data/Templates/Grunt.ahsalientemplate")));
    ASSERT_TRUE(Grunt.IsValidHandle());
    // Sends creeps in one at a time and takes each one's life at once, with a step after each, so
    // 30 aliens take 30 steps. The assertion inside leaves only the lambda, not the test.
    auto DefeatAliens = [&](int _iCount)
    {
        TD::CMap* pMap = m_Harness.Game().GetCurrentLevel()->GetMap();
        for (int i = 0; i < _iCount; ++i)
        {
            std::unique_ptr<TD::CCreep> pCreepOwned = m_Harness.Game().GetActorManager()->CreateActor<TD::CCreep>(Grunt);
            // The map takes over the ownership further down; this plain pointer stays usable for
            // SetLife() after the move.
            TD::CCreep* pCreep = pCreepOwned.get();
            ASSERT_NE(pCreep, nullptr);
            pCreep->Activate();
            pCreep->SetEntrance(-1);
            pCreep->SetMap(pMap);
            pCreep->Start();
            pMap->AddChildActor(std::move(pCreepOwned));
            pCreep->SetLife(0.0f);
            m_Harness.Step();
        }
    };
    auto TakeTools = [&](bool _bUnlockAll)
    {
        // The zapper is not unlocked here, as only the other two start out locked on this level.
        if (_bUnlockAll)
        {
            pPlayer->GetCowBellTool()->Unlock();
            pPlayer->GetScrapperTool()->Unlock();
        }
        // The element type is spelled out so that the three tools' pointers all convert to the one
        // base type.
        for (TD::CPlayerSkill* pTool : std::initializer_list<TD::CPlayerSkill*>{
                 pPlayer->GetZapperTool(), pPlayer->GetCowBellTool(), pPlayer->GetScrapperTool()})
        {
            pTool->Grab();
            pTool->Drop();
        }
    };
    struct SCase
    {
        const char* m_szWhat;
        std::function<void()> m_Feat;
        const char* m_szUnlocked; // null: none
    };
    // The order counts. Two runs of 20 would make 40 and pass the 30 needed if the count carried
    // over a restart, and 29 then 30 test the limit itself. The locked tools come before the case
    // that unlocks them, so nothing in this test has unlocked them yet.
    const SCase kCases[] = {
        {"20 aliens, then 20 more after a restart", [&] { DefeatAliens(20); }, nullptr},
        {"20 more", [&] { DefeatAliens(20); }, nullptr},
        {"the three tools, two of them locked", [&] { TakeTools(false); }, nullptr},
        {"the three tools", [&] { TakeTools(true); }, "TOOLS_TAKEN"},
        {"29 aliens", [&] { DefeatAliens(29); }, nullptr},
        {"30 aliens", [&] { DefeatAliens(30); }, "ALIENS_DEFEATED"},
        {"the zapper broken", [&] { pPlayer->GetZapperTool()->Break(); }, "ZAPPER_OVERHEATED"},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szWhat);
        // Each case on the level played again.
        const Base::CHandle<TD::CLevel> Before(m_Harness.Game().GetCurrentLevel());
        // Restarting goes through the pause form, as a player would do it, and the handle taken
        // before tells when the new level has replaced the old. The first case restarts too, so
        // all of them begin alike.
        ASSERT_TRUE(m_Menus.Press(m_Menus.Form("Hud", "Hud"), "Pause"));
        ASSERT_TRUE(m_Harness.StepUntil([this] { return m_Menus.Form("Hud", "Pause") != nullptr; }, 5));
        ASSERT_TRUE(m_Menus.Press(m_Menus.Form("Hud", "Pause"), "Restart"));
        ASSERT_TRUE(m_Menus.WaitForNextLevel(Before));
        ASSERT_TRUE(m_Menus.SkipOpening());
        // Cleared only once the new level is running, so calls from the restart or the case before
        // are not counted.
        m_Client.m_Calls.clear();
        Case.m_Feat();
        m_Harness.Step();
        const std::vector<std::string> Expected =
            Case.m_szUnlocked != nullptr ? std::vector<std::string>{Case.m_szUnlocked} : std::vector<std::string>{};
        EXPECT_EQ(UnlockedNames(m_Harness), Expected);
        if (Case.m_szUnlocked != nullptr)
        {
            EXPECT_EQ(m_Client.CountCalls("SetAchievement " + std::string(Case.m_szUnlocked)), 1u);
            // Unlocked achievements outlast a restart, so each is locked again by hand. Otherwise
            // TOOLS_TAKEN would still be in the list when the 29 aliens expect it empty.
            Named(Case.m_szUnlocked)->Lock();
        }
    }
}

TEST_F(AchievementsTest, TheScreenListsEachWithItsPictureTextsAndLock)
{
    ASSERT_TRUE(m_Menus.Press(m_Menus.Screen("MainMenu"), "Profiles"));
    ASSERT_TRUE(m_Menus.AskForProfile("Ann"));
    // Done after the profile is chosen, since a change of profile locks them all. Two unlocked
    // ones among the rest let the screen show both states.
    Named("WON_Homestead")->Unlock();
    Named("HERD_KEPT")->Unlock();
    ASSERT_TRUE(m_Menus.Press(m_Menus.Screen("MainMenu"), "Achievements"));
    GUI::CForm* pScreen = m_Menus.Screen("Achievements");
    ASSERT_NE(pScreen, nullptr);
    const std::vector<Game::CAchievement*> Achievements = AllOf(m_Harness);
    // The widgets are numbered by the manager's index, so achievement 0 is shown by Name0, Text0,
    // Badge0 and, while locked, Lock0.
    for (size_t i = 0; i < Achievements.size(); ++i)
    {
        const std::string strIndex = std::to_string(i);
        const Game::CAchievement& Achievement = *Achievements[i];
        EXPECT_EQ(m_Menus.TextOf(pScreen, ("Name" + strIndex).c_str()), std::string(Achievement.GetLocalizedName()));
        EXPECT_EQ(m_Menus.TextOf(pScreen, ("Text" + strIndex).c_str()),
                  std::string(Achievement.GetLocalizedDescription()));
        EXPECT_NE(m_Menus.Child(pScreen, ("Badge" + strIndex).c_str()), nullptr);
        // Checks both ways: a locked achievement must have its lock widget, and an unlocked one
        // must not have it at all.
        EXPECT_EQ(m_Menus.Child(pScreen, ("Lock" + strIndex).c_str()) != nullptr, Achievement.IsLocked())
            << Achievement.GetName();
    }
    std::string strProgress = Localized("ACH_PROGRESS");
    // The 2 stands for the two unlocked above and %n for the total. Both placeholders must be in
    // the text: replace() throws when find() comes back empty-handed.
    strProgress.replace(strProgress.find("%d"), 2, "2");
    strProgress.replace(strProgress.find("%n"), 2, std::to_string(Achievements.size()));
    EXPECT_EQ(m_Menus.TextOf(pScreen, "Progress"), strProgress);
    // A few frames pass before the capture, so that the picture is taken of the opened screen.
    for (int i = 0; i < 3; ++i)
        m_Harness.Step();
    const Engine::CUInt2 Size = m_Harness.GetFrameSize();
    RenderTest::ExpectMatchesGolden(m_Harness.CaptureFrame(), Size.x, Size.y, kFixtures + "Achievements.png");

    ASSERT_TRUE(m_Menus.Press(pScreen, "Back"));
    EXPECT_NE(m_Menus.Screen("MainMenu"), nullptr);
}

// One run of the game on a user folder, with the recording Steam client,
// started as far as the main menu.
struct SRunOn
{
    // Members are built in the order they are declared, whatever this list says, so the variable
    // is set after the harness is built but before Start() runs the game. It is put back before
    // the harness is destroyed.
    explicit SRunOn(const std::string& _strHome) : m_User("XDG_DATA_HOME", _strHome.c_str())
    {
        Game::Steam::SetSteamClient(&m_Client);
    }
    // Returns a bool because gtest's fatal assertions only work in functions returning void; the
    // caller asserts on the result.
    bool Start()
    {
        return m_Harness.StartAndRun() &&
               m_Harness.StepUntil([&] { return m_Menus.Screen("MainMenu") != nullptr; }, 20);
    }

    CRecordingSteamClient m_Client;
    CGameHarness m_Harness;
    // After the harness, whose own user folder it stands in for.
    TestSupport::CScopedEnvironment m_User;
    CMenuDriver m_Menus{m_Harness};
};

// Two runs of the game on one user folder: the first wins a level and its
// end screen saves; the second has them locked until the profile is chosen,
// then unlocked without a word to the platform.
TEST(AchievementSaves, AWonLevelsAchievementComesBackQuietlyInTheNextRun)
{
    // Declared outside the block below, so that the folder with the save outlives the first run
    // and is there for the second.
    TestSupport::CTempDir Home;
    std::string strUnlocked;
    {
        SRunOn First(Home.GetPath());
        ASSERT_TRUE(First.Start());
        ASSERT_TRUE(StartTheFirstLevel(First.m_Harness, First.m_Menus, "Ann"));
        ASSERT_TRUE(WinAndAwaitTheEndScreen(First.m_Harness, First.m_Menus));
        const std::vector<std::string> Unlocked = UnlockedNames(First.m_Harness);
        ASSERT_FALSE(Unlocked.empty());
        // One name is enough to follow into the next run; the assertion above makes front() valid.
        strUnlocked = Unlocked.front();
        EXPECT_EQ(First.m_Client.CountCalls("SetAchievement " + strUnlocked), 1u);
        EXPECT_EQ(First.m_Harness.Finish(), 0);
    }

    SRunOn Second(Home.GetPath());
    CGameHarness& Harness = Second.m_Harness;
    CRecordingSteamClient& Client = Second.m_Client;
    CMenuDriver& Menus = Second.m_Menus;
    ASSERT_TRUE(Second.Start());
    EXPECT_EQ(UnlockedNames(Harness), std::vector<std::string>{});
    ASSERT_TRUE(Menus.Press(Menus.Screen("MainMenu"), "Profiles"));
    // The first run made only one profile, so Ann's is the first entry.
    ASSERT_TRUE(Menus.Press(Menus.Screen("Profiles"), "Profile0"));
    // Without a loaded save the checks below would say nothing about what it brings back.
    ASSERT_NE(Harness.Game().GetProfileManager()->GetCurrentSave(), nullptr);
    const std::vector<std::string> Unlocked = UnlockedNames(Harness);
    EXPECT_NE(std::find(Unlocked.begin(), Unlocked.end(), strUnlocked), Unlocked.end());
    // Never cleared in this run, so the zeros cover everything from the start-up to the loaded
    // profile.
    EXPECT_EQ(Client.CountCalls("SetAchievement"), 0u);
    EXPECT_EQ(Client.CountCalls("StoreStats"), 0u);

    // Nothing listens to the achievements any more when they go: neither
    // the scripts' handlers nor the Steam manager.
    TestSupport::CAssertionRecorder Reports;
    // The recorder is in place before this call, so it catches what is reported during the
    // shutdown. Comparing with an empty list makes a failure print the reports themselves.
    EXPECT_EQ(Harness.Finish(), 0);
    EXPECT_EQ(Reports.GetReports(), std::vector<std::string>{});
}
} // namespace
