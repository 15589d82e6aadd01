// Components, buttons, gauges and texts: button clicks driven through the
// harness, the gauge's ratio and text, colour markup, and components asked
// for a child they were not built with.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/resources/ResourceManager.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Gauge.h"
#include "gui/core/GuiModule.h"
#include "gui/widgets/Image.h"
#include "gui/widgets/Text.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
using Maths::C2DVector;

// Passes the mouse to one button, as frames pass it to their children.
class CButtonForm : public GUI::CForm
{
public:
    CButtonForm() : GUI::CForm(Base::CCRCString("form")) {}
    bool OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override
    {
        return m_pButton->OnMouseButtonDown(_Mouse, _Button);
    }
    bool OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override
    {
        return m_pButton->OnMouseButtonUp(_Mouse, _Button);
    }
    bool OnMouseMove(const Engine::CMouse& _Mouse, const C2DVector<float>& _Delta) override
    {
        return m_pButton->OnMouseMove(_Mouse, _Delta);
    }
    bool OnMouseWheel(const Engine::CMouse& _Mouse, float _fDelta) override
    {
        return m_pButton->OnMouseWheel(_Mouse, _fDelta);
    }
    // Null until the fixture sets it. The four handlers above use it unchecked, so it must be set
    // before the harness sends mouse input to the form.
    GUI::CButton* m_pButton = nullptr;
};

class CClickCounter : public GUI::CButton::ButtonEvent::Subscriber
{
public:
    void Call(GUI::CButton*) override { ++m_uClicks; }
    unsigned m_uClicks = 0;
};

// Builds one shown form with one button and counts its clicks. The tests drive it through the
// harness's mouse, so input travels from the module through the form to the button.
class ButtonTest : public ::testing::Test
{
protected:
    ButtonTest()
    {
        GUI::CGuiModule* pModule = m_Harness.Gui().CreateModule("Buttons");
        pModule->ActivateInputHandle();
        m_pForm = new CButtonForm();
        m_pButton = new GUI::CButton(Base::CCRCString("Ok"));
        m_pForm->AddChildOnEnd(m_pButton);
        // The button covers x from 100 to 300 and y from 100 to 150. The coordinates in the tests
        // depend on this: (150, 120) is inside, (400, 400) outside.
        m_pButton->SetAbsolutePosition(C2DVector<float>(100, 100));
        m_pButton->SetAbsoluteSize(CSize2f(200, 50));
        // The child is found by its name: one called "Image" becomes what GetImageComponent
        // returns.
        m_pButton->AddChildOnEnd(new GUI::CImage(Base::CCRCString("Image")));
        m_pForm->m_pButton = m_pButton;
        pModule->AddForm(m_pForm);
        // Forms start hidden.
        m_pForm->Show();
        m_pButton->RegisterToEventClick(&m_Clicks);
    }
    // m_Clicks is the last member and so the first destroyed, while the button lives on in the
    // harness. Unregistering in the destructor body happens before any member goes.
    ~ButtonTest() override { m_pButton->UnregisterFromEventClick(&m_Clicks); }

    // Masks out the remaining state bits, so that a test can compare with a single state such as
    // Disabled without the others getting in the way.
    uint32_t States() const { return m_pButton->GetStates() & 0x5Cu; }

    TestSupport::CGuiHarness m_Harness;
    CButtonForm* m_pForm;
    GUI::CButton* m_pButton;
    CClickCounter m_Clicks;
};

constexpr uint32_t Over = GUI::WindowState::Over;
constexpr uint32_t Down = GUI::WindowState::Down;

// Each step: a mouse action, then the states and clicks it must leave.
struct SStep
{
    char m_Action; // 'm' move, 'p' left press, 'r' left release, 'P' right press, 'R' right release
    // Read for 'm' only; presses and releases happen wherever the last move left the pointer,
    // which is why their rows hold zeros.
    float m_fX, m_fY;
    // What the harness call must return: whether the input was taken by the form and its button.
    bool m_bTaken;
    uint32_t m_States;
    // Clicks counted since the case began, not clicks made by this step alone.
    unsigned m_uClicks;
};

