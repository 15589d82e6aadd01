// The top-level frame that GUI modules hold, show, hide and offer input to.
// Keyboard input and the wheel reach only a focused form; a press inside a
// form gives it the focus. Input that no child took goes to the form's own
// handlers (for derived forms) and then raises the form's events.
#pragma once

#include "base/Event.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Mouse.h"
#include "gui/forms/Frame.h"

namespace GUI
{
class CForm : public CFrame
{
    BASE_DECLARE_TYPE(CForm, CFrame)
public:
    using FocusEvent = Base::CEvent<void(CForm*)>;
    using KeyEvent = Base::CEvent<void(const Engine::CKeyboard&, Engine::KeyScanCode::Value)>;
    using MouseButtonEvent = Base::CEvent<bool(const Engine::CMouse&, Engine::MouseButton::Type)>;
    using MouseMoveEvent = Base::CEvent<void(const Engine::CMouse&, const Maths::C2DVector<float>&)>;
    using MouseWheelEvent = Base::CEvent<void(const Engine::CMouse&, float)>;

    // Hidden and without the focus until something shows it.
    explicit CForm(const Base::CCRCString& _Name);
    ~CForm() override;

    // Each raises FocusChanged when the flag changes.
    void GainFocus();
    void LoseFocus();
    bool HasFocus() const { return m_bHasFocus; }

    bool OnKeyDown(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key) override;
    bool OnKeyUp(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key) override;
    bool OnKeyHeld(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key) override;
    bool OnChar(const Engine::CKeyboard& _Keyboard, unsigned char _Char) override;
    bool OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    bool OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    bool OnMouseMove(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>& _Delta) override;
    bool OnMouseWheel(const Engine::CMouse& _Mouse, float _fDelta) override;
    // Notes the frame on which the form first reaches the screen.
    void Render(Engine::CRenderTarget*& _pTarget) override;

    void RegisterToEventKeyDown(KeyEvent::Subscriber* _pS) { KeyDown.AddSubscriber(_pS); }
    void UnregisterFromEventKeyDown(KeyEvent::Subscriber* _pS) { KeyDown.RemoveSubscriber(_pS); }
    void RegisterToEventKeyUp(KeyEvent::Subscriber* _pS) { KeyUp.AddSubscriber(_pS); }
    void UnregisterFromEventKeyUp(KeyEvent::Subscriber* _pS) { KeyUp.RemoveSubscriber(_pS); }
    void RegisterToEventKeyHeld(KeyEvent::Subscriber* _pS) { KeyHeld.AddSubscriber(_pS); }
    void UnregisterFromEventKeyHeld(KeyEvent::Subscriber* _pS) { KeyHeld.RemoveSubscriber(_pS); }
    void RegisterToEventMouseButtonDown(MouseButtonEvent::Subscriber* _pS) { MouseButtonDown.AddSubscriber(_pS); }
    void UnregisterFromEventMouseButtonDown(MouseButtonEvent::Subscriber* _pS)
    {
        MouseButtonDown.RemoveSubscriber(_pS);
    }
    void RegisterToEventMouseButtonUp(MouseButtonEvent::Subscriber* _pS) { MouseButtonUp.AddSubscriber(_pS); }
    void UnregisterFromEventMouseButtonUp(MouseButtonEvent::Subscriber* _pS) { MouseButtonUp.RemoveSubscriber(_pS); }
    void RegisterToEventMouseMove(MouseMoveEvent::Subscriber* _pS) { MouseMove.AddSubscriber(_pS); }
    void UnregisterFromEventMouseMove(MouseMoveEvent::Subscriber* _pS) { MouseMove.RemoveSubscriber(_pS); }
    void RegisterToEventMouseWheel(MouseWheelEvent::Subscriber* _pS) { MouseWheel.AddSubscriber(_pS); }
    void UnregisterFromEventMouseWheel(MouseWheelEvent::Subscriber* _pS) { MouseWheel.RemoveSubscriber(_pS); }
    void RegisterToEventFocusChanged(FocusEvent::Subscriber* _pS) { FocusChanged.AddSubscriber(_pS); }
    void UnregisterFromEventFocusChanged(FocusEvent::Subscriber* _pS) { FocusChanged.RemoveSubscriber(_pS); }

    KeyEvent KeyDown;
    KeyEvent KeyUp;
    KeyEvent KeyHeld;
    // What the subscribers answer is ignored.
    MouseButtonEvent MouseButtonDown;
    MouseButtonEvent MouseButtonUp;
    MouseMoveEvent MouseMove;
    MouseWheelEvent MouseWheel;
    FocusEvent FocusChanged;

protected:
    // Showing focuses the form, hiding unfocuses it; the focus changes before
    // Showed is raised.
    void OnShow() override;
    void OnHide() override;

    // Input that reached the form and that no child took, before the event
    // is raised. Derived forms react here; the result is not used.
    virtual bool HandleKeyDown(const Engine::CKeyboard&, Engine::KeyScanCode::Value) { return false; }
    virtual bool HandleKeyUp(const Engine::CKeyboard&, Engine::KeyScanCode::Value) { return false; }
    virtual bool HandleKeyHeld(const Engine::CKeyboard&, Engine::KeyScanCode::Value) { return false; }
    virtual bool HandleChar(const Engine::CKeyboard&, unsigned char) { return false; }
    virtual bool HandleMouseButtonDown(const Engine::CMouse&, Engine::MouseButton::Type) { return false; }
    virtual bool HandleMouseButtonUp(const Engine::CMouse&, Engine::MouseButton::Type) { return false; }
    virtual bool HandleMouseMove(const Engine::CMouse&, const Maths::C2DVector<float>&) { return false; }
    virtual bool HandleMouseWheel(const Engine::CMouse&, float) { return false; }

private:
    using KeyHandler = bool (CForm::*)(const Engine::CKeyboard&, Engine::KeyScanCode::Value);
    // The handler (as overridden), then the event; true when the event has
    // subscribers.
    bool RaiseKey(KeyHandler _pHandle, KeyEvent& _Event, const Engine::CKeyboard& _Keyboard,
                  Engine::KeyScanCode::Value _Key);

    bool m_bHasFocus = false;
    // The frame the form first showed on since it was last shown, 0 before
    // it was drawn: a press made on an earlier frame was not made on it.
    uint32_t m_uFirstFrame = 0;
};
} // namespace GUI
