// The mouse as the frame sees it: its position, its three buttons, the wheel
// and whether the application has already brought this frame's position to
// the logical screen size. The input manager fills it from the window's
// messages; Dispatch tells the listeners about moves, presses and wheels.
#pragma once

#include <cstdint>
#include <vector>

#include "base/maths/Vector2.h"
#include "engine/app/Controller.h"
#include "engine/app/Keyboard.h"

namespace Engine
{
namespace MouseButton
{
// Bit values: several buttons can be given at once.
enum Type : uint32_t
{
    LeftButton = 1,
    MiddleButton = 2,
    RightButton = 4,
};
} // namespace MouseButton

class IHandlesMouseEvents;

class CMouse : public IController
{
    BASE_DECLARE_TYPE(CMouse, IController)
public:
    CMouse() = default;

    // Buttons pressed or released last frame settle to down or up, the
    // wheel stops and the position of last frame becomes the previous one.
    void NewFrame() override;
    // Move, then left, right and middle button, then the wheel; each call
    // goes to the listeners in order until one takes it.
    void Dispatch() override;

    const Maths::C2DVector<float>& GetPosition() const { return m_Position; }
    const Maths::C2DVector<float>& GetPreviousPosition() const { return m_PreviousPosition; }
    // A new position of the frame still has to be scaled.
    void SetPosition(const Maths::C2DVector<float>& _Position)
    {
        m_Position = _Position;
        m_bScaled = false;
    }
    bool IsScaled() const { return m_bScaled; }
    void SetScaledPosition(const Maths::C2DVector<float>& _Position)
    {
        m_Position = _Position;
        m_bScaled = true;
    }

    // In notches; of several wheel messages in one frame only the last counts.
    float GetWheel() const { return m_fWheel; }
    void SetWheel(float _fWheel) { m_fWheel = _fWheel; }

    // Every button whose bit is given is pressed (or released) this frame.
    void SetButtonPressed(uint32_t _Buttons);
    void SetButtonReleased(uint32_t _Buttons);
    // The state of one button (0 pressed this frame, 1 down, 2 released
    // this frame, 3 up); the first of the given bits is read.
    uint32_t GetButtonState(MouseButton::Type _Button) const;
    bool IsLeftButtonDown() const { return m_LeftButton <= KeyDown; }
    bool IsMiddleButtonDown() const { return m_MiddleButton <= KeyDown; }
    bool IsRightButtonDown() const { return m_RightButton <= KeyDown; }

    // The frame on screen when the last press was made (for the second press
    // of a double-click, when its first was), counted as the application
    // shows them (from 1); 0 when unknown, as for presses that did not come
    // from the window.
    uint32_t GetPressFrame() const { return m_uPressFrame; }
    void SetPressFrame(uint32_t _uFrame) { m_uPressFrame = _uFrame; }

    // Listeners are not owned; they are asked in the order they were added.
    void AddListener(IHandlesMouseEvents* _pListener);
    void RemoveListener(IHandlesMouseEvents* _pListener);

private:
    void DispatchButton(uint32_t _State, MouseButton::Type _Button);

    bool m_bScaled = false;
    float m_fWheel = 0.0f;
    Maths::C2DVector<float> m_Position;
    Maths::C2DVector<float> m_PreviousPosition;
    uint32_t m_LeftButton = KeyUp;
    uint32_t m_MiddleButton = KeyUp;
    uint32_t m_RightButton = KeyUp;
    uint32_t m_uPressFrame = 0;
    std::vector<IHandlesMouseEvents*> m_Listeners;
};

// Mouse listeners; one that returns true takes the call.
class IHandlesMouseEvents
{
public:
    virtual ~IHandlesMouseEvents() = default;
    virtual bool OnMouseButtonDown(const CMouse& _Mouse, MouseButton::Type _Button) = 0;
    virtual bool OnMouseButtonUp(const CMouse& _Mouse, MouseButton::Type _Button) = 0;
    virtual bool OnMouseMove(const CMouse& _Mouse, const Maths::C2DVector<float>& _Delta) = 0;
    virtual bool OnMouseWheel(const CMouse& _Mouse, float _fDelta) = 0;
};
} // namespace Engine
