// How many processors this process may run on: the cores of its affinity
// mask (as taskset or a container's cpuset leave it), which may be fewer
// than the machine has. Threads sized from the machine's count would share
// cores and wait on one another.
#pragma once

#include <cstdint>

namespace Base
{
// The calling thread's affinity mask counted, which is the process's unless
// the thread was given its own; at least 1. The machine's count when the
// mask cannot be read.
uint32_t GetUsableCoreCount();
} // namespace Base
