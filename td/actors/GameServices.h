// What the field, its actors, the player and the level ask of the running
// game, and the only way they reach it: its tuning numbers and fixed files,
// the modifiers it makes, the cogs paid to its player, its actor manager
// and the hand that takes a crate's object, the GUI manager and its
// cursor, the mouse, sound player, cut-scene player, localizer, event tracer
// and script compiler, whether it is paused or in veteran mode, and what
// its current level sets for everyone (the difficulty, the mushrooms
// template, the level's name in traces). The game application answers while
// it runs; these layers sit below it. A test puts its own answers in place
// for its run.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "base/EventSubscriber.h"
#include "base/String.h"
#include "base/maths/Vector2.h"
#include "engine/app/Mouse.h"
#include "engine/resources/ResourceHandle.h"

namespace Base
{
class CActor;
} // namespace Base

namespace Engine
{
class CApplication;
class CLocalizer;
class CProgram;
class CRtcPlayer;
class CScriptCompiler;
class CSoundPlayer;
} // namespace Engine

namespace Game
{
class CGame;
class CModifier;
class CModifierData;
class IEventTracer;
} // namespace Game

namespace GUI
{
class CCursor;
class CGuiManager;
} // namespace GUI

namespace TD
{
class CTDActorManager;
class ICrateHand;

// The mouse as the player's pointer hears it: the running game's events,
// raised after the GUI had its look (the last argument says whether it took
// the input). A null subscriber is left out.
struct SMouseListeners
{
    Base::CEventSubscriber<bool(const Engine::CMouse&, const Maths::C2DVector<float>&, bool)>* m_pMove = nullptr;
    Base::CEventSubscriber<bool(const Engine::CMouse&, Engine::MouseButton::Type, bool)>* m_pButtonUp = nullptr;
    Base::CEventSubscriber<bool(const Engine::CMouse&, Engine::MouseButton::Type, bool)>* m_pButtonDown = nullptr;
};

class IGameServices
{
public:
    virtual ~IGameServices() = default;

    // Game::GetGameParam: fatal before the parameters loaded.
    virtual float GetGameParam(uint32_t _Id) const = 0;
    // A fixed game file by its path id, the one already loaded under that
    // name or else loaded through the resource manager; invalid when the
    // game has no table of paths, and reported and invalid for an id past
    // the end of the table.
    virtual Engine::CResourceHandle LoadGameResource(uint32_t _Id) const = 0;
    // A new modifier of the data's type, owned by the caller; null (and
    // reported) for data of no known type or no data.
    virtual std::unique_ptr<Game::CModifier> CreateModifier(const Engine::CTypedResourceHandle<Game::CModifierData>& _Data) const = 0;

    // Cogs for the player, as its AddCogs takes them; nothing without a
    // player. What the actors pay in, without knowing the player.
    virtual void AddCogs(uint32_t _uCogs) = 0;
    virtual CTDActorManager* GetActorManager() const = 0;
    virtual ICrateHand* GetCrateHand() const = 0;
    virtual GUI::CGuiManager* GetGuiManager() const = 0;
    virtual GUI::CCursor* GetCursor() const = 0;
    // Adds the listeners to the running game's mouse events; nothing
    // without a game. Taking them off is harmless where they are not, so a
    // game that went meanwhile, or another in its place, is left as it is.
    virtual void ListenToMouse(const SMouseListeners& _Listeners) = 0;
    virtual void StopListeningToMouse(const SMouseListeners& _Listeners) = 0;
    virtual Engine::CSoundPlayer* GetSoundPlayer() const = 0;
    virtual Engine::CRtcPlayer* GetRtcPlayer() const = 0;
    virtual const Engine::CLocalizer* GetLocalizer() const = 0;
    virtual Game::IEventTracer* GetEventTracer() const = 0;
    virtual Engine::CScriptCompiler* GetScriptCompiler() const = 0;

