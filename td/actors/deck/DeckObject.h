// An element the player drops on the field from the deck (mines, decoys,
// barrels...), drawn over the units of its row. It plays its set-up, after
// which its kind takes over (OnSetupDone), and plays its destruction before
// it leaves the level.
#pragma once

#include "base/State.h"
#include "td/actors/deck/TDActorFromDeck.h"

namespace Engine
{
class CRenderTarget;
} // namespace Engine

namespace TD
{
class CCreep;

class CDeckObject : public CTDActorFromDeck
{
    BASE_DECLARE_TYPE(CDeckObject, CTDActorFromDeck)
public:
    static constexpr EMapFamily MapFamily = EMapFamily::DeckObject;
    EMapFamily GetMapFamily() const override { return MapFamily; }
    // What the map hands its lists back as (CMap::OnTile, CMap::All).
    using MapFamilyClass = CDeckObject;
    using CTDActorFromDeck::CTDActorFromDeck;
    // Leaves the map's deck objects.
    ~CDeckObject() override;

    // False once destroyed or vacuumed: the kinds then do nothing more.
    bool Update(float _fDeltaTime) override;
    bool CanBeVacuumed() const override { return true; }
    void Accept(IActorTool* _pTool) override;
    // The set-up state.
    void Start() override;
    // The deck element's, the set-up's, the destruction's and the vacuum's.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    uint32_t GetRange() const override { return 0; }
    // Destroyed flag and the destruction state.
    void Destroy() override;
    virtual bool OnZapped() { return false; }
    // The end of the set-up: the base pops the set-up state.
    virtual void OnSetupDone();
    void DrawCollision(Engine::CRenderTarget*& _pTarget) const { DrawCollisionShapes(_pTarget, nullptr); }

protected:
    void OnMapSet() override;
    void OnMoved(const CFloat2& _Old, const CFloat2& _New) override;
    void UpdateRenderKey() override;

    // The tile the kinds watch: the one under the object, clamped to the
    // grid. Asked each time rather than kept, so it follows every move and
    // a position given before the map.
    STileCoord GetWatchedTile() const;
    // Of the creeps registered on the tile whose footprint overlaps it, the
    // nearest to the object (the first found on a tie); null without one.
    CCreep* FindNearestCreepOnTile() const;
    // The key's top two bits made 01: drawn under the units of its row, as
    // an object lying on the ground.
    static uint32_t OnTheGround(uint32_t _uKey) { return (_uKey & 0x3FFFFFFFu) | 0x40000000u; }
};

class CDeckObjectStateParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CDeckObjectStateParams, Base::CStateParams)
public:
    CDeckObjectStateParams() = default;
    explicit CDeckObjectStateParams(CDeckObject* _pObject) : m_pObject(_pObject) {}

    CDeckObject* m_pObject = nullptr;
};

// Plays an animation on entry and acts once it has played, or once the
// longest timed wait has passed: an animation file may say a set-up or a
// destruction lasts for ages, and the object would hold its tile for good.
class CDeckObjectState : public Base::CState
{
    BASE_DECLARE_TYPE(CDeckObjectState, Base::CState)
public:
    // A block of another class is a fatal bad cast.
    bool Init(const Base::CStateParams* _pParams) override;
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;

protected:
    virtual const char* GetAnimationName() const = 0;
    // The object may be gone after it.
    virtual void OnAnimationOver() = 0;

    CDeckObject* m_pObject = nullptr;
    float m_fDuration = 0.0f;
};

class CDeckObjectSetupState : public CDeckObjectState
{
    BASE_DECLARE_TYPE(CDeckObjectSetupState, CDeckObjectState)
public:
    static constexpr const char* AnimationName = "Setup";

protected:
    const char* GetAnimationName() const override { return AnimationName; }
    void OnAnimationOver() override { m_pObject->OnSetupDone(); }
};

class CDeckObjectDestructionState : public CDeckObjectState
{
    BASE_DECLARE_TYPE(CDeckObjectDestructionState, CDeckObjectState)
public:
    static constexpr const char* AnimationName = "Destroy";

protected:
    const char* GetAnimationName() const override { return AnimationName; }
    void OnAnimationOver() override { m_pObject->RemoveFromLevel(); }
};

// The class the map's names typed by the family hand back.
template <>
struct SMapFamilyClass<EMapFamily::DeckObject>
{
    using Type = CDeckObject;
};
} // namespace TD
