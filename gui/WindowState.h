// The state flags of a window: set by buttons and by scripts, applied to a
// window and its whole subtree, and read by styles to choose a state class.
// Bits 0x01 and 0x02 are not used.
#pragma once

#include <cstdint>

namespace GUI
{
namespace WindowState
{
enum Type : uint32_t
{
    Over = 0x04,
    Disabled = 0x08,
    Down = 0x10,
    Checked = 0x20,
    Locked = 0x40,
    Selected = 0x80,
};
} // namespace WindowState
} // namespace GUI
