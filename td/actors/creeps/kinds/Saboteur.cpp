#include "td/actors/creeps/kinds/Saboteur.h"

#include <cmath>

#include "base/Assert.h"
#include "td/actors/creeps/kinds/KindRules.h"
#include "td/actors/towers/Tower.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
// A half step of threat: a tower scoring by threat prefers a saboteur at
// work to the creeps that set out with the same threat.
constexpr float WorkThreat = 0.5f;

CFloat2 UnitToward(const CFloat2& _From, const CFloat2& _To)
{
    const CFloat2 Delta = _To - _From;
    const float fLength = std::sqrt(Delta.x * Delta.x + Delta.y * Delta.y);
    return fLength > 0.0f ? CFloat2(Delta.x / fLength, Delta.y / fLength) : CFloat2(0.0f, 0.0f);
}
} // namespace

CDefiler::CDefiler(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template)
    : CCreep(_Template)
{
    m_TowerDestroyedSubscriber.Set(this, &CDefiler::OnTowerDestroyed);
}

CDefiler::~CDefiler()
{
    PopAllStates();
    // A map that went first has let its subscribers go, and the towers with
    // it may be gone without a word.
    if (GetMap() == nullptr)
        return;
    // A tower still counting down for it stops.
    DropObjective();
    if (m_pSubscribedMap == GetMap())
        m_pSubscribedMap->UnregisterFromEventTowerDestroyed(&m_TowerDestroyedSubscriber);
}

void CDefiler::OnMapSet()
{
    CCreep::OnMapSet();
    CMap* pMap = GetMap();
    if (pMap == nullptr || pMap == m_pSubscribedMap)
        return;
    if (m_pSubscribedMap != nullptr)
        m_pSubscribedMap->UnregisterFromEventTowerDestroyed(&m_TowerDestroyedSubscriber);
    pMap->RegisterToEventTowerDestroyed(&m_TowerDestroyedSubscriber);
    m_pSubscribedMap = pMap;
}

void CDefiler::OnTowerDestroyed(CTower* _pTower)
{
    if (_pTower == m_pTargetTower)
        m_pTargetTower = nullptr;
}

void CDefiler::DropObjective()
{
    // Only its own work: another saboteur may be taking apart the tower this
    // one chose and was refused.
    if (m_pTargetTower != nullptr && m_pTargetTower->GetDisassembler() == this)
        m_pTargetTower->StopDisassembly();
    // A cow it carries falls where it is, as from any creep.
    CCreep::DropObjective();
}

void CDefiler::OnKilled()
{
    CCreep::OnKilled();
    DropObjective();
}

void CDefiler::ListAnimationNames(CAnimationNames& _Names) const
{
    CCreep::ListAnimationNames(_Names);
    _Names.AddAll({CreepAnimation::StartSkill, CreepAnimation::Skill, CreepAnimation::EndSkill});
}

void CDefiler::GoToObjective()
{
    SetThreat(TemplateThreat(*this));
    ChangeState<CDefilerGoToCowState>(CDefilerStateParams(this));
}

CTower* CDefiler::FindTowerToDisassemble() const
{
    CMap* pMap = GetMap();
    if (pMap == nullptr || !pMap->HasGrid())
        return nullptr;
    const STileCoord Here = pMap->GetClampedTile(GetPosition());
    for (const STileCoord& Neighbour : pMap->GetFourNeighbours(Here.m_uRow, Here.m_uColumn))
    {
        const auto Towers = pMap->GetTowersOnTile(Neighbour.m_uRow, Neighbour.m_uColumn);
        if (!Towers.empty() && Towers.front()->CanBeDisassembledBy(this))
            return Towers.front();
    }
    return nullptr;
}

bool CDefilerState::Init(const Base::CStateParams* _pParams)
{
    CCreepState::Init(_pParams);
    m_DefilerParams = GetParams<CDefilerStateParams>(_pParams);
    m_pDefiler = Base::DynamicCast<CDefiler>(m_pActor, true);
    return true;
}

