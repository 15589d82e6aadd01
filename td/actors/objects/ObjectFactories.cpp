/*
 * Ties the names of the map object kinds to the factories that make them. Each alias pairs an
 * actor class with the template class it is built from, and RegisterObjectFactories hands the
 * aliases to the actor manager, each under a string key. Portals, graves, mushrooms and ninja logs
 * share the plain obstacle's template class, so here only the key and the actor class tell them
 * apart.
 */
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
// Each kind's factory, under the name of the class it makes.
using CGearFactory = CTDActorFactoryOf<CGear, CGearTemplate>;
using CObstacleFactory = CTDActorFactoryOf<CObstacle, CObstacleTemplate>;
using CPortalFactory = CTDActorFactoryOf<CPortal, CObstacleTemplate>;
using CGraveFactory = CTDActorFactoryOf<CGrave, CObstacleTemplate>;
using CMushroomsFactory = CTDActorFactoryOf<CMushrooms, CObstacleTemplate>;
using CNinjaLogFactory = CTDActorFactoryOf<CNinjaLog, CObstacleTemplate>;
using CBarneyFactory = CTDActorFactoryOf<CBarney, CBarneyTemplate>;
using CCrateFactory = CTDActorFactoryOf<CCrate, CCrateTemplate>;
using CShieldFactory = CTDActorFactoryOf<CShield>;
using CShockWaveFactory = CTDActorFactoryOf<CShockWave>;

// The keys are the class names without the leading C. A new kind needs both an alias above and a
// line here.
void RegisterObjectFactories(CTDActorManager& _Manager)
{
    _Manager.RegisterFactory<CGearFactory>("Gear");
    _Manager.RegisterFactory<CObstacleFactory>("Obstacle");
    _Manager.RegisterFactory<CPortalFactory>("Portal");
    _Manager.RegisterFactory<CGraveFactory>("Grave");
    _Manager.RegisterFactory<CMushroomsFactory>("Mushrooms");
    _Manager.RegisterFactory<CNinjaLogFactory>("NinjaLog");
    _Manager.RegisterFactory<CBarneyFactory>("Barney");
    _Manager.RegisterFactory<CCrateFactory>("Crate");
    _Manager.RegisterFactory<CShieldFactory>("Shield");
    _Manager.RegisterFactory<CShockWaveFactory>("ShockWave");
}
} // namespace TD
