#include "engine/app/CreateStates.h"

#include <memory>

#include "base/CommandInterpreter.h"
#include "base/FileName.h"
#include "base/Logger.h"
#include "engine/animation/AnimationMessageHandlers.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/RtcPlayer.h"
#include "engine/animation/VfxManager.h"
#include "engine/app/Application.h"
#include "engine/app/InputManager.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Localizer.h"
#include "engine/app/MainActor.h"
#include "engine/app/Mouse.h"
#include "engine/app/Win32System.h"
#include "engine/render/DebugDisplay.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/resources/ResourceManager.h"
#include "engine/sound/SoundPlayer.h"
#include "platform/posix/Folders.h"

namespace Engine
{
namespace
{
// The folder's path as the operating system spells it.
std::string GetPlatformFolder(const Base::CDirName& _Folder)
{
    std::string strPath = _Folder.GetPath();
    for (char& c : strPath)
    {
        if (c == '\\')
            c = '/';
    }
    return strPath;
}
} // namespace

bool CCreateSystemState::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    Log("Starting System");
    std::unique_ptr<CSystem>& pSystemSlot = *GetTarget<std::unique_ptr<CSystem>>();
    pSystemSlot = std::make_unique<CWin32System>();
    CSystem* pSystem = pSystemSlot.get();
    pSystem->CreateConsole();
    CApplication* pApplication = GetApplication();
    pSystem->SelectRenderer(pApplication->GetRendererName());

    const Base::CDirName Folder = pSystem->GetUserFolder() + Base::CDirName(StudioFolder) +
                                  Base::CDirName(pApplication->GetApplicationName());
    pApplication->SetUserDataFolder(Folder.GetPath());
    // Private to the user: saves and the log live here.
    if (!Platform::Posix::CreateFolders(GetPlatformFolder(Folder), 0700))
        Log("Cannot create the user data folder " + Folder.GetPath(), Base::LogLevel::Error);
    Base::CLogger::GetLogFileName() = Base::CFileName::Combine(Folder, Base::CFileName(LogFileName));

    Finish();
    Log("System Started");
    return true;
}

const std::vector<int32_t>& CCreateSystemState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies;
    return s_Dependencies;
}

bool CCreateMainWindowState::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    Log("Creating Main Window");
    const CApplication* pApplication = GetApplication();
    pApplication->GetSystem()->CreateMainWindow(pApplication->GetTitle(), pApplication->GetX(),
                                                pApplication->GetY(),
                                                pApplication->GetRequestedWidth(),
                                                pApplication->GetRequestedHeight());
    Finish();
    Log("Main Window Created");
    return true;
}

const std::vector<int32_t>& CCreateMainWindowState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {InitActionID::System};
    return s_Dependencies;
}

bool CCreateInputManagerState::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    Log("Starting Input Manager");
    std::unique_ptr<CInputManager>& pSlot = *GetTarget<std::unique_ptr<CInputManager>>();
    CApplication* pApplication = GetApplication();
    pSlot.reset(pApplication->GetSystem()->CreateInputManager());
    CInputManager* pManager = pSlot.get();
    pManager->GetMouse().AddListener(pApplication);
    pManager->GetKeyboard().AddListener(pApplication);
    pManager->AddFocusListener(pApplication);
    pManager->Activate();
    Finish();
    Log("Input Manager Started");
    return true;
}

const std::vector<int32_t>& CCreateInputManagerState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {InitActionID::System, InitActionID::MainWindow};
    return s_Dependencies;
}

bool CCreateRendererState::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    Log("Starting Renderer");
    std::unique_ptr<CRenderer>& pRenderer = *GetTarget<std::unique_ptr<CRenderer>>();
    CApplication* pApplication = GetApplication();
    CSystem* pSystem = pApplication->GetSystem();
    pRenderer.reset(pSystem->CreateRenderer(
        CUInt2(uint32_t(pApplication->GetWidth()), uint32_t(pApplication->GetHeight())),
        CUInt2(uint32_t(pApplication->GetRequestedWidth()), uint32_t(pApplication->GetRequestedHeight())),
        pApplication->IsFullScreen()));
    pApplication->CreateRenderTargets();
    pSystem->HideSystemCursor();
    Finish();
    Log("Renderer Started");
    return true;
}

