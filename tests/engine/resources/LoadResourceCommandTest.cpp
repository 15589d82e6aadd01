/*
 * Runs the LoadResource command against a real resource manager whose data folder is a temporary
 * directory. Some tests go through the interpreter by text, another builds the command from its
 * factory to reach Execute, Undo and the handle directly. Resource counts show who still holds a
 * resource, and recorded events show which files were really loaded.
 */
#include "engine/resources/LoadResourceCommand.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/CommandInterpreter.h"
#include "tests/engine/resources/ManagerFixtures.h"
#include "tests/support/TestSupport.h"

namespace
{
class LoadResourceCommandTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The data folder stands for the Data/ prefix, so Data/Texts/a.ahstext is found at
        // Texts/a.ahstext in the temporary directory.
        std::filesystem::create_directories(m_Dir.Join("Texts"));
        ManagerFixtures::WriteFile(m_Dir.Join("Texts/a.ahstext"), "a", true);
        ManagerFixtures::WriteFile(m_Dir.Join("Texts/b.ahstext"), "b", true);
        Manager().SetDataFolder(Base::CDirName(m_Dir.GetPath() + "/"));
        ASSERT_TRUE(Manager().Init());
        ASSERT_TRUE(m_Interpreter.Init());
    }

    Engine::CResourceManager& Manager() { return m_App.Manager(); }

    // Declared first and so destroyed last: the directory outlives the application and the
    // interpreter.
    TestSupport::CTempDir m_Dir;
    ManagerFixtures::CTestApplication m_App;
    Base::CCommandInterpreter m_Interpreter;
};

TEST_F(LoadResourceCommandTest, QueuesTheFirstFileAndTheRequestKeepsItUntilLoaded)
{
    EXPECT_TRUE(m_Interpreter.ExecuteCommand("LoadResource Data/Texts/a.ahstext Data/Texts/b.ahstext"));
    // The command is gone; its queued request holds the resource.
    EXPECT_EQ(Manager().GetQueuedCount(), 1u);
    EXPECT_TRUE(Manager().GetLoadedResource("Data\\Texts\\a.ahstext").IsValidHandle());
    // Only the first parameter is used; the second name is neither queued nor loaded. Lookups here
    // use backslashes although the command was given forward slashes.
    EXPECT_FALSE(Manager().GetLoadedResource("Data\\Texts\\b.ahstext").IsValidHandle());
    Manager().Update(0.0f);
    EXPECT_EQ(ManagerFixtures::Events(),
              (std::vector<std::string>{"load Data\\Texts\\a.ahstext", "loaded Data\\Texts\\a.ahstext"}));
    // Once loaded, the request lets go of the last handle, so the resource leaves the manager.
    EXPECT_EQ(Manager().GetResourceCount(), 0u);
}

TEST_F(LoadResourceCommandTest, UndoReleasesTheHandleOnce)
{
    // With deferred loading off, Execute loads on the spot and no Update is needed before
    // IsLoaded.
    Manager().SetDeferredLoading(false);
    Engine::CLoadResourceCommandFactory Factory;
    Base::CCommand* pCommand = Factory.CreateCommand(Base::CCRCString("LoadResource"));
    auto* pLoad = Base::DynamicCast<Engine::CLoadResourceCommand>(pCommand);
    ASSERT_NE(pLoad, nullptr);
    Base::CArray<Base::CString> Params;
    Params.Add("Data/Texts/a.ahstext");
    pLoad->SetParams(Params);
    EXPECT_TRUE(pLoad->Execute());
    EXPECT_TRUE(pLoad->GetHandle().GetResource()->IsLoaded());
    pLoad->Undo();
    EXPECT_EQ(Manager().GetResourceCount(), 0u);
    // The first Undo already emptied the handle, so a repeat must change nothing.
    pLoad->Undo();
    EXPECT_FALSE(pLoad->GetHandle().IsValidHandle());
    Factory.ReleaseCommand(pCommand);
    Factory.ReleaseCommand(nullptr);
}

TEST_F(LoadResourceCommandTest, MissingOrRefusedNamesFail)
{
    // In order: no name, a path climbing out of its folder, an absolute path, and an extension
    // without a loader.
    const char* const kTexts[] = {"LoadResource", "LoadResource ../Texts/a.ahstext",
                                  "LoadResource /etc/a.ahstext", "LoadResource Data/Texts/a.nosuchtype"};
    for (const char* szText : kTexts)
    {
        SCOPED_TRACE(szText);
        TestSupport::CAssertionRecorder Recorder;
        EXPECT_FALSE(m_Interpreter.ExecuteCommand(szText));
        EXPECT_GT(Recorder.GetCount(), 0u);
    }
    EXPECT_EQ(Manager().GetResourceCount(), 0u);
}

TEST_F(LoadResourceCommandTest, FactoryLeavesWithTheManager)
{
    // The factory table is reached without the manager, so an entry left behind would outlast it.
    EXPECT_EQ(Base::CommandsFactories().count(Base::CCRCString("LoadResource")), 1u);
    m_App.ShutdownManager();
    EXPECT_EQ(Base::CommandsFactories().count(Base::CCRCString("LoadResource")), 0u);
}
} // namespace
