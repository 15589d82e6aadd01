#include "td/actors/objects/Gear.h"

#include "td/actors/TDActorState.h"
#include "td/actors/objects/GearStates.h"
#include "td/field/Map.h"

namespace TD
{
CGear::CGear(const Engine::CTypedResourceHandle<CGearTemplate>& _Template)
    : CTDObject(_Template), m_GearTemplate(_Template)
{
    if (m_GearTemplate.IsValidHandle())
        m_Params = m_GearTemplate->GetParams();
}

bool CGear::Update(float _fDeltaTime)
{
    if (!CTDObject::Update(_fDeltaTime))
        return false;
    m_fLifeTimer += _fDeltaTime;
    return true;
}

void CGear::Start()
{
    CGearStateParams Params(this);
    ChangeState<CGearSpawnFromTowerState>(Params);
}

void CGear::ListAnimationNames(CAnimationNames& _Names) const
{
    _Names.AddAll({CGearSpawnFromTowerState::AnimationName, CGearSpawnFromBarneyState::AnimationName,
                   CGearIdleState::AnimationName, CGearAlertState::AnimationName, CGearDespawnState::AnimationName,
                   CGearGrabbedState::AnimationName, CGearGoToGUIState::AnimationName,
                   CGearRegisterState::AnimationName, CTDActorVacuumedState::AnimationName});
}

void CGear::Grab()
{
    m_bGrabbed = true;
    m_bCanBeVacuumed = false;
    // Grabbed while a creep's vacuum pulls it in, or while it fades away: the
    // hand wins, as it does over any later vacuum, and the cog flies to the
    // counter and pays. A grab the gear accepts always pays; the statistics
    // count it collected (a gear that fades once grabbed would count nowhere).
    const Base::CState* pState = GetCurrentState();
    if (IsActive() && (Base::DynamicCast<CTDActorVacuumedState>(pState) != nullptr ||
                       Base::DynamicCast<CGearDespawnState>(pState) != nullptr))
        ChangeState<CGearGrabbedState>(CGearStateParams(this));
}

void CGear::OnRegistered(CMap& _Map)
{
    _Map.RaiseCogGenerated();
}

void CGear::UpdateRenderKey()
{
    CTDObject::UpdateRenderKey();
    SetRenderKey(GetRenderKey() | 0xC000C000u);
}
} // namespace TD
