// The saboteur: walking its path, it steps off to a tower beside it, takes
// the tower apart (the tower counts down and is lost if nothing stops it)
// and walks back to where it left the path. Killed on the job, it lets the
// tower go back to its work.
#pragma once

#include "base/EventSubscriber.h"
#include "base/maths/Vector2.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/creeps/CreepStates.h"

namespace TD
{
class CTower;

class CDefiler : public CCreep
{
    BASE_DECLARE_TYPE(CDefiler, CCreep)
public:
    explicit CDefiler(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template);
    ~CDefiler() override;

    // Lets go of its tower (which stops counting down) and drops a cow it
    // holds.
    void DropObjective() override;
    // Its threat, then the walk that looks for towers.
    void GoToObjective() override;
    // A creep's, and the disassembly's.
    void ListAnimationNames(CAnimationNames& _Names) const override;

    // The tiles above, below, left and right of its own, in that order: the
    // first tower there that lets this saboteur take it apart.
    CTower* FindTowerToDisassemble() const;
    CTower* GetTargetTower() const { return m_pTargetTower; }
    void SetTargetTower(CTower* _pTower) { m_pTargetTower = _pTower; }

protected:
    // Hears of towers leaving the map, to forget its own.
    void OnMapSet() override;
    void OnKilled() override;

private:
    void OnTowerDestroyed(CTower* _pTower);

    Base::CEventMemberSubscriber<CDefiler, void(CTower*)> m_TowerDestroyedSubscriber;
    CMap* m_pSubscribedMap = nullptr;
    CTower* m_pTargetTower = nullptr;
};

class CDefilerStateParams : public CCreepStateParams
{
    BASE_DECLARE_TYPE(CDefilerStateParams, CCreepStateParams)
public:
    CDefilerStateParams() = default;
    explicit CDefilerStateParams(CDefiler* _pDefiler)
        : CCreepStateParams(_pDefiler), m_pDefiler(_pDefiler)
    {
    }

    // The centre of the tile it stood on when it left its path.
    CFloat2 m_ReturnPoint;
    CFloat2 m_TowerPosition;
    // Where it stood when it left.
    CFloat2 m_LeavePosition;
    CDefiler* m_pDefiler = nullptr;
};

// Entered with a saboteur block on a saboteur (either wrong is a fatal bad
// cast).
class CDefilerState : public CCreepState
{
    BASE_DECLARE_TYPE(CDefilerState, CCreepState)
public:
    bool Init(const Base::CStateParams* _pParams) override;

protected:
    // Turns it toward a point: mirrored while facing away, automatic
    // flipping off until the walk back is over. The unit direction.
    CFloat2 FaceToward(const CFloat2& _Target);
    // One step of current speed toward the target along the direction; true
    // once the target was reached (it then stands on it when _bSnap).
    bool StepToward(const CFloat2& _Target, float _fDeltaTime, bool _bSnap);

    CDefilerStateParams m_DefilerParams;
    CDefiler* m_pDefiler = nullptr;
    CFloat2 m_Direction;
};

#define TD_DEFILER_STATE(_Class) TD_DECLARE_FAMILY_STATE(_Class, CDefilerState)
// The creep's walk, and when nothing else applies, the tower search.
TD_DEFILER_STATE(CDefilerGoToCowState)
// Straight to the tower; back when it is gone or refuses.
TD_DEFILER_STATE(CDefilerGoToTowerState)
// Threat + 0.5 for the time of the work.
TD_DEFILER_STATE(CDefilerStartDisassembleTowerState)
TD_DEFILER_STATE(CDefilerDisassembleTowerState)
TD_DEFILER_STATE(CDefilerEndDisassembleTowerState)
#undef TD_DEFILER_STATE

class CDefilerReturnToPathState : public CDefilerState
{
    BASE_DECLARE_TYPE(CDefilerReturnToPathState, CDefilerState)
public:
    void OnEnter(Base::CState* _pPreviousState) override;
    // At the return point it takes the path through it. With none the
    // saboteur is reported ("Something wrong with the saboteur coming back to
    // path") and goes on along the path it left, from where it left it.
    bool Update(float _fDeltaTime) override;
    // Automatic flipping comes back.
    void OnLeave(Base::CState* _pNextState) override;
};
} // namespace TD
