#include "gui/forms/Form.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/EventSubscriber.h"
#include "gui/forms/FadeForm.h"
#include "gui/core/GuiModule.h"
#include "gui/widgets/Image.h"
#include "gui/forms/LinkedForm.h"
#include "gui/widgets/ScrollBar.h"
#include "tests/support/GuiHarness.h"

namespace
{
using Engine::KeyScanCode::Value;

// Counts calls of an event of any signature.
template <class Sig>
class CCounter;

template <class R, class... Args>
class CCounter<R(Args...)> : public Base::CEventSubscriber<R(Args...)>
{
public:
    R Call(Args...) override
    {
        ++m_uCalls;
        if constexpr (!std::is_void_v<R>)
            return R();
    }
    unsigned m_uCalls = 0;
};

// A child that takes every input offered to it when told to, and counts
// what it was offered.
class CTaker : public GUI::CWindow, public Engine::IHandlesMouseEvents, public Engine::IHandlesKeyboardEvents
{
public:
    explicit CTaker(const char* _szName) : GUI::CWindow(Base::CCRCString(_szName)) {}
    bool OnMouseButtonDown(const Engine::CMouse&, Engine::MouseButton::Type) override { return Offer(); }
    bool OnMouseButtonUp(const Engine::CMouse&, Engine::MouseButton::Type) override { return Offer(); }
    bool OnMouseMove(const Engine::CMouse&, const Maths::C2DVector<float>&) override { return Offer(); }
    bool OnMouseWheel(const Engine::CMouse&, float) override { return Offer(); }
    bool OnKeyDown(const Engine::CKeyboard&, Value) override { return Offer(); }
    bool OnKeyUp(const Engine::CKeyboard&, Value) override { return Offer(); }
    bool OnKeyHeld(const Engine::CKeyboard&, Value) override { return Offer(); }
    bool OnChar(const Engine::CKeyboard&, unsigned char) override { return Offer(); }

    bool m_bTakes = false;
    unsigned m_uOffers = 0;
    // Runs at each offer, as a handler raised by the child would.
    std::function<void()> m_OnOffer;

private:
    bool Offer()
    {
        ++m_uOffers;
        if (m_OnOffer)
            m_OnOffer();
        return m_bTakes;
    }
};

// Counts what reached its own handlers.
class CCountingForm : public GUI::CForm
{
public:
    CCountingForm() : GUI::CForm(Base::CCRCString("Counting")) {}
    unsigned m_uHandled = 0;

protected:
    bool HandleKeyDown(const Engine::CKeyboard&, Value) override { return Count(); }
    bool HandleKeyUp(const Engine::CKeyboard&, Value) override { return Count(); }
    bool HandleKeyHeld(const Engine::CKeyboard&, Value) override { return Count(); }
    bool HandleChar(const Engine::CKeyboard&, unsigned char) override { return Count(); }
    bool HandleMouseButtonDown(const Engine::CMouse&, Engine::MouseButton::Type) override { return Count(); }
    bool HandleMouseButtonUp(const Engine::CMouse&, Engine::MouseButton::Type) override { return Count(); }
    bool HandleMouseMove(const Engine::CMouse&, const Maths::C2DVector<float>&) override { return Count(); }
    bool HandleMouseWheel(const Engine::CMouse&, float) override { return Count(); }

private:
    bool Count()
    {
        ++m_uHandled;
        return true;
    }
};

enum class Input
{
    KeyDown,
    KeyUp,
    KeyHeld,
    Char,
    Press,
    Release,
    Move,
    Wheel,
};

const char* InputName(Input _Input)
{
    const char* const kNames[] = {"KeyDown", "KeyUp", "KeyHeld", "Char", "Press", "Release", "Move", "Wheel"};
    return kNames[int(_Input)];
}

class FormTest : public ::testing::Test
{
protected:
    FormTest()
    {
        m_pModule = m_Harness.Gui().CreateModule("Forms");
        m_pModule->ActivateInputHandle();
    }

    static void Place(GUI::CWindow* _pWindow, float _fX, float _fY, float _fW, float _fH)
    {
        _pWindow->SetAbsolutePosition(Maths::C2DVector<float>(_fX, _fY));
        _pWindow->SetAbsoluteSize(CSize2f(_fW, _fH));
    }

    TestSupport::CGuiHarness m_Harness;
    GUI::CGuiModule* m_pModule = nullptr;
};
} // namespace

