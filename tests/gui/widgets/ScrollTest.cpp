// Scroll bars and scrollable frames: the bar's value rules, its buttons and
// its scroll area; the frame's ranges from the content's overflow, the wheel,
// bars hiding when the content fits, and the content moving with the value,
// drawn with the shipped default types.
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/widgets/Button.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/creation/CreationCommands.h"
#include "gui/forms/Form.h"
#include "gui/creation/GuiCommandInterpreter.h"
#include "gui/core/GuiModule.h"
#include "gui/widgets/Image.h"
#include "gui/widgets/ScrollBar.h"
#include "gui/widgets/ScrollableFrame.h"
#include "gui/widgets/Slider.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
using Maths::C2DVector;

// Counts the bar's change events and the value each one saw.
class CScrollRecorder
{
public:
    explicit CScrollRecorder(GUI::CScrollBar& _Bar) : m_Bar(_Bar)
    {
        m_Subscriber.Set(this, &CScrollRecorder::OnScroll);
        m_Bar.RegisterToEventScrollChanged(&m_Subscriber);
    }
    ~CScrollRecorder() { m_Bar.UnregisterFromEventScrollChanged(&m_Subscriber); }
    void OnScroll(GUI::CScrollBar* _pBar) { m_Values.push_back(_pBar->GetScrollValue()); }

    std::vector<float> m_Values;

private:
    GUI::CScrollBar& m_Bar;
    Base::CEventMemberSubscriber<CScrollRecorder, void(GUI::CScrollBar*)> m_Subscriber;
};

// A scroll area that counts the changes of its range: one for every time
// the frame measured content that reaches further or less far.
class CCountingScrollArea : public GUI::CSlider
{
public:
    explicit CCountingScrollArea(unsigned& _uChanges)
        : GUI::CSlider(Base::CCRCString("ScrollArea")), m_uChanges(_uChanges)
    {
    }

protected:
    void OnMaxValueChanged() override
    {
        ++m_uChanges;
        GUI::CSlider::OnMaxValueChanged();
    }

private:
    unsigned& m_uChanges;
};

// A shown form in an input-taking module, for windows driven through the
// harness.
class ScrollTest : public ::testing::Test
{
protected:
    explicit ScrollTest(Engine::CUInt2 _WindowSize = Engine::CUInt2(256, 192))
        : m_Harness(_WindowSize)
    {
        GUI::CGuiModule* pModule = m_Harness.Gui().CreateModule("Scroll");
        pModule->ActivateInputHandle();
        m_pForm = new GUI::CForm(Base::CCRCString("form"));
        pModule->AddForm(m_pForm);
        m_pForm->Show();
        // A form passes the wheel on only while it has the focus.
        m_pForm->GainFocus();
    }

    template <class TWindow>
    TWindow* Add(GUI::CWindow* _pParent, const char* _szName, float _fX, float _fY, float _fW,
                 float _fH)
    {
        auto* pWindow = new TWindow(Base::CCRCString(_szName));
        _pParent->AddChildOnEnd(pWindow);
        pWindow->SetAbsolutePosition(C2DVector<float>(_fX, _fY));
        pWindow->SetAbsoluteSize(CSize2f(_fW, _fH));
        return pWindow;
    }

    // A vertical bar 20 pixels wide at (_fX, _fY): the decrease button on
    // top, the increase button below it, then the scroll area with its
    // cursor.
    GUI::CScrollBar* AddBar(GUI::CWindow* _pParent, const char* _szName, float _fX, float _fY,
                            float _fHeight)
    {
        auto* pBar = Add<GUI::CScrollBar>(_pParent, _szName, _fX, _fY, 20, _fHeight);
        Add<GUI::CButton>(pBar, "DecreaseScroll", 0, 0, 20, 20);
        Add<GUI::CButton>(pBar, "IncreaseScroll", 0, 20, 20, 20);
        auto* pArea = Add<GUI::CSlider>(pBar, "ScrollArea", 0, 40, 20, _fHeight - 40);
        Add<GUI::CWindow>(pArea, "Cursor", 0, 0, 20, 20);
        return pBar;
    }

