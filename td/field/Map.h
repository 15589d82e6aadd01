// The running playing field of one level: the registry in which every actor
// on the field is found by kind, by tile and in drawing order. Actors
// register (again) whenever they enter the field or move, so the map knows
// the tiles each one covers and towers, tools and creeps ask a tile instead
// of scanning every actor. It draws the background, the registered drawables
// sorted by depth and the fence; it runs the area effects (zones), keeps the
// pastures, raises thirteen events about actors coming and going, and answers
// geometric questions through its map data.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Actor.h"
#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "base/maths/Rectangle.h"
#include "base/maths/Transformation.h"
#include "base/maths/Vector2.h"
#include "engine/resources/ResourceHandle.h"
#include "td/data/map/MapData.h"

namespace Engine
{
class CRenderTarget;
} // namespace Engine

namespace TD
{
class CCow;
class CCreep;
class CDeckObject;
class CGear;
class IMapLevel;
class CObstacle;
class CPortal;
class CTDActor;
class CTDActorTemplate;
class CTDObject;
class CTower;
class CTyxVfx;
class IMapZone;
class IRenderableByMap;

class CMap : public Base::CActor
{
    BASE_DECLARE_TYPE(CMap, Base::CActor)
public:
    using PositionEvent = Base::CEvent<void(const CFloat2&)>;
    using CogEvent = Base::CEvent<void()>;
    using CreepEvent = Base::CEvent<void(CCreep*)>;
    using CowEvent = Base::CEvent<void(CCow*)>;
    using TowerEvent = Base::CEvent<void(CTower*)>;
    using TDObjectEvent = Base::CEvent<void(CTDObject*)>;
    using DeckObjectEvent = Base::CEvent<void(CDeckObject*)>;
    using PortalEvent = Base::CEvent<void(CPortal*)>;
    // (row, column) of a tile the scan reaches.
    using CellAction = std::function<void(uint8_t, uint8_t)>;
    // (row, column) and the tile there.
    using TileAction = std::function<void(uint8_t, uint8_t, CTile*)>;

    // The tiles around one that lie on the grid, at most eight. The tile
    // itself may lie off the grid (a clamped point is one past the edge):
    // its neighbours on the grid are still listed.
    class CNeighbours
    {
    public:
        const STileCoord* begin() const { return m_Tiles; }
        const STileCoord* end() const { return m_Tiles + m_uCount; }
        size_t size() const { return m_uCount; }

    private:
        friend class CMap;
        STileCoord m_Tiles[8];
        uint8_t m_uCount = 0;
    };

    // The tile lists exist once the data is loaded (at once when it is).
    CMap(const Engine::CTypedResourceHandle<CMapData>& _MapData, IMapLevel* _pLevel);
    // Zones, then every drawable still listed (actors, effects...), then the
    // actors waiting for deletion.
    ~CMap() override;

    // The state machine and the children, then the zones; zones removed
    // during the pass are deleted after it. Actors destroyed since the last
    // update are deleted first.
    bool Update(float _fDeltaTime) override;
    // Background, drawables by ascending render key (a stable order for
    // equal keys), fence.
    void Render(Engine::CRenderTarget*& _pTarget);

    // Geometry, through the map data.
    uint8_t GetRowCount() const;
    uint8_t GetColumnCount() const;
    STileCoord GetTileCoord(const CFloat2& _Position, bool _bClamp) const;
    CFloat2 GetTileCenter(uint8_t _uRow, uint8_t _uColumn) const;
    Maths::CRectangle GetTileRect(uint8_t _uRow, uint8_t _uColumn) const;
    CTile* GetTile(uint8_t _uRow, uint8_t _uColumn) const;
    const Maths::CLinearSpline& GetWaypoints() const;
    const Maths::CLinearSpline* FindClosestSpline(const CFloat2& _Position, float* _pDistance,
                                                  bool _bWithReturnPath) const;
    float GetTileWidth() const;
    float GetTileHeight() const;
    bool IsValidTile(const STileCoord& _Coord) const;
    // The tile under a point; a point off the grid gives the nearest tile.
    CTile* GetTileAtPosition(const CFloat2& _Position) const;
    // -1: the main entrance's path; otherwise the secondary entrance's by
    // index in identifier order.
    const Maths::CLinearSpline* GetSplineFromEntrance(int32_t _iEntrance) const;
    const Engine::CTypedResourceHandle<CMapData>& GetMapData() const { return m_MapData; }

