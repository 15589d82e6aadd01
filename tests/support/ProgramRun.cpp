/*
 * Starts a program as a child process with a fixed headless environment and both its output
 * streams sent to one file, then follows it by polling files and its process status. The
 * constructor builds the argument and environment lists, spawns the child and settles where log
 * and output lie. The waits reread a whole file every two milliseconds until the text shows, the
 * child ends or the time is up. A child's status can be collected only once, so m_bEnded and
 * m_iStatus keep it for Describe and for the destructor, which kills and collects a child still
 * running.
 */
#include "tests/support/ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace TestSupport
{
std::vector<std::string> HeadlessEnvironment(const std::string& _strDataHome)
{
    std::vector<std::string> Environment;
    for (char** ppEntry = environ; *ppEntry != nullptr; ++ppEntry)
    {
        const std::string strEntry = *ppEntry;
        // An entry without "=" counts as a name as a whole, since find then gives npos.
        const std::string strName = strEntry.substr(0, strEntry.find('='));
        // The four names set below are left out of the copy, so each occurs once in the result:
        // with an inherited SDL_VIDEODRIVER=x11 the child would otherwise get two values for one
        // name.
        if (strName != "XDG_DATA_HOME" && strName != "SDL_VIDEODRIVER" && strName != "SDL_AUDIODRIVER" &&
            strName != "LIBGL_ALWAYS_SOFTWARE")
            Environment.push_back(strEntry);
    }
    Environment.push_back("XDG_DATA_HOME=" + _strDataHome);
    Environment.push_back("SDL_VIDEODRIVER=offscreen");
    Environment.push_back("SDL_AUDIODRIVER=dummy");
    Environment.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    return Environment;
}

// The pointers lead into the strings' own storage, so adding to or changing _Texts afterwards can
// leave them dangling.
std::vector<char*> ToPointerList(std::vector<std::string>& _Texts)
{
    std::vector<char*> Pointers;
    for (std::string& strText : _Texts)
        Pointers.push_back(strText.data());
    Pointers.push_back(nullptr);
    return Pointers;
}

std::string ReadWholeFile(const std::string& _strFileName)
{
    std::ifstream File(_strFileName, std::ios::binary);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

// The file is read before the clock is looked at, so even a limit of zero gets one try. Reading
// from the start each time also finds a text that was written in two parts.
bool WaitForText(const std::string& _strFileName, const std::string& _strText, ProgramClock::duration _Limit)
{
    const ProgramClock::time_point End = ProgramClock::now() + _Limit;
    while (ReadWholeFile(_strFileName).find(_strText) == std::string::npos)
    {
        if (ProgramClock::now() > End)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool WaitForExit(pid_t _Pid, ProgramClock::duration _Limit, int& _iStatus)
{
    const ProgramClock::time_point End = ProgramClock::now() + _Limit;
    for (;;)
    {
        // WNOHANG makes waitpid return 0 while the child runs, its pid once it has ended, and -1
        // when there is no such child to wait for, as after an earlier call collected it.
        const pid_t Done = waitpid(_Pid, &_iStatus, WNOHANG);
        if (Done == _Pid)
            return true;
        if (Done < 0 || ProgramClock::now() > End)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

CProgramRun::CProgramRun(const std::string& _strProgram, const std::string& _strWorkingFolder,
                         const std::vector<std::string>& _Arguments, const std::vector<std::string>& _Prefix,
                         const std::string& _strDataHome)
{
    const std::string strHome = _strDataHome.empty() ? m_DataHome.GetPath() : _strDataHome;
    std::vector<std::string> Environment = HeadlessEnvironment(strHome);

    std::vector<std::string> Arguments = _Prefix;
    // With the prefix {"timeout", "5"} the list reads timeout, 5, the program, -windowed, then the
    // caller's arguments; the first entry is what gets started.
    Arguments.insert(Arguments.end(), {_strProgram, "-windowed"});
    Arguments.insert(Arguments.end(), _Arguments.begin(), _Arguments.end());

    std::vector<char*> Argv = ToPointerList(Arguments);
    std::vector<char*> Envp = ToPointerList(Environment);

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addchdir_np(&Actions, _strWorkingFolder.c_str());
    // The output stays in this run's own folder even when the data home is shared, while the log
    // follows the data home in use.
    m_strOutput = m_DataHome.Join("output.txt");
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, m_strOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Actions run in the order they were added, so standard error becomes a copy of the already
    // redirected standard output. Sharing one file offset, the two streams don't overwrite each
    // other.
    posix_spawn_file_actions_adddup2(&Actions, STDOUT_FILENO, STDERR_FILENO);
    m_SpawnTime = ProgramClock::now();
    if (posix_spawnp(&m_Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data()) != 0)
        m_Pid = -1;
    posix_spawn_file_actions_destroy(&Actions);
    m_strLog = strHome + "/Brackwell Studio/Ostravel/event.log";
}

bool CProgramRun::WaitForTextWhileRunning(const std::string& _strFileName, const std::string& _strText,
                                          ProgramClock::duration _Limit)
{
    const ProgramClock::time_point End = ProgramClock::now() + _Limit;
    while (ReadWholeFile(_strFileName).find(_strText) == std::string::npos)
    {
        // Once the child has been collected its pid may go to another process, so m_bEnded
        // prevents any further wait or kill on it.
        if (!m_bEnded && waitpid(m_Pid, &m_iStatus, WNOHANG) == m_Pid)
            m_bEnded = true;
        // What it wrote just before it ended counts.
        if (m_bEnded)
            return ReadWholeFile(_strFileName).find(_strText) != std::string::npos;
        if (ProgramClock::now() > End)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

CProgramRun::~CProgramRun()
{
    int iStatus = 0;
    // A result of 0 means the child still runs. If it has ended unnoticed, this same call collects
    // it and nothing is killed.
    if (m_Pid > 0 && !m_bEnded && waitpid(m_Pid, &iStatus, WNOHANG) == 0)
    {
        kill(m_Pid, SIGKILL);
        // Blocks until the killed child is gone, which puts its end before the destruction of
        // m_DataHome.
        waitpid(m_Pid, &iStatus, 0);
    }
}

std::string CProgramRun::Describe() const
{
    std::string strEnd;
    // The signal number means something only when WIFSIGNALED holds, the exit code only otherwise.
    // Until a wait has seen the end, neither line is written.
    if (m_bEnded && WIFSIGNALED(m_iStatus))
        strEnd = "ended by signal " + std::to_string(WTERMSIG(m_iStatus)) + "\n";
    else if (m_bEnded)
        strEnd = "exited with " + std::to_string(WEXITSTATUS(m_iStatus)) + "\n";
    return strEnd + "log:\n" + ReadWholeFile(m_strLog) + "\noutput:\n" + ReadWholeFile(m_strOutput);
}
} // namespace TestSupport
