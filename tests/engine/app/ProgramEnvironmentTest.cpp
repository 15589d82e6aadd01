// The built program, run headless on the bundled data, in surroundings a
// player's system may give it: a data folder whose name holds a blank, taken
// whole from the command line; a file-size limit that the log outgrows during
// start-up, which must make writes fail rather than end the program; a data
// home where no user folder can be made.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TestSupport.h"

namespace AppTest
{
namespace
{
using TestSupport::CProgramRun;

// A sanitized build on a busy machine starts slowly.
constexpr std::chrono::seconds StartLimit{60};
constexpr std::chrono::seconds ExitLimit{20};

// Asks the run to quit and expects the ordinary way out.
void ExpectQuitsWithZero(CProgramRun& _Run)
{
    ASSERT_EQ(kill(_Run.GetPid(), SIGTERM), 0);
    int iStatus = 0;
    ASSERT_TRUE(TestSupport::WaitForExit(_Run.GetPid(), ExitLimit, iStatus)) << _Run.Describe();
    ASSERT_TRUE(WIFEXITED(iStatus)) << "ended by signal " << WTERMSIG(iStatus) << "\n" << _Run.Describe();
    EXPECT_EQ(WEXITSTATUS(iStatus), 0) << _Run.Describe();
}

// The data reached only through a folder "my games": run from a folder with
// no Data/ of its own, the game starts only if the whole name arrived.
TEST(ProgramEnvironment, TakesADataFolderWhoseNameHoldsABlank)
{
    TestSupport::CTempDir Place;
    const std::string strGames = Place.Join("my games");
    std::filesystem::create_directory(strGames);
    std::filesystem::create_directory_symlink(std::string(OSTRAVEL_SOURCE_DIR) + "/Data", strGames + "/Data");

    CProgramRun Run(OSTRAVEL_PROGRAM, Place.GetPath(), {"-datadir", strGames + "/Data"});
    ASSERT_GT(Run.GetPid(), 0) << std::strerror(errno);
    ASSERT_TRUE(Run.WaitForTextWhileRunning(Run.GetLogName(), "Application Started OK", StartLimit))
        << Run.Describe();
    ExpectQuitsWithZero(Run);
}

// A data folder that is not there: said on stderr naming it, and the run
// ends at once with its own code (the README lists it), not as a crash or
// the code every other failed start gives.
TEST(ProgramEnvironment, EndsWithItsOwnCodeWhenTheDataFolderIsMissing)
{
    TestSupport::CTempDir Place;
    const std::string strMissing = Place.Join("no such folder");
    CProgramRun Run(OSTRAVEL_PROGRAM, Place.GetPath(), {"-datadir", strMissing});
    ASSERT_GT(Run.GetPid(), 0) << std::strerror(errno);
    int iStatus = 0;
    ASSERT_TRUE(TestSupport::WaitForExit(Run.GetPid(), StartLimit, iStatus)) << Run.Describe();
    ASSERT_TRUE(WIFEXITED(iStatus)) << "ended by signal " << WTERMSIG(iStatus) << "\n" << Run.Describe();
    EXPECT_EQ(WEXITSTATUS(iStatus), 2) << Run.Describe();
    EXPECT_NE(TestSupport::ReadWholeFile(Run.GetOutputName())
                  .find("Error: The data folder \"" + strMissing + "\" given with -datadir does not exist"),
              std::string::npos)
        << Run.Describe();
}

// The limit is far below what start-up logs: the log stops growing at it,
// the program says once that it keeps its lines in memory, and it goes on
// to an ordinary quit.
TEST(ProgramEnvironment, OutlivesAFileSizeLimitThatCutsItsLog)
{
    // One block: 512 or 1024 bytes, by the shell.
    constexpr uintmax_t Limit = 1024;
    CProgramRun Run(OSTRAVEL_PROGRAM, OSTRAVEL_SOURCE_DIR, {},
                    {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" \"$@\""});
    ASSERT_GT(Run.GetPid(), 0) << std::strerror(errno);
    // The warning comes at the first write the limit refuses.
    ASSERT_TRUE(Run.WaitForTextWhileRunning(Run.GetOutputName(), "cannot write the log file", StartLimit))
        << Run.Describe();
    // Start-up goes on past the cut.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ExpectQuitsWithZero(Run);
    EXPECT_LE(std::filesystem::file_size(Run.GetLogName()), Limit);
}
// A data home that names a file leaves no user folder to make: the program
// says so and plays on, without a log, to an ordinary quit.
TEST(ProgramEnvironment, PlaysOnWithoutAUserFolderItCannotMake)
{
    TestSupport::CTempDir Place;
    const std::string strHome = Place.Join("a file");
    std::ofstream(strHome) << "not a folder";
    CProgramRun Run(OSTRAVEL_PROGRAM, OSTRAVEL_SOURCE_DIR, {}, {}, strHome);
    ASSERT_GT(Run.GetPid(), 0) << std::strerror(errno);
    ASSERT_TRUE(Run.WaitForTextWhileRunning(Run.GetOutputName(),
                                            "Warning: The user folder " + strHome +
                                                "/Brackwell Studio/Ostravel cannot be made (Not a directory): "
                                                "the game plays on",
                                            StartLimit))
        << Run.Describe();
    // With no log to tell, time tells: a refused start ends at once.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ExpectQuitsWithZero(Run);
    EXPECT_EQ(TestSupport::ReadWholeFile(Run.GetOutputName()).find("copy"), std::string::npos) << Run.Describe();
}
} // namespace
} // namespace AppTest
