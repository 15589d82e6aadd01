/*
 * Fits a logical screen into a window once, in the constructor, and converts window points back to
 * logical ones from the stored rectangle. ToLogical takes its factors from GetScale, so both rest
 * on the same m_Size. A resized window needs a new placement.
 */
#include "engine/render/ScreenPlacement.h"

#include <algorithm>

#include "base/maths/MathsFunctions.h"

namespace Engine
{
CScreenPlacement::CScreenPlacement(const CUInt2& _LogicalSize, const CUInt2& _WindowSize)
    : m_LogicalSize(_LogicalSize)
{
    if (_LogicalSize.x == 0 || _LogicalSize.y == 0 || _WindowSize.x == 0 || _WindowSize.y == 0)
        return;
    const float fAspect = float(_LogicalSize.x) / float(_LogicalSize.y);
    // The axis with the smaller window-to-logical ratio fills the window. For 800x600 in 1920x1080
    // the ratios are 2.4 and 1.8, so the height is 1080, the width 1440 and the left bar 240.
    if (float(_WindowSize.x) / float(_LogicalSize.x) <= float(_WindowSize.y) / float(_LogicalSize.y))
    {
        m_Size.x = _WindowSize.x;
        m_Size.y = static_cast<uint32_t>(Maths::Round(float(_WindowSize.x) / fAspect));
    }
    else
    {
        m_Size.y = _WindowSize.y;
        m_Size.x = static_cast<uint32_t>(Maths::Round(fAspect * float(_WindowSize.y)));
    }
    // Rounding never takes a side past the window, but keep the bars from
    // wrapping if it ever did.
    m_Size.x = std::min(m_Size.x, _WindowSize.x);
    m_Size.y = std::min(m_Size.y, _WindowSize.y);
    m_Position.x = (_WindowSize.x - m_Size.x) / 2;
    m_Position.y = (_WindowSize.y - m_Size.y) / 2;
}

Maths::C2DVector<float> CScreenPlacement::GetScale() const
{
    if (m_Size.x == 0 || m_Size.y == 0)
        return Maths::C2DVector<float>(1.0f, 1.0f);
    return Maths::C2DVector<float>(float(m_LogicalSize.x) / float(m_Size.x),
                                   float(m_LogicalSize.y) / float(m_Size.y));
}

Maths::C2DVector<float> CScreenPlacement::ToLogical(const Maths::C2DVector<float>& _WindowPosition) const
{
    // Also keeps the unsigned subtractions below from wrapping, as an empty logical size leaves
    // m_Size empty.
    if (m_Size.x == 0 || m_Size.y == 0)
        return Maths::C2DVector<float>(0.0f, 0.0f);
    const Maths::C2DVector<float> Scale = GetScale();
    const float fX = (_WindowPosition.x - float(m_Position.x)) * Scale.x;
    const float fY = (_WindowPosition.y - float(m_Position.y)) * Scale.y;
    // The last pixel's row and column: the screen's far edges are not on it.
    const float fRight = float(m_LogicalSize.x - 1);
    const float fBottom = float(m_LogicalSize.y - 1);
    // With that 1440-wide picture, x 960 gives (960 - 240) * 800 / 1440 = 400, while x 100 lies in
    // the bar, comes out negative and is held at 0.
    return Maths::C2DVector<float>(std::clamp(fX, 0.0f, fRight), std::clamp(fY, 0.0f, fBottom));
}
} // namespace Engine
