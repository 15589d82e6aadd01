// A point moving straight toward a target at a given speed for at most a
// given time, never overshooting: how tower projectiles fly. The target may
// move; the direction is recomputed on every update.
#pragma once

#include "base/maths/Vector3.h"

namespace Game
{
class CTargetMotion
{
public:
    CTargetMotion(const CFloat3& _Position, const CFloat3& _Direction, float _fSpeed, const CFloat3& _Target,
                  float _fTime);

    void SetTarget(const CFloat3& _Target) { m_Target = _Target; }
    const CFloat3& GetTarget() const { return m_Target; }
    const CFloat3& GetPosition() const { return m_Position; }
    const CFloat3& GetDirection() const { return m_Direction; }
    float GetRemainingTime() const { return m_fRemainingTime; }
    // Within one unit of the target.
    bool HasReachedTarget() const { return (m_Target - m_Position).GetNorm2() < 1.0f; }
    bool IsDone() const { return m_bDone; }

    // False once the motion has ended: its time is out or the target is
    // reached. Updating at the target itself reports the null direction.
    bool Update(float _fDeltaTime);

private:
    CFloat3 m_Position;
    CFloat3 m_Direction;
    CFloat3 m_Target;
    float m_fSpeed;
    float m_fRemainingTime;
    bool m_bDone = false;
};
} // namespace Game
