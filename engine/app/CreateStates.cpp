/*
 * Each action here starts one part of the engine in its Update and puts the result in the slot
 * that GetTarget points to, then calls Finish. GetDependencies names the actions whose results
 * that Update relies on: the window needs the system, the renderer needs the window, and the
 * resource manager needs the renderer. AddReleaseSteps queues the matching shutdown under a
 * ReleaseStage. Those steps capture the address of the slot rather than the object, so they act on
 * what the slot holds when they run, and the slot has to outlive the chain. Players and the
 * command interpreter belong to the main actor, and their slots only point at them.
 */
#include "engine/app/CreateStates.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "base/Assert.h"
#include "base/CommandInterpreter.h"
#include "base/File.h"
#include "base/FileName.h"
#include "base/Logger.h"
#include "base/NetworkManager.h"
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
#include "engine/app/ReleaseChain.h"
#include "engine/app/Win32System.h"
#include "engine/render/DebugDisplay.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderManager.h"
#include "engine/resources/data/Script.h"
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
    return Base::CFile::GetPlatformPath(_Folder);
}

// Said on stderr too: without its folder the game has no log a player could
// read.
void SayUserFolderProblem(const Base::CString& _strText)
{
    // The log gets the text first, under whatever log file name is set at that moment; both
    // callers set the name only afterwards.
    Base::CLogger::GetInstance().Log(_strText, Base::LogLevel::Warning, 0);
    std::fprintf(stderr, "Warning: %s\n", _strText.c_str());
}

// The actor leaves the tree that owns it, and so is deleted; one outside any
// tree is someone else's and only forgotten. Deleted at once, its own
// destructor before its children go: the release chain runs once the frames
// are over (Run's loop has ended, or the application goes), when nothing of
// the tree runs that could still be inside it.
template <class T>
void DeleteFromActorTree(T*& _pActor)
{
    // The slot is cleared before anything is deleted, so code that runs in the actor's destructor
    // finds null there, and a second call on the same slot does nothing.
    T* pActor = std::exchange(_pActor, nullptr);
    Base::CActor* pParent = pActor != nullptr ? pActor->GetParentActor() : nullptr;
    // RemoveChildActor hands the ownership back, and the reset deletes the actor on this line
    // instead of leaving it to the end of a scope.
    if (pParent != nullptr)
        pParent->RemoveChildActor(pActor).reset();
}
} // namespace

