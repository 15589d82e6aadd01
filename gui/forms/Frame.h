// A window that passes keyboard and mouse input on to its visible children,
// from the first child to the last: a child underneath is asked before a
// child drawn over it, and the first that takes the input ends the walk.
#pragma once

#include "engine/app/Keyboard.h"
#include "engine/app/Mouse.h"
#include "gui/core/Window.h"

namespace GUI
{
class CFrame : public CWindow, public Engine::IHandlesKeyboardEvents, public Engine::IHandlesMouseEvents
{
    BASE_DECLARE_TYPE(CFrame, CWindow)
public:
    explicit CFrame(const Base::CCRCString& _Name) : CWindow(_Name) {}
    // Destroys the children first.
    ~CFrame() override;

    // Every child goes, with its subtree.
    virtual void DestroyAllComponents();
    // The same children go, each handed to _pDestroy (which takes it out of
    // the frame) instead of deleted here: inside a script's handler they are
    // deleted later. What a frame keeps stays and is reset as above.
    using ChildDestroyer = void (*)(CWindow* _pChild);
    virtual void DestroyAllComponents(ChildDestroyer _pDestroy);

    bool OnKeyDown(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key) override;
    bool OnKeyUp(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key) override;
    bool OnKeyHeld(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key) override;
    bool OnChar(const Engine::CKeyboard& _Keyboard, unsigned char _Char) override;
    bool OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    bool OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    bool OnMouseMove(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>& _Delta) override;
    bool OnMouseWheel(const Engine::CMouse& _Mouse, float _fDelta) override;

protected:
    // The frame's own walk over its children, for derived frames whose own
    // input operations add rules around it.
    template <class Interface, class Call>
    bool DispatchToChildren(Call&& _Call);
};

template <class Interface, class Call>
bool CFrame::DispatchToChildren(Call&& _Call)
{
    return VisitChildrenUntil(
        [&_Call](CWindow& _Child)
        {
            if (!_Child.IsVisible())
                return false;
            // Any window class may take input: buttons do without being frames.
            auto* pHandler = dynamic_cast<Interface*>(&_Child);
            return pHandler != nullptr && _Call(*pHandler);
        });
}
} // namespace GUI