// Keys, characters, the wheel and releases need the focus; a press inside
// gives it; a move reaches the children wherever the pointer is. Input that
// no child took goes to the form's handler and then its event.
TEST_F(FormTest, InputRules)
{
    const struct
    {
        Input m_Input;
        bool m_bFocused;
        bool m_bInside;
        bool m_bChildTakes;
        bool m_bSubscribed;
        // Expected: the GUI took it, the child was asked, the form's handler
        // ran, its event reached the subscriber, the form has the focus after.
        bool m_bTook, m_bChildAsked, m_bHandled, m_bRaised, m_bFocusAfter;
    } kCases[] = {
        // A subscribed key event consumes the key; otherwise it passes on.
        {Input::KeyDown, true, true, false, false, false, true, true, false, true},
        {Input::KeyDown, true, true, false, true, true, true, true, true, true},
        {Input::KeyUp, true, false, false, true, true, true, true, true, true},
        {Input::KeyHeld, true, true, false, true, true, true, true, true, true},
        {Input::KeyDown, false, true, false, true, false, false, false, false, false},
        {Input::KeyDown, true, true, true, true, true, true, false, false, true},
        // Characters only go to the handler; nothing is consumed.
        {Input::Char, true, true, false, true, false, true, true, false, true},
        {Input::Char, false, true, false, true, false, false, false, false, false},
        {Input::Char, true, true, true, true, true, true, false, false, true},
        // A focused form consumes every wheel turn, subscribed or not.
        {Input::Wheel, true, false, false, false, true, true, true, false, true},
        {Input::Wheel, true, true, false, true, true, true, true, true, true},
        {Input::Wheel, false, true, false, true, false, false, false, false, false},
        // A press inside focuses the form and is handled at once.
        {Input::Press, false, true, false, true, true, true, true, true, true},
        {Input::Press, false, true, true, true, true, true, false, false, true},
        {Input::Press, false, false, false, true, false, false, false, false, false},
        // A release needs the focus; it is taken only inside.
        {Input::Release, true, true, false, true, true, true, true, true, true},
        {Input::Release, true, false, false, true, false, true, true, true, true},
        {Input::Release, false, true, false, true, false, false, false, false, false},
        // Moves reach the children first, focused or not, inside or not.
        {Input::Move, false, true, false, true, true, true, true, true, false},
        {Input::Move, true, false, false, true, false, true, false, false, true},
        {Input::Move, false, false, true, true, true, true, false, false, false},
    };

    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(std::string(InputName(Case.m_Input)) + (Case.m_bFocused ? " focused" : " unfocused") +
                     (Case.m_bInside ? " inside" : " outside") + (Case.m_bChildTakes ? " child takes" : "") +
                     (Case.m_bSubscribed ? " subscribed" : ""));
        auto* pForm = new CCountingForm();
        Place(pForm, 100, 100, 200, 200);
        auto* pChild = new CTaker("Child");
        pForm->AddChildOnEnd(pChild);
        pChild->m_bTakes = Case.m_bChildTakes;
        m_pModule->AddForm(pForm);
        // Placed before the form is shown, so the move is nobody's input.
        m_Harness.MoveMouse(Case.m_bInside ? 150.0f : 500.0f, Case.m_bInside ? 150.0f : 500.0f);
        pForm->Show();
        if (!Case.m_bFocused)
            pForm->LoseFocus();
        pChild->m_uOffers = 0;

        CCounter<void(const Engine::CKeyboard&, Value)> KeySubscriber;
        CCounter<bool(const Engine::CMouse&, Engine::MouseButton::Type)> ButtonSubscriber;
        CCounter<void(const Engine::CMouse&, const Maths::C2DVector<float>&)> MoveSubscriber;
        CCounter<void(const Engine::CMouse&, float)> WheelSubscriber;
        if (Case.m_bSubscribed)
        {
            pForm->RegisterToEventKeyDown(&KeySubscriber);
            pForm->RegisterToEventKeyUp(&KeySubscriber);
            pForm->RegisterToEventKeyHeld(&KeySubscriber);
            pForm->RegisterToEventMouseButtonDown(&ButtonSubscriber);
            pForm->RegisterToEventMouseButtonUp(&ButtonSubscriber);
            pForm->RegisterToEventMouseMove(&MoveSubscriber);
            pForm->RegisterToEventMouseWheel(&WheelSubscriber);
        }

        bool bTook = false;
        switch (Case.m_Input)
        {
        case Input::KeyDown: bTook = m_Harness.KeyDown(Engine::KeyScanCode::Value(0x1E)); break;
        case Input::KeyUp: bTook = m_Harness.KeyUp(Engine::KeyScanCode::Value(0x1E)); break;
        case Input::KeyHeld: bTook = m_Harness.KeyHeld(Engine::KeyScanCode::Value(0x1E)); break;
        case Input::Char: bTook = m_Harness.Char('a'); break;
        case Input::Press: bTook = m_Harness.PressMouse(); break;
        case Input::Release: bTook = m_Harness.ReleaseMouse(); break;
        case Input::Move:
            bTook = m_Harness.MoveMouse(Case.m_bInside ? 160.0f : 510.0f, Case.m_bInside ? 160.0f : 510.0f);
            break;
        case Input::Wheel: bTook = m_Harness.Wheel(1.0f); break;
        }
        const unsigned uRaised = KeySubscriber.m_uCalls + ButtonSubscriber.m_uCalls + MoveSubscriber.m_uCalls +
                                 WheelSubscriber.m_uCalls;
        EXPECT_EQ(bTook, Case.m_bTook);
        EXPECT_EQ(pChild->m_uOffers > 0, Case.m_bChildAsked);
        EXPECT_EQ(pForm->m_uHandled, Case.m_bHandled ? 1u : 0u);
        EXPECT_EQ(uRaised, Case.m_bRaised ? 1u : 0u);
        EXPECT_EQ(pForm->HasFocus(), Case.m_bFocusAfter);

        if (Case.m_bSubscribed)
        {
            pForm->UnregisterFromEventKeyDown(&KeySubscriber);
            pForm->UnregisterFromEventKeyUp(&KeySubscriber);
            pForm->UnregisterFromEventKeyHeld(&KeySubscriber);
            pForm->UnregisterFromEventMouseButtonDown(&ButtonSubscriber);
            pForm->UnregisterFromEventMouseButtonUp(&ButtonSubscriber);
            pForm->UnregisterFromEventMouseMove(&MoveSubscriber);
            pForm->UnregisterFromEventMouseWheel(&WheelSubscriber);
        }
        m_pModule->Clear(true);
    }
}

