/*
 * Checks the script interface of the deck and tool slot widgets by compiling small AngelScript
 * programs and running their functions against a live GUI. The fixture sets up the GUI, one open
 * form and the registered script interface; a test then calls Build once and Run for the functions
 * it needs, Make first, since later functions use the slots and script globals Make leaves behind.
 * Results come back two ways: scripts write strings to g_Records, and the C++ side looks at the
 * form's children, the exception text and the subscription counters. Both file-level globals are
 * set afresh for every test by the fixture's constructor.
 */
#include "td/script/SlotWidgetsAPI.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/Buffer.h"
#include "base/StreamReader.h"
#include "engine/resources/ResourceManager.h"
#include "game/GameScriptApi.h"
#include "gui/core/GuiModule.h"
#include "gui/creation/ComponentCreationInstructionSet.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/forms/Form.h"
#include "gui/widgets/Gauge.h"
#include "scripting/AngelScriptClass.h"
#include "scripting/AngelScriptCompiler.h"
#include "scripting/GuiBindingKit.h"
#include "scripting/ScriptApi.h"
#include "scripting/ScriptHandle.h"
#include "td/app/ScriptAPI.h"
#include "td/level/SlotButtons.h"
#include "tests/gui/style/StyleFixtures.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
using namespace AngelScript;
using SetHandle = Engine::CTypedResourceHandle<GUI::CComponentCreationInstructionSet>;

// Filled from script through Record, in call order, so comparing the whole vector checks order and
// count as well as content. Tests clear it between phases when earlier entries would hide what a
// later phase wrote.
std::vector<std::string> g_Records;
// A global because the lambda registered as TestForm() captures nothing and has no other way to
// reach the form. Valid from the constructor until the destructor resets it.
GUI::CForm* g_pForm = nullptr;

void Record(const Base::CString& _strText)
{
    g_Records.push_back(_strText);
}

// Slots as an interface file makes them, and a text under the deck slot's
// instruction name for the wrong-class case.
const char* const kSlotsFile = R"(ROOT
{
	Type HudDeckSlot DeckSlot
	{
		Child Image Image
		{
			WindowStyleClassName Button.Image
		}
		Child Gauge ReuseGauge
		{
			WindowPosition 0 0.75
			WindowSize 1 0.25
		}
		Child Image ReuseFlash
		{
			WindowStyleClassName Image
		}
	}
	Type HudToolSlot ToolSlot
	{
		Child Image Image
		{
			WindowStyleClassName Button.Image
		}
	}
	Type HudLabel Text
	{
		WindowStyleClassName Text
	}
}
)";