    // Registration at a position: the first call lists the actor (and draws
    // it) and raises the kind's created event; every call moves its tile
    // registration to the tiles its footprint covers there.
    void AddCreep(CCreep* _pCreep, const CFloat2& _Position);
    void AddTower(CTower* _pTower, const CFloat2& _Position);
    void AddCow(CCow* _pCow, const CFloat2& _Position);
    void AddTDObject(CTDObject* _pObject, const CFloat2& _Position);
    void AddDeckObject(CDeckObject* _pObject, const CFloat2& _Position);
    // A registered creep leaves and AlienDestroyed is raised; a dead creep
    // counts as killed, registered or not.
    void RemoveCreep(CCreep* _pCreep);
    // An unregistered tower is reported ("oMapIter != m_TowerMap.End()").
    void RemoveTower(CTower* _pTower);
    void RaiseTowerDisassemblyStarted(CTower* _pTower) { m_TowerDisassemblyStarted.Call(_pTower); }
    void RemoveCow(CCow* _pCow);
    void RemoveTDObject(CTDObject* _pObject);
    void RemoveDeckObject(CDeckObject* _pObject);

    // Keeps an actor that left the field (CTDActor::Despawn) until the next
    // update deletes it: it may be leaving from inside its own events.
    void DeleteAtNextUpdate(std::unique_ptr<CTDActor> _pActor);
    // Takes the actor out of every kind it is registered as, raising their
    // destroyed events (no creep counts as killed here), and out of the
    // draw list.
    void UnlinkActor(CTDActor* _pActor);
    // The same without an event, and no longer attached: the last step of an
    // actor being deleted or leaving for another map.
    void ForgetActor(CTDActor* _pActor);
    size_t GetActorsWaitingForDeletion() const { return m_ActorsToDelete.size(); }
    // Every registered actor of any kind, in registration order.
    const std::vector<CTDActor*>& GetActors() const { return m_ActorList; }
    // Kept by the actors' SetMap: the actors that name this map, told when
    // the map goes first. ForgetActor lets go of one.
    void AttachActor(CTDActor* _pActor);

    // The caller passes a tile of the grid.
    const std::vector<CCreep*>& GetCreepsOnTile(uint8_t _uRow, uint8_t _uColumn) const;
    const std::vector<CCow*>& GetCowsOnTile(uint8_t _uRow, uint8_t _uColumn) const;
    const std::vector<CTower*>& GetTowersOnTile(uint8_t _uRow, uint8_t _uColumn) const;
    const std::vector<CTDObject*>& GetTDObjectsOnTile(uint8_t _uRow, uint8_t _uColumn) const;
    const std::vector<CDeckObject*>& GetDeckObjectsOnTile(uint8_t _uRow, uint8_t _uColumn) const;
    const std::vector<CTDActor*>& GetActorsOnTile(uint8_t _uRow, uint8_t _uColumn) const;
    bool IsTileEmpty(uint8_t _uRow, uint8_t _uColumn) const;
    // Only on a tile flagged PortalDummy: the first portal among its objects.
    CPortal* GetPortalOnTile(uint8_t _uRow, uint8_t _uColumn) const;

