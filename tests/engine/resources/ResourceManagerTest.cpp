/*
 * Puts a whole resource manager to work on a temporary data folder and checks what requests leave
 * behind: the state of resources, the counts of resources, queued requests and open streams, the
 * log and the reports. Text files written by the tests name other files in "dep" lines or fail on
 * "throw", which drives dependencies, cycles and failures. With deferred loading on, as the
 * fixture starts, a request only joins the queue and Update runs it; switched off, the load runs
 * within the call. Events lists the start and end of loads in order; it and the cost per load are
 * shared state.
 */
#include "engine/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "base/Exception.h"
#include "base/File.h"
#include "base/StreamWriter.h"
#include "engine/resources/ResourceImporter.h"
#include "engine/resources/ResourceImporterManager.h"
#include "engine/resources/formats/MasterFileData.h"
#include "engine/resources/formats/ResourceFileHeader.h"
#include "engine/resources/ResourceInfo.h"
#include "tests/engine/resources/ManagerFixtures.h"
#include "tests/support/AppFixture.h"
#include "tests/support/TestSupport.h"

using ManagerFixtures::CTextResource;
using ManagerFixtures::Events;
using ManagerFixtures::WriteFile;
using Strings = std::vector<std::string>;

namespace
{
// Gives each test a temporary folder with an empty Texts folder in it, reached by names that start
// with "Data/", and a manager already initialised. The clock is installed last and taken away in
// TearDown, so it does not reach into other tests.
class ResourceManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_Dir.Join("Texts"));
        Manager().SetDataFolder(Base::CDirName(m_Dir.GetPath() + "/"));
        ASSERT_TRUE(Manager().Init());
        ManagerFixtures::InstallClock();
    }
    void TearDown() override { ManagerFixtures::RemoveClock(); }

    Engine::CResourceManager& Manager() { return m_App.Manager(); }
    // The path as the disk has it, without the "Data/" that requests use: "Texts/a.ahstext" here
    // is "Data/Texts/a.ahstext" to the manager.
    std::string OnDisk(const std::string& _strRelative) { return m_Dir.Join(_strRelative); }
    Engine::CTypedResourceHandle<CTextResource> Load(const char* _szName)
    {
        return Engine::CTypedResourceHandle<CTextResource>(Manager().LoadResource(Base::CFileName(_szName)));
    }

    // Declared before the application and so destroyed after it: the folder is still there while
    // the manager is taken down.
    TestSupport::CTempDir m_Dir;
    ManagerFixtures::CTestApplication m_App;
};

// Names are compared without regard to case or kind of slash, so the second request gets the first
// one's resource and the load count stays 1. Only the release of both handles frees it. The third
// request makes a new resource and reads the file again, which is why Events holds two pairs of
// lines and not three.
TEST_F(ResourceManagerTest, LoadsByNameOnceAndFreesWithTheLastHandle)
{
    WriteFile(OnDisk("Texts/a.ahstext"), "alpha", true);
    // Switched off, so the load has run by the time Load returns and the checks need no Update.
    Manager().SetDeferredLoading(false);

    auto First = Load("Data/Texts/a.ahstext");
    ASSERT_TRUE(First.IsValidHandle());
    EXPECT_TRUE(First->IsLoaded());
    EXPECT_EQ(First->m_strText, "alpha");
    EXPECT_EQ(First->GetFileName().GetFullFileName(), "Data\\Texts\\a.ahstext");

    // Another letter case finds the same resource and reads nothing more.
    auto Second = Load("DATA\\TEXTS\\A.ahstext");
    EXPECT_EQ(Second.Get(), First.Get());
    EXPECT_EQ(First->m_iLoadCount, 1);

    First.Release();
    Second.Release();
    EXPECT_FALSE(Manager().GetLoadedResource("Data\\Texts\\a.ahstext").IsValidHandle());
    EXPECT_EQ(Manager().GetResourceCount(), 0u);

    auto Again = Load("Data/Texts/a.ahstext");
    EXPECT_EQ(Again->m_iLoadCount, 1);
    EXPECT_EQ(Events(), (Strings{"load Data\\Texts\\a.ahstext", "loaded Data\\Texts\\a.ahstext",
                                 "load Data\\Texts\\a.ahstext", "loaded Data\\Texts\\a.ahstext"}));
}

// Each part of the name differs in case from the disk: "Levels" for "levels", "sub" for "Sub" and
// "MIXED.txt" for "mixed.txt". On a file system that tells cases apart, the manager has to find
// the real names itself.
TEST_F(ResourceManagerTest, NamesResolveOnDiskWithoutRegardToCase)
{
    std::filesystem::create_directories(OnDisk("levels/Sub"));
    WriteFile(OnDisk("levels/Sub/Mixed.TXT"), "plain", false);
    std::filesystem::rename(OnDisk("levels/Sub/Mixed.TXT"), OnDisk("levels/Sub/mixed.txt"));
    Manager().SetDeferredLoading(false);

    auto Text = Load("Data/Levels/sub/MIXED.txt");
    ASSERT_TRUE(Text.IsValidHandle());
    EXPECT_EQ(Text->m_strText, "plain");
}

// An empty name is simply answered with nothing, unlike a name that leaves the data folder or has
// no loader, which is reported.
TEST_F(ResourceManagerTest, InvalidNameGivesAnInvalidHandleWithoutReport)
{
    TestSupport::CAssertionRecorder Recorder;
    EXPECT_FALSE(Manager().LoadResource(Base::CFileName()).IsValidHandle());
    EXPECT_EQ(Recorder.GetCount(), 0u);
}

TEST_F(ResourceManagerTest, NamesLeavingTheDataFolderAreRefusedAndNeverOpened)
{
    // A file outside the data folder that a climbing name would reach.
    WriteFile(m_Dir.Join("../outside.txt"), "secret", false);
    Manager().SetDeferredLoading(false);
    // Names that climb with "..", with and without the "Data" prefix, a path from the root, a
    // drive and a network share: each form has to be recognised.
    const char* const kNames[] = {
        "Data/../../outside.txt", "../outside.txt", "Data/Texts/../../../outside.txt",
        "/etc/outside.txt",       "C:/outside.txt", "//host/share/outside.txt",
    };
    for (const char* szName : kNames)
    {
        SCOPED_TRACE(szName);
        // One recorder per name, so the report for one cannot stand in for that of another.
        TestSupport::CAssertionRecorder Recorder;
        EXPECT_FALSE(Manager().LoadResource(Base::CFileName(szName)).IsValidHandle());
        EXPECT_TRUE(Recorder.Contains("must stay below the data folder"));
        // Streams are a second way in that opens files, so they need the same refusal and must
        // leave no stream open.
        EXPECT_FALSE(Manager().LoadStreamedResource(Base::CFileName(szName)).IsValidHandle());
        EXPECT_EQ(Manager().GetResourceCount(), 0u);
        EXPECT_EQ(Manager().GetOpenedStreamCount(), 0u);
    }
    EXPECT_TRUE(Events().empty());
    // The file lies beside the test's folder and not in it, so the test removes it itself.
    std::filesystem::remove(m_Dir.Join("../outside.txt"));
}

TEST_F(ResourceManagerTest, NamesMapOntoTheDataFolder)
{
    // Only a leading, relative "Data" is replaced by the folder, so "Data/x.png" becomes
    // "D:\Games\Pack\x.png". Names without it, with a drive or with a host keep their place, even
    // with a "Data" further in. A folder given without a closing slash gets a separator, slashes
    // come out as backslashes, and an empty folder leaves the name as it is.
    struct
    {
        const char* m_szDataFolder;
        const char* m_szName;
        const char* m_szMapped;
    } const kCases[] = {
        {"D:\\Games\\Pack\\", "Data\\Levels\\Level1.ahslevel", "D:\\Games\\Pack\\Levels\\Level1.ahslevel"},
        {"D:\\Games\\Pack\\", "Data/x.png", "D:\\Games\\Pack\\x.png"},
        {"/srv/pack", "Data/Levels/Level1.ahslevel", "\\srv\\pack\\Levels\\Level1.ahslevel"},
        {"", "Data\\Levels\\Level1.ahslevel", "Data\\Levels\\Level1.ahslevel"},
        {"D:\\Games\\Pack\\", "x.png", "x.png"},
        {"D:\\Games\\Pack\\", "C:\\Data\\x.png", "C:\\Data\\x.png"},
        {"D:\\Games\\Pack\\", "\\\\host\\Data\\x.png", "\\\\host\\Data\\x.png"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szName);
        Manager().SetDataFolder(Base::CDirName(Case.m_szDataFolder));
        EXPECT_EQ(Manager().MapToDataFolder(Base::CFileName(Case.m_szName)).GetFullFileName(), Case.m_szMapped);
    }
}

