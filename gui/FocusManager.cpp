#include "gui/FocusManager.h"

#include <algorithm>

#include "gui/Form.h"

namespace GUI
{
void CFocusManager::OnFocusChanged(CForm* _pForm)
{
    if (_pForm == nullptr)
        return;
    RemoveForm(_pForm);
    // A form that lost the focus (hidden, say) no longer asks for it.
    if (_pForm->HasFocus())
        m_Forms.push_back(_pForm);
}

void CFocusManager::RemoveForm(CForm* _pForm)
{
    m_Forms.erase(std::remove(m_Forms.begin(), m_Forms.end(), _pForm), m_Forms.end());
}
} // namespace GUI
