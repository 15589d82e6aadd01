#include "gui/style/Style.h"

#include <gtest/gtest.h>

#include <string>

#include "base/EventSubscriber.h"
#include "engine/render/Font.h"
#include "gui/creation/ComponentCreationInstructionSet.h"
#include "gui/style/DefaultStyleManager.h"
#include "gui/forms/Form.h"
#include "gui/core/GuiModule.h"
#include "gui/core/Window.h"
#include "gui/widgets/Image.h"
#include "gui/style/StyleClass.h"
#include "gui/widgets/Text.h"
#include "gui/core/WindowState.h"
#include "tests/gui/style/StyleFixtures.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
const char* const kShippedStyle = "Data/GUI/Default.ahszriss";

// The GUI over the project's own data folder, with the creation-instruction
// set the shipped style names already known by its name.
class StyleDrawTest : public ::testing::Test
{
protected:
    StyleDrawTest()
    {
        m_Harness.App().m_Manager.SetDataFolder(Base::CDirName(std::string(OSTRAVEL_TEST_FIXTURES) + "/../../Data/"));
        m_Set = m_Harness.App().m_Manager.GetNamedResource<GUI::CComponentCreationInstructionSet>(
            "Data/GUI/Default.ahszrcci");
    }

    TestSupport::CGuiHarness m_Harness;
    Engine::CTypedResourceHandle<GUI::CComponentCreationInstructionSet> m_Set;
};

struct CCounter : Base::CEventSubscriber<void()>
{
    void Call() override { ++m_uCalls; }
    unsigned m_uCalls = 0;
};
} // namespace

TEST_F(StyleDrawTest, ShippedStyleLoadsWithItsFontAndBuiltInMaterials)
{
    TestSupport::CAssertionRecorder Reports;
    CCounter Loaded;
    m_Harness.Gui().RegisterToEventStyleLoaded(&Loaded);
    m_Harness.Gui().ChangeStyleFromFile(Base::CFileName(kShippedStyle));
    m_Harness.Gui().UnregisterFromEventStyleLoaded(&Loaded);
    EXPECT_EQ(Loaded.m_uCalls, 1u);
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
    ASSERT_TRUE(m_Harness.Gui().IsStyleAvailable());

    const GUI::CStyle* pStyle = GUI::GetDefaultStyle().Get();
    ASSERT_NE(pStyle, nullptr);
    EXPECT_EQ(pStyle->GetCreationInstructionSet().Get(), m_Set.Get());
    // The font file is known under the name the style gives it, and the
    // manager keeps it.
    const GUI::CStyleClass* pText = pStyle->FindStyleClass("Text");
    ASSERT_NE(pText, nullptr);
    ASSERT_NE(pText->GetFont().Get(), nullptr);
    EXPECT_EQ(pText->GetFont()->GetName(), "SystemFont");
    EXPECT_TRUE(pText->GetFont()->IsLoaded());
    EXPECT_TRUE(m_Harness.App().m_Manager.GetLoadedResource("SystemFont").IsValidHandle());

    GUI::CStyleClass* pCheck = pStyle->FindStyleClass("CheckBox.Image");
    ASSERT_NE(pCheck, nullptr);
    EXPECT_EQ(pCheck->GetImage()->GetName(), "DefaultStyleUncheckedImage");
    EXPECT_EQ(pCheck->GetStateClass(GUI::WindowState::Checked)->GetImage()->GetName(), "DefaultStyleCheckedImage");
    EXPECT_EQ(pCheck->GetStateClass(GUI::WindowState::Checked | GUI::WindowState::Over)->GetImage()->GetName(),
              "DefaultStyleCheckedImage");
    GUI::CStyleClass* pButton = pStyle->FindStyleClass("Button.Image");
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->GetStateClass(GUI::WindowState::Over | GUI::WindowState::Down)->GetForeColor(),
              CColor(0.6f, 0.6f, 0.6f, 1));
}

