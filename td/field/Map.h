// The running playing field of one level: the registry in which every actor
// on the field is found by family, by tile and in drawing order. Actors
// register when they enter the field and tell it when they move, so the map
// knows the tiles each one covers and towers, tools and creeps ask a tile
// instead of scanning every actor. It knows actors only as CMapActor: their
// family comes from their type, and the templates below hand them back as
// their own class. It draws the background, the registered drawables sorted
// by depth and the fence; it runs the area effects (zones), keeps the
// pastures, raises the events about actors coming and going, and answers
// geometric questions through its map data.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Actor.h"
#include "base/Assert.h"
#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "base/TypeInfo.h"
#include "base/maths/Rectangle.h"
#include "base/maths/Transformation.h"
#include "base/maths/Vector2.h"
#include "engine/resources/ResourceHandle.h"
#include "td/data/map/MapData.h"
#include "td/field/MapActor.h"

namespace Engine
{
class CRenderTarget;
} // namespace Engine

namespace TD
{
class IMapLevel;
class IMapZone;
class IRenderableByMap;

// One of the map's lists of actors, in the order they joined it. One that
// leaves leaves a hole (null) in its place, closed at the next read: many
// leaving at once (a level's end, a blast) cost one pass, not a search each.
// The holes stay while any of the map's lists is iterated: closing them would
// move the actors an iteration has not reached yet under its position.
class CMapActorList
{
public:
    // _pLookedAt counts the entries looked at or moved to take actors off;
    // _pIterating the iterators alive over the map's lists.
    explicit CMapActorList(uint64_t* _pLookedAt = nullptr, uint32_t* _pIterating = nullptr)
        : m_pLookedAt(_pLookedAt), m_pIterating(_pIterating)
    {
    }
    // Without holes unless an iteration is on.
    const std::vector<CMapActor*>& Read() const;
    size_t Count() const { return m_Items.size() - m_uHoles; }
    // The actor at the index among those listed; the caller passes an index
    // below the count.
    CMapActor* At(size_t _uIndex) const;
    uint32_t* Iterating() const { return m_pIterating; }
    // The caller adds an actor the list does not hold.
    void Add(CMapActor* _pActor);
    // Nothing for one it does not hold.
    void Remove(const CMapActor* _pActor);

private:
    mutable std::vector<CMapActor*> m_Items;
    mutable std::unordered_map<const CMapActor*, size_t> m_Slots;
    mutable size_t m_uHoles = 0;
    uint64_t* m_pLookedAt;
    uint32_t* m_pIterating;
};

// The actors of one of the map's lists as their class T, read through: the
// list may change while the view lives, as a list kept by reference would
// (ToVector copies it for a caller whose work may change it). An iteration
// during which actors leave passes over their places and ends at the list's
// end, however much shorter it became.
template <class T>
class CMapActorView
{
public:
    using Source = std::vector<CMapActor*>;

    class iterator
    {
    public:
        using iterator_concept = std::random_access_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using reference = T*;
        using pointer = void;

        iterator() = default;
        iterator(const Source* _pItems, size_t _uIndex, uint32_t* _pIterating)
            : m_pItems(_pItems), m_uIndex(_uIndex), m_pIterating(_pIterating)
        {
            Enter();
        }
        iterator(const iterator& _Other)
            : m_pItems(_Other.m_pItems), m_uIndex(_Other.m_uIndex), m_pIterating(_Other.m_pIterating)
        {
            Enter();
        }
        iterator& operator=(const iterator& _Other)
        {
            if (this != &_Other)
            {
                Leave();
                m_pItems = _Other.m_pItems;
                m_uIndex = _Other.m_uIndex;
                m_pIterating = _Other.m_pIterating;
                Enter();
            }
            return *this;
        }
        ~iterator() { Leave(); }
        T* operator*() const { return static_cast<T*>((*m_pItems)[m_uIndex]); }
        T* operator[](difference_type _Offset) const { return *(*this + _Offset); }
        iterator& operator++()
        {
            ++m_uIndex;
            while (m_uIndex < m_pItems->size() && (*m_pItems)[m_uIndex] == nullptr)
                ++m_uIndex;
            return *this;
        }
        iterator operator++(int)
        {
            const iterator Old = *this;
            ++*this;
            return Old;
        }
        iterator& operator--()
        {
            m_uIndex = Position();
            while (m_uIndex > 0 && (*m_pItems)[--m_uIndex] == nullptr)
            {
            }
            return *this;
        }
        iterator operator--(int)
        {
            const iterator Old = *this;
            --*this;
            return Old;
        }
        iterator& operator+=(difference_type _Offset)
        {
            m_uIndex = static_cast<size_t>(static_cast<difference_type>(Position()) + _Offset);
            return *this;
        }
        iterator& operator-=(difference_type _Offset) { return *this += -_Offset; }
        friend iterator operator+(iterator _Iter, difference_type _Offset) { return _Iter += _Offset; }
        friend iterator operator+(difference_type _Offset, iterator _Iter) { return _Iter += _Offset; }
        friend iterator operator-(iterator _Iter, difference_type _Offset) { return _Iter -= _Offset; }
        friend difference_type operator-(const iterator& _A, const iterator& _B)
        {
            return static_cast<difference_type>(_A.Position()) - static_cast<difference_type>(_B.Position());
        }
        friend bool operator==(const iterator& _A, const iterator& _B) { return _A.Position() == _B.Position(); }
        friend auto operator<=>(const iterator& _A, const iterator& _B) { return _A.Position() <=> _B.Position(); }

