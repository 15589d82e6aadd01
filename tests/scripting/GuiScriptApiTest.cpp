/*
 * Drives the GUI's script API end to end: most tests write a script into a data folder, build it
 * with a real compiler, run its entry points and compare what it recorded with an expected list.
 * The fixture starts resources, script loaders, compiler and API registration in that order, and
 * ends the compiler before it removes the loaders. Scripts and C++ share one record list, which
 * Run and Call clear first, so a check must follow the call it judges. Deferred work, such as
 * windows destroyed inside a handler, needs a harness update before it can be checked. Derived
 * fixtures add the shipped style, the shipped demo folder or one more window type to the same
 * start.
 */
#include "scripting/GuiScriptApi.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/DirName.h"
#include "base/EventCounters.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/ScriptProject.h"
#include "gui/widgets/BackImage.h"
#include "gui/widgets/CheckBox.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/creation/CreationCommands.h"
#include "gui/core/GuiModule.h"
#include "gui/dialogs/InputBox.h"
#include "gui/forms/FadeForm.h"
#include "gui/dialogs/MessageBox.h"
#include "gui/dialogs/PopupForm.h"
#include "gui/widgets/RadioButton.h"
#include "gui/widgets/ScrollBar.h"
#include "gui/widgets/ScrollableFrame.h"
#include "gui/widgets/SkinDisplay.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/Text.h"
#include "gui/widgets/URLButton.h"
#include "scripting/AngelScriptCompiler.h"
#include "scripting/AngelScriptLoaders.h"
#include "scripting/AngelScriptProgram.h"
#include "scripting/GuiBindingKit.h"
#include "scripting/ScriptApi.h"
#include "scripting/ScriptHandle.h"
#include "tests/scripting/ScriptFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

using ScriptFixture::Records;
using Strings = std::vector<std::string>;

namespace
{
// Counts the fatal ends a call reaches (the game's would end there), then
// throws so that the test goes on.
class CFatalCounter
{
public:
    // Installs Count as the fatal handler and keeps the one it replaces. The count is a static
    // that outlives the object, so it is set to zero here; otherwise a second counter would begin
    // with what the first one left.
    CFatalCounter() : m_pPrevious(Base::SetFatalHandler(&Count)) { Fatals() = 0; }
    // Puts the earlier handler back. Counters must therefore end in the reverse order of their
    // making, which scoped locals do by themselves.
    ~CFatalCounter() { Base::SetFatalHandler(m_pPrevious); }
    // A copy would restore the earlier handler a second time, and perhaps while the first object
    // still counts.
    CFatalCounter(const CFatalCounter&) = delete;
    CFatalCounter& operator=(const CFatalCounter&) = delete;
    // The count since the last call.
    int Take() { return std::exchange(Fatals(), 0); }

private:
    // The handler is a plain function pointer and gets no object, so the count has to be reachable
    // without one. Every instance shares it.
    static int& Fatals()
    {
        static int s_iFatals = 0;
        return s_iFatals;
    }
    // Adds to the count before it throws, so the fatal end is counted even where something on the
    // way up catches the exception.
    static void Count(const char* _szReport)
    {
        ++Fatals();
        throw TestSupport::CFatalThrown{_szReport};
    }
    // The handler in force before this object, not owned and only handed back in the destructor.
    Base::FatalHandler m_pPrevious;
};

// The real GUI in its harness, and a compiler with the engine's and the GUI's
// script API as the game registers them.
class GuiScriptApiTest : public ::testing::Test
{
protected:
    // The window size is fixed at construction because the harness is a member built from it. Only
    // a derived fixture can choose another, as the demo's does with 512 by 384.
    explicit GuiScriptApiTest(Engine::CUInt2 _WindowSize = Engine::CUInt2(256, 192))
        : m_Harness(_WindowSize)
    {
    }
    // The default data folder is a temporary one. The slash is added because CopyShippedLook joins
    // folder names straight onto this string.
    void SetUp() override { Start(m_Dir.GetPath() + "/"); }

    // Brings up what a script needs, each step resting on the one before: resources first, as the
    // loaders are added to their loader manager, then the compiler, then its API. A derived
    // fixture calls this with its own folder in place of the default SetUp.
    void Start(const std::string& _strDataFolder)
    {
        m_strDataFolder = _strDataFolder;
        ASSERT_TRUE(m_Harness.StartResources(_strDataFolder));
        // Without these loaders a project file could not be loaded as a CScriptProject, which is
        // what Load asks the resource manager for. TearDown removes them again.
        Scripting::AddScriptLoaders(*Engine::GetResourceManager().GetLoaderManager());
        Records().clear();
        m_pCompiler = std::make_unique<Scripting::CAngelScriptCompiler>();
        ASSERT_TRUE(m_pCompiler->Init());
        // Subscribed before the API is registered, so messages of the registration are kept along
        // with those of later builds.
        m_pCompiler->RegisterToEventMessage(&m_Messages);
        {
            // The recorder lives for this block alone: the reports it hands over are those of the
            // registration, and what a test provokes later is not mixed in.
            TestSupport::CAssertionRecorder Assertions;
            Scripting::RegisterScriptApi(m_pCompiler.get(), ScriptApiSteps());
            m_RegistrationReports = Assertions.GetReports();
        }
        // The record functions come after the recorded block, so m_RegistrationReports speaks of
        // the API steps only. They must be there before the first source is built, since nearly
        // all scripts here call them.
        ScriptFixture::RegisterRecordFunctions(m_pCompiler.get());
    }

    // The steps as the game lists them; a test adds its own window types.
    virtual std::vector<Scripting::SScriptApiStep> ScriptApiSteps() const { return Scripting::GetScriptApiSteps(); }

    // The compiler and its programs end before the loaders go. A test may have ended the compiler
    // itself already, so EndCompiler has to bear being called twice with the same members.
    void TearDown() override
    {
        ScriptFixture::EndCompiler(m_pCompiler, m_Messages, m_Programs, HasFailure());
        Scripting::RemoveScriptLoaders(*Engine::GetResourceManager().GetLoaderManager());
    }

    // The program of a project whose only source is the text.
    Scripting::CAngelScriptProgram* Compile(const std::string& _strSource)
    {
        // The number of programs kept so far makes the name, so the first source is Game0 and the
        // next Game1. Two programs of one test thus have different files and do not meet in the
        // resource manager under one name.
        const std::string strName = "Game" + std::to_string(m_Programs.size());
        // The file is written below the data folder, while the project text and Load name it with
        // "Data/" in front: m_strDataFolder + "Scripts/Game0.zrass" is loaded as
        // "Data/Scripts/Game0.zrass".
        Write("Scripts/" + strName + ".zrass", _strSource);
        Write("Scripts/" + strName + ".bhsproj", "ROOT\n{\n Name " + strName +
                                                     "\n Files\n {\n  F Data/Scripts/" + strName +
                                                     ".zrass\n }\n}\n");
        return Load("Data/Scripts/" + strName + ".bhsproj");
    }
    // Takes a path in its "Data/" form and gives the program, or null when the compiler gives none
    // or one of another class. A program given back may still have failed to build, so callers
    // also ask IsCompiled.
    Scripting::CAngelScriptProgram* Load(const std::string& _strProject)
    {
        Engine::CTypedResourceHandle<Engine::CScriptProject> Project =
            Engine::GetResourceManager().LoadResource(Base::CFileName(_strProject));
        Engine::CProgram* pProgram = m_pCompiler->GetProgram(Project);
        // Programs that did not compile are kept as well, since TearDown passes the whole list to
        // EndCompiler.
        if (pProgram != nullptr)
            m_Programs.push_back(pProgram);
        return Base::DynamicCast<Scripting::CAngelScriptProgram>(pProgram);
    }
    // The shipped style with its creation instructions and font, into the
    // test's own data folder.
    void CopyShippedLook()
    {
        // The style's classes name the GUI's pictures too.
        for (const char* szFolder : {"GUI", "Fonts", "Materials/GUI", "Textures/GUI"})
        {
            // The target folders must exist before the copy. With no options, copy takes the files
            // directly inside each folder, not those in deeper ones, and throws when a target file
            // is already there, so a test can call this once.
            std::filesystem::create_directories(m_strDataFolder + szFolder);
            std::filesystem::copy(std::string(OSTRAVEL_TEST_FIXTURES) + "/../../Data/" + szFolder,
                                  m_strDataFolder + szFolder);
        }
    }
    // Writes a file under the data folder and makes its parent folders first, as an ofstream does
    // not create them.
    void Write(const std::string& _strName, const std::string& _strText)
    {
        const std::filesystem::path Path = std::filesystem::path(m_strDataFolder) / _strName;
        std::filesystem::create_directories(Path.parent_path());
        // Binary mode keeps the line ends as given on each platform. The stream is a temporary,
        // closed at the end of this statement, so the file is complete before anything loads it.
        std::ofstream(Path, std::ios::binary) << _strText;
    }

    // Runs "void main()" of the source; false when it did not build or run to
    // its end.
    bool Run(const std::string& _strSource)
    {
        // Cleared before the build, so that after a failed build the list is empty rather than
        // holding what an earlier run recorded.
        Records().clear();
        Scripting::CAngelScriptProgram* pProgram = Compile(_strSource);
        return pProgram != nullptr && pProgram->IsCompiled() && pProgram->Execute({});
    }
    // Stops after the build: nothing of the source is run. It suits sources whose only question is
    // whether the compiler takes them.
    bool Builds(const std::string& _strSource)
    {
        Scripting::CAngelScriptProgram* pProgram = Compile(_strSource);
        return pProgram != nullptr && pProgram->IsCompiled();
    }
    // Runs another entry point of a built program.
    static bool Call(Scripting::CAngelScriptProgram* _pProgram, const char* _szFunction)
    {
        // The clearing comes before the run, so an entry point that fails leaves an empty list,
        // and tests can read that emptiness as proof that nothing after the failing line was
        // reached.
        Records().clear();
        _pProgram->SetEntryPoint(_szFunction);
        return _pProgram->Execute({});
    }

