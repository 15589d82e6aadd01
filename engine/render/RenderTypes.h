// Small value types shared by the renderer, its targets and its back ends:
// pixel sizes and rectangles, the primitive type of a draw and the packed
// colour every device receives.
#pragma once

#include <cstdint>

#include "base/maths/Color.h"
#include "base/maths/Vector2.h"

namespace Engine
{
// Widths and heights in pixels, positions of targets inside the back buffer.
using CUInt2 = Maths::C2DVector<uint32_t>;

// A rectangle of whole pixels from (x0, y0) to (x1, y1), the far edges excluded.
struct CPixelRect
{
    uint32_t x0 = 0;
    uint32_t y0 = 0;
    uint32_t x1 = 0;
    uint32_t y1 = 0;
};

namespace RenderMode
{
enum Value : int32_t
{
    TriangleList = 1,
    TriangleStrip = 2,
    PointList = 3,
    LineList = 4,
};
} // namespace RenderMode

// 0xAARRGGBB, each channel truncate(channel x 255). Channels outside 0 to 1
// are clamped first so one channel never spills into its neighbour.
uint32_t PackColor(const CColor& _Color);
// Each byte of 0xAARRGGBB divided by 255.
CColor UnpackColor(uint32_t _uColor);
} // namespace Engine
