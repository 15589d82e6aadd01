// A button that stays selected once clicked; the radio buttons sharing a
// parent form one group, in which selecting one unselects the others first.
#pragma once

#include "base/Event.h"
#include "gui/widgets/Button.h"

namespace GUI
{
class CRadioButton : public CButtonBase
{
    BASE_DECLARE_TYPE(CRadioButton, CButtonBase)
public:
    using RadioButtonEvent = Base::CEvent<void(CRadioButton*)>;

    explicit CRadioButton(const Base::CCRCString& _Name) : CButtonBase(_Name) {}
    ~CRadioButton() override;

    bool IsSelected() const { return (GetStates() & WindowState::Selected) != 0; }
    // The group's Unselected events come before this button's Selected.
    // Asked (or Unselect asked) by a handler of a selection under way, it
    // waits until that selection is done.
    void Select();
    // May leave the group without a selection.
    void Unselect();

    void RegisterToEventSelected(RadioButtonEvent::Subscriber* _pS) { Selected.AddSubscriber(_pS); }
    void UnregisterFromEventSelected(RadioButtonEvent::Subscriber* _pS) { Selected.RemoveSubscriber(_pS); }
    void RegisterToEventUnselected(RadioButtonEvent::Subscriber* _pS) { Unselected.AddSubscriber(_pS); }
    void UnregisterFromEventUnselected(RadioButtonEvent::Subscriber* _pS) { Unselected.RemoveSubscriber(_pS); }

    RadioButtonEvent Selected;
    RadioButtonEvent Unselected;

protected:
    void OnClick() override { Select(); }

private:
    // The group's Unselected events, then this button's Selected.
    void SelectInGroup();
};
} // namespace GUI
