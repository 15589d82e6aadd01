// SIGTERM and SIGINT as the program's ordinary quit request. The handler only
// records the signal (all a handler may safely do); the frame loop reads the
// record and quits the way a closed window does, so the release chain runs.
// A second signal while the first is still being honoured ends the process
// as the system would, for a program stuck on its way out; the same process
// sending the same signal again at once only repeats its request (`timeout`
// signals the program, then its whole process group).
#pragma once

namespace Platform::Posix
{
// Idempotent, and nothing once a signal has come; install it before anything
// else so a signal during start-up is already a request. SDL keeps a handler
// it finds installed.
void InstallQuitSignals();
// Back to the default action, and the record cleared.
void UninstallQuitSignals();
// The signal that asked to quit, 0 when none has.
int GetQuitSignal();

// Runs _pBody(_pContext) in a child process that leads a process group of
// its own and waits for it to end. A quit signal, while it waits or before,
// ends that child and all it started instead: a dialog shown that way never
// outlives a request to quit. True when the child ran to its own end.
bool RunInChildUnlessQuit(void (*_pBody)(void*), void* _pContext);
} // namespace Platform::Posix
