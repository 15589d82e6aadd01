// The start-up step that connects to the Steam client. Without a running
// client the reason is logged and start-up goes on without Steam: the game
// layer's Steam manager then stays null, which every user accepts.
#pragma once

#include <vector>

#include "engine/app/InitAction.h"
#include "game/InitActionID.h"

namespace Game
{
namespace Steam
{
class CSteamManager;
}

// Expects typed parameters pointing at the game layer's Steam manager member.
class CCreateSteamManagerState : public Engine::CInitAction
{
    BASE_DECLARE_TYPE(CCreateSteamManagerState, Engine::CInitAction)
public:
    bool Update(float _fDeltaTime) override;
    int32_t GetPriority() const override { return 4; }
    const std::vector<int32_t>& GetDependencies() const override;
    int32_t GetID() const override { return InitActionID::SteamManager; }

protected:
    void AddReleaseSteps(Engine::CReleaseChain& _Chain) override;
};
} // namespace Game
