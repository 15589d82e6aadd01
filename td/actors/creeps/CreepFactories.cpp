#include "td/actors/FamilyFactories.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/creeps/CreepKinds.h"
#include "td/actors/creeps/kinds/SkilledCreeps.h"
#include "td/actors/creeps/kinds/Boss.h"
#include "td/actors/creeps/kinds/Machinist.h"
#include "td/actors/creeps/kinds/Saboteur.h"

namespace TD
{
void RegisterCreepFactories(CTDActorManager& _Manager)
{
    _Manager.RegisterFactoryOf<CGrunt, CCreepTemplate>("Grunt");
    _Manager.RegisterFactoryOf<CMook, CCreepTemplate>("Mook");
    _Manager.RegisterFactoryOf<CBlueNinja, CCreepTemplate>("NinjaBlue");
    _Manager.RegisterFactoryOf<CSkeleton, CCreepTemplate>("Skeleton");
    _Manager.RegisterFactoryOf<CZombie, CCreepTemplate>("Zombie");
    _Manager.RegisterFactoryOf<CClown, CCreepTemplate>("Clown");
    _Manager.RegisterFactoryOf<CFreezer, CCreepTemplate>("Freeze");
    _Manager.RegisterFactoryOf<CMetalGuitarist, CCreepTemplate>("MetalHead");
    _Manager.RegisterFactoryOf<CProfessor, CCreepTemplate>("Professor");
    _Manager.RegisterFactoryOf<CMaid, CCreepTemplate>("Maid");
    _Manager.RegisterFactoryOf<CIncognito, CCreepTemplate>("Incognito");
    _Manager.RegisterFactoryOf<CRedNinja, CCreepTemplate>("NinjaRed");
    _Manager.RegisterFactoryOf<CRoadie, CCreepTemplate>("Roadie");
    _Manager.RegisterFactoryOf<CSoldier, CCreepTemplate>("Soldier");
    _Manager.RegisterFactoryOf<CTeleporter, CCreepTemplate>("TeleportUser");
    _Manager.RegisterFactoryOf<CBoss, CCreepTemplate>("LikeABoss");
    _Manager.RegisterFactoryOf<CMachinist, CCreepTemplate>("Machinist");
    _Manager.RegisterFactoryOf<CDefiler, CCreepTemplate>("Saboteur");
}
} // namespace TD
