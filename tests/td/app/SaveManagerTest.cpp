// Saves through the running game: file names coded from player names, new
// saves (an existing one is never written over, the hidden unlock name opens
// the story), listings from the user folder, damaged and unreadable files,
// an interrupted write, and the store and apply round trip across a restart
// of the program on the same user folder.
#include "td/app/SaveManager.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "base/CRC32.h"
#include "base/Exception.h"
#include "base/File.h"
#include "engine/app/Localizer.h"
#include "engine/sound/SoundMixer.h"
#include "engine/sound/SoundPlayer.h"
#include "game/AchievementManager.h"
#include "game/ProfileFileManager.h"
#include "game/steam/CloudSystem.h"
#include "game/steam/SteamProfileFileManager.h"
#include "td/app/LevelProgression.h"
#include "td/app/StatManager.h"
#include "td/app/TDSave.h"
#include "td/data/save/BhsSaveFile.h"
#include "td/data/save/TDSaveData.h"
#include "td/level/TDLevelInfo.h"
#include "tests/engine/resources/LoaderFixtures.h"
#include "tests/support/GameHarness.h"
#include "tests/support/RecordingSteamClient.h"
#include "tests/support/TestSupport.h"

namespace
{
using TD::CSaveManager;

constexpr size_t kHeaderSize = Engine::CResourceFileHeader::BinarySize;

// A save file of that version around the body, its header in agreement.
std::string SaveFileOf(const std::string& _strBody, uint16_t _uVersion = TD::SaveFormat::Version)
{
    Engine::CResourceInfo Info(Engine::ResourceEncoding::Binary, "bhs", "tyxsave", _uVersion, true,
                               nullptr, nullptr);
    const Base::CBuffer File = LoaderFixtures::MakeFile(Info, _strBody);
    return std::string(reinterpret_cast<const char*>(File.GetData()), File.GetSize());
}

void WriteAll(const std::string& _strPath, const std::string& _strBytes)
{
    std::ofstream(_strPath, std::ios::binary | std::ios::trunc) << _strBytes;
}

std::string ReadAll(const std::string& _strPath)
{
    std::ifstream File(_strPath, std::ios::binary);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

TEST(SaveNames, PlayerNamesAreCodedSevenBitsACharacter)
{
    struct SCase
    {
        std::string m_strName;
        std::string m_strCoded; // empty: refused
        size_t m_uLength;
    };
    const SCase kCases[] = {
        // Bit groups 48, 88, 76, 48 of the table.
        {"abc", "Z\x84wZ", 4},
        {"ABC", "J{sZ", 4},
        {std::string(7, 'x'), "", 8},
        {std::string(8, 'x'), "", 10},
        {std::string(CSaveManager::MaxNameLength, '\xFF'), "", 244},
        {std::string(CSaveManager::MaxNameLength + 1, 'x'), "", 0},
        {"", "", 0},
    };
    for (const SCase& Case : kCases)
    {
        const std::string strCoded = CSaveManager::EncodeName(Case.m_strName);
        EXPECT_EQ(strCoded.size(), Case.m_uLength) << Case.m_strName.size() << " bytes";
        if (!Case.m_strCoded.empty())
        {
            EXPECT_EQ(strCoded, Case.m_strCoded);
        }
        // Nothing a file system would take as a separator, a dot or a wildcard.
        EXPECT_EQ(strCoded.find_first_of("\"%*./:<>?\\| "), std::string::npos)
            << Case.m_strName.size();
    }
    EXPECT_NE(CSaveManager::EncodeName("abc"), CSaveManager::EncodeName("ABC"));
}

// One run of the game on a user folder that outlives it.
class CGameRun
{
public:
    explicit CGameRun(const std::string& _strHome) : m_Home("XDG_DATA_HOME", _strHome.c_str()) {}
    ~CGameRun()
    {
        if (m_Harness.IsStarted())
            m_Harness.Finish();
    }
    TestSupport::CGameHarness& Harness() { return m_Harness; }
    TD::CTD& Game() { return m_Harness.Game(); }
    CSaveManager& Saves()
    {
        return *Base::DynamicCast<CSaveManager>(Game().GetProfileManager(), true);
    }
    std::string SaveFolder() { return Base::CFile::GetPlatformPath(CSaveManager::GetSaveFolder()); }
    std::string PathOf(const Game::IProfile& _Save)
    {
        return Base::CFile::GetPlatformPath(_Save.GetFileName());
    }

private:
    TestSupport::CGameHarness m_Harness;
    TestSupport::CScopedEnvironment m_Home;
};

class Saves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pRun = std::make_unique<CGameRun>(m_Home.GetPath());
        ASSERT_TRUE(m_pRun->Harness().StartAndRun());
    }
    void Restart()
    {
        m_pRun.reset();
        m_pRun = std::make_unique<CGameRun>(m_Home.GetPath());
        ASSERT_TRUE(m_pRun->Harness().StartAndRun());
    }
    TD::CTD& Game() { return m_pRun->Game(); }
    CSaveManager& Manager() { return m_pRun->Saves(); }

    TestSupport::CTempDir m_Home;
    std::unique_ptr<CGameRun> m_pRun;
};

TEST_F(Saves, ANewSaveIsWrittenAtOnceAndBecomesCurrentWithoutChangingTheGame)
{
    std::vector<TD::CTDLevelInfo*> Levels = m_pRun->Harness().SetStoryLevels({"Data/L1.ahslevel"});
    Levels[0]->Unlock();
    Game::IProfile* pSave = Manager().CreateNewSave("Daisy");
    ASSERT_NE(pSave, nullptr);
    EXPECT_EQ(Manager().GetCurrentSave(), pSave);
    EXPECT_EQ(pSave->GetName(), "Daisy");
    EXPECT_EQ(pSave->GetFileName(), CSaveManager::GetSaveFileName("Daisy"));
    EXPECT_TRUE(std::filesystem::exists(m_pRun->PathOf(*pSave)));
    EXPECT_FALSE(Levels[0]->IsLocked());
    EXPECT_EQ(Manager().CreateNewSave(""), nullptr);
    EXPECT_EQ(Manager().GetSaveCount(), 1u);
}

