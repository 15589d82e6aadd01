// Text boxes: editing keys and typed characters driven through the harness,
// scrolling that keeps the caret visible, the caret's blink and place, the
// application's text input following a click, the command words, and the
// shipped default text box drawn with its caret.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/InputManager.h"
#include "engine/render/ZRFont.h"
#include "engine/resources/ResourceManager.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/creation/CreationCommands.h"
#include "gui/forms/Form.h"
#include "gui/creation/GuiCommandContext.h"
#include "gui/creation/GuiCommandInterpreter.h"
#include "gui/core/GuiModule.h"
#include "gui/widgets/Text.h"
#include "gui/widgets/TextBox.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
namespace KeyScanCode = Engine::KeyScanCode;
using Maths::C2DVector;

// Records what the text box tells the application about text input.
class CRecordingInputManager : public Engine::CInputManager
{
public:
    void SetTextInputActive(bool _bActive) override { m_Calls.push_back(_bActive); }
    std::vector<bool> m_Calls;
};

// Hands an input manager to the application, which owns it from then on.
struct CInputManagerSlot : Engine::CApplication
{
    static void Install(Engine::CApplication& _App, std::unique_ptr<Engine::CInputManager> _pManager)
    {
        _App.*(&CInputManagerSlot::m_pInputManager) = std::move(_pManager);
    }
};

// A box of 60 x 30 at (100, 100) whose Text child, at (5, 5) inside it, is
// 50 x 20: with glyphs 10 pixels wide five characters show at once.
class TextBoxTest : public ::testing::Test
{
protected:
    TextBoxTest()
    {
        m_Font = Engine::GetResourceManager().GetNamedResource<Engine::CZRFont>("Data/Fonts/TextBoxTest.ahsfont");
        uint32_t x = 0;
        // No record for the space nor for '~'; one for '%', so only the
        // markup rule can refuse it.
        for (const char c : std::string("abcdefghijklmnopqrstuvwxyz0123456789%"))
        {
            m_Font->AddChar(Engine::CFontChar{x, 0, x + 10, 20, static_cast<uint8_t>(c)});
            x += 10;
        }
        m_Font->SetLoaded();

        GUI::CGuiModule* pModule = m_Harness.Gui().CreateModule("TextBoxes");
        pModule->ActivateInputHandle();
        m_pForm = new GUI::CForm(Base::CCRCString("form"));
        pModule->AddForm(m_pForm);
        m_pForm->Show();
        m_pBox = new GUI::CTextBox(Base::CCRCString("box"));
        m_pForm->AddChildOnEnd(m_pBox);
        m_pBox->SetAbsolutePosition(C2DVector<float>(100, 100));
        m_pBox->SetAbsoluteSize(CSize2f(60, 30));
        m_pText = new GUI::CText(Base::CCRCString("Text"));
        m_pBox->AddChildOnEnd(m_pText);
        m_pText->SetAbsolutePosition(C2DVector<float>(5, 5));
        m_pText->SetAbsoluteSize(CSize2f(50, 20));
        m_pText->SetFont(m_Font);
    }

    // Typed characters, except for the capitals that stand for keys:
    // B BackSpace, D Delete, H Home, E End, L left arrow, R right arrow.
    void Run(const std::string& _strInput)
    {
        for (const char c : _strInput)
        {
            switch (c)
            {
            case 'B': m_Harness.KeyDown(KeyScanCode::BackSpace); break;
            case 'D': m_Harness.KeyDown(KeyScanCode::Suppr); break;
            case 'H': m_Harness.KeyDown(KeyScanCode::Home); break;
            case 'E': m_Harness.KeyDown(KeyScanCode::End); break;
            case 'L': m_Harness.KeyDown(KeyScanCode::LeftArrow); break;
            case 'R': m_Harness.KeyDown(KeyScanCode::RightArrow); break;
            default: EXPECT_FALSE(m_Harness.Char(static_cast<unsigned char>(c))) << c; break;
            }
        }
    }

    bool ClickBox() { return m_Harness.Click(130, 115); }

    TestSupport::CGuiHarness m_Harness;
    Engine::CTypedResourceHandle<Engine::CZRFont> m_Font;
    GUI::CForm* m_pForm;
    GUI::CTextBox* m_pBox;
    GUI::CText* m_pText;
};

