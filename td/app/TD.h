// The tower-defence game's application: the one object that is at once the
// engine's application and the game layer. It owns the game's managers
// (player, actor manager, story line and categories, statistics, debug module,
// game script program), holds the current level, and carries out the level
// requests that scripts and the window make (end, restart, pause, resume) at
// one safe point of the frame. Game scripts see it as "CGame"; the layers
// below it reach it only as their IGameServices.
//
// The level's flow has one owner, this object, and one queue of requests.
// Where the level stands was once decided in many places (flags cleared by
// whoever ran last, a pause kept after its level went, a level made while
// the game quit); each such place was mended and the next turned up beside
// it. So every change of the level in play or of where its flow stands is
// a request here, done in the order asked: asked while an operation of the
// flow is under way (a level change, a teardown, the frame's safe point), it
// is asked again once that is over, as if asked just after; the end,
// restart, pause and resume wait for the frame's safe point, and so does a
// level change asked by a handler of the frame or after a request that
// waits there (asked between frames, when nothing runs, it is made at
// once: that is just after everything). A request is bound to the
// level in play when it is asked, and goes with that level: checked against
// the flow as it stands when done, never carried over to the next level.
// Nothing asked once the game quits is done.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Actor.h"
#include "base/ActsAfter.h"
#include "base/Event.h"
#include "base/FileName.h"
#include "base/Handle.h"
#include "engine/render/Material.h"
#include "engine/resources/ResourceHandle.h"
#include "game/Game.h"
#include "td/actors/GameServices.h"

namespace Engine
{
class CCamera2D;
class CProgram;
class CServiceManager;
} // namespace Engine

namespace GUI
{
class CGuiManager;
}

namespace TD
{
class CChallengeCategories;
class CDebugModule;
class CDLCCategories;
class CLevel;
class CLevelData;
class CTDLevelInfo;
class CLevelProgression;
class CStatManager;
class CTDActorManager;
class CTYXPlayer;

class CTD : public Game::CGame
{
    BASE_DECLARE_TYPE(CTD, Game::CGame)
public:
    using VoidEvent = Base::CEvent<void()>;
    // What may be asked of the level's flow.
    enum class EFlowRequest : uint8_t
    {
        // A field chosen: a new level of that info (the one in play again
        // means a restart).
        Choose,
        // The same, for a field whose level file must be there and load.
        Enter,
        // No level in play.
        Leave,
        // The level in play ends, or begins again, at the frame's safe point.
        End,
        Restart,
        Pause,
        Resume,
        // The level starts its play: held while it is paused, done at the
        // resume; asked behind requests that wait, done after them.
        Start,
    };
    using LevelChangedEvent = Base::CEvent<void(CLevel*, CLevel*)>;

    static constexpr const char* MasterFileName = "Data/MasterFile.bhsmasterfile";
    static constexpr const char* ServicePath = "games/tyx/services/service.py";

    CTD();
    ~CTD() override;

    // Makes the one application when there is none.
    static CTD* CreateInstance();
    static CTD* GetInstance();
    static void DestroyInstance();

    bool Init(const Base::CString& _strTitle, const Base::CString& _strApplicationName, int32_t _X, int32_t _Y,
              int32_t _Width, int32_t _Height, const Base::CBuffer& _CommandLine) override;
    // The game's own release, then the game layer's and the engine's; the
    // game scripts' "ReleaseScripts" runs while everything they use still
    // exists.
    void Release() override;
    Engine::CSoundPlayer* CreateSoundPlayer() override;
    void ParseCommandLine(const Base::CBuffer& _CommandLine) override;
    // Creates the web-service client once the network manager exists.
    void OnStarted() override;
    void Update(float _fDeltaTime) override;
    void OnLoadEnded() override;
    std::unique_ptr<Game::CProfileManager> CreateProfileManager() override;
    // A pause request, then the engine's focus flag goes.
    void OnFocusLost() override;
    void OnFocusGained() override;

