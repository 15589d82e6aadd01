#include "platform/posix/CrashHandler.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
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
// It tells the test how long the alarm it runs under has left, then hangs.
int s_iReportPipe = -1;

void ReportThatNeverEnds(const Platform::Posix::SCrashInfo&)
{
    const unsigned uLeft = alarm(0);
    alarm(uLeft);
    const unsigned char uTold = static_cast<unsigned char>(uLeft > 255 ? 255 : uLeft);
    if (write(s_iReportPipe, &uTold, 1) != 1)
        _exit(3);
    for (;;)
        pause();
}

TEST(CrashHandler, AReportThatHangsStillEndsTheProcess)
{
    // The report runs under an alarm of its time limit, which the test
    // stands in for once the report has begun: the process ends by the
    // alarm's default action, with no wait for the limit itself.
    constexpr unsigned kLimit = 60;
    int aPipe[2];
    ASSERT_EQ(pipe(aPipe), 0);
    fflush(nullptr);
    const pid_t Child = fork();
    if (Child == 0)
    {
        close(aPipe[0]);
        s_iReportPipe = aPipe[1];
        const rlimit NoCore = {0, 0};
        setrlimit(RLIMIT_CORE, &NoCore);
        Platform::Posix::SetReportTimeLimit(kLimit);
        Platform::Posix::InstallCrashHandler(&ReportThatNeverEnds);
        raise(SIGSEGV);
        _exit(0);
    }
    close(aPipe[1]);
    ASSERT_GT(Child, 0);
    unsigned char uLeft = 0;
    ssize_t iRead = 0;
    do
        iRead = read(aPipe[0], &uLeft, 1);
    while (iRead < 0 && errno == EINTR);
    close(aPipe[0]);
    EXPECT_EQ(iRead, 1) << "the report never began";
    // Armed with the limit (a second may have passed since).
    EXPECT_GE(uLeft + 1u, kLimit);
    EXPECT_LE(uLeft, kLimit);
    kill(Child, iRead == 1 && uLeft > 0 ? SIGALRM : SIGKILL);
    // Only a guard against hanging the suite: a process the alarm does not
    // end is killed, which shows as another signal.
    std::mutex Mutex;
    std::condition_variable Changed;
    bool bEnded = false;
    std::thread Guard(
        [&]
        {
            std::unique_lock<std::mutex> Lock(Mutex);
            if (!Changed.wait_for(Lock, std::chrono::seconds(kLimit), [&] { return bEnded; }))
                kill(Child, SIGKILL);
        });
    siginfo_t Info = {};
    // Not reaped before the guard is done with its id.
    while (waitid(P_PID, static_cast<id_t>(Child), &Info, WEXITED | WNOWAIT) != 0 && errno == EINTR)
    {
    }
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        bEnded = true;
    }
    Changed.notify_all();
    Guard.join();
    int iStatus = 0;
    ASSERT_EQ(waitpid(Child, &iStatus, 0), Child);
    ASSERT_TRUE(WIFSIGNALED(iStatus));
    EXPECT_EQ(WTERMSIG(iStatus), SIGALRM);
}
} // namespace
} // namespace PosixTest
