#include "td/actors/FamilyFactories.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/towers/TowerKinds.h"

namespace TD
{
void RegisterTowerFactories(CTDActorManager& _Manager)
{
    _Manager.RegisterFactoryOf<CCannon, CTowerTemplate>("CannonTower");
    _Manager.RegisterFactoryOf<CCannonPlus, CTowerTemplate>("CannonTowerPlus");
}
} // namespace TD
