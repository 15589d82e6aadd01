// The tiles of a map made in code: a grid of square tiles from the origin.
#pragma once

#include <cstdint>

#include "base/maths/Spline.h"
#include "td/data/map/MapData.h"
#include "td/data/map/TileFlag.h"

namespace MapTest
{
inline void AddGrid(TD::CMapData& _Data, uint8_t _uRows, uint8_t _uColumns, float _fTileSize)
{
    _Data.SetDimensions(_uRows, _uColumns);
    _Data.SetSize(CFloat2(_fTileSize * _uColumns, _fTileSize * _uRows));
    for (uint8_t uRow = 0; uRow < _uRows; ++uRow)
        for (uint8_t uColumn = 0; uColumn < _uColumns; ++uColumn)
            _Data.CreateTile(uRow, uColumn);
}

// 4 rows of 8 tiles: the main entrance runs along row 1 from the left edge
// to the grab point at (1, 5), the waypoint path goes from there down to
// row 3 and left to the exit at the left edge. Pastures are the caller's.
inline void AddPathField(TD::CMapData& _Data, float _fTileSize)
{
    AddGrid(_Data, 4, 8, _fTileSize);
    _Data.GetTile(1, 5)->AddFlag(TD::CTileFlag::GrabPoint());
    const auto Centre = [&](float _fRow, float _fColumn) {
        return CFloat2((_fColumn + 0.5f) * _fTileSize, (_fRow + 0.5f) * _fTileSize);
    };
    Maths::CLinearSpline Entrance;
    Entrance.AddWaypoint(CFloat2(0.0f, 1.5f * _fTileSize));
    Entrance.AddWaypoint(Centre(1, 5));
    TD::CMapEntrance Main;
    Main.Set(1, 0, 8);
    _Data.SetMainEntrance(Main, Entrance);
    Maths::CLinearSpline Waypoints;
    Waypoints.AddWaypoint(Centre(1, 5));
    Waypoints.AddWaypoint(Centre(3, 5));
    Waypoints.AddWaypoint(CFloat2(0.0f, 3.5f * _fTileSize));
    _Data.SetWaypoints(Waypoints);
}
} // namespace MapTest