TEST_F(Saves, AnExistingSaveIsReturnedUntouched)
{
    Game::IProfile* pSave = Manager().CreateNewSave("Daisy");
    ASSERT_NE(pSave, nullptr);
    Base::DynamicCast<TD::CTDSave>(pSave, true)->GetRecord().m_uReserved = 1234;
    ASSERT_TRUE(pSave->Save());
    const std::string strPath = m_pRun->PathOf(*pSave);
    const std::string strBytes = ReadAll(strPath);
    {
        TestSupport::CLogRecorder Log;
        EXPECT_EQ(Manager().CreateNewSave("Daisy"), pSave);
        EXPECT_EQ(Manager().GetSaveCount(), 1u);
        EXPECT_TRUE(Log.Contains("exists already"));
    }
    EXPECT_EQ(ReadAll(strPath), strBytes);

    // After a restart the file is there but not listed: it is read, not replaced.
    Restart();
    Game::IProfile* pAgain = Manager().CreateNewSave("Daisy");
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(Base::DynamicCast<TD::CTDSave>(pAgain, true)->GetRecord().m_uReserved, 1234u);
    EXPECT_EQ(ReadAll(strPath), strBytes);
}

// A new save asked for under a name that has one gives that save as the
// current one with what it holds: the next save of the game writes the
// player's own progress back, never the progress of the save current before.
TEST_F(Saves, AnExistingSaveAskedForAgainKeepsItsProgressAtTheNextSave)
{
    std::vector<TD::CTDLevelInfo*> Levels = m_pRun->Harness().SetStoryLevels({"Data/L1.ahslevel"});
    Game::IProfile* pDaisy = Manager().CreateNewSave("Daisy");
    ASSERT_NE(pDaisy, nullptr);
    Manager().SetAsCurrentSave(pDaisy);
    Levels[0]->Unlock();
    Levels[0]->IncrementWon(false);
    ASSERT_TRUE(Manager().SaveCurrentSave());
    Game::IProfile* pRose = Manager().CreateNewSave("Rose");
    ASSERT_NE(pRose, nullptr);
    Manager().SetAsCurrentSave(pRose);
    ASSERT_EQ(Levels[0]->GetWonCount(), 0u);

    EXPECT_EQ(Manager().CreateNewSave("Daisy"), pDaisy);
    EXPECT_EQ(Manager().GetCurrentSave(), pDaisy);
    EXPECT_EQ(Levels[0]->GetWonCount(), 1u);
    ASSERT_TRUE(Manager().SaveCurrentSave());
    const TD::CTDSaveData& Record = Base::DynamicCast<TD::CTDSave>(pDaisy, true)->GetRecord();
    ASSERT_EQ(Record.m_Levels.size(), 1u);
    EXPECT_EQ(Record.m_Levels[0].m_Normal.m_uWonCount, 1u);
}

// A save deleted while the game still runs on it keeps its record for the
// game alone: a new save made under the same name starts empty, and the
// deleted one's progress never comes back into it or onto the disk.
TEST_F(Saves, ANewSaveUnderADeletedOnesNameIsAnEmptyRecord)
{
    Game::IProfile* pOld = Manager().CreateNewSave("Daisy");
    ASSERT_NE(pOld, nullptr);
    Base::DynamicCast<TD::CTDSave>(pOld, true)->GetRecord().m_uReserved = 1234;
    ASSERT_TRUE(pOld->Save());
    ASSERT_EQ(Manager().GetCurrentSave(), pOld);
    {
        TestSupport::CAssertionRecorder Reports;
        Manager().DeleteSave(0);
    }
    ASSERT_EQ(Manager().GetSaveCount(), 0u);
    Game::IProfile* pNew = Manager().CreateNewSave("Daisy");
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(Base::DynamicCast<TD::CTDSave>(pNew, true)->GetRecord().m_uReserved, 0u);
    Restart();
    Game::IProfile* pRead = Manager().CreateNewSave("Daisy");
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(Base::DynamicCast<TD::CTDSave>(pRead, true)->GetRecord().m_uReserved, 0u);
}

// Player names coded into letters that differ only in case ("Amv" and
// "Ann", "P18" and "P20") belong to other players: each gets a file and a
// record of its own, and none is put into another's save.
TEST_F(Saves, EveryPlayerGetsAFileOfTheirOwn)
{
    constexpr size_t kPlayers = 1000;
    std::set<std::string> Paths;
    for (size_t i = 0; i < kPlayers; ++i)
    {
        const std::string strName = "P" + std::to_string(i);
        Game::IProfile* pSave = Manager().CreateNewSave(strName);
        ASSERT_NE(pSave, nullptr) << strName;
        ASSERT_EQ(pSave->GetName(), strName);
        Paths.insert(m_pRun->PathOf(*pSave));
    }
    EXPECT_EQ(Paths.size(), kPlayers);
    Game::IProfile* pAnn = Manager().CreateNewSave("Ann");
    Game::IProfile* pAmv = Manager().CreateNewSave("Amv");
    ASSERT_NE(pAmv, nullptr);
    EXPECT_NE(pAmv, pAnn);
    EXPECT_EQ(pAmv->GetName(), "Amv");
    EXPECT_EQ(pAnn->GetName(), "Ann");

    Restart();
    Manager().ParseDirForSaves();
    std::set<std::string> Names;
    for (size_t i = 0; i < Manager().GetSaveCount(); ++i)
    {
        const Game::IProfile* pSave = Manager().GetSave(i);
        EXPECT_FALSE(pSave->IsDamaged()) << pSave->GetName();
        EXPECT_EQ(pSave->GetFileName(), CSaveManager::GetSaveFileName(pSave->GetName()));
        Names.insert(pSave->GetName());
    }
    EXPECT_EQ(Names.size(), kPlayers + 2);
    EXPECT_EQ(Manager().GetSaveCount(), kPlayers + 2);
}

TEST_F(Saves, TheHiddenNameOpensAndWinsEveryStoryLevel)
{
    struct SCase
    {
        const char* m_szSetting; // null: the default
        const char* m_szName;
        bool m_bUnlocks;
    };
    const SCase kCases[] = {
        {nullptr, "voxEndril", true},
        {nullptr, "Daisy", false},
        {"Moo", "moo", true},
        {"Moo", "VOXENDRIL", false},
    };
    int iCase = 0;
    for (const SCase& Case : kCases)
    {
        TestSupport::CScopedEnvironment Setting("OSTRAVEL_UNLOCK_NAME", Case.m_szSetting);
        // Levels of their own: a story line given again keeps what the
        // levels it lists once more had.
        std::vector<TD::CTDLevelInfo*> Levels = m_pRun->Harness().SetStoryLevels(
            {"Data/A" + std::to_string(iCase) + ".ahslevel", "Data/B" + std::to_string(iCase) + ".ahslevel"});
        ++iCase;
        Game::IProfile* pSave = Manager().CreateNewSave(Case.m_szName);
        ASSERT_NE(pSave, nullptr) << Case.m_szName;
        for (TD::CTDLevelInfo* pLevel : Levels)
        {
            EXPECT_EQ(!pLevel->IsLocked(), Case.m_bUnlocks) << Case.m_szName;
            EXPECT_EQ(pLevel->GetResults(true).m_uWonCount, Case.m_bUnlocks ? 1u : 0u)
                << Case.m_szName;
            EXPECT_EQ(pLevel->GetResults(true).m_uPlayedCount, Case.m_bUnlocks ? 1u : 0u)
                << Case.m_szName;
            EXPECT_EQ(pLevel->GetResults(false).m_uWonCount, 0u) << Case.m_szName;
        }
        // The file holds the state.
        const TD::CTDSaveData& Record = Base::DynamicCast<TD::CTDSave>(pSave, true)->GetRecord();
        EXPECT_EQ(Record.m_Levels.size(), Case.m_bUnlocks ? 2u : 0u) << Case.m_szName;
    }
}

