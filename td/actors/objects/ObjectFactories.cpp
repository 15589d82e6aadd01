#include "td/actors/FamilyFactories.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/Obstacle.h"
#include "td/actors/objects/Portal.h"

namespace TD
{
void RegisterObjectFactories(CTDActorManager& _Manager)
{
    _Manager.RegisterFactoryOf<CGear, CGearTemplate>("Gear");
    _Manager.RegisterFactoryOf<CObstacle, CObstacleTemplate>("Obstacle");
    _Manager.RegisterFactoryOf<CPortal, CObstacleTemplate>("Portal");
}
} // namespace TD