// A key the focused form does not want passes the GUI: the form shown before
// lost the focus and ignores it too, subscribed or not.
TEST_F(FormTest, UnwantedKeyPassesToTheApplication)
{
    auto* pLower = new CCountingForm();
    auto* pUpper = new CCountingForm();
    Place(pUpper, 0, 0, 100, 100);
    m_pModule->AddForm(pLower);
    m_pModule->AddForm(pUpper);
    pLower->Show();
    pUpper->Show();
    EXPECT_FALSE(pLower->HasFocus());
    CCounter<void(const Engine::CKeyboard&, Value)> Subscriber;
    pLower->RegisterToEventKeyDown(&Subscriber);
    EXPECT_FALSE(m_Harness.KeyDown(Engine::KeyScanCode::Value(0x1C)));
    EXPECT_EQ(pUpper->m_uHandled, 1u);
    EXPECT_EQ(pLower->m_uHandled, 0u);
    EXPECT_EQ(Subscriber.m_uCalls, 0u);
    // A press inside the lower form (outside the upper one) gives it the
    // focus back; its subscribed event then consumes the key.
    m_Harness.MoveMouse(500, 500);
    EXPECT_TRUE(m_Harness.PressMouse());
    EXPECT_TRUE(pLower->HasFocus());
    EXPECT_FALSE(pUpper->HasFocus());
    EXPECT_TRUE(m_Harness.KeyDown(Engine::KeyScanCode::Value(0x1C)));
    EXPECT_EQ(Subscriber.m_uCalls, 1u);
    EXPECT_EQ(pUpper->m_uHandled, 1u);
    pLower->UnregisterFromEventKeyDown(&Subscriber);
}

TEST_F(FormTest, OnlyTheEarlierOfTwoTakingChildrenGetsThePress)
{
    auto* pForm = new CCountingForm();
    auto* pFirst = new CTaker("First");
    auto* pSecond = new CTaker("Second");
    auto* pHidden = new CTaker("Hidden");
    pFirst->m_bTakes = pSecond->m_bTakes = pHidden->m_bTakes = true;
    pHidden->Hide();
    pForm->AddChildOnEnd(pHidden);
    pForm->AddChildOnEnd(pFirst);
    pForm->AddChildOnEnd(pSecond);
    m_pModule->AddForm(pForm);
    pForm->Show();
    EXPECT_TRUE(m_Harness.Click(10, 10));
    EXPECT_EQ(pHidden->m_uOffers, 0u);
    // The move, the press and the release.
    EXPECT_EQ(pFirst->m_uOffers, 3u);
    EXPECT_EQ(pSecond->m_uOffers, 0u);
    EXPECT_EQ(pForm->m_uHandled, 0u);
}

// A child's handler that takes a later child away (destroyed, or moved
// into another form) leaves that child out of the input it is handling;
// the children after it are still asked. So it goes in a form and in a
// scroll bar, which offers the mouse to its parts.
TEST_F(FormTest, AChildTakenAwayByAnEarlierChildsHandlerIsNotAskedAndTheRestAre)
{
    for (const bool bInBar : {false, true})
    {
        for (const bool bDestroy : {true, false})
        {
            SCOPED_TRACE(std::string(bInBar ? "bar" : "form") + (bDestroy ? " destroyed" : " moved"));
            auto* pForm = new CCountingForm();
            auto* pOther = new CCountingForm();
            GUI::CWindow* pParent = pForm;
            if (bInBar)
            {
                pParent = new GUI::CScrollBar(Base::CCRCString("Bar"));
                pForm->AddChildOnEnd(pParent);
            }
            auto* pFirst = new CTaker("First");
            auto* pTaken = new CTaker("Taken");
            auto* pLast = new CTaker("Last");
            auto* pOtherChild = new CTaker("OtherChild");
            pParent->AddChildOnEnd(pFirst);
            pParent->AddChildOnEnd(pTaken);
            pParent->AddChildOnEnd(pLast);
            pOther->AddChildOnEnd(pOtherChild);
            m_pModule->AddForm(pOther);
            m_pModule->AddForm(pForm);
            pForm->Show();
            bool bTaken = false;
            pFirst->m_OnOffer = [&]
            {
                if (std::exchange(bTaken, true))
                    return;
                if (bDestroy)
                    GUI::DestroyWindow(pTaken);
                else
                {
                    pParent->RemoveChild(pTaken);
                    pOther->AddChildOnEnd(pTaken);
                }
            };
            m_Harness.MoveMouse(10, 10);
            EXPECT_EQ(pFirst->m_uOffers, 1u);
            EXPECT_EQ(pOtherChild->m_uOffers, 0u);
            EXPECT_EQ(pLast->m_uOffers, 1u);
            m_pModule->RemoveForm(pForm);
            m_pModule->RemoveForm(pOther);
            GUI::DestroyWindow(pForm);
            GUI::DestroyWindow(pOther);
        }
    }
}