// The real GUI with the shipped style and the slot commands the game's
// start-up registers, an open form the scripts put slots on, and a compiler
// with the whole script interface as the game registers it.
class SlotWidgetsAPITest : public ::testing::Test
{
protected:
    // Checks here are EXPECT, as gtest's ASSERT macros return from the function and cannot be used
    // in a constructor.
    SlotWidgetsAPITest()
    {
        g_Records.clear();
        // Set before the style is loaded, because the file names that follow are relative ones
        // starting with "Data/".
        m_Harness.App().m_Manager.SetDataFolder(Base::CDirName(std::string(OSTRAVEL_TEST_FIXTURES) + "/../../Data/"));
        m_Harness.Gui().ChangeStyleFromFile(Base::CFileName("Data/GUI/Default.ahszriss"));
        m_pFactory = m_Harness.Gui().GetComponentFactory();
        // The first of each pair is the instruction name that kSlotsFile writes after the type
        // name, as in "Type HudDeckSlot DeckSlot". The factory gets the raw command pointer while
        // the fixture stays responsible for deleting it.
        for (auto& [szName, pCommand] : m_Commands)
            EXPECT_TRUE(m_pFactory->AddCreationInstruction(szName, GUI::CCreationNode(pCommand), nullptr, szName));
        // The slot types come from memory: the bytes are built from kSlotsFile and read through
        // the stream, and the path below only names the resource.
        const std::string strFile = StyleFixtures::MakeStyleFile(kSlotsFile, "zrcci");
        Base::CBuffer File(strFile.data(), strFile.size());
        Base::CStreamReader Reader(&File);
        // Kept in a member, not a local, so the handle lasts through the test body, where scripts
        // create widgets from these types.
        m_Set = SetHandle(Engine::GetResourceManager().LoadResourceFromStream(
            "Data/GUI/Hud.ahszrcci", Base::CFileName("Data/GUI/Hud.ahszrcci"), Reader, Base::CCRCString("ahszrcci"),
            uint32_t(strFile.size())));
        GUI::CGuiModule* pModule = m_Harness.Gui().CreateModule("Level");
        pModule->ActivateInputHandle();
        g_pForm = static_cast<GUI::CForm*>(
            m_pFactory->CreateComponent(Base::CCRCString("DefaultForm"), Base::CCRCString("Form")));
        pModule->AddForm(g_pForm);
        g_pForm->Show();

        m_Compiler.Init();
        {
            // The inner block limits the recorder to the registration calls. The count is copied
            // to a member before the recorder goes, and the first test expects it to be zero.
            TestSupport::CAssertionRecorder Assertions;
            std::vector<Scripting::SScriptApiStep> Steps = Scripting::GetScriptApiSteps();
            Scripting::InsertScriptApiStep(Steps, "Sound", {"Game", &Game::RegisterGameScriptAPI});
            Scripting::RegisterScriptApi(&m_Compiler, Steps);
            TD::RegisterScriptAPI(&m_Compiler);
            m_uRegistrationAssertions = Assertions.GetCount();
        }
        // These two helpers exist for the tests alone and are registered after the recorder's
        // block, so they don't affect its count. They must follow the main registration, because
        // AngelScript needs CString and CForm to be known before a declaration can name them.
        Scripting::RegisterGlobalFunction(&m_Compiler, "void Record(const CString&in)", &Record);
        Scripting::GuiBinding::RegisterCheckedGlobal(&m_Compiler, "CForm@ TestForm()", []() { return g_pForm; });
    }
    // The module belongs to the script engine, so it is discarded while the engine still exists.
    // The commands are taken out of the factory before being deleted, or it would keep dangling
    // pointers. The factory is still there at this point, since m_Harness is destroyed only after
    // this body has run.
    ~SlotWidgetsAPITest() override
    {
        if (m_pModule != nullptr)
            m_pModule->Discard();
        m_Compiler.Shutdown();
        g_pForm = nullptr;
        for (auto& [szName, pCommand] : m_Commands)
        {
            if (m_pFactory->HasCreationInstruction(szName))
                m_pFactory->RemoveCreationInstruction(szName);
            delete pCommand;
        }
    }

    asIScriptEngine* Engine() { return m_Compiler.GetASEngine(); }

    // Returns false when the source does not compile, as AngelScript reports errors with negative
    // codes. The module pointer is kept even then, so the destructor or the next Build discards
    // it. Script globals live in the module and keep their values from one Run to the next, until
    // another Build replaces them.
    bool Build(const std::string& _strSource)
    {
        if (m_pModule != nullptr)
            m_pModule->Discard();
        m_pModule = Engine()->GetModule("Test", asGM_ALWAYS_CREATE);
        m_pModule->AddScriptSection("Test", _strSource.c_str(), _strSource.size());
        return m_pModule->Build() >= 0;
    }

    // Runs "void <name>()" of the built module; the script exception's text,
    // empty when it ran through.
    std::string Run(const char* _szName)
    {
        const std::string strDeclaration = std::string("void ") + _szName + "()";
        asIScriptFunction* pFunction = m_pModule->GetFunctionByDecl(strDeclaration.c_str());
        // EXPECT rather than ASSERT, because ASSERT cannot return from a function with a string
        // result. The "missing" text makes the caller's comparison with an empty string fail too.
        EXPECT_NE(pFunction, nullptr) << strDeclaration;
        if (pFunction == nullptr)
            return "missing";
        asIScriptContext* pContext = Engine()->CreateContext();
        pContext->Prepare(pFunction);
        std::string strException;
        // The text belongs to the context, so it is copied into the string before the context is
        // released.
        if (pContext->Execute() == asEXECUTION_EXCEPTION)
            strException = pContext->GetExceptionString();
        pContext->Release();
        return strException;
    }

