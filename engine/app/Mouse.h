// The mouse as the frame sees it: its position and whether the application
// has already brought this frame's position to the logical screen size. The
// input manager fills it; listeners are told about presses, moves and wheels.
#pragma once

#include <cstdint>

#include "base/maths/Vector2.h"

namespace Engine
{
namespace MouseButton
{
enum Type : uint32_t
{
    LeftButton = 1,
    MiddleButton = 2,
    RightButton = 4,
};
} // namespace MouseButton

class CMouse
{
public:
    CMouse() = default;
    virtual ~CMouse() = default;

    const Maths::C2DVector<float>& GetPosition() const { return m_Position; }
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

private:
    bool m_bScaled = false;
    Maths::C2DVector<float> m_Position;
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
