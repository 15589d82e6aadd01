#include "gui/FocusManager.h"

#include <algorithm>

namespace GUI
{
void CFocusManager::OnFocusChanged(CForm* _pForm)
{
    if (_pForm == nullptr)
        return;
    RemoveForm(_pForm);
    m_Forms.push_back(_pForm);
}

void CFocusManager::RemoveForm(CForm* _pForm)
{
    m_Forms.erase(std::remove(m_Forms.begin(), m_Forms.end(), _pForm), m_Forms.end());
}
} // namespace GUI
