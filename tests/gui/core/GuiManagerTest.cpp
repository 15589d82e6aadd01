// The GUI manager and its modules driven through the application's input
// handlers: which form an event reaches, what is drawn in which order,
// forms destroyed from inside their own events, and modules that go while
// forms still list them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/Actor.h"
#include "gui/core/FocusManager.h"
#include "gui/forms/Form.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/IdleGuiManager.h"
#include "tests/support/TestSupport.h"

namespace
{
using TestSupport::CProbeForm;

std::string GoldenPath(const char* _szName)
{
    return std::string(OSTRAVEL_TEST_FIXTURES) + "/fixtures/" + _szName;
}

class GuiManagerTest : public ::testing::Test
{
protected:
    CProbeForm* AddProbe(GUI::CGuiModule* _pModule, const std::string& _strName, bool _bTakes = false)
    {
        auto* pForm = new CProbeForm(_strName, &m_Harness);
        pForm->m_bTakes = _bTakes;
        pForm->m_pJournal = &m_Journal;
        _pModule->AddForm(pForm);
        return pForm;
    }

    TestSupport::CGuiHarness m_Harness;
    GUI::CGuiManager& m_Gui = m_Harness.Gui();
    std::vector<std::string> m_Journal;
};

TEST_F(GuiManagerTest, ManagerAnswersItsClassesAndIsTheApplications)
{
    Base::CActor* pActor = &m_Gui;
    EXPECT_TRUE(pActor->IsTypeOf(GUI::CGuiManager::GetStaticType()));
    EXPECT_TRUE(pActor->IsTypeOf(Base::CStateMachine::GetStaticType()));
    EXPECT_TRUE(pActor->IsTypeOf(Engine::IGuiManager::GetStaticType()));
    EXPECT_TRUE(pActor->IsTypeOf(Engine::IRenderable::GetStaticType()));
    EXPECT_EQ(GUI::GetGuiManager(), &m_Gui);
    EXPECT_EQ(GUI::GetScreenResolution(), Engine::CUInt2(1024, 768));
    ASSERT_NE(m_Gui.GetSystemModule(), nullptr);
    EXPECT_TRUE(m_Gui.GetSystemModule()->DoesHandleInputs());
    EXPECT_EQ(m_Gui.GetModuleCount(), 0u);
}

// Another class in the application's GUI slot is a fatal bad cast.
TEST_F(GuiManagerTest, ForeignGuiManagerIsFatal)
{
    TestSupport::CIdleGuiManager Foreign;
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CFatalThrows Fatal;
    m_Harness.App().m_pGuiManager = &Foreign;
    EXPECT_THROW(GUI::GetGuiManager(), TestSupport::CFatalThrown);
    m_Harness.App().m_pGuiManager = nullptr;
    EXPECT_EQ(GUI::GetGuiManager(), nullptr);
    m_Harness.App().m_pGuiManager = &m_Gui;
    EXPECT_TRUE(Reports.Contains("Bad cast, object type is not this one"));
}

// One press over forms of the system module and of two modules: the system
// module is asked first, then the newest module; inside a module the form
// added last first; the first form that takes it ends the walk.
TEST_F(GuiManagerTest, InputGoesToTheSystemModuleThenModulesFromTheNewest)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<std::string> m_Takers;
        std::vector<std::string> m_Expected;
        bool m_bHandled;
    };
    const SCase Cases[] = {
        {"nobody takes it", {}, {"sys", "new.2", "new.1", "old.1"}, false},
        {"system module takes it", {"sys"}, {"sys"}, true},
        {"last form of the newest module", {"new.2", "new.1", "old.1"}, {"sys", "new.2"}, true},
        {"first form of the newest module", {"new.1", "old.1"}, {"sys", "new.2", "new.1"}, true},
        {"older module", {"old.1"}, {"sys", "new.2", "new.1", "old.1"}, true},
    };
    GUI::CGuiModule* pOld = m_Gui.CreateModule("Old");
    GUI::CGuiModule* pNew = m_Gui.CreateModule("New");
    pOld->ActivateInputHandle();
    pNew->ActivateInputHandle();
    const std::vector<std::pair<std::string, CProbeForm*>> Probes = {
        {"sys", AddProbe(m_Gui.GetSystemModule(), "sys")},
        {"old.1", AddProbe(pOld, "old.1")},
        {"new.1", AddProbe(pNew, "new.1")},
        {"new.2", AddProbe(pNew, "new.2")},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        for (const auto& Probe : Probes)
            Probe.second->m_bTakes =
                std::find(Case.m_Takers.begin(), Case.m_Takers.end(), Probe.first) != Case.m_Takers.end();
        // Every call of the mouse and the keyboard takes the same walk.
        const std::vector<std::pair<const char*, std::function<bool()>>> Calls = {
            {"move", [&] { return m_Harness.MoveMouse(10, 10); }},
            {"down", [&] { return m_Harness.PressMouse(); }},
            {"up", [&] { return m_Harness.ReleaseMouse(); }},
            {"wheel", [&] { return m_Harness.Wheel(1.0f); }},
            {"key down", [&] { return m_Harness.KeyDown(Engine::KeyScanCode::Value(0x1C)); }},
            {"key held", [&] { return m_Harness.KeyHeld(Engine::KeyScanCode::Value(0x1C)); }},
            {"key up", [&] { return m_Harness.KeyUp(Engine::KeyScanCode::Value(0x1C)); }},
            {"char", [&] { return m_Harness.Char('a'); }},
        };
        for (const auto& Call : Calls)
        {
            SCOPED_TRACE(Call.first);
            m_Journal.clear();
            EXPECT_EQ(Call.second(), Case.m_bHandled);
            EXPECT_EQ(m_Journal, Case.m_Expected);
        }
    }
    m_Gui.GetSystemModule()->Clear(true);
}

