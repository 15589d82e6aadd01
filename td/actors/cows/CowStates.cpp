#include "td/actors/cows/CowStates.h"

#include <cmath>

#include "base/Assert.h"
#include "base/maths/RandomGenerator.h"
#include "game/params/GameParams.h"
#include "td/actors/cows/Cow.h"
#include "td/level/Map.h"

namespace TD
{
namespace
{
// Game parameters of the helicowpter's flight: seconds, tiles per second.
constexpr uint32_t FlightDurationParam = 55;
constexpr uint32_t FlightSpeedParam = 56;

enum class EWalk
{
    ComeBack,
    Run
};

// The return walk of ComeBack and Run, first rule that applies.
void WalkBack(CCow* _pCow, const CCowStateParams& _Params, EWalk _Walk, float _fDeltaTime)
{
    if (_pCow->IsInDeadEnd())
    {
        if (!_pCow->IsAwayFromPasture())
        {
            _pCow->ChangeState<CCowIdleState>(_Params);
            return;
        }
        // From the dead end, straight to the pasture's centre.
        const CFloat2 Target = _pCow->GetPasture()->m_Position;
        const CFloat2 Delta = Target - _pCow->GetPosition();
        const float fDistance = std::sqrt(Delta.x * Delta.x + Delta.y * Delta.y);
        const float fStep = _pCow->GetValue() * _fDeltaTime;
        if (fStep > fDistance)
            _pCow->SetPosition(Target);
        else
            _pCow->SetPosition(_pCow->GetPosition() + Delta * (fStep / fDistance));
        _pCow->FaceDirection(Delta);
        return;
    }
    if (_pCow->IsFlying())
    {
        _pCow->ChangeState<CCowTakeOffState>(_Params);
        return;
    }
    if (_pCow->CanTeleport())
    {
        _pCow->PushState<CCowTeleportInState>(_Params);
        return;
    }
    const bool bFaster = _pCow->GetValue() > _pCow->GetBaseValue();
    if (_Walk == EWalk::ComeBack && bFaster)
    {
        _pCow->ChangeState<CCowStartRunState>(_Params);
        return;
    }
    if (_Walk == EWalk::Run && !bFaster)
    {
        _pCow->ChangeState<CCowComeBackState>(_Params);
        return;
    }
    _pCow->MoveAlongPath(_pCow->GetValue() * _fDeltaTime);
}
} // namespace

bool CCowState::Init(const Base::CStateParams* _pParams)
{
    Base::CState::Init(_pParams);
    const CCowStateParams& Params = GetParams<CCowStateParams>(_pParams);
    m_pCow = Params.m_pCow;
    m_Params.m_pCow = Params.m_pCow;
    return true;
}

void CCowState::PlayTimed(const char* _szName)
{
    m_fLength = m_pCow != nullptr ? m_pCow->SetAnimation(_szName) : 0.0f;
}

void CCowIdleState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    const float fLength = m_pCow->SetAnimation("Idle");
    if (_pPreviousState == nullptr)
    {
        BASE_ASSERT_MSG(0.0f <= fLength, "_lowBound <= _highBound");
        m_pCow->SetAnimationTime(
            Maths::CRandomGenerator::GetInstance().GetValue(Maths::CRange<float>(0.0f, fLength)));
    }
}

bool CCowIdleState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    if (m_pCow->GetPasture() == nullptr && m_pCow->IsAwayFromPasture())
        m_pCow->ChangeState<CCowComeBackState>(m_Params);
    return true;
}

void CCowGrabbedState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    PlayTimed("Grabbed");
}

bool CCowGrabbedState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pCow->ChangeState<CCowCarriedState>(m_Params);
    return true;
}

void CCowCarriedState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    m_pCow->SetAnimation("Carried");
}

bool CCowCarriedState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    if (m_pCow->IsReleased())
        m_pCow->ChangeState<CCowAbductedState>(m_Params);
    return true;
}

void CCowAbductedState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    PlayTimed("Abduction");
}

bool CCowAbductedState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pCow->RemoveFromLevel();
    return true;
}

void CCowDroppedState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    PlayTimed("Dropped");
}

bool CCowDroppedState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pCow->ChangeState<CCowComeBackState>(m_Params);
    return true;
}