TEST_F(StyleDrawTest, TwoFontLinesOnOneFileLeaveTheFontUnderTheSecondName)
{
    TestSupport::CAssertionRecorder Reports;
    const std::string strFile = StyleFixtures::MakeStyleFile(
        "ROOT\n{\n\tCreationInstructionSet Data/GUI/Default.ahszrcci\n\tFonts\n\t{\n"
        "\t\tLoadFont First Data/Fonts/Sans.ahsfont\n\t\tLoadFont Second Data/Fonts/Sans.ahsfont\n"
        "\t\tLoadFont Lonely\n\t}\n\tClasses\n\t{\n\t\tLabel\n\t\t{\n\t\t\tFont Second\n\t\t}\n\t}\n}\n");
    Base::CBuffer File(strFile.data(), strFile.size());
    Base::CStreamReader Reader(&File);
    Engine::CTypedResourceHandle<GUI::CStyle> Style = m_Harness.App().m_Manager.LoadResourceFromStream(
        "Data/GUI/Fonts.ahszriss", Base::CFileName("Data/GUI/Fonts.ahszriss"), Reader,
        Base::CCRCString("ahszriss"), uint32_t(strFile.size()));
    ASSERT_NE(Style.Get(), nullptr);
    // The line of one word is reported and skipped.
    EXPECT_EQ(Reports.GetCount(), 1u);
    EXPECT_TRUE(Reports.Contains("params.GetSize() == 2"));
    EXPECT_FALSE(m_Harness.App().m_Manager.GetLoadedResource("First").IsValidHandle());
    const Engine::CResourceHandle Font = m_Harness.App().m_Manager.GetLoadedResource("Second");
    ASSERT_TRUE(Font.IsValidHandle());
    EXPECT_EQ(Style->FindStyleClass("Label")->GetFont().Get(), Font.GetResource());
}

// Images and texts take their looks from their classes, and from the state
// class their flags choose.
TEST_F(StyleDrawTest, WidgetsTakeTheirLooksFromTheirClassesAndStates)
{
    m_Harness.Gui().ChangeStyleFromFile(Base::CFileName(kShippedStyle));
    GUI::CText Text(Base::CCRCString("Label"));
    EXPECT_TRUE(Text.SetStyleClassName(Base::CString("Button.Text")));
    ASSERT_NE(Text.GetFont().Get(), nullptr);
    EXPECT_EQ(Text.GetFont()->GetName(), "SystemFont");
    EXPECT_EQ(Text.GetTextAlign(), GUI::TextAlign::Centered);
    EXPECT_EQ(Text.GetColor(), CColor(0, 0, 0, 1));
    EXPECT_EQ(Text.GetFontSize(), -1.0f);
    Text.AddStates(GUI::WindowState::Disabled);
    EXPECT_EQ(Text.GetColor(), CColor(0.5f, 0.5f, 0.5f, 1));

    GUI::CImage Image(Base::CCRCString("Box"));
    Image.SetColor(CColor(1, 0, 0, 1));
    EXPECT_TRUE(Image.SetStyleClassName(Base::CString("CheckBox.Image")));
    EXPECT_EQ(Image.GetImage()->GetName(), "DefaultStyleUncheckedImage");
    EXPECT_EQ(Image.GetColor(), CColor(1, 1, 1, 1));
    Image.AddStates(GUI::WindowState::Checked);
    EXPECT_EQ(Image.GetImage()->GetName(), "DefaultStyleCheckedImage");
    Image.RemoveStates(GUI::WindowState::Checked);
    EXPECT_EQ(Image.GetImage()->GetName(), "DefaultStyleUncheckedImage");
}

