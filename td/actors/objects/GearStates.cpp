#include "td/actors/objects/GearStates.h"

#include <cmath>

#include "base/Assert.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/ObjectServices.h"
#include "td/level/Map.h"
#include "td/level/Player.h"

namespace TD
{
namespace
{
constexpr uint32_t ParamCounterX = 15;
constexpr uint32_t ParamCounterY = 16;
constexpr float TravelRatio = 7.0f;
constexpr float TravelThreshold = 4.0f;
} // namespace

bool Approach(const float* _pCurrent, float* _pTarget, float _fDeltaTime, float _fRatio, float _fThreshold,
              float* _pOut)
{
    BASE_ASSERT(_fRatio != 0.0f);
    BASE_ASSERT(_fDeltaTime != 0.0f);
    if (_pOut == nullptr || _pCurrent == nullptr || _pTarget == nullptr)
        return false;
    if (std::fabs(*_pCurrent - *_pTarget) > _fThreshold)
    {
        *_pOut = *_pCurrent + (*_pTarget - *_pCurrent) * _fRatio * _fDeltaTime;
        return true;
    }
    *_pOut = *_pTarget;
    return false;
}

template <class T>
void CGearState::ChangeGearState(const CGearStateParams& _Params)
{
    m_pGear->ChangeState<T>(_Params);
}

bool CGearState::Init(const Base::CStateParams* _pParams)
{
    Base::CState::Init(_pParams);
    m_Params = Base::CState::GetParams<CGearStateParams>(_pParams);
    m_pGear = m_Params.m_pGear;
    return true;
}

void CGearState::OnEnter(Base::CState* _pPreviousState)
{
    Base::CState::OnEnter(_pPreviousState);
    m_fLength = m_pGear != nullptr ? m_pGear->SetAnimation(GetAnimationName()) : 0.0f;
}

bool CGearSpawnState::Update(float _fDeltaTime)
{
    CGearState::Update(_fDeltaTime);
    if (HasPlayed())
        Change<CGearIdleState>();
    return true;
}

bool CGearIdleState::Update(float _fDeltaTime)
{
    CGearState::Update(_fDeltaTime);
    if (m_pGear->IsGrabbed())
        Change<CGearGrabbedState>();
    else if (m_pGear->IsExpired())
        Change<CGearDespawnState>();
    else if (m_pGear->ShouldAlert())
        Change<CGearAlertState>();
    return true;
}

bool CGearAlertState::Update(float _fDeltaTime)
{
    CGearState::Update(_fDeltaTime);
    if (m_pGear->IsGrabbed())
        Change<CGearGrabbedState>();
    else if (m_pGear->IsExpired())
        Change<CGearDespawnState>();
    return true;
}

bool CGearDespawnState::Update(float _fDeltaTime)
{
    CGearState::Update(_fDeltaTime);
    if (!HasPlayed())
        return true;
    if (CMap* pMap = m_pGear->GetMap())
        pMap->RemoveTDObject(m_pGear);
    m_pGear->Destroy();
    return true;
}

bool CGearGrabbedState::Update(float _fDeltaTime)
{
    CGearState::Update(_fDeltaTime);
    if (HasPlayed())
        Change<CGearGoToGUIState>();
    return true;
}

void CGearGoToGUIState::OnEnter(Base::CState* _pPreviousState)
{
    CGearState::OnEnter(_pPreviousState);
    m_fTargetX = GetObjectServices().GetGameParam(ParamCounterX);
    m_fTargetY = GetObjectServices().GetGameParam(ParamCounterY);
}

bool CGearGoToGUIState::Update(float _fDeltaTime)
{
    CGearState::Update(_fDeltaTime);
    const CFloat2& Position = m_pGear->GetPosition();
    CFloat2 Next;
    const bool bMovedX = Approach(&Position.x, &m_fTargetX, _fDeltaTime, TravelRatio, TravelThreshold, &Next.x);
    const bool bMovedY = Approach(&Position.y, &m_fTargetY, _fDeltaTime, TravelRatio, TravelThreshold, &Next.y);
    if (bMovedX || bMovedY)
        m_pGear->SetPosition(Next);
    else
        Change<CGearRegisterState>();
    return true;
}

bool CGearRegisterState::Update(float _fDeltaTime)
{
    CGearState::Update(_fDeltaTime);
    if (!HasPlayed())
        return true;
    if (CTYXPlayer* pPlayer = GetObjectServices().GetPlayer())
        pPlayer->AddCogs(m_pGear->GetGearValue());
    m_pGear->Destroy();
    return true;
}
} // namespace TD