// A name of no known type comes from data: refused with a report naming it,
// at once or queued, and the program goes on.
TEST_F(ResourceManagerTest, ExtensionWithoutLoaderIsRefusedWithAReport)
{
    for (const bool bDeferred : {false, true})
    {
        SCOPED_TRACE(bDeferred);
        Manager().SetDeferredLoading(bDeferred);
        // A fatal error would throw here and fail the test, which shows the refusal to be an
        // ordinary report.
        TestSupport::CFatalThrows Fatal;
        TestSupport::CAssertionRecorder Reports;
        EXPECT_FALSE(Manager().LoadResource(Base::CFileName("Data/Texts/a.xyz")).IsValidHandle());
        EXPECT_EQ(Reports.GetCount(), 1u);
        EXPECT_TRUE(Reports.Contains("No loader Found for file ")) << testing::PrintToString(Reports.GetReports());
        EXPECT_TRUE(Reports.Contains("a.xyz"));
        // Neither a resource nor a request may stay behind, also when the name was meant for the
        // queue.
        EXPECT_EQ(Manager().GetResourceCount(), 0u);
        EXPECT_EQ(Manager().GetQueuedCount(), 0u);
    }
}

// 1234 goes into the header as the CRC of the data and does not match it, which is noticed from
// CheckHeader on. As loading is at once, the exception reaches the caller. The refused resource is
// freed, so the count of 1 is the good file alone.
TEST_F(ResourceManagerTest, DamagedFileThrowsAndTheManagerGoesOn)
{
    WriteFile(OnDisk("Texts/bad.ahstext"), "damaged", true, 1234);
    WriteFile(OnDisk("Texts/good.ahstext"), "fine", true);
    Manager().SetCheckLevel(Engine::ResourceCheck::CheckHeader);
    Manager().SetDeferredLoading(false);

    EXPECT_THROW(Load("Data/Texts/bad.ahstext"), Base::CException);
    auto Good = Load("Data/Texts/good.ahstext");
    EXPECT_TRUE(Good->IsLoaded());
    EXPECT_EQ(Manager().GetResourceCount(), 1u);
}

// ---------------------------------------------------------------- deferred

TEST_F(ResourceManagerTest, DeferredLoadRunsAtTheNextUpdate)
{
    WriteFile(OnDisk("Texts/a.ahstext"), "alpha", true);
    Manager().Update(0.0f); // empty queue: nothing happens

    // The handle is valid straight away although nothing has been read. IsLoadRequested is still
    // false too, as it tells that the load was started and not that it was queued.
    auto Text = Load("Data/Texts/a.ahstext");
    ASSERT_TRUE(Text.IsValidHandle());
    EXPECT_FALSE(Text->IsLoaded());
    EXPECT_FALSE(Text->IsLoadRequested());
    EXPECT_TRUE(Manager().IsLoading());

    // Another letter case while queued adds no request.
    auto Same = Load("data/texts/A.ahstext");
    EXPECT_EQ(Manager().GetQueuedCount(), 1u);

    // IsLoading answers for deferred loading only: with that switched off it is false although the
    // request is still queued. Switching it back on finds the request in its place, and the next
    // Update runs it.
    Manager().SetDeferredLoading(false);
    EXPECT_FALSE(Manager().IsLoading());
    Manager().SetDeferredLoading(true);

    Manager().Update(0.016f);
    EXPECT_TRUE(Text->IsLoaded());
    EXPECT_EQ(Text->m_strText, "alpha");
    EXPECT_FALSE(Manager().IsLoading());
}

// A load that asks for others ends only after them. The level asks for a and then b, and the last
// one asked for runs first, so b is done before a starts; a in turn waits for c. The file queued
// as "later" was waiting before any of these were asked for and still comes last.
TEST_F(ResourceManagerTest, RequestsMadeDuringALoadRunBeforeIt)
{
    WriteFile(OnDisk("Texts/level.ahstext"), "dep Data/Texts/a.ahstext\ndep Data/Texts/b.ahstext\n", true);
    WriteFile(OnDisk("Texts/a.ahstext"), "dep Data/Texts/c.ahstext\n", true);
    WriteFile(OnDisk("Texts/b.ahstext"), "b", true);
    WriteFile(OnDisk("Texts/c.ahstext"), "c", true);
    WriteFile(OnDisk("Texts/later.ahstext"), "later", true);

    auto Level = Load("Data/Texts/level.ahstext");
    auto Later = Load("Data/Texts/later.ahstext");
    Manager().Update(0.0f);

    EXPECT_EQ(Events(), (Strings{
                            "load Data\\Texts\\level.ahstext",
                            "load Data\\Texts\\b.ahstext",
                            "loaded Data\\Texts\\b.ahstext",
                            "load Data\\Texts\\a.ahstext",
                            "load Data\\Texts\\c.ahstext",
                            "loaded Data\\Texts\\c.ahstext",
                            "loaded Data\\Texts\\a.ahstext",
                            "loaded Data\\Texts\\level.ahstext",
                            "load Data\\Texts\\later.ahstext",
                            "loaded Data\\Texts\\later.ahstext",
                        }));
}

// The map is already queued behind the level that needs it. When the reading of the level asks for
// it, it has to run before the level can end, and still only once, so Events shows a single pair
// of lines for it.
TEST_F(ResourceManagerTest, AQueuedDependencyRunsBeforeTheLoadThatAskedForIt)
{
    WriteFile(OnDisk("Texts/level.ahstext"), "dep Data/Texts/map.ahstext\n", true);
    WriteFile(OnDisk("Texts/map.ahstext"), "map", true);

    auto Level = Load("Data/Texts/level.ahstext");
    auto Map = Load("Data/Texts/map.ahstext");
    // Far over the budget of an update, so each Update takes one step: the level is read and
    // waits, the map is loaded, the level is finished.
    ManagerFixtures::LoadCostMilliseconds() = 100; // one load per update
    Manager().Update(0.0f);
    EXPECT_FALSE(Level->IsLoaded());
    EXPECT_FALSE(Map->IsLoaded());
    Manager().Update(0.0f);
    EXPECT_TRUE(Map->IsLoaded());
    Manager().Update(0.0f);
    EXPECT_TRUE(Level->IsLoaded());
    EXPECT_EQ(Events(), (Strings{"load Data\\Texts\\level.ahstext", "load Data\\Texts\\map.ahstext",
                                 "loaded Data\\Texts\\map.ahstext", "loaded Data\\Texts\\level.ahstext"}));
    EXPECT_FALSE(Manager().IsLoading());
}

