#include "td/actors/creeps/kinds/Boss.h"

#include <algorithm>

#include "base/Assert.h"
#include "td/actors/CreepObjective.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/kinds/KindRules.h"
#include "td/actors/deck/DeckObject.h"
#include "td/actors/deck/Decoy.h"
#include "td/actors/objects/Portal.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
// Both walking states: one objective taken a frame while any is in reach,
// then (_bEntrance) at the entrance path's end onto the waypoints, or at
// the exit away with the herd.
void WalkCollecting(CCreep* _pBoss, const CCreepStateParams& _Params, float _fDeltaTime,
                    bool _bEntrance)
{
    _pBoss->RequestAnimationFollowsSpeed();
    if (_pBoss->IsDead())
        _pBoss->ChangeState<CCreepDieState>(_Params);
    else if (ICreepObjective* pObjective = _pBoss->FindObjective())
        _pBoss->SetObjective(pObjective);
    else if (_bEntrance && _pBoss->IsAtEndOfEntranceSpline())
    {
        _pBoss->SwitchToWaypoints();
        if (CBoss* pBoss = Base::DynamicCast<CBoss>(_pBoss))
            pBoss->PlaceHeldObjectives();
        _pBoss->ChangeState<CBossGoToCropCircleState>(_Params);
    }
    else if (_pBoss->HasReachedExit())
        _pBoss->ChangeState<CBossEscapeState>(_Params);
    else
        _pBoss->Advance(_pBoss->GetSpeed() * _fDeltaTime);
}
} // namespace

CBoss::~CBoss()
{
    // The states reach back to the group as they leave.
    PopAllStates();
    DropObjective();
}

void CBoss::Start()
{
    ChangeState<CBossSpawnState>(CCreepStateParams(this));
}

void CBoss::ListAnimationNames(CAnimationNames& _Names) const
{
    _Names.AddAll({CreepAnimation::Spawn, CreepAnimation::GoToCow, CreepAnimation::Escape, CreepAnimation::Die});
    const CCreepTemplate* pTemplate = GetCreepTemplate().Get();
    if (pTemplate == nullptr || pTemplate->m_bAppearsInPreview)
        _Names.Add(CreepAnimation::Idle);
}

void CBoss::SetObjective(ICreepObjective* _pObjective)
{
    BASE_FATAL_IF(_pObjective == nullptr, "_pObjective", "");
    _pObjective->Grab(this, static_cast<uint32_t>(m_HeldObjectives.size()));
}

void CBoss::HoldObjective(ICreepObjective* _pObjective)
{
    CTDActor* pActor = _pObjective != nullptr ? _pObjective->GetObjectiveActor() : nullptr;
    if (pActor == nullptr || !pActor->IsTypeOf(CCow::GetStaticType()))
        return;
    if (std::find(m_HeldObjectives.begin(), m_HeldObjectives.end(), _pObjective) ==
        m_HeldObjectives.end())
        m_HeldObjectives.push_back(_pObjective);
}

bool CBoss::ForgetObjective(const ICreepObjective* _pObjective)
{
    const size_t uHeld = m_HeldObjectives.size();
    m_HeldObjectives.erase(
        std::remove(m_HeldObjectives.begin(), m_HeldObjectives.end(), _pObjective),
        m_HeldObjectives.end());
    return m_HeldObjectives.size() != uHeld;
}

void CBoss::DropObjective()
{
    // Each objective leaves the list as it leaves its carrier.
    const std::vector<ICreepObjective*> Held = std::move(m_HeldObjectives);
    m_HeldObjectives.clear();
    for (ICreepObjective* pObjective : Held)
    {
        pObjective->Drop();
        SetThreat(GetThreat() - 1.0f);
    }
}

void CBoss::ReleaseObjective()
{
    CCreep::ReleaseObjective();
    const std::vector<ICreepObjective*> Held = std::move(m_HeldObjectives);
    m_HeldObjectives.clear();
    for (ICreepObjective* pObjective : Held)
        pObjective->Release();
}

void CBoss::MoveObjective(float _fDistance)
{
    // A copy: nothing may leave the group while it moves, but it costs
    // nothing to be safe from it.
    const std::vector<ICreepObjective*> Held = m_HeldObjectives;
    for (ICreepObjective* pObjective : Held)
        pObjective->MoveAlongPath(_fDistance);
}

void CBoss::PlaceHeldObjectives()
{
    for (ICreepObjective* pObjective : m_HeldObjectives)
        pObjective->SetPathPosition(GetPathDistance());
}

void CBoss::Damage(float _fAmount)
{
    CCreep::Damage(std::min(_fAmount, GetGameServices().GetGameParam(DamageCapParam)));
}

void CBoss::GoToObjective()
{
    CMap* pMap = GetMap();
    if (pMap != nullptr)
        pMap->CloseAllPortals();
    SetThreat(TemplateThreat(*this));
    if (pMap != nullptr)
    {
        // Every decoy placed on the field, whatever it is doing: setting
        // up, idle, carried or dropped. The one the build tool holds as its
        // preview is the player's still and turns into nothing.
        std::vector<CDeckObject*> DeckObjects;
        pMap->GetDeckObjects(&DeckObjects);
        for (CDeckObject* pObject : DeckObjects)
            if (pObject->IsTypeOf(CDecoy::GetStaticType()) && pObject->IsActive())
                pObject->TurnIntoGear();
    }
    ChangeState<CBossGoToPasturesState>(CCreepStateParams(this));
}

void CBossSpawnState::OnEnter(Base::CState* _pPreviousState)
{
    CCreepState::OnEnter(_pPreviousState);
    PlayTimed(CreepAnimation::Spawn);
}

bool CBossSpawnState::Update(float _fDeltaTime)
{
    CCreepState::Update(_fDeltaTime);
    if (!IsAnimationOver())
        return true;
    // Killed as it landed, it shuts no portal and breaks no decoy.
    if (m_pActor->IsOutOfPlay())
        m_pActor->ChangeState<CCreepDieState>(m_Params);
    else
        m_pActor->GoToObjective();
    return true;
}

void CBossGoToPasturesState::OnEnter(Base::CState* _pPreviousState)
{
    CCreepState::OnEnter(_pPreviousState);
    m_pActor->SetAnimation(CreepAnimation::GoToCow);
}

bool CBossGoToPasturesState::Update(float _fDeltaTime)
{
    CCreepState::Update(_fDeltaTime);
    WalkCollecting(m_pActor, m_Params, _fDeltaTime, true);
    return true;
}

void CBossGoToCropCircleState::OnEnter(Base::CState* _pPreviousState)
{
    CCreepState::OnEnter(_pPreviousState);
    m_pActor->SetAnimation(CreepAnimation::GoToCow);
}

bool CBossGoToCropCircleState::Update(float _fDeltaTime)
{
    CCreepState::Update(_fDeltaTime);
    WalkCollecting(m_pActor, m_Params, _fDeltaTime, false);
    return true;
}
} // namespace TD
