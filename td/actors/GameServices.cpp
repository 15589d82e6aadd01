#include "td/actors/GameServices.h"

#include "engine/app/Application.h"
#include "engine/resources/ResourceManager.h"
#include "game/Game.h"
#include "game/params/GameParams.h"
#include "gui/core/GuiManager.h"

namespace TD
{
namespace
{
CEngineGameServices s_EngineServices;
IGameServices* s_pServices = &s_EngineServices;
} // namespace

float CEngineGameServices::GetGameParam(uint32_t _Id) const
{
    return Game::GetGameParam(_Id);
}

Engine::CResourceHandle CEngineGameServices::LoadGameResource(uint32_t _Id) const
{
    const Game::CGame* pGame = Game::GetGame();
    if (pGame == nullptr || pGame->GetGameResourcePathManager() == nullptr ||
        !Engine::HasResourceManager())
        return Engine::CResourceHandle();
    const Base::CFileName& Path = Game::GetGameResourcePath(_Id);
    return Path.IsValid() ? Engine::GetResourceManager().LoadResource(Path)
                          : Engine::CResourceHandle();
}

ICrateHand* CEngineGameServices::GetCrateHand() const
{
    return nullptr;
}

GUI::CCursor* CEngineGameServices::GetCursor() const
{
    GUI::CGuiManager* pGui = GUI::GetGuiManager();
    return pGui != nullptr ? pGui->GetCursor() : nullptr;
}

Engine::CSoundPlayer* CEngineGameServices::GetSoundPlayer() const
{
    Engine::CApplication* pApp = Engine::CApplication::GetInstance();
    return pApp != nullptr ? pApp->GetSoundPlayer() : nullptr;
}

Game::IEventTracer* CEngineGameServices::GetEventTracer() const
{
    const Game::CGame* pGame = Game::GetGame();
    return pGame != nullptr ? pGame->GetEventTracer() : nullptr;
}

Engine::CScriptCompiler* CEngineGameServices::GetScriptCompiler() const
{
    const Game::CGame* pGame = Game::GetGame();
    return pGame != nullptr ? pGame->GetScriptCompiler() : nullptr;
}

IGameServices& GetGameServices()
{
    return *s_pServices;
}

IGameServices* SetGameServices(IGameServices* _pServices)
{
    IGameServices* pPrevious = s_pServices == &s_EngineServices ? nullptr : s_pServices;
    s_pServices = _pServices != nullptr ? _pServices : &s_EngineServices;
    return pPrevious;
}
} // namespace TD
