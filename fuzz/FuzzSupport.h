// The start-up every fuzz target shares, and its limits on input size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace FuzzSupport
{
// What the fatal handler throws: a fatal case reached from an input escapes
// the target, and libFuzzer reports it as a finding, unless the target lets
// it pass on purpose.
struct CFatal
{
};

// Called first in every LLVMFuzzerTestOneInput. The first call installs the
// start-up: assertion reports go nowhere, a fatal case throws CFatal, SDL
// stays headless. Every call drops the log lines the previous input left, so
// a long run does not grow.
void BeginInput();

// Puts "-max_len=N" among libFuzzer's arguments unless the command line names
// a length already (see OSTRAVEL_FUZZ_MAX_LEN).
void AddMaxLength(int* _pArgc, char*** _pArgv, size_t _MaxLength);
} // namespace FuzzSupport

// For formats whose meaningful inputs are larger than libFuzzer's default of
// 4 KiB: one line in the target's source sets its default length.
#define OSTRAVEL_FUZZ_MAX_LEN(_Length)                                                                         \
    extern "C" int LLVMFuzzerInitialize(int* _pArgc, char*** _pArgv)                                           \
    {                                                                                                          \
        FuzzSupport::AddMaxLength(_pArgc, _pArgv, (_Length));                                                  \
        return 0;                                                                                              \
    }