    TestSupport::CGuiHarness m_Harness;
    GUI::CForm* m_pForm;
};

// Drawn at half the logical size, so the bars' parts show.
class ScrollGoldenTest : public ScrollTest
{
protected:
    ScrollGoldenTest() : ScrollTest(Engine::CUInt2(512, 384)) {}
};
} // namespace

TEST_F(ScrollTest, BarValueStaysInRangeAndEachChangeIsRaisedOnce)
{
    GUI::CScrollBar* pBar = AddBar(m_pForm, "bar", 100, 100, 200);
    GUI::CSlider* pArea = pBar->GetScrollArea();
    ASSERT_NE(pArea, nullptr);
    // The area took the bar's range and value when it was added.
    EXPECT_FLOAT_EQ(pArea->GetMinValue(), 0.0f);
    EXPECT_FLOAT_EQ(pArea->GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(pArea->GetMaxValue(), 1.0f);
    pBar->SetMaxScroll(3.0f);
    EXPECT_FLOAT_EQ(pArea->GetMaxValue(), 3.0f);

    CScrollRecorder Recorder(*pBar);
    // Each step: the call, its argument, the value after it and whether it
    // raised the change event.
    struct SStep
    {
        char m_Call; // 'v' SetScrollValue, 's' SetScrollStep, '+' / '-' the buttons' handlers
        float m_fArgument;
        float m_fValue;
        bool m_bRaised;
    };
    const SStep Steps[] = {
        {'v', 5, 3, true},       {'v', 3, 3, false},   // above the maximum: the maximum
        {'v', -2, 0, true},      {'v', 0, 0, false},   // below 0: 0
        {'v', 0.5f, 0.5f, true}, {'+', 0, 1.5f, true}, // the default step is 1
        {'s', -1, 1.5f, false},  {'+', 0, 2.5f, true}, // a negative step is ignored
        {'+', 0, 3, true},       {'+', 0, 3, false},   // stops at the maximum
        {'s', 2, 3, false},      {'-', 0, 1, true},    {'-', 0, 0, true}, // and at 0
    };
    for (size_t i = 0; i < std::size(Steps); ++i)
    {
        const SStep& Step = Steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        Recorder.m_Values.clear();
        switch (Step.m_Call)
        {
        case 'v':
            pBar->SetScrollValue(Step.m_fArgument);
            break;
        case 's':
            pBar->SetScrollStep(Step.m_fArgument);
            break;
        case '+':
            pBar->OnIncreaseClicked(nullptr);
            break;
        case '-':
            pBar->OnDecreaseClicked(nullptr);
            break;
        }
        EXPECT_FLOAT_EQ(pBar->GetScrollValue(), Step.m_fValue);
        EXPECT_FLOAT_EQ(pArea->GetValue(), Step.m_fValue);
        ASSERT_EQ(Recorder.m_Values.size(), Step.m_bRaised ? 1u : 0u);
        if (Step.m_bRaised)
        {
            EXPECT_FLOAT_EQ(Recorder.m_Values[0], Step.m_fValue);
        }
    }
    // Lowering the maximum leaves the value to the caller.
    pBar->SetScrollValue(2);
    pBar->SetMaxScroll(2.5f);
    EXPECT_FLOAT_EQ(pBar->GetScrollValue(), 2.0f);
}

TEST_F(ScrollTest, ButtonsAndScrollAreaDriveTheBarThroughTheMouse)
{
    // Step 1, value 0.5 of maximum 1: increase reaches 1, decrease from 0.5
    // reaches 0.
    GUI::CScrollBar* pBar = AddBar(m_pForm, "bar", 100, 100, 240);
    const float fDecrease[2] = {110, 110}, fIncrease[2] = {110, 130};
    struct SCase
    {
        const float* m_pButton;
        float m_fFrom, m_fTo;
    };
    const SCase Cases[] = {
        {fIncrease, 0.5f, 1.0f}, {fDecrease, 0.5f, 0.0f}, {fDecrease, 0.0f, 0.0f}};
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(std::to_string(Case.m_pButton[1]) + " from " + std::to_string(Case.m_fFrom));
        pBar->SetScrollValue(Case.m_fFrom);
        EXPECT_TRUE(m_Harness.Click(Case.m_pButton[0], Case.m_pButton[1]));
        EXPECT_FLOAT_EQ(pBar->GetScrollValue(), Case.m_fTo);
    }
    // A press on the area's track (200 pixels long, from y 140) sets the value.
    pBar->SetOrientation(GUI::Orientation::TopToBottom);
    pBar->SetMaxScroll(100);
    CScrollRecorder Recorder(*pBar);
    EXPECT_TRUE(m_Harness.Click(110, 240));
    EXPECT_FLOAT_EQ(pBar->GetScrollValue(), 50.0f);
    EXPECT_EQ(Recorder.m_Values.size(), 1u);
    // A hidden child is still offered the mouse.
    pBar->GetIncreaseButton()->Hide();
    EXPECT_TRUE(m_Harness.Click(110, 130));
    EXPECT_FLOAT_EQ(pBar->GetScrollValue(), 51.0f);
}

