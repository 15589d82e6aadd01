// Sliders: the value rounded to the step before the range clamps it, the
// cursor's place for a value and the value under a point, and the drag and
// wheel driven through the harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>

#include "gui/forms/Form.h"
#include "gui/core/GuiModule.h"
#include "gui/widgets/Slider.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
using Maths::C2DVector;
using GUI::Orientation::BottomToTop;
using GUI::Orientation::LeftToRight;
using GUI::Orientation::RightToLeft;
using GUI::Orientation::TopToBottom;

// A slider at (100, 100) in a shown form, 200 x 20 pixels or 20 x 200 for
// the vertical orientations, ranging over [min, max] with the given step.
class SliderTest : public ::testing::Test
{
protected:
    SliderTest()
    {
        GUI::CGuiModule* pModule = m_Harness.Gui().CreateModule("Sliders");
        pModule->ActivateInputHandle();
        m_pForm = new GUI::CForm(Base::CCRCString("form"));
        pModule->AddForm(m_pForm);
        m_pForm->Show();
        m_pSlider = new GUI::CSlider(Base::CCRCString("slider"));
        m_pForm->AddChildOnEnd(m_pSlider);
        m_pSlider->SetAbsolutePosition(C2DVector<float>(100, 100));
    }

    void Shape(GUI::Orientation::Type _Orientation, float _fMin, float _fMax, float _fStep, float _fMinOffset = 0,
               float _fMaxOffset = 0)
    {
        const bool bVertical = _Orientation == TopToBottom || _Orientation == BottomToTop;
        m_pSlider->SetAbsoluteSize(bVertical ? CSize2f(20, 200) : CSize2f(200, 20));
        m_pSlider->SetOrientation(_Orientation);
        // Widen first: the range must hold the value and the step.
        m_pSlider->SetMaxValue(std::max(_fMax, m_pSlider->GetMaxValue()));
        m_pSlider->SetMinValue(std::min(_fMin, m_pSlider->GetMinValue()));
        m_pSlider->SetValue(_fMin);
        m_pSlider->SetMaxValue(_fMax);
        m_pSlider->SetMinValue(_fMin);
        m_pSlider->SetStep(_fStep);
        m_pSlider->SetMinAbsoluteOffset(_fMinOffset);
        m_pSlider->SetMaxAbsoluteOffset(_fMaxOffset);
    }

    GUI::CWindow* AddCursor()
    {
        auto* pCursor = new GUI::CWindow(Base::CCRCString("Cursor"));
        pCursor->SetAbsoluteSize(CSize2f(20, 20));
        m_pSlider->AddChildOnEnd(pCursor);
        return pCursor;
    }

    TestSupport::CGuiHarness m_Harness;
    GUI::CForm* m_pForm;
    GUI::CSlider* m_pSlider;
};

TEST_F(SliderTest, ValueIsRoundedToTheStepBeforeTheRangeClampsIt)
{
    EXPECT_TRUE(m_pSlider->IsSmooth());
    struct SCase
    {
        float m_fMax, m_fStep, m_fIn, m_fOut;
    };
    const SCase Cases[] = {
        {10, 2, 3.1f, 4},  {10, 2, 9.5f, 10}, {10, 2, 3.0f, 4},   // a half goes away from zero
        {9, 2, 9.2f, 9},   {9, 2, 8.9f, 8},   {10, 2, -0.9f, 0},  // rounded, then clamped
        {10, 0, 3.3f, 3.3f}, {10, 0, 12, 10},                     // smooth: only clamped
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE("max " + std::to_string(Case.m_fMax) + " step " + std::to_string(Case.m_fStep) + " in " +
                     std::to_string(Case.m_fIn));
        Shape(LeftToRight, 0, Case.m_fMax, Case.m_fStep);
        m_pSlider->SetValue(Case.m_fIn);
        EXPECT_FLOAT_EQ(m_pSlider->GetValue(), Case.m_fOut);
    }
}