    private:
        // Past a list that became shorter is its end.
        size_t Position() const { return m_pItems != nullptr ? std::min(m_uIndex, m_pItems->size()) : 0; }

        void Enter()
        {
            if (m_pIterating != nullptr)
                ++*m_pIterating;
        }
        void Leave()
        {
            if (m_pIterating != nullptr)
                --*m_pIterating;
        }

        const Source* m_pItems = nullptr;
        size_t m_uIndex = 0;
        uint32_t* m_pIterating = nullptr;
    };

    explicit CMapActorView(const CMapActorList& _List) : m_pList(&_List) {}
    iterator begin() const
    {
        const Source& Items = m_pList->Read();
        iterator First(&Items, 0, m_pList->Iterating());
        if (!Items.empty() && Items.front() == nullptr)
            ++First;
        return First;
    }
    iterator end() const
    {
        const Source& Items = m_pList->Read();
        return iterator(&Items, Items.size(), m_pList->Iterating());
    }
    size_t size() const { return m_pList->Count(); }
    bool empty() const { return m_pList->Count() == 0; }
    // The caller passes an index below the size.
    T* operator[](size_t _uIndex) const { return static_cast<T*>(m_pList->At(_uIndex)); }
    // The caller passes a view that is not empty.
    T* front() const { return static_cast<T*>(m_pList->At(0)); }
    std::vector<T*> ToVector() const { return std::vector<T*>(begin(), end()); }

private:
    const CMapActorList* m_pList;
};

class CMap : public Base::CActor
{
    BASE_DECLARE_TYPE(CMap, Base::CActor)
public:
    using PositionEvent = Base::CEvent<void(const CFloat2&)>;
    using CogEvent = Base::CEvent<void()>;
    using NinjaLogEvent = Base::CEvent<void()>;
    using ActorEvent = Base::CEvent<void(CMapActor*)>;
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
    // update are deleted first, those still running at the next one.
    bool Update(float _fDeltaTime) override;
    // Background, drawables by ascending render key (a stable order for
    // equal keys), fence.
    void Render(Engine::CRenderTarget*& _pTarget);

    // Geometry, through the map data; the tiles are the field's own.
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

    // Lists the actor in its family (and draws it) and raises the created
    // events, then places it on the tiles its footprint covers at the
    // position. An actor already listed is only placed; one without a family
    // or on its way out is not listed.
    void Register(CMapActor* _pActor, const CFloat2& _Position);
    // A listed actor now stands at the position: its tile registration
    // follows its footprint. An actor not listed stays so.
    void Moved(CMapActor* _pActor, const CFloat2& _Position);
    // The actor leaves its family's lists and tiles and the destroyed events
    // are raised; false (nothing raised) when it was not listed.
    bool Unregister(CMapActor* _pActor);
    // The same, but the actor is still drawn until it is unlinked or goes:
    // one that has left the field for everyone who counts or finds its
    // family, while its last animation still plays where it stood.
    bool UnregisterStillDrawn(CMapActor* _pActor);

    // Keeps an actor that left the field (CTDActor::Despawn) until the first
    // update at which it is not running (IsRunning) deletes it: it may be
    // leaving from inside its own events.
    void DeleteAtNextUpdate(std::unique_ptr<Base::CActor> _pActor);
    // Unregister, and out of the draw list.
    void UnlinkActor(CMapActor* _pActor);
    // The same without an event, and no longer attached: the last step of an
    // actor being deleted or leaving for another map.
    void ForgetActor(CMapActor* _pActor);
    size_t GetActorsWaitingForDeletion() const { return m_ActorsToDelete.size(); }
    // Kept by the actors' SetMap: the actors that name this map, told when
    // the map goes first. ForgetActor lets go of one.
    void AttachActor(CMapActor* _pActor);
    // Whether an actor naming this map (one waiting for deletion among them)
    // is running one of its methods or a state change.
    bool IsAnyActorBusy() const;
    // The level let go while it may be updating: from here on the field
    // updates nothing and raises none of its events, so that nobody hears of
    // a level out of play.
    void Silence();
    // Its level's teardown, made after the update that let it go, tells the
    // handlers of what it ends as any teardown does.
    void EndSilence() { m_bSilent = false; }
    bool IsSilent() const { return m_bSilent; }

