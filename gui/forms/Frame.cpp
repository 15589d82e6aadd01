/*
 * Empties a frame of its children and fans input events out to them. Each input handler wraps the
 * same call on a child in a lambda and hands it to DispatchToChildren, whose template argument
 * picks the interface a child must implement to be asked. A child that is itself a frame passes
 * the event down to its own children in the same way, so the walk goes depth first, and false
 * means that nobody took the event.
 */
#include "gui/forms/Frame.h"

namespace GUI
{
using KeyboardHandler = Engine::IHandlesKeyboardEvents;
using MouseHandler = Engine::IHandlesMouseEvents;

CFrame::~CFrame()
{
    // Virtual calls made in a destructor stop at this class, so an override in a derived frame
    // does not run here.
    DestroyAllComponents();
}

void CFrame::DestroyAllComponents()
{
    // The first child is fetched afresh each time, so the loop ends only because DestroyWindow
    // takes the child out of the list.
    while (CWindow* pChild = GetFirstChild())
        DestroyWindow(pChild);
}

void CFrame::DestroyAllComponents(ChildDestroyer _pDestroy)
{
    CWindow* pNext = nullptr;
    for (CWindow* pChild = GetFirstChild(); pChild != nullptr; pChild = pNext)
    {
        // Read before the call, since _pDestroy takes the child out of the frame and its sibling
        // link can't be relied on afterwards. _pDestroy must leave that next sibling alive.
        pNext = pChild->GetNextSibling();
        _pDestroy(pChild);
    }
}

bool CFrame::OnKeyDown(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key)
{
    return DispatchToChildren<KeyboardHandler>([&](KeyboardHandler& _Child) { return _Child.OnKeyDown(_Keyboard, _Key); });
}

bool CFrame::OnKeyUp(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key)
{
    return DispatchToChildren<KeyboardHandler>([&](KeyboardHandler& _Child) { return _Child.OnKeyUp(_Keyboard, _Key); });
}

bool CFrame::OnKeyHeld(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key)
{
    return DispatchToChildren<KeyboardHandler>([&](KeyboardHandler& _Child) { return _Child.OnKeyHeld(_Keyboard, _Key); });
}

bool CFrame::OnChar(const Engine::CKeyboard& _Keyboard, unsigned char _Char)
{
    return DispatchToChildren<KeyboardHandler>([&](KeyboardHandler& _Child) { return _Child.OnChar(_Keyboard, _Char); });
}

bool CFrame::OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    // No position is tested on the way: a child that cares where the pointer is has to check it
    // itself.
    return DispatchToChildren<MouseHandler>([&](MouseHandler& _Child) { return _Child.OnMouseButtonDown(_Mouse, _Button); });
}

bool CFrame::OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    return DispatchToChildren<MouseHandler>([&](MouseHandler& _Child) { return _Child.OnMouseButtonUp(_Mouse, _Button); });
}

bool CFrame::OnMouseMove(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>& _Delta)
{
    return DispatchToChildren<MouseHandler>([&](MouseHandler& _Child) { return _Child.OnMouseMove(_Mouse, _Delta); });
}

bool CFrame::OnMouseWheel(const Engine::CMouse& _Mouse, float _fDelta)
{
    return DispatchToChildren<MouseHandler>([&](MouseHandler& _Child) { return _Child.OnMouseWheel(_Mouse, _fDelta); });
}
} // namespace GUI
