// What the events' bookkeeping costs, for tests.
#pragma once

#include <cstdint>

namespace Base
{
// The entries looked at to end subscriptions one by one, by every event
// since the start.
uint64_t GetEventEntriesWalked();
} // namespace Base
