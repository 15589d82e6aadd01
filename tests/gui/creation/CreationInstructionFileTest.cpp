// Creation-instruction files: types with inheritance and nested children
// built into windows, bad lines refused one by one, a name owned by someone
// else left alone, and the types gone with the set.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>

#include "base/Buffer.h"
#include "base/StreamReader.h"
#include "engine/resources/ResourceManager.h"
#include "gui/widgets/BackImage.h"
#include "gui/widgets/CheckBox.h"
#include "gui/creation/ComponentCreationInstructionSet.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/forms/Form.h"
#include "gui/forms/Frame.h"
#include "gui/widgets/Gauge.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/widgets/RadioButton.h"
#include "gui/widgets/SkinDisplay.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/Text.h"
#include "gui/widgets/URLButton.h"
#include "tests/gui/style/StyleFixtures.h"
#include "gui/widgets/Button.h"
#include "gui/dialogs/MessageBox.h"
#include "gui/dialogs/PopupForm.h"
#include "gui/widgets/ScrollBar.h"
#include "gui/widgets/ScrollableFrame.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
using SetHandle = Engine::CTypedResourceHandle<GUI::CComponentCreationInstructionSet>;

SetHandle LoadSet(const std::string& _strBody, const char* _szName)
{
    const std::string strFile = StyleFixtures::MakeStyleFile(_strBody, "zrcci");
    Base::CBuffer File(strFile.data(), strFile.size());
    Base::CStreamReader Reader(&File);
    return SetHandle(Engine::GetResourceManager().LoadResourceFromStream(
        _szName, Base::CFileName(_szName), Reader, Base::CCRCString("ahszrcci"), uint32_t(strFile.size())));
}

const char* const kPanelFile = R"(ROOT
{
	Type DefaultText Text
	{
		WindowStyleClassName Text
		TextText hello  there
	}
	Type Panel Frame
	{
		WindowAbsoluteSize 300 200
		Child DefaultText Title
		{
			WindowAbsoluteSize 100 20
		}
		Child Image
		WindwoVisible false
		LoadResource Data/GUI/Other.ahsmaterial
		Child Image Icon
		{
			WindowAbsolutePosition 10
			ImageImageNam x
		}
	}
	Type WidePanel Panel
	{
		WindowAbsoluteWidth 400
	}
	Type Short
	Type Button Frame
	{
		WindowVisible false
	}
}
)";

// The slider's lines come before its cursor, which arrives already sized,
// so the cursor is placed on the final value and offsets.
const char* const kWidgetsFile = R"(ROOT
{
	Type Knob Image
	{
		WindowAbsoluteSize 20 10
	}
	Type Volume Slider
	{
		WindowAbsoluteSize 200 30
		SliderMaxValue 100
		SliderStep 5
		SliderValue 52
		SliderMinAbsoluteOffset 10.0f
		SliderMaxAbsoluteOffset 10
		SliderOrientation LeftToRight
		Child Knob Cursor
	}
	Type Options BackImage
	{
		BackImageImageName Data/Fonts/Sans.ahsmaterial
		Child Volume Volume
		Child CheckBox Sound
		Child RadioButton Easy
		Child RadioButton Hard
		Child URLButton Site
		Child SkinDisplay Hero
	}
}
)";

// The shipped style, its creation instructions and an open form to place
// components on.
struct CShippedStyle
{
    TestSupport::CGuiHarness Harness;
    GUI::CComponentFactory* pFactory = nullptr;
    GUI::CForm* pForm = nullptr;

    explicit CShippedStyle(Engine::CUInt2 _WindowSize = Engine::CUInt2(256, 192)) : Harness(_WindowSize)
    {
        Harness.App().m_Manager.SetDataFolder(
            Base::CDirName(std::string(OSTRAVEL_TEST_FIXTURES) + "/../../Data/"));
        Harness.Gui().ChangeStyleFromFile(Base::CFileName("Data/GUI/Default.ahszriss"));
        pFactory = Harness.Gui().GetComponentFactory();
        GUI::CGuiModule* pModule = Harness.Gui().CreateModule("Menu");
        pForm = static_cast<GUI::CForm*>(
            pFactory->CreateComponent(Base::CCRCString("DefaultForm"), Base::CCRCString("Form")));
        if (pForm == nullptr)
            return;
        pModule->AddForm(pForm);
        pForm->Show();
    }

