// Key codes as the engine's input code counts them: the PC keyboard's set-1
// make code, plus 128 for the extended keys (right Control 157, keypad Enter
// 156, Num Lock 197, the arrows 200 to 208). SDL reports USB scancodes; this
// table turns them back into the codes the window messages carry.
#pragma once

#include <cstdint>

namespace Platform::SDL
{
// 0 for a scancode the table does not know; otherwise 1 to 255.
uint32_t KeyIndexFromScanCode(int32_t _iScanCode);
} // namespace Platform::SDL
