// The built program, run headless on the bundled data, asked to stop by a
// termination signal: it must take the signal as an ordinary quit, run the
// release chain, finish its log and exit 0, promptly, with either renderer,
// whether the signal comes during frames, while it is still starting, or
// before it has written anything (then there may be no log at all); and one
// copy of it per user folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TestSupport.h"

namespace AppTest
{
namespace
{
using Clock = TestSupport::ProgramClock;
using TestSupport::ReadWholeFile;
using TestSupport::WaitForExit;
using TestSupport::WaitForText;

// The program on the bundled data, from the source folder (resource names
// are relative to the folder that holds Data/).
class CProgramRun : public TestSupport::CProgramRun
{
public:
    // Under `timeout` the process started is timeout's, which passes a
    // termination signal on to the program and then to its process group.
    // _strDataHome: a data home shared with other runs (their own by default).
    explicit CProgramRun(const std::vector<std::string>& _Arguments, bool _bUnderTimeout = false,
                         const std::string& _strDataHome = std::string())
        : TestSupport::CProgramRun(OSTRAVEL_PROGRAM, OSTRAVEL_SOURCE_DIR, _Arguments,
                                   _bUnderTimeout ? std::vector<std::string>{"timeout", "600"}
                                                  : std::vector<std::string>(),
                                   _strDataHome)
    {
    }
};

constexpr const char* StartedLine = "Application Started OK";
constexpr const char* ReleasedLine = "Stopping Application (Release) OK";

// True once the process catches the signal: its handler is installed.
bool CatchesSignal(pid_t _Pid, int _iSignal)
{
    std::istringstream Status(ReadWholeFile("/proc/" + std::to_string(_Pid) + "/status"));
    std::string strLine;
    while (std::getline(Status, strLine))
    {
        if (strLine.rfind("SigCgt:", 0) == 0)
            return ((std::stoull(strLine.substr(7), nullptr, 16) >> (_iSignal - 1)) & 1u) != 0;
    }
    return false;
}

bool FileExists(const std::string& _strFileName)
{
    return access(_strFileName.c_str(), F_OK) == 0;
}

enum class Moment
{
    // Once the application says it has started.
    Running,
    // As soon as the log exists, before the start-up actions are through.
    StartingUp,
    // 10 ms after the program was started, before it has written anything.
    AtLoad,
};

struct SSignalCase
{
    const char* m_szName;
    std::vector<std::string> m_Arguments;
    int m_iSignal;
    Moment m_Moment;
    // The signal goes to `timeout` running the program, as in a headless
    // scripts/run.sh: the program gets it twice.
    bool m_bUnderTimeout = false;
};

void PrintTo(const SSignalCase& _Case, std::ostream* _pStream)
{
    *_pStream << _Case.m_szName;
}

class ProgramSignal : public testing::TestWithParam<SSignalCase>
{
};

TEST_P(ProgramSignal, EndsThroughTheReleaseChainWithExitCodeZero)
{
    const SSignalCase& Case = GetParam();
    CProgramRun Run(Case.m_Arguments, Case.m_bUnderTimeout);
    ASSERT_GT(Run.GetPid(), 0) << std::strerror(errno);
    // A sanitized build on a busy machine starts slowly.
    const Clock::duration StartLimit = std::chrono::seconds(60);
    if (Case.m_Moment == Moment::AtLoad)
    {
        // The handlers come before anything the program writes. A machine
        // too busy to load the program within 10 ms only delays the signal:
        // one before the handlers would end it the system's way, whatever
        // the program does.
        // The log is looked for before the handlers: a log seen while they
        // are still missing was written before them. Both seen at once tell
        // nothing (a fast program does both between two looks).
        const Clock::time_point Spawned = Run.GetSpawnTime();
        const Clock::time_point End = Spawned + StartLimit;
        bool bLogFirst = false;
        for (;;)
        {
            const bool bLog = FileExists(Run.GetLogName());
            if (CatchesSignal(Run.GetPid(), Case.m_iSignal) || Clock::now() >= End)
                break;
            bLogFirst = bLogFirst || bLog;
            std::this_thread::yield();
        }
        ASSERT_TRUE(CatchesSignal(Run.GetPid(), Case.m_iSignal)) << Run.Describe();
        RecordProperty("milliseconds_to_handlers",
                       std::to_string(std::chrono::duration<double, std::milli>(Clock::now() - Spawned).count()));
        EXPECT_FALSE(bLogFirst) << "the log was written before the handlers were installed";
        std::this_thread::sleep_until(Spawned + std::chrono::milliseconds(10));
    }
    else
    {
        ASSERT_TRUE(WaitForText(Run.GetLogName(),
                                Case.m_Moment == Moment::StartingUp ? "Starting Application" : StartedLine,
                                StartLimit))
            << Run.Describe();
    }

    const Clock::time_point Signalled = Clock::now();
    ASSERT_EQ(kill(Run.GetPid(), Case.m_iSignal), 0);
    int iStatus = 0;
    if (Case.m_Moment == Moment::AtLoad)
    {
        // Start-up may not have named the log yet: then there is none, and
        // only the exit tells.
        ASSERT_TRUE(WaitForExit(Run.GetPid(), std::chrono::seconds(20), iStatus)) << Run.Describe();
        ASSERT_TRUE(WIFEXITED(iStatus)) << "ended by signal " << WTERMSIG(iStatus) << "\n" << Run.Describe();
        EXPECT_EQ(WEXITSTATUS(iStatus), 0) << Run.Describe();
        if (!FileExists(Run.GetLogName()))
            return;
    }
    else
    {
        // The program's own way out: the loop ends and the chain releases.
        // The bound only tells a release that never comes from a slow one: a
        // machine loaded with other builds can take seconds, and how quickly
        // it goes is the benchmarks' business, not a test's. The exit itself
        // may wait for a sanitizer's leak scan.
        const int iReleaseLimit = 30;
        EXPECT_TRUE(WaitForText(Run.GetLogName(), ReleasedLine, std::chrono::seconds(iReleaseLimit)))
            << "no release within " << iReleaseLimit << " s of the signal\n"
            << Run.Describe();
        ASSERT_TRUE(WaitForExit(Run.GetPid(), std::chrono::seconds(20), iStatus)) << Run.Describe();
        ASSERT_TRUE(WIFEXITED(iStatus)) << "ended by signal " << WTERMSIG(iStatus) << "\n" << Run.Describe();
        EXPECT_EQ(WEXITSTATUS(iStatus), 0) << Run.Describe();
    }
    const double fSeconds = std::chrono::duration<double>(Clock::now() - Signalled).count();

    const std::string strLog = ReadWholeFile(Run.GetLogName());
    const size_t uRequest = strLog.find("Quit requested by signal " + std::to_string(Case.m_iSignal));
    const size_t uRelease = strLog.find("Stopping Application (Release)");
    const size_t uReleased = strLog.find(ReleasedLine);
    ASSERT_NE(uRequest, std::string::npos) << strLog;
    ASSERT_NE(uRelease, std::string::npos) << strLog;
    ASSERT_NE(uReleased, std::string::npos) << strLog;
    EXPECT_LT(uRequest, uRelease);
    EXPECT_LT(uRelease, uReleased);
    // The release line is the last thing the run writes.
    EXPECT_EQ(strLog.find('\n', uReleased), strLog.size() - 1) << strLog;
    RecordProperty("seconds_to_exit", std::to_string(fSeconds));
}

// Two copies of the game on one user folder would each write their own
// progress over the other's saves: the second ends at once and says why, the
// first plays on with its log whole, and a copy that crashed leaves the
// folder to the next.
TEST(ProgramCopies, OneRunsPerUserFolderAndACrashedOneLeavesItFree)
{
    TestSupport::CTempDir Home;
    const Clock::duration StartLimit = std::chrono::seconds(60);
    CProgramRun First({}, false, Home.GetPath());
    ASSERT_TRUE(WaitForText(First.GetLogName(), StartedLine, StartLimit)) << First.Describe();
    int iStatus = 0;
    {
        CProgramRun Second({}, false, Home.GetPath());
        ASSERT_TRUE(WaitForExit(Second.GetPid(), StartLimit, iStatus)) << Second.Describe();
        ASSERT_TRUE(WIFEXITED(iStatus)) << "ended by signal " << WTERMSIG(iStatus);
        EXPECT_EQ(WEXITSTATUS(iStatus), 255);
        EXPECT_NE(ReadWholeFile(Second.GetOutputName()).find("another copy of the game (process " + std::to_string(First.GetPid()) +
                                       ") is running"),
                  std::string::npos)
            << Second.Describe();
    }
    EXPECT_EQ(waitpid(First.GetPid(), &iStatus, WNOHANG), 0) << First.Describe();
    const std::string strFirstLog = ReadWholeFile(First.GetLogName());
    EXPECT_NE(strFirstLog.find(StartedLine), std::string::npos) << strFirstLog;
    EXPECT_EQ(strFirstLog.find("another copy"), std::string::npos) << strFirstLog;

    ASSERT_EQ(kill(First.GetPid(), SIGKILL), 0);
    ASSERT_EQ(waitpid(First.GetPid(), &iStatus, 0), First.GetPid());
    // The next run's log starts anew: the line looked for is its own.
    std::remove(First.GetLogName().c_str());
    CProgramRun Third({}, false, Home.GetPath());
    ASSERT_TRUE(WaitForText(Third.GetLogName(), StartedLine, StartLimit)) << Third.Describe();
    ASSERT_EQ(kill(Third.GetPid(), SIGTERM), 0);
    ASSERT_TRUE(WaitForExit(Third.GetPid(), std::chrono::seconds(20), iStatus)) << Third.Describe();
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << Third.Describe();
}

INSTANTIATE_TEST_SUITE_P(
    EachRenderer, ProgramSignal,
    testing::Values(SSignalCase{"Direct3D9Term", {}, SIGTERM, Moment::Running},
                    SSignalCase{"Direct3D9Interrupt", {}, SIGINT, Moment::Running},
                    SSignalCase{"OpenGLTerm", {"-renderer", "OpenGL"}, SIGTERM, Moment::Running},
                    SSignalCase{"Direct3D9TermThroughTimeout", {}, SIGTERM, Moment::Running, true},
                    SSignalCase{"Direct3D9TermWhileStarting", {}, SIGTERM, Moment::StartingUp},
                    SSignalCase{"OpenGLTermWhileStarting", {"-renderer", "OpenGL"}, SIGTERM, Moment::StartingUp},
                    SSignalCase{"Direct3D9TermAtLoad", {}, SIGTERM, Moment::AtLoad},
                    SSignalCase{"OpenGLTermAtLoad", {"-renderer", "OpenGL"}, SIGTERM, Moment::AtLoad}),
    [](const testing::TestParamInfo<SSignalCase>& _Info) { return std::string(_Info.param.m_szName); });
} // namespace
} // namespace AppTest