    // The actors of T's family registered on a tile, in registration order;
    // for a T of no family (the actors' base), every actor on it. The caller
    // passes a tile of the grid.
    template <class T>
    CMapActorView<T> OnTile(uint8_t _uRow, uint8_t _uColumn) const
    {
        static_assert(IsListClass<T>(), "the lists hold a family, not one kind of it");
        return CMapActorView<T>(TileList(FamilyOf<T>(), TileIndex(_uRow, _uColumn)));
    }
    // Every registered actor of T's family in registration order; for a T of
    // no family, every registered actor in registration order.
    template <class T>
    CMapActorView<T> All() const
    {
        static_assert(IsListClass<T>(), "the lists hold a family, not one kind of it");
        return CMapActorView<T>(List(FamilyOf<T>()));
    }
    bool IsTileEmpty(uint8_t _uRow, uint8_t _uColumn) const;

    // The registry above under each family's own names. The actor's class
    // comes from the argument, or, where none carries it (GetCreepsOnTile
    // and its kin), from the family's SMapFamilyClass where the call is
    // made; an actor of another family does not compile.

    // Registration at a position, as Register: the first call lists the
    // actor and raises its family's created event, every call places it on
    // the tiles its footprint covers there.
    template <class T>
    void AddCreep(T* _pCreep, const CFloat2& _Position)
    {
        RegisterAs<EMapFamily::Creep>(_pCreep, _Position);
    }
    template <class T>
    void AddTower(T* _pTower, const CFloat2& _Position)
    {
        RegisterAs<EMapFamily::Tower>(_pTower, _Position);
    }
    template <class T>
    void AddCow(T* _pCow, const CFloat2& _Position)
    {
        RegisterAs<EMapFamily::Cow>(_pCow, _Position);
    }
    template <class T>
    void AddTDObject(T* _pObject, const CFloat2& _Position)
    {
        RegisterAs<EMapFamily::TDObject>(_pObject, _Position);
    }
    template <class T>
    void AddDeckObject(T* _pObject, const CFloat2& _Position)
    {
        RegisterAs<EMapFamily::DeckObject>(_pObject, _Position);
    }
    // A listed creep leaves and AlienDestroyed is raised; a dead creep counts
    // as killed, listed or not, unless its death was counted already. The
    // caller passes a creep.
    template <class T>
    void RemoveCreep(T* _pCreep)
    {
        UnregisterAs<EMapFamily::Creep>(_pCreep);
        if (_pCreep->TakeKillToCount())
            ++m_uKilledCreepCount;
    }
    // A creep dying on the field is out of play at once: counted killed
    // before anyone hears of it, then off every list (still drawn while its
    // Die plays) with AlienDestroyed raised. Its leaving at the end of Die
    // counts it no more.
    template <class T>
    void RemoveDyingCreep(T* _pCreep)
    {
        if (_pCreep->TakeKillToCount())
            ++m_uKilledCreepCount;
        UnregisterStillDrawn(_pCreep);
    }
    // A tower that is not listed is reported and nothing changes.
    template <class T>
    void RemoveTower(T* _pTower)
    {
        if (!UnregisterAs<EMapFamily::Tower>(_pTower))
            Base::Assert(false, "oMapIter != m_TowerMap.End()", "", 0);
    }
    // Nothing for one that is not listed.
    template <class T>
    void RemoveCow(T* _pCow)
    {
        UnregisterAs<EMapFamily::Cow>(_pCow);
    }
    template <class T>
    void RemoveTDObject(T* _pObject)
    {
        UnregisterAs<EMapFamily::TDObject>(_pObject);
    }
    template <class T>
    void RemoveDeckObject(T* _pObject)
    {
        UnregisterAs<EMapFamily::DeckObject>(_pObject);
    }

