#include "td/actors/objects/Shield.h"

#include "td/actors/objects/ShieldStates.h"
#include "td/level/Map.h"

namespace TD
{
CShield::CShield(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template) : CTDActor(_Template) {}

CShield::~CShield()
{
    if (GetMap() != nullptr)
        GetMap()->RemoveRenderable(this);
}

void CShield::Start()
{
    CShieldStateParams Params(this);
    ChangeState<CShieldSpawnState>(Params);
}

void CShield::FixRenderKey(uint32_t _uKey)
{
    m_bRenderKeyFixed = true;
    SetRenderKey(_uKey);
}

void CShield::Restore()
{
    m_bRestored = true;
    m_bEnded = false;
    m_bZapped = false;
    m_bHit = false;
}

void CShield::Remove()
{
    if (GetMap() != nullptr)
        GetMap()->RemoveRenderable(this);
    CTDActor::Destroy();
}

void CShield::OnMapSet()
{
    if (GetMap() != nullptr)
        GetMap()->AddRenderable(this);
}

void CShield::UpdateRenderKey()
{
    if (m_bRenderKeyFixed)
        return;
    CTDActor::UpdateRenderKey();
    SetRenderKey(GetRenderKey() | 0x14000u);
}

template <class T>
void CShieldState::Change()
{
    const CShieldStateParams Params = m_Params;
    m_pShield->ChangeState<T>(Params);
}

bool CShieldState::Init(const Base::CStateParams* _pParams)
{
    Base::CState::Init(_pParams);
    m_Params = Base::CState::GetParams<CShieldStateParams>(_pParams);
    m_pShield = m_Params.m_pShield;
    return true;
}

void CShieldState::OnEnter(Base::CState* _pPreviousState)
{
    Base::CState::OnEnter(_pPreviousState);
    m_fLength = m_pShield->SetAnimation(GetAnimationName());
}

bool CShieldState::LeaveOnRequest()
{
    if (m_pShield->IsZapped())
        Change<CShieldDestroyState>();
    else if (m_pShield->IsEnded())
        Change<CShieldEndState>();
    else
        return false;
    return true;
}

bool CShieldSpawnState::Update(float _fDeltaTime)
{
    CShieldState::Update(_fDeltaTime);
    if (HasPlayed())
        Change<CShieldIdleState>();
    return true;
}

void CShieldIdleState::OnEnter(Base::CState* _pPreviousState)
{
    CShieldState::OnEnter(_pPreviousState);
    m_pShield->ClearRestored();
}

bool CShieldIdleState::Update(float _fDeltaTime)
{
    CShieldState::Update(_fDeltaTime);
    if (!LeaveOnRequest() && m_pShield->IsHit())
        Change<CShieldUnderFireState>();
    return true;
}

void CShieldUnderFireState::OnEnter(Base::CState* _pPreviousState)
{
    CShieldState::OnEnter(_pPreviousState);
    m_pShield->ClearHit();
}

bool CShieldUnderFireState::Update(float _fDeltaTime)
{
    CShieldState::Update(_fDeltaTime);
    if (HasPlayed())
        Change<CShieldIdleState>();
    else if (!LeaveOnRequest() && m_pShield->IsHit())
        Change<CShieldUnderFireState>();
    return true;
}

bool CShieldDestroyState::Update(float _fDeltaTime)
{
    CShieldState::Update(_fDeltaTime);
    if (m_pShield->IsRestored())
        Change<CShieldIdleState>();
    else if (HasPlayed())
        m_pShield->Remove();
    return true;
}
} // namespace TD