// A press acts on the screen it was made on: one made on a frame before a
// form was first drawn (the second press of a double-click on the button
// that opened it) goes to what lay under it then; once the form has been on
// screen it takes presses, and hidden and shown again it waits once more.
TEST_F(FormTest, APressMadeBeforeTheFormWasOnScreenGoesToWhatWasThere)
{
    auto* pBelow = new CCountingForm();
    auto* pAbove = new CCountingForm();
    for (CCountingForm* pForm : {pBelow, pAbove})
    {
        Place(pForm, 0, 0, 100, 100);
        m_pModule->AddForm(pForm);
    }
    pBelow->Show();
    m_Harness.RenderFrame();
    const uint32_t uBelowOnly = m_Harness.App().GetFramesShown();
    ASSERT_GT(uBelowOnly, 0u);
    pAbove->Show();
    // Once, so that only presses reach the forms' handlers below.
    m_Harness.MoveMouse(50, 50);
    struct SPress
    {
        const char* m_szWhen;
        uint32_t m_uFrame;
        CCountingForm* m_pTaker;
    };
    auto PressOn = [&](const SPress& _Press)
    {
        const unsigned uAbove = pAbove->m_uHandled, uBelow = pBelow->m_uHandled;
        m_Harness.SetPressFrame(_Press.m_uFrame);
        EXPECT_TRUE(m_Harness.PressMouse()) << _Press.m_szWhen;
        EXPECT_EQ(pAbove->m_uHandled > uAbove, _Press.m_pTaker == pAbove) << _Press.m_szWhen;
        EXPECT_EQ(pBelow->m_uHandled > uBelow, _Press.m_pTaker == pBelow) << _Press.m_szWhen;
    };
    PressOn({"before the new form was drawn", uBelowOnly, pBelow});
    PressOn({"unknown frame", 0, pAbove});
    m_Harness.RenderFrame();
    PressOn({"on the frame before", uBelowOnly, pBelow});
    PressOn({"on the new form's first frame", uBelowOnly + 1, pAbove});
    pAbove->Hide();
    pAbove->Show();
    PressOn({"shown again, not drawn yet", uBelowOnly + 1, pBelow});
    m_Harness.RenderFrame();
    PressOn({"shown again and drawn", m_Harness.App().GetFramesShown(), pAbove});
}

TEST_F(FormTest, ShowFocusesBeforeShowedAndHideUnfocuses)
{
    auto* pForm = new CCountingForm();
    EXPECT_FALSE(pForm->IsVisible());
    EXPECT_FALSE(pForm->HasFocus());
    m_pModule->AddForm(pForm);
    std::string strOrder;
    struct COrder : Base::CEventSubscriber<void(GUI::CForm*)>
    {
        std::string* m_pOrder;
        void Call(GUI::CForm* _pForm) override { *m_pOrder += _pForm->HasFocus() ? "gain " : "lose "; }
    } Focus;
    struct CShowed : Base::CEventSubscriber<void(GUI::CWindow*)>
    {
        std::string* m_pOrder;
        void Call(GUI::CWindow*) override { *m_pOrder += "showed "; }
    } Showed;
    Focus.m_pOrder = Showed.m_pOrder = &strOrder;
    pForm->RegisterToEventFocusChanged(&Focus);
    pForm->RegisterToEventShowed(&Showed);
    pForm->Show();
    pForm->GainFocus();
    pForm->Hide();
    pForm->LoseFocus();
    EXPECT_EQ(strOrder, "gain showed lose ");
    pForm->UnregisterFromEventFocusChanged(&Focus);
    pForm->UnregisterFromEventShowed(&Showed);
}

TEST_F(FormTest, DestroyAllComponentsTakesTheWholeTree)
{
    auto* pForm = new CCountingForm();
    auto* pChild = new GUI::CFrame(Base::CCRCString("Child"));
    pChild->AddChildOnEnd(new GUI::CWindow(Base::CCRCString("Grandchild")));
    pForm->AddChildOnEnd(pChild);
    pForm->AddChildOnEnd(new GUI::CWindow(Base::CCRCString("Second")));
    pForm->DestroyAllComponents();
    EXPECT_EQ(pForm->GetFirstChild(), nullptr);
    EXPECT_EQ(pForm->GetChildCount(), 0u);
    // The destructor of a frame destroys what is left; ASan sees the rest.
    pForm->AddChildOnEnd(new GUI::CWindow(Base::CCRCString("Late")));
    delete pForm;
}

TEST_F(FormTest, LinkedFormsAdvanceOnTheirDelayOrButton)
{
    auto* pFirst = new GUI::CLinkedForm(Base::CCRCString("First"));
    auto* pSecond = new GUI::CLinkedForm(Base::CCRCString("Second"));
    auto* pThird = new GUI::CLinkedForm(Base::CCRCString("Third"));
    m_pModule->AddForm(pFirst);
    m_pModule->AddForm(pSecond);
    m_pModule->AddForm(pThird);
    pFirst->SetNext(pSecond, 0.5f);
    pSecond->SetNext(pThird, Engine::MouseButton::RightButton);

    pFirst->Show();
    m_Harness.Update(0.25f);
    EXPECT_TRUE(pFirst->IsVisible());
    // Showing again restarts the count.
    pFirst->Hide();
    pFirst->Show();
    m_Harness.Update(0.25f);
    EXPECT_TRUE(pFirst->IsVisible());
    m_Harness.Update(0.25f);
    EXPECT_FALSE(pFirst->IsVisible());
    EXPECT_TRUE(pSecond->IsVisible());
    EXPECT_TRUE(pSecond->HasFocus());

    // No timer: only the release of its own button advances it.
    m_Harness.Update(10.0f);
    EXPECT_TRUE(pSecond->IsVisible());
    m_Harness.MoveMouse(20, 20);
    m_Harness.PressMouse(Engine::MouseButton::LeftButton);
    m_Harness.ReleaseMouse(Engine::MouseButton::LeftButton);
    EXPECT_TRUE(pSecond->IsVisible());
    m_Harness.PressMouse(Engine::MouseButton::RightButton);
    EXPECT_TRUE(m_Harness.ReleaseMouse(Engine::MouseButton::RightButton));
    EXPECT_FALSE(pSecond->IsVisible());
    EXPECT_TRUE(pThird->IsVisible());

    // Delay -1 and no button: it never advances.
    m_Harness.Update(10.0f);
    m_Harness.Click(20, 20, Engine::MouseButton::LeftButton);
    EXPECT_TRUE(pThird->IsVisible());
    EXPECT_EQ(pThird->GetElapsed(), 10.0f);

    // Delay 0: the first update after it is shown.
    pThird->SetNext(nullptr, 0.0f);
    m_Harness.Update(0.0f);
    EXPECT_FALSE(pThird->IsVisible());
}

