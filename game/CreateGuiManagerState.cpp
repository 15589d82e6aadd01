#include "game/CreateGuiManagerState.h"

#include "base/Actor.h"
#include "base/Logger.h"
#include "engine/app/Application.h"
#include "engine/app/CreateStates.h"
#include "gui/core/GuiManager.h"

namespace Game
{
bool CCreateGuiManagerState::Update(float _fDeltaTime)
{
    Engine::CInitAction::Update(_fDeltaTime);
    Log("Starting GuiManager");
    Engine::IGuiManager*& pTarget = *GetTarget<Engine::IGuiManager*>();
    Engine::CApplication* pApplication = Engine::GetApplication();
    auto* pGui = new GUI::CGuiManager();
    pTarget = pGui;
    pGui->SetRenderTarget(pApplication->GetGuiRenderTarget());
    if (!pGui->Init())
    {
        Log("Cannot start gui manager", Base::LogLevel::CriticalError);
        // The next try makes a new manager: this one must not stay behind
        // half started in the application.
        pTarget = nullptr;
        pGui->Release();
        delete pGui;
        return false;
    }
    pGui->Activate();
    pApplication->GetRootActor()->AddChildActor(pGui);
    Finish();
    return true;
}

const std::vector<int32_t>& CCreateGuiManagerState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {Engine::InitActionID::ResourceManager};
    return s_Dependencies;
}
} // namespace Game
