#include "td/app/TD.h"
#include "td/app/FieldScriptFailure.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <utility>

#include "base/Assert.h"
#include "base/EventSubscriber.h"
#include "base/Exception.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/Logger.h"
#include "base/NetworkManager.h"
#include "base/StreamReader.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/RtcPlayer.h"
#include "engine/app/CommandLineOptions.h"
#include "engine/app/CreateStates.h"
#include "engine/app/Localizer.h"
#include "engine/app/MainActor.h"
#include "engine/app/ServiceManager.h"
#include "engine/app/System.h"
#include "engine/render/Camera2D.h"
#include "engine/render/DisplayTree.h"
#include "engine/render/Texture.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/Program.h"
#include "engine/resources/data/ScriptCompiler.h"
#include "engine/resources/data/ScriptProject.h"
#include "engine/sound/DirectSSoundPlayer.h"
#include "game/progression/ProgressionStep.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "scripting/AngelScriptProgram.h"
#include "td/script/GameSubscriptions.h"
#include "td/script/SlotWidgetsAPI.h"
#include "scripting/ExecuteContext.h"
#include "scripting/GuiBindingKit.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/objects/Barney.h"
#include "td/app/InitActions.h"
#include "td/app/LevelProgression.h"
#include "td/app/LoadTiming.h"
#include "td/app/SaveManager.h"
#include "td/app/ScriptAPI.h"
#include "td/app/StatManager.h"
#include "td/data/DataReading.h"
#include "td/data/level/LevelData.h"
#include "td/field/Map.h"
#include "td/level/Level.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "td/player/PlayerServices.h"
#include "td/player/Pointer.h"

namespace TD
{
namespace
{
// The load-time tool's hook, only when its environment value is set; kept
// here rather than in the class so that nothing else rebuilds for a tool.
std::unique_ptr<CLoadTiming>& LoadTiming()
{
    static std::unique_ptr<CLoadTiming> s_pLoadTiming;
    return s_pLoadTiming;
}

template <class T>
void Queue(CTD& _Game, Engine::CInitActionParams* _pParams)
{
    auto* pAction = new T();
    pAction->SetParams(_pParams);
    _Game.AddInitAction(pAction);
}

// The splash screens' delay: a whole or decimal number of seconds, from 0
// (until a click or a key) to an hour. Anything else is said and the delay
// kept: strtod alone would take "inf", hexadecimal and a number followed by
// other letters, and a value past the float's range would become infinite.
constexpr double MaxSplashScreenDelay = 3600.0;

bool ReadSplashScreenDelay(const Base::CString& _strValue, float& _fDelay)
{
    if (_strValue.empty() || _strValue.find_first_not_of("0123456789.eE+-") != Base::CString::npos)
        return false;
    char* pEnd = nullptr;
    errno = 0;
    const double dValue = std::strtod(_strValue.c_str(), &pEnd);
    if (errno != 0 || pEnd != _strValue.c_str() + _strValue.size() || !(dValue >= 0.0) ||
        dValue > MaxSplashScreenDelay)
        return false;
    _fDelay = static_cast<float>(dValue);
    return true;
}

void UnlockStep(Game::CProgression* _pProgression, uint32_t _uIndex)
{
    if (Game::CProgressionStep* pStep = _pProgression->GetStep(_uIndex))
        pStep->Unlock();
}

// The won level opens what follows it: the next story step and the
// challenge levels it names, or the next level of its own category.
void RecordProgression(const CTD& _Game, const CTDLevelInfo* _pInfo)
{
    if (_pInfo == nullptr)
        return;
    const Base::CFileName& StepFile = _pInfo->GetStepFileName();
    CLevelProgression* pStory = _Game.GetStoryLine();
    if (pStory != nullptr && !pStory->IsOver() && pStory->GetProgressionStepIndex(StepFile) != -1)
    {
        // Only the story's current level moves it on: a level won again later
        // would otherwise open levels the player never reached. Won again,
        // it is still a story level: the categories are not its business.
        const Game::CProgressionStep* pCurrent = pStory->GetCurrentStep();
        if (pCurrent != nullptr && pCurrent->GetStepFileName() == StepFile)
            pStory->Progress();
        const Base::CFileName& Unlocked = _pInfo->GetLevelUnlocked();
        CChallengeCategories* pChallenges = _Game.GetChallengeCategories();
        if (!Unlocked.IsValid() || pChallenges == nullptr)
            return;
        for (uint32_t uCategory = 0; uCategory < pChallenges->GetProgressionStepCount(); ++uCategory)
        {
            Game::CProgressionStep* pCategoryStep = pChallenges->GetStep(uCategory);
            CLevelProgression* pLevels =
                pCategoryStep != nullptr ? pChallenges->GetLevelCategory(pCategoryStep->GetStepFileName()) : nullptr;
            if (pLevels == nullptr)
                continue;
            for (uint32_t uLevel = 0; uLevel < pLevels->GetProgressionStepCount(); ++uLevel)
            {
                Game::CProgressionStep* pLevel = pLevels->GetStep(uLevel);
                if (pLevel != nullptr && pLevel->GetStepFileName() == Unlocked)
                {
                    pLevel->Unlock();
                    pCategoryStep->Unlock();
                }
            }
        }
        return;
    }
    for (CLevelCategories* pCategories :
         {static_cast<CLevelCategories*>(_Game.GetDLCCategories()),
          static_cast<CLevelCategories*>(_Game.GetChallengeCategories())})
    {
        if (pCategories == nullptr)
            continue;
        for (uint32_t uCategory = 0; uCategory < pCategories->GetProgressionStepCount(); ++uCategory)
        {
            Game::CProgressionStep* pCategoryStep = pCategories->GetStep(uCategory);
            CLevelProgression* pLevels =
                pCategoryStep != nullptr ? pCategories->GetLevelCategory(pCategoryStep->GetStepFileName()) : nullptr;
            if (pLevels == nullptr)
                continue;
            const int32_t iIndex = pLevels->GetProgressionStepIndex(StepFile);
            if (iIndex != -1 && static_cast<uint32_t>(iIndex) + 1 < pLevels->GetProgressionStepCount())
                UnlockStep(pLevels, static_cast<uint32_t>(iIndex) + 1);
        }
    }
}
} // namespace

// What an entry asked during a teardown read: its data, the files it named
// and its script's program, compiled once.
struct CTD::SPreparedField
{
    Engine::CTypedResourceHandle<CLevelData> m_Data;
    std::vector<Engine::CResourceHandle> m_Files;
    Engine::CProgram* m_pProgram = nullptr;
    SPreparedField() = default;
    SPreparedField(const SPreparedField&) = delete;
    SPreparedField& operator=(const SPreparedField&) = delete;
    ~SPreparedField()
    {
        CTD* pGame = CTD::GetInstance();
        if (Engine::CScriptCompiler* pCompiler = pGame != nullptr ? pGame->GetScriptCompiler() : nullptr;
            pCompiler != nullptr && m_pProgram != nullptr)
            pCompiler->ReleaseProgram(m_pProgram);
    }
};

// Held while a level is torn down.
class CTD::CTeardownScope
{
public:
    explicit CTeardownScope(CTD& _Game) : m_Game(_Game) { ++m_Game.m_uTeardownDepth; }
    ~CTeardownScope() { --m_Game.m_uTeardownDepth; }
    CTeardownScope(const CTeardownScope&) = delete;
    CTeardownScope& operator=(const CTeardownScope&) = delete;

private:
    CTD& m_Game;
};

// Held while a field's script is built before the field is entered.
class CTD::CScriptBuildScope
{
public:
    explicit CScriptBuildScope(CTD& _Game) : m_Game(_Game) { ++m_Game.m_uScriptBuildDepth; }
    ~CScriptBuildScope() { --m_Game.m_uScriptBuildDepth; }
    CScriptBuildScope(const CScriptBuildScope&) = delete;
    CScriptBuildScope& operator=(const CScriptBuildScope&) = delete;

private:
    CTD& m_Game;
};

class CTD::CProgressionRecorder final : public Base::CEventSubscriber<void(CLevel*, LevelEnding::Type)>
{
public:
    explicit CProgressionRecorder(const CTD& _Game) : m_Game(_Game) {}
    void Call(CLevel* _pLevel, LevelEnding::Type _Ending) override
    {
        if (_Ending == LevelEnding::Win && _pLevel != nullptr)
            RecordProgression(m_Game, _pLevel->GetLevelInfo());
    }

private:
    const CTD& m_Game;
};

class CTD::CGameServices final : public CEngineGameServices, public IPlayerServices
{
public:
    explicit CGameServices(CTD& _Game) : m_Game(_Game), m_pPrevious(SetGameServices(this)) {}
    ~CGameServices() override
    {
        if (&GetGameServices() == this)
            SetGameServices(m_pPrevious);
    }
    CGameServices(const CGameServices&) = delete;
    CGameServices& operator=(const CGameServices&) = delete;

