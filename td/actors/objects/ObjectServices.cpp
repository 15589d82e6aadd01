/*
 * Answers the map objects' questions through one replaceable pointer. The default answers walk
 * from the game to its player, actor manager or level and check each link, so without a game they
 * give null or an invalid handle. Game parameters do not take that path and need no game object.
 */
#include "td/actors/objects/ObjectServices.h"

#include "game/params/GameParams.h"
#include "td/app/TD.h"
#include "td/level/Level.h"
#include "td/player/Player.h"
#include "td/player/Pointer.h"

namespace TD
{
namespace
{
class CGameServices : public IObjectServices
{
public:
    float GetGameParam(uint32_t _Id) const override { return Game::GetGameParam(_Id); }
    CTYXPlayer* GetPlayer() const override
    {
        const CTD* pGame = GetGame();
        return pGame != nullptr ? pGame->GetPlayer() : nullptr;
    }
    CTDActorManager* GetActorManager() const override
    {
        const CTD* pGame = GetGame();
        return pGame != nullptr ? pGame->GetActorManager() : nullptr;
    }
    ICrateHand* GetCrateHand() const override
    {
        const CTYXPlayer* pPlayer = GetPlayer();
        return pPlayer != nullptr ? pPlayer->GetPlayerHand() : nullptr;
    }
    Engine::CResourceHandle GetMushroomsTemplate() const override
    {
        const CTD* pGame = GetGame();
        const CLevel* pLevel = pGame != nullptr ? pGame->GetCurrentLevel() : nullptr;
        return pLevel != nullptr ? pLevel->GetMushroomsTemplate() : Engine::CResourceHandle();
    }
};

CGameServices s_GameServices;
// Never null: SetObjectServices turns null into the default, so GetObjectServices can dereference
// it unchecked.
IObjectServices* s_pServices = &s_GameServices;
} // namespace

IObjectServices& GetObjectServices()
{
    return *s_pServices;
}

// Only the pointer is kept, so a replacement must live until another call takes it out.
void SetObjectServices(IObjectServices* _pServices)
{
    s_pServices = _pServices != nullptr ? _pServices : &s_GameServices;
}
} // namespace TD
