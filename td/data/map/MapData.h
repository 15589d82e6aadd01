// The playing field as data: a grid of tiles laid over a rectangle of the
// world, its background and fence pictures, the entrances and the paths the
// aliens walk. The running map answers every geometric question through it.
// Loaded from "ahsmap" files (AhsMapFile.h) and only read during play.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "base/Array.h"
#include "base/maths/Rectangle.h"
#include "base/maths/Spline.h"
#include "base/maths/Vector2.h"
#include "engine/render/Material.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceHandle.h"
#include "td/data/map/PastureOccupant.h"
#include "td/data/map/TileFlag.h"

namespace TD
{
class CTile
{
    BASE_DECLARE_ROOT_TYPE(CTile)
public:
    virtual ~CTile() = default;

    uint32_t GetFlags() const { return m_Flags.GetValue(); }
    void AddFlag(const CTileFlag& _Flag) { m_Flags.GetValue() |= _Flag.GetValue(); }
    void RemoveFlag(const CTileFlag& _Flag) { m_Flags.GetValue() &= ~_Flag.GetValue(); }
    // All of the flag's bits: None is on every tile.
    bool HasFlag(const CTileFlag& _Flag) const { return (m_Flags.GetValue() & _Flag.GetValue()) == _Flag.GetValue(); }
    bool IsPath() const { return HasFlag(CTileFlag::Path()); }
    bool IsMainEntrance() const { return HasFlag(CTileFlag::MainEntrance()); }
    bool IsGrabPoint() const { return HasFlag(CTileFlag::GrabPoint()); }
    // The tool's UseOn for a tile: the tile's side of the double dispatch
    // that actors have in Accept. Any tool with a UseOn(CTile*) will do, so
    // the map's data needs nothing of the tools.
    template <class TTool> void ApplyTool(TTool* _pTool)
    {
        if (_pTool != nullptr)
            _pTool->UseOn(this);
    }

private:
    CTileFlag m_Flags;
};

class CMapEntrance
{
    BASE_DECLARE_ROOT_TYPE(CMapEntrance)
public:
    virtual ~CMapEntrance() = default;

    // The identifier is the entrance tile's index.
    void Set(uint8_t _uRow, uint8_t _uColumn, uint8_t _uColumnCount)
    {
        m_uID = static_cast<uint32_t>(_uRow) * _uColumnCount + _uColumn;
        m_bValid = true;
    }
    bool IsValid() const { return m_bValid; }
    uint32_t GetID() const { return m_uID; }
    bool operator<(const CMapEntrance& _Other) const { return m_uID < _Other.m_uID; }

    CTile* m_pTile = nullptr;
    CFloat2 m_Position;

private:
    bool m_bValid = false;
    uint32_t m_uID = 0;
};

// A pasture's occupant, read and set as a plain pointer. One leaving (the
// slot set to null) is counted where the map asks it to be: a search for a
// free pasture that found none need not look again until one is freed.
class CPastureOccupantSlot
{
public:
    CPastureOccupantSlot() = default;
    CPastureOccupantSlot(const CPastureOccupantSlot&) = default;
    CPastureOccupantSlot& operator=(const CPastureOccupantSlot&) = default;
    CPastureOccupantSlot& operator=(IPastureOccupant* _pOccupant)
    {
        if (m_pOccupant != nullptr && _pOccupant == nullptr && m_pFreedCount != nullptr)
            ++*m_pFreedCount;
        m_pOccupant = _pOccupant;
        return *this;
    }
    operator IPastureOccupant*() const { return m_pOccupant; }
    IPastureOccupant* Get() const { return m_pOccupant; }
    // Where the freeings are counted; null: nowhere.
    void CountFreeingsIn(uint64_t* _pFreedCount) { m_pFreedCount = _pFreedCount; }

private:
    IPastureOccupant* m_pOccupant = nullptr;
    uint64_t* m_pFreedCount = nullptr;
};

class CPasture
{
    BASE_DECLARE_ROOT_TYPE(CPasture)
public:
    CPasture() = default;
    CPasture(CTile* _pTile, const CFloat2& _Position, uint32_t _uIndex)
        : m_pTile(_pTile), m_Position(_Position), m_uIndex(_uIndex)
    {
    }
    CPasture(const CPasture&) = default;
    CPasture& operator=(const CPasture&) = default;
    virtual ~CPasture() = default;

    CTile* m_pTile = nullptr;
    CFloat2 m_Position;
    // The cow that belongs here, not owned.
    CPastureOccupantSlot m_pOccupant;
    uint32_t m_uIndex = 0;
};

// {column, row}.
struct STileCoord
{
    uint8_t m_uColumn = 0;
    uint8_t m_uRow = 0;
    bool operator==(const STileCoord&) const = default;
};

class CMapData : public Engine::IResource
{
    BASE_DECLARE_TYPE(CMapData, Engine::IResource)
public:
    CMapData();
    ~CMapData() override;
    CMapData(const CMapData&) = delete;
    CMapData& operator=(const CMapData&) = delete;

    virtual bool IsComplete() const { return m_uTileCount == static_cast<uint32_t>(m_RowCount) * m_ColumnCount; }

