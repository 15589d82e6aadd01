/*
 * Binds the name of each tower kind to the factory that builds its class, so that the actor
 * manager can make towers by name. Each factory is the same template filled with a tower class and
 * CTowerTemplate, and RegisterTowerFactories hands them all over in one call.
 */
#include "td/actors/FamilyFactories.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/towers/AreaTowers.h"
#include "td/actors/towers/BeamTowers.h"
#include "td/actors/towers/Producers.h"
#include "td/actors/towers/TowerKinds.h"

namespace TD
{
// Each kind's factory, under the name of the class it makes.
using CCannonFactory = CTDActorFactoryOf<CCannon, CTowerTemplate>;
using CCannonPlusFactory = CTDActorFactoryOf<CCannonPlus, CTowerTemplate>;
using CGrillFactory = CTDActorFactoryOf<CGrill, CTowerTemplate>;
using CMortarFactory = CTDActorFactoryOf<CMortar, CTowerTemplate>;
using CPoisonThrowerFactory = CTDActorFactoryOf<CPoisonThrower, CTowerTemplate>;
using CFridgeFactory = CTDActorFactoryOf<CFridge, CTowerTemplate>;
using CBombDispenserFactory = CTDActorFactoryOf<CBombDispenser, CTowerTemplate>;
using CGeneratorFactory = CTDActorFactoryOf<CGenerator, CTowerTemplate>;
using CStoveFactory = CTDActorFactoryOf<CStove, CTowerTemplate>;
using CWaterTankFactory = CTDActorFactoryOf<CWaterTank, CTowerTemplate>;
using CFlameThrowerFactory = CTDActorFactoryOf<CFlameThrower, CTowerTemplate>;
using CTeslaFactory = CTDActorFactoryOf<CTesla, CTowerTemplate>;

// The registered names are independent of the class names and often differ: "Barbecue" makes a
// CGrill, "Radiator" a CStove and "Sprinkler" a CWaterTank. Renaming a class therefore leaves its
// key alone, while changing a string changes the name the kind is found by.
void RegisterTowerFactories(CTDActorManager& _Manager)
{
    _Manager.RegisterFactory<CCannonFactory>("CannonTower");
    _Manager.RegisterFactory<CCannonPlusFactory>("CannonTowerPlus");
    _Manager.RegisterFactory<CGrillFactory>("Barbecue");
    _Manager.RegisterFactory<CMortarFactory>("Mortar");
    _Manager.RegisterFactory<CPoisonThrowerFactory>("PoisonSplasher");
    _Manager.RegisterFactory<CFridgeFactory>("Fridge");
    _Manager.RegisterFactory<CBombDispenserFactory>("BombGenerator");
    // The one key taken from a constant of the class, so it follows CGenerator::ClassName.
    _Manager.RegisterFactory<CGeneratorFactory>(CGenerator::ClassName);
    _Manager.RegisterFactory<CStoveFactory>("Radiator");
    _Manager.RegisterFactory<CWaterTankFactory>("Sprinkler");
    _Manager.RegisterFactory<CFlameThrowerFactory>("FlameThrower");
    _Manager.RegisterFactory<CTeslaFactory>("Tesla");
}
} // namespace TD
