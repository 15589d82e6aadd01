/*
 * Boils a running level down to one 64-bit number, so that two runs can be compared, and describes
 * the same level in words for a reader. HashLevelState feeds the player's cogs, the level's and
 * map's counters and then the actor trees into one CStateHasher. The digest depends on the order
 * of the values, so adding, dropping or moving a single Add call changes it, and recorded digests
 * with it.
 */
#include "tests/support/LevelStateHash.h"

#include <cstring>
#include <sstream>
#include <typeinfo>
#include <vector>

#include "base/Actor.h"
#include "base/TypeInfo.h"
#include "td/actors/ScriptedState.h"
#include "td/actors/TDActor.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/objects/Barney.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/Obstacle.h"
#include "td/actors/towers/Tower.h"
#include "td/actors/towers/TowerProjectile.h"
#include "td/field/Map.h"
#include "td/level/CreepAssault.h"
#include "td/level/Level.h"
#include "td/player/Player.h"

namespace TestSupport
{
void CStateHasher::AddBytes(const void* _pData, size_t _Size)
{
    const auto* pBytes = static_cast<const uint8_t*>(_pData);
    for (size_t i = 0; i < _Size; ++i)
    {
        // The FNV-1a step: xor first, then multiply, with the product wrapping at the width of the
        // unsigned type. Each byte is mixed into all that came before, which makes the order
        // count.
        m_uValue ^= pBytes[i];
        m_uValue *= 1099511628211ull;
    }
}

// Hashes the bit pattern, with no rounding: a difference in the last bit changes the digest, and
// 0.0 and -0.0 count as different. memcpy is the defined way to read those bits.
void CStateHasher::AddFloat(float _fValue)
{
    uint32_t uBits = 0;
    std::memcpy(&uBits, &_fValue, sizeof(uBits));
    AddU32(uBits);
}

void CStateHasher::AddText(const std::string& _strText)
{
    // The length goes first to keep neighbouring texts apart: "ab", "c" and "a", "bc" would
    // otherwise feed the same bytes. An empty text still adds its 0.
    AddU32(static_cast<uint32_t>(_strText.size()));
    AddBytes(_strText.data(), _strText.size());
}

namespace
{
void HashPosition(CStateHasher& _Hasher, const CFloat2& _Position)
{
    _Hasher.AddFloat(_Position.x);
    _Hasher.AddFloat(_Position.y);
}

// Class names rather than type ids: the ids are addresses, which move from
// one build to the next, and the digest is recorded in a test.
void HashStates(CStateHasher& _Hasher, const Base::CStateMachine& _Machine)
{
    _Hasher.AddBool(_Machine.IsActive());
    _Hasher.AddU32(_Machine.GetStateCount());
    const Base::CState* pState = _Machine.GetCurrentState();
    // The activity flag and the state count are in the digest already, so a machine with no
    // current state still leaves its mark.
    if (pState == nullptr)
        return;
    // Gives the name of the object's real class, not of CState. The spelling of these names is up
    // to the compiler, so a recorded digest holds for one compiler's naming.
    _Hasher.AddText(typeid(*pState).name());
    // Scripted states of one C++ class share a typeid name; the script's class name tells them
    // apart.
    if (const auto* pScripted = Base::DynamicCast<TD::CTDActorScriptedState>(pState))
        _Hasher.AddText(pScripted->GetClassName());
    _Hasher.AddFloat(pState->GetTimeInState());
}

void HashMapActor(CStateHasher& _Hasher, const TD::CTDActor& _Actor)
{
    const TD::CTDActorTemplate* pTemplate = _Actor.GetTemplate().Get();
    // A missing template goes in as an empty text, so the values after it keep their places.
    _Hasher.AddText(pTemplate != nullptr ? std::string(pTemplate->GetName()) : std::string());
    HashPosition(_Hasher, _Actor.GetPosition());
    _Hasher.AddBool(_Actor.IsVisible());
    _Hasher.AddBool(_Actor.IsFlipped());
    _Hasher.AddBool(_Actor.IsVacuumed());
    _Hasher.AddBool(_Actor.IsPendingDestruction());
    _Hasher.AddText(_Actor.GetAnimationName());
    _Hasher.AddU32(static_cast<uint32_t>(_Actor.GetModifierCount()));
    // The first matching kind adds its own values; an actor of another kind is covered by the
    // common ones above.
    if (const auto* pCreep = Base::DynamicCast<TD::CCreep>(&_Actor))
    {
        _Hasher.AddFloat(pCreep->GetLife());
        _Hasher.AddFloat(pCreep->GetSpeed());
        _Hasher.AddFloat(pCreep->GetThreat());
        _Hasher.AddFloat(pCreep->GetStunTime());
        _Hasher.AddBool(pCreep->HasShield());
    }
    else if (const auto* pTower = Base::DynamicCast<TD::CTower>(&_Actor))
    {
        _Hasher.AddFloat(pTower->GetShootTimer());
        _Hasher.AddFloat(pTower->GetFrost());
        _Hasher.AddFloat(pTower->GetOverclockTime());
        _Hasher.AddFloat(pTower->GetCoolDownRemaining());
        // Only whether there is a target: its address would differ from run to run.
        _Hasher.AddBool(pTower->GetTarget() != nullptr);
        _Hasher.AddBool(pTower->IsDestroyed());
    }
    else if (const auto* pCow = Base::DynamicCast<TD::CCow>(&_Actor))
    {
        _Hasher.AddFloat(pCow->GetPathDistance());
        _Hasher.AddFloat(pCow->GetTeleportTime());
    }
}

// The actor, then its children in the tree's order: the order the game
// updates them in, so it is the same on every run.
void HashActorTree(CStateHasher& _Hasher, const Base::CActor& _Actor)
{
    _Hasher.AddText(typeid(_Actor).name());
    // The actor is its own state machine, so its current state is hashed along with it.
    HashStates(_Hasher, _Actor);
    if (const auto* pMapActor = Base::DynamicCast<TD::CTDActor>(&_Actor))
        HashMapActor(_Hasher, *pMapActor);
    else if (const auto* pProjectile = Base::DynamicCast<TD::CTowerProjectile>(&_Actor))
    {
        const CFloat3& Position = pProjectile->GetMotion().GetPosition();
        _Hasher.AddFloat(Position.x);
        _Hasher.AddFloat(Position.y);
        _Hasher.AddFloat(Position.z);
        _Hasher.AddBool(pProjectile->GetTarget() != nullptr);
    }
    else if (const auto* pAssault = Base::DynamicCast<TD::CCreepAssault>(&_Actor))
    {
        _Hasher.AddU32(pAssault->GetLaunchedWaveCount());
        _Hasher.AddBool(pAssault->IsThereLivingAlien());
    }
    const Base::CActor::CActorNode* pNode = _Actor.GetNode();
    // The counts record the tree's shape. A parent with two leaves gives 2, 0, 0, while a chain of
    // three gives 1, 1, 0, even if the actors are alike.
    _Hasher.AddU32(pNode->GetChildCount());
    for (const Base::CActor::CActorNode* pChild = pNode->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling())
    {
        // A node without an actor is skipped here but was included in the count above.
        if (pChild->m_Data != nullptr)
            HashActorTree(_Hasher, *pChild->m_Data);
    }
}
} // namespace

uint64_t HashLevelState(const TD::CLevel* _pLevel, const TD::CTYXPlayer* _pPlayer)
{
    CStateHasher Hasher;
    // No player hashes the same as a player with no cogs, whereas a missing level has a flag of
    // its own on the next line.
    Hasher.AddU32(_pPlayer != nullptr ? _pPlayer->GetCogCount() : 0u);
    Hasher.AddBool(_pLevel != nullptr);
    if (_pLevel == nullptr)
        return Hasher.GetValue();
    Hasher.AddBool(_pLevel->IsStarted());
    Hasher.AddBool(_pLevel->IsEnded());
    Hasher.AddBool(_pLevel->IsAssaultPaused());
    Hasher.AddFloat(_pLevel->GetLevelTime());
    Hasher.AddU32(_pLevel->GetLaunchedAssaultCount());
    if (const TD::CMap* pMap = _pLevel->GetMap())
    {
        Hasher.AddU32(pMap->GetKilledCreepCount());
        Hasher.AddU32(pMap->GetBuiltTowerCount());
        Hasher.AddU32(pMap->GetCowCount());
        Hasher.AddU32(pMap->GetCogCount());
        Hasher.AddU32(static_cast<uint32_t>(pMap->All<TD::CTDActor>().size()));
    }
    HashActorTree(Hasher, *_pLevel);
    // The level holds its map and Barney outside its own tree, and the map
    // holds the obstacles and what it spawns.
    for (const Base::CActor* pOther : {static_cast<const Base::CActor*>(_pLevel->GetMap()),
                                       static_cast<const Base::CActor*>(_pLevel->GetBarney())})
    {
        // Climbs from the actor through its parents until it meets the level. One found inside was
        // already hashed with the level's tree and must not be added twice; the flag records which
        // case held. For a null map or Barney the climb never starts, so false is added and no
        // tree.
        bool bInLevel = false;
        for (const Base::CActor* pParent = pOther; pParent != nullptr && !bInLevel; pParent = pParent->GetParentActor())
            bInLevel = pParent == _pLevel;
        Hasher.AddBool(bInLevel);
        if (pOther != nullptr && !bInLevel)
            HashActorTree(Hasher, *pOther);
    }
    return Hasher.GetValue();
}

// Takes null for either argument, as the hash does; without a level the text stops early, as in
// "cogs 12, no level".
std::string DescribeLevelState(const TD::CLevel* _pLevel, const TD::CTYXPlayer* _pPlayer)
{
    std::ostringstream Text;
    Text << "cogs " << (_pPlayer != nullptr ? _pPlayer->GetCogCount() : 0u);
    if (_pLevel == nullptr)
        return Text.str() + ", no level";
    Text << ", time " << _pLevel->GetLevelTime() << " s, assaults " << _pLevel->GetLaunchedAssaultCount()
         << (_pLevel->IsEnded() ? ", ended" : "");
    if (const TD::CMap* pMap = _pLevel->GetMap())
    {
        std::vector<TD::CCreep*> Creeps = pMap->All<TD::CCreep>().ToVector();
        Text << ", creeps " << Creeps.size() << " (killed " << pMap->GetKilledCreepCount() << "), towers "
             << pMap->GetTowerCount() << " (built " << pMap->GetBuiltTowerCount() << "), cows "
             << pMap->GetCowCount() << ", cogs on the field " << pMap->GetCogCount();
    }
    // What an assault that does not end still waits for.
    if (const TD::CCreepAssault* pAssault = _pLevel->GetCurrentAssault())
    {
        // There may be no current wave, so null is tested before the wave is asked whether it has
        // finished.
        const TD::CCreepWave* pWave = pAssault->GetCurrentWave();
        Text << ", assault: waves " << pAssault->GetLaunchedWaveCount() << " of " << pAssault->GetWaveCount()
             << (pWave == nullptr ? ", no wave" : pWave->IsFinished() ? ", wave finished" : ", wave running")
             << ", living " << pAssault->GetLivingCreepCount() << ", dying " << pAssault->GetDyingCreepCount()
             << ", spawners " << TD::SpawnerCount();
    }
    return Text.str();
}
} // namespace TestSupport
