/*
 * Lets many pictures share one atlas texture within a frame. Clear empties the atlas and restarts
 * the list of aims, Aim marks where the records of a new rectangle begin, and FlushAimed replays
 * each range under its own rectangle. Aim has to come before Reset, which moves the origin to the
 * rectangle's corner.
 */
#include "engine/render/RenderTexture.h"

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
    // Records added before the frame's first request belong to no
    // rectangle: they may cover the whole atlas.
    m_Aims.assign(1, SAim{m_DrawnArea, 0});
}

void CRenderTexture::Aim(const CPixelRect& _Rect)
{
    SetRect(_Rect);
    m_DrawnArea = _Rect;
    const size_t uBatches = m_Batches.GetSize();
    // With no record since the last aim, its entry is overwritten. After Clear, aiming at A
    // replaces the whole-atlas entry; three draws later, aiming at B adds an entry starting at 3,
    // so A owns records 0 to 2.
    if (!m_Aims.empty() && m_Aims.back().m_uFirstBatch == uBatches)
        m_Aims.back().m_Rect = _Rect;
    else
        m_Aims.push_back(SAim{_Rect, uBatches});
}

void CRenderTexture::FlushAimed(const CColor& _Color)
{
    Upload();
    const size_t uBatches = m_Batches.GetSize();
    for (size_t i = 0; i < m_Aims.size(); ++i)
    {
        const size_t uEnd = i + 1 < m_Aims.size() ? m_Aims[i + 1].m_uFirstBatch : uBatches;
        if (m_Aims[i].m_uFirstBatch >= uEnd)
            continue;
        // Set before BeginTarget, so the back end finds this range's rectangle in GetDrawnArea.
        m_DrawnArea = m_Aims[i].m_Rect;
        m_pRenderer->BeginTarget(this, false, _Color);
        Replay(nullptr, nullptr, m_Aims[i].m_uFirstBatch, uEnd);
    }
}
} // namespace Engine
