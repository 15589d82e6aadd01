// One level being played: an actor under the game's root, made from its
// level info and set up from its level data once that is loaded: the field
// with its cows and obstacles, Barney, the barn and ship previews, the
// player's deck and tools, then its script. Its states (LevelStates.h) run
// the previews and the flow; its end reports trace "LevelEnded" and raise
// its end event, which scripts and statistics hear.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "base/Actor.h"
#include "base/CRC32.h"
#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "base/FileName.h"
#include "base/Handle.h"
#include "engine/render/Renderable.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/sound/SoundTrack.h"
#include "td/field/MapLevel.h"

namespace Engine
{
class CProgram;
class CRenderTarget;
class CScriptProject;
} // namespace Engine

namespace Scripting
{
class CBaseScriptProgram;
} // namespace Scripting

namespace TD
{
class CBarn;
class CBarnData;
class CBarney;
class CCow;
class CCreepAssault;
class CCreepWaveInfo;
class CLevelData;
class CMap;
class CPlayerSkill;
class CShip;
class CTDLevelInfo;
class CTyxVfx;

namespace LevelEnding
{
enum Type
{
    Lose,
    Win,
    Restart,
    End,
};
} // namespace LevelEnding

// The view the camera states are asked to show.
namespace LevelView
{
enum Type
{
    None,
    Field,
    Barn,
    Ship,
};
} // namespace LevelView

class CLevel : public Base::CActor, public IMapLevel
{
    BASE_DECLARE_TYPE(CLevel, Base::CActor)
public:
    using EndedEvent = Base::CEvent<void(CLevel*, LevelEnding::Type)>;
    using VoidEvent = Base::CEvent<void()>;
    using ToolEvent = Base::CEvent<void(CPlayerSkill*)>;
    // Ends while scripts may hold it, as the field's actors do.
    static constexpr bool bScriptsHoldThroughCells = true;

    // The level info is the story line's; the level counts its plays and
    // results in it. Without a data handle the level stays empty until one
    // is given.
    explicit CLevel(CTDLevelInfo* _pLevelInfo,
                    const Engine::CTypedResourceHandle<CLevelData>& _LevelData = {});
    ~CLevel() override;

    // What a field set up from the data would lack, which would end the
    // program there: Barney's template, the zapper's when the zapper is
    // offered, the portals' when the map has portals. Empty when nothing.
    // The map's tiles are read only once the map has loaded.
    static Base::CString FindWhatTheDataLacks(const CLevelData& _Data);

    bool Update(float _fDeltaTime) override;
    // The ship, the barn, then the field; the level draws nothing itself.
    void Render(Engine::CRenderTarget*& _pTarget);
    // What the game hangs on the display tree's root while the level is
    // the current one: it draws the level.
    Engine::IRenderable* GetRenderable() { return &m_Drawing; }

    // Null once the story line let it go: loaded again after this level
    // stopped being the current one (let go inside its own events), which
    // the story line does not move to the new infos.
    CTDLevelInfo* GetLevelInfo() const;
    // The story line rebuilt from its file again: the same step's new info.
    void SetLevelInfo(CTDLevelInfo* _pLevelInfo);
    // Activates the level and sets it up now, or once its data has loaded.
    void OnDataLoaded();
    // The data to set up from, given before OnDataLoaded, in place of the
    // one it was made with.
    void SetLevelData(const Engine::CTypedResourceHandle<CLevelData>& _LevelData)
    {
        if (m_pMap == nullptr && !m_bRunning)
            m_LevelData = _LevelData;
        m_bDifficultyValuesRead[0] = m_bDifficultyValuesRead[1] = false;
    }
    // True once the game has started the level (OnDataLoaded).
    bool IsRunning() const { return m_bRunning; }
    // Play began: set by Start, cleared by every ending.
    bool IsStarted() const { return m_bStarted; }
    bool IsEnded() const { return m_bEnded; }
    bool IsSetUp() const { return m_pMap != nullptr; }
    bool ArePreviewsStopped() const { return m_bPreviewsStopped; }
    bool IsAssaultPaused() const { return m_bAssaultPaused; }
    float GetLevelTime() const { return m_fLevelTime; }

