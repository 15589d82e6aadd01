#include "td/actors/FamilyFactories.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/creeps/CreepKinds.h"

namespace TD
{
void RegisterCreepFactories(CTDActorManager& _Manager)
{
    _Manager.RegisterFactoryOf<CGrunt, CCreepTemplate>("Grunt");
    _Manager.RegisterFactoryOf<CMook, CCreepTemplate>("Mook");
    _Manager.RegisterFactoryOf<CBlueNinja, CCreepTemplate>("NinjaBlue");
    _Manager.RegisterFactoryOf<CSkeleton, CCreepTemplate>("Skeleton");
    _Manager.RegisterFactoryOf<CZombie, CCreepTemplate>("Zombie");
}
} // namespace TD