TEST_F(SliderTest, CursorPlaceAndValueUnderAPointAgree)
{
    Shape(LeftToRight, 0, 100, 0, 10, 10);
    // Pixels from the slider's left edge to the value under them.
    const float Presses[][2] = {{0, 0}, {10, 0}, {100, 50}, {55, 25}, {190, 100}, {195, 100}};
    for (const auto& Press : Presses)
    {
        SCOPED_TRACE(Press[0]);
        EXPECT_FLOAT_EQ(m_pSlider->ValueFromPosition(C2DVector<float>(100 + Press[0], 110)), Press[1]);
    }
    // The cursor is centred on the value, here and after each change.
    GUI::CWindow* pCursor = AddCursor();
    EXPECT_FLOAT_EQ(pCursor->GetAbsoluteX(), 0.0f);
    m_pSlider->SetValue(50);
    EXPECT_FLOAT_EQ(pCursor->GetAbsoluteX(), 90.0f);
    EXPECT_FLOAT_EQ(pCursor->GetAbsoluteY(), 0.0f);

    // Each orientation: where the minimum and the maximum sit, with unequal
    // offsets, and the value under the cursor's centre is the value again.
    struct SCase
    {
        GUI::Orientation::Type m_Orientation;
        float m_MinX, m_MinY, m_MaxX, m_MaxY;
    };
    const SCase Cases[] = {
        {TopToBottom, 10, 10, 10, 170},
        {BottomToTop, 10, 190, 10, 30},
        {LeftToRight, 10, 10, 170, 10},
        {RightToLeft, 190, 10, 30, 10},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(int(Case.m_Orientation));
        Shape(Case.m_Orientation, 0, 100, 0, 10, 30);
        const C2DVector<float> vMin = m_pSlider->PositionFromValue(0);
        const C2DVector<float> vMax = m_pSlider->PositionFromValue(100);
        EXPECT_FLOAT_EQ(vMin.x, Case.m_MinX);
        EXPECT_FLOAT_EQ(vMin.y, Case.m_MinY);
        EXPECT_FLOAT_EQ(vMax.x, Case.m_MaxX);
        EXPECT_FLOAT_EQ(vMax.y, Case.m_MaxY);
        for (float fValue : {0.0f, 25.0f, 100.0f})
        {
            const C2DVector<float> vAt = m_pSlider->PositionFromValue(fValue) + C2DVector<float>(100, 100);
            EXPECT_NEAR(m_pSlider->ValueFromPosition(vAt), fValue, 1e-3f);
        }
    }
    // An unknown orientation is reported and falls back to the minimum and
    // the corner; an empty range has no track.
    {
        TestSupport::CAssertionRecorder Reports;
        m_pSlider->SetOrientation(GUI::Orientation::Type(7));
        EXPECT_FLOAT_EQ(m_pSlider->ValueFromPosition(C2DVector<float>(150, 110)), 0.0f);
        EXPECT_FLOAT_EQ(m_pSlider->PositionFromValue(50).x, 0.0f);
        EXPECT_TRUE(Reports.Contains("UnHandled orientation"));
    }
    m_pSlider->SetOrientation(LeftToRight);
    m_pSlider->SetValue(0);
    m_pSlider->SetMaxValue(0);
    EXPECT_FLOAT_EQ(m_pSlider->PositionFromValue(0).x, 0.0f);
}

// A value that is no number (reachable from scripts) is refused: the value,
// the cursor and the listeners stay as they were; infinities clamp.
TEST_F(SliderTest, NoNumberIsRefusedAndInfinitiesClamp)
{
    struct SCounter : GUI::CGauge::GaugeEvent::Subscriber
    {
        void Call(GUI::CGauge*) override { ++m_uCalls; }
        unsigned m_uCalls = 0;
    };
    GUI::CWindow* pCursor = nullptr;
    for (float fStep : {0.0f, 2.0f})
    {
        SCOPED_TRACE(fStep);
        Shape(LeftToRight, 0, 100, fStep);
        if (pCursor == nullptr)
            pCursor = AddCursor();
        m_pSlider->SetValue(50);
        SCounter Changes;
        m_pSlider->RegisterToEventValueChanged(&Changes);
        {
            TestSupport::CAssertionRecorder Reports;
            m_pSlider->SetValue(std::numeric_limits<float>::quiet_NaN());
            EXPECT_TRUE(Reports.Contains("!std::isnan(_fValue)"));
        }
        EXPECT_FLOAT_EQ(m_pSlider->GetValue(), 50.0f);
        EXPECT_FLOAT_EQ(pCursor->GetAbsoluteX(), 90.0f);
        EXPECT_EQ(Changes.m_uCalls, 0u);
        m_pSlider->SetValue(std::numeric_limits<float>::infinity());
        EXPECT_FLOAT_EQ(m_pSlider->GetValue(), 100.0f);
        m_pSlider->SetValue(-std::numeric_limits<float>::infinity());
        EXPECT_FLOAT_EQ(m_pSlider->GetValue(), 0.0f);
        EXPECT_EQ(Changes.m_uCalls, 2u);
        m_pSlider->UnregisterFromEventValueChanged(&Changes);
    }
}

