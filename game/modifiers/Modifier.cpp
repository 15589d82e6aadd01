/*
 * Runs a live modifier: Update counts the time down and calls Apply, where a buff or debuff moves
 * the target's value by the amount times GetFactor.
 */
#include "game/modifiers/Modifier.h"

namespace Game
{
// m_Data must stay declared before m_fRemainingTime, whose initialiser reads it through Data().
CModifier::CModifier(const Engine::CTypedResourceHandle<CModifierData>& _Data)
    : m_Data(_Data), m_fRemainingTime(Data().GetDuration())
{
}

const CModifierData& CModifier::Data() const
{
    static const CModifierData s_Empty;
    return m_Data.Get() != nullptr ? *m_Data : s_Empty;
}

void CModifier::Update(float _fDeltaTime)
{
    if (m_fRemainingTime <= 0.0f && !IsPermanent())
        return;
    // With 1 second left and steps of 0.4, the effect applies three times, the last one whole,
    // before the end.
    m_fRemainingTime -= _fDeltaTime;
    Apply(_fDeltaTime);
    if (m_fRemainingTime <= 0.0f)
    {
        OnEnd();
        m_fRemainingTime = -1.0f;
    }
}

float CModifier::GetFactor(float _fDeltaTime) const
{
    if (Data().IsAbsolute())
        return _fDeltaTime;
    // A ratio ignores the step: 0.1 of a base of 200 is 20 on every update.
    return Data().IsOnBaseStat() ? GetTargetBaseValue() : GetTargetValue();
}

void CBuff::Apply(float _fDeltaTime)
{
    const float fCurrent = GetTargetValue();
    SetTargetValue(fCurrent + Data().GetModifier() * GetFactor(_fDeltaTime));
}

void CDebuff::Apply(float _fDeltaTime)
{
    const float fCurrent = GetTargetValue();
    SetTargetValue(fCurrent - Data().GetModifier() * GetFactor(_fDeltaTime));
}
} // namespace Game
