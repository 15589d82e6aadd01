#include "gui/widgets/RadioButton.h"

namespace GUI
{
CRadioButton::~CRadioButton()
{
    Selected.RemoveAllSubscribers();
    Unselected.RemoveAllSubscribers();
}

void CRadioButton::Select()
{
    if (IsSelected())
        return;
    if (CWindow* pParent = GetParent())
    {
        for (CWindow* pSibling = pParent->GetFirstChild(); pSibling != nullptr; pSibling = pSibling->GetNextSibling())
        {
            if (pSibling == this)
                continue;
            CRadioButton* pRadio = Base::DynamicCast<CRadioButton>(pSibling);
            if (pRadio != nullptr && pRadio->IsSelected())
            {
                pRadio->RemoveStates(WindowState::Selected);
                pRadio->Unselected.Call(pRadio);
            }
        }
    }
    AddStates(WindowState::Selected);
    Selected.Call(this);
}

void CRadioButton::Unselect()
{
    if (!IsSelected())
        return;
    RemoveStates(WindowState::Selected);
    Unselected.Call(this);
}
} // namespace GUI