namespace
{
class FadeFormTest : public FormTest
{
protected:
    GUI::CFadeForm* Fade() { return GUI::CFadeForm::GetFadeForm(); }
    float Alpha() { return Fade()->GetFadeImage()->GetColor().a; }

    CCounter<void()> m_InEnded;
    CCounter<void()> m_OutEnded;
    CCounter<void()> m_Other;
};
} // namespace

TEST_F(FadeFormTest, TheOverlayLivesInTheSystemModuleOnTheBuiltInWhite)
{
    GUI::CFadeForm* pFade = Fade();
    ASSERT_NE(pFade, nullptr);
    EXPECT_EQ(pFade->GetName(), Base::CCRCString("FadeForm"));
    EXPECT_EQ(m_Harness.Gui().GetSystemModule()->GetForm(Base::CString("FadeForm")), pFade);
    ASSERT_NE(pFade->GetFadeImage(), nullptr);
    EXPECT_EQ(pFade->GetFadeImage()->GetName(), Base::CCRCString("FadeImage"));
    EXPECT_EQ(pFade->GetFadeImage()->GetImage()->GetName(), "DefaultMaterial");
    EXPECT_EQ(pFade->GetChild(Base::CString("FadeImage")), pFade->GetFadeImage());
    // The harness lifted the cover the manager starts with.
    EXPECT_FALSE(pFade->IsVisible());
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_EQ(pFade->GetFadeImage()->GetColor().r, 0.0f);
}

TEST_F(FadeFormTest, FadesReachFullAndZeroAtTheRightFramesAndRaiseTheirEnds)
{
    GUI::CFadeForm::FadeIn(CColor(1, 0, 0, 0.3f), 1.0f, &m_InEnded, &m_OutEnded);
    EXPECT_TRUE(Fade()->IsVisible());
    EXPECT_TRUE(Fade()->IsFadingIn());
    EXPECT_EQ(Fade()->GetFadeImage()->GetColor(), CColor(1, 0, 0, 0));
    // A second fade-in while one runs is ignored, its handlers included.
    GUI::CFadeForm::FadeIn(CColor(0, 0, 1, 1), 1.0f, &m_Other, &m_Other);

    const float kInAlphas[] = {0.25f, 0.5f, 0.75f};
    for (float fAlpha : kInAlphas)
    {
        m_Harness.Update(0.25f);
        EXPECT_EQ(Alpha(), fAlpha);
        EXPECT_EQ(m_InEnded.m_uCalls, 0u);
    }
    m_Harness.Update(0.25f);
    EXPECT_EQ(Alpha(), 1.0f);
    EXPECT_EQ(m_InEnded.m_uCalls, 1u);
    EXPECT_FALSE(Fade()->IsFadingIn());
    // Covered: it stays shown, and nothing more is raised.
    m_Harness.Update(0.25f);
    EXPECT_TRUE(Fade()->IsVisible());
    EXPECT_EQ(m_InEnded.m_uCalls, 1u);
    EXPECT_EQ(Fade()->GetFadeImage()->GetColor(), CColor(1, 0, 0, 1));

    GUI::CFadeForm::FadeOut(0.5f, &m_Other);
    m_Harness.Update(0.25f);
    EXPECT_EQ(Alpha(), 0.5f);
    EXPECT_EQ(m_OutEnded.m_uCalls, 0u);
    m_Harness.Update(0.25f);
    EXPECT_EQ(Alpha(), 0.0f);
    // The fade-in's fade-out handler and the fade-out's own.
    EXPECT_EQ(m_OutEnded.m_uCalls, 1u);
    EXPECT_EQ(m_Other.m_uCalls, 1u);
    EXPECT_FALSE(Fade()->IsVisible());
    EXPECT_EQ(Fade()->GetTimeLeft(), -1.0f);
    EXPECT_FALSE(Fade()->FadeOutEnded.HasSubscribers());
    EXPECT_EQ(m_InEnded.m_uCalls, 1u);
}

TEST_F(FadeFormTest, ZeroDurationsCompleteInsideTheCall)
{
    GUI::CFadeForm::FadeIn(CColor(0, 0, 0, 1), 0.0f, &m_InEnded, nullptr);
    EXPECT_EQ(m_InEnded.m_uCalls, 1u);
    EXPECT_EQ(Alpha(), 1.0f);
    EXPECT_TRUE(Fade()->IsVisible());
    EXPECT_FALSE(Fade()->IsFadingIn());
    EXPECT_FALSE(Fade()->FadeInEnded.HasSubscribers());

    GUI::CFadeForm::FadeOut(0.0f, &m_OutEnded);
    EXPECT_EQ(m_OutEnded.m_uCalls, 1u);
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_FALSE(Fade()->IsVisible());
    EXPECT_FALSE(Fade()->IsFadingOut());
}

