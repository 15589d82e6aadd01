/*
 * Runs the trap on one timer: while it is negative the tile is searched for a creep, and from
 * Trigger() on it counts down to removal.
 */
#include "td/actors/deck/AcidTrap.h"

#include "td/actors/AcidZone.h"

namespace TD
{
void CAcidTrap::ListAnimationNames(CAnimationNames& _Names) const
{
    CDeckObject::ListAnimationNames(_Names);
    _Names.AddAll({IdleAnimation, ExplosionAnimation});
}

bool CAcidTrap::Update(float _fDeltaTime)
{
    if (!CDeckObject::Update(_fDeltaTime) || GetStateCount() > 0)
        return false;
    if (m_fExplosionTimer < 0.0f)
    {
        if (FindNearestCreepOnTile() != nullptr)
            Trigger();
        return true;
    }
    m_fExplosionTimer -= _fDeltaTime;
    if (m_fExplosionTimer <= 0.0f)
    {
        RemoveFromLevel();
        return false;
    }
    return true;
}

void CAcidTrap::OnSetupDone()
{
    CDeckObject::OnSetupDone();
    SetAnimation(IdleAnimation);
}

void CAcidTrap::Trigger()
{
    if (CMap* pMap = GetMap())
        pMap->AddZone(std::make_unique<CAcidZone>(GetPosition(), pMap));
    // Replacing the negative value stops the search for creeps, so the trap bursts once. A wait of
    // 0 removes it on the next update.
    m_fExplosionTimer = BoundedWait(SetAnimation(ExplosionAnimation));
}
} // namespace TD
