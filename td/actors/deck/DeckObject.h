// An element the player drops on the field from the deck (mines, decoys,
// barrels...), drawn over the units of its row.
#pragma once

#include "td/actors/deck/TDActorFromDeck.h"

namespace Engine
{
class CRenderTarget;
} // namespace Engine

namespace TD
{
class CDeckObject : public CTDActorFromDeck
{
    BASE_DECLARE_TYPE(CDeckObject, CTDActorFromDeck)
public:
    using CTDActorFromDeck::CTDActorFromDeck;
    // Leaves the map's deck objects.
    ~CDeckObject() override;

    bool CanBeVacuumed() const override { return true; }
    void Accept(CPlayerSkill* _pTool) override;
    void Start() override {}
    uint32_t GetRange() const override { return 0; }
    void DrawCollision(Engine::CRenderTarget*& _pTarget) const { DrawCollisionShapes(_pTarget, nullptr); }

protected:
    void OnMapSet() override;
    void OnMoved(const CFloat2& _Old, const CFloat2& _New) override;
    void UpdateRenderKey() override;
};
} // namespace TD
