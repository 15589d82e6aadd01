// The player of the running game, for the layers above the player (the
// level, its states and the scene previews). The game's services answer it
// beside what they answer the field and the actors, which never name the
// player: they pay cogs and hand crates over through the services' own
// calls.
#pragma once

#include "td/actors/GameServices.h"

namespace TD
{
class CTYXPlayer;

class IPlayerServices
{
public:
    virtual ~IPlayerServices() = default;
    // Null while there is none: the callers then skip what needs it.
    virtual CTYXPlayer* GetPlayer() const = 0;
};

// The player of the services in place; null when they know of none (the
// engine's answers, or a test's that name no player).
inline CTYXPlayer* GetServicesPlayer()
{
    const auto* pServices = dynamic_cast<const IPlayerServices*>(&GetGameServices());
    return pServices != nullptr ? pServices->GetPlayer() : nullptr;
}
} // namespace TD
