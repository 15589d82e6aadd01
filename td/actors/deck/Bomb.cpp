/*
 * Drives the bomb through two countdowns: setup starts the ticking, its end calls Explode(), and
 * that starts the timer after which Update() removes the bomb. The blast goes through the map cell
 * by cell, so it marks the creeps it hits to keep those on several tiles from being hit again.
 */
#include "td/actors/deck/Bomb.h"

#include <algorithm>
#include <vector>

#include "td/actors/creeps/Creep.h"
#include "td/actors/towers/AreaDamage.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
// Game parameter ids.
constexpr uint32_t ParamTickingTime = 23;
constexpr uint32_t ParamRadius = 24;
constexpr uint32_t ParamDamage = 25;
} // namespace

void CBomb::ListAnimationNames(CAnimationNames& _Names) const
{
    CDeckObject::ListAnimationNames(_Names);
    _Names.AddAll({TickingAnimation, ExplosionAnimation});
}

// The ticking time is read once, here, but runs down only after OnSetupDone().
CBomb::CBomb(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template)
    : CDeckObject(_Template), m_fTickingTimer(BoundedWait(GetGameServices().GetGameParam(ParamTickingTime)))
{
}

// Fractions are cut off: 2.7 gives 2 and 0.5 gives 0, while 300 is held at 255. Explode() uses the
// uncut radius.
uint32_t CBomb::GetRange() const
{
    const float fRadius = GetGameServices().GetGameParam(ParamRadius);
    // A radius that is no number or below 0 has no tiles.
    return fRadius >= 1.0f ? static_cast<uint32_t>(std::min(fRadius, 255.0f)) : 0;
}

void CBomb::OnSetupDone()
{
    CDeckObject::OnSetupDone();
    SetAnimation(TickingAnimation);
    m_bTicking = true;
}

bool CBomb::Update(float _fDeltaTime)
{
    if (!CDeckObject::Update(_fDeltaTime) || GetStateCount() > 0)
        return false;
    if (m_bTicking)
    {
        m_fTickingTimer -= _fDeltaTime;
        if (m_fTickingTimer <= 0.0f && m_fExplosionTimer == -1.0f)
            Explode();
    }
    else if (m_fExplosionTimer >= 0.0f)
    {
        m_fExplosionTimer -= _fDeltaTime;
        if (m_fExplosionTimer <= 0.0f)
        {
            RemoveFromLevel();
            return false;
        }
    }
    return true;
}

void CBomb::Explode()
{
    m_fExplosionTimer = BoundedWait(SetAnimation(ExplosionAnimation));
    // Both flags change before any damage is dealt, so handlers of a creep's death already find
    // the bomb exploded and not dismantlable.
    m_bTicking = false;
    m_bExploded = true;
    const float fRadius = GetGameServices().GetGameParam(ParamRadius);
    const float fDamage = GetGameServices().GetGameParam(ParamDamage);
    CMap* pMap = GetMap();
    if (pMap != nullptr && fRadius > 0.0f)
    {
        uint32_t uKilled = 0;
        CHitMarks Marks;
        pMap->ForEachCellInRange(GetPosition(), fRadius, [&](uint8_t _uRow, uint8_t _uColumn) {
            const Maths::CRectangle TileRect = pMap->GetTileRect(_uRow, _uColumn);
            // A copy: a creep the blast kills may leave the tile meanwhile.
            const std::vector<CCreep*> Creeps = pMap->GetCreepsOnTile(_uRow, _uColumn).ToVector();
            for (CCreep* pCreep : Creeps)
            {
                // One another death's handler sent away has left the field.
                if (pCreep->GetHitMarker() != 0 || pCreep->IsDespawning() || !pCreep->OverlapsRect(TileRect))
                    continue;
                // Only a change from living to dead counts as a kill; a creep that was already
                // dead is still damaged.
                const bool bWasDead = pCreep->IsDead();
                Marks.Mark(pCreep);
                pCreep->Damage(fDamage);
                if (!bWasDead && pCreep->IsDead())
                    ++uKilled;
            }
        });
        // Markers left set would make a later blast skip these creeps. They are cleared before the
        // subscribers are called.
        ClearAreaDamageMarks(*pMap, GetPosition(), fRadius);
        m_Exploded.Call(this, uKilled);
    }
    // Outside the check above, so it happens even without a map or with a radius of 0, when no
    // explosion is reported.
    SpawnGeneratedActor();
}
} // namespace TD
