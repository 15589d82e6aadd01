#include "engine/render/Viewport.h"

#include "base/maths/MathsFunctions.h"
#include "engine/render/Renderer.h"

namespace Engine
{
CViewport::CViewport(int32_t _iTargetSlot, CRenderer* _pRenderer, const CPixelRect& _Rect)
    : CRenderTarget(_iTargetSlot, _pRenderer, _Rect)
{
}

void CViewport::SetWindowSize(const CUInt2& _Size)
{
    if (m_bFillWindow)
    {
        m_Size = _Size;
        m_Position = CUInt2(0, 0);
        return;
    }
    const CUInt2& Logical = m_pRenderer->GetLogicalSize();
    const float fAspect = float(Logical.x) / float(Logical.y);
    if (float(_Size.x) / float(Logical.x) <= float(_Size.y) / float(Logical.y))
    {
        m_Size.x = _Size.x;
        m_Size.y = static_cast<uint32_t>(Maths::Round(float(_Size.x) / fAspect));
    }
    else
    {
        m_Size.y = _Size.y;
        m_Size.x = static_cast<uint32_t>(Maths::Round(fAspect * float(_Size.y)));
    }
    // Rounding never takes a side past the window, but keep the bars from
    // wrapping if it ever did.
    m_Position.x = _Size.x > m_Size.x ? (_Size.x - m_Size.x) / 2 : 0;
    m_Position.y = _Size.y > m_Size.y ? (_Size.y - m_Size.y) / 2 : 0;
}
} // namespace Engine
