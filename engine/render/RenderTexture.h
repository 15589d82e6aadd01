// A render target that draws into a rectangle of an atlas texture instead of
// the back buffer. The renderer hands one out per request and frame; its
// material shows the rectangle, so what was drawn can be used like any
// picture in the same frame.
#pragma once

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

    // Aims the target at a new rectangle of its atlas for the next draws.
    void Aim(const CPixelRect& _Rect);
    // What the frame's draws may cover: every rectangle aimed at since the
    // last Clear (the whole atlas while it clears). The target is flushed
    // once, aimed at its last rectangle, while the draws recorded for the
    // earlier ones must still land.
    const CPixelRect& GetDrawnArea() const { return m_DrawnArea; }

private:
    CTypedResourceHandle<CMaterial> m_Material;
    CPixelRect m_DrawnArea;
    bool m_bAimed = false;
};
} // namespace Engine
