#include "td/actors/towers/Tower.h"

#include "td/actors/towers/Targeting.h"
#include "td/level/Map.h"

namespace TD
{
CTower::CTower(const Engine::CTypedResourceHandle<CTowerTemplate>& _Template)
    : CTDActorFromDeck(_Template), m_TowerTemplate(_Template)
{
}

CTower::~CTower()
{
    if (GetMap() != nullptr)
        GetMap()->UnlinkActor(this);
}

void CTower::Accept(CPlayerSkill* /*_pTool*/) {}

uint32_t CTower::GetRange() const
{
    const CTowerTemplate* pTemplate = m_TowerTemplate.Get();
    return pTemplate != nullptr ? pTemplate->GetParams().m_uRange : 0;
}

CCreep* CTower::FindTarget(uint32_t _uRange) const
{
    return FindTowerTarget(*this, _uRange);
}

void CTower::OnMapSet()
{
    if (GetMap() != nullptr)
        GetMap()->AddTower(this, GetPosition());
}

void CTower::OnMoved(const CFloat2& /*_Old*/, const CFloat2& _New)
{
    if (GetMap() != nullptr)
        GetMap()->AddTower(this, _New);
}
} // namespace TD
