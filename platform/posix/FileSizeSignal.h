// A file-size limit (`ulimit -f`) makes the system send SIGXFSZ to a process
// that writes past it, and by default that ends the process on the spot, in
// the middle of a log line or a save. Every file the program writes goes
// through calls that already answer a failed write (the log keeps its lines,
// a save says the disk is full and keeps the last one): with the signal
// caught, the write fails with EFBIG there instead.
#pragma once

namespace Platform::Posix
{
// Idempotent. A handler that does nothing rather than the signal ignored:
// programs started from here get the default action back when they exec.
void CatchFileSizeSignal();
} // namespace Platform::Posix