TEST_F(ScrollTest, PartsAreBoundByNameAndClassAndLetGoWhenRemoved)
{
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CFatalThrows Fatal;
    auto* pBar = Add<GUI::CScrollBar>(m_pForm, "bar", 0, 0, 20, 200);
    // An area added to a bar already scrolled beyond the area's own range
    // still shows the bar's value.
    pBar->SetMaxScroll(600);
    pBar->SetScrollValue(300);
    auto* pArea = Add<GUI::CSlider>(pBar, "ScrollArea", 0, 0, 20, 200);
    EXPECT_FLOAT_EQ(pArea->GetValue(), 300.0f);
    EXPECT_FLOAT_EQ(pArea->GetMaxValue(), 600.0f);

    // Orientation goes to the area; one a bar cannot run in is reported and
    // kept.
    pBar->SetOrientation(GUI::Orientation::LeftToRight);
    EXPECT_EQ(pArea->GetOrientation(), GUI::Orientation::LeftToRight);
    EXPECT_EQ(Reports.GetCount(), 0u);
    pBar->SetOrientation(GUI::Orientation::BottomToTop);
    EXPECT_TRUE(
        Reports.Contains("_type == Orientation::LeftToRight || _type == Orientation::TopToBottom"));
    EXPECT_EQ(pBar->GetOrientation(), GUI::Orientation::BottomToTop);

    // Removed, the area no longer drives the bar.
    pBar->RemoveChild(pArea);
    EXPECT_EQ(pBar->GetScrollArea(), nullptr);
    pArea->SetValue(100);
    EXPECT_FLOAT_EQ(pBar->GetScrollValue(), 300.0f);
    delete pArea;

    // A part's name on a window of another class is reported and left
    // unbound.
    for (const char* szName : {"IncreaseScroll", "DecreaseScroll", "ScrollArea"})
    {
        SCOPED_TRACE(szName);
        Reports.Clear();
        auto* pWrong = new GUI::CImage(Base::CCRCString(szName));
        EXPECT_NO_THROW(pBar->AddChildOnEnd(pWrong));
        EXPECT_TRUE(Reports.Contains("Bad cast, object type is not this one"));
        EXPECT_EQ(pBar->GetScrollArea(), nullptr);
        EXPECT_EQ(pBar->GetIncreaseButton(), nullptr);
        EXPECT_EQ(pBar->GetDecreaseButton(), nullptr);
        pBar->RemoveChild(pWrong);
        delete pWrong;
    }
    Reports.Clear();
    auto* pWrongBar = new GUI::CImage(Base::CCRCString("VScroll"));
    GUI::CScrollableFrame Frame(Base::CCRCString("frame"));
    EXPECT_NO_THROW(Frame.AddChildOnEnd(pWrongBar));
    EXPECT_TRUE(Reports.Contains("Bad cast, object type is not this one"));
    EXPECT_EQ(Frame.GetVScroll(), nullptr);
    Frame.RemoveChild(pWrongBar);
    delete pWrongBar;
}

