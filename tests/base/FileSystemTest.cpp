#include "base/FileSystem.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/File.h"
#include "base/PlatformNames.h"
#include "tests/support/TestSupport.h"

using Base::CDirName;
using Base::CFileName;
using Base::CFileSystem;

namespace fs = std::filesystem;

namespace
{
class CFileSystemTest : public testing::Test
{
protected:
    // The temporary folder in the program's own spelling, with its final backslash.
    Base::CString Dir(const std::string& _strRelative = "") const
    {
        return CDirName(Base::CString(m_Temp.GetPath())).GetPath() + Base::CString(_strRelative);
    }
    void Write(const std::string& _strRelative, const std::string& _strContent) const
    {
        fs::create_directories(fs::path(m_Temp.Join(_strRelative)).parent_path());
        std::ofstream(m_Temp.Join(_strRelative), std::ios::binary) << _strContent;
    }
    std::string Read(const std::string& _strRelative) const
    {
        std::ifstream File(m_Temp.Join(_strRelative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
    }
    static std::string WorkingDirectory() { return fs::current_path().string(); }

    TestSupport::CTempDir m_Temp;
    CFileSystem& m_FileSystem = CFileSystem::GetInstance();
};

TEST_F(CFileSystemTest, CreatesMissingParentsAndLeavesTheWorkingDirectory)
{
    const std::string strBefore = WorkingDirectory();
    ASSERT_TRUE(m_FileSystem.CreateDirectory(Dir("one\\two\\three\\")));
    EXPECT_TRUE(fs::is_directory(m_Temp.Join("one/two/three")));
    EXPECT_EQ(WorkingDirectory(), strBefore);
    // An existing directory changes nothing.
    Write("one/two/keep.txt", "x");
    EXPECT_TRUE(m_FileSystem.CreateDirectory(Dir("one\\two\\")));
    EXPECT_EQ(Read("one/two/keep.txt"), "x");

    // A relative path grows below the working directory.
    ASSERT_TRUE(m_FileSystem.SetCurrentDirectory(Dir()));
    EXPECT_TRUE(m_FileSystem.CreateDirectory(CDirName("a\\b\\c\\")));
    EXPECT_TRUE(m_FileSystem.DirectoryExists(CDirName("a\\b\\c\\")));
    EXPECT_TRUE(m_FileSystem.DirectoryExists(CDirName("")));
    EXPECT_FALSE(m_FileSystem.DirectoryExists(CDirName("a\\missing\\")));
    EXPECT_EQ(fs::weakly_canonical(WorkingDirectory()), fs::weakly_canonical(m_Temp.GetPath()));
    m_FileSystem.RestoreInitialDirectory();
    EXPECT_EQ(WorkingDirectory(), strBefore);
    EXPECT_TRUE(fs::is_directory(m_Temp.Join("a/b/c")));
    EXPECT_FALSE(m_FileSystem.SetCurrentDirectory(Dir("missing\\")));

    // A path through a file cannot be made.
    TestSupport::CAssertionRecorder Recorder;
    EXPECT_FALSE(m_FileSystem.CreateDirectory(Dir("one\\two\\keep.txt\\sub\\")));
    EXPECT_TRUE(Recorder.Contains("r == 0"));
}

// Names from data were written for a file system that ignores case.
TEST_F(CFileSystemTest, NamesDifferingOnlyInCaseFindTheSameEntries)
{
    Write("Saves/Slot.SAV", std::string(3000, 's'));
    EXPECT_TRUE(m_FileSystem.DirectoryExists(Dir("SAVES\\")));
    EXPECT_TRUE(m_FileSystem.FileExists(Dir("saves\\slot.sav")));
    EXPECT_EQ(m_FileSystem.GetFileInfo(Dir("SAVES\\SLOT.sav")).m_uSizeInKB, 2u);
    EXPECT_TRUE(m_FileSystem.CreateDirectory(Dir("SAVES\\Backup\\")));
    EXPECT_TRUE(fs::is_directory(m_Temp.Join("Saves/Backup")));
    EXPECT_FALSE(fs::exists(m_Temp.Join("SAVES")));
    m_FileSystem.CopyFile(Dir("saves\\SLOT.SAV"), Dir("SAVES\\backup\\Copy.sav"));
    EXPECT_EQ(Read("Saves/Backup/Copy.sav"), std::string(3000, 's'));
    EXPECT_TRUE(m_FileSystem.DeleteFile(Dir("SAVES\\slot.SAV")));
    EXPECT_FALSE(fs::exists(m_Temp.Join("Saves/Slot.SAV")));
    EXPECT_FALSE(m_FileSystem.FileExists(Dir("saves\\slot.sav")));
    EXPECT_FALSE(m_FileSystem.FileExists(Dir("saves\\")));
}

// Files the program names itself: while exact names are asked for, a name
// that matches another file's only in another case is another, missing, file.
TEST_F(CFileSystemTest, ExactNamesFindOnlyTheirOwnSpelling)
{
    Write("Saves/Amv.sav", "Amv's");
    {
        const Base::CExactFileNames Exact;
        EXPECT_FALSE(m_FileSystem.FileExists(Dir("Saves\\AMV.sav")));
        EXPECT_FALSE(m_FileSystem.DeleteFile(Dir("Saves\\AMV.sav")));
        EXPECT_EQ(m_FileSystem.GetFileInfo(Dir("Saves\\AMV.sav")).m_iTime, 0);
        Base::CFile File;
        EXPECT_THROW(File.OpenForRead(Dir("Saves\\AMV.sav")), Base::CFileNotFoundException);
        File.OpenForCreation(Dir("Saves\\AMV.sav"));
        File.Write(Base::CBuffer("AMV's", 5));
        File.Close();
        EXPECT_TRUE(m_FileSystem.FileExists(Dir("Saves\\Amv.sav")));
    }
    EXPECT_EQ(Read("Saves/Amv.sav"), "Amv's");
    EXPECT_EQ(Read("Saves/AMV.sav"), "AMV's");
    // Outside the scope the data's names match as before.
    EXPECT_TRUE(m_FileSystem.FileExists(Dir("saves\\amv.SAV")));
}

// Anything but a regular file is refused at once, never waited on: a named
// pipe opened for reading would block until a writer came.
TEST_F(CFileSystemTest, ANamedPipeIsRefusedWithoutWaiting)
{
    Write("keep.txt", "k");
    ASSERT_EQ(mkfifo(m_Temp.Join("pipe.sav").c_str(), 0600), 0);
    Base::CFile File;
    try
    {
        File.OpenForRead(Dir("pipe.sav"));
        ADD_FAILURE() << "a named pipe was opened";
    }
    catch (const Base::CFileNotFoundException& Exception)
    {
        EXPECT_NE(Exception.GetMessage().find("not a regular file"), std::string::npos) << Exception.GetMessage();
    }
    EXPECT_FALSE(File.IsOpen());
    // The question whether it is there does not wait either.
    EXPECT_TRUE(m_FileSystem.FileExists(Dir("pipe.sav")));
    File.OpenForRead(Dir("keep.txt"));
    EXPECT_EQ(File.GetSize(), 1u);
}

// A backup goes where no file is: one already there is never replaced, even
// one that came after the question.
TEST_F(CFileSystemTest, ACopyToANewFileNeverReplacesOne)
{
    Write("damaged.sav", "second damage");
    Write("damaged.bak", "first damage");
    try
    {
        m_FileSystem.CopyToNewFile(Dir("damaged.sav"), Dir("damaged.bak"));
        ADD_FAILURE() << "an existing file was replaced";
    }
    catch (const Base::CFileException& Exception)
    {
        EXPECT_EQ(Exception.GetErrorNumber(), EEXIST);
    }
    EXPECT_EQ(Read("damaged.bak"), "first damage");
    m_FileSystem.CopyToNewFile(Dir("damaged.sav"), Dir("damaged.bak2"));
    EXPECT_EQ(Read("damaged.bak2"), "second damage");
    // Nothing of the writing is left behind.
    size_t uEntries = 0;
    for ([[maybe_unused]] const fs::directory_entry& Entry : fs::directory_iterator(m_Temp.GetPath()))
        ++uEntries;
    EXPECT_EQ(uEntries, 3u);
}

// What is no file (a folder with what it holds, a named pipe) is moved
// aside whole; nothing at the new name, a file or an empty folder, is ever
// replaced.
TEST_F(CFileSystemTest, AMoveToANewNameNeverReplacesAnything)
{
    Write("damaged.sav/inside.txt", "the player's");
    ASSERT_EQ(mkfifo(m_Temp.Join("pipe.sav").c_str(), 0600), 0);
    Write("damaged.bak", "first damage");
    fs::create_directory(m_Temp.Join("pipe.bak"));
    for (const char* szName : {"damaged", "pipe"})
    {
        SCOPED_TRACE(szName);
        const std::string strName = szName;
        try
        {
            m_FileSystem.MoveToNewName(Dir(strName + ".sav"), Dir(strName + ".bak"));
            ADD_FAILURE() << "something at the new name was replaced";
        }
        catch (const Base::CFileException& Exception)
        {
            EXPECT_EQ(Exception.GetErrorNumber(), EEXIST);
        }
        m_FileSystem.MoveToNewName(Dir(strName + ".sav"), Dir(strName + ".bak2"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(m_Temp.Join(strName + ".sav"))));
    }
    EXPECT_EQ(Read("damaged.bak"), "first damage");
    EXPECT_EQ(Read("damaged.bak2/inside.txt"), "the player's");
    EXPECT_TRUE(fs::is_directory(m_Temp.Join("pipe.bak")));
    EXPECT_TRUE(fs::is_fifo(m_Temp.Join("pipe.bak2")));
}

TEST_F(CFileSystemTest, ListsFilesAndDirectories)
{
    Write("list/b.sav", std::string(2048, 'b'));
    Write("list/A.SAV", "a");
    Write("list/a-sav.bak", "a");
    // A name the program cannot spell is reported and left out.
    Write("list/two.dots.txt", "d");
    Write("list/readme", "r");
    Write("list/sub/inner.sav", "i");
    Write("outside/target.sav", "t");
    fs::create_directory_symlink(m_Temp.Join("outside"), m_Temp.Join("list/linked"));
    const time_t Time = 1500000000;
    const timespec Times[2] = {{Time, 0}, {Time, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, m_Temp.Join("list/b.sav").c_str(), Times, 0), 0);

    struct SCase
    {
        const char* m_szPattern;
        const char* m_szExclusion;
        std::vector<std::string> m_Names;
        uint32_t m_uMatched;
    };
    const SCase Cases[] = {
        {"*.*", "", {"a-sav.bak", "A.SAV", "b.sav", "readme"}, 5},
        {"*.*", ".bak", {"A.SAV", "b.sav", "readme"}, 5},
        {"*.sav", "", {"A.SAV", "b.sav"}, 2},
        {"?.SAV", "b", {"A.SAV"}, 2},
        {"*.png", "", {}, 0},
    };
    TestSupport::CAssertionRecorder Recorder;
    for (const SCase& Case : Cases)
    {
        Base::CArray<Base::CFileSystemFile> Files;
        EXPECT_EQ(m_FileSystem.ListFiles(&Files, Dir("list\\"), Case.m_szPattern, Case.m_szExclusion),
                  Case.m_uMatched)
            << Case.m_szPattern;
        std::vector<std::string> Names;
        for (const Base::CFileSystemFile& File : Files)
        {
            Names.push_back(File.m_FileName.GetFileName());
            EXPECT_EQ(File.m_FileName.GetSubDirectory().GetPath(), Dir("list\\"));
            const Base::CFileSystemFile Info = m_FileSystem.GetFileInfo(File.m_FileName);
            EXPECT_EQ(File.m_iTime, Info.m_iTime);
            EXPECT_EQ(File.m_uSizeInKB, Info.m_uSizeInKB);
        }
        EXPECT_EQ(Names, Case.m_Names) << Case.m_szPattern;
    }
    EXPECT_EQ(m_FileSystem.GetFileInfo(Dir("list\\b.sav")).m_iTime, int64_t(Time));
    EXPECT_EQ(m_FileSystem.GetFileInfo(Dir("list\\b.sav")).m_uSizeInKB, 2u);

    // A linked directory is not listed: nothing walks out of the tree through it.
    Base::CArray<Base::CFileSystemDir> Dirs;
    EXPECT_EQ(m_FileSystem.ListDirectories(&Dirs, Dir("list\\")), 1u);
    ASSERT_EQ(Dirs.GetSize(), 1u);
    EXPECT_EQ(Dirs[0].m_Path.GetPath(), Dir("list\\sub\\"));
    EXPECT_TRUE(Recorder.Contains("two.dots.txt"));
    Base::CArray<Base::CFileSystemFile> Files;
    EXPECT_EQ(m_FileSystem.ListFiles(&Files, Dir("missing\\"), "*.*", ""), 0u);
    EXPECT_TRUE(Files.IsEmpty());
    EXPECT_TRUE(Recorder.Contains("PathExists(_rootPath)"));
    EXPECT_EQ(m_FileSystem.ListDirectories(nullptr, Dir("list\\")), 0u);
    EXPECT_TRUE(Recorder.Contains("_pDirs"));
}

// Here a backslash is a character of a name: a listed name holding one is
// never read as a path, and deleting what was listed stays in the folder.
TEST_F(CFileSystemTest, ListedNamesWithBackslashesNeverReachAnotherFolder)
{
    Write("Victim.sav", "v");
    Write("Saves/Sub/Inner.sav", "i");
    Write("Saves/..\\Victim.sav", "x");
    Write("Saves/Sub\\Inner.sav", "x");
    Write("Saves/Own.sav", "o");
    fs::create_directory(m_Temp.Join("Saves/..\\.."));
    fs::create_directory(m_Temp.Join("Saves/C:"));
    TestSupport::CAssertionRecorder Recorder;
    Base::CArray<Base::CFileSystemFile> Files;
    m_FileSystem.ListFiles(&Files, Dir("Saves\\"), "*.*", "");
    for (const Base::CFileSystemFile& File : Files)
    {
        EXPECT_EQ(File.m_FileName.GetSubDirectory().GetPath(), Dir("Saves\\")) << File.m_FileName.GetFullFileName();
        m_FileSystem.DeleteFile(File.m_FileName);
    }
    EXPECT_TRUE(fs::exists(m_Temp.Join("Victim.sav")));
    EXPECT_TRUE(fs::exists(m_Temp.Join("Saves/Sub/Inner.sav")));
    EXPECT_FALSE(fs::exists(m_Temp.Join("Saves/Own.sav")));
    Base::CArray<Base::CFileSystemDir> Dirs;
    m_FileSystem.ListDirectories(&Dirs, Dir("Saves\\"));
    ASSERT_EQ(Dirs.GetSize(), 1u);
    EXPECT_EQ(Dirs[0].m_Path.GetPath(), Dir("Saves\\Sub\\"));
    EXPECT_TRUE(Recorder.Contains("..\\Victim.sav"));
}

// A name of many parts that does not exist is told missing at a cost in
// step with its length: the name built so far was copied for every part.
TEST_F(CFileSystemTest, ALongNameOfManyPartsIsResolvedInStepWithItsLength)
{
    Base::CString strName = Dir();
    for (int i = 0; i < 200000; ++i)
        strName += "Part" + std::to_string(i % 10) + "\\";
    strName += "Missing.sav";
    const CFileName Name(strName);
    ASSERT_FALSE(Name.GetFullFileName().empty());
    const TestSupport::SChildCost Cost =
        TestSupport::RunInChild([&] { return !m_FileSystem.FileExists(Name); }, 60);
    EXPECT_TRUE(Cost.m_bSucceeded);
}

// The folders the platform names are bytes: one holding what the program's
// names read otherwise (a drive's colon, a separator, a character they
// refuse) is still that absolute folder, and names below it reach it.
TEST_F(CFileSystemTest, AFolderThePlatformNamesKeepsItsBytes)
{
    for (const char* szOdd : {"%", ":", "?", "|", "\\", "<"})
    {
        const std::string strFolder = m_Temp.Join(std::string("home") + szOdd + "x");
        ASSERT_TRUE(fs::create_directory(strFolder)) << szOdd;
        const CDirName Name = Base::NameOfPlatformFolder(strFolder);
        EXPECT_TRUE(Name.IsValid()) << szOdd;
        EXPECT_FALSE(Name.GetPath().empty()) << szOdd;
        EXPECT_FALSE(Name.IsRelative()) << szOdd;
        EXPECT_EQ(Base::NameOfPlatformFolder(strFolder + "/").GetPath(), Name.GetPath()) << szOdd;
        const CDirName Saves = Name + CDirName("Studio");
        EXPECT_EQ(Base::CFile::GetPlatformPath(Saves), strFolder + "/Studio") << szOdd;
        EXPECT_TRUE(m_FileSystem.CreateDirectory(Saves)) << szOdd;
        EXPECT_TRUE(fs::is_directory(strFolder + "/Studio")) << szOdd;
    }
    // A folder the program's names can spell is spelt as it always was.
    EXPECT_EQ(Base::NameOfPlatformFolder("/tmp/plain").GetPath(), "\\tmp\\plain\\");
    EXPECT_TRUE(Base::NameOfPlatformFolder("relative").GetPath().empty());
}

TEST_F(CFileSystemTest, RemovesATreeWithoutFollowingLinks)
{
    Write("tree/top.txt", "t");
    Write("tree/one/mid.txt", "m");
    Write("tree/one/two/deep.txt", "d");
    Write("tree/one/two/.hidden", "h");
    Write("outside/keep.txt", "k");
    fs::create_directory_symlink(m_Temp.Join("outside"), m_Temp.Join("tree/one/out"));
    fs::create_symlink(m_Temp.Join("outside/keep.txt"), m_Temp.Join("tree/one/two/keep-link"));
    fs::create_symlink(m_Temp.Join("nowhere"), m_Temp.Join("tree/dangling"));

    m_FileSystem.RemoveDirectory(Dir("TREE\\"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_Temp.Join("tree"))));
    EXPECT_EQ(Read("outside/keep.txt"), "k");

    // A root that is itself a link loses only the link.
    fs::create_directory_symlink(m_Temp.Join("outside"), m_Temp.Join("alias"));
    m_FileSystem.RemoveDirectory(Dir("alias\\"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_Temp.Join("alias"))));
    EXPECT_EQ(Read("outside/keep.txt"), "k");

