/*
 * Drives a creep whose running machine makes nearby carriers escape. While the skill is active,
 * each update scans the tiles in reach, asks the carriers found to escape and records whether
 * there were any. The states read that record to choose between walking on and standing for the
 * despawn animation. They run from starting the machine through the walk to stopping it; from
 * there a portal leads back to the start, and the end of the path leads to the plain creep's walk
 * to the cow.
 */
#include "td/actors/creeps/kinds/Machinist.h"

#include "td/actors/CreepObjective.h"
#include "td/actors/creeps/kinds/KindRules.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
bool CMachinist::Update(float _fDeltaTime)
{
    if (!CCreep::Update(_fDeltaTime))
        return false;
    CMap* pMap = GetMap();
    // Its machine stops with it: no carrier is sent away by a dying one.
    if (IsOutOfPlay())
        m_bCarrierFound = false;
    // Returning here keeps the record of the last scan. The states that read it are entered after
    // StartSkill, with the scan running again.
    if (!m_bSkillActive || IsOutOfPlay() || pMap == nullptr || !pMap->HasGrid())
        return true;
    // Gathered apart and stored after the whole scan, so every carrier in reach is told, not just
    // the first, and the record falls back to false once none is left.
    bool bFound = false;
    pMap->ForEachCellInRange(GetPosition(), GetGameServices().GetGameParam(RadiusParam),
                             [&](uint8_t _uRow, uint8_t _uColumn)
                             {
                                 for (CCreep* pCreep : pMap->GetCreepsOnTile(_uRow, _uColumn))
                                 {
                                     if (pCreep->GetCarriedObjective() == nullptr)
                                         continue;
                                     // A creep covering several tiles is met again and merely gets
                                     // the same request, so no list of those already met is
                                     // needed.
                                     pCreep->SetEscapeRequested(true);
                                     bFound = true;
                                 }
                             });
    m_bCarrierFound = bFound;
    return true;
}

void CMachinist::ListAnimationNames(CAnimationNames& _Names) const
{
    CCreep::ListAnimationNames(_Names);
    // The names the machinist's own states play beyond a plain creep's; a state given a new
    // animation needs its name here too.
    _Names.AddAll({CreepAnimation::StartSkill, CreepAnimation::WalkSkill, CreepAnimation::DespawnAlien,
                   CreepAnimation::EndSkill});
}

void CMachinist::GoToObjective()
{
    SetThreat(TemplateThreat(*this));
    ChangeState<CMachinistStartSkillState>(CMachinistStateParams(this));
}

bool CMachinistState::Init(const Base::CStateParams* _pParams)
{
    CCreepState::Init(_pParams);
    // A copy held by the state, which its updates hand on to the next state; the machinist pointer
    // travels in it.
    m_MachinistParams = GetParams<CMachinistStateParams>(_pParams);
    m_pMachinist = m_MachinistParams.m_pMachinist;
    return true;
}

void CMachinistStartSkillState::OnEnter(Base::CState* _pPreviousState)
{
    CMachinistState::OnEnter(_pPreviousState);
    PlayTimed(CreepAnimation::StartSkill);
    // Switched on as the animation begins, not at its end, so carriers are already sent off while
    // the machine starts up.
    m_pMachinist->StartSkill();
}

bool CMachinistStartSkillState::Update(float _fDeltaTime)
{
    CMachinistState::Update(_fDeltaTime);
    if (m_pMachinist->IsOutOfPlay())
        m_pMachinist->ChangeState<CCreepDieState>(m_MachinistParams);
    else if (IsAnimationOver())
        m_pMachinist->ChangeState<CMachinistGoToPasturesState>(m_MachinistParams);
    return true;
}

void CMachinistGoToPasturesState::OnEnter(Base::CState* _pPreviousState)
{
    CMachinistState::OnEnter(_pPreviousState);
    m_pMachinist->SetAnimation(CreepAnimation::WalkSkill);
}

bool CMachinistGoToPasturesState::Update(float _fDeltaTime)
{
    CMachinistState::Update(_fDeltaTime);
    m_pMachinist->RequestAnimationFollowsSpeed();
    // One outcome a frame, in order of weight: death, then a reason to stop the machine, then
    // carriers, then the walk. A portal or the path's end therefore wins over carriers in reach.
    // Only the last branch moves it: speed 2 over a 0.05 second frame advances it by 0.1.
    if (m_pMachinist->IsDead())
        m_pMachinist->ChangeState<CCreepDieState>(m_MachinistParams);
    // The exit too: a machinist brought onto the waypoints by a portal would
    // otherwise wait at their end for good.
    else if (m_pMachinist->IsAtEndOfEntranceSpline() || m_pMachinist->CanTeleport() ||
             m_pMachinist->HasReachedExit())
        m_pMachinist->ChangeState<CMachinistEndSkillState>(m_MachinistParams);
    else if (m_pMachinist->HasCarriersNearby())
        m_pMachinist->ChangeState<CMachinistDespawnAlien>(m_MachinistParams);
    else
        m_pMachinist->Advance(m_pMachinist->GetSpeed() * _fDeltaTime);
    return true;
}

