// The program's window icon, drawn in code so that it needs no file beside
// the program: a cannon tower on a pasture under a flying saucer, in the
// game's flat style (dark outlines, small palette).
#pragma once

#include <cstdint>
#include <vector>

namespace Platform::SDL
{
constexpr int32_t ProgramIconSize = 64;

// _iSize x _iSize pixels 0xAARRGGBB, row by row from the top; the corners
// outside the rounded square are transparent.
std::vector<uint32_t> MakeProgramIcon(int32_t _iSize);
} // namespace Platform::SDL