    // OnTile by family; the caller passes a tile of the grid.
    template <EMapFamily F = EMapFamily::Creep>
    CMapActorView<MapFamilyClassOf<F>> GetCreepsOnTile(uint8_t _uRow, uint8_t _uColumn) const
    {
        return FamilyOnTile<EMapFamily::Creep, F>(_uRow, _uColumn);
    }
    template <EMapFamily F = EMapFamily::Cow>
    CMapActorView<MapFamilyClassOf<F>> GetCowsOnTile(uint8_t _uRow, uint8_t _uColumn) const
    {
        return FamilyOnTile<EMapFamily::Cow, F>(_uRow, _uColumn);
    }
    template <EMapFamily F = EMapFamily::Tower>
    CMapActorView<MapFamilyClassOf<F>> GetTowersOnTile(uint8_t _uRow, uint8_t _uColumn) const
    {
        return FamilyOnTile<EMapFamily::Tower, F>(_uRow, _uColumn);
    }
    template <EMapFamily F = EMapFamily::TDObject>
    CMapActorView<MapFamilyClassOf<F>> GetTDObjectsOnTile(uint8_t _uRow, uint8_t _uColumn) const
    {
        return FamilyOnTile<EMapFamily::TDObject, F>(_uRow, _uColumn);
    }
    template <EMapFamily F = EMapFamily::DeckObject>
    CMapActorView<MapFamilyClassOf<F>> GetDeckObjectsOnTile(uint8_t _uRow, uint8_t _uColumn) const
    {
        return FamilyOnTile<EMapFamily::DeckObject, F>(_uRow, _uColumn);
    }
    // Every actor on the tile, of any family.
    template <EMapFamily F = EMapFamily::None>
    CMapActorView<MapFamilyClassOf<F>> GetActorsOnTile(uint8_t _uRow, uint8_t _uColumn) const
    {
        return FamilyOnTile<EMapFamily::None, F>(_uRow, _uColumn);
    }
    // Only on a tile flagged PortalDummy: the first portal among its objects.
    template <EMapFamily F = EMapFamily::TDObject>
    typename SMapFamilyClass<F>::Portal* GetPortalOnTile(uint8_t _uRow, uint8_t _uColumn) const
    {
        using TPortal = typename SMapFamilyClass<F>::Portal;
        const CTile* pTile = GetTile(_uRow, _uColumn);
        if (pTile == nullptr || !pTile->HasFlag(CTileFlag::PortalDummy()))
            return nullptr;
        for (MapFamilyClassOf<F>* pObject : GetTDObjectsOnTile<F>(_uRow, _uColumn))
            if (TPortal* pPortal = Base::DynamicCast<TPortal>(pObject))
                return pPortal;
        return nullptr;
    }

    // Append every listed actor of the family to the caller's array (in
    // registration order, which no caller should count on). A null array is
    // reported and nothing is appended.
    template <class T>
    void GetCows(std::vector<T*>* _pCowsArray) const
    {
        AppendFamily<EMapFamily::Cow>(_pCowsArray, "_pCowsArray");
    }
    template <class T>
    void GetCreeps(std::vector<T*>* _pCreepArray) const
    {
        AppendFamily<EMapFamily::Creep>(_pCreepArray, "_pCreepArray");
    }
    template <class T>
    void GetTowers(std::vector<T*>* _pTowersArray) const
    {
        AppendFamily<EMapFamily::Tower>(_pTowersArray, "_pTowersArray");
    }
    template <class T>
    void GetTDObjects(std::vector<T*>* _pTDObjectArray) const
    {
        AppendFamily<EMapFamily::TDObject>(_pTDObjectArray, "_pTDObjectArray");
    }
    template <class T>
    void GetDeckObjects(std::vector<T*>* _pDeckObjectArray) const
    {
        AppendFamily<EMapFamily::DeckObject>(_pDeckObjectArray, "_pDeckObjectArray");
    }

    // Every listed portal opens (an open one enters its open state again);
    // PortalOpened is raised for each that was closed.
    template <EMapFamily F = EMapFamily::TDObject>
    void OpenAllPortals()
    {
        using TPortal = typename SMapFamilyClass<F>::Portal;
        // A copy: opening may change the map's objects.
        std::vector<MapFamilyClassOf<F>*> Objects;
        GetTDObjects(&Objects);
        for (MapFamilyClassOf<F>* pObject : Objects)
            if (TPortal* pPortal = Base::DynamicCast<TPortal>(pObject))
            {
                const bool bWasOpen = pPortal->IsOpen();
                pPortal->Open();
                if (!bWasOpen)
                    RaiseSlot(PortalOpenedSlot, pPortal);
            }
    }
    // The open portals close, PortalClosed raised for each.
    template <EMapFamily F = EMapFamily::TDObject>
    void CloseAllPortals()
    {
        using TPortal = typename SMapFamilyClass<F>::Portal;
        std::vector<MapFamilyClassOf<F>*> Objects;
        GetTDObjects(&Objects);
        for (MapFamilyClassOf<F>* pObject : Objects)
        {
            TPortal* pPortal = Base::DynamicCast<TPortal>(pObject);
            if (pPortal != nullptr && pPortal->IsOpen())
            {
                pPortal->Close();
                RaisePortalClosed(pPortal);
            }
        }
    }
    // An obstacle made from the template, started, placed at the tile's
    // centre and made a child of the map; null for an invalid template or
    // without an actor manager. A template of another class is fatal. The
    // obstacles' class makes it: the field does not know the actor manager.
    template <EMapFamily F = EMapFamily::TDObject>
    typename SMapFamilyClass<F>::Obstacle* CreateActorOnTile(const Engine::CResourceHandle& _Template, uint8_t _uRow,
                                                             uint8_t _uColumn)
    {
        static_assert(F == EMapFamily::TDObject, "an obstacle is one of the objects");
        return SMapFamilyClass<F>::Obstacle::CreateOnTile(*this, _Template, _uRow, _uColumn);
    }

