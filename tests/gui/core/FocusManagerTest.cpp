// The focus stack: one focused form, the previous one focused again when the
// focused form is hidden, removed from its module or destroyed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/core/FocusManager.h"
#include "gui/core/GuiModule.h"
#include "tests/support/GuiHarness.h"

namespace
{
using GUI::CForm;

class FocusManagerTest : public ::testing::Test
{
protected:
    FocusManagerTest()
    {
        m_pModule = m_Harness.Gui().CreateModule("Forms");
        for (const char* szName : {"A", "B", "C"})
        {
            auto* pForm = new CForm(Base::CCRCString(szName));
            m_pModule->AddForm(pForm);
            m_Forms.push_back(pForm);
        }
    }
    // The form side of showing and hiding: a shown form takes the focus, a
    // hidden one gives it up.
    static void Show(CForm* _pForm)
    {
        _pForm->Show();
        _pForm->GainFocus();
    }
    static void Hide(CForm* _pForm)
    {
        _pForm->Hide();
        _pForm->LoseFocus();
    }
    // Forms "F0" .. added and shown in turn, the last one focused.
    std::vector<CForm*> ShowMany(size_t _Count)
    {
        std::vector<CForm*> Forms;
        for (size_t i = 0; i < _Count; ++i)
        {
            auto* pForm = new CForm(Base::CCRCString(("F" + std::to_string(i)).c_str()));
            m_pModule->AddForm(pForm);
            Show(pForm);
            Forms.push_back(pForm);
        }
        return Forms;
    }
    GUI::CFocusManager& Focus() { return *m_Harness.Gui().GetFocusManager(); }

