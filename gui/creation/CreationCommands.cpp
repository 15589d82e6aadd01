/*
 * Builds a registered type from inside another build: the command keeps a type name and an
 * optional window name, then calls back into the component factory when it is applied.
 */
#include "gui/creation/CreationCommands.h"

#include "gui/creation/ComponentFactory.h"
#include "gui/core/GuiManager.h"

namespace GUI
{
void CGenericCreationCommand::SetParams(const Base::CArray<Base::CString>& _Params)
{
    if (_Params.GetSize() < 1)
    {
        Base::AssertMsg(false, "_paramsArray.GetSize() >= 1", "Create command with multiple params or without param.",
                        "", 0);
        return;
    }
    m_TypeName = Base::CCRCString(_Params[0]);
    // One word, or three or more, leaves m_WindowName as it was; only the first word is then used.
    if (_Params.GetSize() == 2)
        m_WindowName = Base::CCRCString(_Params[1]);
}

bool CGenericCreationCommand::Execute()
{
    Base::AssertMsg(false, "0", "Creation command should not be passed to the interpreter directly", "", 0);
    return true;
}

bool CGenericCreationCommand::ApplyToContext(CGuiCommandContext& _Context)
{
    // A default CCRCString counts as no name, so the context's name is used instead.
    const Base::CCRCString& Name = m_WindowName != Base::CCRCString() ? m_WindowName : _Context.m_Name;
    CGuiManager* pManager = GetGuiManager();
    CComponentFactory* pFactory = pManager != nullptr ? pManager->GetComponentFactory() : nullptr;
    BASE_ASSERT(pFactory != nullptr);
    // A failed build stores null too, so the context does not keep its earlier window.
    _Context.m_pCurrentWindow = pFactory != nullptr ? pFactory->CreateComponent(m_TypeName, Name) : nullptr;
    return _Context.m_pCurrentWindow != nullptr;
}
} // namespace GUI