// Windows made after the style loaded start with it as the default style:
// never given a style of their own, they draw their classes' looks. The
// built-in texture shows at the bottom through a window without a class.
TEST_F(StyleDrawTest, WindowsWithoutAStyleDrawWithTheDefaultStyleAsTheGolden)
{
    m_Harness.Gui().ChangeStyleFromFile(Base::CFileName(kShippedStyle));
    GUI::CGuiModule* pModule = m_Harness.Gui().CreateModule("Menu");
    auto* pForm = new GUI::CForm(Base::CCRCString("Form"));
    pModule->AddForm(pForm);
    pForm->Show();
    EXPECT_FALSE(pForm->GetStyle() != GUI::GetDefaultStyle());

    auto AddImage = [&](const char* _szClass, uint32_t _States, float _fX, float _fY, float _fW, float _fH) {
        auto* pImage = new GUI::CImage(Base::CCRCString(_szClass));
        pForm->AddChildOnEnd(pImage);
        pImage->SetAbsolutePosition(Maths::C2DVector<float>(_fX, _fY));
        pImage->SetAbsoluteSize(CSize2f(_fW, _fH));
        if (_szClass[0] != '\0')
        {
            EXPECT_TRUE(pImage->SetStyleClassName(Base::CString(_szClass))) << _szClass;
        }
        pImage->AddStates(_States);
        return pImage;
    };
    AddImage("CheckBox.Image", 0, 64, 64, 128, 128);
    AddImage("CheckBox.Image", GUI::WindowState::Checked, 256, 64, 128, 128);
    AddImage("RadioButton.Image", 0, 448, 64, 128, 128);
    AddImage("RadioButton.Image", GUI::WindowState::Selected | GUI::WindowState::Over, 640, 64, 128, 128);
    AddImage("Button.Image", 0, 64, 256, 320, 96);
    AddImage("Button.Image", GUI::WindowState::Over, 448, 256, 320, 96);
    AddImage("Button.Image", GUI::WindowState::Disabled, 64, 384, 320, 96);
    GUI::CImage* pTexture = AddImage("", 0, 448, 384, 256, 256);
    pTexture->SetImage(m_Harness.Gui().GetDefaultStyleManager()->GetMaterial("DefaultTexture"));
    // Half of the screen under a half-faded red cover.
    auto* pCover = AddImage("Image", 0, 800, 0, 224, 768);
    pCover->SetColor(CColor(1, 0, 0, 0.5f));

    const std::vector<uint8_t> Frame = m_Harness.RenderFrame();
    const Engine::CUInt2 Size = m_Harness.GetFrameSize();
    RenderTest::ExpectMatchesGolden(Frame, Size.x, Size.y,
                                    std::string(OSTRAVEL_TEST_FIXTURES) + "/fixtures/GuiDefaultStyle.png");
}

namespace
{
// A style of the classes "Text", "Button.Image" and "OnlyHere", each with
// its own colour, loaded from memory under the name.
Engine::CTypedResourceHandle<GUI::CStyle> LoadSmallStyle(Engine::CResourceManager& _Manager, const char* _szName)
{
    const std::string strFile = StyleFixtures::MakeStyleFile(
        "ROOT\n{\n\tCreationInstructionSet Data/GUI/Default.ahszrcci\n\tClasses\n\t{\n"
        "\t\tText\n\t\t{\n\t\t\tForeColor 1 0 0 1\n\t\t}\n"
        "\t\tButton.Image\n\t\t{\n\t\t\tForeColor 0 1 0 1\n\t\t}\n"
        "\t\tOnlyHere\n\t\t{\n\t\t}\n\t}\n}\n");
    Base::CBuffer File(strFile.data(), strFile.size());
    Base::CStreamReader Reader(&File);
    // Known under the name a later load of the file asks for.
    const Base::CFileName FileName(_szName);
    return _Manager.LoadResourceFromStream(FileName.GetFullFileName(), FileName, Reader, Base::CCRCString("ahszriss"),
                                           uint32_t(strFile.size()));
}
} // namespace