TEST_F(TextBoxTest, KeySequencesEditScrollAndPlaceTheCaret)
{
    struct SCase
    {
        int32_t m_iMaxLength;
        const char* m_szInput;
        const char* m_szText;
        uint32_t m_uCaret;
        uint32_t m_uFirstVisible;
        const char* m_szShown;
        float m_fCaretX;
    };
    const SCase aCases[] = {
        {18, "abc", "abc", 3, 0, "abc", 30},
        // At most one character short of the maximum.
        {4, "abcde", "abc", 3, 0, "abc", 30},
        {18, "abcdefghijklmnopqrstu", "abcdefghijklmnopq", 17, 12, "mnopq", 50},
        // BackSpace and Delete at both ends and inside.
        {18, "abcB", "ab", 2, 0, "ab", 20},
        {18, "abcHB", "abc", 0, 0, "abc", 0},
        {18, "abcD", "abc", 3, 0, "abc", 30},
        {18, "abcHD", "bc", 0, 0, "bc", 0},
        {18, "abcLLD", "ac", 1, 0, "ac", 10},
        {18, "abcLLB", "bc", 0, 0, "bc", 0},
        {18, "aBBBB", "", 0, 0, "", 0},
        // Arrows stop at both ends; Home and End jump.
        {18, "abcLLLL", "abc", 0, 0, "abc", 0},
        {18, "abcRR", "abc", 3, 0, "abc", 30},
        {18, "abcHRRx", "abxc", 3, 0, "abxc", 30},
        {18, "abcHE", "abc", 3, 0, "abc", 30},
        // Eight characters, five shown: the caret at the end shows the last
        // five; the first shown index moves only when the caret leaves.
        {18, "abcdefgh", "abcdefgh", 8, 3, "defgh", 50},
        {18, "abcdefghLLL", "abcdefgh", 5, 3, "defgh", 20},
        {18, "abcdefghLLLLLLL", "abcdefgh", 1, 1, "bcdefgh", 0},
        {18, "abcdefghLLLLLLLR", "abcdefgh", 2, 1, "bcdefgh", 10},
        {18, "abcdefghH", "abcdefgh", 0, 0, "abcdefgh", 0},
        {18, "abcdefghHE", "abcdefgh", 8, 3, "defgh", 50},
        {18, "abcdefghHDDD", "defgh", 0, 0, "defgh", 0},
        // Erasing back from a scrolled end keeps the first shown index
        // until the caret reaches it.
        {18, "abcdefghBBB", "abcde", 5, 3, "de", 20},
        {18, "abcdefghBBBBBB", "ab", 2, 2, "", 10},
        // Refused: '%', a character the font lacks, control characters.
        // A space is kept though the font has no record for it.
        {18, "a%b~\x07\x1f" "c d", "abc d", 5, 0, "abc d", 48},
    };
    ASSERT_TRUE(ClickBox());
    ASSERT_TRUE(m_pBox->IsActive());
    for (const SCase& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szInput);
        m_pBox->SetText("");
        m_Harness.KeyDown(KeyScanCode::Home);
        m_pBox->SetMaxLength(Case.m_iMaxLength);
        Run(Case.m_szInput);
        // The whole text, not only what is shown.
        EXPECT_EQ(m_pBox->GetText(), Case.m_szText);
        EXPECT_EQ(m_pBox->GetCaret(), Case.m_uCaret);
        EXPECT_EQ(m_pBox->GetFirstVisible(), Case.m_uFirstVisible);
        EXPECT_EQ(m_pText->GetText(), Case.m_szShown);
        EXPECT_FLOAT_EQ(m_pBox->GetCaretX(), Case.m_fCaretX);
    }
}

TEST_F(TextBoxTest, DefaultMaximumAdmits65534CharactersEvenUnclicked)
{
    EXPECT_EQ(m_pBox->GetMaxLength(), 65535);
    m_pBox->SetText(std::string(65533, 'a'));
    // Never clicked: typing still inserts at the caret, index 0.
    Run("bc");
    EXPECT_FALSE(m_pBox->IsActive());
    EXPECT_EQ(m_pBox->GetText().size(), 65534u);
    EXPECT_EQ(m_pBox->GetText().substr(0, 2), "ba");
    EXPECT_EQ(m_pBox->GetCaret(), 1u);
}

