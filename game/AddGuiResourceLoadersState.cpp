/*
 * Registration and release work from the same table of loader rows, so a file type added to that
 * table is both registered and removed without further changes. Update does all its work in one
 * pass once the base action lets it through, then marks the step finished. The release step checks
 * what still exists before touching it, since the resource manager may already be gone.
 */
#include "game/AddGuiResourceLoadersState.h"

#include <span>

#include "engine/app/CreateStates.h"
#include "engine/app/ReleaseChain.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceManager.h"
#include "game/modifiers/AhsModifierLoader.h"
#include "game/params/GameParamsLoaders.h"
#include "game/progression/AhsProgressionStepLoader.h"
#include "scripting/AngelScriptLoaders.h"

namespace Game
{
namespace
{
// The game layer's own file types: modifiers, game parameters and resource
// paths, progressions and their steps.
const std::span<const Engine::CResourceTypeRow> s_GameLoaderRows[] = {
    GetModifierLoaderTypes(), GetGameParamsLoaderTypes(), GetProgressionLoaderTypes()};
} // namespace

bool CAddGuiResourceLoadersState::Update(float _fDeltaTime)
{
    // Until the base class agrees, nothing is registered and the step reports itself as not done.
    if (!Engine::CInitAction::Update(_fDeltaTime))
        return false;
    Engine::CResourceManager& Resources = Engine::GetResourceManager();
    Log("Adding GUI LoadersFactory");
    Scripting::AddScriptLoaders(*Resources.GetLoaderManager());
    Log("Adding Game LoadersFactory");
    for (const std::span<const Engine::CResourceTypeRow>& Rows : s_GameLoaderRows)
        Resources.GetLoaderManager()->Register(Rows);
    Log("Adding Game SaverFactory");
    Resources.GetSaverManager()->Register(GetModifierSaverTypes());
    Finish();
    return true;
}

void CAddGuiResourceLoadersState::AddReleaseSteps(Engine::CReleaseChain& _Chain)
{
    // The lambda captures nothing, so it does not depend on this state object still existing when
    // the chain runs it.
    _Chain.Add(Engine::ReleaseStage::Layers, [] {
        if (!Engine::HasResourceManager())
            return;
        Engine::CResourceManager& Resources = Engine::GetResourceManager();
        if (Resources.GetLoaderManager() != nullptr)
        {
            Scripting::RemoveScriptLoaders(*Resources.GetLoaderManager());
            for (const std::span<const Engine::CResourceTypeRow>& Rows : s_GameLoaderRows)
                Resources.GetLoaderManager()->Unregister(Rows);
        }
        if (Resources.GetSaverManager() != nullptr)
            Resources.GetSaverManager()->Unregister(GetModifierSaverTypes());
    });
}

const std::vector<int32_t>& CAddGuiResourceLoadersState::GetDependencies() const
{
    // Static because callers get a reference. Update uses the resource manager without checking
    // for it, so that step has to come first.
    static const std::vector<int32_t> s_Dependencies = {Engine::InitActionID::ResourceManager};
    return s_Dependencies;
}
} // namespace Game
