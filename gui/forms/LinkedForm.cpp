/*
 * Shows a form until its delay has passed or its button is released, then hides it and shows the
 * next one, if any; each showing starts the clock from zero.
 */
#include "gui/forms/LinkedForm.h"

namespace GUI
{
void CLinkedForm::SetNext(CLinkedForm* _pNext, float _fDelay)
{
    // The elapsed time is kept: after 3 seconds on show, a new delay of 2 advances at the next
    // update.
    m_fDelay = _fDelay;
    m_Next = Base::CHandle<CLinkedForm>(_pNext);
}

void CLinkedForm::SetNext(CLinkedForm* _pNext, Engine::MouseButton::Type _Button)
{
    m_fDelay = -1.0f;
    m_Next = Base::CHandle<CLinkedForm>(_pNext);
    m_AdvanceButton = _Button;
}

void CLinkedForm::Advance()
{
    Hide();
    // The next form may have been destroyed since it was set.
    if (CLinkedForm* pNext = m_Next.Get())
        pNext->Show();
}

void CLinkedForm::Update(float _fDeltaTime)
{
    CForm::Update(_fDeltaTime);
    if (!IsVisible())
        return;
    m_fElapsed += _fDeltaTime;
    if (m_fDelay != -1.0f && m_fDelay <= m_fElapsed)
        Advance();
}

void CLinkedForm::OnShow()
{
    CForm::OnShow();
    m_fElapsed = 0.0f;
}

bool CLinkedForm::HandleMouseButtonUp(const Engine::CMouse& /*_Mouse*/, Engine::MouseButton::Type _Button)
{
    // A delay other than -1 means the timer is in charge, and button releases are left to others.
    if (m_fDelay != -1.0f || _Button != m_AdvanceButton)
        return false;
    Advance();
    return true;
}
} // namespace GUI
