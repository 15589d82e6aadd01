// The game layer adds its own file types and window types through the lower
// libraries' public calls. These tests do the same from outside the engine
// and GUI libraries, with classes of their own.
#include <gtest/gtest.h>

#include <memory>

#include "base/CommandFactorySet.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/data/Script.h"
#include "engine/resources/data/ScriptLoader.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/creation/CreationCommands.h"
#include "gui/creation/GuiCommandInterpreter.h"
#include "tests/engine/resources/ResourceDataFixtures.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
// Inherits the reading of the file from the engine's script loader and decides only which resource
// class is made: a source script, fetched by name from the global resource manager.
class CLevelTextLoader : public Engine::CScriptLoader
{
    BASE_DECLARE_TYPE(CLevelTextLoader, Engine::CScriptLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override
    {
        return Engine::GetResourceManager().GetNamedResource<Engine::CTypedScript<Engine::ScriptForm::Source>>(
            _strName);
    }
};

// Another library's loader of the same extension.
class CRivalLevelTextLoader : public CLevelTextLoader
{
    // Its own run-time type is the one thing that sets this loader apart from its parent.
    BASE_DECLARE_TYPE(CRivalLevelTextLoader, CLevelTextLoader)
};

// The extension is the two strings after the encoding joined: "ahs" and "leveltext" give
// "ahsleveltext".
const Engine::CResourceTypeRow kLevelRows[] = {
    {"ahsleveltext", Engine::ResourceEncoding::Ascii, "ahs", "leveltext", 1, true,
     Engine::kLoaderOf<CLevelTextLoader>, nullptr},
};
// Equal to the row above in everything but the loader, so a refusal to remove it shows that the
// extension alone does not identify a registration.
const Engine::CResourceTypeRow kClashingRow = {
    "ahsleveltext", Engine::ResourceEncoding::Ascii, "ahs", "leveltext", 1, true,
    Engine::kLoaderOf<CRivalLevelTextLoader>, nullptr};

class GameLayerResourceTypeTest : public ResourceDataFixtures::CDataFolderTest
{
protected:
    Engine::CResourceLoaderManager& Loaders() { return *Manager().GetLoaderManager(); }
    // Collects reports through the whole test body, so a count covers everything since the last
    // Clear().
    TestSupport::CAssertionRecorder m_Reports;
};

TEST_F(GameLayerResourceTypeTest, ARowRegisteredFromOutsideLoadsItsFilesUntilUnregistered)
{
    ASSERT_TRUE(Loaders().Register(kLevelRows));
    const Engine::CResourceInfo* pInfo = Loaders().FindInfo(Base::CCRCString("ahsleveltext"));
    ASSERT_NE(pInfo, nullptr);
    EXPECT_TRUE(pInfo->m_pLoader->IsTypeOf(CLevelTextLoader::GetStaticType()));
    EXPECT_TRUE(pInfo->IsValid());

    WriteResource("Data/Levels/One.ahsleveltext", "Waves 3\n");
    Engine::CTypedResourceHandle<Engine::CScript> Level =
        Manager().LoadResource(Base::CFileName("Data/Levels/One.ahsleveltext"));
    ASSERT_NE(Level.Get(), nullptr);
    EXPECT_EQ(Level->GetContent(), "Waves 3\n");
    // Drops the test's handle before the row goes, so it holds no resource of this type while the
    // loader is unregistered.
    Level.Release();

    EXPECT_TRUE(Loaders().Unregister(kLevelRows));
    EXPECT_EQ(Loaders().FindInfo(Base::CCRCString("ahsleveltext")), nullptr);
    // The full cycle of registering, loading and unregistering has to pass without a single
    // report.
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(GameLayerResourceTypeTest, TwiceOrNeverRegisteredIsReportedAndFreesNothingTwice)
{
    // The baseline for the last check: after all the refused and accepted calls the table must be
    // back at this size.
    const size_t EngineCount = Loaders().GetInfoCount();
    EXPECT_FALSE(Loaders().Unregister(kLevelRows));
    EXPECT_TRUE(m_Reports.Contains("No type is registered for this extension (ahsleveltext)"));

    ASSERT_TRUE(Loaders().Register(kLevelRows));
    // Kept to compare addresses later: a refused registration must leave this very entry in place,
    // not an equal one built anew.
    const Engine::CResourceInfo* pFirst = Loaders().FindInfo(Base::CCRCString("ahsleveltext"));
    m_Reports.Clear();
    // Offering the same row again is refused just like a rival's, with one report for each
    // attempt, which makes two.
    EXPECT_FALSE(Loaders().Register(kLevelRows));
    EXPECT_FALSE(Loaders().Register(kClashingRow));
    EXPECT_EQ(m_Reports.GetCount(), 2u);
    EXPECT_TRUE(m_Reports.Contains("Loader for this extension already exists! (ahsleveltext)"));
    // The first registration keeps its entry, and only it may remove it.
    EXPECT_EQ(Loaders().FindInfo(Base::CCRCString("ahsleveltext")), pFirst);
    m_Reports.Clear();
    // The extension is registered, but with the other loader, so the call must fail and leave the
    // entry where it is.
    EXPECT_FALSE(Loaders().Unregister(kClashingRow));
    EXPECT_TRUE(m_Reports.Contains("This extension was registered by someone else"));
    EXPECT_EQ(Loaders().FindInfo(Base::CCRCString("ahsleveltext")), pFirst);

    EXPECT_TRUE(Loaders().Unregister(kLevelRows));
    m_Reports.Clear();
    // The row was removed just above, so this is the "never registered" case again: one report and
    // no second release of the loader.
    EXPECT_FALSE(Loaders().Unregister(kLevelRows));
    EXPECT_EQ(m_Reports.GetCount(), 1u);
    EXPECT_EQ(Loaders().GetInfoCount(), EngineCount);
}

// Adds nothing to the plain window but a type of its own, which lets the test tell that the
// factory built this class and not its base.
class CDeckSlot : public GUI::CWindow
{
    BASE_DECLARE_TYPE(CDeckSlot, GUI::CWindow)
public:
    using GUI::CWindow::CWindow;
};

class CDeckSlotCreationCommand final : public GUI::TCreationCommand<CDeckSlot>
{
    // The parent named here is GUI::CCreationCommand, not the template the class derives from in
    // C++.
    BASE_DECLARE_TYPE(CDeckSlotCreationCommand, GUI::CCreationCommand)
public:
    using TCreationCommand::TCreationCommand;
};

TEST(GameLayerWindowTypeTest, AWindowTypeRegisteredFromOutsideIsBuiltUntilUnregistered)
{
    TestSupport::CGuiHarness Harness;
    TestSupport::CAssertionRecorder Reports;
    GUI::CComponentFactory& Components = *Harness.Gui().GetComponentFactory();
    GUI::CGuiCommandInterpreter& Interpreter = *Harness.Gui().GetCommandInterpreter();
    const Base::CCRCString Type("DeckSlot");

    // The word, so creation-instruction files can use it, and the type.
    Base::CCommandFactorySet GameCommands;
    // The set takes ownership of the factory. From here on the interpreter can turn the word
    // "DeckSlot" into a command, although it was never handed the set directly.
    ASSERT_TRUE(GameCommands.Add(std::make_unique<GUI::TGuiCommandFactory<CDeckSlotCreationCommand>>(Type)));
    std::unique_ptr<GUI::CGuiCommand> pRootCommand(Interpreter.CreateGuiCommand("DeckSlot"));
    ASSERT_NE(pRootCommand, nullptr);
    EXPECT_TRUE(pRootCommand->IsTypeOf(CDeckSlotCreationCommand::GetStaticType()));
    // The node keeps the bare pointer while pRootCommand stays the owner, so the command must live
    // until the instruction is removed. Further down, m_Data is compared with this same pointer.
    ASSERT_TRUE(Components.AddCreationInstruction(Type, GUI::CCreationNode(pRootCommand.get())));

    GUI::CWindow* pSlot = Components.CreateComponent(Type, Base::CCRCString("Slot1"));
    ASSERT_NE(pSlot, nullptr);
    EXPECT_TRUE(pSlot->IsTypeOf(CDeckSlot::GetStaticType()));
    EXPECT_EQ(pSlot->GetName(), Base::CCRCString("Slot1"));
    GUI::CComponentFactory::DestroyComponent(pSlot);

    // A second registration of the type leaves the first in place.
    GUI::CCreationNode Other(nullptr);
    // The refused node carries a null command; had it replaced the first, the next check would
    // find null in m_Data.
    EXPECT_FALSE(Components.AddCreationInstruction(Type, Other));
    EXPECT_EQ(Components.GetCreationInstruction(Type)->m_Data, pRootCommand.get());
    // So does a second factory of the word from the same layer, reported.
    EXPECT_FALSE(GameCommands.Add(std::make_unique<GUI::TGuiCommandFactory<CDeckSlotCreationCommand>>(Type)));
    EXPECT_TRUE(Reports.Contains("This layer registered a command factory of that name already"));

    // The game's release step.
    Components.RemoveCreationInstruction(Type);
    // Removing the instruction stops windows of the type from being built; the word itself goes
    // only with this release. The two checks below cover one half each.
    GameCommands.Release();
    EXPECT_EQ(Components.CreateComponent(Type, Base::CCRCString("Slot2")), nullptr);
    EXPECT_EQ(Interpreter.CreateGuiCommand("DeckSlot"), nullptr);
    // The GUI's own words are untouched.
    std::unique_ptr<GUI::CGuiCommand> pButton(Interpreter.CreateGuiCommand("Button"));
    EXPECT_NE(pButton, nullptr);
}
} // namespace