// Modules that do not handle input, hidden modules and hidden forms are
// passed over; a hidden form is still updated.
TEST_F(GuiManagerTest, DeafModulesHiddenModulesAndHiddenFormsGetNoInput)
{
    GUI::CGuiModule* pDeaf = m_Gui.CreateModule("Deaf");
    GUI::CGuiModule* pHidden = m_Gui.CreateModule("Hidden");
    GUI::CGuiModule* pOpen = m_Gui.CreateModule("Open");
    pHidden->ActivateInputHandle();
    pHidden->Hide();
    pOpen->ActivateInputHandle();
    AddProbe(pDeaf, "deaf", true);
    AddProbe(pHidden, "hidden module", true);
    CProbeForm* pHiddenForm = AddProbe(pOpen, "hidden form", true);
    pHiddenForm->Hide();
    AddProbe(pOpen, "open");

    EXPECT_FALSE(m_Harness.Click(10, 10));
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"open", "open", "open"}));

    m_Harness.Update();
    EXPECT_EQ(pHiddenForm->m_uUpdates, 1u);
}

// A handler that switches its module's input off ends the offer there: the
// module's other forms are not asked, and the next event passes it by.
TEST_F(GuiManagerTest, InputSwitchedOffByAHandlerReachesNoOtherFormOfTheModule)
{
    GUI::CGuiModule* pModule = m_Gui.CreateModule("Menu");
    pModule->ActivateInputHandle();
    CProbeForm* pLower = AddProbe(pModule, "lower");
    CProbeForm* pUpper = AddProbe(pModule, "upper");
    pUpper->m_OnCall = [pModule](CProbeForm*) { pModule->DeactivateInputHandle(); };

    EXPECT_FALSE(m_Harness.PressMouse());
    EXPECT_EQ(m_Journal, std::vector<std::string>{"upper"});
    EXPECT_EQ(pLower->m_uCalls, 0u);
    EXPECT_FALSE(m_Harness.PressMouse());
    EXPECT_EQ(pUpper->m_uCalls, 1u);
    m_Gui.DestroyModule(pModule);
}