// The order matters here: the system fills its slot first, then the user folder is named, made,
// locked and tested, and only then does the log move into it. A folder that cannot be made still
// finishes the action; a folder that cannot be locked ends the program.
bool CCreateSystemState::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    Log("Starting System");
    std::unique_ptr<CSystem>& pSystemSlot = *GetTarget<std::unique_ptr<CSystem>>();
    auto pWin32System = std::make_unique<CWin32System>();
    // Kept with its own type for LockUserFolder further down; the slot owns the object from the
    // next line on.
    CWin32System* pOwnSystem = pWin32System.get();
    pSystemSlot = std::move(pWin32System);
    CSystem* pSystem = pSystemSlot.get();
    pSystem->CreateConsole();
    CApplication* pApplication = GetApplication();
    pSystem->SelectRenderer(pApplication->GetRendererName());

    // The user's folder, then the studio's, then one named after the application, so two
    // applications with different names get different folders, and different locks.
    const Base::CDirName Folder = pSystem->GetUserFolder() + Base::CDirName(StudioFolder) +
                                  Base::CDirName(pApplication->GetApplicationName());
    pApplication->SetUserDataFolder(Folder.GetPath());
    std::string strFolder = GetPlatformFolder(Folder);
    // Trailing slashes go before the path is used to create, lock and test the folder: "/a/b//"
    // becomes "/a/b". The size test keeps a lone "/" from becoming an empty path.
    while (strFolder.size() > 1 && strFolder.back() == '/')
        strFolder.pop_back();
    // Private to the user: saves and the log live here.
    if (!Platform::Posix::CreateFolders(strFolder, 0700))
    {
        // Nothing can be written there, by this copy or another, so there is
        // nothing to lock either: the game plays on, and each save it tries
        // tells the player it was not kept.
        const int iError = errno;
        // iError was copied from errno straight after the failure, because building this text and
        // logging it may change errno.
        SayUserFolderProblem("The user folder " + Base::CString(strFolder) + " cannot be made (" +
                             std::strerror(iError) + "): the game plays on, but keeps neither its log nor any save");
        // Cleared only after the warning above has been logged. The action then finishes as usual,
        // without a lock, so the actions that depend on the system still get their turn.
        Base::CLogger::GetLogFileName() = Base::CFileName();
        Finish();
        Log("System Started");
        return true;
    }
    // Two copies on one folder would each overwrite the saves with their own
    // progress: the later one ends at once, before it writes anything there
    // (its log too: the first write of a log empties the other copy's).
    std::string strProblem;
    // Set by LockUserFolder to tell a folder another copy holds from one that could not be locked
    // for some other reason; it only chooses the second sentence of the message.
    bool bHeldElsewhere = false;
    if (!pOwnSystem->LockUserFolder(strFolder, strProblem, bHeldElsewhere))
    {
        // Lines of their own in the box, which does not wrap them; one line
        // in the log, written before the box waits for the player.
        const Base::CString strBox =
            "The game cannot start:\n" + Base::CString(strProblem) +
            (bHeldElsewhere ? ".\nOnly one copy may run on a user folder at a time."
                            : ".\nThe folder is locked so that two copies never write the same saves.");
        // The box keeps its line breaks, so the log gets a copy in which each one becomes a space.
        Base::CString strLine = strBox;
        strLine.ReplaceAll("\n", " ");
        Log(strLine, Base::LogLevel::Error);
        Base::ShowErrorBox(strBox.c_str());
        // Leaves without Finish and before the log file name is set, so this copy never points its
        // log at the folder the other one is using.
        CApplication::Quit(-1);
        return true;
    }
    // Read-only, say: what the game writes there fails as it comes, and a
    // save that fails says so on screen.
    if (const int iError = Platform::Posix::GetFolderWriteError(strFolder); iError != 0)
        SayUserFolderProblem("The user folder " + Base::CString(strFolder) + " cannot be written (" +
                             std::strerror(iError) + "): the game plays on, but may keep neither its log nor its saves");
    // Reached only with the lock held. A folder that failed the write test gets here too: that
    // test warns but does not stop the start.
    Base::CLogger::GetLogFileName() = Base::CFileName::Combine(Folder, Base::CFileName(LogFileName));

    Finish();
    Log("System Started");
    return true;
}

void CCreateSystemState::AddReleaseSteps(CReleaseChain& _Chain)
{
    std::unique_ptr<CSystem>* pSystem = GetTarget<std::unique_ptr<CSystem>>();
    // The lambda takes the slot's address, so a slot that is still empty when the chain runs is
    // simply reset to empty.
    _Chain.Add(ReleaseStage::System, [pSystem] { pSystem->reset(); });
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
    // The size passed is the requested one. The renderer is later given this size as well as the
    // one from GetWidth and GetHeight, since the two may differ.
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
    // The system returns a bare pointer, and the slot becomes its owner.
    pSlot.reset(pApplication->GetSystem()->CreateInputManager());
    CInputManager* pManager = pSlot.get();
    // The application is registered with the mouse, the keyboard and the focus events before
    // Activate, so it is already listening when the manager becomes active.
    pManager->GetMouse().AddListener(pApplication);
    pManager->GetKeyboard().AddListener(pApplication);
    pManager->AddFocusListener(pApplication);
    pManager->Activate();
    Finish();
    Log("Input Manager Started");
    return true;
}

void CCreateInputManagerState::AddReleaseSteps(CReleaseChain& _Chain)
{
    std::unique_ptr<CInputManager>* pManager = GetTarget<std::unique_ptr<CInputManager>>();
    CApplication* pApplication = GetApplication();
    _Chain.Add(ReleaseStage::InputManager, [pManager, pApplication] {
        // An empty slot means there is no manager to take the application off. Otherwise the
        // application leaves the mouse and keyboard first, because both are reached through the
        // manager that the last line deletes.
        if (*pManager == nullptr)
            return;
        (*pManager)->GetMouse().RemoveListener(pApplication);
        (*pManager)->GetKeyboard().RemoveListener(pApplication);
        pManager->reset();
    });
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
    // Two sizes go in: first the application's current width and height, then the ones that were
    // requested.
    pRenderer.reset(pSystem->CreateRenderer(
        CUInt2(uint32_t(pApplication->GetWidth()), uint32_t(pApplication->GetHeight())),
        CUInt2(uint32_t(pApplication->GetRequestedWidth()), uint32_t(pApplication->GetRequestedHeight())),
        pApplication->IsFullScreen()));
    // Called only once the slot holds the new renderer, so that the application can reach it while
    // making its targets.
    pApplication->CreateRenderTargets();
    pSystem->HideSystemCursor();
    Finish();
    Log("Renderer Started");
    return true;
}

