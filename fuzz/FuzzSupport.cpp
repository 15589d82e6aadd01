/*
 * Prepares the process once for fuzzing, clears the log before each input, and can add a default
 * input length to libFuzzer's arguments.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Assert.h"
#include "base/Logger.h"

namespace FuzzSupport
{
namespace
{
void IgnoreReport(const char*) {}

void ThrowFatal(const char*)
{
    throw CFatal();
}
} // namespace

void BeginInput()
{
    static const bool s_bStarted = [] {
        Base::SetAssertionSink(&IgnoreReport);
        Base::SetFatalHandler(&ThrowFatal);
        // The final 0 keeps a value already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return true;
    }();
    (void)s_bStarted;
    Base::CLogger::GetInstance().ClearLogs();
}

void AddMaxLength(int* _pArgc, char*** _pArgv, size_t _MaxLength)
{
    for (int i = 1; i < *_pArgc; ++i)
    {
        if (std::strncmp((*_pArgv)[i], "-max_len=", 9) == 0)
            return;
    }
    // libFuzzer keeps the pointers for the whole run.
    static std::string s_strFlag;
    // Static, like the flag's text, because the caller's argv will point into it after the return.
    static std::vector<char*> s_Arguments;
    s_strFlag = "-max_len=" + std::to_string(_MaxLength);
    s_Arguments.assign(*_pArgv, *_pArgv + *_pArgc);
    s_Arguments.push_back(s_strFlag.data());
    // The closing null is not counted: argc 2 gives four entries here and a new argc of 3.
    s_Arguments.push_back(nullptr);
    *_pArgc += 1;
    *_pArgv = s_Arguments.data();
}
} // namespace FuzzSupport