void CMachinistDespawnAlien::OnEnter(Base::CState* _pPreviousState)
{
    CMachinistState::OnEnter(_pPreviousState);
    PlayTimed(CreepAnimation::DespawnAlien);
}

// It stands still here, as nothing calls Advance. Carriers are asked about only when the animation
// is over, so one that came and went meanwhile does not prolong the stop, and one still in reach
// enters this state afresh to restart the animation.
bool CMachinistDespawnAlien::Update(float _fDeltaTime)
{
    CMachinistState::Update(_fDeltaTime);
    if (m_pMachinist->IsOutOfPlay())
        m_pMachinist->ChangeState<CCreepDieState>(m_MachinistParams);
    else if (!IsAnimationOver())
        return true;
    else if (m_pMachinist->HasCarriersNearby())
        m_pMachinist->ChangeState<CMachinistDespawnAlien>(m_MachinistParams);
    else
        m_pMachinist->ChangeState<CMachinistGoToPasturesState>(m_MachinistParams);
    return true;
}

void CMachinistEndSkillState::OnEnter(Base::CState* _pPreviousState)
{
    CMachinistState::OnEnter(_pPreviousState);
    PlayTimed(CreepAnimation::EndSkill);
}

bool CMachinistEndSkillState::Update(float _fDeltaTime)
{
    CMachinistState::Update(_fDeltaTime);
    if (m_pMachinist->IsOutOfPlay())
    {
        // Death cuts the animation short, so the machine is stopped on this way out as well.
        m_pMachinist->StopSkill();
        m_pMachinist->ChangeState<CCreepDieState>(m_MachinistParams);
        return true;
    }
    if (!IsAnimationOver())
        return true;
    // Until this point the machine still runs and the scan goes on through the closing animation.
    m_pMachinist->StopSkill();
    // Asked anew, since the portal may have changed during the animation. It comes before the
    // path's end: where both hold, the machinist takes the portal.
    if (m_pMachinist->CanTeleport())
        m_pMachinist->ChangeState<CMachinistTeleportInState>(m_MachinistParams);
    else if (m_pMachinist->IsAtEndOfEntranceSpline() || m_pMachinist->HasReachedExit())
        m_pMachinist->ChangeState<CCreepGoToCowState>(CCreepStateParams(m_pMachinist));
    // The portal it stopped for shut meanwhile: with nothing here to wait
    // for, it starts the machine again and walks on, as after a teleport.
    else
        m_pMachinist->ChangeState<CMachinistStartSkillState>(m_MachinistParams);
    return true;
}

void CMachinistTeleportInState::OnEnter(Base::CState* _pPreviousState)
{
    CMachinistState::OnEnter(_pPreviousState);
    PlayTimed(CreepAnimation::TeleportIn);
    // A carried objective has to make the passage along with its carrier; with none there is
    // nothing to tell.
    if (ICreepObjective* pObjective = m_pMachinist->GetCarriedObjective())
        pObjective->TeleportIn();
}

bool CMachinistTeleportInState::Update(float _fDeltaTime)
{
    CMachinistState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pMachinist->ChangeState<CMachinistTeleportOutState>(m_MachinistParams);
    return true;
}

void CMachinistTeleportOutState::OnEnter(Base::CState* _pPreviousState)
{
    CMachinistState::OnEnter(_pPreviousState);
    PlayTimed(CreepAnimation::TeleportOut);
    if (ICreepObjective* pObjective = m_pMachinist->GetCarriedObjective())
        pObjective->TeleportOut();
    // Done on entering, so the animation just begun plays at the far side and not at the portal it
    // left.
    MoveToOtherPortals(m_pMachinist, true);
}

bool CMachinistTeleportOutState::Update(float _fDeltaTime)
{
    CMachinistState::Update(_fDeltaTime);
    // Back to the start state and not straight to the walk, because the machine was stopped before
    // the passage.
    if (IsAnimationOver())
        m_pMachinist->ChangeState<CMachinistStartSkillState>(m_MachinistParams);
    return true;
}

void CMachinistTeleportOutState::OnLeave(Base::CState* _pNextState)
{
    CMachinistState::OnLeave(_pNextState);
    // Without the cooldown the walk could find CanTeleport true at the portal it has just come out
    // of, and stop the machine to go through again.
    m_pMachinist->StartTeleportCooldown();
}
} // namespace TD