    // Append every registered actor of the kind, in no defined order.
    void GetCows(std::vector<CCow*>* _pCowsArray) const;
    void GetCreeps(std::vector<CCreep*>* _pCreepArray) const;
    void GetTowers(std::vector<CTower*>* _pTowersArray) const;
    void GetTDObjects(std::vector<CTDObject*>* _pTDObjectArray) const;
    void GetDeckObjects(std::vector<CDeckObject*>* _pDeckObjectArray) const;
    uint32_t GetCowCount() const { return static_cast<uint32_t>(m_CowKind.m_List.size()); }
    // In registration order; the caller passes an index below the count.
    CCow* GetCow(uint32_t _uIndex) const { return m_CowKind.m_List[_uIndex]; }
    uint32_t GetTowerCount() const { return static_cast<uint32_t>(m_TowerKind.m_List.size()); }
    uint32_t GetObstacleCount() const;
    uint32_t GetCogCount() const;
    bool IsThereAGenerator() const;
    uint32_t GetKilledCreepCount() const { return m_uKilledCreepCount; }
    uint32_t GetBuiltTowerCount() const { return m_uBuiltTowerCount; }
    IMapLevel* GetLevel() const { return m_pLevel; }
    const CFloat2& GetPosition() const { return m_Position; }
    // The field's offset in the world; raises PositionChanged.
    void SetPosition(const CFloat2& _Position);

    // Once, after the data has loaded: one pasture per tile flagged Pasture.
    void CreatePastures();
    CPasture* GetPasture(uint8_t _uRow, uint8_t _uColumn);
    // The first free pasture that is no grab point, else the last free one.
    CPasture* FindFreePasture();
    const std::vector<CPasture>& GetPastures() const { return m_Pastures; }

    // An obstacle made from the template, started, placed at the tile's
    // centre and made a child of the map; null for an invalid template.
    CObstacle* CreateActorOnTile(const Engine::CResourceHandle& _Template, uint8_t _uRow, uint8_t _uColumn);
    void OpenAllPortals();
    // Closes the open portals, raising PortalClosed for each.
    void CloseAllPortals();

    // The map owns its zones.
    void AddZone(std::unique_ptr<IMapZone> _pZone);
    // Ends a zone of the map: during the zone pass it is deleted after the
    // pass (it may be the zone that asks), otherwise at once.
    void RemoveZone(IMapZone* _pZone);
    size_t GetZoneCount() const { return m_Zones.size(); }

    // The map effects made for this map are the map's while they play: the
    // ones still there when it goes are deleted with it, and EndEffect
    // deletes one at once. One whose animation ended leaves the map
    // (DetachEffect, which a deleted effect calls too) for the effect
    // manager, which deletes it.
    CTyxVfx* AddEffect(std::unique_ptr<CTyxVfx> _pEffect);
    void EndEffect(CTyxVfx* _pEffect);
    void DetachEffect(CTyxVfx* _pEffect);
    size_t GetEffectCount() const { return m_Effects.size(); }

    void AddRenderable(IRenderableByMap* _pRenderable);
    // Every occurrence.
    void RemoveRenderable(IRenderableByMap* _pRenderable);
    // In drawing order as of the last Render.
    const std::vector<IRenderableByMap*>& GetRenderables() const { return m_DrawList; }

    // The tiles within R tiles of the point (their centres within
    // (R + 0.5) tile widths), rows then columns ascending, clipped to the map.
    void ForEachCellInRange(const CFloat2& _Position, float _fRange, const CellAction& _Action) const;

    // (row, column) from a point, as the registrations see it: off the grid,
    // not a number or huge, it is clamped to the grid's edge.
    STileCoord GetClampedTile(const CFloat2& _Position) const;

