// The profile manager over a file manager that keeps dates in a table: the
// newest save, deletion (the current profile is never freed), listings that
// run twice, choosing by name; and the standard file manager on real folders,
// where profile files are matched exactly and only regular files are read.
#include "game/ProfileManager.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "base/Buffer.h"
#include "base/DirName.h"
#include "base/Exception.h"
#include "game/ProfileFileManager.h"
#include "tests/support/AppFixture.h"
#include "tests/support/TestSupport.h"

namespace
{
class CTableFileManager : public Game::IProfileFileManager
{
public:
    void DeleteFile(const Base::CFileName& _FileName) override
    {
        m_Deleted.push_back(_FileName.GetFullFileName());
        if (m_Kept.count(_FileName.GetFullFileName()) == 0)
            m_Times.erase(_FileName.GetFullFileName());
    }
    void ListFiles(std::vector<Base::CFileName>& _Files, const Base::CDirName&,
                   const Base::CString&) override
    {
        for (const std::string& strName : m_Listing)
            _Files.push_back(Base::CFileName(strName));
    }
    uint64_t GetFileTime(const Base::CFileName& _FileName) override
    {
        const auto oTime = m_Times.find(_FileName.GetFullFileName());
        return oTime != m_Times.end() ? oTime->second : 0;
    }
    bool FileExists(const Base::CFileName& _FileName) override { return m_Times.count(_FileName.GetFullFileName()) != 0; }
    void Save(const Engine::CResourceHandle&, const Base::CFileName&) override {}
    Engine::CResourceHandle Load(const Base::CFileName&) override
    {
        return Engine::CResourceHandle();
    }

    std::vector<std::string> m_Listing;
    std::map<std::string, uint64_t> m_Times;
    std::vector<std::string> m_Deleted;
    // Files that stay when deleted, as without the right to remove them.
    std::set<std::string> m_Kept;
};

// Counts what the manager asks of it; *m_pAlive tells whether it still exists.
class CCountingProfile : public Game::IProfile
{
public:
    CCountingProfile(const Base::CFileName& _FileName, const Base::CString& _strName, bool* _pAlive)
        : m_FileName(_FileName), m_strName(_strName), m_pAlive(_pAlive)
    {
        if (m_pAlive != nullptr)
            *m_pAlive = true;
    }
    ~CCountingProfile() override
    {
        if (m_pAlive != nullptr)
            *m_pAlive = false;
    }
    const Base::CString& GetName() const override { return m_strName; }
    const Base::CFileName& GetFileName() const override { return m_FileName; }
    bool Save() override { return ++m_uSaves, true; }
    bool SaveAs(const Base::CFileName& _FileName) override
    {
        m_SavedAs.push_back(_FileName.GetFullFileName());
        return true;
    }
    void StoreFromGame() override { ++m_uStores; }
    void ApplyToGame() override { ++m_uApplies; }

    Base::CFileName m_FileName;
    Base::CString m_strName;
    bool* m_pAlive;
    unsigned m_uSaves = 0;
    unsigned m_uStores = 0;
    unsigned m_uApplies = 0;
    std::vector<std::string> m_SavedAs;
};

class CCountingManager : public Game::CProfileManager
{
public:
    explicit CCountingManager(std::unique_ptr<CTableFileManager> _pFiles)
        : Game::CProfileManager(std::move(_pFiles))
    {
    }
    std::unique_ptr<Game::IProfile> CreateProfile(const Base::CFileName& _FileName,
                                                  const Base::CString& _strName) override
    {
        return std::make_unique<CCountingProfile>(_FileName, _strName, nullptr);
    }
    std::unique_ptr<Game::IProfile> LoadProfile(const Base::CFileName& _FileName) override
    {
        ++m_uLoads;
        return std::make_unique<CCountingProfile>(
            _FileName, "Loaded " + _FileName.GetFileNameNoExt(), nullptr);
    }
    CTableFileManager& Files() { return static_cast<CTableFileManager&>(GetFileManager()); }
    CCountingProfile* Profile(size_t _Index)
    {
        return static_cast<CCountingProfile*>(GetSave(_Index));
    }

