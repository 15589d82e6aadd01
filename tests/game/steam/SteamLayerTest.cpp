// The Steam layer below the game: the cloud system over the recording client,
// the Steam profile file manager (local files while the cloud is off, cloud
// files once it is on) and the local client kept in files.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "game/steam/CloudSystem.h"
#include "game/steam/LocalSteamClient.h"
#include "game/steam/SteamProfileFileManager.h"
#include "tests/support/AppFixture.h"
#include "tests/support/RecordingSteamClient.h"
#include "tests/support/TestSupport.h"

namespace
{
using Game::Steam::CCloudSystem;
using Game::Steam::CLocalSteamClient;

// Stands in for the local file manager. Each call leaves a line with its verb and file name, and
// the answers are fixed, so a test can tell both that a call arrived here and that its result was
// handed back.
class CRecordingLocalFiles : public Game::IProfileFileManager
{
public:
    void DeleteFile(const Base::CFileName& _FileName) override
    {
        m_Calls.push_back("Delete " + _FileName.GetFullFileName());
    }
    void ListFiles(std::vector<Base::CFileName>& _Files, const Base::CDirName& _Folder,
                   const Base::CString& _strExtension) override
    {
        m_Calls.push_back("List " + _Folder.GetPath() + " " + _strExtension);
        // Reported whatever folder and extension were asked for. Names read back through
        // GetFullFileName have backslashes, hence the "Saves\\local.sav" the tests expect.
        _Files.push_back(Base::CFileName("Saves/local.sav"));
    }
    uint64_t GetFileTime(const Base::CFileName& _FileName) override
    {
        m_Calls.push_back("Time " + _FileName.GetFullFileName());
        // No cloud file in these tests is dated 77 where a single time is asked for, so this value
        // shows that the answer came from the local side.
        return 77;
    }
    bool FileExists(const Base::CFileName& _FileName) override
    {
        m_Calls.push_back("Exists " + _FileName.GetFullFileName());
        return true;
    }
    void Save(const Engine::CResourceHandle&, const Base::CFileName& _FileName) override
    {
        m_Calls.push_back("Save " + _FileName.GetFullFileName());
    }
    Engine::CResourceHandle Load(const Base::CFileName& _FileName) override
    {
        m_Calls.push_back("Load " + _FileName.GetFullFileName());
        return Engine::CResourceHandle();
    }
    std::vector<std::string> m_Calls;
};

// Sets up a recording Steam client and a profile file manager that owns a recording local one. The
// client is not passed to anything: the cloud system reaches it once it exists. The cloud starts
// off, and tests that need it switch it on after setting up the client.
class SteamCloud : public ::testing::Test
{
protected:
    SteamCloud()
    {
        auto pLocal = std::make_unique<CRecordingLocalFiles>();
        // Taken before the move, since pLocal is empty afterwards. The manager owns the object, so
        // this pointer is good for as long as m_pFiles lives.
        m_pLocal = pLocal.get();
        m_pFiles = std::make_unique<Game::Steam::CSteamProfileFileManager>(std::move(pLocal));
    }
    // The cloud system is one instance shared by all tests, so its switch would stay on for the
    // next one. This body runs before the members are destroyed, while the client is still there.
    ~SteamCloud() override { CCloudSystem::GetInstance().SetEnabled(false); }

    // Lists through the manager, so it gives local files while the cloud is off and cloud files
    // once it is on. Cloud names come back without the folder that was asked for.
    std::vector<std::string> ListCloud(const char* _szExtension)
    {
        std::vector<Base::CFileName> Files;
        m_pFiles->ListFiles(Files, Base::CDirName("Saves/"), _szExtension);
        std::vector<std::string> Names;
        for (const Base::CFileName& File : Files)
            Names.push_back(File.GetFullFileName());
        return Names;
    }