TEST_F(Saves, ListedByNameOnceOnlyAndOneBadFileDoesNotStopTheRest)
{
    const char* const kNames[] = {"Ann", "Bob", "Cid"};
    std::vector<std::string> Paths;
    for (const char* szName : kNames)
        Paths.push_back(m_pRun->PathOf(*Manager().CreateNewSave(szName)));
    // File system order is the coded names' order; the times would order
    // them otherwise: the list follows the names.
    std::vector<std::string> Sorted = Paths;
    std::sort(Sorted.begin(), Sorted.end(),
              [](const std::string& a, const std::string& b)
              { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    const time_t kTimes[] = {5, 9, 9};
    for (size_t i = 0; i < 3; ++i)
    {
        struct utimbuf Times = {kTimes[i], kTimes[i]};
        ASSERT_EQ(utime(Sorted[i].c_str(), &Times), 0);
    }
    const std::string strFolder = m_pRun->SaveFolder();
    std::ofstream(strFolder + "/bad.bhstyxsave", std::ios::binary) << "not a save";
    std::ofstream(strFolder + "/other.txt") << "x";
    const std::string strFuture = SaveFileOf(ReadAll(Sorted[0]).substr(kHeaderSize), 3);
    WriteAll(strFolder + "/future.bhstyxsave", strFuture);

    Restart();
    TestSupport::CLogRecorder Log;
    Manager().ParseDirForSaves();
    Manager().ParseDirForSaves();
    // The files that cannot be read are listed as damaged saves, for the
    // player to replace; the others in the order of their names.
    ASSERT_EQ(Manager().GetSaveCount(), 5u);
    std::vector<std::string> Sound;
    std::vector<std::string> Damaged;
    for (size_t i = 0; i < Manager().GetSaveCount(); ++i)
    {
        const Game::IProfile& Save = *Manager().GetSave(i);
        (Save.IsDamaged() ? Damaged : Sound).push_back(m_pRun->PathOf(Save));
    }
    EXPECT_EQ(Sound, Paths);
    std::sort(Damaged.begin(), Damaged.end());
    EXPECT_EQ(Damaged, (std::vector<std::string>{strFolder + "/bad.bhstyxsave",
                                                 strFolder + "/future.bhstyxsave"}));
    EXPECT_TRUE(Log.Contains("bad.bhstyxsave could not be read"));
    EXPECT_TRUE(Log.Contains("Unsupported save version 3"));
    EXPECT_EQ(ReadAll(strFolder + "/future.bhstyxsave"), strFuture);
    EXPECT_TRUE(m_pRun->Harness().Step());
}

TEST_F(Saves, ADamagedSaveIsNotWrittenOverUntilThePlayerReplacesIt)
{
    const std::string strPath = m_pRun->PathOf(*Manager().CreateNewSave("Daisy"));
    std::string strBody = ReadAll(strPath).substr(kHeaderSize);
    // The recorded CRC of NAME, the root's first child: after the root's
    // header and NAME's id, size and count.
    strBody[16 + 12] = static_cast<char>(strBody[16 + 12] ^ 0x40);
    const std::string strDamaged = SaveFileOf(strBody);
    WriteAll(strPath, strDamaged);

    Restart();
    TestSupport::CLogRecorder Log;
    Manager().ParseDirForSaves();
    ASSERT_EQ(Manager().GetSaveCount(), 1u);
    auto* pSave = Base::DynamicCast<TD::CTDSave>(Manager().GetSave(0), true);
    EXPECT_TRUE(pSave->IsDamaged());
    // Its name is lost with NAME: the file's name stands for it.
    EXPECT_EQ(pSave->GetName(), "Daisy");
    EXPECT_TRUE(Log.Contains("pChunk && pChunk->IsValid()"));
    EXPECT_TRUE(Log.Contains("is damaged"));
    // What the other chunks hold still plays.
    Manager().SetAsCurrentSave(pSave);
    EXPECT_FALSE(Manager().SaveCurrentSave());
    EXPECT_EQ(ReadAll(strPath), strDamaged);
    EXPECT_EQ(pSave->GetSaveProblemTexts(), std::vector<Base::CString>{"SAVE_FAILED_DAMAGED"});
    // Its paths as the system spells them.
    for (const std::string& strLine : Log.m_Lines)
    {
        if (strLine.find("Saves") != std::string::npos)
        {
            EXPECT_EQ(strLine.find('\\'), std::string::npos) << strLine;
        }
    }
    EXPECT_TRUE(Log.Contains(strPath + " is damaged"));

    // The player's choice: the damaged file is kept aside, the save written.
    ASSERT_TRUE(pSave->ReplaceDamagedFile());
    EXPECT_EQ(ReadAll(std::filesystem::path(strPath).replace_extension("bak").string()),
              strDamaged);
    EXPECT_TRUE(Manager().SaveCurrentSave());
    EXPECT_NE(ReadAll(strPath), strDamaged);
    EXPECT_TRUE(pSave->GetSaveProblemTexts().empty());
}

// What stands where a save's file goes and is no file is that player's
// save, one that cannot be read: listed as such (also when it appears after
// the listing, at the name's creation), never written over nor waited on,
// and moved aside whole, to the first free backup name, when the player
// replaces it.
TEST_F(Saves, WhatStandsInPlaceOfASaveIsListedAndNeverWrittenOver)
{
    namespace fs = std::filesystem;
    struct SCase
    {
        const char* m_szName;
        TD::SaveEntry m_eEntry;
        const char* m_szText;
        // Made before the listing, or only before the name is created.
        bool m_bListed;
    };
    const SCase kCases[] = {
        {"Fay", TD::SaveEntry::Folder, "PROFILE_FOLDER_TEXT", true},
        {"Gus", TD::SaveEntry::NamedPipe, "PROFILE_PIPE_TEXT", true},
        {"Hal", TD::SaveEntry::Other, "PROFILE_NOT_FILE_TEXT", true},
        {"Ida", TD::SaveEntry::Folder, "PROFILE_FOLDER_TEXT", false},
    };
    const auto Make = [](const std::string& _strPath, TD::SaveEntry _eEntry)
    {
        if (_eEntry == TD::SaveEntry::Folder)
        {
            fs::create_directories(_strPath);
            std::ofstream(_strPath + "/kept.txt") << "the player's";
        }
        else if (_eEntry == TD::SaveEntry::NamedPipe)
            ASSERT_EQ(mkfifo(_strPath.c_str(), 0600), 0);
        else
            fs::create_symlink(_strPath + ".nowhere", _strPath);
    };
    const auto Kind = [](const std::string& _strPath)
    {
        const fs::file_status Status = fs::symlink_status(_strPath);
        return fs::is_directory(Status) ? TD::SaveEntry::Folder
               : fs::is_fifo(Status)    ? TD::SaveEntry::NamedPipe
               : fs::is_symlink(Status) ? TD::SaveEntry::Other
               : fs::is_regular_file(Status) ? TD::SaveEntry::File
                                             : TD::SaveEntry::None;
    };
    Manager().CreateNewSave("Ann");
    fs::create_directories(m_pRun->SaveFolder());
    for (const SCase& Case : kCases)
    {
        if (Case.m_bListed)
            Make(Base::CFile::GetPlatformPath(CSaveManager::GetSaveFileName(Case.m_szName)), Case.m_eEntry);
    }
    Restart();
    Manager().ParseDirForSaves();
    EXPECT_EQ(Manager().GetSaveCount(), 4u);
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szName);
        const std::string strPath = Base::CFile::GetPlatformPath(CSaveManager::GetSaveFileName(Case.m_szName));
        if (!Case.m_bListed)
            Make(strPath, Case.m_eEntry);
        const size_t uListed = Manager().GetSaveCount();
        TestSupport::CLogRecorder Log;
        auto* pSave = Base::DynamicCast<TD::CTDSave>(Manager().CreateNewSave(Case.m_szName), true);
        ASSERT_NE(pSave, nullptr);
        EXPECT_EQ(Manager().GetSaveCount(), uListed + (Case.m_bListed ? 0 : 1));
        EXPECT_EQ(Manager().FindSaveByFileName(pSave->GetFileName()), pSave);
        EXPECT_EQ(pSave->GetName(), Case.m_szName);
        EXPECT_TRUE(pSave->IsDamaged());
        EXPECT_EQ(pSave->GetEntry(), Case.m_eEntry);
        EXPECT_EQ(pSave->GetDamageTextIdentifier(), Case.m_szText);
        EXPECT_NE(Game().GetLocalizer()->LocalizeText(Case.m_szText), Case.m_szText);

        // Played on as it is, it is not written over.
        Manager().SetAsCurrentSave(pSave);
        EXPECT_FALSE(Manager().SaveCurrentSave());
        EXPECT_EQ(pSave->GetSaveProblemTexts(), std::vector<Base::CString>{"SAVE_FAILED_DAMAGED"});
        EXPECT_EQ(Kind(strPath), Case.m_eEntry);

        // Replaced: moved whole to the first backup name that is free.
        const std::string strTaken = fs::path(strPath).replace_extension("bak").string();
        std::ofstream(strTaken) << "an earlier backup";
        ASSERT_TRUE(pSave->ReplaceDamagedFile());
        EXPECT_EQ(ReadAll(strTaken), "an earlier backup");
        const std::string strBackup = fs::path(strPath).replace_extension("bak2").string();
        EXPECT_EQ(Kind(strBackup), Case.m_eEntry);
        if (Case.m_eEntry == TD::SaveEntry::Folder)
        {
            EXPECT_EQ(ReadAll(strBackup + "/kept.txt"), "the player's");
        }
        EXPECT_TRUE(Manager().SaveCurrentSave());
        EXPECT_TRUE(pSave->GetSaveProblemTexts().empty());
        EXPECT_EQ(Kind(strPath), TD::SaveEntry::File);
        EXPECT_FALSE(Log.Contains("cannot be written"));
    }
}

