// A dummy cow the creeps prefer to the real ones. Placed on a pasture it
// takes the pasture's place; a creep grabs it and carries it off like a cow,
// but it never walks back: each time its carrier lets go it wears out one
// step (its names gain "UsedLevel" and the count), and at game parameter 43
// drops it breaks. A carrier that escapes takes it away; the boss breaks it
// on the spot. The wrench takes it apart only while it is idle; a boss
// setting out turns every decoy on the field back into its gear.
#pragma once

#include <cstdint>

#include "td/actors/CreepObjective.h"
#include "td/actors/FamilyState.h"
#include "td/actors/deck/DeckObject.h"

namespace TD
{
class CDecoy : public CDeckObject, public ICreepObjective
{
public:
    static Base::CTypeID GetStaticType()
    {
        static const char s_Tag = 0;
        return Base::CTypeID(&s_Tag);
    }
    Base::CTypeID GetType() const override { return GetStaticType(); }
    bool IsTypeOf(Base::CTypeID _Id) const override
    {
        return _Id == GetStaticType() || CDeckObject::IsTypeOf(_Id) || ICreepObjective::IsTypeOf(_Id);
    }

    // The longest a state waits for its animation (seconds): an animation
    // file may say one lasts for ages, and a decoy broken for good would
    // stay on its pasture, or in its carrier's hands, for the whole field.
    static constexpr float LongestTimedWait = TD::LongestTimedWait;

    static constexpr const char* IdleAnimation = "Idle";
    static constexpr const char* GrabbedAnimation = "Grabbed";
    static constexpr const char* CarriedAnimation = "Carried";
    static constexpr const char* DroppedAnimation = "Dropped";
    static constexpr const char* AbductionAnimation = "Abduction";
    static constexpr const char* DestroyedAnimation = "Destroyed";
    static constexpr const char* DestroyedByBossAnimation = "DestroyedByBoss";
    static constexpr const char* CarriedTeleportInAnimation = "CarriedTeleportIn";
    static constexpr const char* CarriedTeleportOutAnimation = "CarriedTeleportOut";

    explicit CDecoy(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template);
    // Gives its pasture back and leaves its carrier.
    ~CDecoy() override;

    // The set-up, during which the wrench leaves it alone as in every state
    // but idle.
    void Start() override;
    void OnSetupDone() override;
    bool CanBeVacuumed() const override { return m_pCarrier == nullptr; }
    bool CanBeDismantled() const override { return m_bDismantlable; }
    // Carried or not: its carrier walks on with nothing.
    void TurnIntoGear() override;
    void SetDismantlable(bool _bDismantlable) { m_bDismantlable = _bDismantlable; }
    uint32_t GetDropCount() const { return m_uDropCount; }
    uint32_t GetMaxDropCount() const { return m_uMaxDropCount; }
    // Made new, in the barn or the build tool, it plays the deck object's
    // names as they are; every other name, the vacuum's and the
    // destruction's too, it may play after any number of drops up to its
    // limit.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    // After _uDrops drops: "UsedLevel" and the count (none before the first).
    static Base::CString NameAfterDrops(const Base::CString& _strName, uint32_t _uDrops);

    // ICreepObjective
    bool IsAvailable() const override;
    uint32_t GetPriority() const override { return 2; }
    void Release() override;
    bool IsReleased() const override { return m_bReleased; }
    void Grab(CCreep* _pCreep) override;
    // The boss's grab breaks it without carrying it.
    void Grab(CCreep* _pCreep, uint32_t _uIndex) override;
    void Drop() override;
    void TeleportIn() override { SetAnimation(CarriedTeleportInAnimation); }
    void TeleportOut() override { SetAnimation(CarriedTeleportOutAnimation); }
    // While carried it stands where its carrier does.
    void MoveAlongPath(float _fDistance) override;
    void SetPathPosition(float _fDistance) override;
    CTDActor* GetObjectiveActor() override { return this; }

    // Set by the states in which it is breaking or taken away: no creep may
    // pick it up again meanwhile.
    void SetBroken() { m_bBroken = true; }
    // The end of its last state (abducted or destroyed): out of the map's
    // deck objects at once, its states popped, deleted later.
    void RemoveAndDestroy() { RemoveFromLevel(); }

protected:
    // Takes the pasture under it.
    void OnActivate() override;
    Base::CString TranslateAnimationName(const Base::CString& _strName) const override;
    void UpdateRenderKey() override;

private:
    void LeaveCarrier();
    void GiveUpPasture();
    void FollowCarrier();

    uint32_t m_uDropCount = 0;
    uint32_t m_uMaxDropCount;
    bool m_bReleased = false;
    bool m_bDismantlable = true;
    bool m_bBroken = false;
};

class CDecoyStateParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CDecoyStateParams, Base::CStateParams)
public:
    CDecoyStateParams() = default;
    explicit CDecoyStateParams(CDecoy* _pDecoy) : m_pDecoy(_pDecoy) {}

    CDecoy* m_pDecoy = nullptr;
};

// Entering any decoy state forbids the wrench; only the idle state allows it
// again.
class CDecoyState : public CFamilyState<CDecoyStateParams, CDecoy, &CDecoyStateParams::m_pDecoy>
{
    BASE_DECLARE_TYPE(CDecoyState, Base::CState)
public:
    void OnEnter(Base::CState* _pPreviousState) override;
};

#define TD_DECOY_STATE(_Class) TD_DECLARE_FAMILY_STATE(_Class, CDecoyState)
TD_DECOY_STATE(CDecoyIdleState)
TD_DECOY_STATE(CDecoyGrabbedState)
TD_DECOY_STATE(CDecoyCarriedState)
TD_DECOY_STATE(CDecoyDroppedState)
TD_DECOY_STATE(CDecoyAbductedState)
TD_DECOY_STATE(CDecoyDestroyedState)
TD_DECOY_STATE(CDecoyDestroyedByBossState)
#undef TD_DECOY_STATE
} // namespace TD
