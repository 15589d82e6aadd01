// What the map keeps of an actor standing on it, without knowing its class:
// the family whose lists hold it, the box it covers at a position, the
// bookkeeping of its latest registration and whether it is on its way out.
// The actors' base implements it; the map lists, finds and draws actors
// through it, and hands them back typed through templates (CMap::OnTile,
// CMap::All and the names typed by a family) that the actors' own code
// instantiates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/maths/Rectangle.h"
#include "base/maths/Vector2.h"
#include "td/field/RenderableByMap.h"

namespace TD
{
class CMap;

// The kinds of actors the map lists apart. An actor belongs to the family
// of its type, for its whole life; None: the map only draws it.
enum class EMapFamily : uint8_t
{
    Creep,
    Cow,
    Tower,
    TDObject,
    DeckObject,
    None
};
inline constexpr size_t MapFamilyCount = static_cast<size_t>(EMapFamily::None);

// The class of a family, which the actors' layer names beside the class
// (`template <> struct SMapFamilyClass<EMapFamily::Creep> { using Type =
// CCreep; };`): the map's names typed by a family (GetCreepsOnTile...) hand
// the actors back as it in code that knows the class, while the field names
// none. None: the actors' base. The objects' family also names the kinds of
// it the map deals with by name (Obstacle, Portal, Gear). Until a family's
// class is named, the names typed by it do not compile.
template <EMapFamily F>
struct SMapFamilyClass
{
};
template <EMapFamily F>
using MapFamilyClassOf = typename SMapFamilyClass<F>::Type;

class CMapActor : public IRenderableByMap
{
public:
    // A family's class says which it is as `static constexpr EMapFamily
    // MapFamily` and answers the same here.
    virtual EMapFamily GetMapFamily() const { return EMapFamily::None; }
    // The box the actor covers when it stands at the position, in map
    // coordinates; a point (its current position) when it has no shape.
    virtual Maths::CRectangle GetBoundsAt(const CFloat2& _Position) const = 0;
    // The map the actor names; null leaves it (the map calls it with null
    // on the actors still naming it when it goes).
    virtual void SetMap(CMap* _pMap) = 0;
    // Once the map lists the actor, before the created events: what a
    // family announces on arriving (a cog on the field...).
    virtual void OnRegistered(CMap& /*_Map*/) {}
    // True while one of the actor's methods or state changes runs, on it or
    // on an actor it carries: a script called there may destroy it or end
    // the level, and neither is freed until that is over.
    virtual bool IsBusy() const { return false; }

    // Set while the map holds the actor for deletion at its next update:
    // scripts then see it as gone, and the map does not list it again.
    bool IsPendingDestruction() const { return m_bPendingDestruction; }
    void SetPendingDestruction() { m_bPendingDestruction = true; }

private:
    // The map keeps its bookkeeping of the actor's latest registration here,
    // in memory a move touches anyway: a creep moves every frame, and finding
    // its entry in the registry each time costs more than the rest of the
    // move once the crowd no longer fits in the cache.
    friend class CMap;
    struct SMapRegistration
    {
        // The serial of the registry that holds the entry (serials are never
        // reused, so one of a map gone matches nothing); 0: none.
        uint64_t m_uRegistry = 0;
        void* m_pEntry = nullptr;
        // The footprint the entry lists, as its corner tiles and the grid's
        // size packed by the map; 0 when unknown.
        uint64_t m_uFootprint = 0;
    };
    mutable SMapRegistration m_MapRegistration;
    bool m_bPendingDestruction = false;
};
} // namespace TD