// A duration that never runs out (a script's float that overflowed) would
// leave whoever waits for the end waiting for good, under an overlay whose
// alpha is no number: drawn as nothing, it would still take every press.
// It ends at once, as a duration of no number does.
TEST_F(FadeFormTest, AnEndlessDurationEndsInsideTheCall)
{
    const float fInf = std::numeric_limits<float>::infinity();
    GUI::CFadeForm::FadeIn(CColor(0, 0, 0, 1), fInf, &m_InEnded, nullptr);
    EXPECT_EQ(m_InEnded.m_uCalls, 1u);
    EXPECT_FALSE(Fade()->IsFadingIn());
    m_Harness.Update(0.25f);
    EXPECT_EQ(Alpha(), 1.0f);
    EXPECT_TRUE(Fade()->IsVisible());

    GUI::CFadeForm::FadeOut(fInf, &m_OutEnded);
    EXPECT_EQ(m_OutEnded.m_uCalls, 1u);
    EXPECT_FALSE(Fade()->IsFadingOut());
    EXPECT_FALSE(Fade()->IsVisible());
    m_Harness.Update(0.25f);
    EXPECT_EQ(Alpha(), 0.0f);
}

TEST_F(FadeFormTest, InterruptionsReportOrDropTheOtherFadesHandlers)
{
    // A fade-out during a fade-in calls the fade-in's handler at once.
    GUI::CFadeForm::FadeIn(CColor(1, 1, 1, 1), 1.0f, &m_InEnded, &m_OutEnded);
    m_Harness.Update(0.5f);
    GUI::CFadeForm::FadeOut(1.0f, nullptr);
    EXPECT_EQ(m_InEnded.m_uCalls, 1u);
    EXPECT_TRUE(Fade()->IsFadingOut());
    // A fade-in during the fade-out starts from 0 and drops the fade-out's
    // handlers.
    GUI::CFadeForm::FadeIn(CColor(0, 1, 0, 1), 1.0f, nullptr, nullptr);
    EXPECT_EQ(Alpha(), 0.0f);
    m_Harness.Update(1.0f);
    EXPECT_EQ(Alpha(), 1.0f);
    GUI::CFadeForm::FadeOut(0.0f, nullptr);
    EXPECT_EQ(m_OutEnded.m_uCalls, 0u);
    EXPECT_EQ(m_InEnded.m_uCalls, 1u);
}

// A fade asked by a handler of a fade's end runs as if asked just after that
// end: it is neither hidden nor refused, and its own handlers are told.
TEST_F(FadeFormTest, AFadeAskedInsideAFadesEndRunsAsIfAskedJustAfter)
{
    struct SCase
    {
        const char* m_szWhat;
        bool m_bFirstIn;
        float m_fFirst;
        bool m_bSecondIn;
        float m_fSecond;
        // Right after the first fade's end, then once the second had its time:
        // shown, alpha (-1: not checked), calls of the second's end handler.
        bool m_bShown;
        float m_fAlpha;
        unsigned m_uCalls;
        bool m_bShownAfter;
        float m_fAlphaAfter;
    };
    const SCase Cases[] = {
        {"fade-out's end, fade-in of 0 s", false, 1.0f, true, 0.0f, true, 1.0f, 1, true, 1.0f},
        {"fade-out's end, fade-in of 1 s", false, 1.0f, true, 1.0f, true, 0.0f, 0, true, 1.0f},
        {"fade-out's end, fade-out", false, 1.0f, false, 1.0f, false, 0.0f, 0, false, 0.0f},
        {"fade-out of 0 s's end, fade-out of 0 s", false, 0.0f, false, 0.0f, false, 0.0f, 1, false, 0.0f},
        {"fade-in's end, fade-in", true, 1.0f, true, 1.0f, true, 0.0f, 0, true, 1.0f},
        {"fade-in's end, fade-out", true, 1.0f, false, 1.0f, true, 1.0f, 0, false, 0.0f},
        {"fade-in of 0 s's end, fade-out of 0 s", true, 0.0f, false, 0.0f, false, 0.0f, 1, false, 0.0f},
        {"fade-in of 0 s's end, fade-in of 1 s", true, 0.0f, true, 1.0f, true, 0.0f, 0, true, 1.0f},
    };
    struct CThen : Base::CEventSubscriber<void()>
    {
        void Call() override { std::exchange(m_Then, nullptr)(); }
        std::function<void()> m_Then;
    };
    for (const SCase& c : Cases)
    {
        CCounter<void()> SecondEnded, SecondOutEnded;
        CThen FirstEnded;
        FirstEnded.m_Then = [&]
        {
            if (c.m_bSecondIn)
                GUI::CFadeForm::FadeIn(CColor(0, 0, 1, 1), c.m_fSecond, &SecondEnded, &SecondOutEnded);
            else
                GUI::CFadeForm::FadeOut(c.m_fSecond, &SecondEnded);
        };
        if (c.m_bFirstIn)
            GUI::CFadeForm::FadeIn(CColor(1, 0, 0, 1), c.m_fFirst, &FirstEnded, nullptr);
        else
        {
            GUI::CFadeForm::FadeIn(CColor(1, 0, 0, 1), 0.0f, nullptr, nullptr);
            GUI::CFadeForm::FadeOut(c.m_fFirst, &FirstEnded);
        }
        if (c.m_fFirst > 0.0f)
            m_Harness.Update(c.m_fFirst);
        EXPECT_EQ(FirstEnded.m_Then, nullptr) << c.m_szWhat;
        EXPECT_EQ(Fade()->IsVisible(), c.m_bShown) << c.m_szWhat;
        EXPECT_EQ(Alpha(), c.m_fAlpha) << c.m_szWhat;
        EXPECT_EQ(SecondEnded.m_uCalls, c.m_uCalls) << c.m_szWhat;

        m_Harness.Update(1.0f);
        EXPECT_EQ(Fade()->IsVisible(), c.m_bShownAfter) << c.m_szWhat;
        EXPECT_EQ(Alpha(), c.m_fAlphaAfter) << c.m_szWhat;
        EXPECT_EQ(SecondEnded.m_uCalls, 1u) << c.m_szWhat;
        // A second fade-in keeps its fade-out handler too.
        GUI::CFadeForm::FadeOut(0.0f, nullptr);
        EXPECT_EQ(SecondOutEnded.m_uCalls, c.m_bSecondIn ? 1u : 0u) << c.m_szWhat;
        EXPECT_FALSE(Fade()->IsVisible()) << c.m_szWhat;
    }
}

