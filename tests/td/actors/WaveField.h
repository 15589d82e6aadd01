// The field the wave tests share, in the started game: 4 x 8 tiles of 77
// pixels; the entrance path runs along row 1 from the left edge to the grab
// point at (1, 5), the waypoints go down column 5 to row 3 and back left to
// the edge. And the wave: its creeps one every half second on the main
// entrance until none is left.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/EventSubscriber.h"
#include "base/maths/Spline.h"
#include "engine/resources/ResourceManager.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/Creep.h"
#include "td/data/map/MapData.h"
#include "td/data/map/TileFlag.h"
#include "td/field/Map.h"
#include "tests/td/field/MapGrid.h"

namespace WaveTest
{
constexpr float TileSize = 77.0f;

inline CFloat2 Center(uint8_t _uRow, uint8_t _uColumn)
{
    return CFloat2((_uColumn + 0.5f) * TileSize, (_uRow + 0.5f) * TileSize);
}

// Counts the cows the field loses (its CowDestroyed event).
class CCowsLost : public Base::CEventSubscriber<void(TD::CCow*)>
{
public:
    void Call(TD::CCow* /*_pCow*/) override { ++m_iCount; }
    int m_iCount = 0;
};

// The entrance path at the height _fPathRow (in tiles) along row 1;
// pastures on the tiles given (row, column).
inline std::unique_ptr<TD::CMap>
MakeWaveField(const std::string& _strName,
              const std::vector<std::pair<uint8_t, uint8_t>>& _Pastures, float _fPathRow = 1.5f)
{
    auto Data = Engine::GetResourceManager().GetNamedResource<TD::CMapData>(_strName);
    MapTest::AddGrid(*Data, 4, 8, TileSize);
    Data->GetTile(1, 5)->AddFlag(TD::CTileFlag::GrabPoint());
    for (const auto& [uRow, uColumn] : _Pastures)
        Data->GetTile(uRow, uColumn)->AddFlag(TD::CTileFlag::Pasture());
    const CFloat2 PathEnd(5.5f * TileSize, _fPathRow * TileSize);
    Maths::CLinearSpline Entrance;
    Entrance.AddWaypoint(CFloat2(0.0f, _fPathRow * TileSize));
    Entrance.AddWaypoint(PathEnd);
    TD::CMapEntrance Main;
    Main.Set(1, 0, 8);
    Data->SetMainEntrance(Main, Entrance);
    Maths::CLinearSpline Waypoints;
    Waypoints.AddWaypoint(PathEnd);
    Waypoints.AddWaypoint(Center(3, 5));
    Waypoints.AddWaypoint(CFloat2(0.0f, 3.5f * TileSize));
    Data->SetWaypoints(Waypoints);
    Data->SetLoaded();
    auto pMap = std::make_unique<TD::CMap>(Data, nullptr);
    pMap->Activate();
    pMap->CreatePastures();
    return pMap;
}

// Made by the manager, started on the main entrance, a child of the map.
inline TD::CCreep*
SpawnOnEntrance(TD::CTDActorManager& _Manager, TD::CMap& _Map,
                const Engine::CTypedResourceHandle<TD::CCreepTemplate>& _Template)
{
    TD::CCreep* pCreep = _Manager.CreateActor<TD::CCreep>(_Template);
    EXPECT_NE(pCreep, nullptr);
    if (pCreep == nullptr)
        return nullptr;
    pCreep->Activate();
    pCreep->SetEntrance(-1);
    pCreep->SetMap(&_Map);
    pCreep->Start();
    _Map.AddChildActor(std::unique_ptr<TD::CCreep>(pCreep));
    return pCreep;
}

// One creep of the list every 30 frames, _Update once a frame, until all
// came and none is left; a failure when 60 s of frames came first.
inline void RunWave(TD::CTDActorManager& _Manager, TD::CMap& _Map,
                    const std::vector<Engine::CTypedResourceHandle<TD::CCreepTemplate>>& _Wave,
                    const std::function<void()>& _Update)
{
    size_t uSpawned = 0;
    for (int iFrame = 0; iFrame < 60 * 60; ++iFrame)
    {
        if (uSpawned < _Wave.size() && iFrame % 30 == 0)
            SpawnOnEntrance(_Manager, _Map, _Wave[uSpawned++]);
        _Update();
        std::vector<TD::CCreep*> Creeps = _Map.All<TD::CCreep>().ToVector();
        if (uSpawned == _Wave.size() && Creeps.empty())
            return;
    }
    ADD_FAILURE() << "the wave never ended";
}
} // namespace WaveTest
