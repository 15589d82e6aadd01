/*
 * Ties a game-side actor to a GUI form that lives in a module. The constructor builds the form
 * through the component factory and adds it to the module; Show and Hide then move only the game
 * form in and out of the module's actor tree. Neither side is kept by raw pointer: module and form
 * are looked up by handle when needed, so either may vanish first. The destructor undoes both ties
 * as far as they still exist.
 */
#include "game/GameForm.h"

#include <memory>

#include "base/Assert.h"
#include "base/TypeInfo.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/forms/Form.h"

namespace Game
{
CGameForm::CGameForm(GUI::CGuiModule* _pModule, const Base::CCRCString& _FormTypeName,
                     const Base::CCRCString& _FormName)
    : m_Module(_pModule)
{
    GUI::CGuiManager* pGui = GUI::GetGuiManager();
    GUI::CComponentFactory* pFactory = pGui != nullptr ? pGui->GetComponentFactory() : nullptr;
    BASE_FATAL_IF(pFactory == nullptr || _pModule == nullptr, "GUI::GetGuiManager()->GetComponentFactory()",
                  "A game form needs the GUI manager and a module");
    // The type comes from the GUI's data: one that is missing or makes no
    // form leaves this game form empty, told, and the game goes on.
    GUI::CWindow* pComponent = pFactory->HasCreationInstruction(_FormTypeName)
                                   ? pFactory->CreateComponent(_FormTypeName, _FormName)
                                   : nullptr;
    GUI::CForm* pForm = Base::DynamicCast<GUI::CForm>(pComponent);
    if (pForm == nullptr)
    {
        // The factory may have made a window that is no form; it is not added to the module, so it
        // is destroyed here.
        GUI::CComponentFactory::DestroyComponent(pComponent);
        Base::AssertMsg(false, "pForm", (GetFormProblem(_FormTypeName) + ": the game form stays empty").c_str(), "", 0);
    }
    m_FormId = pForm != nullptr ? pForm->GetHandleId() : Base::SHandleId();
    if (pForm != nullptr)
        _pModule->AddForm(pForm);
    Activate();
}

Base::CString CGameForm::GetFormProblem(const Base::CCRCString& _FormTypeName, const Base::CString& _strTypeText)
{
    GUI::CGuiManager* pGui = GUI::GetGuiManager();
    GUI::CComponentFactory* pFactory = pGui != nullptr ? pGui->GetComponentFactory() : nullptr;
    if (pFactory == nullptr)
        return "no GUI runs";
    const Base::CString strType = _strTypeText.empty() ? pFactory->GetTypeText(_FormTypeName) : _strTypeText;
    if (!pFactory->HasCreationInstruction(_FormTypeName))
        return "the GUI's window types have no type " + strType;
    // That an instruction exists does not tell what it makes, so a trial window is built, cast and
    // destroyed again.
    GUI::CWindow* pProbe = pFactory->CreateComponent(_FormTypeName, Base::CCRCString("FormProbe"));
    const bool bForm = Base::DynamicCast<GUI::CForm>(pProbe) != nullptr;
    GUI::CComponentFactory::DestroyComponent(pProbe);
    return bForm ? Base::CString() : "the GUI's window type " + strType + " makes no form";
}

CGameForm::~CGameForm()
{
    Deactivate();
    GUI::CGuiModule* pModule = GetModule();
    // The tree hands back an owning pointer to this object; release() drops it, since letting it
    // delete would run this destructor a second time.
    if (pModule != nullptr && GetParentActor() == pModule)
        (void)pModule->RemoveChildActor(this).release();
    // A form the module already destroyed (a script cleared it) is not
    // touched again.
    if (GUI::CForm* pForm = GetForm())
    {
        // Out of the module first, so that the module does not keep a form that is about to be
        // destroyed.
        if (pModule != nullptr)
            pModule->RemoveForm(pForm);
        GUI::CComponentFactory::DestroyComponent(pForm);
    }
    m_FormId = Base::SHandleId();
    m_Module.Reset();
}

GUI::CForm* CGameForm::GetForm() const
{
    return Base::CHandle<GUI::CForm>::FromId(m_FormId).Get();
}

GUI::CGuiModule* CGameForm::GetModule() const
{
    return Base::DynamicCast<GUI::CGuiModule>(m_Module.Get());
}

bool CGameForm::IsShown() const
{
    GUI::CGuiModule* pModule = GetModule();
    return pModule != nullptr && GetParentActor() == pModule;
}

bool CGameForm::Show()
{
    GUI::CGuiModule* pModule = GetModule();
    // Shown already: the tree refuses a second parent, and the owner keeps
    // the game form.
    if (pModule == nullptr || IsShown())
        return IsShown();
    if (pModule->AddChildActor(std::unique_ptr<Base::CActor>(this)) == nullptr)
        return false;
    // The hook runs with the game form already in the tree, so IsShown is true inside it; Hide
    // likewise calls OnHide before leaving the tree.
    OnShow();
    Activate();
    return true;
}

void CGameForm::Hide()
{
    OnHide();
    GUI::CGuiModule* pModule = GetModule();
    Base::Assert(pModule != nullptr && GetParentActor() == pModule, "GetParentActor() == m_pModule", "", 0);
    if (pModule == nullptr)
        return;
    // The tree hands the game form back; its owner keeps it.
    (void)pModule->RemoveChildActor(this).release();
}
} // namespace Game
