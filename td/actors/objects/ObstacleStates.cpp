#include "td/actors/objects/ObstacleStates.h"

#include "base/maths/RandomGenerator.h"
#include "td/actors/objects/Obstacle.h"

namespace TD
{
bool CObstacleState::Init(const Base::CStateParams* _pParams)
{
    Base::CState::Init(_pParams);
    m_Params = Base::CState::GetParams<CObstacleStateParams>(_pParams);
    m_pObstacle = m_Params.m_pObstacle;
    return true;
}

float CObstacleState::Play(const char* _szName)
{
    m_fLength = m_pObstacle != nullptr ? m_pObstacle->SetAnimation(_szName) : 0.0f;
    return m_fLength;
}

void CObstacleIdleState::OnEnter(Base::CState* _pPreviousState)
{
    CObstacleState::OnEnter(_pPreviousState);
    m_iLastLevel = -1;
    const float fLength = Play("Idle");
    if (_pPreviousState == nullptr && m_pObstacle != nullptr)
        m_pObstacle->SetAnimationTime(
            Maths::CRandomGenerator::GetInstance().GetValue(Maths::CRange<float>(0.0f, fLength)));
}

bool CObstacleIdleState::Update(float _fDeltaTime)
{
    CObstacleState::Update(_fDeltaTime);
    if (m_pObstacle == nullptr)
        return false;
    const int64_t iLevel = m_pObstacle->GetLevel();
    const int64_t iCount = m_pObstacle->GetLevelCount();
    const int64_t iLastLevel = m_iLastLevel;
    m_iLastLevel = iLevel;
    if (iLastLevel == -1 && iLevel >= iCount)
        Change<CObstacleDestructionState>();
    else if (m_pObstacle->IsUnderAttack())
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
    if (m_pObstacle == nullptr)
        return false;
    if (!m_pObstacle->IsUnderAttack())
    {
        Change<CObstacleIdleState>();
        return true;
    }
    const Engine::CTypedResourceHandle<CObstacleTemplate>& Template = m_pObstacle->GetObstacleTemplate();
    const float fDestructionTime = Template.IsValidHandle() ? Template->GetDestructionTime() : 0.0f;
    if (GetTimeInState() < fDestructionTime)
        return true;
    const uint32_t uBefore = m_pObstacle->GetLevel();
    m_pObstacle->IncreaseLevel();
    // Mushrooms hold their level below the count and stay here.
    if (m_pObstacle->GetLevel() >= m_pObstacle->GetLevelCount())
        Change<CObstacleDestructionState>();
    else if (m_pObstacle->GetLevel() != uBefore)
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
    if (m_pObstacle == nullptr || !HasPlayed())
        return true;
    if (m_pObstacle->IsUnderAttack())
        Change<CObstacleBeingDestroyedState>();
    else
        Change<CObstacleIdleState>();
    return true;
}

void CObstacleDestructionState::OnEnter(Base::CState* _pPreviousState)
{
    CObstacleState::OnEnter(_pPreviousState);
    if (m_pObstacle != nullptr)
        m_pObstacle->SetLevel(0);
    Play(GetAnimationName());
}

bool CObstacleDestructionState::Update(float _fDeltaTime)
{
    CObstacleState::Update(_fDeltaTime);
    if (m_pObstacle != nullptr && HasPlayed())
        m_pObstacle->Destroy();
    return true;
}
} // namespace TD
