/*
 * Fills in the hooks where some tower kinds depart from the base tower: whether a projectile homes
 * on its creep, and how a creep is scored.
 */
#include "td/actors/towers/TowerKinds.h"

#include "game/modifiers/ModifierData.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/towers/TowerProjectile.h"

namespace TD
{
void CGrill::ConfigureProjectile(CTowerProjectile* _pProjectile)
{
    _pProjectile->SetHoming(false);
}

void CMortar::ConfigureProjectile(CTowerProjectile* _pProjectile)
{
    _pProjectile->SetHoming(true);
}

void CPoisonThrower::ConfigureProjectile(CTowerProjectile* _pProjectile)
{
    _pProjectile->SetHoming(false);
}

float CFridge::GetTargetScore(const CCreep* _pCreep, float _fThreat) const
{
    const CTowerTemplate* pTemplate = GetTowerTemplate().Get();
    if (pTemplate == nullptr || _pCreep == nullptr)
        return _fThreat;
    int iCarried = 0;
    for (const auto& Modifier : pTemplate->GetModifiersToPlace())
        if (Modifier.IsValidHandle() && _pCreep->HasModifier(Modifier->GetName()))
            ++iCarried;
    // A threat of 1 with two modifiers carried scores 0.8; a threat of 0.1 scores -0.1, which
    // rules the creep out.
    return _fThreat - 0.1f * static_cast<float>(iCarried);
}
} // namespace TD
