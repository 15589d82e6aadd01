// Radio buttons and check boxes clicked through the harness: the order of a
// group's events, groups kept apart by their parents, and check boxes that
// raise their event only on a change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/widgets/CheckBox.h"
#include "gui/forms/Form.h"
#include "gui/core/GuiModule.h"
#include "gui/widgets/RadioButton.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
using Maths::C2DVector;

// Writes "+t" for Selected and "-t" for Unselected, t the button's tag as a
// character.
class CRadioJournal
{
public:
    class CEntry : public GUI::CRadioButton::RadioButtonEvent::Subscriber
    {
    public:
        CEntry(std::vector<std::string>& _Lines, char _Sign) : m_Lines(_Lines), m_Sign(_Sign) {}
        void Call(GUI::CRadioButton* _pButton) override
        {
            m_Lines.push_back(std::string(1, m_Sign) + char(_pButton->GetTag()));
        }

    private:
        std::vector<std::string>& m_Lines;
        char m_Sign;
    };

    void Watch(GUI::CRadioButton* _pButton)
    {
        _pButton->RegisterToEventSelected(&m_Selected);
        _pButton->RegisterToEventUnselected(&m_Unselected);
    }

    std::vector<std::string> m_Lines;
    CEntry m_Selected{m_Lines, '+'};
    CEntry m_Unselected{m_Lines, '-'};
};

class ToggleButtonTest : public ::testing::Test
{
protected:
    ToggleButtonTest()
    {
        GUI::CGuiModule* pModule = m_Harness.Gui().CreateModule("Toggles");
        pModule->ActivateInputHandle();
        m_pForm = new GUI::CForm(Base::CCRCString("form"));
        pModule->AddForm(m_pForm);
        m_pForm->Show();
    }

    // A 100 x 20 window at (x, y) under the parent.
    template <class T>
    T* Add(GUI::CWindow* _pParent, const char* _szName, float _fX, float _fY)
    {
        T* pWindow = new T(Base::CCRCString(_szName));
        _pParent->AddChildOnEnd(pWindow);
        pWindow->SetAbsolutePosition(C2DVector<float>(_fX, _fY));
        pWindow->SetAbsoluteSize(CSize2f(100, 20));
        pWindow->SetTag(uint32_t(_szName[0]));
        return pWindow;
    }

    TestSupport::CGuiHarness m_Harness;
    GUI::CForm* m_pForm;
};

TEST_F(ToggleButtonTest, RadioGroupUnselectsBeforeSelectingAndStopsAtItsParent)
{
    GUI::CRadioButton* pA = Add<GUI::CRadioButton>(m_pForm, "a", 0, 0);
    GUI::CRadioButton* pB = Add<GUI::CRadioButton>(m_pForm, "b", 0, 30);
    // A plain window between the buttons is no member and no obstacle.
    Add<GUI::CWindow>(m_pForm, "gap", 300, 300);
    GUI::CRadioButton* pC = Add<GUI::CRadioButton>(m_pForm, "c", 0, 60);
    auto* pOther = Add<GUI::CFrame>(m_pForm, "other", 200, 0);
    GUI::CRadioButton* pD = Add<GUI::CRadioButton>(pOther, "d", 0, 0);
    CRadioJournal Journal;
    for (GUI::CRadioButton* pButton : {pA, pB, pC, pD})
        Journal.Watch(pButton);

    pD->Select();
    pB->Select();
    EXPECT_EQ(Journal.m_Lines, (std::vector<std::string>{"+d", "+b"}));
    Journal.m_Lines.clear();

    // Clicking the third: the second's Unselected first, then the third's
    // Selected; the radio of the other parent keeps its selection.
    EXPECT_TRUE(m_Harness.Click(50, 70));
    EXPECT_EQ(Journal.m_Lines, (std::vector<std::string>{"-b", "+c"}));
    EXPECT_TRUE(pC->IsSelected());
    EXPECT_FALSE(pB->IsSelected());
    EXPECT_TRUE(pD->IsSelected());
    Journal.m_Lines.clear();

    // Again: nothing.
    EXPECT_TRUE(m_Harness.Click(50, 70));
    pC->Select();
    EXPECT_TRUE(Journal.m_Lines.empty());

    // Unselect may leave the group empty; unselecting again raises nothing.
    pC->Unselect();
    pC->Unselect();
    pA->Unselect();
    EXPECT_EQ(Journal.m_Lines, (std::vector<std::string>{"-c"}));
    EXPECT_FALSE(pA->IsSelected() || pB->IsSelected() || pC->IsSelected());

    // A radio button without a parent has no group.
    GUI::CRadioButton Lone(Base::CCRCString("lone"));
    Lone.SetTag('l');
    Journal.Watch(&Lone);
    Lone.Select();
    EXPECT_TRUE(Lone.IsSelected());
    EXPECT_EQ(Journal.m_Lines.back(), "+l");
    // The look follows the flag down the subtree.
    EXPECT_EQ(pD->GetStates() & GUI::WindowState::Selected, uint32_t(GUI::WindowState::Selected));
}

