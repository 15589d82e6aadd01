/*
 * Reads a replaceable counter source and scales its count to the unit asked for. The three getters
 * share one path through ReadIn, so a source set here changes all of them at once.
 */
#include "base/Timer.h"

#include <ctime>

namespace Base
{
namespace
{
void ReadMonotonicClock(uint64_t* _pCounter, uint64_t* _pFrequency)
{
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    *_pCounter =
        static_cast<uint64_t>(Now.tv_sec) * 1000000000u + static_cast<uint64_t>(Now.tv_nsec);
    *_pFrequency = 1000000000u;
}

TimerCounterSource s_pCounterSource = &ReadMonotonicClock;

uint64_t ReadIn(uint64_t _Units)
{
    uint64_t Counter = 0;
    uint64_t Frequency = 0;
    s_pCounterSource(&Counter, &Frequency);
    return ConvertTimerCounter(Counter, Frequency, _Units);
}
} // namespace

TimerCounterSource SetTimerCounterSource(TimerCounterSource _pSource)
{
    const TimerCounterSource pPrevious = s_pCounterSource;
    // Never stores null, since ReadIn calls the pointer without a check.
    s_pCounterSource = _pSource != nullptr ? _pSource : &ReadMonotonicClock;
    return pPrevious;
}

// 25,000,000 counts at 10 MHz in milliseconds give 2 * 1000 + 5,000,000 * 1000 / 10,000,000 =
// 2500. The remainder stays below _Frequency, so _Frequency * _Units has to fit in 64 bits.
uint64_t ConvertTimerCounter(uint64_t _Counter, uint64_t _Frequency, uint64_t _Units)
{
    if (_Frequency == 0)
        return 0;
    // Whole seconds and the remainder apart: counter x units alone overflows
    // after a few days of uptime at a 10 MHz counter.
    return (_Counter / _Frequency) * _Units + ((_Counter % _Frequency) * _Units) / _Frequency;
}

uint64_t GetTimeInNanoseconds()
{
    return ReadIn(1000000000u);
}

uint64_t GetTimeInMicroseconds()
{
    return ReadIn(1000000u);
}

uint64_t GetTimeInMilliseconds()
{
    return ReadIn(1000u);
}
} // namespace Base