    uint32_t GetCowCount() const { return static_cast<uint32_t>(List(EMapFamily::Cow).Count()); }
    // The cow at the index in registration order; the caller passes an index
    // below GetCowCount.
    template <EMapFamily F = EMapFamily::Cow>
    MapFamilyClassOf<F>* GetCow(uint32_t _uIndex) const
    {
        static_assert(F == EMapFamily::Cow, "the list of the name's own family");
        return All<MapFamilyClassOf<F>>()[_uIndex];
    }
    uint32_t GetTowerCount() const { return static_cast<uint32_t>(List(EMapFamily::Tower).Count()); }
    // The listed objects that are obstacles (their kinds too: portals,
    // graves, mushrooms, ninja logs), respectively cogs.
    template <EMapFamily F = EMapFamily::TDObject>
    uint32_t GetObstacleCount() const
    {
        return CountObjectsOf<typename SMapFamilyClass<F>::Obstacle, F>();
    }
    template <EMapFamily F = EMapFamily::TDObject>
    uint32_t GetCogCount() const
    {
        return CountObjectsOf<typename SMapFamilyClass<F>::Gear, F>();
    }
    // Some listed tower is active and a generator.
    template <EMapFamily F = EMapFamily::Tower>
    bool IsThereAGenerator() const
    {
        static_assert(F == EMapFamily::Tower, "the list of the name's own family");
        for (const MapFamilyClassOf<F>* pTower : All<MapFamilyClassOf<F>>())
            if (pTower->IsActive() && pTower->IsGenerator())
                return true;
        return false;
    }
    // Each creep once, at its death on the field (RemoveDyingCreep) or when
    // it leaves dead (RemoveCreep).
    uint32_t GetKilledCreepCount() const { return m_uKilledCreepCount; }
    uint32_t GetBuiltTowerCount() const { return m_uBuiltTowerCount; }
    IMapLevel* GetLevel() const { return m_pLevel; }
    const CFloat2& GetPosition() const { return m_Position; }
    // The field's offset in the world; raises PositionChanged.
    void SetPosition(const CFloat2& _Position);

    // Once, after the data has loaded: one pasture per tile flagged Pasture.
    void CreatePastures();
    CPasture* GetPasture(uint8_t _uRow, uint8_t _uColumn);
    // The pastures looked at to find one, since the map was made.
    uint64_t GetPasturesLookedAt() const { return m_uPasturesLookedAt; }
    // The first free pasture that is no grab point, else the last free one.
    CPasture* FindFreePasture();
    const std::vector<CPasture>& GetPastures() const { return m_Pastures; }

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
    IRenderableByMap* AddEffect(std::unique_ptr<IRenderableByMap> _pEffect);
    void EndEffect(IRenderableByMap* _pEffect);
    void DetachEffect(IRenderableByMap* _pEffect);
    size_t GetEffectCount() const { return m_Effects.size(); }

    void AddRenderable(IRenderableByMap* _pRenderable);
    // Every occurrence.
    void RemoveRenderable(IRenderableByMap* _pRenderable);
    // In drawing order as of the last Render.
    const std::vector<IRenderableByMap*>& GetRenderables() const;
    // The entries of the drawing list looked at to take one off, since the
    // map was made.
    uint64_t GetDrawListLookedAt() const { return m_uDrawListLookedAt; }
    // The entries of the actor lists (family, every actor, tiles) looked at
    // or moved to take actors off them, and the tiles compared to move an
    // actor's footprint, since the map was made.
    uint64_t GetListEntriesLookedAt() const { return m_uListEntriesLookedAt; }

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
    // A ninja log hit for the first time: it stays a log from then on, and
    // the field cannot end while it lies there; the player is told so.
    TD_MAP_EVENT(NinjaLogHit, NinjaLogEvent)
    // Every actor listed or unlisted, before the event of its family.
    TD_MAP_EVENT(ActorCreated, ActorEvent)
    TD_MAP_EVENT(ActorDestroyed, ActorEvent)
#undef TD_MAP_EVENT