    TestSupport::CRecordingSteamClient m_Client;
    CRecordingLocalFiles* m_pLocal = nullptr;
    std::unique_ptr<Game::Steam::CSteamProfileFileManager> m_pFiles;
};

TEST_F(SteamCloud, WhileTheCloudIsOffEveryCallReachesTheLocalFilesUnchanged)
{
    // The client has a remote storage, but nothing enabled the cloud.
    EXPECT_FALSE(CCloudSystem::GetInstance().IsEnabled());
    EXPECT_EQ(ListCloud("sav"), std::vector<std::string>{"Saves\\local.sav"});
    EXPECT_EQ(m_pFiles->GetFileTime(Base::CFileName("Saves/a.sav")), 77u);
    EXPECT_TRUE(m_pFiles->FileExists(Base::CFileName("Saves/a.sav")));
    EXPECT_EQ(m_pFiles->GetListedName(Base::CFileName("Saves/a.sav")).GetFullFileName(), Base::CString("Saves\\a.sav"));
    m_pFiles->DeleteFile(Base::CFileName("Saves/a.sav"));
    m_pFiles->Save(Engine::CResourceHandle(), Base::CFileName("Saves/a.sav"));
    m_pFiles->Load(Base::CFileName("Saves/a.sav"));
    // GetListedName returned the name unchanged and left no line here, as it needs no file access.
    // The other six calls appear in the order they were made.
    EXPECT_EQ(m_pLocal->m_Calls, (std::vector<std::string>{
                                     "List Saves\\ sav", "Time Saves\\a.sav", "Exists Saves\\a.sav",
                                     "Delete Saves\\a.sav",
                                     "Save Saves\\a.sav", "Load Saves\\a.sav"}));
    // Not one recorded client call, so the switch is looked at before the storage is asked.
    EXPECT_TRUE(m_Client.m_Calls.empty());
}

TEST_F(SteamCloud, AClientWithoutRemoteStorageKeepsTheCloudOff)
{
    m_Client.m_bHasRemoteStorage = false;
    // Enabling is a request: without a remote storage behind it, the cloud system goes on
    // reporting that it is off.
    CCloudSystem::GetInstance().SetEnabled(true);
    EXPECT_FALSE(CCloudSystem::GetInstance().IsEnabled());
}

TEST_F(SteamCloud, CloudListingIsNewestFirstWithTheHigherIndexFirstAmongEqualTimes)
{
    TestSupport::CLogRecorder Log;
    m_Client.AddCloudFile("old.sav", "1", 5);
    m_Client.AddCloudFile("x.other", "2", 50);
    m_Client.AddCloudFile("new.sav", "3", 9);
    m_Client.AddCloudFile("same.sav", "4", 9);
    CCloudSystem::GetInstance().SetEnabled(true);
    // "x.other" is the newest at 50 but has another extension, so it drops out. "new.sav" and
    // "same.sav" share time 9; the latter was added later, has the higher index and comes first.
    EXPECT_EQ(ListCloud("sav"), (std::vector<std::string>{"same.sav", "new.sav", "old.sav"}));
    EXPECT_TRUE(m_pLocal->m_Calls.empty());
    // One log line for each listed file and none for the one filtered out.
    EXPECT_EQ(Log.Count("Adding profile file Name"), 3u);
    EXPECT_TRUE(Log.Contains("Adding profile file Namesame.sav"));
}

// The cloud's listing is the platform's: however many files it holds, they
// take their places in step with their number.
TEST_F(SteamCloud, AManyFileCloudIsListedInStepWithItsSize)
{
    // With times repeating every 1000 files, 100 files share each time, so the order among equal
    // times is tested on a large scale too. Comparing each file with every other would take about
    // 5 billion steps for this many.
    constexpr uint32_t kFiles = 100000;
    constexpr uint32_t kTimes = 1000;
    for (uint32_t i = 0; i < kFiles; ++i)
        m_Client.AddCloudFile("f" + std::to_string(i) + ".sav", "x", i % kTimes);
    CCloudSystem::GetInstance().SetEnabled(true);
    // The work returns a plain bool instead of using the EXPECT macros, because the verdict comes
    // back through m_bSucceeded. The files are added and the cloud is switched on beforehand, so
    // the child is left with the listing and its check.
    const TestSupport::SChildCost Cost = TestSupport::RunInChild(
        [&]
        {
            const std::vector<std::string> Names = ListCloud("sav");
            if (Names.size() != kFiles)
                return false;
            // The newest first; among equal times the higher index first.
            for (uint32_t i = 0; i < kFiles; ++i)
            {
                // Each run of 100 places shares one time, counting down from 999: places 0 to 99
                // hold time 999, places 100 to 199 time 998.
                const uint32_t uTime = kTimes - 1 - i / (kFiles / kTimes);
                // File i got time i % 1000, so the files of one time are 1000 apart. Place 0 gives
                // 999 + 1000 * 99 = 99999, the last file added; place 99 gives 999, the first one
                // with that time.
                const uint32_t uIndex = uTime + kTimes * (kFiles / kTimes - 1 - i % (kFiles / kTimes));
                if (Names[i] != "f" + std::to_string(uIndex) + ".sav")
                    return false;
            }
            return true;
        },
        60);
    EXPECT_TRUE(Cost.m_bSucceeded);
}

// Three characters of eight bits make four of six, so "abc" becomes four characters. The folder is
// dropped and the extension stays readable, which lets the listing still filter by it. A name that
// comes without a folder is left as it is; coding it again would no longer match the file in the
// cloud.
TEST_F(SteamCloud, CloudNamesAreTheNamePartCodedSixBitsACharacter)
{
    // "abc": bit groups 24, 22, 9, 35 of the 64 characters from "!" on
    // without those that file names cannot hold.
    EXPECT_EQ(Game::Steam::CSteamProfileFileManager::GetCloudFileName(
                  Base::CFileName("/home/u/Saves/abc.sav"))
                  .GetFullFileName(),
              Base::CString("B@-M.sav"));
    // No folder, no dot, whatever the name holds.
    const Base::CFileName Coded = Game::Steam::CSteamProfileFileManager::GetCloudFileName(
        Base::CFileName("Saves/../a b\\c.sav"));
    // The folder and the ".." in the name must leave no trace, so a coded name cannot lead to
    // another place.
    EXPECT_TRUE(Coded.GetSubDirectory().GetPath().empty());
    EXPECT_EQ(Coded.GetFileNameNoExt().find_first_of("./\\:"), Base::CString::npos);
    // A name without folder is the cloud's own (the listing gives those).
    EXPECT_EQ(Game::Steam::CSteamProfileFileManager::GetCloudFileName(Base::CFileName("B@-M.sav")).GetFullFileName(),
              Base::CString("B@-M.sav"));
}

// The file is named without a folder, as the listing gives it, so it is looked up uncoded. Time 12
// can come from the cloud alone, as the local files would answer 77.
TEST_F(SteamCloud, DeletingAndDatingGoToTheCloudWhenItIsOn)
{
    m_Client.AddCloudFile("a.sav", "1", 12);
    CCloudSystem::GetInstance().SetEnabled(true);
    EXPECT_EQ(m_pFiles->GetFileTime(Base::CFileName("a.sav")), 12u);
    m_pFiles->DeleteFile(Base::CFileName("a.sav"));
    EXPECT_EQ(m_Client.GetFileCount(), 0u);
    EXPECT_TRUE(m_pLocal->m_Calls.empty());
}

TEST_F(SteamCloud, DeletingEveryCloudFile)
{
    struct SCase
    {
        const char* m_szWhat;
        unsigned m_uFiles;
        bool m_bRefuses;
        // Calls made, not files removed: a refused deletion is still one call, and with two files
        // left there is no second try.
        size_t m_uDeleteCalls;
        unsigned m_uLeft;
    };
    const SCase kCases[] = {
        {"empty storage", 0, false, 0, 0},
        {"three files", 3, false, 3, 3 - 3},
        // A refused deletion would keep the count: the loop stops there.
        {"a refusing storage", 2, true, 1, 2},
    };
    for (const SCase& Case : kCases)
    {
        // A client of its own for each case, made while the fixture's m_Client still exists; the
        // deletions reach this newer one. The log is new as well, so a failure logged by one case
        // cannot count for the next.
        TestSupport::CRecordingSteamClient Client;
        TestSupport::CLogRecorder Log;
        for (unsigned i = 0; i < Case.m_uFiles; ++i)
            Client.AddCloudFile("f" + std::to_string(i), "x", i);
        Client.m_bDeleteResult = !Case.m_bRefuses;
        // Works on the storage directly: the cloud has not been switched on in this test.
        Game::Steam::DeleteAllCloudFiles();
        EXPECT_EQ(Client.CountCalls("FileDelete"), Case.m_uDeleteCalls) << Case.m_szWhat;
        EXPECT_EQ(Client.GetFileCount(), Case.m_uLeft) << Case.m_szWhat;
        EXPECT_EQ(Log.Contains("bRes"), Case.m_bRefuses) << Case.m_szWhat;
    }
}

TEST_F(SteamCloud, AShortReadIsReported)
{
    TestSupport::CLogRecorder Log;
    m_Client.AddCloudFile("a.sav", "123456", 1);
    // Makes a read come back 2 bytes short: 6 bytes are stored, 4 arrive. The call fails, yet the
    // buffer keeps the size of what was read, so callers have to go by the result and not by the
    // buffer.
    m_Client.m_uShortRead = 2;
    Base::CBuffer Data;
    EXPECT_FALSE(CCloudSystem::GetInstance().ReadFile(Base::CFileName("a.sav"), Data));
    EXPECT_EQ(Data.GetSize(), 4u);
    EXPECT_TRUE(Log.Contains("fileSize == sizeRead"));
}

TEST_F(SteamCloud, WritesGoUnderTheNameWithoutFolder)
{
    Base::CBuffer Data;
    Data.Resize(3);
    EXPECT_TRUE(CCloudSystem::GetInstance().WriteFile(Base::CFileName("Saves/x.sav"), Data));
    // The cloud system itself just drops the folder; the six-bit coding belongs to the profile
    // file manager, so "x.sav" is stored as it is.
    EXPECT_EQ(m_Client.m_Files.count("x.sav"), 1u);
    // An empty buffer is written as no bytes.
    EXPECT_TRUE(
        CCloudSystem::GetInstance().WriteFile(Base::CFileName("empty.sav"), Base::CBuffer()));
    EXPECT_EQ(m_Client.GetFileSize("empty.sav"), 0u);
}

// The local client: its files under one folder.
class LocalSteam : public ::testing::Test
{
protected:
    // The folder is not made in advance. A client started on a missing one counts as running, with
    // no achievements and no cloud files yet.
    std::filesystem::path Folder() const
    {
        return std::filesystem::path(m_Home.GetPath()) / "Steam";
    }
    // Makes missing folders on the way, so names such as "cloud/a.sav" work. Binary mode keeps
    // control characters and line ends as given, and the stream closes at the end of the
    // statement, so the text is on disk before a client looks for it.
    void WriteFile(const std::string& _strName, const std::string& _strText)
    {
        std::filesystem::create_directories((Folder() / _strName).parent_path());
        std::ofstream(Folder() / _strName, std::ios::binary) << _strText;
    }
    TestSupport::CTempDir m_Home;
};

TEST_F(LocalSteam, AchievementsSurviveTheClient)
{
    {
        // Lives in a block of its own, so the client is gone before the next one starts. What the
        // second client knows can then come from the files alone.
        CLocalSteamClient Client(Folder());
        ASSERT_TRUE(Client.Init());
        Game::Steam::ISteamUserStats* pStats = Client.UserStats();
        ASSERT_NE(pStats, nullptr);
        EXPECT_TRUE(pStats->SetAchievement("FIRST_WIN"));
        EXPECT_TRUE(pStats->SetAchievement("ALL_COWS"));
        // Set and cleared again before storing, so the name must not turn up in the second client.
        EXPECT_TRUE(pStats->ClearAchievement("ALL_COWS"));
        EXPECT_TRUE(pStats->StoreStats());
    }
    CLocalSteamClient Again(Folder());
    EXPECT_TRUE(Again.IsRunning());
    EXPECT_TRUE(Again.IsAchieved("FIRST_WIN"));
    EXPECT_FALSE(Again.IsAchieved("ALL_COWS"));
}

TEST_F(LocalSteam, StoringReportsThroughTheCallbacks)
{
    // Declared before the client, which is given its address, so the receiver outlives the client
    // that calls it.
    struct CCallbacks : Game::Steam::ISteamCallbacks
    {
        void OnUserStatsStored(uint64_t _uGameID, uint32_t _uResult) override
        {
            m_Lines.push_back("stats " + std::to_string(_uGameID) + " " + std::to_string(_uResult));
        }
        void OnUserAchievementStored(uint64_t, const Base::CString& _strName) override
        {
            m_Lines.push_back("achievement " + _strName);
        }
        std::vector<std::string> m_Lines;
    } Callbacks;
    CLocalSteamClient Client(Folder());
    Client.SetCallbacks(&Callbacks);
    Client.UserStats()->SetAchievement("A");
    Client.UserStats()->StoreStats();
    // StoreStats just queues its reports; they are delivered by RunCallbacks, the result of the
    // stats first and then the achievement. A second run delivers nothing, so each report arrives
    // once.
    EXPECT_TRUE(Callbacks.m_Lines.empty());
    Client.RunCallbacks();
    EXPECT_EQ(Callbacks.m_Lines, (std::vector<std::string>{"stats 1 1", "achievement A"}));
    Client.RunCallbacks();
    EXPECT_EQ(Callbacks.m_Lines.size(), 2u);
    EXPECT_EQ(Client.Utils()->GetAppID(), CLocalSteamClient::AppID);
}

TEST_F(LocalSteam, PersonaComesFromItsFile)
{
    WriteFile("persona.txt", "Moo Master\n");
    CLocalSteamClient Client(Folder());
    ASSERT_NE(Client.Friends(), nullptr);
    // The line end in the file is not part of the name.
    EXPECT_EQ(Client.Friends()->GetPersonaName(), "Moo Master");
}

TEST_F(LocalSteam, MalformedFilesCountAsNotRunning)
{
    struct SCase
    {
        const char* m_szWhat;
        const char* m_szFile;
        std::string m_strText;
    };
    // The first text is put together from two pieces because "\x01B" in one literal would be read
    // as a single character of value 0x1B. The second gives its length of 4, as the string would
    // otherwise end at the NUL. The file over the bound holds nothing but line ends, so no name in
    // it is too long and its size is what counts.
    const SCase kCases[] = {
        {"a control character", "achievements.txt", std::string("A\x01") + "B\n"},
        {"a NUL byte", "achievements.txt", std::string("A\0B\n", 4)},
        {"a name over the bound", "achievements.txt",
         std::string(CLocalSteamClient::MaxNameLength + 1, 'A')},
        {"a file over the bound", "achievements.txt",
         std::string(CLocalSteamClient::MaxAchievementFileSize + 1, '\n')},
        {"a persona of two lines", "persona.txt", "One\nTwo\n"},
        {"a persona over the bound", "persona.txt",
         std::string(CLocalSteamClient::MaxNameLength + 5, 'p')},
    };
    for (const SCase& Case : kCases)
    {
        // Removes the file of the case before. A bad achievements.txt left behind would make the
        // persona cases fail for the wrong reason.
        std::filesystem::remove_all(Folder());
        WriteFile(Case.m_szFile, Case.m_strText);
        TestSupport::CLogRecorder Log;
        CLocalSteamClient Client(Folder());
        EXPECT_FALSE(Client.IsRunning()) << Case.m_szWhat;
        EXPECT_FALSE(Client.Init()) << Case.m_szWhat;
        // A client that is not running hands out no interfaces, so callers have to check for null
        // before they use one.
        EXPECT_EQ(Client.UserStats(), nullptr) << Case.m_szWhat;
        EXPECT_EQ(Client.RemoteStorage(), nullptr) << Case.m_szWhat;
        EXPECT_TRUE(Log.Contains("Steam counts as not running")) << Case.m_szWhat;
    }
}

TEST_F(LocalSteam, AnAchievementFileThatIsALinkCountsAsNotRunning)
{
    // The content behind the link is well formed, so it is the link itself that is refused.
    WriteFile("elsewhere.txt", "A\n");
    std::filesystem::create_symlink(Folder() / "elsewhere.txt", Folder() / "achievements.txt");
    EXPECT_FALSE(CLocalSteamClient(Folder()).IsRunning());
}

TEST_F(LocalSteam, CloudNamesStayInsideTheFolder)
{
    CLocalSteamClient Client(Folder());
    Game::Steam::ISteamRemoteStorage* pStorage = Client.RemoteStorage();
    ASSERT_NE(pStorage, nullptr);
    // Refused are empty names, those starting with a dot, those with a slash or backslash, one
    // character over the length bound, and a NUL inside. The last needs its length of 5 given, or
    // it would shrink to the harmless "nul".
    const std::string kRefused[] = {"",
                                    ".",
                                    "..",
                                    "../escape",
                                    "a/b",
                                    "a\\b",
                                    "/abs",
                                    ".hidden",
                                    std::string(CLocalSteamClient::MaxCloudFileNameLength + 1, 'n'),
                                    std::string("nul\0x", 5)};
    for (const std::string& strName : kRefused)
    {
        EXPECT_FALSE(pStorage->FileWrite(strName, "x", 1)) << strName;
        EXPECT_FALSE(pStorage->FileExists(strName)) << strName;
        EXPECT_FALSE(pStorage->FileDelete(strName)) << strName;
    }
    // Cloud files lie in the "cloud" folder below Folder(), so "../escape" would have landed
    // exactly here.
    EXPECT_FALSE(std::filesystem::exists(Folder() / "escape"));
    EXPECT_EQ(pStorage->GetFileCount(), 0u);
}

TEST_F(LocalSteam, CloudFilesRoundTripAndSizesAreBounded)
{
    CLocalSteamClient Client(Folder());
    Game::Steam::ISteamRemoteStorage* pStorage = Client.RemoteStorage();
    // The longest name the cloud takes is stored too, and listed alone.
    const std::string strLongest(CLocalSteamClient::MaxCloudFileNameLength, 'n');
    ASSERT_TRUE(pStorage->FileWrite(strLongest, "long", 4));
    EXPECT_EQ(pStorage->GetFileCount(), 1u);
    EXPECT_EQ(pStorage->GetFileNameAndSize(0, nullptr), strLongest);
    EXPECT_TRUE(pStorage->FileDelete(strLongest));

    ASSERT_TRUE(pStorage->FileWrite("b.sav", "hello", 5));
    ASSERT_TRUE(pStorage->FileWrite("a.sav", "hi", 2));
    EXPECT_EQ(pStorage->GetFileCount(), 2u);
    uint32_t uSize = 0;
    // "b.sav" was written first, yet "a.sav" has index 0: the files are numbered by name, not by
    // age.
    EXPECT_EQ(pStorage->GetFileNameAndSize(0, &uSize), "a.sav");
    EXPECT_EQ(uSize, 2u);
    // The two files have indices 0 and 1. An index past the end gives an empty name instead of
    // failing.
    EXPECT_EQ(pStorage->GetFileNameAndSize(2, nullptr), "");
    char Read[8] = {};
    EXPECT_EQ(pStorage->FileRead("b.sav", Read, sizeof(Read)), 5u);
    EXPECT_EQ(std::string(Read, 5), "hello");
    EXPECT_GT(pStorage->GetFileTimestamp("b.sav"), 0);

    // One byte over the bound. The write is refused as a whole, not cut to size.
    const std::string strLarge(CLocalSteamClient::MaxCloudFileSize + 1, 'x');
    EXPECT_FALSE(
        pStorage->FileWrite("large.sav", strLarge.data(), static_cast<uint32_t>(strLarge.size())));
    // One put there by hand is not served.
    WriteFile("cloud/large.sav", strLarge);
    EXPECT_FALSE(pStorage->FileExists("large.sav"));
    // Count and FileExists agree: the file is in the folder, but for callers the storage still
    // holds two.
    EXPECT_EQ(pStorage->GetFileCount(), 2u);
    // Nor is a link out of the folder.
    WriteFile("outside.sav", "secret");
    std::filesystem::create_symlink(Folder() / "outside.sav", Folder() / "cloud" / "link.sav");
    EXPECT_FALSE(pStorage->FileExists("link.sav"));
    EXPECT_EQ(pStorage->FileRead("link.sav", Read, sizeof(Read)), 0u);

    EXPECT_TRUE(pStorage->FileDelete("a.sav"));
    EXPECT_EQ(pStorage->GetFileCount(), 1u);
}

// Files are asked for by index after a count: the names and sizes are those
// the count saw, so a listing reads the folder once, until this client
// writes or deletes a file.
TEST_F(LocalSteam, LookUpsAfterACountServeWhatTheCountSaw)
{
    CLocalSteamClient Client(Folder());
    Game::Steam::ISteamRemoteStorage* pStorage = Client.RemoteStorage();
    ASSERT_TRUE(pStorage->FileWrite("b.sav", "bb", 2));
    ASSERT_TRUE(pStorage->FileWrite("c.sav", "ccc", 3));
    ASSERT_EQ(pStorage->GetFileCount(), 2u);
    // Put there by another program after the count, and first by name.
    WriteFile("cloud/a.sav", "a");
    // The file added from outside would be index 0 in a new listing and push the others back by
    // one. The old numbering still holds, and index 2 is past its end.
    const struct
    {
        uint32_t m_uIndex;
        const char* m_szName;
        uint32_t m_uSize;
    } kCounted[] = {{0, "b.sav", 2}, {1, "c.sav", 3}, {2, "", 0}};
    for (const auto& Row : kCounted)
    {
        uint32_t uSize = 0;
        EXPECT_EQ(pStorage->GetFileNameAndSize(Row.m_uIndex, &uSize), Row.m_szName) << Row.m_uIndex;
        EXPECT_EQ(uSize, Row.m_uSize) << Row.m_uIndex;
    }
    // The client's own change is seen at once, the other program's with it.
    ASSERT_TRUE(pStorage->FileDelete("c.sav"));
    EXPECT_EQ(pStorage->GetFileNameAndSize(0, nullptr), "a.sav");
    EXPECT_EQ(pStorage->GetFileNameAndSize(1, nullptr), "b.sav");
    ASSERT_TRUE(pStorage->FileWrite("0.sav", "0", 1));
    EXPECT_EQ(pStorage->GetFileNameAndSize(0, nullptr), "0.sav");
    EXPECT_EQ(pStorage->GetFileCount(), 3u);
}

TEST_F(LocalSteam, TheSettingPicksIt)
{
    {
        // The block ends this setting before the next is made. Another value, or null in place of
        // one, does not select the local client.
        TestSupport::CScopedEnvironment Local("OSTRAVEL_STEAM", "local");
        EXPECT_TRUE(CLocalSteamClient::IsSelected());
    }
    TestSupport::CScopedEnvironment Other("OSTRAVEL_STEAM", "steam");
    EXPECT_FALSE(CLocalSteamClient::IsSelected());
    TestSupport::CScopedEnvironment None("OSTRAVEL_STEAM", nullptr);
    EXPECT_FALSE(CLocalSteamClient::IsSelected());
}
} // namespace
