#include "td/actors/objects/Crate.h"


#include "td/actors/objects/CrateStates.h"
#include "td/actors/GameServices.h"

namespace TD
{
CCrate::CCrate(const Engine::CTypedResourceHandle<CCrateTemplate>& _Template)
    : CTDObject(_Template), m_CrateTemplate(_Template)
{
}

void CCrate::Start()
{
    CCrateStateParams Params(this);
    ChangeState<CCrateIdleState>(Params);
}

void CCrate::Destroy()
{
    // The deletion waits for the map's next update: the dispenser may still
    // look at the crate it is told about.
    CTDActor::Destroy();
    if (m_pDispenser != nullptr)
    {
        ICrateDispenser* pDispenser = m_pDispenser;
        m_pDispenser = nullptr;
        pDispenser->ReleaseCrate(this);
    }
}

void CCrate::Grab()
{
    ICrateHand* pHand = GetGameServices().GetCrateHand();
    if (pHand == nullptr)
    {
        m_bGrabbed = true;
        return;
    }
    pHand->DropCurrentTool();
    if (m_CrateTemplate.IsValidHandle())
        pHand->ToggleBuildTower(m_CrateTemplate->m_ObjectTemplate);
    // Only a crate whose object is in hand waits for it to be placed: the
    // next element built otherwise (from the deck, once the tool is free)
    // would use it up.
    m_bGrabbed = m_CrateTemplate.IsValidHandle() && pHand->HoldsElement(m_CrateTemplate->m_ObjectTemplate);
    // It listens to the tool from now on: put away or used before the
    // crate's next update, the tool would otherwise leave it waiting for
    // events already gone, to be used up by whatever is built next. Grabbed
    // again while it waits, it listens to this take of the tool, the one
    // its object is placed with.
    const Base::CState* pState = GetCurrentState();
    if (m_bGrabbed && IsActive() &&
        (Base::DynamicCast<CCrateIdleState>(pState) != nullptr ||
         Base::DynamicCast<CCrateIdleGrabbedState>(pState) != nullptr))
        ChangeState<CCrateIdleGrabbedState>(CCrateStateParams(this));
}

void CCrate::ListAnimationNames(CAnimationNames& _Names) const
{
    _Names.AddAll({CCrateIdleState::AnimationName, CCrateIdleGrabbedState::AnimationName});
}

void CCrate::UpdateRenderKey()
{
    CTDObject::UpdateRenderKey();
    SetRenderKey(GetRenderKey() | 0xC000u);
}

void CCrateIdleState::OnEnter(Base::CState* _pPreviousState)
{
    CCrateState::OnEnter(_pPreviousState);
    PlayTimed(AnimationName);
}

bool CCrateIdleState::Update(float _fDeltaTime)
{
    CCrateState::Update(_fDeltaTime);
    if (m_pActor->IsGrabbed())
    {
        Change<CCrateIdleGrabbedState>();
    }
    return true;
}

void CCrateIdleGrabbedState::OnEnter(Base::CState* _pPreviousState)
{
    CCrateState::OnEnter(_pPreviousState);
    PlayTimed(AnimationName);
    m_bBuilt = false;
    m_pHand = GetGameServices().GetCrateHand();
    if (m_pHand != nullptr)
        m_pHand->RegisterCrateListener(this);
}

bool CCrateIdleGrabbedState::Update(float _fDeltaTime)
{
    CCrateState::Update(_fDeltaTime);
    if (m_bBuilt)
        m_pActor->Destroy();
    else if (!m_pActor->IsGrabbed())
    {
        Change<CCrateIdleState>();
    }
    return true;
}

void CCrateIdleGrabbedState::OnLeave(Base::CState* _pNextState)
{
    if (m_pHand != nullptr)
    {
        m_pHand->UnregisterCrateListener(this);
        m_pHand = nullptr;
    }
    CCrateState::OnLeave(_pNextState);
}

void CCrateIdleGrabbedState::OnToolDropped()
{
    m_pActor->ClearGrabbed();
}

void CCrateIdleGrabbedState::OnElementBuilt(CTDActorFromDeck* /*_pElement*/)
{
    m_bBuilt = true;
}
} // namespace TD
