// What a hand tool does to each kind of actor: the tool's side of the double
// dispatch that starts with an actor's Accept, which calls the overload of
// its own kind. The tools belong to the player, above the actors; the actors
// know them only through this, and a tool leaves alone the kinds it does not
// override.
#pragma once

namespace TD
{
class CCow;
class CCreep;
class CDeckObject;
class CTDObject;
class CTile;
class CTower;

class IActorTool
{
public:
    virtual ~IActorTool() = default;

    virtual void UseOn(CCreep* /*_pCreep*/) {}
    virtual void UseOn(CTower* /*_pTower*/) {}
    virtual void UseOn(CCow* /*_pCow*/) {}
    virtual void UseOn(CTDObject* /*_pObject*/) {}
    virtual void UseOn(CTile* /*_pTile*/) {}
    virtual void UseOn(CDeckObject* /*_pObject*/) {}
};
} // namespace TD
