/*
 * Gates activation, deactivation and use so that hooks and the used event fire only on accepted
 * calls.
 */
#include "game/skills/Skill.h"

namespace Game
{
bool CSkill::Update(float _fDeltaTime)
{
    m_fElapsedTime += _fDeltaTime;
    return IsReady();
}

void CSkill::Activate()
{
    if (m_bActive)
        return;
    m_bActive = true;
    OnActivate();
}

void CSkill::Deactivate()
{
    if (!m_bActive)
        return;
    m_bActive = false;
    OnDeactivate();
}

void CSkill::Use()
{
    if (!IsReady())
        return;
    // Reset before the event, so subscribers already see the new cooldown running.
    m_fElapsedTime = 0.0f;
    m_EventUsed.Call(this);
    OnUsed();
}
} // namespace Game