// A fade-out of no length interrupting a fade-in ends, and tells its end,
// even when the fade-in's end handler starts another fade: that fade comes
// after the fade-out, as if asked just after it.
TEST_F(FadeFormTest, AnInstantFadeOutTellsItsEndWhenTheInterruptedFadeInsHandlerStartsAFade)
{
    struct SCase
    {
        const char* m_szWhat;
        bool m_bSecondIn;
        float m_fSecond;
        // Right after the fade-out: shown, alpha, calls of the second's end.
        bool m_bShown;
        float m_fAlpha;
        unsigned m_uCalls;
    };
    const SCase Cases[] = {
        {"fade-in of 0 s", true, 0.0f, true, 1.0f, 1},
        {"fade-in of 1 s", true, 1.0f, true, 0.0f, 0},
        {"fade-out of 1 s", false, 1.0f, false, 0.0f, 0},
    };
    struct CThen : Base::CEventSubscriber<void()>
    {
        void Call() override { std::exchange(m_Then, nullptr)(); }
        std::function<void()> m_Then;
    };
    for (const SCase& c : Cases)
    {
        CCounter<void()> FirstOutEnded, OutEnded, SecondEnded, SecondOutEnded;
        CThen FirstEnded;
        bool bOutToldFirst = false;
        FirstEnded.m_Then = [&]
        {
            if (c.m_bSecondIn)
                GUI::CFadeForm::FadeIn(CColor(0, 0, 1, 1), c.m_fSecond, &SecondEnded, &SecondOutEnded);
            else
                GUI::CFadeForm::FadeOut(c.m_fSecond, &SecondEnded);
            bOutToldFirst = OutEnded.m_uCalls == 1;
        };
        GUI::CFadeForm::FadeIn(CColor(1, 0, 0, 1), 1.0f, &FirstEnded, &FirstOutEnded);
        m_Harness.Update(0.5f);
        GUI::CFadeForm::FadeOut(0.0f, &OutEnded);
        EXPECT_EQ(FirstEnded.m_Then, nullptr) << c.m_szWhat;
        EXPECT_EQ(OutEnded.m_uCalls, 1u) << c.m_szWhat;
        EXPECT_EQ(FirstOutEnded.m_uCalls, 1u) << c.m_szWhat;
        EXPECT_TRUE(bOutToldFirst) << c.m_szWhat;
        EXPECT_EQ(Fade()->IsVisible(), c.m_bShown) << c.m_szWhat;
        EXPECT_EQ(Alpha(), c.m_fAlpha) << c.m_szWhat;
        EXPECT_EQ(SecondEnded.m_uCalls, c.m_uCalls) << c.m_szWhat;

        m_Harness.Update(1.0f);
        EXPECT_EQ(SecondEnded.m_uCalls, 1u) << c.m_szWhat;
        EXPECT_EQ(Fade()->IsVisible(), c.m_bSecondIn) << c.m_szWhat;
        GUI::CFadeForm::FadeOut(0.0f, nullptr);
        EXPECT_EQ(SecondOutEnded.m_uCalls, c.m_bSecondIn ? 1u : 0u) << c.m_szWhat;
        EXPECT_EQ(OutEnded.m_uCalls, 1u) << c.m_szWhat;
        EXPECT_FALSE(Fade()->IsVisible()) << c.m_szWhat;
    }
}

