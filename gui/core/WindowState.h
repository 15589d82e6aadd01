// The state bits a window carries for its style: buttons set them, the style
// shows the matching look. Bits 0x01 and 0x02 are unused.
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
