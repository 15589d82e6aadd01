// What the map objects ask of the running game: its tuning numbers, the
// player, the actor manager and the level's mushrooms template. The game
// answers by default; a test puts its own answers in place for its run.
#pragma once

#include <cstdint>

#include "engine/resources/ResourceHandle.h"

namespace TD
{
class CTDActorManager;
class CTYXPlayer;
class ICrateHand;

class IObjectServices
{
public:
    virtual ~IObjectServices() = default;

    // Game::GetGameParam: fatal before the parameters loaded.
    virtual float GetGameParam(uint32_t _Id) const = 0;
    // Null while there is no game.
    virtual CTYXPlayer* GetPlayer() const = 0;
    virtual CTDActorManager* GetActorManager() const = 0;
    // The hand that takes a crate's object; null while none can.
    virtual ICrateHand* GetCrateHand() const = 0;
    // Invalid when the level names none: spreading mushrooms then copy
    // themselves.
    virtual Engine::CResourceHandle GetMushroomsTemplate() const = 0;
};

IObjectServices& GetObjectServices();
// Null puts the game's answers back; the caller keeps ownership.
void SetObjectServices(IObjectServices* _pServices);
} // namespace TD
