/*
 * Puts a save record back, in place, to the values a newly made one has, field by field.
 */
#include "td/data/save/TDSaveData.h"

namespace TD
{
void CTDSaveData::Clear()
{
    m_strPlayerName.clear();
    m_uReserved = 0;
    m_Levels.clear();
    m_UnlockedAchievements.clear();
    m_uTotalTime = 0;
    m_Statistics = SSavedStatistics();
    m_fMusicVolume = DefaultVolume;
    m_fEffectsVolume = DefaultVolume;
    m_bVeteranMode = false;
    m_bDamaged = false;
}
} // namespace TD