    // Tears the level down; only an active level has anything to tear down.
    // The level is busy meanwhile, and once torn down it does not start.
    void Stop();
    bool IsTornDown() const { return m_bTornDown; }

    // True while the level's own update, one of its events or its set-up
    // runs, or while the player's hand works on its field: whoever ends it
    // then lets it go (Discard) and tears it down once that is over, never
    // under it.
    bool IsBusy() const;
    // Let go by the game while busy: from here on it neither updates nor
    // sets itself up, the rest of an update under way is skipped, its field
    // raises nothing, and its tear-down leaves the sounds to the game, which
    // stopped them as it let the level go.
    void Discard();
    bool IsDiscarded() const { return m_bDiscarded; }
    // Torn down or let go: it unlocks no tool any more.
    bool IsLetGo() const;

    // The level owns its field and Barney, and updates them after its own
    // actors: pausing the level stops all three.
    CMap* GetMap() const { return m_pMap.get(); }
    CBarn* GetBarn() const { return m_pBarn.get(); }
    CShip* GetShip() const { return m_pShip.get(); }
    // Null before the level is set up and once it has stopped.
    CBarney* GetBarney() const { return m_pBarney.get(); }
    const CLevelData* GetLevelData() const;
    const Engine::CTypedResourceHandle<CLevelData>& GetLevelDataHandle() const { return m_LevelData; }
    const Base::CFileName& GetLevelDataFileName() const;
    // The level's cows still on the field: the map's cows (one carried off
    // is not, though its abduction still plays).
    std::vector<CCow*> GetCows() const;

    CCreepAssault* GetCurrentAssault() const;
    uint32_t GetLaunchedAssaultCount() const { return m_uLaunchedAssaultCount; }
    void RecreateAssault();
    void DestroyCurrentAssault();
    bool IsLastAssault() const;
    bool IsNextToLastAssault() const;

    LevelView::Type GetRequestedView() const { return m_RequestedView; }
    // Ends the previews: the barn and the ship go, and the elements the barn
    // offered with them (the level's own copy: the data stays whole).
    void EndPreviews();
    void StopMusic();
    // Called by the cow as it leaves the level; destroyed at the next update.
    void RemoveCow(CCow* _pCow);

    void ReportLevelWon();
    void ReportLevelLost();
    // Leaving to the menu or another level: traced only when no ending was.
    void ReportLevelEnd();
    void ReportLevelRestart();

    // Level data pass-throughs.
    bool IsFrostEnabled() const override;
    // The elements on offer: the level's copy of the data's list.
    const std::vector<Engine::CResourceHandle>& GetAvailableElements() const { return m_AvailableElements; }
    const Engine::CResourceHandle& GetMushroomsTemplate() const;
    uint32_t GetWaveCount() const;
    const CCreepWaveInfo* GetWave(uint32_t _uIndex) const;

    // What level scripts call ("CLevel"). Nothing once the teardown began:
    // made just after it, the call would find no level.
    void Start();
    void StartPreviews();
    void StopPreviews();
    void PauseAssault();
    void ResumeAssault();
    bool IsThereLivingAlien() const;
    bool IsLastWave() const;
    bool IsNextToLastWave() const;
    void GoToBarn() { m_RequestedView = LevelView::Barn; }
    void GoToField() { m_RequestedView = LevelView::Field; }
    void GoToShip() { m_RequestedView = LevelView::Ship; }
    void UnlockZapper();
    void UnlockBoomer();
    void UnlockCowBell();
    void LaunchScript();
    bool IsBarnAvailable() const;
    bool IsShipAvailable() const;
    void ChangeMusic(const Base::CFileName& _FileName);
    const Base::CFileName& GetLevelMusicFileName() const;
    float GetLevelLength() const;
    Engine::CSoundTrack* GetMusicTrack() const { return m_MusicTrack.Get(); }