    // Declared first, so it is destroyed last: the folder object outlives the harness, which was
    // started on files inside it.
    TestSupport::CTempDir m_Dir;
    TestSupport::CGuiHarness m_Harness;
    // Ends in a slash in both places that set it, which the plain string joins in CopyShippedLook
    // depend on.
    std::string m_strDataFolder;
    std::unique_ptr<Scripting::CAngelScriptCompiler> m_pCompiler;
    ScriptFixture::CLines m_Messages;
    // The programs handed out by the compiler, in the order they were built. The length of the
    // list also numbers the next source file.
    std::vector<Engine::CProgram*> m_Programs;
    // What was asserted while the API was being registered. It stays empty when all registrations
    // are accepted.
    std::vector<std::string> m_RegistrationReports;
};

// Each declaration in the script fails the build if its handler type is not registered, so the
// build alone proves the types. The numbers matter because scripts may store or compare them: a
// reordered enumeration would change their meaning without any build error.
TEST_F(GuiScriptApiTest, EveryRegistrationIsAcceptedAndTheEnumerationsKeepTheirValues)
{
    EXPECT_EQ(m_RegistrationReports, Strings{});
    EXPECT_TRUE(Run(
        "void main() { CWindowEventHandler a; CButtonEventHandler b; CRadioButtonEventHandler c;"
        " CCheckBoxEventHandler d; CGaugeEventHandler e; CStyleLoadedEventHandler f; "
        "CFadeEventHandler g;"
        " CInputBoxEventHandler i; CMessageBoxEventHandler j;"
        " RecordInt(TopToBottom); RecordInt(LeftToRight); RecordInt(RightToLeft);"
        " RecordInt(RightAligned); RecordInt(Justified); RecordInt(GetGuiManager() is null ? 0 : "
        "1); }"));
    // In the order recorded: TopToBottom 0, LeftToRight 2, RightToLeft 3, RightAligned 1,
    // Justified 3, and a last 1 because the manager was there.
    EXPECT_EQ(Records(), (Strings{"0", "2", "3", "1", "3", "1"}));
}

// The fuzz seed that uses the GUI's API must keep building as the API moves.
TEST_F(GuiScriptApiTest, TheGuiApiFuzzSeedBuilds)
{
    std::ifstream File(std::string(OSTRAVEL_TEST_FIXTURES) +
                       "/../../fuzz/corpus/script_compile/seed-gui-api");
    // Without this check a moved seed would be read as an empty text, and the failure would point
    // at the script instead of at the missing file.
    ASSERT_TRUE(File.good());
    std::ostringstream Text;
    Text << File.rdbuf();
    EXPECT_TRUE(Builds(Text.str()));
}

// Each type built by its factory, passed on as a "CWindow", narrowed back,
// driven through its own level and destroyed.
TEST_F(GuiScriptApiTest, EachWindowTypeIsCreatedCastDrivenAndDestroyed)
{
    // One window type: its script class, the creation instruction its factory is given, the script
    // lines run on the window "w", and what those lines add to the records.
    struct SCase
    {
        const char* m_szType;
        const char* m_szInstruction;
        const char* m_szDrive;
        Strings m_Expected;
    };
    // Some results need a word. The text loses the part between its percent signs, so "a%1 0 0
    // 1%b" reads back as "ab". A gauge at 0.5 goes up by 0.1 with Increment and gives 0.600000. A
    // slider whose step is set to 0 counts as smooth. Rows with an empty list only prove that the
    // calls are bound and run.
    const SCase Cases[] = {
        {"CButton",
         "Button",
         "w.Disable(); RecordInt(w.IsEnabled() ? 1 : 0); RecordInt(w.GetImageComponent() is null ? "
         "1 : 0);",
         {"0", "1"}},
        {"CURLButton",
         "URLButton",
         "w.SetURL(\"http://example.invalid/\"); w.Lock(); RecordInt(w.IsLocked() ? 1 : 0);",
         {"1"}},
        {"CRadioButton", "RadioButton", "w.Select(); RecordInt(w.IsSelected() ? 1 : 0);", {"1"}},
        {"CCheckBox", "CheckBox", "w.SetChecked(true); RecordInt(w.IsChecked() ? 1 : 0);", {"1"}},
        {"CImage", "Image", "CMaterial m; w.SetImage(m);", {}},
        {"CBackImage", "BackImage", "", {}},
        {"CForm",
         "Form",
         "w.AddChildOnEnd(CreateText(\"Text\", \"t\")); w.DestroyAllComponents();"
         " RecordInt(w.GetChildCount());",
         {"0"}},
        {"CLinkedForm", "LinkedForm", "w.SetNext(null, 2.0f);", {}},
        {"CText",
         "Text",
         "w.SetText(\"a%1 0 0 1%b\"); Record(w.GetText()); w.SetTextAlign(Centered);",
         {"ab"}},
        {"CGauge",
         "Gauge",
         "w.SetValue(0.5f); w.Increment(); RecordFloat(w.GetValue()); "
         "w.SetOrientation(BottomToTop);",
         {"0.600000"}},
        {"CFrame", "Frame", "w.DestroyAllComponents();", {}},
        {"CComponent", "Component", "RecordInt(w.GetTextComponent() is null ? 1 : 0);", {"1"}},
        {"CSkinDisplay", "SkinDisplay", "w.SetScale(2.0f);", {}},
        {"CSlider",
         "Slider",
         "w.SetMaxAbsoluteOffset(4); RecordFloat(w.GetMaxAbsoluteOffset());"
         " w.SetStep(0); RecordInt(w.IsSmooth() ? 1 : 0);",
         {"4.000000", "1"}},
        {"CInputBox",
         "InputBox",
         "CForm@ f = w; RecordInt(cast<CInputBox>(f) is w ? 1 : 0);",
         {"1"}},
        {"CMessageBox",
         "MessageBox",
         "CForm@ f = w; RecordInt(cast<CPopupForm>(f) is null ? 1 : 0);",
         {"1"}},
        {"CPopupForm", "PopupForm", "w.DestroyAllComponents();", {}},
        {"CScrollableFrame",
         "ScrollableFrame",
         "w.AddChildOnEnd(CreateText(\"Text\", \"t\")); w.DestroyAllComponents();"
         " RecordInt(w.GetChildCount());",
         {"0"}},
        {"CTextBox", "TextBox", "RecordInt(w.GetTextComponent() is null ? 1 : 0);", {"1"}},
        {"CScrollBar", "ScrollBar", "RecordInt(w.GetChildCount());", {"0"}},
    };
    for (const SCase& Case : Cases)
    {
        const std::string strType = Case.m_szType;
        // The factory's name is the class name without its first letter: "CURLButton" gives
        // "CreateURLButton". A type whose factory breaks this pattern would not build here.
        const std::string strFactory = "Create" + strType.substr(1);
        // The same frame goes around all rows: make the window, widen it to CWindow, cast it back,
        // try the methods shared by all windows, then the row's own lines, then destroy it. A
        // factory that gives null records "null" and returns, so the mismatch names the cause.
        const std::string strSource = "void main() { " + strType + "@ w = " + strFactory + "(\"" +
                                      Case.m_szInstruction +
                                      "\", \"Made\");"
                                      " if (w is null) { Record(\"null\"); return; }"
                                      " CWindow@ b = w; " +
                                      strType + "@ back = cast<" + strType +
                                      ">(b); RecordInt(back is w ? 1 : 0);"
                                      " Record(b.GetParent() is null ? \"root\" : \"child\");"
                                      " w.SetTag(7); RecordInt(w.GetTag()); w.SetAbsoluteX(12); "
                                      "RecordFloat(w.GetAbsoluteX());"
                                      " w.Hide(); RecordInt(w.IsVisible() ? 1 : 0); " +
                                      Case.m_szDrive + " DestroyComponent(w); }";
        // The records of the shared lines come first: 1 for the cast giving the same window,
        // "root" for no parent, the tag 7, the x of 12, and 0 for a hidden window. The row's own
        // follow.
        Strings Expected = {"1", "root", "7", "12.000000", "0"};
        Expected.insert(Expected.end(), Case.m_Expected.begin(), Case.m_Expected.end());
        EXPECT_TRUE(Run(strSource)) << strType;
        EXPECT_EQ(Records(), Expected) << strType;
    }
}

// The rows show which classes stem from which: a URL button is a button, a linked form a form, a
// slider a gauge and a button a component, while a check box is no button and a frame no form. A
// cast downwards depends on the window itself, not on the type of the handle.
TEST_F(GuiScriptApiTest, NarrowingCastsGiveTheWindowOnlyWhenItIsOfThatClass)
{
    struct SCase
    {
        const char* m_szMake;
        const char* m_szTarget;
        bool m_bGivesIt;
    };
    const SCase Cases[] = {
        {"CreateCheckBox(\"CheckBox\", \"x\")", "CButton", false},
        {"CreateURLButton(\"URLButton\", \"x\")", "CButton", true},
        {"CreateURLButton(\"URLButton\", \"x\")", "CURLButton", true},
        {"CreateButton(\"Button\", \"x\")", "CURLButton", false},
        {"CreateLinkedForm(\"LinkedForm\", \"x\")", "CForm", true},
        {"CreateForm(\"Form\", \"x\")", "CLinkedForm", false},
        {"CreateSlider(\"Slider\", \"x\")", "CSlider", true},
        {"CreateGauge(\"Gauge\", \"x\")", "CSlider", false},
        {"CreateSlider(\"Slider\", \"x\")", "CGauge", true},
        {"CreateButton(\"Button\", \"x\")", "CComponent", true},
        {"CreateText(\"Text\", \"x\")", "CImage", false},
        {"CreateFrame(\"Frame\", \"x\")", "CForm", false},
    };
    for (const SCase& Case : Cases)
    {
        // For the first row this becomes a CWindow handle holding a check box, cast to CButton. A
        // cast that does not fit gives null, which is recorded as 0, and raises no exception, so
        // Run still returns true.
        const std::string strSource = std::string("void main() { CWindow@ w = ") + Case.m_szMake +
                                      "; " + Case.m_szTarget + "@ c = cast<" + Case.m_szTarget +
                                      ">(w);"
                                      " RecordInt(c is null ? 0 : 1); DestroyComponent(w); }";
        EXPECT_TRUE(Run(strSource)) << strSource;
        EXPECT_EQ(Records(), Strings{Case.m_bGivesIt ? "1" : "0"}) << strSource;
    }
    // Casting a null handle gives null as well. That sets it apart from casting a handle whose
    // window is gone, which is an exception.
    EXPECT_TRUE(Run("void main() { CWindow@ w; RecordInt(cast<CButton>(w) is null ? 1 : 0); }"));
    EXPECT_EQ(Records(), Strings{"1"});

    // Implicit conversions only towards "CWindow", "CButton" and "CForm".
    const std::pair<const char*, bool> Passes[] = {
        {"void f(CButton@ b) {} void main() { f(CreateURLButton(\"URLButton\", \"x\")); }", true},
        {"void f(CForm@ b) {} void main() { f(CreateLinkedForm(\"LinkedForm\", \"x\")); }", true},
        {"void f(CWindow@ b) {} void main() { f(CreateSlider(\"Slider\", \"x\")); }", true},
        {"void f(CGauge@ b) {} void main() { f(CreateSlider(\"Slider\", \"x\")); }", false},
        {"void f(CComponent@ b) {} void main() { f(CreateSlider(\"Slider\", \"x\")); }", false},
        {"void f(CButton@ b) {} void main() { f(CreateCheckBox(\"CheckBox\", \"x\")); }", false},
    };
    // These are built and not run, so no window is left behind. A slider can be cast to CGauge,
    // yet a function taking a CGauge refuses it without the cast; for CButton, CForm and CWindow
    // the conversion is made silently.
    for (const auto& Pass : Passes)
        EXPECT_EQ(Builds(Pass.first), Pass.second) << Pass.first;
}

// A type no creation instruction has, or one whose window is of another
// class than the factory's, is the script's mistake: a script exception that
// names the script's file and line, with nothing built.
TEST_F(GuiScriptApiTest, FactoriesWithAMissingOrWrongInstruction)
{
    // The class check goes one way: a button is a component, so CreateComponent may build one from
    // the "Button" instruction, and the window still casts to CButton. DestroyComponent also takes
    // a null handle and does nothing the script can notice.
    EXPECT_TRUE(Run("void main() { CComponent@ c = CreateComponent(\"Button\", \"b\"); CWindow@ w = c;"
                    " RecordInt(cast<CButton>(w) is null ? 0 : 1); DestroyComponent(c); CWindow@ n; "
                    "DestroyComponent(n); }"));
    EXPECT_EQ(Records(), (Strings{"1"}));

    // The script line that must fail and the full text of its exception. The first two rows have
    // no instruction of that name; in the last the instruction exists, but an image is not a
    // button.
    const struct
    {
        const char* m_szMake;
        const char* m_szException;
    } kCases[] = {
        {"CreateForm(\"NoSuchForm\", \"f\")", "There is no GUI type \"NoSuchForm\" to create"},
        {"CreateButton(\"NoSuchThing\", \"b\")", "There is no GUI type \"NoSuchThing\" to create"},
        {"CreateButton(\"Image\", \"i\")",
         "The GUI type \"Image\" makes a window of another class than the one asked for"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szMake);
        TestSupport::CFatalThrows Fatal;
        TestSupport::CAssertionRecorder Reports;
        Scripting::CAngelScriptProgram* pProgram =
            Compile(std::string("void main()\n{\n    CWindow@ w = ") + Case.m_szMake + ";\n    RecordInt(1);\n}\n");
        ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
        // Needed because the program is run directly here and not through Run or Call, which clear
        // the list themselves.
        Records().clear();
        std::vector<Scripting::SScriptFailure> Told;
        EXPECT_TRUE(ScriptFixture::FailsAlone([&] { pProgram->Execute({}); }, &Told));
        // The line after the factory would record 1. An empty list shows that the script stopped
        // at the factory and did not go on with a null window.
        EXPECT_TRUE(Records().empty());
        ASSERT_EQ(Told.size(), 1u);
        EXPECT_EQ(Told[0].m_strWhat, Case.m_szException);
        EXPECT_NE(Told[0].m_strFile.find(".zrass"), std::string::npos) << Told[0].m_strFile;
        EXPECT_EQ(Told[0].m_iLine, 3);
        // The exception has to be raised before the bad type reaches the engine's own lookup or
        // cast. Either of these assertion texts would show that it had got that far.
        EXPECT_FALSE(Reports.Contains("oIter != m_CreateInstructions.End()"));
        EXPECT_FALSE(Reports.Contains("Bad cast"));
    }
}

// Two texts share the name "deep", one inside frame "a" and one directly under the root. GetChild
// by name goes into "a" before it comes to the root's second child, so it finds the inner one.
// Indices count direct children from 0, so GetChild(1) is the second text.
TEST_F(GuiScriptApiTest, TreeAndGeometry)
{
    EXPECT_TRUE(Run(R"(void main()
{
    CFrame@ f = CreateFrame("Frame", "root");
    CFrame@ a = CreateFrame("Frame", "a");
    CText@ deep = CreateText("Text", "deep");
    CText@ second = CreateText("Text", "deep");
    f.AddChildOnEnd(a); a.AddChildOnEnd(deep); f.AddChildOnEnd(second);
    RecordInt(f.GetChild("deep") is deep ? 1 : 0);
    RecordInt(f.GetChild(1) is second ? 1 : 0);
    RecordInt(f.GetFirstChild().GetNextSibling() is second ? 1 : 0);
    RecordInt(f.GetChild("none") is null ? 1 : 0);
    f.SetAbsoluteSize(CSize2f_(512, 384));
    a.SetSize(CSize2f_(0.5f, 0.25f));
    a.SetWidth(0.25f);
    RecordFloat(a.GetHeight()); RecordFloat(a.GetAbsoluteWidth()); RecordFloat(a.GetAbsoluteHeight());
    f.RemoveChild(a);
    RecordInt(a.GetParent() is null ? 1 : 0);
    RecordInt(f.GetChildCount());
    DestroyComponent(a); DestroyComponent(f);
}
CSize2f CSize2f_(float w, float h) { CSize2f s; s.width = w; s.height = h; return s; }
)"));
    // The sizes: the root is 512 by 384 and "a" ends with the relative size 0.25 by 0.25, because
    // SetWidth changes the width and leaves the height. That gives 0.25 * 512 = 128 and 0.25 * 384
    // = 96. After RemoveChild the frame has no parent and the root has one child left, so each
    // needs its own DestroyComponent.
    EXPECT_EQ(Records(),
              (Strings{"1", "1", "1", "1", "0.250000", "128.000000", "96.000000", "1", "1"}));

    // An index past the children asserts and gives null.
    TestSupport::CAssertionRecorder Reports;
    // One child, so 0 is the only valid index and 5 lies well past the end. The script itself goes
    // on, which is why Run is still expected to succeed.
    EXPECT_TRUE(Run("void main() { CFrame@ f = CreateFrame(\"Frame\", \"f\"); "
                    "f.AddChildOnEnd(CreateText(\"Text\", \"t\"));"
                    " RecordInt(f.GetChild(5) is null ? 1 : 0); DestroyComponent(f); }"));
    EXPECT_EQ(Records(), Strings{"1"});
    EXPECT_GE(Reports.GetCount(), 1u);
}

// A handle kept past the window's end: every use is a script exception.
TEST_F(GuiScriptApiTest, AHandleToADestroyedWindowIsAScriptExceptionNotAUseAfterFree)
{
    // The button is held by two handles of different types, and both must be spent when it is
    // destroyed. The child is lost another way, through its parent's DestroyAllComponents. The
    // form stays alive in the system module for the last entry point.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
CButton@ g_Button;
CWindow@ g_Window;
CText@ g_Child;
CForm@ g_Form;
void main()
{
    @g_Button = CreateButton("Button", "b"); @g_Window = g_Button;
    @g_Form = CreateForm("Form", "f"); @g_Child = CreateText("Text", "t"); g_Form.AddChildOnEnd(g_Child);
    GetGuiManager().GetSystemModule().AddForm(g_Form);
    DestroyComponent(g_Button);
    g_Form.DestroyAllComponents();
}
void UseButton() { g_Button.Show(); Record("after"); }
void CastWindow() { CButton@ b = cast<CButton>(g_Window); Record("after"); }
void UseChild() { Record(g_Child.GetText()); }
void PassChild() { g_Form.AddChildOnEnd(g_Child); Record("after"); }
void DestroyAgain() { DestroyComponent(g_Button); Record("after"); }
void DestroyForm() { DestroyComponent(g_Form); RecordInt(GetGuiManager().GetSystemModule().GetForm("f") is null ? 1 : 0); }
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    // After this the button and the text are gone while the globals still point at them. The entry
    // points below each use one of those handles.
    EXPECT_TRUE(pProgram->Execute({}));
    {
        TestSupport::CFatalThrows Fatal;
        for (const char* szEntry :
             {"UseButton", "CastWindow", "UseChild", "PassChild", "DestroyAgain"})
        {
            EXPECT_TRUE(ScriptFixture::FailsAlone([&] { Call(pProgram, szEntry); })) << szEntry;
            // An entry point that went on would have recorded "after" or the text, so an empty
            // list means the script stopped at the spent handle.
            EXPECT_EQ(Records(), Strings{}) << szEntry;
        }
    }
    // The module lets go of a form destroyed from script.
    const uint32_t uForms = m_Harness.Gui().GetSystemModule()->GetFormCount();
    EXPECT_TRUE(Call(pProgram, "DestroyForm"));
    EXPECT_EQ(Records(), Strings{"1"});
    EXPECT_EQ(m_Harness.Gui().GetSystemModule()->GetFormCount(), uForms - 1);
}

// A frame of many buttons, each with a click handler, goes at once: the end
// of each button costs its own subscriptions, not a look over every other
// one, and every handler is let go.
TEST_F(GuiScriptApiTest, ATreeOfSubscribedWindowsGoesAtACostLinearInItsSubscriptions)
{
    // Large enough for the two kinds of cost to differ clearly: in step with the count it is a few
    // thousand visits, while a look over all other buttons for each one would be in the millions.
    constexpr int kButtons = 2000;
    // The watch is a local that the handler holds, and the handler is in turn held by the
    // subscriptions alone. Its destructor can therefore record "gone" only once all 2000
    // subscriptions have let go.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
class CWatch : IEventHandler
{
    ~CWatch() { Record("gone"); }
    void OnClick(CButton@ b) {}
}
CFrame@ g_Frame;
void main()
{
    CWatch w;
    CButtonEventHandler h; h.SetCallback(w, ButtonEvent(w.OnClick));
    @g_Frame = CreateFrame("Frame", "root");
    for (int i = 0; i < )" + std::to_string(kButtons) + R"(; ++i)
    {
        CButton@ b = CreateButton("Button", "b" + ConvertToString(i));
        g_Frame.AddChildOnEnd(b);
        b.RegisterToEventClick(h);
    }
}
void Destroy() { DestroyComponent(g_Frame); @g_Frame = null; }
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    ASSERT_TRUE(pProgram->Execute({}));
    // The counter belongs to an object shared by the whole process and keeps growing, so only the
    // difference over the call means something.
    const uint64_t uBefore = Scripting::GuiBinding::CGuiSubscriptions::Get().GetEntriesVisited();
    ASSERT_TRUE(Call(pProgram, "Destroy"));
    // Four visits are allowed for each button, 8000 in all. The room is for bookkeeping that takes
    // a fixed number of looks per subscription.
    EXPECT_LE(Scripting::GuiBinding::CGuiSubscriptions::Get().GetEntriesVisited() - uBefore,
              uint64_t(4 * kButtons));
    // The collection frees what only a cycle of references still held. "gone" appears once, since
    // all the buttons shared one handler and one watch.
    pProgram->GarbageCollect();
    EXPECT_EQ(Records(), Strings{"gone"});
}

// A script may destroy many forms of a module one call at a time, and take
// many handlers off one button one call at a time, from the last: each goes
// without a look over the others, and the rest keep their order.
TEST_F(GuiScriptApiTest, ManyFormsAndHandlersLetGoOneByOneCostEachItsOwn)
{
    // Both halves of the test work on this many: forms in the system module, and handlers on one
    // single button.
    constexpr int kCount = 2000;
    // The script keeps its forms and handlers in a linked list with the newest in front. Walking
    // it therefore takes them off in the reverse order of their adding, the worst order for a list
    // that searches from its start.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
class CWatch : IEventHandler
{
    void OnClick(CButton@ b) {}
}
// The last made first.
class CNode
{
    int i;
    CForm@ f;
    CButtonEventHandler@ h;
    CNode@ next;
}
CNode@ g_Last;
CButton@ g_Button;
void main()
{
    CGuiModule@ m = GetGuiManager().GetSystemModule();
    CWatch w;
    @g_Button = CreateButton("Button", "b");
    for (int i = 0; i < )" + std::to_string(kCount) + R"(; ++i)
    {
        CNode n;
        n.i = i;
        @n.f = CreateForm("Form", "f" + ConvertToString(i));
        m.AddForm(n.f);
        @n.h = CButtonEventHandler();
        n.h.SetCallback(w, ButtonEvent(w.OnClick));
        g_Button.RegisterToEventClick(n.h);
        @n.next = g_Last;
        @g_Last = n;
    }
}
void DestroyForms()
{
    for (CNode@ n = g_Last; n !is null; @n = n.next)
        if (n.i % 3 != 0)
            DestroyComponent(n.f);
}
void Unsubscribe()
{
    for (CNode@ n = g_Last; n !is null; @n = n.next)
        g_Button.UnregisterFromEventClick(n.h);
    @g_Last = null;
}
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    ASSERT_TRUE(pProgram->Execute({}));
    GUI::CGuiModule* pModule = m_Harness.Gui().GetSystemModule();
    // The system module already holds forms of its own, so the counts here are compared with this
    // number and not with 0.
    const uint32_t uFormsBefore = pModule->GetFormCount();
    const uint64_t uFormsLooked = pModule->GetFormsLookedAt();
    ASSERT_TRUE(Call(pProgram, "DestroyForms"));
    // Eight looks for each form made, 16000 in all. Searching the module's list for each of the
    // 1333 destroyed forms would go far past it.
    EXPECT_LE(pModule->GetFormsLookedAt() - uFormsLooked, uint64_t(8 * kCount));
    // The forms whose number divides by 3 are kept: 0, 3 and so on up to 1998, which makes (2000 +
    // 2) / 3 = 667. The other 1333 must be gone.
    ASSERT_EQ(pModule->GetFormCount(), uFormsBefore - uint32_t(kCount - (kCount + 2) / 3));
    // The forms kept keep their order.
    const uint32_t uFirstKept = uFormsBefore - uint32_t(kCount);
    // The module's own forms come first and the script's follow. The kept ones close up without
    // changing places: f0 is at uFirstKept, f3 one further, and f1998 at uFirstKept + 666.
    for (int i = 0; i < kCount; i += 3)
        EXPECT_EQ(pModule->GetForm(uFirstKept + uint32_t(i / 3))->GetName(),
                  Base::CCRCString(("f" + std::to_string(i)).c_str()));

    // Two counters are watched, because an unsubscription touches two lists: the binding's record
    // of subscriptions, and the button's own event entries. A search in either one would make the
    // whole grow with the square of the count.
    const uint64_t uEntriesBefore = Scripting::GuiBinding::CGuiSubscriptions::Get().GetEntriesVisited();
    const uint64_t uWalkedBefore = Base::GetEventEntriesWalked();
    ASSERT_TRUE(Call(pProgram, "Unsubscribe"));
    EXPECT_LE(Scripting::GuiBinding::CGuiSubscriptions::Get().GetEntriesVisited() - uEntriesBefore,
              uint64_t(8 * kCount));
    EXPECT_LE(Base::GetEventEntriesWalked() - uWalkedBefore, uint64_t(8 * kCount));
}

// The fade overlay is a form of the system module, which scripts reach: its
// picture destroyed by a script leaves the fades without one, never with a
// freed one, and they still run to their ends.
TEST_F(GuiScriptApiTest, TheFadeOverlaysPictureDestroyedByAScriptIsNeverReached)
{
    // The watch is a global here, as the handlers must still find it several frames after the
    // entry point has returned. The fade-out handler is given along with the fade-in, and Out
    // passes null.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
class CWatch : IEventHandler
{
    void OnFadeIn() { Record("in"); }
    void OnFadeOut() { Record("out"); }
}
CWatch g_Watch;
void main()
{
    CForm@ f = GetGuiManager().GetSystemModule().GetForm("FadeForm");
    DestroyComponent(f.GetChild("FadeImage"));
}
void In()
{
    CFadeEventHandler fadeIn; fadeIn.SetCallback(g_Watch, FadeEvent(g_Watch.OnFadeIn));
    CFadeEventHandler fadeOut; fadeOut.SetCallback(g_Watch, FadeEvent(g_Watch.OnFadeOut));
    GetGuiManager().FadeIn(colorBlack, 0.5, fadeIn, fadeOut);
}
void Out() { GetGuiManager().FadeOut(0.5, null); }
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    ASSERT_TRUE(pProgram->Execute({}));
    ASSERT_TRUE(Call(pProgram, "In"));
    // Three frames of 0.25 make 0.75 seconds, which is past the fade's 0.5. Records() is not
    // cleared between them, so a handler told twice would show.
    for (int i = 0; i < 3; ++i)
        m_Harness.Update(0.25f);
    EXPECT_EQ(Records(), Strings{"in"});
    ASSERT_TRUE(Call(pProgram, "Out"));
    for (int i = 0; i < 3; ++i)
        m_Harness.Update(0.25f);
    // Told by the fade-out although Out gave no handler: the one handed over with the fade-in
    // waits until the cover goes.
    EXPECT_EQ(Records(), Strings{"out"});
    GUI::CFadeForm* pFade = GUI::CFadeForm::GetFadeForm();
    ASSERT_NE(pFade, nullptr);
    // Null and not a leftover pointer: the form has noticed that its picture is gone. The fades
    // above ran on time alone.
    EXPECT_EQ(pFade->GetFadeImage(), nullptr);
    EXPECT_FALSE(pFade->IsVisible());
}

// The fade overlay is the GUI's own: a script clearing the system module,
// or removing or destroying the overlay, leaves it, so a fade under way still
// ends and tells its handler.
TEST_F(GuiScriptApiTest, TheFadeOverlayOutlivesWhatAScriptDoesToTheSystemModule)
{
    // Fade looks the overlay up by name at each call, so the script holds no handle to it from one
    // round to the next.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
class CWatch : IEventHandler
{
    void OnFadeOut() { Record("out"); }
}
CWatch g_Watch;
void Out()
{
    CFadeEventHandler h; h.SetCallback(g_Watch, FadeEvent(g_Watch.OnFadeOut));
    GetGuiManager().FadeOut(0.5, h);
}
CForm@ Fade() { return GetGuiManager().GetSystemModule().GetForm("FadeForm"); }
void Clear() { GetGuiManager().GetSystemModule().Clear(true); }
void ClearOnly() { GetGuiManager().GetSystemModule().Clear(false); }
void Remove() { GetGuiManager().GetSystemModule().RemoveForm(Fade()); }
void Destroy() { DestroyComponent(Fade()); }
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    GUI::CGuiModule& System = *m_Harness.Gui().GetSystemModule();
    for (const char* szEntry : {"Clear", "ClearOnly", "Remove", "Destroy"})
    {
        SCOPED_TRACE(szEntry);
        // A fade-in of zero length covers the screen at once, so each round starts its fade-out
        // from the same state, whatever the round before did.
        m_Harness.Gui().FadeIn(CColor(0, 0, 0, 1), 0.0f, nullptr, nullptr);
        ASSERT_TRUE(Call(pProgram, "Out"));
        // The result is not checked on purpose. Whether the script's call is refused or merely has
        // no effect does not matter here, only that the overlay and the running fade survive it.
        Call(pProgram, szEntry);
        Records().clear();
        // 0.75 seconds in all, enough to end the 0.5 second fade-out that was under way when the
        // script touched the module.
        for (int i = 0; i < 3; ++i)
            m_Harness.Update(0.25f);
        pProgram->GarbageCollect();
        // One "out" for each round: the handler was neither lost with the overlay nor told twice.
        EXPECT_EQ(Records(), Strings{"out"});
        EXPECT_TRUE(System.HoldsForm(GUI::CFadeForm::GetFadeForm()));
    }
}

// A script that chains fades from a fade's end handler: the next fade runs
// as if asked just after, each handler is told once, and the other handlers
// of the fade that ended are still told.
TEST_F(GuiScriptApiTest, FadesChainedFromAFadesEndHandlerRunWithTheirHandlers)
{
    // FirstEnded runs while the fade that told it is still being ended, and starts the next one
    // from there. The globals choose whether that next fade goes in or out and how long it takes.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
bool g_SecondIn;
float g_Second;
class CChain : IEventHandler
{
    void FirstEnded()
    {
        Record("first");
        CFadeEventHandler second; second.SetCallback(g_Chain, FadeEvent(g_Chain.SecondEnded));
        if (g_SecondIn)
        {
            CFadeEventHandler then; then.SetCallback(g_Chain, FadeEvent(g_Chain.SecondOutEnded));
            GetGuiManager().FadeIn(colorBlack, g_Second, second, then);
        }
        else
            GetGuiManager().FadeOut(g_Second, second);
    }
    void OtherEnded() { Record("other"); }
    void SecondEnded() { Record("second"); }
    void SecondOutEnded() { Record("second out"); }
}
CChain g_Chain;
// The fade-out's end tells the chaining handler, then another one.
void AfterFadeOut()
{
    CFadeEventHandler first; first.SetCallback(g_Chain, FadeEvent(g_Chain.FirstEnded));
    CFadeEventHandler other; other.SetCallback(g_Chain, FadeEvent(g_Chain.OtherEnded));
    GetGuiManager().FadeIn(colorBlack, 0, null, first);
    GetGuiManager().FadeOut(1, other);
}
void AfterFadeIn()
{
    CFadeEventHandler first; first.SetCallback(g_Chain, FadeEvent(g_Chain.FirstEnded));
    GetGuiManager().FadeIn(colorBlack, 1, first, null);
}
void OutThenIn0() { g_SecondIn = true; g_Second = 0; AfterFadeOut(); }
void OutThenIn1() { g_SecondIn = true; g_Second = 1; AfterFadeOut(); }
void OutThenOut() { g_SecondIn = false; g_Second = 1; AfterFadeOut(); }
void InThenIn() { g_SecondIn = true; g_Second = 1; AfterFadeIn(); }
void Uncover() { GetGuiManager().FadeOut(0, null); }
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    // An entry point, whether the overlay shows after the frame that ends the first fade, and all
    // that is told up to the final uncovering, in order.
    struct SCase
    {
        const char* m_szEntry;
        bool m_bCoveredAfterFirst;
        Strings m_Expected;
    };
    // In OutThenIn0 the one second fade-out ends and tells "first", then "other", though "first"
    // has already started a new fade. That fade-in has no length, so "second" follows at once,
    // while "second out" waits for the cover to go. InThenIn has no "other", as it gives the first
    // fade a single handler.
    const SCase Cases[] = {
        {"OutThenIn0", true, {"first", "other", "second", "second out"}},
        {"OutThenIn1", true, {"first", "other", "second", "second out"}},
        {"OutThenOut", false, {"first", "other", "second"}},
        {"InThenIn", true, {"first", "second", "second out"}},
    };
    for (const SCase& c : Cases)
    {
        ASSERT_TRUE(Call(pProgram, c.m_szEntry));
        // A single frame of exactly the first fade's length. A chained fade must start from its
        // beginning after this, and must not use up the time of the same frame.
        m_Harness.Update(1.0f);
        EXPECT_EQ(GUI::CFadeForm::GetFadeForm()->IsVisible(), c.m_bCoveredAfterFirst) << c.m_szEntry;
        m_Harness.Update(1.0f);
        // Copied before Uncover runs, since Call clears the list. What Uncover tells is added
        // behind it.
        Strings Told = Records();
        // Takes the cover away at once, so a handler waiting for the fade-out's end is told now.
        // This also leaves the screen clear for the next case.
        ASSERT_TRUE(Call(pProgram, "Uncover"));
        Told.insert(Told.end(), Records().begin(), Records().end());
        EXPECT_EQ(Told, c.m_Expected) << c.m_szEntry;
    }
}

// Every fade a script's end handler starts through the manager, from every
// end a fade tells (its own, that of a fade-in it interrupts, the fade-out
// end of a fade-in), against the same fade asked just after the call or
// frame that told it: the cover, and every handler told since, the same.
TEST_F(GuiScriptApiTest, EveryFadeAScriptsEndHandlerStartsRunsAsIfAskedJustAfter)
{
    // Entry points that set the case: SetEnd0..6, SetAct0..3, Nested, JustAfter.
    std::string strSetters = "void Nested() { g_Nested = true; }\nvoid JustAfter() { g_Nested = false; }\n";
    // One loop makes both sets of setters, so SetAct4 to SetAct6 exist too. The cases below use
    // only 0 to 3, and the script's Act would treat a higher number like 3.
    for (int i = 0; i <= 6; ++i)
        strSetters += "void SetEnd" + std::to_string(i) + "() { g_End = " + std::to_string(i) + "; }\n" +
                      "void SetAct" + std::to_string(i) + "() { g_Act = " + std::to_string(i) + "; }\n";
    // The same Handler serves both ways of running. Nested, it starts the second fade from inside
    // the end it is told of; otherwise it only sets g_Pending, and ActIfPending starts that fade
    // once the call or frame is over. The two runs must not be told apart by anything the test
    // looks at.
    Scripting::CAngelScriptProgram* pProgram = Compile(strSetters + R"(
int g_End;
int g_Act;
bool g_Nested;
bool g_Pending;
class CModel : IEventHandler
{
    void Handler() { Record("h"); if (g_Nested) Act(); else g_Pending = true; }
    void OtherIn() { Record("oi"); }
    void OtherOut() { Record("oo"); }
    void ActIn() { Record("ai"); }
    void ActOut() { Record("ao"); }
}
CModel g_M;
void Act()
{
    g_Pending = false;
    CFadeEventHandler ai; ai.SetCallback(g_M, FadeEvent(g_M.ActIn));
    CFadeEventHandler ao; ao.SetCallback(g_M, FadeEvent(g_M.ActOut));
    if (g_Act == 0) GetGuiManager().FadeIn(colorWhite, 0, ai, ao);
    else if (g_Act == 1) GetGuiManager().FadeIn(colorWhite, 1, ai, ao);
    else if (g_Act == 2) GetGuiManager().FadeOut(0, ao);
    else GetGuiManager().FadeOut(1, ao);
}
void ActIfPending() { if (g_Pending) Act(); }
// What needs no frame between: the fade whose end the handler hears, or its
// first part.
void Begin()
{
    CFadeEventHandler h; h.SetCallback(g_M, FadeEvent(g_M.Handler));
    CFadeEventHandler oi; oi.SetCallback(g_M, FadeEvent(g_M.OtherIn));
    CFadeEventHandler oo; oo.SetCallback(g_M, FadeEvent(g_M.OtherOut));
    if (g_End == 0) GetGuiManager().FadeIn(colorBlack, 1, h, oo);
    else if (g_End == 1) GetGuiManager().FadeIn(colorBlack, 0, h, oo);
    else if (g_End == 2) { GetGuiManager().FadeIn(colorBlack, 0, null, oo); GetGuiManager().FadeOut(1, h); }
    else if (g_End == 3) { GetGuiManager().FadeIn(colorBlack, 0, null, oo); GetGuiManager().FadeOut(0, h); }
    else if (g_End == 4 || g_End == 5) GetGuiManager().FadeIn(colorBlack, 1, h, oi);
    else { GetGuiManager().FadeIn(colorBlack, 0, oi, h); GetGuiManager().FadeOut(1, oo); }
}
// The fade-out that interrupts the fade-in half way.
void Interrupt()
{
    CFadeEventHandler oo; oo.SetCallback(g_M, FadeEvent(g_M.OtherOut));
    GetGuiManager().FadeOut(g_End == 4 ? 0 : 1, oo);
}
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    // What the handlers recorded, in the calls and in the frames.
    Strings Told;
    // Moves the records into Told and empties the list, so that nothing is counted twice when this
    // is called both before and after a step.
    auto Collect = [&]
    {
        Told.insert(Told.end(), Records().begin(), Records().end());
        Records().clear();
    };
    // Collects first because Call clears the record list, which would lose what a frame had just
    // told. The ASSERT leaves this lambda only, not the test.
    auto Script = [&](const std::string& _strLine)
    {
        Collect();
        ASSERT_TRUE(Call(pProgram, _strLine.c_str())) << _strLine;
        Collect();
    };
    // One harness frame, with the records gathered on both sides of it.
    auto Frame = [&](float _fStep)
    {
        Collect();
        m_Harness.Update(_fStep);
        Collect();
    };
    // Puts the overlay's state and the handlers told so far into one string, so two runs compare
    // at a glance. A cover half way through a one second fade-in, after Handler, reads "110
    // t0.500000 h": visible, fading in, not fading out, the time left, then the names.
    auto Look = [&]
    {
        GUI::CFadeForm* pFade = GUI::CFadeForm::GetFadeForm();
        std::string strLook = std::to_string(pFade->IsVisible()) + std::to_string(pFade->IsFadingIn()) +
                              std::to_string(pFade->IsFadingOut()) + " t" + std::to_string(pFade->GetTimeLeft());
        for (const std::string& strTold : Told)
            strLook += " " + strTold;
        return strLook;
    };
    // Plays one case and returns four looks: after the second fade was asked for, 0.5 seconds
    // later, 1 second after that, and after a last uncovering. It hides the fixture's Run inside
    // this test.
    auto Run = [&](int _iEnd, int _iAct, bool _bNested)
    {
        // Covers and uncovers at once to end whatever the last run left, and to let go of its
        // handlers. What they record on the way out is thrown away just below.
        GUI::CFadeForm::FadeIn(CColor(1, 1, 1, 1), 0.0f, nullptr, nullptr);
        GUI::CFadeForm::FadeOut(0.0f, nullptr);
        Records().clear();
        Told.clear();
        Script("SetEnd" + std::to_string(_iEnd));
        Script("SetAct" + std::to_string(_iAct));
        Script(_bNested ? "Nested" : "JustAfter");
        Script("Begin");
        // Ends 4 and 5 are told by an interruption: the one second fade-in is half done when
        // Interrupt starts a fade-out. Ends 0, 2 and 6 come after one second. Ends 1 and 3 have no
        // length and were told inside Begin, so they need no frame.
        if (_iEnd == 4 || _iEnd == 5)
        {
            Frame(0.5f);
            Script("Interrupt");
        }
        else if (_iEnd == 0 || _iEnd == 2 || _iEnd == 6)
            Frame(1.0f);
        // Does nothing in the nested run, since Act has already cleared g_Pending there. Calling
        // it in both keeps the steps of the two runs the same.
        Script("ActIfPending");
        std::vector<std::string> Looks{Look()};
        // A second fade of one second is seen half way and again after its end, 1.5 seconds in.
        for (const float fStep : {0.5f, 1.0f})
        {
            Frame(fStep);
            Looks.push_back(Look());
        }
        // Tells the handlers still waiting for a fade-out, so they take part in the comparison and
        // do not spill over into the next run.
        GUI::CFadeForm::FadeOut(0.0f, nullptr);
        Collect();
        Looks.push_back(Look());
        return Looks;
    };
    // Seven ends and four second fades make 28 pairs. Each pair is run twice on the same program,
    // nested and just after.
    for (int iEnd = 0; iEnd <= 6; ++iEnd)
    {
        for (int iAct = 0; iAct <= 3; ++iAct)
            EXPECT_EQ(Run(iEnd, iAct, true), Run(iEnd, iAct, false)) << "end " << iEnd << ", act " << iAct;
    }
}

// Links that would make a window its own ancestor, or leave a module holding
// a form that goes with some other window's subtree or is listed twice.
TEST_F(GuiScriptApiTest, TreeAndModuleLinksThatWouldCorruptTheGuiAreRefused)
{
    // The lines put into main, and whether one of them must raise a script exception. In a refused
    // case the lines after the bad link are not reached.
    struct SCase
    {
        const char* m_szBody;
        bool m_bRefused;
    };
    // What is refused: a frame placed under its own child, a form that is in a module and also
    // under a window, in either order of linking, and one form in two modules. Adding a form twice
    // to the same module is allowed. The last three rows are legal orders of destruction that must
    // leave nothing dangling in the links, the module's listening or the focus.
    const SCase Cases[] = {
        {"@a = CreateFrame(\"Frame\", \"a\"); @b = CreateFrame(\"Frame\", \"b\");"
         " a.AddChildOnEnd(b); b.AddChildOnFront(a); DestroyComponent(a);",
         true},
        {"m.AddForm(f); m.AddForm(f); DestroyComponent(f); @f = null;", false},
        {"m.AddForm(f); @p = CreateFrame(\"Frame\", \"p\"); p.AddChildOnEnd(f);"
         " DestroyComponent(p);",
         true},
        {"@p = CreateFrame(\"Frame\", \"p\"); p.AddChildOnEnd(f); m.AddForm(f);"
         " DestroyComponent(p);",
         true},
        {"m.AddForm(f); GetGuiManager().GetSystemModule().AddForm(f); m.Clear(true);", true},
        // The form a linked form leads to may go first.
        {"DestroyComponent(f); CLinkedForm@ l = CreateLinkedForm(\"LinkedForm\", \"l\"); @f = l;"
         " CLinkedForm@ n = CreateLinkedForm(\"LinkedForm\", \"n\"); l.SetNext(n, 0.02f);"
         " m.AddForm(l); l.Show(); DestroyComponent(n);",
         false},
        // A form its module dropped but still listens to.
        {"m.AddForm(f); f.Show(); m.Clear(false); DestroyComponent(f); @f = null;"
         " @g = CreateForm(\"Form\", \"g\"); GetGuiManager().GetSystemModule().AddForm(g); "
         "g.Show();",
         false},
        // The same form freed with a frame it was made a child of.
        {"m.AddForm(f); f.Show(); m.Clear(false); @p = CreateFrame(\"Frame\", \"p\");"
         " p.AddChildOnEnd(f); DestroyComponent(p); @f = null; @p = null;"
         " @g = CreateForm(\"Form\", \"g\"); GetGuiManager().GetSystemModule().AddForm(g); "
         "g.Show();",
         false},
    };
    int iCase = 0;
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szBody);
        // A fresh module name for each case, as a second module of the same name would be refused.
        const std::string strModule = "Links" + std::to_string(iCase++);
        // The windows are script globals so that CleanUp can find them after a failed main. A body
        // that destroys one must also set its handle to null or to another window: Drop calls
        // GetParent on each handle that is not null, and on a spent one that is an exception.
        Scripting::CAngelScriptProgram* pProgram =
            Compile("CFrame@ a; CFrame@ b; CFrame@ p; CForm@ f; CForm@ g;\n"
                    "void main() { CGuiModule@ m = GetGuiManager().CreateModule(\"" +
                    strModule + "\"); @f = CreateForm(\"Form\", \"f\"); " + Case.m_szBody +
                    " Record(\"after\"); }\n"
                    // What a refused link left behind, children before their parents.
                    "void Drop(CWindow@ w) { if (w !is null && w.GetParent() is null) "
                    "DestroyComponent(w); }\n"
                    "void CleanUp() { Drop(b); Drop(f); Drop(a); Drop(p); Drop(g); }");
        ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
        Records().clear();
        if (Case.m_bRefused)
        {
            TestSupport::CFatalThrows Fatal;
            // The refused link must stop main before its final "after" is recorded.
            EXPECT_TRUE(ScriptFixture::FailsAlone([&] { pProgram->Execute({}); }));
            EXPECT_EQ(Records(), Strings{});
        }
        else
        {
            EXPECT_TRUE(pProgram->Execute({}));
            EXPECT_EQ(Records(), Strings{"after"});
        }
        // Frames after the script are where a bad link would show: updates walk the modules and
        // free what waits to be deleted, and drawing walks the trees that are left.
        m_Harness.Update();
        m_Harness.Update();
        m_Harness.RenderFrame();
        EXPECT_TRUE(Call(pProgram, "CleanUp"));
        // Goes after CleanUp, so a form that was dropped has already left the module.
        m_Harness.Gui().DestroyModule(m_Harness.Gui().GetModule(strModule));
    }
}

// Every window's layout and visible rectangle walk its ancestors, so a tree
// a script makes deeper than the GUI takes is refused at the link that would
// make it: that call fails alone, naming itself, and the trees stay as they were.
TEST_F(GuiScriptApiTest, ALinkThatWouldNestWindowsTooDeepFailsAlone)
{
    // The entry point, the method the refusal must name, or null when the call succeeds, and the
    // depth of the tree under g_Top afterwards.
    struct SCase
    {
        const char* m_szEntry;
        const char* m_szCall;
        int64_t m_iDepth;
    };
    // The limit these rows show is 64 windows in one line. OneByOne tries for 100 and stops with
    // 64. JoinEven hangs 32 under 32, which just fits. JoinOver hangs 33 under 32, which makes 65,
    // so the upper tree keeps its 32. The whole height of the subtree counts, not only the window
    // being added.
    const SCase Cases[] = {
        {"OneByOne", "AddChildOnEnd", 64},
        {"JoinEven", nullptr, 64},
        {"JoinOver", "AddChildOnFront", 32},
    };
    // Chain builds n frames one inside the other and leaves the deepest in g_Bottom. Join
    // therefore saves the first chain's bottom before it builds the second. g_Loose holds the
    // window being added until its link has succeeded, so after a refusal the script can still
    // destroy it.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
CWindow@ g_Top; CWindow@ g_Bottom; CWindow@ g_Loose;
CWindow@ Chain(uint n)
{
    CWindow@ top = CreateFrame("Frame", "c");
    @g_Bottom = top;
    for (uint i = 1; i < n; ++i) { CWindow@ f = CreateFrame("Frame", "c"); g_Bottom.AddChildOnEnd(f); @g_Bottom = f; }
    return top;
}
void OneByOne()
{
    @g_Top = Chain(1);
    for (uint i = 1; i < 100; ++i) { @g_Loose = CreateFrame("Frame", "f"); g_Bottom.AddChildOnEnd(g_Loose); @g_Bottom = g_Loose; }
    @g_Loose = null;
}
void Join(uint n) { @g_Top = Chain(32); CWindow@ bottom = g_Bottom; @g_Loose = Chain(n); bottom.AddChildOnFront(g_Loose); @g_Loose = null; }
void JoinEven() { Join(32); }
void JoinOver() { Join(33); }
void Depth() { int64 d = 1; for (CWindow@ w = g_Top; w.GetChildCount() > 0; @w = w.GetFirstChild()) ++d; RecordInt(d); }
void CleanUp() { DestroyComponent(g_Top); if (g_Loose !is null) DestroyComponent(g_Loose); @g_Top = null; @g_Bottom = null; @g_Loose = null; }
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szEntry);
        if (Case.m_szCall != nullptr)
        {
            std::vector<Scripting::SScriptFailure> Told;
            EXPECT_TRUE(ScriptFixture::FailsAlone([&] { Call(pProgram, Case.m_szEntry); }, &Told));
            ASSERT_EQ(Told.size(), 1u);
            // The message must contain the method that was refused, so that a script's author can
            // see which link went too deep.
            EXPECT_NE(Told[0].m_strWhat.find(Case.m_szCall), std::string::npos) << Told[0].m_strWhat;
        }
        else
        {
            EXPECT_TRUE(Call(pProgram, Case.m_szEntry));
        }
        // Follows the first children down from g_Top and counts. Each frame here has at most one
        // child, so that is the depth of the tree.
        EXPECT_TRUE(Call(pProgram, "Depth"));
        EXPECT_EQ(Records(), Strings{std::to_string(Case.m_iDepth)});
        // After a refusal there are two trees to destroy, and after a success only one, as g_Loose
        // was then set to null.
        EXPECT_TRUE(Call(pProgram, "CleanUp"));
    }
}