void CCreateRendererState::AddReleaseSteps(CReleaseChain& _Chain)
{
    std::unique_ptr<CRenderer>* pRenderer = GetTarget<std::unique_ptr<CRenderer>>();
    CApplication* pApplication = GetApplication();
    // Shutdown is split over two stages. This step has the renderer let go of its resources while
    // the object itself lives on; the later one ends the object, so a stage between them still
    // finds a renderer in the slot.
    _Chain.Add(ReleaseStage::RendererResources, [pRenderer] {
        if (*pRenderer != nullptr)
            (*pRenderer)->Release();
    });
    _Chain.Add(ReleaseStage::Renderer, [pRenderer, pApplication] {
        // Done before the null test, so the application drops its targets even when no renderer
        // was made, and always before the renderer is destroyed.
        pApplication->ForgetRenderTargets();
        if (*pRenderer == nullptr)
            return;
        CSystem* pSystem = pApplication->GetSystem();
        // Without a system there is nobody to hand the renderer back to, so the slot deletes it
        // itself.
        if (pSystem == nullptr)
        {
            pRenderer->reset();
            return;
        }
        // The system that made it deletes it.
        CRenderer* pOwned = pRenderer->release();
        // The slot gave up its ownership through release() just before; had it kept the pointer,
        // the renderer would be deleted twice.
        pSystem->DestroyRenderer(pOwned);
    });
}

const std::vector<int32_t>& CCreateRendererState::GetDependencies() const
{
    // The system is needed too, but MainWindow already depends on it.
    static const std::vector<int32_t> s_Dependencies = {InitActionID::MainWindow};
    return s_Dependencies;
}

bool CCreateResourceManagerState::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    Log("Starting ResourceManager");
    // The resource manager comes from a global accessor, so no slot is filled here. When Init
    // fails, the action returns false and never calls Finish, unlike the debug display and the
    // sound player, whose failures are only logged.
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

namespace
{
// Wraps a shader's text in a named script resource, so that the shader manager can take it as a
// script handle. When the resource manager gives no script for the name, the handle is returned
// without any content having been set.
CTypedResourceHandle<CScript> MakeShaderSource(const Base::CString& _strName, const Base::CBuffer& _Text)
{
    CTypedResourceHandle<CTypedScript<ScriptForm::Source>> Script =
        GetResourceManager().GetNamedResource<CTypedScript<ScriptForm::Source>>(_strName);
    if (CTypedScript<ScriptForm::Source>* pScript = Script.Get())
        pScript->SetContent(Base::CString(reinterpret_cast<const char*>(_Text.GetData()), _Text.GetSize()));
    return Script;
}
} // namespace

bool CCreateDefaultShadersState::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    CApplication* pApplication = GetApplication();
    // Each pointer is tested before the next is asked for. Without an application or a renderer,
    // the manager is null and both flags are false, so the action finishes without making any
    // shader.
    CRenderer* pRenderer = pApplication != nullptr ? pApplication->GetRenderer() : nullptr;
    CShaderManager* pManager = pRenderer != nullptr ? pRenderer->GetShaderManager() : nullptr;
    const bool bVertex = pRenderer != nullptr && pRenderer->IsVertexShaderUsed();
    const bool bPixel = pRenderer != nullptr && pRenderer->IsPixelShaderUsed();
    if (pManager != nullptr && (bVertex || bPixel))
    {
        if (bVertex)
            m_VertexShaderSource = MakeShaderSource("DefaultVertexShader", pManager->GetDefaultVertexShaderSource());
        if (bPixel)
            m_PixelShaderSource = MakeShaderSource("DefaultPixelShader", pManager->GetDefaultPixelShaderSource());
        // Called once for both kinds. A kind the renderer does not use keeps its handle unfilled,
        // and the false flag beside it says so; with vertex shaders only, bVertex is true and
        // bPixel false.
        pManager->CreateDefaultShaders(m_VertexShaderSource, bVertex, m_PixelShaderSource, bPixel);
    }
    Finish();
    return true;
}