TEST_F(ScrollTest, ASecondPartOfTheSameNameTakesThePlaceOfTheFirst)
{
    GUI::CScrollBar* pBar = AddBar(m_pForm, "bar", 0, 0, 200);
    pBar->SetMaxScroll(10);
    GUI::CSlider* pFirstArea = pBar->GetScrollArea();
    GUI::CButton* pFirstIncrease = pBar->GetIncreaseButton();
    auto* pSecondArea = Add<GUI::CSlider>(pBar, "ScrollArea", 0, 40, 20, 160);
    auto* pSecondIncrease = Add<GUI::CButton>(pBar, "IncreaseScroll", 0, 20, 20, 20);
    EXPECT_EQ(pBar->GetScrollArea(), pSecondArea);

    // The replaced parts no longer drive the bar, even once their successors
    // are gone.
    pBar->RemoveChild(pSecondArea);
    pBar->RemoveChild(pSecondIncrease);
    delete pSecondArea;
    delete pSecondIncrease;
    pFirstArea->SetValue(5);
    pFirstIncrease->Click.Call(pFirstIncrease);
    EXPECT_FLOAT_EQ(pBar->GetScrollValue(), 0.0f);
}

TEST_F(ScrollTest, OverflowGivesTheRangeAndBarsHideWhenTheContentFits)
{
    // A frame 400 x 400 at a place on the screen, its content window ending
    // at (right, bottom) from the frame's corner: the bars shown and their
    // maxima. The range is the content's overflow wherever the frame lies.
    struct SCase
    {
        float m_fFrameX, m_fFrameY, m_fRight, m_fBottom;
        bool m_bHShown, m_bVShown;
        float m_fHMax, m_fVMax;
    };
    const SCase Cases[] = {
        {0, 0, 300, 1000, false, true, 1, 600},   {0, 0, 700, 400, true, false, 300, 1},
        {0, 0, 400, 400, false, false, 1, 1},     {150, 100, 300, 1000, false, true, 1, 600},
        {150, 100, 350, 350, false, false, 1, 1}, {150, 100, 450, 420, true, true, 50, 20},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(std::to_string(Case.m_fFrameX) + " " + std::to_string(Case.m_fRight) + " " +
                     std::to_string(Case.m_fBottom));
        auto* pFrame =
            Add<GUI::CScrollableFrame>(m_pForm, "frame", Case.m_fFrameX, Case.m_fFrameY, 400, 400);
        GUI::CScrollBar* pV = AddBar(pFrame, "VScroll", 380, 0, 400);
        GUI::CScrollBar* pH = AddBar(pFrame, "HScroll", 0, 380, 380);
        EXPECT_EQ(pFrame->GetVScroll(), pV);
        EXPECT_EQ(pFrame->GetHScroll(), pH);
        EXPECT_EQ(pV->GetOrientation(), GUI::Orientation::TopToBottom);
        EXPECT_EQ(pH->GetOrientation(), GUI::Orientation::LeftToRight);
        Add<GUI::CWindow>(pFrame, "content", 10, 20, Case.m_fRight - 10, Case.m_fBottom - 20);
        m_Harness.Update();
        EXPECT_EQ(pH->IsVisible(), Case.m_bHShown);
        EXPECT_EQ(pV->IsVisible(), Case.m_bVShown);
        EXPECT_FLOAT_EQ(pH->GetMaxScroll(), Case.m_fHMax);
        EXPECT_FLOAT_EQ(pV->GetMaxScroll(), Case.m_fVMax);
        GUI::CComponentFactory::DestroyComponent(pFrame);
    }
}