    GUI::CWindow* Place(const char* _szType, float _fX, float _fY, float _fW, float _fH)
    {
        GUI::CWindow* pWindow = pFactory->CreateComponent(Base::CCRCString(_szType), Base::CCRCString(_szType));
        EXPECT_NE(pWindow, nullptr) << _szType;
        if (pWindow == nullptr)
            return nullptr;
        pForm->AddChildOnEnd(pWindow);
        pWindow->SetAbsolutePosition(Maths::C2DVector<float>(_fX, _fY));
        pWindow->SetAbsoluteSize(CSize2f(_fW, _fH));
        return pWindow;
    }
};
} // namespace

TEST(CreationInstructionFile, BuildsTypesWithInheritanceAndChildrenAndRefusesBadLines)
{
    TestSupport::CGuiHarness Harness;
    TestSupport::CAssertionRecorder Reports;
    GUI::CComponentFactory& Factory = *Harness.Gui().GetComponentFactory();
    SetHandle Set = LoadSet(kPanelFile, "Data/GUI/Test.ahszrcci");
    ASSERT_NE(Set.Get(), nullptr);
    EXPECT_TRUE(Reports.Contains("params.GetSize() == 2"));
    EXPECT_TRUE(Reports.Contains("Unknown GUI Property or command 'WindwoVisible' false in Data/GUI/Test.ahszrcci"));
    // A command of the program that is no GUI command is a bad line too.
    EXPECT_TRUE(Reports.Contains(
        "Unknown GUI Property or command 'LoadResource' Data/GUI/Other.ahsmaterial in Data/GUI/Test.ahszrcci"));
    EXPECT_TRUE(Reports.Contains("Unknown GUI Property or command 'ImageImageNam' x in Data/GUI/Test.ahszrcci"));
    EXPECT_TRUE(Reports.Contains("Unknown GUI Property or command 'Type' Short in Data/GUI/Test.ahszrcci"));
    // "Button" stays the built-in type and is not recorded by the set.
    EXPECT_EQ(Set->GetInstructionNames().size(), 3u);
    EXPECT_EQ(Set->GetInstructionNames().count(Base::CCRCString("Button")), 0u);

    GUI::CWindow* pPanel = Factory.CreateComponent(Base::CCRCString("WidePanel"), Base::CCRCString("Main"));
    ASSERT_NE(pPanel, nullptr);
    EXPECT_EQ(pPanel->GetName(), Base::CCRCString("Main"));
    EXPECT_FLOAT_EQ(pPanel->GetAbsoluteSize().width, 400.0f);
    EXPECT_FLOAT_EQ(pPanel->GetAbsoluteSize().height, 200.0f);
    ASSERT_EQ(pPanel->GetChildCount(), 2u);
    auto* pTitle = Base::DynamicCast<GUI::CText>(pPanel->GetFirstChild());
    ASSERT_NE(pTitle, nullptr);
    EXPECT_EQ(pTitle->GetName(), Base::CCRCString("Title"));
    EXPECT_EQ(pTitle->GetText(), "hello  there");
    // The derived type widens the panel after the base built its children,
    // which follow their parent: 100 of 300 becomes a third of 400.
    EXPECT_FLOAT_EQ(pTitle->GetAbsoluteSize().width, 400.0f / 3.0f);
    GUI::CWindow* pIcon = pPanel->GetLastChild();
    EXPECT_EQ(pIcon->GetName(), Base::CCRCString("Icon"));
    EXPECT_FLOAT_EQ(pIcon->GetAbsolutePosition().x, 10.0f * 400.0f / 300.0f);
    GUI::CComponentFactory::DestroyComponent(pPanel);

    GUI::CWindow* pButton = Factory.CreateComponent(Base::CCRCString("Button"), Base::CCRCString("b"));
    EXPECT_TRUE(pButton->IsVisible());
    GUI::CComponentFactory::DestroyComponent(pButton);

    // A second file that loses "Panel" to the first neither records it nor
    // takes it away when freed (its own definition only waits, and goes with it).
    {
        SetHandle Second = LoadSet("ROOT\n{\n\tType Panel Text\n\t{\n\t\tTextText other\n\t}\n}\n",
                                   "Data/GUI/Second.ahszrcci");
        ASSERT_NE(Second.Get(), nullptr);
        EXPECT_TRUE(Second->GetInstructionNames().empty());
    }
    GUI::CWindow* pStill = Factory.CreateComponent(Base::CCRCString("Panel"), Base::CCRCString("p"));
    EXPECT_NE(Base::DynamicCast<GUI::CFrame>(pStill), nullptr);
    GUI::CComponentFactory::DestroyComponent(pStill);

    // Freed, the set takes its types away and leaves the built-in one.
    Set.Release();
    Reports.Clear();
    EXPECT_EQ(Factory.CreateComponent(Base::CCRCString("Panel"), Base::CCRCString("p")), nullptr);
    EXPECT_TRUE(Reports.Contains("oIter != m_CreateInstructions.End()"));
    EXPECT_TRUE(Factory.HasCreationInstruction(Base::CCRCString("Button")));
}

