#include "platform/posix/Folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/TestSupport.h"

namespace PosixTest
{
namespace
{
// The "arguments" file and the window icon are looked up here, whatever the
// working folder is.
TEST(Folders, ProgramFolderHoldsTheRunningProgram)
{
    const std::filesystem::path Program = std::filesystem::canonical("/proc/self/exe");
    const std::string strFolder = Platform::Posix::GetProgramFolder();
    ASSERT_FALSE(strFolder.empty());
    EXPECT_EQ(strFolder.back(), '/');
    EXPECT_EQ(std::filesystem::path(strFolder) / Program.filename(), Program);
}

TEST(Folders, DataHomeFollowsTheXdgRules)
{
    TestSupport::CScopedEnvironment Home("HOME", "/home/someone/");
    {
        TestSupport::CScopedEnvironment DataHome("XDG_DATA_HOME", "/data/home/");
        EXPECT_EQ(Platform::Posix::GetDataHome(), "/data/home");
    }
    {
        // A relative value would move with the working folder: ignored.
        TestSupport::CScopedEnvironment DataHome("XDG_DATA_HOME", "relative/data");
        EXPECT_EQ(Platform::Posix::GetDataHome(), "/home/someone/.local/share");
    }
    TestSupport::CScopedEnvironment DataHome("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(Platform::Posix::GetDataHome(), "/home/someone/.local/share");
    // Without HOME the user database still knows the home folder.
    TestSupport::CScopedEnvironment NoHome("HOME", nullptr);
    const std::string strDataHome = Platform::Posix::GetDataHome();
    ASSERT_FALSE(strDataHome.empty());
    EXPECT_EQ(strDataHome.front(), '/');
    EXPECT_EQ(strDataHome.substr(strDataHome.size() - 13), "/.local/share");
}

TEST(Folders, CreatesMissingFoldersPrivateAndLeavesExistingOnes)
{
    TestSupport::CTempDir Temp;
    const std::string strPath = Temp.Join("a/b c/d/");
    ASSERT_TRUE(Platform::Posix::CreateFolders(strPath, 0700));
    for (const char* szPart : {"a", "a/b c", "a/b c/d"})
    {
        struct stat Info;
        ASSERT_EQ(stat(Temp.Join(szPart).c_str(), &Info), 0) << szPart;
        EXPECT_TRUE(S_ISDIR(Info.st_mode));
        EXPECT_EQ(Info.st_mode & 0777, 0700u) << szPart;
    }
    // The temporary folder itself existed and keeps its mode.
    struct stat Root;
    ASSERT_EQ(stat(Temp.GetPath().c_str(), &Root), 0);
    ASSERT_EQ(chmod(Temp.Join("a").c_str(), 0755), 0);
    EXPECT_TRUE(Platform::Posix::CreateFolders(strPath, 0700));
    struct stat Again;
    ASSERT_EQ(stat(Temp.Join("a").c_str(), &Again), 0);
    EXPECT_EQ(Again.st_mode & 0777, 0755u);

    // A file in the way is no folder.
    const std::string strFile = Temp.Join("file");
    FILE* pFile = fopen(strFile.c_str(), "w");
    ASSERT_NE(pFile, nullptr);
    fclose(pFile);
    EXPECT_FALSE(Platform::Posix::CreateFolders(strFile + "/sub", 0700));
    EXPECT_FALSE(Platform::Posix::CreateFolders("", 0700));
}
} // namespace
} // namespace PosixTest