// A bar's handler run while its frame updates may take the frame away (a
// script building the list anew): the windows after the frame still update.
TEST_F(ScrollTest, AFrameTakenAwayByItsBarsHandlerLeavesTheNextWindowUpdated)
{
    struct CCountingWindow : GUI::CWindow
    {
        using GUI::CWindow::CWindow;
        void Update(float _fDeltaTime) override
        {
            ++m_uUpdates;
            GUI::CWindow::Update(_fDeltaTime);
        }
        unsigned m_uUpdates = 0;
    };
    struct SMover : GUI::CWindow::WindowEvent::Subscriber
    {
        void Call(GUI::CWindow*) override
        {
            m_pWindow->GetParent()->RemoveChild(m_pWindow);
            m_pTo->AddChildOnEnd(m_pWindow);
        }
        GUI::CWindow* m_pWindow = nullptr;
        GUI::CWindow* m_pTo = nullptr;
    };
    auto* pFrame = Add<GUI::CScrollableFrame>(m_pForm, "frame", 0, 0, 400, 400);
    GUI::CScrollBar* pBar = AddBar(pFrame, "VScroll", 380, 0, 400);
    auto* pNext = Add<CCountingWindow>(m_pForm, "next", 0, 0, 10, 10);
    auto* pElsewhere = new GUI::CForm(Base::CCRCString("elsewhere"));
    SMover Mover;
    Mover.m_pWindow = pFrame;
    Mover.m_pTo = pElsewhere;
    // Nothing overflows: the first update hides the bar.
    pBar->RegisterToEventHidden(&Mover);
    m_Harness.Update();
    pBar->UnregisterFromEventHidden(&Mover);
    EXPECT_FALSE(pBar->IsVisible());
    EXPECT_EQ(pFrame->GetParent(), pElsewhere);
    EXPECT_EQ(pNext->m_uUpdates, 1u);
    GUI::DestroyWindow(pElsewhere);
}

TEST_F(ScrollTest, ManyChildrenAddedOrRemovedAreMeasuredOnceAnUpdate)
{
    // Each child reaches a pixel further down than the one before, so every
    // measure of the content changes the bar's range: measuring per child
    // would make a frame of n children cost n * n.
    constexpr int Children = 300;
    auto* pFrame = Add<GUI::CScrollableFrame>(m_pForm, "frame", 0, 0, 100, 100);
    auto* pBar = Add<GUI::CScrollBar>(pFrame, "VScroll", 80, 0, 20, 100);
    unsigned uChanges = 0;
    pBar->AddChildOnEnd(new CCountingScrollArea(uChanges));
    uChanges = 0;
    for (int i = 0; i < Children; ++i)
        Add<GUI::CWindow>(pFrame, "item", 0, 100.0f + float(i), 10, 1);
    EXPECT_LE(uChanges, 1u);
    m_Harness.Update();
    EXPECT_TRUE(pBar->IsVisible());
    EXPECT_FLOAT_EQ(pBar->GetMaxScroll(), float(Children));

    uChanges = 0;
    while (pFrame->GetLastChild() != pBar)
        GUI::CComponentFactory::DestroyComponent(pFrame->GetLastChild());
    EXPECT_LE(uChanges, 1u);
    m_Harness.Update();
    EXPECT_FALSE(pBar->IsVisible());
}

