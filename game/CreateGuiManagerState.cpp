/*
 * Starts the GUI manager and registers how it is taken down again. Both halves meet in one plain
 * pointer, the application's GUI manager member, reached through the step's typed parameters:
 * Update fills it and the release step empties it. That pointer does not own the manager; a local
 * unique_ptr does until the actor tree takes over. Finish is called only on success, so a failed
 * Init leaves the step unfinished.
 */
#include "game/CreateGuiManagerState.h"

#include <memory>
#include <utility>

#include "base/Actor.h"
#include "base/Logger.h"
#include "engine/app/Application.h"
#include "engine/app/CreateStates.h"
#include "engine/app/ReleaseChain.h"
#include "gui/core/GuiManager.h"

namespace Game
{
bool CCreateGuiManagerState::Update(float _fDeltaTime)
{
    Engine::CInitAction::Update(_fDeltaTime);
    Log("Starting GuiManager");
    Engine::IGuiManager*& pTarget = *GetTarget<Engine::IGuiManager*>();
    Engine::CApplication* pApplication = Engine::GetApplication();
    std::unique_ptr<GUI::CGuiManager> pGui = NewGuiManager();
    // Set before Init, so whatever reads the application's pointer while Init runs already finds
    // this manager.
    pTarget = pGui.get();
    pGui->SetRenderTarget(pApplication->GetGuiRenderTarget());
    if (!pGui->Init())
    {
        Log("Cannot start gui manager", Base::LogLevel::CriticalError);
        // The next try makes a new manager: this one must not stay behind
        // half started in the application.
        pTarget = nullptr;
        pGui->Release();
        return false;
    }
    pGui->Activate();
    pApplication->GetRootActor()->AddChildActor(std::move(pGui));
    Finish();
    return true;
}

std::unique_ptr<GUI::CGuiManager> CCreateGuiManagerState::NewGuiManager() const
{
    return std::make_unique<GUI::CGuiManager>();
}

void CCreateGuiManagerState::AddReleaseSteps(Engine::CReleaseChain& _Chain)
{
    // The release step runs later, so the lambda takes copies of the pointer's address and the log
    // system and does not need this object.
    Engine::IGuiManager** pTarget = GetTarget<Engine::IGuiManager*>();
    const uint32_t LogSystem = GetLogSystem();
    _Chain.Add(Engine::ReleaseStage::Layers, [pTarget, LogSystem] {
        auto* pGui = Base::DynamicCast<GUI::CGuiManager>(std::exchange(*pTarget, nullptr));
        Base::CActor* pParent = pGui != nullptr ? pGui->GetParentActor() : nullptr;
        if (pParent == nullptr)
            return;
        // Out of the tree first, so nothing updates it half released; its
        // resources go while the resource manager still runs.
        Base::CLogger::GetInstance().Log("Stopping Gui Manager", Base::LogLevel::Information, LogSystem);
        // Held until the lambda ends: Release still works on a live manager, which is deleted only
        // after it.
        const std::unique_ptr<Base::CActor> pOwned = pParent->RemoveChildActor(pGui);
        pGui->Release();
    });
}

const std::vector<int32_t>& CCreateGuiManagerState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {Engine::InitActionID::ResourceManager};
    return s_Dependencies;
}
} // namespace Game
