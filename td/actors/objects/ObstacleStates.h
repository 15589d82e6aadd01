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
    CObstacle* GetObstacle() const { return m_pActor; }
};

class CObstacleIdleState : public CObstacleState
{
    BASE_DECLARE_TYPE(CObstacleIdleState, CObstacleState)
public:
    static constexpr const char* AnimationName = "Idle";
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
    static constexpr const char* AnimationName = "Spawn";
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
};

class CObstacleBeingDestroyedState : public CObstacleState
{
    BASE_DECLARE_TYPE(CObstacleBeingDestroyedState, CObstacleState)
public:
    static constexpr const char* AnimationName = "BeingDestroyed";
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
};

class CObstacleLevelTransitionState : public CObstacleState
{
    BASE_DECLARE_TYPE(CObstacleLevelTransitionState, CObstacleState)
public:
    static constexpr const char* AnimationName = "DestructionTransition";
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;

protected:
    virtual const char* GetAnimationName() const { return AnimationName; }
};

class CObstacleGrowthLevelTransitionState : public CObstacleLevelTransitionState
{
    BASE_DECLARE_TYPE(CObstacleGrowthLevelTransitionState, CObstacleLevelTransitionState)
public:
    static constexpr const char* AnimationName = "GrowthTransition";

protected:
    const char* GetAnimationName() const override { return AnimationName; }
};

class CObstacleDestructionState : public CObstacleState
{
    BASE_DECLARE_TYPE(CObstacleDestructionState, CObstacleState)
public:
    static constexpr const char* AnimationName = "Destruction";
    // The level goes to 0 first, so the name carries no level.
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;

protected:
    virtual const char* GetAnimationName() const { return AnimationName; }
};
} // namespace TD