// A handler of the group's events that selects or unselects a radio button
// of the group acts as if it had asked just after the selection: a handler
// keeping the old choice leaves one selected, not two.
TEST_F(ToggleButtonTest, AGroupHandlersSelectionActsAfterTheSelectionUnderWay)
{
    GUI::CRadioButton* pA = Add<GUI::CRadioButton>(m_pForm, "a", 0, 0);
    GUI::CRadioButton* pB = Add<GUI::CRadioButton>(m_pForm, "b", 0, 30);
    GUI::CRadioButton* pC = Add<GUI::CRadioButton>(m_pForm, "c", 0, 60);
    CRadioJournal Journal;
    for (GUI::CRadioButton* pButton : {pA, pB, pC})
        Journal.Watch(pButton);
    struct CAct : GUI::CRadioButton::RadioButtonEvent::Subscriber
    {
        void Call(GUI::CRadioButton* /*_pButton*/) override
        {
            if (m_pSelect != nullptr)
                m_pSelect->Select();
            if (m_pUnselect != nullptr)
                m_pUnselect->Unselect();
        }
        GUI::CRadioButton* m_pSelect = nullptr;
        GUI::CRadioButton* m_pUnselect = nullptr;
    };
    struct SCase
    {
        const char* m_szWhat;
        GUI::CRadioButton* m_pSelect;   // by the handler of a's loss
        GUI::CRadioButton* m_pUnselect; // by the handler of a's loss
        GUI::CRadioButton* m_pSelected; // in the end
        std::vector<std::string> m_Lines;
    };
    const SCase Cases[] = {
        {"keeps the old choice", pA, nullptr, pA, {"-a", "+b", "-b", "+a"}},
        {"picks a third", pC, nullptr, pC, {"-a", "+b", "-b", "+c"}},
        {"drops the new choice", nullptr, pB, nullptr, {"-a", "+b", "-b"}},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szWhat);
        for (GUI::CRadioButton* pButton : {pA, pB, pC})
            pButton->Unselect();
        pA->Select();
        Journal.m_Lines.clear();
        CAct Act;
        Act.m_pSelect = Case.m_pSelect;
        Act.m_pUnselect = Case.m_pUnselect;
        pA->RegisterToEventUnselected(&Act);
        pB->Select();
        pA->UnregisterFromEventUnselected(&Act);
        EXPECT_EQ(Journal.m_Lines, Case.m_Lines);
        for (GUI::CRadioButton* pButton : {pA, pB, pC})
            EXPECT_EQ(pButton->IsSelected(), pButton == Case.m_pSelected) << char(pButton->GetTag());
    }
}

// Two buttons whose handlers each take their button back when it loses the
// choice would choose each other for ever: the chain is cut and told, and
// one button stays selected.
TEST_F(ToggleButtonTest, HandlersThatChooseEachOtherForEverAreCutOff)
{
    GUI::CRadioButton* pA = Add<GUI::CRadioButton>(m_pForm, "a", 0, 0);
    GUI::CRadioButton* pB = Add<GUI::CRadioButton>(m_pForm, "b", 0, 30);
    struct CTakeBack : GUI::CRadioButton::RadioButtonEvent::Subscriber
    {
        void Call(GUI::CRadioButton* _pButton) override { _pButton->Select(); }
    } TakeBack;
    pA->Select();
    pA->RegisterToEventUnselected(&TakeBack);
    pB->RegisterToEventUnselected(&TakeBack);
    TestSupport::CAssertionRecorder Reports;
    pB->Select();
    EXPECT_GE(Reports.GetCount(), 1u);
    EXPECT_NE(pA->IsSelected(), pB->IsSelected());
    pA->UnregisterFromEventUnselected(&TakeBack);
    pB->UnregisterFromEventUnselected(&TakeBack);
}

class CCheckCounter : public GUI::CCheckBox::CheckBoxEvent::Subscriber
{
public:
    void Call(GUI::CCheckBox*) override { ++m_uCalls; }
    unsigned m_uCalls = 0;
};

TEST_F(ToggleButtonTest, CheckBoxRaisesOnEveryChangeAndNeverWithout)
{
    GUI::CCheckBox* pBox = Add<GUI::CCheckBox>(m_pForm, "box", 10, 10);
    CCheckCounter Counter;
    pBox->RegisterToEventCheckedChanged(&Counter);

    // Each step: an operation, then the flag and the event count it leaves.
    struct SStep
    {
        const char* m_szOperation;
        bool m_bChecked;
        unsigned m_uCalls;
    };
    const SStep Steps[] = {
        {"click", true, 1},  {"click", false, 2},  {"set true", true, 3}, {"set true", true, 3},
        {"check", true, 3},  {"click", false, 4},  {"uncheck", false, 4}, {"set false", false, 4},
        {"check", true, 5},  {"uncheck", false, 6},
    };
    for (const SStep& Step : Steps)
    {
        const std::string strOp = Step.m_szOperation;
        SCOPED_TRACE(strOp + " -> " + std::to_string(Counter.m_uCalls));
        if (strOp == "click")
            EXPECT_TRUE(m_Harness.Click(50, 15));
        else if (strOp == "set true")
            pBox->SetChecked(true);
        else if (strOp == "set false")
            pBox->SetChecked(false);
        else if (strOp == "check")
            pBox->Check();
        else
            pBox->Uncheck();
        EXPECT_EQ(pBox->IsChecked(), Step.m_bChecked);
        EXPECT_EQ(Counter.m_uCalls, Step.m_uCalls);
    }
    // A disabled box does not toggle.
    pBox->Disable();
    m_Harness.Click(50, 15);
    EXPECT_FALSE(pBox->IsChecked());
    EXPECT_EQ(Counter.m_uCalls, 6u);
    pBox->UnregisterFromEventCheckedChanged(&Counter);
}
} // namespace
