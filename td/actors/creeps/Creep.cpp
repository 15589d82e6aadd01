#include "td/actors/creeps/Creep.h"

#include "td/level/Map.h"

namespace TD
{
CCreep::CCreep(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template)
    : CTDActor(_Template), m_CreepTemplate(_Template)
{
    if (const CCreepTemplate* pTemplate = m_CreepTemplate.Get())
        m_fLife = pTemplate->GetValues().m_fHitPoints;
}

CCreep::~CCreep()
{
    // Whoever holds the creep (a projectile...) hears that it is gone.
    if (GetMap() != nullptr)
        GetMap()->UnlinkActor(this);
}

void CCreep::Accept(CPlayerSkill* /*_pTool*/) {}

void CCreep::DrawCollision(Engine::CRenderTarget*& _pTarget) const
{
    DrawCollisionShapes(_pTarget, &GetFootprint());
}

void CCreep::OnMapSet()
{
    if (GetMap() != nullptr)
        GetMap()->AddCreep(this, GetPosition());
}

void CCreep::OnMoved(const CFloat2& /*_Old*/, const CFloat2& _New)
{
    if (GetMap() != nullptr)
        GetMap()->AddCreep(this, _New);
}
} // namespace TD
