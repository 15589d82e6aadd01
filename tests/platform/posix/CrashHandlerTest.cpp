#include "platform/posix/CrashHandler.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace PosixTest
{
namespace
{
using namespace Platform::Posix::ExceptionCode;

TEST(CrashHandler, SignalsAsTheDesktopsExceptionCodes)
{
    const struct
    {
        int m_iSignal;
        int m_iCode;
        uint32_t m_uException;
    } Rows[] = {
        {SIGSEGV, SEGV_MAPERR, AccessViolation},
        {SIGSEGV, SEGV_ACCERR, AccessViolation},
        {SIGBUS, BUS_ADRALN, DatatypeMisalignment},
        {SIGBUS, BUS_ADRERR, InPageError},
        {SIGILL, ILL_ILLOPC, IllegalInstruction},
        {SIGILL, ILL_PRVOPC, PrivilegedInstruction},
        {SIGFPE, FPE_INTDIV, IntegerDivideByZero},
        {SIGFPE, FPE_INTOVF, IntegerOverflow},
        {SIGFPE, FPE_FLTDIV, FloatDivideByZero},
        {SIGFPE, FPE_FLTOVF, FloatOverflow},
        {SIGFPE, FPE_FLTUND, FloatUnderflow},
        {SIGFPE, FPE_FLTINV, FloatInvalidOperation},
        {SIGTRAP, TRAP_BRKPT, Breakpoint},
        {SIGTRAP, TRAP_TRACE, SingleStep},
        {SIGABRT, SI_TKILL, FatalAppExit},
        {SIGTERM, 0, None},
    };
    for (const auto& Row : Rows)
    {
        EXPECT_EQ(Platform::Posix::ExceptionCodeFromSignal(Row.m_iSignal, Row.m_iCode), Row.m_uException)
            << Row.m_iSignal << " " << Row.m_iCode;
    }
}

void CollectLine(const char* _szLine, void* _pLines)
{
    static_cast<std::vector<std::string>*>(_pLines)->push_back(_szLine);
}
} // namespace

// Outside the anonymous namespace, so the exported symbol table names it.
[[gnu::noinline]] std::vector<std::string> WalkFromNamedFunction()
{
    std::vector<std::string> Lines;
    Platform::Posix::WalkCallStack(0, &CollectLine, &Lines);
    return Lines;
}

namespace
{
TEST(CrashHandler, CallStackNamesDemangledFunctions)
{
    const std::vector<std::string> Lines = WalkFromNamedFunction();
    ASSERT_FALSE(Lines.empty());
    EXPECT_NE(Lines.front().find("PosixTest::WalkFromNamedFunction"), std::string::npos) << Lines.front();
}
} // namespace
} // namespace PosixTest