const std::vector<int32_t>& CCreateRendererState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {InitActionID::MainWindow};
    return s_Dependencies;
}

bool CCreateResourceManagerState::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    Log("Starting ResourceManager");
    if (!GetResourceManager().Init())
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
    std::unique_ptr<Base::CCommandInterpreter>& pInterpreter =
        *GetTarget<std::unique_ptr<Base::CCommandInterpreter>>();
    pInterpreter = std::make_unique<Base::CCommandInterpreter>();
    pInterpreter->Init();
    // A child for its updates; the application keeps ownership.
    GetApplication()->GetMainActor()->AddChildActor(pInterpreter.get());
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
    std::unique_ptr<CDebugDisplay>& pDisplay = *GetTarget<std::unique_ptr<CDebugDisplay>>();
    if (pDisplay == nullptr)
        pDisplay = std::make_unique<CDebugDisplay>();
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

bool CCreateAnimationPlayerState::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    Log("Starting Animation Player");
    CAnimationPlayer*& pPlayer = *GetTarget<CAnimationPlayer*>();
    pPlayer = new CAnimationPlayer();
    pPlayer->Activate();
    GetApplication()->GetMainActor()->AddChildActor(pPlayer);
    AddEngineMessageHandlers(*pPlayer);
    Log("Animation Player Started");
    Finish();
    return true;
}

const std::vector<int32_t>& CCreateAnimationPlayerState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {InitActionID::ResourceManager};
    return s_Dependencies;
}

bool CCreateRtcPlayerState::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    Log("Starting Rtc Player");
    CRtcPlayer*& pPlayer = *GetTarget<CRtcPlayer*>();
    pPlayer = new CRtcPlayer();
    pPlayer->Activate();
    GetApplication()->GetMainActor()->AddChildActor(pPlayer);
    Finish();
    return true;
}

const std::vector<int32_t>& CCreateRtcPlayerState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {InitActionID::ResourceManager};
    return s_Dependencies;
}

bool CCreateVfxManagerState::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    CVfxManager*& pManager = *GetTarget<CVfxManager*>();
    pManager = new CVfxManager();
    pManager->Activate();
    GetApplication()->GetMainActor()->AddChildActor(pManager);
    Finish();
    return true;
}

const std::vector<int32_t>& CCreateVfxManagerState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {InitActionID::ResourceManager};
    return s_Dependencies;
}

bool CCreateLocalizerState::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    Log("Starting Localizer");
    std::unique_ptr<CLocalizer>& pLocalizer = *GetTarget<std::unique_ptr<CLocalizer>>();
    pLocalizer = std::make_unique<CLocalizer>();
    const Language::Type Forced = GetApplication()->GetForcedLanguage();
    if (Forced < Language::Count)
        pLocalizer->SetForcedLanguage(Forced);
    Finish();
    Log("Localizer Started");
    return true;
}

const std::vector<int32_t>& CCreateLocalizerState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {InitActionID::ResourceManager};
    return s_Dependencies;
}

bool CCreateSoundPlayerState::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    Log("Starting Sound player");
    std::unique_ptr<CSoundPlayer>& pPlayer = *GetTarget<std::unique_ptr<CSoundPlayer>>();
    CApplication* pApplication = GetApplication();
    pPlayer.reset(pApplication->CreateSoundPlayer());
    if (pPlayer != nullptr)
    {
        // A child for its updates; the application keeps ownership.
        pApplication->GetMainActor()->AddChildActor(pPlayer.get());
        pPlayer->Activate();
    }
    else
    {
        Log("Cannot start sound player", Base::LogLevel::Warning);
    }
    Finish();
    return true;
}

const std::vector<int32_t>& CCreateSoundPlayerState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {InitActionID::ResourceManager};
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