TEST_F(GuiScriptApiTest, ModulesAndTheManager)
{
    // One path through a module's life: made, found by name, switched to take input, hidden and
    // shown, given a form, cleared and destroyed. g_Module is kept beyond the end for UseModule.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
CGuiModule@ g_Module;
void main()
{
    CGuiManager@ m = GetGuiManager();
    @g_Module = m.CreateModule("Menu");
    RecordInt(m.GetModule("Menu") is g_Module ? 1 : 0);
    RecordInt(m.GetModule("Other") is null ? 1 : 0);
    RecordInt(g_Module.DoesHandleInputs() ? 1 : 0);
    g_Module.ActivateInputHandle(); RecordInt(g_Module.DoesHandleInputs() ? 1 : 0);
    g_Module.Hide(); RecordInt(g_Module.IsVisible() ? 1 : 0); g_Module.Show();
    CForm@ f = CreateForm("Form", "Main");
    g_Module.AddForm(f);
    RecordInt(g_Module.GetForm("Main") is f ? 1 : 0);
    g_Module.RemoveForm(f);
    RecordInt(g_Module.GetForm("Main") is null ? 1 : 0);
    g_Module.AddForm(f);
    g_Module.Clear(true);
    RecordInt(m.IsStyleAvailable() ? 1 : 0);
    m.DestroyModule(g_Module);
}
void UseModule() { g_Module.Show(); Record("after"); }
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    // The same form is added, removed and added again, so RemoveForm must leave it alive and free
    // to join. Clear(true) then destroys it with its handle still in main.
    EXPECT_TRUE(pProgram->Execute({}));
    // No style file in this data folder.
    EXPECT_EQ(Records(), (Strings{"1", "1", "0", "1", "0", "1", "1", "0"}));
    TestSupport::CFatalThrows Fatal;
    // The module was destroyed at the end of main, so using its handle is an exception, just as it
    // is with windows.
    EXPECT_TRUE(ScriptFixture::FailsAlone([&] { Call(pProgram, "UseModule"); }));
    EXPECT_EQ(Records(), Strings{});
}