    CTYXPlayer* GetPlayer() const { return m_pPlayer.get(); }
    CTDActorManager* GetActorManager() const { return m_pActorManager.get(); }
    CLevelProgression* GetStoryLine() const { return m_pStoryLine.get(); }
    CChallengeCategories* GetChallengeCategories() const { return m_pChallengeCategories.get(); }
    CDLCCategories* GetDLCCategories() const { return m_pDLCCategories.get(); }
    // The progression file, named by the game scripts, fills the story line
    // (or the category list) once it has loaded. A name that cannot be
    // loaded is reported and changes nothing.
    void SetStoryLineFromFile(const Base::CFileName& _FileName);
    void SetChallengeCategoriesFromFile(const Base::CFileName& _FileName);
    void SetDLCCategoriesFromFile(const Base::CFileName& _FileName);
    CStatManager* GetStatManager() const { return m_pStatManager.get(); }
    // Null once the module is gone (the GUI manager owns it, and a script
    // may destroy it).
    CDebugModule* GetDebugModule() const { return m_pDebugModule; }
    void ForgetDebugModule(const CDebugModule* _pModule)
    {
        if (m_pDebugModule == _pModule)
            m_pDebugModule = nullptr;
    }
    Engine::CProgram* GetGameScriptProgram() const { return m_pGameScriptProgram; }
    Engine::CServiceManager* GetServiceManager() const { return m_pServiceManager.get(); }
    GUI::CGuiManager* GetGuiManager() const;
    CLevel* GetCurrentLevel() const { return m_pCurrentLevel; }

    // The current level's difficulty values for the mode; the defaults
    // without a level.
    float GetCreepLifeRatio() const;
    float GetCreepLifeCap() const;
    float GetCreepSpeedRatio() const;
    float GetCreepSpeedCap() const;
    float GetZapperPowerRatio() const;

    // The level of that info: the current one again means a restart;
    // otherwise the current level is destroyed and a new one made, started
    // by a later Update.
    void SetCurrentLevel(CTDLevelInfo* _pLevelInfo);
    // The way into a field of the scripts and the load-time hook: as
    // SetCurrentLevel, unless the level info names no level file that is
    // there, or one that fails to load (read here, at once). Such a field
    // is not entered (false): nothing changes, and the log names the info
    // and the file. SetCurrentLevel itself still makes a level without its
    // file, whose data is then given in code.
    bool EnterLevel(CTDLevelInfo* _pLevelInfo);
    // Whether the field asked for last was refused: it cannot be played, and
    // nothing changed. Asked from a handler, the change waits for the
    // frame's safe point, and the LoadEnded that follows the answer is where
    // the scripts learn how it went.
    bool IsLevelRefused(const CTDLevelInfo* _pLevelInfo) const;
    void DestroyCurrentLevel();
    // A story line or category loaded again replaces its level infos: a
    // field chosen and not yet entered is the step's new info (null: the
    // step has gone, and nothing is entered).
    void MoveAskedLevelInfo(const CTDLevelInfo* _pOld, CTDLevelInfo* _pNew);
    // The one way into the level's flow: every call below, and the level's
    // own start, comes here. _pInfo names the field of Choose and Enter;
    // _pLevel the level the request concerns (null: the one in play), which
    // must be the one in play for anything to be asked. False when the
    // request is refused (Enter of a field that cannot be played, Restart of
    // a field whose file went) or dropped (the game quits).
    bool AskFlow(EFlowRequest _eKind, CTDLevelInfo* _pInfo = nullptr, CLevel* _pLevel = nullptr);
    // Requests, carried out by the next Update; without a level nothing.
    void EndCurrentLevel();
    // False, and nothing asked, when the level in play names no level file
    // that is there any more (the log says which).
    bool EndCurrentLevelForRestart();
    void Pause();
    void Resume();
    // The pause is the level's: it goes with it.
    bool IsPaused() const { return m_bPaused; }
    bool IsPauseOrResumeRequested() const
    {
        return IsAsked(EFlowRequest::Pause) || IsAsked(EFlowRequest::Resume);
    }
    bool IsEndLevelRequested() const { return IsAsked(EFlowRequest::End); }
    bool IsRestartLevelRequested() const { return IsAsked(EFlowRequest::Restart); }
    void ShowCredits() { m_CreditsAsked.Call(); }
    void HideCredits() { m_bCreditsEndedRequested = true; }

