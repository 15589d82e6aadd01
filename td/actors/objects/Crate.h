// A crate made by the bomb dispenser: grabbing it puts the build tool with
// the crate's object into the player's hand; placing that object uses the
// crate up and lets the dispenser make the next one, putting the tool away
// leaves the crate where it was.
#pragma once

#include "td/actors/objects/Grabbable.h"
#include "td/actors/objects/TDObject.h"
#include "td/data/templates/FamilyTemplates.h"

namespace TD
{
class CCrate;
class CTDActorFromDeck;

// What a grabbed crate hears of the build tool: the tool put away, or the
// crate's element placed.
class ICrateToolListener
{
public:
    virtual void OnToolDropped() = 0;
    virtual void OnElementBuilt(CTDActorFromDeck* _pElement) = 0;
    // The hand goes first (the player before the field): it is not to be
    // left later.
    virtual void OnHandGone() = 0;

protected:
    ~ICrateToolListener() = default;
};

// What a crate needs of the player's hand and its build tool.
class ICrateHand
{
public:
    virtual ~ICrateHand() = default;
    virtual void DropCurrentTool() = 0;
    // The build tool with the element, as if chosen from the deck.
    virtual void ToggleBuildTower(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template) = 0;
    // Whether the build tool is in hand with that element (a locked tool
    // is not taken).
    virtual bool HoldsElement(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template) const = 0;
    // From now until it is unregistered, the listener hears the build tool's
    // Dropped and ElementBuilt events, each in its turn among the tool's
    // subscribers.
    virtual void RegisterCrateListener(ICrateToolListener* _pListener) = 0;
    virtual void UnregisterCrateListener(ICrateToolListener* _pListener) = 0;
};

// The tower that made a crate, told when the crate is gone.
class ICrateDispenser
{
public:
    virtual ~ICrateDispenser() = default;
    virtual void ReleaseCrate(CCrate* _pCrate) = 0;
};

class CCrate : public CTDObject, public IGrabbable
{
    BASE_DECLARE_TYPE2(CCrate, CTDObject, IGrabbable)
public:
    explicit CCrate(const Engine::CTypedResourceHandle<CCrateTemplate>& _Template);

    // Idle until grabbed.
    void Start() override;
    void ListAnimationNames(CAnimationNames& _Names) const override;
    // Leaves the field without OnDestroy, then frees its dispenser.
    void Destroy() override;
    // The hand drops what it holds and takes the crate's object.
    void Grab() override;

    void SetDispenser(ICrateDispenser* _pDispenser) { m_pDispenser = _pDispenser; }
    ICrateDispenser* GetDispenser() const { return m_pDispenser; }
    bool IsGrabbed() const { return m_bGrabbed; }
    void ClearGrabbed() { m_bGrabbed = false; }
    const Engine::CTypedResourceHandle<CCrateTemplate>& GetCrateTemplate() const { return m_CrateTemplate; }

protected:
    void UpdateRenderKey() override;

private:
    ICrateDispenser* m_pDispenser = nullptr;
    Engine::CTypedResourceHandle<CCrateTemplate> m_CrateTemplate;
    bool m_bGrabbed = false;
};
} // namespace TD
