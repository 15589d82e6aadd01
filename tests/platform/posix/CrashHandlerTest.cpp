#include "platform/posix/CrashHandler.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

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

// A report that cannot finish (a fault inside the allocator leaves its lock
// taken, and the report allocates) must not keep the process from ending.
void ReportThatNeverEnds(const Platform::Posix::SCrashInfo&)
{
    for (;;)
        pause();
}

TEST(CrashHandler, AReportThatHangsStillEndsTheProcess)
{
    fflush(nullptr);
    const pid_t Child = fork();
    if (Child == 0)
    {
        const rlimit NoCore = {0, 0};
        setrlimit(RLIMIT_CORE, &NoCore);
        Platform::Posix::SetReportTimeLimit(1);
        Platform::Posix::InstallCrashHandler(&ReportThatNeverEnds);
        raise(SIGSEGV);
        _exit(0);
    }
    ASSERT_GT(Child, 0);
    // Only a guard against hanging the suite: the child ends long before.
    int iStatus = 0;
    pid_t Ended = 0;
    for (int i = 0; i < 200 && Ended == 0; ++i)
    {
        Ended = waitpid(Child, &iStatus, WNOHANG);
        if (Ended == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (Ended == 0)
    {
        kill(Child, SIGKILL);
        waitpid(Child, &iStatus, 0);
        FAIL() << "the process hung in its fault report";
    }
    EXPECT_TRUE(WIFSIGNALED(iStatus));
}
} // namespace
} // namespace PosixTest
