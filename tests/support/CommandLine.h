// The words of a test program's command line that the test framework left:
// a long run by hand takes its own options there.
#pragma once

#include <cstdint>

namespace TestSupport
{
// Set by the test programs' main.
void SetCommandLine(int _argc, char** _argv);
// The number given after _szOption ("--flow-count 5000"), or _uDefault.
uint32_t CommandLineNumber(const char* _szOption, uint32_t _uDefault);
} // namespace TestSupport
