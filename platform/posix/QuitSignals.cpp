#include "platform/posix/QuitSignals.h"

#include <signal.h>

#include <csignal>

namespace Platform::Posix
{
namespace
{
constexpr int Signals[] = {SIGTERM, SIGINT};

volatile std::sig_atomic_t s_iSignal = 0;

void OnQuitSignal(int _iSignal)
{
    s_iSignal = _iSignal;
}
} // namespace

void InstallQuitSignals()
{
    // After a first signal the default action stays for the second.
    if (s_iSignal != 0)
        return;
    struct sigaction Action = {};
    Action.sa_handler = &OnQuitSignal;
    sigemptyset(&Action.sa_mask);
    // Interrupted waits resume; the loop sees the record at its next frame.
    // The handler gives way to the default after one signal.
    Action.sa_flags = SA_RESTART | SA_RESETHAND;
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
} // namespace Platform::Posix