// Plays the steps in order and checks the return value, the Over and Down states and the click
// total after each one. The steps build on each other, so a wrong state early in a case usually
// shows in the later steps too.
void RunSteps(TestSupport::CGuiHarness& _Harness, const std::vector<SStep>& _Steps, GUI::CButton* _pButton,
              const CClickCounter& _Clicks)
{
    for (size_t i = 0; i < _Steps.size(); ++i)
    {
        const SStep& Step = _Steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        // Starts as false, so an action letter the switch does not know counts as input that was
        // not taken.
        bool bTaken = false;
        switch (Step.m_Action)
        {
        case 'm': bTaken = _Harness.MoveMouse(Step.m_fX, Step.m_fY); break;
        case 'p': bTaken = _Harness.PressMouse(); break;
        case 'r': bTaken = _Harness.ReleaseMouse(); break;
        case 'P': bTaken = _Harness.PressMouse(Engine::MouseButton::RightButton); break;
        case 'R': bTaken = _Harness.ReleaseMouse(Engine::MouseButton::RightButton); break;
        }
        EXPECT_EQ(bTaken, Step.m_bTaken);
        EXPECT_EQ(_pButton->GetStates() & (Over | Down), Step.m_States);
        EXPECT_EQ(_Clicks.m_uClicks, Step.m_uClicks);
    }
}

TEST_F(ButtonTest, ClickPaths)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<SStep> m_Steps;
    };
    // A press replaces Over with Down, and the release inside gives Over back and counts the
    // click. Moving inside while pressed sets both. In the third case (299, 149) lies just inside
    // the far corner at (300, 150), so it also tests the button's extent.
    const SCase Cases[] = {
        {"press and release inside",
         {{'m', 150, 120, false, Over, 0}, {'p', 0, 0, true, Down, 0}, {'r', 0, 0, true, Over, 1}}},
        // Leaving after a move inside abandons the press.
        {"move within, move off, release outside, come back",
         {{'m', 150, 120, false, Over, 0}, {'p', 0, 0, true, Down, 0}, {'m', 160, 120, false, Over | Down, 0},
          {'m', 400, 400, false, 0, 0}, {'r', 0, 0, false, 0, 0}, {'m', 150, 120, false, Over, 0},
          {'r', 0, 0, false, Over, 0}}},
        // A first move already outside clears nothing: back over it, the
        // release clicks.
        {"press inside, release outside, release back inside",
         {{'m', 150, 120, false, Over, 0}, {'p', 0, 0, true, Down, 0}, {'m', 400, 400, false, Down, 0},
          {'r', 0, 0, false, Down, 0}, {'m', 299, 149, false, Over | Down, 0}, {'r', 0, 0, true, Over, 1}}},
        {"right button is taken but never clicks",
         {{'m', 150, 120, false, Over, 0}, {'P', 0, 0, true, Over, 0}, {'R', 0, 0, false, Over, 0}}},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        // All cases share one button, so the counter, the pointer and the states are put back
        // before each. Moving the pointer off is not enough: as the third case shows, a first move
        // outside leaves Down set, so the states are removed by hand.
        m_Clicks.m_uClicks = 0;
        m_Harness.MoveMouse(0, 0);
        m_pButton->RemoveStates(Over | Down);
        RunSteps(m_Harness, Case.m_Steps, m_pButton, m_Clicks);
    }
    // The image child shows the button's states with it.
    m_Harness.MoveMouse(150, 120);
    m_Harness.PressMouse();
    // The move gave Over and the press replaced it with Down; the image must have followed both
    // changes, so Over has to be gone from it as well.
    EXPECT_EQ(m_pButton->GetImageComponent()->GetStates() & (Over | Down), Down);
}