// The shipped style loads the shipped creation instructions with it; a
// button, a gauge and a text built from them draw in the style's looks.
TEST(CreationInstructionFile, ShippedTypesDrawAsTheGolden)
{
    TestSupport::CAssertionRecorder Reports;
    CShippedStyle Shipped;
    ASSERT_TRUE(Shipped.Harness.Gui().IsStyleAvailable());
    ASSERT_NE(Shipped.pForm, nullptr);
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
    auto Place = [&](const char* _szType, float _fX, float _fY, float _fW, float _fH) {
        return Shipped.Place(_szType, _fX, _fY, _fW, _fH);
    };
    static_cast<GUI::CComponent*>(Place("DefaultButton", 64, 64, 320, 96))->SetText("Play");
    auto* pGauge = static_cast<GUI::CGauge*>(Place("DefaultGauge", 64, 256, 512, 64));
    pGauge->SetMaxValue(100.0f);
    pGauge->SetValue(40.0f);
    static_cast<GUI::CText*>(Place("DefaultText", 64, 400, 512, 64))->SetText("Built from a file");
    Place("DefaultImage", 640, 64, 256, 256);
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];

    const std::vector<uint8_t> Frame = Shipped.Harness.RenderFrame();
    const Engine::CUInt2 Size = Shipped.Harness.GetFrameSize();
    RenderTest::ExpectMatchesGolden(Frame, Size.x, Size.y,
                                    std::string(OSTRAVEL_TEST_FIXTURES) + "/fixtures/GuiCreationInstructions.png");
}

TEST(CreationInstructionFile, BuildsTheWidgetsWithTheirProperties)
{
    TestSupport::CGuiHarness Harness;
    TestSupport::CAssertionRecorder Reports;
    Harness.App().m_Manager.SetDataFolder(Base::CDirName(std::string(OSTRAVEL_TEST_FIXTURES) + "/../../Data/"));
    SetHandle Set = LoadSet(kWidgetsFile, "Data/GUI/Widgets.ahszrcci");
    ASSERT_NE(Set.Get(), nullptr);
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
    GUI::CWindow* pOptions =
        Harness.Gui().GetComponentFactory()->CreateComponent(Base::CCRCString("Options"), Base::CCRCString("Options"));
    auto* pBack = Base::DynamicCast<GUI::CBackImage>(pOptions);
    ASSERT_NE(pBack, nullptr);
    ASSERT_NE(pBack->GetBackImage().Get(), nullptr);
    EXPECT_TRUE(pBack->GetBackImage()->IsLoaded());

    const std::pair<const char*, Base::CTypeID> aChildren[] = {
        {"Volume", GUI::CSlider::GetStaticType()},   {"Sound", GUI::CCheckBox::GetStaticType()},
        {"Easy", GUI::CRadioButton::GetStaticType()}, {"Hard", GUI::CRadioButton::GetStaticType()},
        {"Site", GUI::CURLButton::GetStaticType()},   {"Hero", GUI::CSkinDisplay::GetStaticType()},
    };
    ASSERT_EQ(pOptions->GetChildCount(), std::size(aChildren));
    GUI::CWindow* pChild = pOptions->GetFirstChild();
    for (const auto& [szName, Type] : aChildren)
    {
        EXPECT_EQ(pChild->GetName(), Base::CCRCString(szName)) << szName;
        EXPECT_TRUE(pChild->IsTypeOf(Type)) << szName;
        pChild = pChild->GetNextSibling();
    }

    auto* pSlider = static_cast<GUI::CSlider*>(pOptions->GetFirstChild());
    EXPECT_FLOAT_EQ(pSlider->GetMaxValue(), 100.0f);
    EXPECT_FLOAT_EQ(pSlider->GetStep(), 5.0f);
    EXPECT_FLOAT_EQ(pSlider->GetValue(), 50.0f);
    EXPECT_FLOAT_EQ(pSlider->GetMinAbsoluteOffset(), 10.0f);
    EXPECT_FLOAT_EQ(pSlider->GetMaxAbsoluteOffset(), 10.0f);
    // 50 of 0..100 over the 180 pixels between the offsets centres the
    // 20 x 10 cursor 100 pixels along a track 30 high.
    ASSERT_NE(pSlider->GetCursor(), nullptr);
    EXPECT_EQ(pSlider->GetCursor()->GetName(), Base::CCRCString("Cursor"));
    EXPECT_FLOAT_EQ(pSlider->GetCursor()->GetAbsolutePosition().x, 90.0f);
    EXPECT_FLOAT_EQ(pSlider->GetCursor()->GetAbsolutePosition().y, 10.0f);
    GUI::CComponentFactory::DestroyComponent(pOptions);
}

