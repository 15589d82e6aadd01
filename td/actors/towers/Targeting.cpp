/*
 * Finds the creep a tower should shoot. FindTowerTarget walks the map's cells within the range and
 * has ScoreTileCreeps fold each tile's creeps into one shared STargetQuery, so the best creep so
 * far carries over from tile to tile.
 */
#include "td/actors/towers/Targeting.h"

#include "td/actors/creeps/Creep.h"
#include "td/actors/towers/Tower.h"
#include "td/field/Map.h"

namespace TD
{
void ScoreTileCreeps(const CMap& _Map, uint8_t _uRow, uint8_t _uColumn, STargetQuery* _pQuery)
{
    const Maths::CRectangle TileRect = _Map.GetTileRect(_uRow, _uColumn);
    for (CCreep* pCreep : _Map.GetCreepsOnTile(_uRow, _uColumn))
    {
        if (pCreep->IsLeaving() || !pCreep->OverlapsRect(TileRect))
            continue;
        const float fScore = _pQuery->m_pTower->GetTargetScore(pCreep, pCreep->GetThreat());
        const float fRemaining = pCreep->GetRemainingDistance();
        // The query starts at score 0 with 50000 left to walk: a creep scoring 0 is taken if it
        // has less than that left, one below 0 never is.
        if (fScore > _pQuery->m_fBestScore ||
            (fScore == _pQuery->m_fBestScore && fRemaining < _pQuery->m_fBestRemainingDistance))
        {
            _pQuery->m_pBestCreep = pCreep;
            _pQuery->m_fBestScore = fScore;
            _pQuery->m_fBestRemainingDistance = fRemaining;
        }
    }
}

CCreep* FindTowerTarget(const CTower& _Tower, uint32_t _uRange)
{
    const CMap* pMap = _Tower.GetMap();
    if (pMap == nullptr || _uRange == 0)
        return nullptr;
    STargetQuery Query(&_Tower);
    pMap->ForEachCellInRange(_Tower.GetPosition(), static_cast<float>(_uRange),
                             [&](uint8_t _uRow, uint8_t _uColumn) { ScoreTileCreeps(*pMap, _uRow, _uColumn, &Query); });
    return Query.m_pBestCreep;
}
} // namespace TD
