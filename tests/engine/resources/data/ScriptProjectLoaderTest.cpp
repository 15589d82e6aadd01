/*
 * Checks what loading a script project file through the resource manager yields: the name the
 * project is held under, which of the listed files become its sources, and when projects and
 * sources leave the manager. The fixture registers loaders for the "zrass" and "zraso" extensions;
 * each test that loads then writes small files into the data folder, loads a project by file name
 * and compares contents, reports or resource counts. Sources have to be written before the project
 * that lists them is loaded. The counts reach zero once the handles are gone, which is how
 * leftovers show up.
 */
#include "engine/resources/data/ScriptProjectLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Exception.h"
#include "engine/resources/data/ScriptLoader.h"
#include "engine/resources/data/ScriptProject.h"
#include "tests/engine/resources/ResourceDataFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::CScriptProject;
using Engine::CTypedResourceHandle;
using Engine::CTypedScript;

namespace
{
// Script sources and objects are registered by the scripting side; these
// stand in for its loaders.
template <uint32_t Form>
class CTestScriptLoader : public Engine::CScriptLoader
{
public:
    // The resource is made under the requested name, and Form decides its type. CTypedScript<0>
    // and CTypedScript<1> are distinct types, so a handle for one kind can tell that it was given
    // the other.
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override
    {
        return Engine::GetResourceManager().GetNamedResource<CTypedScript<Form>>(_strName);
    }
};

class ScriptProjectLoaderTest : public ResourceDataFixtures::CDataFolderTest
{
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the two script types are registered only
        // while the base's own set-up is in force.
        CDataFolderTest::SetUp();
        AddScriptType("zrass", new CTestScriptLoader<0>());
        AddScriptType("zraso", new CTestScriptLoader<1>());
    }
    void TearDown() override
    {
        // Removal goes by the same hashed extension that AddScriptType registered, so an extension
        // added in SetUp needs its line here too.
        Manager().GetLoaderManager()->RemoveResourceLoaderFactory(Base::CCRCString("zrass"));
        Manager().GetLoaderManager()->RemoveResourceLoaderFactory(Base::CCRCString("zraso"));
        CDataFolderTest::TearDown();
    }

    // The info and the loader are handed over as raw pointers, and the fixture neither keeps nor
    // deletes them. The extension serves twice, hashed as the lookup key and as plain text inside
    // the info.
    void AddScriptType(const char* _szExtension, Engine::CResourceLoader* _pLoader)
    {
        Manager().GetLoaderManager()->AddResourceLoaderFactory(
            Base::CCRCString(_szExtension),
            new Engine::CResourceInfo(Engine::ResourceEncoding::Ascii, "", _szExtension, 1, false, _pLoader, nullptr));
    }

    CTypedResourceHandle<CScriptProject> LoadProject(const std::string& _strBody,
                                                     const char* _szName = "Data/Scripts/TYX.bhsproj")
    {
        // Writing first makes the load read a real file. A second call with the same name writes
        // over the earlier body, and an exception from the load passes through to the test.
        WriteResource(_szName, _strBody);
        return Manager().LoadResource(Base::CFileName(_szName));
    }

    static std::vector<std::string> SourcesOf(const CScriptProject& _Project)
    {
        std::vector<std::string> Sources;
        // Tests give their source files different texts, so the list of contents shows both which
        // files were taken and in what order. GetFile(i) is dereferenced unchecked, so a project
        // must hold no empty entry.
        for (size_t i = 0; i < _Project.GetFileCount(); ++i)
            Sources.push_back(_Project.GetFile(i)->GetContent());
        return Sources;
    }
};

TEST_F(ScriptProjectLoaderTest, IsRegisteredWithoutHeaderOrSaver)
{
    Engine::CResourceInfo* pInfo = Manager().GetLoaderManager()->FindInfo(Base::CCRCString("bhsproj"));
    ASSERT_NE(pInfo, nullptr);
    EXPECT_TRUE(pInfo->m_pLoader->IsTypeOf(Engine::CScriptProjectLoader::GetStaticType()));
    EXPECT_FALSE(pInfo->m_bHasHeader);
    EXPECT_EQ(pInfo->m_Encoding, Engine::ResourceEncoding::Ascii);
    // The registered key "bhsproj" is the format "bhs" followed by the type "proj".
    EXPECT_EQ(pInfo->m_strFormat, "bhs");
    EXPECT_EQ(pInfo->m_strType, "proj");
    EXPECT_EQ(Manager().GetSaverManager()->FindInfo(Base::CCRCString("bhsproj")), nullptr);
}

