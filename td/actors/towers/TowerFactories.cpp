#include "td/actors/FamilyFactories.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/towers/AreaTowers.h"
#include "td/actors/towers/BeamTowers.h"
#include "td/actors/towers/Producers.h"
#include "td/actors/towers/TowerKinds.h"

namespace TD
{
void RegisterTowerFactories(CTDActorManager& _Manager)
{
    _Manager.RegisterFactoryOf<CCannon, CTowerTemplate>("CannonTower");
    _Manager.RegisterFactoryOf<CCannonPlus, CTowerTemplate>("CannonTowerPlus");
    _Manager.RegisterFactoryOf<CGrill, CTowerTemplate>("Barbecue");
    _Manager.RegisterFactoryOf<CMortar, CTowerTemplate>("Mortar");
    _Manager.RegisterFactoryOf<CPoisonThrower, CTowerTemplate>("PoisonSplasher");
    _Manager.RegisterFactoryOf<CFridge, CTowerTemplate>("Fridge");
    _Manager.RegisterFactoryOf<CBombDispenser, CTowerTemplate>("BombGenerator");
    _Manager.RegisterFactoryOf<CGenerator, CTowerTemplate>("Generator");
    _Manager.RegisterFactoryOf<CStove, CTowerTemplate>("Radiator");
    _Manager.RegisterFactoryOf<CWaterTank, CTowerTemplate>("Sprinkler");
    _Manager.RegisterFactoryOf<CFlameThrower, CTowerTemplate>("FlameThrower");
    _Manager.RegisterFactoryOf<CTesla, CTowerTemplate>("Tesla");
}
} // namespace TD