CFloat2 CDefilerState::FaceToward(const CFloat2& _Target)
{
    // Entered where it stands: from the leave position on the way out.
    const CFloat2 Direction = UnitToward(m_pDefiler->GetPosition(), _Target);
    m_pDefiler->SetAutoFlip(false);
    if (m_pDefiler->IsFlipped() == (Direction.x >= 0.0f))
        m_pDefiler->Flip();
    return Direction;
}

bool CDefilerState::StepToward(const CFloat2& _Target, float _fDeltaTime, bool _bSnap)
{
    const CFloat2 Step = m_Direction * (m_pDefiler->GetSpeed() * _fDeltaTime);
    const CFloat2 Left = _Target - m_pDefiler->GetPosition();
    if (Left.x * Left.x + Left.y * Left.y <= Step.x * Step.x + Step.y * Step.y)
    {
        if (_bSnap)
            m_pDefiler->SetPosition(_Target);
        return true;
    }
    m_pDefiler->SetPosition(m_pDefiler->GetPosition() + Step);
    return false;
}

void CDefilerGoToCowState::OnEnter(Base::CState* _pPreviousState)
{
    CDefilerState::OnEnter(_pPreviousState);
    m_pDefiler->SetAnimation(CreepAnimation::GoToCow);
}

bool CDefilerGoToCowState::Update(float _fDeltaTime)
{
    CDefilerState::Update(_fDeltaTime);
    m_pDefiler->RequestAnimationFollowsSpeed();
    if (m_pDefiler->IsDead())
        m_pDefiler->ChangeState<CCreepDieState>(m_DefilerParams);
    else if (LookAround(m_pDefiler))
        return true;
    else if (m_pDefiler->CanTeleport())
        m_pDefiler->PushState<CCreepTeleportInState>(m_DefilerParams);
    else if (CTower* pTower = m_pDefiler->FindTowerToDisassemble())
    {
        m_pDefiler->SetTargetTower(pTower);
        CMap* pMap = m_pDefiler->GetMap();
        const STileCoord Here = pMap->GetClampedTile(m_pDefiler->GetPosition());
        CDefilerStateParams Params(m_pDefiler);
        Params.m_ReturnPoint = pMap->GetTileCenter(Here.m_uRow, Here.m_uColumn);
        Params.m_TowerPosition = pTower->GetPosition();
        Params.m_LeavePosition = m_pDefiler->GetPosition();
        m_pDefiler->ChangeState<CDefilerGoToTowerState>(Params);
    }
    else
        m_pDefiler->Advance(m_pDefiler->GetSpeed() * _fDeltaTime);
    return true;
}

void CDefilerGoToTowerState::OnEnter(Base::CState* _pPreviousState)
{
    CDefilerState::OnEnter(_pPreviousState);
    m_pDefiler->SetAnimation(CreepAnimation::GoToCow);
    m_Direction = FaceToward(m_DefilerParams.m_TowerPosition);
}

bool CDefilerGoToTowerState::Update(float _fDeltaTime)
{
    CDefilerState::Update(_fDeltaTime);
    m_pDefiler->RequestAnimationFollowsSpeed();
    CTower* pTower = m_pDefiler->GetTargetTower();
    if (m_pDefiler->IsDead())
        m_pDefiler->ChangeState<CCreepDieState>(m_DefilerParams);
    else if (pTower == nullptr || !pTower->CanBeDisassembledBy(m_pDefiler))
    {
        // Refused (another saboteur set to work on it first): not its tower.
        m_pDefiler->SetTargetTower(nullptr);
        m_pDefiler->ChangeState<CDefilerReturnToPathState>(m_DefilerParams);
    }
    else if (StepToward(m_DefilerParams.m_TowerPosition, _fDeltaTime, true))
        m_pDefiler->ChangeState<CDefilerStartDisassembleTowerState>(m_DefilerParams);
    return true;
}

void CDefilerStartDisassembleTowerState::OnEnter(Base::CState* _pPreviousState)
{
    CDefilerState::OnEnter(_pPreviousState);
    PlayTimed(CreepAnimation::StartSkill);
    m_pDefiler->SetThreat(m_pDefiler->GetThreat() + WorkThreat);
}

