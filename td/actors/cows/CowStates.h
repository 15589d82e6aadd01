// The cow's states: idle on a pasture, grabbed and carried by a creep,
// abducted, or dropped and walking (running, flying) back to a free pasture,
// through open portals on the way. Timed states end in the update in which
// their animation has played out.
#pragma once

#include "base/State.h"
#include "td/actors/FamilyState.h"

namespace TD
{
class CCow;

// What the cow states play. A cow grabbed in a numbered carry slot plays
// the names from its grab to its drop numbered (NumberedNames).
namespace CowAnimation
{
inline constexpr const char* Idle = "Idle";
inline constexpr const char* Grabbed = "Grabbed";
inline constexpr const char* Carried = "Carried";
inline constexpr const char* Abduction = "Abduction";
inline constexpr const char* Dropped = "Dropped";
inline constexpr const char* ComeBack = "ComeBack";
inline constexpr const char* StartRun = "StartRun";
inline constexpr const char* Run = "Run";
inline constexpr const char* TakeOff = "TakeOff";
inline constexpr const char* Fly = "Fly";
inline constexpr const char* Land = "Land";
inline constexpr const char* TeleportIn = "TeleportIn";
inline constexpr const char* TeleportOut = "TeleportOut";
inline constexpr const char* CarriedTeleportIn = "CarriedTeleportIn";
inline constexpr const char* CarriedTeleportOut = "CarriedTeleportOut";
inline constexpr const char* AllNames[] = {Idle,     Grabbed, Carried, Abduction, Dropped,    ComeBack,          StartRun,
                                           Run,      TakeOff, Fly,     Land,      TeleportIn, TeleportOut,
                                           CarriedTeleportIn, CarriedTeleportOut};
inline constexpr const char* NumberedNames[] = {Grabbed, Carried, Abduction, CarriedTeleportIn, CarriedTeleportOut,
                                                Dropped};
} // namespace CowAnimation

class CCowStateParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CCowStateParams, Base::CStateParams)
public:
    CCowStateParams() = default;
    explicit CCowStateParams(CCow* _pCow) : m_pCow(_pCow) {}

    CCow* m_pCow = nullptr;
};

class CCowState : public CFamilyState<CCowStateParams, CCow, &CCowStateParams::m_pCow>
{
    BASE_DECLARE_TYPE(CCowState, Base::CState)
public:
    CCow* GetCow() const { return m_pActor; }
};

#define TD_COW_STATE(_Class) TD_DECLARE_FAMILY_STATE(_Class, CCowState)
// The first Idle starts its animation at a random point, so a field of cows
// does not chew in step.
TD_COW_STATE(CCowIdleState)
TD_COW_STATE(CCowGrabbedState)
TD_COW_STATE(CCowCarriedState)
TD_COW_STATE(CCowAbductedState)
TD_COW_STATE(CCowDroppedState)
TD_COW_STATE(CCowComeBackState)
TD_COW_STATE(CCowStartRunState)
TD_COW_STATE(CCowRunState)
TD_COW_STATE(CCowFlyState)
#undef TD_COW_STATE

class CCowTakeOffState : public CCowState
{
    BASE_DECLARE_TYPE(CCowTakeOffState, CCowState)
public:
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
};

class CCowLandState : public CCowState
{
    BASE_DECLARE_TYPE(CCowLandState, CCowState)
public:
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
    void OnLeave(Base::CState* _pNextState) override;
};

class CCowTeleportInState : public CCowState
{
    BASE_DECLARE_TYPE(CCowTeleportInState, CCowState)
public:
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
    // Left for anything but TeleportOut (a drop), the teleport is over: a
    // flag left set would freeze the cow for good.
    void OnLeave(Base::CState* _pNextState) override;
};

class CCowTeleportOutState : public CCowState
{
    BASE_DECLARE_TYPE(CCowTeleportOutState, CCowState)
public:
    // Onto the waypoint path at the first other portal tile, only when that
    // path passes it.
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
    void OnLeave(Base::CState* _pNextState) override;

private:
    bool m_bEntered = false;
};
} // namespace TD