// What a script asks that the GUI cannot do fails its call alone: a second
// module of one name, a component's picture or words where its type made
// none, an address the system would not open.
TEST_F(GuiScriptApiTest, ACallTheGuiCannotServeFailsAlone)
{
    // Bare hangs its button under the holder form before the call that will fail. The button then
    // belongs to a tree, and an exception in the next call does not leave it without an owner.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
CForm@ g_Form;
CButton@ Bare() { CButton@ b = CreateButton("Button", "b"); g_Form.AddChildOnEnd(b); return b; }
void Setup() { @g_Form = CreateForm("Form", "Holder"); GetGuiManager().CreateModule("Twice").AddForm(g_Form); }
void SecondModule() { GetGuiManager().CreateModule("Twice"); }
void SetText() { Bare().SetText("x"); }
void GetText() { Record(Bare().GetText()); }
void SetImage() { CMaterial m; Bare().SetImage(m); }
void SetImageName() { CFileName f; f.Set("Materials/None.zrmat"); Bare().SetImageName(f); }
void SecureAddress() { CURLButton@ u = CreateURLButton("URLButton", "u"); g_Form.AddChildOnEnd(u); u.SetURL("https://example.org"); }
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    ASSERT_TRUE(Call(pProgram, "Setup"));
    // Watches for the other way to fail: a call that reaches the fatal handler would end the whole
    // game and not just the script.
    CFatalCounter Fatals;
    for (const char* szEntry : {"SecondModule", "SetText", "GetText", "SetImage", "SetImageName"})
    {
        SCOPED_TRACE(szEntry);
        EXPECT_TRUE(ScriptFixture::FailsAlone([&] { Call(pProgram, szEntry); }));
        // Take also sets the count back to zero, so each entry point is judged by itself.
        EXPECT_EQ(Fatals.Take(), 0);
        EXPECT_EQ(Records(), Strings{});
    }
    // The refused CreateModule left nothing behind: only the module from Setup is there.
    EXPECT_EQ(m_Harness.Gui().GetModuleCount(), 1u);
    // An address is a name: refused with its line, the button left as it was.
    EXPECT_NO_THROW(Call(pProgram, "SecureAddress"));
    EXPECT_EQ(Fatals.Take(), 0);
    // The button is fetched from the C++ side, through the module and form that Setup made, to see
    // what the script's call did to it.
    const auto* pLink = Base::DynamicCast<GUI::CURLButton>(
        m_Harness.Gui().GetModule("Twice")->GetForm("Holder")->FindChild(Base::CCRCString("u")));
    ASSERT_NE(pLink, nullptr);
    EXPECT_EQ(pLink->GetURL(), "");
}