    virtual bool IsPaused() const = 0;
    // The level's start asked while the game holds it back (the level is
    // paused): true when the game keeps the request and starts the level
    // once it may, as if asked then.
    virtual bool HoldLevelStart(const Base::CActor& /*_Level*/) { return false; }
    // A level script's program is let go: the handlers it subscribed to the
    // game's events go with it, since the game outlives the level.
    virtual void ForgetScriptHandlersOf(Engine::CProgram* /*_pProgram*/) {}
    virtual bool IsVeteranModeEnabled() const = 0;

    // The current level's difficulty values for the mode; without a level
    // the ratios are 1 and the caps 0.
    virtual float GetCreepLifeRatio() const = 0;
    virtual float GetCreepLifeCap() const = 0;
    virtual float GetCreepSpeedRatio() const = 0;
    virtual float GetCreepSpeedCap() const = 0;
    virtual float GetZapperPowerRatio() const = 0;
    // Invalid without a level: spreading mushrooms then copy themselves.
    virtual Engine::CResourceHandle GetMushroomsTemplate() const = 0;
    // The current level's step file name without folder and extension;
    // empty without a level or its info.
    virtual Base::CString GetLevelName() const = 0;
};

// The answers without a running game: the engine's application (its mouse,
// sound, cut-scene player and localizer), GUI manager and cursor, the game
// layer's parameters, fixed files and modifier factories, the newest live
// actor manager, no hand for crates, no level, not paused.
class CEngineGameServices : public IGameServices
{
public:
    float GetGameParam(uint32_t _Id) const override;
    Engine::CResourceHandle LoadGameResource(uint32_t _Id) const override;
    std::unique_ptr<Game::CModifier> CreateModifier(const Engine::CTypedResourceHandle<Game::CModifierData>& _Data) const override;
    void AddCogs(uint32_t /*_uCogs*/) override {}
    CTDActorManager* GetActorManager() const override;
    ICrateHand* GetCrateHand() const override;
    GUI::CGuiManager* GetGuiManager() const override;
    GUI::CCursor* GetCursor() const override;
    void ListenToMouse(const SMouseListeners& _Listeners) override;
    void StopListeningToMouse(const SMouseListeners& _Listeners) override;
    Engine::CSoundPlayer* GetSoundPlayer() const override;
    Engine::CRtcPlayer* GetRtcPlayer() const override;
    const Engine::CLocalizer* GetLocalizer() const override;
    Game::IEventTracer* GetEventTracer() const override;
    Engine::CScriptCompiler* GetScriptCompiler() const override;
    bool IsPaused() const override { return false; }
    bool IsVeteranModeEnabled() const override { return false; }
    float GetCreepLifeRatio() const override { return 1.0f; }
    float GetCreepLifeCap() const override { return 0.0f; }
    float GetCreepSpeedRatio() const override { return 1.0f; }
    float GetCreepSpeedCap() const override { return 0.0f; }
    float GetZapperPowerRatio() const override { return 1.0f; }
    Engine::CResourceHandle GetMushroomsTemplate() const override
    {
        return Engine::CResourceHandle();
    }
    Base::CString GetLevelName() const override { return Base::CString(); }

protected:
    // What the answers above come from: the newest application alive, and
    // its game layer when it has one. The game's own services name their
    // game instead.
    virtual Engine::CApplication* GetApplication() const;
    Game::CGame* GetGameLayer() const;

private:
    // Adds each listener there is to the application's event, or takes it off.
    void SetMouseListeners(const SMouseListeners& _Listeners, bool _bListen) const;
    // Parameter ids past the file already told (see GetGameParam).
    mutable std::set<uint32_t> m_ReportedParams;
};

// The answers in place: the last ones put there, else the engine's.
IGameServices& GetGameServices();
// Gives back the answers that were in place, for the caller to put back
// when it goes; null puts the engine's back. The caller keeps ownership.
IGameServices* SetGameServices(IGameServices* _pServices);
} // namespace TD