// The shipped look of the check box, the radio buttons, the slider and the
// URL button: each binds its parts and draws in the style's states.
TEST(CreationInstructionFile, ShippedWidgetsDrawAsTheGolden)
{
    TestSupport::CAssertionRecorder Reports;
    CShippedStyle Shipped(Engine::CUInt2(512, 384));
    ASSERT_NE(Shipped.pForm, nullptr);
    auto* pOn = static_cast<GUI::CCheckBox*>(Shipped.Place("DefaultCheckBox", 32, 32, 320, 32));
    auto* pOff = static_cast<GUI::CCheckBox*>(Shipped.Place("DefaultCheckBox", 32, 80, 320, 32));
    auto* pEasy = static_cast<GUI::CRadioButton*>(Shipped.Place("DefaultRadioButton", 32, 144, 320, 32));
    auto* pHard = static_cast<GUI::CRadioButton*>(Shipped.Place("DefaultRadioButton", 32, 192, 320, 32));
    auto* pSlider = static_cast<GUI::CSlider*>(Shipped.Place("DefaultSlider", 32, 272, 512, 32));
    auto* pLink = static_cast<GUI::CURLButton*>(Shipped.Place("DefaultURLButton", 32, 352, 320, 64));
    ASSERT_TRUE(pOn && pOff && pEasy && pHard && pSlider && pLink);
    for (GUI::CComponent* pComponent : {static_cast<GUI::CComponent*>(pOn), static_cast<GUI::CComponent*>(pOff),
                                        static_cast<GUI::CComponent*>(pEasy), static_cast<GUI::CComponent*>(pHard),
                                        static_cast<GUI::CComponent*>(pSlider), static_cast<GUI::CComponent*>(pLink)})
        EXPECT_NE(pComponent->GetImageComponent(), nullptr);
    pOn->SetText("Sound");
    pOff->SetText("Music");
    pOn->Check();
    pEasy->SetText("Easy");
    pHard->SetText("Hard");
    pHard->Select();
    EXPECT_EQ(pSlider->GetCursor()->GetName(), Base::CCRCString("Cursor"));
    pSlider->SetMaxValue(100.0f);
    pSlider->SetValue(25.0f);
    pLink->SetText("Web site");
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];

    const std::vector<uint8_t> Frame = Shipped.Harness.RenderFrame();
    const Engine::CUInt2 Size = Shipped.Harness.GetFrameSize();
    RenderTest::ExpectMatchesGolden(Frame, Size.x, Size.y,
                                    std::string(OSTRAVEL_TEST_FIXTURES) + "/fixtures/GuiShippedWidgets.png");
}

namespace
{
// Eight types, each holding ten children of the next: built, Level1 would
// make more than ten million windows.
std::string FanOutFile()
{
    std::string strFile = "ROOT\n{\n";
    for (int iLevel = 1; iLevel < 8; ++iLevel)
    {
        strFile += "\tType Level" + std::to_string(iLevel) + " Frame\n\t{\n";
        for (int iChild = 0; iChild < 10; ++iChild)
            strFile += "\t\tChild Level" + std::to_string(iLevel + 1) + " Part" + std::to_string(iChild) + "\n";
        strFile += "\t}\n";
    }
    return strFile + "\tType Level8 Text\n}\n";
}

long PeakKilobytes()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_maxrss;
}
} // namespace