// A save listed for what stands in its place (a folder the player keeps)
// is not removed with it: deleted, it stays listed and the log says so, as
// it would be back at the next start. A plain file goes with its save.
TEST_F(Saves, DeletingASaveListedForAFolderKeepsItListed)
{
    namespace fs = std::filesystem;
    ASSERT_NE(Manager().CreateNewSave("Ann"), nullptr);
    ASSERT_NE(Manager().CreateNewSave("Bea"), nullptr);
    const std::string strFolder = Base::CFile::GetPlatformPath(CSaveManager::GetSaveFileName("Fay"));
    fs::create_directories(strFolder);
    std::ofstream(strFolder + "/kept.txt") << "the player's";
    Restart();
    Manager().ParseDirForSaves();
    ASSERT_EQ(Manager().GetSaveCount(), 3u);
    const auto IndexOf = [this](const char* _szName)
    {
        for (size_t i = 0; i < Manager().GetSaveCount(); ++i)
        {
            if (Manager().GetSave(i)->GetName() == _szName)
                return i;
        }
        return Manager().GetSaveCount();
    };
    TestSupport::CLogRecorder Log;
    Manager().DeleteSave(IndexOf("Fay"));
    EXPECT_EQ(Manager().GetSaveCount(), 3u);
    EXPECT_LT(IndexOf("Fay"), Manager().GetSaveCount());
    EXPECT_TRUE(Log.Contains("could not be deleted"));
    EXPECT_EQ(ReadAll(strFolder + "/kept.txt"), "the player's");

    const std::string strFile = Base::CFile::GetPlatformPath(CSaveManager::GetSaveFileName("Ann"));
    Manager().DeleteSave(IndexOf("Ann"));
    EXPECT_EQ(Manager().GetSaveCount(), 2u);
    EXPECT_FALSE(fs::exists(strFile));
    Restart();
    Manager().ParseDirForSaves();
    EXPECT_EQ(Manager().GetSaveCount(), 2u);
}

// Writes through the standard path, or through files that fail half way.
class CFailingFiles : public Game::CStandardProfileFileManager
{
public:
    class CFullFile : public Base::CFile
    {
    public:
        explicit CFullFile(int _iError) : m_iError(_iError) {}
        uint32_t Write(const Base::CBuffer& _Buffer) override
        {
            Base::CBuffer Half(_Buffer.GetData(), _Buffer.GetSize() / 2);
            Base::CFile::Write(Half);
            throw Base::CFileException("fwrite", "No space left on device", m_iError);
        }

