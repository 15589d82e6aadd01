#include "td/actors/deck/Drill.h"

#include "base/Assert.h"
#include "td/actors/objects/Obstacle.h"
#include "td/field/Map.h"

namespace TD
{
CDrill::CDrill(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template)
    : CDeckObject(_Template)
{
    m_ObstacleDestroyed.Set(this, &CDrill::OnObstacleDestroyed);
}

CObstacle* CDrill::GetObstacle() const
{
    return Base::DynamicCast<CObstacle>(m_Obstacle.Get());
}

CDrill::~CDrill()
{
    // The obstacle may outlive the drill (a drill taken apart): it must not
    // call back into it.
    LetObstacleGo();
}

CObstacle* CDrill::FindObstacle(const STileCoord& _Tile) const
{
    const CMap* pMap = GetMap();
    const CTDActorFromDeckTemplate* pOwn = GetDeckTemplate().Get();
    if (pMap == nullptr || pOwn == nullptr || !pMap->IsValidTile(_Tile))
        return nullptr;
    for (CTDObject* pObject : pMap->GetTDObjectsOnTile(_Tile.m_uRow, _Tile.m_uColumn))
    {
        CObstacle* pObstacle = Base::DynamicCast<CObstacle>(pObject);
        const CObstacleTemplate* pTemplate = pObstacle != nullptr ? pObstacle->GetObstacleTemplate().Get() : nullptr;
        if (pTemplate != nullptr && !pTemplate->IsDestroyedByZapper() &&
            pTemplate->GetDestructingObject() == pOwn->GetFileName())
            return pObstacle;
    }
    return nullptr;
}

bool CDrill::CanBeBuiltOn(const STileCoord& _Tile) const
{
    return FindObstacle(_Tile) != nullptr;
}

void CDrill::OnSetupDone()
{
    CDeckObject::OnSetupDone();
    SetAnimation("Drilling");
    BASE_ASSERT_MSG(GetMap() != nullptr, "Drill activated without a map");
    CObstacle* pObstacle = GetMap() != nullptr ? FindObstacle(GetWatchedTile()) : nullptr;
    BASE_ASSERT_MSG(pObstacle != nullptr, "Drill placed on tile without obstacle");
    if (pObstacle == nullptr)
    {
        // Nothing to drill: it packs up at once.
        Destroy();
        return;
    }
    m_Obstacle = Base::CHandle<Base::CActor>(pObstacle);
    pObstacle->RegisterToEventDestroyed(&m_ObstacleDestroyed);
    pObstacle->StartFlash();
}

void CDrill::OnObstacleDestroyed()
{
    if (CObstacle* pObstacle = GetObstacle())
        pObstacle->UnregisterFromEventDestroyed(&m_ObstacleDestroyed);
    m_Obstacle = Base::CHandle<Base::CActor>();
    ChangeState<CDeckObjectDestructionState>(CDeckObjectStateParams(this));
}

void CDrill::LetObstacleGo()
{
    CObstacle* pObstacle = GetObstacle();
    m_Obstacle = Base::CHandle<Base::CActor>();
    if (pObstacle == nullptr)
        return;
    pObstacle->StopFlash();
    pObstacle->UnregisterFromEventDestroyed(&m_ObstacleDestroyed);
}

void CDrill::OnVacuumed()
{
    CDeckObject::OnVacuumed();
    LetObstacleGo();
}

void CDrill::Destroy()
{
    CDeckObject::Destroy();
    LetObstacleGo();
}

bool CDrill::Update(float _fDeltaTime)
{
    return CDeckObject::Update(_fDeltaTime) && GetStateCount() == 0;
}
} // namespace TD
