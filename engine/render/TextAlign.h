// How a font places each line of a text inside its layout rectangle. The GUI
// styles and windows choose it; it lives beside the renderer so that fonts,
// which draw below the GUI library, can take it without reaching upwards.
#pragma once

#include <cstdint>

namespace GUI
{
namespace TextAlign
{
enum Type : int32_t
{
    LeftAligned = 0,
    RightAligned = 1,
    Centered = 2,
    // Spaces widen so the line reaches the right edge.
    Justified = 3,
};
} // namespace TextAlign
} // namespace GUI
