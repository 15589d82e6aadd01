#include "base/Logger.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/LogText.h"
#include "tests/support/TestSupport.h"

namespace
{
namespace fs = std::filesystem;

std::string ReadRaw(const std::string& _strPath)
{
    std::ifstream In(_strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

class CLineListener : public Base::CLogger::CListener
{
public:
    void Call(const Base::CString& _strLine) override { m_Lines.push_back(_strLine); }
    std::vector<std::string> m_Lines;
};

// The program's logger as a fresh run, writing into a temporary folder.
class LoggerTest : public testing::Test
{
protected:
    LoggerTest() : m_Logger(Base::CLogger::GetInstance())
    {
        m_Logger.Restart();
        Base::CLogger::GetLogFileName() = Base::CFileName();
    }
    ~LoggerTest() override
    {
        Base::CLogger::GetLogFileName() = Base::CFileName();
        m_Logger.Restart();
        m_Logger.SetFileCap(Base::CLogger::DefaultFileCap);
    }

    void SetLogFolder(const std::string& _strFolder)
    {
        Base::CLogger::GetLogFileName() = Base::CFileName(Base::CString(_strFolder + "/event.log"));
    }
    std::string LogText() const { return ReadRaw(m_Dir.Join("event.log")); }

    Base::CLogger& m_Logger;
    TestSupport::CTempDir m_Dir;
};

TEST_F(LoggerTest, LineFormats)
{
    const uint32_t uResources = m_Logger.AddSystem("Resources");
    EXPECT_EQ(uResources, 4u);
    EXPECT_EQ(m_Logger.AddSystem("Resources"), 4u);
    EXPECT_EQ(m_Logger.AddSystem("System"), 8u);

    struct SCase
    {
        uint32_t m_uMask;
        int32_t m_iLevel;
        const char* m_szLine;
    };
    const SCase Cases[] = {
        {0, Base::LogLevel::Information, "[Information] text"},
        {0, Base::LogLevel::CriticalError, "[Critical Error] text"},
        {1, Base::LogLevel::Error, "[][Error] text"}, // the assertions' unnamed system
        {2, Base::LogLevel::Warning, "[Assert][Warning] text"},
        {4, Base::LogLevel::Warning, "[Resources][Warning] text"},
        {6, Base::LogLevel::Information, "[Resources][Information] text"}, // highest bit names it
        {8 | 1, Base::LogLevel::Error, "[System][Error] text"},
        {1u << 20, Base::LogLevel::Information, "[][Information] text"}, // a bit never registered
    };
    CLineListener Listener;
    m_Logger.AddListener(&Listener);
    for (const SCase& Case : Cases)
        m_Logger.Log("text", Case.m_iLevel, Case.m_uMask);
    m_Logger.RemoveListener(&Listener);

    ASSERT_EQ(Listener.m_Lines.size(), std::size(Cases));
    ASSERT_EQ(m_Logger.GetPendingCount(), std::size(Cases)); // no log file yet
    for (size_t i = 0; i < std::size(Cases); ++i)
    {
        EXPECT_EQ(Listener.m_Lines[i], Cases[i].m_szLine) << i;
        EXPECT_EQ(m_Logger.FormatLog(i), Cases[i].m_szLine) << i;
    }

    m_Logger.Log("after", 0, 0);
    EXPECT_EQ(Listener.m_Lines.size(), std::size(Cases)); // removed listeners hear nothing
}

// A text from outside (a player's name read from a save) cannot drive the
// reader's terminal or forge a line: its control characters are escaped,
// the log's own line feeds and tabs are kept.
TEST_F(LoggerTest, ControlCharactersAreEscaped)
{
    const struct
    {
        std::string m_strText;
        const char* m_szLine;
    } kCases[] = {
        {"Ev\x1b[31mil", "[Information] Ev\\x1B[31mil"},
        {"back\rforged", "[Information] back\\x0Dforged"},
        {std::string("nul\0bell\a del\x7f", 14), "[Information] nul\\x00bell\\x07 del\\x7F"},
        {"two\nlines\tand a tab", "[Information] two\nlines\tand a tab"},
        {"caf\xc3\xa9", "[Information] caf\xc3\xa9"},
    };
    SetLogFolder(m_Dir.GetPath());
    CLineListener Listener;
    m_Logger.AddListener(&Listener);
    for (const auto& Case : kCases)
        m_Logger.Log(Case.m_strText, Base::LogLevel::Information, 0);
    m_Logger.RemoveListener(&Listener);
    std::string strFile;
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        EXPECT_EQ(Listener.m_Lines[i], kCases[i].m_szLine) << i;
        strFile += std::string(kCases[i].m_szLine) + "\r\n";
    }
    // In the file, the kept line feed ends its line as every line ends.
    const size_t LineFeed = strFile.find("two\nlines");
    ASSERT_NE(LineFeed, std::string::npos);
    strFile.insert(LineFeed + 3, "\r");
    EXPECT_EQ(LogText(), strFile);
    // Names quoted in a line escape the line feed as well.
    EXPECT_EQ(Base::EscapeControls("Ev\nil\t"), "Ev\\x0Ail\\x09");
}

TEST_F(LoggerTest, LevelOutOfRangeIsReported)
{
    TestSupport::CAssertionRecorder Recorder;
    m_Logger.Log("odd", 7, 0);
    EXPECT_EQ(m_Logger.FormatLog(0), "[7] odd");
    EXPECT_EQ(Recorder.GetReports(),
              (std::vector<std::string>{"_index < Size failed\n  \nin  at line 0",
                                        "_index < m_Size failed\n Reading out of initialized array \nin  at line 0"}));
}

TEST_F(LoggerTest, SystemRegistrationLimits)
{
    TestSupport::CAssertionRecorder Recorder;
    EXPECT_EQ(m_Logger.AddSystem(""), 1u);
    EXPECT_EQ(Recorder.GetReports(),
              std::vector<std::string>{"_strSystemName != \"\" failed\n cannot add unamed System \nin  at line 0"});
    Recorder.Clear();

    // Two at construction, 29 more fill the 31 named systems without a report.
    for (uint32_t i = 2; i < 31; ++i)
        EXPECT_EQ(m_Logger.AddSystem(Base::CString("S" + std::to_string(i))), 1u << i);
    EXPECT_EQ(Recorder.GetCount(), 0u);

    EXPECT_EQ(m_Logger.AddSystem("S31"), 1u << 31);
    EXPECT_TRUE(Recorder.Contains("cannot add more systems"));
    Recorder.Clear();
    EXPECT_EQ(m_Logger.AddSystem("S32"), 0u); // no bit left
    EXPECT_TRUE(Recorder.Contains("cannot add more systems"));
    EXPECT_TRUE(Recorder.Contains("m_Size < Size failed"));
    EXPECT_EQ(m_Logger.AddSystem("S5"), 1u << 5); // known names still answer
}

TEST_F(LoggerTest, PendingLinesAreWrittenOnceTheFolderIsKnown)
{
    m_Logger.Log("early one", 0, 0);
    m_Logger.Log("early two", Base::LogLevel::Warning, 0);
    EXPECT_FALSE(fs::exists(m_Dir.Join("event.log")));

    SetLogFolder(m_Dir.GetPath());
    m_Logger.Log("first known", 0, 0);
    EXPECT_EQ(LogText(), "[Information] early one\r\n[Warning] early two\r\n[Information] first known\r\n");
    EXPECT_EQ(m_Logger.GetPendingCount(), 0u);
}

TEST_F(LoggerTest, FirstWriteOfARunTruncatesLaterOnesAppend)
{
    std::ofstream(m_Dir.Join("event.log")) << "previous run\r\n";
    SetLogFolder(m_Dir.GetPath());

    m_Logger.Log("a", 0, 0);
    EXPECT_EQ(LogText(), "[Information] a\r\n");
    // A text's own line feeds end their lines as every line of the file ends.
    m_Logger.Log("b\nsecond line\n\nafter a blank one", 0, 0);
    EXPECT_EQ(LogText(), "[Information] a\r\n[Information] b\r\nsecond line\r\n\r\nafter a blank one\r\n");

    m_Logger.Restart(); // the next run
    m_Logger.Log("c", 0, 0);
    EXPECT_EQ(LogText(), "[Information] c\r\n");
}

TEST_F(LoggerTest, FlushFiltersByLevelAndSystem)
{
    const uint32_t uResources = m_Logger.AddSystem("Resources");
    const uint32_t uSystem = m_Logger.AddSystem("System");
    m_Logger.Log("plain warning", Base::LogLevel::Warning, 0);
    m_Logger.Log("resource info", Base::LogLevel::Information, uResources);
    m_Logger.Log("resource error", Base::LogLevel::Error, uResources);
    m_Logger.Log("system error", Base::LogLevel::Error, uSystem);

    const Base::CFileName Filtered(Base::CString(m_Dir.Join("filtered.log")));
    m_Logger.Flush(Filtered, Base::LogLevel::Warning, uResources, false);
    EXPECT_EQ(ReadRaw(m_Dir.Join("filtered.log")),
              "[Warning] plain warning\r\n[Resources][Error] resource error\r\n");
    EXPECT_EQ(m_Logger.GetPendingCount(), 4u);

    Base::CArray<Base::CString> Lines;
    m_Logger.CollectLines(Lines, Base::LogLevel::Error, uSystem);
    ASSERT_EQ(Lines.GetSize(), 1u);
    EXPECT_EQ(Lines[0], "[System][Error] system error");

    m_Logger.Flush(Base::CFileName(), 0, Base::CLogger::AllSystems, true); // invalid name: nothing happens
    EXPECT_EQ(m_Logger.GetPendingCount(), 4u);
    m_Logger.ClearLogs();
    EXPECT_EQ(m_Logger.GetPendingCount(), 0u);
}

TEST_F(LoggerTest, UnwritableFolderKeepsLinesAndWarnsOnce)
{
    const std::string strFolder = m_Dir.Join("not yet");
    SetLogFolder(strFolder);
    testing::internal::CaptureStderr();
    m_Logger.Log("one", 0, 0);
    m_Logger.Log("two", 0, 0);
    const std::string strErrors = testing::internal::GetCapturedStderr();

    // The failure's own reports are not added to the pending lines.
    EXPECT_EQ(m_Logger.GetPendingCount(), 2u);
    // The path as the system writes it, with forward slashes.
    EXPECT_EQ(strErrors, "Warning: cannot write the log file " + strFolder + "/event.log; its lines are kept in memory.\n");

    fs::create_directory(strFolder);
    m_Logger.Log("three", 0, 0);
    EXPECT_EQ(ReadRaw(strFolder + "/event.log"), "[Information] one\r\n[Information] two\r\n[Information] three\r\n");
}

// What stands where the log goes, when that is no regular file, is neither
// followed nor written nor waited on: stderr says what it is, the lines stay
// in memory, and once the way is clear the file takes them all.
TEST_F(LoggerTest, NoFileInTheLogsPlaceIsToldAndLeftAlone)
{
    const std::string strLog = m_Dir.Join("event.log");
    const std::string strTarget = m_Dir.Join("precious.txt");
    struct SCase
    {
        const char* m_szWhat;
        std::function<void()> m_Make;
    };
    const SCase kCases[] = {
        {"a symbolic link", [&] { fs::create_symlink(strTarget, strLog); }},
        {"a symbolic link", [&] { fs::create_symlink(m_Dir.Join("nothing yet"), strLog); }},
        {"a named pipe", [&] { ASSERT_EQ(mkfifo(strLog.c_str(), 0600), 0); }},
        {"a folder", [&] { fs::create_directory(strLog); }},
        // The first write would empty the other name's content.
        {"a file with another name elsewhere (a hard link)", [&] { fs::create_hard_link(strTarget, strLog); }},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szWhat);
        m_Logger.Restart();
        std::ofstream(strTarget, std::ios::binary) << "kept as it is";
        Case.m_Make();
        // A reader on the pipe, so that a writer that opened it would not
        // wait but write into it.
        const int iReader = fs::is_fifo(fs::symlink_status(strLog)) ? open(strLog.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        SetLogFolder(m_Dir.GetPath());
        testing::internal::CaptureStderr();
        m_Logger.Log("one", 0, 0);
        m_Logger.Log("two", 0, 0);
        const std::string strErrors = testing::internal::GetCapturedStderr();

        EXPECT_EQ(strErrors, "Warning: cannot write the log file " + strLog + ": " + Case.m_szWhat +
                                 " stands there, which is neither followed nor written; its lines are kept in "
                                 "memory.\n");
        EXPECT_EQ(m_Logger.GetPendingCount(), 2u);
        EXPECT_EQ(ReadRaw(strTarget), "kept as it is");
        EXPECT_FALSE(fs::exists(m_Dir.Join("nothing yet")));
        if (iReader >= 0)
        {
            char szRead[64];
            EXPECT_LE(read(iReader, szRead, sizeof(szRead)), 0) << "the log was written into the pipe";
            close(iReader);
        }

        fs::remove(strLog);
        m_Logger.Log("three", 0, 0);
        EXPECT_EQ(LogText(), "[Information] one\r\n[Information] two\r\n[Information] three\r\n");
        fs::remove(strLog);
        Base::CLogger::GetLogFileName() = Base::CFileName();
    }
}

// The file stays open between lines, yet each line goes where the log's path
// leads then: a file moved away, replaced by a link or given a second name
// meanwhile is not written on; a folder changed takes the lines from then on;
// and a process that ends without a word has every line it logged there.
TEST_F(LoggerTest, EachLineGoesWhereThePathLeadsAndNoneWaitsInUs)
{
    const std::string strLog = m_Dir.Join("event.log");
    const std::string strMoved = m_Dir.Join("moved.log");
    SetLogFolder(m_Dir.GetPath());
    m_Logger.Log("one", 0, 0);
    fs::rename(strLog, strMoved);
    m_Logger.Log("two", 0, 0);
    EXPECT_EQ(ReadRaw(strMoved), "[Information] one\r\n");
    EXPECT_EQ(LogText(), "[Information] two\r\n");

    const struct
    {
        const char* m_szWhat;
        std::function<void()> m_Make;
        std::function<void()> m_Clear;
    } kCases[] = {
        {"a symbolic link",
         [&] {
             fs::remove(strLog);
             fs::create_symlink(strMoved, strLog);
         },
         [&] { fs::remove(strLog); }},
        {"a file with another name elsewhere (a hard link)", [&] { fs::create_hard_link(strLog, m_Dir.Join("b")); },
         [&] { fs::remove(m_Dir.Join("b")); }},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szWhat);
        Case.m_Make();
        const std::string strDuring = LogText();
        testing::internal::CaptureStderr();
        m_Logger.Log("kept", 0, 0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(Case.m_szWhat), std::string::npos);
        EXPECT_EQ(LogText(), strDuring);
        Case.m_Clear();
        m_Logger.Log("after", 0, 0);
        EXPECT_EQ(m_Logger.GetPendingCount(), 0u);
        EXPECT_TRUE(LogText().ends_with("[Information] kept\r\n[Information] after\r\n")) << LogText();
    }
    EXPECT_EQ(ReadRaw(strMoved), "[Information] one\r\n");

    const std::string strOther = m_Dir.Join("other");
    fs::create_directory(strOther);
    const std::string strOld = LogText();
    SetLogFolder(strOther);
    m_Logger.Log("elsewhere", 0, 0);
    EXPECT_EQ(LogText(), strOld);
    EXPECT_EQ(ReadRaw(strOther + "/event.log"), "[Information] elsewhere\r\n");

    const pid_t Child = fork();
    if (Child == 0)
    {
        m_Logger.Log("last words", 0, 0);
        _exit(0);
    }
    int iStatus = 0;
    ASSERT_EQ(waitpid(Child, &iStatus, 0), Child);
    EXPECT_EQ(ReadRaw(strOther + "/event.log"), "[Information] elsewhere\r\n[Information] last words\r\n");
}

// While the log cannot be written, each line costs one attempt, not a pass
// over every line kept since: lines logged with a folder in the log's place
// went from a few hundred a second to a few a second as they piled up. The
// file still takes them all, in order, once it can be written.
TEST_F(LoggerTest, ALogThatCannotBeWrittenCostsEachLineLittle)
{
    constexpr int Count = 20000;
    const std::string strLog = m_Dir.Join("event.log");
    fs::create_directory(strLog);
    SetLogFolder(m_Dir.GetPath());
    const TestSupport::SChildCost Cost = TestSupport::RunInChild(
        [&] {
            const int iStderr = dup(2);
            const int iNull = open("/dev/null", O_WRONLY);
            dup2(iNull, 2);
            const Base::CString strPadding(90, '.');
            for (int i = 0; i < Count; ++i)
                m_Logger.Log(Base::CString(std::to_string(i)) + strPadding, 0, 0);
            dup2(iStderr, 2);
            fs::remove(strLog);
            m_Logger.Log("last", 0, 0);
            const std::string strText = LogText();
            const std::string strEnd =
                "[Information] " + std::to_string(Count - 1) + strPadding + "\r\n[Information] last\r\n";
            return m_Logger.GetPendingCount() == 0 &&
                   strText.rfind("[Information] 0" + strPadding + "\r\n[Information] 1" + strPadding, 0) == 0 &&
                   strText.size() > strEnd.size() &&
                   strText.compare(strText.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
        },
        60);
    EXPECT_TRUE(Cost.m_bSucceeded);
}

// A file that opens but takes no more (a full disk) costs each line little
// too, and takes no part of a line it could not take whole: once there is
// room again, it is tried again within as many lines as were waiting, and
// then holds every line once, in order.
TEST_F(LoggerTest, AFullDiskCostsEachLineLittleAndCutsNoLine)
{
    constexpr int Count = 20000;
    SetLogFolder(m_Dir.GetPath());
    const TestSupport::SChildCost Cost = TestSupport::RunInChild(
        [&] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit Limit = {};
            getrlimit(RLIMIT_FSIZE, &Limit);
            rlimit Full = Limit;
            Full.rlim_cur = 64 * 1024 + 50;
            setrlimit(RLIMIT_FSIZE, &Full);
            const int iStderr = dup(2);
            const int iNull = open("/dev/null", O_WRONLY);
            dup2(iNull, 2);
            const Base::CString strPadding(90, '.');
            for (int i = 0; i < Count; ++i)
                m_Logger.Log(Base::CString(std::to_string(i)) + strPadding, 0, 0);
            dup2(iStderr, 2);
            setrlimit(RLIMIT_FSIZE, &Limit);
            int Later = 0;
            for (const size_t Waiting = m_Logger.GetPendingCount(); Later <= int(Waiting);)
            {
                m_Logger.Log("later " + Base::CString(std::to_string(Later++)), 0, 0);
                if (m_Logger.GetPendingCount() == 0)
                    break;
            }
            std::string strExpected;
            for (int i = 0; i < Count; ++i)
                strExpected += "[Information] " + std::to_string(i) + strPadding + "\r\n";
            for (int i = 0; i < Later; ++i)
                strExpected += "[Information] later " + std::to_string(i) + "\r\n";
            return m_Logger.GetPendingCount() == 0 && LogText() == strExpected;
        },
        60);
    EXPECT_TRUE(Cost.m_bSucceeded);
}

// Numbered lines of 40 bytes in the file, the "\r\n" included.
std::string NumberedText(int _i)
{
    std::string strNumber = std::to_string(_i);
    return "line " + std::string(6 - strNumber.size(), '0') + strNumber + std::string(13, '.');
}

// The lines that say what was cut, and the numbers they give in all.
size_t SumCuts(const std::string& _strText, uint64_t& _uLines, uint64_t& _uBytes)
{
    const std::string strTag = "[Warning] ";
    const std::string strRest = " bytes) cut here: the log keeps its first and last lines within 4096 bytes\r\n";
    size_t Count = 0;
    for (size_t At = _strText.find(" lines ("); At != std::string::npos; At = _strText.find(" lines (", At + 1))
    {
        const size_t Start = _strText.rfind('\n', At) + 1;
        const size_t End = _strText.find('\n', At) + 1;
        const std::string strLine = _strText.substr(Start, End - Start);
        EXPECT_EQ(strLine.rfind(strTag, 0), 0u) << strLine;
        EXPECT_NE(strLine.find(strRest), std::string::npos) << strLine;
        _uLines += std::stoull(strLine.substr(strTag.size()));
        _uBytes += std::stoull(_strText.substr(At + 8));
        ++Count;
    }
    return Count;
}

// A log written on and on stays within its cap, whether it is written line by
// line or its lines waited in memory while the file could not be written:
// the first lines, one line saying how many were cut, then the latest lines
// in order, every line either kept whole or counted as cut.
TEST_F(LoggerTest, KeepsItsStartAndEndWithinTheCap)
{
    constexpr uint64_t Cap = 4096;
    constexpr int Count = 1000;
    for (const bool bPending : {false, true})
    {
        SCOPED_TRACE(bPending ? "waiting in memory" : "written at once");
        m_Logger.Restart();
        ASSERT_TRUE(m_Logger.SetFileCap(Cap));
        const std::string strFolder = m_Dir.Join(bPending ? "later" : "now");
        if (!bPending)
            fs::create_directory(strFolder);
        SetLogFolder(strFolder);
        testing::internal::CaptureStderr();
        for (int i = 0; i < Count; ++i)
            m_Logger.Log(NumberedText(i), 0, 0);
        testing::internal::GetCapturedStderr();
        if (bPending)
        {
            uint64_t uPendingBytes = 0;
            Base::CArray<Base::CString> Lines;
            m_Logger.CollectLines(Lines, 0, Base::CLogger::AllSystems);
            // The texts, without their tags.
            for (const Base::CString& strLine : Lines)
                uPendingBytes += strLine.size() - (strLine.find("] ") + 2);
            EXPECT_LE(uPendingBytes, Cap);
            fs::create_directory(strFolder);
            m_Logger.Log(NumberedText(Count), 0, 0);
        }
        const int Last = bPending ? Count : Count - 1;
        const std::string strText = ReadRaw(strFolder + "/event.log");
        EXPECT_LE(strText.size(), Cap);
        EXPECT_EQ(strText.rfind("[Information] " + NumberedText(0) + "\r\n", 0), 0u) << strText;
        const std::string strLast = "[Information] " + NumberedText(Last) + "\r\n";
        ASSERT_GE(strText.size(), strLast.size());
        EXPECT_EQ(strText.substr(strText.size() - strLast.size()), strLast) << strText;

        uint64_t uCutLines = 0;
        uint64_t uCutBytes = 0;
        // In memory and in the file, each may have cut lines.
        const size_t Cuts = SumCuts(strText, uCutLines, uCutBytes);
        EXPECT_GE(Cuts, 1u) << strText;
        EXPECT_LE(Cuts, bPending ? 2u : 1u) << strText;
        // Every numbered line is there once, in order, unless it was cut.
        int Next = 0;
        uint64_t uKept = 0;
        for (size_t At = strText.find("line "); At != std::string::npos; At = strText.find("line ", At + 1))
        {
            const int Number = std::stoi(strText.substr(At + 5, 6));
            EXPECT_GE(Number, Next);
            Next = Number + 1;
            ++uKept;
        }
        EXPECT_EQ(uKept + uCutLines, uint64_t(Last + 1)) << strText;
        EXPECT_GT(uCutBytes, 0u);
    }
}

// One text longer than a quarter of the cap keeps its start and its end.
TEST_F(LoggerTest, ALineLongerThanAQuarterOfTheCapKeepsItsStartAndEnd)
{
    ASSERT_TRUE(m_Logger.SetFileCap(4096));
    SetLogFolder(m_Dir.GetPath());
    const std::string strLong = "start" + std::string(100000, 'x') + "end";
    m_Logger.Log(strLong, 0, 0);
    const std::string strText = LogText();
    EXPECT_LE(strText.size(), 1024u + 16u);
    EXPECT_EQ(strText.rfind("[Information] startxxx", 0), 0u);
    EXPECT_EQ(strText.substr(strText.size() - 8), "xxxend\r\n");
    EXPECT_NE(strText.find(" bytes cut here ...] "), std::string::npos);
}

// A long record of many lines, cut to its share of the cap, still ends every
// line of the file with CR LF: the cut never falls between the two.
TEST_F(LoggerTest, ALongRecordOfManyLinesKeepsItsLineEndsWhole)
{
    ASSERT_TRUE(m_Logger.SetFileCap(4096));
    SetLogFolder(m_Dir.GetPath());
    for (const char* szStart : {"a", "ab"})
        m_Logger.Log(szStart + std::string(3000, '\n') + "end", 0, 0);
    const std::string strText = LogText();
    ASSERT_NE(strText.find(" bytes cut here ...] "), std::string::npos);
    for (size_t i = 0; i < strText.size(); ++i)
    {
        if (strText[i] == '\r')
        {
            ASSERT_TRUE(i + 1 < strText.size() && strText[i + 1] == '\n') << "a lone CR at " << i;
        }
        else if (strText[i] == '\n')
        {
            ASSERT_TRUE(i > 0 && strText[i - 1] == '\r') << "a lone LF at " << i;
        }
    }
}

TEST_F(LoggerTest, ACapTooSmallIsRefused)
{
    EXPECT_FALSE(m_Logger.SetFileCap(Base::CLogger::MinimumFileCap - 1));
    EXPECT_EQ(m_Logger.GetFileCap(), Base::CLogger::DefaultFileCap);
    EXPECT_TRUE(m_Logger.SetFileCap(Base::CLogger::MinimumFileCap));
}

TEST_F(LoggerTest, ListenerThatLogsDoesNotRecurse)
{
    class CEchoListener : public Base::CLogger::CListener
    {
    public:
        void Call(const Base::CString& _strLine) override
        {
            m_Lines.push_back(_strLine);
            Base::CLogger::GetInstance().Log("echo", 0, 0);
        }
        std::vector<std::string> m_Lines;
    } Listener;
    SetLogFolder(m_Dir.GetPath());
    m_Logger.AddListener(&Listener);
    m_Logger.Log("said", 0, 0);
    m_Logger.RemoveListener(&Listener);
    EXPECT_EQ(Listener.m_Lines, std::vector<std::string>{"[Information] said"});
    EXPECT_EQ(LogText(), "[Information] said\r\n[Information] echo\r\n");
}

TEST_F(LoggerTest, AssertionsAndExceptionsReachTheLogFile)
{
    SetLogFolder(m_Dir.GetPath());
    Base::Assert(true, "never", "", 0);
    Base::Assert(false, "m_pStateMachine", "", 0);
    {
        // Tests may still take the reports for themselves.
        TestSupport::CAssertionRecorder Recorder;
        Base::Assert(false, "recorded only", "", 0);
        EXPECT_EQ(Recorder.GetCount(), 1u);
    }
    Base::CFileNotFoundException Error("m_pFile", "Cannot open file Data/x.ahs for read.");
    Base::AssertMsg(false, "bPlaced", "said where", "Menu.zrass", 12);
    // One line each, under the assertions' own tag, a place only where one
    // was given; a message's own line feeds keep it on its line too.
    Base::AssertMsg(false, "bTwo", "first\nsecond", "", 0);
    EXPECT_EQ(LogText(), "[Assert][Error] m_pStateMachine failed\r\n"
                         "[Assert][Error] m_pFile failed: Cannot open file Data/x.ahs for read.\r\n"
                         "[Assert][Error] bPlaced failed: said where in Menu.zrass at line 12\r\n"
                         "[Assert][Error] bTwo failed: first second\r\n");
}

// A message too long for a report is cut, never the place after it: a place
// given stays whole, and no part of an unknown one shows.
TEST_F(LoggerTest, ALongReportKeepsItsPlaceWholeOrShowsNone)
{
    SetLogFolder(m_Dir.GetPath());
    for (size_t Length = 4050; Length < 4100; ++Length)
        Base::AssertMsg(false, "bLong", std::string(Length, 'm').c_str(), "", 0);
    const std::string strUnplaced = LogText();
    EXPECT_EQ(strUnplaced.find("\nin "), std::string::npos);
    EXPECT_EQ(strUnplaced.find(" at li"), std::string::npos);
    for (size_t Length : {4060u, 5000u})
    {
        m_Logger.Restart();
        Base::AssertMsg(false, "bLong", std::string(Length, 'm').c_str(), "Menu.zrass", 12);
        const std::string strPlaced = LogText();
        ASSERT_GE(strPlaced.size(), 30u);
        EXPECT_EQ(strPlaced.substr(strPlaced.size() - 30), "mmm in Menu.zrass at line 12\r\n") << Length;
    }
}

// A named pipe without a reader where the log goes: the start does not wait
// for one (the alarm ends a process that does).
TEST(LoggerDeathTest, ANamedPipeForTheLogDoesNotHoldTheStart)
{
    TestSupport::CTempDir Dir;
    const std::string strLog = Dir.Join("event.log");
    ASSERT_EQ(mkfifo(strLog.c_str(), 0600), 0);
    EXPECT_EXIT(
        {
            alarm(20);
            Base::CLogger::GetInstance().Restart();
            Base::CLogger::GetLogFileName() = Base::CFileName(Base::CString(strLog));
            Base::CLogger::GetInstance().Log("first line", 0, 0);
            std::fprintf(stderr, "went on\n");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "went on");
}

TEST(LoggerDeathTest, FatalErrorIsInTheLogBeforeTheProcessEnds)
{
    // The child re-runs this test from the start: it takes the parent's
    // folder from the environment instead of making its own.
    const char* szVariable = "OSTRAVEL_TEST_FATAL_LOG_DIR";
    std::unique_ptr<TestSupport::CTempDir> pDir;
    std::string strDir;
    if (const char* szInherited = std::getenv(szVariable))
    {
        strDir = szInherited;
    }
    else
    {
        pDir = std::make_unique<TestSupport::CTempDir>();
        strDir = pDir->GetPath();
        setenv(szVariable, strDir.c_str(), 1);
    }
    EXPECT_EXIT(
        {
            Base::CLogger::GetInstance().Restart();
            Base::CLogger::GetLogFileName() = Base::CFileName(Base::CString(strDir + "/event.log"));
            Base::FatalError("cond", "no way on");
        },
        testing::ExitedWithCode(255), "no way on");
    unsetenv(szVariable);
    EXPECT_EQ(ReadRaw(strDir + "/event.log"), "[Assert][Error] cond failed: no way on\r\n");
}
} // namespace
