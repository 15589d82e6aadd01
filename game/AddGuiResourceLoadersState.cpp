#include "game/AddGuiResourceLoadersState.h"

#include "engine/app/CreateStates.h"
#include "engine/app/ReleaseChain.h"
#include "engine/resources/ResourceLoaderManager.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceSaverManager.h"
#include "scripting/AngelScriptLoaders.h"

namespace Game
{
std::span<const Engine::CResourceTypeRow> CAddGuiResourceLoadersState::GetGameLoaderRows()
{
    return {};
}

std::span<const Engine::CResourceTypeRow> CAddGuiResourceLoadersState::GetGameSaverRows()
{
    return {};
}

bool CAddGuiResourceLoadersState::Update(float _fDeltaTime)
{
    if (!Engine::CInitAction::Update(_fDeltaTime))
        return false;
    Engine::CResourceManager& Resources = Engine::GetResourceManager();
    Log("Adding GUI LoadersFactory");
    Scripting::AddScriptLoaders(*Resources.GetLoaderManager());
    Log("Adding Game LoadersFactory");
    Resources.GetLoaderManager()->Register(GetGameLoaderRows());
    Log("Adding Game SaverFactory");
    Resources.GetSaverManager()->Register(GetGameSaverRows());
    Finish();
    return true;
}

void CAddGuiResourceLoadersState::AddReleaseSteps(Engine::CReleaseChain& _Chain)
{
    _Chain.Add(Engine::ReleaseStage::Layers, [] {
        if (!Engine::HasResourceManager())
            return;
        Engine::CResourceManager& Resources = Engine::GetResourceManager();
        if (Resources.GetLoaderManager() != nullptr)
        {
            Scripting::RemoveScriptLoaders(*Resources.GetLoaderManager());
            Resources.GetLoaderManager()->Unregister(GetGameLoaderRows());
        }
        if (Resources.GetSaverManager() != nullptr)
            Resources.GetSaverManager()->Unregister(GetGameSaverRows());
    });
}

const std::vector<int32_t>& CAddGuiResourceLoadersState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {Engine::InitActionID::ResourceManager};
    return s_Dependencies;
}
} // namespace Game
