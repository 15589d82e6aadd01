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
    GUI::CWindow* pComponent = pFactory->CreateComponent(_FormTypeName, _FormName);
    BASE_FATAL_IF(pComponent == nullptr, "pComponent",
                  ("No component of type " + pFactory->GetTypeText(_FormTypeName) + " for a game form").c_str());
    GUI::CForm* pForm = Base::DynamicCast<GUI::CForm>(pComponent);
    if (pForm == nullptr)
    {
        // Nothing built may outlive the fatal error, should its handler
        // return control (tests make it throw).
        GUI::CComponentFactory::DestroyComponent(pComponent);
        Base::ReportBadCast();
    }
    m_FormId = pForm != nullptr ? pForm->GetHandleId() : Base::SHandleId();
    _pModule->AddForm(pForm);
    Activate();
}

CGameForm::~CGameForm()
{
    Deactivate();
    GUI::CGuiModule* pModule = GetModule();
    if (pModule != nullptr && GetParentActor() == pModule)
        (void)pModule->RemoveChildActor(this).release();
    // A form the module already destroyed (a script cleared it) is not
    // touched again.
    if (GUI::CForm* pForm = GetForm())
    {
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