// Files that ask for themselves, or for each other, load once each with one
// report naming the cycle; nothing stays queued and no pair of resources
// keeps the other alive.
TEST_F(ResourceManagerTest, DependencyCyclesAreReportedOnceAndTheRestLoads)
{
    WriteFile(OnDisk("Texts/self.ahstext"), "dep Data/Texts/self.ahstext\ndep Data/Texts/leaf.ahstext\n", true);
    WriteFile(OnDisk("Texts/a.ahstext"), "dep Data/Texts/b.ahstext\n", true);
    WriteFile(OnDisk("Texts/b.ahstext"), "dep Data/Texts/leaf.ahstext\ndep Data/Texts/a.ahstext\n", true);
    WriteFile(OnDisk("Texts/leaf.ahstext"), "leaf", true);
    // The report gives the file that asked, an arrow and the file asked for. Loading a brings in
    // b, and b's request for a closes the circle, hence "b.ahstext -> Data\Texts\a.ahstext".
    const struct
    {
        const char* m_szFirst;
        const char* m_szCycle;
    } Cases[] = {
        {"Data/Texts/self.ahstext", "self.ahstext -> Data\\Texts\\self.ahstext"},
        {"Data/Texts/a.ahstext", "b.ahstext -> Data\\Texts\\a.ahstext"},
    };
    for (const bool bDeferred : {false, true})
    {
        for (const auto& Case : Cases)
        {
            SCOPED_TRACE(std::string(Case.m_szFirst) + (bDeferred ? " deferred" : " at once"));
            Manager().SetDeferredLoading(bDeferred);
            TestSupport::CAssertionRecorder Reports;
            {
                auto First = Load(Case.m_szFirst);
                // Bounded, so that a cycle that never settles makes the checks below fail instead
                // of hanging the test.
                for (int i = 0; i < 100 && Manager().IsLoading(); ++i)
                    Manager().Update(0.0f);
                EXPECT_EQ(Manager().GetQueuedCount(), 0u);
                ASSERT_TRUE(First.IsValidHandle());
                EXPECT_TRUE(First->IsLoaded());
                EXPECT_EQ(First->m_iLoadCount, 1);
                // The leaf is named by a file inside the cycle, so finding it loaded shows that
                // the cycle held up nothing else.
                auto Leaf = Engine::CTypedResourceHandle<CTextResource>(
                    Manager().GetLoadedResource("Data\\Texts\\leaf.ahstext"));
                ASSERT_TRUE(Leaf.IsValidHandle());
                EXPECT_TRUE(Leaf->IsLoaded());
                // At most a, b and the leaf; the file that names itself makes only two.
                EXPECT_LE(Manager().GetResourceCount(), 3u);
            }
            EXPECT_EQ(Reports.GetCount(), 1u);
            EXPECT_TRUE(Reports.Contains("Resource loading cycle")) << testing::PrintToString(Reports.GetReports());
            EXPECT_TRUE(Reports.Contains(Case.m_szCycle)) << testing::PrintToString(Reports.GetReports());
            // The handles ended with the block above. Two files of a cycle that held each other
            // would still be counted here.
            EXPECT_EQ(Manager().GetResourceCount(), 0u);
            Events().clear();
        }
    }
}

// A file naming a type nothing loads is damaged data: reported, and the rest
// of the file loads.
TEST_F(ResourceManagerTest, DependencyOfAnUnknownTypeIsRefusedWithAReport)
{
    WriteFile(OnDisk("Texts/odd.ahstext"), "dep Data/Texts/x.nosuchtype\ndep Data/Texts/leaf.ahstext\n", true);
    WriteFile(OnDisk("Texts/leaf.ahstext"), "leaf", true);
    Manager().SetDeferredLoading(false);
    TestSupport::CAssertionRecorder Reports;
    auto Odd = Load("Data/Texts/odd.ahstext");
    ASSERT_TRUE(Odd.IsValidHandle());
    EXPECT_TRUE(Odd->IsLoaded());
    // The refused name keeps its place in the list as an invalid handle, so the second dependency
    // stays at index 1.
    ASSERT_EQ(Odd->m_Dependencies.size(), 2u);
    EXPECT_FALSE(Odd->m_Dependencies[0].IsValidHandle());
    EXPECT_TRUE(Odd->m_Dependencies[1].GetResource()->IsLoaded());
    EXPECT_EQ(Reports.GetCount(), 1u);
    EXPECT_TRUE(Reports.Contains("No loader Found for file"));
}

TEST_F(ResourceManagerTest, UpdateStopsStartingLoadsOnceTheBudgetIsSpent)
{
    // The cost of a load in milliseconds, and how many of three loads the first Update runs. The
    // time spent decides whether another load starts: after 15 the second one still does, after 16
    // it does not, so the budget ends between the two. At a cost of 10 the total is 20 after two
    // loads, and the third waits. One load runs whatever it costs, or a queue of slow files would
    // never move.
    struct
    {
        uint64_t m_uCost;
        size_t m_uRunByFirstUpdate;
    } const kCases[] = {{1, 3}, {10, 2}, {15, 2}, {16, 1}, {40, 1}, {0, 3}};
    for (const char* szName : {"a", "b", "c"})
        WriteFile(OnDisk(std::string("Texts/") + szName + ".ahstext"), szName, true);
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_uCost);
        {
            auto A = Load("Data/Texts/a.ahstext");
            auto B = Load("Data/Texts/b.ahstext");
            auto C = Load("Data/Texts/c.ahstext");
            ManagerFixtures::LoadCostMilliseconds() = Case.m_uCost;
            Manager().Update(0.0f);
            // What has not run is still queued: at a cost of 10 that is 3 - 2 = 1.
            EXPECT_EQ(Manager().GetQueuedCount(), 3 - Case.m_uRunByFirstUpdate);
            while (Manager().IsLoading())
                Manager().Update(0.0f);
            EXPECT_TRUE(A->IsLoaded() && B->IsLoaded() && C->IsLoaded());
        }
        // The three handles ended with the inner block, so the next cost starts with files that
        // have to be read again.
        EXPECT_EQ(Manager().GetResourceCount(), 0u);
    }
}

// A queued load that fails fails alone: the update goes on with the next
// one, the file is named once in the log, and the resource stays requested,
// unloaded and marked failed, so whoever waits can tell.
TEST_F(ResourceManagerTest, FailedDeferredLoadFailsAloneAndTheQueueGoesOn)
{
    // This file asks for a before it throws, so a request made by a load that then fails is in
    // play as well.
    WriteFile(OnDisk("Texts/broken.ahstext"), "dep Data/Texts/a.ahstext\nthrow\n", true);
    WriteFile(OnDisk("Texts/a.ahstext"), "a", true);
    WriteFile(OnDisk("Texts/b.ahstext"), "b", true);

    TestSupport::CLogRecorder Log;
    // Queueing does not look for the file, so the handle is valid and the failure shows only in
    // Update.
    auto Missing = Load("Data/Texts/missing.ahstext");
    EXPECT_TRUE(Missing.IsValidHandle());
    auto Broken = Load("Data/Texts/broken.ahstext");
    auto B = Load("Data/Texts/b.ahstext");

    EXPECT_NO_THROW(Manager().Update(0.0f));
    EXPECT_FALSE(Manager().IsLoading());
    EXPECT_TRUE(Missing->IsLoadRequested());
    EXPECT_FALSE(Missing->IsLoaded());
    EXPECT_TRUE(Missing->IsLoadFailed());
    EXPECT_FALSE(Broken->IsLoaded());
    EXPECT_TRUE(Broken->IsLoadFailed());
    EXPECT_TRUE(B->IsLoaded());
    EXPECT_FALSE(B->IsLoadFailed());
    EXPECT_EQ(Log.Count("Load of Data\\Texts\\missing.ahstext failed"), 1u);
    EXPECT_EQ(Log.Count("Load of Data\\Texts\\broken.ahstext failed"), 1u);
    // Counts failures whatever the file, so no other file may have failed beside these two.
    EXPECT_EQ(Log.Count("failed ("), 2u);

    // A failed resource is not loaded again while it lives, nor queued.
    auto Again = Load("Data/Texts/missing.ahstext");
    EXPECT_EQ(Again.Get(), Missing.Get());
    EXPECT_EQ(Manager().GetQueuedCount(), 0u);

    // A request made now goes to the back: nothing is left running.
    auto C = Load("Data/Texts/a.ahstext");
    while (Manager().IsLoading())
        Manager().Update(0.0f);
    EXPECT_TRUE(C->IsLoaded());
}