TEST_F(TextBoxTest, ClicksSwitchTheBoxAndTheApplicationsTextInput)
{
    auto pInput = std::make_unique<CRecordingInputManager>();
    CRecordingInputManager* pRecorder = pInput.get();
    CInputManagerSlot::Install(m_Harness.App(), std::move(pInput));

    // Inactive: editing keys pass.
    EXPECT_FALSE(m_Harness.KeyDown(KeyScanCode::Home));
    struct SStep
    {
        float m_fX, m_fY;
        Engine::MouseButton::Type m_Button;
        bool m_bActive;
    };
    const SStep aSteps[] = {
        {130, 115, Engine::MouseButton::LeftButton, true},
        {300, 300, Engine::MouseButton::LeftButton, false},
        {100, 100, Engine::MouseButton::LeftButton, true},
        {130, 115, Engine::MouseButton::RightButton, false},
        {159, 129, Engine::MouseButton::LeftButton, true},
    };
    std::vector<bool> Expected;
    for (const SStep& Step : aSteps)
    {
        SCOPED_TRACE(std::to_string(Step.m_fX) + " " + std::to_string(Step.m_fY));
        m_Harness.MoveMouse(Step.m_fX, Step.m_fY);
        // The form takes presses over it, so the box's answer is not the
        // harness's.
        m_Harness.PressMouse(Step.m_Button);
        m_Harness.ReleaseMouse(Step.m_Button);
        EXPECT_EQ(m_pBox->IsActive(), Step.m_bActive);
        Expected.push_back(Step.m_bActive);
    }
    EXPECT_EQ(pRecorder->m_Calls, Expected);
    // Active: every key press is taken, letters without effect; held keys
    // and releases are not.
    EXPECT_TRUE(m_Harness.KeyDown(KeyScanCode::A));
    EXPECT_FALSE(m_Harness.KeyHeld(KeyScanCode::A));
    EXPECT_FALSE(m_Harness.KeyUp(KeyScanCode::A));
    EXPECT_EQ(m_pBox->GetText(), "");
}

// The box tells what typing did: each change of its text, and each
// character it would otherwise drop unseen (too long, '%', a letter the font
// lacks); caret moves, control characters and text set from outside are
// neither.
TEST_F(TextBoxTest, TellsEachChangeAndEachCharacterItRefuses)
{
    std::vector<std::string> Told;
    struct CTeller : Base::CEventSubscriber<void(GUI::CWindow*)>
    {
        CTeller(std::vector<std::string>& _Told, const char* _szWhat) : m_Told(_Told), m_szWhat(_szWhat) {}
        void Call(GUI::CWindow*) override { m_Told.push_back(m_szWhat); }
        std::vector<std::string>& m_Told;
        const char* m_szWhat;
    };
    CTeller OnChanged(Told, "changed");
    CTeller OnRefused(Told, "refused");
    m_pBox->Changed.AddSubscriber(&OnChanged);
    m_pBox->Refused.AddSubscriber(&OnRefused);
    m_pBox->SetMaxLength(4);
    m_pBox->SetText("a");
    m_pBox->SetActive(true);
    const struct
    {
        const char* m_szInput;
        const char* m_szTold;
    } aCases[] = {
        {"b", "changed"}, {"%", "refused"}, {"~", "refused"}, {"\t", ""}, {"HLRE", ""},
        {"c", "changed"}, {"B", "changed"}, {"HD", "changed"}, {"D", "changed"}, {"BD", ""},
    };
    for (const auto& Case : aCases)
    {
        Told.clear();
        Run(Case.m_szInput);
        std::string strTold;
        for (const std::string& strOne : Told)
            strTold += strTold.empty() ? strOne : "," + strOne;
        EXPECT_EQ(strTold, Case.m_szTold) << Case.m_szInput;
    }
    // At its maximum: the next letter is refused and told.
    m_pBox->SetText("abc");
    Told.clear();
    Run("d");
    EXPECT_EQ(Told, std::vector<std::string>{"refused"});
    EXPECT_EQ(m_pBox->GetText(), "abc");
    m_pBox->Changed.RemoveSubscriber(&OnChanged);
    m_pBox->Refused.RemoveSubscriber(&OnRefused);
}

