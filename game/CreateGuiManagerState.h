// The start-up step that brings up the GUI: the manager is made, handed the
// application's GUI target, started, switched on and put in the actor tree,
// which owns it. One that cannot start is thrown away and the step runs again
// next frame. Its release step, among the layers' first, takes the manager
// out of the tree and releases it.
#pragma once

#include <memory>
#include <vector>

#include "engine/app/InitAction.h"
#include "game/InitActionID.h"

namespace GUI
{
class CGuiManager;
}

namespace Game
{
// Expects typed parameters pointing at the application's GUI manager member.
class CCreateGuiManagerState : public Engine::CInitAction
{
    BASE_DECLARE_TYPE(CCreateGuiManagerState, Engine::CInitAction)
public:
    bool Update(float _fDeltaTime) override;
    int32_t GetPriority() const override { return 4; }
    const std::vector<int32_t>& GetDependencies() const override;
    int32_t GetID() const override { return InitActionID::GuiManager; }

protected:
    // Each attempt starts from a new manager.
    virtual std::unique_ptr<GUI::CGuiManager> NewGuiManager() const;
    void AddReleaseSteps(Engine::CReleaseChain& _Chain) override;
};
} // namespace Game