// A queued file asked for again while loading is at once (a sound mix read
// within a script's call) runs then; when that load fails, the request
// left in the queue must not pass the resource off as loaded.
TEST_F(ResourceManagerTest, AQueuedFileThatFailedWhenLoadedAtOnceStaysFailed)
{
    WriteFile(OnDisk("Texts/broken.ahstext"), "throw\n", true);
    for (const char* szName : {"Data/Texts/missing.ahstext", "Data/Texts/broken.ahstext"})
    {
        SCOPED_TRACE(szName);
        Events().clear();
        auto Queued = Load(szName);
        // The request has to be waiting before the mode changes, or the second Load would not meet
        // a queued file.
        ASSERT_EQ(Manager().GetQueuedCount(), 1u);
        // From here the load runs within the call, so its failure is thrown at the caller instead
        // of being noted by an Update.
        Manager().SetDeferredLoading(false);
        EXPECT_THROW(Load(szName), Base::CException);
        Manager().SetDeferredLoading(true);
        EXPECT_TRUE(Queued->IsLoadFailed());

        // Runs out whatever the first request left in the queue; the resource must come through it
        // unchanged.
        while (Manager().IsLoading())
            Manager().Update(0.0f);
        EXPECT_FALSE(Queued->IsLoaded());
        EXPECT_TRUE(Queued->IsLoadFailed());
        // rfind with position 0 matches only at the start of the text, so this refuses lines that
        // begin with "loaded " and lets "load " lines pass.
        for (const std::string& strEvent : Events())
            EXPECT_NE(strEvent.rfind("loaded ", 0), 0u) << strEvent;
    }
}

// Asked for again after its resource went, a file that still fails is not
// told again; one that loaded in between and fails anew is.
TEST_F(ResourceManagerTest, AFileThatFailsIsToldOnceHoweverOftenItIsAskedFor)
{
    TestSupport::CLogRecorder Log;
    // One whole round: ask, run the queue dry, check the failure. The handle ends with the lambda,
    // so the next round gets a new resource and has to try the file again.
    auto Fail = [this] {
        auto Missing = Load("Data/Texts/missing.ahstext");
        while (Manager().IsLoading())
            Manager().Update(0.0f);
        EXPECT_TRUE(Missing->IsLoadFailed());
    };
    for (int i = 0; i < 3; ++i)
        Fail();
    EXPECT_EQ(Log.Count("Load of Data\\Texts\\missing.ahstext failed"), 1u);

    // With the file in place the name loads once, which makes the next failure news again. Of the
    // two rounds that follow, only the first adds a line, so the count goes from 1 to 2.
    WriteFile(OnDisk("Texts/missing.ahstext"), "back", true);
    {
        auto Back = Load("Data/Texts/missing.ahstext");
        while (Manager().IsLoading())
            Manager().Update(0.0f);
        EXPECT_TRUE(Back->IsLoaded());
    }
    std::filesystem::remove(OnDisk("Texts/missing.ahstext"));
    Fail();
    Fail();
    EXPECT_EQ(Log.Count("Load of Data\\Texts\\missing.ahstext failed"), 2u);
}

// Root reads any file: the thread drops the capabilities that let it, so a
// file's permissions hold there as they do for a player. False when they
// still do not (no capabilities to drop).
template <class TDo>
bool WithFilePermissionsHeld(const std::string& _strLocked, TDo&& _Do)
{
    bool bHeld = false;
    // Linux keeps capabilities per thread and these raw system calls change only the calling one,
    // so the rest of the test program keeps its own.
    std::thread Thread([&] {
        __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
        // Version 3 passes the capability bits in two 32-bit halves, hence an array of two. Both
        // capabilities cleared below have their bits in the first.
        __user_cap_data_struct Data[2] = {};
        if (syscall(SYS_capget, &Header, Data) == 0)
        {
            Data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            syscall(SYS_capset, &Header, Data);
        }
        // The action runs only if the locked file really is closed to this thread; otherwise
        // nothing is tried and the caller learns so from the result.
        bHeld = access(_strLocked.c_str(), R_OK) != 0;
        if (bHeld)
            _Do();
    });
    // bHeld is written by the thread through a reference, so it may be read only after the join.
    Thread.join();
    return bHeld;
}

// A file that is there but closed is told apart from a missing one, both in the answer given
// before loading and in the log. No other format is tried in its place, so the log has no "Trying"
// line.
TEST_F(ResourceManagerTest, AFileThatCannotBeReadIsToldSoNotAsMissing)
{
    WriteFile(OnDisk("Texts/locked.ahstext"), "locked", true);
    std::filesystem::permissions(OnDisk("Texts/locked.ahstext"), std::filesystem::perms::none);
    TestSupport::CLogRecorder Log;
    std::string strProblem;
    // The question and the load both run inside the thread, where the permissions hold; the texts
    // they produce are checked after it has ended.
    const bool bHeld = WithFilePermissionsHeld(OnDisk("Texts/locked.ahstext"), [&] {
        strProblem = Manager().GetRequestProblem(Base::CFileName("Data/Texts/locked.ahstext"), Base::CTypeID(), false);
        auto Locked = Load("Data/Texts/locked.ahstext");
        while (Manager().IsLoading())
            Manager().Update(0.0f);
        EXPECT_TRUE(Locked->IsLoadFailed());
    });
    // The permissions are given back before the skip below can leave the test, so the file is left
    // readable in either case.
    std::filesystem::permissions(OnDisk("Texts/locked.ahstext"), std::filesystem::perms::owner_all);
    if (!bHeld)
        GTEST_SKIP() << "file permissions do not hold for this process";
    EXPECT_EQ(strProblem, "the file cannot be read (permission denied)");
    EXPECT_EQ(Log.Count("Load of Data\\Texts\\locked.ahstext failed"), 1u);
    EXPECT_TRUE(Log.Contains("locked.ahstext cannot be read (permission denied)"));
    EXPECT_EQ(Log.Count("Trying"), 0u);
}

// A file a queued load asked for that fails marks the loads waiting for it
// failed too, through every level, while a load that did not ask for it
// loads as ever.
TEST_F(ResourceManagerTest, AFailedDependencyFailsTheLoadsWaitingForIt)
{
    WriteFile(OnDisk("Texts/level.ahstext"), "dep Data/Texts/map.ahstext\ndep Data/Texts/leaf.ahstext\n", true);
    WriteFile(OnDisk("Texts/map.ahstext"), "dep Data/Texts/tile.ahstext\n", true);
    // 99 is not the CRC of the text, so the tile is refused at CheckHeader.
    WriteFile(OnDisk("Texts/tile.ahstext"), "damaged", true, 99);
    WriteFile(OnDisk("Texts/leaf.ahstext"), "leaf", true);
    WriteFile(OnDisk("Texts/other.ahstext"), "dep Data/Texts/leaf.ahstext\n", true);
    Manager().SetCheckLevel(Engine::ResourceCheck::CheckHeader);

    // The failure has to climb from the tile to the map and on to the level. The leaf is shared by
    // both requests and is in order itself, so the second one must not be touched by the trouble
    // of the first.
    auto Level = Load("Data/Texts/level.ahstext");
    auto Other = Load("Data/Texts/other.ahstext");
    while (Manager().IsLoading())
        EXPECT_NO_THROW(Manager().Update(0.0f));

    // The test holds handles only to the two files it asked for; the others are looked up by the
    // name the manager knows them under.
    auto Resource = [this](const char* _szName) {
        return Manager().GetLoadedResource(_szName).GetResource();
    };
    EXPECT_TRUE(Resource("Data\\Texts\\tile.ahstext")->IsLoadFailed());
    EXPECT_FALSE(Resource("Data\\Texts\\tile.ahstext")->IsLoaded());
    EXPECT_TRUE(Resource("Data\\Texts\\map.ahstext")->IsLoadFailed());
    EXPECT_TRUE(Level->IsLoadFailed());
    EXPECT_FALSE(Resource("Data\\Texts\\leaf.ahstext")->IsLoadFailed());
    EXPECT_TRUE(Other->IsLoaded());
    EXPECT_FALSE(Other->IsLoadFailed());
}