    private:
        int m_iError;
    };
    bool m_bFail = false;
    // The system's error the failing write stands for.
    int m_iError = ENOSPC;

protected:
    std::unique_ptr<Base::CFile> MakeFile() override
    {
        return m_bFail ? std::make_unique<CFullFile>(m_iError)
                       : Game::CStandardProfileFileManager::MakeFile();
    }
};

TEST_F(Saves, AnInterruptedWriteKeepsTheOldSaveWhole)
{
    auto pFiles = std::make_unique<CFailingFiles>();
    CFailingFiles& Files = *pFiles;
    CSaveManager Manager(std::move(pFiles));
    std::vector<TD::CTDLevelInfo*> Levels = m_pRun->Harness().SetStoryLevels({"Data/L1.ahslevel"});
    Game::IProfile* pSave = Manager.CreateNewSave("Daisy");
    ASSERT_NE(pSave, nullptr);
    const std::string strPath = m_pRun->PathOf(*pSave);
    const std::string strBefore = ReadAll(strPath);

    Levels[0]->Unlock();
    Files.m_bFail = true;
    TestSupport::CLogRecorder Log;
    EXPECT_FALSE(Manager.SaveCurrentSave());
    EXPECT_TRUE(Log.Contains("could not be written"));
    EXPECT_TRUE(Log.Contains("No space left on device"));
    EXPECT_EQ(ReadAll(strPath), strBefore);
    // Nothing half written is left beside it.
    size_t uFiles = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(m_pRun->SaveFolder()))
        uFiles += Entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(uFiles, 1u);
    EXPECT_TRUE(m_pRun->Harness().Step());

    Files.m_bFail = false;
    EXPECT_TRUE(Manager.SaveCurrentSave());
    EXPECT_NE(ReadAll(strPath), strBefore);
}

// The texts that tell the player: what failed, by the system's error, and
// what was kept, by whether the save was ever written.
TEST_F(Saves, AFailedWriteIsToldWithWhatFailedAndWhatWasKept)
{
    using Texts = std::vector<Base::CString>;
    struct SCase
    {
        const char* m_szWhat;
        int m_iError;
        bool m_bWrittenBefore;
        Texts m_Texts;
    };
    const SCase kCases[] = {
        {"read-only", EROFS, true, {"SAVE_FAILED_FOLDER", "SAVE_KEPT_LAST"}},
        {"no permission", EACCES, false, {"SAVE_FAILED_FOLDER", "SAVE_KEPT_NONE"}},
        {"a file for the folder", ENOTDIR, true, {"SAVE_FAILED_FOLDER", "SAVE_KEPT_LAST"}},
        {"disk full", ENOSPC, true, {"SAVE_FAILED_FULL", "SAVE_KEPT_LAST"}},
        // Each limit is told as what it is: a full disk is mended otherwise.
        {"quota", EDQUOT, false, {"SAVE_FAILED_QUOTA", "SAVE_KEPT_NONE"}},
        {"file size limit", EFBIG, true, {"SAVE_FAILED_FILE_LIMIT", "SAVE_KEPT_LAST"}},
        {"input/output", EIO, true, {"SAVE_FAILED", "SAVE_KEPT_LAST"}},
        {"unknown", 0, false, {"SAVE_FAILED", "SAVE_KEPT_NONE"}},
    };
    const Engine::CLocalizer& Localizer = *Game().GetLocalizer();
    int iCase = 0;
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szWhat);
        auto pFiles = std::make_unique<CFailingFiles>();
        CFailingFiles& Files = *pFiles;
        Files.m_iError = Case.m_iError;
        Files.m_bFail = !Case.m_bWrittenBefore;
        CSaveManager Manager(std::move(pFiles));
        std::string strName = "P";
        strName += std::to_string(iCase++);
        auto* pSave = Base::DynamicCast<TD::CTDSave>(Manager.CreateNewSave(strName), true);
        ASSERT_NE(pSave, nullptr);
        Files.m_bFail = true;
        EXPECT_FALSE(Manager.SaveCurrentSave());
        EXPECT_EQ(pSave->GetSaveProblemTexts(), Case.m_Texts);
        // Shown as the player reads them, one after the other.
        const Base::CString strFailed = Localizer.LocalizeText(Case.m_Texts[0]);
        EXPECT_NE(strFailed, Case.m_Texts[0]);
        EXPECT_EQ(pSave->GetSaveProblemMessage(),
                  strFailed + " " + Localizer.LocalizeText(Case.m_Texts[1]));
        // The next write that goes through clears it.
        Files.m_bFail = false;
        EXPECT_TRUE(Manager.SaveCurrentSave());
        EXPECT_EQ(pSave->GetSaveProblemTexts(), Texts());
        EXPECT_EQ(pSave->GetSaveProblemMessage(), "");
    }
}

TEST_F(Saves, WhatWritesCutShortLeftIsRemovedWhenTheSavesAreRead)
{
    const std::string strPath = m_pRun->PathOf(*Manager().CreateNewSave("Daisy"));
    const std::string strSave = std::filesystem::path(strPath).filename().string();
    const std::string strFolder = m_pRun->SaveFolder();
    struct SCase
    {
        std::string m_strName;
        bool m_bRemoved;
    };
    const SCase kCases[] = {
        {"." + strSave + ".tmp-a1B2c3", true},
        {".Zz.bhstyxsave.tmp-XXXXXX", true},
        // Not what the atomic write leaves: kept.
        {"." + strSave + ".tmp-a1B2c", false},
        {".Zz.bhstyxsave.tmp-a1B2c3x", false},
        {strSave + ".tmp-a1B2c3", false},
        {".notes.txt.tmp-a1B2c3", false},
    };
    for (const SCase& Case : kCases)
        WriteAll(strFolder + "/" + Case.m_strName, "half a save");

    Restart();
    TestSupport::CLogRecorder Log;
    Manager().ParseDirForSaves();
    for (const SCase& Case : kCases)
        EXPECT_EQ(!std::filesystem::exists(strFolder + "/" + Case.m_strName), Case.m_bRemoved)
            << Case.m_strName;
    EXPECT_EQ(Log.Count("left by a save that was cut short"), 2u);
    ASSERT_EQ(Manager().GetSaveCount(), 1u);
    EXPECT_FALSE(Manager().GetSave(0)->IsDamaged());
    EXPECT_EQ(Manager().GetSave(0)->GetName(), "Daisy");
}