    // The events of one family, with the actor as the family's class (or, for
    // an event about one kind, as that kind's class): the subscriber's type
    // says which.
#define TD_MAP_TYPED_EVENT(_Name, _Slot, _Family, _bWholeFamily)                                   \
    template <class T>                                                                             \
    void RegisterToEvent##_Name(Base::CEventSubscriber<void(T*)>* _pSubscriber)                    \
    {                                                                                              \
        static_assert(FamilyOf<T>() == EMapFamily::_Family && (!_bWholeFamily || IsListClass<T>()), \
                      "a subscriber of another class");                                            \
        TypedEvent<T>(_Slot).AddSubscriber(_pSubscriber);                                          \
    }                                                                                              \
    template <class T>                                                                             \
    void UnregisterFromEvent##_Name(Base::CEventSubscriber<void(T*)>* _pSubscriber)                \
    {                                                                                              \
        static_assert(FamilyOf<T>() == EMapFamily::_Family && (!_bWholeFamily || IsListClass<T>()), \
                      "a subscriber of another class");                                            \
        TypedEvent<T>(_Slot).RemoveSubscriber(_pSubscriber);                                       \
    }
    TD_MAP_TYPED_EVENT(AlienCreated, CreatedSlot(EMapFamily::Creep), Creep, true)
    TD_MAP_TYPED_EVENT(AlienDestroyed, DestroyedSlot(EMapFamily::Creep), Creep, true)
    TD_MAP_TYPED_EVENT(CowCreated, CreatedSlot(EMapFamily::Cow), Cow, true)
    TD_MAP_TYPED_EVENT(CowDestroyed, DestroyedSlot(EMapFamily::Cow), Cow, true)
    TD_MAP_TYPED_EVENT(TowerCreated, CreatedSlot(EMapFamily::Tower), Tower, true)
    TD_MAP_TYPED_EVENT(TowerDestroyed, DestroyedSlot(EMapFamily::Tower), Tower, true)
    // An alien started taking a tower apart: the player has the countdown's
    // length to stop it, and is told so.
    TD_MAP_TYPED_EVENT(TowerDisassemblyStarted, DisassemblySlot, Tower, true)
    TD_MAP_TYPED_EVENT(TDObjectCreated, CreatedSlot(EMapFamily::TDObject), TDObject, true)
    TD_MAP_TYPED_EVENT(DeckObjectCreated, CreatedSlot(EMapFamily::DeckObject), DeckObject, true)
    TD_MAP_TYPED_EVENT(DeckObjectDestroyed, DestroyedSlot(EMapFamily::DeckObject), DeckObject, true)
    TD_MAP_TYPED_EVENT(TDObjectDestroyed, DestroyedSlot(EMapFamily::TDObject), TDObject, true)
    // A portal the objects' family closed, as the portals' class.
    TD_MAP_TYPED_EVENT(PortalClosed, PortalClosedSlot, TDObject, false)
    // A closed portal the objects' family opened: from now on aliens and cows
    // go through it.
    TD_MAP_TYPED_EVENT(PortalOpened, PortalOpenedSlot, TDObject, false)
#undef TD_MAP_TYPED_EVENT

    // Raised for the families, which know when.
    void RaiseCogGenerated()
    {
        const CRunScope Running(*this);
        if (!m_bSilent)
            m_CogGenerated.Call();
    }
    void RaiseNinjaLogHit()
    {
        const CRunScope Running(*this);
        if (!m_bSilent)
            m_NinjaLogHit.Call();
    }
    template <class T>
    void RaiseTowerDisassemblyStarted(T* _pTower)
    {
        static_assert(FamilyOf<T>() == EMapFamily::Tower, "only a tower is taken apart");
        RaiseSlot(DisassemblySlot, _pTower);
    }

    // The family a class of actor is listed in: its MapFamily, None for a
    // class of no family.
    template <class T>
    static constexpr EMapFamily FamilyOf()
    {
        if constexpr (requires { T::MapFamily; })
            return T::MapFamily;
        else
            return EMapFamily::None;
    }
    // The classes the lists are read as: a family's own class (a list holds
    // every kind of the family, so none of them in particular) or a base of
    // every actor.
    template <class T>
    static constexpr bool IsListClass()
    {
        if constexpr (requires { typename T::MapFamilyClass; })
            return std::is_same_v<T, typename T::MapFamilyClass>;
        else
            return std::is_base_of_v<CMapActor, T>;
    }

private:
    // An event about actors of a class the map does not know: the first
    // subscriber makes it, typed; the map raises it with the actor as it
    // knows it.
    class CActorEventSlot
    {
    public:
        virtual ~CActorEventSlot() = default;
        virtual void Raise(CMapActor* _pActor) = 0;
        virtual void RemoveAllSubscribers() = 0;
    };
    template <class T>
    class CTypedActorEventSlot final : public CActorEventSlot
    {
    public:
        Base::CEvent<void(T*)> m_Event;
        void Raise(CMapActor* _pActor) override { m_Event.Call(static_cast<T*>(_pActor)); }
        void RemoveAllSubscribers() override { m_Event.RemoveAllSubscribers(); }
    };
    static constexpr size_t CreatedSlot(EMapFamily _Family) { return static_cast<size_t>(_Family); }
    static constexpr size_t DestroyedSlot(EMapFamily _Family) { return MapFamilyCount + static_cast<size_t>(_Family); }
    static constexpr size_t DisassemblySlot = 2 * MapFamilyCount;
    static constexpr size_t PortalClosedSlot = DisassemblySlot + 1;
    static constexpr size_t PortalOpenedSlot = PortalClosedSlot + 1;
    static constexpr size_t SlotCount = PortalOpenedSlot + 1;