void CCowComeBackState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    m_pCow->SetAnimation("ComeBack");
}

bool CCowComeBackState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    WalkBack(m_pCow, m_Params, EWalk::ComeBack, _fDeltaTime);
    return true;
}

void CCowStartRunState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    PlayTimed("StartRun");
}

bool CCowStartRunState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pCow->ChangeState<CCowRunState>(m_Params);
    return true;
}

void CCowRunState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    m_pCow->SetAnimation("Run");
}

bool CCowRunState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    WalkBack(m_pCow, m_Params, EWalk::Run, _fDeltaTime);
    return true;
}

void CCowTakeOffState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    PlayTimed("TakeOff");
    m_pCow->SetFlying(true);
}

bool CCowTakeOffState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    if (IsAnimationOver())
    {
        BASE_ASSERT(!m_pCow->IsInDeadEnd());
        m_pCow->ChangeState<CCowFlyState>(m_Params);
    }
    return true;
}

void CCowFlyState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    m_pCow->SetAnimation("Fly");
}

bool CCowFlyState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    if (m_pCow->IsFlying() && !m_pCow->IsInDeadEnd() && GetTimeInState() < Game::GetGameParam(FlightDurationParam))
        m_pCow->MoveAlongPath(Game::GetGameParam(FlightSpeedParam) * _fDeltaTime * CCow::PixelsPerTile);
    else
        m_pCow->ChangeState<CCowLandState>(m_Params);
    return true;
}

void CCowLandState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    PlayTimed("Land");
}

bool CCowLandState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pCow->ChangeState<CCowComeBackState>(m_Params);
    return true;
}

void CCowLandState::OnLeave(Base::CState* _pNextState)
{
    m_pCow->SetFlying(false);
    CCowState::OnLeave(_pNextState);
}

void CCowTeleportInState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    PlayTimed(m_pCow->IsCarried() ? "CarriedTeleportIn" : "TeleportIn");
    m_pCow->SetTeleporting(true);
}

bool CCowTeleportInState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pCow->ChangeState<CCowTeleportOutState>(m_Params);
    return true;
}

void CCowTeleportInState::OnLeave(Base::CState* _pNextState)
{
    if (_pNextState == nullptr || !_pNextState->IsTypeOf(CCowTeleportOutState::GetStaticType()))
        m_pCow->SetTeleporting(false);
    CCowState::OnLeave(_pNextState);
}

void CCowTeleportOutState::OnEnter(Base::CState* _pPreviousState)
{
    CCowState::OnEnter(_pPreviousState);
    if (m_bEntered)
        return;
    m_bEntered = true;
    PlayTimed(m_pCow->IsCarried() ? "CarriedTeleportOut" : "TeleportOut");
    CMap* pMap = m_pCow->GetMap();
    if (pMap == nullptr || pMap->GetRowCount() == 0 || pMap->GetColumnCount() == 0)
        return;
    const STileCoord Start = pMap->GetClampedTile(m_pCow->GetPosition());
    for (uint8_t uRow = 0; uRow < pMap->GetRowCount(); ++uRow)
    {
        for (uint8_t uColumn = 0; uColumn < pMap->GetColumnCount(); ++uColumn)
        {
            const CTile* pTile = pMap->GetTile(uRow, uColumn);
            if (pTile == nullptr || !pTile->HasFlag(CTileFlag::PortalDummy()) ||
                (uRow == Start.m_uRow && uColumn == Start.m_uColumn))
                continue;
            float fDistance = -1.0f;
            const Maths::CLinearSpline* pPath =
                pMap->FindClosestSpline(pMap->GetTileCenter(uRow, uColumn), &fDistance, true);
            // A distance measured on another path means nothing on the
            // waypoints: the cow then stays.
            if (pPath == &pMap->GetWaypoints() && fDistance >= 0.0f)
                m_pCow->SetPathPosition(fDistance);
            return;
        }
    }
}

bool CCowTeleportOutState::Update(float _fDeltaTime)
{
    CCowState::Update(_fDeltaTime);
    if (IsAnimationOver())
        m_pCow->PopState();
    return true;
}

void CCowTeleportOutState::OnLeave(Base::CState* _pNextState)
{
    CCowState::OnLeave(_pNextState);
    m_pCow->OnTeleportedOut();
}
} // namespace TD