// The GUI's own fade form has no class name: applying a style again, once a
// default style exists, restyles every form, that one too, and the program
// goes on.
TEST_F(StyleDrawTest, ChangingTheStyleAgainRestylesEveryFormTheFadeFormToo)
{
    TestSupport::CFatalThrows Fatal;
    CCounter Loaded;
    m_Harness.Gui().RegisterToEventStyleLoaded(&Loaded);
    m_Harness.Gui().ChangeStyleFromFile(Base::CFileName(kShippedStyle));
    GUI::CGuiModule* pModule = m_Harness.Gui().CreateModule("Menu");
    auto* pForm = new GUI::CForm(Base::CCRCString("Form"));
    pModule->AddForm(pForm);
    auto* pLabel = new GUI::CText(Base::CCRCString("Label"));
    pForm->AddChildOnEnd(pLabel);
    ASSERT_TRUE(pLabel->SetStyleClassName(Base::CString("Text")));

    Engine::CTypedResourceHandle<GUI::CStyle> Small = LoadSmallStyle(m_Harness.App().m_Manager, "Data/GUI/Small.ahszriss");
    ASSERT_NE(Small.Get(), nullptr);
    EXPECT_NO_THROW(m_Harness.Gui().ChangeStyleFromFile(Base::CFileName("Data/GUI/Small.ahszriss")));
    EXPECT_NO_THROW(m_Harness.Gui().ChangeStyleFromFile(Base::CFileName(kShippedStyle)));
    EXPECT_NO_THROW(m_Harness.Gui().ChangeStyleFromFile(Base::CFileName("Data/GUI/Small.ahszriss")));
    m_Harness.Gui().UnregisterFromEventStyleLoaded(&Loaded);
    EXPECT_EQ(Loaded.m_uCalls, 4u);
    EXPECT_EQ(pLabel->GetStyle().GetResource(), Small.Get());
    EXPECT_EQ(pLabel->GetColor(), CColor(1, 0, 0, 1));
    GUI::CForm* pFade = m_Harness.Gui().GetSystemModule()->GetForm("FadeForm");
    ASSERT_NE(pFade, nullptr);
    EXPECT_EQ(pFade->GetStyle().GetResource(), Small.Get());
    Small.Release();
}

// A style chosen again, or after another, that lacks a window's class is
// refused by that window each time: it keeps the look it has.
TEST_F(StyleDrawTest, AStyleLackingAWindowsClassIsRefusedEachTimeItIsChosen)
{
    TestSupport::CFatalThrows Fatal;
    m_Harness.Gui().ChangeStyleFromFile(Base::CFileName(kShippedStyle));
    const Engine::CResourceHandle Shipped = GUI::GetDefaultStyle();
    GUI::CGuiModule* pModule = m_Harness.Gui().CreateModule("Menu");
    auto* pForm = new GUI::CForm(Base::CCRCString("Form"));
    pModule->AddForm(pForm);
    auto* pBox = new GUI::CImage(Base::CCRCString("Box"));
    pForm->AddChildOnEnd(pBox);
    ASSERT_TRUE(pBox->SetStyleClassName(Base::CString("CheckBox.Image")));
    Engine::CTypedResourceHandle<GUI::CStyle> Small =
        LoadSmallStyle(m_Harness.App().m_Manager, "Data/GUI/Small.ahszriss");
    ASSERT_NE(Small.Get(), nullptr);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NO_THROW(m_Harness.Gui().ChangeStyleFromFile(Base::CFileName("Data/GUI/Small.ahszriss")));
        EXPECT_EQ(pBox->GetStyle().GetResource(), Shipped.GetResource());
        EXPECT_EQ(pBox->GetStyleClassName(), Base::CCRCString("CheckBox.Image"));
    }
    // Nor may it take another class only the refused style has.
    {
        TestSupport::CAssertionRecorder Reports;
        EXPECT_NO_THROW(EXPECT_FALSE(pBox->SetStyleClassName(Base::CString("NoStyleHasThis"))));
        EXPECT_TRUE(Reports.Contains("Style class not found in current style nor in default style"));
        EXPECT_EQ(pBox->GetStyleClassName(), Base::CCRCString("CheckBox.Image"));
    }
    Small.Release();
}

