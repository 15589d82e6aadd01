// A closed range [low, high]: random draws, durations and counts given as
// bounds in the data files.
#pragma once

#include "base/Assert.h"

namespace Maths
{
template <class T> class CRange
{
public:
    CRange() : m_LowBound(), m_HighBound() {}
    CRange(const T& _lowBound, const T& _highBound) : m_LowBound(_lowBound), m_HighBound(_highBound)
    {
        BASE_ASSERT(_lowBound <= _highBound);
    }

    const T& GetLowBound() const { return m_LowBound; }
    const T& GetHighBound() const { return m_HighBound; }

private:
    T m_LowBound;
    T m_HighBound;
};
} // namespace Maths
