/*
 * Drives a creep from landing to despawning as a chain of states on its actor. An Update first
 * runs the base update, then tests its conditions in order of priority and makes a transition or a
 * step of movement. ChangeState replaces the running state, while a teleport is pushed over the
 * walking state and popped when done, so the walk goes on underneath. States that play an
 * animation through wait for IsAnimationOver. The portal functions share one walk over the portal
 * tiles, so that the predicted exit and the real move follow the same order.
 */
#include "td/actors/creeps/CreepStates.h"

#include <cmath>

#include "base/TypeInfo.h"
#include "engine/animation/Animation.h"
#include "engine/animation/Skin.h"
#include "td/actors/CreepObjective.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/objects/Portal.h"
#include "td/field/Map.h"

namespace TD
{
// True tells the caller to do nothing more this frame: the state may have been replaced or the
// creep may be gone. An objective in reach comes before the path switch and the exit, so a creep
// at the exit still grabs first.
bool LookAround(CCreep* _pCreep)
{
    if (ICreepObjective* pObjective = _pCreep->FindObjective())
    {
        _pCreep->SetObjective(pObjective);
        // The grab's handlers may have sent the objective or the creep away:
        // it looks again next time, or is gone.
        if (_pCreep->GetCarriedObjective() != pObjective || !_pCreep->IsActive())
            return true;
        // A grab on the entrance path moves the creep to the waypoints at once; the carrying state
        // would switch only at the end of that path.
        if (!_pCreep->IsOnWaypoints())
            _pCreep->SwitchToWaypoints();
        // Called from the skill state, this replaces it, so a grab cuts the skill short.
        _pCreep->ChangeState<CCreepCarryCowState>(CCreepStateParams(_pCreep));
        return true;
    }
    if (_pCreep->IsAtEndOfEntranceSpline())
    {
        _pCreep->SwitchToWaypoints();
        return true;
    }
    if (_pCreep->HasReachedExit())
    {
        // Reached without an objective, the exit still lets the creep escape.
        _pCreep->ChangeState<CCreepEscapeState>(CCreepStateParams(_pCreep));
        return true;
    }
    return false;
}

// Death is tested first, so a dead carrier goes to the dying state, which drops its objective, and
// does not walk on with it.
void CCreepState::ResumeWalking()
{
    if (m_pActor->IsDead())
        m_pActor->ChangeState<CCreepDieState>(m_Params);
    else if (m_pActor->GetCarriedObjective() != nullptr)
        m_pActor->ChangeState<CCreepCarryCowState>(m_Params);
    else
        m_pActor->ChangeState<CCreepGoToCowState>(m_Params);
}

void CCreepSpawnState::OnEnter(Base::CState* _pPreviousState)
{
    CCreepState::OnEnter(_pPreviousState);
    PlayTimed(CreepAnimation::Spawn);
}

bool CCreepSpawnState::Update(float _fDeltaTime)
{
    CCreepState::Update(_fDeltaTime);
    if (!IsAnimationOver())
        return true;
    // Killed as it landed, it never sets out: setting out switches on its
    // skills and, for some kinds, acts on the field.
    if (m_pActor->IsOutOfPlay())
        m_pActor->ChangeState<CCreepDieState>(m_Params);
    else
        m_pActor->GoToObjective();
    return true;
}

void CCreepGoToCowState::OnEnter(Base::CState* _pPreviousState)
{
    CCreepState::OnEnter(_pPreviousState);
    m_pActor->SetAnimation(CreepAnimation::GoToCow);
}

// Death comes first, then the search, then the portal, and walking last. A creep with an objective
// in reach on an open portal therefore grabs it and does not teleport.
bool CCreepGoToCowState::Update(float _fDeltaTime)
{
    CCreepState::Update(_fDeltaTime);
    m_pActor->RequestAnimationFollowsSpeed();
    if (m_pActor->IsDead())
        m_pActor->ChangeState<CCreepDieState>(m_Params);
    else if (LookAround(m_pActor))
        return true;
    else if (m_pActor->CanTeleport())
        m_pActor->PushState<CCreepTeleportInState>(m_Params);
    else
        m_pActor->Advance(m_pActor->GetSpeed() * _fDeltaTime);
    return true;
}

void CCreepCarryCowState::OnEnter(Base::CState* _pPreviousState)
{
    CCreepState::OnEnter(_pPreviousState);
    m_pActor->SetAnimation(CreepAnimation::CarryCow);
}

// The exit is tested before the portal, so a carrier that has reached it escapes even if it could
// teleport there.
bool CCreepCarryCowState::Update(float _fDeltaTime)
{
    CCreepState::Update(_fDeltaTime);
    m_pActor->RequestAnimationFollowsSpeed();
    if (m_pActor->IsDead())
        m_pActor->ChangeState<CCreepDieState>(m_Params);
    else if (m_pActor->HasReachedExit())
        m_pActor->ChangeState<CCreepEscapeState>(m_Params);
    // A carrier a portal put on an entrance path (a portal tile that only
    // an entrance path passes) takes the waypoints where that path ends,
    // as a creep still looking does: it would stand there for good.
    else if (m_pActor->IsAtEndOfEntranceSpline())
        m_pActor->SwitchToWaypoints();
    else if (m_pActor->CanTeleport())
        m_pActor->PushState<CCreepTeleportInState>(m_Params);
    else
        m_pActor->Advance(m_pActor->GetSpeed() * _fDeltaTime);
    return true;
}

void CCreepEscapeState::OnEnter(Base::CState* _pPreviousState)
{
    CCreepState::OnEnter(_pPreviousState);
    PlayTimed(CreepAnimation::Escape);
    // Released as the animation starts, so the objective has left the creep well before Update
    // despawns it.
    m_pActor->ReleaseObjective();
}

bool CCreepEscapeState::Update(float _fDeltaTime)
{
    CCreepState::Update(_fDeltaTime);
    // Without a map the creep stays in this state, and the test is made again on the next update.
    if (IsAnimationOver() && m_pActor->GetMap() != nullptr)
    {
        // Nothing of the creep may be touched after it is gone.
        m_pActor->Despawn();
        return false;
    }
    return true;
}

void CCreepDieState::OnEnter(Base::CState* _pPreviousState)
{
    CCreepState::OnEnter(_pPreviousState);
    PlayTimed(CreepAnimation::Die);
    // Death drops the objective, where an escape releases it.
    m_pActor->DropObjective();
}

bool CCreepDieState::Update(float _fDeltaTime)
{
    CCreepState::Update(_fDeltaTime);
    if (IsAnimationOver() && m_pActor->GetMap() != nullptr)
    {
        m_pActor->Despawn();
        return false;
    }
    return true;
}

void CCreepTeleportInState::OnEnter(Base::CState* _pPreviousState)
{
    CCreepState::OnEnter(_pPreviousState);
    PlayTimed(CreepAnimation::TeleportIn);
    if (ICreepObjective* pObjective = m_pActor->GetCarriedObjective())
        pObjective->TeleportIn();
}

// Replacing this state, not pushing over it, leaves the walking state directly beneath
// TeleportOut, whose PopState then returns to it. Death is not tested on the way: the walking
// state sees it after the passage.
bool CCreepTeleportInState::Update(float _fDeltaTime)
{
    CCreepState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pActor->ChangeState<CCreepTeleportOutState>(m_Params);
    return true;
}

void CCreepTeleportOutState::OnEnter(Base::CState* _pPreviousState)
{
    CCreepState::OnEnter(_pPreviousState);
    // Popping back from a state pushed above re-enters: relocate once.
    if (m_bEntered)
        return;
    // Nothing clears the flag, so one state object relocates its creep a single time.
    m_bEntered = true;
    PlayTimed(CreepAnimation::TeleportOut);
    if (ICreepObjective* pObjective = m_pActor->GetCarriedObjective())
        pObjective->TeleportOut();
    // The objective has been told of the teleport while the creep still stood at the portal it
    // entered. With false, this call leaves the objective's path distance alone.
    MoveToOtherPortals(m_pActor, false);
}

namespace
{
// The other portals from where the creep stands, rows then columns, each
// with the path through its centre (null when none passes) and the distance
// along it.
template <class TAction>
void ForEachOtherPortal(const CCreep& _Creep, const TAction& _Action)
{
    const CMap* pMap = _Creep.GetMap();
    if (pMap == nullptr || !pMap->HasGrid())
        return;
    // Read once, before the action can move the creep. With portals on tiles (1,2) and (3,4) and
    // the creep on (3,4), the action moves it to (1,2); a position read again would make (3,4) the
    // other portal and take it straight back.
    const STileCoord Start = pMap->GetClampedTile(_Creep.GetPosition());
    // Also fixed for the whole walk, so that every portal is matched against the same kind of
    // path.
    const bool bOnWaypoints = _Creep.IsOnWaypoints();
    pMap->ForEachTileWithFlag(CTileFlag::PortalDummy(), [&](uint8_t _uRow, uint8_t _uColumn, CTile* /*_pTile*/) {
        // A creep that stands on no portal tile matches none here, and all portals are visited.
        if (_uRow == Start.m_uRow && _uColumn == Start.m_uColumn)
            return;
        float fDistance = 0.0f;
        const Maths::CLinearSpline* pPath =
            pMap->FindClosestSpline(pMap->GetTileCenter(_uRow, _uColumn), &fDistance, bOnWaypoints);
        _Action(pPath, fDistance);
    });
}
} // namespace

void MoveToOtherPortals(CCreep* _pCreep, bool _bObjectiveFollows)
{
    // Moved to every other portal in turn: with more than two, the creep
    // ends at the last one.
    ForEachOtherPortal(*_pCreep, [&](const Maths::CLinearSpline* _pPath, float _fDistance) {
        _pCreep->ForcePosition(_pPath, _fDistance);
        ICreepObjective* pObjective = _pCreep->GetCarriedObjective();
        // The distance is read back from the creep, not taken from _fDistance, so the objective
        // agrees with where the creep is after the move.
        if (_bObjectiveFollows && pObjective != nullptr)
            pObjective->SetPathPosition(_pCreep->GetPathDistance());
    });
}

// Works out the exit without moving the creep. Each portal with a path overwrites the result: if
// the first has one and the second has none, the first stays. The outputs are left untouched when
// false is returned.
bool FindPortalExit(const CCreep& _Creep, const Maths::CLinearSpline** _ppPath, float* _pfDistance)
{
    bool bFound = false;
    // A portal on no path leaves the creep where the one before put it.
    ForEachOtherPortal(_Creep, [&](const Maths::CLinearSpline* _pPath, float _fDistance) {
        if (_pPath == nullptr)
            return;
        *_ppPath = _pPath;
        *_pfDistance = _fDistance;
        bFound = true;
    });
    return bFound;
}

bool CCreepTeleportOutState::Update(float _fDeltaTime)
{
    CCreepState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pActor->PopState();
    return true;
}

// The cooldown starts on leaving, not on entering, so the TeleportOut animation uses up none of
// it.
void CCreepTeleportOutState::OnLeave(Base::CState* _pNextState)
{
    CCreepState::OnLeave(_pNextState);
    m_pActor->StartTeleportCooldown();
}

void CCreepSkillState::OnEnter(Base::CState* _pPreviousState)
{
    CCreepState::OnEnter(_pPreviousState);
    PlayTimed(CreepAnimation::Skill);
}

bool CCreepSkillState::Update(float _fDeltaTime)
{
    CCreepState::Update(_fDeltaTime);
    // A dead creep skips the movement and falls through to ResumeWalking below, which sends it to
    // the dying state.
    if (m_pActor->CanMoveDuringSkill() && !m_pActor->IsDead())
    {
        m_pActor->RequestAnimationFollowsSpeed();
        // Only a creep with empty hands searches; a carrier needs just the exit test from
        // LookAround.
        if (m_pActor->GetCarriedObjective() == nullptr)
        {
            if (LookAround(m_pActor))
                return true;
        }
        else if (m_pActor->HasReachedExit())
        {
            m_pActor->ChangeState<CCreepEscapeState>(m_Params);
            return true;
        }
        // It waits on an open portal, which the walking state enters once
        // the skill is over.
        if (!m_pActor->CanTeleport())
            m_pActor->Advance(m_pActor->GetSpeed() * _fDeltaTime);
    }
    // A skill is not played out by a dying creep.
    if (IsAnimationOver() || m_pActor->IsOutOfPlay())
        ResumeWalking();
    return true;
}

CCreepOpenPortalState::CCreepOpenPortalState()
{
    // Only the callback is bound here. Registering waits for OnEnter, because the skin belongs to
    // an actor that the state learns of through its parameter block.
    m_MessageSubscriber.Set(this, &CCreepOpenPortalState::OnAnimationMessage);
}

void CCreepOpenPortalState::OnEnter(Base::CState* _pPreviousState)
{
    CCreepState::OnEnter(_pPreviousState);
    PlayTimed(CreepAnimation::OpenPortal);
    // The flag keeps a repeated entry from registering twice. Without a skin nothing is
    // registered, so no message arrives and no portal opens.
    if (!m_bSubscribed && m_pActor->GetSkin() != nullptr)
    {
        m_pActor->GetSkin()->RegisterToEventAnimationMessage(&m_MessageSubscriber);
        m_bSubscribed = true;
    }
}

bool CCreepOpenPortalState::Update(float _fDeltaTime)
{
    CCreepState::Update(_fDeltaTime);
    if (IsAnimationOver() || m_pActor->IsOutOfPlay())
        ResumeWalking();
    return true;
}

void CCreepOpenPortalState::OnLeave(Base::CState* _pNextState)
{
    // The subscriber is a member of this state, so the skin must let go of its address before the
    // state goes away.
    if (m_bSubscribed && m_pActor->GetSkin() != nullptr)
        m_pActor->GetSkin()->UnregisterFromEventAnimationMessage(&m_MessageSubscriber);
    // Cleared so that a later entry registers again.
    m_bSubscribed = false;
    CCreepState::OnLeave(_pNextState);
}

void CCreepOpenPortalState::OnAnimationMessage(const Engine::CAnimationMessage& _Message)
{
    // The animation runs on past a death its state has not seen yet.
    if (_Message.m_TypeID == OpenMessageType && !m_pActor->IsOutOfPlay() && m_pActor->GetMap() != nullptr)
        m_pActor->GetMap()->OpenAllPortals();
}

bool CCreepStartRocketJumpState::Init(const Base::CStateParams* _pParams)
{
    CCreepState::Init(_pParams);
    m_Target = GetParams<CCreepRocketJumpStateParams>(_pParams).m_Target;
    return true;
}

void CCreepStartRocketJumpState::OnEnter(Base::CState* _pPreviousState)
{
    CCreepState::OnEnter(_pPreviousState);
    PlayTimed(CreepAnimation::Skill);
}

bool CCreepStartRocketJumpState::Update(float _fDeltaTime)
{
    CCreepState::Update(_fDeltaTime);
    // The flight reads its target from the block in Init, so a rocket-jump block is built here in
    // place of m_Params. Death is not tested: a creep killed during the wind-up still jumps.
    if (IsAnimationOver())
        m_pActor->ChangeState<CCreepRocketJumpState>(CCreepRocketJumpStateParams(m_pActor, m_Target));
    return true;
}

bool CCreepRocketJumpState::Init(const Base::CStateParams* _pParams)
{
    CCreepState::Init(_pParams);
    m_Target = GetParams<CCreepRocketJumpStateParams>(_pParams).m_Target;
    // The carried objective flies along as an actor: one that is none is the
    // program's fault, told before the state is entered.
    ICreepObjective* pObjective = m_pActor != nullptr ? m_pActor->GetCarriedObjective() : nullptr;
    if (pObjective != nullptr && pObjective->GetObjectiveActor() == nullptr)
        Base::ReportBadCast();
    m_Start = m_pActor != nullptr ? m_pActor->GetPosition() : CFloat2(0.0f, 0.0f);
    const CFloat2 Delta = m_Target - m_Start;
    const float fDistance = std::sqrt(Delta.x * Delta.x + Delta.y * Delta.y);
    // From (0,0) to (3,4) the distance is 5, the speed 3.75 and the direction (0.6, 0.8); 1.333333
    // s at that speed covers the 5. Duration and SpeedPerDistance must multiply to 1, or the
    // flight ends off its target.
    m_fSpeed = SpeedPerDistance * fDistance;
    // A target equal to the start is reported instead of dividing by zero; the speed is then 0 as
    // well.
    if (fDistance > 0.0f)
        m_Direction = CFloat2(Delta.x / fDistance, Delta.y / fDistance);
    else
        Base::ReportAssertion(false, "fLength != 0", "Normalizing a null vector", "", 0);
    return true;
}

void CCreepRocketJumpState::OnEnter(Base::CState* _pPreviousState)
{
    CCreepState::OnEnter(_pPreviousState);
    m_pActor->SetAnimation(CreepAnimation::Jumping);
    if (ICreepObjective* pObjective = m_pActor->GetCarriedObjective())
    {
        // An empty name from the creep means the objective plays its default rocket-jump
        // animation.
        const Base::CString& strName = m_pActor->GetObjectiveRocketJumpAnimName();
        if (CTDActor* pActor = pObjective->GetObjectiveActor())
            pActor->SetAnimation(strName.empty() ? Base::CString(ICreepObjective::RocketJumpAnimation) : strName);
    }
}

void CCreepRocketJumpState::FollowWithObjective()
{
    ICreepObjective* pObjective = m_pActor->GetCarriedObjective();
    CTDActor* pActor = pObjective != nullptr ? pObjective->GetObjectiveActor() : nullptr;
    if (pActor == nullptr)
        return;
    // In flight the objective's actor is placed directly, off any path; its path distance is set
    // on landing.
    pActor->SetPosition(m_pActor->GetPosition());
    // Flip toggles, so it is called only when the two face different ways.
    if (pActor->IsFlipped() != m_pActor->IsFlipped())
        pActor->Flip();
}

bool CCreepRocketJumpState::Update(float _fDeltaTime)
{
    CCreepState::Update(_fDeltaTime);
    // Steps are not clipped to the target. For a distance of 8 the speed is 6: if the time reads
    // 0.5, 1.0, then 1.5, two steps of 3 are flown and the landing covers the last 2.
    if (GetTimeInState() <= Duration)
    {
        m_pActor->SetPosition(m_pActor->GetPosition() + m_Direction * (m_fSpeed * _fDeltaTime));
        FollowWithObjective();
        return true;
    }
    CMap* pMap = m_pActor->GetMap();
    float fDistance = 0.0f;
    // The search starts from m_Target, not from where the flight stopped, so frame length does not
    // change the landing place. It keeps to the kind of path the creep was on before the jump.
    const Maths::CLinearSpline* pPath =
        pMap != nullptr ? pMap->FindClosestSpline(m_Target, &fDistance, m_pActor->IsOnWaypoints()) : nullptr;
    if (pPath != nullptr)
        m_pActor->ForcePosition(pPath, fDistance);
    else
    {
        // Reported by ForcePosition; a landing on no path takes the creep back
        // to where it left its own.
        m_pActor->ForcePosition(nullptr, 0.0f);
        m_pActor->ForcePosition(m_pActor->GetPath(), m_pActor->GetPathDistance());
    }
    // Repeated after ForcePosition, so the objective makes the final snap onto the path too.
    FollowWithObjective();
    m_pActor->ChangeState<CCreepEndRocketJumpState>(m_Params);
    if (ICreepObjective* pObjective = m_pActor->GetCarriedObjective())
    {
        if (CTDActor* pActor = pObjective->GetObjectiveActor())
            pActor->SetAnimation(ICreepObjective::LandedAnimation);
        // Gives the objective the creep's new distance, since the flight changed only its actor's
        // position.
        pObjective->SetPathPosition(m_pActor->GetPathDistance());
    }
    return true;
}

void CCreepEndRocketJumpState::OnEnter(Base::CState* _pPreviousState)
{
    CCreepState::OnEnter(_pPreviousState);
    PlayTimed(CreepAnimation::Land);
}

bool CCreepEndRocketJumpState::Update(float _fDeltaTime)
{
    CCreepState::Update(_fDeltaTime);
    // The first test for death since the jump began happens in ResumeWalking: a creep killed in
    // the air lands before it dies.
    if (IsAnimationOver())
        ResumeWalking();
    return true;
}
} // namespace TD