TEST_F(ButtonTest, DisabledIgnoresEverythingAndLockedOnlyLooks)
{
    m_Harness.MoveMouse(150, 120);
    m_pButton->Disable();
    // Disabling takes Over away although the pointer has not moved.
    EXPECT_FALSE(m_pButton->IsOver());
    EXPECT_FALSE(m_Harness.PressMouse());
    EXPECT_FALSE(m_Harness.ReleaseMouse());
    EXPECT_FALSE(m_Harness.Wheel(1.0f));
    // An exact comparison: neither Over nor Down may have been left behind by the press and
    // release sent meanwhile.
    EXPECT_EQ(States(), uint32_t(GUI::WindowState::Disabled));
    // The pointer is still over it: enabling shows Over at once.
    m_Harness.MoveMouse(151, 120);
    m_pButton->Enable();
    EXPECT_TRUE(m_pButton->IsOver());
    // The same wheel turn was refused while the button was disabled, so this shows that enabling
    // restores input and not just the look.
    EXPECT_TRUE(m_Harness.Wheel(1.0f));

    m_pButton->Lock();
    EXPECT_TRUE(m_pButton->IsLocked());
    // Locking hides Over but remembers the pointer, since unlocking below brings Over back without
    // a mouse move.
    EXPECT_FALSE(m_pButton->IsOver());
    m_pButton->SetLocked(false);
    EXPECT_TRUE(m_pButton->IsOver());
    m_pButton->SetLocked(true);
    // A locked button still takes the press and the release and raises its event. The total of one
    // also proves that the press and release made while it was disabled counted nothing.
    EXPECT_TRUE(m_Harness.Click(150, 120));
    EXPECT_EQ(m_Clicks.m_uClicks, 1u);
}

class CGaugeCounter : public GUI::CGauge::GaugeEvent::Subscriber
{
public:
    void Call(GUI::CGauge*) override { ++m_uCalls; }
    unsigned m_uCalls = 0;
};

// A gauge whose image starts at (0.1, 0.2) with the size (0.8, 0.6), and its text.
GUI::CGauge* MakeGaugeWithImageAndText(GUI::CImage*& _pImage)
{
    // The gauge belongs to no form, so the caller has to destroy it with DestroyWindow. The image
    // is handed back through _pImage for the geometry checks and goes on being a child of the
    // gauge.
    auto* pGauge = new GUI::CGauge(Base::CCRCString("gauge"));
    // The names "Image" and "Text" are what bind these children to the gauge; under other names it
    // would have nothing to resize or write to.
    _pImage = new GUI::CImage(Base::CCRCString("Image"));
    pGauge->AddChildOnEnd(_pImage);
    _pImage->SetPosition(C2DVector<float>(0.1f, 0.2f));
    _pImage->SetSize(CSize2f(0.8f, 0.6f));
    pGauge->AddChildOnEnd(new GUI::CText(Base::CCRCString("Text")));
    return pGauge;
}

TEST(Gauge, RatioTextAndImageFollowTheValue)
{
    TestSupport::CGuiHarness Harness;
    struct SCase
    {
        float m_fMin, m_fMax, m_fValue;
        GUI::Orientation::Type m_Orientation;
        const char* m_szText;
        // The ratio scales the width for the horizontal directions and the height for the vertical
        // ones. BottomToTop and RightToLeft also move the image so that its far edge stays put: at
        // 25 % the height is 0.6 * 0.25 = 0.15 and y is 0.2 + 0.6 - 0.15 = 0.65. In the last case
        // 9 is over the maximum of 4 and is held to it, which gives 100 %.
        float m_fWidth, m_fHeight, m_fX, m_fY;
    };
    // The image starts at (0.1, 0.2) with the size (0.8, 0.6).
    const SCase Cases[] = {
        {0, 2, 1, GUI::Orientation::LeftToRight, "50 %", 0.4f, 0.6f, 0.1f, 0.2f},
        // The value over the range, the minimum not taken off.
        {10, 20, 15, GUI::Orientation::TopToBottom, "150 %", 0.8f, 0.9f, 0.1f, 0.2f},
        {0, 4, 1, GUI::Orientation::BottomToTop, "25 %", 0.8f, 0.15f, 0.1f, 0.65f},
        {0, 4, 3, GUI::Orientation::RightToLeft, "75 %", 0.6f, 0.6f, 0.3f, 0.2f},
        {0, 4, 9, GUI::Orientation::LeftToRight, "100 %", 0.8f, 0.6f, 0.1f, 0.2f},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szText);
        GUI::CImage* pImage = nullptr;
        // Each case gets a new gauge, because setting a value changes the image's size and
        // position, and the expected numbers count from the starting geometry.
        GUI::CGauge* pGauge = MakeGaugeWithImageAndText(pImage);
        pGauge->SetOrientation(Case.m_Orientation);
        pGauge->SetMaxValue(Case.m_fMax);
        pGauge->SetMinValue(Case.m_fMin);
        pGauge->SetValue(Case.m_fValue);
        EXPECT_EQ(pGauge->GetText(), Case.m_szText);
        EXPECT_NEAR(pImage->GetWidth(), Case.m_fWidth, 1e-6f);
        EXPECT_NEAR(pImage->GetHeight(), Case.m_fHeight, 1e-6f);
        EXPECT_NEAR(pImage->GetPosX(), Case.m_fX, 1e-6f);
        EXPECT_NEAR(pImage->GetPosY(), Case.m_fY, 1e-6f);
        GUI::DestroyWindow(pGauge);
    }
}

