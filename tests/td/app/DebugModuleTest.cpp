// The debug module on the real GUI of the headless game: one form per creep
// and tower of the running level's field, named with one counter that goes
// on across showings; the hit points as whole numbers, never below 0; forms
// that follow their actor, leave with it, and are all dropped when the level
// changes.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "gui/core/GuiManager.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/creation/GuiCommandInterpreter.h"
#include "gui/forms/Form.h"
#include "gui/widgets/Gauge.h"
#include "gui/widgets/Text.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/towers/Tower.h"
#include "td/app/DebugModule.h"
#include "td/level/DebugForms.h"
#include "td/level/Level.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "tests/support/AppFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/td/level/FieldActorsFixture.h"
#include "tests/td/script/ScriptRunner.h"

namespace
{
using LevelTest::TileCenter;

class DebugModuleFixture : public LevelTest::FieldActorsFixture
{
protected:
    void SetUp() override
    {
        LevelTest::FieldActorsFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(Game().GetDebugModule(), nullptr);
        PlayQuietLevel();
    }
    void TearDown() override
    {
        if (Game().GetDebugModule() != nullptr)
            Module().OnHideDebug();
        LevelTest::FieldActorsFixture::TearDown();
    }

    TD::CDebugModule& Module() { return *Game().GetDebugModule(); }
    // Names are kept as their CRC: the test compares against the text.
    testing::AssertionResult Named(const TD::CTDActor* _pActor, const char* _szName)
    {
        const Game::CGameForm* pForm = Module().FindForm(_pActor);
        if (pForm == nullptr)
            return testing::AssertionFailure() << "no form";
        if (pForm->GetForm()->GetName() != Base::CCRCString(_szName))
            return testing::AssertionFailure() << "not named " << _szName;
        return testing::AssertionSuccess();
    }
    TD::CDebugCreepForm* CreepForm(const TD::CCreep* _pCreep)
    {
        return Base::DynamicCast<TD::CDebugCreepForm>(Module().FindForm(_pCreep));
    }
};

TEST_F(DebugModuleFixture, FormsAreNumberedByOneCounterAcrossShowings)
{
    TD::CCreep* pFirst = PlaceCreep(TileCenter(3, 1));
    TD::CCreep* pSecond = PlaceCreep(TileCenter(3, 4));
    TD::CTower* pTower = PlaceTower(TileCenter(3, 3));

    Module().OnShowDebug();
    EXPECT_TRUE(Module().IsActive());
    EXPECT_EQ(Module().GetFormCount(), 3u);
    EXPECT_TRUE(Named(pFirst, "DebugCreepForm 0"));
    EXPECT_TRUE(Named(pSecond, "DebugCreepForm 1"));
    EXPECT_TRUE(Named(pTower, "DebugTowerForm 2"));
    const Game::CGameForm* pForm = Module().FindForm(pTower);
    ASSERT_NE(pForm, nullptr);
    EXPECT_TRUE(pForm->IsShown());
    EXPECT_TRUE(Module().HoldsForm(pForm->GetForm()));

    Module().OnHideDebug();
    EXPECT_FALSE(Module().IsActive());
    EXPECT_EQ(Module().GetFormCount(), 0u);

    Module().OnShowDebug();
    EXPECT_TRUE(Named(pFirst, "DebugCreepForm 3"));
    EXPECT_TRUE(Named(pSecond, "DebugCreepForm 4"));
    EXPECT_TRUE(Named(pTower, "DebugTowerForm 5"));
}

TEST_F(DebugModuleFixture, ACreepFormShowsWholeHitPointsAndFollowsItsCreep)
{
    TD::CCreep* pCreep = PlaceCreep(TileCenter(3, 1));
    Module().OnShowDebug();
    TD::CDebugCreepForm* pForm = CreepForm(pCreep);
    ASSERT_NE(pForm, nullptr);
    EXPECT_FLOAT_EQ(pForm->GetLifeGauge()->GetValue(), pCreep->GetLife());

    pCreep->SetLife(12.9f);
    pCreep->SetPosition(TileCenter(2, 5));
    pForm->Update(LevelTest::Step);
    EXPECT_EQ(std::string(pForm->GetHitPointText()->GetText().c_str()), "HP: 12");
    EXPECT_FLOAT_EQ(pForm->GetLifeGauge()->GetValue(), 12.9f);
    EXPECT_EQ(pForm->GetForm()->GetAbsolutePosition(), pCreep->GetPosition() - pCreep->GetPivot());
    EXPECT_FLOAT_EQ(pForm->GetForm()->GetAbsoluteSize().width, TD::CDebugCreepForm::Width);
}

// The texts and gauges sit inside their form, in pixels from its corner,
// and stay there as the form follows its actor.
TEST_F(DebugModuleFixture, TheContentSitsInsideItsFormInPixels)
{
    TD::CCreep* pCreep = PlaceCreep(TileCenter(3, 1));
    TD::CTower* pTower = PlaceTower(TileCenter(3, 3));
    Module().OnShowDebug();
    TD::CDebugCreepForm* pCreepForm = CreepForm(pCreep);
    auto* pTowerForm = Base::DynamicCast<TD::CDebugTowerForm>(Module().FindForm(pTower));
    ASSERT_NE(pCreepForm, nullptr);
    ASSERT_NE(pTowerForm, nullptr);
    pCreep->SetPosition(TileCenter(2, 5));
    pCreepForm->Update(LevelTest::Step);

    const struct
    {
        const char* m_szName;
        const Game::CGameForm* m_pForm;
        const GUI::CWindow* m_pContent;
        Maths::CRectangle m_Expected;
    } kCases[] = {
        {"creep name", pCreepForm, pCreepForm->GetNameText(), {{5.0f, 0.0f}, {80.0f, 15.0f}}},
        {"creep hit points", pCreepForm, pCreepForm->GetHitPointText(), {{5.0f, 15.0f}, {80.0f, 30.0f}}},
        {"creep life gauge", pCreepForm, pCreepForm->GetLifeGauge(), {{5.0f, 30.0f}, {80.0f, 35.0f}}},
        {"tower name", pTowerForm, pTowerForm->GetNameText(), {{5.0f, 0.0f}, {80.0f, 15.0f}}},
        {"tower reload gauge", pTowerForm, pTowerForm->GetReloadGauge(), {{5.0f, 15.0f}, {80.0f, 20.0f}}},
    };
    for (const auto& Case : kCases)
    {
        ASSERT_NE(Case.m_pContent, nullptr) << Case.m_szName;
        const Maths::CRectangle Rect = Case.m_pContent->GetAbsoluteRect();
        const CFloat2 Corner = Case.m_pForm->GetForm()->GetScreenPosition();
        EXPECT_NEAR(Rect.m_Min.x - Corner.x, Case.m_Expected.m_Min.x, 1e-3f) << Case.m_szName;
        EXPECT_NEAR(Rect.m_Min.y - Corner.y, Case.m_Expected.m_Min.y, 1e-3f) << Case.m_szName;
        EXPECT_NEAR(Rect.m_Max.x - Corner.x, Case.m_Expected.m_Max.x, 1e-3f) << Case.m_szName;
        EXPECT_NEAR(Rect.m_Max.y - Corner.y, Case.m_Expected.m_Max.y, 1e-3f) << Case.m_szName;
    }
}

TEST(DebugCreepForm, HitPointsAreTheLifesWholePartNeverBelowZero)
{
    const struct
    {
        float m_fLife;
        const char* m_szText;
    } Cases[] = {
        {12.9f, "HP: 12"}, {100.0f, "HP: 100"}, {0.99f, "HP: 0"}, {-3.5f, "HP: 0"}, {-0.0f, "HP: 0"},
        {std::numeric_limits<float>::quiet_NaN(), "HP: 0"}, {1e20f, "HP: 4294967295"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(std::string(TD::CDebugCreepForm::FormatHitPoints(Case.m_fLife).c_str()), Case.m_szText)
            << Case.m_fLife;
}

TEST_F(DebugModuleFixture, FormsComeAndGoWithTheirActors)
{
    TD::CCreep* pLeaving = PlaceCreep(TileCenter(3, 1));
    Module().OnShowDebug();
    TD::CCreep* pLate = PlaceCreep(TileCenter(3, 4));
    EXPECT_TRUE(Named(pLate, "DebugCreepForm 1"));
    TD::CTower* pTower = PlaceTower(TileCenter(3, 3));
    EXPECT_TRUE(Named(pTower, "DebugTowerForm 2"));

    pLeaving->Despawn();
    EXPECT_EQ(Module().FindForm(pLeaving), nullptr);
    pTower->Despawn();
    EXPECT_EQ(Module().FindForm(pTower), nullptr);
    EXPECT_EQ(Module().GetFormCount(), 1u);
    // The frame after, with the actors deleted, updates what is left.
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_NE(Module().FindForm(pLate), nullptr);
}

// Creeps leaving one by one cost the module one look each at its forms,
// however many it shows.
TEST_F(DebugModuleFixture, FormsLeavingOneByOneAreEachFoundAtOnce)
{
    constexpr size_t uCreeps = 40;
    std::vector<TD::CCreep*> Creeps;
    for (size_t i = 0; i < uCreeps; ++i)
        Creeps.push_back(PlaceCreep(TileCenter(3, 1)));
    Module().OnShowDebug();
    ASSERT_EQ(Module().GetFormCount(), uCreeps);
    const uint64_t uBefore = Module().GetFormsVisited();
    for (TD::CCreep* pCreep : Creeps)
        pCreep->Despawn();
    EXPECT_EQ(Module().GetFormCount(), 0u);
    EXPECT_LE(Module().GetFormsVisited() - uBefore, uCreeps);
}

// The level goes with its field while forms are shown; the next level's
// field gets forms of its own, and hiding them touches nothing of the old.
TEST_F(DebugModuleFixture, ALevelChangeDropsTheFormsAndLeavesTheField)
{
    PlaceCreep(TileCenter(3, 1));
    Module().OnShowDebug();
    ASSERT_EQ(Module().GetFormCount(), 1u);

    Game().DestroyCurrentLevel();
    EXPECT_EQ(Module().GetFormCount(), 0u);
    PlayQuietLevel();
    TD::CCreep* pNext = PlaceCreep(TileCenter(3, 1));
    EXPECT_EQ(Module().FindForm(pNext), nullptr);
    Module().OnShowDebug();
    EXPECT_TRUE(Named(pNext, "DebugCreepForm 1"));
    Module().OnHideDebug();
    EXPECT_EQ(Module().GetFormCount(), 0u);
}

// The module is the GUI manager's, and scripts reach it by name: a script
// that clears its forms leaves the debug forms without content, one that
// destroys it leaves the game without it, and neither is reached again (the
// forms' updates, the game's release step as the harness takes it down).
TEST_F(DebugModuleFixture, AScriptClearingOrDestroyingTheModuleLeavesNothingBehind)
{
    PlaceCreep(TileCenter(3, 1));
    PlaceTower(TileCenter(3, 3));
    Module().OnShowDebug();
    ASSERT_EQ(Module().GetFormCount(), 2u);
    ScriptTest::CScriptRunner Runner(Game().GetScriptCompiler());
    ASSERT_TRUE(Runner.IsReady());
    const TestSupport::CAssertionRecorder Reports;
    EXPECT_EQ(Runner.Run("GetGuiManager().GetModule(\"DebugModule\").Clear(true);"), "");
    ASSERT_TRUE(m_Harness.Step());
    ASSERT_TRUE(m_Harness.Step());
    for (const Game::CGameForm* pForm : {Module().FindForm(Field().All<TD::CCreep>().ToVector()[0]),
                                         Module().FindForm(Field().All<TD::CTower>().ToVector()[0])})
    {
        ASSERT_NE(pForm, nullptr);
        EXPECT_EQ(pForm->GetForm(), nullptr);
    }
    EXPECT_EQ(Runner.Run("GetGuiManager().DestroyModule(GetGuiManager().GetModule(\"DebugModule\"));"), "");
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(Game().GetDebugModule(), nullptr);
    Game().ShowDebug();
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

// GUI data whose window types hold no form under the debug forms' type, or
// hold it as another class, refuses the script's call, naming the type and
// where the script called from; the game goes on without the forms.
TEST_F(DebugModuleFixture, GuiDataWithoutTheDebugFormsTypeRefusesTheScriptsCall)
{
    PlaceCreep(TileCenter(3, 1));
    GUI::CComponentFactory& Factory = *GUI::GetGuiManager()->GetComponentFactory();
    const Base::CCRCString FormType("DefaultForm");
    // The factory deletes a stranger's command should it be cleared first.
    GUI::CGuiCommand* pButton = GUI::GetGuiManager()->GetCommandInterpreter()->CreateGuiCommand("Button");
    GUI::CCreationNode ButtonTree(pButton);
    // Taken out of the factory, the GUI file's own commands are this test's
    // to delete: their set finds nothing under the name when it goes.
    std::vector<GUI::CGuiCommand*> Original;
    ASSERT_NE(Factory.GetCreationInstruction(FormType), nullptr);
    Factory.GetCreationInstruction(FormType)->VisitPreOrder(
        [&](GUI::CCreationNode* _pNode)
        {
            Original.push_back(_pNode->m_Data);
            return true;
        });
    ScriptTest::CScriptRunner Runner(Game().GetScriptCompiler());
    ASSERT_TRUE(Runner.IsReady());
    for (const bool bAsAButton : {false, true})
    {
        SCOPED_TRACE(bAsAButton ? "a button" : "missing");
        Factory.RemoveCreationInstruction(FormType);
        if (bAsAButton)
        {
            ASSERT_TRUE(Factory.AddCreationInstruction(FormType, ButtonTree, nullptr, "DefaultForm"));
        }
        TestSupport::CFatalThrows Fatal;
        TestSupport::CLogRecorder Log;
        const TestSupport::CAssertionRecorder Reports;
        EXPECT_EQ(Runner.Run("GetGame().ShowDebug();"), "");
        ASSERT_TRUE(m_Harness.Step());
        EXPECT_EQ(Module().GetFormCount(), 0u);
        EXPECT_TRUE(Log.Contains("ShowDebug refused")) << testing::PrintToString(Log.m_Lines);
        EXPECT_TRUE(Log.Contains("DefaultForm")) << testing::PrintToString(Log.m_Lines);
        EXPECT_TRUE(Log.Contains("called from")) << testing::PrintToString(Log.m_Lines);
    }
    Factory.RemoveCreationInstruction(FormType);
    delete pButton;
    for (GUI::CGuiCommand* pCommand : Original)
        delete pCommand;
}

// The texts and gauges of the debug forms are window types of the GUI's
// data as well: data without one, or holding it as another class, leaves
// that part out of every form (reported), and the game goes on.
TEST_F(DebugModuleFixture, GuiDataWithoutAPartOfTheFormsLeavesThatPartOut)
{
    PlaceCreep(TileCenter(3, 1));
    PlaceTower(TileCenter(3, 3));
    GUI::CComponentFactory& Factory = *GUI::GetGuiManager()->GetComponentFactory();
    GUI::CGuiCommand* pButton = GUI::GetGuiManager()->GetCommandInterpreter()->CreateGuiCommand("Button");
    GUI::CCreationNode ButtonTree(pButton);
    ScriptTest::CScriptRunner Runner(Game().GetScriptCompiler());
    ASSERT_TRUE(Runner.IsReady());
    // The GUI file's own commands, once taken out of the factory, are this
    // test's to delete.
    std::vector<GUI::CGuiCommand*> Original;
    const struct
    {
        const char* m_szType;
        bool m_bAsAButton;
    } kCases[] = {{"DefaultGauge", false}, {"DefaultGauge", true}, {"Text", false}};
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(std::string(Case.m_szType) + (Case.m_bAsAButton ? " as a button" : " missing"));
        const Base::CCRCString Type(Case.m_szType);
        if (Factory.GetCreationInstruction(Type) != nullptr)
            Factory.GetCreationInstruction(Type)->VisitPreOrder(
                [&](GUI::CCreationNode* _pNode)
                {
                    if (_pNode->m_Data != pButton)
                        Original.push_back(_pNode->m_Data);
                    return true;
                });
        Factory.RemoveCreationInstruction(Type);
        if (Case.m_bAsAButton)
        {
            ASSERT_TRUE(Factory.AddCreationInstruction(Type, ButtonTree, nullptr, Case.m_szType));
        }
        TestSupport::CFatalThrows Fatal;
        const TestSupport::CAssertionRecorder Reports;
        EXPECT_EQ(Runner.Run("GetGame().ShowDebug();"), "");
        EXPECT_EQ(Module().GetFormCount(), 2u);
        EXPECT_GT(Reports.GetCount(), 0u);
        ASSERT_TRUE(m_Harness.Step());
        Module().OnHideDebug();
        EXPECT_EQ(Module().GetFormCount(), 0u);
    }
    Factory.RemoveCreationInstruction(Base::CCRCString("DefaultGauge"));
    delete pButton;
    for (GUI::CGuiCommand* pCommand : Original)
        delete pCommand;
}

TEST_F(DebugModuleFixture, WithoutALevelShowingDoesNothing)
{
    PlaceCreep(TileCenter(3, 1));
    Game().DestroyCurrentLevel();
    Module().OnShowDebug();
    EXPECT_EQ(Module().GetFormCount(), 0u);
    EXPECT_EQ(Module().GetFormCounter(), 0u);
}

} // namespace