TEST_F(ScriptProjectLoaderTest, FixtureIsKnownUnderItsNameWithItsSourcesInFileOrder)
{
    // Sorted by path, these three would come out as level, main, title, which differs from the
    // order expected below.
    WriteResource("Data/Scripts/Main.zrass", "main");
    WriteResource("Data/Scripts/Menus/Title.zrass", "title");
    WriteResource("Data/Scripts/Level.zrass", "level");
    TestSupport::CAssertionRecorder Reports;
    CTypedResourceHandle<CScriptProject> Project =
        LoadProject(ResourceDataFixtures::ReadFixture("TYX.bhsproj"));
    ASSERT_NE(Project.Get(), nullptr);
    EXPECT_EQ(Reports.GetCount(), 0u);
    EXPECT_TRUE(Project->IsLoaded());
    EXPECT_EQ(Project->GetName(), "Game");
    // The project is called "Game" but is looked up as "game", so this name lookup must not depend
    // on case. The file name below likewise finds the project with backslashes, although the load
    // asked with forward slashes.
    EXPECT_EQ(Manager().GetLoadedResource("game").GetResource(), Project.Get());
    // The file's name still finds it, so asking for the file again loads nothing new.
    EXPECT_EQ(Manager().GetLoadedResource("Data\\Scripts\\TYX.bhsproj").GetResource(), Project.Get());
    // File order, not the child nodes' names nor the alphabet.
    EXPECT_EQ(SourcesOf(*Project), (std::vector<std::string>{"main", "title", "level"}));
    EXPECT_TRUE(Project->GetEntryPoint().empty());
}

TEST_F(ScriptProjectLoaderTest, NameWithoutFilesGivesAnEmptyProject)
{
    CTypedResourceHandle<CScriptProject> Project = LoadProject("ROOT\n{\n Name Tools\n}\n");
    ASSERT_NE(Project.Get(), nullptr);
    EXPECT_EQ(Project->GetName(), "Tools");
    EXPECT_EQ(Project->GetFileCount(), 0u);
}

TEST_F(ScriptProjectLoaderTest, ProjectWithoutUsableNameOrWithDamagedTextIsRefused)
{
    // The source exists, so the first body below fails for its missing Name and not for a missing
    // file.
    WriteResource("Data/Scripts/Main.zrass", "main");
    // In order: no Name at all, a Name without a value, a Files block that is never closed, and an
    // empty file.
    for (const char* szBody : {"ROOT\n{\n Files\n {\n  F Data/Scripts/Main.zrass\n }\n}\n", "ROOT\n{\n Name\n}\n",
                               "ROOT\n{\n Name Game\n Files\n {\n", ""})
    {
        SCOPED_TRACE(szBody);
        EXPECT_THROW(LoadProject(szBody), Base::CException);
        // Nothing was renamed, and nothing the refused file asked for stays.
        EXPECT_EQ(Manager().GetResourceCount(), 0u);
    }
}

TEST_F(ScriptProjectLoaderTest, SourcesThatCannotBeLoadedOrAreNoSourcesAreLeftOut)
{
    WriteResource("Data/Scripts/Main.zrass", "main");
    WriteResource("Data/Scripts/Compiled.zraso", "object");
    TestSupport::CAssertionRecorder Reports;
    // The first entry climbs above the folder that holds Data, the second is an absolute path, the
    // third loads as an object where a source is wanted, and the fourth has no value. The good
    // entry comes last, so it is reached only if loading carries on after each of the others.
    CTypedResourceHandle<CScriptProject> Project = LoadProject("ROOT\n{\n Name Game\n Files\n {\n"
                                                               "  F Data/../../outside.zrass\n"
                                                               "  F /etc/outside.zrass\n"
                                                               "  F Data/Scripts/Compiled.zraso\n"
                                                               "  F\n"
                                                               "  F Data/Scripts/Main.zrass\n"
                                                               " }\n}\n");
    ASSERT_NE(Project.Get(), nullptr);
    EXPECT_EQ(SourcesOf(*Project), (std::vector<std::string>{"main"}));
    // The refusals quote the path with backslashes, while the project's own report further down
    // quotes the entry as the file spells it.
    EXPECT_TRUE(Reports.Contains("refused Data\\..\\..\\outside.zrass"));
    EXPECT_TRUE(Reports.Contains("refused \\etc\\outside.zrass"));
    EXPECT_TRUE(Reports.Contains("leaves out the source \"/etc/outside.zrass\""));
    EXPECT_TRUE(Reports.Contains("Invalid handle cast"));
    EXPECT_TRUE(Reports.Contains("leaves out the source \"\""));
}

