#include "engine/app/CreateStates.h"

#include "base/CommandInterpreter.h"
#include "base/Logger.h"
#include "engine/app/Application.h"
#include "engine/app/MainActor.h"
#include "engine/render/DebugDisplay.h"
#include "engine/resources/ResourceManager.h"

namespace Engine
{
bool CCreateResourceManagerState::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    Log("Starting ResourceManager");
    CResourceManager* pManager = GetApplication()->GetResourceManager();
    if (pManager == nullptr || !pManager->Init())
    {
        Log("Cannot start resource manager", Base::LogLevel::CriticalError);
        return false;
    }
    Finish();
    Log("ResourceManager Started");
    return true;
}

const std::vector<int32_t>& CCreateResourceManagerState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {InitActionID::Renderer};
    return s_Dependencies;
}

bool CCreateCommandInterpreterState::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    Log("Starting Command Interpreter");
    Base::CCommandInterpreter*& pInterpreter = *GetTarget<Base::CCommandInterpreter*>();
    pInterpreter = new Base::CCommandInterpreter();
    pInterpreter->Init();
    GetApplication()->GetMainActor()->AddChildActor(pInterpreter);
    Finish();
    Log("Command Interpreter Started");
    return true;
}

const std::vector<int32_t>& CCreateCommandInterpreterState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {InitActionID::ResourceManager};
    return s_Dependencies;
}

bool CCreateDebugDisplayState::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    Log("Starting Debug Display");
    // A display already in place is kept: replacing it would lose its lines
    // and the old object with them.
    CDebugDisplay*& pDisplay = *GetTarget<CDebugDisplay*>();
    if (pDisplay == nullptr)
        pDisplay = new CDebugDisplay();
    if (!pDisplay->Init())
        Log("Cannot start debug Display", Base::LogLevel::CriticalError);
    Finish();
    Log("Debug Display Started");
    return true;
}

const std::vector<int32_t>& CCreateDebugDisplayState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {InitActionID::Renderer};
    return s_Dependencies;
}

bool CLastInitAction::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    Log("Application Started OK");
    GetApplication()->OnInitActionsDone();
    Finish();
    return true;
}

const std::vector<int32_t>& CLastInitAction::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies;
    return s_Dependencies;
}
} // namespace Engine
