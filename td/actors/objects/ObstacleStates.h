// The states of obstacles. Idle watches the level and the hit flash; time
// under attack becomes levels in BeingDestroyed, each shown by a transition;
// the last level plays Destruction and removes the obstacle. Every change
// replaces the current state and hands on the obstacle's parameters.
#pragma once

#include <cstdint>

#include "td/actors/objects/ObjectState.h"
#include "td/actors/objects/Obstacle.h"

namespace TD
{

class CObstacleStateParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CObstacleStateParams, Base::CStateParams)
public:
    CObstacleStateParams() = default;
    explicit CObstacleStateParams(CObstacle* _pObstacle) : m_pObstacle(_pObstacle) {}

    CObstacle* m_pObstacle = nullptr;
};

class CObstacleState
    : public CObjectState<CObstacle, CObstacleStateParams, &CObstacleStateParams::m_pObstacle>
{
    BASE_DECLARE_TYPE(CObstacleState, Base::CState)
public:
    CObstacle* GetObstacle() const { return m_pObject; }
};

class CObstacleIdleState : public CObstacleState
{
    BASE_DECLARE_TYPE(CObstacleIdleState, CObstacleState)
public:
    // As the machine's first state the animation starts at a random time,
    // so that obstacles of one kind do not move in step.
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;

private:
    int64_t m_iLastLevel = -1;
};

class CObstacleSpawnState : public CObstacleState
{
    BASE_DECLARE_TYPE(CObstacleSpawnState, CObstacleState)
public:
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
};

class CObstacleBeingDestroyedState : public CObstacleState
{
    BASE_DECLARE_TYPE(CObstacleBeingDestroyedState, CObstacleState)
public:
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
};

class CObstacleLevelTransitionState : public CObstacleState
{
    BASE_DECLARE_TYPE(CObstacleLevelTransitionState, CObstacleState)
public:
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;

protected:
    virtual const char* GetAnimationName() const { return "DestructionTransition"; }
};

class CObstacleGrowthLevelTransitionState : public CObstacleLevelTransitionState
{
    BASE_DECLARE_TYPE(CObstacleGrowthLevelTransitionState, CObstacleLevelTransitionState)

protected:
    const char* GetAnimationName() const override { return "GrowthTransition"; }
};

class CObstacleDestructionState : public CObstacleState
{
    BASE_DECLARE_TYPE(CObstacleDestructionState, CObstacleState)
public:
    // The level goes to 0 first, so the name carries no level.
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;

protected:
    virtual const char* GetAnimationName() const { return "Destruction"; }
};
} // namespace TD