// The longest name a save takes codes into the longest file name: its save
// is written, written again, read back, and what a write of it cut short
// leaves is known as such.
TEST_F(Saves, TheLongestNameKeepsItsProgress)
{
    const std::string strName(CSaveManager::MaxNameLength, '\xFF');
    Game::IProfile* pSave = Manager().CreateNewSave(strName);
    ASSERT_NE(pSave, nullptr);
    const std::string strPath = m_pRun->PathOf(*pSave);
    const std::string strSave = std::filesystem::path(strPath).filename().string();
    ASSERT_EQ(strSave.size(), 255u);
    EXPECT_TRUE(std::filesystem::exists(strPath));
    Base::DynamicCast<TD::CTDSave>(pSave, true)->GetRecord().m_uReserved = 77;
    ASSERT_TRUE(pSave->Save());
    const std::string strLeftOver = "." + strSave.substr(strSave.size() - 243) + ".tmp-a1B2c3";
    WriteAll(m_pRun->SaveFolder() + "/" + strLeftOver, "half a save");

    Restart();
    Manager().ParseDirForSaves();
    EXPECT_FALSE(std::filesystem::exists(m_pRun->SaveFolder() + "/" + strLeftOver));
    ASSERT_EQ(Manager().GetSaveCount(), 1u);
    Game::IProfile* pRead = Manager().GetSave(0);
    EXPECT_FALSE(pRead->IsDamaged());
    EXPECT_EQ(pRead->GetName(), strName);
    EXPECT_EQ(Base::DynamicCast<TD::CTDSave>(pRead, true)->GetRecord().m_uReserved, 77u);
}

// A file no save reaches is refused by name before it is read, and listed
// as damaged like any file that cannot be read.
TEST_F(Saves, AFileLargerThanAnySaveIsRefusedByNameBeforeItIsRead)
{
    struct SCase
    {
        const char* m_szName;
        uint64_t m_uSize;
        bool m_bTooLarge;
    };
    const SCase kCases[] = {
        {"Big", 100u * 1024 * 1024, true},
        {"Edge", Game::IProfileFileManager::MaxFileSize + 1u, true},
        {"Most", Game::IProfileFileManager::MaxFileSize, false},
    };
    const std::string strFolder = m_pRun->SaveFolder();
    std::filesystem::create_directories(strFolder);
    for (const SCase& Case : kCases)
    {
        const std::string strPath =
            Base::CFile::GetPlatformPath(CSaveManager::GetSaveFileName(Case.m_szName));
        std::ofstream(strPath, std::ios::binary) << "";
        std::filesystem::resize_file(strPath, Case.m_uSize);
    }
    TestSupport::CLogRecorder Log;
    Manager().ParseDirForSaves();
    ASSERT_EQ(Manager().GetSaveCount(), std::size(kCases));
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szName);
        const std::string strPath =
            Base::CFile::GetPlatformPath(CSaveManager::GetSaveFileName(Case.m_szName));
        EXPECT_EQ(Log.Contains(strPath + " is " + std::to_string(Case.m_uSize) +
                               " bytes, more than any profile holds"),
                  Case.m_bTooLarge);
        // Named by its file, which codes the player's name.
        ASSERT_TRUE(Manager().DoesSaveExist(Case.m_szName));
    }
    for (size_t i = 0; i < Manager().GetSaveCount(); ++i)
        EXPECT_TRUE(Manager().GetSave(i)->IsDamaged()) << Manager().GetSave(i)->GetName();
}

uint32_t KeyOf(const std::string& _strStepFile)
{
    const Base::CString strName = Base::CFileName(_strStepFile).GetFullFileName();
    return Base::CCRC32::Compute(strName.data(), strName.size());
}

// A save chosen before its levels loaded: they take its results as they
// come, and what was stored meanwhile keeps every record.
TEST_F(Saves, RecordsOfLevelsNotLoadedYetWaitForThemAndAreKept)
{
    const std::vector<std::string> kStory = {"Data/Story/One.ahslevel", "Data/Story/Two.ahslevel"};
    const std::string strGone = "Data/Story/Gone.ahslevel";
    std::vector<TD::SSavedLevel> Saved;
    for (const std::string& strLevel : {kStory[0], kStory[1], strGone})
    {
        TD::SSavedLevel& Level = Saved.emplace_back();
        Level.m_uKey = KeyOf(strLevel);
        Level.m_Normal.m_uPlayedCount = static_cast<uint16_t>(3 + Saved.size());
        Level.m_Normal.m_uWonCount = 1;
        Level.m_Veteran.m_uLostCount = static_cast<uint16_t>(Saved.size());
    }
    {
        auto* pSave = Base::DynamicCast<TD::CTDSave>(Manager().CreateNewSave("Daisy"), true);
        pSave->GetRecord().m_Levels = Saved;
        ASSERT_TRUE(pSave->Save());
    }

    Restart();
    ASSERT_EQ(Game().GetStoryLine()->GetProgressionStepCount(), 0u);
    TestSupport::CLogRecorder Log;
    Manager().ParseDirForSaves();
    Manager().SetAsCurrentSave("Daisy");
    auto* pSave = Base::DynamicCast<TD::CTDSave>(Manager().GetCurrentSave(), true);
    EXPECT_EQ(pSave->GetWaitingLevelCount(), 3u);
    EXPECT_TRUE(Log.Contains("names 3 levels that have not loaded"));
    // Stored before any level came: nothing is dropped.
    ASSERT_TRUE(Manager().SaveCurrentSave());
    EXPECT_EQ(pSave->GetRecord().m_Levels, Saved);

    std::vector<TD::CTDLevelInfo*> Levels = m_pRun->Harness().SetStoryLevels(kStory);
    for (size_t i = 0; i < Levels.size(); ++i)
    {
        EXPECT_FALSE(Levels[i]->IsLocked()) << i;
        EXPECT_EQ(Levels[i]->GetResults(false), Saved[i].m_Normal) << i;
        EXPECT_EQ(Levels[i]->GetResults(true), Saved[i].m_Veteran) << i;
    }
    EXPECT_EQ(Game().GetStoryLine()->GetCurrentIndex(), 1u);
    EXPECT_EQ(pSave->GetWaitingLevelCount(), 1u);
    EXPECT_TRUE(Log.Contains("opened 2 levels as they loaded, with their results; 1 still wait"));

    // Played on: the loaded levels are stored from the game, the one that
    // never came as it was.
    Levels[0]->IncrementWon(false);
    ASSERT_TRUE(Manager().SaveCurrentSave());
    std::vector<TD::SSavedLevel> Expected = Saved;
    ++Expected[0].m_Normal.m_uWonCount;
    EXPECT_EQ(pSave->GetRecord().m_Levels, Expected);
    EXPECT_TRUE(Log.Contains("keeps 1 level records as they were"));
}

