// A small field for creeps and cows, made in code: 4 rows of 8 tiles. The
// entrance path runs along row 1 from the left edge to the grab point at
// (1, 5); pastures lie above and below it at (0, 5) and (2, 5), and one far
// from it at (3, 7). The waypoint path starts at the grab point, goes down to
// row 3 and left to the exit at the left edge. Creeps and cows are made
// from templates whose animations have fixed lengths.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/EventSubscriber.h"
#include "base/maths/Spline.h"
#include "game/modifiers/Modifier.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/cows/CowStates.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/creeps/CreepStates.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/objects/Portal.h"
#include "tests/td/actors/ActorFixture.h"
#include "tests/td/actors/objects/ObjectFixture.h"

namespace CreepTest
{
using ActorTest::TileSize;

constexpr uint8_t GrabRow = 1;
constexpr uint8_t GrabColumn = 5;
constexpr float CreepSpeed = 77.0f;
constexpr float CreepLife = 100.0f;
constexpr float CreepThreat = 2.0f;
constexpr float CowSpeed = 38.5f;
constexpr float Step = 1.0f / 60.0f;

// Activated, on the map's main entrance, started, and made a child of the
// map, which owns it from then on.
template <class T>
T* StartOnMainEntrance(std::unique_ptr<T> _pCreep, TD::CMap& _Map)
{
    return TD::PlaceActor(std::move(_pCreep),
                          TD::SActorSpawn<T>{.m_pMap = &_Map,
                                             .m_pParent = &_Map,
                                             .m_Prepare = [](T& _Creep) { _Creep.SetEntrance(-1); }});
}

// The state class on top of an actor's machine, by name, for traces.
std::string StateName(const Base::CStateMachine& _Machine);

// Sets the speed it was made with on its target every frame.
class CSpeedSetter : public Game::CModifier
{
public:
    CSpeedSetter(const Engine::CTypedResourceHandle<Game::CModifierData>& _Data, float _fSpeed)
        : Game::CModifier(_Data), m_fSpeed(_fSpeed)
    {
    }
    float GetTargetValue() const override { return m_pTarget->GetValue(); }
    float GetTargetBaseValue() const override { return m_pTarget->GetBaseValue(); }
    void SetTargetValue(float _fValue) override { m_pTarget->SetValue(_fValue); }
    void Apply(float /*_fDeltaTime*/) override { m_pTarget->SetValue(m_fSpeed); }
    void SetTarget(Game::IAlterable* _pTarget) override
    {
        m_pTarget = Game::AlterableCast<Game::IHasAlterableSpeed>(_pTarget);
    }

private:
    Game::IHasAlterableSpeed* m_pTarget = nullptr;
    float m_fSpeed;
};

// Counts the map's AlienDestroyed and CowDestroyed events while it lives.
class CDestroyedCounter
{
public:
    explicit CDestroyedCounter(TD::CMap& _Map) : m_Map(_Map)
    {
        m_Creep.Set(this, &CDestroyedCounter::OnCreep);
        m_Cow.Set(this, &CDestroyedCounter::OnCow);
        _Map.RegisterToEventAlienDestroyed(&m_Creep);
        _Map.RegisterToEventCowDestroyed(&m_Cow);
    }
    ~CDestroyedCounter()
    {
        m_Map.UnregisterFromEventAlienDestroyed(&m_Creep);
        m_Map.UnregisterFromEventCowDestroyed(&m_Cow);
    }
    CDestroyedCounter(const CDestroyedCounter&) = delete;
    CDestroyedCounter& operator=(const CDestroyedCounter&) = delete;

    int m_iCreeps = 0;
    int m_iCows = 0;

private:
    void OnCreep(TD::CCreep* /*_pCreep*/) { ++m_iCreeps; }
    void OnCow(TD::CCow* /*_pCow*/) { ++m_iCows; }

    TD::CMap& m_Map;
    Base::CEventMemberSubscriber<CDestroyedCounter, void(TD::CCreep*)> m_Creep;
    Base::CEventMemberSubscriber<CDestroyedCounter, void(TD::CCow*)> m_Cow;
};

class CreepFixture : public ActorTest::ActorFixture
{
protected:
    CreepFixture();

    // The field above; extra tile flags before the pastures are made, and
    // where the waypoint path ends.
    TD::CMap& MakeField(const std::vector<std::pair<TD::STileCoord, const TD::CTileFlag*>>& _ExtraFlags = {},
                        const CFloat2& _Exit = CFloat2(0.0f, 3.5f * TileSize));
    // A creep on the main entrance, started; a child of the map.
    TD::CCreep* SpawnCreep();
    // A creep in CarryCow holding the cow at a distance along the waypoints.
    TD::CCreep* CarryCowTo(TD::CCow* _pCow, float _fDistance);
    // A cow started on the pasture of the tile.
    TD::CCow* SpawnCow(uint8_t _uRow, uint8_t _uColumn);
    // A cow started at a point, holding no pasture.
    TD::CCow* SpawnCowAt(const CFloat2& _Position);
    // An open portal at the centre of the tile (flag it PortalDummy).
    TD::CPortal* SpawnPortal(uint8_t _uRow, uint8_t _uColumn, bool _bOpen = true);
    // Map updates at the fixed step until the predicate holds; false when
    // the limit came first.
    bool RunUntil(const std::function<bool()>& _Predicate, unsigned _uLimit = 2000);
    void Run(unsigned _uFrames);
    // A permanent modifier's data, for CSpeedSetter.
    Engine::CTypedResourceHandle<Game::CModifierData> MakeSpeedData(const char* _szName);

    template <class TState>
    static bool IsIn(const Base::CStateMachine& _Machine)
    {
        const Base::CState* pState = _Machine.GetCurrentState();
        return pState != nullptr && pState->IsTypeOf(TState::GetStaticType());
    }

    float EntranceLength() const { return 5.5f * TileSize; }
    CFloat2 GrabPoint() const { return ActorTest::ActorFixture::TileCenter(GrabRow, GrabColumn); }

    Engine::CTypedResourceHandle<TD::CCreepTemplate> m_CreepTemplate;
    Engine::CTypedResourceHandle<TD::CCowTemplate> m_CowTemplate;
    Engine::CTypedResourceHandle<TD::CObstacleTemplate> m_PortalTemplate;
    TD::CTYXPlayer m_Player;
    ObjectTest::CFakeHand m_Hand;
    // Open portals read how long they stay open (game parameter 64): for
    // the whole test.
    FieldTest::CFakeGameServices m_ObjectServices;
};
} // namespace CreepTest
