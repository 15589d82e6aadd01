#include "td/actors/objects/Shield.h"

#include "td/actors/objects/ShieldStates.h"
#include "td/field/Map.h"

namespace TD
{
CShield::CShield(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template) : CTDActor(_Template) {}

CShield::~CShield()
{
    if (GetMap() != nullptr)
        GetMap()->RemoveRenderable(this);
}

void CShield::ListAnimationNames(CAnimationNames& _Names) const
{
    _Names.AddAll({CShieldSpawnState::AnimationName, CShieldIdleState::AnimationName,
                   CShieldUnderFireState::AnimationName, CShieldDestroyState::AnimationName,
                   CShieldEndState::AnimationName});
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
    PlayTimed(GetAnimationName());
}

bool CShieldState::LeaveOnRequest()
{
    if (m_pActor->IsZapped())
        Change<CShieldDestroyState>();
    else if (m_pActor->IsEnded())
        Change<CShieldEndState>();
    else
        return false;
    return true;
}

bool CShieldSpawnState::Update(float _fDeltaTime)
{
    CShieldState::Update(_fDeltaTime);
    if (IsAnimationOver())
        Change<CShieldIdleState>();
    return true;
}

void CShieldIdleState::OnEnter(Base::CState* _pPreviousState)
{
    CShieldState::OnEnter(_pPreviousState);
    m_pActor->ClearRestored();
}

bool CShieldIdleState::Update(float _fDeltaTime)
{
    CShieldState::Update(_fDeltaTime);
    if (!LeaveOnRequest() && m_pActor->IsHit())
        Change<CShieldUnderFireState>();
    return true;
}

void CShieldUnderFireState::OnEnter(Base::CState* _pPreviousState)
{
    CShieldState::OnEnter(_pPreviousState);
    m_pActor->ClearHit();
}

bool CShieldUnderFireState::Update(float _fDeltaTime)
{
    CShieldState::Update(_fDeltaTime);
    if (IsAnimationOver())
        Change<CShieldIdleState>();
    else if (!LeaveOnRequest() && m_pActor->IsHit())
        Change<CShieldUnderFireState>();
    return true;
}

void CShieldState::UpdateLeaving(float _fDeltaTime)
{
    CShieldState::Update(_fDeltaTime);
    if (m_pActor->IsRestored())
        Change<CShieldIdleState>();
    else if (IsAnimationOver())
        m_pActor->Remove();
}

bool CShieldDestroyState::Update(float _fDeltaTime)
{
    UpdateLeaving(_fDeltaTime);
    return true;
}

bool CShieldEndState::Update(float _fDeltaTime)
{
    UpdateLeaving(_fDeltaTime);
    return true;
}
} // namespace TD
