// The player's statistics that outlive a level: levels started and the time
// spent playing them, counted from the game's level changes.
#pragma once

#include <cstdint>

#include "base/EventSubscriber.h"
#include "base/Uncopyable.h"

namespace TD
{
class CLevel;
class CTD;

class CStatManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CStatManager, Base::IUncopyable)
public:
    // Listens to the game's level changes until destroyed.
    explicit CStatManager(CTD& _Game);
    ~CStatManager() override;

    // Counts play time while a level runs and the game is not paused.
    void Update(float _fDeltaTime);

    uint32_t GetLevelsStarted() const { return m_LevelsStarted; }
    float GetPlayTime() const { return m_fPlayTime; }

private:
    void OnLevelChanged(CLevel* _pPrevious, CLevel* _pCurrent);

    CTD& m_Game;
    Base::CEventMemberSubscriber<CStatManager, void(CLevel*, CLevel*)> m_LevelChangedSubscriber;
    uint32_t m_LevelsStarted = 0;
    float m_fPlayTime = 0.0f;
};
} // namespace TD