// A range or step that is no number (a script's 0 / 0, or a step of 1 / 0
// that rounds every value to no number) is refused like such a value: the
// slider keeps its range and step and goes on taking values.
TEST_F(SliderTest, ARangeOrStepThatIsNoNumberIsRefused)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* m_szName;
        void (GUI::CGauge::*m_pSet)(float);
        float m_fValue;
    } kCases[] = {
        {"min", &GUI::CGauge::SetMinValue, fNaN},
        {"max", &GUI::CGauge::SetMaxValue, fNaN},
        {"step", &GUI::CGauge::SetStep, fNaN},
        {"infinite step", &GUI::CGauge::SetStep, fInf},
    };
    GUI::CWindow* pCursor = AddCursor();
    Shape(LeftToRight, 0, 100, 2);
    m_pSlider->SetValue(60);
    const float fCursorAt60 = pCursor->GetAbsoluteX();
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szName);
        Shape(LeftToRight, 0, 100, 2);
        m_pSlider->SetValue(50);
        {
            TestSupport::CAssertionRecorder Reports;
            (m_pSlider->*Case.m_pSet)(Case.m_fValue);
        }
        EXPECT_FLOAT_EQ(m_pSlider->GetMinValue(), 0.0f);
        EXPECT_FLOAT_EQ(m_pSlider->GetMaxValue(), 100.0f);
        EXPECT_FLOAT_EQ(m_pSlider->GetStep(), 2.0f);
        m_pSlider->SetValue(60);
        EXPECT_FLOAT_EQ(m_pSlider->GetValue(), 60.0f);
        EXPECT_FLOAT_EQ(pCursor->GetAbsoluteX(), fCursorAt60);
    }
}

// Infinite bounds a script gave leave the cursor's share of the length no
// number (infinity over infinity): it goes where the value stands when the
// other end's share tells it, else to the empty end, as the gauge shows
// itself empty, never to no place at all.
TEST_F(SliderTest, InfiniteBoundsLeaveTheCursorAtAnEnd)
{
    const float fInf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* m_szName;
        float m_fMin, m_fMax, m_fValue;
        // Where a slider over [0, 100] puts the cursor for the same place.
        float m_fFiniteValue;
    } kCases[] = {
        {"the value at an infinite maximum", 0.0f, fInf, fInf, 0.0f},
        {"the value at the maximum, the minimum infinite", -fInf, 0.0f, 0.0f, 100.0f},
    };
    GUI::CWindow* pCursor = AddCursor();
    for (GUI::Orientation::Type Orientation : {LeftToRight, RightToLeft, TopToBottom})
    {
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(testing::Message() << Case.m_szName << ", orientation " << int(Orientation));
            Shape(Orientation, 0, 100, 0);
            m_pSlider->SetValue(Case.m_fFiniteValue);
            const C2DVector<float> Expected(pCursor->GetAbsoluteX(), pCursor->GetAbsoluteY());
            Shape(Orientation, Case.m_fMin, Case.m_fMax, 0);
            m_pSlider->SetValue(Case.m_fValue);
            EXPECT_FLOAT_EQ(pCursor->GetAbsoluteX(), Expected.x);
            EXPECT_FLOAT_EQ(pCursor->GetAbsoluteY(), Expected.y);
            Shape(Orientation, 0, 100, 0);
        }
    }
}

