// One mode's results on one level: what the level info keeps for normal play
// and for veteran mode, and what a save stores of each, field for field.
#pragma once

#include <cstdint>

namespace TD
{
// In the order saves store them.
struct SLevelResults
{
    uint16_t m_uPlayedCount = 0;
    uint16_t m_uLostCount = 0;
    uint16_t m_uWonCount = 0;
    uint32_t m_uCreepsKilled = 0;
    uint32_t m_uCogsCollected = 0;
    uint32_t m_uCogsDecayed = 0;
    uint32_t m_uCogsSpent = 0;
    // Microseconds the level ran unpaused.
    uint64_t m_uTimeInLevel = 0;
    // The most cows left at a win.
    uint8_t m_uBestScore = 0;

    bool operator==(const SLevelResults&) const = default;
};
} // namespace TD
