/*
 * Gives SIGXFSZ an empty handler for the whole process.
 */
#include "platform/posix/FileSizeSignal.h"

#include <signal.h>

namespace Platform::Posix
{
namespace
{
void OnFileSizeSignal(int /*_iSignal*/)
{
}
} // namespace

void CatchFileSizeSignal()
{
    struct sigaction Action = {};
    Action.sa_handler = &OnFileSizeSignal;
    sigemptyset(&Action.sa_mask);
    // Restartable calls that the signal interrupts resume instead of failing with EINTR.
    Action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &Action, nullptr);
}
} // namespace Platform::Posix
