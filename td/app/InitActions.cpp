/*
 * Brings the game up in steps: each Update goes on only once the base Update returns true, and a
 * step counts as done when it calls Finish. GetDependencies names the steps whose results it uses,
 * so scripts run after the compiler exists and the debug module comes after the scripts. Results
 * go into the owner's members through GetTarget, or into the game and the engine's managers.
 * AddReleaseSteps queues lambdas that run much later, so those that need the game or a manager
 * look it up again and test that it is still there.
 */
#include "td/app/InitActions.h"

#include <utility>

#include "base/CommandFactorySet.h"
#include "base/Exception.h"
#include "base/Logger.h"
#include "engine/app/Application.h"
#include "engine/app/CreateStates.h"
#include "engine/app/ReleaseChain.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/data/Program.h"
#include "engine/resources/data/ScriptCompiler.h"
#include "game/InitActionID.h"
#include "game/params/GameParamsManager.h"
#include "gui/core/GuiManager.h"
#include "gui/creation/ComponentFactory.h"
#include "scripting/AngelScriptCompiler.h"
#include "td/actors/effects/TyxVfx.h"
#include "td/app/DebugModule.h"
#include "td/app/ScriptAPI.h"
#include "td/app/TD.h"
#include "td/data/DataFileTypes.h"
#include "td/data/save/BhsSaveFile.h"
#include "td/data/templates/AhsTemplateLoaders.h"
#include "td/level/SlotButtons.h"

namespace TD
{
namespace
{
// The data types of the game's files, one block of rows per part of the game.
std::vector<Engine::CResourceTypeRow> JoinRows(std::initializer_list<std::span<const Engine::CResourceTypeRow>> _Blocks)
{
    std::vector<Engine::CResourceTypeRow> Rows;
    for (std::span<const Engine::CResourceTypeRow> Block : _Blocks)
        Rows.insert(Rows.end(), Block.begin(), Block.end());
    return Rows;
}

const std::vector<Engine::CResourceTypeRow>& LoaderRows()
{
    // Built on the first call and kept for the rest of the run: GetRows hands out a span over this
    // vector, and registering and unregistering must see the same rows.
    static const std::vector<Engine::CResourceTypeRow> s_Rows =
        JoinRows({GetDataFileLoaderRows(), GetTemplateLoaderRows(), GetSaveFileLoaderRows()});
    return s_Rows;
}

const std::vector<Engine::CResourceTypeRow>& SaverRows()
{
    static const std::vector<Engine::CResourceTypeRow> s_Rows =
        JoinRows({GetDataFileSaverRows(), GetTemplateSaverRows(), GetSaveFileSaverRows()});
    return s_Rows;
}
} // namespace

bool CAddCommands::Update(float _fDeltaTime)
{
    if (!Engine::CInitAction::Update(_fDeltaTime))
        return false;
    Log("Adding TYX Commands");
    Finish();
    return true;
}

const std::vector<int32_t>& CAddCommands::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {Engine::InitActionID::CommandInterpreter};
    return s_Dependencies;
}

std::span<const Engine::CResourceTypeRow> CAddResourceLoaderFactories::GetRows()
{
    return LoaderRows();
}

bool CAddResourceLoaderFactories::Update(float _fDeltaTime)
{
    if (!Engine::CInitAction::Update(_fDeltaTime))
        return false;
    Log("Adding TYX Resource Loader Factories");
    Engine::GetResourceManager().GetLoaderManager()->Register(GetRows());
    Finish();
    return true;
}

void CAddResourceLoaderFactories::AddReleaseSteps(Engine::CReleaseChain& _Chain)
{
    // The lambda captures nothing and asks for the manager when it runs, since the resource
    // manager or its loader manager may have gone by then; there is then nothing left to
    // unregister from.
    _Chain.Add(Engine::ReleaseStage::Layers, [] {
        if (Engine::HasResourceManager() && Engine::GetResourceManager().GetLoaderManager() != nullptr)
            Engine::GetResourceManager().GetLoaderManager()->Unregister(GetRows());
    });
}

