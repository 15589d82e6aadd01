#include "platform/posix/QuitSignals.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace Platform::Posix
{
namespace
{
constexpr int Signals[] = {SIGTERM, SIGINT};
// How close behind the first a sender's repeat must come to be the same
// request: `timeout` sends its two at once.
constexpr long RepeatWindowNanoseconds = 1000000000L;

volatile std::sig_atomic_t s_iSignal = 0;
// Who sent the first signal and when, for telling a repeat from a second
// request. Written by the handler only, before s_iSignal says it is there.
volatile pid_t s_FirstSender = 0;
volatile uid_t s_FirstSenderUser = 0;
volatile std::sig_atomic_t s_bFirstFromProcess = 0;
timespec s_FirstTime = {};

long NanosecondsSince(const timespec& _Start)
{
    timespec Now = {};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return (Now.tv_sec - _Start.tv_sec) * 1000000000L + (Now.tv_nsec - _Start.tv_nsec);
}

// A sender that signals the program and then its whole process group
// (`timeout` does) repeats one request: it reaches the program twice.
bool IsRepeatOfFirst(int _iSignal, const siginfo_t* _pInfo)
{
    return _iSignal == s_iSignal && s_bFirstFromProcess != 0 && _pInfo != nullptr && _pInfo->si_code == SI_USER &&
           _pInfo->si_pid == s_FirstSender && _pInfo->si_uid == s_FirstSenderUser &&
           NanosecondsSince(s_FirstTime) < RepeatWindowNanoseconds;
}

void OnQuitSignal(int _iSignal, siginfo_t* _pInfo, void* /*_pContext*/)
{
    if (s_iSignal == 0)
    {
        s_bFirstFromProcess = _pInfo != nullptr && _pInfo->si_code == SI_USER ? 1 : 0;
        s_FirstSender = _pInfo != nullptr ? _pInfo->si_pid : 0;
        s_FirstSenderUser = _pInfo != nullptr ? _pInfo->si_uid : 0;
        clock_gettime(CLOCK_MONOTONIC, &s_FirstTime);
        s_iSignal = _iSignal;
        return;
    }
    if (IsRepeatOfFirst(_iSignal, _pInfo))
        return;
    // A second request while the first is still being honoured: the
    // program is stuck on its way out, and ends the system's way. The signal
    // is blocked in its own handler, so it lands as soon as this returns.
    struct sigaction Default = {};
    Default.sa_handler = SIG_DFL;
    sigemptyset(&Default.sa_mask);
    sigaction(_iSignal, &Default, nullptr);
    raise(_iSignal);
}
} // namespace

void InstallQuitSignals()
{
    // After a first signal the handler stays as it is: installing it again
    // must not forget that request.
    if (s_iSignal != 0)
        return;
    struct sigaction Action = {};
    Action.sa_sigaction = &OnQuitSignal;
    sigemptyset(&Action.sa_mask);
    // Either signal waits while the handler runs for the other.
    for (int iSignal : Signals)
        sigaddset(&Action.sa_mask, iSignal);
    // Interrupted waits resume; the loop sees the record at its next frame.
    Action.sa_flags = SA_RESTART | SA_SIGINFO;
    for (int iSignal : Signals)
        sigaction(iSignal, &Action, nullptr);
}

void UninstallQuitSignals()
{
    struct sigaction Action = {};
    Action.sa_handler = SIG_DFL;
    sigemptyset(&Action.sa_mask);
    for (int iSignal : Signals)
        sigaction(iSignal, &Action, nullptr);
    s_iSignal = 0;
}

int GetQuitSignal()
{
    return s_iSignal;
}

bool RunInChildUnlessQuit(void (*_pBody)(void*), void* _pContext)
{
    if (s_iSignal != 0)
        return false;
    // Output still buffered would otherwise be written twice.
    std::fflush(nullptr);
    const pid_t Child = fork();
    if (Child < 0)
        return false;
    if (Child == 0)
    {
        setpgid(0, 0);
        // The parent ends it with a plain signal.
        struct sigaction Default = {};
        Default.sa_handler = SIG_DFL;
        sigemptyset(&Default.sa_mask);
        for (int iSignal : Signals)
            sigaction(iSignal, &Default, nullptr);
        _pBody(_pContext);
        // Nothing of the parent's (its exit handlers, its buffers) runs twice.
        _exit(0);
    }
    // Set from both sides, so the group exists whichever runs first.
    setpgid(Child, Child);
    for (;;)
    {
        int iStatus = 0;
        const pid_t Done = waitpid(Child, &iStatus, WNOHANG);
        if (Done == Child || (Done < 0 && errno != EINTR))
            return true;
        if (s_iSignal != 0)
        {
            kill(-Child, SIGTERM);
            while (waitpid(Child, &iStatus, 0) < 0 && errno == EINTR)
            {
            }
            return false;
        }
        // A signal cuts the wait short.
        const timespec Pause = {0, 20 * 1000 * 1000};
        nanosleep(&Pause, nullptr);
    }
}
} // namespace Platform::Posix
