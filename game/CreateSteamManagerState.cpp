/*
 * Brings up the Steam manager as a child of the main actor and registers its removal. Update and
 * the release step share one plain pointer, the game's Steam manager member, while the actor tree
 * owns the object. Whether the start works or ends in one of the caught exceptions, the step
 * finishes, so it is not tried again.
 */
#include "game/CreateSteamManagerState.h"

#include <memory>
#include <utility>

#include "base/Exception.h"
#include "base/Logger.h"
#include "engine/app/Application.h"
#include "engine/app/MainActor.h"
#include "engine/app/ReleaseChain.h"
#include "game/steam/SteamManager.h"

namespace Game
{
bool CCreateSteamManagerState::Update(float _fDeltaTime)
{
    if (!Engine::CInitAction::Update(_fDeltaTime))
        return false;
    Log("Starting SteamManager");
    Steam::CSteamManager*& pTarget = *GetTarget<Steam::CSteamManager*>();
    try
    {
        // Owned here until the main actor takes it: if GetPersonaName or Activate throws,
        // unwinding deletes the manager before a handler below runs.
        auto pManager = std::make_unique<Steam::CSteamManager>();
        const Base::CString strPersona = pManager->GetPersonaName();
        pManager->Activate();
        pTarget = Engine::GetApplication()->GetMainActor()->AddChildActor(std::move(pManager));
        Base::CLogger::GetInstance().Log("Steam user: " + strPersona, Base::LogLevel::Information, 0);
    }
    catch (const Steam::CClientNotRunning&)
    {
        // Playing without Steam is the ordinary case: one line says so, and
        // an error in the log always means something went wrong.
        pTarget = nullptr;
        Log("Steam client is not running: playing without Steam");
    }
    catch (const Base::CException& Exception)
    {
        pTarget = nullptr;
        Log("Cannot start steam Manager: " + Exception.GetMessage(), Base::LogLevel::Error);
    }
    Finish();
    return true;
}

void CCreateSteamManagerState::AddReleaseSteps(Engine::CReleaseChain& _Chain)
{
    Steam::CSteamManager** pTarget = GetTarget<Steam::CSteamManager*>();
    _Chain.Add(Engine::ReleaseStage::Layers, [pTarget] {
        // CGame::Release may have destroyed the manager and cleared the member already; the null
        // read here then makes this step do nothing.
        Steam::CSteamManager* pManager = std::exchange(*pTarget, nullptr);
        Base::CActor* pParent = pManager != nullptr ? pManager->GetParentActor() : nullptr;
        if (pParent != nullptr)
            pParent->DestroyChildActor(pManager);
    });
}

const std::vector<int32_t>& CCreateSteamManagerState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies;
    return s_Dependencies;
}
} // namespace Game
