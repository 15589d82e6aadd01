// Buttons: mouse input turned into the window states Over and Down (a
// click happens on the release of a left press, over the button), with
// Disabled blocking every reaction and Locked only changing the look.
#pragma once

#include "base/Event.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Mouse.h"
#include "gui/widgets/Component.h"

namespace GUI
{
class CButtonBase : public CComponent, public Engine::IHandlesMouseEvents, public Engine::IHandlesKeyboardEvents
{
    BASE_DECLARE_TYPE(CButtonBase, CComponent)
public:
    explicit CButtonBase(const Base::CCRCString& _Name);

    bool IsEnabled() const { return (GetStates() & WindowState::Disabled) == 0; }
    bool IsLocked() const { return (GetStates() & WindowState::Locked) != 0; }
    bool IsOver() const { return (GetStates() & WindowState::Over) != 0; }
    bool IsDown() const { return (GetStates() & WindowState::Down) != 0; }
    void Enable();
    void Disable();
    void Lock();
    void Unlock();
    void SetLocked(bool _bLocked);

    bool OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    bool OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    // Never takes a move: every window under the pointer sees it.
    bool OnMouseMove(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>& _Delta) override;
    bool OnMouseWheel(const Engine::CMouse& _Mouse, float _fDelta) override;
    bool OnKeyDown(const Engine::CKeyboard&, Engine::KeyScanCode::Value) override { return false; }
    bool OnKeyUp(const Engine::CKeyboard&, Engine::KeyScanCode::Value) override { return false; }
    bool OnKeyHeld(const Engine::CKeyboard&, Engine::KeyScanCode::Value) override { return false; }
    bool OnChar(const Engine::CKeyboard&, unsigned char) override { return false; }

protected:
    virtual void OnClick() {}

private:
    void Press();
    void Release();
    void Leave();
    void Enter();

    Maths::C2DVector<float> m_vMousePosition;
};

class CButton : public CButtonBase
{
    BASE_DECLARE_TYPE(CButton, CButtonBase)
public:
    using ButtonEvent = Base::CEvent<void(CButton*)>;

    explicit CButton(const Base::CCRCString& _Name) : CButtonBase(_Name) {}
    ~CButton() override { Click.RemoveAllSubscribers(); }

    void RegisterToEventClick(ButtonEvent::Subscriber* _pS) { Click.AddSubscriber(_pS); }
    void UnregisterFromEventClick(ButtonEvent::Subscriber* _pS) { Click.RemoveSubscriber(_pS); }

    ButtonEvent Click;

protected:
    void OnClick() override
    {
        CButtonBase::OnClick();
        Click.Call(this);
    }
};
} // namespace GUI
