/*
 * Keeps the trail on its map's draw list for its whole lifetime; the map must outlive it, as the
 * destructor calls it.
 */
#include "td/player/tools/TyxTrail.h"

#include "td/field/Map.h"

namespace TD
{
CTyxTrail::CTyxTrail(const Engine::CTypedResourceHandle<Engine::CTrailData>& _Data, CMap* _pMap)
    : Engine::CTrail(_Data), m_pMap(_pMap)
{
    if (m_pMap != nullptr)
        m_pMap->AddRenderable(this);
}

CTyxTrail::~CTyxTrail()
{
    if (m_pMap != nullptr)
        m_pMap->RemoveRenderable(this);
}
} // namespace TD
