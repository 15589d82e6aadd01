// The player's statistics over all games: twelve counters that saves keep,
// and per level the result block of the current mode in the level's info.
// Everything is counted from events of the game, the level, its map, the
// player and its tools, towers, cows and bombs; nothing here shows itself.
#pragma once

#include <cstdint>

#include "base/EventSubscriber.h"
#include "base/Handle.h"
#include "base/Uncopyable.h"
#include "base/maths/Vector2.h"
#include "td/level/Level.h"

namespace TD
{
class CBomb;
class CBuildTower;
class CCow;
class CCreep;
class CDeckObject;
class CMap;
class CTD;
class CTDActor;
class CTDActorFromDeck;
class CTDLevelInfo;
class CTDObject;
class CTower;
class CWrench;
class CZapper;

class CStatManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CStatManager, Base::IUncopyable)
public:
    // A tile is this many pixels wide: distances are kept in millionths of it.
    static constexpr double TileSize = 77.0;

    // Listens to the game's level changes and pauses until destroyed.
    explicit CStatManager(CTD& _Game);
    ~CStatManager() override;

    // Zapping time, and the level's time while it runs unpaused.
    void Update(float _fDeltaTime);

    bool IsLevelRunning() const { return m_bLevelRunning; }
    // The story line's info of the current level; null without a level.
    // Asked of the level each time: a story file loaded again gives the
    // running level another info.
    CTDLevelInfo* GetCurrentLevelInfo() const;

    // The counters the save record reads and writes directly; distances in
    // millionths of a tile, time in microseconds.
    uint16_t m_uTowersOverclocked = 0;
    uint32_t m_uElementsBuilt = 0;
    uint32_t m_uWrenchUses = 0;
    uint32_t m_uCowsSaved = 0;
    uint32_t m_uCowsLost = 0;
    uint32_t m_uGamePauses = 0;
    uint32_t m_uBestBombCount = 0;
    uint16_t m_uZapperBreakdowns = 0;
    uint64_t m_uCowWalkingDistance = 0;
    uint64_t m_uCowRunningDistance = 0;
    uint64_t m_uCowLiftedDistance = 0;
    uint64_t m_uZappingTime = 0;

private:
    void OnLevelChanged(CLevel* _pPrevious, CLevel* _pCurrent);
    void OnLevelStarted();
    CMap* GetMap() const;
    void OnLevelEnded(CLevel* _pLevel, LevelEnding::Type _Ending);
    void OnGamePaused();
    void OnCowDestroyed(CCow* _pCow);
    void OnTowerCreated(CTower* _pTower);
    void OnTowerDestroyed(CTower* _pTower);
    void OnTowerOverclocked(CTower* _pTower);
    void OnAlienDestroyed(CCreep* _pCreep);
    void OnDeckObjectCreated(CDeckObject* _pObject);
    void OnDeckObjectDestroyed(CDeckObject* _pObject);
    void OnTDObjectDestroyed(CTDObject* _pObject);
    void OnCogCountChanged(uint32_t _uOld, uint32_t _uNew);
    void OnWrenchUsed(CWrench* _pWrench);
    void OnZapperBroken(CZapper* _pZapper);
    void OnElementBuilt(CBuildTower* _pTool, CTDActorFromDeck* _pElement);
    void OnCowMoved(CTDActor* _pActor, const CFloat2& _From, const CFloat2& _To);
    void OnBombExploded(CBomb* _pBomb, uint32_t _uCount);

    // Leaves the map, the player, its tools and every actor it listens to.
    void StopCounting();

    template <class... Sig>
    using Subscriber = Base::CEventMemberSubscriber<CStatManager, Sig...>;

    CTD& m_Game;
    Subscriber<void(CLevel*, CLevel*)> m_LevelChangedSubscriber;
    Subscriber<void()> m_LevelStartedSubscriber;
    Subscriber<void(CLevel*, LevelEnding::Type)> m_LevelEndedSubscriber;
    Subscriber<void()> m_GamePausedSubscriber;
    Subscriber<void(CCow*)> m_CowDestroyedSubscriber;
    Subscriber<void(CTower*)> m_TowerCreatedSubscriber;
    Subscriber<void(CTower*)> m_TowerDestroyedSubscriber;
    Subscriber<void(CTower*)> m_OverclockedSubscriber;
    Subscriber<void(CCreep*)> m_AlienDestroyedSubscriber;
    Subscriber<void(CDeckObject*)> m_DeckObjectCreatedSubscriber;
    Subscriber<void(CDeckObject*)> m_DeckObjectDestroyedSubscriber;
    Subscriber<void(CTDObject*)> m_TDObjectDestroyedSubscriber;
    Subscriber<void(uint32_t, uint32_t)> m_CogCountChangedSubscriber;
    Subscriber<void(CWrench*)> m_WrenchUsedSubscriber;
    Subscriber<void(CZapper*)> m_ZapperBrokenSubscriber;
    Subscriber<void(CBuildTower*, CTDActorFromDeck*)> m_ElementBuiltSubscriber;
    Subscriber<void(CTDActor*, const CFloat2&, const CFloat2&)> m_CowMovedSubscriber;
    Subscriber<void(CBomb*, uint32_t)> m_BombExplodedSubscriber;

    // The level whose start and end are listened to; the map the running
    // level's handlers are on. Either may go without telling (a level
    // replaced without an ending takes its map along).
    Base::CHandle<Base::CActor> m_Level;
    Base::CHandle<Base::CActor> m_Map;
    bool m_bLevelRunning = false;
};
} // namespace TD
