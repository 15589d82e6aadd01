#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Exception.h"
#include "engine/app/Application.h"
#include "engine/app/CommandLineOptions.h"
#include "engine/app/MainActor.h"
#include "engine/resources/ResourceManager.h"
#include "platform/posix/Folders.h"
#include "tests/engine/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

namespace
{
using AppTest::CTestApplication;
using Engine::Language::Type;
namespace ResourceCheck = Engine::ResourceCheck;

struct SCommandLineCase
{
    const char* m_szCommandLine;
    // Written as the "arguments" file when set.
    std::optional<std::string> m_strArguments;
    int32_t m_Width;
    int32_t m_Height;
    bool m_bFullScreen;
    bool m_bVSync;
    const char* m_szRenderer;
    Type m_Language;
    ResourceCheck::Type m_Check;
    const char* m_szDataFolder;
    // Text expected in a log line or an assertion report; empty for none.
    const char* m_szLogged;
    const char* m_szAsserted;
};

TEST(ApplicationCommandLine, OptionsAndArgumentsFile)
{
    const ResourceCheck::Type Master = ResourceCheck::UseMasterFile;
    const SCommandLineCase Cases[] = {
        {"", std::nullopt, 1024, 768, true, true, "", Engine::Language::None, Master, "", "", ""},
        {"-unsafe", std::nullopt, 1024, 768, true, true, "", Engine::Language::None,
         ResourceCheck::None, "", "Unsafe launch", ""},
        {"-vsync", "-windowed\r\n-width\n800", 800, 768, false, true, "", Engine::Language::None,
         Master, "", "", ""},
        // No blank is put in front of the file's text when the line is empty.
        {"", "-novsync -height 600", 1024, 600, true, false, "", Engine::Language::None, Master, "",
         "", ""},
        {"-width 1280 -height 720 -renderer OpenGL -novsync -windowed", std::nullopt, 1280, 720,
         false, false, "OpenGL", Engine::Language::None, Master, "", "", ""},
        {"-novsync -vsync", std::nullopt, 1024, 768, true, true, "", Engine::Language::None, Master,
         "", "", ""},
        // Unknown words are skipped, all named on one warning line.
        {"unknown words  are -skipped -windowed", std::nullopt, 1024, 768, false, true, "",
         Engine::Language::None, Master, "", "Unknown command-line words ignored: unknown words are -skipped",
         ""},
        {"-forcelanguage German", std::nullopt, 1024, 768, true, true, "", Engine::Language::German,
         Master, "", "", ""},
        {"-forcelanguage BrazilianPortuguese -unsafe", std::nullopt, 1024, 768, true, true, "",
         Engine::Language::BrazilianPortuguese, ResourceCheck::None, "", "Unsafe launch", ""},
        {"-forcelanguage german", std::nullopt, 1024, 768, true, true, "", Engine::Language::None,
         Master, "", "", "german language is unkown"},
        {"-forcelanguage Klingon", std::nullopt, 1024, 768, true, true, "", Engine::Language::None,
         Master, "", "", "Klingon language is unkown"},
        {"-datadir " OSTRAVEL_TEST_FIXTURES, std::nullopt, 1024, 768, true, true, "", Engine::Language::None,
         Master, OSTRAVEL_TEST_FIXTURES, "", ""},
        // Sizes that would divide by zero later, or are no number: kept.
        {"-width 0 -height 0", std::nullopt, 1024, 768, true, true, "", Engine::Language::None,
         Master, "", "-width ignored", ""},
        {"-width abc -height 12x", std::nullopt, 1024, 768, true, true, "", Engine::Language::None,
         Master, "", "-height ignored", ""},
        {"-width -5", std::nullopt, 1024, 768, true, true, "", Engine::Language::None, Master, "",
         "-width ignored", ""},
        {"-windowed -width", std::nullopt, 1024, 768, false, true, "", Engine::Language::None,
         Master, "", "-width ignored", ""},
        {"-height 99999999999", std::nullopt, 1024, 768, true, true, "", Engine::Language::None,
         Master, "", "-height ignored", ""},
        // Past the largest window the system opens, the start would end.
        {"-width 16385 -height 20000", std::nullopt, 1024, 768, true, true, "", Engine::Language::None,
         Master, "", "-width ignored: \"16385\" is not a size from 1 to 16384, keeping 1024", ""},
        {"-width 16384 -height 16384", std::nullopt, 16384, 16384, true, true, "", Engine::Language::None,
         Master, "", "", ""},
        // A file at the size limit is read whole, one line per option; a
        // file-sized one beyond it is ignored with a warning.
        {"", "-windowed\r\n" + std::string(64 * 1024 - 29, '\n') + "-width\n800\n-vsync\n", 800, 768,
         false, true, "", Engine::Language::None, Master, "", "", ""},
        {"-width 640", std::string(12u << 20, '\n') + "-windowed", 640, 768, true, true, "",
         Engine::Language::None, Master, "", "more than the 65536 a command line may have", ""},
    };
    TestSupport::CTempDir Folder;
    for (const SCommandLineCase& Case : Cases)
    {
        SCOPED_TRACE(std::string("command line \"") + Case.m_szCommandLine + "\"");
        TestSupport::CLogRecorder Log;
        TestSupport::CAssertionRecorder Recorder;
        CTestApplication App;
        if (Case.m_strArguments)
        {
            App.m_strArgumentsFile = Folder.Join("arguments");
            std::ofstream(App.m_strArgumentsFile, std::ios::binary) << *Case.m_strArguments;
        }
        ASSERT_TRUE(App.Init("Title", "Name", 3, 4, 1024, 768,
                             AppTest::MakeCommandLine(Case.m_szCommandLine)));

        EXPECT_EQ(App.GetWidth(), 1024);
        EXPECT_EQ(App.GetHeight(), 768);
        EXPECT_EQ(App.GetRequestedWidth(), Case.m_Width);
        EXPECT_EQ(App.GetRequestedHeight(), Case.m_Height);
        EXPECT_EQ(App.IsFullScreen(), Case.m_bFullScreen);
        EXPECT_EQ(App.IsVSync(), Case.m_bVSync);
        EXPECT_EQ(App.GetRendererName(), Case.m_szRenderer);
        EXPECT_EQ(App.GetForcedLanguage(), Case.m_Language);
        EXPECT_EQ(App.GetResourceCheck(), Case.m_Check);
        EXPECT_EQ(Engine::GetResourceManager().GetDataFolder(), Base::CDirName(Case.m_szDataFolder));
        if (*Case.m_szLogged != '\0')
        {
            EXPECT_TRUE(Log.Contains(Case.m_szLogged));
        }
        const std::string strLogged = Case.m_szLogged;
        EXPECT_EQ(Log.Contains("Unsafe launch"), strLogged == "Unsafe launch");
        // Each warning is one line, and only where it is due.
        for (const char* szWarning : {"Unknown command-line words", "-datadir:"})
            EXPECT_EQ(Log.Count(szWarning), strLogged.rfind(szWarning, 0) == 0 ? 1u : 0u) << szWarning;
        if (*Case.m_szAsserted != '\0')
        {
            EXPECT_TRUE(Recorder.Contains(Case.m_szAsserted));
        }
        // The engine queues only what exists: the steps that follow the
        // renderer's report it as missing until it is queued too.
        size_t uOthers = 0;
        for (const std::string& strReport : Recorder.GetReports())
            uOthers += strReport.find("missing dependency") == std::string::npos ? 1 : 0;
        EXPECT_EQ(uOthers, *Case.m_szAsserted != '\0' ? 1u : 0u);
    }
}

TEST(ApplicationCommandLine, InitStoresWindowAndNames)
{
    TestSupport::CAssertionRecorder Recorder;
    CTestApplication App;
    App.Init("My Title", "MyGame", 10, 20, 800, 600, Base::CBuffer());
    EXPECT_EQ(App.GetTitle(), "My Title");
    EXPECT_EQ(App.GetApplicationName(), "MyGame");
    EXPECT_EQ(App.GetX(), 10);
    EXPECT_EQ(App.GetY(), 20);
    EXPECT_EQ(App.GetRequestedWidth(), 800);
    EXPECT_EQ(App.GetRequestedHeight(), 600);
    EXPECT_NE(App.GetAdsManager(), nullptr);
    EXPECT_EQ(App.GetRootActor(), App.GetAppInitializer());
    EXPECT_TRUE(App.GetMainActor()->IsActive());
    EXPECT_EQ(Engine::GetApplication(), &App);
    EXPECT_EQ(Engine::CApplication::GetInstance(), &App);
}

// Something that is not a file where the "arguments" file goes is told and
// left unread: a named pipe would hold the start until some writer came.
TEST(ApplicationCommandLine, AnArgumentsPipeIsNotWaitedFor)
{
    TestSupport::CTempDir Folder;
    const std::string strPipe = Folder.Join("arguments");
    ASSERT_EQ(mkfifo(strPipe.c_str(), 0600), 0);
    // A writer that answers the program's reader, if one opens the pipe.
    std::thread Writer([&strPipe] {
        sigset_t Set;
        sigemptyset(&Set);
        sigaddset(&Set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &Set, nullptr);
        const int Fd = open(strPipe.c_str(), O_WRONLY | O_CLOEXEC);
        if (Fd >= 0)
        {
            static const char kText[] = "-windowed";
            [[maybe_unused]] const ssize_t Written = write(Fd, kText, sizeof(kText) - 1);
            close(Fd);
        }
    });
    {
        TestSupport::CLogRecorder Log;
        TestSupport::CAssertionRecorder Recorder;
        CTestApplication App;
        App.m_strArgumentsFile = strPipe;
        ASSERT_TRUE(App.Init("Title", "Name", 0, 0, 1024, 768, AppTest::MakeCommandLine("-novsync")));
        EXPECT_TRUE(App.IsFullScreen());
        EXPECT_FALSE(App.IsVSync());
        EXPECT_EQ(Log.Count("is not a regular file: it is ignored"), 1u);
    }
    // Lets the writer's open end, whatever the program did.
    const int Fd = open(strPipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    Writer.join();
    if (Fd >= 0)
        close(Fd);
}

// The default file is the one beside the program, whatever the working folder.
class CDefaultArgumentsApplication : public Engine::CApplication
{
public:
    Base::CString GetFileName() const { return GetArgumentsFileName(); }
};

TEST(ApplicationCommandLine, ArgumentsFileIsBesideTheProgram)
{
    const std::string strFolder = Platform::Posix::GetProgramFolder();
    ASSERT_FALSE(strFolder.empty());
    const std::string strExpected = strFolder + "arguments";

    CDefaultArgumentsApplication App;
    EXPECT_EQ(App.GetFileName(), strExpected);
}
std::vector<std::string> SplitLines(const std::string& _strText)
{
    std::vector<std::string> Lines;
    std::istringstream Stream(_strText);
    for (std::string strLine; std::getline(Stream, strLine);)
        Lines.push_back(strLine);
    return Lines;
}

// What a newcomer sees without opening the log: each problem of the command
// line on stderr, one line each, and the same line in the log.
TEST(ApplicationCommandLine, ProblemsAreSaidOnStderrInOneLineEach)
{
    const struct
    {
        const char* m_szCommandLine;
        std::vector<std::string> m_Lines;
    } Cases[] = {
        {"-windowed -width 1280 -renderer OpenGL", {}},
        {"-width abc", {"Warning: -width ignored: \"abc\" is not a size from 1 to 16384, keeping 1024"}},
        {"-height 0 -width", {"Warning: -height ignored: \"0\" is not a size from 1 to 16384, keeping 768",
                              "Warning: -width ignored: \"\" is not a size from 1 to 16384, keeping 1024"}},
        {"-height 16385", {"Warning: -height ignored: \"16385\" is not a size from 1 to 16384, keeping 768"}},
        {"-windowed -datadir", {"Warning: -datadir needs a folder after it: reading the data from \"Data\""}},
        {"-fullscreen -w 800", {"Warning: Unknown command-line words ignored: -fullscreen -w 800 (--help lists "
                                "the options)"}},
        {"-renderer opengl", {"Warning: -renderer \"opengl\" is not \"OpenGL\" (names are case-sensitive): "
                              "using Direct3D 9"}},
        {"-renderer Direct3D9", {}},
        {"-renderer Vulkan", {"Warning: -renderer: \"Vulkan\" is not a renderer the program knows (\"OpenGL\", "
                              "\"Direct3D9\"): using Direct3D 9"}},
        {"-forcelanguage Klingon", {"Warning: -forcelanguage: \"Klingon\" is not a language the program knows: "
                                    "using the system's language"}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szCommandLine);
        TestSupport::CLogRecorder Log;
        TestSupport::CAssertionRecorder Recorder;
        CTestApplication App;
        testing::internal::CaptureStderr();
        App.Init("Title", "Name", 0, 0, 1024, 768, AppTest::MakeCommandLine(Case.m_szCommandLine));
        const std::vector<std::string> Lines = SplitLines(testing::internal::GetCapturedStderr());
        EXPECT_EQ(Lines, Case.m_Lines);
        for (const std::string& strLine : Case.m_Lines)
            EXPECT_EQ(Log.Count("[Warning] " + strLine.substr(std::string("Warning: ").size())), 1u) << strLine;
        EXPECT_FALSE(Engine::CApplication::IsQuitting());
    }
}

// A data folder asked for by name that is not there ends the start, saying
// so in the words given (forward slashes), not as the first file missed, and
// with a code of its own; nothing starts.
TEST(ApplicationCommandLine, AMissingDataFolderEndsTheStartSayingSo)
{
    TestSupport::CLogRecorder Log;
    TestSupport::CAssertionRecorder Recorder;
    CTestApplication App;
    const char kProblem[] = "The data folder \"/no/such/folder\" given with -datadir does not exist";
    testing::internal::CaptureStderr();
    ASSERT_NO_THROW(App.Init("Title", "Name", 0, 0, 1024, 768,
                             AppTest::MakeCommandLine("-windowed -datadir /no/such/folder")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("Error: ") + kProblem + "\n");
    EXPECT_EQ(Log.Count(std::string("[Error] ") + kProblem), 1u);
    EXPECT_EQ(Recorder.GetCount(), 0u);
    EXPECT_TRUE(Engine::CApplication::IsQuitting());
    EXPECT_EQ(App.Run(), Engine::CApplication::ExitMissingDataFolder);
    EXPECT_NE(Engine::CApplication::ExitMissingDataFolder, 0);
    EXPECT_NE(Engine::CApplication::ExitMissingDataFolder, 255);
    EXPECT_EQ(App.GetSystem(), nullptr);
    EXPECT_EQ(App.m_uRenderCount, 0u);
}

// A folder whose name holds a blank, in quotes, on the command line as the
// program's entry writes it and in the "arguments" file as a player does.
TEST(ApplicationCommandLine, AQuotedFolderKeepsItsBlanks)
{
    TestSupport::CTempDir Folder;
    const std::string strData = Folder.Join("my games");
    std::filesystem::create_directory(strData);
    const std::string strOption = "-datadir \"" + strData + "\"";
    for (const bool bInFile : {false, true})
    {
        SCOPED_TRACE(bInFile ? "arguments file" : "command line");
        TestSupport::CAssertionRecorder Recorder;
        CTestApplication App;
        if (bInFile)
        {
            App.m_strArgumentsFile = Folder.Join("arguments");
            std::ofstream(App.m_strArgumentsFile, std::ios::binary) << "-windowed\r\n" << strOption << "\r\n";
        }
        ASSERT_NO_THROW(App.Init("Title", "Name", 0, 0, 1024, 768,
                                 AppTest::MakeCommandLine(bInFile ? "-novsync" : strOption.c_str())));
        EXPECT_EQ(Engine::GetResourceManager().GetDataFolder(), Base::CDirName(Base::CString(strData)));
        EXPECT_EQ(App.IsFullScreen(), !bInFile);
    }
}

TEST(ApplicationCommandLine, HelpPrintsTheOptionsAndQuitsWithZero)
{
    // A layer above the engine reads its own words from the same text: they
    // are listed, and not taken for mistakes, value included.
    Engine::GetCommandLineOptions().Add("-TestLayerFile", "FILE", "a file the layer reads");
    Engine::GetCommandLineOptions().Add("-TestLayerSwitch", "", "a switch the layer reads");
    for (const char* szHelp : {"--help", "-help", "-h"})
    {
        SCOPED_TRACE(szHelp);
        TestSupport::CAssertionRecorder Recorder;
        CTestApplication App;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        App.Init("Title", "Name", 0, 0, 1024, 768,
                 AppTest::MakeCommandLine(std::string("-TestLayerFile x.png -windowed -TestLayerSwitch ") + szHelp));
        const std::string strOut = testing::internal::GetCapturedStdout();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        const std::vector<std::string> Lines = SplitLines(strOut);
        ASSERT_FALSE(Lines.empty());
        EXPECT_EQ(Lines[0].rfind("Usage: Name [option]...", 0), 0u) << Lines[0];
        for (const char* szOption : {"  -width PIXELS ", "  -height PIXELS ", "  -windowed ", "  -vsync ", "  -novsync ",
                                     "  -renderer NAME ", "  -datadir FOLDER ", "  -forcelanguage NAME ", "  -unsafe ",
                                     "  --help ", "  -TestLayerFile FILE ", "  -TestLayerSwitch "})
            EXPECT_NE(strOut.find(szOption), std::string::npos) << szOption;
        // One option a line, its help in one column.
        EXPECT_EQ(Lines.size(), 1 + Engine::GetCommandLineOptions().GetOptions().size());
        const size_t Column = Lines[1].find("width of the window");
        ASSERT_NE(Column, std::string::npos);
        EXPECT_EQ(Lines.back().find("a switch the layer reads"), Column);

        // Nothing starts, and the run ends as a clean one.
        EXPECT_TRUE(Engine::CApplication::IsQuitting());
        EXPECT_EQ(App.Run(), 0);
        EXPECT_EQ(App.GetSystem(), nullptr);
        EXPECT_EQ(App.m_uRenderCount, 0u);
    }
}
} // namespace
