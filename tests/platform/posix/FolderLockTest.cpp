#include "platform/posix/FolderLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TestSupport.h"

namespace PosixTest
{
namespace
{
using Platform::Posix::CFolderLock;

std::string ReadText(const std::string& _strPath)
{
    std::ifstream Stream(_strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

// Held by one open file at a time, in this process or another; given back
// when its holder lets go or dies, even by SIGKILL.
TEST(FolderLock, OneHolderAtATimeAndADeadHolderLeavesItFree)
{
    TestSupport::CTempDir Folder;
    std::string strProblem;
    {
        const std::unique_ptr<CFolderLock> pFirst = CFolderLock::Take(Folder.GetPath(), strProblem);
        ASSERT_NE(pFirst, nullptr) << strProblem;
        EXPECT_EQ(CFolderLock::Take(Folder.GetPath(), strProblem), nullptr);
        EXPECT_EQ(strProblem, "another copy of the game (process " + std::to_string(getpid()) +
                                  ") is running on the user folder " + Folder.GetPath());
    }
    int aReady[2];
    ASSERT_EQ(pipe(aReady), 0);
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0)
    {
        std::string strChildProblem;
        const std::unique_ptr<CFolderLock> pHeld = CFolderLock::Take(Folder.GetPath(), strChildProblem);
        const char cAnswer = pHeld != nullptr ? 'y' : 'n';
        [[maybe_unused]] const ssize_t Written = write(aReady[1], &cAnswer, 1);
        for (;;)
            pause();
    }
    close(aReady[1]);
    char cAnswer = 0;
    ASSERT_EQ(read(aReady[0], &cAnswer, 1), 1);
    close(aReady[0]);
    EXPECT_EQ(cAnswer, 'y');
    EXPECT_EQ(CFolderLock::Take(Folder.GetPath(), strProblem), nullptr);
    EXPECT_NE(strProblem.find("(process " + std::to_string(Child) + ")"), std::string::npos) << strProblem;
    kill(Child, SIGKILL);
    int iStatus = 0;
    ASSERT_EQ(waitpid(Child, &iStatus, 0), Child);
    EXPECT_NE(CFolderLock::Take(Folder.GetPath(), strProblem), nullptr) << strProblem;
}

// The holder's process id is written into the lock file; a lock file that
// is another file's second name would give that file the id.
TEST(FolderLock, ALockFileWithAnotherNameIsNotWritten)
{
    TestSupport::CTempDir Folder;
    const std::string strOther = Folder.Join("precious.txt");
    std::ofstream(strOther, std::ios::binary) << "kept";
    ASSERT_EQ(link(strOther.c_str(), (Folder.GetPath() + "/" + CFolderLock::FileName).c_str()), 0);
    std::string strProblem;
    {
        const std::unique_ptr<CFolderLock> pHeld = CFolderLock::Take(Folder.GetPath(), strProblem);
        ASSERT_NE(pHeld, nullptr) << strProblem;
        EXPECT_EQ(ReadText(strOther), "kept");
        // The folder is still held against a second copy.
        EXPECT_EQ(CFolderLock::Take(Folder.GetPath(), strProblem), nullptr);
        EXPECT_NE(strProblem.find("another copy of the game"), std::string::npos) << strProblem;
    }
    EXPECT_EQ(ReadText(strOther), "kept");
}

TEST(FolderLock, AMissingFolderIsToldNotLocked)
{
    TestSupport::CTempDir Folder;
    std::string strProblem;
    EXPECT_EQ(CFolderLock::Take(Folder.Join("missing"), strProblem), nullptr);
    EXPECT_NE(strProblem.find("cannot be opened"), std::string::npos) << strProblem;
}
} // namespace
} // namespace PosixTest
