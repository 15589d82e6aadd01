// A colour whose alpha runs back and forth between 0 and the colour's own
// alpha for a limited time: the hit flash of actors and the flash of deck
// slots. It does not restore the alpha when its time is out: the alpha stays
// where the last running update left it, and callers that want the plain
// colour back read the colour or set it again.
#pragma once

#include "base/maths/Color.h"

namespace Game
{
class CColorBlinker
{
public:
    // Stopped, at the colour's alpha.
    CColorBlinker(const CColor& _Color, float _fDuration, float _fSpeed);

    void Restart() { m_fRemainingTime = m_fDuration; }
    void Stop() { m_fRemainingTime = -1.0f; }
    // A remaining time of exactly 0 still runs one more update.
    bool IsRunning() const { return m_fRemainingTime >= 0.0f; }

    CColor GetColor() const { return CColor(m_Color.r, m_Color.g, m_Color.b, m_fAlpha); }
    // The colour's alpha becomes both the upper bound and the current alpha.
    void SetColor(const CColor& _Color);

    void Update(float _fDeltaTime);

    float GetSpeed() const { return m_fSpeed; }
    float GetRemainingTime() const { return m_fRemainingTime; }

private:
    float m_fAlpha;
    // Alpha per second; its sign flips at each bound.
    float m_fSpeed;
    float m_fDuration;
    float m_fRemainingTime = -1.0f;
    CColor m_Color;
};
} // namespace Game