    // Grid walks. Every one goes rows outer, columns inner, and visits
    // nothing on a map without a grid.
    // False until the data gives at least one row and one column: nothing
    // can be asked of a tile before.
    bool HasGrid() const { return GetRowCount() > 0 && GetColumnCount() > 0; }
    // Every tile of the grid; a tile the data lacks comes as null.
    void ForEachTile(const TileAction& _Action) const;
    // Every tile carrying all the flag's bits.
    void ForEachTileWithFlag(const CTileFlag& _Flag, const TileAction& _Action) const;
    // The first tile carrying all the flag's bits, the excepted tile left
    // out; none when there is no other.
    std::optional<STileCoord> FindFirstTileWithFlag(const CTileFlag& _Flag,
                                                    std::optional<STileCoord> _Except = std::nullopt) const;
    // Above, below, left, right.
    CNeighbours GetFourNeighbours(uint8_t _uRow, uint8_t _uColumn) const;
    // The three above, left and right, the three below (rows, then columns
    // ascending).
    CNeighbours GetEightNeighbours(uint8_t _uRow, uint8_t _uColumn) const;

    // A copy of the path as it is now, for a creep to walk: the data's path
    // may change under it. Creeps that take the same path with the same
    // waypoints share one copy; it goes with the last of them. Kept per map:
    // the path is known by its address, which means nothing outside the
    // map's data.
    std::shared_ptr<Maths::CLinearSpline> TakePath(const Maths::CLinearSpline& _Source);

#define TD_MAP_EVENT(_Name, _Type)                                                                 \
    void RegisterToEvent##_Name(_Type::Subscriber* _pSubscriber) { m_##_Name.AddSubscriber(_pSubscriber); } \
    void UnregisterFromEvent##_Name(_Type::Subscriber* _pSubscriber)                               \
    {                                                                                              \
        m_##_Name.RemoveSubscriber(_pSubscriber);                                                  \
    }
    TD_MAP_EVENT(PositionChanged, PositionEvent)
    TD_MAP_EVENT(CogGenerated, CogEvent)
    TD_MAP_EVENT(AlienCreated, CreepEvent)
    TD_MAP_EVENT(AlienDestroyed, CreepEvent)
    TD_MAP_EVENT(CowCreated, CowEvent)
    TD_MAP_EVENT(CowDestroyed, CowEvent)
    TD_MAP_EVENT(TowerCreated, TowerEvent)
    TD_MAP_EVENT(TowerDestroyed, TowerEvent)
    // An alien started taking a tower apart: the player has the countdown's
    // length to stop it, and is told so.
    TD_MAP_EVENT(TowerDisassemblyStarted, TowerEvent)
    TD_MAP_EVENT(TDObjectCreated, TDObjectEvent)
    TD_MAP_EVENT(DeckObjectCreated, DeckObjectEvent)
    TD_MAP_EVENT(DeckObjectDestroyed, DeckObjectEvent)
    TD_MAP_EVENT(TDObjectDestroyed, TDObjectEvent)
    TD_MAP_EVENT(PortalClosed, PortalEvent)
#undef TD_MAP_EVENT

private:
    // Unique for the process's life: a note naming the registry of a map
    // that is gone matches none made later.
    static uint64_t NewRegistrySerial();

    // One kind's lists. The registry is keyed by the actor part, so an
    // actor can be found while its kind's part is already gone. Its entries
    // stay where they are while others come and go (a node-based map), so
    // an actor's note can point at its own.
    template <class T>
    struct SKind
    {
        struct SEntry
        {
            T* m_pActor = nullptr;
            std::vector<uint32_t> m_Tiles;
        };
        std::vector<std::vector<T*>> m_Tiles;
        std::unordered_map<const CTDActor*, SEntry> m_Registry;
        std::vector<T*> m_List;
        // What actors' notes (CTDActor::SMapRegistration) name this
        // registry by.
        uint64_t m_uSerial = NewRegistrySerial();
    };