TEST_F(GuiManagerTest, ModulesByNameAndADuplicateNameIsFatal)
{
    GUI::CGuiModule* pMenu = m_Gui.CreateModule("Menu");
    EXPECT_EQ(m_Gui.GetModule(Base::CString("Menu")), pMenu);
    EXPECT_EQ(m_Gui.GetModule(0u), pMenu);
    // The system module is never found by name, so its name is free.
    EXPECT_EQ(m_Gui.GetModule(Base::CString("SystemModule")), nullptr);
    GUI::CGuiModule* pSecondSystem = m_Gui.CreateModule("SystemModule");
    EXPECT_NE(pSecondSystem, m_Gui.GetSystemModule());
    EXPECT_EQ(m_Gui.GetModuleCount(), 2u);

    TestSupport::CAssertionRecorder Reports;
    TestSupport::CFatalThrows Fatal;
    EXPECT_THROW(m_Gui.CreateModule("Menu"), TestSupport::CFatalThrown);
    EXPECT_TRUE(Reports.Contains("!GetModule(_name)"));
    EXPECT_TRUE(Reports.Contains("A module called 'Menu' already exists"));
    EXPECT_EQ(m_Gui.GetModuleCount(), 2u);

    m_Gui.DestroyModule(pSecondSystem);
    m_Gui.DestroyModule(nullptr);
    EXPECT_EQ(m_Gui.GetModuleCount(), 1u);
}

// A form that destroys itself inside its own event stays alive until the
// module's next update, after every form was updated, and is deleted once.
TEST_F(GuiManagerTest, FormDestroyedDuringItsOwnEventIsDeletedAtTheNextUpdate)
{
    GUI::CGuiModule* pModule = m_Gui.CreateModule("Dialogs");
    pModule->ActivateInputHandle();
    CProbeForm* pOther = AddProbe(pModule, "other");
    static unsigned s_uDeleted;
    s_uDeleted = 0;
    struct CCountedForm : CProbeForm
    {
        using CProbeForm::CProbeForm;
        ~CCountedForm() override { ++s_uDeleted; }
    };
    auto* pDialog = new CCountedForm("dialog");
    pDialog->m_bTakes = true;
    pModule->AddForm(pDialog);
    // Closed twice by its own press: queued once.
    pDialog->m_OnCall = [pModule](CProbeForm* _pSelf) {
        pModule->DestroyForm(_pSelf);
        pModule->DestroyForm(_pSelf);
    };

    EXPECT_TRUE(m_Harness.PressMouse());
    EXPECT_FALSE(m_Harness.ReleaseMouse());
    EXPECT_EQ(s_uDeleted, 0u);
    EXPECT_EQ(pModule->GetFormCount(), 1u);
    EXPECT_EQ(pModule->GetForm(0u), pOther);
    // Out of the module at once: the release reached the other form only.
    EXPECT_EQ(pDialog->m_uCalls, 1u);
    EXPECT_EQ(pOther->m_uCalls, 1u);

    m_Harness.Update();
    EXPECT_EQ(s_uDeleted, 1u);
    EXPECT_EQ(pOther->m_uUpdates, 1u);
    m_Harness.Update();
    EXPECT_EQ(s_uDeleted, 1u);
}

TEST_F(GuiManagerTest, ClearWithoutDestroyLeavesTheFormsAliveAndListening)
{
    GUI::CGuiModule* pModule = m_Gui.CreateModule("Menu");
    CProbeForm* pForm = AddProbe(pModule, "menu");
    EXPECT_EQ(pModule->GetForm(Base::CString("menu")), pForm);
    pModule->Clear(false);
    EXPECT_EQ(pModule->GetFormCount(), 0u);
    EXPECT_TRUE(pForm->FocusChanged.HasSubscribers());
    // Still reaches the focus manager through the module.
    pForm->GainFocus();
    EXPECT_EQ(m_Gui.GetFocusManager()->GetFocusedForm(), pForm);
    pModule->RemoveForm(pForm);
    EXPECT_FALSE(pForm->FocusChanged.HasSubscribers());
    EXPECT_EQ(m_Gui.GetFocusManager()->GetFocusedForm(), nullptr);
    delete pForm;
}

// A module deleted while forms still list its subscriber (dropped by
// Clear(false), or never removed) leaves none behind: raising the forms'
// event afterwards touches nothing freed.
TEST_F(GuiManagerTest, DestroyedModuleLeavesNoSubscriptionBehind)
{
    GUI::CGuiModule* pModule = m_Gui.CreateModule("Menu");
    CProbeForm* pDropped = AddProbe(pModule, "dropped");
    pModule->Clear(false);
    CProbeForm* pKept = AddProbe(pModule, "kept");

    m_Gui.DestroyModule(pModule);
    for (CProbeForm* pForm : {pDropped, pKept})
    {
        EXPECT_FALSE(pForm->FocusChanged.HasSubscribers());
        pForm->FocusChanged.Call(pForm);
        m_Gui.GetFocusManager()->RemoveForm(pForm);
        delete pForm;
    }
}