// Setting the value a gauge already has is not silent at first. With an image the first
// SetValue(0) raises the event and the second does not; without one both raise it.
TEST(Gauge, FirstSameValueRaisesOnceWithAnImageEveryTimeWithout)
{
    TestSupport::CGuiHarness Harness;
    for (bool bImage : {true, false})
    {
        SCOPED_TRACE(bImage ? "with image" : "without image");
        auto* pGauge = new GUI::CGauge(Base::CCRCString("gauge"));
        if (bImage)
            pGauge->AddChildOnEnd(new GUI::CImage(Base::CCRCString("Image")));
        CGaugeCounter Counter;
        pGauge->RegisterToEventValueChanged(&Counter);
        pGauge->SetValue(0.0f);
        pGauge->SetValue(0.0f);
        EXPECT_EQ(Counter.m_uCalls, bImage ? 1u : 2u);
        pGauge->Increment();
        // One step up from 0 lands on 0.1 when no range or step has been set.
        EXPECT_FLOAT_EQ(pGauge->GetValue(), 0.1f);
        // Counter dies at the end of this pass, so it is taken off before the gauge is destroyed.
        pGauge->UnregisterFromEventValueChanged(&Counter);
        GUI::DestroyWindow(pGauge);
    }
}

// A script's bounds may be infinite (a float that overflowed): the ratio of
// two infinities is no number, and the gauge would print it and spread it
// through its image's geometry. An empty gauge is shown instead.
TEST(Gauge, InfiniteBoundsShowAnEmptyGaugeRatherThanNoNumber)
{
    TestSupport::CGuiHarness Harness;
    TestSupport::CAssertionRecorder Reports;
    const float fInf = std::numeric_limits<float>::infinity();
    struct SCase
    {
        const char* m_szName;
        float m_fMin, m_fMax, m_fValue;
    };
    // Both rows make the ratio indeterminate: the first divides infinity by infinity, and the
    // second has a range of minus infinity less minus infinity.
    const SCase Cases[] = {
        {"the value at an infinite maximum", 0.0f, fInf, fInf},
        {"both bounds at minus infinity", -fInf, -fInf, 0.0f},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        GUI::CImage* pImage = nullptr;
        GUI::CGauge* pGauge = MakeGaugeWithImageAndText(pImage);
        // RightToLeft moves the image as well as sizing it, so a bad ratio would show in the
        // position too. An empty gauge puts x at the image's right edge, 0.1 + 0.8 = 0.9.
        pGauge->SetOrientation(GUI::Orientation::RightToLeft);
        pGauge->SetMinValue(Case.m_fMin);
        pGauge->SetMaxValue(Case.m_fMax);
        pGauge->SetValue(Case.m_fValue);
        EXPECT_EQ(pGauge->GetText(), "0 %");
        EXPECT_EQ(pImage->GetWidth(), 0.0f);
        EXPECT_NEAR(pImage->GetPosX(), 0.9f, 1e-6f);
        // The absolute geometry is checked separately from the relative one, as a value that is no
        // number would carry over into it.
        EXPECT_TRUE(std::isfinite(pImage->GetAbsoluteWidth()));
        EXPECT_TRUE(std::isfinite(pImage->GetAbsoluteX()));
        GUI::DestroyWindow(pGauge);
    }
}

