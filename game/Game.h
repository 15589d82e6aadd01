// The middle layer of the one application object: what any game on the
// engine needs besides the engine. It holds the script compiler, profiles,
// achievements, the Steam manager, the game parameters and resource paths and
// the event tracer; queues the start-up steps of the Steam manager, the GUI
// manager and the script and game loaders; toggles full screen on Alt+Enter;
// and raises LoadEnded once each loading period is over.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "base/FileName.h"
#include "engine/app/Application.h"

namespace Engine
{
class CScriptCompiler;
}

namespace Scripting
{
struct SScriptApiStep;
}

namespace Game
{
class CAchievementManager;
class CGameParamsManager;
class CGameResourcePathManager;
class CProfileManager;
class IEventTracer;
namespace Steam
{
class CSteamManager;
}

class CGame : public Engine::CApplication
{
    BASE_DECLARE_TYPE(CGame, Engine::CApplication)
public:
    using VoidEvent = Base::CEvent<void()>;

    CGame();
    ~CGame() override;

    static CGame* GetInstance();

    bool Init(const Base::CString& _strTitle, const Base::CString& _strApplicationName, int32_t _X, int32_t _Y,
              int32_t _Width, int32_t _Height, const Base::CBuffer& _CommandLine) override;
    void Release() override;
    void Update(float _fDeltaTime) override;
    // Moves the GUI manager, started under the start-up root, under the main
    // actor.
    void OnStarted() override;

    // Alt+Enter toggles full screen, Alt taken as it was at the Enter press;
    // nothing else is taken. An Enter pressed and released within one frame
    // comes only as its release, which then toggles.
    virtual bool HandleKeyUp(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key, bool _bHandled);
    virtual bool HandleKeyDown(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key, bool _bHandled);
    // The Enter of Alt+Enter, down, held or up, goes to the two above alone.
    bool TakeOwnKey(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key,
                    Engine::KeyCall::Value _Call) override;
    // Called just before LoadEnded is raised.
    virtual void OnLoadEnded() {}
    virtual std::unique_ptr<CProfileManager> CreateProfileManager();

    // Shuts down and deletes the compiler in place; a new one gets the whole
    // script API (the engine's, the GUI's and the game layer's steps).
    void SetScriptCompiler(Engine::CScriptCompiler* _pCompiler);
    Engine::CScriptCompiler* GetScriptCompiler() const { return m_pScriptCompiler.get(); }
    CGameParamsManager* GetGameParamsManager() const { return m_pGameParamsManager; }
    CGameResourcePathManager* GetGameResourcePathManager() const { return m_pGameResourcePathManager; }
    CProfileManager* GetProfileManager() const { return m_pProfileManager.get(); }
    CAchievementManager* GetAchievementManager() const { return m_pAchievementManager.get(); }
    // Null when Steam did not start.
    Steam::CSteamManager* GetSteamManager() const { return m_pSteamManager; }
    IEventTracer* GetEventTracer() const { return m_pEventTracer.get(); }
    // A real tracer (or a recording one) in place of the one that keeps nothing.
    void SetEventTracer(std::unique_ptr<IEventTracer> _pTracer);
    // True while there is no resource manager or it has loads queued.
    bool IsLoading() const;
    // Loads the sound-mix file at once, whatever the manager's loading mode,
    // and adds it to the sound player's mixer. The manager's mode is the
    // same afterwards, also when the load throws.
    void LoadSoundMix(const Base::CFileName& _FileName);

    void RegisterToEventLoadEnded(VoidEvent::Subscriber* _pS) { m_LoadEnded.AddSubscriber(_pS); }
    void UnregisterFromEventLoadEnded(VoidEvent::Subscriber* _pS) { m_LoadEnded.RemoveSubscriber(_pS); }
    void RegisterToEventShowDebug(VoidEvent::Subscriber* _pS) { m_ShowDebug.AddSubscriber(_pS); }
    void UnregisterFromEventShowDebug(VoidEvent::Subscriber* _pS) { m_ShowDebug.RemoveSubscriber(_pS); }
    void RegisterToEventHideDebug(VoidEvent::Subscriber* _pS) { m_HideDebug.AddSubscriber(_pS); }
    void UnregisterFromEventHideDebug(VoidEvent::Subscriber* _pS) { m_HideDebug.RemoveSubscriber(_pS); }
    // The game scripts' way to show and hide the debug forms over the field.
    void ShowDebug() { m_ShowDebug.Call(); }
    void HideDebug() { m_HideDebug.Call(); }

    // The script API steps a compiler of this game gets: the engine's list
    // with the game layer's step before "Sound". A game above adds its own.
    virtual std::vector<Scripting::SScriptApiStep> GetScriptApiSteps() const;

protected:
    // Filled by the game's parameter and resource-path start-up steps, whose
    // release steps delete them.
    CGameParamsManager* m_pGameParamsManager = nullptr;
    CGameResourcePathManager* m_pGameResourcePathManager = nullptr;
    // Set by a game whose level change starts loads, so that their end is
    // reported too.
    bool m_bWasLoading = false;
    // Filled by the Steam step; the main actor owns it.
    Steam::CSteamManager* m_pSteamManager = nullptr;

private:
    void ToggleFullScreen();

    std::unique_ptr<Engine::CScriptCompiler> m_pScriptCompiler;
    std::unique_ptr<CProfileManager> m_pProfileManager;
    std::unique_ptr<CAchievementManager> m_pAchievementManager;
    std::unique_ptr<IEventTracer> m_pEventTracer;
    VoidEvent m_ShowDebug;
    VoidEvent m_HideDebug;
    VoidEvent m_LoadEnded;
};

// Null while no game application exists.
CGame* GetGame();
} // namespace Game