// A form freed by its owner while a module still listens to it (dropped by
// Clear(false)) or holds it, and while the focus manager remembers it: both
// forget it, and what comes after touches nothing freed.
TEST_F(GuiManagerTest, FreedFormIsForgottenByItsModuleAndTheFocusManager)
{
    GUI::CGuiModule* pModule = m_Gui.CreateModule("Menu");
    pModule->ActivateInputHandle();
    CProbeForm* pDropped = AddProbe(pModule, "dropped");
    pDropped->Show();
    pModule->Clear(false);
    CProbeForm* pHeld = AddProbe(pModule, "held");
    pHeld->Show();
    pDropped->GainFocus();
    ASSERT_EQ(m_Gui.GetFocusManager()->GetFocusedForm(), pDropped);

    GUI::DestroyWindow(pDropped);
    EXPECT_EQ(m_Gui.GetFocusManager()->GetFocusedForm(), nullptr);
    const std::vector<GUI::CForm*>& Stack = m_Gui.GetFocusManager()->GetFocusStack();
    EXPECT_EQ(std::count(Stack.begin(), Stack.end(), static_cast<GUI::CForm*>(pDropped)), 0);
    pHeld->GainFocus();
    EXPECT_EQ(m_Gui.GetFocusManager()->GetFocusedForm(), pHeld);

    GUI::DestroyWindow(pHeld);
    EXPECT_EQ(pModule->GetFormCount(), 0u);
    EXPECT_EQ(m_Gui.GetFocusManager()->GetFocusedForm(), nullptr);
    EXPECT_TRUE(m_Gui.GetFocusManager()->GetFocusStack().empty());
    EXPECT_FALSE(m_Harness.PressMouse());
    m_Harness.Update();
    m_Harness.RenderFrame();
    m_Gui.DestroyModule(pModule);
}

// Destroying a module from a form's input handler waits for nothing, and the
// walk goes on safely past it.
TEST_F(GuiManagerTest, ModuleDestroyedDuringInputIsNotAskedAgain)
{
    GUI::CGuiModule* pOld = m_Gui.CreateModule("Old");
    GUI::CGuiModule* pNew = m_Gui.CreateModule("New");
    pOld->ActivateInputHandle();
    pNew->ActivateInputHandle();
    AddProbe(pOld, "old");
    CProbeForm* pNewForm = AddProbe(pNew, "new");
    pNewForm->m_OnCall = [this, pOld](CProbeForm*) {
        if (m_Gui.GetModule(Base::CString("Old")) == nullptr)
            return;
        pOld->Clear(true);
        m_Gui.DestroyModule(pOld);
    };
    EXPECT_FALSE(m_Harness.PressMouse());
    EXPECT_EQ(m_Journal, std::vector<std::string>{"new"});
    EXPECT_EQ(m_Gui.GetModuleCount(), 1u);
}

// A form's handler destroying its own module: the module is still on the
// call stack, so it goes once the input has been offered, not under it.
TEST_F(GuiManagerTest, ModuleDestroyedByItsOwnFormGoesAfterTheInput)
{
    GUI::CGuiModule* pModule = m_Gui.CreateModule("Menu");
    pModule->ActivateInputHandle();
    CProbeForm* pBelow = AddProbe(pModule, "below");
    CProbeForm* pForm = AddProbe(pModule, "menu");
    pForm->m_OnCall = [this, pModule](CProbeForm*) {
        m_Gui.DestroyModule(pModule);
        EXPECT_EQ(m_Gui.GetModuleCount(), 0u);
    };
    m_Harness.PressMouse();
    EXPECT_EQ(m_Journal, std::vector<std::string>{"menu"});
    EXPECT_EQ(m_Gui.GetModule(Base::CString("Menu")), nullptr);
    EXPECT_FALSE(m_Harness.PressMouse());
    EXPECT_EQ(m_Journal.size(), 1u);
    // The module's forms are not its to delete.
    for (CProbeForm* pProbe : {pBelow, pForm})
    {
        m_Gui.GetFocusManager()->RemoveForm(pProbe);
        delete pProbe;
    }
}