// Every fade an end handler can start, from every end a fade tells (its own
// end, the end of a fade-in it interrupts, the fade-out end of a fade-in),
// against the same fade asked just after the call or frame that told it:
// the form, and every handler told since, are the same then and after.
TEST_F(FadeFormTest, EveryFadeAskedByAnyEndHandlerRunsAsIfAskedJustAfter)
{
    enum class EEnd
    {
        FadeInEnded,
        InstantFadeInEnded,
        FadeOutEnded,
        InstantFadeOutEnded,
        FadeInInterruptedByInstantFadeOut,
        FadeInInterruptedByFadeOut,
        FadeInsFadeOutEnded,
    };
    enum class EAct
    {
        FadeIn0,
        FadeIn1,
        FadeOut0,
        FadeOut1,
    };
    // Writes its name into the run's log when told.
    struct CTold : Base::CEventSubscriber<void()>
    {
        CTold(const char* _szName, std::string& _strLog) : m_szName(_szName), m_strLog(_strLog) {}
        void Call() override
        {
            m_strLog += m_szName;
            if (m_bNested && m_Act)
                std::exchange(m_Act, nullptr)();
        }
        const char* m_szName;
        std::string& m_strLog;
        bool m_bNested = true;
        std::function<void()> m_Act;
    };
    struct SRun
    {
        std::string m_strLog;
        CTold m_Handler{" h", m_strLog}, m_OtherIn{" oi", m_strLog}, m_OtherOut{" oo", m_strLog},
            m_ActIn{" ai", m_strLog}, m_ActOut{" ao", m_strLog};
    };
    // What shows of the form, and the handlers told so far in their order.
    auto Look = [&](const SRun& _Run)
    {
        return std::to_string(Fade()->IsVisible()) + std::to_string(Fade()->IsFadingIn()) +
               std::to_string(Fade()->IsFadingOut()) + " a" + std::to_string(Alpha()) + " t" +
               std::to_string(Fade()->GetTimeLeft()) + _Run.m_strLog;
    };
    auto Run = [&](EEnd _eEnd, EAct _eAct, bool _bNested)
    {
        // Uncovered, nothing pending.
        GUI::CFadeForm::FadeIn(CColor(1, 1, 1, 1), 0.0f, nullptr, nullptr);
        GUI::CFadeForm::FadeOut(0.0f, nullptr);
        SRun R;
        R.m_Handler.m_bNested = _bNested;
        R.m_Handler.m_Act = [&R, _eAct]
        {
            const CColor Blue(0, 0, 1, 1);
            switch (_eAct)
            {
            case EAct::FadeIn0:
                GUI::CFadeForm::FadeIn(Blue, 0.0f, &R.m_ActIn, &R.m_ActOut);
                break;
            case EAct::FadeIn1:
                GUI::CFadeForm::FadeIn(Blue, 1.0f, &R.m_ActIn, &R.m_ActOut);
                break;
            case EAct::FadeOut0:
                GUI::CFadeForm::FadeOut(0.0f, &R.m_ActOut);
                break;
            case EAct::FadeOut1:
                GUI::CFadeForm::FadeOut(1.0f, &R.m_ActOut);
                break;
            }
        };
        const CColor Red(1, 0, 0, 1);
        switch (_eEnd)
        {
        case EEnd::FadeInEnded:
            GUI::CFadeForm::FadeIn(Red, 1.0f, &R.m_Handler, &R.m_OtherOut);
            m_Harness.Update(1.0f);
            break;
        case EEnd::InstantFadeInEnded:
            GUI::CFadeForm::FadeIn(Red, 0.0f, &R.m_Handler, &R.m_OtherOut);
            break;
        case EEnd::FadeOutEnded:
            GUI::CFadeForm::FadeIn(Red, 0.0f, nullptr, &R.m_OtherOut);
            GUI::CFadeForm::FadeOut(1.0f, &R.m_Handler);
            m_Harness.Update(1.0f);
            break;
        case EEnd::InstantFadeOutEnded:
            GUI::CFadeForm::FadeIn(Red, 0.0f, nullptr, &R.m_OtherOut);
            GUI::CFadeForm::FadeOut(0.0f, &R.m_Handler);
            break;
        case EEnd::FadeInInterruptedByInstantFadeOut:
        case EEnd::FadeInInterruptedByFadeOut:
            GUI::CFadeForm::FadeIn(Red, 1.0f, &R.m_Handler, &R.m_OtherIn);
            m_Harness.Update(0.5f);
            GUI::CFadeForm::FadeOut(_eEnd == EEnd::FadeInInterruptedByFadeOut ? 1.0f : 0.0f, &R.m_OtherOut);
            break;
        case EEnd::FadeInsFadeOutEnded:
            GUI::CFadeForm::FadeIn(Red, 0.0f, &R.m_OtherIn, &R.m_Handler);
            GUI::CFadeForm::FadeOut(1.0f, &R.m_OtherOut);
            m_Harness.Update(1.0f);
            break;
        }
        if (R.m_Handler.m_Act)
            std::exchange(R.m_Handler.m_Act, nullptr)();
        std::vector<std::string> Looks{Look(R)};
        for (const float fStep : {0.5f, 1.0f})
        {
            m_Harness.Update(fStep);
            Looks.push_back(Look(R));
        }
        GUI::CFadeForm::FadeOut(0.0f, nullptr);
        Looks.push_back(Look(R));
        return Looks;
    };
    for (int iEnd = 0; iEnd <= static_cast<int>(EEnd::FadeInsFadeOutEnded); ++iEnd)
    {
        for (int iAct = 0; iAct <= static_cast<int>(EAct::FadeOut1); ++iAct)
        {
            const auto eEnd = static_cast<EEnd>(iEnd);
            const auto eAct = static_cast<EAct>(iAct);
            EXPECT_EQ(Run(eEnd, eAct, true), Run(eEnd, eAct, false)) << "end " << iEnd << ", act " << iAct;
        }
    }
}

TEST_F(FadeFormTest, TheShownOverlayTakesPressesAndMovesFromOtherModules)
{
    auto* pForm = new CCountingForm();
    m_pModule->AddForm(pForm);
    pForm->Show();
    // Through the manager, as scripts reach it.
    m_Harness.Gui().FadeIn(CColor(0, 0, 0, 1), 0.0f, nullptr, nullptr);
    EXPECT_TRUE(m_Harness.MoveMouse(300, 300));
    EXPECT_TRUE(m_Harness.PressMouse());
    EXPECT_EQ(pForm->m_uHandled, 0u);
    m_Harness.Gui().FadeOut(0.0f, nullptr);
    EXPECT_TRUE(m_Harness.PressMouse());
    EXPECT_EQ(pForm->m_uHandled, 1u);
}
