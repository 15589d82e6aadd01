/*
 * Drives a cog through its states, each Update running the base update first and then deciding
 * whether to change. An ungrabbed cog ends in Despawn, which destroys it unpaid; a grabbed one
 * passes through Grabbed, the flight and Register, which pays. The states share no data of their
 * own: they read the grab flag, timer and value from the CGear they act on.
 */
#include "td/actors/objects/GearStates.h"

#include <cmath>

#include "base/Assert.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"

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
    // Each step covers a share of what is left, so the motion slows near the target: from 100 to
    // 200 with ratio 7 and a step of 0.02, the result is 114. A distance equal to the threshold
    // already counts as arrived.
    if (std::fabs(*_pCurrent - *_pTarget) > _fThreshold)
    {
        *_pOut = *_pCurrent + (*_pTarget - *_pCurrent) * _fRatio * _fDeltaTime;
        return true;
    }
    *_pOut = *_pTarget;
    return false;
}

void CGearState::OnEnter(Base::CState* _pPreviousState)
{
    Base::CState::OnEnter(_pPreviousState);
    // The name comes from the derived state, so one OnEnter serves them all.
    PlayTimed(GetAnimationName());
}

bool CGearSpawnState::Update(float _fDeltaTime)
{
    CGearState::Update(_fDeltaTime);
    if (IsAnimationOver())
        Change<CGearIdleState>();
    return true;
}

bool CGearIdleState::Update(float _fDeltaTime)
{
    CGearState::Update(_fDeltaTime);
    // The grab is tested first, so a cog grabbed in the frame its time runs out still pays. Expiry
    // precedes the alert because both can hold at once: life time 10, alert 7 and timer 10.1 lead
    // to Despawn.
    if (m_pActor->IsGrabbed())
        Change<CGearGrabbedState>();
    else if (m_pActor->IsExpired())
        Change<CGearDespawnState>();
    else if (m_pActor->ShouldAlert())
        Change<CGearAlertState>();
    return true;
}

bool CGearAlertState::Update(float _fDeltaTime)
{
    CGearState::Update(_fDeltaTime);
    if (m_pActor->IsGrabbed())
        Change<CGearGrabbedState>();
    else if (m_pActor->IsExpired())
        Change<CGearDespawnState>();
    return true;
}

bool CGearDespawnState::Update(float _fDeltaTime)
{
    CGearState::Update(_fDeltaTime);
    if (!IsAnimationOver())
        return true;
    if (CMap* pMap = m_pActor->GetMap())
        pMap->RemoveTDObject(m_pActor);
    m_pActor->Destroy();
    return true;
}

bool CGearGrabbedState::Update(float _fDeltaTime)
{
    CGearState::Update(_fDeltaTime);
    if (IsAnimationOver())
        Change<CGearGoToGUIState>();
    return true;
}

void CGearGoToGUIState::OnEnter(Base::CState* _pPreviousState)
{
    CGearState::OnEnter(_pPreviousState);
    m_fTargetX = GetGameServices().GetGameParam(ParamCounterX);
    m_fTargetY = GetGameServices().GetGameParam(ParamCounterY);
}

bool CGearGoToGUIState::Update(float _fDeltaTime)
{
    CGearState::Update(_fDeltaTime);
    const CFloat2& Position = m_pActor->GetPosition();
    CFloat2 Next;
    const bool bMovedX = Approach(&Position.x, &m_fTargetX, _fDeltaTime, TravelRatio, TravelThreshold, &Next.x);
    const bool bMovedY = Approach(&Position.y, &m_fTargetY, _fDeltaTime, TravelRatio, TravelThreshold, &Next.y);
    // The axes arrive separately: with x 3 away and y 50 away, x snaps to its target while y keeps
    // moving. The state changes only when neither axis had to move.
    if (bMovedX || bMovedY)
        m_pActor->SetPosition(Next);
    else
        Change<CGearRegisterState>();
    return true;
}

bool CGearRegisterState::Update(float _fDeltaTime)
{
    CGearState::Update(_fDeltaTime);
    if (!IsAnimationOver())
        return true;
    // The value is read from the cog, so it is paid before Destroy.
    GetGameServices().AddCogs(m_pActor->GetGearValue());
    m_pActor->Destroy();
    return true;
}
} // namespace TD