// Modules from the oldest, then the system module: later forms lie on top;
// hidden forms and hidden modules draw nothing.
TEST_F(GuiManagerTest, DrawOrderMatchesTheGolden)
{
    GUI::CGuiModule* pOld = m_Gui.CreateModule("Old");
    GUI::CGuiModule* pNew = m_Gui.CreateModule("New");
    GUI::CGuiModule* pHiddenModule = m_Gui.CreateModule("Hidden");
    pHiddenModule->Hide();
    auto Place = [](GUI::CWindow* _pWindow, float _fX, float _fY, float _fW, float _fH) {
        _pWindow->SetAbsolutePosition(Maths::C2DVector<float>(_fX, _fY));
        _pWindow->SetAbsoluteSize(CSize2f(_fW, _fH));
    };
    auto AddSolid = [&](GUI::CGuiModule* _pModule, const char* _szName, uint32_t _Argb) {
        auto* pForm = new CProbeForm(_szName, &m_Harness, _Argb);
        _pModule->AddForm(pForm);
        return pForm;
    };
    Place(AddSolid(pOld, "back", 0xFF3050A0u), 64, 64, 640, 480);
    CProbeForm* pOnTop = AddSolid(pOld, "front", 0xFFE0C020u);
    Place(pOnTop, 128, 128, 256, 256);
    CProbeForm* pWithChild = AddSolid(pNew, "new", 0xFF20A040u);
    Place(pWithChild, 320, 256, 384, 320);
    auto* pChild = new TestSupport::CSolidWindow(Base::CCRCString("child"), m_Harness, 0xFFFFFFFFu);
    pWithChild->AddChildOnEnd(pChild);
    Place(pChild, 32, 32, 64, 64);
    CProbeForm* pHiddenForm = AddSolid(pNew, "hidden form", 0xFFFF00FFu);
    Place(pHiddenForm, 0, 0, 1024, 768);
    pHiddenForm->Hide();
    Place(AddSolid(pHiddenModule, "in hidden module", 0xFFFF00FFu), 0, 0, 1024, 768);
    Place(AddSolid(m_Gui.GetSystemModule(), "system", 0xFFC03030u), 640, 512, 256, 192);

    m_Harness.RenderFrame();
    const std::vector<uint8_t> Frame = m_Harness.RenderFrame();
    const Engine::CUInt2 Size = m_Harness.GetFrameSize();
    ASSERT_EQ(Frame.size(), size_t(Size.x) * Size.y * 4);
    RenderTest::ExpectMatchesGolden(Frame, Size.x, Size.y, GoldenPath("GuiDrawOrder.png"));
}
} // namespace

namespace
{
// Whether a module still holds a form is asked per form in every update and
// input offer, and a clear takes every form out: each costs the module's
// forms once, not once per form (40,000 forms took seconds a frame).
TEST_F(GuiManagerTest, AModuleOfManyFormsCostsEachFrameInStepWithTheirCount)
{
    GUI::CGuiModule* pModule = m_Gui.CreateModule("Many");
    pModule->ActivateInputHandle();
    constexpr size_t kForms = 40000;
    for (size_t i = 0; i < kForms; ++i)
        pModule->AddForm(new GUI::CForm(Base::CCRCString("Many")));
    CProbeForm* pLast = AddProbe(pModule, "last", true);
    for (int iFrame = 0; iFrame < 3; ++iFrame)
        EXPECT_TRUE(m_Gui.Update(0.01f));
    EXPECT_TRUE(m_Harness.PressMouse());
    EXPECT_EQ(m_Journal, std::vector<std::string>{"last"});
    EXPECT_EQ(pModule->GetFormCount(), kForms + 1);
    const Base::CHandle<GUI::CForm> Last(pLast);
    pModule->Clear(true);
    EXPECT_EQ(pModule->GetFormCount(), 0u);
    EXPECT_FALSE(Last.IsAlive());
    EXPECT_FALSE(pModule->HoldsForm(pLast));
}
} // namespace