TEST(CreationInstructionFile, FanOutPastTheWindowLimitIsRefusedAtOnceWithItsReport)
{
    TestSupport::CGuiHarness Harness;
    TestSupport::CAssertionRecorder Reports;
    GUI::CComponentFactory& Factory = *Harness.Gui().GetComponentFactory();
    const long PeakBefore = PeakKilobytes();
    const auto Start = std::chrono::steady_clock::now();
    SetHandle Set = LoadSet(FanOutFile(), "Data/GUI/FanOut.ahszrcci");
    const auto Elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start).count();
    ASSERT_NE(Set.Get(), nullptr);
    EXPECT_LT(Elapsed, 500);
    EXPECT_LT(PeakKilobytes() - PeakBefore, 100 * 1024);
    // Level3 makes 111,111 windows, Level4 11,111: the first three go.
    for (const char* szType : {"Level1", "Level2", "Level3"})
    {
        EXPECT_TRUE(Reports.Contains(std::string("The creation instruction '") + szType +
                                     "' builds more than 100000 windows"))
            << szType;
        EXPECT_FALSE(Factory.HasCreationInstruction(Base::CCRCString(szType))) << szType;
    }
    EXPECT_EQ(std::count_if(Reports.GetReports().begin(), Reports.GetReports().end(),
                            [](const std::string& _strReport) {
                                return _strReport.find("builds more than") != std::string::npos;
                            }),
              3);
    EXPECT_EQ(Set->GetInstructionNames().size(), 5u);

    // A lower limit is met at the build, by the type asked for, before any
    // window is made; nested types within it still build.
    Reports.Clear();
    Factory.SetMaxWindowsPerBuild(1000);
    EXPECT_EQ(Factory.CreateComponent(Base::CCRCString("Level5"), Base::CCRCString("Five")), nullptr);
    EXPECT_TRUE(Reports.Contains("The creation instruction 'Level5' builds more than 1000 windows"));
    GUI::CWindow* pSix = Factory.CreateComponent(Base::CCRCString("Level6"), Base::CCRCString("Six"));
    ASSERT_NE(pSix, nullptr);
    EXPECT_EQ(pSix->GetChildCount(), 10u);
    EXPECT_EQ(pSix->GetFirstChild()->GetChildCount(), 10u);
    GUI::CComponentFactory::DestroyComponent(pSix);
    Factory.SetMaxWindowsPerBuild(GUI::CComponentFactory::DefaultMaxWindowsPerBuild);
}

namespace
{
// _uCount types, each built on the next, the last on _strLast.
std::string ChainFile(const std::string& _strPrefix, unsigned _uCount, const std::string& _strLast)
{
    std::string strFile = "ROOT\n{\n";
    for (unsigned i = 0; i < _uCount; ++i)
    {
        const std::string strBase = i + 1 < _uCount ? _strPrefix + std::to_string(i + 1) : _strLast;
        strFile += "\tType " + _strPrefix + std::to_string(i) + " " + strBase + "\n";
    }
    return strFile + "}\n";
}
} // namespace

