// The base of what lies on the map as an object rather than as a unit:
// obstacles, the aliens' objects, portals, cogs and crates. It registers
// with the map at its tile and gives its kinds one way to be destroyed.
#pragma once

#include "td/actors/TDActor.h"

namespace TD
{
class CGear;
class CObstacle;
class CPortal;

class CTDObject : public CTDActor
{
    BASE_DECLARE_TYPE(CTDObject, CTDActor)
public:
    static constexpr EMapFamily MapFamily = EMapFamily::TDObject;
    EMapFamily GetMapFamily() const override { return MapFamily; }
    // What the map hands its lists back as (CMap::OnTile, CMap::All).
    using MapFamilyClass = CTDObject;
    using CTDActor::CTDActor;
    // Leaves the map's objects.
    ~CTDObject() override;

    void Accept(IActorTool* _pTool) override;
    // The states go, OnDestroy runs, then the object leaves the field.
    void Destroy() override;
    // Whether the zapper does something to the object.
    virtual bool OnZapped() { return false; }

protected:
    virtual void OnDestroy() {}
    void OnMapSet() override;
    void OnMoved(const CFloat2& _Old, const CFloat2& _New) override;
};

// The class the map's names typed by the family hand back, and the kinds of
// it the map deals with by name.
template <>
struct SMapFamilyClass<EMapFamily::TDObject>
{
    using Type = CTDObject;
    using Obstacle = CObstacle;
    using Portal = CPortal;
    using Gear = CGear;
};
} // namespace TD