    void OnMapDataLoaded();
    // The actor's entry in the kind's registry, null when it has none; the
    // actor's note then names that entry.
    template <class T>
    typename SKind<T>::SEntry* FindEntry(SKind<T>& _Kind, const CTDActor* _pActor) const;
    // The first and last tiles the actor covers at the position.
    void ComputeFootprintCorners(const CTDActor* _pActor, const CFloat2& _Position, STileCoord* _pMin,
                                 STileCoord* _pMax) const;
    // The tile indexes between the corners, column by column.
    void ComputeFootprint(const STileCoord& _Min, const STileCoord& _Max, std::vector<uint32_t>* _pTiles) const;
    // Lists a new actor of the kind (true); false when it was listed.
    template <class T>
    bool Register(SKind<T>& _Kind, T* _pActor);
    // Moves the actor's tile registration to its footprint at the position.
    template <class T>
    void UpdateTiles(SKind<T>& _Kind, T* _pActor, const CFloat2& _Position);
    // False when the actor was not registered as that kind.
    template <class T>
    bool Unregister(SKind<T>& _Kind, const CTDActor* _pActor);
    void RemoveFromActorLists(CTDActor* _pActor);
    void EraseZone(IMapZone* _pZone);
    // The tiles the steps (row, column) lead to from the tile that lie on
    // the grid, in the steps' order.
    CNeighbours StepsOnGrid(uint8_t _uRow, uint8_t _uColumn, const int8_t (*_pSteps)[2], size_t _Count) const;
    size_t TileIndex(uint8_t _uRow, uint8_t _uColumn) const
    {
        return static_cast<size_t>(_uRow) * GetColumnCount() + _uColumn;
    }

    Base::CEventMemberSubscriber<CMap, void()> m_LoadedSubscriber;
    SKind<CCreep> m_CreepKind;
    SKind<CCow> m_CowKind;
    SKind<CTower> m_TowerKind;
    SKind<CTDObject> m_TDObjectKind;
    SKind<CDeckObject> m_DeckObjectKind;
    std::vector<std::vector<CTDActor*>> m_ActorTiles;
    // Every registered actor with the number of kinds it is registered as.
    std::unordered_map<const CTDActor*, uint32_t> m_Actors;
    std::vector<CTDActor*> m_ActorList;
    std::unordered_set<CTDActor*> m_AttachedActors;
    std::unordered_map<CTyxVfx*, std::unique_ptr<CTyxVfx>> m_Effects;
    std::vector<CPasture> m_Pastures;
    std::vector<IRenderableByMap*> m_DrawList;
    std::vector<std::unique_ptr<IMapZone>> m_Zones;
    std::vector<IMapZone*> m_ZonesToDelete;
    bool m_bUpdatingZones = false;
    std::vector<std::unique_ptr<CTDActor>> m_ActorsToDelete;
    PositionEvent m_PositionChanged;
    CogEvent m_CogGenerated;
    CreepEvent m_AlienCreated;
    CreepEvent m_AlienDestroyed;
    CowEvent m_CowCreated;
    CowEvent m_CowDestroyed;
    TowerEvent m_TowerCreated;
    TowerEvent m_TowerDestroyed;
    TowerEvent m_TowerDisassemblyStarted;
    TDObjectEvent m_TDObjectCreated;
    DeckObjectEvent m_DeckObjectCreated;
    DeckObjectEvent m_DeckObjectDestroyed;
    TDObjectEvent m_TDObjectDestroyed;
    PortalEvent m_PortalClosed;
    Engine::CTypedResourceHandle<CMapData> m_MapData;
    IMapLevel* m_pLevel;
    Maths::CTransformation m_Transformation;
    CFloat2 m_Position;
    uint32_t m_uKilledCreepCount = 0;
    uint32_t m_uBuiltTowerCount = 0;
    // The sort's scratch, kept between frames.
    std::vector<std::pair<uint32_t, IRenderableByMap*>> m_SortScratch;
    // A footprint being listed, kept between moves.
    std::vector<uint32_t> m_FootprintScratch;
    // The copies TakePath handed out, by the path they copy. A handful of
    // paths live at once, so the list stays short.
    std::vector<std::pair<const Maths::CLinearSpline*, std::weak_ptr<Maths::CLinearSpline>>> m_TakenPaths;
};
} // namespace TD