TEST_F(ScrollTest, ContentMovesWithTheValueAndTheWheel)
{
    auto* pFrame = Add<GUI::CScrollableFrame>(m_pForm, "frame", 0, 0, 400, 400);
    GUI::CScrollBar* pV = AddBar(pFrame, "VScroll", 380, 0, 400);
    GUI::CWindow* pContent = Add<GUI::CWindow>(pFrame, "content", 0, 0, 300, 1000);
    GUI::CWindow* pOther = Add<GUI::CWindow>(pFrame, "other", 50, 500, 10, 10);
    m_Harness.Update();
    ASSERT_TRUE(pV->IsVisible());
    ASSERT_FLOAT_EQ(pV->GetMaxScroll(), 600.0f);

    // Each step: a scroll value set or a wheel delta over (x, 200), then the
    // bar's value and the content's y.
    struct SStep
    {
        char m_Action; // 'v' SetScrollValue, 'w' wheel at x 200, 'o' wheel at x 600, outside
        float m_fArgument;
        float m_fValue, m_fContentY;
    };
    const SStep Steps[] = {
        {'v', 200, 200, -200}, {'w', 1, 150, -150}, // a notch up: 50 pixels down
        {'w', -2, 250, -250},  {'w', 10, 0, 0},     // not below 0
        {'w', -20, 600, -600}, {'o', 1, 600, -600}, // nor above the maximum
        {'v', 100, 100, -100},
    };
    for (size_t i = 0; i < std::size(Steps); ++i)
    {
        const SStep& Step = Steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        if (Step.m_Action == 'v')
            pV->SetScrollValue(Step.m_fArgument);
        else
        {
            m_Harness.MoveMouse(Step.m_Action == 'w' ? 200.0f : 600.0f, 200);
            m_Harness.Wheel(Step.m_fArgument);
            EXPECT_EQ(pFrame->OnMouseWheel(m_Harness.Mouse(), 0.0f), Step.m_Action == 'w');
        }
        EXPECT_FLOAT_EQ(pV->GetScrollValue(), Step.m_fValue);
        EXPECT_FLOAT_EQ(pContent->GetAbsoluteY(), Step.m_fContentY);
        EXPECT_FLOAT_EQ(pOther->GetAbsoluteY(), 500.0f + Step.m_fContentY);
        EXPECT_FLOAT_EQ(pV->GetAbsoluteY(), 0.0f);
    }
    // A position set between two scrolls stays relative to it.
    pOther->SetAbsoluteY(0);
    pV->SetScrollValue(150);
    EXPECT_FLOAT_EQ(pOther->GetAbsoluteY(), -50.0f);

    // Content that fits again keeps the bar while it is scrolled: the next
    // update scrolls back to 0 and the one after hides the bar.
    pContent->SetAbsoluteSize(CSize2f(300, 300));
    pOther->SetAbsoluteY(0);
    m_Harness.Update();
    EXPECT_TRUE(pV->IsVisible());
    EXPECT_FLOAT_EQ(pV->GetScrollValue(), 0.0f);
    EXPECT_FLOAT_EQ(pV->GetMaxScroll(), 0.0f);
    EXPECT_FLOAT_EQ(pContent->GetAbsoluteY(), 0.0f);
    m_Harness.Update();
    EXPECT_FALSE(pV->IsVisible());
    // Without a shown bar the wheel goes to the children, and none takes it.
    m_Harness.MoveMouse(200, 200);
    EXPECT_FALSE(pFrame->OnMouseWheel(m_Harness.Mouse(), 1.0f));

    // With only a horizontal bar a notch up scrolls right, up to the maximum.
    auto* pWide = Add<GUI::CScrollableFrame>(m_pForm, "wide", 500, 0, 400, 400);
    GUI::CScrollBar* pH = AddBar(pWide, "HScroll", 0, 380, 380);
    GUI::CWindow* pStrip = Add<GUI::CWindow>(pWide, "strip", 0, 0, 480, 100);
    m_Harness.Update();
    ASSERT_FLOAT_EQ(pH->GetMaxScroll(), 80.0f);
    m_Harness.MoveMouse(700, 200);
    const float Expected[][2] = {{50, -50}, {80, -80}};
    for (const auto& Row : Expected)
    {
        EXPECT_TRUE(m_Harness.Wheel(1));
        EXPECT_FLOAT_EQ(pH->GetScrollValue(), Row[0]);
        EXPECT_FLOAT_EQ(pStrip->GetAbsoluteX(), Row[1]);
    }
}

