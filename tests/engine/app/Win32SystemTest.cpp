#include "engine/app/Win32System.h"

#include "base/File.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/Logger.h"
#include "engine/app/InputManager.h"
#include "engine/app/Win32Console.h"
#include "engine/render/D3D9Renderer.h"
#include "platform/gl/Api.h"
#include "platform/posix/CrashHandler.h"
#include "platform/posix/Launcher.h"
#include "platform/sdl/Window.h"
#include "tests/engine/app/AppTestSupport.h"
#include "tests/support/AppFixture.h"
#include "tests/support/TestSupport.h"

namespace AppTest
{
namespace
{
using Engine::CWin32System;
using Engine::Language::Type;

TEST(Win32System, OpenGLOnlyByItsExactName)
{
    CWin32System System;
    EXPECT_TRUE(System.SelectRenderer("OpenGL"));
    EXPECT_TRUE(System.IsOpenGLSelected());
    // The refused name also cancels the earlier choice: OpenGL was selected two lines above and no
    // longer is after this call.
    EXPECT_FALSE(System.SelectRenderer("opengl"));
    EXPECT_FALSE(System.IsOpenGLSelected());
    EXPECT_FALSE(System.SelectRenderer(""));
}

// A GL loader that hides a single function and passes each other name on to SDL. The context can
// thus be made as usual, and it is the lookup of the buffer functions that comes up short.
void* WithoutBufferObjects(const char* _szName)
{
    return std::string(_szName) == "glBindBufferARB" ? nullptr : SDL_GL_GetProcAddress(_szName);
}

// "-renderer OpenGL" on a driver without the ARB buffer functions: a warning
// with the reason, and the default renderer draws instead of the program
// ending.
TEST(Win32System, OpenGLWithoutBufferFunctionsFallsBackToTheDefaultRenderer)
{
    TestSupport::CAssertionRecorder Recorder;
    TestSupport::CLogRecorder Log;
    CWin32System System;
    ASSERT_TRUE(System.SelectRenderer("OpenGL"));
    System.CreateMainWindow("Main", 0, 0, 160, 120);
    ASSERT_NE(System.GetMainSDLWindow(), nullptr);
    // The renderer was selected before the window was made, and the window has to carry the OpenGL
    // flag because of it.
    EXPECT_NE(SDL_GetWindowFlags(System.GetMainSDLWindow()) & SDL_WINDOW_OPENGL, 0u);
    // The default loader applies beyond this system object, so it is reset directly after the one
    // creation that needs it, ahead of the assertions that could leave the test early.
    Platform::GL::SetDefaultLoader(&WithoutBufferObjects);
    Engine::CRenderer* pRenderer = System.CreateRenderer({160, 120}, {160, 120}, false);
    Platform::GL::SetDefaultLoader(nullptr);
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_NE(Base::DynamicCast<Engine::CD3D9Renderer>(pRenderer), nullptr);
    // Where no GL context can be made at all the reason differs, but the
    // outcome is the same.
    EXPECT_TRUE(Log.Contains("OpenGL renderer unavailable ("));
    // The missing function can matter only if a context was made, so the version message is
    // checked just in that case.
    if (!Log.Contains("context cannot be created"))
    {
        EXPECT_TRUE(Log.Contains("Incompatible OpenGL version, try to update your graphic drivers or launch with "
                                 "DirectX renderer"));
    }
    pRenderer->Release();
    System.DestroyRenderer(pRenderer);
}

TEST(Win32System, LanguageFromTheLocale)
{
    // Each row gives a locale, the language expected for it, the main and sub codes as logged, and
    // whether a report is due. The sub code can decide the result: pt_BR and pt_PT share main code
    // 22, but sub 1 gives Brazilian Portuguese while sub 2 falls back to English with a report.
    const struct
    {
        const char* m_szLocale;
        Type m_Language;
        const char* m_szCodes;
        bool m_bAssertion;
    } Rows[] = {
        {"fr_FR.UTF-8", Engine::Language::French, "12 sub: 1", false},
        {"en_US.UTF-8", Engine::Language::English, "9 sub: 1", false},
        {"es_MX", Engine::Language::Spanish, "10 sub: 2", false},
        {"de_AT", Engine::Language::German, "7 sub: 3", false},
        {"it_IT", Engine::Language::Italian, "16 sub: 1", false},
        {"nl_NL", Engine::Language::Dutch, "19 sub: 1", false},
        {"pt_BR.UTF-8", Engine::Language::BrazilianPortuguese, "22 sub: 1", false},
        {"pt_PT.UTF-8", Engine::Language::English, "22 sub: 2", true},
        {"sv_SE", Engine::Language::Swedish, "29 sub: 1", false},
        // No language named at all: English without a report, as users of
        // those locales expect.
        {"C", Engine::Language::English, "0 sub: 0", false},
        {"C.UTF-8", Engine::Language::English, "0 sub: 0", false},
        {"POSIX", Engine::Language::English, "0 sub: 0", false},
        {"", Engine::Language::English, "0 sub: 0", false},
        {"ja_JP.UTF-8", Engine::Language::English, "0 sub: 0", true},
    };
    // The rows set LC_ALL alone. The other two variables are cleared so that the language of the
    // machine running the tests cannot influence the result.
    TestSupport::CScopedEnvironment Messages("LC_MESSAGES", nullptr);
    TestSupport::CScopedEnvironment Lang("LANG", nullptr);
    CWin32System System;
    // All rows share one system object, so the language has to be read from the environment on
    // each call; a remembered first answer would give French for the second row.
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(Row.m_szLocale);
        TestSupport::CScopedEnvironment All("LC_ALL", Row.m_szLocale);
        // Created anew for each row, so that messages and reports of earlier rows are not counted
        // again.
        TestSupport::CLogRecorder Log;
        TestSupport::CAssertionRecorder Recorder;
        EXPECT_EQ(System.GetOSLanguage(), Row.m_Language);
        EXPECT_TRUE(Log.Contains(std::string("[Information] Main OS Language: ") + Row.m_szCodes));
        if (Row.m_bAssertion)
        {
            ASSERT_EQ(Recorder.GetCount(), 1u);
            EXPECT_TRUE(Recorder.Contains(std::string("OS Language not found in ZR, codes are main: ") +
                                          Row.m_szCodes));
        }
        else
            EXPECT_EQ(Recorder.GetCount(), 0u);
    }
}

// The first answer is kept for the life of the object: after the variable moves to the second
// folder, the same system still returns the first. A new system returns the second, so the answer
// is kept per object and not shared.
TEST(Win32System, UserFolderIsAskedOnce)
{
    TestSupport::CTempDir First;
    TestSupport::CTempDir Second;
    CWin32System System;
    {
        TestSupport::CScopedEnvironment DataHome("XDG_DATA_HOME", First.GetPath().c_str());
        EXPECT_EQ(System.GetUserFolder(), Base::CDirName(Base::CString(First.GetPath())));
    }
    TestSupport::CScopedEnvironment DataHome("XDG_DATA_HOME", Second.GetPath().c_str());
    EXPECT_EQ(System.GetUserFolder(), Base::CDirName(Base::CString(First.GetPath())));
    CWin32System Other;
    EXPECT_EQ(Other.GetUserFolder(), Base::CDirName(Base::CString(Second.GetPath())));
}

// A data home holding what the program's names refuse or read otherwise is
// still the user folder, absolute: the log and the saves never go below the
// folder the game was started from.
TEST(Win32System, AUserFolderWithCharactersNamesRefuseStaysAbsolute)
{
    TestSupport::CTempDir Temp;
    for (const char* szOdd : {"%", ":", "?", "|", "\\"})
    {
        const std::string strHome = Temp.Join(std::string("data") + szOdd + "home");
        TestSupport::CScopedEnvironment DataHome("XDG_DATA_HOME", strHome.c_str());
        TestSupport::CAssertionRecorder Recorder;
        CWin32System System;
        const Base::CDirName Folder = System.GetUserFolder();
        EXPECT_FALSE(Folder.GetPath().empty()) << szOdd;
        EXPECT_FALSE(Folder.IsRelative()) << szOdd;
        // Converting back to a platform path must return the odd character unchanged. With "%" the
        // home ends in "data%home", and the result has to end in "data%home/Studio".
        EXPECT_EQ(Base::CFile::GetPlatformPath(Folder + Base::CDirName("Studio")), strHome + "/Studio") << szOdd;
        EXPECT_EQ(Recorder.GetCount(), 0u) << szOdd;
    }
}

// Replaces the function that starts programs for as long as it lives, and records the calls
// instead of starting anything. The spawner is a plain function pointer without an object behind
// it, so the record and the result to return are static. Because of that, two recorders alive at
// once would share one list.
class CRecordingSpawner
{
public:
    // The list outlives the object, so it is emptied here; otherwise calls from an earlier
    // recorder would be counted.
    CRecordingSpawner() : m_pPrevious(Platform::Posix::SetSpawner(&Spawn)) { Calls().clear(); }
    ~CRecordingSpawner() { Platform::Posix::SetSpawner(m_pPrevious); }