const std::vector<int32_t>& CAddResourceLoaderFactories::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {Engine::InitActionID::ResourceManager};
    return s_Dependencies;
}

std::span<const Engine::CResourceTypeRow> CAddResourceSaverFactories::GetRows()
{
    return SaverRows();
}

bool CAddResourceSaverFactories::Update(float _fDeltaTime)
{
    if (!Engine::CInitAction::Update(_fDeltaTime))
        return false;
    Log("Adding TYX Resource Saver Factories");
    Engine::GetResourceManager().GetSaverManager()->Register(GetRows());
    Finish();
    return true;
}

void CAddResourceSaverFactories::AddReleaseSteps(Engine::CReleaseChain& _Chain)
{
    _Chain.Add(Engine::ReleaseStage::Layers, [] {
        if (Engine::HasResourceManager() && Engine::GetResourceManager().GetSaverManager() != nullptr)
            Engine::GetResourceManager().GetSaverManager()->Unregister(GetRows());
    });
}

const std::vector<int32_t>& CAddResourceSaverFactories::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {Engine::InitActionID::ResourceManager};
    return s_Dependencies;
}

bool CCreateDebugModule::Update(float _fDeltaTime)
{
    if (!Engine::CInitAction::Update(_fDeltaTime))
        return false;
    Log("Starting DebugModule");
    CDebugModule*& pTarget = *GetTarget<CDebugModule*>();
    // The GUI manager is not listed as a dependency; it comes through the chain CreateDebugModule,
    // ExecScriptInit, AddComponentCreationCommands, GuiManager. Dropping one of these links could
    // let this line run too early.
    GUI::CGuiManager* pGui = GetGame()->GetGuiManager();
    pTarget = new CDebugModule("DebugModule", pGui->GetFocusManager(), *GetGame());
    pGui->AddModule(pTarget);
    Finish();
    return true;
}

void CCreateDebugModule::AddReleaseSteps(Engine::CReleaseChain& _Chain)
{
    // Fetched now and captured by value, so the lambda holds the address of the owner's member and
    // no longer needs this step; that member must still exist when the chain runs.
    CDebugModule** pTarget = GetTarget<CDebugModule*>();
    _Chain.Add(Engine::ReleaseStage::Layers, [pTarget] {
        // The member is cleared before anything is deleted, so nobody finds a dying module through
        // it and a second run stops at the null test.
        CDebugModule* pModule = std::exchange(*pTarget, nullptr);
        if (pModule == nullptr)
            return;
        GUI::CGuiManager* pGui = GUI::GetGuiManager();
        // Destroyed by a script inside a handler, it waits for the manager's
        // next update, which deletes it.
        if (pGui != nullptr)
        {
            // Tells three cases apart. A module still in the list is removed and deleted here. One
            // no longer listed whose parent is still the manager is left to it, as it would
            // otherwise be deleted twice. One neither listed nor a child of the manager is deleted
            // here.
            bool bHeld = false;
            for (uint32_t i = 0; i < pGui->GetModuleCount() && !bHeld; ++i)
                bHeld = pGui->GetModule(i) == pModule;
            if (!bHeld && pModule->GetParentActor() == pGui)
                return;
        }
        if (pGui != nullptr)
            pGui->RemoveModule(pModule);
        delete pModule;
    });
}

const std::vector<int32_t>& CCreateDebugModule::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {InitActionID::ExecScriptInit};
    return s_Dependencies;
}

std::unique_ptr<Engine::CScriptCompiler> CCreateScriptCompiler::NewScriptCompiler() const
{
    return std::make_unique<Scripting::CAngelScriptCompiler>();
}

bool CCreateScriptCompiler::Update(float _fDeltaTime)
{
    if (!Engine::CInitAction::Update(_fDeltaTime))
        return false;
    Log("Starting Angel Script Compiler");
    // Held by a unique_ptr until Init succeeds: on the failing path the return deletes the
    // compiler, after its Shutdown, and the game never gets to see it.
    std::unique_ptr<Engine::CScriptCompiler> pCompiler = NewScriptCompiler();
    if (!pCompiler->Init())
    {
        // The next frame tries with a new compiler: nothing of this one stays.
        pCompiler->Shutdown();
        return false;
    }
    Engine::CScriptCompiler* pRegistered = pCompiler.get();
    GetGame()->SetScriptCompiler(pCompiler.release());
    RegisterScriptAPI(pRegistered);
    Finish();
    return true;
}