TEST_F(ScrollTest, DestroyAllComponentsKeepsTheBarsScrolledBack)
{
    auto* pFrame = Add<GUI::CScrollableFrame>(m_pForm, "frame", 0, 0, 400, 400);
    GUI::CScrollBar* pV = AddBar(pFrame, "VScroll", 380, 0, 400);
    GUI::CScrollBar* pH = AddBar(pFrame, "HScroll", 0, 380, 380);
    Add<GUI::CWindow>(pFrame, "a", 0, 0, 900, 900);
    Add<GUI::CWindow>(pFrame, "b", 0, 0, 10, 10);
    m_Harness.Update();
    pV->SetScrollValue(300);
    pH->SetScrollValue(200);
    pFrame->DestroyAllComponents();
    ASSERT_EQ(pFrame->GetChildCount(), 2u);
    EXPECT_EQ(pFrame->GetFirstChild(), pV);
    EXPECT_FLOAT_EQ(pV->GetScrollValue(), 0.0f);
    EXPECT_FLOAT_EQ(pH->GetScrollValue(), 0.0f);
    // New content starts unscrolled; removing a bar lets it go.
    GUI::CWindow* pNew = Add<GUI::CWindow>(pFrame, "c", 0, 0, 10, 10);
    pV->SetMaxScroll(10);
    pV->SetScrollValue(5);
    EXPECT_FLOAT_EQ(pNew->GetAbsoluteY(), -5.0f);
    pFrame->RemoveChild(pV);
    EXPECT_EQ(pFrame->GetVScroll(), nullptr);
    pV->SetScrollValue(0);
    EXPECT_FLOAT_EQ(pNew->GetAbsoluteY(), -5.0f);
    GUI::CComponentFactory::DestroyComponent(pV);
}

TEST_F(ScrollTest, CommandsCreateTheWindowsAndSetTheStep)
{
    TestSupport::CAssertionRecorder Reports;
    GUI::CComponentFactory& Factory = *m_Harness.Gui().GetComponentFactory();
    std::unique_ptr<GUI::CWindow> pFrame(
        Factory.CreateComponent(Base::CCRCString("ScrollableFrame"), Base::CCRCString("f")));
    EXPECT_NE(Base::DynamicCast<GUI::CScrollableFrame>(pFrame.get()), nullptr);
    std::unique_ptr<GUI::CWindow> pWindow(
        Factory.CreateComponent(Base::CCRCString("ScrollBar"), Base::CCRCString("b")));
    auto* pBar = Base::DynamicCast<GUI::CScrollBar>(pWindow.get());
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->GetChildCount(), 0u);

    GUI::CGuiCommandInterpreter& Interpreter = *m_Harness.Gui().GetCommandInterpreter();
    GUI::CGuiCommandContext Context;
    Context.m_pCurrentWindow = pBar;
    // Each line applied in turn, and the step it leaves.
    const std::pair<const char*, float> Lines[] = {{"ScrollBarScrollStep 50.0f", 50},
                                                   {"ScrollBarScrollStep -5", 50},
                                                   {"ScrollBarScrollStep 0", 0}};
    for (const auto& [szLine, fStep] : Lines)
    {
        std::unique_ptr<GUI::CGuiCommand> pCommand(Interpreter.CreateGuiCommand(szLine));
        ASSERT_NE(pCommand, nullptr) << szLine;
        EXPECT_TRUE(pCommand->ApplyToContext(Context)) << szLine;
        EXPECT_FLOAT_EQ(pBar->GetScrollStep(), fStep) << szLine;
    }
    EXPECT_EQ(Reports.GetCount(), 0u);
}