TEST_F(SliderTest, DragFollowsThePointerUntilReleaseOrLeaving)
{
    Shape(LeftToRight, 0, 100, 0, 10, 10);
    AddCursor();
    // Each step: a mouse action at (x, 110), whether the GUI took it, the
    // value and the drag it leaves.
    struct SStep
    {
        char m_Action; // 'm' move, 'p' left press, 'r' left release, 'P' right press
        float m_fX;
        float m_fValue;
        bool m_bDragging;
    };
    const SStep Steps[] = {
        {'m', 105, 0, false},  {'p', 105, 0, true},     // on the cursor: no jump
        {'m', 200, 50, true},  {'m', 295, 100, true},  {'m', 200, 50, true},
        {'r', 200, 50, false}, {'m', 250, 50, false},  // released: moves do nothing
        {'p', 155, 25, false},                          // on the track: jumps
        {'r', 155, 25, false}, {'P', 250, 25, false},   // the right button is not for sliders
        {'m', 150, 25, false}, {'p', 150, 25, true},    // on the cursor again
        {'m', 400, 25, false}, {'m', 200, 25, false},  // leaving ended the drag
    };
    for (size_t i = 0; i < std::size(Steps); ++i)
    {
        const SStep& Step = Steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        switch (Step.m_Action)
        {
        case 'm': m_Harness.MoveMouse(Step.m_fX, 110); break;
        case 'p': m_Harness.MoveMouse(Step.m_fX, 110); m_Harness.PressMouse(); break;
        case 'r': m_Harness.MoveMouse(Step.m_fX, 110); m_Harness.ReleaseMouse(); break;
        case 'P':
            m_Harness.MoveMouse(Step.m_fX, 110);
            m_Harness.PressMouse(Engine::MouseButton::RightButton);
            m_Harness.ReleaseMouse(Engine::MouseButton::RightButton);
            break;
        }
        EXPECT_FLOAT_EQ(m_pSlider->GetValue(), Step.m_fValue);
        EXPECT_EQ(m_pSlider->IsDragging(), Step.m_bDragging);
    }
    // Disabling ends a drag and blocks presses.
    m_Harness.MoveMouse(150, 110);
    m_Harness.PressMouse();
    ASSERT_TRUE(m_pSlider->IsDragging());
    m_pSlider->Disable();
    EXPECT_FALSE(m_pSlider->IsDragging());
    m_Harness.ReleaseMouse();
    m_Harness.MoveMouse(250, 110);
    m_Harness.PressMouse();
    EXPECT_FLOAT_EQ(m_pSlider->GetValue(), 25.0f);
    m_Harness.ReleaseMouse();
    m_pSlider->Enable();
    EXPECT_TRUE(m_pSlider->IsEnabled());
}

TEST_F(SliderTest, WheelMovesByTheStep)
{
    const C2DVector<float> vInside(200, 110);
    struct SCase
    {
        float m_fStep, m_fDelta;
        bool m_bInside, m_bDisabled;
        bool m_bTaken;
        float m_fValue;
    };
    const SCase Cases[] = {
        {5, 1, true, false, true, 55},     {5, -2, true, false, true, 40},
        {5, 20, true, false, true, 100},   {5, -20, true, false, true, 0},  // clamped
        {0, 3, true, false, true, 50},                                      // smooth: consumed, still
        {5, 1, false, false, false, 50},   {5, 1, true, true, false, 50},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE("step " + std::to_string(Case.m_fStep) + " delta " + std::to_string(Case.m_fDelta));
        Shape(LeftToRight, 0, 100, Case.m_fStep);
        m_pSlider->SetValue(50);
        m_pSlider->Enable();
        if (Case.m_bDisabled)
            m_pSlider->Disable();
        // Straight to the slider: the harness's form may take what it leaves.
        m_Harness.MoveMouse(Case.m_bInside ? vInside.x : 600, vInside.y);
        EXPECT_EQ(m_pSlider->OnMouseWheel(m_Harness.Mouse(), Case.m_fDelta), Case.m_bTaken);
        EXPECT_FLOAT_EQ(m_pSlider->GetValue(), Case.m_fValue);
    }
    // Through the harness as well, and never while dragging.
    Shape(LeftToRight, 0, 100, 5);
    m_pSlider->Enable();
    m_pSlider->SetValue(50);
    m_Harness.MoveMouse(vInside.x, vInside.y);
    EXPECT_TRUE(m_Harness.Wheel(1));
    EXPECT_FLOAT_EQ(m_pSlider->GetValue(), 55.0f);
    AddCursor();
    m_Harness.MoveMouse(100 + 110, 110);
    m_Harness.PressMouse();
    ASSERT_TRUE(m_pSlider->IsDragging());
    EXPECT_FALSE(m_pSlider->OnMouseWheel(m_Harness.Mouse(), 1));
}
} // namespace
