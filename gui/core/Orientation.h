// The direction in which gauges fill and frames lay out their children.
#pragma once

#include <cstdint>

namespace GUI
{
namespace Orientation
{
enum Type : int32_t
{
    TopToBottom = 0,
    BottomToTop = 1,
    LeftToRight = 2,
    RightToLeft = 3,
};
} // namespace Orientation
} // namespace GUI