// A long chain of types, each built on the next, is measured without
// recursion: the types nesting builds deeper than the factory takes are
// refused as the file loads, naming the file, the rest build. A chain
// through two files, met only when built, is refused at the build.
TEST(CreationInstructionFile, TypesNestedTooDeepAreRefusedNamingTheFile)
{
    TestSupport::CGuiHarness Harness;
    TestSupport::CAssertionRecorder Reports;
    GUI::CComponentFactory& Factory = *Harness.Gui().GetComponentFactory();
    constexpr unsigned uChain = 20000;
    SetHandle Set = LoadSet(ChainFile("Link", uChain, "Text"), "Data/GUI/Chain.ahszrcci");
    ASSERT_NE(Set.Get(), nullptr);
    // Link(k) nests 20001 - k builds: from Link19745 on they are taken.
    const unsigned uFirstKept = uChain + 1 - unsigned(GUI::CComponentFactory::MaxTypeNesting);
    EXPECT_TRUE(Reports.Contains("The creation instruction 'Link0' nests types more than 256 deep in "
                                 "Data/GUI/Chain.ahszrcci (19745 such types refused)"));
    EXPECT_EQ(Reports.GetReports().size(), 1u);
    EXPECT_FALSE(Factory.HasCreationInstruction(Base::CCRCString("Link" + std::to_string(uFirstKept - 1))));
    EXPECT_EQ(Set->GetInstructionNames().size(), uChain - uFirstKept);
    GUI::CWindow* pDeepest =
        Factory.CreateComponent(Base::CCRCString("Link" + std::to_string(uFirstKept)), Base::CCRCString("Deep"));
    ASSERT_NE(pDeepest, nullptr);
    EXPECT_NE(Base::DynamicCast<GUI::CText>(pDeepest), nullptr);
    GUI::CComponentFactory::DestroyComponent(pDeepest);

    Reports.Clear();
    SetHandle Upper = LoadSet(ChainFile("Upper", 200, "Lower0"), "Data/GUI/Upper.ahszrcci");
    SetHandle Lower = LoadSet(ChainFile("Lower", 100, "Text"), "Data/GUI/Lower.ahszrcci");
    EXPECT_TRUE(Reports.GetReports().empty());
    EXPECT_EQ(Factory.CreateComponent(Base::CCRCString("Upper0"), Base::CCRCString("Up")), nullptr);
    EXPECT_TRUE(Reports.Contains("The creation instruction 'Upper0' nests types more than 256 deep"));
    GUI::CWindow* pUpper = Factory.CreateComponent(Base::CCRCString("Upper100"), Base::CCRCString("Up"));
    EXPECT_NE(pUpper, nullptr);
    GUI::CComponentFactory::DestroyComponent(pUpper);
}

namespace
{
// _uTypes types, each a frame holding _uLevels frames nested one in the next,
// the innermost holding the next type; the last type's innermost of its
// _uLastLevels frames holds _strNext, when given.
std::string TallTypes(const std::string& _strPrefix, unsigned _uTypes, unsigned _uLevels, unsigned _uLastLevels,
                      const std::string& _strNext = std::string())
{
    std::string strTypes;
    for (unsigned i = 0; i < _uTypes; ++i)
    {
        const bool bLast = i + 1 == _uTypes;
        const unsigned uLevels = bLast ? _uLastLevels : _uLevels;
        const std::string strNext = bLast ? _strNext : _strPrefix + std::to_string(i + 1);
        strTypes += "Type " + _strPrefix + std::to_string(i) + " Frame\n{\n";
        for (unsigned uLevel = 0; uLevel < uLevels; ++uLevel)
            strTypes += "Child Frame F\n{\n";
        if (!strNext.empty())
            strTypes += "Child " + strNext + " N\n";
        for (unsigned uLevel = 0; uLevel < uLevels; ++uLevel)
            strTypes += "}\n";
        strTypes += "}\n";
    }
    return strTypes;
}

size_t TreeDepth(const GUI::CWindow* _pTop)
{
    size_t uDepth = 1;
    for (const GUI::CWindow* pWindow = _pTop; pWindow->GetFirstChild() != nullptr; pWindow = pWindow->GetFirstChild())
        ++uDepth;
    return uDepth;
}
} // namespace