// A chain of files, each naming one that fails and the next of the chain:
// every file of it fails, and each failure marks only the loads it has not
// marked yet, so the cost grows with the chain, not with its square.
TEST_F(ResourceManagerTest, AChainOfFilesEachNamingAFailingOneFailsAtALinearCost)
{
    constexpr int kLinks = 400;
    auto Name = [](const char* _szKind, int _i) { return "Texts/" + std::string(_szKind) + std::to_string(_i) + ".ahstext"; };
    // Link i names link i + 1 and then its own gone file; the last link has only the gone file. No
    // gone file is ever written, so each of the 400 links has a failure of its own besides the one
    // that comes up the chain.
    for (int i = 0; i < kLinks; ++i)
        WriteFile(OnDisk(Name("link", i)),
                  (i + 1 < kLinks ? "dep Data/" + Name("link", i + 1) + "\n" : std::string()) + "dep Data/" +
                      Name("gone", i) + "\n",
                  true);
    // The counter runs on for the life of the manager, so only the difference is compared.
    const uint64_t uBefore = Manager().GetWaitingLoadsMarked();
    auto First = Load("Data/Texts/link0.ahstext");
    while (Manager().IsLoading())
        Manager().Update(0.0f);
    for (int i = 0; i < kLinks; ++i)
    {
        const std::string strName = "Data\\Texts\\link" + std::to_string(i) + ".ahstext";
        EXPECT_TRUE(Manager().GetLoadedResource(strName.c_str()).GetResource()->IsLoadFailed()) << strName;
    }
    // Allows 800 marks for 400 links. Marking the whole waiting chain again at every failure would
    // take 1 + 2 + ... + 400 = 80,200.
    EXPECT_LE(Manager().GetWaitingLoadsMarked() - uBefore, uint64_t(2 * kLinks));
}

// A file that failed earlier and is still held fails whoever names it later,
// queued or read at once: the asker holds less than it names either way.
TEST_F(ResourceManagerTest, AFileThatFailedBeforeFailsTheLoadsThatNameItLater)
{
    WriteFile(OnDisk("Texts/queued.ahstext"), "dep Data/Texts/gone.ahstext\n", true);
    WriteFile(OnDisk("Texts/atonce.ahstext"), "dep Data/Texts/gone.ahstext\n", true);
    WriteFile(OnDisk("Texts/fine.ahstext"), "fine", true);

    // Run to its failure and then held, so that the name still leads to the failed resource when
    // the two askers come.
    auto Gone = Load("Data/Texts/gone.ahstext");
    Manager().FinishQueuedLoad(Gone);
    ASSERT_TRUE(Gone->IsLoadFailed());

    auto Queued = Load("Data/Texts/queued.ahstext");
    Manager().FinishQueuedLoad(Queued);
    // Both are true at once: its own text was read, and something it names is not there. IsLoaded
    // alone does not say that a resource is complete.
    EXPECT_TRUE(Queued->IsLoaded());
    EXPECT_TRUE(Queued->IsLoadFailed());

    // The same again with loading at once. The asker's own file is in order, so no exception is
    // thrown and only the mark tells of the failure.
    Manager().SetDeferredLoading(false);
    TestSupport::CLogRecorder Log;
    auto AtOnce = Load("Data/Texts/atonce.ahstext");
    EXPECT_TRUE(AtOnce->IsLoaded());
    EXPECT_TRUE(AtOnce->IsLoadFailed());
    // Told once already, when it failed.
    EXPECT_EQ(Log.Count("gone.ahstext"), 0u);
    // Read in the same mode but naming nothing broken, so the mark must not spread to it.
    auto Fine = Load("Data/Texts/fine.ahstext");
    EXPECT_FALSE(Fine->IsLoadFailed());
}

// Running a queued load now finishes what it asks for too: on return it is
// loaded, or failed with what failed under it.
TEST_F(ResourceManagerTest, FinishingAQueuedLoadRunsWhatItAsksFor)
{
    WriteFile(OnDisk("Texts/level.ahstext"), "dep Data/Texts/map.ahstext\n", true);
    WriteFile(OnDisk("Texts/map.ahstext"), "dep Data/Texts/leaf.ahstext\n", true);
    WriteFile(OnDisk("Texts/leaf.ahstext"), "leaf", true);
    WriteFile(OnDisk("Texts/bad.ahstext"), "dep Data/Texts/gone.ahstext\n", true);
    WriteFile(OnDisk("Texts/later.ahstext"), "later", true);

    // First in the queue, yet FinishQueuedLoad passes it over: only the load it is given runs,
    // with what that load asks for.
    auto Later = Load("Data/Texts/later.ahstext");
    auto Level = Load("Data/Texts/level.ahstext");
    Manager().FinishQueuedLoad(Level);
    EXPECT_TRUE(Level->IsLoaded());
    EXPECT_FALSE(Level->IsLoadFailed());
    EXPECT_FALSE(Later->IsLoaded());

    auto Bad = Load("Data/Texts/bad.ahstext");
    Manager().FinishQueuedLoad(Bad);
    EXPECT_TRUE(Bad->IsLoadFailed());
    // The one left is the first request of this test; the bad file and the missing one it names
    // are both out of the queue.
    EXPECT_EQ(Manager().GetQueuedCount(), 1u);
}

// Between the request and the update only the queue holds the resource. Once the load is done that
// hold goes too, and with no handle left the resource is freed.
TEST_F(ResourceManagerTest, QueuedRequestKeepsItsResourceAlive)
{
    WriteFile(OnDisk("Texts/a.ahstext"), "a", true);
    Load("Data/Texts/a.ahstext"); // the handle goes at once
    EXPECT_EQ(Manager().GetResourceCount(), 1u);
    Manager().Update(0.0f);
    EXPECT_EQ(Manager().GetResourceCount(), 0u);
    EXPECT_EQ(Events(), (Strings{"load Data\\Texts\\a.ahstext", "loaded Data\\Texts\\a.ahstext"}));
}

// ---------------------------------------------------------------- saving

TEST_F(ResourceManagerTest, SavingWritesTheHeaderAndReplacesTheFileWhole)
{
    Manager().SetDeferredLoading(false);
    // Made under a name and without any file; the save below gives it its file name.
    auto Text = Manager().GetNamedResource<CTextResource>("made at run time");
    Text->m_strText = "saved body";

    // The CRC returned covers the 10 bytes of the body and not the header.
    const Base::CCRC32 Crc = Manager().SaveResource(Text, Base::CFileName("Data/Texts/saved.ahstext"));
    EXPECT_EQ(Crc.GetValue(), Base::CCRC32::Compute("saved body", 10));
    EXPECT_EQ(Text->GetFileName().GetFullFileName(), "Data\\Texts\\saved.ahstext");

    // Read back with every check on.
    Manager().SetCheckLevel(Engine::ResourceCheck::CheckHeader);
    auto Read = Load("Data/Texts/saved.ahstext");
    EXPECT_EQ(Read->m_strText, "saved body");

    // A saver that fails half-way keeps the old file and throws.
    const std::string strBefore = ManagerFixtures::ReadWholeFile(OnDisk("Texts/saved.ahstext"));
    // This text makes the saver throw. The old file must still be there byte for byte, so new
    // content may take its place only once it is complete.
    Text->m_strText = "throw";
    EXPECT_THROW(Manager().SaveResource(Text, Base::CFileName("Data/Texts/saved.ahstext")), Base::CException);
    EXPECT_EQ(ManagerFixtures::ReadWholeFile(OnDisk("Texts/saved.ahstext")), strBefore);

    // No folder to write in, or a name outside the data folder: a file exception.
    Text->m_strText = "text";
    EXPECT_THROW(Manager().SaveResource(Text, Base::CFileName("Data/NoSuchFolder/x.ahstext")),
                 Base::CFileException);
    {
        TestSupport::CAssertionRecorder Recorder;
        EXPECT_THROW(Manager().SaveResource(Text, Base::CFileName("Data/../x.ahstext")), Base::CFileException);
    }
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Join("../x.ahstext")));
    // Lists the folder after the saves that failed: a helper file left by one of them would show
    // up beside saved.ahstext.
    std::vector<std::string> Leftovers;
    for (const auto& Entry : std::filesystem::directory_iterator(OnDisk("Texts")))
        Leftovers.push_back(Entry.path().filename().string());
    EXPECT_EQ(Leftovers, Strings{"saved.ahstext"});
}

