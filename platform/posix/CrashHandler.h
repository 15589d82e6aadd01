// Catches the signals of a program fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) and
// of an abort (SIGABRT: a failed assertion in a library, a C++ terminate) on
// an alternate stack, describes the fault in the desktop's exception codes
// for the engine's report, then lets the default action end the process as
// the system would have. Also walks the call stack for the report.
#pragma once

#include <cstdint>

namespace Platform::Posix
{
namespace ExceptionCode
{
enum Type : uint32_t
{
    None = 0,
    DatatypeMisalignment = 0x80000002,
    Breakpoint = 0x80000003,
    SingleStep = 0x80000004,
    AccessViolation = 0xC0000005,
    IllegalInstruction = 0xC000001D,
    FloatDivideByZero = 0xC000008E,
    FloatInexactResult = 0xC000008F,
    FloatInvalidOperation = 0xC0000090,
    FloatOverflow = 0xC0000091,
    FloatUnderflow = 0xC0000093,
    IntegerDivideByZero = 0xC0000094,
    IntegerOverflow = 0xC0000095,
    PrivilegedInstruction = 0xC0000096,
    InPageError = 0xC0000006,
    // What the desktop's runtime reports when a program aborts.
    FatalAppExit = 0x40000015,
};
} // namespace ExceptionCode

struct SCrashInfo
{
    int m_iSignal = 0;
    uint32_t m_uExceptionCode = ExceptionCode::None;
    // The faulting instruction, and for an access violation the address it
    // touched and whether it wrote there.
    uintptr_t m_uInstruction = 0;
    uintptr_t m_uAddress = 0;
    bool m_bWrite = false;
};

// Runs on the alternate stack, inside the signal handler.
using CrashCallback = void (*)(const SCrashInfo& _Info);

// The signal number and its si_code in the desktop's exception codes.
uint32_t ExceptionCodeFromSignal(int _iSignal, int _iCode);

// For the calling thread; replaces an earlier callback. False when the
// signal actions could not be set.
bool InstallCrashHandler(CrashCallback _pCallback);
// Puts back the actions that were there before.
void UninstallCrashHandler();
// How long a fault's report may take before the process ends without it.
void SetReportTimeLimit(unsigned _uSeconds);

// One line per frame, from the frame of _uInstruction outwards (from the
// caller when 0 or not on the stack), with demangled function names.
using CallStackLine = void (*)(const char* _szLine, void* _pUser);
void WalkCallStack(uintptr_t _uInstruction, CallStackLine _pLine, void* _pUser);
} // namespace Platform::Posix