TEST(Text, ColourMarkupBecomesRunsAndStrayPercentsStay)
{
    TestSupport::CGuiHarness Harness;
    struct SCase
    {
        const char* m_szInput;
        const char* m_szText;
        // First and last index of the red run, both included, counted in the text after the
        // markers are gone.
        int m_iRunLow, m_iRunHigh; // -1: no run
    };
    // A marker is four numbers, or Default, between percent signs, and a doubled percent gives
    // one. In the fifth row the two adjacent percents close one marker and open the next, so they
    // are not read as a doubled percent, and the text comes out empty. A percent that starts no
    // marker stays as it is.
    const SCase Cases[] = {
        {"ab%1 0 0 1%cd%Default%ef", "abcdef", 2, 3},
        {"100%%", "100%", -1, -1},
        {"50% done", "50% done", -1, -1},
        {"%Default%x", "x", -1, -1},
        {"%1 0 0 1%%Default%", "", -1, -1},
        {"a%", "a%", -1, -1},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szInput);
        GUI::CText Text(Base::CCRCString("Text"));
        Text.SetText(Case.m_szInput);
        EXPECT_EQ(Text.GetText(), Case.m_szText);
        const Engine::CTextColors& Colors = Text.GetColors();
        for (uint32_t i = 0; i < Text.GetText().size(); ++i)
        {
            // With -1 for both bounds the second comparison fails at every index, so the whole
            // text must have the default colour, which has no red and full alpha.
            const bool bInRun = int(i) >= Case.m_iRunLow && int(i) <= Case.m_iRunHigh;
            const CColor& Color = Colors.GetValue(i);
            EXPECT_EQ(Color.r, bInRun ? 1.0f : 0.0f) << i;
            EXPECT_EQ(Color.a, 1.0f) << i;
        }
    }
}

// A long text full of markers (megabytes from a script or a file) is read in
// one pass: every run in its place, and what an older text's run keeps
// outside the new runs stays.
TEST(Text, ALongMarkedUpTextIsReadInOnePass)
{
    TestSupport::CGuiHarness Harness;
    GUI::CText Text(Base::CCRCString("Text"));
    // The older text leaves a green run over indices 0 to 9, whose remains are looked for after
    // the new text is set.
    Text.SetText("%0 1 0 1%0123456789%Default%");
    constexpr uint32_t kUnits = 20000;
    std::string strInput;
    for (uint32_t i = 0; i < kUnits; ++i)
        strInput += "%1 0 0 1%ab%Default%c%%";
    Text.SetText(strInput);
    // Each unit shrinks to the four characters "abc%", which gives 80000 in all. The loop below
    // indexes the text up to that length, so a wrong size must stop the test here.
    ASSERT_EQ(Text.GetText().size(), 4u * kUnits);
    const Engine::CTextColors& Colors = Text.GetColors();
    // Mistakes are counted and checked once; an expectation for each character could flood the
    // output with up to 80000 failures.
    uint32_t uWrong = 0;
    for (uint32_t i = 0; i < 4u * kUnits; ++i)
    {
        const CColor& Color = Colors.GetValue(i);
        const bool bRed = i % 4 < 2;
        // Red covers the first two characters of every unit, so of the old green run only indices
        // 2, 3, 6 and 7 show through.
        const bool bGreen = !bRed && i < 10;
        uWrong += Text.GetText()[i] != "abc%"[i % 4] || Color.r != (bRed ? 1.0f : 0.0f) ||
                  Color.g != (bGreen ? 1.0f : 0.0f);
    }
    EXPECT_EQ(uWrong, 0u);
}

