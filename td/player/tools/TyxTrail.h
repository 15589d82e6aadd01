// The zapper's trail on the field: drawn by the map above the actors.
#pragma once

#include "engine/animation/Trail.h"
#include "td/field/RenderableByMap.h"

namespace TD
{
class CMap;

class CTyxTrail : public Engine::CTrail, public IRenderableByMap
{
    BASE_DECLARE_TYPE2(CTyxTrail, Engine::CTrail, IRenderableByMap)
public:
    static constexpr uint32_t RenderKey = 0x60000000u;

    // Joins the map's draw list (none without a map) until destroyed.
    CTyxTrail(const Engine::CTypedResourceHandle<Engine::CTrailData>& _Data, CMap* _pMap);
    ~CTyxTrail() override;

    void Render(Engine::CRenderTarget*& _pTarget) override { Engine::CTrail::Render(_pTarget); }
    uint32_t GetRenderKey() const override { return RenderKey; }
    CMap* GetMap() const { return m_pMap; }

private:
    CMap* m_pMap;
};
} // namespace TD
