// The tiles of a map made in code: a grid of square tiles from the origin.
#pragma once

#include <cstdint>

#include "td/data/map/MapData.h"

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
} // namespace MapTest