bool CDefilerStartDisassembleTowerState::Update(float _fDeltaTime)
{
    CDefilerState::Update(_fDeltaTime);
    // Killed as it sets to work, it never starts on the tower.
    if (m_pDefiler->IsOutOfPlay())
        m_pDefiler->ChangeState<CCreepDieState>(m_DefilerParams);
    else if (IsAnimationOver())
        m_pDefiler->ChangeState<CDefilerDisassembleTowerState>(m_DefilerParams);
    return true;
}

void CDefilerDisassembleTowerState::OnEnter(Base::CState* _pPreviousState)
{
    CDefilerState::OnEnter(_pPreviousState);
    PlayTimed(CreepAnimation::Skill);
    // Two saboteurs reaching one tower together both get here: the second
    // finds it taken and leaves the first one's countdown alone (its update
    // then sends it back, or sets it to work once the first let go).
    CTower* pTower = m_pDefiler->GetTargetTower();
    if (pTower != nullptr && pTower->CanBeDisassembledBy(m_pDefiler))
        pTower->StartDisassembly(m_pDefiler);
}

bool CDefilerDisassembleTowerState::Update(float _fDeltaTime)
{
    CDefilerState::Update(_fDeltaTime);
    CTower* pTower = m_pDefiler->GetTargetTower();
    // Dying lets go of the tower (the saboteur's drop).
    if (m_pDefiler->IsDead())
        m_pDefiler->ChangeState<CCreepDieState>(m_DefilerParams);
    else if (pTower == nullptr || !pTower->CanBeDisassembledBy(m_pDefiler))
        m_pDefiler->ChangeState<CDefilerEndDisassembleTowerState>(m_DefilerParams);
    // The one that held the tower when this one came died and let it go:
    // this one takes it apart now, or it would stand at a tower that never
    // falls.
    else if (pTower->GetDisassembler() != m_pDefiler)
        pTower->StartDisassembly(m_pDefiler);
    return true;
}

void CDefilerEndDisassembleTowerState::OnEnter(Base::CState* _pPreviousState)
{
    CDefilerState::OnEnter(_pPreviousState);
    PlayTimed(CreepAnimation::EndSkill);
    m_pDefiler->SetThreat(m_pDefiler->GetThreat() - WorkThreat);
}

bool CDefilerEndDisassembleTowerState::Update(float _fDeltaTime)
{
    CDefilerState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pDefiler->ChangeState<CDefilerReturnToPathState>(m_DefilerParams);
    return true;
}

void CDefilerReturnToPathState::OnEnter(Base::CState* _pPreviousState)
{
    CDefilerState::OnEnter(_pPreviousState);
    m_pDefiler->SetAnimation(CreepAnimation::GoToCow);
    m_Direction = FaceToward(m_DefilerParams.m_ReturnPoint);
}

bool CDefilerReturnToPathState::Update(float _fDeltaTime)
{
    CDefilerState::Update(_fDeltaTime);
    m_pDefiler->RequestAnimationFollowsSpeed();
    if (m_pDefiler->IsDead())
    {
        m_pDefiler->ChangeState<CCreepDieState>(m_DefilerParams);
        return true;
    }
    if (!StepToward(m_DefilerParams.m_ReturnPoint, _fDeltaTime, false))
        return true;
    CMap* pMap = m_pDefiler->GetMap();
    float fDistance = 0.0f;
    const Maths::CLinearSpline* pPath =
        pMap != nullptr ? pMap->FindClosestSpline(m_DefilerParams.m_ReturnPoint, &fDistance,
                                                  m_pDefiler->IsOnWaypoints())
                        : nullptr;
    if (pPath != nullptr)
        m_pDefiler->ForcePosition(pPath, fDistance);
    else
    {
        Base::ReportAssertion(false, "pSpline",
                              "Something wrong with the saboteur coming back to path", "", 0);
        // The path it left, where it left it.
        if (m_pDefiler->GetPath() != nullptr)
            m_pDefiler->ForcePosition(m_pDefiler->GetPath(), m_pDefiler->GetPathDistance());
    }
    m_pDefiler->ChangeState<CDefilerGoToCowState>(CDefilerStateParams(m_pDefiler));
    return true;
}

void CDefilerReturnToPathState::OnLeave(Base::CState* _pNextState)
{
    CDefilerState::OnLeave(_pNextState);
    m_pDefiler->SetAutoFlip(true);
}
} // namespace TD
