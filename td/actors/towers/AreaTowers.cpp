#include "td/actors/towers/AreaTowers.h"

#include <vector>

#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
// Game parameter ids.
constexpr uint32_t ParamStoveFrostSpeed = 14;
constexpr uint32_t ParamTankCoolDownSpeed = 46;
constexpr uint32_t ParamTankCoolDownSpeedOverclocked = 47;
} // namespace

void ForEachTowerInRange(const CTower& _Tower, const std::function<void(CTower*)>& _Action)
{
    const CMap* pMap = _Tower.GetMap();
    if (pMap == nullptr)
        return;
    pMap->ForEachCellInRange(_Tower.GetPosition(), static_cast<float>(_Tower.GetRange()),
                             [&](uint8_t _uRow, uint8_t _uColumn) {
                                 // A copy: the action may change what the tile holds.
                                 const std::vector<CTower*> Towers = pMap->GetTowersOnTile(_uRow, _uColumn).ToVector();
                                 for (CTower* pTower : Towers)
                                     _Action(pTower);
                             });
}

void CStove::ClearTarget()
{
    CTower::ClearTarget();
    if (IsOverclocked())
    {
        ForEachTowerInRange(*this, [](CTower* _pTower) { _pTower->ResetFrost(); });
        return;
    }
    const float fSpeed = GetGameServices().GetGameParam(ParamStoveFrostSpeed);
    ForEachTowerInRange(*this, [fSpeed](CTower* _pTower) { _pTower->SetFrostSpeed(fSpeed); });
}

bool CWaterTank::HasTarget() const
{
    bool bCooling = false;
    ForEachTowerInRange(*this, [&bCooling](CTower* _pTower) { bCooling = bCooling || _pTower->IsCoolingDown(); });
    return bCooling;
}

void CWaterTank::ClearTarget()
{
    CTower::ClearTarget();
    const float fSpeed = GetGameServices().GetGameParam(IsOverclocked() ? ParamTankCoolDownSpeedOverclocked : ParamTankCoolDownSpeed);
    // A speed of 0 or less would stop or reverse the cool-down: bad data,
    // left out rather than asserted every frame.
    if (!(fSpeed > 0.0f))
        return;
    ForEachTowerInRange(*this, [fSpeed](CTower* _pTower) { _pTower->SetCoolDownSpeed(fSpeed); });
}
} // namespace TD
