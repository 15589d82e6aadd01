/*
 * Converts and interpolates floats with a defined answer for the edge cases: out-of-range values,
 * NaN, a missing result pointer and a duration that is not positive.
 */
#include "base/maths/MathsFunctions.h"

#include <cmath>
#include <limits>

namespace Maths
{
int32_t Floor(float _fValue)
{
    const double dFloor = std::floor(static_cast<double>(_fValue));
    // An out-of-range conversion is undefined; answer as the x86 conversion does
    // for NaN, and saturate otherwise.
    if (std::isnan(dFloor))
        return std::numeric_limits<int32_t>::min();
    if (dFloor <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    // A double holds INT32_MAX exactly, whereas a float would round it up to 2147483648.
    if (dFloor >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(dFloor);
}

float Round(float _fValue)
{
    // trunc cuts towards zero, so the half must carry the value's sign: -2.5 - 0.5 gives -3.
    if (_fValue >= 0.0f)
        return std::trunc(_fValue + 0.5f);
    return std::trunc(_fValue - 0.5f);
}

bool LinearInterpolation(float _fStart, float _fEnd, float _fElapsed, float _fDuration,
                         float* _pfResult)
{
    if (_pfResult == nullptr)
        return false;
    // From 10 to 20 over 4, an elapsed time of 1 gives 12.5. The test also keeps a zero duration
    // out of the division.
    if (_fDuration > 0.0f && _fEnd != _fStart)
    {
        *_pfResult = _fStart + ((_fEnd - _fStart) / _fDuration) * _fElapsed;
        return true;
    }
    *_pfResult = _fEnd;
    return false;
}
} // namespace Maths