    bool IsServiceAvailable() const;
    bool IsUpToDate() const;
    bool IsAutoUpdateEnabled() const { return false; }
    bool CanHaveExternalLinks() const { return m_bExternalLinks; }
    float GetSplashScreenDelay() const { return m_fSplashScreenDelay; }
    uint32_t GetSplashScreenCount() const { return uint32_t(m_SplashScreenNames.size()); }
    const Base::CFileName& GetSplashScreenName(uint32_t _Index) const { return m_SplashScreenNames[_Index]; }
    void CacheSplashScreens();
    void ClearSplashScreens() { m_SplashScreenMaterials.clear(); }
    uint32_t GetCachedSplashScreenCount() const { return uint32_t(m_SplashScreenMaterials.size()); }
    // The index must be below the number of cached materials.
    const Engine::CTypedResourceHandle<Engine::CMaterial>& GetSplashScreenMaterial(uint32_t _Index) const;
    // Start-up cannot go on: the next Update throws a Base::CException with
    // the text, outside the start-up queue, and the entry reports it.
    void FailStartUp(const Base::CString& _strMessage) { m_strStartUpError = _strMessage; }

    void SetVeteranMode(bool _bVeteran) { m_bVeteranMode = _bVeteran; }
    bool IsVeteranModeEnabled() const { return m_bVeteranMode; }