    TestSupport::CGuiHarness m_Harness;
    GUI::CGuiModule* m_pModule;
    std::vector<CForm*> m_Forms;
};

TEST_F(FocusManagerTest, ShowingFocusesHidingGivesTheFocusBack)
{
    CForm* pA = m_Forms[0];
    CForm* pB = m_Forms[1];
    Show(pA);
    Show(pB);
    EXPECT_EQ(Focus().GetFocusedForm(), pB);
    EXPECT_FALSE(pA->HasFocus());
    EXPECT_EQ(Focus().GetFocusStack(), (std::vector<CForm*>{pA, pB}));

    Hide(pB);
    EXPECT_EQ(Focus().GetFocusedForm(), pA);
    EXPECT_TRUE(pA->HasFocus());
    EXPECT_EQ(Focus().GetFocusStack(), std::vector<CForm*>{pA});

    Hide(pA);
    EXPECT_EQ(Focus().GetFocusedForm(), nullptr);
    EXPECT_TRUE(Focus().GetFocusStack().empty());
}

// A form hidden without the focus is not told about (its flag does not
// change); it must still never get the focus back.
TEST_F(FocusManagerTest, HidingAnUnfocusedFormKeepsTheFocusAndItNeverComesBack)
{
    CForm* pA = m_Forms[0];
    CForm* pB = m_Forms[1];
    Show(pA);
    Show(pB);
    Hide(pA);
    EXPECT_EQ(Focus().GetFocusedForm(), pB);
    Hide(pB);
    EXPECT_EQ(Focus().GetFocusedForm(), nullptr);
    EXPECT_FALSE(pA->HasFocus());
    EXPECT_TRUE(Focus().GetFocusStack().empty());
}

TEST_F(FocusManagerTest, RemovedOrDestroyedFocusedFormGivesTheFocusBack)
{
    CForm* pA = m_Forms[0];
    CForm* pB = m_Forms[1];
    CForm* pC = m_Forms[2];
    Show(pA);
    Show(pB);
    Show(pC);
    m_pModule->RemoveForm(pC);
    EXPECT_EQ(Focus().GetFocusedForm(), pB);
    EXPECT_TRUE(pB->HasFocus());
    delete pC;

    m_pModule->DestroyForm(pB);
    EXPECT_EQ(Focus().GetFocusedForm(), pA);
    m_Harness.Update();
    EXPECT_EQ(Focus().GetFocusStack(), std::vector<CForm*>{pA});
    EXPECT_EQ(m_pModule->GetFormCount(), 1u);
}

// Many forms that each had the focus may leave one at a time, the first
// focused first: each goes without a look over the others, and the rest
// keep their order.
TEST_F(FocusManagerTest, ManyFormsLeavingOneByOneCostEachItsOwn)
{
    constexpr size_t kCount = 2000;
    const std::vector<CForm*> Forms = ShowMany(kCount);
    const uint64_t uVisited = Focus().GetStackEntriesVisited();
    std::vector<CForm*> Kept;
    for (size_t i = 0; i < kCount; ++i)
    {
        if (i % 3 == 0 || i + 1 == kCount)
            Kept.push_back(Forms[i]);
        else if (i % 3 == 1)
            m_pModule->RemoveForm(Forms[i]);
        else
            m_pModule->DestroyForm(Forms[i]);
    }
    m_Harness.Update(); // the destroyed forms are freed here
    EXPECT_LE(Focus().GetStackEntriesVisited() - uVisited, uint64_t(8 * kCount));
    EXPECT_EQ(Focus().GetFocusedForm(), Forms.back());
    EXPECT_EQ(Focus().GetFocusStack(), Kept);
    m_pModule->DestroyForm(Forms.back());
    EXPECT_EQ(Focus().GetFocusedForm(), Kept[Kept.size() - 2]);
    m_Harness.Update();
    Kept.pop_back();
    EXPECT_EQ(Focus().GetFocusStack(), Kept);
}

// Many forms, each focused in turn, may be destroyed one at a time while
// focused, among others hidden without the focus: the focus goes each time
// to the latest shown form below, and each costs its own, not a look over
// the whole stack.
TEST_F(FocusManagerTest, ManyFocusedFormsDestroyedInTurnCostEachItsOwn)
{
    constexpr size_t kCount = 2000;
    const std::vector<CForm*> Forms = ShowMany(kCount);
    std::vector<CForm*> Shown;
    for (size_t i = 0; i < kCount; ++i)
    {
        if (i % 4 == 1 && i + 1 != kCount)
            Hide(Forms[i]);
        else
            Shown.push_back(Forms[i]);
    }
    const uint64_t uVisited = Focus().GetStackEntriesVisited();
    while (Shown.size() > 1)
    {
        m_pModule->DestroyForm(Shown.back());
        Shown.pop_back();
        ASSERT_EQ(Focus().GetFocusedForm(), Shown.back());
    }
    EXPECT_LE(Focus().GetStackEntriesVisited() - uVisited, uint64_t(8 * kCount));
    EXPECT_EQ(Focus().GetFocusStack(), Shown);
    m_Harness.Update();
    EXPECT_EQ(Focus().GetFocusStack(), Shown);
}

// The form being given the focus back may be destroyed by a handler of its
// own focus change: the focus then goes on down the stack, as it would had
// the form been destroyed just after, and nothing keeps the dead form.
TEST_F(FocusManagerTest, FormDestroyedWhileGivenTheFocusBackLeavesNoTrace)
{
    CForm* pA = m_Forms[0];
    CForm* pB = m_Forms[1];
    CForm* pC = m_Forms[2];
    struct CDestroyOnGain : Base::CEventSubscriber<void(CForm*)>
    {
        std::function<void(CForm*)> m_Act;
        void Call(CForm* _pForm) override
        {
            if (_pForm->HasFocus() && m_Act)
                std::exchange(m_Act, nullptr)(_pForm);
        }
    } Handler;
    Show(pA);
    Show(pB);
    Show(pC);
    Handler.m_Act = [this](CForm* _pForm) { m_pModule->DestroyForm(_pForm); };
    pB->RegisterToEventFocusChanged(&Handler);

    Hide(pC);
    EXPECT_EQ(Focus().GetFocusedForm(), pA);
    EXPECT_TRUE(pA->HasFocus());
    EXPECT_EQ(Focus().GetFocusStack(), std::vector<CForm*>{pA});
    m_Harness.Update(); // B is freed here

    Show(pC);
    EXPECT_EQ(Focus().GetFocusedForm(), pC);
    EXPECT_FALSE(pA->HasFocus());
    EXPECT_EQ(Focus().GetFocusStack(), (std::vector<CForm*>{pA, pC}));
}
} // namespace

namespace
{
// The same for a form taking the focus: the form it takes it from is told
// first, and a handler of that may destroy the form taking it. Made just
// after, the destruction would give the focus back to the one it came from.
TEST_F(FocusManagerTest, FormDestroyedWhileTakingTheFocusLeavesNoTrace)
{
    CForm* pA = m_Forms[0];
    CForm* pB = m_Forms[1];
    CForm* pC = m_Forms[2];
    struct CDestroyOnLoss : Base::CEventSubscriber<void(CForm*)>
    {
        std::function<void()> m_Act;
        void Call(CForm* _pForm) override
        {
            if (!_pForm->HasFocus() && m_Act)
                std::exchange(m_Act, nullptr)();
        }
    } Handler;
    Show(pA);
    Show(pB);
    Handler.m_Act = [this, pC] { m_pModule->DestroyForm(pC); };
    pB->RegisterToEventFocusChanged(&Handler);

    Show(pC);
    EXPECT_EQ(Focus().GetFocusedForm(), pB);
    EXPECT_TRUE(pB->HasFocus());
    EXPECT_EQ(Focus().GetFocusStack(), (std::vector<CForm*>{pA, pB}));
    pB->UnregisterFromEventFocusChanged(&Handler);
    m_Harness.Update(); // C is freed here

    // Nothing touches the dead form.
    Hide(pB);
    Hide(pA);
    Show(pA);
    EXPECT_EQ(Focus().GetFocusedForm(), pA);
    EXPECT_EQ(Focus().GetFocusStack(), std::vector<CForm*>{pA});
}
} // namespace
