#include "gui/core/FocusManager.h"

#include <algorithm>

#include "gui/forms/Form.h"

namespace GUI
{
namespace
{
void EraseFirst(std::vector<CForm*>& _Forms, const CForm* _pForm)
{
    auto oIter = std::find(_Forms.begin(), _Forms.end(), _pForm);
    if (oIter != _Forms.end())
        _Forms.erase(oIter);
}
} // namespace

void CFocusManager::MoveToTop(CForm* _pForm)
{
    EraseFirst(m_FocusStack, _pForm);
    m_FocusStack.push_back(_pForm);
}

void CFocusManager::OnFocusChanged(CForm* _pForm)
{
    if (_pForm == nullptr)
        return;
    if (_pForm->HasFocus())
    {
        if (_pForm == m_pFocusedForm)
            return;
        // The hand-over is complete before the previous form is told: a
        // handler of its loss may destroy, remove or hide the form taking
        // the focus, or focus yet another one, and that comes after this.
        CForm* pPrevious = m_pFocusedForm;
        m_pFocusedForm = _pForm;
        MoveToTop(_pForm);
        if (pPrevious != nullptr)
            pPrevious->LoseFocus();
        return;
    }
    if (_pForm == m_pFocusedForm)
        FocusPrevious();
    if (!_pForm->IsVisible())
        EraseFirst(m_FocusStack, _pForm);
}

void CFocusManager::RemoveForm(CForm* _pForm)
{
    if (_pForm != nullptr && _pForm == m_pFocusedForm)
        FocusPrevious();
    EraseFirst(m_FocusStack, _pForm);
}

void CFocusManager::ForgetForm(const CForm* _pForm)
{
    if (_pForm == m_pFocusedForm)
        m_pFocusedForm = nullptr;
    m_FocusStack.erase(std::remove(m_FocusStack.begin(), m_FocusStack.end(), _pForm), m_FocusStack.end());
}

void CFocusManager::FocusPrevious()
{
    // A form hidden while another had the focus never told us (its focus
    // flag did not change): it leaves now, so the focus never goes back to
    // a hidden form.
    if (!m_FocusStack.empty())
        m_FocusStack.erase(std::remove_if(m_FocusStack.begin(), m_FocusStack.end() - 1,
                                          [](const CForm* _pForm) { return !_pForm->IsVisible(); }),
                           m_FocusStack.end() - 1);
    if (m_FocusStack.size() < 2)
    {
        m_pFocusedForm = nullptr;
        return;
    }
    CForm* pPrevious = m_FocusStack[m_FocusStack.size() - 2];
    // The stack is in order before the form is told: a handler of its focus
    // may remove, destroy or hide it, or focus another form, and what it
    // does then comes after this hand-over, not under it.
    m_pFocusedForm = pPrevious;
    MoveToTop(pPrevious);
    pPrevious->GainFocus();
}
} // namespace GUI
