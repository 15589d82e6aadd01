// A render target that draws into a rectangle of an atlas texture instead of
// the back buffer. The renderer hands one out per request and frame; its
// material shows the rectangle, so what was drawn can be used like any
// picture in the same frame.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/RenderTarget.h"

namespace Engine
{
class CRenderTexture : public CRenderTarget
{
    BASE_DECLARE_TYPE(CRenderTexture, CRenderTarget)
public:
    CRenderTexture(int32_t _iTargetSlot, const CTypedResourceHandle<CMaterial>& _Material, CRenderer* _pRenderer,
                   const CPixelRect& _Rect);
    ~CRenderTexture() override = default;

    // Identity transformations, then the stack top moved to the rectangle's
    // corner, so drawing at (0, 0) lands at that corner of the atlas.
    void Reset() override;
    // Drops the draws and clears the whole atlas texture.
    void Clear() override;

    const CTypedResourceHandle<CMaterial>& GetMaterial() const { return m_Material; }
    void SetMaterial(const CTypedResourceHandle<CMaterial>& _Material) { m_Material = _Material; }

    // A rectangle aimed at and the first of the records drawn for it.
    struct SAim
    {
        CPixelRect m_Rect;
        size_t m_uFirstBatch = 0;
    };

    // Aims the target at a new rectangle of its atlas for the next draws.
    void Aim(const CPixelRect& _Rect);
    // Where the back end lets draws land now: the rectangle of the records
    // being drawn (the whole atlas while it clears).
    const CPixelRect& GetDrawnArea() const { return m_DrawnArea; }
    // The rectangles aimed at since the last Clear, in order.
    const std::vector<SAim>& GetAims() const { return m_Aims; }
    // Draws the frame's records into the atlas, each cut off at the edge of
    // the rectangle it was recorded for: what a request draws past its
    // rectangle would otherwise land in a neighbour's picture.
    void FlushAimed(const CColor& _Color);

private:
    CTypedResourceHandle<CMaterial> m_Material;
    CPixelRect m_DrawnArea;
    std::vector<SAim> m_Aims;
};
} // namespace Engine