// A streamed resource keeps its file open instead of reading it. Two spellings of the name lead to
// one resource and one open stream, which closes with the last handle and not with the first.
TEST_F(ResourceManagerTest, StreamedFileIsOpenedOnceAndClosedWithItsResource)
{
    WriteFile(OnDisk("Texts/music.txt"), "notes", false);
    auto First = Manager().LoadStreamedResource(Base::CFileName("Data/Texts/music.txt"));
    auto Second = Manager().LoadStreamedResource(Base::CFileName("data/texts/MUSIC.txt"));
    EXPECT_EQ(First, Second);
    EXPECT_TRUE(First.GetResource()->IsStreamed());
    EXPECT_FALSE(First.GetResource()->IsLoaded());
    EXPECT_EQ(Manager().GetOpenedStreamCount(), 1u);
    First.Release();
    EXPECT_EQ(Manager().GetOpenedStreamCount(), 1u);
    Second.Release();
    EXPECT_EQ(Manager().GetOpenedStreamCount(), 0u);
    // A stream is opened within the call even while loading is deferred, so a missing file throws
    // here instead of failing in an Update.
    EXPECT_THROW(Manager().LoadStreamedResource(Base::CFileName("Data/Texts/none.txt")),
                 Base::CFileNotFoundException);

    // A streamed resource whose file name no longer leads to its open file
    // says so when it goes.
    auto Renamed = Manager().LoadStreamedResource(Base::CFileName("Data/Texts/music.txt"));
    Renamed.GetResource()->SetFileName(Base::CFileName("Data/Texts/elsewhere.txt"));
    TestSupport::CAssertionRecorder Recorder;
    Renamed.Release();
    EXPECT_TRUE(Recorder.Contains("oIter != m_OpenedStreamMap.End() failed"));
}

namespace
{
// A whole "ahstext" file in memory: header, then the text.
Base::CBuffer TextFile(const std::string& _strText)
{
    Base::CBuffer File;
    {
        Base::CStreamWriter Writer(&File);
        // Describes the type with the same prefix and name as the "ahstext" files on disk, so the
        // loader for that key accepts what is built here.
        Engine::CResourceInfo Info(Engine::ResourceEncoding::Ascii, "ahs", "text", 1, true, nullptr, nullptr);
        Engine::CResourceFileHeader Header(false);
        Header.SetFromInfo(Info);
        // Length and CRC are those of the text alone. They have to be set before Write, because
        // the header goes out in front of the text and is not touched again.
        Header.SetDataLength(static_cast<uint32_t>(_strText.size()));
        Header.SetDataCRC(Base::CCRC32(Base::CCRC32::Compute(_strText.data(), _strText.size())));
        Header.Write(Writer);
        Writer.WriteBytes(_strText.data(), static_cast<uint32_t>(_strText.size()));
    }
    return File;
}
} // namespace

// Takes a stream through four outcomes: loaded at once, queued, refused as damaged and refused for
// want of a loader. The key passed in picks the loader, and the resource is known by the name
// given, not by the file name.
TEST_F(ResourceManagerTest, StreamLoadsAtOnceOrQueuedWithTheirReader)
{
    const Base::CCRCString Key("ahstext");
    Manager().SetCheckLevel(Engine::ResourceCheck::CheckHeader);
    Base::CBuffer Now = TextFile("now");
    Base::CBuffer Later = TextFile("later");
    {
        Manager().SetDeferredLoading(false);
        Base::CStreamReader Reader(&Now);
        auto Text = Engine::CTypedResourceHandle<CTextResource>(Manager().LoadResourceFromStream(
            "in memory", Base::CFileName("Data/Texts/now.ahstext"), Reader, Key,
            static_cast<uint32_t>(Now.GetSize())));
        ASSERT_TRUE(Text.IsValidHandle());
        EXPECT_TRUE(Text->IsLoaded());
        EXPECT_EQ(Text->m_strText, "now");
        EXPECT_EQ(Text->GetName(), "in memory");
    }
    // Declared outside the block, so that it outlives the reader made inside.
    Engine::CTypedResourceHandle<CTextResource> Queued;
    {
        Manager().SetDeferredLoading(true);
        // The request keeps its own reader: the caller's may go first.
        Base::CStreamReader Reader(&Later);
        Queued = Manager().LoadResourceFromStream("queued", Base::CFileName("Data/Texts/later.ahstext"), Reader,
                                                  Key, static_cast<uint32_t>(Later.GetSize()));
        // Asked again while queued: still one request.
        Manager().LoadResourceFromStream("QUEUED", Base::CFileName("Data/Texts/later.ahstext"), Reader, Key,
                                         static_cast<uint32_t>(Later.GetSize()));
    }
    // "queued" and "QUEUED" are one name, so the second call added nothing to the queue.
    EXPECT_EQ(Manager().GetQueuedCount(), 1u);
    EXPECT_FALSE(Queued->IsLoaded());
    Manager().Update(0.0f);
    EXPECT_TRUE(Queued->IsLoaded());
    EXPECT_EQ(Queued->m_strText, "later");
    EXPECT_EQ(Queued->m_iLoadCount, 1);
    EXPECT_EQ(Events(), (Strings{"load in memory", "loaded in memory", "load queued", "loaded queued"}));

    // A damaged stream is refused like a damaged file.
    Manager().SetDeferredLoading(false);
    Base::CBuffer Damaged = TextFile("damaged");
    // The last byte belongs to the text, so the header still reads well and only the CRC of the
    // data gives the damage away.
    Damaged.GetData()[Damaged.GetSize() - 1] ^= 1;
    Base::CStreamReader Reader(&Damaged);
    EXPECT_THROW(Manager().LoadResourceFromStream("damaged", Base::CFileName("Data/Texts/d.ahstext"), Reader, Key,
                                                  static_cast<uint32_t>(Damaged.GetSize())),
                 Base::CException);

    // No loader for the key is refused with a report naming the data.
    TestSupport::CFatalThrows Fatal;
    TestSupport::CAssertionRecorder Recorder;
    Base::CStreamReader Again(&Now);
    EXPECT_FALSE(Manager()
                     .LoadResourceFromStream("odd", Base::CFileName("Data/odd.xyz"), Again, Base::CCRCString("xyz"), 1)
                     .IsValidHandle());
    EXPECT_TRUE(Recorder.Contains("No loader found for this stream (trying to load odd)"))
        << testing::PrintToString(Recorder.GetReports());
}

// The bytes saved must equal a file put together field by field, and the loader must read them
// back with the header checked. The first comparison would catch a mistake that saver and loader
// share, which a round trip alone would hide.
TEST_F(ResourceManagerTest, SavingToAStreamWritesTheWholeFileTheLoaderReads)
{
    Manager().SetDeferredLoading(false);
    Manager().SetCheckLevel(Engine::ResourceCheck::CheckHeader);
    auto Text = Manager().GetNamedResource<CTextResource>("written");
    Text->m_strText = "round trip";
    Base::CBuffer File;
    {
        Base::CStreamWriter Writer(&File);
        Manager().SaveResourceToStream(Text, Writer, Base::CCRCString("ahstext"));
    }
    const Base::CBuffer Expected = TextFile("round trip");
    // Compared as strings, so that a difference is printed as text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(File.GetData()), File.GetSize()),
              std::string(reinterpret_cast<const char*>(Expected.GetData()), Expected.GetSize()));

    Base::CStreamReader Reader(&File);
    auto Read = Engine::CTypedResourceHandle<CTextResource>(
        Manager().LoadResourceFromStream("read", Base::CFileName("Data/Texts/read.ahstext"), Reader,
                                         Base::CCRCString("ahstext"), static_cast<uint32_t>(File.GetSize())));
    EXPECT_EQ(Read->m_strText, "round trip");

    // A type without saver throws and writes nothing.
    Base::CBuffer Nothing;
    Base::CStreamWriter Writer(&Nothing);
    EXPECT_THROW(Manager().SaveResourceToStream(Text, Writer, Base::CCRCString("nol")), Base::CException);
    // The want of a saver has to be noticed before a header goes out, or half a file would be left
    // in the buffer.
    EXPECT_EQ(Nothing.GetSize(), 0u);
}

