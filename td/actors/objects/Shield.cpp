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

void CShieldState::OnEnter(Base::CState* _pPreviousState)
{
    Base::CState::OnEnter(_pPreviousState);
    Play(GetAnimationName());
}

bool CShieldState::LeaveOnRequest()
{
    if (m_pObject->IsZapped())
        Change<CShieldDestroyState>();
    else if (m_pObject->IsEnded())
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
    m_pObject->ClearRestored();
}

bool CShieldIdleState::Update(float _fDeltaTime)
{
    CShieldState::Update(_fDeltaTime);
    if (!LeaveOnRequest() && m_pObject->IsHit())
        Change<CShieldUnderFireState>();
    return true;
}

void CShieldUnderFireState::OnEnter(Base::CState* _pPreviousState)
{
    CShieldState::OnEnter(_pPreviousState);
    m_pObject->ClearHit();
}

bool CShieldUnderFireState::Update(float _fDeltaTime)
{
    CShieldState::Update(_fDeltaTime);
    if (HasPlayed())
        Change<CShieldIdleState>();
    else if (!LeaveOnRequest() && m_pObject->IsHit())
        Change<CShieldUnderFireState>();
    return true;
}

bool CShieldDestroyState::Update(float _fDeltaTime)
{
    CShieldState::Update(_fDeltaTime);
    if (m_pObject->IsRestored())
        Change<CShieldIdleState>();
    else if (HasPlayed())
        m_pObject->Remove();
    return true;
}
} // namespace TD
