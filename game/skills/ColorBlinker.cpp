/*
 * Steps the alpha while time remains and reverses the speed's sign at either bound.
 */
#include "game/skills/ColorBlinker.h"

namespace Game
{
CColorBlinker::CColorBlinker(const CColor& _Color, float _fDuration, float _fSpeed)
    : m_fAlpha(_Color.a), m_fSpeed(_fSpeed), m_fDuration(_fDuration), m_Color(_Color)
{
}

void CColorBlinker::SetColor(const CColor& _Color)
{
    m_Color = _Color;
    m_fAlpha = _Color.a;
}

void CColorBlinker::Update(float _fDeltaTime)
{
    if (m_fRemainingTime < 0.0f)
        return;
    m_fRemainingTime -= _fDeltaTime;
    m_fAlpha += _fDeltaTime * m_fSpeed;
    if (m_fAlpha > m_Color.a)
    {
        // Clamping before the flip makes the next step head inward: alpha 0.9 plus 0.2 becomes 1,
        // then falls.
        m_fAlpha = m_Color.a;
        m_fSpeed = -m_fSpeed;
    }
    else if (m_fAlpha < 0.0f)
    {
        m_fAlpha = 0.0f;
        m_fSpeed = -m_fSpeed;
    }
}
} // namespace Game
