// SIGTERM and SIGINT as the program's ordinary quit request. The handler only
// records the signal (all a handler may safely do); the frame loop reads the
// record and quits the way a closed window does, so the release chain runs.
// A second signal while the first is still being honoured ends the process
// as the system would, for a program stuck on its way out.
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
} // namespace Platform::Posix
