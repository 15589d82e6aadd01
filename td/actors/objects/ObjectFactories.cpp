#include "td/actors/FamilyFactories.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/objects/Barney.h"
#include "td/actors/objects/Crate.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/Grave.h"
#include "td/actors/objects/Mushrooms.h"
#include "td/actors/objects/NinjaLog.h"
#include "td/actors/objects/Portal.h"
#include "td/actors/objects/Shield.h"
#include "td/actors/objects/ShockWave.h"

namespace TD
{
void RegisterObjectFactories(CTDActorManager& _Manager)
{
    _Manager.RegisterFactoryOf<CGear, CGearTemplate>("Gear");
    _Manager.RegisterFactoryOf<CObstacle, CObstacleTemplate>("Obstacle");
    _Manager.RegisterFactoryOf<CPortal, CObstacleTemplate>("Portal");
    _Manager.RegisterFactoryOf<CGrave, CObstacleTemplate>("Grave");
    _Manager.RegisterFactoryOf<CMushrooms, CObstacleTemplate>("Mushrooms");
    _Manager.RegisterFactoryOf<CNinjaLog, CObstacleTemplate>("NinjaLog");
    _Manager.RegisterFactoryOf<CBarney, CBarneyTemplate>("Barney");
    _Manager.RegisterFactoryOf<CCrate, CCrateTemplate>("Crate");
    _Manager.RegisterFactoryOf<CShield>("Shield");
    _Manager.RegisterFactoryOf<CShockWave>("ShockWave");
}
} // namespace TD
