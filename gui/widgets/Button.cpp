/*
 * Turns mouse events into window state bits, which are the only record of how far a press has
 * come. A left press over the button trades Over for Down; the release there trades them back and
 * then calls OnClick. Disabling or locking a hovered button takes the hover away through Leave,
 * and undoing either brings it back if the last position stored by OnMouseMove is over the button.
 */
#include "gui/widgets/Button.h"

namespace GUI
{
CButtonBase::CButtonBase(const Base::CCRCString& _Name) : CComponent(_Name)
{
}

void CButtonBase::Press()
{
    if (IsDown())
        return;
    RemoveStates(WindowState::Over);
    AddStates(WindowState::Down);
}

void CButtonBase::Release()
{
    if (!IsDown())
        return;
    RemoveStates(WindowState::Down);
    AddStates(WindowState::Over);
}

void CButtonBase::Leave()
{
    if (!IsOver())
        return;
    RemoveStates(WindowState::Over);
    RemoveStates(WindowState::Down);
}

void CButtonBase::Enter()
{
    AddStates(WindowState::Over);
}

void CButtonBase::Disable()
{
    if (!IsEnabled())
        return;
    const bool bWasOver = IsOver();
    AddStates(WindowState::Disabled);
    if (bWasOver)
        Leave();
}

void CButtonBase::Enable()
{
    if (IsEnabled())
        return;
    RemoveStates(WindowState::Disabled);
    if (IsPositionOver(m_vMousePosition) && !IsOver())
        Enter();
}

void CButtonBase::Lock()
{
    if (IsLocked())
        return;
    const bool bWasOver = IsOver();
    AddStates(WindowState::Locked);
    if (bWasOver)
        Leave();
}

void CButtonBase::Unlock()
{
    if (!IsLocked())
        return;
    RemoveStates(WindowState::Locked);
    if (IsPositionOver(m_vMousePosition) && !IsOver())
        Enter();
}

void CButtonBase::SetLocked(bool _bLocked)
{
    if (_bLocked)
        Lock();
    else
        Unlock();
}

bool CButtonBase::OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    if (!IsEnabled())
        return false;
    if (IsPositionOver(_Mouse.GetPosition()))
    {
        if (_Button == Engine::MouseButton::LeftButton)
            Press();
        // A press of another mouse button is taken here too, though it changes no state.
        return true;
    }
    Release();
    return false;
}

bool CButtonBase::OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    // Without an earlier press the button is not Down, so dragging onto it and letting go there is
    // no click.
    if (!IsEnabled() || _Button != Engine::MouseButton::LeftButton || !IsPositionOver(_Mouse.GetPosition()) ||
        !IsDown())
        return false;
    // Released before OnClick, so a click handler finds the button no longer Down.
    Release();
    OnClick();
    return true;
}

bool CButtonBase::OnMouseMove(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>& /*_Delta*/)
{
    // Stored even while disabled, because Enable needs the current position to decide whether to
    // hover.
    m_vMousePosition = _Mouse.GetPosition();
    if (!IsEnabled())
        return false;
    if (IsPositionOver(m_vMousePosition))
    {
        if (!IsOver())
            Enter();
    }
    else
    {
        Leave();
    }
    return false;
}

bool CButtonBase::OnMouseWheel(const Engine::CMouse& _Mouse, float /*_fDelta*/)
{
    if (!IsEnabled())
        return false;
    // The wheel is taken over the button although it has no effect on it.
    return IsPositionOver(_Mouse.GetPosition());
}
} // namespace GUI
