// The flight of something that chases a point: each step goes straight at
// the point at a fixed speed, or lands on it when it is closer than one step.
// The owner moves the point (homing) or leaves it where it was aimed. The
// flight ends on arrival or when its life runs out, whichever comes first.
#pragma once

#include "base/maths/Vector3.h"

namespace Game
{
class CHomingMotion
{
public:
    void Init(const CFloat3& _Position, const CFloat3& _Direction, float _fSpeed,
              const CFloat3& _Target, float _fLifeTime);
    // False once the flight has ended (arrived or out of life).
    bool Advance(float _fDeltaTime);
    // Closer than one unit to the target point.
    bool HasArrived() const;
    bool IsFinished() const { return m_bFinished; }

    void SetTarget(float _x, float _y, float _z) { m_Target = CFloat3(_x, _y, _z); }
    const CFloat3& GetTarget() const { return m_Target; }
    const CFloat3& GetPosition() const { return m_Position; }
    const CFloat3& GetDirection() const { return m_Direction; }
    float GetRemainingLife() const { return m_fLife; }

private:
    CFloat3 m_Position;
    CFloat3 m_Direction;
    CFloat3 m_Target;
    float m_fSpeed = 0.0f;
    float m_fLife = 0.0f;
    bool m_bFinished = false;
};
} // namespace Game
