#include "platform/posix/QuitSignals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace PosixTest
{
namespace
{
// Either termination signal is recorded, not obeyed; a second one, while the
// first is still being honoured, ends the process the system's way.
TEST(QuitSignals, TheFirstSignalIsARequestTheSecondEndsTheProcess)
{
    for (const int iSignal : {SIGTERM, SIGINT})
    {
        Platform::Posix::InstallQuitSignals();
        EXPECT_EQ(Platform::Posix::GetQuitSignal(), 0);
        ASSERT_EQ(raise(iSignal), 0);
        EXPECT_EQ(Platform::Posix::GetQuitSignal(), iSignal);
        EXPECT_EXIT(raise(iSignal), testing::KilledBySignal(iSignal), "") << iSignal;
        Platform::Posix::UninstallQuitSignals();
        EXPECT_EQ(Platform::Posix::GetQuitSignal(), 0);
    }
}

// The program installs the handlers at load and again in main: an
// installation after the first signal must not turn the second into a
// request as well.
TEST(QuitSignals, InstallingAgainAfterASignalKeepsTheSecondFatal)
{
    Platform::Posix::InstallQuitSignals();
    ASSERT_EQ(raise(SIGTERM), 0);
    Platform::Posix::InstallQuitSignals();
    EXPECT_EQ(Platform::Posix::GetQuitSignal(), SIGTERM);
    EXPECT_EXIT(raise(SIGTERM), testing::KilledBySignal(SIGTERM), "");
    Platform::Posix::UninstallQuitSignals();
}
// True while the process exists and has not ended (a zombie has ended).
bool IsAlive(pid_t _Pid)
{
    char szPath[64];
    std::snprintf(szPath, sizeof(szPath), "/proc/%d/stat", int(_Pid));
    std::FILE* pFile = std::fopen(szPath, "r");
    if (pFile == nullptr)
        return false;
    int iPid = 0;
    char szName[256] = {};
    char cState = 0;
    const int iRead = std::fscanf(pFile, "%d %255s %c", &iPid, szName, &cState);
    std::fclose(pFile);
    return iRead == 3 && cState != 'Z' && cState != 'X';
}

// What a dialog does in the child: starts a helper (as a message box does
// with a process of its own), asks the parent to quit and waits for ever.
void StartHelperThenAskToQuit(void* _pPipe)
{
    const int iWrite = *static_cast<int*>(_pPipe);
    const pid_t Helper = fork();
    if (Helper == 0)
    {
        for (;;)
            pause();
    }
    (void)!write(iWrite, &Helper, sizeof(Helper));
    kill(getppid(), SIGINT);
    for (;;)
        pause();
}

TEST(QuitSignals, AQuitSignalEndsAChildAndAllItStarted)
{
    Platform::Posix::InstallQuitSignals();
    // A child that ends by itself lets the caller go on.
    EXPECT_TRUE(Platform::Posix::RunInChildUnlessQuit([](void*) {}, nullptr));

    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    EXPECT_FALSE(Platform::Posix::RunInChildUnlessQuit(&StartHelperThenAskToQuit, &Pipe[1]));
    EXPECT_EQ(Platform::Posix::GetQuitSignal(), SIGINT);
    pid_t Helper = 0;
    ASSERT_EQ(read(Pipe[0], &Helper, sizeof(Helper)), ssize_t(sizeof(Helper)));
    // The helper belongs to the child's group, which the signal ended.
    for (int i = 0; i < 200 && IsAlive(Helper); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(IsAlive(Helper));

    // Once quitting, nothing is started at all.
    EXPECT_FALSE(Platform::Posix::RunInChildUnlessQuit(&StartHelperThenAskToQuit, &Pipe[1]));
    close(Pipe[1]);
    char cByte = 0;
    EXPECT_EQ(read(Pipe[0], &cByte, 1), 0);
    close(Pipe[0]);
    Platform::Posix::UninstallQuitSignals();
}

// Who sends the second signal after this process sent itself the first.
enum class Second
{
    // This process again, at once: `timeout` signals the program, then its
    // process group, so one request arrives twice.
    SameSenderAtOnce,
    // This process again, after a while: someone asking a second time.
    SameSenderLater,
    // Another process.
    OtherProcess,
    // The thread itself (raise), as the terminal's and the tests' ways are.
    Raised,
};

struct SRepeatCase
{
    const char* m_szName;
    Second m_Second;
    bool m_bEndsTheProcess;
};

void SendSecond(Second _Second, int _iSignal)
{
    switch (_Second)
    {
    case Second::SameSenderLater:
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        [[fallthrough]];
    case Second::SameSenderAtOnce:
        kill(getpid(), _iSignal);
        break;
    case Second::OtherProcess:
    {
        const pid_t Child = fork();
        if (Child == 0)
        {
            kill(getppid(), _iSignal);
            _exit(0);
        }
        int iStatus = 0;
        waitpid(Child, &iStatus, 0);
        break;
    }
    case Second::Raised:
        raise(_iSignal);
        break;
    }
}

class QuitSignalRepeat : public testing::TestWithParam<SRepeatCase>
{
};

TEST_P(QuitSignalRepeat, OnlyTheFirstSendersImmediateRepeatIsTheSameRequest)
{
    const SRepeatCase& Case = GetParam();
    Platform::Posix::InstallQuitSignals();
    ASSERT_EQ(kill(getpid(), SIGTERM), 0);
    ASSERT_EQ(Platform::Posix::GetQuitSignal(), SIGTERM);
    if (Case.m_bEndsTheProcess)
    {
        // A handler that let it pass would leave the child to end by itself.
        EXPECT_EXIT(
            {
                SendSecond(Case.m_Second, SIGTERM);
                std::this_thread::sleep_for(std::chrono::seconds(2));
                _exit(0);
            },
            testing::KilledBySignal(SIGTERM), "");
    }
    else
    {
        SendSecond(Case.m_Second, SIGTERM);
        EXPECT_EQ(Platform::Posix::GetQuitSignal(), SIGTERM);
    }
    Platform::Posix::UninstallQuitSignals();
}

INSTANTIATE_TEST_SUITE_P(
    Senders, QuitSignalRepeat,
    testing::Values(SRepeatCase{"SameSenderAtOnce", Second::SameSenderAtOnce, false},
                    SRepeatCase{"SameSenderLater", Second::SameSenderLater, true},
                    SRepeatCase{"OtherProcess", Second::OtherProcess, true},
                    SRepeatCase{"Raised", Second::Raised, true}),
    [](const testing::TestParamInfo<SRepeatCase>& _Info) { return std::string(_Info.param.m_szName); });
} // namespace
} // namespace PosixTest