// SetStyle goes down the subtree; a window whose class the new style lacks
// but the default style has keeps its old style with its whole subtree; a
// class neither style has is reported and refused alike.
TEST_F(StyleDrawTest, SetStyleGoesDownTheSubtreeStopsAtARefusalAndAnUnknownClassIsRefused)
{
    m_Harness.Gui().ChangeStyleFromFile(Base::CFileName(kShippedStyle));
    const Engine::CResourceHandle Shipped = GUI::GetDefaultStyle();
    Engine::CTypedResourceHandle<GUI::CStyle> Small = LoadSmallStyle(m_Harness.App().m_Manager, "Data/GUI/Small.ahszriss");
    ASSERT_NE(Small.Get(), nullptr);

    auto* pRoot = new GUI::CWindow(Base::CCRCString("Root"));
    GUI::CWindow& Root = *pRoot;
    auto* pPlain = new GUI::CWindow(Base::CCRCString("Plain"));
    auto* pTaken = new GUI::CImage(Base::CCRCString("Taken"));
    auto* pUnder = new GUI::CText(Base::CCRCString("Under"));
    auto* pRefused = new GUI::CImage(Base::CCRCString("Refused"));
    auto* pKept = new GUI::CText(Base::CCRCString("Kept"));
    Root.AddChildOnEnd(pPlain);
    pPlain->AddChildOnEnd(pTaken);
    pTaken->AddChildOnEnd(pUnder);
    Root.AddChildOnEnd(pRefused);
    pRefused->AddChildOnEnd(pKept);
    ASSERT_TRUE(pTaken->SetStyleClassName(Base::CString("Button.Image")));
    ASSERT_TRUE(pUnder->SetStyleClassName(Base::CString("Text")));
    ASSERT_TRUE(pRefused->SetStyleClassName(Base::CString("CheckBox.Image")));
    ASSERT_TRUE(pKept->SetStyleClassName(Base::CString("Text")));

    Root.SetStyle(Small);
    struct SExpected
    {
        const GUI::CWindow* m_pWindow;
        const Engine::IResource* m_pStyle;
    };
    for (const SExpected& Case : {SExpected{&Root, Small.Get()}, SExpected{pPlain, Small.Get()},
                                  SExpected{pTaken, Small.Get()}, SExpected{pUnder, Small.Get()},
                                  SExpected{pRefused, Shipped.GetResource()}, SExpected{pKept, Shipped.GetResource()}})
    {
        EXPECT_EQ(Case.m_pWindow->GetStyle().GetResource(), Case.m_pStyle) << Case.m_pWindow->GetName().GetValue();
    }
    EXPECT_EQ(pTaken->GetColor(), CColor(0, 1, 0, 1));
    EXPECT_EQ(pUnder->GetColor(), CColor(1, 0, 0, 1));
    EXPECT_EQ(pKept->GetColor(), CColor(1, 1, 1, 1));

    // Taking the null name is reported and refused, even under a default
    // style, which no class of that name is looked up in.
    {
        TestSupport::CAssertionRecorder Reports;
        TestSupport::CFatalThrows Fatal;
        EXPECT_FALSE(pTaken->SetStyleClassName(Base::CCRCString::Null()));
        EXPECT_TRUE(Reports.Contains("_styleClassName != CCRCString::Null()"));
        EXPECT_EQ(pTaken->GetStyleClassName(), Base::CCRCString("Button.Image"));
    }

    // A class only the small style has, then a style without it: reported,
    // and that window keeps the small style.
    ASSERT_TRUE(pUnder->SetStyleClassName(Base::CString("OnlyHere")));
    {
        TestSupport::CAssertionRecorder Reports;
        TestSupport::CFatalThrows Fatal;
        EXPECT_NO_THROW(Root.SetStyle(Shipped));
        EXPECT_TRUE(Reports.Contains("Style class not found in current style nor in default style"));
        EXPECT_EQ(pUnder->GetStyle().GetResource(), Small.Get());
    }
    GUI::DestroyWindow(pRoot);
    Small.Release();
}
