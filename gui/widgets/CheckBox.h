// A button whose click toggles a checked flag; every change of the flag, and
// only a change, raises CheckedChanged.
#pragma once

#include "base/Event.h"
#include "gui/widgets/Button.h"

namespace GUI
{
class CCheckBox : public CButtonBase
{
    BASE_DECLARE_TYPE(CCheckBox, CButtonBase)
public:
    using CheckBoxEvent = Base::CEvent<void(CCheckBox*)>;

    explicit CCheckBox(const Base::CCRCString& _Name) : CButtonBase(_Name) {}
    ~CCheckBox() override { CheckedChanged.RemoveAllSubscribers(); }

    bool IsChecked() const { return (GetStates() & WindowState::Checked) != 0; }
    void Check();
    void Uncheck();
    void SetChecked(bool _bChecked);

    void RegisterToEventCheckedChanged(CheckBoxEvent::Subscriber* _pS) { CheckedChanged.AddSubscriber(_pS); }
    void UnregisterFromEventCheckedChanged(CheckBoxEvent::Subscriber* _pS) { CheckedChanged.RemoveSubscriber(_pS); }

    CheckBoxEvent CheckedChanged;

protected:
    void OnClick() override;
};
} // namespace GUI
