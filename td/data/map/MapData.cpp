/*
 * Holds a map's grid of tiles, converts between positions and cells, and keeps the paths of its
 * entrances. Tiles sit row after row in one matrix of owned pointers, where a null slot is a cell
 * without a tile, and a running count follows their creation and removal. A new map is one cell by
 * one: SetDimensions gives it its real grid, CreateTile fills the slots, and Reshape later adds or
 * drops a row or column at the far edge. Entrance paths are stored together by entrance ID, while
 * the return path is held apart.
 */
#include "td/data/map/MapData.h"

#include <cmath>
#include <utility>

#include "base/Assert.h"

namespace TD
{
CMapData::CMapData()
{
    // One empty slot, matching the one by one grid that SetDimensions insists on before it will
    // size the map.
    m_TileMatrix.Add(nullptr);
}

CMapData::~CMapData()
{
    // The size test is needed because destroying the last tile clears the matrix while this loop
    // may still have cells to visit.
    for (uint8_t uRow = 0; uRow < m_RowCount; ++uRow)
        for (uint8_t uColumn = 0; uColumn < m_ColumnCount; ++uColumn)
            if (IndexOf(uRow, uColumn) < m_TileMatrix.GetSize() && m_TileMatrix[IndexOf(uRow, uColumn)] != nullptr)
                DestroyTile(uRow, uColumn);
}

// Truncates each axis to a cell, then counts row by row. With 5 rows and 10 columns over a size of
// 100 by 50 from the origin, position (37, 22) gives row 2 and column 3, so index 23. The position
// must lie within the map, as nothing here checks it.
uint32_t CMapData::GetTileIndex(const CFloat2& _Position) const
{
    const float fRow = std::trunc((_Position.y - m_Position.y) * static_cast<float>(m_RowCount) / m_Size.y);
    const float fColumn = std::trunc((_Position.x - m_Position.x) * static_cast<float>(m_ColumnCount) / m_Size.x);
    // Going through int64_t keeps the conversion of a negative cell number defined, which a direct
    // cast from float to unsigned would not be.
    return m_ColumnCount * static_cast<uint32_t>(static_cast<int64_t>(fRow)) +
           static_cast<uint32_t>(static_cast<int64_t>(fColumn));
}

STileCoord CMapData::GetTileCoord(const CFloat2& _Position, bool _bClamp) const
{
    auto Axis = [_bClamp](float _fOffset, uint8_t _uCount, float _fExtent) -> uint8_t {
        // Tested before truncating, which would turn an offset of minus half a cell into cell 0.
        // Unclamped, 255 can mean outside because an axis has at most 255 cells, so its last index
        // is 254.
        if (_fOffset < 0.0f)
            return _bClamp ? 0 : 255;
        const float fCell = std::trunc(_fOffset * static_cast<float>(_uCount) / _fExtent);
        // Past the far edge the clamped result is the count itself, not the last cell: on 10
        // columns it is 10, for which GetTile returns null.
        if (_bClamp)
            return fCell < static_cast<float>(_uCount) ? static_cast<uint8_t>(fCell) : _uCount;
        // The low byte, as the cell number wraps; a cell beyond any number
        // (a zero extent) stays past the grid.
        return std::isfinite(fCell) ? static_cast<uint8_t>(static_cast<uint64_t>(std::fmod(fCell, 256.0f))) : 255;
    };
    STileCoord Coord;
    Coord.m_uColumn = Axis(_Position.x - m_Position.x, m_ColumnCount, m_Size.x);
    Coord.m_uRow = Axis(_Position.y - m_Position.y, m_RowCount, m_Size.y);
    return Coord;
}

// Column 3 of 10 over a width of 100 is centred 35 from the map's position. The map loader places
// entrances with this, so position, size and grid must be set before the tiles are read.
CFloat2 CMapData::GetTileCenter(uint8_t _uRow, uint8_t _uColumn) const
{
    return m_Position + CFloat2((static_cast<float>(_uColumn) + 0.5f) * m_Size.x / static_cast<float>(m_ColumnCount),
                                (static_cast<float>(_uRow) + 0.5f) * m_Size.y / static_cast<float>(m_RowCount));
}

Maths::CRectangle CMapData::GetTileRect(uint8_t _uRow, uint8_t _uColumn) const
{
    const float fWidth = m_Size.x / static_cast<float>(m_ColumnCount);
    const float fHeight = m_Size.y / static_cast<float>(m_RowCount);
    const CFloat2 Min = m_Position + CFloat2(static_cast<float>(_uColumn) * fWidth, static_cast<float>(_uRow) * fHeight);
    return Maths::CRectangle(Min, Min + CFloat2(fWidth, fHeight));
}

CTile* CMapData::GetTile(uint8_t _uRow, uint8_t _uColumn) const
{
    const size_t Index = IndexOf(_uRow, _uColumn);
    // Row and column are tested as well as the index, since a column past the edge would land on a
    // tile of the next row. The size test covers a matrix emptied by DestroyTile.
    return _uRow < m_RowCount && _uColumn < m_ColumnCount && Index < m_TileMatrix.GetSize() ? m_TileMatrix[Index]
                                                                                             : nullptr;
}

void CMapData::SetDimensions(uint8_t _uRows, uint8_t _uColumns)
{
    if (!(m_RowCount == 1 && m_ColumnCount == 1))
    {
        BASE_ASSERT_MSG(m_RowCount == 1 && m_ColumnCount == 1, "Cannot set dimension on already dimensionned map");
        return;
    }
    // The only tile may have come and gone already, emptying the matrix.
    if (GetTile(0, 0) != nullptr)
        DestroyTile(0, 0);
    m_RowCount = _uRows;
    m_ColumnCount = _uColumns;
    m_TileMatrix.Clear();
    m_TileMatrix.Reserve(static_cast<size_t>(_uRows) * _uColumns);
    // Null slots are added, not just room reserved, because CreateTile refuses an index beyond the
    // matrix's size.
    for (size_t i = 0; i < static_cast<size_t>(_uRows) * _uColumns; ++i)
        m_TileMatrix.Add(nullptr);
}

// The map keeps ownership of the returned tile. Null comes back for a cell outside the grid or one
// already filled, and the map loader then refuses the file.
CTile* CMapData::CreateTile(uint8_t _uRow, uint8_t _uColumn)
{
    if (!(_uRow < m_RowCount && _uColumn < m_ColumnCount) || IndexOf(_uRow, _uColumn) >= m_TileMatrix.GetSize())
    {
        Base::Assert(false, "_row < m_RowCount && _column < m_ColumnCount", "", 0);
        return nullptr;
    }
    CTile*& pSlot = m_TileMatrix[IndexOf(_uRow, _uColumn)];
    if (pSlot != nullptr)
    {
        Base::Assert(false, "m_TileMatrix[index] == NULL", "", 0);
        return nullptr;
    }
    pSlot = new CTile();
    ++m_uTileCount;
    return pSlot;
}

void CMapData::DestroyTile(uint8_t _uRow, uint8_t _uColumn)
{
    if (m_uTileCount == 0)
        return;
    if (!(_uRow < m_RowCount && _uColumn < m_ColumnCount) || IndexOf(_uRow, _uColumn) >= m_TileMatrix.GetSize())
    {
        Base::Assert(false, "_row < m_RowCount && _column < m_ColumnCount", "", 0);
        return;
    }
    CTile*& pSlot = m_TileMatrix[IndexOf(_uRow, _uColumn)];
    if (pSlot == nullptr)
    {
        Base::Assert(false, "m_TileMatrix[index] != NULL", "", 0);
        return;
    }
    delete pSlot;
    pSlot = nullptr;
    // Clearing removes the slot that pSlot refers to, so nothing may use it afterwards. The row
    // and column counts stay as they were.
    if (--m_uTileCount == 0)
        m_TileMatrix.Clear();
}

// Keeps tiles by row and column, not by index, and moves the same pointers over, so a kept tile
// stays at its address. Added cells start null until CreateTile fills them.
void CMapData::Reshape(uint8_t _uRows, uint8_t _uColumns)
{
    Base::CArray<CTile*> Matrix;
    Matrix.Reserve(static_cast<size_t>(_uRows) * _uColumns);
    for (uint8_t uRow = 0; uRow < _uRows; ++uRow)
        for (uint8_t uColumn = 0; uColumn < _uColumns; ++uColumn)
            Matrix.Add(uRow < m_RowCount && uColumn < m_ColumnCount ? GetTile(uRow, uColumn) : nullptr);
    // A dropped slot's tile would otherwise be lost with its memory and
    // still counted, so the map would never be complete again.
    for (size_t i = 0; i < m_TileMatrix.GetSize(); ++i)
    {
        // Uses the old column count, which laid out this matrix: going from 3 columns to 2, index
        // 5 is row 1, column 2, and its tile is dropped. The counts may therefore change only
        // after this loop.
        const uint8_t uRow = static_cast<uint8_t>(i / m_ColumnCount);
        const uint8_t uColumn = static_cast<uint8_t>(i % m_ColumnCount);
        if (m_TileMatrix[i] != nullptr && (uRow >= _uRows || uColumn >= _uColumns))
        {
            delete m_TileMatrix[i];
            --m_uTileCount;
        }
    }
    m_TileMatrix = std::move(Matrix);
    m_RowCount = _uRows;
    m_ColumnCount = _uColumns;
}

void CMapData::AddRow()
{
    // The count is a byte, so one more than 255 would wrap to 0 rows.
    if (m_RowCount == 255)
    {
        BASE_ASSERT(m_RowCount < 255);
        return;
    }
    Reshape(static_cast<uint8_t>(m_RowCount + 1), m_ColumnCount);
}

void CMapData::AddColumn()
{
    if (m_ColumnCount == 255)
    {
        BASE_ASSERT(m_ColumnCount < 255);
        return;
    }
    Reshape(m_RowCount, static_cast<uint8_t>(m_ColumnCount + 1));
}

void CMapData::RemoveRow()
{
    if (m_RowCount <= 1)
    {
        BASE_ASSERT(m_RowCount > 1);
        return;
    }
    Reshape(static_cast<uint8_t>(m_RowCount - 1), m_ColumnCount);
}

void CMapData::RemoveColumn()
{
    // As for rows: a grid without columns would have no tile to stand on.
    if (m_ColumnCount <= 1)
    {
        BASE_ASSERT(m_ColumnCount > 1);
        return;
    }
    Reshape(m_RowCount, static_cast<uint8_t>(m_ColumnCount - 1));
}

Base::CString CMapData::GetBackgroundName() const
{
    return m_Background.Get() != nullptr ? m_Background->GetName() : Base::CString();
}

void CMapData::SetMainEntrance(const CMapEntrance& _MainEntrance, const Maths::CLinearSpline& _Path)
{
    Base::Assert(_MainEntrance.IsValid(), "_mainEntrance.IsValid()", "", 0);
    m_MainEntrance = _MainEntrance;
    m_Splines[_MainEntrance.GetID()] = _Path;
}

void CMapData::AddSecondaryEntrance(const CMapEntrance& _SecondaryEntrance, const Maths::CLinearSpline& _Path)
{
    Base::Assert(m_Splines.find(_SecondaryEntrance.GetID()) == m_Splines.end(),
                 "m_Splines.Find(_secondaryEntrance.GetID()) == m_Splines.End()", "", 0);
    Base::Assert(_SecondaryEntrance.IsValid(), "_secondaryEntrance.IsValid()", "", 0);
    m_SecondaryEntrances[_SecondaryEntrance.GetID()] = _SecondaryEntrance;
    // The cached order lacks a newly added entrance, so the next lookup by index must rebuild it.
    m_bEntranceOrderKnown = false;
    m_Splines[_SecondaryEntrance.GetID()] = _Path;
}

// The index is a place in the iteration over the secondary entrances, not an entrance ID. Out of
// range, it asserts and falls back to the main entrance.
const CMapEntrance& CMapData::GetSecondaryEntrance(uint32_t _uIndex) const
{
    if (_uIndex >= GetSecondaryEntranceCount())
    {
        BASE_ASSERT(_uIndex < GetSecondaryEntranceCount());
        return m_MainEntrance;
    }
    // Walking the entrances to each one would cost a saver, or a wave that
    // sends its aliens from the last of them, the square of their count.
    if (!m_bEntranceOrderKnown)
    {
        m_EntranceOrder.clear();
        m_EntranceOrder.reserve(m_SecondaryEntrances.size());
        for (const auto& [uID, Entrance] : m_SecondaryEntrances)
            m_EntranceOrder.push_back(&Entrance);
        m_bEntranceOrderKnown = true;
    }
    return *m_EntranceOrder[_uIndex];
}

// Secondary entrances come first and any higher index means the main one. With two of them, 0 and
// 1 are secondary, while 2 and 0xFFFFFFFF both give the main entrance, without an assertion.
const CMapEntrance& CMapData::GetEntrance(uint32_t _uIndex) const
{
    return _uIndex < GetSecondaryEntranceCount() ? GetSecondaryEntrance(_uIndex) : m_MainEntrance;
}

// Null when no path is stored under the main entrance's ID, as after ClearPaths; the map saver
// refuses such a map.
const Maths::CLinearSpline* CMapData::GetMainEntranceSpline() const
{
    auto oFound = m_Splines.find(m_MainEntrance.GetID());
    return oFound != m_Splines.end() ? &oFound->second : nullptr;
}

const Maths::CLinearSpline* CMapData::GetSecondaryEntranceSpline(uint32_t _uIndex) const
{
    // Without this test GetSecondaryEntrance would fall back to the main entrance, and its path
    // would be returned as a secondary one.
    if (_uIndex >= GetSecondaryEntranceCount())
        return nullptr;
    auto oFound = m_Splines.find(GetSecondaryEntrance(_uIndex).GetID());
    return oFound != m_Splines.end() ? &oFound->second : nullptr;
}

void CMapData::SetWaypoints(const Maths::CLinearSpline& _Path)
{
    m_ToMainEntranceSpline = _Path;
    m_ToMainEntranceSpline.ComputeLength();
}

void CMapData::ClearPaths()
{
    m_Splines.clear();
    m_SecondaryEntrances.clear();
    // The cached order points at the entrances just cleared, so it must not be used again.
    m_bEntranceOrderKnown = false;
}

// Returns the first path that gives a distance for the position, without comparing the paths: the
// return path if asked for, then the entrance paths. When none does, the result is null and the
// caller's distance, if wanted, becomes -1.
const Maths::CLinearSpline* CMapData::FindClosestSpline(const CFloat2& _Position, float* _pDistance,
                                                        bool _bWithReturnPath)
{
    auto Try = [&](Maths::CLinearSpline& _Path) {
        const float fDistance = _Path.GetDistanceAtPosition(_Position);
        if (fDistance == -1.0f)
            return false;
        if (_pDistance != nullptr)
            *_pDistance = fDistance;
        return true;
    };
    if (_bWithReturnPath && Try(m_ToMainEntranceSpline))
        return &m_ToMainEntranceSpline;
    for (auto& [uID, Path] : m_Splines)
        if (Try(Path))
            return &Path;
    if (_pDistance != nullptr)
        *_pDistance = -1.0f;
    return nullptr;
}
} // namespace TD