    // Gives C++ access to a slot that a script made. It looks at the form's direct children only,
    // in sibling order, and returns null if none is a deck slot; with several, the earliest still
    // on the form wins.
    TD::CDeckSlot* FirstDeckSlot() const
    {
        for (GUI::CWindow* pChild = g_pForm->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
        {
            if (auto* pSlot = Base::DynamicCast<TD::CDeckSlot>(pChild))
                return pSlot;
        }
        return nullptr;
    }

    // Declared first so that it is built before and destroyed after the members that depend on the
    // GUI.
    TestSupport::CGuiHarness m_Harness;
    // Owned raw pointers, deleted in the destructor.
    std::pair<const char*, GUI::CGuiCommand*> m_Commands[2] = {
        {"DeckSlot", new TD::CDeckSlotCreationCommand("DeckSlot")},
        {"ToolSlot", new TD::CToolSlotCreationCommand("ToolSlot")},
    };
    GUI::CComponentFactory* m_pFactory = nullptr;
    SetHandle m_Set;
    Scripting::CAngelScriptCompiler m_Compiler;
    // Null until the first Build, and owned by the engine: it ends with Discard, not delete.
    asIScriptModule* m_pModule = nullptr;
    size_t m_uRegistrationAssertions = 0;
};

TEST_F(SlotWidgetsAPITest, BothTypesOfferTheWindowButtonAndTheirOwnDeclarations)
{
    EXPECT_EQ(m_uRegistrationAssertions, 0u);
    // Lookup is by full declaration, so a changed parameter, return type or const makes the method
    // count as absent.
    const std::vector<const char*> Shared = {
        "const CFloat2& GetAbsolutePosition()const", "void SetAbsoluteSize(const CSize2f&in )",
        "CWindow@ GetChild(const CString&in)", "void RegisterToEventHidden(CWindowEventHandler@+)",
        "void SetText(const CString&in)", "CImage@ GetImageComponent() const", "void SetLocked(bool)const",
        "void Unlock()", "void RegisterToEventClick(const CButtonEventHandler@+)",
        "void UnregisterFromEventClick(CButtonEventHandler@+)", "CWindow@ opImplCast()", "CButton@ opImplCast()"};
    const std::vector<const char*> DeckOnly = {
        "void SetReuseTime(float)", "void Reuse()", "void Flash()", "CGauge@ GetGauge()",
        "void RegisterToEventReuseTimeOver(CReuseTimeOverEventHandler@+)",
        "void UnregisterFromEventReuseTimeOver(CReuseTimeOverEventHandler@+)"};
    for (const char* szType : {"CDeckSlot", "CToolSlot"})
    {
        asITypeInfo* pType = Engine()->GetTypeInfoByName(szType);
        ASSERT_NE(pType, nullptr) << szType;
        for (const char* szMethod : Shared)
            EXPECT_NE(pType->GetMethodByDecl(szMethod), nullptr) << szType << ": " << szMethod;
        const bool bDeck = std::string(szType) == "CDeckSlot";
        // Checked in both directions: the deck slot must have these methods and the tool slot must
        // not.
        for (const char* szMethod : DeckOnly)
            EXPECT_EQ(pType->GetMethodByDecl(szMethod) != nullptr, bDeck) << szType << ": " << szMethod;
    }
    // DestroyComponent is overloaded on the handle type, so finding one overload says nothing
    // about the other.
    for (const char* szFunction :
         {"CDeckSlot@ CreateDeckSlot(const CString&in, const CString&in)", "void DestroyComponent(CDeckSlot@)",
          "CToolSlot@ CreateToolSlot(const CString&in, const CString&in)", "void DestroyComponent(CToolSlot@)"})
        EXPECT_NE(Engine()->GetGlobalFunctionByDecl(szFunction), nullptr) << szFunction;
    // The explicit casts back live on the bases.
    for (const char* szBase : {"CWindow", "CButton"})
    {
        asITypeInfo* pBase = Engine()->GetTypeInfoByName(szBase);
        ASSERT_NE(pBase, nullptr);
        EXPECT_NE(pBase->GetMethodByDecl("CDeckSlot@ opCast()"), nullptr) << szBase;
        EXPECT_NE(pBase->GetMethodByDecl("CToolSlot@ opCast()"), nullptr) << szBase;
    }
}

TEST_F(SlotWidgetsAPITest, ScriptsCreatePlaceCastAndDestroySlots)
{
    // g_Deck is a script global so that UseAfterDestroy can still reach the slot after Make has
    // returned. The tool is held only by locals and destroyed at the end of Make.
    ASSERT_TRUE(Build(R"(
CDeckSlot@ g_Deck;
void Make()
{
    @g_Deck = CreateDeckSlot("HudDeckSlot", "Deck0");
    CToolSlot@ Tool = CreateToolSlot("HudToolSlot", "Zapper");
    TestForm().AddChildOnEnd(g_Deck);
    TestForm().AddChildOnEnd(Tool);
    g_Deck.SetAbsoluteX(100);
    Tool.SetText("Z");
    Record(Tool.GetText());
    Record(g_Deck.GetGauge() is null ? "no gauge" : "gauge");
    CButton@ AsButton = Tool;
    CToolSlot@ Back = cast<CToolSlot>(AsButton);
    Record(Back is null ? "lost" : "same");
    CWindow@ AsWindow = g_Deck;
    Record(cast<CToolSlot>(AsWindow) is null ? "not a tool" : "tool");
    DestroyComponent(Tool);
}
void Unknown()
{
    Record(CreateDeckSlot("NoSuchSlot", "X") is null ? "null" : "made");
}
void DestroyNothing()
{
    CDeckSlot@ Nothing;
    DestroyComponent(Nothing);
    CToolSlot@ NoTool;
    DestroyComponent(NoTool);
}
void UseAfterDestroy()
{
    DestroyComponent(g_Deck);
    g_Deck.Reuse();
}
)"));
    EXPECT_EQ(Run("Make"), "");
    EXPECT_EQ(g_Records, (std::vector<std::string>{"Z", "gauge", "same", "not a tool"}));
    // Two slots were added and the tool was destroyed, which leaves the deck slot alone.
    EXPECT_EQ(g_pForm->GetChildCount(), 1u);
    TD::CDeckSlot* pSlot = FirstDeckSlot();
    ASSERT_NE(pSlot, nullptr);
    EXPECT_EQ(pSlot->GetAbsolutePosition().x, 100.0f);

    // Emptied so the later check can show that Unknown stopped inside CreateDeckSlot: had the call
    // returned, even with null, Record would have written "null" or "made".
    g_Records.clear();
    {
        // An unknown type is the script's mistake: its exception, and no
        // complaint of the factory's; destroying nothing is no mistake.
        TestSupport::CAssertionRecorder Assertions;
        EXPECT_EQ(Run("Unknown"), "There is no GUI type \"NoSuchSlot\" to create");
        EXPECT_EQ(Run("DestroyNothing"), "");
        EXPECT_EQ(Assertions.GetCount(), 0u);
    }
    EXPECT_TRUE(g_Records.empty());

    // Only the presence of an exception is required, not its wording. The child count of zero
    // shows that the destroy went through before the call on the dead slot failed.
    EXPECT_NE(Run("UseAfterDestroy"), "");
    EXPECT_EQ(g_pForm->GetChildCount(), 0u);
}

// The script's mistake: a script exception (which the program reports with
// the script's file and line), and nothing is built.
TEST_F(SlotWidgetsAPITest, AnInstructionOfAnotherClassIsAScriptException)
{
    // HudLabel is a type the factory knows, so this gets past the unknown-type error seen with
    // "NoSuchSlot" and reaches the check of the window's class.
    ASSERT_TRUE(Build(R"(
void Wrong() { CreateDeckSlot("HudLabel", "Label"); }
)"));
    TestSupport::CAssertionRecorder Reports;
    EXPECT_EQ(Run("Wrong"), "The GUI type \"HudLabel\" makes a window of another class than the one asked for");
    // The mismatch has to surface as the script exception alone, without a cast report from the
    // engine side.
    EXPECT_FALSE(Reports.Contains("Bad cast"));
    EXPECT_EQ(g_pForm->GetChildCount(), 0u);
}

TEST_F(SlotWidgetsAPITest, ReuseTimeOverReachesTheScriptOnceAndNotWhileLocked)
{
    // g_Ready is kept in a global because Leave must hand over the same handler object to
    // unregister it. Click is a local that goes out of scope with Make, yet the later click shows
    // its registration outlives it.
    ASSERT_TRUE(Build(R"(
class CHud : IEventHandler
{
    void OnReady(CDeckSlot@ _Slot) { Record("ready " + _Slot.GetText()); _Slot.Enable(); }
    void OnClick(CButton@ _Button) { Record("click"); }
}
CHud g_Hud;
CDeckSlot@ g_Slot;
CReuseTimeOverEventHandler@ g_Ready;
void Make()
{
    @g_Slot = CreateDeckSlot("HudDeckSlot", "Deck0");
    TestForm().AddChildOnEnd(g_Slot);
    CFloat2 At;
    At.x = 400;
    At.y = 300;
    g_Slot.SetAbsolutePosition(At);
    CSize2f Size;
    Size.width = 96;
    Size.height = 96;
    g_Slot.SetAbsoluteSize(Size);
    g_Slot.SetText("cannon");
    @g_Ready = CReuseTimeOverEventHandler();
    g_Ready.SetCallback(g_Hud, ReuseTimeOverEvent(g_Hud.OnReady));
    g_Slot.RegisterToEventReuseTimeOver(g_Ready);
    CButtonEventHandler Click;
    Click.SetCallback(g_Hud, ButtonEvent(g_Hud.OnClick));
    g_Slot.RegisterToEventClick(Click);
    g_Slot.SetReuseTime(2.5);
}
void Use() { g_Slot.Reuse(); g_Slot.Disable(); }
void Lock() { g_Slot.Lock(); }
void Unlock() { g_Slot.Unlock(); }
void Leave() { g_Slot.UnregisterFromEventReuseTimeOver(g_Ready); @g_Ready = null; }
void Destroy() { DestroyComponent(g_Slot); @g_Slot = null; }
)"));
    EXPECT_EQ(Run("Make"), "");
    TD::CDeckSlot* pSlot = FirstDeckSlot();
    ASSERT_NE(pSlot, nullptr);
    // One, although Make registers two handlers: the click handler is not part of this count.
    EXPECT_EQ(TD::GetSlotWidgetSubscriptionCount(), 1u);

    EXPECT_EQ(Run("Use"), "");
    EXPECT_EQ(pSlot->GetGauge()->GetValue(), 2.5f);
    EXPECT_FALSE(pSlot->IsEnabled());
    // 240 steps of 1/60 make four seconds. The 2.5 second reuse time is over after about 150 of
    // them, and the remaining 90 or so would reveal an event that fires again.
    for (int i = 0; i < 240; ++i)
        pSlot->Update(1.0f / 60.0f);
    EXPECT_EQ(g_Records, (std::vector<std::string>{"ready cannon"}));
    EXPECT_EQ(pSlot->GetGauge()->GetValue(), 0.0f);
    // Use disabled the slot, and OnReady enables it again.
    EXPECT_TRUE(pSlot->IsEnabled());

    // A press over the slot clicks at once unless the script locked it.
    g_Records.clear();
    const char* const aSteps[] = {"Lock", "Unlock"};
    for (const char* szStep : aSteps)
    {
        EXPECT_EQ(Run(szStep), "");
        // The slot covers 400 to 496 across and 300 to 396 down, so 440, 340 lies inside it.
        // Moving to 10, 10 afterwards takes the mouse off, so both rounds start from outside.
        m_Harness.MoveMouse(440, 340);
        m_Harness.PressMouse();
        m_Harness.ReleaseMouse();
        m_Harness.MoveMouse(10, 10);
    }
    // Two presses, one entry: the locked round adds nothing and the unlocked round adds the click.
    EXPECT_EQ(g_Records, (std::vector<std::string>{"click"}));

    // Unsubscribed, the handler hears nothing more and is let go.
    g_Records.clear();
    EXPECT_EQ(Run("Leave"), "");
    EXPECT_EQ(TD::GetSlotWidgetSubscriptionCount(), 0u);
    // Starts the reuse time again on the same slot and runs it past its end, so the silence comes
    // from the missing handler and not from an idle timer.
    EXPECT_EQ(Run("Use"), "");
    for (int i = 0; i < 240; ++i)
        pSlot->Update(1.0f / 60.0f);
    EXPECT_TRUE(g_Records.empty());
    EXPECT_EQ(Run("Destroy"), "");
}

TEST_F(SlotWidgetsAPITest, ASlotDestroyedWhileSubscribedLetsItsHandlerGo)
{
    // The first slot is destroyed without unregistering its handler, which leaves a subscription
    // whose slot is gone.
    ASSERT_TRUE(Build(R"(
class CHud : IEventHandler
{
    void OnReady(CDeckSlot@ _Slot) { Record("ready"); }
}
CHud g_Hud;
void Make()
{
    for (int i = 0; i < 2; ++i)
    {
        CDeckSlot@ Slot = CreateDeckSlot("HudDeckSlot", i == 0 ? "Deck0" : "Deck1");
        TestForm().AddChildOnEnd(Slot);
        CReuseTimeOverEventHandler Ready;
        Ready.SetCallback(g_Hud, ReuseTimeOverEvent(g_Hud.OnReady));
        Slot.RegisterToEventReuseTimeOver(Ready);
    }
}
void DestroyFirst() { DestroyComponent(TestForm().GetFirstChild()); }
void Again()
{
    CDeckSlot@ Slot = cast<CDeckSlot>(TestForm().GetFirstChild());
    CReuseTimeOverEventHandler Ready;
    Ready.SetCallback(g_Hud, ReuseTimeOverEvent(g_Hud.OnReady));
    Slot.RegisterToEventReuseTimeOver(Ready);
}
)"));
    EXPECT_EQ(Run("Make"), "");
    EXPECT_EQ(TD::GetSlotWidgetSubscriptionCount(), 2u);
    EXPECT_EQ(Run("DestroyFirst"), "");
    // The next subscription call lets the dead slot's handler go.
    EXPECT_EQ(Run("Again"), "");
    // Two from Make, less the dead slot's, plus the one from Again. It would be three if the dead
    // one had been kept.
    EXPECT_EQ(TD::GetSlotWidgetSubscriptionCount(), 2u);
    // With the first slot gone this finds the second, which by now carries two handlers: the one
    // from Make and the one Again added.
    TD::CDeckSlot* pSlot = FirstDeckSlot();
    ASSERT_NE(pSlot, nullptr);
    pSlot->SetReuseTime(0.5f);
    pSlot->Reuse();
    // A single step of one second is longer than the 0.5 second reuse time, so one update is
    // enough to raise the event.
    pSlot->Update(1.0f);
    EXPECT_EQ(g_Records, (std::vector<std::string>{"ready", "ready"}));
    // The rest goes with the script engine: the fixture's shutdown would
    // report handlers left behind.
}

// A program going takes out the handlers running its functions, also one
// given its function only after it was registered on a slot.
TEST_F(SlotWidgetsAPITest, AHandlerArmedAfterItsRegistrationGoesWithItsProgram)
{
    // The handler is registered while it has no callback yet and gets one afterwards. A link to
    // the module noted only at registration would miss it.
    ASSERT_TRUE(Build(R"(
class CHud : IEventHandler
{
    void OnReady(CDeckSlot@ _Slot) { Record("ready"); }
}
CHud g_Hud;
CReuseTimeOverEventHandler@ g_Ready;
void Make()
{
    CDeckSlot@ Slot = CreateDeckSlot("HudDeckSlot", "Deck0");
    TestForm().AddChildOnEnd(Slot);
    @g_Ready = CReuseTimeOverEventHandler();
    Slot.RegisterToEventReuseTimeOver(g_Ready);
    g_Ready.SetCallback(g_Hud, ReuseTimeOverEvent(g_Hud.OnReady));
}
)"));
    EXPECT_EQ(Run("Make"), "");
    TD::CDeckSlot* pSlot = FirstDeckSlot();
    ASSERT_NE(pSlot, nullptr);
    // Called directly while the module is still loaded, so the handler could still run its
    // function, and g_Ready still refers to it. The empty records below therefore depend on the
    // subscription being removed.
    TD::ForgetSlotWidgetHandlersOf(m_pModule);
    EXPECT_EQ(TD::GetSlotWidgetSubscriptionCount(), 0u);
    pSlot->SetReuseTime(0.5f);
    pSlot->Reuse();
    pSlot->Update(1.0f);
    EXPECT_TRUE(g_Records.empty());
}

// A script subscribing many handlers does not look over every earlier
// subscription for a gone slot each time.
TEST_F(SlotWidgetsAPITest, ManySubscriptionsLookForGoneSlotsAtACostLinearInTheirNumber)
{
    ASSERT_TRUE(Build(R"(
class CHud : IEventHandler
{
    void OnReady(CDeckSlot@ _Slot) { Record("ready"); }
}
CHud g_Hud;
void Make()
{
    CDeckSlot@ Slot = CreateDeckSlot("HudDeckSlot", "Deck0");
    TestForm().AddChildOnEnd(Slot);
    for (int i = 0; i < 3000; ++i)
    {
        CReuseTimeOverEventHandler Ready;
        Ready.SetCallback(g_Hud, ReuseTimeOverEvent(g_Hud.OnReady));
        Slot.RegisterToEventReuseTimeOver(Ready);
    }
}
)"));
    // The counter is a running total, so only the difference across Make is judged.
    const uint64_t uBefore = TD::GetSlotWidgetSlotsChecked();
    EXPECT_EQ(Run("Make"), "");
    EXPECT_EQ(TD::GetSlotWidgetSubscriptionCount(), 3000u);
    // Allows four checks per subscription, 12000 in all. Looking over every earlier subscription
    // each time would take 0 + 1 + ... + 2999, about 4.5 million.
    EXPECT_LE(TD::GetSlotWidgetSlotsChecked() - uBefore, uint64_t(4 * 3000));
}

} // namespace