    uint8_t GetRowCount() const { return m_RowCount; }
    uint8_t GetColumnCount() const { return m_ColumnCount; }
    uint32_t GetTileCount() const { return m_uTileCount; }
    const CFloat2& GetPosition() const { return m_Position; }
    void SetPosition(const CFloat2& _Position) { m_Position = _Position; }
    void SetPositionX(float _fX) { m_Position.x = _fX; }
    void SetPositionY(float _fY) { m_Position.y = _fY; }
    const CFloat2& GetSize() const { return m_Size; }
    void SetSize(const CFloat2& _Size) { m_Size = _Size; }
    void SetSizeX(float _fWidth) { m_Size.x = _fWidth; }
    void SetSizeY(float _fHeight) { m_Size.y = _fHeight; }

    // No range check: for points on the grid.
    uint32_t GetTileIndex(const CFloat2& _Position) const;
    STileCoord GetTileCoord(const CFloat2& _Position, bool _bClamp) const;
    CFloat2 GetTileCenter(uint8_t _uRow, uint8_t _uColumn) const;
    Maths::CRectangle GetTileRect(uint8_t _uRow, uint8_t _uColumn) const;
    CTile* GetTile(uint8_t _uRow, uint8_t _uColumn) const;

    // Only on a 1 x 1 map.
    void SetDimensions(uint8_t _uRows, uint8_t _uColumns);
    CTile* CreateTile(uint8_t _uRow, uint8_t _uColumn);
    void DestroyTile(uint8_t _uRow, uint8_t _uColumn);
    // Editing the grid's shape: a row or a column more or less at the end,
    // the other tiles keeping their row and column. Tiles in a dropped row or
    // column are destroyed. The grid keeps at least one row and one column
    // and at most 255 of each.
    void AddRow();
    void AddColumn();
    void RemoveRow();
    void RemoveColumn();

    void SetBackground(const Engine::CTypedResourceHandle<Engine::CMaterial>& _Material) { m_Background = _Material; }
    const Engine::CTypedResourceHandle<Engine::CMaterial>& GetBackground() const { return m_Background; }
    Base::CString GetBackgroundName() const;
    void SetBackgroundSize(const CFloat2& _Size) { m_BackgroundRect.m_Max = m_BackgroundRect.m_Min + _Size; }
    const Maths::CRectangle& GetBackgroundRect() const { return m_BackgroundRect; }

    Maths::CRectangle m_FenceRect;
    Engine::CTypedResourceHandle<Engine::CMaterial> m_FenceMaterial;

    void SetMainEntrance(const CMapEntrance& _MainEntrance, const Maths::CLinearSpline& _Path);
    void AddSecondaryEntrance(const CMapEntrance& _SecondaryEntrance, const Maths::CLinearSpline& _Path);
    const CMapEntrance& GetMainEntrance() const { return m_MainEntrance; }
    uint32_t GetSecondaryEntranceCount() const { return static_cast<uint32_t>(m_SecondaryEntrances.size()); }
    uint32_t GetEntranceCount() const { return GetSecondaryEntranceCount() + 1; }
    // In identifier order.
    const CMapEntrance& GetSecondaryEntrance(uint32_t _uIndex) const;
    // An index past the secondary entrances designates the main entrance.
    const CMapEntrance& GetEntrance(uint32_t _uIndex) const;
    static int32_t GetMainEntranceIndex() { return -1; }
    const Maths::CLinearSpline* GetMainEntranceSpline() const;
    const Maths::CLinearSpline* GetSecondaryEntranceSpline(uint32_t _uIndex) const;
    void SetWaypoints(const Maths::CLinearSpline& _Path);
    const Maths::CLinearSpline& GetWaypoints() const { return m_ToMainEntranceSpline; }
    void ClearPaths();
    // The first path through the point: the return path first when asked,
    // then by entrance identifier. Null and -1 when none passes there.
    const Maths::CLinearSpline* FindClosestSpline(const CFloat2& _Position, float* _pDistance,
                                                  bool _bWithReturnPath);

private:
    size_t IndexOf(uint8_t _uRow, uint8_t _uColumn) const { return static_cast<size_t>(_uRow) * m_ColumnCount + _uColumn; }
    // The matrix rebuilt row by row for the new counts: kept tiles move to
    // their new index, those outside are destroyed, new slots are empty.
    void Reshape(uint8_t _uRows, uint8_t _uColumns);

    CMapEntrance m_MainEntrance;
    std::map<uint32_t, CMapEntrance> m_SecondaryEntrances;
    // The secondary entrances in identifier order, for reaching the N-th at
    // once; made again after the entrances change.
    mutable std::vector<const CMapEntrance*> m_EntranceOrder;
    mutable bool m_bEntranceOrderKnown = false;
    std::map<uint32_t, Maths::CLinearSpline> m_Splines;
    Maths::CLinearSpline m_ToMainEntranceSpline;
    Base::CArray<CTile*> m_TileMatrix;
    CFloat2 m_Position;
    CFloat2 m_Size;
    Maths::CRectangle m_BackgroundRect;
    Engine::CTypedResourceHandle<Engine::CMaterial> m_Background;
    uint8_t m_RowCount = 1;
    uint8_t m_ColumnCount = 1;
    uint32_t m_uTileCount = 0;
};
} // namespace TD
