#include "gui/forms/Form.h"

#include "engine/app/Application.h"
#include "gui/core/GuiModule.h"

namespace GUI
{
CForm::CForm(const Base::CCRCString& _Name) : CFrame(_Name)
{
    Hide();
}

CForm::~CForm()
{
    CGuiModule::OnFormDestroyed(this);
}

void CForm::GainFocus()
{
    if (m_bHasFocus)
        return;
    m_bHasFocus = true;
    FocusChanged.Call(this);
}

void CForm::LoseFocus()
{
    if (!m_bHasFocus)
        return;
    m_bHasFocus = false;
    FocusChanged.Call(this);
}

void CForm::OnShow()
{
    CFrame::OnShow();
    GainFocus();
}

void CForm::OnHide()
{
    CGuiModule::OnFormHidden(this);
    LoseFocus();
    m_uFirstFrame = 0;
    CFrame::OnHide();
}

void CForm::Render(Engine::CRenderTarget*& _pTarget)
{
    // Drawn now, shown with the frame this render ends in.
    if (IsVisible() && m_uFirstFrame == 0)
    {
        if (const Engine::CApplication* pApplication = Engine::GetApplication())
            m_uFirstFrame = pApplication->GetFramesShown() + 1;
    }
    CFrame::Render(_pTarget);
}

bool CForm::OnKeyDown(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key)
{
    return m_bHasFocus &&
           (CFrame::OnKeyDown(_Keyboard, _Key) || RaiseKey(&CForm::HandleKeyDown, KeyDown, _Keyboard, _Key));
}

bool CForm::OnKeyUp(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key)
{
    return m_bHasFocus &&
           (CFrame::OnKeyUp(_Keyboard, _Key) || RaiseKey(&CForm::HandleKeyUp, KeyUp, _Keyboard, _Key));
}

bool CForm::OnKeyHeld(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key)
{
    return m_bHasFocus &&
           (CFrame::OnKeyHeld(_Keyboard, _Key) || RaiseKey(&CForm::HandleKeyHeld, KeyHeld, _Keyboard, _Key));
}

// A subscribed key event consumes the key; otherwise it goes on to the next
// form and to the application.
bool CForm::RaiseKey(KeyHandler _pHandle, KeyEvent& _Event, const Engine::CKeyboard& _Keyboard,
                     Engine::KeyScanCode::Value _Key)
{
    (this->*_pHandle)(_Keyboard, _Key);
    _Event.Call(_Keyboard, _Key);
    return _Event.HasSubscribers();
}

bool CForm::OnChar(const Engine::CKeyboard& _Keyboard, unsigned char _Char)
{
    if (!m_bHasFocus)
        return false;
    if (CFrame::OnChar(_Keyboard, _Char))
        return true;
    HandleChar(_Keyboard, _Char);
    return false;
}

// The press is the one input that does not need the focus: it gives it.
bool CForm::OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    if (!IsPositionOver(_Mouse.GetPosition()))
        return false;
    // A press acts on the screen it was made on: one made before this form
    // was shown (the second press of a quick double-click on the button that
    // opened it) goes to what was there.
    const uint32_t uPressFrame = _Mouse.GetPressFrame();
    if (uPressFrame != 0 && (m_uFirstFrame == 0 || uPressFrame < m_uFirstFrame))
        return false;
    GainFocus();
    if (CFrame::OnMouseButtonDown(_Mouse, _Button))
        return true;
    HandleMouseButtonDown(_Mouse, _Button);
    MouseButtonDown.Call(_Mouse, _Button);
    return true;
}

bool CForm::OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    if (!m_bHasFocus)
        return false;
    if (CFrame::OnMouseButtonUp(_Mouse, _Button))
        return true;
    HandleMouseButtonUp(_Mouse, _Button);
    MouseButtonUp.Call(_Mouse, _Button);
    return IsPositionOver(_Mouse.GetPosition());
}

// Children see every move, inside the form or not, focused or not.
bool CForm::OnMouseMove(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>& _Delta)
{
    if (CFrame::OnMouseMove(_Mouse, _Delta))
        return true;
    if (!IsPositionOver(_Mouse.GetPosition()))
        return false;
    HandleMouseMove(_Mouse, _Delta);
    MouseMove.Call(_Mouse, _Delta);
    return true;
}

bool CForm::OnMouseWheel(const Engine::CMouse& _Mouse, float _fDelta)
{
    if (!m_bHasFocus)
        return false;
    if (CFrame::OnMouseWheel(_Mouse, _fDelta))
        return true;
    HandleMouseWheel(_Mouse, _fDelta);
    MouseWheel.Call(_Mouse, _fDelta);
    return true;
}
} // namespace GUI
