/*
 * Keeps the checked flag in the window states and changes it before raising CheckedChanged, so a
 * handler that asks IsChecked gets the new value.
 */
#include "gui/widgets/CheckBox.h"

namespace GUI
{
void CCheckBox::Check()
{
    if (IsChecked())
        return;
    AddStates(WindowState::Checked);
    CheckedChanged.Call(this);
}

void CCheckBox::Uncheck()
{
    if (!IsChecked())
        return;
    RemoveStates(WindowState::Checked);
    CheckedChanged.Call(this);
}

void CCheckBox::SetChecked(bool _bChecked)
{
    if (_bChecked)
        Check();
    else
        Uncheck();
}

void CCheckBox::OnClick()
{
    if (IsChecked())
        Uncheck();
    else
        Check();
}
} // namespace GUI
