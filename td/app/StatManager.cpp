#include "td/app/StatManager.h"

#include "td/app/TD.h"

namespace TD
{
CStatManager::CStatManager(CTD& _Game) : m_Game(_Game)
{
    m_LevelChangedSubscriber.Set(this, &CStatManager::OnLevelChanged);
    m_Game.RegisterToEventLevelChanged(&m_LevelChangedSubscriber);
}

CStatManager::~CStatManager()
{
    m_Game.UnregisterFromEventLevelChanged(&m_LevelChangedSubscriber);
}

void CStatManager::Update(float _fDeltaTime)
{
    if (m_Game.GetCurrentLevel() != nullptr && !m_Game.IsPaused())
        m_fPlayTime += _fDeltaTime;
}

void CStatManager::OnLevelChanged(CLevel*, CLevel* _pCurrent)
{
    if (_pCurrent != nullptr)
        ++m_LevelsStarted;
}
} // namespace TD
