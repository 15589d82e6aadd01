// Rounding and interpolation helpers shared by game code and scripts.
#pragma once

#include <cstdint>

namespace Maths
{
// The largest integer not above the value (a true floor: -2.0 gives -2).
// Values outside the 32-bit range, and NaN, give INT32_MIN or INT32_MAX.
int32_t Floor(float _fValue);
// Halves go away from zero: 2.5 gives 3, -2.5 gives -3.
float Round(float _fValue);
// Writes start + (end - start) / duration x elapsed, unclamped, and returns
// true; with no duration or no change writes the end and returns false.
bool LinearInterpolation(float _fStart, float _fEnd, float _fElapsed, float _fDuration,
                         float* _pfResult);
} // namespace Maths