    template <class T>
    Base::CEvent<void(T*)>& TypedEvent(size_t _uSlot)
    {
        std::unique_ptr<CActorEventSlot>& pSlot = m_EventSlots[_uSlot];
        if (pSlot == nullptr)
            pSlot = std::make_unique<CTypedActorEventSlot<T>>();
        auto* pTyped = dynamic_cast<CTypedActorEventSlot<T>*>(pSlot.get());
        if (pTyped == nullptr)
            Base::FatalError("pTyped", "An event of the map subscribed to with two classes of actor");
        return pTyped->m_Event;
    }
    // Every event of the map runs as one of its methods: a handler that ends
    // the level leaves the map to be freed after it.
    void RaiseSlot(size_t _uSlot, CMapActor* _pActor)
    {
        const CRunScope Running(*this);
        if (m_EventSlots[_uSlot] != nullptr && !m_bSilent)
            m_EventSlots[_uSlot]->Raise(_pActor);
    }

    template <class T>
    void RaisePortalClosed(T* _pPortal)
    {
        static_assert(FamilyOf<T>() == EMapFamily::TDObject, "a portal is one of the objects");
        RaiseSlot(PortalClosedSlot, _pPortal);
    }

    // The steps under the names typed by a family.
    template <EMapFamily F, class T>
    void RegisterAs(T* _pActor, const CFloat2& _Position)
    {
        static_assert(FamilyOf<T>() == F, "an actor of another family");
        Register(_pActor, _Position);
    }
    template <EMapFamily F, class T>
    bool UnregisterAs(T* _pActor)
    {
        static_assert(FamilyOf<T>() == F, "an actor of another family");
        return Unregister(_pActor);
    }
    // F is the name's own family; it is a parameter (defaulted to it) only
    // so that the class is looked up where the call is made.
    template <EMapFamily TFamily, EMapFamily F>
    CMapActorView<MapFamilyClassOf<F>> FamilyOnTile(uint8_t _uRow, uint8_t _uColumn) const
    {
        static_assert(F == TFamily, "the list of the name's own family");
        return OnTile<MapFamilyClassOf<F>>(_uRow, _uColumn);
    }
    template <EMapFamily F, class T>
    void AppendFamily(std::vector<T*>* _pArray, const char* _szArray) const
    {
        static_assert(FamilyOf<T>() == F && IsListClass<T>(), "an array of the family's class");
        if (_pArray == nullptr)
        {
            Base::Assert(false, _szArray, "", 0);
            return;
        }
        const CMapActorView<T> Actors = All<T>();
        _pArray->insert(_pArray->end(), Actors.begin(), Actors.end());
    }
    // The listed objects of the family F that are of the kind K.
    template <class K, EMapFamily F>
    uint32_t CountObjectsOf() const
    {
        static_assert(F == EMapFamily::TDObject, "the list of the name's own family");
        uint32_t uCount = 0;
        for (const MapFamilyClassOf<F>* pObject : All<MapFamilyClassOf<F>>())
            if (pObject->IsTypeOf(K::GetStaticType()))
                ++uCount;
        return uCount;
    }

    // Unique for the process's life: a note naming the registry of a map
    // that is gone matches none made later.
    static uint64_t NewRegistrySerial();

    // A listed actor's entry. The registry's entries stay where they are
    // while others come and go (a node-based map), so an actor's note can
    // point at its own. The family is kept: an actor's class may already be
    // gone when it leaves.
    struct SEntry
    {
        EMapFamily m_Family = EMapFamily::None;
        std::vector<uint32_t> m_Tiles;
    };
    // One family's lists.
    struct SFamily
    {
        std::vector<CMapActorList> m_Tiles;
        CMapActorList m_List;
    };