void CCreateScriptCompiler::AddReleaseSteps(Engine::CReleaseChain& _Chain)
{
    _Chain.Add(Engine::ReleaseStage::Layers, [] {
        if (CTD* pGame = GetGame())
            pGame->SetScriptCompiler(nullptr);
    });
}

const std::vector<int32_t>& CCreateScriptCompiler::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {Engine::InitActionID::ResourceManager};
    return s_Dependencies;
}

bool CExecScriptInit::Update(float _fDeltaTime)
{
    // Works as a small state machine over several frames: request the project, wait while it is
    // neither failed nor loaded, then compile and run it in one go. Each path but the one that
    // reaches the end returns without Finish, so steps that depend on this one stay held back.
    if (!Engine::CInitAction::Update(_fDeltaTime))
        return false;
    // Asked on the step's first frame rather than on entering it: entering
    // also happens while an interrupted start-up is taken down.
    if (!m_bRequested)
    {
        m_bRequested = true;
        Log("Loading Game Scripts");
        m_Project = Engine::GetResourceManager().LoadResource(Base::CFileName(ProjectFileName));
    }
    // A project that failed to load, or a script it names, never comes:
    // start-up ends, naming it, rather than waiting for it for good.
    if (!m_Project.IsValidHandle() || m_Project.GetResource()->IsLoadFailed())
    {
        GetGame()->FailStartUp(Base::CString("Cannot read the game scripts ") + ProjectFileName +
                               ": it or a script it names failed to load (the log says which)");
        return true;
    }
    if (!m_Project.GetResource()->IsLoaded())
        return true;
    Log("Compiling Game Scripts");
    Engine::CProgram*& pTarget = *GetTarget<Engine::CProgram*>();
    Engine::CScriptCompiler* pCompiler = GetGame()->GetScriptCompiler();
    // Written straight into the owner's member, so that the release step can give the program back
    // even when InitScripts fails below.
    pTarget = pCompiler->GetProgram(m_Project);
    if (pTarget == nullptr || !pTarget->IsCompiled())
    {
        // A program that did not compile goes back to the compiler, and the member is nulled in
        // the same expression, so the release step will not give it back a second time.
        if (pTarget != nullptr)
            pCompiler->ReleaseProgram(std::exchange(pTarget, nullptr));
        // The player sees this in a box, far from the log: it says where to look.
        const Base::CString strLog = Base::CLogger::GetLogFileName().GetShownName();
        // With a shown log name of game.log the text ends "are in the log, game.log"; with an
        // empty name it stops after "in the log".
        GetGame()->FailStartUp(Base::CString("The game scripts ") + ProjectFileName +
                               " do not compile: the compiler's messages are in the log" +
                               (strLog.empty() ? Base::CString() : ", " + strLog));
        return true;
    }
    Log("Calling init Game Scripts");
    pTarget->SetEntryPoint("InitScripts");
    // The result is kept rather than tested at once, so that the project handle is released on
    // success and failure alike.
    const bool bStarted = pTarget->Execute(Base::CArray<Engine::CScriptParameter>());
    m_Project.Release();
    // Only these scripts make the menus and uncover the screen: without
    // them the player would face a covered window for good.
    if (!bStarted)
    {
        GetGame()->FailStartUp(Base::CString("The game scripts ") + ProjectFileName +
                               " could not start the game: their \"InitScripts\" is missing or failed (the log says "
                               "where)");
        return true;
    }
    Finish();
    return true;
}

