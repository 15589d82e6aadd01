// The creep's states: it spawns, walks its entrance path to the cows, carries
// one along the waypoint path, escapes or dies, passes through open portals,
// opens them (the teleporter) and rocket-jumps (the soldier). Each state is
// entered with a block naming its creep; the walking states test for death,
// the ones that last an animation do not.
#pragma once

#include "base/EventSubscriber.h"
#include "base/State.h"
#include "base/maths/Vector2.h"
#include "td/actors/FamilyState.h"

namespace Engine
{
class CAnimationMessage;
} // namespace Engine

namespace Maths
{
class CLinearSpline;
} // namespace Maths

namespace TD
{
class CCreep;

// What the creep states and the kinds' own states play, and the ship's
// preview ("Idle"). WalkingNames are the states every creep that walks the
// paths may enter.
namespace CreepAnimation
{
inline constexpr const char* Spawn = "Spawn";
inline constexpr const char* GoToCow = "GoToCow";
inline constexpr const char* CarryCow = "CarryCow";
inline constexpr const char* Escape = "Escape";
inline constexpr const char* Die = "Die";
inline constexpr const char* TeleportIn = "TeleportIn";
inline constexpr const char* TeleportOut = "TeleportOut";
inline constexpr const char* Idle = "Idle";
inline constexpr const char* Skill = "Skill";
inline constexpr const char* OpenPortal = "OpenPortal";
inline constexpr const char* Jumping = "Jumping";
inline constexpr const char* Land = "Land";
inline constexpr const char* StartSkill = "StartSkill";
inline constexpr const char* WalkSkill = "WalkSkill";
inline constexpr const char* DespawnAlien = "DespawnAlien";
inline constexpr const char* EndSkill = "EndSkill";
inline constexpr const char* WalkingNames[] = {Spawn, GoToCow, CarryCow, Escape, Die, TeleportIn, TeleportOut};
} // namespace CreepAnimation

class CCreepStateParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CCreepStateParams, Base::CStateParams)
public:
    CCreepStateParams() = default;
    explicit CCreepStateParams(CCreep* _pCreep) : m_pCreep(_pCreep) {}

    CCreep* m_pCreep = nullptr;
};

// Where a rocket jump lands.
class CCreepRocketJumpStateParams : public CCreepStateParams
{
    BASE_DECLARE_TYPE(CCreepRocketJumpStateParams, CCreepStateParams)
public:
    CCreepRocketJumpStateParams() = default;
    CCreepRocketJumpStateParams(CCreep* _pCreep, const CFloat2& _Target) : CCreepStateParams(_pCreep), m_Target(_Target)
    {
    }

    CFloat2 m_Target;
};

class CCreepState : public CFamilyState<CCreepStateParams, CCreep, &CCreepStateParams::m_pCreep>
{
    BASE_DECLARE_TYPE(CCreepState, Base::CState)
public:
    CCreep* GetCreep() const { return m_pActor; }

protected:
    // Dead: Die; carrying: CarryCow; else GoToCow.
    void ResumeWalking();
};

#define TD_CREEP_STATE(_Class) TD_DECLARE_FAMILY_STATE(_Class, CCreepState)
TD_CREEP_STATE(CCreepSpawnState)
TD_CREEP_STATE(CCreepGoToCowState)
TD_CREEP_STATE(CCreepCarryCowState)
TD_CREEP_STATE(CCreepEscapeState)
TD_CREEP_STATE(CCreepDieState)
// Pushed over the walking state; TeleportOut replaces it.
TD_CREEP_STATE(CCreepTeleportInState)
// A creep that can move during its skill keeps searching and walking, but
// stops on an open portal until its walking state takes it through.
TD_CREEP_STATE(CCreepSkillState)
TD_CREEP_STATE(CCreepEndRocketJumpState)
#undef TD_CREEP_STATE

class CCreepTeleportOutState : public CCreepState
{
    BASE_DECLARE_TYPE(CCreepTeleportOutState, CCreepState)
public:
    // Onto the path through the other portal tiles, the last one winning.
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
    // The teleport lock starts here.
    void OnLeave(Base::CState* _pNextState) override;

private:
    bool m_bEntered = false;
};

// The walk shared by GoToCow and a moving Skill state: the objective search,
// the path switch, the exit; false when none of them applied and the creep
// still has to walk (or enter a portal).
bool LookAround(CCreep* _pCreep);

// Every PortalDummy tile but the one the creep stands on, rows then
// columns, puts the creep on the path through its centre: with more than two
// portals the last one wins. _bObjectiveFollows: a carried objective takes
// the creep's distance after each move.
void MoveToOtherPortals(CCreep* _pCreep, bool _bObjectiveFollows);
// Where that walk leaves the creep: the path and distance of the last other
// portal a path passes through; false when none does (the creep would stay).
bool FindPortalExit(const CCreep& _Creep, const Maths::CLinearSpline** _ppPath, float* _pfDistance);

// The teleporter's: a type-5 message of its animation opens the map's
// portals; without it nothing opens.
class CCreepOpenPortalState : public CCreepState
{
    BASE_DECLARE_TYPE(CCreepOpenPortalState, CCreepState)
public:
    static constexpr int32_t OpenMessageType = 5;

    CCreepOpenPortalState();
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
    void OnLeave(Base::CState* _pNextState) override;
    virtual void OnAnimationMessage(const Engine::CAnimationMessage& _Message);

private:
    Base::CEventMemberSubscriber<CCreepOpenPortalState, void(const Engine::CAnimationMessage&)> m_MessageSubscriber;
    bool m_bSubscribed = false;
};

class CCreepStartRocketJumpState : public CCreepState
{
    BASE_DECLARE_TYPE(CCreepStartRocketJumpState, CCreepState)
public:
    bool Init(const Base::CStateParams* _pParams) override;
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;

private:
    CFloat2 m_Target;
};

// A straight flight to the target at 0.75 of its distance per second, so it
// lasts 4/3 s; then the creep takes the path under the target.
class CCreepRocketJumpState : public CCreepState
{
    BASE_DECLARE_TYPE(CCreepRocketJumpState, CCreepState)
public:
    static constexpr float Duration = 1.333333f;
    static constexpr float SpeedPerDistance = 0.75f;

    // A rocket-jump block (else a fatal bad cast); a carried objective that
    // is no actor on the field is a fatal bad cast too.
    bool Init(const Base::CStateParams* _pParams) override;
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
    float GetSpeed() const { return m_fSpeed; }
    const CFloat2& GetDirection() const { return m_Direction; }

private:
    // The carried objective faces and stands where the creep does.
    void FollowWithObjective();

    CFloat2 m_Start;
    CFloat2 m_Target;
    CFloat2 m_Direction;
    float m_fSpeed = 0.0f;
};

} // namespace TD
