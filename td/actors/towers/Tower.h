// A tower the player built: it shoots the creep it scores best among those
// on the tiles within its range.
#pragma once

#include <cstdint>

#include "td/actors/deck/TDActorFromDeck.h"
#include "td/data/templates/FamilyTemplates.h"

namespace Engine
{
class CRenderTarget;
} // namespace Engine

namespace TD
{
class CCreep;

class CTower : public CTDActorFromDeck
{
    BASE_DECLARE_TYPE(CTower, CTDActorFromDeck)
public:
    explicit CTower(const Engine::CTypedResourceHandle<CTowerTemplate>& _Template);
    // Leaves the map's towers.
    ~CTower() override;

    void Accept(CPlayerSkill* _pTool) override;
    void Start() override {}
    // The template's range, in tiles.
    uint32_t GetRange() const override;
    // The best creep within the range; null for a range of 0 or no map.
    CCreep* FindTarget(uint32_t _uRange) const;
    // How much the tower wants to shoot a creep: its threat, unless a kind
    // says otherwise. Below 0 the creep is never chosen.
    virtual float GetTargetScore(const CCreep* /*_pCreep*/, float _fThreat) const { return _fThreat; }
    virtual bool IsGenerator() const { return false; }

    const Engine::CTypedResourceHandle<CTowerTemplate>& GetTowerTemplate() const { return m_TowerTemplate; }
    void DrawCollision(Engine::CRenderTarget*& _pTarget) const { DrawCollisionShapes(_pTarget, nullptr); }

protected:
    void OnMapSet() override;
    void OnMoved(const CFloat2& _Old, const CFloat2& _New) override;

private:
    Engine::CTypedResourceHandle<CTowerTemplate> m_TowerTemplate;
};
} // namespace TD
