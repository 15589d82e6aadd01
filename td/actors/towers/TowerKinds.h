// The tower kinds that shoot like the base tower: two differ only by their
// type (templates name them and code and scripts test for them), three set
// how their projectiles fly, and one chooses its targets its own way.
#pragma once

#include "td/actors/towers/Tower.h"

namespace TD
{
class CCannon : public CTower
{
    BASE_DECLARE_TYPE(CCannon, CTower)
public:
    using CTower::CTower;
};

class CCannonPlus : public CTower
{
    BASE_DECLARE_TYPE(CCannonPlus, CTower)
public:
    using CTower::CTower;
};

// Its shots land where the creep stood at the launch.
class CGrill : public CTower
{
    BASE_DECLARE_TYPE(CGrill, CTower)
public:
    using CTower::CTower;
    void ConfigureProjectile(CTowerProjectile* _pProjectile) override;
};

// Its shells follow the creep.
class CMortar : public CTower
{
    BASE_DECLARE_TYPE(CMortar, CTower)
public:
    using CTower::CTower;
    void ConfigureProjectile(CTowerProjectile* _pProjectile) override;
};

// Its splashes land where the creep stood at the launch.
class CPoisonThrower : public CTower
{
    BASE_DECLARE_TYPE(CPoisonThrower, CTower)
public:
    using CTower::CTower;
    void ConfigureProjectile(CTowerProjectile* _pProjectile) override;
};

// Spreads its cold: a creep already carrying some of the tower's modifiers
// scores 0.1 lower for each.
class CFridge : public CTower
{
    BASE_DECLARE_TYPE(CFridge, CTower)
public:
    using CTower::CTower;
    float GetTargetScore(const CCreep* _pCreep, float _fThreat) const override;
};
} // namespace TD