    // The difficulty block of the level's data for the mode, unless a value
    // was set here; the default when neither has it.
    float GetDifficultyValue(bool _bVeteran, const Base::CCRCString& _Key, float _fDefault) const;
    void SetDifficultyValue(bool _bVeteran, const Base::CCRCString& _Key, float _fValue);
    // The five values of the mode as GetDifficultyValue gives them, read
    // again once a frame and after a value or the data changed: every alien
    // asks for them every frame, and a lookup by name each time cost about
    // a fifth of a crowded level's update.
    struct SDifficultyValues
    {
        float m_fLifeRatio = 1.0f;
        float m_fLifeCap = 0.0f;
        float m_fSpeedRatio = 1.0f;
        float m_fSpeedCap = 0.0f;
        float m_fZapperPowerRatio = 1.0f;
    };
    const SDifficultyValues& GetDifficultyValues(bool _bVeteran) const;

    // The level script's program, which actors' script-named states run;
    // null while the level has none.
    Scripting::CBaseScriptProgram* GetCurrentProgram() const override { return m_pCurrentProgram; }
    Base::CActor* AsActor() override { return this; }
    void AddToCurrentAssault(CMapActor* _pCreep) override;
    void SetCurrentProgram(Scripting::CBaseScriptProgram* _pProgram) { m_pCurrentProgram = _pProgram; }
    // The program of the level's script project, compiled before the field
    // was entered and never run: the level runs it in place of making its
    // own, and lets it go with the level. The compiler counts it.
    void TakeCompiledProgram(Engine::CProgram* _pProgram);

    void RegisterToEventEnded(EndedEvent::Subscriber* _pS) { m_Ended.AddSubscriber(_pS); }
    void UnregisterFromEventEnded(EndedEvent::Subscriber* _pS) { m_Ended.RemoveSubscriber(_pS); }
    void RegisterToEventLevelStarted(VoidEvent::Subscriber* _pS) { m_LevelStarted.AddSubscriber(_pS); }
    void UnregisterFromEventLevelStarted(VoidEvent::Subscriber* _pS) { m_LevelStarted.RemoveSubscriber(_pS); }
    void RegisterToEventPreviewsStarted(VoidEvent::Subscriber* _pS) { m_PreviewsStarted.AddSubscriber(_pS); }
    void UnregisterFromEventPreviewsStarted(VoidEvent::Subscriber* _pS) { m_PreviewsStarted.RemoveSubscriber(_pS); }
    void RegisterToEventPreviewsStopped(VoidEvent::Subscriber* _pS) { m_PreviewsStopped.AddSubscriber(_pS); }
    void UnregisterFromEventPreviewsStopped(VoidEvent::Subscriber* _pS) { m_PreviewsStopped.RemoveSubscriber(_pS); }
    void RegisterToEventToolUnlocked(ToolEvent::Subscriber* _pS) { m_ToolUnlocked.AddSubscriber(_pS); }
    void UnregisterFromEventToolUnlocked(ToolEvent::Subscriber* _pS) { m_ToolUnlocked.RemoveSubscriber(_pS); }

private:
    class CDrawing : public Engine::IRenderable
    {
        BASE_DECLARE_TYPE(CDrawing, Engine::IRenderable)
    public:
        explicit CDrawing(CLevel* _pLevel) : m_pLevel(_pLevel) {}
        void Render(Engine::CRenderTarget*& _pTarget) override { m_pLevel->Render(_pTarget); }

    private:
        CLevel* m_pLevel;
    };

    // Held while the level's update, events or set-up run (IsBusy).
    class CBusyScope
    {
    public:
        explicit CBusyScope(CLevel& _Level) : m_Level(_Level) { ++m_Level.m_uBusyDepth; }
        ~CBusyScope() { --m_Level.m_uBusyDepth; }
        CBusyScope(const CBusyScope&) = delete;
        CBusyScope& operator=(const CBusyScope&) = delete;

    private:
        CLevel& m_Level;
    };