const std::vector<int32_t>& CCreateDefaultShadersState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {InitActionID::Renderer, InitActionID::ResourceManager};
    return s_Dependencies;
}

bool CCreateCommandInterpreterState::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    Log("Starting Command Interpreter");
    Base::CCommandInterpreter*& pSlot = *GetTarget<Base::CCommandInterpreter*>();
    auto pInterpreter = std::make_unique<Base::CCommandInterpreter>();
    pInterpreter->Init();
    // Init has run before the interpreter joins the tree. AddChildActor takes the ownership and
    // returns the pointer that the slot keeps, so the slot must never delete it.
    pSlot = GetApplication()->GetMainActor()->AddChildActor(std::move(pInterpreter));
    Finish();
    Log("Command Interpreter Started");
    return true;
}

void CCreateCommandInterpreterState::AddReleaseSteps(CReleaseChain& _Chain)
{
    Base::CCommandInterpreter** pSlot = GetTarget<Base::CCommandInterpreter*>();
    // Held between its two steps.
    auto pHeld = std::make_shared<std::unique_ptr<Base::CActor>>();
    // The first step takes the interpreter out of the tree but keeps it alive in pHeld, which both
    // lambdas share. It has to run before the second: that one empties the slot, after which this
    // step would find nothing to remove and the interpreter would stay in the tree.
    _Chain.Add(ReleaseStage::LeaveActorTree, [pSlot, pHeld] {
        Base::CActor* pParent = *pSlot != nullptr ? (*pSlot)->GetParentActor() : nullptr;
        if (pParent != nullptr)
            *pHeld = pParent->RemoveChildActor(*pSlot);
    });
    _Chain.Add(ReleaseStage::CommandInterpreter, [pSlot, pHeld] {
        Base::CCommandInterpreter* pInterpreter = std::exchange(*pSlot, nullptr);
        // Nothing is held when the slot was empty or the interpreter had no parent. In the second
        // case someone else owns it, so it is neither released nor deleted here.
        if (*pHeld == nullptr)
            return;
        // Release needs a living object, so pHeld lets go only afterwards.
        pInterpreter->Release();
        pHeld->reset();
    });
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
    // A failed Init is logged as critical, yet the action still finishes and the display stays in
    // its slot.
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
    auto pNew = std::make_unique<CAnimationPlayer>();
    // Activated while this function still owns it; from AddChildActor on the main actor does, and
    // the slot only points at it.
    pNew->Activate();
    pPlayer = GetApplication()->GetMainActor()->AddChildActor(std::move(pNew));
    // Uses the pointer from the slot, since pNew is empty after the move.
    AddEngineMessageHandlers(*pPlayer);
    Log("Animation Player Started");
    Finish();
    return true;
}

void CCreateAnimationPlayerState::AddReleaseSteps(CReleaseChain& _Chain)
{
    CAnimationPlayer** pPlayer = GetTarget<CAnimationPlayer*>();
    // The animation player, the Rtc player and the Vfx manager share this stage. Each step touches
    // only its own slot, so none of them relies on another having run.
    _Chain.Add(ReleaseStage::AnimationPlayers, [pPlayer] { DeleteFromActorTree(*pPlayer); });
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
    auto pNew = std::make_unique<CRtcPlayer>();
    pNew->Activate();
    // The main actor becomes the owner; the slot's pointer holds good until the release step
    // clears it or the main actor deletes its child.
    pPlayer = GetApplication()->GetMainActor()->AddChildActor(std::move(pNew));
    Finish();
    return true;
}

void CCreateRtcPlayerState::AddReleaseSteps(CReleaseChain& _Chain)
{
    CRtcPlayer** pPlayer = GetTarget<CRtcPlayer*>();
    _Chain.Add(ReleaseStage::AnimationPlayers, [pPlayer] { DeleteFromActorTree(*pPlayer); });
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
    auto pNew = std::make_unique<CVfxManager>();
    pNew->Activate();
    pManager = GetApplication()->GetMainActor()->AddChildActor(std::move(pNew));
    Finish();
    return true;
}

