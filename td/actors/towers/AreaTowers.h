// Towers that act on the towers around them, themselves included, every
// frame they stay in Fire: the radiator against the level's cold, the
// sprinkler against the cool-down after an overclock.
#pragma once

#include <functional>

#include "td/actors/towers/Tower.h"

namespace TD
{
// Slows the frost of the towers in range (game parameter 14 scales their
// next frost step); overclocked, it melts all their ice. It never freezes.
class CStove : public CTower
{
    BASE_DECLARE_TYPE(CStove, CTower)
public:
    using CTower::CTower;

    CCreep* FindTarget(uint32_t /*_uRange*/) const override { return nullptr; }
    void ClearTarget() override;
    bool IsReadyToShoot() const override { return true; }
    bool HasTarget() const override { return true; }
    bool CanBeFrozen() const override { return false; }
};

// Speeds the cool-down of the towers in range (game parameter 46, or 47
// while overclocked); idle while none of them cools down.
class CWaterTank : public CTower
{
    BASE_DECLARE_TYPE(CWaterTank, CTower)
public:
    using CTower::CTower;

    CCreep* FindTarget(uint32_t /*_uRange*/) const override { return nullptr; }
    void ClearTarget() override;
    bool IsReadyToShoot() const override { return true; }
    bool HasTarget() const override;
};

// Every tower registered on the tiles within the tower's range, the tower
// itself included; nothing without a map.
void ForEachTowerInRange(const CTower& _Tower, const std::function<void(CTower*)>& _Action);
} // namespace TD