// A module asked to remove another module's form (a script naming the wrong
// module) leaves that form, and the focus, where they are: the focus never
// moves on while the form keeps it.
TEST_F(GuiScriptApiTest, RemovingAnotherModulesFormLeavesItAndTheFocusAlone)
{
    // fb is shown last and so has the focus when module "a" is asked to remove it. A removal that
    // acted before looking up its own list would take the focus away, though the form stays in
    // "b".
    EXPECT_TRUE(Run(R"(void main()
{
    CGuiManager@ m = GetGuiManager();
    CGuiModule@ a = m.CreateModule("A");
    CGuiModule@ b = m.CreateModule("B");
    CForm@ fa = CreateForm("Form", "FA");
    CForm@ fb = CreateForm("Form", "FB");
    a.AddForm(fa);
    b.AddForm(fb);
    fa.Show();
    fb.Show();
    a.RemoveForm(fb);
    RecordInt(b.GetForm("FB") is fb ? 1 : 0);
})"));
    EXPECT_EQ(Records(), Strings{"1"});
    GUI::CForm* pA = m_Harness.Gui().GetModule("A")->GetForm(Base::CString("FA"));
    GUI::CForm* pB = m_Harness.Gui().GetModule("B")->GetForm(Base::CString("FB"));
    ASSERT_NE(pB, nullptr);
    // Both sides must agree: the manager names fb as the focused form, and fb alone says it has
    // the focus.
    EXPECT_EQ(m_Harness.Gui().GetFocusManager()->GetFocusedForm(), pB);
    EXPECT_TRUE(pB->HasFocus());
    EXPECT_FALSE(pA->HasFocus());
}

namespace
{
// Every module of this class is made in one place, as the allocator may do
// with any freed module: a new one always sits where the last one was.
class CSameAddressModule : public GUI::CGuiModule
{
public:
    using CGuiModule::CGuiModule;
    static void* operator new(std::size_t _uSize);
    static void operator delete(void* _p);
};
// Static storage, aligned as the class needs because a plain array of bytes promises no more than
// byte alignment.
alignas(CSameAddressModule) unsigned char g_ModulePlace[sizeof(CSameAddressModule)];
// Whether a module lives in the place now. It is the only state the two operators share.
bool g_bModulePlaceTaken = false;
void* CSameAddressModule::operator new(std::size_t _uSize)
{
    // Refuses a second module while the first still lives, and a derived class too large for the
    // place. A test that lets two overlap thus fails at once and does not overwrite the live one.
    if (g_bModulePlaceTaken || _uSize > sizeof(g_ModulePlace))
        throw std::bad_alloc();
    g_bModulePlaceTaken = true;
    return g_ModulePlace;
}
// Has nothing to free, as the storage is static. It only marks the place as open for the next
// module.
void CSameAddressModule::operator delete(void* /*_p*/)
{
    g_bModulePlaceTaken = false;
}
} // namespace

// A module handle kept past DestroyModule is refused, also once a new
// module sits at the old one's address; the new module is left alone.
TEST_F(GuiScriptApiTest, AModuleHandleKeptPastItsDestructionNeverReachesTheNextModule)
{
    // Keep takes its handle to the C++ module by name and destroys it in the same call, so g_Old
    // is spent when the entry point returns.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
CGuiModule@ g_Old;
void Keep() { @g_Old = GetGuiManager().GetModule("Old"); GetGuiManager().DestroyModule(g_Old); }
void UseOld() { g_Old.Hide(); Record("after"); }
void Drop() { @g_Old = null; }
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    GUI::CGuiManager& Gui = m_Harness.Gui();
    // The manager takes the module over. It is destroyed through the script and not deleted here.
    Gui.AddModule(new CSameAddressModule(Base::CCRCString("Old"), Gui.GetFocusManager()));
    EXPECT_TRUE(Call(pProgram, "Keep"));
    // The old module must really be freed before the next is made: with the place still taken, the
    // new expression below would throw.
    m_Harness.Update();
    ASSERT_EQ(Gui.GetModule("Old"), nullptr);
    // Sits at the address the old module had. A handle that compared addresses alone would take it
    // for the old module.
    auto* pNew = new CSameAddressModule(Base::CCRCString("New"), Gui.GetFocusManager());
    Gui.AddModule(pNew);
    ASSERT_TRUE(pNew->IsVisible());
    {
        TestSupport::CFatalThrows Fatal;
        EXPECT_TRUE(ScriptFixture::FailsAlone([&] { Call(pProgram, "UseOld"); }));
    }
    EXPECT_EQ(Records(), Strings{});
    // UseOld calls Hide, so a handle that reached the new module would have left it hidden.
    EXPECT_TRUE(pNew->IsVisible());
    EXPECT_TRUE(Call(pProgram, "Drop"));
    Gui.DestroyModule(pNew);
}

// Every event of the GUI reaching a script handler, driven by synthetic
// input where a player would cause it.
TEST_F(GuiScriptApiTest, EveryGuiEventReachesItsScriptHandlerWithItsArguments)
{
    // Place gives each control a tag, which the handlers record to say who was told, and a box 80
    // wide and 40 high at y 100. The middle of a control placed at x is thus (x + 40, 120), which
    // is where the clicks below go. Only the handlers that are to be unregistered later are kept
    // in globals.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
class CWatch : IEventHandler
{
    void OnShowed(CWindow@ w) { Record("Showed " + ConvertToString(w.GetTag())); }
    void OnHidden(CWindow@ w) { Record("Hidden " + ConvertToString(w.GetTag())); }
    void OnClick(CButton@ b) { Record("Click " + ConvertToString(b.GetTag())); }
    void OnSelected(CRadioButton@ r) { Record("Selected " + ConvertToString(r.GetTag())); }
    void OnUnselected(CRadioButton@ r) { Record("Unselected " + ConvertToString(r.GetTag())); }
    void OnChecked(CCheckBox@ c) { Record("Checked " + ConvertToString(c.GetTag()) + (c.IsChecked() ? " on" : " off")); }
    void OnValue(CGauge@ g) { Record("Value " + ConvertToString(g.GetTag())); RecordFloat(g.GetValue()); }
    bool OnDown(const CMouseInfo@ m, MouseButton b) { Record("Down"); RecordInt(b); RecordFloat(m.GetPosition().x); return true; }
    bool OnUp(const CMouseInfo@ m, MouseButton b) { Record("Up"); RecordInt(b); return true; }
    void OnStyle() { Record("Style"); }
    void OnFadeIn() { Record("FadeIn"); }
    void OnFadeOut() { Record("FadeOut"); }
}
CWatch g_Watch;
CForm@ g_Form;
CButton@ g_Button;
CRadioButton@ g_Radio1;
CRadioButton@ g_Radio2;
CCheckBox@ g_Check;
CSlider@ g_Slider;
CGauge@ g_Gauge;
CRadioButtonEventHandler@ g_Unselected;
CStyleLoadedEventHandler@ g_Style;

CWindow@ Place(CWindow@ w, uint tag, float x)
{
    w.SetTag(tag); g_Form.AddChildOnEnd(w);
    CFloat2 p; p.x = x; p.y = 100; w.SetAbsolutePosition(p);
    CSize2f s; s.width = 80; s.height = 40; w.SetAbsoluteSize(s);
    return w;
}

// The handlers are made here and dropped: their subscriptions keep them.
void main()
{
    @g_Form = CreateForm("Form", "Events");
    g_Form.SetTag(1);
    CSize2f s; s.width = 1024; s.height = 768; g_Form.SetAbsoluteSize(s);
    GetGuiManager().CreateModule("Events").AddForm(g_Form);
    GetGuiManager().GetModule("Events").ActivateInputHandle();
    CWindowEventHandler shown; shown.SetCallback(g_Watch, WindowEvent(g_Watch.OnShowed));
    CWindowEventHandler hidden; hidden.SetCallback(g_Watch, WindowEvent(g_Watch.OnHidden));
    g_Form.RegisterToEventShowed(shown); g_Form.RegisterToEventHidden(hidden);

    @g_Button = cast<CButton>(Place(CreateButton("Button", "b"), 2, 0));
    CButtonEventHandler click; click.SetCallback(g_Watch, ButtonEvent(g_Watch.OnClick));
    // Listed twice, told twice.
    g_Button.RegisterToEventClick(click); g_Button.RegisterToEventClick(click);

    @g_Radio1 = cast<CRadioButton>(Place(CreateRadioButton("RadioButton", "r1"), 3, 100));
    @g_Radio2 = cast<CRadioButton>(Place(CreateRadioButton("RadioButton", "r2"), 4, 200));
    CRadioButtonEventHandler selected; selected.SetCallback(g_Watch, RadioButtonEvent(g_Watch.OnSelected));
    @g_Unselected = CRadioButtonEventHandler(); g_Unselected.SetCallback(g_Watch, RadioButtonEvent(g_Watch.OnUnselected));
    g_Radio1.RegisterToEventSelected(selected); g_Radio2.RegisterToEventSelected(selected);
    g_Radio1.RegisterToEventUnselected(g_Unselected); g_Radio2.RegisterToEventUnselected(g_Unselected);

    @g_Check = cast<CCheckBox>(Place(CreateCheckBox("CheckBox", "c"), 5, 300));
    CCheckBoxEventHandler checked; checked.SetCallback(g_Watch, CheckBoxEvent(g_Watch.OnChecked));
    g_Check.RegisterToEventCheckedChanged(checked);

    @g_Slider = cast<CSlider>(Place(CreateSlider("Slider", "s"), 6, 400));
    @g_Gauge = cast<CGauge>(Place(CreateGauge("Gauge", "g"), 7, 500));
    CGaugeEventHandler value; value.SetCallback(g_Watch, GaugeEvent(g_Watch.OnValue));
    g_Slider.RegisterToEventValueChanged(value); g_Gauge.RegisterToEventValueChanged(value);

    CMouseButtonEventHandler down; down.SetCallback(g_Watch, MouseButtonEvent(g_Watch.OnDown));
    CMouseButtonEventHandler up; up.SetCallback(g_Watch, MouseButtonEvent(g_Watch.OnUp));
    g_Form.RegisterToEventMouseButtonDown(down); g_Form.RegisterToEventMouseButtonUp(up);

    @g_Style = CStyleLoadedEventHandler(); g_Style.SetCallback(g_Watch, StyleLoadedEvent(g_Watch.OnStyle));
    GetGuiManager().RegisterToEventStyleLoaded(g_Style);
}
void ShowForm() { g_Form.Show(); }
void CheckTwice() { g_Check.SetChecked(true); g_Check.SetChecked(true); g_Check.Check(); }
void Gauge() { g_Gauge.SetValue(0.25f); g_Gauge.Increment(); }
void StopUnselected() { g_Radio1.UnregisterFromEventUnselected(g_Unselected); g_Radio2.UnregisterFromEventUnselected(g_Unselected); }
void Style() { CFileName f; f.Set("Data/GUI/Default.ahszriss"); GetGuiManager().ChangeStyleFromFile(f); }
void Fade()
{
    CFadeEventHandler fadeIn; fadeIn.SetCallback(g_Watch, FadeEvent(g_Watch.OnFadeIn));
    CFadeEventHandler fadeOut; fadeOut.SetCallback(g_Watch, FadeEvent(g_Watch.OnFadeOut));
    GetGuiManager().FadeIn(colorBlack, 0, fadeIn, fadeOut);
    Record("-");
    GetGuiManager().FadeOut(0, null);
}
// A fade-in drops the handlers waiting for the end of a fade-out, untold: they
// must not stay alive for the rest of the run.
void FadeInTwice()
{
    CFadeEventHandler fadeOut; fadeOut.SetCallback(g_Watch, FadeEvent(g_Watch.OnFadeOut));
    GetGuiManager().FadeIn(colorBlack, 0, null, fadeOut);
    GetGuiManager().FadeIn(colorBlack, 0, null, null);
    GetGuiManager().FadeOut(0, null);
}
void End() { GetGuiManager().UnregisterFromEventStyleLoaded(g_Style); DestroyComponent(g_Form); }
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    ASSERT_TRUE(pProgram->Execute({}));
    // Frees whatever only the script's locals held. Handlers that are told after this were kept by
    // their subscriptions.
    pProgram->GarbageCollect();
    // The shipped style, for the style's event.
    CopyShippedLook();

    // What is tried, the input or script call that causes the event, and all that the handlers
    // record during it.
    struct SStep
    {
        const char* m_szWhat;
        std::function<void()> m_Drive;
        Strings m_Expected;
    };
    TestSupport::CGuiHarness& H = m_Harness;
    // Makes a step out of an entry point's name. Both the program and the name are copied into the
    // inner lambda, which runs later, in the loop.
    auto Entry = [pProgram](const char* _szEntry)
    { return [pProgram, _szEntry]() { EXPECT_TRUE(Call(pProgram, _szEntry)) << _szEntry; }; };
    // The order matters, as each step builds on the state left before. The first radio button must
    // be selected for its sibling to unselect it, and the check box is off again when CheckTwice
    // runs, so one of its three calls changes something. The slider spans 400 to 480, so a click
    // at 440 sets 0.5. The gauge goes from 0.25 to 0.35 with one Increment. In "fade" the mark "-"
    // shows that the second handler waited for the fade-out.
    const SStep Steps[] = {
        {"shown", Entry("ShowForm"), {"Showed 1"}},
        {"click", [&]() { H.Click(40, 120); }, {"Click 2", "Click 2"}},
        {"select", [&]() { H.Click(140, 120); }, {"Selected 3"}},
        {"select the sibling", [&]() { H.Click(240, 120); }, {"Unselected 3", "Selected 4"}},
        {"unregistered",
         [&]()
         {
             // The second radio button is unselected by the click that follows, but with the
             // handler taken off both buttons only the selection is recorded.
             Entry("StopUnselected")();
             H.Click(140, 120);
         },
         {"Selected 3"}},
        {"check", [&]() { H.Click(340, 120); }, {"Checked 5 on"}},
        {"uncheck", [&]() { H.Click(340, 120); }, {"Checked 5 off"}},
        {"no change", Entry("CheckTwice"), {"Checked 5 on"}},
        // The slider does not take the release: the form reports it.
        {"slider", [&]() { H.Click(440, 120); }, {"Value 6", "0.500000", "Up", "1"}},
        {"gauge", Entry("Gauge"), {"Value 7", "0.250000", "Value 7", "0.350000"}},
        {"form press and release",
         [&]() { H.Click(700, 500, Engine::MouseButton::RightButton); },
         {"Down", "4", "700.000000", "Up", "4"}},
        {"style", Entry("Style"), {"Style"}},
        {"fade", Entry("Fade"), {"FadeIn", "-", "FadeOut"}},
        {"fade-out handler dropped", Entry("FadeInTwice"), {}},
        {"hidden", [&]() { H.Gui().GetModule("Events")->GetForm("Events")->Hide(); }, {"Hidden 1"}},
    };
    for (const SStep& Step : Steps)
    {
        // Steps that only click do not pass through Call, so the list is cleared here for all of
        // them.
        Records().clear();
        Step.m_Drive();
        EXPECT_EQ(Records(), Step.m_Expected) << Step.m_szWhat;
    }
    // The style handler sits on the manager, which outlives the form, so it has to be unregistered
    // by name. The handlers on windows go with the form.
    EXPECT_TRUE(Call(pProgram, "End"));
}

// A list rebuilt from a click handler: the items go at the GUI's next
// update, as everything destroyed inside a handler does, but the frame's
// scroll bars stay, scrolled back to 0, so the new content scrolls again.
TEST_F(GuiScriptApiTest, AScrollableFrameEmptiedInsideAHandlerKeepsItsBarsAtZero)
{
    // The button covers (0, 0) to (100, 100) and the list is as large, placed at x 200. An item is
    // 400 high in a list of 100, so there are 300 to scroll. The handler empties the list and
    // fills it again within one click.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
CScrollableFrame@ g_List;
CText@ Item()
{
    CText@ t = CreateText("Text", "Item");
    CSize2f s; s.width = 50; s.height = 400; t.SetAbsoluteSize(s);
    return t;
}
class CRebuild : IEventHandler
{
    void OnClick(CButton@ b) { g_List.DestroyAllComponents(); g_List.AddChildOnEnd(Item()); Record("rebuilt"); }
}
CRebuild g_Rebuild;
void main()
{
    CForm@ f = CreateForm("Form", "Lists");
    CButton@ b = CreateButton("Button", "Rebuild");
    CSize2f s; s.width = 100; s.height = 100; b.SetAbsoluteSize(s);
    f.AddChildOnEnd(b);
    @g_List = CreateScrollableFrame("ScrollableFrame", "List");
    g_List.SetAbsoluteSize(s); g_List.SetAbsoluteX(200);
    f.AddChildOnEnd(g_List);
    g_List.AddChildOnEnd(CreateScrollBar("ScrollBar", "VScroll"));
    g_List.AddChildOnEnd(CreateScrollBar("ScrollBar", "HScroll"));
    g_List.AddChildOnEnd(Item());
    CGuiModule@ m = GetGuiManager().CreateModule("Lists");
    m.ActivateInputHandle(); m.AddForm(f); f.Show();
    CButtonEventHandler h; h.SetCallback(g_Rebuild, ButtonEvent(g_Rebuild.OnClick));
    b.RegisterToEventClick(h);
}
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    ASSERT_TRUE(pProgram->Execute({}));
    GUI::CForm* pForm = m_Harness.Gui().GetModule("Lists")->GetForm("Lists");
    auto* pList = Base::DynamicCast<GUI::CScrollableFrame>(pForm->GetChild(Base::CString("List")));
    ASSERT_NE(pList, nullptr);
    // Kept to compare later: the frame must keep this very scroll bar and not make or adopt
    // another.
    GUI::CScrollBar* pBar = pList->GetVScroll();
    ASSERT_TRUE(pBar != nullptr && pList->GetHScroll() != nullptr);
    m_Harness.Update();
    // Half of the 300 there are to scroll, so the reset to 0 further down can be seen.
    pBar->SetScrollValue(150.0f);
    ASSERT_EQ(pBar->GetScrollValue(), 150.0f);

    Records().clear();
    // The middle of the Rebuild button.
    m_Harness.Click(50, 50);
    EXPECT_EQ(Records(), Strings{"rebuilt"});
    m_Harness.Update();
    // The two bars were added by the script like the item, yet DestroyAllComponents spares them.
    // Losing them would leave the frame unable to scroll its new content.
    ASSERT_EQ(pList->GetVScroll(), pBar);
    EXPECT_NE(pList->GetHScroll(), nullptr);
    EXPECT_EQ(pBar->GetScrollValue(), 0.0f);
    // Two bars and the new item. A fourth child would mean the old item was not freed by the
    // update.
    ASSERT_EQ(pList->GetChildCount(), 3u);
    GUI::CWindow* pItem = pList->GetChild(Base::CString("Item"));
    ASSERT_NE(pItem, nullptr);
    // The new item starts at the top, in line with the bar at 0, and not at the old offset of
    // -150.
    EXPECT_EQ(pItem->GetAbsoluteY(), 0.0f);
    // The new content overflows as the old did, and scrolls.
    pBar->SetScrollValue(100.0f);
    // Scrolling by 100 moves the content up by the same amount, so the bar still drives the frame
    // after the rebuild.
    EXPECT_EQ(pItem->GetAbsoluteY(), -100.0f);
}

// A handler that destroys the form holding the button being clicked: the
// button's event is still being raised, so the windows go at the GUI's next
// update; scripts lose them at once.
TEST_F(GuiScriptApiTest, AClickHandlerMayDestroyTheFormOfItsOwnButton)
{
    // The first field is script text put into OnClick, so both ways of closing run while the
    // button's own click is still being told.
    struct SCase
    {
        const char* m_szClose;
        // Whether the second call of the handler meets the button's form gone.
        bool m_bSecondCallFails;
        Strings m_Expected;
    };
    // The handler is registered twice, so one click calls it twice. In the first row the second
    // call meets the spent g_Form and fails before it can record, which leaves one "closed". In
    // the second row the module is looked up by name and is merely empty the second time, so both
    // calls finish.
    const SCase Cases[] = {
        {"g_Form.DestroyAllComponents(); RecordInt(g_Form.GetChildCount()); "
         "DestroyComponent(g_Form);",
         true,
         {"0", "closed"}},
        {"GetGuiManager().GetModule(g_strModule).Clear(true);", false, {"closed", "closed"}},
    };
    int iCase = 0;
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szClose);
        const std::string strModule = "Dialogs" + std::to_string(iCase++);
        Scripting::CAngelScriptProgram* pProgram = Compile(std::string(R"(
class CClose : IEventHandler
{
    void OnClick(CButton@ b) { )") + Case.m_szClose + R"( Record("closed"); }
}
CClose g_Close;
CForm@ g_Form;
CButton@ g_Button;
CString g_strModule = ")" + strModule + R"(";
void main()
{
    @g_Form = CreateForm("Form", "Dialog");
    @g_Button = CreateButton("Button", "Close");
    g_Form.AddChildOnEnd(g_Button);
    CSize2f s; s.width = 100; s.height = 100; g_Button.SetAbsoluteSize(s);
    CGuiModule@ m = GetGuiManager().CreateModule(g_strModule);
    m.ActivateInputHandle(); m.AddForm(g_Form); g_Form.Show();
    CButtonEventHandler h; h.SetCallback(g_Close, ButtonEvent(g_Close.OnClick));
    g_Button.RegisterToEventClick(h); g_Button.RegisterToEventClick(h);
}
void UseButton() { g_Button.Show(); Record("after"); }
)");
        ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
        ASSERT_TRUE(pProgram->Execute({}));
        // The click goes through the harness and not through Call, so the list is cleared by hand.
        Records().clear();
        if (Case.m_bSecondCallFails)
        {
            // The exception arises in a handler called by the GUI during the click, not in a call
            // made from here, and must still end that handler alone.
            TestSupport::CFatalThrows Fatal;
            EXPECT_TRUE(ScriptFixture::FailsAlone([&] { m_Harness.Click(50, 50); }));
        }
        else
        {
            m_Harness.Click(50, 50);
        }
        EXPECT_EQ(Records(), Case.m_Expected);
        // Checked before the update: the module drops the form at once, even though the window
        // itself is freed later.
        EXPECT_EQ(m_Harness.Gui().GetModule(strModule)->GetFormCount(), 0u);
        m_Harness.Update();
        TestSupport::CFatalThrows Fatal;
        // After the update the button is really gone, and the script's handle to it must still be
        // refused.
        EXPECT_TRUE(ScriptFixture::FailsAlone([&] { Call(pProgram, "UseButton"); }));
        m_Harness.Gui().DestroyModule(m_Harness.Gui().GetModule(strModule));
    }
}

