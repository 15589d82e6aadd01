#include "td/actors/objects/ObstacleStates.h"

#include "base/maths/RandomGenerator.h"
#include "td/actors/objects/Obstacle.h"

namespace TD
{
void CObstacleIdleState::OnEnter(Base::CState* _pPreviousState)
{
    CObstacleState::OnEnter(_pPreviousState);
    m_iLastLevel = -1;
    const float fLength = Play("Idle");
    if (_pPreviousState == nullptr && m_pObject != nullptr)
        m_pObject->SetAnimationTime(
            Maths::CRandomGenerator::GetInstance().GetValue(Maths::CRange<float>(0.0f, fLength)));
}

bool CObstacleIdleState::Update(float _fDeltaTime)
{
    CObstacleState::Update(_fDeltaTime);
    if (m_pObject == nullptr)
        return false;
    const int64_t iLevel = m_pObject->GetLevel();
    const int64_t iCount = m_pObject->GetLevelCount();
    const int64_t iLastLevel = m_iLastLevel;
    m_iLastLevel = iLevel;
    if (iLastLevel == -1 && iLevel >= iCount)
        Change<CObstacleDestructionState>();
    else if (m_pObject->IsUnderAttack())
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
    Play("Spawn");
}

bool CObstacleSpawnState::Update(float _fDeltaTime)
{
    CObstacleState::Update(_fDeltaTime);
    if (HasPlayed())
        Change<CObstacleIdleState>();
    return true;
}

void CObstacleBeingDestroyedState::OnEnter(Base::CState* _pPreviousState)
{
    CObstacleState::OnEnter(_pPreviousState);
    Play("BeingDestroyed");
}

bool CObstacleBeingDestroyedState::Update(float _fDeltaTime)
{
    CObstacleState::Update(_fDeltaTime);
    if (m_pObject == nullptr)
        return false;
    if (!m_pObject->IsUnderAttack())
    {
        Change<CObstacleIdleState>();
        return true;
    }
    const Engine::CTypedResourceHandle<CObstacleTemplate>& Template = m_pObject->GetObstacleTemplate();
    const float fDestructionTime = Template.IsValidHandle() ? Template->GetDestructionTime() : 0.0f;
    if (GetTimeInState() < fDestructionTime)
        return true;
    const uint32_t uBefore = m_pObject->GetLevel();
    m_pObject->IncreaseLevel();
    // Mushrooms hold their level below the count and stay here.
    if (m_pObject->GetLevel() >= m_pObject->GetLevelCount())
        Change<CObstacleDestructionState>();
    else if (m_pObject->GetLevel() != uBefore)
        Change<CObstacleLevelTransitionState>();
    return true;
}

void CObstacleLevelTransitionState::OnEnter(Base::CState* _pPreviousState)
{
    CObstacleState::OnEnter(_pPreviousState);
    Play(GetAnimationName());
}

bool CObstacleLevelTransitionState::Update(float _fDeltaTime)
{
    CObstacleState::Update(_fDeltaTime);
    if (m_pObject == nullptr || !HasPlayed())
        return true;
    if (m_pObject->IsUnderAttack())
        Change<CObstacleBeingDestroyedState>();
    else
        Change<CObstacleIdleState>();
    return true;
}

void CObstacleDestructionState::OnEnter(Base::CState* _pPreviousState)
{
    CObstacleState::OnEnter(_pPreviousState);
    if (m_pObject != nullptr)
        m_pObject->SetLevel(0);
    Play(GetAnimationName());
}

bool CObstacleDestructionState::Update(float _fDeltaTime)
{
    CObstacleState::Update(_fDeltaTime);
    if (m_pObject != nullptr && HasPlayed())
        m_pObject->Destroy();
    return true;
}
} // namespace TD