    CTYXPlayer* GetPlayer() const override { return m_Game.GetPlayer(); }
    void AddCogs(uint32_t _uCogs) override
    {
        if (CTYXPlayer* pPlayer = m_Game.GetPlayer())
            pPlayer->AddCogs(_uCogs);
    }
    CTDActorManager* GetActorManager() const override { return m_Game.GetActorManager(); }
    ICrateHand* GetCrateHand() const override
    {
        const CTYXPlayer* pPlayer = m_Game.GetPlayer();
        return pPlayer != nullptr ? pPlayer->GetPlayerHand() : nullptr;
    }
    Game::IEventTracer* GetEventTracer() const override { return m_Game.GetEventTracer(); }
    Engine::CScriptCompiler* GetScriptCompiler() const override
    {
        return m_Game.GetScriptCompiler();
    }
    bool IsPaused() const override { return m_Game.IsPaused(); }
    bool HoldLevelStart(const Base::CActor& _Level) override { return m_Game.HoldLevelStart(_Level); }
    void ForgetScriptHandlersOf(Engine::CProgram* _pProgram) override
    {
        if (auto* pProgram = Base::DynamicCast<Scripting::CAngelScriptProgram>(_pProgram))
        {
            CGameSubscriptions::Get().ForgetModule(pProgram->GetModule());
            ForgetSlotWidgetHandlersOf(pProgram->GetModule());
            Scripting::GuiBinding::CGuiSubscriptions::ForgetModule(pProgram->GetModule());
        }
    }
    bool IsVeteranModeEnabled() const override { return m_Game.IsVeteranModeEnabled(); }
    float GetCreepLifeRatio() const override { return m_Game.GetCreepLifeRatio(); }
    float GetCreepLifeCap() const override { return m_Game.GetCreepLifeCap(); }
    float GetCreepSpeedRatio() const override { return m_Game.GetCreepSpeedRatio(); }
    float GetCreepSpeedCap() const override { return m_Game.GetCreepSpeedCap(); }
    float GetZapperPowerRatio() const override { return m_Game.GetZapperPowerRatio(); }
    Engine::CResourceHandle GetMushroomsTemplate() const override
    {
        const CLevel* pLevel = m_Game.GetCurrentLevel();
        return pLevel != nullptr ? pLevel->GetMushroomsTemplate() : Engine::CResourceHandle();
    }
    Base::CString GetLevelName() const override
    {
        const CLevel* pLevel = m_Game.GetCurrentLevel();
        if (pLevel == nullptr || pLevel->GetLevelInfo() == nullptr)
            return Base::CString();
        return pLevel->GetLevelInfo()->GetStepFileName().GetFileNameNoExt();
    }

protected:
    Engine::CApplication* GetApplication() const override { return &m_Game; }

private:
    CTD& m_Game;
    IGameServices* m_pPrevious;
};

namespace
{
// Where the script of the field last left for it failed, until another
// field is entered; the level is only compared, never followed.
Base::CString g_strFailedScriptFile;
int g_iFailedScriptLine = 0;
const CLevel* g_pFailedLevel = nullptr;
Scripting::ScriptFailureListener g_PreviousScriptListener;

void ForgetFieldScriptFailure()
{
    g_strFailedScriptFile.clear();
    g_iFailedScriptLine = 0;
    g_pFailedLevel = nullptr;
}

// The menus' and the HUD's own handlers failing cost that call alone (it
// was reported where it ran); the field's own script failing takes the
// field: it is left as the player leaves it, and the menus say why.
void OnScriptFailed(const Scripting::SScriptFailure& _Failure)
{
    CTD* pGame = CTD::GetInstance();
    CLevel* pLevel = pGame != nullptr ? pGame->GetCurrentLevel() : nullptr;
    const Scripting::CBaseScriptProgram* pProgram = pLevel != nullptr ? pLevel->GetCurrentProgram() : nullptr;
    if (pProgram == nullptr || pLevel == g_pFailedLevel || _Failure.m_strModule.empty() ||
        pProgram->GetName() != _Failure.m_strModule)
        return;
    g_pFailedLevel = pLevel;
    g_strFailedScriptFile = _Failure.m_strFile;
    g_iFailedScriptLine = _Failure.m_iLine;
    Base::CLogger::GetInstance().Log("The script of " + pLevel->GetLevelDataFileName().GetFullFileName() +
                                         " failed in " + _Failure.m_strFile + ", line " +
                                         Base::CString(std::to_string(_Failure.m_iLine)) + ": the field is left",
                                     Base::LogLevel::Error);
    pGame->EndCurrentLevel();
}

void WatchFieldScripts(bool _bWatch)
{
    if (_bWatch)
        g_PreviousScriptListener = Scripting::SetScriptFailureListener(&OnScriptFailed);
    else
        Scripting::SetScriptFailureListener(std::move(g_PreviousScriptListener));
    ForgetFieldScriptFailure();
}
} // namespace

const Base::CString& GetFieldScriptFailureFile()
{
    return g_strFailedScriptFile;
}

int GetFieldScriptFailureLine()
{
    return g_iFailedScriptLine;
}

CTD::CTD()
    : m_pGameServices(std::make_unique<CGameServices>(*this)),
      m_pProgressionRecorder(std::make_unique<CProgressionRecorder>(*this))
{
    m_AskedMeanwhile.SetMostActs(MostWaitingRequests, &CTD::TellTooManyRequests);
    WatchFieldScripts(true);
    // Read by ParseCommandLine below; known to the engine's list so that
    // "--help" shows them and they are not reported as mistyped words.
    Engine::CCommandLineOptions& Options = Engine::GetCommandLineOptions();
    Options.Add("-NoLinks", "", "no web links and no web service");
    Options.Add("-AddSplashScreen", "FILE", "a picture shown before the menus (may be repeated)");
    Options.Add("-SplashScreenDelay", "SECONDS", "how long each splash screen shows, 0 (until a click) to 3600");
}

CTD::~CTD()
{
    WatchFieldScripts(false);
    if (!m_bReleased)
        ReleaseOwnObjects(false);
    // An interrupted start-up leaves steps holding resources: they go before
    // the resource manager does.
    if (GetAppInitializer() != nullptr)
        GetAppInitializer()->PopAllStates();
    GetReleaseChain().RunBefore(Engine::ReleaseStage::SoundPlayer);
}

CTD* CTD::CreateInstance()
{
    if (Engine::CApplication::GetInstance() == nullptr)
        new CTD();
    return GetInstance();
}

CTD* CTD::GetInstance()
{
    return Base::DynamicCast<CTD>(Engine::CApplication::GetInstance());
}

void CTD::DestroyInstance()
{
    Engine::CApplication::DestroyInstance();
}

bool CTD::Init(const Base::CString& _strTitle, const Base::CString& _strApplicationName, int32_t _X, int32_t _Y,
               int32_t _Width, int32_t _Height, const Base::CBuffer& _CommandLine)
{
    if (!Game::CGame::Init(_strTitle, _strApplicationName, _X, _Y, _Width, _Height, _CommandLine))
        return false;
    if (GetResourceCheck() == Engine::ResourceCheck::UseMasterFile)
        m_pResourceManager->SetMasterFileName(Base::CFileName(MasterFileName));

    m_pSceneCamera2D = std::make_unique<Engine::CCamera2D>();
    m_pSceneCamera = m_pSceneCamera2D.get();
    m_pPlayer = std::make_unique<CTYXPlayer>();
    m_pActorManager = std::make_unique<CTDActorManager>();
    if (!m_pActorManager->RegisterFactories())
        return false;
    m_pStoryLine = std::make_unique<CLevelProgression>();
    m_pChallengeCategories = std::make_unique<CChallengeCategories>();
    m_pDLCCategories = std::make_unique<CDLCCategories>();

    const uint32_t LogSystem = GetLogSystem();
    Queue<CAddResourceLoaderFactories>(*this, new Engine::CInitActionParams(LogSystem));
    Queue<CAddResourceSaverFactories>(*this, new Engine::CInitActionParams(LogSystem));
    Queue<CAddCommands>(*this, new Engine::CInitActionParams(LogSystem));
    Queue<CAddComponentCreationCommands>(*this, new Engine::CInitActionParams(LogSystem));
    Queue<CCreateScriptCompiler>(*this, new Engine::CInitActionParams(LogSystem));
    Queue<CExecScriptInit>(*this, new Engine::CTypedInitActionParams<Engine::CProgram*>(LogSystem, &m_pGameScriptProgram));
    Queue<CCreateDebugModule>(*this, new Engine::CTypedInitActionParams<CDebugModule*>(LogSystem, &m_pDebugModule));
    Queue<CLoadGameParams>(
        *this, new Engine::CTypedInitActionParams<Game::CGameParamsManager*>(LogSystem, &m_pGameParamsManager));
    Queue<CLoadGameResourcePaths>(*this, new Engine::CTypedInitActionParams<Game::CGameResourcePathManager*>(
                                             LogSystem, &m_pGameResourcePathManager));
    Queue<CAddMisc>(*this, new Engine::CInitActionParams(LogSystem));
    Queue<Engine::CCreateNetworkManagerState>(
        *this, new Engine::CTypedInitActionParams<std::unique_ptr<Base::CNetworkManager>>(LogSystem, &m_pNetworkManager));

    m_pStatManager = std::make_unique<CStatManager>(*this);
    LoadTiming() = CLoadTiming::FromEnvironment();
    return true;
}

void CTD::ReleaseOwnObjects(bool _bRunScripts)
{
    m_bReleased = true;
    // Quitting in the middle of a level ends it as leaving for the menu does,
    // so whoever follows it (the statistics) lets go of its map before the
    // map goes.
    if (_bRunScripts && m_pCurrentLevel != nullptr)
        m_pCurrentLevel->ReportLevelEnd();
    LeaveLevel();
    DestroyRetiredLevels();
    // Nothing asked on the way out makes a level any more.
    m_FlowRequests.clear();
    m_pServiceManager.reset();
    if (_bRunScripts && m_pGameScriptProgram != nullptr)
    {
        m_pGameScriptProgram->SetEntryPoint("ReleaseScripts");
        m_pGameScriptProgram->Execute(Base::CArray<Engine::CScriptParameter>());
    }
    if (GUI::CGuiManager* pGui = GetGuiManager(); pGui != nullptr && pGui->GetSystemModule() != nullptr)
        pGui->GetSystemModule()->Clear(true);
    // Counted until the scripts have gone: a save they write on their way
    // out holds the player's statistics, not none.
    m_pStatManager.reset();
    m_pStoryLine.reset();
    m_pChallengeCategories.reset();
    m_pDLCCategories.reset();
    // Script handlers subscribed to the player let go of it while it lives:
    // a start-up cut short never ran "ReleaseScripts".
    ReleaseScriptSubscriptions();
    m_pPlayer.reset();
    if (m_pActorManager != nullptr)
        m_pActorManager->DestroyFactories();
    m_pActorManager.reset();
    m_pSceneCamera = nullptr;
    m_pSceneCamera2D.reset();
    m_SplashScreenMaterials.clear();
    m_FieldFiles.clear();
    ReleaseFieldProgram();
}

void CTD::Release()
{
    ReleaseOwnObjects(true);
    // The game script program, the compiler, the debug module, the game's file
    // types and the rest go with their start-up steps, in the game layer's and
    // the engine's release.
    Game::CGame::Release();
}

Engine::CSoundPlayer* CTD::CreateSoundPlayer()
{
    BASE_ASSERT(!m_pSoundPlayer);
    return Engine::CreateSoundPlayerOrSilent();
}

void CTD::ParseCommandLine(const Base::CBuffer& _CommandLine)
{
    Game::CGame::ParseCommandLine(_CommandLine);
    // The game's words may also come from the "arguments" file.
    Base::CBuffer CommandLine(GetExtendedCommandLine());
    Base::CStreamReader Reader(&CommandLine);
    while (!Reader.EndOfStream())
    {
        const Base::CString strWord = Reader.ReadArgument();
        if (strWord == "-NoLinks")
            m_bExternalLinks = false;
        else if (strWord == "-AddSplashScreen")
        {
            const Base::CString strName = Reader.ReadArgument();
            // A last word without its file names nothing.
            if (!strName.empty())
                m_SplashScreenNames.emplace_back(strName);
        }
        else if (strWord == "-SplashScreenDelay")
        {
            const Base::CString strValue = Reader.ReadArgument();
            if (!ReadSplashScreenDelay(strValue, m_fSplashScreenDelay))
                Engine::ReportCommandLineProblem(
                    "-SplashScreenDelay ignored: \"" + strValue + "\" is not a number of seconds from 0 to " +
                        Base::ConvertToString(static_cast<uint32_t>(MaxSplashScreenDelay)) + ", keeping " +
                        Base::ConvertToString(m_fSplashScreenDelay),
                    GetLogSystem());
        }
    }
}

void CTD::OnStarted()
{
    Game::CGame::OnStarted();
    m_pServiceManager =
        std::make_unique<Engine::CServiceManager>(GetNetworkManager(), GetServiceHost(), Base::CString(ServicePath));
    m_pServiceManager->SetTimeout(800);
    m_pServiceManager->SetProductInfo(GetApplicationName(), GetVersion());
}

Base::CString CTD::GetServiceHost() const
{
    const char* szHost = std::getenv("OSTRAVEL_SERVICE_HOST");
    return szHost != nullptr ? Base::CString(szHost) : Base::CString();
}

void CTD::Update(float _fDeltaTime)
{
    // Until the safe point, every handler of the frame runs inside the
    // frame: a level change it asks is made at the safe point, as if asked
    // just after it.
    struct SFrame
    {
        bool& m_bFlag;
        explicit SFrame(bool& _bFlag) : m_bFlag(_bFlag) { m_bFlag = true; }
        ~SFrame() { m_bFlag = false; }
    } const Frame(m_bBeforeSafePoint);
    Game::CGame::Update(_fDeltaTime);
    if (!m_strStartUpError.empty())
        throw Base::CException("Start-up failed", std::exchange(m_strStartUpError, Base::CString()));
    if (m_pStatManager != nullptr)
        m_pStatManager->Update(_fDeltaTime);
    if (m_pStoryLine != nullptr)
        m_pStoryLine->OpenCurrentStep();
    if (m_pDLCCategories != nullptr)
        m_pDLCCategories->OpenEveryCategory();
    // Levels let go inside their own update go before the next one starts.
    DestroyRetiredLevels();
    if (m_bLevelStartPending)
    {
        m_bLevelStartPending = false;
        if (m_pCurrentLevel != nullptr)
            m_pCurrentLevel->OnDataLoaded();
        // The level has asked for its files by now.
        m_FieldFiles.clear();
    }
    if (m_bCreditsEndedRequested)
    {
        m_bCreditsEndedRequested = false;
        m_CreditsEnded.Call();
    }
    m_bBeforeSafePoint = false;
    ApplyWaiting();
    DestroyRetiredLevels();
    if (LoadTiming() != nullptr)
        LoadTiming()->Update(*this);
}

void CTD::OnLoadEnded()
{
    if (m_pGameScriptProgram == nullptr)
        return;
    Base::DynamicCast<Scripting::CBaseScriptProgram>(m_pGameScriptProgram, true)->GarbageCollect();
}

std::unique_ptr<Game::CProfileManager> CTD::CreateProfileManager()
{
    return std::make_unique<CSaveManager>();
}

void CTD::OnFocusLost()
{
    Pause();
    Game::CGame::OnFocusLost();
}

void CTD::OnFocusGained()
{
    Game::CGame::OnFocusGained();
    if (m_pSystem != nullptr)
        m_pSystem->HideSystemCursor();
}

GUI::CGuiManager* CTD::GetGuiManager() const
{
    return Base::DynamicCast<GUI::CGuiManager>(m_pGuiManager);
}

float CTD::GetCreepLifeRatio() const
{
    return m_pCurrentLevel != nullptr ? m_pCurrentLevel->GetDifficultyValues(m_bVeteranMode).m_fLifeRatio : 1.0f;
}

float CTD::GetCreepLifeCap() const
{
    return m_pCurrentLevel != nullptr ? m_pCurrentLevel->GetDifficultyValues(m_bVeteranMode).m_fLifeCap : 0.0f;
}

float CTD::GetCreepSpeedRatio() const
{
    return m_pCurrentLevel != nullptr ? m_pCurrentLevel->GetDifficultyValues(m_bVeteranMode).m_fSpeedRatio : 1.0f;
}

float CTD::GetCreepSpeedCap() const
{
    return m_pCurrentLevel != nullptr ? m_pCurrentLevel->GetDifficultyValues(m_bVeteranMode).m_fSpeedCap : 0.0f;
}

float CTD::GetZapperPowerRatio() const
{
    return m_pCurrentLevel != nullptr ? m_pCurrentLevel->GetDifficultyValues(m_bVeteranMode).m_fZapperPowerRatio
                                      : 1.0f;
}

bool CTD::CheckLevelFile(const CTDLevelInfo& _LevelInfo)
{
    const Base::CFileName& StepFile = _LevelInfo.GetStepFileName();
    const Engine::IResource* pInfoData = _LevelInfo.GetLevelInfoData().GetResource();
    const Base::CString strInfo =
        (pInfoData != nullptr ? DataFile::NameOf(*pInfoData) : Base::CString("its level info")) + " (\"StepFileName\")";
    // Said where the player's data is wrong: the info and the file it names.
    if (!StepFile.IsValid())
    {
        Base::CLogger::GetInstance().Log("No level file named by " + strInfo + ": the field cannot be played",
                                         Base::LogLevel::Error);
        return false;
    }
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    const Base::CFileName Path = Manager.MapToDataFolder(StepFile);
    if (!Base::CFileSystem::GetInstance().FileExists(Path))
    {
        const bool bFolder = Base::CFile::IsFolder(Base::CDirName(Path.GetFullFileName()));
        Base::CLogger::GetInstance().Log(Base::CString(bFolder ? "Level file is a folder: " : "Level file not found: ") +
                                             StepFile.GetFullFileName() + ", named by " + strInfo +
                                             ": the field cannot be played",
                                         Base::LogLevel::Error);
        return false;
    }
    // A file of no known type, or of another kind, holds no level.
    const Base::CString strProblem = Manager.GetRequestProblem(StepFile, CLevelData::GetStaticType());
    if (strProblem.empty())
        return true;
    Base::CLogger::GetInstance().Log("Level file cannot be loaded: " + StepFile.GetFullFileName() + ", named by " +
                                         strInfo + ": " + strProblem + ": the field cannot be played",
                                     Base::LogLevel::Error);
    return false;
}

bool CTD::PlaysItsLevelFile(const CLevel& _Level)
{
    const CTDLevelInfo* pLevelInfo = _Level.GetLevelInfo();
    const Base::CFileName& DataFileName = _Level.GetLevelDataFileName();
    return pLevelInfo != nullptr && DataFileName.IsValid() && DataFileName == pLevelInfo->GetStepFileName();
}

Engine::CTypedResourceHandle<CLevelData> CTD::LoadLevelFile(const CTDLevelInfo& _LevelInfo)
{
    // A program compiled for a level that never started is let go.
    ReleaseFieldProgram();
    _LevelInfo.SetBrokenScript(Base::CString());
    // Without its file the level stays empty, for data given in code.
    if (!CheckLevelFile(_LevelInfo))
        return {};
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    Manager.FinishStartedLoads();
    // Read now with everything it names, not in later frames: a field whose
    // files fail is then not entered, where entered it would wait for them
    // for good. The barn and the level's script, which the level asks for
    // once it has its data, come now too, and are kept until it has them.
    std::vector<Engine::CResourceHandle> FieldFiles;
    auto ReadNow = [&Manager, &FieldFiles](const Base::CFileName& _FileName) {
        // Loaded at once (deferred loading off), a failure throws here.
        const Engine::CResourceHandle File = Manager.LoadResource(_FileName);
        Manager.FinishQueuedLoad(File);
        FieldFiles.push_back(File);
        return !File.IsValidHandle() || !File.GetResource()->IsLoadFailed();
    };
    Engine::CTypedResourceHandle<CLevelData> Data;
    bool bRead = false;
    Base::CString strWhy = "it or a file it names failed to load";
    try
    {
        bRead = ReadNow(_LevelInfo.GetStepFileName());
        Data = FieldFiles.front();
        bRead = bRead && Data.IsValidHandle() && Data->IsLoaded();
        if (bRead)
        {
            const CLevelData& Level = *Data;
            const Engine::CLocalizer* pLocalizer = GetLocalizer();
            if (!Level.GetBarnIdentifier().empty() && pLocalizer != nullptr)
            {
                // Without the texts (their file failed) no barn can be
                // named: the field cannot be played.
                if (pLocalizer->HasResource(Level.GetBarnIdentifier()))
                    bRead = ReadNow(pLocalizer->LocalizeResource(Level.GetBarnIdentifier()));
                else
                {
                    bRead = false;
                    strWhy = "its barn \"" + Level.GetBarnIdentifier() + "\" is named by none of the localized texts";
                }
            }
            if (bRead && Level.GetScriptProjectFileName().IsValid())
            {
                Base::CString strBroken;
                bRead = ReadNow(Level.GetScriptProjectFileName()) &&
                        CompileFieldScript(FieldFiles.back(), strWhy, strBroken);
                _LevelInfo.SetBrokenScript(strBroken);
            }
            // Read whole, it may still lack what setting the field up needs.
            if (const Base::CString strLacks = CLevel::FindWhatTheDataLacks(Level); bRead && !strLacks.empty())
            {
                bRead = false;
                strWhy = strLacks;
            }
        }
    }
    catch (const Base::CException& Failure)
    {
        bRead = false;
        strWhy = Failure.GetMessage();
    }
    if (!bRead)
    {
        ReleaseFieldProgram();
        const Engine::IResource* pInfoData = _LevelInfo.GetLevelInfoData().GetResource();
        Base::CLogger::GetInstance().Log(
            "Level file cannot be loaded: " + _LevelInfo.GetStepFileName().GetFullFileName() + ", named by " +
                (pInfoData != nullptr ? DataFile::NameOf(*pInfoData) : Base::CString("its level info")) +
                " (\"StepFileName\"): " + strWhy + ": the field cannot be played",
            Base::LogLevel::Error);
        return {};
    }
    m_FieldFiles = std::move(FieldFiles);
    return Data;
}

bool CTD::CompileFieldScript(const Engine::CResourceHandle& _Project, Base::CString& _strWhy,
                             Base::CString& _strBroken)
{
    Engine::CScriptCompiler* pCompiler = GetScriptCompiler();
    const Engine::IResource* pResource = _Project.GetResource();
    if (pCompiler == nullptr || pResource == nullptr)
        return true;
    const Base::CString strFile = DataFile::NameOf(*pResource);
    if (!pResource->IsTypeOf(Engine::CScriptProject::GetStaticType()))
    {
        _strWhy = "its script project " + strFile + " is a file of another kind";
        return false;
    }
    const Engine::CTypedResourceHandle<Engine::CScriptProject> Project(_Project);
    // A program of that name still held (by a level let go while busy) has
    // run: it is only asked whether it compiled, and the level makes its
    // own once it has gone.
    const bool bHeld = pCompiler->HasProgram(Project->GetName());
    Engine::CProgram* pProgram = nullptr;
    {
        // The script's global variables are set as it is built, and what
        // they call runs then, inside this level change: a level chosen or
        // left there is asked for after it, as during a teardown, and no
        // field is read (nor its script built again) under this one.
        const CTeardownScope Building(*this);
        const CScriptBuildScope Build(*this);
        pProgram = pCompiler->GetProgram(Project);
    }
    if (pProgram == nullptr || !pProgram->IsCompiled())
    {
        pCompiler->ReleaseProgram(pProgram);
        _strWhy = "its script project " + strFile + " does not compile (the compiler's messages are above)";
        // Named to the player as the level file writes it.
        _strBroken = Project->GetFileName().GetFullFileName();
        _strBroken.ReplaceAll("\\", "/");
        return false;
    }
    if (bHeld)
        pCompiler->ReleaseProgram(pProgram);
    else
        m_pFieldProgram = pProgram;
    return true;
}

void CTD::ReleaseFieldProgram()
{
    Engine::CProgram* pProgram = std::exchange(m_pFieldProgram, nullptr);
    if (Engine::CScriptCompiler* pCompiler = GetScriptCompiler(); pCompiler != nullptr && pProgram != nullptr)
        pCompiler->ReleaseProgram(pProgram);
}

void CTD::ChangeCurrentLevel(CLevel* _pLevel)
{
    if (_pLevel == m_pCurrentLevel)
        return;
    CLevel* pPrevious = m_pCurrentLevel;
    m_pCurrentLevel = _pLevel;
    // The pause and the requests of the level that went go with it: the
    // menu or the next level is not paused, and nothing asked of the old
    // one is done to the new.
    if (m_bPaused)
    {
        m_bPaused = false;
        if (m_pAnimationPlayer != nullptr)
            m_pAnimationPlayer->Activate();
    }
    DropRequestsOfLevelsGone();
    // Before anyone else hears of the new level, so that a win is recorded
    // before the menus and statistics hear of it. DestroyCurrentLevel lets
    // go of the previous one.
    if (_pLevel != nullptr)
        _pLevel->RegisterToEventEnded(m_pProgressionRecorder.get());
    m_LevelChanged.Call(pPrevious, _pLevel);
}

bool CTD::AskFlow(EFlowRequest _eKind, CTDLevelInfo* _pInfo, CLevel* _pLevel)
{
    // Nothing is done for a game that is being released, then or later.
    if (m_bReleased)
        return false;
    // Only the level in play has a flow to ask of.
    if (_pLevel != nullptr && _pLevel != m_pCurrentLevel)
        return false;
    // Choosing no field is leaving.
    if ((_eKind == EFlowRequest::Choose || _eKind == EFlowRequest::Enter) && _pInfo == nullptr)
        _eKind = EFlowRequest::Leave;
    // A field asked for anew is weighed anew.
    if (_eKind == EFlowRequest::Choose || _eKind == EFlowRequest::Enter)
        m_RefusedInfo = Base::SHandleId();
    if (m_AskedMeanwhile.IsUnderWay())
    {
        std::shared_ptr<SPreparedField> pPrepared;
        // Told now whether the field can be entered. Asked while a field's
        // script is built, it is read only then: read now, it would take
        // the place of the field being read.
        if (_eKind == EFlowRequest::Enter && m_uScriptBuildDepth == 0)
        {
            pPrepared = PrepareField(_pInfo);
            if (pPrepared == nullptr)
                return Refuse(*_pInfo);
        }
        m_AskedMeanwhile.Ask(MakeRequest(_eKind, _pInfo, std::move(pPrepared)));
        return true;
    }
    switch (_eKind)
    {
    case EFlowRequest::Choose:
    case EFlowRequest::Leave:
        return ChangeOrWait(MakeRequest(_eKind, _pInfo));
    case EFlowRequest::Enter:
    {
        if (!IsLevelChangeHeld())
            return EnterField(_pInfo, nullptr);
        std::shared_ptr<SPreparedField> pPrepared = PrepareField(_pInfo);
        if (pPrepared == nullptr)
            return Refuse(*_pInfo);
        return ChangeOrWait(MakeRequest(_eKind, _pInfo, std::move(pPrepared)));
    }
    case EFlowRequest::End:
    case EFlowRequest::Restart:
    case EFlowRequest::Pause:
    case EFlowRequest::Resume:
        return Bind(_eKind);
    case EFlowRequest::Start:
        // Held under the pause, or behind requests that wait for the safe
        // point; otherwise made now.
        if (m_pCurrentLevel != nullptr && !HoldLevelStart(*m_pCurrentLevel))
            m_pCurrentLevel->Start();
        return true;
    }
    return false;
}

bool CTD::HoldLevelStart(const Base::CActor& _Level)
{
    if (&_Level != m_pCurrentLevel || m_bReleased || m_bStartingInTurn)
        return false;
    if (!m_bPaused && !IsAnyRequestWaiting())
        return false;
    if (!IsAsked(EFlowRequest::Start))
        PushBound(EFlowRequest::Start);
    return true;
}

void CTD::StartInTurn(CLevel& _Level)
{
    const bool bWas = std::exchange(m_bStartingInTurn, true);
    _Level.Start();
    m_bStartingInTurn = bWas;
}

CTD::SFlowRequest CTD::MakeRequest(EFlowRequest _eKind, CTDLevelInfo* _pLevelInfo,
                                   std::shared_ptr<SPreparedField> _pPrepared)
{
    SFlowRequest Asked;
    Asked.m_eKind = _eKind;
    Asked.m_InfoId = _pLevelInfo != nullptr ? _pLevelInfo->GetHandleId() : Base::SHandleId();
    Asked.m_pPrepared = std::move(_pPrepared);
    Asked.m_uSerial = ++m_uFlowSerial;
    return Asked;
}

std::shared_ptr<CTD::SPreparedField> CTD::PrepareField(CTDLevelInfo* _pLevelInfo)
{
    // Its script's initializers run as it is built: what they ask comes
    // after the read, as during an entry.
    const CFlowScope Reading(m_AskedMeanwhile);
    // What the field entered last holds until its level has asked for it
    // is not this field's.
    std::vector<Engine::CResourceHandle> Held = std::move(m_FieldFiles);
    m_FieldFiles.clear();
    Engine::CProgram* pHeldProgram = std::exchange(m_pFieldProgram, nullptr);
    std::shared_ptr<SPreparedField> pPrepared;
    if (Engine::CTypedResourceHandle<CLevelData> Data = LoadLevelFile(*_pLevelInfo); Data.IsValidHandle())
    {
        pPrepared = std::make_shared<SPreparedField>();
        pPrepared->m_Data = Data;
        pPrepared->m_Files = std::move(m_FieldFiles);
        pPrepared->m_pProgram = std::exchange(m_pFieldProgram, nullptr);
    }
    ReleaseFieldProgram();
    m_FieldFiles = std::move(Held);
    m_pFieldProgram = pHeldProgram;
    return pPrepared;
}

void CTD::PushBound(EFlowRequest _eKind)
{
    if (m_pCurrentLevel == nullptr)
        return;
    SFlowRequest Asked = MakeRequest(_eKind, nullptr);
    Asked.m_bBound = true;
    Asked.m_LevelId = static_cast<Base::CActor*>(m_pCurrentLevel)->GetHandleId();
    QueueRequest(std::move(Asked));
}

void CTD::QueueRequest(SFlowRequest _Asked)
{
    if (m_FlowRequests.size() >= MostWaitingRequests)
    {
        if (!std::exchange(m_bToldTooManyRequests, true))
            TellTooManyRequests();
        return;
    }
    m_FlowRequests.push_back(std::move(_Asked));
}

void CTD::TellTooManyRequests()
{
    Base::AssertMsg(false, "m_FlowRequests.size() < MostWaitingRequests",
                    "A script asks for requests of the level's flow in a loop (pause, resume, end, restart, a "
                    "level change): past a thousand in a frame, the rest are dropped",
                    "", 0);
}

bool CTD::IsAsked(EFlowRequest _eKind) const
{
    const Base::SHandleId Current =
        m_pCurrentLevel != nullptr ? static_cast<const Base::CActor*>(m_pCurrentLevel)->GetHandleId() : Base::SHandleId();
    return m_pCurrentLevel != nullptr &&
           std::any_of(m_FlowRequests.begin(), m_FlowRequests.end(), [&](const SFlowRequest& _Asked) {
               return _Asked.m_bBound && _Asked.m_eKind == _eKind && _Asked.m_LevelId == Current;
           });
}

bool CTD::IsAnyRequestWaiting() const
{
    return std::any_of(m_FlowRequests.begin(), m_FlowRequests.end(),
                       [](const SFlowRequest& _Asked) { return _Asked.m_eKind != EFlowRequest::Start; });
}

bool CTD::Bind(EFlowRequest _eKind)
{
    CLevel* pLevel = m_pCurrentLevel;
    if (pLevel == nullptr)
        return true;
    // Refused at once only when nothing waits before it: the flow it would
    // meet is then the one of now. Otherwise it is checked when done.
    const bool bAsNow = !IsAnyRequestWaiting();
    switch (_eKind)
    {
    case EFlowRequest::Restart:
        // Begun again, a field whose level file has gone since it was
        // entered would be an empty one: it goes on as it is, and the log
        // says why.
        if (const CTDLevelInfo* pLevelInfo = pLevel->GetLevelInfo();
            pLevelInfo != nullptr && PlaysItsLevelFile(*pLevel) && !CheckLevelFile(*pLevelInfo))
            return false;
        break;
    case EFlowRequest::Pause:
        // A level not set up yet is switched on by its set-up, before the
        // safe point: whether it runs is asked then.
        if (bAsNow && (pLevel->IsEnded() || m_bPaused))
            return true;
        break;
    case EFlowRequest::Resume:
        if (bAsNow && !m_bPaused)
            return true;
        break;
    default:
        break;
    }
    PushBound(_eKind);
    return true;
}

bool CTD::IsLevelChangeHeld() const
{
    return m_bBeforeSafePoint || IsAnyRequestWaiting();
}

bool CTD::Refuse(const CTDLevelInfo& _LevelInfo)
{
    m_RefusedInfo = _LevelInfo.GetHandleId();
    // Answered as a change is: the scripts weigh it at the LoadEnded.
    m_bWasLoading = true;
    return false;
}

bool CTD::IsLevelRefused(const CTDLevelInfo* _pLevelInfo) const
{
    return _pLevelInfo != nullptr && !m_RefusedInfo.IsNull() && m_RefusedInfo == _pLevelInfo->GetHandleId();
}

bool CTD::ChangeOrWait(SFlowRequest _Asked)
{
    if (IsLevelChangeHeld())
    {
        QueueRequest(std::move(_Asked));
        return true;
    }
    Apply(_Asked);
    return true;
}

void CTD::AskAgain(SFlowRequest& _Asked)
{
    // A level info gone meanwhile names nothing to choose.
    CTDLevelInfo* pLevelInfo = Base::CHandle<CTDLevelInfo>::FromId(_Asked.m_InfoId).Get();
    switch (_Asked.m_eKind)
    {
    case EFlowRequest::Choose:
        if (pLevelInfo != nullptr)
            AskFlow(EFlowRequest::Choose, pLevelInfo);
        break;
    case EFlowRequest::Enter:
        if (pLevelInfo == nullptr || m_bReleased)
            break;
        // Read when it was asked: entered with what was read then.
        if (_Asked.m_pPrepared != nullptr)
        {
            _Asked.m_uSerial = ++m_uFlowSerial;
            ChangeOrWait(std::move(_Asked));
        }
        else
            AskFlow(EFlowRequest::Enter, pLevelInfo);
        break;
    default:
        AskFlow(_Asked.m_eKind);
        break;
    }
}

void CTD::MoveAskedLevelInfo(const CTDLevelInfo* _pOld, CTDLevelInfo* _pNew)
{
    if (_pOld == nullptr)
        return;
    const Base::SHandleId Old = _pOld->GetHandleId();
    const Base::SHandleId New = _pNew != nullptr ? _pNew->GetHandleId() : Base::SHandleId();
    auto Move = [&](SFlowRequest& _Asked) {
        if (!_Asked.m_bBound && _Asked.m_InfoId == Old)
            _Asked.m_InfoId = New;
    };
    std::for_each(m_FlowRequests.begin(), m_FlowRequests.end(), Move);
    m_AskedMeanwhile.ForEachAsked(Move);
}

void CTD::DropRequestsOfLevelsGone()
{
    const Base::SHandleId Current =
        m_pCurrentLevel != nullptr ? static_cast<Base::CActor*>(m_pCurrentLevel)->GetHandleId() : Base::SHandleId();
    std::erase_if(m_FlowRequests, [&](const SFlowRequest& _Asked) {
        return _Asked.m_bBound && (m_pCurrentLevel == nullptr || _Asked.m_LevelId != Current);
    });
}

bool CTD::TakeBound(EFlowRequest _eKind)
{
    if (m_pCurrentLevel == nullptr)
        return false;
    const Base::SHandleId Current = static_cast<Base::CActor*>(m_pCurrentLevel)->GetHandleId();
    const auto oAsked = std::find_if(m_FlowRequests.begin(), m_FlowRequests.end(), [&](const SFlowRequest& _Asked) {
        return _Asked.m_bBound && _Asked.m_eKind == _eKind && _Asked.m_LevelId == Current;
    });
    if (oAsked == m_FlowRequests.end())
        return false;
    m_FlowRequests.erase(oAsked);
    return true;
}

void CTD::ApplyWaiting()
{
    DropRequestsOfLevelsGone();
    // The safe point is an operation of the flow: what its handlers ask
    // (a resume at the pause, a field chosen at a level's end) is asked
    // again after it, as just after it, and waits for the next frame when
    // it is of the kinds that do.
    const CFlowScope Applying(m_AskedMeanwhile);
    const uint64_t uAskedBefore = m_uFlowSerial;
    for (;;)
    {
        // A start held under the pause waits for the resume.
        const auto oAsked = std::find_if(m_FlowRequests.begin(), m_FlowRequests.end(), [&](const SFlowRequest& _Asked) {
            return (_Asked.m_eKind != EFlowRequest::Start || !m_bPaused) && _Asked.m_uSerial <= uAskedBefore;
        });
        if (oAsked == m_FlowRequests.end())
        {
            m_bToldTooManyRequests = false;
            return;
        }
        const SFlowRequest Asked = std::move(*oAsked);
        m_FlowRequests.erase(oAsked);
        Apply(Asked);
    }
}

void CTD::Apply(const SFlowRequest& _Asked)
{
    if (m_bReleased)
        return;
    // A request of a level gone since went with it.
    if (_Asked.m_bBound && (m_pCurrentLevel == nullptr ||
                            static_cast<Base::CActor*>(m_pCurrentLevel)->GetHandleId() != _Asked.m_LevelId))
        return;
    CTDLevelInfo* pLevelInfo = Base::CHandle<CTDLevelInfo>::FromId(_Asked.m_InfoId).Get();
    switch (_Asked.m_eKind)
    {
    case EFlowRequest::Choose:
        if (pLevelInfo != nullptr)
            ChooseLevel(pLevelInfo);
        break;
    case EFlowRequest::Enter:
        if (pLevelInfo != nullptr)
            EnterField(pLevelInfo, _Asked.m_pPrepared);
        break;
    case EFlowRequest::Leave:
        LeaveLevel();
        break;
    case EFlowRequest::End:
        DoEndLevel();
        break;
    case EFlowRequest::Restart:
        DoRestartLevel();
        break;
    case EFlowRequest::Pause:
        if (m_pCurrentLevel->IsActive() && !m_pCurrentLevel->IsEnded())
            DoPause();
        break;
    case EFlowRequest::Resume:
        DoResume();
        break;
    case EFlowRequest::Start:
        if (!m_bPaused)
            StartInTurn(*m_pCurrentLevel);
        break;
    }
}

bool CTD::EnterLevel(CTDLevelInfo* _pLevelInfo)
{
    return AskFlow(EFlowRequest::Enter, _pLevelInfo);
}

bool CTD::EnterField(CTDLevelInfo* _pLevelInfo, const std::shared_ptr<SPreparedField>& _pPrepared)
{
    const CFlowScope Change(m_AskedMeanwhile);
    // A field that cannot be played is not entered: entered, it would stay
    // empty for good. Nothing changes, the player stays where they were (the
    // scripts tell them, finding no new level in play), and the log says why.
    if (IsRestartOf(_pLevelInfo))
        return ChooseLevel(_pLevelInfo);
    Engine::CTypedResourceHandle<CLevelData> Data;
    if (_pPrepared != nullptr)
    {
        // Read when it was asked: its script is not built again.
        ReleaseFieldProgram();
        Data = _pPrepared->m_Data;
        m_FieldFiles = std::move(_pPrepared->m_Files);
        m_pFieldProgram = std::exchange(_pPrepared->m_pProgram, nullptr);
    }
    else
        Data = LoadLevelFile(*_pLevelInfo);
    if (!Data.IsValidHandle())
        return Refuse(*_pLevelInfo);
    StartLevel(_pLevelInfo, Data);
    return true;
}

bool CTD::IsRestartOf(const CTDLevelInfo* _pLevelInfo) const
{
    // The level's own step chosen while that level reports its end (a
    // handler of its end event) is a new level of that step, as it is once
    // the level has gone: the ending level has nothing left to restart.
    return _pLevelInfo != nullptr && m_pCurrentLevel != nullptr && m_pCurrentLevel != m_pEndingLevel &&
           m_pCurrentLevel->GetLevelInfo() == _pLevelInfo;
}

void CTD::SetCurrentLevel(CTDLevelInfo* _pLevelInfo)
{
    AskFlow(EFlowRequest::Choose, _pLevelInfo);
}

bool CTD::ChooseLevel(CTDLevelInfo* _pLevelInfo)
{
    const CFlowScope Change(m_AskedMeanwhile);
    if (IsRestartOf(_pLevelInfo))
    {
        m_bWasLoading = true;
        if (!IsRestartLevelRequested())
            PushBound(EFlowRequest::Restart);
        return true;
    }
    StartLevel(_pLevelInfo, _pLevelInfo != nullptr ? LoadLevelFile(*_pLevelInfo)
                                                   : Engine::CTypedResourceHandle<CLevelData>());
    return true;
}

void CTD::StartLevel(CTDLevelInfo* _pLevelInfo, const Engine::CTypedResourceHandle<CLevelData>& _Data)
{
    // Taken before the teardown, whose handlers may read another field.
    Engine::CProgram* pProgram = std::exchange(m_pFieldProgram, nullptr);
    m_bWasLoading = true;
    LeaveLevel();
    Base::CActor* pRoot = GetRootActor();
    // A handler of the teardown may have quit the game meanwhile.
    if (pRoot == nullptr || _pLevelInfo == nullptr || m_bReleased)
    {
        if (Engine::CScriptCompiler* pCompiler = GetScriptCompiler(); pCompiler != nullptr && pProgram != nullptr)
            pCompiler->ReleaseProgram(pProgram);
        return;
    }
    ForgetFieldScriptFailure();
    // Asked for before the level changes, so that the loads this level
    // change waits for, and ends with one LoadEnded, are the level's own.
    auto pNew = std::make_unique<CLevel>(_pLevelInfo, _Data);
    pNew->TakeCompiledProgram(pProgram);
    CLevel* pLevel = pRoot->AddChildActor(std::move(pNew));
    if (Engine::CDisplayTree* pTree = GetDisplayTree(); pTree != nullptr && pLevel != nullptr)
        pTree->GetRoot()->m_Data = pLevel->GetRenderable();
    ChangeCurrentLevel(pLevel);
    m_bLevelStartPending = pLevel != nullptr;
}

void CTD::DestroyCurrentLevel()
{
    AskFlow(EFlowRequest::Leave);
}

void CTD::LeaveLevel()
{
    if (IsTearingDownLevel())
    {
        m_AskedMeanwhile.Ask(MakeRequest(EFlowRequest::Leave, nullptr));
        return;
    }
    CLevel* pLevel = m_pCurrentLevel;
    if (pLevel == nullptr)
        return;
    const CFlowScope Change(m_AskedMeanwhile);
    const CTeardownScope Teardown(*this);
    pLevel->UnregisterFromEventEnded(m_pProgressionRecorder.get());
    // A level whose own update, event or set-up runs (a handler choosing
    // another level there) is let go at once and torn down once that is
    // over: never under itself.
    const bool bBusy = pLevel->IsBusy();
    if (bBusy)
    {
        pLevel->Discard();
        if (m_pSoundPlayer != nullptr)
            m_pSoundPlayer->StopAllSounds();
        m_RetiredLevels.emplace_back(static_cast<Base::CActor*>(pLevel));
    }
    else
    {
        pLevel->Activate();
        pLevel->Stop();
    }
    if (Engine::CDisplayTree* pTree = GetDisplayTree();
        pTree != nullptr && pTree->GetRoot()->m_Data == pLevel->GetRenderable())
        pTree->GetRoot()->m_Data = nullptr;
    if (Base::CActor* pParent = pLevel->GetParentActor(); pParent != nullptr && !bBusy)
        pParent->DestroyChildActor(pLevel);
    ChangeCurrentLevel(nullptr);
    if (m_pRtcPlayer != nullptr)
        m_pRtcPlayer->DestroyAllRtc();
    // Leaving a level is a level change too, and every level change ends
    // with one LoadEnded: the menus then know the level is gone, with every
    // sound it stopped as it went.
    m_bWasLoading = true;
}

void CTD::DestroyRetiredLevels()
{
    if (m_RetiredLevels.empty())
        return;
    const CFlowScope Change(m_AskedMeanwhile);
    const CTeardownScope Teardown(*this);
    std::vector<Base::CHandle<Base::CActor>> Retired;
    Retired.swap(m_RetiredLevels);
    for (const Base::CHandle<Base::CActor>& Level : Retired)
    {
        CLevel* pLevel = Base::DynamicCast<CLevel>(Level.Get());
        if (pLevel == nullptr)
            continue;
        if (pLevel->IsBusy())
        {
            m_RetiredLevels.push_back(Level);
            continue;
        }
        pLevel->Activate();
        pLevel->Stop();
        if (Base::CActor* pParent = pLevel->GetParentActor())
            pParent->DestroyChildActor(pLevel);
    }
}

void CTD::EndCurrentLevel()
{
    AskFlow(EFlowRequest::End);
}

bool CTD::EndCurrentLevelForRestart()
{
    return AskFlow(EFlowRequest::Restart);
}

void CTD::Pause()
{
    AskFlow(EFlowRequest::Pause);
}

void CTD::Resume()
{
    AskFlow(EFlowRequest::Resume);
}

void CTD::DoPause()
{
    if (m_pCurrentLevel == nullptr || m_bPaused)
        return;
    // Paused before anyone is told: a handler of the tool's drop that starts
    // the level has its start held for the resume, and one that asks to
    // resume is heard as it would be a moment later.
    m_bPaused = true;
    if (m_pPlayer != nullptr)
        m_pPlayer->DeactivateHand();
    // The level updates its field and Barney, so they stand still with it;
    // switched off too, they read as paused to whoever asks them.
    m_pCurrentLevel->Deactivate();
    if (CBarney* pBarney = m_pCurrentLevel->GetBarney())
        pBarney->Deactivate();
    if (CMap* pMap = m_pCurrentLevel->GetMap())
        pMap->Deactivate();
    if (m_pAnimationPlayer != nullptr)
        m_pAnimationPlayer->Deactivate();
    m_GamePaused.Call();
}

void CTD::DoResume()
{
    if (m_pCurrentLevel == nullptr || !m_bPaused)
        return;
    CLevel* pLevel = m_pCurrentLevel;
    // The tools are the play's, as the field is: a resume in the opening
    // leaves them off, and the level's start brings them.
    if (m_pPlayer != nullptr && pLevel->IsStarted())
        m_pPlayer->ActivateHand();
    pLevel->Activate();
    if (CBarney* pBarney = pLevel->GetBarney())
        pBarney->Activate();
    // The field runs from the level's start on.
    if (CMap* pMap = pLevel->GetMap(); pMap != nullptr && pLevel->IsStarted())
        pMap->Activate();
    if (m_pAnimationPlayer != nullptr)
        m_pAnimationPlayer->Activate();
    m_bPaused = false;
    // A start asked under the pause is made now, as if asked just after.
    if (TakeBound(EFlowRequest::Start))
        StartInTurn(*pLevel);
    if (m_pCurrentLevel == pLevel)
        m_GameResumed.Call();
}

void CTD::DoEndLevel()
{
    const CFlowScope Change(m_AskedMeanwhile);
    CLevel* pLevel = m_pCurrentLevel;
    Base::Assert(pLevel != nullptr, "GetCurrentLevel() && m_bEndLevelRequested", "", 0);
    if (pLevel == nullptr)
        return;
    m_pEndingLevel = pLevel;
    pLevel->ReportLevelEnd();
    m_pEndingLevel = nullptr;
    if (m_pAnimationPlayer != nullptr)
        m_pAnimationPlayer->Activate();
    m_bPaused = false;
    // Still current unless a handler of its end chose another level, which
    // it keeps with what was asked of it; the ending level was let go then,
    // and goes now. What was asked of the ending level goes with it.
    if (m_pCurrentLevel == pLevel)
    {
        pLevel->Activate();
        LeaveLevel();
    }
    DestroyRetiredLevels();
}

void CTD::DoRestartLevel()
{
    const CFlowScope Change(m_AskedMeanwhile);
    CLevel* pLevel = m_pCurrentLevel;
    Base::Assert(pLevel != nullptr, "GetCurrentLevel() && m_bRestartLevelRequested", "", 0);
    if (pLevel == nullptr)
        return;
    pLevel->ReportLevelRestart();
    if (m_pAnimationPlayer != nullptr)
        m_pAnimationPlayer->Activate();
    m_bPaused = false;
    // A handler of the restart that chose another level keeps it.
    if (m_pCurrentLevel == pLevel)
    {
        pLevel->Activate();
        if (CBarney* pBarney = pLevel->GetBarney())
            pBarney->Activate();
        CTDLevelInfo* pLevelInfo = pLevel->GetLevelInfo();
        const bool bFromFile = PlaysItsLevelFile(*pLevel);
        LeaveLevel();
        // A level file that fails to load by now leaves no level at all,
        // never an empty one; data given in code is given again.
        if (bFromFile && pLevelInfo != nullptr)
            EnterField(pLevelInfo, nullptr);
        else if (pLevelInfo != nullptr)
            ChooseLevel(pLevelInfo);
    }
    DestroyRetiredLevels();
}

void CTD::SetStoryLineFromFile(const Base::CFileName& _FileName)
{
    if (m_pStoryLine != nullptr)
        m_pStoryLine->SetProgressionData(Game::CProgression::LoadProgressionData(_FileName));
}

void CTD::SetChallengeCategoriesFromFile(const Base::CFileName& _FileName)
{
    if (m_pChallengeCategories != nullptr)
        m_pChallengeCategories->SetProgressionData(Game::CProgression::LoadProgressionData(_FileName));
}

void CTD::SetDLCCategoriesFromFile(const Base::CFileName& _FileName)
{
    if (m_pDLCCategories != nullptr)
        m_pDLCCategories->SetProgressionData(Game::CProgression::LoadProgressionData(_FileName));
}

void CTD::CacheSplashScreens()
{
    if (m_SplashScreenMaterials.size() == m_SplashScreenNames.size() || !Engine::HasResourceManager())
        return;
    m_SplashScreenMaterials.clear();
    Engine::CResourceManager& Resources = Engine::GetResourceManager();
    // A name given on the command line that holds no picture is told and
    // left out: the others, and then the menus, come as ever.
    std::erase_if(m_SplashScreenNames, [&Resources](const Base::CFileName& _Name) {
        const Base::CString strProblem = Resources.GetRequestProblem(_Name, Engine::CTexture::GetStaticType());
        if (strProblem.empty())
            return false;
        Base::CLogger::GetInstance().Log("Splash screen " + _Name.GetFullFileName() + " (-AddSplashScreen) left out: " +
                                             strProblem,
                                         Base::LogLevel::Error);
        return true;
    });
    for (size_t i = 0; i < m_SplashScreenNames.size(); ++i)
    {
        Engine::CTypedResourceHandle<Engine::CTexture> Texture;
        try
        {
            Texture = Resources.LoadResource(m_SplashScreenNames[i]);
        }
        catch (const Base::CException& Failure)
        {
            // Read at once and damaged: shown blank for its time.
            Base::CLogger::GetInstance().Log("Splash screen " + m_SplashScreenNames[i].GetFullFileName() +
                                                 " (-AddSplashScreen) cannot be shown: " + Failure.GetMessage(),
                                             Base::LogLevel::Error);
        }
        Engine::CTypedResourceHandle<Engine::CMaterial> Material =
            Resources.GetNamedResource<Engine::CMaterial>("SplashScreen" + Base::ConvertToString(uint32_t(i)));
        if (Engine::CMaterial* pMaterial = Material.Get())
        {
            pMaterial->SetUVMin(Maths::C2DVector<float>(0.0f, 0.0f));
            pMaterial->SetUVMax(Maths::C2DVector<float>(1.0f, 1.0f));
            pMaterial->SetDiffuse(Texture);
        }
        m_SplashScreenMaterials.push_back(Material);
    }
}

const Engine::CTypedResourceHandle<Engine::CMaterial>& CTD::GetSplashScreenMaterial(uint32_t _Index) const
{
    if (_Index >= m_SplashScreenMaterials.size())
    {
        BASE_ASSERT(_Index < m_SplashScreenMaterials.size());
        static const Engine::CTypedResourceHandle<Engine::CMaterial> s_None;
        return s_None;
    }
    return m_SplashScreenMaterials[_Index];
}

bool CTD::IsServiceAvailable() const
{
    if (!m_bExternalLinks || GetNetworkManager() == nullptr || m_pServiceManager == nullptr)
        return false;
    return m_pServiceManager->Ping() < m_pServiceManager->GetTimeout();
}

bool CTD::IsUpToDate() const
{
    if (!m_bExternalLinks)
        return true;
    if (GetNetworkManager() == nullptr || m_pServiceManager == nullptr)
        return false;
    return m_pServiceManager->IsUpToDate(GetVersion());
}

CTD* GetGame()
{
    return CTD::GetInstance();
}
} // namespace TD
