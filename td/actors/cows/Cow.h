// A cow on its pasture: what the aliens come to carry away.
#pragma once

#include "td/actors/TDActor.h"
#include "td/data/templates/FamilyTemplates.h"

namespace TD
{
class CCow : public CTDActor
{
    BASE_DECLARE_TYPE(CCow, CTDActor)
public:
    explicit CCow(const Engine::CTypedResourceHandle<CCowTemplate>& _Template);
    // Leaves the map's cows.
    ~CCow() override;

    void Accept(CPlayerSkill* _pTool) override;
    void Start() override {}
    const Engine::CTypedResourceHandle<CCowTemplate>& GetCowTemplate() const { return m_CowTemplate; }

protected:
    void OnMapSet() override;
    void OnMoved(const CFloat2& _Old, const CFloat2& _New) override;

private:
    Engine::CTypedResourceHandle<CCowTemplate> m_CowTemplate;
};
} // namespace TD
