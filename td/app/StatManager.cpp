/*
 * Gathers play statistics by listening to events of the game, the level, the field, the player's
 * tools and single cows, towers and bombs. A level change subscribes to that level's start and
 * end; the start then attaches the remaining listeners, and the end or the next change detaches
 * them through StopCounting. Lifetime totals stay in members here, while per-level figures go into
 * the results that the level info keeps for the current mode, veteran or not. Time is added by
 * Update, which has to be called with each step's duration in seconds.
 */
#include "td/app/StatManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "game/skills/Alterable.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/deck/Bomb.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/towers/Tower.h"
#include "td/app/TD.h"
#include "td/field/Map.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "td/player/tools/BuildTower.h"
#include "td/player/tools/Wrench.h"
#include "td/player/tools/Zapper.h"

namespace TD
{
namespace
{
// Whole units of a non-negative amount; a negative, not-a-number or huge
// amount never wraps a counter.
uint64_t Truncate(double _dValue)
{
    // Written as a negated comparison because a not-a-number fails every comparison; testing for
    // <= 0 would let it through to the cast.
    if (!(_dValue > 0.0))
        return 0;
    // The bound is 2^64 - 2048, the largest double below 2^64. Casting 2^64 or more to uint64_t is
    // undefined behaviour, so everything from the bound up becomes the maximum.
    if (_dValue >= 18446744073709549568.0)
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(_dValue);
}
} // namespace

// Binds every subscriber to its handler before any registration, so none can fire unbound. The
// game is held by reference and must outlive this object, since the destructor still calls it.
CStatManager::CStatManager(CTD& _Game) : m_Game(_Game)
{
    m_LevelChangedSubscriber.Set(this, &CStatManager::OnLevelChanged);
    m_LevelStartedSubscriber.Set(this, &CStatManager::OnLevelStarted);
    m_LevelEndedSubscriber.Set(this, &CStatManager::OnLevelEnded);
    m_GamePausedSubscriber.Set(this, &CStatManager::OnGamePaused);
    m_CowDestroyedSubscriber.Set(this, &CStatManager::OnCowDestroyed);
    m_TowerCreatedSubscriber.Set(this, &CStatManager::OnTowerCreated);
    m_TowerDestroyedSubscriber.Set(this, &CStatManager::OnTowerDestroyed);
    m_OverclockedSubscriber.Set(this, &CStatManager::OnTowerOverclocked);
    m_AlienDestroyedSubscriber.Set(this, &CStatManager::OnAlienDestroyed);
    m_DeckObjectCreatedSubscriber.Set(this, &CStatManager::OnDeckObjectCreated);
    m_DeckObjectDestroyedSubscriber.Set(this, &CStatManager::OnDeckObjectDestroyed);
    m_TDObjectDestroyedSubscriber.Set(this, &CStatManager::OnTDObjectDestroyed);
    m_CogCountChangedSubscriber.Set(this, &CStatManager::OnCogCountChanged);
    m_WrenchUsedSubscriber.Set(this, &CStatManager::OnWrenchUsed);
    m_ZapperBrokenSubscriber.Set(this, &CStatManager::OnZapperBroken);
    m_ElementBuiltSubscriber.Set(this, &CStatManager::OnElementBuilt);
    m_CowMovedSubscriber.Set(this, &CStatManager::OnCowMoved);
    m_BombExplodedSubscriber.Set(this, &CStatManager::OnBombExploded);
    m_Game.RegisterToEventLevelChanged(&m_LevelChangedSubscriber);
    m_Game.RegisterToEventGamePaused(&m_GamePausedSubscriber);
    // A level may already be current at this point and its change event gone by, so it is adopted
    // by calling the handler directly.
    OnLevelChanged(nullptr, m_Game.GetCurrentLevel());
}

// Detaches from everything that may outlive this object, because the subscribers are its members
// and a later event would reach freed memory. The level's two events need their own step, as
// StopCounting leaves them alone.
CStatManager::~CStatManager()
{
    StopCounting();
    if (CLevel* pLevel = Base::DynamicCast<CLevel>(m_Level.Get()))
    {
        pLevel->UnregisterFromEventLevelStarted(&m_LevelStartedSubscriber);
        pLevel->UnregisterFromEventEnded(&m_LevelEndedSubscriber);
    }
    m_Game.UnregisterFromEventLevelChanged(&m_LevelChangedSubscriber);
    m_Game.UnregisterFromEventGamePaused(&m_GamePausedSubscriber);
}

void CStatManager::Update(float _fDeltaTime)
{
    // Seconds become whole microseconds, the fraction being dropped on each call: 0.25 s adds
    // 250000. A negative step adds nothing.
    const uint64_t uMicroseconds = Truncate(static_cast<double>(_fDeltaTime) * 1000000.0);
    const CTYXPlayer* pPlayer = m_Game.GetPlayer();
    if (pPlayer != nullptr && pPlayer->GetZapperTool() != nullptr && pPlayer->GetZapperTool()->IsZapping())
        m_uZappingTime += uMicroseconds;
    // Level time needs a started, unpaused level with an info; the zapping time above depends on
    // the tool alone.
    if (CTDLevelInfo* pInfo = GetCurrentLevelInfo(); m_bLevelRunning && !m_Game.IsPaused() && pInfo != nullptr)
        pInfo->GetResults(m_Game.IsVeteranModeEnabled()).m_uTimeInLevel += uMicroseconds;
}

// Also called by the constructor, with no previous level. StopCounting must come first, while
// m_Map still refers to the old field. A null current level leaves the manager with just the
// game's own events.
void CStatManager::OnLevelChanged(CLevel* /*_pPrevious*/, CLevel* _pCurrent)
{
    // The previous level is already gone: only what outlives it is left.
    StopCounting();
    m_Level = Base::CHandle<Base::CActor>(_pCurrent);
    if (_pCurrent == nullptr)
        return;
    _pCurrent->RegisterToEventLevelStarted(&m_LevelStartedSubscriber);
    _pCurrent->RegisterToEventEnded(&m_LevelEndedSubscriber);
}

CMap* CStatManager::GetMap() const
{
    return Base::DynamicCast<CMap>(m_Map.Get());
}

// Begins the counting for a level. The start subscription is dropped at once, so the attaching
// below is done once per level. Without a player nothing is attached, yet the level still counts
// as running and its time adds up.
void CStatManager::OnLevelStarted()
{
    m_bLevelRunning = true;
    CLevel* pLevel = Base::DynamicCast<CLevel>(m_Level.Get());
    if (pLevel != nullptr)
        pLevel->UnregisterFromEventLevelStarted(&m_LevelStartedSubscriber);
    CTYXPlayer* pPlayer = m_Game.GetPlayer();
    if (pPlayer == nullptr)
        return;
    // The level's field, which the player's tools act on too.
    CMap* pMap = pLevel != nullptr && pLevel->GetMap() != nullptr ? pLevel->GetMap() : pPlayer->GetMap();
    // Remembered so that StopCounting detaches from this same field, whatever the player's map is
    // by then.
    m_Map = Base::CHandle<Base::CActor>(pMap);
    if (pMap != nullptr)
    {
        pMap->RegisterToEventCowDestroyed(&m_CowDestroyedSubscriber);
        pMap->RegisterToEventTowerCreated(&m_TowerCreatedSubscriber);
        pMap->RegisterToEventTowerDestroyed(&m_TowerDestroyedSubscriber);
        pMap->RegisterToEventAlienDestroyed(&m_AlienDestroyedSubscriber);
        pMap->RegisterToEventDeckObjectCreated(&m_DeckObjectCreatedSubscriber);
        pMap->RegisterToEventDeckObjectDestroyed(&m_DeckObjectDestroyedSubscriber);
        pMap->RegisterToEventTDObjectDestroyed(&m_TDObjectDestroyedSubscriber);
    }
    if (CWrench* pWrench = pPlayer->GetScrapperTool())
        pWrench->RegisterToEventUsed(&m_WrenchUsedSubscriber);
    if (CZapper* pZapper = pPlayer->GetZapperTool())
        pZapper->RegisterToEventBroken(&m_ZapperBrokenSubscriber);
    if (CBuildTower* pBuild = pPlayer->GetBuildTowerTool())
        pBuild->RegisterToEventElementBuilt(&m_ElementBuiltSubscriber);
    pPlayer->RegisterToEventCogCountChanged(&m_CogCountChangedSubscriber);
    if (pMap != nullptr)
    {
        // Cows are taken from the field once, here; towers and bombs are subscribed by the
        // handlers of their creation events.
        std::vector<CCow*> Cows;
        pMap->GetCows(&Cows);
        for (CCow* pCow : Cows)
            pCow->RegisterToEventMoved(&m_CowMovedSubscriber);
    }
}

CTDLevelInfo* CStatManager::GetCurrentLevelInfo() const
{
    // The level info is the story line's, which keeps the results.
    const CLevel* pLevel = Base::DynamicCast<CLevel>(m_Level.Get());
    return pLevel != nullptr ? pLevel->GetLevelInfo() : nullptr;
}

// Cows are tallied on a win only. The tally has to precede StopCounting, which clears the map
// handle that GetMap reads. With 10 cows in the level and 7 left on the field, 7 are saved and 3
// lost; without a level info none count as lost.
void CStatManager::OnLevelEnded(CLevel* _pLevel, LevelEnding::Type _Ending)
{
    m_bLevelRunning = false;
    const CMap* pMap = GetMap();
    if (_Ending == LevelEnding::Win && pMap != nullptr)
    {
        const uint32_t uLeft = pMap->GetCowCount();
        const CTDLevelInfo* pInfo = GetCurrentLevelInfo();
        const uint32_t uCows = pInfo != nullptr ? pInfo->GetCowCount() : 0;
        m_uCowsSaved += uLeft;
        // Data that disagree (more cows left than the level has) lose none.
        m_uCowsLost += uCows > uLeft ? uCows - uLeft : 0;
    }
    if (_pLevel != nullptr)
        _pLevel->UnregisterFromEventEnded(&m_LevelEndedSubscriber);
    StopCounting();
}

// Undoes what OnLevelStarted and the creation handlers attached. It can run twice for one level,
// at its end and at the following change, so the player's part relies on unregistering an absent
// subscriber being harmless. An event newly attached at the start needs its counterpart here.
void CStatManager::StopCounting()
{
    m_bLevelRunning = false;
    if (CTYXPlayer* pPlayer = m_Game.GetPlayer())
    {
        if (CWrench* pWrench = pPlayer->GetScrapperTool())
            pWrench->UnregisterFromEventUsed(&m_WrenchUsedSubscriber);
        if (CZapper* pZapper = pPlayer->GetZapperTool())
            pZapper->UnregisterFromEventBroken(&m_ZapperBrokenSubscriber);
        if (CBuildTower* pBuild = pPlayer->GetBuildTowerTool())
            pBuild->UnregisterFromEventElementBuilt(&m_ElementBuiltSubscriber);
        pPlayer->UnregisterFromEventCogCountChanged(&m_CogCountChangedSubscriber);
    }
    CMap* pMap = GetMap();
    // Cleared before the early return, so a repeated call skips the field's part.
    m_Map = Base::CHandle<Base::CActor>();
    if (pMap == nullptr)
        return;
    pMap->UnregisterFromEventCowDestroyed(&m_CowDestroyedSubscriber);
    pMap->UnregisterFromEventTowerCreated(&m_TowerCreatedSubscriber);
    pMap->UnregisterFromEventTowerDestroyed(&m_TowerDestroyedSubscriber);
    pMap->UnregisterFromEventAlienDestroyed(&m_AlienDestroyedSubscriber);
    pMap->UnregisterFromEventTDObjectDestroyed(&m_TDObjectDestroyedSubscriber);
    pMap->UnregisterFromEventDeckObjectCreated(&m_DeckObjectCreatedSubscriber);
    pMap->UnregisterFromEventDeckObjectDestroyed(&m_DeckObjectDestroyedSubscriber);
    std::vector<CCow*> Cows;
    pMap->GetCows(&Cows);
    for (CCow* pCow : Cows)
        pCow->UnregisterFromEventMoved(&m_CowMovedSubscriber);
    std::vector<CTower*> Towers;
    pMap->GetTowers(&Towers);
    for (CTower* pTower : Towers)
        pTower->UnregisterFromEventOverclocked(&m_OverclockedSubscriber);
    // Bombs still ticking at the end would otherwise keep a listener that
    // outlives its level.
    std::vector<CDeckObject*> Objects;
    pMap->GetDeckObjects(&Objects);
    for (CDeckObject* pObject : Objects)
        if (CBomb* pBomb = Base::DynamicCast<CBomb>(pObject))
            pBomb->UnregisterFromEventExploded(&m_BombExplodedSubscriber);
}

void CStatManager::OnGamePaused()
{
    ++m_uGamePauses;
}

void CStatManager::OnCowDestroyed(CCow* _pCow)
{
    if (_pCow != nullptr)
        _pCow->UnregisterFromEventMoved(&m_CowMovedSubscriber);
}

void CStatManager::OnTowerCreated(CTower* _pTower)
{
    if (_pTower != nullptr)
        _pTower->RegisterToEventOverclocked(&m_OverclockedSubscriber);
}

void CStatManager::OnTowerDestroyed(CTower* _pTower)
{
    if (_pTower != nullptr)
        _pTower->UnregisterFromEventOverclocked(&m_OverclockedSubscriber);
}

// The counter stops at 65535 rather than wrapping to 0.
void CStatManager::OnTowerOverclocked(CTower* /*_pTower*/)
{
    if (m_uTowersOverclocked != std::numeric_limits<uint16_t>::max())
        ++m_uTowersOverclocked;
}

// A creep that leaves the field with life remaining is not a kill, so only those at zero life or
// below count.
void CStatManager::OnAlienDestroyed(CCreep* _pCreep)
{
    CTDLevelInfo* pInfo = GetCurrentLevelInfo();
    if (_pCreep == nullptr || _pCreep->GetLife() > 0.0f || pInfo == nullptr)
        return;
    ++pInfo->GetResults(m_Game.IsVeteranModeEnabled()).m_uCreepsKilled;
}

void CStatManager::OnDeckObjectCreated(CDeckObject* _pObject)
{
    if (CBomb* pBomb = Base::DynamicCast<CBomb>(_pObject))
        pBomb->RegisterToEventExploded(&m_BombExplodedSubscriber);
}

void CStatManager::OnDeckObjectDestroyed(CDeckObject* _pObject)
{
    if (CBomb* pBomb = Base::DynamicCast<CBomb>(_pObject))
        pBomb->UnregisterFromEventExploded(&m_BombExplodedSubscriber);
}

// A gear that vanishes without having been grabbed adds its gear value, not 1, to the decayed
// cogs.
void CStatManager::OnTDObjectDestroyed(CTDObject* _pObject)
{
    const CGear* pGear = Base::DynamicCast<CGear>(_pObject);
    CTDLevelInfo* pInfo = GetCurrentLevelInfo();
    if (pGear == nullptr || pGear->IsGrabbed() || pInfo == nullptr)
        return;
    pInfo->GetResults(m_Game.IsVeteranModeEnabled()).m_uCogsDecayed += pGear->GetGearValue();
}

// Splits each change by direction: 50 to 80 collects 30, 80 to 55 spends 25. Subtracting the
// smaller from the larger keeps the unsigned difference from wrapping; equal counts add 0.
void CStatManager::OnCogCountChanged(uint32_t _uOld, uint32_t _uNew)
{
    CTDLevelInfo* pInfo = GetCurrentLevelInfo();
    if (pInfo == nullptr)
        return;
    SLevelResults& Results = pInfo->GetResults(m_Game.IsVeteranModeEnabled());
    if (_uNew > _uOld)
        Results.m_uCogsCollected += _uNew - _uOld;
    else
        Results.m_uCogsSpent += _uOld - _uNew;
}

void CStatManager::OnWrenchUsed(CWrench* /*_pWrench*/)
{
    ++m_uWrenchUses;
}

void CStatManager::OnZapperBroken(CZapper* /*_pZapper*/)
{
    if (m_uZapperBreakdowns != std::numeric_limits<uint16_t>::max())
        ++m_uZapperBreakdowns;
}

void CStatManager::OnElementBuilt(CBuildTower* /*_pTool*/, CTDActorFromDeck* /*_pElement*/)
{
    ++m_uElementsBuilt;
}

// Adds the length of one move to one of three distances, kept in millionths of a tile. Moves of a
// carried cow are left out.
void CStatManager::OnCowMoved(CTDActor* _pActor, const CFloat2& _From, const CFloat2& _To)
{
    CCow* pCow = Base::DynamicCast<CCow>(_pActor, true);
    if (pCow == nullptr || pCow->IsCarried())
        return;
    const CFloat2 Step = _To - _From;
    const double dLength = std::sqrt(static_cast<double>(Step.x) * Step.x + static_cast<double>(Step.y) * Step.y);
    // A straight move of half a TileSize adds 500000.
    const uint64_t uDistance = Truncate(dLength * 1000000.0 / TileSize);
    const Game::IHasAlterableSpeed& Speed = *pCow;
    // Flying is tested first, so a flying cow's speed does not matter. On the ground, a speed
    // above its base value counts as running, and one at or below it as walking.
    uint64_t& uCounter = pCow->IsFlying()                                  ? m_uCowLiftedDistance
                         : Speed.GetValue() > Speed.GetBaseValue() ? m_uCowRunningDistance
                                                                   : m_uCowWalkingDistance;
    // The room left is compared before adding, since the sum itself could already have wrapped; a
    // full counter stays at the maximum.
    uCounter = uCounter > std::numeric_limits<uint64_t>::max() - uDistance ? std::numeric_limits<uint64_t>::max()
                                                                            : uCounter + uDistance;
}

// Keeps the highest count reported by a single explosion, not a sum: 3, then 5, then 2 leaves 5.
void CStatManager::OnBombExploded(CBomb* /*_pBomb*/, uint32_t _uCount)
{
    m_uBestBombCount = std::max(m_uBestBombCount, _uCount);
}
} // namespace TD