void CCreateVfxManagerState::AddReleaseSteps(CReleaseChain& _Chain)
{
    CVfxManager** pManager = GetTarget<CVfxManager*>();
    // The slot is passed by reference, so it is null again once the manager has been deleted.
    _Chain.Add(ReleaseStage::AnimationPlayers, [pManager] { DeleteFromActorTree(*pManager); });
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
    // Any localizer already in the slot is deleted by this assignment, and a language forced on it
    // goes with it.
    pLocalizer = std::make_unique<CLocalizer>();
    const Language::Type Forced = GetApplication()->GetForcedLanguage();
    // Language::Count stands for no forced language, so only a value below it is passed on.
    if (Forced < Language::Count)
        pLocalizer->SetForcedLanguage(Forced);
    Finish();
    Log("Localizer Started");
    return true;
}

void CCreateLocalizerState::AddReleaseSteps(CReleaseChain& _Chain)
{
    std::unique_ptr<CLocalizer>* pLocalizer = GetTarget<std::unique_ptr<CLocalizer>>();
    // Copied now because the step captures neither this nor the action: it can still log under the
    // right system if the action has gone by then.
    const uint32_t LogSystem = GetLogSystem();
    _Chain.Add(ReleaseStage::Localizer, [pLocalizer, LogSystem] {
        if (*pLocalizer == nullptr)
            return;
        Base::CLogger::GetInstance().Log("Stopping Localizer", 0, LogSystem);
        pLocalizer->reset();
    });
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
    CSoundPlayer*& pSlot = *GetTarget<CSoundPlayer*>();
    CApplication* pApplication = GetApplication();
    std::unique_ptr<CSoundPlayer> pPlayer(pApplication->CreateSoundPlayer());
    // A game without sound is allowed: a null player leaves the slot as it was, logs a warning and
    // still finishes. The release step copes with a null slot.
    if (pPlayer != nullptr)
    {
        pSlot = pApplication->GetMainActor()->AddChildActor(std::move(pPlayer));
        // Here the player joins the tree before it is activated, the reverse of the animation
        // players, so it already has its parent when Activate runs.
        pSlot->Activate();
    }
    else
    {
        Log("Cannot start sound player", Base::LogLevel::Warning);
    }
    Finish();
    return true;
}

void CCreateSoundPlayerState::AddReleaseSteps(CReleaseChain& _Chain)
{
    CSoundPlayer** pPlayer = GetTarget<CSoundPlayer*>();
    _Chain.Add(ReleaseStage::SoundPlayer, [pPlayer] { DeleteFromActorTree(*pPlayer); });
}

const std::vector<int32_t>& CCreateSoundPlayerState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {InitActionID::ResourceManager};
    return s_Dependencies;
}

bool CCreateNetworkManagerState::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    Log("Starting Network Manager");
    std::unique_ptr<Base::CNetworkManager>& pManager = *GetTarget<std::unique_ptr<Base::CNetworkManager>>();
    pManager.reset(GetApplication()->GetSystem()->CreateNetworkManager());
    // The system may return no network manager. The slot then stays empty, the action finishes all
    // the same, and whoever reads the slot has to expect null.
    if (pManager != nullptr)
        pManager->Init();
    Finish();
    Log("Network Manager Started");
    return true;
}

void CCreateNetworkManagerState::AddReleaseSteps(CReleaseChain& _Chain)
{
    std::unique_ptr<Base::CNetworkManager>* pManager = GetTarget<std::unique_ptr<Base::CNetworkManager>>();
    _Chain.Add(ReleaseStage::NetworkManager, [pManager] { pManager->reset(); });
}

const std::vector<int32_t>& CCreateNetworkManagerState::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {InitActionID::System, InitActionID::MainWindow};
    return s_Dependencies;
}

bool CLastInitAction::Update(float _fDeltaTime)
{
    CInitAction::Update(_fDeltaTime);
    Log("Application Started OK");
    // The application is told before Finish, so this action does not yet count as finished while
    // OnInitActionsDone runs.
    GetApplication()->OnInitActionsDone();
    Finish();
    return true;
}

const std::vector<int32_t>& CLastInitAction::GetDependencies() const
{
    // The list is empty, so the place of this action after the others does not come from its
    // dependencies; whoever orders the actions has to put it last.
    static const std::vector<int32_t> s_Dependencies;
    return s_Dependencies;
}
} // namespace Engine
