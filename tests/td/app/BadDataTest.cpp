// Start-up on damaged data: a missing or damaged parameter or resource-path
// file, a missing game script project or one that does not compile ends
// start-up with one message naming what is wrong, in the log and on stderr,
// and exit code 255, never a hang or a crash. Checked through the harness and
// on the built program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/Exception.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ProgramRun.h"


namespace
{
struct SBadDataCase
{
    const char* m_szName;
    // Under the copied data folder; an empty text removes the file.
    const char* m_szFile;
    const char* m_szText;
    // What the one message says.
    const char* m_szMessage;
    // The compiler's own lines, which the message sends the player to.
    bool m_bCompilerErrors = false;
    // When set, the text replaces this part of the file rather than all of it.
    const char* m_szReplaced = nullptr;
};

void PrintTo(const SBadDataCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

// A copy of the bundled data with one file changed.
class CDataCopy
{
public:
    explicit CDataCopy(const SBadDataCase& _Case) : m_strFolder(m_Temp.Join("Data"))
    {
        std::filesystem::copy(TestSupport::CGameHarness::GetBundledDataFolder(), m_strFolder,
                              std::filesystem::copy_options::recursive);
        const std::string strFile = m_strFolder + "/" + _Case.m_szFile;
        if (_Case.m_szReplaced != nullptr)
        {
            std::ifstream In(strFile, std::ios::binary);
            std::string strText((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
            In.close();
            const size_t uAt = strText.find(_Case.m_szReplaced);
            EXPECT_NE(uAt, std::string::npos) << _Case.m_szReplaced;
            if (uAt != std::string::npos)
                strText.replace(uAt, std::strlen(_Case.m_szReplaced), _Case.m_szText);
            std::ofstream(strFile, std::ios::binary | std::ios::trunc) << strText;
        }
        else if (*_Case.m_szText == '\0')
            std::filesystem::remove(strFile);
        else
            std::ofstream(strFile, std::ios::binary | std::ios::trunc) << _Case.m_szText;
    }
    const std::string& GetFolder() const { return m_strFolder; }

private:
    TestSupport::CTempDir m_Temp;
    std::string m_strFolder;
};

class BadGameData : public testing::TestWithParam<SBadDataCase>
{
};

// The error leaves the frame as the engine's own exception, which the entry
// shows and turns into the exit code.
TEST_P(BadGameData, EndsStartUpWithOneMessage)
{
    const SBadDataCase& Case = GetParam();
    CDataCopy Data(Case);
    // The copy's changed file no longer matches the master file: the file's
    // own check is the one under test.
    TestSupport::CGameHarness Harness(Data.GetFolder(), "-unsafe");
    ASSERT_TRUE(Harness.Start());
    std::string strMessage;
    try
    {
        Harness.StepUntil([] { return false; }, TestSupport::CGameHarness::StartFrameLimit);
    }
    catch (const Base::CException& Exception)
    {
        strMessage = Exception.GetMessage();
    }
    EXPECT_NE(strMessage.find(Case.m_szMessage), std::string::npos) << strMessage;
    EXPECT_FALSE(Harness.IsStarted());
    EXPECT_FALSE(Harness.Log().Contains("Application Started OK"));
}

std::string ReadText(const std::string& _strFileName)
{
    std::ifstream File(_strFileName, std::ios::binary);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

// The program itself: exit code 255, the message on stderr and in the log.
TEST_P(BadGameData, TheProgramExitsWith255AndSaysWhy)
{
    const SBadDataCase& Case = GetParam();
    CDataCopy Data(Case);
    TestSupport::CTempDir Home;
    std::vector<std::string> Environment = TestSupport::HeadlessEnvironment(Home.GetPath());
    // No error box, whatever the display.
    Environment.push_back("CI=1");
    std::vector<std::string> Arguments = {OSTRAVEL_PROGRAM, "-windowed", "-unsafe", "-datadir", Data.GetFolder()};
    std::vector<char*> Argv = TestSupport::ToPointerList(Arguments);
    std::vector<char*> Envp = TestSupport::ToPointerList(Environment);

    const std::string strErrors = Home.Join("stderr.txt");
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, strErrors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t Pid = -1;
    ASSERT_EQ(posix_spawn(&Pid, OSTRAVEL_PROGRAM, &Actions, nullptr, Argv.data(), Envp.data()), 0);
    posix_spawn_file_actions_destroy(&Actions);

    int iStatus = 0;
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    pid_t Done = 0;
    while ((Done = waitpid(Pid, &iStatus, WNOHANG)) == 0 && std::chrono::steady_clock::now() < End)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (Done != Pid)
    {
        kill(Pid, SIGKILL);
        waitpid(Pid, &iStatus, 0);
        FAIL() << "the program did not end";
    }
    ASSERT_TRUE(WIFEXITED(iStatus)) << "ended by signal " << WTERMSIG(iStatus);
    EXPECT_EQ(WEXITSTATUS(iStatus), 255);
    const std::string strStderr = ReadText(strErrors);
    EXPECT_NE(strStderr.find(Case.m_szMessage), std::string::npos) << strStderr;
    const std::string strLog = ReadText(Home.GetPath() + "/Brackwell Studio/Ostravel/event.log");
    EXPECT_NE(strLog.find(Case.m_szMessage), std::string::npos) << strLog;
    EXPECT_EQ(strLog.find("Application Started OK"), std::string::npos);
    if (!Case.m_bCompilerErrors)
        return;
    // The message names the log, and the log has the errors as errors.
    const std::string strLogName = Home.GetPath() + "/Brackwell Studio/Ostravel/event.log";
    EXPECT_NE(strStderr.find("in the log, " + strLogName), std::string::npos) << strStderr;
    std::istringstream Lines(strLog);
    unsigned uErrors = 0;
    for (std::string strLine; std::getline(Lines, strLine);)
    {
        if (strLine.find("): ERROR: ") == std::string::npos)
            continue;
        ++uErrors;
        EXPECT_NE(strLine.find("[Error] "), std::string::npos) << strLine;
    }
    EXPECT_GT(uErrors, 0u) << strLog;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadGameData,
    testing::Values(
        SBadDataCase{"MissingParameters", "Params.ahsgameparams", "", "Params.ahsgameparams"},
        SBadDataCase{"DamagedParameters", "Params.ahsgameparams", "ZRA\r\nahs\r\ngameparams\r\n1 1\r\n\r\n99\r\n",
                     "Params.ahsgameparams"},
        SBadDataCase{"MissingResourcePaths", "ResourcePaths.ahsgameresourcepaths", "",
                     "ResourcePaths.ahsgameresourcepaths"},
        SBadDataCase{"DamagedResourcePaths", "ResourcePaths.ahsgameresourcepaths", "ROOT\n{\n\tBroken {\n",
                     "ResourcePaths.ahsgameresourcepaths"},
        SBadDataCase{"MissingScriptProject", "Scripts/TYX.bhsproj", "", "TYX.bhsproj"},
        SBadDataCase{"ScriptsThatDoNotCompile", "Scripts/TYX.zrass", "void InitScripts() { Undeclared(); }\n",
                     "do not compile", true},
        // Scripts that compile but cannot start the game: without them the
        // screen stays covered, with no menu, for good.
        SBadDataCase{"ScriptsWithoutTheirEntry", "Scripts/TYX.zrass", "void StartScripts()", "could not start the game", false,
                     "void InitScripts()"},
        SBadDataCase{"ScriptsWhoseEntryFails", "Scripts/TYX.zrass",
                     "CForm@ pNone;\n    pNone.Show();\n    Trace(\"Game scripts started\");", "could not start the game", false,
                     "Trace(\"Game scripts started\");"}),
    [](const testing::TestParamInfo<SBadDataCase>& _Info) { return std::string(_Info.param.m_szName); });
} // namespace