namespace
{
// Makes a text resource from the options' file name, under a name of its own.
class CTextImporter : public Engine::CResourceImporter
{
public:
    // Never opens the source and uses only its name, so the test needs no file. "Data/Texts/a.src"
    // gives a resource called "Imported a.src" whose text is the full name with backslashes.
    Engine::CResourceHandle Import(Engine::CResourceImporterOptions* _pOptions) override
    {
        auto Text = Engine::GetResourceManager().GetNamedResource<CTextResource>(
            "Imported " + _pOptions->m_FileName.GetFileName());
        Text->m_strText = _pOptions->m_FileName.GetFullFileName();
        return Text;
    }
};

using CTextImporterFactory = Engine::CResourceImporterFactoryOf<CTextImporter>;
} // namespace

// The extension of the source, here "src", picks the importer registered under its CRC. What comes
// back is an ordinary named resource, found, counted and freed like the others.
TEST_F(ResourceManagerTest, ImportingGoesThroughTheImporterOfTheSourceExtension)
{
    Manager().GetImporterManager()->AddResourceImporterFactory(Base::CCRCString("src"),
                                                               new CTextImporterFactory(Base::CCRCString("src")));
    Engine::CResourceImporterOptions Options;
    Options.m_FileName = Base::CFileName("Data/Texts/a.src");
    auto Imported = Engine::CTypedResourceHandle<CTextResource>(Manager().ImportResource(&Options));
    ASSERT_TRUE(Imported.IsValidHandle());
    EXPECT_EQ(Imported->m_strText, "Data\\Texts\\a.src");
    // Known under its name afterwards, in any letter case.
    EXPECT_EQ(Manager().GetLoadedResource("imported A.SRC"), Imported);
    Imported.Release();
    EXPECT_EQ(Manager().GetResourceCount(), 0u);
    Manager().GetImporterManager()->RemoveResourceImporterFactory(Base::CCRCString("src"));

    // No importer for the extension, or no options: fatal.
    TestSupport::CFatalThrows Fatal;
    TestSupport::CAssertionRecorder Recorder;
    Options.m_FileName = Base::CFileName("Data/Texts/a.unknown");
    EXPECT_THROW(Manager().ImportResource(&Options), TestSupport::CFatalThrown);
    EXPECT_THROW(Manager().ImportResource(nullptr), TestSupport::CFatalThrown);
}

// The name moves, the counts do not: each handle gives back what it took,
// so both resources go with their last handles and nothing is left for the
// shutdown to find.
TEST_F(ResourceManagerTest, RenamingOntoAnotherNameMovesOnlyTheName)
{
    auto A = Manager().GetNamedResource<CTextResource>("A");
    auto B = Manager().GetNamedResource<CTextResource>("B");
    // A second handle, so that B counts 2 and A counts 1, and a swap of the two counts would show.
    auto B2 = B;
    Manager().RenameResource(A, "a"); // case only: nothing changes
    EXPECT_EQ(A->GetName(), "A");
    // The name belongs to B until now. A takes it over and its old name leads nowhere, while B
    // lives on through its two handles with no name to find it by.
    Manager().RenameResource(A, "b");
    EXPECT_EQ(A->GetName(), "b");
    EXPECT_EQ(A->GetRefCount(), 1u);
    EXPECT_EQ(B->GetRefCount(), 2u);
    EXPECT_EQ(Manager().GetLoadedResource("B").GetResource(), A.Get());
    EXPECT_FALSE(Manager().GetLoadedResource("A").IsValidHandle());
    // B ends after it has lost its name. Its end must not remove the entry under that name, which
    // by now belongs to A.
    B.Release();
    B2.Release();
    // The name stays with the renamed resource.
    EXPECT_EQ(Manager().GetLoadedResource("B").GetResource(), A.Get());
    EXPECT_EQ(Manager().GetResourceCount(), 1u);
    A.Release();
    EXPECT_EQ(Manager().GetResourceCount(), 0u);
    EXPECT_FALSE(Manager().GetLoadedResource("B").IsValidHandle());
}

// A resource renamed keeps the name of its file; asked for afterwards under
// its new name as a file, or saved there, it takes another file name. Every
// name it was known under goes with it, or the next request for the first
// file would reach a freed entry.
TEST_F(ResourceManagerTest, ARenamedResourceThatTakesAnotherFileLeavesNoNameBehind)
{
    WriteFile(OnDisk("Texts/a.ahstext"), "alpha", true);
    WriteFile(OnDisk("Texts/b.ahstext"), "beta", true);
    Manager().SetDeferredLoading(false);
    // Two ways for the renamed resource to get a second file name: a load under its new name finds
    // it, or a save gives it the name of the file written.
    for (const bool bSave : {false, true})
    {
        SCOPED_TRACE(bSave ? "saved" : "loaded");
        auto A = Load("Data/Texts/a.ahstext");
        ASSERT_TRUE(A.IsValidHandle());
        Manager().RenameResource(A, bSave ? "Alias" : "Data\\Texts\\b.ahstext");
        // Stays empty in the saving pass, so its release below has nothing to give back there.
        Engine::CTypedResourceHandle<CTextResource> B;
        if (bSave)
            Manager().SaveResource(A, Base::CFileName("Data/Texts/c.ahstext"));
        else
            B = Load("Data/Texts/b.ahstext");
        A.Release();
        B.Release();
        // With the resource gone, none of its names may still lead to it; the request for the
        // first file below then has to read it anew and gives "alpha".
        EXPECT_EQ(Manager().GetResourceCount(), 0u);
        EXPECT_FALSE(Manager().GetLoadedResource("Data\\Texts\\a.ahstext").IsValidHandle());
        auto Again = Load("Data/Texts/a.ahstext");
        ASSERT_TRUE(Again.IsValidHandle());
        EXPECT_EQ(Again->m_strText, "alpha");
    }
}

// ---------------------------------------------------------------- master file

// A small data tree checked at each level against its headers and the master
// file that the manager itself wrote.
class ResourceManagerCheckTest : public testing::TestWithParam<Engine::ResourceCheck::Type>
{
};

