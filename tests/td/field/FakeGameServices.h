// The game's answers as a test sets them, in place while it lives: the
// parameters (unset ones read 0), the player (who gets the cogs paid in) and
// the hand that takes a crate's object, the actor manager, the cursor, the
// fixed files, a recording event tracer, the zapper's power and the
// mushrooms template. No sound player, script compiler or level difficulty;
// the GUI, mouse, cut-scene player, localizer and modifiers as without a game.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/EventTracer.h"
#include "td/actors/GameServices.h"
#include "td/player/Player.h"
#include "td/player/PlayerServices.h"

namespace FieldTest
{
// Keeps each event with the level it names.
class CRecordingTracer : public Game::IEventTracer
{
public:
    void TraceEvent(const Base::CString& _strEvent, const Parameters& _Parameters) override
    {
        auto It = _Parameters.find("LevelName");
        m_Events.push_back(_strEvent + "/" + (It != _Parameters.end() ? It->second : Base::CString("-")));
    }
    void StartTraceEvent(const Base::CString&, const Parameters&) override {}
    void EndTraceEvent(const Base::CString&, const Parameters&) override {}
    std::vector<std::string> m_Events;
};

class CFakeGameServices : public TD::CEngineGameServices, public TD::IPlayerServices
{
public:
    CFakeGameServices() : m_pPrevious(TD::SetGameServices(this)) {}
    ~CFakeGameServices() override { TD::SetGameServices(m_pPrevious); }
    CFakeGameServices(const CFakeGameServices&) = delete;
    CFakeGameServices& operator=(const CFakeGameServices&) = delete;

    float GetGameParam(uint32_t _Id) const override
    {
        const auto It = m_Params.find(_Id);
        return It != m_Params.end() ? It->second : 0.0f;
    }
    Engine::CResourceHandle LoadGameResource(uint32_t _Id) const override
    {
        const auto It = m_Files.find(_Id);
        return It != m_Files.end() ? It->second : Engine::CResourceHandle();
    }
    TD::CTYXPlayer* GetPlayer() const override { return m_pPlayer; }
    void AddCogs(uint32_t _uCogs) override
    {
        if (m_pPlayer != nullptr)
            m_pPlayer->AddCogs(_uCogs);
    }
    TD::CTDActorManager* GetActorManager() const override { return m_pManager; }
    TD::ICrateHand* GetCrateHand() const override { return m_pHand; }
    GUI::CCursor* GetCursor() const override { return m_pCursor; }
    Engine::CSoundPlayer* GetSoundPlayer() const override { return nullptr; }
    Game::IEventTracer* GetEventTracer() const override { return &m_Tracer; }
    Engine::CScriptCompiler* GetScriptCompiler() const override { return nullptr; }
    float GetZapperPowerRatio() const override { return m_fZapperPowerRatio; }
    Engine::CResourceHandle GetMushroomsTemplate() const override { return m_MushroomsTemplate; }
    Base::CString GetLevelName() const override { return "Meadow"; }

    std::map<uint32_t, float> m_Params;
    std::map<uint32_t, Engine::CResourceHandle> m_Files;
    TD::CTYXPlayer* m_pPlayer = nullptr;
    TD::CTDActorManager* m_pManager = nullptr;
    TD::ICrateHand* m_pHand = nullptr;
    GUI::CCursor* m_pCursor = nullptr;
    float m_fZapperPowerRatio = 1.0f;
    Engine::CResourceHandle m_MushroomsTemplate;
    mutable CRecordingTracer m_Tracer;

private:
    TD::IGameServices* m_pPrevious;
};
} // namespace FieldTest
