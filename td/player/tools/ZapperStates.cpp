/*
 * Drives the zapper as a state machine: each Update polls the grabbed, zapping and hitting flags,
 * the overheat level or the time in the state, and changes state from there. A normal round runs
 * from GUI rest through pick-up, hand and fire, then drop and back to rest; a level above 2 leads
 * from hand or fire to broken, which ends in GUI rest. The heat lives in the zapper, so it carries
 * over from state to state.
 */
#include "td/player/tools/ZapperStates.h"

#include "td/player/tools/Zapper.h"

namespace TD
{
namespace
{
// The cooling of one frame: one level cools in _fCoolDownTime seconds; a
// time of 0 cools nothing.
float CoolingOf(const CZapper& _Zapper, float _fCoolDownTime, float _fDeltaTime)
{
    const CZapperTemplate* pTemplate = _Zapper.GetTemplate().Get();
    if (pTemplate == nullptr || _fCoolDownTime == 0.0f)
        return 0.0f;
    // With an overheat time of 2 and a cool-down time of 4, a frame of 0.1 s takes off 0.05, so
    // one level's worth of 2 is gone after 4 s.
    return _fDeltaTime * pTemplate->m_fOverheatTime / _fCoolDownTime;
}
} // namespace

bool CZapperState::Init(const Base::CStateParams* _pParams)
{
    Base::CState::Init(_pParams);
    m_Params = GetParams<CZapperStateParams>(_pParams);
    // The states use this pointer without a null check, so the parameters must name a zapper.
    m_pZapper = m_Params.m_pZapper;
    return true;
}

template <class T>
void CZapperState::ChangeTo()
{
    // A local copy, so the parameters handed on do not depend on this state's members while it is
    // being replaced.
    const CZapperStateParams Params = m_Params;
    m_pZapper->ChangeState<T>(Params);
}

void CZapperState::ShowLevel()
{
    switch (m_pZapper->GetOverheatLevel())
    {
    case 0:
        m_pZapper->PlayAnimation(ZapperAnimation::Idle);
        break;
    case 1:
        m_pZapper->PlayAnimation(ZapperAnimation::OverHeating);
        break;
    case 2:
        m_pZapper->PlayAnimation(ZapperAnimation::OverHeatingPlus);
        break;
    default:
        break;
    }
}

void CZapperState::PlayTimed(const char* _szName)
{
    m_fLength = m_pZapper->PlayAnimation(_szName);
    // Written as a negation so that a NaN length, which fails every comparison, is capped too. A
    // length of 0 ends the wait at the first Update.
    if (!(m_fLength <= LongestTimedWait))
        m_fLength = LongestTimedWait;
}

void CZapperIdleInGUIState::OnEnter(Base::CState* _pPreviousState)
{
    CZapperState::OnEnter(_pPreviousState);
    m_pZapper->PlayAnimation(ZapperAnimation::Idle);
}

bool CZapperIdleInGUIState::Update(float _fDeltaTime)
{
    CZapperState::Update(_fDeltaTime);
    if (m_pZapper->IsGrabbed())
    {
        ChangeTo<CZapperGrabbState>();
        return true;
    }
    const CZapperTemplate* pTemplate = m_pZapper->GetTemplate().Get();
    // Nothing touches the state after the cooling, so no IsActive check is needed here.
    if (pTemplate != nullptr)
        m_pZapper->CoolDown(CoolingOf(*m_pZapper, pTemplate->m_fGUICoolDownTime, _fDeltaTime));
    return true;
}

void CZapperGrabbState::OnEnter(Base::CState* _pPreviousState)
{
    CZapperState::OnEnter(_pPreviousState);
    PlayTimed(ZapperAnimation::Pickup);
}

bool CZapperGrabbState::Update(float _fDeltaTime)
{
    CZapperState::Update(_fDeltaTime);
    // Letting go wins over the end of the animation, so a pick-up can be cut short into a drop.
    if (!m_pZapper->IsGrabbed())
        ChangeTo<CZapperDropState>();
    else if (GetTimeInState() >= m_fLength)
        ChangeTo<CZapperIdleInHandState>();
    return true;
}

void CZapperIdleInHandState::OnEnter(Base::CState* _pPreviousState)
{
    CZapperState::OnEnter(_pPreviousState);
    ShowLevel();
}

bool CZapperIdleInHandState::Update(float _fDeltaTime)
{
    CZapperState::Update(_fDeltaTime);
    if (m_pZapper->IsZapping())
    {
        ChangeTo<CZapperFireState>();
        return true;
    }
    if (!m_pZapper->IsGrabbed())
    {
        ChangeTo<CZapperDropState>();
        return true;
    }
    const CZapperTemplate* pTemplate = m_pZapper->GetTemplate().Get();
    if (pTemplate != nullptr)
        m_pZapper->CoolDown(CoolingOf(*m_pZapper, pTemplate->m_fHandCoolDownTime, _fDeltaTime));
    // A handler of the level's change locked the zapper: this state is off
    // its stack and changes nothing more.
    if (!IsActive())
        return true;
    // Read after the cooling, so the animation shown fits this frame's heat.
    if (m_pZapper->GetOverheatLevel() > 2)
        ChangeTo<CZapperBrokenState>();
    else
        ShowLevel();
    return true;
}

void CZapperFireState::OnEnter(Base::CState* _pPreviousState)
{
    CZapperState::OnEnter(_pPreviousState);
    m_pZapper->PlayAnimation(ZapperAnimation::Fire);
}

bool CZapperFireState::Update(float _fDeltaTime)
{
    CZapperState::Update(_fDeltaTime);
    if (!m_pZapper->IsGrabbed())
    {
        ChangeTo<CZapperDropState>();
        return true;
    }
    // Asked before IsZapping: zapping without hitting a creep stays in this state and neither
    // heats nor cools. Hitting adds the frame's seconds, so with an overheat time of 2, level 3
    // comes after 6 s of hitting from cold.
    if (m_pZapper->IsHittingCreep())
    {
        m_pZapper->HeatUp(_fDeltaTime);
        // As above: locked by a handler of the level's change.
        if (!IsActive())
            return true;
        if (m_pZapper->GetOverheatLevel() > 2)
            ChangeTo<CZapperBrokenState>();
        else
            ShowLevel();
        return true;
    }
    if (!m_pZapper->IsZapping())
        ChangeTo<CZapperIdleInHandState>();
    return true;
}

void CZapperDropState::OnEnter(Base::CState* _pPreviousState)
{
    CZapperState::OnEnter(_pPreviousState);
    PlayTimed(ZapperAnimation::Drop);
}

bool CZapperDropState::Update(float _fDeltaTime)
{
    CZapperState::Update(_fDeltaTime);
    // Grabbed again during the drop, the zapper goes straight back to its pick-up without having
    // cooled.
    if (m_pZapper->IsGrabbed())
        ChangeTo<CZapperGrabbState>();
    else if (GetTimeInState() >= m_fLength)
        ChangeTo<CZapperIdleInGUIState>();
    return true;
}

void CZapperBrokenState::OnEnter(Base::CState* _pPreviousState)
{
    CZapperState::OnEnter(_pPreviousState);
    m_pZapper->Break();
    m_pZapper->PlayAnimation(ZapperAnimation::Broken);
}

bool CZapperBrokenState::Update(float _fDeltaTime)
{
    CZapperState::Update(_fDeltaTime);
    const CZapperTemplate* pTemplate = m_pZapper->GetTemplate().Get();
    const float fDownTime = pTemplate != nullptr ? pTemplate->m_fDownTime : 0.0f;
    // Being grabbed is not looked at: a zapper still held passes through GUI rest into its
    // pick-up. Without a template the down time is 0 and the first Update leaves.
    if (GetTimeInState() >= fDownTime)
        ChangeTo<CZapperIdleInGUIState>();
    return true;
}

void CZapperBrokenState::OnLeave(Base::CState* _pNextState)
{
    CZapperState::OnLeave(_pNextState);
    m_pZapper->Repair();
}
} // namespace TD
