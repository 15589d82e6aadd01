// Each family of actors registers the factories of its kinds with the
// manager, under the class names templates use.
#pragma once

namespace TD
{
class CTDActorManager;

void RegisterCowFactories(CTDActorManager& _Manager);
void RegisterCreepFactories(CTDActorManager& _Manager);
void RegisterTowerFactories(CTDActorManager& _Manager);
void RegisterObjectFactories(CTDActorManager& _Manager);
void RegisterDeckFactories(CTDActorManager& _Manager);
} // namespace TD
