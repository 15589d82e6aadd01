// Time since an arbitrary fixed point, read from a monotonic counter: only the
// difference of two readings means something. Frame times, the loading budget
// and network waits are measured with it.
#pragma once

#include <cstdint>

namespace Base
{
uint64_t GetTimeInNanoseconds();
uint64_t GetTimeInMicroseconds();
uint64_t GetTimeInMilliseconds();

// Where the counter and its frequency (counts per second) come from. The
// default reads the system's monotonic clock; tests install their own clock.
// Passing null restores the default. Returns the previous source.
using TimerCounterSource = void (*)(uint64_t* _pCounter, uint64_t* _pFrequency);
TimerCounterSource SetTimerCounterSource(TimerCounterSource _pSource);

// _Counter counts at _Frequency per second, expressed in _Units per second,
// rounded down and without overflowing for any reachable counter.
uint64_t ConvertTimerCounter(uint64_t _Counter, uint64_t _Frequency, uint64_t _Units);
} // namespace Base