// The shipped default types: a scrollable frame whose bars have buttons, a
// track and a cursor, with content scrolled both ways and cut at the frame.
TEST_F(ScrollGoldenTest, ShippedScrollableFrameDrawsScrolledContentAsTheGolden)
{
    TestSupport::CAssertionRecorder Reports;
    m_Harness.App().m_Manager.SetDataFolder(
        Base::CDirName(std::string(OSTRAVEL_TEST_FIXTURES) + "/../../Data/"));
    m_Harness.Gui().ChangeStyleFromFile(Base::CFileName("Data/GUI/Default.ahszriss"));
    ASSERT_TRUE(m_Harness.Gui().IsStyleAvailable());
    GUI::CComponentFactory& Factory = *m_Harness.Gui().GetComponentFactory();
    ASSERT_TRUE(Factory.HasCreationInstruction(Base::CCRCString("Slider")));
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];

    auto* pFrame = static_cast<GUI::CScrollableFrame*>(Factory.CreateComponent(
        Base::CCRCString("DefaultScrollableFrame"), Base::CCRCString("List")));
    ASSERT_NE(Base::DynamicCast<GUI::CScrollableFrame>(pFrame), nullptr);
    m_pForm->AddChildOnEnd(pFrame);
    pFrame->SetAbsolutePosition(C2DVector<float>(128, 96));
    pFrame->SetAbsoluteSize(CSize2f(512, 384));
    GUI::CScrollBar* pV = pFrame->GetVScroll();
    GUI::CScrollBar* pH = pFrame->GetHScroll();
    ASSERT_NE(pV, nullptr);
    ASSERT_NE(pH, nullptr);
    ASSERT_NE(pV->GetScrollArea(), nullptr);
    EXPECT_NE(pV->GetIncreaseButton(), nullptr);
    EXPECT_NE(pH->GetDecreaseButton(), nullptr);
    EXPECT_FLOAT_EQ(pV->GetScrollStep(), 20.0f);

    // A grid of coloured tiles, 3 x 4, reaching to (780, 720): inserted in
    // front of the bars so that the bars are drawn over them.
    const uint32_t aColors[] = {0xFFD04040, 0xFF40A040, 0xFF4060D0, 0xFFD0B040};
    for (int iRow = 0; iRow < 4; ++iRow)
    {
        for (int iColumn = 0; iColumn < 3; ++iColumn)
        {
            auto* pTile = new GUI::CImage(Base::CCRCString("tile"));
            pFrame->AddChildOnFront(pTile);
            pTile->SetAbsolutePosition(
                C2DVector<float>(20.0f + 260.0f * iColumn, 20.0f + 180.0f * iRow));
            pTile->SetAbsoluteSize(CSize2f(240, 160));
            pTile->SetImage(m_Harness.GetWhiteMaterial());
            const uint32_t Argb = aColors[(iRow + iColumn) % 4];
            pTile->SetColor(CColor(((Argb >> 16) & 0xFF) / 255.0f, ((Argb >> 8) & 0xFF) / 255.0f,
                                   (Argb & 0xFF) / 255.0f, 1.0f));
        }
    }
    m_Harness.Update();
    ASSERT_TRUE(pV->IsVisible());
    ASSERT_TRUE(pH->IsVisible());
    EXPECT_FLOAT_EQ(pV->GetMaxScroll(), 720.0f - 384.0f);
    EXPECT_FLOAT_EQ(pH->GetMaxScroll(), 780.0f - 512.0f);
    // Two notches down, then the horizontal increase button twice.
    m_Harness.MoveMouse(300, 300);
    EXPECT_TRUE(m_Harness.Wheel(-2));
    const Maths::CRectangle Increase = pH->GetIncreaseButton()->GetAbsoluteRect();
    const C2DVector<float> vCentre = (Increase.m_Min + Increase.m_Max) * 0.5f;
    EXPECT_TRUE(m_Harness.Click(vCentre.x, vCentre.y));
    EXPECT_TRUE(m_Harness.Click(vCentre.x, vCentre.y));
    EXPECT_FLOAT_EQ(pV->GetScrollValue(), 100.0f);
    EXPECT_FLOAT_EQ(pH->GetScrollValue(), 40.0f);
    m_Harness.MoveMouse(0, 0);
    m_Harness.Update();
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];

    const std::vector<uint8_t> Frame = m_Harness.RenderFrame();
    const Engine::CUInt2 Size = m_Harness.GetFrameSize();
    RenderTest::ExpectMatchesGolden(Frame, Size.x, Size.y,
                                    std::string(OSTRAVEL_TEST_FIXTURES) +
                                        "/fixtures/GuiScrollableFrame.png");
}
