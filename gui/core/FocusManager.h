// The one keyboard focus of the GUI, shared by every module: at most one
// form has it, and when the focused form goes away the form focused before
// it, if still shown, gets it back.
#pragma once

#include <vector>

#include "base/Uncopyable.h"

namespace GUI
{
class CForm;

class CFocusManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CFocusManager, Base::IUncopyable)
public:
    CFocusManager() = default;

    // Every form's FocusChanged reaches here through its module. Re-entered
    // from the LoseFocus and GainFocus calls it makes itself.
    void OnFocusChanged(CForm* _pForm);
    // A form leaving its module: the focus goes back to the previous form
    // when it was the focused one.
    void RemoveForm(CForm* _pForm);
    void FocusPrevious();
    // A form being freed: forgotten without a word to any form, so nothing
    // runs inside its destruction; the focus is nobody's until a form takes it.
    void ForgetForm(const CForm* _pForm);

    CForm* GetFocusedForm() const { return m_pFocusedForm; }
    const std::vector<CForm*>& GetFocusStack() const { return m_FocusStack; }

private:
    void MoveToTop(CForm* _pForm);

    // Forms that had the focus and are still shown, the latest last.
    std::vector<CForm*> m_FocusStack;
    CForm* m_pFocusedForm = nullptr;
};
} // namespace GUI
