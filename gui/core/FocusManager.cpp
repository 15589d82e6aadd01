#include "gui/core/FocusManager.h"

#include "gui/forms/Form.h"

namespace GUI
{
void CFocusManager::Take(const CForm* _pForm)
{
    const auto oPlace = m_Places.find(_pForm);
    if (oPlace == m_Places.end())
        return;
    ++m_uVisited;
    m_FocusStack.erase(oPlace->second);
    m_Places.erase(oPlace);
    m_HiddenSince.erase(_pForm);
    m_bCopyStale = true;
}

void CFocusManager::MoveToTop(CForm* _pForm)
{
    const auto oPlace = m_Places.find(_pForm);
    if (oPlace != m_Places.end())
        m_FocusStack.splice(m_FocusStack.end(), m_FocusStack, oPlace->second);
    else
        m_Places.emplace(_pForm, m_FocusStack.insert(m_FocusStack.end(), _pForm));
    // A form given the focus while hidden is one the next look for hidden
    // forms must see.
    if (!_pForm->IsVisible())
        m_HiddenSince.insert(_pForm);
    m_bCopyStale = true;
}

void CFocusManager::OnFormHidden(const CForm* _pForm)
{
    if (m_Places.contains(_pForm))
        m_HiddenSince.insert(_pForm);
}

const std::vector<CForm*>& CFocusManager::GetFocusStack() const
{
    if (m_bCopyStale)
    {
        m_StackCopy.assign(m_FocusStack.begin(), m_FocusStack.end());
        m_bCopyStale = false;
    }
    return m_StackCopy;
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
    Take(_pForm);
}

void CFocusManager::FocusPrevious()
{
    // A form hidden while another had the focus never told us (its focus
    // flag did not change): it leaves now, so the focus never goes back to
    // a hidden form. Only the forms hidden since the last look can be such
    // forms; the top one, which is leaving, is left to its caller.
    if (!m_HiddenSince.empty() && !m_FocusStack.empty())
    {
        const CForm* pTop = m_FocusStack.back();
        std::vector<const CForm*> Hidden;
        for (auto oIter = m_HiddenSince.begin(); oIter != m_HiddenSince.end();)
        {
            ++m_uVisited;
            if (*oIter == pTop)
                ++oIter;
            else
            {
                if (!(*oIter)->IsVisible())
                    Hidden.push_back(*oIter);
                oIter = m_HiddenSince.erase(oIter);
            }
        }
        for (const CForm* pForm : Hidden)
            Take(pForm);
    }
    if (m_FocusStack.size() < 2)
    {
        m_pFocusedForm = nullptr;
        return;
    }
    CForm* pPrevious = *std::prev(m_FocusStack.end(), 2);
    // The stack is in order before the form is told: a handler of its focus
    // may remove, destroy or hide it, or focus another form, and what it
    // does then comes after this hand-over, not under it.
    m_pFocusedForm = pPrevious;
    MoveToTop(pPrevious);
    pPrevious->GainFocus();
}
} // namespace GUI