    static std::vector<std::vector<std::string>>& Calls()
    {
        static std::vector<std::vector<std::string>> s_Calls;
        return s_Calls;
    }
    // What the replaced spawner returns. The constructor does not reset it, so a test that sets it
    // to false has to set it back.
    static inline bool s_bSucceed = true;

private:
    static bool Spawn(const std::string& _strProgram, const std::vector<std::string>& _Arguments)
    {
        // Program and arguments go into one list with the program first, so a test can compare a
        // whole call at once.
        std::vector<std::string> Call{_strProgram};
        Call.insert(Call.end(), _Arguments.begin(), _Arguments.end());
        Calls().push_back(Call);
        return s_bSucceed;
    }
    Platform::Posix::Spawner m_pPrevious;
};

TEST(Win32System, OpenURLOnlyForPlainWebAddressesAndNeverThroughAShell)
{
    CRecordingSpawner Spawner;
    TestSupport::CLogRecorder Log;
    CWin32System System;
    // The address holds characters that a shell would act on, "$(", ")", ";" and "&". It has to
    // arrive as one unchanged argument, which shows that no shell splits or expands it.
    const std::string strAddress = "http://example.org/page?a=1&b=$(reboot);x";
    System.OpenURL(strAddress);
    ASSERT_EQ(CRecordingSpawner::Calls().size(), 1u);
    EXPECT_EQ(CRecordingSpawner::Calls()[0], (std::vector<std::string>{"xdg-open", strAddress}));

    for (const char* szIgnored : {"https://example.org", "HTTP://example.org", "ftp://example.org",
                                  "http:/example.org", "", "file:///etc/passwd", "-http://x"})
        System.OpenURL(szIgnored);
    EXPECT_EQ(CRecordingSpawner::Calls().size(), 1u);
    EXPECT_EQ(Log.Count("Web address refused"), 0u);

    const std::string Refused[] = {"http://a b", "http://a\tb", "http://a\nb", "http://a\rb",
                                   std::string("http://a\0b", 10), "http://a\x7f"};
    for (const std::string& strRefused : Refused)
        System.OpenURL(strRefused);
    EXPECT_EQ(CRecordingSpawner::Calls().size(), 1u);
    EXPECT_EQ(Log.Count("[Warning] Web address refused: it holds blanks or control characters"), 6u);

    CRecordingSpawner::s_bSucceed = false;
    System.OpenURL("http://example.org");
    CRecordingSpawner::s_bSucceed = true;
    EXPECT_TRUE(Log.Contains("[Warning] Cannot open the web address http://example.org"));
}

TEST(Win32System, MainWindowOnceAndBeforeTheRenderer)
{
    TestSupport::CAssertionRecorder Recorder;
    CWin32System System;
    // Without a window there is no renderer and the result is null, unlike the input manager
    // below, which is reported but still made.
    EXPECT_EQ(System.CreateRenderer({1024, 768}, {1024, 768}, false), nullptr);
    EXPECT_TRUE(Recorder.Contains("A main window has to be created before you can create a renderer"));
    EXPECT_EQ(System.GetMainSDLWindow(), nullptr);
    Recorder.Clear();
    // Reported, and made anyway on no window at all.
    std::unique_ptr<Engine::CInputManager> pEarly(System.CreateInputManager());
    EXPECT_NE(pEarly, nullptr);
    EXPECT_TRUE(Recorder.Contains("A main window has to be created before you can create an inputmanager"));
    // The early manager goes before the real window is made, and the reports are cleared so that
    // the count of zero below covers just the creation of that window.
    pEarly.reset();
    Recorder.Clear();

    System.CreateMainWindow("Main", 0, 0, 320, 240);
    ASSERT_NE(System.GetMainWindowID(), 0u);
    ASSERT_NE(System.GetMainSDLWindow(), nullptr);
    EXPECT_EQ(Recorder.GetCount(), 0u);
    // Number and pointer are kept to show that the refused second creation leaves the first window
    // in place.
    const uint32_t uID = System.GetMainWindowID();
    Platform::SDL::CWindow* pWindow = System.GetMainWindow();

    System.CreateMainWindow("Second", 0, 0, 100, 100);
    ASSERT_EQ(Recorder.GetCount(), 1u);
    EXPECT_TRUE(Recorder.Contains("m_MainWindowID == 0"));
    EXPECT_TRUE(Recorder.Contains("A main window has already been created"));
    EXPECT_EQ(System.GetMainWindowID(), uID);
    EXPECT_EQ(System.GetMainWindow(), pWindow);
    EXPECT_GT(System.GetDesktopWidth(), 0);
    EXPECT_GT(System.GetDesktopHeight(), 0);
    System.HideSystemCursor();
    System.ShowSystemCursor();
}

TEST(Win32System, ConsoleIsOwnedAndWritesPlainTextToAPipe)
{
    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    {
        Engine::CWin32Console Console(Pipe[1]);
        EXPECT_EQ(Console.GetAttributes(), 0x07);
        Console.SetTextColor(0x0C);
        EXPECT_EQ(Console.GetAttributes(), 0x0C);
        // The background takes the upper four bits and the text colour the lower four: 0x0C with
        // background 0x01 becomes 0x1C.
        Console.SetBackgroundColor(0x01);
        EXPECT_EQ(Console.GetAttributes(), 0x1C);
        Console.SetTextColor(0x1A);
        EXPECT_EQ(Console.GetAttributes(), 0x1A);
        Console.Print("no line end");
        Console.PrintLine(" then one");
        Console.ResetColors();
        EXPECT_EQ(Console.GetAttributes(), 0x07);
    }
    // The write end has to be closed before reading. While it is open, read would wait for more
    // data instead of returning 0, and the loop below would never end. Writing everything first
    // works because the short text fits into the pipe's buffer.
    close(Pipe[1]);
    std::string strRead;
    char Buffer[256];
    ssize_t Count = 0;
    while ((Count = read(Pipe[0], Buffer, sizeof(Buffer))) > 0)
        strRead.append(Buffer, static_cast<size_t>(Count));
    close(Pipe[0]);
    // No colour sequences into something that is not a terminal.
    EXPECT_EQ(strRead, "no line end then one\n");

    CWin32System System;
    // The system keeps ownership of the console it returns, so the test does not delete it.
    Engine::CSysConsole* pConsole = System.CreateConsole();
    EXPECT_EQ(System.GetConsole(), pConsole);
    EXPECT_NE(Base::DynamicCast<Engine::CWin32Console>(pConsole), nullptr);
}

TEST(Win32System, ExceptionTexts)
{
    using namespace Platform::Posix::ExceptionCode;
    // Only the access violation uses the addresses and the write flag. Addresses are padded to at
    // least eight hex digits but never cut: 0x401000 is written as 0x00401000, while
    // 0x7ffd12345678 keeps its twelve digits. The last two rows are codes that have no text and
    // give an empty string.
    const struct
    {
        uint32_t m_uCode;
        uintptr_t m_uInstruction;
        uintptr_t m_uAddress;
        bool m_bWrite;
        const char* m_szText;
    } Rows[] = {
        {AccessViolation, 0x401000, 0x10, true,
         "ACCESS_VIOLATION (0xc0000005) at 0x00401000 trying to write address 0x00000010"},
        {AccessViolation, 0x7ffd12345678, 0, false,
         "ACCESS_VIOLATION (0xc0000005) at 0x7ffd12345678 trying to read address 0x00000000"},
        {DatatypeMisalignment, 0, 0, false, "STATUS_DATATYPE_MISALIGNMENT"},
        {Breakpoint, 0, 0, false, "STATUS_BREAKPOINT"},
        {SingleStep, 0, 0, false, "STATUS_SINGLE_STEP"},
        {IllegalInstruction, 0, 0, false, "STATUS_ILLEGAL_INSTRUCTION"},
        {FloatDivideByZero, 0, 0, false, "STATUS_FLOAT_DIVIDE_BY_ZERO"},
        {FloatOverflow, 0, 0, false, "STATUS_FLOAT_OVERFLOW"},
        {FloatUnderflow, 0, 0, false, "STATUS_FLOAT_UNDERFLOW"},
        {IntegerDivideByZero, 0, 0, false, "STATUS_INTEGER_DIVIDE_BY_ZERO"},
        {IntegerOverflow, 0, 0, false, "STATUS_INTEGER_OVERFLOW"},
        {PrivilegedInstruction, 0, 0, false, "STATUS_PRIVILEGED_INSTRUCTION"},
        {FatalAppExit, 0, 0, false, "STATUS_FATAL_APP_EXIT"},
        {FloatInvalidOperation, 0, 0, false, ""},
        {InPageError, 0, 0, false, ""},
    };
    for (const auto& Row : Rows)
    {
        EXPECT_EQ(CWin32System::DescribeException(Row.m_uCode, Row.m_uInstruction, Row.m_uAddress,
                                                  Row.m_bWrite),
                  Row.m_szText);
    }
}

// A file that cannot be opened gives an empty list, which the crash test then catches as a report
// that was not found.
std::vector<std::string> ReadLines(const std::string& _strFileName)
{
    std::vector<std::string> Lines;
    std::ifstream File(_strFileName);
    std::string strLine;
    while (std::getline(File, strLine))
    {
        // Lines may end in a carriage return before the line feed. It is removed so that
        // comparisons see the text alone, and a line holding nothing else becomes empty.
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        Lines.push_back(strLine);
    }
    return Lines;
}
} // namespace

