/*
 * Recomputes a viewport's size and position from the window size, either covering the window or
 * placing the renderer's logical size in it.
 */
#include "engine/render/Viewport.h"

#include "engine/render/Renderer.h"
#include "engine/render/ScreenPlacement.h"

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
        // Filling needs no logical size, so this path never touches the renderer.
        m_Size = _Size;
        m_Position = CUInt2(0, 0);
        return;
    }
    // The same placement the mouse is read back through.
    const CScreenPlacement Placement(m_pRenderer->GetLogicalSize(), _Size);
    m_Size = Placement.GetSize();
    m_Position = Placement.GetPosition();
}
} // namespace Engine
