// Where the logical screen is shown in a window: as large as the window
// allows with its aspect ratio kept, centred, the rest of the window bars
// (above and below a screen wider than the window's shape, left and right
// of a narrower one). The renderers' viewports draw there and the mouse is
// read back through the same placement, so a pointer is where the picture
// shows it on any window size.
#pragma once

#include "base/maths/Vector2.h"
#include "engine/render/RenderTypes.h"

namespace Engine
{
class CScreenPlacement
{
public:
    // An empty logical size or window places an empty screen at (0, 0).
    CScreenPlacement(const CUInt2& _LogicalSize, const CUInt2& _WindowSize);

    // The picture's top-left corner and size in window pixels.
    const CUInt2& GetPosition() const { return m_Position; }
    const CUInt2& GetSize() const { return m_Size; }
    // Logical units per window pixel on each axis.
    Maths::C2DVector<float> GetScale() const;
    // A window position (pixels from the client area's top-left corner) on
    // the logical screen. The bars and whatever lies outside the window are
    // held at the screen's nearest edge: a pointer there touches the edge of
    // the picture, never a point beyond it.
    Maths::C2DVector<float> ToLogical(const Maths::C2DVector<float>& _WindowPosition) const;

private:
    CUInt2 m_LogicalSize;
    CUInt2 m_Position;
    CUInt2 m_Size;
};
} // namespace Engine