    void OnLevelDataLoaded();
    // The data's barn, or the one its identifier names in the player's
    // language, asked for again now: the level's own, as the data is shared.
    void ResolveBarn();
    // True while the barn's or the ship's data is still on its way: the
    // scenes are built from whole data only (the ship counts its dummies as
    // it is made), so the set-up waits for the one pending.
    bool WaitForSceneData();
    void OnSceneDataLoaded();
    void SetUp();
    void InitFromLevelData();
    void CreateCows();
    void CreateMapObjects();
    void CreateBarney();
    void CreateScenes();
    void CreateProgram();
    void ReleaseCompiledProgram();
    void DestroyCow(CCow* _pCow);
    void DestroyBarn();
    void DestroyShip();
    void TraceLevelEnded(const char* _szReason, bool _bFull);
    // A view or travel of the previews is on top.
    bool IsOpening() const;
    // The map, the barn and the ship where the field view has them.
    void ShowTheField();

    CDrawing m_Drawing{this};
    EndedEvent m_Ended;
    VoidEvent m_LevelStarted;
    VoidEvent m_PreviewsStarted;
    VoidEvent m_PreviewsStopped;
    ToolEvent m_ToolUnlocked;
    Base::CEventMemberSubscriber<CLevel, void()> m_DataSubscriber;
    Base::CEventMemberSubscriber<CLevel, void()> m_SceneSubscriber;
    Engine::CResourceHandle m_PendingScene;
    Engine::CTypedResourceHandle<CLevelData> m_LevelData;
    std::unique_ptr<CMap> m_pMap;
    std::unique_ptr<CBarn> m_pBarn;
    std::unique_ptr<CShip> m_pShip;
    // The info's generational id (level infos are handled), so that this
    // header need not see the info's class.
    Base::SHandleId m_LevelInfoId;
    // The barn the level shows: the cached data keeps what its file named,
    // for restarts and for whoever saves it.
    Engine::CTypedResourceHandle<CBarnData> m_BarnData;
    uint32_t m_uLaunchedAssaultCount = 0;
    // Kept across frames by handle, as the actors it names (a child of the
    // level, or of the level's parent) can be destroyed by their parent
    // before the level lets go of them; the declared class is the family's
    // root only so that this header need not see theirs.
    Base::CHandle<Base::CActor> m_CurrentAssault;
    // Handles: the map deletes the cows the aliens carry off.
    std::vector<Base::CHandle<CCow>> m_Cows;
    std::vector<Base::CHandle<CCow>> m_CowsToDestroy;
    std::unique_ptr<CBarney> m_pBarney;
    bool m_bBarneyStarted = false;
    Engine::CTypedResourceHandle<Engine::CScriptProject> m_ScriptProject;
    Engine::CProgram* m_pLevelProgram = nullptr;
    Scripting::CBaseScriptProgram* m_pCurrentProgram = nullptr;
    // Taken from the game (TakeCompiledProgram) until the level runs it.
    Engine::CProgram* m_pCompiledProgram = nullptr;
    // The data's elements copied at set-up: ending the previews empties
    // this copy, never the cached data a restart reads again.
    std::vector<Engine::CResourceHandle> m_AvailableElements;
    LevelView::Type m_RequestedView = LevelView::None;
    // The sound player owns its tracks and may end this one (a script's
    // StopAllSounds): the level only names it.
    Base::CHandle<Engine::CSoundTrack> m_MusicTrack;
    // The map's while it plays; the effect clears this as it leaves the
    // field (a weather that does not loop is then the effect manager's).
    CTyxVfx* m_pWeatherEffect = nullptr;
    std::map<Base::CCRCString, float> m_Difficulty[2];
    mutable SDifficultyValues m_DifficultyValues[2];
    mutable bool m_bDifficultyValuesRead[2] = {false, false};
    // The level data's difficulty serial when the values were read.
    mutable uint32_t m_uDifficultySerialRead[2] = {0, 0};
    float m_fLevelTime = 0.0f;
    bool m_bAssaultPaused = false;
    bool m_bPreviewsStopped = true;
    // From StartPreviews to EndPreviews: the barn and ship shown, their end
    // not told yet.
    bool m_bPreviewsOpen = false;
    bool m_bEnded = false;
    bool m_bStarted = false;
    // Start asked before the level runs: made once it does.
    bool m_bStartAsked = false;
    bool m_bRunning = false;
    bool m_bDiscarded = false;
    bool m_bTornDown = false;
    uint32_t m_uBusyDepth = 0;
};
} // namespace TD