// A screen's only box is made active without a click; the application's
// text input follows as after one.
TEST_F(TextBoxTest, SetActiveShowsTheCaretAndTurnsTheTextInput)
{
    auto pInput = std::make_unique<CRecordingInputManager>();
    CRecordingInputManager* pRecorder = pInput.get();
    CInputManagerSlot::Install(m_Harness.App(), std::move(pInput));
    m_pBox->SetActive(true);
    EXPECT_TRUE(m_pBox->IsActive());
    EXPECT_EQ(m_pBox->GetCaretTimer(), m_pBox->GetCaretBlinkTime());
    EXPECT_TRUE(m_Harness.KeyDown(KeyScanCode::Home));
    m_pBox->SetActive(false);
    EXPECT_FALSE(m_Harness.KeyDown(KeyScanCode::Home));
    EXPECT_EQ(pRecorder->m_Calls, (std::vector<bool>{true, false}));
}

TEST_F(TextBoxTest, CaretBlinksOnlyWhileActiveAndShowsAfterEachEdit)
{
    m_Harness.Update(0.25f);
    EXPECT_FLOAT_EQ(m_pBox->GetCaretTimer(), 0.4f);
    ASSERT_TRUE(ClickBox());
    // Shown 0.4 s, hidden 0.4 s, in turn.
    const float aExpected[] = {0.15f, -0.1f, -0.35f, 0.4f, 0.15f};
    for (const float fExpected : aExpected)
    {
        m_Harness.Update(0.25f);
        EXPECT_NEAR(m_pBox->GetCaretTimer(), fExpected, 1e-5f);
    }
    m_Harness.Update(0.25f);
    ASSERT_LT(m_pBox->GetCaretTimer(), 0.0f);
    Run("a");
    EXPECT_FLOAT_EQ(m_pBox->GetCaretTimer(), 0.4f);
}

TEST_F(TextBoxTest, EmptyBoxPlacesTheCaretByAlignmentAndNeverJustifies)
{
    struct SCase
    {
        GUI::TextAlign::Type m_Align;
        float m_fCaretX;
    };
    const SCase aCases[] = {
        {GUI::TextAlign::LeftAligned, 0},
        {GUI::TextAlign::Centered, 25},
        {GUI::TextAlign::RightAligned, 50},
    };
    for (const SCase& Case : aCases)
    {
        m_pText->SetTextAlign(Case.m_Align);
        ClickBox();
        EXPECT_FLOAT_EQ(m_pBox->GetCaretX(), Case.m_fCaretX) << Case.m_Align;
    }
    // Typed into a right-aligned box, the caret follows the last character
    // at the right edge.
    Run("ab");
    EXPECT_FLOAT_EQ(m_pBox->GetCaretX(), 50);
    Run("L");
    EXPECT_FLOAT_EQ(m_pBox->GetCaretX(), 40);

    m_pText->SetTextAlign(GUI::TextAlign::Justified);
    m_Harness.Update(0.0f);
    EXPECT_EQ(m_pText->GetTextAlign(), GUI::TextAlign::LeftAligned);
    EXPECT_FLOAT_EQ(m_pBox->GetCaretX(), 10);
}

TEST_F(TextBoxTest, SetTextShowsTheWholeTextAndKeepsTheCaretInside)
{
    ClickBox();
    Run("abcdefgh");
    m_pBox->SetText("xy");
    EXPECT_EQ(m_pBox->GetCaret(), 2u);
    EXPECT_EQ(m_pText->GetText(), "xy");
    Run("z");
    EXPECT_EQ(m_pBox->GetText(), "xyz");
    EXPECT_EQ(m_pBox->GetFirstVisible(), 0u);
}