// Projects that list themselves or each other: only script sources are taken
// as files, so each project loads once with one report, nothing is left in
// the queue and no project is made again for its own file.
TEST_F(ScriptProjectLoaderTest, ProjectsListingProjectsLoadOnceWithOneReport)
{
    // Both Self and A list one project and this source, so each load should give one report and
    // one source. B is listed by A but never taken, so it adds neither a report nor a resource.
    WriteResource("Data/Scripts/Main.zrass", "main");
    WriteResource("Data/Scripts/Self.bhsproj", "ROOT\n{\n Name Self\n Files\n {\n"
                                               "  F Data/Scripts/Self.bhsproj\n  F Data/Scripts/Main.zrass\n }\n}\n");
    WriteResource("Data/Scripts/A.bhsproj", "ROOT\n{\n Name A\n Files\n {\n"
                                            "  F Data/Scripts/B.bhsproj\n  F Data/Scripts/Main.zrass\n }\n}\n");
    WriteResource("Data/Scripts/B.bhsproj", "ROOT\n{\n Name B\n Files\n {\n  F Data/Scripts/A.bhsproj\n }\n}\n");
    // The files are written once and loaded in all four rounds, so a round must leave nothing
    // loaded for the next one to find.
    for (const bool bDeferred : {false, true})
    {
        for (const char* szFile : {"Data/Scripts/Self.bhsproj", "Data/Scripts/A.bhsproj"})
        {
            SCOPED_TRACE(std::string(szFile) + (bDeferred ? " deferred" : " at once"));
            Manager().SetDeferredLoading(bDeferred);
            TestSupport::CAssertionRecorder Reports;
            {
                // The handle lives in an inner block, so that it is gone before the resource count
                // after the block is taken.
                CTypedResourceHandle<CScriptProject> Project = Manager().LoadResource(Base::CFileName(szFile));
                // The bound turns a load that never finishes into a failed check below instead of
                // a test that hangs.
                for (int i = 0; i < 1000 && Manager().IsLoading(); ++i)
                    Manager().Update(0.0f);
                EXPECT_EQ(Manager().GetQueuedCount(), 0u);
                ASSERT_NE(Project.Get(), nullptr);
                EXPECT_TRUE(Project->IsLoaded());
                EXPECT_EQ(SourcesOf(*Project), (std::vector<std::string>{"main"}));
                // The project and its one source: no copies of the project.
                EXPECT_EQ(Manager().GetResourceCount(), 2u);
                // Asking for the file again finds the same project.
                EXPECT_EQ(CTypedResourceHandle<CScriptProject>(Manager().LoadResource(Base::CFileName(szFile))).Get(),
                          Project.Get());
            }
            // Counted after the second request for the file as well, so one report also means that
            // finding the loaded project again reported nothing.
            EXPECT_EQ(Reports.GetCount(), 1u) << testing::PrintToString(Reports.GetReports());
            EXPECT_TRUE(Reports.Contains("bhsproj\", which is no script source"));
            // With the handle gone, the project and its source must both have left the manager.
            EXPECT_EQ(Manager().GetResourceCount(), 0u);
        }
    }
}

// Two projects of one Name: the later takes the name, each stays found under
// its file, and each goes with its own handles, whichever goes first, so the
// shutdown finds nothing left.
TEST_F(ScriptProjectLoaderTest, TwoProjectsOfOneNameEachGoWithTheirOwnHandles)
{
    WriteResource("Data/Scripts/Main.zrass", "main");
    for (const char* szFile : {"Data/Scripts/One.bhsproj", "Data/Scripts/Two.bhsproj"})
        WriteResource(szFile, "ROOT\n{\n Name Game\n Files\n {\n  F Data/Scripts/Main.zrass\n }\n}\n");
    for (const bool bFirstGoesFirst : {true, false})
    {
        SCOPED_TRACE(bFirstGoesFirst ? "first released first" : "second released first");
        CTypedResourceHandle<CScriptProject> One = Manager().LoadResource(Base::CFileName("Data/Scripts/One.bhsproj"));
        CTypedResourceHandle<CScriptProject> Two = Manager().LoadResource(Base::CFileName("Data/Scripts/Two.bhsproj"));
        ASSERT_NE(One.Get(), nullptr);
        ASSERT_NE(Two.Get(), nullptr);
        ASSERT_NE(One.Get(), Two.Get());
        // Both projects are called Game, and Two was loaded later, so the shared name leads to Two
        // while One is still found under its file name.
        EXPECT_EQ(Manager().GetLoadedResource("Game").GetResource(), Two.Get());
        EXPECT_EQ(Manager().GetLoadedResource("Data\\Scripts\\One.bhsproj").GetResource(), One.Get());
        // The one reference is the test's own handle: if the manager or the other project counted
        // one too, the releases below would not free the project.
        EXPECT_EQ(One->GetRefCount(), 1u);
        EXPECT_EQ(Two->GetRefCount(), 1u);
        // Both orders matter, because one project holds the shared name and the other does not,
        // and neither may leave an entry behind when it goes.
        if (bFirstGoesFirst)
        {
            One.Release();
            Two.Release();
        }
        else
        {
            Two.Release();
            One.Release();
        }
        // The source listed by both projects has to go as well, once the second of them is
        // released.
        EXPECT_EQ(Manager().GetResourceCount(), 0u);
        EXPECT_FALSE(Manager().GetLoadedResource("Game").IsValidHandle());
    }
}
} // namespace