    void OnMapDataLoaded();
    // The tile's list of the family (of every actor for None); an empty one
    // past the grid.
    const CMapActorList& TileList(EMapFamily _Family, size_t _uIndex) const;
    // The family's list (of every actor for None).
    const CMapActorList& List(EMapFamily _Family) const;
    // The actor's entry in the registry, null when it has none; the actor's
    // note then names that entry.
    SEntry* FindEntry(const CMapActor* _pActor);
    // The first and last tiles the actor covers at the position.
    void ComputeFootprintCorners(const CMapActor* _pActor, const CFloat2& _Position, STileCoord* _pMin,
                                 STileCoord* _pMax) const;
    // The tile indexes between the corners, column by column.
    void ComputeFootprint(const STileCoord& _Min, const STileCoord& _Max, std::vector<uint32_t>* _pTiles) const;
    // Lists a new actor (true); false when it was listed, has no family or is
    // on its way out.
    bool AddToLists(CMapActor* _pActor);
    // Moves the actor's tile registration to its footprint at the position.
    void UpdateTiles(CMapActor* _pActor, const CFloat2& _Position);
    // Takes the actor out of its lists and tiles, without an event; the
    // family it was listed in, None when it was not.
    EMapFamily RemoveFromLists(const CMapActor* _pActor);
    void EraseZone(IMapZone* _pZone);
    // The tiles the steps (row, column) lead to from the tile that lie on
    // the grid, in the steps' order.
    CNeighbours StepsOnGrid(uint8_t _uRow, uint8_t _uColumn, const int8_t (*_pSteps)[2], size_t _Count) const;
    size_t TileIndex(uint8_t _uRow, uint8_t _uColumn) const
    {
        return static_cast<size_t>(_uRow) * GetColumnCount() + _uColumn;
    }

    Base::CEventMemberSubscriber<CMap, void()> m_LoadedSubscriber;
    std::array<SFamily, MapFamilyCount> m_Families;
    std::unordered_map<const CMapActor*, SEntry> m_Registry;
    // What actors' notes name the registry by; renewed when the data loads.
    uint64_t m_uRegistrySerial = NewRegistrySerial();
    uint64_t m_uListEntriesLookedAt = 0;
    uint32_t m_uListIterators = 0;
    std::vector<CMapActorList> m_ActorTiles;
    CMapActorList m_ActorList{&m_uListEntriesLookedAt, &m_uListIterators};
    std::unordered_set<CMapActor*> m_AttachedActors;
    std::unordered_map<IRenderableByMap*, std::unique_ptr<IRenderableByMap>> m_Effects;
    std::vector<CPasture> m_Pastures;
    // Each tile's pasture in m_Pastures (-1: none): a field may have a
    // pasture on every tile, and each cow set out asks for its own.
    std::vector<int32_t> m_PastureOfTile;
    uint64_t m_uPasturesLookedAt = 0;
    // The pastures freed since the map was made, and as of the last search
    // for a free one that found none (m_bNoFreePasture).
    uint64_t m_uPasturesFreed = 0;
    uint64_t m_uPasturesFreedAtSearch = 0;
    bool m_bNoFreePasture = false;
    // An entry taken off leaves a hole (null), closed at the next Render or
    // read; each listed one's place is kept, as many may go in one frame.
    mutable std::vector<IRenderableByMap*> m_DrawList;
    mutable std::unordered_map<const IRenderableByMap*, size_t> m_DrawSlots;
    mutable size_t m_uDrawHoles = 0;
    uint64_t m_uDrawListLookedAt = 0;
    void AddToDrawList(IRenderableByMap* _pRenderable);
    void RemoveFromDrawList(const IRenderableByMap* _pRenderable);
    void CloseDrawListHoles() const;
    std::vector<std::unique_ptr<IMapZone>> m_Zones;
    std::vector<IMapZone*> m_ZonesToDelete;
    bool m_bUpdatingZones = false;
    std::vector<std::unique_ptr<Base::CActor>> m_ActorsToDelete;
    PositionEvent m_PositionChanged;
    CogEvent m_CogGenerated;
    NinjaLogEvent m_NinjaLogHit;
    ActorEvent m_ActorCreated;
    ActorEvent m_ActorDestroyed;
    std::array<std::unique_ptr<CActorEventSlot>, SlotCount> m_EventSlots;
    Engine::CTypedResourceHandle<CMapData> m_MapData;
    // The field's own tiles, copied from the data as it loads, by index row
    // x columns + column (null where the data has none). What play does to
    // them (mushrooms spreading and growing) stays with this play: the data
    // is shared by every level whose file names the map, and each begins on
    // the field as the map's file gives it.
    std::vector<std::unique_ptr<CTile>> m_Tiles;
    IMapLevel* m_pLevel;
    bool m_bSilent = false;
    Maths::CTransformation m_Transformation;
    CFloat2 m_Position;
    uint32_t m_uKilledCreepCount = 0;
    uint32_t m_uBuiltTowerCount = 0;
    // The sort's scratch, kept between frames.
    std::vector<std::pair<uint32_t, IRenderableByMap*>> m_SortScratch;
    // A footprint being listed, kept between moves.
    std::vector<uint32_t> m_FootprintScratch;
    // Per tile, the mark of the footprint being listed (m_uTileMark) while
    // it is newly covered: a move compares its tiles in one pass each.
    std::vector<uint32_t> m_TileMarks;
    uint32_t m_uTileMark = 0;
    // The copies TakePath handed out, by the path they copy. A handful of
    // paths live at once, so the list stays short.
    std::vector<std::pair<const Maths::CLinearSpline*, std::weak_ptr<Maths::CLinearSpline>>> m_TakenPaths;
};
} // namespace TD
