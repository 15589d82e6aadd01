/*
 * Ties the creep classes to the strings they are registered under in the actor manager. An alias
 * names one instance of the factory template for each class, all of them with CCreepTemplate as
 * the template type, and a single function hands every alias to the manager with its string. The
 * function keeps no state of its own: what it registers goes to the manager passed in.
 */
#include "td/actors/FamilyFactories.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/creeps/CreepKinds.h"
#include "td/actors/creeps/kinds/SkilledCreeps.h"
#include "td/actors/creeps/kinds/Boss.h"
#include "td/actors/creeps/kinds/Machinist.h"
#include "td/actors/creeps/kinds/Saboteur.h"

namespace TD
{
// Each kind's factory, under the name of the class it makes.
using CGruntFactory = CTDActorFactoryOf<CGrunt, CCreepTemplate>;
using CMookFactory = CTDActorFactoryOf<CMook, CCreepTemplate>;
using CBlueNinjaFactory = CTDActorFactoryOf<CBlueNinja, CCreepTemplate>;
using CSkeletonFactory = CTDActorFactoryOf<CSkeleton, CCreepTemplate>;
using CZombieFactory = CTDActorFactoryOf<CZombie, CCreepTemplate>;
using CClownFactory = CTDActorFactoryOf<CClown, CCreepTemplate>;
using CFreezerFactory = CTDActorFactoryOf<CFreezer, CCreepTemplate>;
using CMetalGuitaristFactory = CTDActorFactoryOf<CMetalGuitarist, CCreepTemplate>;
using CProfessorFactory = CTDActorFactoryOf<CProfessor, CCreepTemplate>;
using CMaidFactory = CTDActorFactoryOf<CMaid, CCreepTemplate>;
using CIncognitoFactory = CTDActorFactoryOf<CIncognito, CCreepTemplate>;
using CRedNinjaFactory = CTDActorFactoryOf<CRedNinja, CCreepTemplate>;
using CRoadieFactory = CTDActorFactoryOf<CRoadie, CCreepTemplate>;
using CSoldierFactory = CTDActorFactoryOf<CSoldier, CCreepTemplate>;
using CTeleporterFactory = CTDActorFactoryOf<CTeleporter, CCreepTemplate>;
using CBossFactory = CTDActorFactoryOf<CBoss, CCreepTemplate>;
using CMachinistFactory = CTDActorFactoryOf<CMachinist, CCreepTemplate>;
using CDefilerFactory = CTDActorFactoryOf<CDefiler, CCreepTemplate>;

// A new kind needs its class, an alias above and a line here. The string is separate from the
// class name, so renaming a class leaves it alone, while a changed string is no longer found by
// code that uses the old one.
void RegisterCreepFactories(CTDActorManager& _Manager)
{
    _Manager.RegisterFactory<CGruntFactory>("Grunt");
    _Manager.RegisterFactory<CMookFactory>("Mook");
    _Manager.RegisterFactory<CBlueNinjaFactory>("NinjaBlue");
    _Manager.RegisterFactory<CSkeletonFactory>("Skeleton");
    _Manager.RegisterFactory<CZombieFactory>("Zombie");
    _Manager.RegisterFactory<CClownFactory>("Clown");
    // Some strings differ from their class name: CFreezer goes under "Freeze", without the final
    // r.
    _Manager.RegisterFactory<CFreezerFactory>("Freeze");
    _Manager.RegisterFactory<CMetalGuitaristFactory>("MetalHead");
    _Manager.RegisterFactory<CProfessorFactory>("Professor");
    _Manager.RegisterFactory<CMaidFactory>("Maid");
    _Manager.RegisterFactory<CIncognitoFactory>("Incognito");
    _Manager.RegisterFactory<CRedNinjaFactory>("NinjaRed");
    _Manager.RegisterFactory<CRoadieFactory>("Roadie");
    _Manager.RegisterFactory<CSoldierFactory>("Soldier");
    _Manager.RegisterFactory<CTeleporterFactory>("TeleportUser");
    _Manager.RegisterFactory<CBossFactory>("LikeABoss");
    _Manager.RegisterFactory<CMachinistFactory>("Machinist");
    // CDefiler is registered as "Saboteur", so a search for one name does not find the other.
    _Manager.RegisterFactory<CDefilerFactory>("Saboteur");
}
} // namespace TD