// A program going takes out the handlers running its functions, also one
// given its function only after it was registered on a window that stays.
TEST_F(GuiScriptApiTest, AHandlerArmedAfterItsRegistrationGoesWithItsProgram)
{
    // The handler is registered while it has no function to run and gets one in the next line.
    // Bookkeeping done only at registration would not know that it belongs to this program.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
class CClick : IEventHandler
{
    void OnClick(CButton@ b) { Record("click"); }
}
CClick g_Click;
CButtonEventHandler@ g_Handler;
void main()
{
    CForm@ f = CreateForm("Form", "Kept");
    CButton@ b = CreateButton("Button", "Late");
    f.AddChildOnEnd(b);
    CSize2f s; s.width = 100; s.height = 100; b.SetAbsoluteSize(s);
    CGuiModule@ m = GetGuiManager().CreateModule("Kept");
    m.ActivateInputHandle(); m.AddForm(f); f.Show();
    @g_Handler = CButtonEventHandler();
    b.RegisterToEventClick(g_Handler);
    g_Handler.SetCallback(g_Click, ButtonEvent(g_Click.OnClick));
}
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    ASSERT_TRUE(pProgram->Execute({}));
    Records().clear();
    // Called directly, this does what is due when a program goes, while the window, its button and
    // the subscription's place in the GUI all stay.
    Scripting::GuiBinding::CGuiSubscriptions::ForgetModule(pProgram->GetModule());
    // The click lands on the button, which would have recorded "click" had its handler stayed.
    m_Harness.Click(50, 50);
    EXPECT_TRUE(Records().empty());
    m_Harness.Gui().DestroyModule(m_Harness.Gui().GetModule("Kept"));
}

TEST_F(GuiScriptApiTest, AWindowDestroyedWithManySubscriptionsLetsThemGoAndKeepsTheOthers)
{
    // A script may subscribe one handler as often as it likes; the window's
    // end lets them all go at once (it took minutes at this count), and the
    // other windows' subscriptions stay as they were.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
class CHandlers : IEventHandler
{
    void OnMany(CWindow@ w) { Record("many"); }
    void OnOther(CWindow@ w) { Record("other"); }
}
CHandlers g_Handlers;
CButton@ g_Many;
CButton@ g_Other;
CWindowEventHandler@ g_OnOther;
void main()
{
    @g_Many = CreateButton("Button", "Many");
    @g_Other = CreateButton("Button", "Other");
    g_Many.Hide(); g_Other.Hide();
    CWindowEventHandler h; h.SetCallback(g_Handlers, WindowEvent(g_Handlers.OnMany));
    for (int i = 0; i < 200000; ++i)
        g_Many.RegisterToEventShowed(h);
    CWindowEventHandler o; o.SetCallback(g_Handlers, WindowEvent(g_Handlers.OnOther));
    g_Other.RegisterToEventShowed(o);
    @g_OnOther = o;
    DestroyComponent(g_Many);
    Record("end");
}
void ShowOther() { g_Other.Show(); g_Other.Hide(); }
void Unsubscribe() { g_Other.UnregisterFromEventShowed(g_OnOther); }
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    ASSERT_TRUE(pProgram->Execute({}));
    // "many" is missing because the button was hidden before the handler was registered and was
    // never shown again. Destroying it tells no handler of its showing.
    EXPECT_EQ(Records(), Strings({"end"}));
    Call(pProgram, "ShowOther");
    // ShowOther shows the button and hides it again, so the event can be raised anew by the next
    // call. The hiding has no handler.
    EXPECT_EQ(Records(), Strings({"other"}));
    Call(pProgram, "Unsubscribe");
    Call(pProgram, "ShowOther");
    // Proves that the last subscription was the live one: with it taken off, showing the button
    // tells nobody.
    EXPECT_EQ(Records(), Strings());
}

