/*
 * Holds one frame's pointer, wheel and button state and offers the changes to listeners. NewFrame
 * must run before the frame's input is recorded, and Dispatch after it: settling in between would
 * turn a fresh press into a held button and lose its event.
 */
#include "engine/app/Mouse.h"

#include <algorithm>

namespace Engine
{
namespace
{
// Buttons share the keys' four states and settle the same way.
void Settle(uint32_t& _State)
{
    if (_State == KeyPressed)
        _State = KeyDown;
    else if (_State == KeyReleased)
        _State = KeyUp;
}

// Indexed walk over the live list: a listener may remove itself (or another
// one) while it is called, and nothing removed is called afterwards.
template <class Call>
void Offer(const std::vector<IHandlesMouseEvents*>& _Listeners, Call _Call)
{
    // The size is read again on each pass because a call may change the list. A listener that
    // returns true ends the walk, so those added earlier have priority.
    for (size_t i = 0; i < _Listeners.size(); ++i)
    {
        if (_Call(*_Listeners[i]))
            return;
    }
}
} // namespace

void CMouse::NewFrame()
{
    m_fWheel = 0.0f;
    // Dispatch measures movement from here, so moves from (10, 10) through (14, 10) to (15, 12)
    // reach listeners as one delta of (5, 2).
    m_PreviousPosition = m_Position;
    Settle(m_LeftButton);
    Settle(m_MiddleButton);
    Settle(m_RightButton);
}

void CMouse::Dispatch()
{
    if (m_Position != m_PreviousPosition)
    {
        const Maths::C2DVector<float> Delta = m_Position - m_PreviousPosition;
        Offer(m_Listeners, [&](IHandlesMouseEvents& _L) { return _L.OnMouseMove(*this, Delta); });
    }
    DispatchButton(m_LeftButton, MouseButton::LeftButton);
    DispatchButton(m_RightButton, MouseButton::RightButton);
    DispatchButton(m_MiddleButton, MouseButton::MiddleButton);
    if (m_fWheel != 0.0f)
    {
        // Copied so that each listener is offered the same amount, even if m_fWheel changes during
        // the walk.
        const float fWheel = m_fWheel;
        Offer(m_Listeners, [&](IHandlesMouseEvents& _L) { return _L.OnMouseWheel(*this, fWheel); });
    }
}

void CMouse::DispatchButton(uint32_t _State, MouseButton::Type _Button)
{
    // Only the two one-frame states raise events; a button held down or left up raises none.
    if (_State == KeyPressed)
        Offer(m_Listeners, [&](IHandlesMouseEvents& _L) { return _L.OnMouseButtonDown(*this, _Button); });
    else if (_State == KeyReleased)
        Offer(m_Listeners, [&](IHandlesMouseEvents& _L) { return _L.OnMouseButtonUp(*this, _Button); });
}

void CMouse::SetButtonPressed(uint32_t _Buttons)
{
    // The argument is a bit mask, so one call can press several buttons; those not named keep
    // their state.
    if (_Buttons & MouseButton::LeftButton)
        m_LeftButton = KeyPressed;
    if (_Buttons & MouseButton::MiddleButton)
        m_MiddleButton = KeyPressed;
    if (_Buttons & MouseButton::RightButton)
        m_RightButton = KeyPressed;
}

void CMouse::SetButtonReleased(uint32_t _Buttons)
{
    if (_Buttons & MouseButton::LeftButton)
        m_LeftButton = KeyReleased;
    if (_Buttons & MouseButton::MiddleButton)
        m_MiddleButton = KeyReleased;
    if (_Buttons & MouseButton::RightButton)
        m_RightButton = KeyReleased;
}

uint32_t CMouse::GetButtonState(MouseButton::Type _Button) const
{
    // If several bits are set, the first match in the order left, middle, right answers.
    if (_Button & MouseButton::LeftButton)
        return m_LeftButton;
    if (_Button & MouseButton::MiddleButton)
        return m_MiddleButton;
    if (_Button & MouseButton::RightButton)
        return m_RightButton;
    return KeyUp;
}

void CMouse::AddListener(IHandlesMouseEvents* _pListener)
{
    // Offer dereferences each entry unchecked, so null must stay out.
    if (_pListener != nullptr)
        m_Listeners.push_back(_pListener);
}

void CMouse::RemoveListener(IHandlesMouseEvents* _pListener)
{
    // Removes each copy of a listener that was added more than once; an unknown pointer changes
    // nothing.
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), _pListener), m_Listeners.end());
}
} // namespace Engine
