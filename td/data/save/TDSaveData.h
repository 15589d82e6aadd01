// What a save keeps from one run of the game to the next: the player's name,
// the results of every unlocked level, the unlocked achievements, the play
// statistics, the running time, the two volumes and the veteran switch. The
// binary save file reads and writes it; the save moves it to and from the game.
#pragma once

#include <cstdint>
#include <vector>

#include "base/String.h"
#include "engine/resources/Resource.h"
#include "td/data/info/LevelResults.h"

namespace TD
{
struct SSavedLevel
{
    // CRC-32 of the full text of the level's step file name.
    uint32_t m_uKey = 0;
    SLevelResults m_Normal;
    SLevelResults m_Veteran;

    bool operator==(const SSavedLevel&) const = default;
};

// The statistics that outlive a level; distances in millionths of a tile,
// times in microseconds.
struct SSavedStatistics
{
    uint16_t m_uTowersOverclocked = 0;
    uint32_t m_uElementsBuilt = 0;
    uint32_t m_uWrenchUses = 0;
    uint16_t m_uZapperBreakdowns = 0;
    uint32_t m_uCowsSaved = 0;
    uint32_t m_uCowsLost = 0;
    uint32_t m_uGamePauses = 0;
    uint32_t m_uBestBombCount = 0;
    uint64_t m_uCowWalkingDistance = 0;
    uint64_t m_uCowRunningDistance = 0;
    uint64_t m_uCowLiftedDistance = 0;
    uint64_t m_uZappingTime = 0;

    bool operator==(const SSavedStatistics&) const = default;
};

class CTDSaveData : public Engine::IResource
{
    BASE_DECLARE_TYPE(CTDSaveData, Engine::IResource)
public:
    // Back to the values of a new record; the resource's name and file stay.
    void Clear();

    Base::CString m_strPlayerName;
    // Travels through the file and nothing else reads it.
    uint32_t m_uReserved = 0;
    std::vector<SSavedLevel> m_Levels;
    std::vector<uint32_t> m_UnlockedAchievements;
    uint64_t m_uTotalTime = 0;
    SSavedStatistics m_Statistics;
    // Both volumes of a new record.
    static constexpr float DefaultVolume = 1.0f;
    float m_fMusicVolume = DefaultVolume;
    float m_fEffectsVolume = DefaultVolume;
    bool m_bVeteranMode = false;
    // Set by a load that found damage: the file is not what it should be,
    // and nothing may write over it before the player decides.
    bool m_bDamaged = false;
};
} // namespace TD
