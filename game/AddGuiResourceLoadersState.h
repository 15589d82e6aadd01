// The start-up step that registers the file types of the script sources and
// objects and of the game layer's data with the resource manager; its release
// step removes exactly those rows again.
#pragma once

#include <vector>

#include "engine/app/InitAction.h"
#include "game/InitActionID.h"

namespace Game
{
class CAddGuiResourceLoadersState : public Engine::CInitAction
{
    BASE_DECLARE_TYPE(CAddGuiResourceLoadersState, Engine::CInitAction)
public:
    bool Update(float _fDeltaTime) override;
    int32_t GetPriority() const override { return 5; }
    const std::vector<int32_t>& GetDependencies() const override;
    int32_t GetID() const override { return InitActionID::GuiResourceLoaders; }

protected:
    void AddReleaseSteps(Engine::CReleaseChain& _Chain) override;
};
} // namespace Game