    unsigned m_uLoads = 0;
};

class ProfileManager : public ::testing::Test
{
protected:
    ProfileManager() : m_Manager(std::make_unique<CTableFileManager>()) {}
    // Profiles p0, p1... dated as given.
    void AddDated(std::initializer_list<uint64_t> _Times)
    {
        for (uint64_t uTime : _Times)
        {
            const std::string strFile = "p" + std::to_string(m_Manager.GetSaveCount()) + ".sav";
            m_Manager.Files().m_Times[strFile] = uTime;
            m_Manager.AddProfile(
                std::make_unique<CCountingProfile>(Base::CFileName(strFile), strFile, nullptr));
        }
    }
    CCountingManager m_Manager;
};

TEST_F(ProfileManager, NewestSaveByFileTime)
{
    struct SCase
    {
        std::vector<uint64_t> m_Times;
        int m_iExpected; // -1: none
    };
    const SCase kCases[] = {
        {{}, -1},
        // One profile is the answer whatever its date.
        {{0}, 0},
        {{5, 9, 7}, 1},
        // The first of equal times.
        {{3, 9, 9}, 1},
        // A time of 0 is never chosen.
        {{0, 0}, -1},
        {{0, 4}, 1},
    };
    for (const SCase& Case : kCases)
    {
        CCountingManager Manager(std::make_unique<CTableFileManager>());
        for (size_t i = 0; i < Case.m_Times.size(); ++i)
        {
            const std::string strFile = "p" + std::to_string(i) + ".sav";
            Manager.Files().m_Times[strFile] = Case.m_Times[i];
            Manager.AddProfile(
                std::make_unique<CCountingProfile>(Base::CFileName(strFile), strFile, nullptr));
        }
        Game::IProfile* pExpected =
            Case.m_iExpected < 0 ? nullptr : Manager.GetSave(size_t(Case.m_iExpected));
        EXPECT_EQ(Manager.GetNewestSave(), pExpected)
            << "case with " << Case.m_Times.size() << " profiles";
    }
}

TEST_F(ProfileManager, TheCurrentProfileIsTheNewestEvenWhenAnotherFileIsNewer)
{
    AddDated({1, 100});
    ASSERT_TRUE(m_Manager.SetCurrentProfile(m_Manager.GetSave(0)));
    EXPECT_EQ(m_Manager.GetNewestSave(), m_Manager.GetSave(0));
}

TEST_F(ProfileManager, DeletingPastTheEndChangesNothing)
{
    AddDated({1, 2});
    m_Manager.DeleteSave(2);
    EXPECT_EQ(m_Manager.GetSaveCount(), 2u);
    EXPECT_TRUE(m_Manager.Files().m_Deleted.empty());
}

TEST_F(ProfileManager, DeletingAnotherProfileFreesItAndItsFile)
{
    bool bAlive = false;
    AddDated({1});
    // Listed after "p0.sav".
    m_Manager.AddProfile(
        std::make_unique<CCountingProfile>(Base::CFileName("quill.sav"), "quill", &bAlive));
    m_Manager.DeleteSave(1);
    EXPECT_FALSE(bAlive);
    EXPECT_EQ(m_Manager.GetSaveCount(), 1u);
    EXPECT_EQ(m_Manager.Files().m_Deleted, std::vector<std::string>{"quill.sav"});
}

// A file that stays when deleted keeps its profile listed, and the log says
// so: gone from the list, it would be back at the next start unannounced.
TEST_F(ProfileManager, AProfileWhoseFileStaysWhenDeletedStaysListed)
{
    TestSupport::CLogRecorder Log;
    AddDated({1, 2});
    m_Manager.Files().m_Kept.insert("p1.sav");
    m_Manager.DeleteSave(1);
    EXPECT_EQ(m_Manager.GetSaveCount(), 2u);
    EXPECT_TRUE(Log.Contains("p1.sav could not be deleted"));
    m_Manager.DeleteSave(0);
    ASSERT_EQ(m_Manager.GetSaveCount(), 1u);
    EXPECT_EQ(m_Manager.GetSave(0)->GetFileName().GetFullFileName(), "p1.sav");
}

TEST_F(ProfileManager, DeletingTheCurrentProfileReportsAndKeepsItAlive)
{
    TestSupport::CLogRecorder Log;
    bool bAlive = false;
    m_Manager.AddProfile(
        std::make_unique<CCountingProfile>(Base::CFileName("me.sav"), "me", &bAlive));
    Game::IProfile* pCurrent = m_Manager.GetSave(0);
    m_Manager.SetAsCurrentSave(pCurrent);
    m_Manager.DeleteSave(0);
    EXPECT_TRUE(Log.Contains("pProfile != m_pCurrentProfile"));
    EXPECT_EQ(m_Manager.GetSaveCount(), 0u);
    EXPECT_EQ(m_Manager.Files().m_Deleted, std::vector<std::string>{"me.sav"});
    ASSERT_TRUE(bAlive);
    EXPECT_EQ(m_Manager.GetCurrentSave(), pCurrent);
    // Still usable as the current profile: stored and saved again.
    EXPECT_TRUE(m_Manager.SaveCurrentSave());
    EXPECT_EQ(static_cast<CCountingProfile*>(pCurrent)->m_uSaves, 1u);

    // Freed once another profile becomes current.
    AddDated({1});
    m_Manager.SetAsCurrentSave(m_Manager.GetSave(0));
    EXPECT_FALSE(bAlive);
}

TEST_F(ProfileManager, ASecondListingAddsNothing)
{
    m_Manager.Files().m_Listing = {"Saves/a.sav", "Saves/b.sav"};
    m_Manager.LoadProfiles(Base::CDirName("Saves"), "sav");
    m_Manager.LoadProfiles(Base::CDirName("Saves"), "sav");
    EXPECT_EQ(m_Manager.GetSaveCount(), 2u);
    EXPECT_EQ(m_Manager.m_uLoads, 2u);
    // A file that appeared since is read by the next listing.
    m_Manager.Files().m_Listing.push_back("Saves/c.sav");
    m_Manager.LoadProfiles(Base::CDirName("Saves"), "sav");
    ASSERT_EQ(m_Manager.GetSaveCount(), 3u);
    EXPECT_EQ(m_Manager.GetSave(2)->GetName(), "Loaded c");
}

// The list reads the same at every start, whichever profile was saved last
// (the files come newest first) and whichever was made in this run: by the
// names as players read them, case and accents aside, then by their exact
// letters.
TEST_F(ProfileManager, TheListKeepsOneOrderByTheNamesAsRead)
{
    struct SStart
    {
        const char* m_szWhat;
        std::vector<std::string> m_Listing;
    };
    const std::vector<std::string> Read = {"Loaded Ann", "Loaded ann", "Loaded bob", "Loaded \xC9mile",
                                           "Loaded Zoe"};
    for (const SStart& Start :
         {SStart{"Zoe played last", {"S/Zoe.sav", "S/bob.sav", "S/\xC9mile.sav", "S/ann.sav", "S/Ann.sav"}},
          SStart{"Ann played last", {"S/Ann.sav", "S/\xC9mile.sav", "S/ann.sav", "S/Zoe.sav", "S/bob.sav"}}})
    {
        CCountingManager Manager(std::make_unique<CTableFileManager>());
        Manager.Files().m_Listing = Start.m_Listing;
        Manager.LoadProfiles(Base::CDirName("S"), "sav");
        std::vector<std::string> Names;
        for (size_t i = 0; i < Manager.GetSaveCount(); ++i)
            Names.push_back(std::string(Manager.GetSave(i)->GetName()));
        EXPECT_EQ(Names, Read) << Start.m_szWhat;
    }
    // Made in this run: where the next start lists it.
    m_Manager.Files().m_Listing = {"S/Zoe.sav", "S/ann.sav"};
    m_Manager.LoadProfiles(Base::CDirName("S"), "sav");
    Game::IProfile* pNew = m_Manager.AddNewProfile(Base::CFileName("S/Bob.sav"), "Loaded Bob");
    ASSERT_EQ(m_Manager.GetSaveCount(), 3u);
    EXPECT_EQ(m_Manager.GetSave(1), pNew);
}

// The saves folder is the platform's: however many files it lists, they
// take their places in step with their number.
TEST(ProfileListing, ManyProfilesTakeTheirPlacesInStepWithTheirNumber)
{
    const uint32_t kFiles = 200000;
    const TestSupport::SChildCost Cost = TestSupport::RunInChild(
        [&]
        {
            CCountingManager Manager(std::make_unique<CTableFileManager>());
            // Newest first, which is here the last in the list's order.
            for (uint32_t i = 0; i < kFiles; ++i)
                Manager.Files().m_Listing.push_back("S/p" + std::to_string(kFiles * 2 - i) + ".sav");
            Manager.LoadProfiles(Base::CDirName("S"), "sav");
            if (Manager.GetSaveCount() != kFiles)
                return false;
            for (uint32_t i = 0; i < kFiles; ++i)
                if (Manager.GetSave(i)->GetName() != "Loaded p" + std::to_string(kFiles + 1 + i))
                    return false;
            return true;
        },
        30);
    EXPECT_TRUE(Cost.m_bSucceeded);
}

TEST_F(ProfileManager, ChoosingByNameTakesTheFirstOfThatExactName)
{
    m_Manager.AddProfile(
        std::make_unique<CCountingProfile>(Base::CFileName("1.sav"), "Ann", nullptr));
    m_Manager.AddProfile(
        std::make_unique<CCountingProfile>(Base::CFileName("2.sav"), "Ann", nullptr));
    EXPECT_TRUE(m_Manager.DoesSaveExist("Ann"));
    EXPECT_FALSE(m_Manager.DoesSaveExist("ann"));
    m_Manager.SetAsCurrentSave("ann");
    EXPECT_EQ(m_Manager.GetCurrentSave(), nullptr);
    m_Manager.SetAsCurrentSave("Ann");
    EXPECT_EQ(m_Manager.GetCurrentSave(), m_Manager.GetSave(0));
    EXPECT_EQ(m_Manager.Profile(0)->m_uApplies, 1u);
    EXPECT_EQ(m_Manager.Profile(1)->m_uApplies, 0u);
}

TEST_F(ProfileManager, SavingWithoutACurrentProfileDoesNothing)
{
    AddDated({1});
    EXPECT_FALSE(m_Manager.SaveCurrentSave());
    EXPECT_EQ(m_Manager.Profile(0)->m_uStores, 0u);
    EXPECT_EQ(m_Manager.Profile(0)->m_uSaves, 0u);
}

TEST_F(ProfileManager, ANewProfileIsCurrentAndSavedButNotApplied)
{
    Game::IProfile* pNew = m_Manager.AddNewProfile(Base::CFileName("Saves/new.sav"), "New");
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(m_Manager.GetCurrentSave(), pNew);
    const CCountingProfile& Profile = *m_Manager.Profile(0);
    EXPECT_EQ(Base::CFileName(Profile.m_SavedAs.at(0)), Base::CFileName("Saves/new.sav"));
    EXPECT_EQ(Profile.m_SavedAs.size(), 1u);
    EXPECT_EQ(Profile.m_uApplies, 0u);
    m_Manager.SetAsCurrentSave(static_cast<Game::IProfile*>(nullptr));
    EXPECT_EQ(m_Manager.GetCurrentSave(), pNew);
}

// The local listing on a real folder: newest first, equal times in the file
// system's (name) order, other extensions and a missing folder give nothing.
class StandardProfileFiles : public ::testing::Test
{
protected:
    void Write(const std::string& _strName, time_t _Time)
    {
        const std::string strPath = m_Folder.Join(_strName);
        std::ofstream(strPath) << "x";
        struct utimbuf Times = {_Time, _Time};
        ASSERT_EQ(utime(strPath.c_str(), &Times), 0);
    }
    std::vector<std::string> List(const std::string& _strFolder, const char* _szExtension)
    {
        std::vector<Base::CFileName> Files;
        m_Manager.ListFiles(Files, Base::CDirName(_strFolder + "/"), _szExtension);
        std::vector<std::string> Names;
        for (const Base::CFileName& File : Files)
            Names.push_back(File.GetFileName());
        return Names;
    }
    TestSupport::CTempDir m_Folder;
    Game::CStandardProfileFileManager m_Manager;
};

TEST_F(StandardProfileFiles, NewestFirstWithEqualTimesInListedOrder)
{
    Write("a.sav", 5);
    Write("b.sav", 9);
    Write("c.sav", 9);
    Write("d.other", 20);
    Write("e.sav.bak", 30);
    EXPECT_EQ(List(m_Folder.GetPath(), "sav"),
              (std::vector<std::string>{"b.sav", "c.sav", "a.sav"}));
    EXPECT_EQ(m_Manager.GetFileTime(Base::CFileName(m_Folder.Join("b.sav"))), 9u);
    EXPECT_EQ(m_Manager.GetFileTime(Base::CFileName(m_Folder.Join("missing.sav"))), 0u);
}

// The folder is the platform's: its listing is ordered in step with the
// number of files it holds, ties kept in the order they were listed.
TEST(ProfileFileOrder, AFolderOfManyFilesIsOrderedInStepWithItsSize)
{
    const uint32_t kFiles = 200000;
    const TestSupport::SChildCost Cost = TestSupport::RunInChild(
        [&]
        {
            std::vector<Base::CFileSystemFile> Files(kFiles);
            for (uint32_t i = 0; i < kFiles; ++i)
            {
                Files[i].m_FileName = Base::CFileName("f" + std::to_string(i) + ".sav");
                Files[i].m_iTime = i % 1000;
            }
            Game::OrderNewestFirst(Files);
            for (uint32_t i = 0; i < kFiles; ++i)
            {
                // Time 999 first, each time's files by their listed number.
                const uint32_t uTime = 999 - i / (kFiles / 1000);
                const uint32_t uListed = uTime + 1000 * (i % (kFiles / 1000));
                if (Files.size() != kFiles || Files[i].m_iTime != uTime ||
                    Files[i].m_FileName.GetFileName() != "f" + std::to_string(uListed) + ".sav")
                    return false;
            }
            return true;
        },
        60);
    EXPECT_TRUE(Cost.m_bSucceeded);
}

TEST_F(StandardProfileFiles, AMissingFolderListsNothing)
{
    EXPECT_TRUE(List(m_Folder.Join("none"), "sav").empty());
}

// Profile files are the program's own names: two that differ only in letter
// case are two files, each reached alone; and what stands under a profile's
// name and is no regular file (a named pipe, a folder) is listed in its
// place by time, for the profile manager to show, but never read nor
// waited on.
TEST_F(StandardProfileFiles, OnlyTheExactRegularFileIsReached)
{
    Write("Amv.sav", 5);
    ASSERT_EQ(mkfifo(m_Folder.Join("pipe.sav").c_str(), 0600), 0);
    ASSERT_TRUE(std::filesystem::create_directory(m_Folder.Join("folder.sav")));
    struct utimbuf Times = {7, 7};
    ASSERT_EQ(utime(m_Folder.Join("folder.sav").c_str(), &Times), 0);
    std::filesystem::create_directory(m_Folder.Join("folder.other"));
    TestSupport::CLogRecorder Log;
    EXPECT_EQ(List(m_Folder.GetPath(), "sav"), (std::vector<std::string>{"pipe.sav", "folder.sav", "Amv.sav"}));
    EXPECT_TRUE(Log.Contains("pipe.sav is not a regular file"));
    EXPECT_TRUE(Log.Contains("folder.sav is not a regular file"));
    Base::CBuffer Data;
    EXPECT_THROW(Game::CStandardProfileFileManager::ReadProfileFile(Base::CFileName(m_Folder.Join("folder.sav")), Data),
                 Base::CException);
    const Base::CFileName Other(m_Folder.Join("AMV.sav"));
    EXPECT_EQ(m_Manager.GetFileTime(Other), 0u);
    EXPECT_THROW(Game::CStandardProfileFileManager::ReadProfileFile(Other, Data), Base::CException);
    EXPECT_THROW(Game::CStandardProfileFileManager::ReadProfileFile(Base::CFileName(m_Folder.Join("pipe.sav")), Data),
                 Base::CException);
    m_Manager.DeleteFile(Other);
    EXPECT_EQ(m_Manager.GetFileTime(Base::CFileName(m_Folder.Join("Amv.sav"))), 5u);
    EXPECT_NE(Game::ProfileRecordName(Other), Game::ProfileRecordName(Base::CFileName(m_Folder.Join("Amv.sav"))));
}
} // namespace
