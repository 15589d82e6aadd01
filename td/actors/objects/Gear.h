// A cog lying on the field: it warns before it vanishes, and grabbed by the
// player's hand it flies to the cog counter and pays its value on arrival.
#pragma once

#include "td/actors/objects/Grabbable.h"
#include "td/actors/objects/TDObject.h"
#include "td/data/templates/FamilyTemplates.h"

namespace TD
{
class CGear : public CTDObject, public IGrabbable
{
    BASE_DECLARE_TYPE2(CGear, CTDObject, IGrabbable)
public:
    // The values are copied from the template.
    explicit CGear(const Engine::CTypedResourceHandle<CGearTemplate>& _Template);

    // The life timer runs in every state.
    bool Update(float _fDeltaTime) override;
    // SpawnFromTower, then Idle.
    void Start() override;
    bool CanBeVacuumed() const override { return m_bCanBeVacuumed; }
    // Its states' and the vacuum's.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    // The hand holds it from now on: the vacuum skill cannot take it, and a
    // gear already being vacuumed, or fading away, leaves for the counter.
    void Grab() override;

    bool IsGrabbed() const { return m_bGrabbed; }
    bool IsExpired() const { return m_Params.m_fLifeTime <= m_fLifeTimer; }
    // Never with an alert time of -1.
    bool ShouldAlert() const { return m_Params.m_fAlertTime != -1.0f && m_Params.m_fAlertTime <= m_fLifeTimer; }
    uint32_t GetGearValue() const { return m_Params.m_uGearValue; }
    float GetLifeTimer() const { return m_fLifeTimer; }
    const CGearParams& GetParams() const { return m_Params; }
    const Engine::CTypedResourceHandle<CGearTemplate>& GetGearTemplate() const { return m_GearTemplate; }

protected:
    void UpdateRenderKey() override;
    // A cog on the field is announced (CogGenerated) before the object is.
    void OnRegistered(CMap& _Map) override;

private:
    Engine::CTypedResourceHandle<CGearTemplate> m_GearTemplate;
    CGearParams m_Params;
    float m_fLifeTimer = 0.0f;
    bool m_bGrabbed = false;
    bool m_bCanBeVacuumed = true;
};
} // namespace TD