TEST(Component, MissingChildIsFatalAndAWrongChildIsLeftUnbound)
{
    TestSupport::CGuiHarness Harness;
    TestSupport::CAssertionRecorder Reports;
    // With fatal reports thrown as exceptions, the calls that need an absent child can be tested
    // one after another, and the recorder still holds their messages.
    TestSupport::CFatalThrows Fatal;
    GUI::CComponent Component(Base::CCRCString("component"));
    EXPECT_EQ(Component.GetImageComponent(), nullptr);
    EXPECT_EQ(Component.GetTextComponent(), nullptr);
    EXPECT_THROW(Component.SetImage(Engine::CTypedResourceHandle<Engine::CMaterial>()), TestSupport::CFatalThrown);
    EXPECT_TRUE(Reports.Contains("you should not call SetImage on this component as cci does not describe an "
                                 "image for it"));
    EXPECT_THROW(Component.GetText(), TestSupport::CFatalThrown);
    EXPECT_TRUE(Reports.Contains("you should not call GetText on this component as cci does not describe a "
                                 "text for it"));
    // An invalid file name asks nothing of the image.
    Component.SetImageName(Base::CFileName());

    // A "Text" of another class is reported and left unbound.
    auto* pWrong = new GUI::CWindow(Base::CCRCString("Text"));
    // The wrong class is reported without being fatal, and the window is still added as an
    // ordinary child.
    EXPECT_NO_THROW(Component.AddChildOnEnd(pWrong));
    EXPECT_TRUE(Reports.Contains("Bad cast, object type is not this one"));
    EXPECT_EQ(Component.GetTextComponent(), nullptr);
    // Taken out before the delete, so that the component does not keep a pointer to a destroyed
    // window.
    Component.RemoveChild(pWrong);
    delete pWrong;

    auto* pText = new GUI::CText(Base::CCRCString("Text"));
    Component.AddChildOnEnd(pText);
    Component.SetText("hello");
    EXPECT_EQ(Component.GetText(), "hello");
    Component.RemoveChild(pText);
    // Removing the bound child must also clear the component's pointer to it, which would
    // otherwise dangle after the delete below.
    EXPECT_EQ(Component.GetTextComponent(), nullptr);
    delete pText;
}
} // namespace

namespace
{
// The markup example drawn with the bundled font: "cd" in red between the
// text's white, the markers gone.
TEST(Text, ColourMarkupWithTheBundledFontMatchesTheGolden)
{
    // Declared before the harness and so destroyed after it. Its reports are read at the end,
    // where each one fails the test.
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CGuiHarness Harness(Engine::CUInt2(512, 384));
    ASSERT_TRUE(Harness.StartResources(std::string(OSTRAVEL_TEST_FIXTURES) + "/../../Data/"));
    Engine::CTypedResourceHandle<Engine::CZRFont> Font =
        Engine::GetResourceManager().LoadResource(Base::CFileName("Data/Fonts/Sans.ahsfont"));
    // Checked before anything is drawn, so a font that did not load shows up here and not as a
    // puzzling difference between pictures.
    ASSERT_NE(Font.Get(), nullptr);
    ASSERT_TRUE(Font->IsLoaded());

    GUI::CGuiModule* pModule = Harness.Gui().CreateModule("Texts");
    auto* pForm = new GUI::CForm(Base::CCRCString("form"));
    auto* pText = new GUI::CText(Base::CCRCString("Text"));
    pForm->AddChildOnEnd(pText);
    pText->SetAbsolutePosition(C2DVector<float>(32, 32));
    pText->SetAbsoluteSize(CSize2f(960, 400));
    pText->SetFont(Font);
    pText->SetColor(CColor(1, 1, 1, 1));
    pText->SetText("ab%1 0 0 1%cd%Default%ef 100%%");
    // Tests the parsing apart from the drawing: if this holds and the picture differs, the cause
    // lies in the rendering.
    EXPECT_EQ(pText->GetText(), "abcdef 100%");
    pModule->AddForm(pForm);
    // Forms start hidden.
    pForm->Show();

    Harness.RenderFrame();
    // The first frame's pixels are dropped; the comparison uses those of the second.
    const std::vector<uint8_t> Frame = Harness.RenderFrame();
    const Engine::CUInt2 Size = Harness.GetFrameSize();
    RenderTest::ExpectMatchesGolden(Frame, Size.x, Size.y,
                                    std::string(OSTRAVEL_TEST_FIXTURES) + "/fixtures/TextMarkup.png");
    for (const std::string& strReport : Reports.GetReports())
        ADD_FAILURE() << strReport;
    // Clears the module while the harness, the font handle and the recorder are all still alive.
    pModule->Clear(true);
}
} // namespace