    void RegisterToEventGamePaused(VoidEvent::Subscriber* _pS) { m_GamePaused.AddSubscriber(_pS); }
    void UnregisterFromEventGamePaused(VoidEvent::Subscriber* _pS) { m_GamePaused.RemoveSubscriber(_pS); }
    void RegisterToEventGameResumed(VoidEvent::Subscriber* _pS) { m_GameResumed.AddSubscriber(_pS); }
    void UnregisterFromEventGameResumed(VoidEvent::Subscriber* _pS) { m_GameResumed.RemoveSubscriber(_pS); }
    void RegisterToEventCreditsAsked(VoidEvent::Subscriber* _pS) { m_CreditsAsked.AddSubscriber(_pS); }
    void UnregisterFromEventCreditsAsked(VoidEvent::Subscriber* _pS) { m_CreditsAsked.RemoveSubscriber(_pS); }
    void RegisterToEventCreditsEnded(VoidEvent::Subscriber* _pS) { m_CreditsEnded.AddSubscriber(_pS); }
    void UnregisterFromEventCreditsEnded(VoidEvent::Subscriber* _pS) { m_CreditsEnded.RemoveSubscriber(_pS); }
    void RegisterToEventLevelChanged(LevelChangedEvent::Subscriber* _pS) { m_LevelChanged.AddSubscriber(_pS); }
    void UnregisterFromEventLevelChanged(LevelChangedEvent::Subscriber* _pS) { m_LevelChanged.RemoveSubscriber(_pS); }

protected:
    // The web service's host: a setting, empty (the service off) by default.
    virtual Base::CString GetServiceHost() const;

private:
    void DoPause();
    void DoResume();
    void DoEndLevel();
    void DoRestartLevel();
    void ChangeCurrentLevel(CLevel* _pLevel);
    // Tears down the levels let go while busy (DestroyCurrentLevel), once
    // they no longer are.
    void DestroyRetiredLevels();
    // Whether the level info names a level file that is there and of the
    // level's type; when not, the log names the info, the file and why.
    static bool CheckLevelFile(const CTDLevelInfo& _LevelInfo);
    // Whether the level plays the data read from its info's level file:
    // data given in code carries no file name, or a name of its own.
    static bool PlaysItsLevelFile(const CLevel& _Level);
    // Whether choosing the level info asks for the level in play to begin
    // again.
    bool IsRestartOf(const CTDLevelInfo* _pLevelInfo) const;
    // A field read and its script built when its entry was asked during a
    // teardown, kept for the entry: read again, its script's initializers
    // would run twice.
    struct SPreparedField;
    // One request of the queue. An operation of the flow (a level change,
    // a teardown, the frame's safe point) is a transition: what the handlers
    // it raises ask (a tool's drop, a cow's end, Barney's scripted exit, a
    // field chosen at a level's end) is asked again once the outermost one
    // is over, in the order asked, as it would be just after it.
    struct SFlowRequest
    {
        EFlowRequest m_eKind = EFlowRequest::Leave;
        // Bound to the level in play when asked (the end, restart, pause,
        // resume and a start held back).
        bool m_bBound = false;
        // The level's generational id, once bound: a level gone since has
        // nothing left to ask of.
        Base::SHandleId m_LevelId;
        // The info's generational id: the story line may be loaded again
        // meanwhile (and this header need not see the info's class).
        Base::SHandleId m_InfoId;
        std::shared_ptr<SPreparedField> m_pPrepared;
        // In the order asked: the safe point does what was asked before it.
        uint64_t m_uSerial = 0;
    };
    using CFlowScope = Base::CActsAfter<SFlowRequest>::CScope;
    class CTeardownScope;
    class CScriptBuildScope;
    bool IsTearingDownLevel() const { return m_uTeardownDepth != 0; }
    // Whether a request of that kind, bound to the level in play, waits.
    bool IsAsked(EFlowRequest _eKind) const;
    // Whether a request that is not a held start waits for the safe point:
    // a level change asked after it waits its turn.
    bool IsAnyRequestWaiting() const;
    // Whether a level change asked now waits for the safe point: asked by a
    // handler of the frame, or after a request that waits there.
    bool IsLevelChangeHeld() const;
    // The field cannot be played: told as the answer to its entry (false).
    bool Refuse(const CTDLevelInfo& _LevelInfo);
    SFlowRequest MakeRequest(EFlowRequest _eKind, CTDLevelInfo* _pLevelInfo,
                             std::shared_ptr<SPreparedField> _pPrepared = {});
    // The field of an entry that waits, read now: told at once whether it
    // can be entered, entered later with what was read. Null when it cannot.
    std::shared_ptr<SPreparedField> PrepareField(CTDLevelInfo* _pLevelInfo);
    // Bound to the level in play, after the checks of its kind.
    bool Bind(EFlowRequest _eKind);
    void PushBound(EFlowRequest _eKind);
    // Into the queue, unless as many requests wait as a frame can hold: a
    // script asking in a loop has the rest dropped, and told once.
    void QueueRequest(SFlowRequest _Asked);
    static void TellTooManyRequests();
    // A start of the level in play asked under the pause waits for the
    // resume, and one asked while requests wait for the frame's safe point
    // comes after them there, in the order asked (true).
    bool HoldLevelStart(const Base::CActor& _Level);
    // The level's start, its turn come (at the safe point or the resume).
    void StartInTurn(CLevel& _Level);
    // A level change asked: done now, or after the requests waiting before it.
    bool ChangeOrWait(SFlowRequest _Asked);
    // A request asked during an operation of the flow, asked again after it.
    void AskAgain(SFlowRequest& _Asked);
    // The bound requests of levels no longer in play go with them.
    void DropRequestsOfLevelsGone();
    // Takes out the first bound request of that kind for the level in play.
    bool TakeBound(EFlowRequest _eKind);
    // The frame's safe point: every request asked before it, in the order
    // asked, each on the flow as it stands then.
    void ApplyWaiting();
    void Apply(const SFlowRequest& _Asked);
    bool ChooseLevel(CTDLevelInfo* _pLevelInfo);
    bool EnterField(CTDLevelInfo* _pLevelInfo, const std::shared_ptr<SPreparedField>& _pPrepared);
    void LeaveLevel();
    // The level in play let go, and a new one made of the info and its
    // data, started by a later Update.
    void StartLevel(CTDLevelInfo* _pLevelInfo, const Engine::CTypedResourceHandle<CLevelData>& _Data);
    // The level info's step file, asked of the resource manager and read at
    // once with every file it names, the barn and the level's script too;
    // invalid when CheckLevelFile fails or any of those fails to load
    // (logged, naming the info and the file).
    Engine::CTypedResourceHandle<CLevelData> LoadLevelFile(const CTDLevelInfo& _LevelInfo);
    // The level's script project, read, compiled before the field is
    // entered: false, with why, when it does not compile. The program made
    // for it is kept for the level that starts next (m_pFieldProgram).
    // _strBroken names the project when it does not compile.
    bool CompileFieldScript(const Engine::CResourceHandle& _Project, Base::CString& _strWhy,
                            Base::CString& _strBroken);
    void ReleaseFieldProgram();
    // What this layer made itself; scripts run only in an orderly release.
    void ReleaseOwnObjects(bool _bRunScripts);