    EXPECT_NE(m_FileSystem.RemoveEmptyDirectory(Dir("outside\\")), 0);
    ASSERT_TRUE(m_FileSystem.DeleteFile(Dir("outside\\keep.txt")));
    EXPECT_EQ(m_FileSystem.RemoveEmptyDirectory(Dir("outside\\")), 0);
    EXPECT_FALSE(fs::exists(m_Temp.Join("outside")));
    m_FileSystem.RemoveDirectory(Dir("outside\\")); // already gone: harmless
}

TEST_F(CFileSystemTest, CopiesIntoNewDirectories)
{
    std::string strContent;
    for (int i = 0; i < 20000; ++i)
        strContent += static_cast<char>(i * 31);
    Write("source.bin", strContent);
    m_FileSystem.CopyFile(Dir("source.bin"), Dir("x\\y\\copy.bin"));
    EXPECT_EQ(Read("x/y/copy.bin"), strContent);
    Write("empty.bin", "");
    m_FileSystem.CopyFile(Dir("empty.bin"), Dir("x\\empty.bin"));
    EXPECT_TRUE(fs::exists(m_Temp.Join("x/empty.bin")));
    EXPECT_THROW(m_FileSystem.CopyFile(Dir("missing.bin"), Dir("x\\z.bin")), Base::CFileNotFoundException);
    EXPECT_FALSE(fs::exists(m_Temp.Join("x/z.bin")));
}

TEST_F(CFileSystemTest, EmptyNamesAreRefusedWithAReport)
{
    TestSupport::CAssertionRecorder Recorder;
    Write("keep.txt", "k");
    const std::string strBefore = WorkingDirectory();
    EXPECT_FALSE(m_FileSystem.FileExists(CFileName()));
    EXPECT_FALSE(m_FileSystem.DeleteFile(CFileName()));
    EXPECT_EQ(m_FileSystem.GetFileInfo(CFileName()).m_iTime, 0);
    EXPECT_TRUE(Recorder.Contains("the file name is empty"));
    // As opening them fails: the empty source is a missing file, the empty
    // destination cannot be created.
    EXPECT_THROW(m_FileSystem.CopyFile(CFileName(), Dir("copy.txt")), Base::CFileNotFoundException);
    try
    {
        m_FileSystem.CopyFile(Dir("keep.txt"), CFileName());
        ADD_FAILURE() << "copied to an empty name";
    }
    catch (const Base::CFileNotFoundException&)
    {
        ADD_FAILURE() << "the source is there";
    }
    catch (const Base::CFileException& Exception)
    {
        EXPECT_EQ(Exception.GetMessage(), "Cannot open file  for creation.");
    }
    EXPECT_FALSE(fs::exists(m_Temp.Join("copy.txt")));
    // The empty directory is the working directory: never removed.
    ASSERT_TRUE(m_FileSystem.SetCurrentDirectory(Dir()));
    m_FileSystem.RemoveDirectory(CDirName());
    EXPECT_NE(m_FileSystem.RemoveEmptyDirectory(CDirName()), 0);
    m_FileSystem.RestoreInitialDirectory();
    EXPECT_TRUE(Recorder.Contains("the directory name is empty"));
    EXPECT_EQ(Read("keep.txt"), "k");
    EXPECT_EQ(WorkingDirectory(), strBefore);
}

TEST(CFileSystemDriveTest, SizesInMegabytesAndState)
{
    struct SCase
    {
        uint32_t m_uNumber;
        uint64_t m_uTotal, m_uFree, m_uSectors, m_uBytes;
        char m_Letter;
        uint32_t m_uTotalMB, m_uFreeMB, m_uState;
    };
    const SCase Cases[] = {
        {3, 1000000, 256, 8, 512, 'C', 3906, 1, 1},
        {4, 1000000, 255, 8, 512, 'D', 3906, 0, 2},
        {1, 0, 0, 8, 512, 'A', 0, 0, 2},
        {26, 1ull << 40, 1ull << 39, 8, 4096, 'Z', 0xFFFFFFFFu, 0xFFFFFFFFu, 1},
    };
    for (const SCase& Case : Cases)
    {
        const auto Drive = Base::CFileSystemDrive::FromFigures(Case.m_uNumber, Case.m_uTotal, Case.m_uFree,
                                                               Case.m_uSectors, Case.m_uBytes);
        EXPECT_EQ(Drive.m_Letter, Case.m_Letter);
        EXPECT_EQ(Drive.m_uTotalMB, Case.m_uTotalMB) << Case.m_Letter;
        EXPECT_EQ(Drive.m_uFreeMB, Case.m_uFreeMB) << Case.m_Letter;
        EXPECT_EQ(Drive.m_uState, Case.m_uState) << Case.m_Letter;
    }
    const auto Drive = CFileSystem::GetInstance().GetDriveInfo(3);
    EXPECT_EQ(Drive.m_Letter, 'C');
    EXPECT_GT(Drive.m_uTotalMB, 0u);
    EXPECT_NE(Drive, CFileSystem::GetInstance().GetDriveInfo(4));
}
} // namespace
