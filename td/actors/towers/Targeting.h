// How a tower picks what it shoots: the tiles within its range are scanned
// and every creep registered there whose footprint reaches the tile is
// scored; the highest score wins, then the creep with the least path left,
// then the first met.
#pragma once

#include <cstdint>

namespace TD
{
class CCreep;
class CMap;
class CTower;

struct STargetQuery
{
    explicit STargetQuery(const CTower* _pTower) : m_pTower(_pTower) {}

    CCreep* m_pBestCreep = nullptr;
    const CTower* m_pTower;
    float m_fBestScore = 0.0f;
    float m_fBestRemainingDistance = 50000.0f;
};

// Scores the creeps of one tile into the query.
void ScoreTileCreeps(const CMap& _Map, uint8_t _uRow, uint8_t _uColumn, STargetQuery* _pQuery);
// Null without a map or for a range of 0.
CCreep* FindTowerTarget(const CTower& _Tower, uint32_t _uRange);
} // namespace TD
