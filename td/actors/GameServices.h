// What the field, its actors, the player and the level ask of the running
// game, and the only way they reach it: its tuning numbers and fixed files,
// the cogs paid to its player, its actor manager and the hand that
// takes a crate's object, the cursor, sound player, event tracer and script
// compiler, whether it is paused or in veteran mode, and what its current
// level sets for everyone (the difficulty, the mushrooms template, the
// level's name in traces). The game application answers while it runs;
// these layers sit below it. A test puts its own answers in place for its
// run.
#pragma once

#include <cstdint>

#include "base/String.h"
#include "engine/resources/ResourceHandle.h"

namespace Engine
{
class CScriptCompiler;
class CSoundPlayer;
} // namespace Engine

namespace Game
{
class IEventTracer;
} // namespace Game

namespace GUI
{
class CCursor;
} // namespace GUI

namespace TD
{
class CTDActorManager;
class ICrateHand;

class IGameServices
{
public:
    virtual ~IGameServices() = default;

    // Game::GetGameParam: fatal before the parameters loaded.
    virtual float GetGameParam(uint32_t _Id) const = 0;
    // A fixed game file by its path id, through the resource manager;
    // invalid when the game has no table of paths.
    virtual Engine::CResourceHandle LoadGameResource(uint32_t _Id) const = 0;

    // Cogs for the player, as its AddCogs takes them; nothing without a
    // player. What the actors pay in, without knowing the player.
    virtual void AddCogs(uint32_t _uCogs) = 0;
    virtual CTDActorManager* GetActorManager() const = 0;
    virtual ICrateHand* GetCrateHand() const = 0;
    virtual GUI::CCursor* GetCursor() const = 0;
    virtual Engine::CSoundPlayer* GetSoundPlayer() const = 0;
    virtual Game::IEventTracer* GetEventTracer() const = 0;
    virtual Engine::CScriptCompiler* GetScriptCompiler() const = 0;

    virtual bool IsPaused() const = 0;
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

// The answers without a running game: the engine's cursor, sound player,
// parameters and fixed files, the newest live actor manager, the player's
// hand for crates, no level, not paused.
class CEngineGameServices : public IGameServices
{
public:
    float GetGameParam(uint32_t _Id) const override;
    Engine::CResourceHandle LoadGameResource(uint32_t _Id) const override;
    void AddCogs(uint32_t /*_uCogs*/) override {}
    CTDActorManager* GetActorManager() const override;
    ICrateHand* GetCrateHand() const override;
    GUI::CCursor* GetCursor() const override;
    Engine::CSoundPlayer* GetSoundPlayer() const override;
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
};

// The answers in place: the last ones put there, else the engine's.
IGameServices& GetGameServices();
// Gives back the answers that were in place, for the caller to put back
// when it goes; null puts the engine's back. The caller keeps ownership.
IGameServices* SetGameServices(IGameServices* _pServices);
} // namespace TD
