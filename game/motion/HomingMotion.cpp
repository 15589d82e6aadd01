/*
 * Carries a flight forward one time step per call: Advance aims at the target as it stands now,
 * moves, takes the time off the life and then tests for the end. Init sets all the state this
 * works on and clears the finished flag, so one object can fly again.
 */
#include "game/motion/HomingMotion.h"

#include <cmath>

namespace Game
{
void CHomingMotion::Init(const CFloat3& _Position, const CFloat3& _Direction, float _fSpeed,
                         const CFloat3& _Target, float _fLifeTime)
{
    m_Position = _Position;
    m_Direction = _Direction;
    m_fSpeed = _fSpeed;
    m_Target = _Target;
    m_fLife = _fLifeTime;
    m_bFinished = false;
}

bool CHomingMotion::Advance(float _fDeltaTime)
{
    const CFloat3 ToTarget = m_Target - m_Position;
    const float fDistance2 = ToTarget.GetNorm2();
    // On the target the direction is kept: a zero vector has none.
    if (fDistance2 > 0.0f)
        m_Direction = ToTarget * (1.0f / std::sqrt(fDistance2));
    const float fStep = m_fSpeed * _fDeltaTime;
    // Squares are compared, so no second root is needed. With speed 10 and a time of 0.5 the step
    // is 5: a target 3 away gives 9 > 25, false, and the flight lands on it instead of
    // overshooting.
    if (fDistance2 > fStep * fStep)
        m_Position += m_Direction * fStep;
    else
        m_Position = m_Target;
    m_fLife -= _fDeltaTime;
    if (m_fLife <= 0.0f || HasArrived())
    {
        m_bFinished = true;
        return false;
    }
    return true;
}

bool CHomingMotion::HasArrived() const
{
    return (m_Target - m_Position).GetNorm2() < 1.0f;
}
} // namespace Game
