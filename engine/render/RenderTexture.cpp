#include "engine/render/RenderTexture.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace Engine
{
CRenderTexture::CRenderTexture(int32_t _iTargetSlot, const CTypedResourceHandle<CMaterial>& _Material,
                               CRenderer* _pRenderer, const CPixelRect& _Rect)
    : CRenderTarget(_iTargetSlot, _pRenderer, _Rect), m_Material(_Material)
{
}

void CRenderTexture::Reset()
{
    CRenderTarget::Reset();
    m_pRenderer->BeginTarget(this, false, m_ClearColor);
    Maths::CTransformation Top = m_TransformationStack.back();
    Top.Translate(float(m_Position.x), float(m_Position.y), 0.0f);
    SetTransformation(Top);
}

void CRenderTexture::Clear()
{
    CRenderTarget::Clear();
    const CUInt2& AtlasSize = m_pRenderer->GetAtlasSize();
    SetRect(CPixelRect{0, 0, AtlasSize.x, AtlasSize.y});
    m_DrawnArea = CPixelRect{0, 0, AtlasSize.x, AtlasSize.y};
    m_pRenderer->BeginTarget(this, true, m_ClearColor);
    m_bAimed = false;
}

void CRenderTexture::Aim(const CPixelRect& _Rect)
{
    SetRect(_Rect);
    if (!m_bAimed)
        m_DrawnArea = _Rect;
    else
        m_DrawnArea = CPixelRect{std::min(m_DrawnArea.x0, _Rect.x0), std::min(m_DrawnArea.y0, _Rect.y0),
                                 std::max(m_DrawnArea.x1, _Rect.x1), std::max(m_DrawnArea.y1, _Rect.y1)};
    m_bAimed = true;
}
} // namespace Engine
