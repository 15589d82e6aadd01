// Linked into every program of the checked build (the game, the tests, the
// benchmarks), so each run, from a script or by hand, reads the one
// suppression file; an LSAN_OPTIONS in the environment still comes on top.
#include <dlfcn.h>

extern "C" const char* __lsan_default_options()
{
    return "suppressions=" OSTRAVEL_LEAK_SUPPRESSIONS;
}

// The leak check runs when the process ends, after SDL has unloaded the
// graphics driver (Mesa): the driver's globals were gone by then, so what they
// still pointed to looked leaked, under stack frames that named no library and
// that no suppression could match. So in this build a library, once loaded,
// stays until the end: its memory stays reachable and its frames keep names.
extern "C" int dlclose(void* /*_pHandle*/)
{
    return 0;
}