// A level listed in two places (twice in the story, or in the story and a
// category) opens in each once it loads, as applying the save opens it.
TEST_F(Saves, AWaitingRecordOpensEveryPlaceItsLevelIsListed)
{
    const std::string strTwice = "Data/Story/One.ahslevel";
    TD::SSavedLevel Saved;
    Saved.m_uKey = KeyOf(strTwice);
    Saved.m_Normal.m_uWonCount = 2;
    auto* pSave = Base::DynamicCast<TD::CTDSave>(Manager().CreateNewSave("Daisy"), true);
    pSave->GetRecord().m_Levels = {Saved};
    ASSERT_EQ(Game().GetStoryLine()->GetProgressionStepCount(), 0u);
    Manager().SetAsCurrentSave(pSave);
    ASSERT_EQ(pSave->GetWaitingLevelCount(), 1u);

    const std::vector<TD::CTDLevelInfo*> Levels =
        m_pRun->Harness().SetStoryLevels({strTwice, "Data/Story/Two.ahslevel", strTwice});
    for (size_t i : {0u, 2u})
    {
        EXPECT_FALSE(Levels[i]->IsLocked()) << i;
        EXPECT_EQ(Levels[i]->GetResults(false), Saved.m_Normal) << i;
    }
    EXPECT_TRUE(Levels[1]->IsLocked());
    EXPECT_EQ(pSave->GetWaitingLevelCount(), 0u);
}

TEST_F(Saves, WhatIsStoredComesBackAfterARestart)
{
    const std::vector<std::string> kStory = {"Data/Story/One.ahslevel", "Data/Story/Two.ahslevel",
                                             "Data/Story/Three.ahslevel"};
    const auto Achievements = [this]
    {
        Game::CAchievementManager& Manager = *Game().GetAchievementManager();
        return std::vector<Game::CAchievement*>{Manager.CreateAchievement("FirstWin"),
                                                Manager.CreateAchievement("AllCows")};
    };
    TD::SLevelResults Won;
    {
        std::vector<TD::CTDLevelInfo*> Levels = m_pRun->Harness().SetStoryLevels(kStory);
        std::vector<Game::CAchievement*> Unlockable = Achievements();
        ASSERT_NE(Manager().CreateNewSave("Daisy"), nullptr);
        // A level played to a win, the next one reached.
        Levels[0]->Unlock();
        Levels[0]->IncrementPlayed(false);
        Levels[0]->IncrementWon(false);
        Levels[0]->SetScore(5, false);
        Levels[0]->GetResults(false).m_uCogsCollected = 340;
        Levels[0]->GetResults(false).m_uCogsSpent = 300;
        Levels[0]->GetResults(false).m_uTimeInLevel = 61000000;
        Levels[1]->Unlock();
        Won = Levels[0]->GetResults(false);
        Unlockable[0]->Unlock();
        Game().SetVeteranMode(true);
        Engine::CSoundMixer* pMixer = Game().GetSoundPlayer()->GetSoundMixer();
        pMixer->SetGeneralVolume(Engine::SoundType::Music, 0.5f);
        pMixer->SetGeneralVolume(Engine::SoundType::FX, 0.25f);
        ASSERT_TRUE(Manager().SaveCurrentSave());
    }

    Restart();
    std::vector<TD::CTDLevelInfo*> Levels = m_pRun->Harness().SetStoryLevels(kStory);
    std::vector<Game::CAchievement*> Unlockable = Achievements();
    EXPECT_FALSE(Game().IsVeteranModeEnabled());
    Manager().ParseDirForSaves();
    ASSERT_TRUE(Manager().DoesSaveExist("Daisy"));
    Manager().SetAsCurrentSave("Daisy");
    EXPECT_EQ(Levels[0]->GetResults(false), Won);
    EXPECT_EQ(Levels[0]->GetResults(true), TD::SLevelResults());
    EXPECT_FALSE(Levels[0]->IsLocked());
    EXPECT_FALSE(Levels[1]->IsLocked());
    EXPECT_TRUE(Levels[2]->IsLocked());
    EXPECT_EQ(Game().GetStoryLine()->GetCurrentIndex(), 1u);
    EXPECT_FALSE(Unlockable[0]->IsLocked());
    EXPECT_TRUE(Unlockable[1]->IsLocked());
    EXPECT_TRUE(Game().IsVeteranModeEnabled());
    Engine::CSoundMixer* pMixer = Game().GetSoundPlayer()->GetSoundMixer();
    EXPECT_EQ(pMixer->GetGeneralVolume(Engine::SoundType::Music), 0.5f);
    EXPECT_EQ(pMixer->GetGeneralVolume(Engine::SoundType::FX), 0.25f);
}

// The manager's twelve counters, read field by field so that a swap between
// two of them shows.
TD::SSavedStatistics CountersOf(const TD::CStatManager& _Stats)
{
    TD::SSavedStatistics Counters;
    Counters.m_uTowersOverclocked = _Stats.m_uTowersOverclocked;
    Counters.m_uElementsBuilt = _Stats.m_uElementsBuilt;
    Counters.m_uWrenchUses = _Stats.m_uWrenchUses;
    Counters.m_uZapperBreakdowns = _Stats.m_uZapperBreakdowns;
    Counters.m_uCowsSaved = _Stats.m_uCowsSaved;
    Counters.m_uCowsLost = _Stats.m_uCowsLost;
    Counters.m_uGamePauses = _Stats.m_uGamePauses;
    Counters.m_uBestBombCount = _Stats.m_uBestBombCount;
    Counters.m_uCowWalkingDistance = _Stats.m_uCowWalkingDistance;
    Counters.m_uCowRunningDistance = _Stats.m_uCowRunningDistance;
    Counters.m_uCowLiftedDistance = _Stats.m_uCowLiftedDistance;
    Counters.m_uZappingTime = _Stats.m_uZappingTime;
    return Counters;
}

// Every counter a different value, the wide ones beyond 32 bits; the base
// offsets one player's counts from another's.
void SetCounters(TD::CStatManager& _Stats, uint64_t _uBase)
{
    _Stats.m_uTowersOverclocked = static_cast<uint16_t>(0xFFF0 + _uBase);
    _Stats.m_uElementsBuilt = static_cast<uint32_t>(_uBase + 2);
    _Stats.m_uWrenchUses = static_cast<uint32_t>(_uBase + 3);
    _Stats.m_uZapperBreakdowns = static_cast<uint16_t>(_uBase + 4);
    _Stats.m_uCowsSaved = static_cast<uint32_t>(_uBase + 5);
    _Stats.m_uCowsLost = static_cast<uint32_t>(_uBase + 6);
    _Stats.m_uGamePauses = static_cast<uint32_t>(_uBase + 7);
    _Stats.m_uBestBombCount = 0xFFFFFFF0u + static_cast<uint32_t>(_uBase);
    _Stats.m_uCowWalkingDistance = (9ull << 40) + _uBase;
    _Stats.m_uCowRunningDistance = (10ull << 40) + _uBase;
    _Stats.m_uCowLiftedDistance = (11ull << 40) + _uBase;
    _Stats.m_uZappingTime = (12ull << 40) + _uBase;
}