// The shipped dialogs from script, answered with the mouse.
// A handler that clears a module of many forms lets each go as
// DestroyComponent does: the module's list and the forms waiting for the
// next update cost in step with their count (40,000 forms took seconds).
TEST_F(GuiScriptApiTest, AHandlerClearingAModuleOfManyFormsCostsInStepWithTheirCount)
{
    // The script makes only the dialog, whose button clears the module. The many forms are added
    // from C++, so building them through scripts takes no part in the time.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
class CClear : IEventHandler
{
    void OnClick(CButton@ b) { GetGuiManager().GetModule("Many").Clear(true); Record("cleared"); }
}
CClear g_Clear;
CButtonEventHandler@ g_Handler;
void main()
{
    CForm@ f = CreateForm("Form", "Dialog");
    CButton@ b = CreateButton("Button", "Clear");
    f.AddChildOnEnd(b);
    CSize2f s; s.width = 100; s.height = 100; b.SetAbsoluteSize(s);
    CGuiModule@ m = GetGuiManager().CreateModule("Many");
    m.ActivateInputHandle(); m.AddForm(f); f.Show();
    @g_Handler = CButtonEventHandler(); g_Handler.SetCallback(g_Clear, ButtonEvent(g_Clear.OnClick));
    b.RegisterToEventClick(g_Handler);
}
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    ASSERT_TRUE(pProgram->Execute({}));
    GUI::CGuiModule* pModule = m_Harness.Gui().GetModule("Many");
    ASSERT_NE(pModule, nullptr);
    // Below the clicked form, so that the click reaches it first.
    GUI::CForm* pClicked = pModule->GetForm(0u);
    pModule->RemoveForm(pClicked);
    constexpr uint32_t kForms = 40000;
    // Handles do not keep the forms alive. They only tell, after the update, whether each one has
    // been freed.
    std::vector<Base::CHandle<GUI::CForm>> Forms;
    for (uint32_t i = 0; i < kForms; ++i)
    {
        // Owned by the module once added, and destroyed by its Clear(true). They have no size or
        // children, as only their number matters.
        auto* pForm = new GUI::CForm(Base::CCRCString("Many"));
        pModule->AddForm(pForm);
        Forms.emplace_back(pForm);
    }
    pModule->AddForm(pClicked);
    Records().clear();
    m_Harness.Click(50, 50);
    EXPECT_EQ(Records(), Strings{"cleared"});
    // The list is empty as soon as the click returns, though the forms are still waiting for the
    // update.
    EXPECT_EQ(pModule->GetFormCount(), 0u);
    m_Harness.Update();
    // One update must free all 40000, not a share of them. The cost itself shows only in how long
    // this test runs.
    EXPECT_TRUE(std::none_of(Forms.begin(), Forms.end(), [](const auto& _Form) { return _Form.IsAlive(); }));
    m_Harness.Gui().DestroyModule(pModule);
}

// Adds the shipped look to the common fixture, since the default dialog types are made by that
// style. The tests below all find their dialogs in the system module.
class GuiScriptDialogTest : public GuiScriptApiTest
{
protected:
    // The base starts the GUI on an empty folder, then the files are copied in, and only then can
    // the style be loaded from them.
    void SetUp() override
    {
        GuiScriptApiTest::SetUp();
        CopyShippedLook();
        // The shipped style brings the dialogs' creation instructions.
        m_Harness.Gui().ChangeStyleFromFile(Base::CFileName("Data/GUI/Default.ahszriss"));
        ASSERT_TRUE(m_Harness.Gui().IsStyleAvailable());
    }
    GUI::CGuiModule& System() { return *m_Harness.Gui().GetSystemModule(); }
    // Clicks the middle of a window's rectangle on screen, so the tests do not depend on where the
    // style places its buttons.
    void ClickOn(const GUI::CWindow* _pWindow)
    {
        const Maths::CRectangle Rect = _pWindow->GetScreenRect();
        m_Harness.Click((Rect.m_Min.x + Rect.m_Max.x) / 2, (Rect.m_Min.y + Rect.m_Max.y) / 2);
    }
};

TEST_F(GuiScriptDialogTest, DialogsAnswerTheirScriptHandlersOnce)
{
    // The script keeps only g_Input, the handle to the last input box. The handlers are made in
    // Box and Input and returned, so after the call nothing but the box holds them.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
class CAnswers : IEventHandler
{
    void OnBox(MessageBoxResult r) { Record("box"); RecordInt(r); }
    void OnInput(InputBoxResult r, const CString&in t) { Record("input"); RecordInt(r); Record(t); }
    // The box has answered and waits to be deleted: destroying it as well
    // deletes it once.
    void OnInputClose(InputBoxResult r, const CString&in t) { Record("close"); DestroyComponent(g_Input); }
}
CAnswers g_Answers;
CInputBox@ g_Input;
CMessageBoxEventHandler@ Box() { CMessageBoxEventHandler h; h.SetCallback(g_Answers, MessageBoxEvent(g_Answers.OnBox)); return h; }
CInputBoxEventHandler@ Input() { CInputBoxEventHandler h; h.SetCallback(g_Answers, InputBoxEvent(g_Answers.OnInput)); return h; }
void OkOnly() { ShowMessageBox("DefaultMessageBox", "Title", "Text", "Fine", Box()); }
void YesNo() { ShowMessageBox("DefaultMessageBox", "Title", "Text", "Sure", "Never", Box()); }
void YesNoCancel() { ShowMessageBox("DefaultMessageBox", "Title", "Text", "Sure", "Never", "Back", Box()); }
void Unanswered() { ShowMessageBox("DefaultMessageBox", "Title", "Text", "Fine", null); }
void Missing() { ShowMessageBox("NoSuchBox", "Title", "Text", "Fine", Box()); RecordInt(ShowInputBox("NoSuchBox", "", "", "", "Ok", Input()) is null ? 1 : 0); }
void AskShort() { @g_Input = ShowInputBox("DefaultInputBox", "Name", "Who?", "Ann", "Fine", Input()); RecordInt(GetGuiManager().GetSystemModule().GetForm("InputBox") is g_Input ? 1 : 0); }
void Ask() { @g_Input = ShowInputBox("DefaultInputBox", "Name", "Who?", "Bob", "Fine", "Back", Input()); }
void AskAndClose() { CInputBoxEventHandler h; h.SetCallback(g_Answers, InputBoxEvent(g_Answers.OnInputClose)); @g_Input = ShowInputBox("DefaultInputBox", "", "", "", "Ok", h); }
void CloseAgain() { DestroyComponent(g_Input); }
// Until then it may not be handed to a module again, which would keep it past
// its deletion.
void Keep() { GetGuiManager().GetSystemModule().AddForm(g_Input); Record("kept"); }
void UseInput() { g_Input.Show(); Record("after"); }
void Popup() { CMaterial m; ShowPopup("DefaultPopup", "Notice", "Hello", m, 2.0f); RecordInt(MessageBoxResult::Cancel); RecordInt(InputBoxResult::Cancel); }
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    // An entry point, the buttons its box must show, the button clicked, and what the handler
    // records.
    struct SCase
    {
        const char* m_szEntry;
        // The buttons shown, in the order Ok, Yes, No, Cancel.
        std::vector<bool> m_Shown;
        const char* m_szClicked;
        Strings m_Expected;
    };
    // The number of captions picks the buttons: one gives Ok, two give Yes and No, three add
    // Cancel. The recorded numbers are the results, with Ok as 0, No as 2 and Cancel as 3. A box
    // without a handler can be answered as well and records nothing.
    const SCase Cases[] = {
        {"OkOnly", {true, false, false, false}, "Ok", {"box", "0"}},
        {"YesNo", {false, true, true, false}, "No", {"box", "2"}},
        {"YesNoCancel", {false, true, true, true}, "Cancel", {"box", "3"}},
        {"Unanswered", {true, false, false, false}, "Ok", {}},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szEntry);
        ASSERT_TRUE(Call(pProgram, Case.m_szEntry));
        // Run while the box is waiting: it would free the handler if the box did not hold it.
        pProgram->GarbageCollect();
        auto* pBox = Base::DynamicCast<GUI::CMessageBox>(System().GetForm("MessageBox"));
        ASSERT_NE(pBox, nullptr);
        // Same order as m_Shown, which the loop below indexes alongside. All four buttons exist in
        // each box, and those not wanted are hidden.
        const GUI::CButton* Buttons[] = {pBox->GetOkButton(), pBox->GetYesButton(),
                                         pBox->GetNoButton(), pBox->GetCancelButton()};
        const GUI::CButton* pClicked = nullptr;
        for (size_t i = 0; i < std::size(Buttons); ++i)
        {
            EXPECT_EQ(Buttons[i]->IsVisible(), Case.m_Shown[i]) << i;
            // Compared by the window's name and not by its caption, as the script set captions
            // such as "Fine" and "Never".
            if (Buttons[i]->GetName() == Base::CCRCString(Case.m_szClicked))
                pClicked = Buttons[i];
        }
        ASSERT_NE(pClicked, nullptr);
        ClickOn(pClicked);
        // The answer comes with the click itself. The box leaves the module only at the update
        // that follows.
        EXPECT_EQ(Records(), Case.m_Expected);
        m_Harness.Update();
        EXPECT_EQ(System().GetForm("MessageBox"), nullptr);
    }

    ASSERT_TRUE(Call(pProgram, "Missing"));
    // Only the input box's null result is recorded. The message box of an unknown type told
    // nothing to its handler, and the script went on after it.
    EXPECT_EQ(Records(), Strings{"1"});

    // Answered with the text the entry holds, Ok or Cancel.
    ASSERT_TRUE(Call(pProgram, "AskShort"));
    EXPECT_EQ(Records(), Strings{"1"});
    auto* pInput = Base::DynamicCast<GUI::CInputBox>(System().GetForm("InputBox"));
    ASSERT_NE(pInput, nullptr);
    // Gives the entry the keyboard, without which the typed character would not reach it.
    ClickOn(pInput->GetInput());
    m_Harness.Char('e');
    // Removes the 1 that AskShort recorded, so the next check sees the answer alone.
    Records().clear();
    ClickOn(pInput->GetOkButton());
    // Typed at the caret, which the initial text left at its start.
    EXPECT_EQ(Records(), (Strings{"input", "0", "eAnn"}));
    m_Harness.Update();
    {
        // The handle the script kept is spent with its box.
        TestSupport::CFatalThrows Fatal;
        EXPECT_TRUE(ScriptFixture::FailsAlone([&] { Call(pProgram, "UseInput"); }));
        EXPECT_EQ(Records(), Strings{});
    }
    ASSERT_TRUE(Call(pProgram, "Ask"));
    pInput = Base::DynamicCast<GUI::CInputBox>(System().GetForm("InputBox"));
    ASSERT_NE(pInput, nullptr);
    ClickOn(pInput->GetCancelButton());
    // Cancel reports result 1 and still hands over the text, here the untouched "Bob".
    EXPECT_EQ(Records(), (Strings{"input", "1", "Bob"}));
    m_Harness.Update();

    ASSERT_TRUE(Call(pProgram, "AskAndClose"));
    pInput = Base::DynamicCast<GUI::CInputBox>(System().GetForm("InputBox"));
    ASSERT_NE(pInput, nullptr);
    // The handler destroys the box that is just telling it. It must be told once, and the update
    // below must free the box once.
    ClickOn(pInput->GetOkButton());
    EXPECT_EQ(Records(), Strings{"close"});
    m_Harness.Update();
    {
        TestSupport::CFatalThrows Fatal;
        // After the update the box is gone, so a further DestroyComponent on the kept handle is an
        // exception.
        EXPECT_TRUE(ScriptFixture::FailsAlone([&] { Call(pProgram, "CloseAgain"); }));
    }
    ASSERT_TRUE(Call(pProgram, "Ask"));
    pInput = Base::DynamicCast<GUI::CInputBox>(System().GetForm("InputBox"));
    ASSERT_NE(pInput, nullptr);
    // No update follows before Keep, so the box has answered but still exists. That is the short
    // time in which a script could hand it to a module again.
    ClickOn(pInput->GetOkButton());
    {
        TestSupport::CFatalThrows Fatal;
        EXPECT_TRUE(ScriptFixture::FailsAlone([&] { Call(pProgram, "Keep"); }));
    }
    EXPECT_EQ(Records(), Strings{});
    m_Harness.Update();
    m_Harness.Update();
    // The refused AddForm must not have kept the box in the system module.
    EXPECT_EQ(System().GetForm("InputBox"), nullptr);

    ASSERT_TRUE(Call(pProgram, "Popup"));
    // The values of the two Cancel enumerators, 3 for message boxes and 1 for input boxes, the
    // same numbers the answers above recorded.
    EXPECT_EQ(Records(), (Strings{"3", "1"}));
    EXPECT_NE(Base::DynamicCast<GUI::CPopupForm>(System().GetForm("Notice")), nullptr);
}

// A dialog type of another class, or one without a child the call needs,
// refuses the script's call: nothing is shown, later frames included.
TEST_F(GuiScriptDialogTest, ADialogTheTypeCannotShowRefusesTheCallAlone)
{
    // Handlers here are plain functions with a null object. The Wrong entries name a type of
    // another class, and the Bare ones a type of the right class without the children that the
    // style's own version has. LostText makes a valid popup lose its text and then asks for the
    // same notice again.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
void OnBox(MessageBoxResult r) { Record("box"); }
void OnInput(InputBoxResult r, const CString&in t) { Record("input"); }
CMessageBoxEventHandler@ Box() { CMessageBoxEventHandler h; h.SetCallback(null, MessageBoxEvent(OnBox)); return h; }
CInputBoxEventHandler@ Input() { CInputBoxEventHandler h; h.SetCallback(null, InputBoxEvent(OnInput)); return h; }
void WrongBox() { ShowMessageBox("DefaultForm", "", "", "Ok", Box()); }
void BareBox() { ShowMessageBox("MessageBox", "", "", "Ok", Box()); }
void WrongInput() { ShowInputBox("DefaultMessageBox", "", "", "", "Ok", Input()); }
void BareInput() { ShowInputBox("InputBox", "", "", "", "Ok", Input()); }
void WrongPopup() { CMaterial m; ShowPopup("DefaultForm", "Notice", "", m, 1.0f); }
void BarePopup() { CMaterial m; ShowPopup("PopupForm", "Notice", "Words", m, 1.0f); }
// The form stays for the notice it holds, which comes up without its text.
void LostText()
{
    CMaterial m;
    ShowPopup("DefaultPopup", "Kept", "Words", m, 1.0f);
    DestroyComponent(GetGuiManager().GetSystemModule().GetForm("Kept").GetChild("Text"));
    ShowPopup("DefaultPopup", "Kept", "More", m, 1.0f);
}
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    // The system module has forms of its own. A refused dialog must bring the count back to this
    // number.
    const uint32_t uOwnForms = System().GetFormCount();
    CFatalCounter Fatals;
    for (const char* szEntry :
         {"WrongBox", "BareBox", "WrongInput", "BareInput", "WrongPopup", "BarePopup", "LostText"})
    {
        SCOPED_TRACE(szEntry);
        EXPECT_TRUE(ScriptFixture::FailsAlone([&] { Call(pProgram, szEntry); }));
        // Two frames are run because a half made dialog could also fail later, in an update, where
        // no script is there to take the blame.
        EXPECT_NO_THROW(m_Harness.Update());
        EXPECT_NO_THROW(m_Harness.Update());
        EXPECT_EQ(Fatals.Take(), 0);
        pProgram->GarbageCollect();
        // LostText leaves one form, the popup from its first and valid call. It has to be the last
        // entry, since that form would upset the count for any that followed.
        EXPECT_EQ(System().GetFormCount(), uOwnForms + (std::string(szEntry) == "LostText" ? 1 : 0));
        EXPECT_EQ(Records(), Strings{});
    }
    EXPECT_TRUE(System().GetForm("Kept")->IsVisible());
}

