// The one focus of the GUI, shared by every module: the forms that asked for
// it, the newest on top, so the previous one gets it back when the focused
// form goes away.
#pragma once

#include <vector>

namespace GUI
{
class CForm;

class CFocusManager
{
public:
    CFocusManager() = default;
    CFocusManager(const CFocusManager&) = delete;
    CFocusManager& operator=(const CFocusManager&) = delete;

    // A form's FocusChanged reaches here through its module.
    void OnFocusChanged(CForm* _pForm);
    // The form leaves the stack wherever it is.
    void RemoveForm(CForm* _pForm);
    // Null when no form has the focus.
    CForm* GetFocusedForm() const { return m_Forms.empty() ? nullptr : m_Forms.back(); }

private:
    std::vector<CForm*> m_Forms;
};
} // namespace GUI
