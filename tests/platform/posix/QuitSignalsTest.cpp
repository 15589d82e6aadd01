#include "platform/posix/QuitSignals.h"

#include <gtest/gtest.h>
#include <signal.h>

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
} // namespace
} // namespace PosixTest