    // The game's answers to the layers below it, in place for its life.
    // First of the members: the actors still ask while the others go.
    class CGameServices;
    std::unique_ptr<CGameServices> m_pGameServices;
    class CProgressionRecorder;
    std::unique_ptr<CProgressionRecorder> m_pProgressionRecorder;
    VoidEvent m_GamePaused;
    VoidEvent m_GameResumed;
    VoidEvent m_CreditsAsked;
    VoidEvent m_CreditsEnded;
    LevelChangedEvent m_LevelChanged;
    // A child of the root actor that was current when it was made.
    CLevel* m_pCurrentLevel = nullptr;
    // The one queue of the level's flow, in the order asked: what waits for
    // the frame's safe point, and what was asked while an operation of the
    // flow was under way, asked again once it is over.
    std::vector<SFlowRequest> m_FlowRequests;
    Base::CActsAfter<SFlowRequest> m_AskedMeanwhile{[this](SFlowRequest& _Asked) { AskAgain(_Asked); }};
    uint64_t m_uFlowSerial = 0;
    // More than a frame's flow ever needs: what a script asks in a loop.
    static constexpr size_t MostWaitingRequests = 1000;
    bool m_bToldTooManyRequests = false;
    // While the level starts in its turn: nothing holds it back then.
    bool m_bStartingInTurn = false;
    // From the frame's start to its safe point.
    bool m_bBeforeSafePoint = false;
    // The field asked for last, when it was refused.
    Base::SHandleId m_RefusedInfo;
    // Levels let go while their own update or event ran: no longer current,
    // torn down at the frame's next safe point. The declared class is the
    // family's root so that this header need not see the level's.
    std::vector<Base::CHandle<Base::CActor>> m_RetiredLevels;
    // The level whose end DoEndLevel reports, while it does.
    CLevel* m_pEndingLevel = nullptr;
    uint32_t m_uTeardownDepth = 0;
    uint32_t m_uScriptBuildDepth = 0;
    std::unique_ptr<CTDActorManager> m_pActorManager;
    // Filled by the game-scripts step; the compiler counts it.
    Engine::CProgram* m_pGameScriptProgram = nullptr;
    std::unique_ptr<CTYXPlayer> m_pPlayer;
    // Filled by the debug-module step, whose release step deletes it.
    CDebugModule* m_pDebugModule = nullptr;
    std::unique_ptr<CLevelProgression> m_pStoryLine;
    std::unique_ptr<CChallengeCategories> m_pChallengeCategories;
    std::unique_ptr<CDLCCategories> m_pDLCCategories;
    std::unique_ptr<CStatManager> m_pStatManager;
    std::unique_ptr<Engine::CCamera2D> m_pSceneCamera2D;
    std::unique_ptr<Engine::CServiceManager> m_pServiceManager;
    bool m_bVeteranMode = false;
    bool m_bPaused = false;
    bool m_bLevelStartPending = false;
    bool m_bCreditsEndedRequested = false;
    bool m_bReleased = false;
    // The files of the field being entered that its level asks for only
    // once it has its data, read ahead and held until it has asked.
    std::vector<Engine::CResourceHandle> m_FieldFiles;
    // Its script's program, compiled and never run, handed to its level;
    // the compiler counts it.
    Engine::CProgram* m_pFieldProgram = nullptr;
    std::vector<Base::CFileName> m_SplashScreenNames;
    std::vector<Engine::CTypedResourceHandle<Engine::CMaterial>> m_SplashScreenMaterials;
    float m_fSplashScreenDelay = 0.0f;
    Base::CString m_strStartUpError;
    bool m_bExternalLinks = true;
};

// Null while no game application exists.
CTD* GetGame();
} // namespace TD