TEST(TextBoxCommands, BuiltInTypeAndMaximumLengthProperty)
{
    TestSupport::CGuiHarness Harness;
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CFatalThrows Fatal;
    GUI::CComponentFactory& Factory = *Harness.Gui().GetComponentFactory();
    GUI::CWindow* pWindow = Factory.CreateComponent(Base::CCRCString("TextBox"), Base::CCRCString("box"));
    auto* pBox = Base::DynamicCast<GUI::CTextBox>(pWindow, false);
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->GetFirstChild(), nullptr);

    GUI::CGuiCommandInterpreter& Interpreter = *Harness.Gui().GetCommandInterpreter();
    GUI::CGuiCommand* pCommand = Interpreter.CreateGuiCommand("TextBoxMaxLength 18");
    ASSERT_NE(pCommand, nullptr);
    GUI::CGuiCommandContext Context;
    Context.m_pCurrentWindow = pBox;
    EXPECT_TRUE(pCommand->ApplyToContext(Context));
    EXPECT_EQ(pBox->GetMaxLength(), 18);

    // Any other window is reported and the line skipped.
    GUI::CText Text(Base::CCRCString("Text"));
    Context.m_pCurrentWindow = &Text;
    EXPECT_FALSE(pCommand->ApplyToContext(Context));
    EXPECT_TRUE(Reports.Contains("Bad cast, object type is not this one"));
    Interpreter.GetCommandFactory(pCommand->GetName())->ReleaseCommand(pCommand);
    GUI::CComponentFactory::DestroyComponent(pBox);
}

// The shipped default text box, typed into and clicked: the text in the
// style's colour over its background, the caret after the last character.
TEST(TextBox, ShippedDefaultTextBoxWithItsCaretMatchesTheGolden)
{
    // At the logical size: the caret is one pixel wide.
    TestSupport::CGuiHarness Harness(Engine::CUInt2(1024, 768));
    TestSupport::CAssertionRecorder Reports;
    Harness.App().m_Manager.SetDataFolder(Base::CDirName(std::string(OSTRAVEL_TEST_FIXTURES) + "/../../Data/"));
    Harness.Gui().ChangeStyleFromFile(Base::CFileName("Data/GUI/Default.ahszriss"));
    ASSERT_TRUE(Harness.Gui().IsStyleAvailable());
    GUI::CComponentFactory& Factory = *Harness.Gui().GetComponentFactory();

    GUI::CGuiModule* pModule = Harness.Gui().CreateModule("Entry");
    pModule->ActivateInputHandle();
    auto* pForm = static_cast<GUI::CForm*>(
        Factory.CreateComponent(Base::CCRCString("DefaultForm"), Base::CCRCString("Form")));
    ASSERT_NE(pForm, nullptr);
    pModule->AddForm(pForm);
    pForm->Show();
    auto* pBox = Base::DynamicCast<GUI::CTextBox>(
        Factory.CreateComponent(Base::CCRCString("DefaultTextBox"), Base::CCRCString("Name")), false);
    ASSERT_NE(pBox, nullptr);
    pForm->AddChildOnEnd(pBox);
    pBox->SetAbsolutePosition(C2DVector<float>(64, 64));
    pBox->SetAbsoluteSize(CSize2f(480, 64));
    // One frame lays the text line out one line high before anything is
    // typed.
    Harness.RenderFrame();
    ASSERT_TRUE(Harness.Click(100, 96));
    for (const char c : std::string("Player 1"))
        Harness.Char(static_cast<unsigned char>(c));
    EXPECT_EQ(pBox->GetText(), "Player 1");
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];

    const std::vector<uint8_t> Frame = Harness.RenderFrame();
    const Engine::CUInt2 Size = Harness.GetFrameSize();
    RenderTest::ExpectMatchesGolden(Frame, Size.x, Size.y,
                                    std::string(OSTRAVEL_TEST_FIXTURES) + "/fixtures/TextBoxCaret.png");

    // The caret's column, halfway down the line: dark while shown, the
    // background once the caret blinks off, and again when the box is left.
    // The quad may land on the pixel after the one its left edge is in.
    const GUI::CText* pText = pBox->GetTextComponent();
    const uint32_t uX = static_cast<uint32_t>(pText->GetScreenPosition().x + pBox->GetCaretX());
    const uint32_t uY = static_cast<uint32_t>(pText->GetScreenPosition().y + pText->GetAbsoluteHeight() * 0.5f);
    auto Red = [&](const std::vector<uint8_t>& _Frame) {
        return std::min(_Frame[(uY * Size.x + uX) * 4], _Frame[(uY * Size.x + uX + 1) * 4]);
    };
    EXPECT_LT(Red(Frame), 64);
    Harness.Update(0.5f);
    EXPECT_GT(Red(Harness.RenderFrame()), 192);
    Harness.Update(0.5f);
    EXPECT_LT(Red(Harness.RenderFrame()), 64);
    Harness.Click(800, 600);
    EXPECT_GT(Red(Harness.RenderFrame()), 192);
}
} // namespace
