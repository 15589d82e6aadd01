// The game form on the real GUI: its form is built from a creation
// instruction into a module, the game form joins the module's actor tree
// only while shown (and is updated with it then), the form stays in the
// module when hidden and goes with the game form, and a creation
// instruction that makes no form is the checked cast's fatal error.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/GameForm.h"
#include "gui/core/GuiModule.h"
#include "gui/forms/Form.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
class CCountingGameForm : public Game::CGameForm
{
public:
    using Game::CGameForm::CGameForm;

    bool Update(float _fDeltaTime) override
    {
        ++m_uUpdates;
        return Game::CGameForm::Update(_fDeltaTime);
    }
    unsigned m_uUpdates = 0;
    unsigned m_uShown = 0;
    unsigned m_uHidden = 0;

protected:
    void OnShow() override { ++m_uShown; }
    void OnHide() override { ++m_uHidden; }
};

class GameForm : public testing::Test
{
protected:
    void SetUp() override { m_pModule = m_Harness.Gui().CreateModule("Game forms"); }
    void TearDown() override { m_Harness.Gui().DestroyModule(m_pModule); }

    std::unique_ptr<CCountingGameForm> Make(const char* _szType = "Form", const char* _szName = "Probe")
    {
        return std::make_unique<CCountingGameForm>(m_pModule, Base::CCRCString(_szType), Base::CCRCString(_szName));
    }

    TestSupport::CGuiHarness m_Harness;
    GUI::CGuiModule* m_pModule = nullptr;
};

TEST_F(GameForm, IsUpdatedWithItsModuleOnlyWhileShown)
{
    std::unique_ptr<CCountingGameForm> pGameForm = Make();
    ASSERT_NE(pGameForm->GetForm(), nullptr);
    EXPECT_TRUE(m_pModule->HoldsForm(pGameForm->GetForm()));
    EXPECT_TRUE(pGameForm->IsActive());
    EXPECT_FALSE(pGameForm->IsShown());
    m_Harness.Update();
    EXPECT_EQ(pGameForm->m_uUpdates, 0u);

    for (unsigned uRound = 1; uRound <= 2; ++uRound)
    {
        EXPECT_TRUE(pGameForm->Show());
        EXPECT_EQ(pGameForm->GetParentActor(), m_pModule);
        EXPECT_EQ(pGameForm->m_uShown, uRound);
        m_Harness.Update();
        EXPECT_EQ(pGameForm->m_uUpdates, uRound);

        pGameForm->Hide();
        EXPECT_EQ(pGameForm->m_uHidden, uRound);
        EXPECT_EQ(pGameForm->GetParentActor(), nullptr);
        // Only the actor left the tree: the form is still the module's.
        EXPECT_TRUE(m_pModule->HoldsForm(pGameForm->GetForm()));
        m_Harness.Update();
        EXPECT_EQ(pGameForm->m_uUpdates, uRound);
    }
}

TEST_F(GameForm, DestroyingItRemovesTheFormShownOrNot)
{
    for (bool bShown : {false, true})
    {
        SCOPED_TRACE(bShown);
        std::unique_ptr<CCountingGameForm> pGameForm = Make();
        const GUI::CForm* pForm = pGameForm->GetForm();
        if (bShown)
            pGameForm->Show();
        TestSupport::CAssertionRecorder Reports;
        pGameForm.reset();
        EXPECT_FALSE(m_pModule->HoldsForm(pForm));
        EXPECT_EQ(m_pModule->GetFormCount(), 0u);
        EXPECT_EQ(Reports.GetCount(), 0u);
        m_Harness.Update();
    }
}

TEST_F(GameForm, HidingOneNotShownIsReported)
{
    std::unique_ptr<CCountingGameForm> pGameForm = Make();
    TestSupport::CAssertionRecorder Reports;
    pGameForm->Hide();
    EXPECT_TRUE(Reports.Contains("GetParentActor() == m_pModule"));
    EXPECT_TRUE(m_pModule->HoldsForm(pGameForm->GetForm()));
    // Shown twice is shown once.
    EXPECT_TRUE(pGameForm->Show());
    EXPECT_TRUE(pGameForm->Show());
    EXPECT_EQ(pGameForm->m_uShown, 1u);
    pGameForm->Hide();
}

// The form's type comes from the GUI's data: a type that makes no form, or
// none at all, leaves the game form empty and told, and nothing is added.
TEST_F(GameForm, ATypeThatMakesNoFormLeavesTheGameFormEmptyAndTold)
{
    const struct
    {
        const char* m_szType;
        const char* m_szReport;
    } Cases[] = {{"Button", "makes no form"}, {"NoSuchType", "have no type"}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szType);
        TestSupport::CAssertionRecorder Reports;
        CCountingGameForm GameForm(m_pModule, Base::CCRCString(Case.m_szType), Base::CCRCString("NoForm"));
        EXPECT_EQ(GameForm.GetForm(), nullptr);
        EXPECT_TRUE(Reports.Contains(Case.m_szReport));
        EXPECT_EQ(m_pModule->GetFormCount(), 0u);
    }
}

// A module torn down while the game form is shown deletes it with its
// children: the game form must not reach back into the module then.
TEST_F(GameForm, AModuleGoingWhileShownTakesTheGameFormAlong)
{
    GUI::CGuiModule* pOther = m_Harness.Gui().CreateModule("Doomed");
    auto* pGameForm = new CCountingGameForm(pOther, Base::CCRCString("Form"), Base::CCRCString("Orphan"));
    ASSERT_TRUE(pGameForm->Show());
    m_Harness.Gui().DestroyModule(pOther);
    m_Harness.Update();
    EXPECT_EQ(m_Harness.Gui().GetModule("Doomed"), nullptr);
}
} // namespace
