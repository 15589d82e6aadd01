/*
 * Drives an obstacle by looking at its level and hit flash on each update. From Idle an attack
 * leads to BeingDestroyed, which raises the level once the template's destruction time has passed.
 * A transition then plays and returns to BeingDestroyed or Idle, until the level reaches the count
 * and Destruction removes the obstacle. Change replaces the running state, so an update makes at
 * most one change and does nothing but return after it.
 */
#include "td/actors/objects/ObstacleStates.h"

#include "base/maths/RandomGenerator.h"
#include "td/actors/objects/Obstacle.h"

namespace TD
{
void CObstacleIdleState::OnEnter(Base::CState* _pPreviousState)
{
    CObstacleState::OnEnter(_pPreviousState);
    // -1 means no level seen yet: the first update only takes note of the level, so a change made
    // before Idle began plays no second transition.
    m_iLastLevel = -1;
    // The idle waits for nothing: its random start spans the whole animation.
    const float fLength = m_pActor != nullptr ? m_pActor->SetAnimation(AnimationName) : 0.0f;
    m_fLength = fLength;
    if (_pPreviousState == nullptr && m_pActor != nullptr)
        m_pActor->SetAnimationTime(
            Maths::CRandomGenerator::GetInstance().GetValue(Maths::CRange<float>(0.0f, fLength)));
}

bool CObstacleIdleState::Update(float _fDeltaTime)
{
    CObstacleState::Update(_fDeltaTime);
    if (m_pActor == nullptr)
        return false;
    // Signed and wider than the level, so -1 can never equal a real one.
    const int64_t iLevel = m_pActor->GetLevel();
    const int64_t iCount = m_pActor->GetLevelCount();
    const int64_t iLastLevel = m_iLastLevel;
    m_iLastLevel = iLevel;
    // The order matters: a level already at the count on the first update goes straight to
    // Destruction, and an attack comes before a level change. With a count of 4, going from 1 to 2
    // plays the transition, 3 to 4 the destruction and 2 to 1 the growth.
    if (iLastLevel == -1 && iLevel >= iCount)
        Change<CObstacleDestructionState>();
    else if (m_pActor->IsUnderAttack())
        Change<CObstacleBeingDestroyedState>();
    else if (iLastLevel != -1 && iLevel > iLastLevel)
    {
        if (iLevel >= iCount)
            Change<CObstacleDestructionState>();
        else
            Change<CObstacleLevelTransitionState>();
    }
    else if (iLastLevel != -1 && iLevel < iLastLevel)
        Change<CObstacleGrowthLevelTransitionState>();
    return true;
}

void CObstacleSpawnState::OnEnter(Base::CState* _pPreviousState)
{
    CObstacleState::OnEnter(_pPreviousState);
    PlayTimed(AnimationName);
}

bool CObstacleSpawnState::Update(float _fDeltaTime)
{
    CObstacleState::Update(_fDeltaTime);
    if (IsAnimationOver())
        Change<CObstacleIdleState>();
    return true;
}

void CObstacleBeingDestroyedState::OnEnter(Base::CState* _pPreviousState)
{
    CObstacleState::OnEnter(_pPreviousState);
    PlayTimed(AnimationName);
}

bool CObstacleBeingDestroyedState::Update(float _fDeltaTime)
{
    CObstacleState::Update(_fDeltaTime);
    if (m_pActor == nullptr)
        return false;
    if (!m_pActor->IsUnderAttack())
    {
        // The time spent here is not carried over: with a destruction time of 2 seconds, a break
        // after 1.5 means starting again.
        Change<CObstacleIdleState>();
        return true;
    }
    const Engine::CTypedResourceHandle<CObstacleTemplate>& Template = m_pActor->GetObstacleTemplate();
    // Without a valid template the time is 0, so the first update under attack already raises the
    // level.
    const float fDestructionTime = Template.IsValidHandle() ? Template->GetDestructionTime() : 0.0f;
    if (GetTimeInState() < fDestructionTime)
        return true;
    const uint32_t uBefore = m_pActor->GetLevel();
    m_pActor->IncreaseLevel();
    // Mushrooms hold their level below the count and stay here.
    if (m_pActor->GetLevel() >= m_pActor->GetLevelCount())
        Change<CObstacleDestructionState>();
    else if (m_pActor->GetLevel() != uBefore)
        Change<CObstacleLevelTransitionState>();
    return true;
}

void CObstacleLevelTransitionState::OnEnter(Base::CState* _pPreviousState)
{
    CObstacleState::OnEnter(_pPreviousState);
    // The level has changed by now, so a step from 1 to 2 plays "DestructionTransitionLevel3". The
    // growth state shares this code and only gives another name.
    PlayTimed(GetAnimationName());
}

bool CObstacleLevelTransitionState::Update(float _fDeltaTime)
{
    CObstacleState::Update(_fDeltaTime);
    if (m_pActor == nullptr || !IsAnimationOver())
        return true;
    if (m_pActor->IsUnderAttack())
        Change<CObstacleBeingDestroyedState>();
    else
        Change<CObstacleIdleState>();
    return true;
}

void CObstacleDestructionState::OnEnter(Base::CState* _pPreviousState)
{
    CObstacleState::OnEnter(_pPreviousState);
    if (m_pActor != nullptr)
        m_pActor->SetLevel(0);
    PlayTimed(GetAnimationName());
}

bool CObstacleDestructionState::Update(float _fDeltaTime)
{
    CObstacleState::Update(_fDeltaTime);
    // The obstacle stays in place until its last animation is over.
    if (m_pActor != nullptr && IsAnimationOver())
        m_pActor->Destroy();
    return true;
}
} // namespace TD
