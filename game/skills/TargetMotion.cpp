/*
 * Moves the point first and then tests for the end, so the update that runs out of time still
 * moves it.
 */
#include "game/skills/TargetMotion.h"

namespace Game
{
CTargetMotion::CTargetMotion(const CFloat3& _Position, const CFloat3& _Direction, float _fSpeed,
                             const CFloat3& _Target, float _fTime)
    : m_Position(_Position), m_Direction(_Direction), m_Target(_Target), m_fSpeed(_fSpeed), m_fRemainingTime(_fTime)
{
}

bool CTargetMotion::Update(float _fDeltaTime)
{
    // With 0.1 s at speed 50 the step is 5: a target 10 away (100 > 25) is approached, one 3 away
    // (9 < 25) is landed on.
    const float fStep = _fDeltaTime * m_fSpeed;
    const float fDistance2 = (m_Target - m_Position).GetNorm2();
    m_Direction = m_Target - m_Position;
    m_Direction.Normalize();
    // The step is rounded once, so a replayed flight lands on the same
    // points.
    if (fDistance2 > fStep * fStep)
        m_Position += m_Direction * fStep;
    else
        m_Position = m_Target;

    m_fRemainingTime -= _fDeltaTime;
    if (m_fRemainingTime <= 0.0f || HasReachedTarget())
    {
        m_bDone = true;
        return false;
    }
    return true;
}
} // namespace Game
