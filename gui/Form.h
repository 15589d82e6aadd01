// A top-level window that a GUI module holds: it receives the module's mouse
// and keyboard calls and announces when it wants the focus. This is the least
// the modules need; frames and forms give it its children's input and its look.
#pragma once

#include "base/Event.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Mouse.h"
#include "gui/Window.h"

namespace GUI
{
class CForm : public CWindow, public Engine::IHandlesMouseEvents, public Engine::IHandlesKeyboardEvents
{
    BASE_DECLARE_TYPE(CForm, CWindow)
public:
    using FocusEvent = Base::CEvent<void(CForm*)>;

    explicit CForm(const Base::CCRCString& _Name) : CWindow(_Name) {}

    bool OnMouseButtonDown(const Engine::CMouse&, Engine::MouseButton::Type) override { return false; }
    bool OnMouseButtonUp(const Engine::CMouse&, Engine::MouseButton::Type) override { return false; }
    bool OnMouseMove(const Engine::CMouse&, const Maths::C2DVector<float>&) override { return false; }
    bool OnMouseWheel(const Engine::CMouse&, float) override { return false; }
    bool OnKeyDown(const Engine::CKeyboard&, Engine::KeyScanCode::Value) override { return false; }
    bool OnKeyUp(const Engine::CKeyboard&, Engine::KeyScanCode::Value) override { return false; }
    bool OnKeyHeld(const Engine::CKeyboard&, Engine::KeyScanCode::Value) override { return false; }
    bool OnChar(const Engine::CKeyboard&, unsigned char) override { return false; }

    // Each raises FocusChanged when the flag changes.
    bool HasFocus() const { return m_bFocus; }
    void GainFocus()
    {
        if (m_bFocus)
            return;
        m_bFocus = true;
        FocusChanged.Call(this);
    }
    void LoseFocus()
    {
        if (!m_bFocus)
            return;
        m_bFocus = false;
        FocusChanged.Call(this);
    }

    // Raised with the form whenever its focus flag changes.
    FocusEvent FocusChanged;

private:
    bool m_bFocus = false;
};
} // namespace GUI
