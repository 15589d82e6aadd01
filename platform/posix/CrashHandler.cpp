#include "platform/posix/CrashHandler.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Platform::Posix
{
namespace
{
constexpr int s_Signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int SignalCount = sizeof(s_Signals) / sizeof(s_Signals[0]);
constexpr int MaxFrames = 128;

// Large enough for the report's logging and symbol lookup, which a stack
// overflow would otherwise have no room for.
alignas(16) char s_AltStack[256 * 1024];

CrashCallback s_pCallback = nullptr;
// A fault inside the allocator or the C library leaves their locks taken,
// and the report needs them: past this the alarm's default action ends the
// process, report or not.
unsigned s_uReportLimit = 10;
bool s_bInstalled = false;
struct sigaction s_Previous[SignalCount];

void OnFaultSignal(int _iSignal, siginfo_t* _pInfo, void* _pContext)
{
    SCrashInfo Info;
    Info.m_iSignal = _iSignal;
    Info.m_uExceptionCode = ExceptionCodeFromSignal(_iSignal, _pInfo->si_code);
    Info.m_uAddress = reinterpret_cast<uintptr_t>(_pInfo->si_addr);
#if defined(__x86_64__)
    const auto* pContext = static_cast<const ucontext_t*>(_pContext);
    Info.m_uInstruction = static_cast<uintptr_t>(pContext->uc_mcontext.gregs[REG_RIP]);
    // The page-fault error code's bit 1 is set for a write.
    Info.m_bWrite = _iSignal == SIGSEGV && (pContext->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#else
    (void)_pContext;
    Info.m_uInstruction = Info.m_uAddress;
#endif
    if (s_pCallback != nullptr)
    {
        signal(SIGALRM, SIG_DFL);
        sigset_t Alarm;
        sigemptyset(&Alarm);
        sigaddset(&Alarm, SIGALRM);
        sigprocmask(SIG_UNBLOCK, &Alarm, nullptr);
        alarm(s_uReportLimit);
        s_pCallback(Info);
        alarm(0);
    }
    // The signal stays blocked until the handler returns; it then arrives
    // with the default action, as a repeated fault would.
    signal(_iSignal, SIG_DFL);
    raise(_iSignal);
}

// "module(mangled+0x1f) [0x4005d0]" with the function name demangled.
std::string DescribeFrame(const char* _szSymbol)
{
    const std::string strSymbol(_szSymbol);
    const size_t uOpen = strSymbol.find('(');
    const size_t uPlus = strSymbol.find('+', uOpen);
    const size_t uClose = strSymbol.find(')', uOpen);
    if (uOpen == std::string::npos || uPlus == std::string::npos || uClose == std::string::npos ||
        uPlus > uClose)
        return strSymbol;
    const std::string strMangled = strSymbol.substr(uOpen + 1, uPlus - uOpen - 1);
    if (strMangled.empty())
        return strSymbol;
    int iStatus = 0;
    char* szDemangled = abi::__cxa_demangle(strMangled.c_str(), nullptr, nullptr, &iStatus);
    const std::string strName = iStatus == 0 && szDemangled != nullptr ? szDemangled : strMangled;
    std::free(szDemangled);
    return strSymbol.substr(0, uOpen) + ": " + strName + strSymbol.substr(uPlus, uClose - uPlus) +
           strSymbol.substr(uClose + 1);
}
} // namespace

uint32_t ExceptionCodeFromSignal(int _iSignal, int _iCode)
{
    switch (_iSignal)
    {
    case SIGSEGV:
        return ExceptionCode::AccessViolation;
    case SIGBUS:
        // A mapped file that shrank under the program is the desktop's
        // in-page error.
        return _iCode == BUS_ADRALN ? ExceptionCode::DatatypeMisalignment : ExceptionCode::InPageError;
    case SIGILL:
        return _iCode == ILL_PRVOPC || _iCode == ILL_PRVREG ? ExceptionCode::PrivilegedInstruction
                                                           : ExceptionCode::IllegalInstruction;
    case SIGFPE:
        switch (_iCode)
        {
        case FPE_INTDIV:
            return ExceptionCode::IntegerDivideByZero;
        case FPE_INTOVF:
            return ExceptionCode::IntegerOverflow;
        case FPE_FLTDIV:
            return ExceptionCode::FloatDivideByZero;
        case FPE_FLTOVF:
            return ExceptionCode::FloatOverflow;
        case FPE_FLTUND:
            return ExceptionCode::FloatUnderflow;
        case FPE_FLTRES:
            return ExceptionCode::FloatInexactResult;
        default:
            return ExceptionCode::FloatInvalidOperation;
        }
    case SIGTRAP:
        return _iCode == TRAP_TRACE ? ExceptionCode::SingleStep : ExceptionCode::Breakpoint;
    case SIGABRT:
        return ExceptionCode::FatalAppExit;
    default:
        return ExceptionCode::None;
    }
}

bool InstallCrashHandler(CrashCallback _pCallback)
{
    s_pCallback = _pCallback;
    if (s_bInstalled)
        return true;
    // The first walk loads the unwinder; better now than inside a fault.
    void* pFrames[2];
    backtrace(pFrames, 2);

    stack_t Stack = {};
    Stack.ss_sp = s_AltStack;
    Stack.ss_size = sizeof(s_AltStack);
    if (sigaltstack(&Stack, nullptr) != 0)
        return false;
    struct sigaction Action = {};
    Action.sa_sigaction = &OnFaultSignal;
    Action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A second fault while reporting ends the process at once.
    sigemptyset(&Action.sa_mask);
    for (int iSignal : s_Signals)
        sigaddset(&Action.sa_mask, iSignal);
    for (int i = 0; i < SignalCount; ++i)
    {
        if (sigaction(s_Signals[i], &Action, &s_Previous[i]) != 0)
        {
            while (i-- > 0)
                sigaction(s_Signals[i], &s_Previous[i], nullptr);
            return false;
        }
    }
    s_bInstalled = true;
    return true;
}

void SetReportTimeLimit(unsigned _uSeconds)
{
    s_uReportLimit = _uSeconds;
}

void UninstallCrashHandler()
{
    if (!s_bInstalled)
        return;
    for (int i = 0; i < SignalCount; ++i)
        sigaction(s_Signals[i], &s_Previous[i], nullptr);
    s_bInstalled = false;
    s_pCallback = nullptr;
}

void WalkCallStack(uintptr_t _uInstruction, CallStackLine _pLine, void* _pUser)
{
    void* pFrames[MaxFrames];
    const int iCount = backtrace(pFrames, MaxFrames);
    // Frames below the fault (this walk, the handler, the signal trampoline)
    // say nothing about the crash; without a fault the walk starts at its
    // caller, whose frame holds the return address.
    const uintptr_t uFirstFrame = _uInstruction != 0
                                      ? _uInstruction
                                      : reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    int iFirst = 0;
    for (int i = 0; i < iCount; ++i)
    {
        if (reinterpret_cast<uintptr_t>(pFrames[i]) == uFirstFrame)
        {
            iFirst = i;
            break;
        }
    }
    if (iFirst >= iCount)
        return;
    char** pSymbols = backtrace_symbols(pFrames + iFirst, iCount - iFirst);
    for (int i = 0; i < iCount - iFirst; ++i)
    {
        if (pSymbols != nullptr)
            _pLine(DescribeFrame(pSymbols[i]).c_str(), _pUser);
        else
        {
            char szLine[32];
            std::snprintf(szLine, sizeof(szLine), "[%p]", pFrames[iFirst + i]);
            _pLine(szLine, _pUser);
        }
    }
    std::free(pSymbols);
}
} // namespace Platform::Posix