void CExecScriptInit::AddReleaseSteps(Engine::CReleaseChain& _Chain)
{
    Engine::CProgram** pTarget = GetTarget<Engine::CProgram*>();
    _Chain.Add(Engine::ReleaseStage::Layers, [pTarget] {
        Engine::CProgram* pProgram = std::exchange(*pTarget, nullptr);
        CTD* pGame = GetGame();
        // The compiler's own release step is in the same stage, so the compiler may be gone
        // already. The program is then not touched; just the member has been cleared.
        if (pProgram != nullptr && pGame != nullptr && pGame->GetScriptCompiler() != nullptr)
            pGame->GetScriptCompiler()->ReleaseProgram(pProgram);
    });
}

const std::vector<int32_t>& CExecScriptInit::GetDependencies() const
{
    // The compiler must exist before GetProgram is called, and the slot windows' creation commands
    // must be in place before InitScripts runs, since that is where the menus are made.
    static const std::vector<int32_t> s_Dependencies = {InitActionID::CreateScriptCompiler, InitActionID::AddComponentCreationCommands,
                        Engine::InitActionID::Localizer};
    return s_Dependencies;
}

// What the release step has to undo. The step and its lambda share it, so it lives until the later
// of the two lets go.
struct CAddComponentCreationCommands::SRegistration
{
    Base::CCommandFactorySet m_Factories;
    // The commands the component factory holds for the two names; this step
    // made them and deletes them.
    std::vector<std::pair<Base::CCRCString, GUI::CGuiCommand*>> m_Instructions;
};

bool CAddComponentCreationCommands::Update(float _fDeltaTime)
{
    if (!Engine::CInitAction::Update(_fDeltaTime))
        return false;
    Log("Adding Special components");
    m_pRegistration = std::make_shared<SRegistration>();
    GUI::CComponentFactory* pFactory = GetGame()->GetGuiManager()->GetComponentFactory();
    const std::pair<const char*, GUI::CGuiCommand*> Commands[] = {
        {"DeckSlot", new CDeckSlotCreationCommand("DeckSlot")},
        {"ToolSlot", new CToolSlotCreationCommand("ToolSlot")},
    };
    for (const auto& [szName, pCommand] : Commands)
    {
        const GUI::CCreationNode Root(pCommand);
        // An accepted command is recorded for the release step. A refused one is deleted now and
        // left out of the list, so the release step will not remove a creation instruction that
        // this step did not add.
        if (pFactory->AddCreationInstruction(szName, Root, nullptr, szName))
            m_pRegistration->m_Instructions.emplace_back(szName, pCommand);
        else
            delete pCommand;
    }
    m_pRegistration->m_Factories.Add(std::make_unique<CDeckSlotCreationCommandFactory>("DeckSlot"));
    m_pRegistration->m_Factories.Add(std::make_unique<CToolSlotCreationCommandFactory>("ToolSlot"));
    Finish();
    return true;
}

void CAddComponentCreationCommands::AddReleaseSteps(Engine::CReleaseChain& _Chain)
{
    // Copies the pointer as it stands now, so Update must have made the registration before this
    // is called.
    std::shared_ptr<SRegistration> pRegistration = m_pRegistration;
    _Chain.Add(Engine::ReleaseStage::Layers, [pRegistration] {
        pRegistration->m_Factories.Release();
        GUI::CGuiManager* pGui = GUI::GetGuiManager();
        GUI::CComponentFactory* pFactory = pGui != nullptr ? pGui->GetComponentFactory() : nullptr;
        for (const auto& [Name, pCommand] : pRegistration->m_Instructions)
        {
            // A factory already cleared deleted the command with its tree.
            if (pFactory == nullptr || !pFactory->HasCreationInstruction(Name))
                continue;
            pFactory->RemoveCreationInstruction(Name);
            delete pCommand;
        }
        pRegistration->m_Instructions.clear();
    });
}

const std::vector<int32_t>& CAddComponentCreationCommands::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {Game::InitActionID::GuiManager};
    return s_Dependencies;
}

