#include "td/actors/deck/Drill.h"

#include "base/Assert.h"
#include "td/actors/objects/Obstacle.h"
#include "td/actors/objects/ObstacleStates.h"
#include "td/field/Map.h"

namespace TD
{
void CDrill::ListAnimationNames(CAnimationNames& _Names) const
{
    CDeckObject::ListAnimationNames(_Names);
    _Names.AddAll({DrillingAnimation});
}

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
    const CObstacle* pObstacle = FindObstacle(_Tile);
    if (pObstacle == nullptr)
        return false;
    // One drill to an obstacle: a second one adds nothing, and one whose
    // set-up ends after the obstacle broke finds nothing to take. So none on
    // an obstacle already breaking either (its drill may have been taken
    // apart at the last moment: it breaks all the same).
    const Base::CState* pState = pObstacle->GetCurrentState();
    if (pState != nullptr && pState->IsTypeOf(CObstacleDestructionState::GetStaticType()))
        return false;
    for (CDeckObject* pObject : GetMap()->OnTile<CDeckObject>(_Tile.m_uRow, _Tile.m_uColumn))
    {
        const auto* pOther = Base::DynamicCast<CDrill>(pObject, false);
        if (pOther != nullptr && pOther != this && !pOther->IsDestroyed())
            return false;
    }
    return true;
}

void CDrill::OnSetupDone()
{
    CDeckObject::OnSetupDone();
    SetAnimation(DrillingAnimation);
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
    m_bDone = true;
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