// One manager writes the master file and a second loads the tree with it. Of the five files, good
// has no fault, corrupt has a wrong CRC in its header, listed and plain have a wrong CRC in the
// master file, and unlisted has no record there.
TEST_P(ResourceManagerCheckTest, FixtureTreeLoadsAsTheLevelAllows)
{
    TestSupport::CTempDir Dir;
    std::filesystem::create_directories(Dir.Join("Texts"));
    WriteFile(Dir.Join("Texts/good.ahstext"), "good", true);
    WriteFile(Dir.Join("Texts/corrupt.ahstext"), "corrupt", true, 77);
    WriteFile(Dir.Join("Texts/listed.ahstext"), "listed", true);
    WriteFile(Dir.Join("Texts/plain.txt"), "plain", false);
    WriteFile(Dir.Join("Texts/unlisted.txt"), "unlisted", false);
    const Base::CDirName DataFolder(Dir.GetPath() + "/");
    const Base::CFileName MasterName("Data/MasterFile.bhsmasterfile");

    {
        // Lives only in this block, so the manager under test starts with nothing but the files on
        // disk.
        ManagerFixtures::CTestApplication Writer;
        Writer.Manager().SetDataFolder(DataFolder);
        ASSERT_TRUE(Writer.Manager().Init());
        auto Master = Writer.Manager().GetNamedResource<Engine::CMasterFileData>("master");
        Master->SetCRC(Base::CFileName("Data/Texts/good.ahstext"), Base::CCRC32(Base::CCRC32::Compute("good", 4)));
        Master->SetCRC(Base::CFileName("Data/Texts/listed.ahstext"), Base::CCRC32(1));
        Master->SetCRC(Base::CFileName("Data/Texts/plain.txt"), Base::CCRC32(2));
        Writer.Manager().SaveResource(Master, MasterName);
    }

    ManagerFixtures::CTestApplication App;
    Engine::CResourceManager& Manager = App.Manager();
    Manager.SetDataFolder(DataFolder);
    Manager.SetCheckLevel(GetParam());
    // Folder, level and master file name are all set before Init, because the handle to the master
    // file has to be valid as soon as Init returns.
    Manager.SetMasterFileName(MasterName);
    ASSERT_TRUE(Manager.Init());
    ASSERT_TRUE(Manager.GetMasterFile().IsValidHandle());

    const char* const kNames[] = {"good.ahstext", "corrupt.ahstext", "listed.ahstext", "plain.txt", "unlisted.txt"};
    std::vector<Engine::CResourceHandle> Handles;
    for (const char* szName : kNames)
        Handles.push_back(Manager.LoadResource(Base::CFileName(std::string("Data/Texts/") + szName)));
    while (Manager.IsLoading())
        EXPECT_NO_THROW(Manager.Update(0.0f));
    // One digit per file in the order of kNames, so "10111" says that only the second,
    // corrupt.ahstext, was refused.
    std::string strLoaded;
    int iFailures = 0;
    for (size_t i = 0; i < Handles.size(); ++i)
    {
        strLoaded += Handles[i].GetResource()->IsLoaded() ? "1" : "0";
        iFailures += Handles[i].GetResource()->IsLoadFailed() ? 1 : 0;
    }

    // None accepts all five. CheckHeader refuses corrupt alone, as the master CRCs are not looked
    // at. UseMasterFile refuses listed and plain as well, but accepts unlisted, since a file
    // without a record has nothing to be compared with.
    switch (GetParam())
    {
    case Engine::ResourceCheck::None:
        EXPECT_EQ(strLoaded, "11111");
        break;
    case Engine::ResourceCheck::CheckHeader:
        EXPECT_EQ(strLoaded, "10111");
        break;
    case Engine::ResourceCheck::UseMasterFile:
        EXPECT_EQ(strLoaded, "10001");
        break;
    }
    // A file that is not loaded must be marked failed; none may be left undecided once the queue
    // is empty.
    EXPECT_EQ(iFailures, static_cast<int>(std::count(strLoaded.begin(), strLoaded.end(), '0')));
    // The records for good, listed and plain; loading files without a record adds no entry.
    EXPECT_EQ(Manager.GetMasterFile()->GetEntryCount(), 3u);

    // Saving records the new CRC; saving the master file records nothing of itself.
    auto Good = Engine::CTypedResourceHandle<CTextResource>(Handles[0]);
    // The text changes, so the record has to change with it. It replaces the old one, and the
    // count below is still 3.
    Good->m_strText = "better";
    const Base::CCRC32 Crc = Manager.SaveResource(Good, Base::CFileName("Data/Texts/good.ahstext"));
    EXPECT_EQ(Manager.GetMasterFile()->GetCRC(Base::CFileName("Data/Texts/good.ahstext")), Crc);
    Manager.SaveResource(Manager.GetMasterFile(), MasterName);
    EXPECT_EQ(Manager.GetMasterFile()->GetEntryCount(), 3u);

    // With everything released, the master file the manager holds is no leftover.
    Good.Release();
    // Good and the first entry of this list refer to the same resource, so both have to go before
    // the manager is shut down.
    Handles.clear();
    TestSupport::CFatalThrows Fatal;
    // A leftover resource would be a fatal error, which CFatalThrows turns into an exception and
    // so into a failed check.
    EXPECT_NO_THROW(App.ShutdownManager());
}

// Runs the tree once for each level, every time with a folder and managers of its own.
INSTANTIATE_TEST_SUITE_P(Levels, ResourceManagerCheckTest,
                         testing::Values(Engine::ResourceCheck::None, Engine::ResourceCheck::CheckHeader,
                                         Engine::ResourceCheck::UseMasterFile));

// A master file that is missing, empty or damaged leaves the table empty:
// every file is accepted as having no record, and a warning names the file.
TEST(ResourceManagerMasterFileTest, OneThatCannotBeReadLeavesTheTableEmpty)
{
    // Null content writes no file at all and empty content writes one of 0 bytes; only the last
    // row gets a header in front of its content.
    const struct
    {
        const char* m_szName;
        const char* m_szContent; // null: no file
        bool m_bHeader;
    } kCases[] = {
        {"missing", nullptr, false},
        {"empty", "", false},
        {"garbage", "not a master file at all", false},
        {"no table", "CRCS", true},
    };
    for (const auto& Case : kCases)
    {
        for (const bool bDeferred : {true, false})
        {
            SCOPED_TRACE(std::string(Case.m_szName) + (bDeferred ? " deferred" : " at once"));
            TestSupport::CTempDir Dir;
            std::filesystem::create_directories(Dir.Join("Texts"));
            WriteFile(Dir.Join("Texts/good.ahstext"), "good", true);
            if (Case.m_szContent != nullptr)
            {
                if (Case.m_bHeader)
                    WriteFile(Dir.Join("MasterFile.bhsmasterfile"), Case.m_szContent, true, 5);
                else
                    std::ofstream(Dir.Join("MasterFile.bhsmasterfile"), std::ios::binary) << Case.m_szContent;
            }

            // Recording starts before the manager is made, so a warning given as early as Init is
            // not lost.
            TestSupport::CLogRecorder Log;
            TestSupport::CFatalThrows Fatal;
            ManagerFixtures::CTestApplication App;
            Engine::CResourceManager& Manager = App.Manager();
            Manager.SetDataFolder(Base::CDirName(Dir.GetPath() + "/"));
            Manager.SetCheckLevel(Engine::ResourceCheck::UseMasterFile);
            Manager.SetMasterFileName(Base::CFileName("Data/MasterFile.bhsmasterfile"));
            // Set before Init, so that the mode already holds when the manager turns to its master
            // file.
            Manager.SetDeferredLoading(bDeferred);
            ASSERT_TRUE(Manager.Init());
            auto Good = Manager.LoadResource(Base::CFileName("Data/Texts/good.ahstext"));
            while (Manager.IsLoading())
                ASSERT_NO_THROW(Manager.Update(0.0f));
            ASSERT_TRUE(Good.IsValidHandle());
            // The level is UseMasterFile, so the file gets through only because a missing record
            // is allowed.
            EXPECT_TRUE(Good.GetResource()->IsLoaded());
            EXPECT_EQ(Log.Count("[Warning] Master file Data\\MasterFile.bhsmasterfile cannot be read"), 1u)
                << testing::PrintToString(Log.m_Lines);
            Good.Release();
            EXPECT_NO_THROW(App.ShutdownManager());
        }
    }
}

// ---------------------------------------------------------------- shutdown

TEST(ResourceManagerShutdownTest, LeftoverResourceIsFatal)
{
    TestSupport::CFatalThrows Fatal;
    ManagerFixtures::CTestApplication App;
    ASSERT_TRUE(App.Manager().Init());
    // This handle is the one thing that stands in the way of the shutdown. It is declared after
    // App, so it is given back first when the test ends.
    auto Held = App.Manager().GetNamedResource<CTextResource>("held");
    try
    {
        App.ShutdownManager();
        FAIL() << "no fatal error";
    }
    catch (const TestSupport::CFatalThrown& Thrown)
    {
        EXPECT_NE(Thrown.m_strReport.find("Some resources haven't been released!!"), std::string::npos);
    }
}
} // namespace
