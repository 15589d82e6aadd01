#include "gui/core/FocusManager.h"

#include <algorithm>

#include "gui/forms/Form.h"

namespace GUI
{
void CFocusManager::Take(const CForm* _pForm)
{
    const auto oPlace = m_Places.find(_pForm);
    if (oPlace == m_Places.end())
        return;
    ++m_uVisited;
    m_FocusStack[oPlace->second] = nullptr;
    m_Places.erase(oPlace);
    if (++m_uHoles * 2 > m_FocusStack.size())
        CloseHoles();
}

void CFocusManager::CloseHoles() const
{
    if (m_uHoles == 0)
        return;
    m_uHoles = 0;
    std::erase(m_FocusStack, nullptr);
    Reindex();
}

void CFocusManager::Reindex() const
{
    m_uVisited += m_FocusStack.size();
    m_Places.clear();
    for (size_t i = 0; i < m_FocusStack.size(); ++i)
        m_Places[m_FocusStack[i]] = i;
}

void CFocusManager::MoveToTop(CForm* _pForm)
{
    Take(_pForm);
    m_Places[_pForm] = m_FocusStack.size();
    m_FocusStack.push_back(_pForm);
}

const std::vector<CForm*>& CFocusManager::GetFocusStack() const
{
    CloseHoles();
    return m_FocusStack;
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
        Take(_pForm);
}

void CFocusManager::RemoveForm(CForm* _pForm)
{
    if (_pForm != nullptr && _pForm == m_pFocusedForm)
        FocusPrevious();
    Take(_pForm);
}

void CFocusManager::ForgetForm(const CForm* _pForm)
{
    if (_pForm == m_pFocusedForm)
        m_pFocusedForm = nullptr;
    // A form stands in the stack once at most.
    Take(_pForm);
}

void CFocusManager::FocusPrevious()
{
    // A form hidden while another had the focus never told us (its focus
    // flag did not change): it leaves now, so the focus never goes back to
    // a hidden form.
    CloseHoles();
    if (!m_FocusStack.empty())
    {
        m_FocusStack.erase(std::remove_if(m_FocusStack.begin(), m_FocusStack.end() - 1,
                                          [](const CForm* _pForm) { return !_pForm->IsVisible(); }),
                           m_FocusStack.end() - 1);
        Reindex();
    }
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