namespace
{
// The manager over a table, loaded at once so that a missing or damaged file
// is reported naming it; the release step deletes the manager. False when the
// file cannot be read: start-up then fails.
template <class TManager, class TData>
bool LoadTable(TManager*& _pTarget, const char* _szFileName, const char* _szWhat)
{
    Engine::CResourceManager& Resources = Engine::GetResourceManager();
    const bool bDeferred = Resources.IsDeferredLoading();
    // With deferred loading off, LoadResource does its reading before it returns, so a failure
    // shows here, as an exception or as null data, instead of some frames later.
    Resources.SetDeferredLoading(false);
    Engine::CTypedResourceHandle<TData> Data;
    Base::CString strError;
    try
    {
        Data = Resources.LoadResource(Base::CFileName(_szFileName));
    }
    catch (const Base::CException& Exception)
    {
        strError = Exception.GetMessage();
    }
    // Put back before the failure test and its return, so both outcomes leave the manager with the
    // setting it had.
    Resources.SetDeferredLoading(bDeferred);
    if (!strError.empty() || Data.Get() == nullptr)
    {
        // For the parameters file and an exception text T this reads "Cannot read the game's
        // parameters from Data/Params.ahsgameparams: T". Without a text, the part from the colon
        // on is left out.
        GetGame()->FailStartUp(Base::CString("Cannot read the game's ") + _szWhat + " from " + _szFileName +
                               (strError.empty() ? Base::CString() : ": " + strError));
        return false;
    }
    // Written on success alone, so a failed load leaves the target as it was.
    _pTarget = new TManager(Data);
    return true;
}

template <class TManager>
void AddTableReleaseStep(Engine::CReleaseChain& _Chain, TManager** _pTarget)
{
    // Deleting null does nothing, so this also holds when the table was never loaded or the lambda
    // runs twice. It captures the member's address, so the pointer is read when the lambda runs,
    // not when it is queued.
    _Chain.Add(Engine::ReleaseStage::Layers, [_pTarget] { delete std::exchange(*_pTarget, nullptr); });
}
} // namespace

bool CLoadGameParams::Update(float _fDeltaTime)
{
    if (!Engine::CInitAction::Update(_fDeltaTime))
        return false;
    Log("Load Game Params");
    if (LoadTable<Game::CGameParamsManager, Game::CGameParamsData>(*GetTarget<Game::CGameParamsManager*>(),
                                                                   FileName, "parameters"))
        Finish();
    return true;
}

void CLoadGameParams::AddReleaseSteps(Engine::CReleaseChain& _Chain)
{
    AddTableReleaseStep(_Chain, GetTarget<Game::CGameParamsManager*>());
}

const std::vector<int32_t>& CLoadGameParams::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {InitActionID::AddResourceLoaderFactories};
    return s_Dependencies;
}

bool CLoadGameResourcePaths::Update(float _fDeltaTime)
{
    if (!Engine::CInitAction::Update(_fDeltaTime))
        return false;
    Log("Load Game Resource Paths");
    if (LoadTable<Game::CGameResourcePathManager, Game::CGameResourcePathsData>(
            *GetTarget<Game::CGameResourcePathManager*>(), FileName, "resource paths"))
        Finish();
    return true;
}

void CLoadGameResourcePaths::AddReleaseSteps(Engine::CReleaseChain& _Chain)
{
    AddTableReleaseStep(_Chain, GetTarget<Game::CGameResourcePathManager*>());
}

const std::vector<int32_t>& CLoadGameResourcePaths::GetDependencies() const
{
    static const std::vector<int32_t> s_Dependencies = {InitActionID::AddResourceLoaderFactories};
    return s_Dependencies;
}

bool CAddMisc::Update(float _fDeltaTime)
{
    if (!Engine::CInitAction::Update(_fDeltaTime))
        return false;
    Log("Adding Misc stuff");
    // Animations start map effects by this message.
    if (Engine::CAnimationPlayer* pPlayer = GetGame()->GetAnimationPlayer())
        pPlayer->AddMessageHandler(new CPlayTyxVfxHandler());
    Finish();
    return true;
}

const std::vector<int32_t>& CAddMisc::GetDependencies() const
{
    // Without the AnimationPlayer step done first, the player could still be null in Update, and
    // the step would finish without adding its handler.
    static const std::vector<int32_t> s_Dependencies = {Engine::InitActionID::ResourceManager, Engine::InitActionID::AnimationPlayer};
    return s_Dependencies;
}
} // namespace TD
