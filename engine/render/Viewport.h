// A rectangle of the back buffer that a render target draws into. The
// renderer's default viewport fills the window; the others keep the logical
// screen's aspect ratio, centred, leaving letterbox bars around them.
#pragma once

#include "engine/render/RenderTarget.h"

namespace Engine
{
class CViewport : public CRenderTarget
{
    BASE_DECLARE_TYPE(CViewport, CRenderTarget)
public:
    CViewport(int32_t _iTargetSlot, CRenderer* _pRenderer, const CPixelRect& _Rect);

    void SetFillWindow(bool _bFillWindow) { m_bFillWindow = _bFillWindow; }
    bool IsFillWindow() const { return m_bFillWindow; }
    // Fits the viewport to a window of that size.
    void SetWindowSize(const CUInt2& _Size) override;

private:
    bool m_bFillWindow = false;
};
} // namespace Engine
