/*
 * Answers questions about the cursor, sound, actors, resources and level by asking the running
 * application, GUI and game afresh at each call, so no answer outlives a change of game or level.
 * Lookups that go through a pointer test it first and fall back to null, an empty handle or
 * string, or a ratio of 1. Callers reach all this through one replaceable pointer, which starts at
 * the built-in object.
 */
#include "td/player/PlayerServices.h"

#include "engine/app/Application.h"
#include "engine/resources/ResourceManager.h"
#include "game/params/GameParams.h"
#include "gui/core/GuiManager.h"
#include "td/app/TD.h"
#include "td/level/Level.h"
#include "td/level/TDLevelInfo.h"

namespace TD
{
namespace
{
constexpr uint32_t CowBellRadiusParam = 29;

class CGameServices : public IPlayerServices
{
public:
    GUI::CCursor* GetCursor() const override
    {
        GUI::CGuiManager* pGui = GUI::GetGuiManager();
        return pGui != nullptr ? pGui->GetCursor() : nullptr;
    }
    Engine::CSoundPlayer* GetSoundPlayer() const override
    {
        Engine::CApplication* pApp = Engine::CApplication::GetInstance();
        return pApp != nullptr ? pApp->GetSoundPlayer() : nullptr;
    }
    Game::IEventTracer* GetEventTracer() const override
    {
        const CTD* pGame = GetGame();
        return pGame != nullptr ? pGame->GetEventTracer() : nullptr;
    }
    CTDActorManager* GetActorManager() const override
    {
        const CTD* pGame = GetGame();
        return pGame != nullptr ? pGame->GetActorManager() : nullptr;
    }
    float GetCowBellRadius() const override { return Game::GetGameParam(CowBellRadiusParam); }
    Engine::CResourceHandle LoadGameResource(uint32_t _Id) const override
    {
        const CTD* pGame = GetGame();
        // The path is looked up only once the game, its path manager and the resource manager all
        // exist.
        if (pGame == nullptr || pGame->GetGameResourcePathManager() == nullptr || !Engine::HasResourceManager())
            return Engine::CResourceHandle();
        const Base::CFileName& Path = Game::GetGameResourcePath(_Id);
        return Path.IsValid() ? Engine::GetResourceManager().LoadResource(Path) : Engine::CResourceHandle();
    }
    float GetZapperPowerRatio() const override
    {
        const CTD* pGame = GetGame();
        return pGame != nullptr ? pGame->GetZapperPowerRatio() : 1.0f;
    }
    Base::CString GetLevelName() const override
    {
        const CTD* pGame = GetGame();
        const CLevel* pLevel = pGame != nullptr ? pGame->GetCurrentLevel() : nullptr;
        // Between levels, or with a level that has no info, the name is empty.
        if (pLevel == nullptr || pLevel->GetLevelInfo() == nullptr)
            return Base::CString();
        return pLevel->GetLevelInfo()->GetStepFileName().GetFileNameNoExt();
    }
};

CGameServices s_GameServices;
IPlayerServices* s_pServices = &s_GameServices;
} // namespace

IPlayerServices& GetPlayerServices()
{
    return *s_pServices;
}

void SetPlayerServices(IPlayerServices* _pServices)
{
    // Null puts the built-in services back, so GetPlayerServices can dereference without a test.
    // The object is not owned: it must stay alive until another replaces it.
    s_pServices = _pServices != nullptr ? _pServices : &s_GameServices;
}
} // namespace TD