// Outside the anonymous namespace, so the call stack can name them. The bad
// addresses are the point of these two, so GCC's bounds warning on them is
// silenced here only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
[[gnu::noinline]] void WriteToBadAddress()
{
    *reinterpret_cast<volatile int*>(uintptr_t{0x10}) = 1;
}

// Kept out of line so that it has a frame of its own for the call stack to name. The volatile read
// has to take place even though the caller ignores the value.
[[gnu::noinline]] int ReadFromBadAddress()
{
    return *reinterpret_cast<volatile int*>(uintptr_t{0x20});
}
#pragma GCC diagnostic pop

// As a library's failed assertion ends the program. Called through a
// pointer the compiler cannot see through and followed by code it must keep,
// so the call is neither a jump nor the function's last instruction: the
// return address lies inside this function, where the walk names it.
[[gnu::noinline]] void AbortHere()
{
    void (*volatile pAbort)() = &std::abort;
    pAbort();
    __asm__ volatile("");
}

namespace
{
// Runs the fault in a child with a system alive; the child's log is returned.
std::vector<std::string> CrashInChild(void (*_pFault)(), int& _iSignal)
{
    TestSupport::CTempDir Temp;
    const std::string strLog = Temp.Join("event.log");
    // Output still buffered would be copied into the child by the fork and could be written twice.
    fflush(nullptr);
    const pid_t Child = fork();
    if (Child == 0)
    {
        // The crash is intended, so the child alone gives up core files; the parent's limit is
        // unchanged.
        const rlimit NoCore = {0, 0};
        setrlimit(RLIMIT_CORE, &NoCore);
        // The child inherits the parent's logger. It is restarted and pointed at the temporary
        // file before the system exists, so that everything the fault causes to be logged ends up
        // where the parent reads it.
        Base::CLogger::GetInstance().Restart();
        Base::CLogger::GetLogFileName() = Base::CFileName(Base::CString(strLog));
        // Has to be alive when the fault strikes, so it is never deleted; the process ends within
        // the next lines.
        new CWin32System();
        _pFault();
        // Reached only if the fault did not end the process. _exit leaves without running the exit
        // handlers and destructors inherited from the parent, and the parent then sees a normal
        // exit.
        _exit(0);
    }
    int iStatus = 0;
    waitpid(Child, &iStatus, 0);
    // 0 stands for a child that was not ended by a signal. It matches no signal number, so the
    // comparison in the test fails in that case.
    _iSignal = WIFSIGNALED(iStatus) ? WTERMSIG(iStatus) : 0;
    return ReadLines(strLog);
}

void WriteFault()
{
    WriteToBadAddress();
}

// Drops the value read, so that the function fits the table's pointer type, which takes and
// returns nothing.
void ReadFault()
{
    ReadFromBadAddress();
}

void AbortFault()
{
    AbortHere();
}

TEST(Win32SystemCrash, FaultIsLoggedWithItsCallStackThenEndsTheProcess)
{
    const struct
    {
        void (*m_pFault)();
        int m_iSignal;
        const char* m_szReport;
        const char* m_szAccess;
        const char* m_szFunction;
        // A fault's walk starts at the faulting function; an abort's in the C
        // library, which raised the signal for it.
        bool m_bFirstFrame;
    } Rows[] = {
        {&WriteFault, SIGSEGV, "[Error] ACCESS_VIOLATION (0xc0000005) at 0x",
         "trying to write address 0x00000010", "AppTest::WriteToBadAddress()", true},
        {&ReadFault, SIGSEGV, "[Error] ACCESS_VIOLATION (0xc0000005) at 0x",
         "trying to read address 0x00000020", "AppTest::ReadFromBadAddress()", true},
        {&AbortFault, SIGABRT, "[Error] STATUS_FATAL_APP_EXIT", "", "AppTest::AbortHere()", false},
    };
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(Row.m_szFunction);
        int iSignal = 0;
        const std::vector<std::string> Lines = CrashInChild(Row.m_pFault, iSignal);
        // Logging must not swallow the fault: the process still has to die by the signal that
        // belongs to it.
        EXPECT_EQ(iSignal, Row.m_iSignal);
        // The number of lines serves as "not found". The loop compares line beginnings and keeps
        // the last match, and the assertion after it stops the test before a missing report is
        // used as an index.
        size_t uFault = Lines.size();
        for (size_t i = 0; i < Lines.size(); ++i)
        {
            if (Lines[i].rfind(Row.m_szReport, 0) == 0)
                uFault = i;
        }
        ASSERT_LT(uFault, Lines.size());
        EXPECT_NE(Lines[uFault].find(Row.m_szAccess), std::string::npos) << Lines[uFault];
        // The message's own line end leaves an empty line behind it.
        ASSERT_LT(uFault + 2, Lines.size());
        EXPECT_EQ(Lines[uFault + 1], "");
        EXPECT_EQ(Lines[uFault + 2], "[Information] Error Dump:");
        // Counted from the report, the lines are the report itself, an empty one, the heading and
        // then the call stack, so the first frame is at uFault + 3.
        ASSERT_LT(uFault + 3, Lines.size());
        EXPECT_EQ(Lines[uFault + 3].rfind("[Information] ", 0), 0u);
        // For a fault the first frame has to name the function. For the abort, frames of the C
        // library come before it, so any line from the first frame onwards may.
        if (Row.m_bFirstFrame)
            EXPECT_NE(Lines[uFault + 3].find(Row.m_szFunction), std::string::npos) << Lines[uFault + 3];
        else
            EXPECT_TRUE(std::any_of(Lines.begin() + std::ptrdiff_t(uFault + 3), Lines.end(),
                                    [&](const std::string& _strLine) {
                                        return _strLine.find(Row.m_szFunction) != std::string::npos;
                                    }));
    }
}
} // namespace
} // namespace AppTest
