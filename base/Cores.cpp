#include "base/Cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace Base
{
uint32_t GetUsableCoreCount()
{
    // Sized for the machine's processor numbers, which may run past the
    // fixed set's 1,024.
    const unsigned uMachine = std::max(1u, std::thread::hardware_concurrency());
    const int iSetSize = static_cast<int>(std::max(uMachine, unsigned(CPU_SETSIZE)));
    cpu_set_t* pSet = CPU_ALLOC(iSetSize);
    if (pSet == nullptr)
        return uMachine;
    const size_t uBytes = CPU_ALLOC_SIZE(iSetSize);
    CPU_ZERO_S(uBytes, pSet);
    uint32_t uCount = uMachine;
    if (sched_getaffinity(0, uBytes, pSet) == 0)
        uCount = static_cast<uint32_t>(std::max(1, CPU_COUNT_S(uBytes, pSet)));
    CPU_FREE(pSet);
    return uCount;
}
} // namespace Base