// Every window's layout and visible rectangle walk its ancestors: a type
// whose windows would nest deeper than the factory takes, one type inside
// another's innermost child, is refused as its file loads, naming the type
// and the file; a tree just as deep as the limit builds. A type that goes
// too deep only through another file is refused when built.
TEST(CreationInstructionFile, TypesBuildingTooDeepATreeAreRefused)
{
    TestSupport::CGuiHarness Harness;
    TestSupport::CAssertionRecorder Reports;
    GUI::CComponentFactory& Factory = *Harness.Gui().GetComponentFactory();
    ASSERT_EQ(GUI::CComponentFactory::MaxWindowDepth, 64u);
    // Type k of four is 16 windows deep more than type k + 1.
    SetHandle Set = LoadSet("ROOT\n{\n" + TallTypes("Even", 4, 15, 15) + TallTypes("Over", 4, 15, 16) + "}\n",
                            "Data/GUI/Tall.ahszrcci");
    ASSERT_NE(Set.Get(), nullptr);
    EXPECT_TRUE(Reports.Contains(
        "The creation instruction 'Over0' builds windows more than 64 deep in Data/GUI/Tall.ahszrcci"));
    EXPECT_EQ(Reports.GetReports().size(), 1u);
    EXPECT_FALSE(Factory.HasCreationInstruction(Base::CCRCString("Over0")));
    EXPECT_TRUE(Factory.HasCreationInstruction(Base::CCRCString("Over1")));
    GUI::CWindow* pEven = Factory.CreateComponent(Base::CCRCString("Even0"), Base::CCRCString("Even"));
    ASSERT_NE(pEven, nullptr);
    EXPECT_EQ(TreeDepth(pEven), 64u);
    GUI::CComponentFactory::DestroyComponent(pEven);

    Reports.Clear();
    SetHandle Upper = LoadSet("ROOT\n{\n" + TallTypes("Upper", 1, 0, 15, "Lower0") + "}\n", "Data/GUI/Upper.ahszrcci");
    SetHandle Lower = LoadSet("ROOT\n{\n" + TallTypes("Lower", 3, 15, 16) + "}\n", "Data/GUI/Lower.ahszrcci");
    EXPECT_TRUE(Reports.GetReports().empty());
    EXPECT_EQ(Factory.CreateComponent(Base::CCRCString("Upper0"), Base::CCRCString("Up")), nullptr);
    EXPECT_TRUE(Reports.Contains("The creation instruction 'Upper0' builds windows more than 64 deep"));
}

// A child named for a part its parent binds ("Image", "Ok", ...) but of
// another class is reported and left unbound: the type still builds.
TEST(CreationInstructionFile, AChildOfTheWrongClassForItsNameIsReportedAndLeftUnbound)
{
    TestSupport::CGuiHarness Harness;
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CFatalThrows Fatal;
    SetHandle Set = LoadSet(R"(ROOT
{
	Type WrongImage Button
	{
		Child Text Image
	}
	Type WrongOk MessageBox
	{
		Child Text Ok
	}
	Type WrongText PopupForm
	{
		Child Image Text
	}
	Type WrongArea ScrollBar
	{
		Child Text ScrollArea
		Child Text IncreaseScroll
	}
	Type WrongBar ScrollableFrame
	{
		Child Text VScroll
	}
}
)",
                            "Data/GUI/Wrong.ahszrcci");
    ASSERT_NE(Set.Get(), nullptr);
    for (const char* szType : {"WrongImage", "WrongOk", "WrongText", "WrongArea", "WrongBar"})
    {
        SCOPED_TRACE(szType);
        Reports.Clear();
        GUI::CWindow* pWindow = nullptr;
        EXPECT_NO_THROW(pWindow = Harness.Gui().GetComponentFactory()->CreateComponent(Base::CCRCString(szType),
                                                                                        Base::CCRCString("w")));
        ASSERT_NE(pWindow, nullptr);
        EXPECT_TRUE(Reports.Contains("Bad cast, object type is not this one"));
        EXPECT_GE(pWindow->GetChildCount(), 1u);
        if (auto* pBar = Base::DynamicCast<GUI::CScrollBar>(pWindow))
        {
            EXPECT_EQ(pBar->GetScrollArea(), nullptr);
            EXPECT_EQ(pBar->GetIncreaseButton(), nullptr);
        }
        if (auto* pFrame = Base::DynamicCast<GUI::CScrollableFrame>(pWindow))
        {
            EXPECT_EQ(pFrame->GetVScroll(), nullptr);
        }
        if (auto* pButton = Base::DynamicCast<GUI::CButton>(pWindow))
        {
            EXPECT_EQ(pButton->GetImageComponent(), nullptr);
        }
        if (auto* pBox = Base::DynamicCast<GUI::CMessageBox>(pWindow))
        {
            EXPECT_EQ(pBox->GetOkButton(), nullptr);
        }
        if (auto* pPopup = Base::DynamicCast<GUI::CPopupForm>(pWindow))
        {
            EXPECT_EQ(pPopup->GetTextWindow(), nullptr);
        }
        GUI::CComponentFactory::DestroyComponent(pWindow);
    }
}