TEST_F(Saves, StatisticsComeBackAfterARestartUnlessTheirChunkIsDamaged)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bDamageStatistics;
    };
    const SCase kCases[] = {{"Daisy", false}, {"Rose", true}};
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szName);
        Restart();
        Game::IProfile* pSave = Manager().CreateNewSave(Case.m_szName);
        ASSERT_NE(pSave, nullptr);
        TD::CStatManager& Stored = *Game().GetStatManager();
        SetCounters(Stored, 1);
        const TD::SSavedStatistics Played = CountersOf(Stored);
        ASSERT_TRUE(Manager().SaveCurrentSave());
        const std::string strPath = m_pRun->PathOf(*pSave);
        if (Case.m_bDamageStatistics)
        {
            // The recorded CRC of STAT, the root's last child, whose 72-byte
            // payload ends the file.
            std::string strBody = ReadAll(strPath).substr(kHeaderSize);
            char& cCRC = strBody[strBody.size() - 72 - 4];
            cCRC = static_cast<char>(cCRC ^ 0x40);
            WriteAll(strPath, SaveFileOf(strBody));
        }

        // Another player's counts are in the game when the save is chosen.
        Restart();
        TD::CStatManager& Applied = *Game().GetStatManager();
        SetCounters(Applied, 100);
        TestSupport::CLogRecorder Log;
        Manager().ParseDirForSaves();
        ASSERT_TRUE(Manager().DoesSaveExist(Case.m_szName));
        Manager().SetAsCurrentSave(Case.m_szName);
        EXPECT_EQ(Log.Contains("pStatChunk && pStatChunk->IsValid()"), Case.m_bDamageStatistics);
        // A damaged chunk leaves the record's statistics new, and those are
        // what the game counts on from: nothing of the other player's stays.
        EXPECT_EQ(CountersOf(Applied),
                  Case.m_bDamageStatistics ? TD::SSavedStatistics() : Played);
        std::filesystem::remove(strPath);
    }
}
} // namespace

namespace
{
// With the cloud on, saves live in the client's remote storage under their
// names coded for the cloud; a save read from there keeps its cloud name.
TEST_F(Saves, TheCloudKeepsTheSavesOnceEnabled)
{
    TestSupport::CRecordingSteamClient Client;
    struct SCloudOn
    {
        SCloudOn() { Game::Steam::CCloudSystem::GetInstance().SetEnabled(true); }
        ~SCloudOn() { Game::Steam::CCloudSystem::GetInstance().SetEnabled(false); }
    } CloudOn;
    Game::IProfile* pSave = Manager().CreateNewSave("Daisy");
    ASSERT_NE(pSave, nullptr);
    const Base::CString strCloudName =
        Game::Steam::CSteamProfileFileManager::GetCloudFileName(pSave->GetFileName())
            .GetFullFileName();
    EXPECT_EQ(Client.m_Order, std::vector<std::string>{strCloudName});
    EXPECT_FALSE(std::filesystem::exists(m_pRun->PathOf(*pSave)));

    // Another game on the same cloud lists and reads it.
    CSaveManager Other;
    Other.ParseDirForSaves();
    ASSERT_EQ(Other.GetSaveCount(), 1u);
    EXPECT_EQ(Other.GetSave(0)->GetName(), "Daisy");
    EXPECT_EQ(Other.GetSave(0)->GetFileName().GetFullFileName(), strCloudName);
    // Saved again under the same cloud file, not under a second coding.
    EXPECT_TRUE(Other.GetSave(0)->Save());
    EXPECT_EQ(Client.GetFileCount(), 1u);
    Other.DeleteSave(0);
    EXPECT_EQ(Client.GetFileCount(), 0u);
}

// A save made in this run keeps the local name it was made with; every call
// on the cloud reaches its cloud file all the same: it is dated, listed once,
// found by a game that has not listed the cloud, and deleted for good.
TEST_F(Saves, ASaveMadeInThisRunIsTheCloudFileOfItsName)
{
    TestSupport::CRecordingSteamClient Client;
    Client.m_iNextWriteTime = 40;
    struct SCloudOn
    {
        SCloudOn() { Game::Steam::CCloudSystem::GetInstance().SetEnabled(true); }
        ~SCloudOn() { Game::Steam::CCloudSystem::GetInstance().SetEnabled(false); }
    } CloudOn;
    TestSupport::CLogRecorder Log;
    Game::IProfile* pDaisy = Manager().CreateNewSave("Daisy");
    ASSERT_NE(Manager().CreateNewSave("Rose"), nullptr);
    ASSERT_NE(pDaisy, nullptr);
    EXPECT_EQ(Client.GetFileCount(), 2u);
    EXPECT_EQ(Manager().GetFileManager().GetFileTime(pDaisy->GetFileName()), 40u);
    Manager().ParseDirForSaves();
    EXPECT_EQ(Manager().GetSaveCount(), 2u) << "a save of this run is not listed twice";

    // Another game that has not listed the cloud yet keeps Rose's save.
    const std::string strRose = Client.m_Files.at(Client.m_Order[1]).m_strData;
    {
        CSaveManager Other;
        Game::IProfile* pFound = Other.CreateNewSave("Rose");
        ASSERT_NE(pFound, nullptr);
        EXPECT_TRUE(Log.Contains("A save named \"Rose\" exists already"));
        EXPECT_EQ(Client.m_Files.at(Client.m_Order[1]).m_strData, strRose);
    }

    size_t uDaisy = 0;
    while (uDaisy < Manager().GetSaveCount() && Manager().GetSave(uDaisy) != pDaisy)
        ++uDaisy;
    ASSERT_LT(uDaisy, Manager().GetSaveCount());
    Manager().DeleteSave(uDaisy);
    EXPECT_EQ(Client.GetFileCount(), 1u);
    Manager().ParseDirForSaves();
    ASSERT_EQ(Manager().GetSaveCount(), 1u);
    EXPECT_EQ(Manager().GetSave(0)->GetName(), "Rose");
    EXPECT_EQ(Log.Count("bRes"), 0u) << "every cloud call found its file";
}
} // namespace
