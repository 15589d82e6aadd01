// Put on an obstacle that names it as its destroyer, the drill makes the
// obstacle flash, which wears it down until it breaks; then the drill packs
// up. Dismantled or vacuumed first, it stops the obstacle's flash.
#pragma once

#include "base/EventSubscriber.h"
#include "base/Handle.h"
#include "td/actors/deck/DeckObject.h"

namespace TD
{
class CObstacle;

class CDrill : public CDeckObject
{
    BASE_DECLARE_TYPE(CDrill, CDeckObject)
public:
    static constexpr const char* DrillingAnimation = "Drilling";
    // The deck object's and its own.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    explicit CDrill(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template);
    ~CDrill() override;

    bool Update(float _fDeltaTime) override;
    // Only over an obstacle it can drill, that no other drill on its tile
    // holds and that is not breaking already.
    bool CanBeBuiltOn(const STileCoord& _Tile) const override;
    // Takes the obstacle under it and starts its flash.
    void OnSetupDone() override;
    // Lets the obstacle go, then the destruction.
    void Destroy() override;
    // Null once the obstacle is gone, however it went.
    CObstacle* GetObstacle() const;
    // Spent once its obstacle broke: it only packs up.
    bool CanBeDismantled() const override { return !m_bDone; }

protected:
    void OnVacuumed() override;

private:
    // An obstacle the zapper cannot break whose destroyer is this drill's
    // template; null when the tile has none.
    CObstacle* FindObstacle(const STileCoord& _Tile) const;
    void OnObstacleDestroyed();
    void LetObstacleGo();

    Base::CEventMemberSubscriber<CDrill, void()> m_ObstacleDestroyed;
    Base::CHandle<Base::CActor> m_Obstacle;
    bool m_bDone = false;
};
} // namespace TD
