// What a player keeps across restarts of the game on one user folder,
// through the game's own menu scripts: a profile chosen before the story
// line has loaded, levels won and lost, a save that cannot be written,
// saves that cannot be read (and what replacing them keeps), players whose
// file names differ only in letter case, and what stands in a save's place
// and is no file.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>

#include "base/CRC32.h"
#include "base/File.h"
#include "engine/app/Localizer.h"
#include "engine/resources/formats/ResourceFileHeader.h"
#include "gui/forms/Form.h"
#include "gui/widgets/Component.h"
#include "td/app/LevelProgression.h"
#include "td/app/SaveManager.h"
#include "td/app/TDSave.h"
#include "td/data/save/TDSaveData.h"
#include "td/level/Level.h"
#include "td/level/TDLevelInfo.h"
#include "tests/support/GameHarness.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/TestSupport.h"

namespace
{
namespace fs = std::filesystem;

constexpr size_t kStoryLevels = 5;

std::string ReadAll(const std::string& _strPath)
{
    std::ifstream File(_strPath, std::ios::binary);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

// One run of the game on a user folder that outlives it.
class CMenuRun
{
public:
    explicit CMenuRun(const std::string& _strHome) : m_Home("XDG_DATA_HOME", _strHome.c_str()) {}
    ~CMenuRun()
    {
        if (m_Harness.IsStarted())
            m_Harness.Finish();
    }
    CMenuRun(const CMenuRun&) = delete;
    CMenuRun& operator=(const CMenuRun&) = delete;

    // Made before the user folder is named: the harness names its own.
    TestSupport::CGameHarness m_Harness;
    TestSupport::CScopedEnvironment m_Home;
    TestSupport::CMenuDriver m_Menus{m_Harness};
};

class SavedProgress : public testing::Test
{
protected:
    void SetUp() override { Start(); }
    void TearDown() override
    {
        if (HasFailure() && m_pRun != nullptr)
        {
            for (const std::string& strLine : m_pRun->m_Harness.Log().m_Lines)
            {
                if (strLine.find("rror") != std::string::npos ||
                    strLine.find("save") != std::string::npos)
                    std::fprintf(stderr, "%s\n", strLine.c_str());
            }
        }
        m_pRun.reset();
    }

    void Start()
    {
        m_pRun = std::make_unique<CMenuRun>(m_Home.GetPath());
        ASSERT_TRUE(Harness().StartAndRun());
        ASSERT_TRUE(Harness().StepUntil([this] { return Screen("MainMenu") != nullptr; }, 20));
    }
    void Restart()
    {
        m_pRun.reset();
        Start();
    }

    TestSupport::CGameHarness& Harness() { return m_pRun->m_Harness; }
    TestSupport::CMenuDriver& Menus() { return m_pRun->m_Menus; }
    TD::CTD& Game() { return Harness().Game(); }
    TD::CSaveManager& Saves()
    {
        return *Base::DynamicCast<TD::CSaveManager>(Game().GetProfileManager(), true);
    }
    GUI::CForm* Screen(const char* _szName) { return Menus().Screen(_szName); }
    GUI::CForm* Hud(const char* _szName) { return Menus().Form("Hud", _szName); }
    std::string Localized(const char* _szIdentifier)
    {
        return Game().GetLocalizer()->LocalizeText(_szIdentifier);
    }

    bool Press(GUI::CForm* _pForm, const char* _szChild)
    {
        EXPECT_NE(Menus().Child(_pForm, _szChild), nullptr) << _szChild;
        return Menus().Press(_pForm, _szChild);
    }

    // From the main menu: the profile screen, a new profile, back.
    void NewProfile(const std::string& _strName)
    {
        ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
        ASSERT_TRUE(Menus().AskForProfile(_strName));
        ASSERT_NE(Screen("MainMenu"), nullptr);
    }

    // From the main menu with a profile: the story's first level, past its
    // opening.
    void PlayTheFirstLevel()
    {
        ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
        ASSERT_NE(Screen("Levels"), nullptr);
        ASSERT_TRUE(Press(Screen("Levels"), "Level0"));
        ASSERT_TRUE(Harness().StepUntil([this] { return Hud("Hud") != nullptr; }, 600));
        ASSERT_TRUE(Menus().SkipOpening());
    }

    void Lose()
    {
        ASSERT_TRUE(Menus().LoseTheLevel());
        ASSERT_TRUE(Harness().StepUntil([this] { return Hud("Lost") != nullptr; }, 600));
    }

    // The save of that name as its file holds it, read by this run.
    TD::CTDSave* SaveOnDisk(const std::string& _strName)
    {
        Saves().ParseDirForSaves();
        for (size_t i = 0; i < Saves().GetSaveCount(); ++i)
        {
            if (Saves().GetSave(i)->GetName() == _strName)
                return Base::DynamicCast<TD::CTDSave>(Saves().GetSave(i), true);
        }
        return nullptr;
    }

    const TD::CTDLevelInfo* StoryLevel(uint32_t _uIndex)
    {
        return Game().GetStoryLine()->GetLevelInfo(_uIndex);
    }

    static uint32_t KeyOf(const TD::CTDLevelInfo& _Level)
    {
        const Base::CString strName = _Level.GetStepFileName().GetFullFileName();
        return Base::CCRC32::Compute(strName.data(), strName.size());
    }

    TestSupport::CTempDir m_Home;
    // The hidden name at its default, whatever the machine sets.
    TestSupport::CScopedEnvironment m_UnlockName{"OSTRAVEL_UNLOCK_NAME", nullptr};
    std::unique_ptr<CMenuRun> m_pRun;
};

TEST_F(SavedProgress, AProfileChosenBeforeTheStoryLineLoadedKeepsEveryLevelRecord)
{
    // A profile with every story level open and won once (the hidden name).
    NewProfile("Voxendril");
    const std::vector<TD::SSavedLevel> Before =
        Base::DynamicCast<TD::CTDSave>(Saves().GetCurrentSave(), true)->GetRecord().m_Levels;
    ASSERT_EQ(Before.size(), kStoryLevels);

    // Play, and the profile at once, before a frame: the story line has not
    // loaded yet.
    Restart();
    TestSupport::CLogRecorder Log;
    ASSERT_TRUE(Menus().Click(Screen("MainMenu"), "Play"));
    ASSERT_NE(Screen("Profiles"), nullptr);
    ASSERT_EQ(Game().GetStoryLine()->GetProgressionStepCount(), 0u);
    ASSERT_TRUE(Menus().Click(Screen("Profiles"), "Profile0"));
    ASSERT_EQ(std::string(Saves().GetCurrentSave()->GetName()), "Voxendril");
    EXPECT_TRUE(Log.Contains("names 5 levels that have not loaded"));
    // With no level to list yet, Play's way on stops at the main menu.
    EXPECT_NE(Screen("MainMenu"), nullptr);

    // The story line arrives as the save has it.
    ASSERT_TRUE(Harness().StepUntil(
        [this] { return Game().GetStoryLine()->GetProgressionStepCount() == kStoryLevels; }, 60));
    EXPECT_TRUE(Log.Contains("opened 5 levels as they loaded"));
    for (uint32_t i = 0; i < kStoryLevels; ++i)
        EXPECT_FALSE(StoryLevel(i)->IsLocked()) << i;

    // The first level won once more.
    PlayTheFirstLevel();
    const uint32_t uWonKey = KeyOf(*Game().GetCurrentLevel()->GetLevelInfo());
    ASSERT_TRUE(Menus().WinTheLevel());
    ASSERT_TRUE(Harness().StepUntil([this] { return Hud("Won") != nullptr; }, 600));

    Restart();
    const TD::CTDSave* pSave = SaveOnDisk("Voxendril");
    ASSERT_NE(pSave, nullptr);
    const std::vector<TD::SSavedLevel>& After = pSave->GetRecord().m_Levels;
    ASSERT_EQ(After.size(), Before.size());
    for (const TD::SSavedLevel& Old : Before)
    {
        const auto oNew =
            std::find_if(After.begin(), After.end(),
                         [&Old](const TD::SSavedLevel& _New) { return _New.m_uKey == Old.m_uKey; });
        ASSERT_NE(oNew, After.end()) << Old.m_uKey;
        EXPECT_EQ(oNew->m_Veteran, Old.m_Veteran) << Old.m_uKey;
        EXPECT_EQ(oNew->m_Normal.m_uWonCount,
                  Old.m_Normal.m_uWonCount + (Old.m_uKey == uWonKey ? 1 : 0))
            << Old.m_uKey;
    }
}

TEST_F(SavedProgress, ALostLevelIsSavedWithItsCounts)
{
    NewProfile("Ann");
    PlayTheFirstLevel();
    Lose();
    // Played anew: the start counts once more.
    ASSERT_TRUE(Press(Hud("Lost"), "Retry"));
    ASSERT_TRUE(Harness().StepUntil(
        [this]
        { return StoryLevel(0)->GetResults(false).m_uPlayedCount == 2 && Hud("Hud") != nullptr; },
        600));
    ASSERT_TRUE(Menus().SkipOpening());
    Lose();
    // Nothing is told: the save went through.
    EXPECT_EQ(Menus().Child(Hud("Lost"), "Note"), nullptr);

    Restart();
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    // A player takes longer to find a name than the story line takes to come.
    ASSERT_TRUE(Harness().WaitForLoads());
    ASSERT_TRUE(Press(Screen("Profiles"), "Profile0"));
    EXPECT_NE(Screen("Levels"), nullptr);
    ASSERT_TRUE(Harness().StepUntil(
        [this] { return StoryLevel(0) != nullptr && !StoryLevel(0)->IsLocked(); }, 60));
    const TD::SLevelResults& Results = StoryLevel(0)->GetResults(false);
    EXPECT_EQ(Results.m_uPlayedCount, 2u);
    EXPECT_EQ(Results.m_uLostCount, 2u);
    EXPECT_EQ(Results.m_uWonCount, 0u);
}

TEST_F(SavedProgress, ASaveThatCannotBeWrittenIsToldWithWhatWasKept)
{
    NewProfile("Ann");
    const std::string strFile =
        Base::CFile::GetPlatformPath(Saves().GetCurrentSave()->GetFileName());
    const std::string strFolder = fs::path(strFile).parent_path().string();
    const std::string strKept = ReadAll(strFile);
    PlayTheFirstLevel();

    // Something that is not a folder stands where the saves go, whoever
    // runs the test.
    fs::rename(strFolder, strFolder + ".away");
    std::ofstream(strFolder) << "not a folder";
    Lose();
    const std::string strTold = Menus().TextOf(Hud("Lost"), "Note");
    EXPECT_EQ(strTold, Localized("SAVE_FAILED_FOLDER") + " " + Localized("SAVE_KEPT_LAST"));
    ASSERT_NE(Menus().Child(Hud("Lost"), "NotePlate"), nullptr);

    // What was kept is the file from before, whole.
    fs::remove(strFolder);
    fs::rename(strFolder + ".away", strFolder);
    EXPECT_EQ(ReadAll(strFile), strKept);
}

TEST_F(SavedProgress, ADamagedSaveIsListedAndReplacedOnlyByThePlayersChoice)
{
    NewProfile("Ann");
    NewProfile("Bob");
    NewProfile("Cid");
    const auto PathOf = [this](const char* _szName)
    { return Base::CFile::GetPlatformPath(TD::CSaveManager::GetSaveFileName(_szName)); };
    // Bob's file loses a byte of its last chunk; Cid's is no save at all.
    std::string strBob = ReadAll(PathOf("Bob"));
    strBob[strBob.size() - 3] = static_cast<char>(strBob[strBob.size() - 3] ^ 0x21);
    std::ofstream(PathOf("Bob"), std::ios::binary | std::ios::trunc) << strBob;
    std::ofstream(PathOf("Cid"), std::ios::binary | std::ios::trunc) << "not a save";

    Restart();
    TestSupport::CLogRecorder Log;
    ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
    GUI::CForm* pProfiles = Screen("Profiles");
    ASSERT_NE(pProfiles, nullptr);
    int iBob = -1;
    for (int i = 0; i < 3; ++i)
    {
        const std::string strIndex = std::to_string(i);
        auto* pButton = Base::DynamicCast<GUI::CComponent>(
            Menus().Child(pProfiles, ("Profile" + strIndex).c_str()));
        ASSERT_NE(pButton, nullptr) << i;
        const std::string strName = pButton->GetText();
        const bool bDamaged = Menus().Child(pProfiles, ("Damaged" + strIndex).c_str()) != nullptr;
        // Cid's name comes from its file's name.
        EXPECT_EQ(bDamaged, strName != "Ann") << strName;
        if (bDamaged)
        {
            EXPECT_EQ(Menus().TextOf(pProfiles, ("Damaged" + strIndex).c_str()),
                      Localized("PROFILE_DAMAGED"));
        }
        if (strName == "Bob")
            iBob = i;
    }
    ASSERT_GE(iBob, 0);
    const std::string strBobButton = "Profile" + std::to_string(iBob);

    // Chosen, it asks first; going back leaves it as it is.
    ASSERT_TRUE(Press(pProfiles, strBobButton.c_str()));
    ASSERT_NE(Screen("DamagedProfile"), nullptr);
    EXPECT_EQ(Saves().GetCurrentSave(), nullptr);
    ASSERT_TRUE(Press(Screen("DamagedProfile"), "Back"));
    ASSERT_NE(Screen("Profiles"), nullptr);
    EXPECT_EQ(ReadAll(PathOf("Bob")), strBob);

    // Replaced: the damaged file stays beside it, the save is played on.
    ASSERT_TRUE(Press(Screen("Profiles"), strBobButton.c_str()));
    ASSERT_TRUE(Press(Screen("DamagedProfile"), "Replace"));
    ASSERT_NE(Screen("MainMenu"), nullptr);
    EXPECT_EQ(std::string(Saves().GetCurrentSave()->GetName()), "Bob");
    EXPECT_EQ(ReadAll(fs::path(PathOf("Bob")).replace_extension("bak").string()), strBob);
    EXPECT_NE(ReadAll(PathOf("Bob")), strBob);
    // The log names the files as the system spells them.
    for (const std::string& strLine : Log.m_Lines)
    {
        if (strLine.find("Saves") != std::string::npos)
        {
            EXPECT_EQ(strLine.find('\\'), std::string::npos) << strLine;
        }
    }

    Restart();
    const TD::CTDSave* pBob = SaveOnDisk("Bob");
    ASSERT_NE(pBob, nullptr);
    EXPECT_FALSE(pBob->IsDamaged());
    const TD::CTDSave* pCid = SaveOnDisk("Cid");
    ASSERT_NE(pCid, nullptr);
    EXPECT_TRUE(pCid->IsDamaged());
}
} // namespace

namespace
{
// Players whose names code into file names that differ only in letter case
// are other players: each plays in a profile of their own, in a file of
// their own.
TEST_F(SavedProgress, NamesCodedToTheSameLettersInOtherCasesAreOtherProfiles)
{
    struct SPair
    {
        const char* m_szFirst;
        const char* m_szSecond;
    };
    const SPair kPairs[] = {{"Amv", "Ann"}, {"P18", "P20"}};
    for (const SPair& Pair : kPairs)
    {
        const std::string strFirst = TD::CSaveManager::EncodeName(Pair.m_szFirst);
        const std::string strSecond = TD::CSaveManager::EncodeName(Pair.m_szSecond);
        ASSERT_NE(strFirst, strSecond);
        ASSERT_EQ(strcasecmp(strFirst.c_str(), strSecond.c_str()), 0) << Pair.m_szSecond;
        NewProfile(Pair.m_szFirst);
        NewProfile(Pair.m_szSecond);
        EXPECT_EQ(Menus().TextOf(Screen("MainMenu"), "Profile"),
                  Localized("MENU_CONTINUE_AS") + " " + Pair.m_szSecond);
    }
    Restart();
    for (const SPair& Pair : kPairs)
    {
        for (const char* szName : {Pair.m_szFirst, Pair.m_szSecond})
        {
            const TD::CTDSave* pSave = SaveOnDisk(szName);
            ASSERT_NE(pSave, nullptr) << szName;
            EXPECT_EQ(pSave->GetFileName(), TD::CSaveManager::GetSaveFileName(szName));
            EXPECT_TRUE(fs::is_regular_file(Base::CFile::GetPlatformPath(pSave->GetFileName()))) << szName;
        }
    }
    EXPECT_EQ(Saves().GetSaveCount(), 4u);
}

// A save damaged by one flipped bit is replaced with what could still be
// read, and the screen says so before the player chooses; each damaged file
// replaced is kept, none written over by a later one.
TEST_F(SavedProgress, ReplacingADamagedSaveKeepsWhatCouldBeReadAndEveryDamagedFile)
{
    ASSERT_TRUE(Press(Screen("MainMenu"), "Play"));
    ASSERT_TRUE(Menus().AskForProfile("Voxendril"));
    const std::string strPath = Base::CFile::GetPlatformPath(Saves().GetCurrentSave()->GetFileName());
    const auto BackupOf = [&strPath](const char* _szExtension)
    { return fs::path(strPath).replace_extension(_szExtension).string(); };
    // The first level record's results: after the file's header, the root's
    // header, NAME ("Voxendril" and its end), TIMP, LVLS and the record's own
    // chunk header.
    constexpr size_t kFirstLevel = Engine::CResourceFileHeader::BinarySize + 16 + 26 + 20 + 16 + 16;
    struct SRound
    {
        const char* m_szWhat;
        // Flips one bit at that offset from the start, or from the end when
        // negative; 0 writes a file that is no save at all.
        std::ptrdiff_t m_iOffset;
        // Level records lost with it (all of them: -1).
        int m_iLevelsLost;
        const char* m_szBackup;
    };
    // NAME's text, which the file's name stands in for once it is lost.
    constexpr size_t kName = Engine::CResourceFileHeader::BinarySize + 16 + 16 + 2;
    const SRound kRounds[] = {
        {"a level record", static_cast<std::ptrdiff_t>(kFirstLevel + 3), 1, "bak"},
        {"the name", static_cast<std::ptrdiff_t>(kName), 0, "bak2"},
        {"the statistics", -3, 0, "bak3"},
        {"everything", 0, -1, "bak4"},
    };
    const auto WonLevels = [](const TD::CTDSave& _Save)
    {
        size_t uWon = 0;
        for (const TD::SSavedLevel& Level : _Save.GetRecord().m_Levels)
            uWon += Level.m_Normal.m_uWonCount + Level.m_Veteran.m_uWonCount != 0 ? 1 : 0;
        return uWon;
    };
    size_t uRecords = TD::CTDSave::GetCurrent()->GetRecord().m_Levels.size();
    size_t uWon = WonLevels(*TD::CTDSave::GetCurrent());
    ASSERT_EQ(uWon, kStoryLevels);
    std::vector<std::pair<std::string, std::string>> Kept;
    for (const SRound& Round : kRounds)
    {
        SCOPED_TRACE(Round.m_szWhat);
        std::string strDamaged = ReadAll(strPath);
        if (Round.m_iOffset == 0)
            strDamaged = "not a save";
        else
        {
            const size_t uAt = Round.m_iOffset > 0 ? static_cast<size_t>(Round.m_iOffset)
                                                   : strDamaged.size() - static_cast<size_t>(-Round.m_iOffset);
            strDamaged[uAt] = static_cast<char>(strDamaged[uAt] ^ 0x10);
        }
        std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strDamaged;
        const size_t uLost = Round.m_iLevelsLost < 0 ? uRecords : static_cast<size_t>(Round.m_iLevelsLost);

        Restart();
        ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
        ASSERT_NE(Menus().Child(Screen("Profiles"), "Damaged0"), nullptr);
        const auto* pButton = Base::DynamicCast<GUI::CComponent>(Menus().Child(Screen("Profiles"), "Profile0"));
        ASSERT_NE(pButton, nullptr);
        EXPECT_EQ(std::string(pButton->GetText()), "Voxendril");
        ASSERT_TRUE(Press(Screen("Profiles"), "Profile0"));
        std::string strTold = Localized(uLost == uRecords ? "PROFILE_UNREADABLE_TEXT" : "PROFILE_DAMAGED_TEXT");
        const size_t uNumber = strTold.find("%d");
        if (uNumber != std::string::npos)
            strTold.replace(uNumber, 2, std::to_string(uRecords - uLost));
        EXPECT_EQ(Menus().TextOf(Screen("DamagedProfile"), "Text"), strTold);
        ASSERT_TRUE(Press(Screen("DamagedProfile"), "Replace"));
        ASSERT_NE(Screen("MainMenu"), nullptr);
        const TD::CTDSave* pSave = TD::CTDSave::GetCurrent();
        ASSERT_NE(pSave, nullptr);
        EXPECT_EQ(std::string(pSave->GetName()), "Voxendril");
        // The won levels that could be read are won still.
        EXPECT_EQ(WonLevels(*pSave), Round.m_iLevelsLost < 0 ? 0 : uWon - uLost);
        uRecords = pSave->GetRecord().m_Levels.size();
        uWon = WonLevels(*pSave);
        Kept.emplace_back(BackupOf(Round.m_szBackup), strDamaged);
        for (const auto& [strBackup, strBytes] : Kept)
            EXPECT_EQ(ReadAll(strBackup), strBytes) << strBackup;
    }
}

// What stands in a save's place and is no file (a folder, a named pipe) is
// listed as a save that cannot be read, with what it is; its name stays
// taken, and Replace moves it aside whole and plays the profile anew. The
// pipe is never waited on.
TEST_F(SavedProgress, WhatStandsInPlaceOfASaveIsListedAndCanBeReplaced)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bFolder;
        const char* m_szText;
    };
    const SCase kCases[] = {{"Fay", true, "PROFILE_FOLDER_TEXT"}, {"Gus", false, "PROFILE_PIPE_TEXT"}};
    NewProfile("Ann");
    for (const SCase& Case : kCases)
    {
        const std::string strPath = Base::CFile::GetPlatformPath(TD::CSaveManager::GetSaveFileName(Case.m_szName));
        if (Case.m_bFolder)
        {
            ASSERT_TRUE(fs::create_directory(strPath));
            std::ofstream(strPath + "/kept.txt") << "the player's";
        }
        else
        {
            ASSERT_EQ(mkfifo(strPath.c_str(), 0600), 0);
        }
    }
    Restart();
    // The saves not replaced yet.
    std::set<std::string> Unreadable = {kCases[0].m_szName, kCases[1].m_szName};
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szName);
        const std::string strPath = Base::CFile::GetPlatformPath(TD::CSaveManager::GetSaveFileName(Case.m_szName));
        ASSERT_TRUE(Press(Screen("MainMenu"), "Profiles"));
        EXPECT_EQ(Saves().GetSaveCount(), 3u);
        std::string strButton;
        for (int i = 0; i < 3; ++i)
        {
            const std::string strIndex = std::to_string(i);
            const auto* pButton = Base::DynamicCast<GUI::CComponent>(
                Menus().Child(Screen("Profiles"), ("Profile" + strIndex).c_str()));
            ASSERT_NE(pButton, nullptr) << i;
            const bool bDamaged = Menus().Child(Screen("Profiles"), ("Damaged" + strIndex).c_str()) != nullptr;
            EXPECT_EQ(bDamaged, Unreadable.contains(pButton->GetText())) << pButton->GetText();
            if (std::string(pButton->GetText()) == Case.m_szName)
                strButton = "Profile" + strIndex;
        }
        ASSERT_FALSE(strButton.empty());

        // Its name is taken: another one is asked for, and nothing is written.
        ASSERT_TRUE(Menus().AskForProfile(Case.m_szName));
        ASSERT_NE(Screen("Profiles"), nullptr);
        EXPECT_EQ(Menus().TextOf(Screen("Profiles"), "Message"), Localized("PROFILE_NAME_TAKEN"));
        EXPECT_EQ(fs::is_directory(strPath), Case.m_bFolder);
        EXPECT_EQ(fs::is_fifo(strPath), !Case.m_bFolder);

        // Chosen, it says what stands there; replaced, that is kept aside.
        ASSERT_TRUE(Press(Screen("Profiles"), strButton.c_str()));
        ASSERT_NE(Screen("DamagedProfile"), nullptr);
        EXPECT_EQ(Menus().TextOf(Screen("DamagedProfile"), "Text"), Localized(Case.m_szText));
        ASSERT_TRUE(Press(Screen("DamagedProfile"), "Replace"));
        ASSERT_NE(Screen("MainMenu"), nullptr);
        Unreadable.erase(Case.m_szName);
        EXPECT_EQ(std::string(Saves().GetCurrentSave()->GetName()), Case.m_szName);
        EXPECT_TRUE(fs::is_regular_file(strPath));
        const std::string strBackup = fs::path(strPath).replace_extension("bak").string();
        if (Case.m_bFolder)
        {
            EXPECT_EQ(ReadAll(strBackup + "/kept.txt"), "the player's");
        }
        else
        {
            EXPECT_TRUE(fs::is_fifo(strBackup));
        }
    }
    Restart();
    for (const SCase& Case : kCases)
    {
        const TD::CTDSave* pSave = SaveOnDisk(Case.m_szName);
        ASSERT_NE(pSave, nullptr) << Case.m_szName;
        EXPECT_FALSE(pSave->IsDamaged()) << Case.m_szName;
    }
}
} // namespace
