/*
 * Keeps the playing field of a level: its tiles, the actors on it, their drawing order, and its
 * zones, effects and pastures. Register lists an actor, raises the created events and then places
 * it on the tiles its bounds cover; Moved refreshes only those tiles, and Unregister takes it off
 * the lists before the destroyed events. Grid queries go through CMapData and answer with zero or
 * null values when it is missing. Removing from a list leaves a hole that a later read closes.
 * Actors handed over for deletion wait for a later Update, and zones removed during the zone pass
 * wait for its end.
 */
#include "td/field/Map.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

#include "base/Assert.h"
#include "base/maths/Color.h"
#include "engine/render/RenderTarget.h"
#include "td/field/MapZone.h"
#include "td/field/RenderableByMap.h"

namespace TD
{
namespace
{
// A footprint by its corners and the grid it lies on; never 0, the note's
// "unknown".
uint64_t FootprintKey(const STileCoord& _Min, const STileCoord& _Max, uint8_t _uRows, uint8_t _uColumns)
{
    // Each value has its own byte, and bit 48 keeps the key from being 0 when all of them are. Row
    // 2, columns 3 to 4, on a grid of 10 rows by 12 columns gives 0x01020302040A0C. The grid size
    // belongs to the key because the same corners mean other tile indices when the column count
    // changes.
    return (uint64_t{1} << 48) | (uint64_t{_Min.m_uRow} << 40) | (uint64_t{_Min.m_uColumn} << 32) |
           (uint64_t{_Max.m_uRow} << 24) | (uint64_t{_Max.m_uColumn} << 16) | (uint64_t{_uRows} << 8) | _uColumns;
}

// Bit for bit, so a shared copy gives exactly what a copy of one's own
// would (-0 and 0 are not the same waypoint here).
bool HasWaypointsOf(const Maths::CLinearSpline& _Path, const Maths::CLinearSpline& _Source)
{
    const unsigned uCount = _Path.GetWaypointCount();
    if (uCount != _Source.GetWaypointCount())
        return false;
    for (unsigned i = 0; i < uCount; ++i)
    {
        const CFloat2& A = _Path.GetWaypoint(i);
        const CFloat2& B = _Source.GetWaypoint(i);
        if (std::bit_cast<uint32_t>(A.x) != std::bit_cast<uint32_t>(B.x) ||
            std::bit_cast<uint32_t>(A.y) != std::bit_cast<uint32_t>(B.y))
            return false;
    }
    return true;
}

} // namespace

CMap::CMap(const Engine::CTypedResourceHandle<CMapData>& _MapData, IMapLevel* _pLevel)
    : m_MapData(_MapData), m_pLevel(_pLevel), m_Position(0.0f, 0.0f)
{
    m_LoadedSubscriber.Set(this, &CMap::OnMapDataLoaded);
    // The lists count into the map's own members through these pointers. The iterator count also
    // steers them: CMapActorList::Read does not close holes while it is above zero.
    for (SFamily& Family : m_Families)
        Family.m_List = CMapActorList(&m_uListEntriesLookedAt, &m_uListIterators);
    if (CMapData* pData = m_MapData.Get())
    {
        if (pData->IsLoaded())
            OnMapDataLoaded();
        else
            pData->RegisterToEventLoaded(&m_LoadedSubscriber);
    }
}

// Tears down in an order that keeps the map usable for as long as something may call back into it.
// The loop over m_AttachedActors relies on SetMap(nullptr) taking the actor out of that set, as
// ForgetActor does; otherwise it would never end.
CMap::~CMap()
{
    Deactivate();
    if (CMapData* pData = m_MapData.Get())
        pData->UnregisterFromEventLoaded(&m_LoadedSubscriber);
    m_ZonesToDelete.clear();
    m_Zones.clear();
    // The map deletes what it owns: the actors that left the field, its
    // effects and its children (projectiles, obstacles...), which reach back
    // to it as they go, so they go while it is whole.
    m_ActorsToDelete.clear();
    {
        // Moved out first: each one leaves the map's list as it goes.
        auto Effects = std::move(m_Effects);
        // A moved-from container has no promised contents, so it is emptied outright. An effect
        // that calls DetachEffect while being deleted then finds no entry and only leaves the draw
        // list.
        m_Effects.clear();
    }
    DestroyAllChildActors();
    // Actors others own that still stand on the map stop doing so; their
    // owners delete them.
    while (!m_AttachedActors.empty())
        (*m_AttachedActors.begin())->SetMap(nullptr);
    m_DrawList.clear();
    m_DrawSlots.clear();
    m_uDrawHoles = 0;
    // Whoever still listens (a script's handler kept past the level it
    // watched) hears nothing more: the events go with the map.
    for (std::unique_ptr<CActorEventSlot>& pSlot : m_EventSlots)
        if (pSlot != nullptr)
            pSlot->RemoveAllSubscribers();
    m_PositionChanged.RemoveAllSubscribers();
    m_CogGenerated.RemoveAllSubscribers();
    m_ActorCreated.RemoveAllSubscribers();
    m_ActorDestroyed.RemoveAllSubscribers();
}

void CMap::OnMapDataLoaded()
{
    CMapData* pData = m_MapData.Get();
    if (pData == nullptr)
        return;
    pData->UnregisterFromEventLoaded(&m_LoadedSubscriber);
    const size_t TileCount = static_cast<size_t>(pData->GetRowCount()) * pData->GetColumnCount();
    m_Tiles.clear();
    m_Tiles.reserve(TileCount);
    // Row by row, the order GetTile's index counts on: with 12 columns, row 2 and column 3 are
    // entry 27. A missing tile still takes a null entry, so those after it keep their index. The
    // tiles are copies, so changing them leaves the map data as it was.
    for (uint8_t uRow = 0; uRow < pData->GetRowCount(); ++uRow)
        for (uint8_t uColumn = 0; uColumn < pData->GetColumnCount(); ++uColumn)
        {
            const CTile* pTile = pData->GetTile(uRow, uColumn);
            m_Tiles.push_back(pTile != nullptr ? std::make_unique<CTile>(*pTile) : nullptr);
        }
    for (SFamily& Family : m_Families)
        Family.m_Tiles.assign(TileCount, CMapActorList(&m_uListEntriesLookedAt, &m_uListIterators));
    m_ActorTiles.assign(TileCount, CMapActorList(&m_uListEntriesLookedAt, &m_uListIterators));
    // The lists start again empty: no footprint noted before holds.
    m_uRegistrySerial = NewRegistrySerial();
    m_Transformation.SetIdentity();
}

uint64_t CMap::NewRegistrySerial()
{
    // Shared by all maps of the process and atomic, so no two registries get the same number even
    // when built on different threads. An actor's note from another map or an earlier load
    // therefore cannot pass for a current one.
    static std::atomic<uint64_t> s_uLast{0};
    return ++s_uLast;
}

// Deletes what was queued, runs the base class's update, then updates the zones. The deletion
// comes before the silence test, so it goes on for a silenced map. When the map is silenced or the
// base update answers false, the zones are skipped.
bool CMap::Update(float _fDeltaTime)
{
    // Destroyed since the last frame, perhaps from inside their own events.
    // One whose method or state change still runs (this update was reached
    // from inside it) waits for the next.
    if (!m_ActorsToDelete.empty())
    {
        // Swapped out first because an actor may queue another one as it is deleted. That one,
        // like the running actors put back below, lands in m_ActorsToDelete for the next update
        // and does not disturb this walk.
        std::vector<std::unique_ptr<Base::CActor>> ToDelete;
        ToDelete.swap(m_ActorsToDelete);
        for (std::unique_ptr<Base::CActor>& pActor : ToDelete)
        {
            if (pActor->IsRunning())
                m_ActorsToDelete.push_back(std::move(pActor));
        }
        ToDelete.clear();
    }
    if (m_bSilent || !Base::CActor::Update(_fDeltaTime))
        return false;
    // While this is set, RemoveZone only queues. Erasing at once would shift the later zones down
    // under the index, skipping one, and could delete the zone whose Update is running.
    m_bUpdatingZones = true;
    // By index: a zone may add another during the pass.
    for (size_t i = 0; i < m_Zones.size() && !m_bSilent; ++i)
        m_Zones[i]->Update(_fDeltaTime);
    m_bUpdatingZones = false;
    for (IMapZone* pZone : m_ZonesToDelete)
        EraseZone(pZone);
    m_ZonesToDelete.clear();
    return true;
}

// Stops the map without dismantling it: the lists and the drawing stay as they are, but zones are
// no longer updated and the map-wide created, destroyed and position events are no longer called.
void CMap::Silence()
{
    m_bSilent = true;
    // Switched off, its actors are passed over by an update under way.
    for (CActorNode* pNode = GetNode()->GetFirstChild(); pNode != nullptr; pNode = pNode->GetNextSibling())
        pNode->m_Data->Deactivate();
}

void CMap::Render(Engine::CRenderTarget*& _pTarget)
{
    const Maths::CTransformation Top = _pTarget->PushTransformation();
    Maths::CTransformation Combined;
    Top.Multiply(m_Transformation, &Combined);
    _pTarget->SetTransformation(Combined);
    const CMapData* pData = m_MapData.Get();
    if (pData != nullptr && pData->GetBackground().IsValidHandle())
        _pTarget->AddQuad(pData->GetBackgroundRect(), pData->GetBackground(), colorWhite());

    // Nearly sorted from the last frame: the stable sort keeps equal keys in
    // the order they have had since they were registered.
    CloseDrawListHoles();
    m_SortScratch.clear();
    m_SortScratch.reserve(m_DrawList.size());
    for (IRenderableByMap* pRenderable : m_DrawList)
        m_SortScratch.emplace_back(pRenderable->GetRenderKey(), pRenderable);
    if (!std::is_sorted(m_SortScratch.begin(), m_SortScratch.end(),
                        [](const auto& _A, const auto& _B) { return _A.first < _B.first; }))
    {
        std::stable_sort(m_SortScratch.begin(), m_SortScratch.end(),
                         [](const auto& _A, const auto& _B) { return _A.first < _B.first; });
        for (size_t i = 0; i < m_SortScratch.size(); ++i)
        {
            m_DrawList[i] = m_SortScratch[i].second;
            // The slot has to follow the item, or RemoveFromDrawList would blank another item's
            // place. A list still in order skips both the sort and this rewriting.
            m_DrawSlots[m_DrawList[i]] = i;
        }
    }
    // Walks the scratch pairs rather than m_DrawList, so something added or removed while drawing
    // does not shift the loop. A renderable removed midway is still drawn this frame, so it must
    // not be deleted before the loop ends.
    for (size_t i = 0; i < m_SortScratch.size(); ++i)
        m_SortScratch[i].second->Render(_pTarget);

    if (pData != nullptr && pData->m_FenceMaterial.IsValidHandle())
        _pTarget->AddQuad(pData->m_FenceRect, pData->m_FenceMaterial, colorWhite());
    _pTarget->PopTransformation();
}

// Geometry ---------------------------------------------------------------

uint8_t CMap::GetRowCount() const
{
    const CMapData* pData = m_MapData.Get();
    return pData != nullptr ? pData->GetRowCount() : 0;
}

uint8_t CMap::GetColumnCount() const
{
    const CMapData* pData = m_MapData.Get();
    return pData != nullptr ? pData->GetColumnCount() : 0;
}

STileCoord CMap::GetTileCoord(const CFloat2& _Position, bool _bClamp) const
{
    const CMapData* pData = m_MapData.Get();
    return pData != nullptr ? pData->GetTileCoord(_Position, _bClamp) : STileCoord();
}

STileCoord CMap::GetClampedTile(const CFloat2& _Position) const
{
    return GetTileCoord(_Position, true);
}

CFloat2 CMap::GetTileCenter(uint8_t _uRow, uint8_t _uColumn) const
{
    const CMapData* pData = m_MapData.Get();
    return pData != nullptr ? pData->GetTileCenter(_uRow, _uColumn) : CFloat2(0.0f, 0.0f);
}

Maths::CRectangle CMap::GetTileRect(uint8_t _uRow, uint8_t _uColumn) const
{
    const CMapData* pData = m_MapData.Get();
    return pData != nullptr ? pData->GetTileRect(_uRow, _uColumn) : Maths::CRectangle();
}

CTile* CMap::GetTile(uint8_t _uRow, uint8_t _uColumn) const
{
    const CMapData* pData = m_MapData.Get();
    if (pData == nullptr || _uRow >= pData->GetRowCount() || _uColumn >= pData->GetColumnCount())
        return nullptr;
    const size_t Index = static_cast<size_t>(_uRow) * pData->GetColumnCount() + _uColumn;
    // The tiles are copied once the data has loaded, so the index is checked against the list as
    // well as the grid. Null also stands for a tile the data lacks.
    return Index < m_Tiles.size() ? m_Tiles[Index].get() : nullptr;
}

const Maths::CLinearSpline& CMap::GetWaypoints() const
{
    static const Maths::CLinearSpline s_None;
    const CMapData* pData = m_MapData.Get();
    return pData != nullptr ? pData->GetWaypoints() : s_None;
}

const Maths::CLinearSpline* CMap::FindClosestSpline(const CFloat2& _Position, float* _pDistance,
                                                    bool _bWithReturnPath) const
{
    CMapData* pData = m_MapData.Get();
    if (pData == nullptr)
    {
        if (_pDistance != nullptr)
            *_pDistance = -1.0f;
        return nullptr;
    }
    return pData->FindClosestSpline(_Position, _pDistance, _bWithReturnPath);
}

float CMap::GetTileWidth() const
{
    const CMapData* pData = m_MapData.Get();
    return pData != nullptr ? pData->GetSize().x / static_cast<float>(pData->GetColumnCount()) : 0.0f;
}

float CMap::GetTileHeight() const
{
    const CMapData* pData = m_MapData.Get();
    return pData != nullptr ? pData->GetSize().y / static_cast<float>(pData->GetRowCount()) : 0.0f;
}

bool CMap::IsValidTile(const STileCoord& _Coord) const
{
    return _Coord.m_uColumn < GetColumnCount() && _Coord.m_uRow < GetRowCount();
}

CTile* CMap::GetTileAtPosition(const CFloat2& _Position) const
{
    // Without rows or columns the subtractions below would give -1, which is 255 as a uint8_t.
    // With a grid, a position off the field is clamped to a tile on it instead of answering null.
    if (!HasGrid())
        return nullptr;
    const STileCoord Coord = GetClampedTile(_Position);
    return GetTile(std::min<uint8_t>(Coord.m_uRow, GetRowCount() - 1),
                   std::min<uint8_t>(Coord.m_uColumn, GetColumnCount() - 1));
}

const Maths::CLinearSpline* CMap::GetSplineFromEntrance(int32_t _iEntrance) const
{
    const CMapData* pData = m_MapData.Get();
    if (pData == nullptr)
        return nullptr;
    if (_iEntrance == CMapData::GetMainEntranceIndex())
        return pData->GetMainEntranceSpline();
    if (_iEntrance < 0)
        return nullptr;
    return pData->GetSecondaryEntranceSpline(static_cast<uint32_t>(_iEntrance));
}

// Calls the action for cells whose centre lies within the range plus half a tile of the position.
// With 77-pixel tiles and a range of 1 the radius is 115.5: from a tile's centre, the side
// neighbours at 77 and the diagonal ones at about 109 are in. With a range of 2 it is 192.5, and
// the corners at about 218 are out.
void CMap::ForEachCellInRange(const CFloat2& _Position, float _fRange, const CellAction& _Action) const
{
    // The grid has at most 255 tiles a side: a larger range reaches no more.
    if (!(_fRange >= 0.0f))
        return;
    const float fRange = std::min(_fRange, 512.0f);
    const STileCoord Coord = GetClampedTile(_Position);
    const float fRadius = GetTileWidth() * (fRange + 0.5f);
    const float fRadius2 = fRadius * fRadius;
    // Only a box around the clamped tile is measured: a range of 1.5 at row 4 gives rows 3 to 5.
    // Signed integers let the box start below zero before it is cut to the grid.
    const int32_t iBack = static_cast<int32_t>(std::floor(fRange));
    const int32_t iRowEnd = static_cast<int32_t>(std::trunc(static_cast<float>(Coord.m_uRow) + fRange));
    const int32_t iColumnEnd = static_cast<int32_t>(std::trunc(static_cast<float>(Coord.m_uColumn) + fRange));
    const int32_t iRowCount = GetRowCount();
    const int32_t iColumnCount = GetColumnCount();
    for (int32_t iRow = std::max(0, Coord.m_uRow - iBack); iRow <= iRowEnd && iRow < iRowCount; ++iRow)
    {
        for (int32_t iColumn = std::max(0, Coord.m_uColumn - iBack); iColumn <= iColumnEnd && iColumn < iColumnCount;
             ++iColumn)
        {
            const uint8_t uRow = static_cast<uint8_t>(iRow);
            const uint8_t uColumn = static_cast<uint8_t>(iColumn);
            const CFloat2 Offset = _Position - GetTileCenter(uRow, uColumn);
            if (Offset.x * Offset.x + Offset.y * Offset.y <= fRadius2)
                _Action(uRow, uColumn);
        }
    }
}

// Grid walks ----------------------------------------------------------------

void CMap::ForEachTile(const TileAction& _Action) const
{
    const uint8_t uRows = GetRowCount();
    const uint8_t uColumns = GetColumnCount();
    for (uint8_t uRow = 0; uRow < uRows; ++uRow)
        for (uint8_t uColumn = 0; uColumn < uColumns; ++uColumn)
            _Action(uRow, uColumn, GetTile(uRow, uColumn));
}

void CMap::ForEachTileWithFlag(const CTileFlag& _Flag, const TileAction& _Action) const
{
    ForEachTile([&](uint8_t _uRow, uint8_t _uColumn, CTile* _pTile) {
        if (_pTile != nullptr && _pTile->HasFlag(_Flag))
            _Action(_uRow, _uColumn, _pTile);
    });
}

std::optional<STileCoord> CMap::FindFirstTileWithFlag(const CTileFlag& _Flag, std::optional<STileCoord> _Except) const
{
    const uint8_t uRows = GetRowCount();
    const uint8_t uColumns = GetColumnCount();
    for (uint8_t uRow = 0; uRow < uRows; ++uRow)
    {
        for (uint8_t uColumn = 0; uColumn < uColumns; ++uColumn)
        {
            const STileCoord Coord{uColumn, uRow};
            const CTile* pTile = GetTile(uRow, uColumn);
            // An empty _Except compares unequal to every coordinate, so nothing is left out then.
            // The scan goes row by row, so the match with the lowest row wins, then the lowest
            // column.
            if (pTile != nullptr && pTile->HasFlag(_Flag) && Coord != _Except)
                return Coord;
        }
    }
    return std::nullopt;
}

namespace
{
// (row step, column step), in the order the neighbours are listed.
constexpr int8_t FourSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int8_t EightSteps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
} // namespace

CMap::CNeighbours CMap::GetFourNeighbours(uint8_t _uRow, uint8_t _uColumn) const
{
    return StepsOnGrid(_uRow, _uColumn, FourSteps, 4);
}

CMap::CNeighbours CMap::GetEightNeighbours(uint8_t _uRow, uint8_t _uColumn) const
{
    return StepsOnGrid(_uRow, _uColumn, EightSteps, 8);
}

// Neighbours off the grid are left out: on a grid of at least 2 by 2, the tile at row 0, column 0
// has two neighbours with the four steps and three with the eight. The sums are signed so that a
// step to -1 is seen as such instead of wrapping to 255.
CMap::CNeighbours CMap::StepsOnGrid(uint8_t _uRow, uint8_t _uColumn, const int8_t (*_pSteps)[2], size_t _Count) const
{
    CNeighbours Result;
    const int32_t iRows = GetRowCount();
    const int32_t iColumns = GetColumnCount();
    for (size_t i = 0; i < _Count; ++i)
    {
        const int32_t iRow = _uRow + _pSteps[i][0];
        const int32_t iColumn = _uColumn + _pSteps[i][1];
        if (iRow >= 0 && iColumn >= 0 && iRow < iRows && iColumn < iColumns)
            Result.m_Tiles[Result.m_uCount++] = STileCoord{static_cast<uint8_t>(iColumn), static_cast<uint8_t>(iRow)};
    }
    return Result;
}

// Gives callers with the same source one shared copy of the path. The list holds weak pointers, so
// it does not keep a copy alive, and dead entries are swept as the search passes them. Changing
// the waypoints of a copy changes them for all who hold it, and the next call no longer matches it
// and makes a fresh one.
std::shared_ptr<Maths::CLinearSpline> CMap::TakePath(const Maths::CLinearSpline& _Source)
{
    for (auto oIter = m_TakenPaths.begin(); oIter != m_TakenPaths.end();)
    {
        std::shared_ptr<Maths::CLinearSpline> pPath = oIter->second.lock();
        if (pPath == nullptr)
        {
            oIter = m_TakenPaths.erase(oIter);
            continue;
        }
        // The address alone is not enough: the source may have been edited since, or another
        // spline may now lie where it was.
        if (oIter->first == &_Source && HasWaypointsOf(*pPath, _Source))
            return pPath;
        ++oIter;
    }
    auto pPath = std::make_shared<Maths::CLinearSpline>(_Source);
    m_TakenPaths.emplace_back(&_Source, pPath);
    return pPath;
}

// Registration -------------------------------------------------------------

void CMap::ComputeFootprintCorners(const CMapActor* _pActor, const CFloat2& _Position, STileCoord* _pMin,
                                   STileCoord* _pMax) const
{
    const Maths::CRectangle Box = _pActor->GetBoundsAt(_Position);
    *_pMin = GetClampedTile(Box.m_Min);
    *_pMax = GetClampedTile(Box.m_Max);
}

void CMap::ComputeFootprint(const STileCoord& _Min, const STileCoord& _Max, std::vector<uint32_t>* _pTiles) const
{
    _pTiles->clear();
    const uint32_t uColumnCount = GetColumnCount();
    const uint32_t uRowCount = GetRowCount();
    for (uint32_t uColumn = _Min.m_uColumn; uColumn <= _Max.m_uColumn && uColumn < uColumnCount; ++uColumn)
        for (uint32_t uRow = _Min.m_uRow; uRow <= _Max.m_uRow && uRow < uRowCount; ++uRow)
            _pTiles->push_back(uColumn + uColumnCount * uRow);
}

// Reads the actor's own note first and falls back to the registry, refreshing the note with an
// unknown footprint. The kept pointer needs m_Registry to leave entries in place while others come
// and go, so its container must be one that does not move them.
CMap::SEntry* CMap::FindEntry(const CMapActor* _pActor)
{
    CMapActor::SMapRegistration& Note = _pActor->m_MapRegistration;
    if (Note.m_uRegistry == m_uRegistrySerial)
        return static_cast<SEntry*>(Note.m_pEntry);
    const auto oEntry = m_Registry.find(_pActor);
    if (oEntry == m_Registry.end())
        return nullptr;
    Note = {m_uRegistrySerial, &oEntry->second, 0};
    return &oEntry->second;
}

const CMapActorList& CMap::List(EMapFamily _Family) const
{
    return _Family == EMapFamily::None ? m_ActorList : m_Families[static_cast<size_t>(_Family)].m_List;
}

const CMapActorList& CMap::TileList(EMapFamily _Family, size_t _uIndex) const
{
    static const CMapActorList s_Empty;
    const std::vector<CMapActorList>& Tiles =
        _Family == EMapFamily::None ? m_ActorTiles : m_Families[static_cast<size_t>(_Family)].m_Tiles;
    return _uIndex < Tiles.size() ? Tiles[_uIndex] : s_Empty;
}

// Answers true only for an actor newly listed, so Register does not raise the created events again
// for one it already has. The entry starts without tiles and the footprint at 0, which leaves the
// placing to the UpdateTiles that follows.
bool CMap::AddToLists(CMapActor* _pActor)
{
    const EMapFamily Family = _pActor->GetMapFamily();
    // An actor on its way out (perhaps still running the move that made it
    // destroy itself) is not listed again.
    if (Family == EMapFamily::None || _pActor->IsPendingDestruction() || FindEntry(_pActor) != nullptr)
        return false;
    m_Families[static_cast<size_t>(Family)].m_List.Add(_pActor);
    m_ActorList.Add(_pActor);
    AddToDrawList(_pActor);
    SEntry& Entry = m_Registry[_pActor];
    Entry.m_Family = Family;
    _pActor->m_MapRegistration = {m_uRegistrySerial, &Entry, 0};
    return true;
}

// Brings the tile lists in line with the bounds at _Position, touching only the lists of tiles
// that differ. Going from tiles 5 and 6 to 6 and 7: 6 and 7 are marked; 5 has no mark and is left;
// 6 is kept and unmarked; the last loop then adds 7, the one mark remaining.
void CMap::UpdateTiles(CMapActor* _pActor, const CFloat2& _Position)
{
    // A subscriber of the created event may have taken the actor away.
    SEntry* pEntry = FindEntry(_pActor);
    if (pEntry == nullptr)
        return;
    STileCoord Min;
    STileCoord Max;
    ComputeFootprintCorners(_pActor, _Position, &Min, &Max);
    // Most moves stay on the same tiles: nothing to change then.
    CMapActor::SMapRegistration& Note = _pActor->m_MapRegistration;
    const uint64_t uFootprint = FootprintKey(Min, Max, GetRowCount(), GetColumnCount());
    if (Note.m_uFootprint == uFootprint)
        return;
    std::vector<CMapActorList>& FamilyTiles = m_Families[static_cast<size_t>(pEntry->m_Family)].m_Tiles;
    std::vector<uint32_t>& Footprint = m_FootprintScratch;
    ComputeFootprint(Min, Max, &Footprint);
    // A wide actor covers thousands of tiles: the new footprint is marked
    // on the grid, so each tile is looked at once rather than searched for.
    if (m_TileMarks.size() != FamilyTiles.size())
        m_TileMarks.assign(FamilyTiles.size(), 0);
    // A new stamp for each call makes older marks void without clearing the grid. When the counter
    // wraps to 0, old marks could match again, so the grid is cleared and stamps restart at 1; 0
    // is left to mean unmarked.
    if (++m_uTileMark == 0)
    {
        std::fill(m_TileMarks.begin(), m_TileMarks.end(), 0);
        m_uTileMark = 1;
    }
    const uint32_t uNew = m_uTileMark;
    for (const uint32_t uTile : Footprint)
        if (uTile < m_TileMarks.size())
            m_TileMarks[uTile] = uNew;
    // Kept tiles stay in their recorded order; a kept tile's mark is taken
    // off, so only the tiles newly covered remain marked.
    std::vector<uint32_t>& Recorded = pEntry->m_Tiles;
    // Packs the kept tiles to the front in place. uKept never passes the entry being read, so
    // nothing unread is overwritten.
    size_t uKept = 0;
    for (const uint32_t uTile : Recorded)
    {
        ++m_uListEntriesLookedAt;
        if (uTile < m_TileMarks.size() && m_TileMarks[uTile] == uNew)
        {
            m_TileMarks[uTile] = 0;
            Recorded[uKept++] = uTile;
            continue;
        }
        FamilyTiles[uTile].Remove(_pActor);
        m_ActorTiles[uTile].Remove(_pActor);
    }
    Recorded.resize(uKept);
    for (const uint32_t uTile : Footprint)
    {
        ++m_uListEntriesLookedAt;
        if (uTile >= m_TileMarks.size() || m_TileMarks[uTile] != uNew)
            continue;
        FamilyTiles[uTile].Add(_pActor);
        m_ActorTiles[uTile].Add(_pActor);
        Recorded.push_back(uTile);
    }
    Note.m_uFootprint = uFootprint;
}

EMapFamily CMap::RemoveFromLists(const CMapActor* _pActor)
{
    const auto oEntry = m_Registry.find(_pActor);
    if (oEntry == m_Registry.end())
        return EMapFamily::None;
    // Taken from the entry rather than asked of the actor again, so it leaves the same lists it
    // was added to. Callers use the result to pick the event once the entry is gone.
    const EMapFamily Family = oEntry->second.m_Family;
    SFamily& Lists = m_Families[static_cast<size_t>(Family)];
    for (const uint32_t uTile : oEntry->second.m_Tiles)
    {
        Lists.m_Tiles[uTile].Remove(_pActor);
        m_ActorTiles[uTile].Remove(_pActor);
    }
    m_Registry.erase(oEntry);
    if (_pActor->m_MapRegistration.m_uRegistry == m_uRegistrySerial)
        _pActor->m_MapRegistration = {};
    Lists.m_List.Remove(_pActor);
    m_ActorList.Remove(_pActor);
    RemoveFromDrawList(_pActor);
    return Family;
}

// For an actor already listed this only refreshes its tiles. For a new one the created handlers
// run before UpdateTiles, so they find it in the family and actor lists but not yet on a tile.
void CMap::Register(CMapActor* _pActor, const CFloat2& _Position)
{
    if (_pActor == nullptr)
        return;
    // The created events' handlers may end the level: the map outlives them.
    const CRunScope Running(*this);
    if (AddToLists(_pActor))
    {
        const EMapFamily Family = _pActor->GetMapFamily();
        _pActor->OnRegistered(*this);
        if (!m_bSilent)
            m_ActorCreated.Call(_pActor);
        RaiseSlot(CreatedSlot(Family), _pActor);
        if (Family == EMapFamily::Tower)
            ++m_uBuiltTowerCount;
    }
    UpdateTiles(_pActor, _Position);
}

void CMap::Moved(CMapActor* _pActor, const CFloat2& _Position)
{
    if (_pActor != nullptr)
        UpdateTiles(_pActor, _Position);
}

// The actor is off the lists before the handlers run, so they no longer find it there. A second
// call answers false and raises nothing.
bool CMap::Unregister(CMapActor* _pActor)
{
    if (_pActor == nullptr)
        return false;
    const CRunScope Running(*this);
    const EMapFamily Family = RemoveFromLists(_pActor);
    if (Family == EMapFamily::None)
        return false;
    if (!m_bSilent)
        m_ActorDestroyed.Call(_pActor);
    RaiseSlot(DestroyedSlot(Family), _pActor);
    return true;
}

// Takes the actor out of play but keeps it visible. RemoveFromLists also drops it from the
// drawing, so it comes back at the end of the draw list and, among equal keys, is then drawn after
// the others.
bool CMap::UnregisterStillDrawn(CMapActor* _pActor)
{
    if (_pActor == nullptr)
        return false;
    const CRunScope Running(*this);
    const EMapFamily Family = RemoveFromLists(_pActor);
    if (Family == EMapFamily::None)
        return false;
    // Drawn again before anyone hears of it: a handler that unlinks it takes
    // it out of the drawing as well.
    AddRenderable(_pActor);
    if (!m_bSilent)
        m_ActorDestroyed.Call(_pActor);
    RaiseSlot(DestroyedSlot(Family), _pActor);
    return true;
}

void CMap::UnlinkActor(CMapActor* _pActor)
{
    if (_pActor == nullptr)
        return;
    Unregister(_pActor);
    // Needed even after Unregister: an actor kept by UnregisterStillDrawn is in the draw list
    // only, where Unregister finds nothing to remove.
    RemoveRenderable(_pActor);
}

// Takes the actor out of the lists, the drawing and the attached set without raising an event. The
// actor must still exist, as its registration note may be read and reset.
void CMap::ForgetActor(CMapActor* _pActor)
{
    RemoveFromLists(_pActor);
    RemoveRenderable(_pActor);
    m_AttachedActors.erase(_pActor);
}

// Takes ownership. The actor lives until the next Update or the map's end, so code still running
// inside it when it is queued can finish.
void CMap::DeleteAtNextUpdate(std::unique_ptr<Base::CActor> _pActor)
{
    if (_pActor != nullptr)
        m_ActorsToDelete.push_back(std::move(_pActor));
}

void CMap::AttachActor(CMapActor* _pActor)
{
    m_AttachedActors.insert(_pActor);
}

bool CMap::IsAnyActorBusy() const
{
    return std::any_of(m_AttachedActors.begin(), m_AttachedActors.end(),
                       [](const CMapActor* _pActor) { return _pActor->IsBusy(); });
}

// Lists ---------------------------------------------------------------------

const std::vector<CMapActor*>& CMapActorList::Read() const
{
    // During a walk the holes stay, so positions do not shift under it, but the vector handed out
    // can then hold null entries that readers must skip. Once no walk is counted, the next read
    // closes them and renumbers the slots.
    if (m_uHoles != 0 && (m_pIterating == nullptr || *m_pIterating == 0))
    {
        if (m_pLookedAt != nullptr)
            *m_pLookedAt += m_Items.size();
        m_uHoles = 0;
        std::erase(m_Items, nullptr);
        for (size_t i = 0; i < m_Items.size(); ++i)
            m_Slots[m_Items[i]] = i;
    }
    return m_Items;
}

CMapActor* CMapActorList::At(size_t _uIndex) const
{
    const std::vector<CMapActor*>& Items = Read();
    // _uIndex must be below the number of listed actors. With holes only the live entries count:
    // in A, null, B, index 1 is B.
    if (m_uHoles == 0)
        return Items[_uIndex];
    for (CMapActor* pActor : Items)
        if (pActor != nullptr && _uIndex-- == 0)
            return pActor;
    return nullptr;
}

void CMapActorList::Add(CMapActor* _pActor)
{
    if (m_Slots.try_emplace(_pActor, m_Items.size()).second)
        m_Items.push_back(_pActor);
}

void CMapActorList::Remove(const CMapActor* _pActor)
{
    if (m_pLookedAt != nullptr)
        ++*m_pLookedAt;
    const auto oSlot = m_Slots.find(_pActor);
    if (oSlot == m_Slots.end())
        return;
    // Blanking the place instead of erasing it keeps the other slots right, so nothing has to be
    // moved or renumbered until the next read.
    m_Items[oSlot->second] = nullptr;
    m_Slots.erase(oSlot);
    ++m_uHoles;
}

// Lookups -------------------------------------------------------------------

bool CMap::IsTileEmpty(uint8_t _uRow, uint8_t _uColumn) const
{
    return TileList(EMapFamily::None, TileIndex(_uRow, _uColumn)).Count() == 0;
}

void CMap::SetPosition(const CFloat2& _Position)
{
    m_Transformation.SetTranslationMatrix(CFloat3(_Position.x, _Position.y, 0.0f));
    m_Position = _Position;
    const CRunScope Running(*this);
    if (!m_bSilent)
        m_PositionChanged.Call(m_Position);
}

// Pastures ------------------------------------------------------------------

void CMap::CreatePastures()
{
    ForEachTile([this](uint8_t _uRow, uint8_t _uColumn, CTile* _pTile) {
        Base::Assert(_pTile != nullptr, "pTile", "", 0);
        if (_pTile != nullptr && _pTile->HasFlag(CTileFlag::Pasture()))
            m_Pastures.emplace_back(_pTile, GetTileCenter(_uRow, _uColumn),
                                    static_cast<uint32_t>(TileIndex(_uRow, _uColumn)));
    });
    for (CPasture& Pasture : m_Pastures)
        Pasture.m_pOccupant.CountFreeingsIn(&m_uPasturesFreed);
    m_bNoFreePasture = false;
    // The first pasture of each tile, as a search from the start would find.
    m_PastureOfTile.assign(static_cast<size_t>(GetRowCount()) * GetColumnCount(), -1);
    // Walked from the end so that, of several pastures on one tile, the lowest index is written
    // last and stays. Tiles without a pasture keep -1.
    for (size_t i = m_Pastures.size(); i-- > 0;)
        if (m_Pastures[i].m_uIndex < m_PastureOfTile.size())
            m_PastureOfTile[m_Pastures[i].m_uIndex] = static_cast<int32_t>(i);
}

CPasture* CMap::GetPasture(uint8_t _uRow, uint8_t _uColumn)
{
    const uint32_t uIndex = static_cast<uint32_t>(TileIndex(_uRow, _uColumn));
    ++m_uPasturesLookedAt;
    if (uIndex >= m_PastureOfTile.size())
        return nullptr;
    const int32_t iPasture = m_PastureOfTile[uIndex];
    return iPasture >= 0 ? &m_Pastures[static_cast<size_t>(iPasture)] : nullptr;
}

// Returns the first free pasture that is not on a grab point, or failing that the last free one
// that is. If pastures 0 and 2 are free grab points and 1 is taken, the answer is 2. Nothing is
// reserved: until the caller sets an occupant, the next search can give the same pasture.
CPasture* CMap::FindFreePasture()
{
    // Cows with nowhere to go ask every frame: none has come free since the
    // last search found none.
    if (m_bNoFreePasture && m_uPasturesFreedAtSearch == m_uPasturesFreed)
        return nullptr;
    m_bNoFreePasture = false;
    CPasture* pLastFree = nullptr;
    for (CPasture& Pasture : m_Pastures)
    {
        ++m_uPasturesLookedAt;
        if (Pasture.m_pOccupant != nullptr)
            continue;
        if (Pasture.m_pTile == nullptr || !Pasture.m_pTile->HasFlag(CTileFlag::GrabPoint()))
            return &Pasture;
        pLastFree = &Pasture;
    }
    if (pLastFree == nullptr)
    {
        m_bNoFreePasture = true;
        m_uPasturesFreedAtSearch = m_uPasturesFreed;
    }
    return pLastFree;
}

// Objects and zones -----------------------------------------------------------

void CMap::AddZone(std::unique_ptr<IMapZone> _pZone)
{
    // A zone added while the zones update is reached in the same pass, as that loop reads the size
    // anew each turn.
    if (_pZone != nullptr)
        m_Zones.push_back(std::move(_pZone));
}

void CMap::EraseZone(IMapZone* _pZone)
{
    const auto oIter = std::find_if(m_Zones.begin(), m_Zones.end(),
                                    [_pZone](const std::unique_ptr<IMapZone>& _pKept) { return _pKept.get() == _pZone; });
    if (oIter != m_Zones.end())
        m_Zones.erase(oIter);
}

void CMap::RemoveZone(IMapZone* _pZone)
{
    if (m_bUpdatingZones)
    {
        if (std::find(m_ZonesToDelete.begin(), m_ZonesToDelete.end(), _pZone) == m_ZonesToDelete.end())
            m_ZonesToDelete.push_back(_pZone);
        return;
    }
    EraseZone(_pZone);
}

// Takes ownership and returns the pointer that EndEffect and DetachEffect look the effect up by.
// The effect is not drawn yet: AddRenderable does that.
IRenderableByMap* CMap::AddEffect(std::unique_ptr<IRenderableByMap> _pEffect)
{
    IRenderableByMap* pEffect = _pEffect.get();
    if (pEffect != nullptr)
        m_Effects.emplace(pEffect, std::move(_pEffect));
    return pEffect;
}

void CMap::EndEffect(IRenderableByMap* _pEffect)
{
    const auto oIter = m_Effects.find(_pEffect);
    // Not the map's (any more): its animation ended, the effect manager has it.
    if (oIter == m_Effects.end())
        return;
    // Moved out so that the entry is gone before the effect is deleted at the end of the function.
    // A DetachEffect called from its destructor then finds nothing to release.
    const std::unique_ptr<IRenderableByMap> pEffect = std::move(oIter->second);
    m_Effects.erase(oIter);
}

// Gives up ownership without deleting, so someone else must hold the effect from then on.
void CMap::DetachEffect(IRenderableByMap* _pEffect)
{
    const auto oIter = m_Effects.find(_pEffect);
    if (oIter != m_Effects.end())
    {
        // Handed on: to the effect manager, or to the deletion under way.
        static_cast<void>(oIter->second.release());
        m_Effects.erase(oIter);
    }
    RemoveRenderable(_pEffect);
}

void CMap::AddRenderable(IRenderableByMap* _pRenderable)
{
    if (_pRenderable != nullptr)
        AddToDrawList(_pRenderable);
}

// The reference is to the map's own list: later removals leave null entries in it and additions
// may move its storage, so fetch it again rather than keep it.
const std::vector<IRenderableByMap*>& CMap::GetRenderables() const
{
    CloseDrawListHoles();
    return m_DrawList;
}

void CMap::RemoveRenderable(IRenderableByMap* _pRenderable)
{
    RemoveFromDrawList(_pRenderable);
}

void CMap::AddToDrawList(IRenderableByMap* _pRenderable)
{
    // Listed once: one listed already keeps its place.
    if (m_DrawSlots.try_emplace(_pRenderable, m_DrawList.size()).second)
        m_DrawList.push_back(_pRenderable);
}

void CMap::RemoveFromDrawList(const IRenderableByMap* _pRenderable)
{
    ++m_uDrawListLookedAt;
    const auto oSlot = m_DrawSlots.find(_pRenderable);
    if (oSlot == m_DrawSlots.end())
        return;
    m_DrawList[oSlot->second] = nullptr;
    m_DrawSlots.erase(oSlot);
    ++m_uDrawHoles;
}

// Unlike CMapActorList::Read, this has no count of walks to hold it back, so it must not run while
// someone is walking m_DrawList: the items after a hole move down and their slots are renumbered.
void CMap::CloseDrawListHoles() const
{
    if (m_uDrawHoles == 0)
        return;
    m_uDrawHoles = 0;
    std::erase(m_DrawList, nullptr);
    for (size_t i = 0; i < m_DrawList.size(); ++i)
        m_DrawSlots[m_DrawList[i]] = i;
}
} // namespace TD
