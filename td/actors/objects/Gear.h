// A cog lying on the field, for the player's hand to pick up.
#pragma once

#include "td/actors/objects/TDObject.h"
#include "td/data/templates/FamilyTemplates.h"

namespace TD
{
class CGear : public CTDObject
{
    BASE_DECLARE_TYPE(CGear, CTDObject)
public:
    explicit CGear(const Engine::CTypedResourceHandle<CGearTemplate>& _Template)
        : CTDObject(_Template), m_GearTemplate(_Template)
    {
    }

    void Start() override {}
    bool CanBeVacuumed() const override { return true; }
    const Engine::CTypedResourceHandle<CGearTemplate>& GetGearTemplate() const { return m_GearTemplate; }

private:
    Engine::CTypedResourceHandle<CGearTemplate> m_GearTemplate;
};
} // namespace TD