// A box a script destroys before it answers lets go of its handler, which
// is never told.
TEST_F(GuiScriptDialogTest, ABoxDestroyedUnansweredLetsGoOfItsHandler)
{
    // The watcher is a local held only through the handler, and the handler only by the box.
    // "gone" is therefore recorded when the box has let go, and "box" or "input" would show that
    // it had answered.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
class CWatcher : IEventHandler
{
    ~CWatcher() { Record("gone"); }
    void OnBox(MessageBoxResult r) { Record("box"); }
    void OnInput(InputBoxResult r, const CString&in t) { Record("input"); }
}
void DropBox()
{
    CWatcher w;
    CMessageBoxEventHandler h;
    h.SetCallback(w, MessageBoxEvent(w.OnBox));
    ShowMessageBox("DefaultMessageBox", "", "", "Fine", h);
    DestroyComponent(GetGuiManager().GetSystemModule().GetForm("MessageBox"));
}
void DropInput()
{
    CWatcher w;
    CInputBoxEventHandler h;
    h.SetCallback(w, InputBoxEvent(w.OnInput));
    DestroyComponent(ShowInputBox("DefaultInputBox", "", "", "", "Ok", h));
}
void BoxTooLarge()
{
    CWatcher w;
    CMessageBoxEventHandler h;
    h.SetCallback(w, MessageBoxEvent(w.OnBox));
    ShowMessageBox("DefaultMessageBox", "", "", "Fine", h);
}
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    // The last: a registered type whose build is refused shows no box.
    for (const char* szEntry : {"DropBox", "DropInput", "BoxTooLarge"})
    {
        SCOPED_TRACE(szEntry);
        // Made only for the round in which the build is meant to be refused. In the other rounds a
        // reported assertion is not expected and is not collected here.
        std::optional<TestSupport::CAssertionRecorder> Reports;
        if (std::string(szEntry) == "BoxTooLarge")
        {
            Reports.emplace();
            // With one window allowed for each build, a message box and its buttons cannot be
            // made. The limit is not set back, so this round has to come last.
            m_Harness.Gui().GetComponentFactory()->SetMaxWindowsPerBuild(1);
        }
        ASSERT_TRUE(Call(pProgram, szEntry));
        m_Harness.Update();
        m_Harness.Update();
        pProgram->GarbageCollect();
        // One record and nothing else: the handler was freed, once, without being told. In the
        // last round it is the call that returned without a box that must let go of it.
        EXPECT_EQ(Records(), Strings{"gone"});
    }
}

// The scripts end (their compiler goes) while boxes still wait: answered
// afterwards, the boxes tell no one and nothing freed is reached.
TEST_F(GuiScriptDialogTest, ABoxAnsweredAfterItsScriptsEndedTellsNoOne)
{
    // The watcher is a global, so it lives until the program goes. The boxes belong to the GUI and
    // outlive it.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
class CWatcher : IEventHandler
{
    void OnBox(MessageBoxResult r) { Record("box"); }
    void OnInput(InputBoxResult r, const CString&in t) { Record("input"); }
}
CWatcher g_Watcher;
void Ask()
{
    CMessageBoxEventHandler b;
    b.SetCallback(g_Watcher, MessageBoxEvent(g_Watcher.OnBox));
    ShowMessageBox("DefaultMessageBox", "", "", "Fine", b);
    CInputBoxEventHandler i;
    i.SetCallback(g_Watcher, InputBoxEvent(g_Watcher.OnInput));
    ShowInputBox("DefaultInputBox", "", "", "", "Ok", i);
}
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    ASSERT_TRUE(Call(pProgram, "Ask"));
    // Fetched while the scripts still run. pProgram must not be used once the compiler has ended,
    // but these two forms may.
    GUI::CForm* pBox = System().GetForm("MessageBox");
    GUI::CForm* pInput = System().GetForm("InputBox");
    ASSERT_NE(pBox, nullptr);
    ASSERT_NE(pInput, nullptr);
    // Ends the compiler in mid-test, with both boxes open. TearDown calls this once more.
    ScriptFixture::EndCompiler(m_pCompiler, m_Messages, m_Programs, HasFailure());
    Records().clear();
    // Hiding the boxes stands in for an answer here, without needing to find a button and click
    // it.
    pBox->Hide();
    pInput->Hide();
    m_Harness.Update();
    m_Harness.Update();
    // No script is left that could record anything, so the weight of the test is on the hiding and
    // the two updates running through.
    EXPECT_TRUE(Records().empty());
}

// The shipped demo project: its script builds a form, a synthetic click on its
// button runs the script's handler, which changes the status text.
class GuiScriptDemoTest : public GuiScriptApiTest
{
protected:
    // Twice the default size in each direction, which is also the size of the picture that the
    // frame is compared with.
    GuiScriptDemoTest() : GuiScriptApiTest(Engine::CUInt2(512, 384)) {}
    // Runs straight on the shipped data folder. Compile and Write would put their files into it,
    // so a test with this fixture should use Load.
    void SetUp() override { Start(std::string(OSTRAVEL_TEST_FIXTURES) + "/../../Data/"); }
};

TEST_F(GuiScriptDemoTest, TheShippedDemoChangesItsTextWhenItsButtonIsClicked)
{
    // Held for the whole test, building and drawing included. Its reports are turned into failures
    // at the end.
    TestSupport::CAssertionRecorder Reports;
    Scripting::CAngelScriptProgram* pProgram = Load("Data/Scripts/GuiDemo.bhsproj");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    ASSERT_TRUE(pProgram->Execute({}));
    GUI::CGuiModule* pModule = m_Harness.Gui().GetModule("Demo");
    ASSERT_NE(pModule, nullptr);
    GUI::CForm* pForm = pModule->GetForm("DemoForm");
    ASSERT_NE(pForm, nullptr);
    auto* pStatus = Base::DynamicCast<GUI::CText>(pForm->GetChild(Base::CString("Status")));
    ASSERT_NE(pStatus, nullptr);
    EXPECT_EQ(pStatus->GetText(), "Waiting");

    // The button lies at (128, 144) in the form at (256, 192).
    m_Harness.Click(256 + 256, 192 + 184);
    // The button's corner is at (256 + 128, 192 + 144) = (384, 336), so the click at (512, 376) is
    // 128 to the right of it and 40 below.
    EXPECT_EQ(pStatus->GetText(), "Pressed");
    // Takes the pointer off the button before the picture is made, so that it does not depend on
    // how the button looks with the mouse over it.
    m_Harness.MoveMouse(0, 0);
    m_Harness.Update();
    m_Harness.RenderFrame();
    // The frame drawn just before is thrown away, and this second one is compared with the stored
    // picture.
    const std::vector<uint8_t> Frame = m_Harness.RenderFrame();
    const Engine::CUInt2 Size = m_Harness.GetFrameSize();
    RenderTest::ExpectMatchesGolden(Frame, Size.x, Size.y,
                                    std::string(OSTRAVEL_TEST_FIXTURES) +
                                        "/fixtures/GuiDemoPressed.png");
    // Each report becomes its own failure with its text, so any assertion on the way through the
    // demo fails the test.
    for (const std::string& strReport : Reports.GetReports())
        ADD_FAILURE() << strReport;
}

// A window class of a layer above the GUI, bound through the kit from here,
// as the game binds its slots.
class CTestSlot : public GUI::CForm
{
    BASE_DECLARE_TYPE(CTestSlot, GUI::CForm)
public:
    // Has a fixed name and takes no arguments, so the test can build it in place twice and get two
    // slots that look alike from outside.
    CTestSlot() : GUI::CForm(Base::CCRCString("TestSlot")) {}
    void SetCount(int _iCount) { m_iCount = _iCount; }
    int GetCount() const { return m_iCount; }

private:
    // Zero in a new slot. The test reads it to tell whether a call through an old handle has
    // reached the new slot.
    int m_iCount = 0;
};

// Set and reset by the test, as the slot lives in the test's own storage and not in the GUI.
CTestSlot* g_pTestSlot = nullptr;

// A function object type, so the binding can name it as a template argument. It reads the pointer
// at each call, and so gives the new slot after the test has replaced the old one.
struct SGetTestSlot
{
    CTestSlot* operator()() const { return g_pTestSlot; }
};

// Registers the methods a form has and then the slot's own two. T is the class being bound, passed
// on so that a call through the script type is made on that class.
template <class T> void RegisterTestSlotMethods(const Scripting::GuiBinding::SScriptType& _Type)
{
    Scripting::GuiBinding::RegisterFormMethods<T>(_Type);
    // The word "template" in the chained call is required by the language: the result of the first
    // Bind depends on T, so the compiler could not tell that a template follows.
    _Type.Bind<T, &CTestSlot::SetCount>("void SetCount(int)")
        .template Bind<T, &CTestSlot::GetCount>("int GetCount() const");
}

// Has the signature of an API step, so it can be put into the list like the engine's own. It adds
// the type with its factory first, because the function below names CTestSlot in its declaration.
void RegisterTestSlots(Engine::CScriptCompiler* _pScriptCompiler)
{
    using namespace Scripting::GuiBinding;
    AddWindowTypes(_pScriptCompiler,
                   {WindowType<CTestSlot, &RegisterTestSlotMethods<CTestSlot>>("CTestSlot", "CreateTestSlot")});
    // A step is handed the base class. The cast is right because Start makes a
    // CAngelScriptCompiler and passes that one.
    auto* pCompiler = static_cast<Scripting::CAngelScriptCompiler*>(_pScriptCompiler);
    const bool b = Scripting::RegisterGlobalFunction(pCompiler, "CTestSlot@ GetTestSlot()",
                                                     Scripting::CheckedFunction<SGetTestSlot, false>());
    EXPECT_TRUE(b);
}

class GuiScriptWindowTypeTest : public GuiScriptApiTest
{
protected:
    // Start asks for the steps during SetUp, when the object is complete, so this override is the
    // one called. From the base constructor it would not be.
    std::vector<Scripting::SScriptApiStep> ScriptApiSteps() const override
    {
        std::vector<Scripting::SScriptApiStep> Steps = Scripting::GetScriptApiSteps();
        // The place in the list is given by the name of a step and not by an index, so other steps
        // may come and go.
        Scripting::InsertScriptApiStep(Steps, "Sound", {"TestSlots", &RegisterTestSlots});
        return Steps;
    }
};

TEST_F(GuiScriptWindowTypeTest, AWindowTypeAddedFromOutsideIsDrivenAndItsStaleHandleRefused)
{
    // The added type and function must register as cleanly as the engine's own do.
    EXPECT_EQ(m_RegistrationReports, Strings{});
    // One slot of storage for every test slot, as a pool allocator gives it.
    alignas(CTestSlot) unsigned char Storage[sizeof(CTestSlot)];
    // Built in the given storage, so the slot must be ended by calling its destructor and not with
    // delete. The next one made there has the same address.
    g_pTestSlot = new (Storage) CTestSlot();
    // main leaves g_Slot pointing at the first slot. Each of the other functions but Fresh must
    // fail before it can record "after"; Fresh asks for a new handle and compares it with the old
    // one.
    Scripting::CAngelScriptProgram* pProgram = Compile(R"(
CTestSlot@ g_Slot;
void main()
{
    @g_Slot = GetTestSlot(); g_Slot.SetCount(3); RecordInt(g_Slot.GetCount());
    CForm@ f = g_Slot; CTestSlot@ back = cast<CTestSlot>(f);
    RecordInt(back is g_Slot ? 1 : 0);
    RecordInt(cast<CButton>(cast<CWindow>(f)) is null ? 1 : 0);
}
void Use() { g_Slot.SetCount(5); Record("after"); }
void Unknown() { CreateTestSlot("Missing", "s"); Record("after"); }
void Cast() { CWindow@ w = g_Slot; CForm@ f = cast<CForm>(w); Record("after"); }
void Destroy() { DestroyComponent(g_Slot); Record("after"); }
void Fresh() { RecordInt(GetTestSlot().GetCount()); RecordInt(GetTestSlot() is g_Slot ? 1 : 0); }
)");
    ASSERT_TRUE(pProgram != nullptr && pProgram->IsCompiled());
    EXPECT_TRUE(pProgram->Execute({}));
    // The count read back through the script, the cast from CForm giving the same handle, and a
    // slot not being a button.
    EXPECT_EQ(Records(), (Strings{"3", "1", "1"}));
    EXPECT_EQ(g_pTestSlot->GetCount(), 3);

    // The old slot ends and a new one takes its address. From here g_Slot is spent although its
    // address holds a living object of the same class.
    g_pTestSlot->~CTestSlot();
    g_pTestSlot = new (Storage) CTestSlot();
    {
        TestSupport::CFatalThrows Fatal;
        // A stale handle, and a type no instruction has, as the GUI's own.
        for (const char* szEntry : {"Use", "Cast", "Destroy", "Unknown"})
        {
            EXPECT_TRUE(ScriptFixture::FailsAlone([&] { Call(pProgram, szEntry); })) << szEntry;
            EXPECT_EQ(Records(), Strings{}) << szEntry;
        }
    }
    // Use would have set the count to 5, so the 0 shows that the new slot was not touched.
    EXPECT_EQ(g_pTestSlot->GetCount(), 0);
    EXPECT_TRUE(Call(pProgram, "Fresh"));
    // A handle taken now works and reads 0. The second 0 says that it is not equal to the old
    // handle, although both were made for the same address.
    EXPECT_EQ(Records(), (Strings{"0", "0"}));
    // The storage ends with the test body, so the slot must be destroyed before that, and the
    // global must not keep its address for whatever runs next.
    g_pTestSlot->~CTestSlot();
    g_pTestSlot = nullptr;
}
} // namespace