// A property line for another class of window than the one its block builds
// (a text's or a scroll bar's property under a button), or a component text
// for a component that has no text part, is reported and skipped: the type
// still builds and its other lines apply.
TEST(CreationInstructionFile, PropertyLinesForAnotherClassOfWindowAreReportedAndSkipped)
{
    TestSupport::CGuiHarness Harness;
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CFatalThrows Fatal;
    SetHandle Set = LoadSet(R"(ROOT
{
	Type WrongProps Button
	{
		TextText x
		ScrollBarScrollStep 5
		ComponentText y
		WindowAbsoluteWidth 40
	}
}
)",
                            "Data/GUI/WrongProps.ahszrcci");
    ASSERT_NE(Set.Get(), nullptr);
    GUI::CWindow* pWindow = nullptr;
    EXPECT_NO_THROW(pWindow = Harness.Gui().GetComponentFactory()->CreateComponent(Base::CCRCString("WrongProps"),
                                                                                    Base::CCRCString("w")));
    ASSERT_NE(pWindow, nullptr);
    EXPECT_GE(Reports.GetCount(), 3u);
    EXPECT_FLOAT_EQ(pWindow->GetAbsoluteSize().width, 40.0f);
    GUI::CComponentFactory::DestroyComponent(pWindow);
}

// Two looks that define the same window types, as looks do: once the GUI has
// changed to the second, its types are the ones built, and those only the
// first look had are gone with it.
TEST(CreationInstructionFile, AChangeOfLookLeavesTheNewLooksTypes)
{
    TestSupport::CGuiHarness Harness;
    // A type no look defines is reported where it is asked for.
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CTempDir Data;
    std::filesystem::create_directories(Data.Join("GUI"));
    const auto Write = [&](const char* _szName, const std::string& _strBody, const char* _szType) {
        std::ofstream(Data.Join(std::string("GUI/") + _szName), std::ios::binary)
            << StyleFixtures::MakeStyleFile(_strBody, _szType);
    };
    const char* const kLook = "ROOT\n{\n\tCreationInstructionSet Data/GUI/%s.ahszrcci\n\tClasses\n\t{\n\t\tText\n"
                              "\t\t{\n\t\t}\n\t}\n}\n";
    for (const char* szLook : {"First", "Second"})
    {
        char szBody[256];
        std::snprintf(szBody, sizeof(szBody), kLook, szLook);
        Write((std::string(szLook) + ".ahszriss").c_str(), szBody, "zriss");
    }
    Write("First.ahszrcci", "ROOT\n{\n\tType Card Text\n\tType OnlyFirst Text\n}\n", "zrcci");
    Write("Second.ahszrcci", "ROOT\n{\n\tType Card Button\n\tType OnlySecond Button\n}\n", "zrcci");
    Harness.App().m_Manager.SetDataFolder(Base::CDirName(Data.GetPath() + "/"));
    GUI::CComponentFactory& Factory = *Harness.Gui().GetComponentFactory();
    const auto Build = [&](const char* _szType) {
        GUI::CWindow* pWindow = Factory.CreateComponent(Base::CCRCString(_szType), Base::CCRCString("w"));
        const std::string strKind = pWindow == nullptr                                    ? "none"
                                    : Base::DynamicCast<GUI::CButton>(pWindow) != nullptr ? "button"
                                    : Base::DynamicCast<GUI::CText>(pWindow) != nullptr   ? "text"
                                                                                          : "other";
        GUI::CComponentFactory::DestroyComponent(pWindow);
        return strKind;
    };

    Harness.Gui().ChangeStyleFromFile(Base::CFileName("Data/GUI/First.ahszriss"));
    ASSERT_TRUE(Harness.Gui().IsStyleAvailable());
    EXPECT_EQ(Build("Card"), "text");
    Harness.Gui().ChangeStyleFromFile(Base::CFileName("Data/GUI/Second.ahszriss"));
    ASSERT_TRUE(Harness.Gui().IsStyleAvailable());
    EXPECT_EQ(Build("Card"), "button");
    EXPECT_EQ(Build("OnlySecond"), "button");
    EXPECT_EQ(Build("OnlyFirst"), "none");
    // And back again.
    Harness.Gui().ChangeStyleFromFile(Base::CFileName("Data/GUI/First.ahszriss"));
    ASSERT_TRUE(Harness.Gui().IsStyleAvailable());
    EXPECT_EQ(Build("Card"), "text");
    EXPECT_EQ(Build("OnlyFirst"), "text");
    EXPECT_EQ(Build("OnlySecond"), "none");
}
