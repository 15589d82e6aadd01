/*
 * Exercises CFile on real files in a temporary folder: reading, creating, appending, the
 * exceptions for each failure and the way names are matched to entries on disk. WriteRaw, ReadRaw
 * and Entries go around CFile, so its results are judged by independent means. A created file
 * takes its place only when it is closed or destroyed, so those tests check the old content before
 * that point and the folder listing after it, where a leftover temporary would show. Writers are
 * destroyed before the file they point to.
 */
#include "base/File.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "tests/support/TestSupport.h"

namespace
{
namespace fs = std::filesystem;

void WriteRaw(const std::string& _strPath, const std::string& _strContent)
{
    std::ofstream Out(_strPath, std::ios::binary | std::ios::trunc);
    Out << _strContent;
}

// A missing file reads as an empty string, just like an empty one; where the difference matters,
// the folder listing has to be checked too.
std::string ReadRaw(const std::string& _strPath)
{
    std::ifstream In(_strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// Lists files and folders of one level, hidden ones included. The iterator's order is unspecified,
// so the names are sorted to make them comparable with a literal list.
std::vector<std::string> Entries(const std::string& _strDir)
{
    std::vector<std::string> Names;
    for (const fs::directory_entry& Entry : fs::directory_iterator(_strDir))
        Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

// A path as the file layer's messages show it: as the system spells it,
// with '/' between its parts.
std::string Shown(std::string _strPath)
{
    // Returning the path unchanged is right only while it has no backslash: the file layer takes
    // one as a separator and would show it as '/'.
    EXPECT_EQ(_strPath.find('\\'), std::string::npos) << _strPath;
    return _strPath;
}

// Without the i / 256 term the bytes would repeat every 256, and a block read from the wrong
// offset could look right. With it, byte 0 is 0, byte 256 is 1 and byte 4096 is 16.
std::string Pattern(size_t _Size)
{
    std::string strData(_Size, '\0');
    for (size_t i = 0; i < _Size; ++i)
        strData[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return strData;
}

// Makes the disk "full" for this process: writes past the limit fail.
class CFileSizeLimit
{
public:
    explicit CFileSizeLimit(rlim_t _Limit)
    {
        // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit fails
        // with an error that the code under test can handle.
        m_pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_Old);
        rlimit Limit = m_Old;
        // Just the soft limit is lowered. The hard limit stays, because an unprivileged process
        // could not raise it again in the destructor.
        Limit.rlim_cur = _Limit;
        setrlimit(RLIMIT_FSIZE, &Limit);
    }
    ~CFileSizeLimit()
    {
        // The limit goes back before the handler, so no write can meet the low limit with the
        // default signal action in force.
        setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_pOldHandler);
    }
    // Limit and handler belong to the whole process; a copy would restore them a second time,
    // perhaps in the middle of another limit's life.
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
    rlimit m_Old{};
    void (*m_pOldHandler)(int) = nullptr;
};

// GoogleTest builds a new fixture for each test, so no test sees another's files. The members are
// public because the function table in FailedWritesKeepTheOldFile reaches them through a plain
// FileTest reference.
class FileTest : public testing::Test
{
public:
    Base::CFileName Name(const std::string& _strRelative) const
    {
        return Base::CFileName(Base::CString(m_Dir.Join(_strRelative)));
    }

    // Writes the text through a writer into a created file and closes it.
    void Create(const std::string& _strRelative, const std::string& _strContent)
    {
        Base::CFile File;
        File.OpenForCreation(Name(_strRelative));
        {
            // The inner scope destroys the writer while the file is still open, so whatever it
            // holds back can still be written before Close.
            Base::CStreamWriter Writer(&File);
            Writer.WriteText(Base::CString(_strContent));
        }
        // Closing explicitly lets a failed commit reach the test as an exception.
        File.Close();
    }

    TestSupport::CTempDir m_Dir;
};

TEST_F(FileTest, MissingFileForReadThrowsNotFound)
{
    TestSupport::CAssertionRecorder Recorder;
    Base::CFile File;
    const std::string strExpected = "Cannot open file " + Shown(m_Dir.Join("missing.ahs")) + " for read.";
    try
    {
        File.OpenForRead(Name("missing.ahs"));
        FAIL() << "no exception";
    }
    catch (const Base::CFileNotFoundException& Error)
    {
        EXPECT_EQ(Error.GetMessage(), strExpected);
        EXPECT_EQ(Error.GetExpression(), "m_pFile");
    }
    EXPECT_FALSE(File.IsOpenForRead());
    // A file that is not open counts as being at its end, so a loop that reads until the end stops
    // at once.
    EXPECT_TRUE(File.IsEndOfFile());
    // ASSERT rather than EXPECT, since the next line indexes the first report.
    ASSERT_EQ(Recorder.GetCount(), 1u);
    EXPECT_EQ(Recorder.GetReports()[0], "m_pFile failed\n " + strExpected + " \nin  at line 0");

    // A folder is not a file either.
    fs::create_directory(m_Dir.Join("folder.ahs"));
    // On Linux, opening a folder for reading with fopen succeeds and only the reads fail, so the
    // refusal needs a check of its own.
    EXPECT_THROW(File.OpenForRead(Name("folder.ahs")), Base::CFileNotFoundException);
}

TEST_F(FileTest, RoundTripsThroughWriterAndReader)
{
    // Nothing, one byte, exactly 4096 bytes, and 10000, which is two times 4096 and 1808 more.
    // Each round after the first also replaces the file of the round before.
    for (size_t Size : {size_t(0), size_t(1), size_t(4096), size_t(10000)})
    {
        SCOPED_TRACE(Size);
        const std::string strData = Pattern(Size);
        Create("data.bin", strData);
        EXPECT_EQ(ReadRaw(m_Dir.Join("data.bin")), strData);

        Base::CFile File;
        File.OpenForRead(Name("data.bin"));
        EXPECT_TRUE(File.IsOpenForRead());
        EXPECT_EQ(File.GetSize(), Size);
        Base::CBuffer Buffer;
        {
            Base::CStreamReader Reader(&File);
            EXPECT_EQ(Reader.ReadAll(Buffer), Size);
        }
        // An empty buffer may have no data pointer, and std::string must not be built from null
        // even with length 0, so a literal stands in.
        EXPECT_EQ(std::string(Buffer.GetData() ? reinterpret_cast<const char*>(Buffer.GetData()) : "", Buffer.GetSize()),
                  strData);
        EXPECT_TRUE(File.IsEndOfFile());
        File.Close();
        File.Close(); // closing twice is harmless
        EXPECT_FALSE(File.IsOpenForRead());
    }
}

TEST_F(FileTest, ReadsInBlocksAndPastTheEnd)
{
    WriteRaw(m_Dir.Join("five.bin"), Pattern(5000));
    Base::CFile File;
    File.OpenForRead(Name("five.bin"));
    EXPECT_EQ(File.GetSize(), 5000u);
    EXPECT_FALSE(File.IsEndOfFile());

    Base::CBuffer Buffer;
    // The arguments are the start position and the most bytes wanted. From 4096 only 5000 - 4096 =
    // 904 bytes are left, and the buffer is sized to what arrived.
    EXPECT_EQ(File.Read(&Buffer, 4096, 4096), 904u);
    EXPECT_EQ(Buffer.GetSize(), 904u);
    EXPECT_EQ(File.GetPosition(), 5000u);
    EXPECT_TRUE(File.IsEndOfFile());
    // This byte is 16 while the file's first byte is 0, so a read that ignored the start position
    // would be noticed.
    EXPECT_EQ(Buffer[0], static_cast<uint8_t>(Pattern(5000)[4096]));

    // Past the end: only reported, and nothing arrives.
    TestSupport::CAssertionRecorder Recorder;
    EXPECT_EQ(File.Read(&Buffer, 6000, 10), 0u);
    // The 904 bytes of the previous read must be gone, or a caller could take them for new data.
    EXPECT_EQ(Buffer.GetSize(), 0u);
    // Two separate checks report on this one call. Both ask for a position strictly below the
    // size, so 5000 itself would be refused too.
    EXPECT_TRUE(Recorder.Contains("_startPosInStream < m_Size failed"));
    EXPECT_TRUE(Recorder.Contains("_position < GetSize() failed"));

    // Reading again from the start after a reopen positions the file itself.
    File.Close();
    File.OpenForRead(Name("five.bin"));
    EXPECT_EQ(File.Read(&Buffer, 0, 10), 10u);
    EXPECT_EQ(Buffer[1], static_cast<uint8_t>(Pattern(10)[1]));
}

TEST_F(FileTest, NamesMapOntoThePlatform)
{
    // No extension: no trailing dot.
    Create("plain", "x");
    EXPECT_EQ(Entries(m_Dir.GetPath()), std::vector<std::string>{"plain"});

    // Data names ignore case where the exact spelling does not exist.
    fs::create_directories(m_Dir.Join("Data/Levels"));
    WriteRaw(m_Dir.Join("Data/Levels/One.ahs"), "level");
    Base::CFile File;
    File.OpenForRead(Name("data\\LEVELS\\one.AHS"));
    EXPECT_EQ(File.GetSize(), 5u);
    File.Close();

    // The folders exist in another case, so their spelling on disk is used and no second tree
    // appears. The file is new and keeps the spelling it was given.
    Create("DATA/levels/two.ahs", "new");
    EXPECT_EQ(ReadRaw(m_Dir.Join("Data/Levels/two.ahs")), "new");
    // Creating finds the existing "One.ahs" and replaces it under its old spelling; otherwise a
    // case-sensitive disk would end up with two files.
    Create("data/levels/ONE.ahs", "replaced");
    EXPECT_EQ(ReadRaw(m_Dir.Join("Data/Levels/One.ahs")), "replaced");
}

// Folders are found as files are: either separator, any case; a file is no folder.
TEST_F(FileTest, IsFolderFindsFoldersAsFilesAreFound)
{
    fs::create_directories(m_Dir.Join("Data/Levels"));
    WriteRaw(m_Dir.Join("Data/Levels/One.ahs"), "level");
    // A final separator makes no difference, and the empty path stands for the working directory,
    // which is a folder.
    const struct
    {
        std::string m_strPath;
        bool m_bFolder;
    } Cases[] = {
        {m_Dir.Join("Data/Levels"), true},
        {m_Dir.Join("data\\LEVELS\\"), true},
        {m_Dir.Join("Data/Levels/One.ahs"), false},
        {m_Dir.Join("Data/Missing"), false},
        {"", true},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(Base::CFile::IsFolder(Base::CDirName(Base::CString(Case.m_strPath))), Case.m_bFolder)
            << Case.m_strPath;
}

TEST_F(FileTest, CreationReplacesOnlyWhenComplete)
{
    WriteRaw(m_Dir.Join("save.bin"), "old content");
    chmod(m_Dir.Join("save.bin").c_str(), 0640);

    Create("save.bin", "new content");
    EXPECT_EQ(ReadRaw(m_Dir.Join("save.bin")), "new content");
    struct stat Status;
    ASSERT_EQ(stat(m_Dir.Join("save.bin").c_str(), &Status), 0);
    // The content arrives in a new file that takes the old one's place, so the old permissions
    // have to be carried over to it.
    EXPECT_EQ(Status.st_mode & 0777, 0640u);

    // Until Close, the old file is untouched.
    {
        Base::CFile File;
        File.OpenForCreation(Name("save.bin"));
        // Declared after File and therefore destroyed first, so the writer finishes before the
        // file commits.
        Base::CStreamWriter Writer(&File);
        Writer.WriteText("newer");
        // Even flushed text must not show under the final name, which proves that it is written
        // somewhere else until the commit.
        Writer.Flush();
        EXPECT_EQ(ReadRaw(m_Dir.Join("save.bin")), "new content");
    }
    // Destroyed without Close: committed all the same.
    EXPECT_EQ(ReadRaw(m_Dir.Join("save.bin")), "newer");
    EXPECT_EQ(Entries(m_Dir.GetPath()), std::vector<std::string>{"save.bin"});
}

TEST_F(FileTest, FailedWritesKeepTheOldFile)
{
    const std::string strOld = "old content";
    struct SCase
    {
        const char* m_szName;
        // Lambdas without captures convert to this plain function pointer, so the fixture is
        // handed in as an argument.
        void (*m_pWrite)(FileTest&);
        bool m_bReportsWriteFailure;
    };
    const SCase Cases[] = {
        {"disk full",
         [](FileTest& _Test) {
             Base::CFile File;
             File.OpenForCreation(_Test.Name("save.bin"));
             // Set after opening, so that the failure comes from the 10000 bytes written against a
             // limit of 1000. When the exception unwinds, the limit is lifted before File is
             // destroyed and cleans up.
             CFileSizeLimit Full(1000);
             {
                 Base::CStreamWriter Writer(&File);
                 Writer.WriteText(Base::CString(Pattern(10000)));
             }
             File.Close();
         },
         true},
        {"writer unwinding",
         [](FileTest& _Test) {
             Base::CFile File;
             File.OpenForCreation(_Test.Name("save.bin"));
             Base::CStreamWriter Writer(&File);
             Writer.WriteText("half");
             // Leaving a scope normally commits the file, as the previous test shows. Here writer
             // and file are destroyed by an exception, and the half-written content must be
             // dropped instead.
             throw Base::CFileException("m_pFile", "Cannot write file .");
         },
         false},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        WriteRaw(m_Dir.Join("save.bin"), strOld);
        TestSupport::CAssertionRecorder Recorder;
        // The exception may come from the writer or from Close; what counts is that it gets out of
        // the function.
        EXPECT_THROW(Case.m_pWrite(*this), Base::CFileException);
        EXPECT_EQ(ReadRaw(m_Dir.Join("save.bin")), strOld);
        EXPECT_EQ(Entries(m_Dir.GetPath()), std::vector<std::string>{"save.bin"}); // no temporary left
        // The second case throws its own exception without any write failing, so no report is
        // asked for.
        if (Case.m_bReportsWriteFailure)
        {
            EXPECT_TRUE(Recorder.Contains("Cannot write file " + Shown(m_Dir.Join("save.bin")) + "."));
        }
    }
}

TEST_F(FileTest, UnwritableTargetsThrowFileException)
{
    // A folder standing where the file goes: the rename is refused.
    fs::create_directories(m_Dir.Join("taken.bin/inside"));
    Base::CFile File;
    // Opening succeeds although a folder has the name, because the final name is not touched yet;
    // the conflict comes up in Close.
    File.OpenForCreation(Name("taken.bin"));
    {
        Base::CStreamWriter Writer(&File);
        Writer.WriteText("data");
    }
    TestSupport::CAssertionRecorder Recorder;
    try
    {
        File.Close();
        FAIL() << "no exception";
    }
    catch (const Base::CFileException& Error)
    {
        EXPECT_EQ(Error.GetMessage(), "Cannot write file " + Shown(m_Dir.Join("taken.bin")) + ".");
        // Why, for callers that tell the player: the rename's own error.
        EXPECT_EQ(Error.GetErrorNumber(), EISDIR);
    }
    EXPECT_TRUE(fs::is_directory(m_Dir.Join("taken.bin/inside")));
    EXPECT_EQ(Entries(m_Dir.GetPath()), std::vector<std::string>{"taken.bin"});

    // Pointers to member functions send both ways of opening through the same checks. File is the
    // object whose Close failed above, so this also shows that it can be used again.
    struct SCase
    {
        void (Base::CFile::*m_pOpen)(const Base::CFileName&);
        const char* m_szHow;
    };
    const SCase Cases[] = {{&Base::CFile::OpenForCreation, " for creation."},
                           {&Base::CFile::OpenForAppend, " for append."}};
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szHow);
        try
        {
            (File.*Case.m_pOpen)(Name("no/such/folder/x.log"));
            FAIL() << "no exception";
        }
        catch (const Base::CFileNotFoundException&)
        {
            // This handler must come before the one for CFileException, the more general type,
            // which would otherwise catch it as well. A missing folder on the way to a new file is
            // not reported as a missing file.
            FAIL() << "not a missing-file case";
        }
        catch (const Base::CFileException& Error)
        {
            EXPECT_EQ(Error.GetMessage(),
                      "Cannot open file " + Shown(m_Dir.Join("no/such/folder/x.log")) + Case.m_szHow);
            EXPECT_EQ(Error.GetErrorNumber(), ENOENT);
        }
        EXPECT_FALSE(File.IsOpen());
    }
}

TEST_F(FileTest, AppendCreatesThenExtends)
{
    for (const char* szPart : {"one\r\n", "two\r\n"})
    {
        Base::CFile File;
        File.OpenForAppend(Name("event.log"));
        // Opening for append reports what is already there: nothing in the first round, then the 5
        // bytes of "one\r\n".
        EXPECT_EQ(File.GetSize(), std::string(szPart) == "one\r\n" ? 0u : 5u);
        Base::CStreamWriter Writer(&File);
        // There is no Close: at the end of each round the writer is destroyed, then the file, and
        // the second round relies on the text being on disk by then.
        Writer.WriteText(szPart);
    }
    EXPECT_EQ(ReadRaw(m_Dir.Join("event.log")), "one\r\ntwo\r\n");
}
// Lines appended to a file that has another name would show up under that
// name too: the file is refused, and both names keep their content.
TEST_F(FileTest, AppendRefusesAFileWithAnotherName)
{
    const std::string strOther = m_Dir.Join("precious.txt");
    std::ofstream(strOther, std::ios::binary) << "kept";
    // A hard link is a second name for the same content, not a copy, so appending through
    // "event.log" would change "precious.txt".
    fs::create_hard_link(strOther, m_Dir.Join("event.log"));
    Base::CFile File;
    try
    {
        File.OpenForAppend(Name("event.log"));
        FAIL() << "no exception";
    }
    catch (const Base::CFileException& Error)
    {
        EXPECT_EQ(Error.GetMessage(), "Cannot open file " + Shown(m_Dir.Join("event.log")) +
                                          " for append: it has another name elsewhere (a hard link).");
        // The error number lets a caller tell this refusal from a missing folder, which gives
        // ENOENT.
        EXPECT_EQ(Error.GetErrorNumber(), EMLINK);
    }
    EXPECT_FALSE(File.IsOpen());
    EXPECT_EQ(ReadRaw(strOther), "kept");
}
// Every name the folder takes can be created, up to the longest, whose
// temporary name would be longer than the folder takes; each write leaves
// only its file behind, and two long names that end alike stay apart.
TEST_F(FileTest, NamesUpToTheLongestAreCreated)
{
    for (const size_t Length : {size_t(243), size_t(244), size_t(250), size_t(255)})
    {
        SCOPED_TRACE(Length);
        // ".save" takes 5 characters, so the whole name has exactly Length: for 255 that is 250
        // letters and the ending.
        const std::string strFirst = std::string(Length - 5, 'a') + ".save";
        const std::string strSecond = std::string(Length - 5, 'b') + ".save";
        Create(strFirst, "first");
        Create(strSecond, "second");
        // Written again after the second file, so a temporary name shared by both would risk
        // mixing up their contents.
        Create(strFirst, "first again");
        EXPECT_EQ(ReadRaw(m_Dir.Join(strFirst)), "first again");
        EXPECT_EQ(ReadRaw(m_Dir.Join(strSecond)), "second");
        EXPECT_EQ(Entries(m_Dir.GetPath()), (std::vector<std::string>{strFirst, strSecond}));
        // Both files go before the next length, whose listing must hold its own two names and
        // nothing else.
        fs::remove(m_Dir.Join(strFirst));
        fs::remove(m_Dir.Join(strSecond));
    }
}
} // namespace
