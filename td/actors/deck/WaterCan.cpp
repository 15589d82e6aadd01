/*
 * Ends the cool-down of a tower on the can's tile and removes the can once its animation time has
 * passed, with FindCoolingTower deciding both where it may be built and, on each update, whether
 * there is a tower to pour over.
 */
#include "td/actors/deck/WaterCan.h"

#include "td/actors/TDActorState.h"
#include "td/actors/towers/Tower.h"
#include "td/field/Map.h"

namespace TD
{
void CWaterCan::ListAnimationNames(CAnimationNames& _Names) const
{
    // Goes past CDeckObject's own list, which is why the destruction and vacuumed names are added
    // by hand below.
    CTDActorFromDeck::ListAnimationNames(_Names);
    _Names.AddAll({CDeckObjectDestructionState::AnimationName, CTDActorVacuumedState::AnimationName, WaterAnimation});
}

void CWaterCan::OnActivate()
{
    CDeckObject::OnActivate();
    m_fWaterTime = BoundedWait(SetAnimation(WaterAnimation));
    m_fElapsed = 0.0f;
}

CTower* CWaterCan::FindCoolingTower(const STileCoord& _Tile) const
{
    const CMap* pMap = GetMap();
    if (pMap == nullptr || !pMap->IsValidTile(_Tile))
        return nullptr;
    const auto Towers = pMap->GetTowersOnTile(_Tile.m_uRow, _Tile.m_uColumn);
    return Towers.size() == 1 && Towers.front()->IsCoolingDown() ? Towers.front() : nullptr;
}

bool CWaterCan::CanBeBuiltOn(const STileCoord& _Tile) const
{
    return FindCoolingTower(_Tile) != nullptr;
}

bool CWaterCan::Update(float _fDeltaTime)
{
    if (!CDeckObject::Update(_fDeltaTime))
        return false;
    m_fElapsed += _fDeltaTime;
    if (CTower* pTower = GetMap() != nullptr ? FindCoolingTower(GetWatchedTile()) : nullptr)
    {
        // The return skips the time test, so the can is not removed in an update that pours.
        pTower->StopCoolDown();
        m_bPoured = true;
        return true;
    }
    if (m_fElapsed >= m_fWaterTime)
    {
        RemoveFromLevel();
        return false;
    }
    return true;
}
} // namespace TD
