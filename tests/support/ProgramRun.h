// What the tests that start the built program share: the environment of a
// headless run, the argument lists that spawn takes, and a run of the program
// in a user folder of its own whose log and output the test reads.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace TestSupport
{
using ProgramClock = std::chrono::steady_clock;

// The process's environment for a headless run of the program: the user
// folder under the given data home, the offscreen video driver, silent sound
// and Mesa's software rasteriser, whatever this process has.
std::vector<std::string> HeadlessEnvironment(const std::string& _strDataHome);
// The null-terminated pointer list that exec and spawn take; the texts must
// outlive it.
std::vector<char*> ToPointerList(std::vector<std::string>& _Texts);

// The whole file, empty when there is none.
std::string ReadWholeFile(const std::string& _strFileName);
// Polls until the file holds the text; false once the time is up.
bool WaitForText(const std::string& _strFileName, const std::string& _strText, ProgramClock::duration _Limit);
// The process's status once it has ended; false when it outlives the limit.
bool WaitForExit(pid_t _Pid, ProgramClock::duration _Limit, int& _iStatus);

// A headless, windowed run of the program in a user folder of its own, in
// the given working folder, its output kept for the failure message. Killed
// if a test leaves it running.
class CProgramRun
{
public:
    // _Prefix, when given, is the command that runs the program (`timeout`,
    // a shell setting a limit): the process started is then that command's.
    // _strDataHome: a data home shared with other runs (its own by default).
    CProgramRun(const std::string& _strProgram, const std::string& _strWorkingFolder,
                const std::vector<std::string>& _Arguments, const std::vector<std::string>& _Prefix = {},
                const std::string& _strDataHome = std::string());
    ~CProgramRun();
    CProgramRun(const CProgramRun&) = delete;
    CProgramRun& operator=(const CProgramRun&) = delete;

    pid_t GetPid() const { return m_Pid; }
    // Polls until the file (the log, the output) holds the text; false once
    // the time is up or the program has ended, which Describe then tells.
    bool WaitForTextWhileRunning(const std::string& _strFileName, const std::string& _strText,
                                 ProgramClock::duration _Limit);
    // Just before the program was started.
    ProgramClock::time_point GetSpawnTime() const { return m_SpawnTime; }
    const std::string& GetLogName() const { return m_strLog; }
    // The file that takes standard output and standard error.
    const std::string& GetOutputName() const { return m_strOutput; }
    std::string Describe() const;

private:
    CTempDir m_DataHome;
    std::string m_strLog;
    std::string m_strOutput;
    pid_t m_Pid = -1;
    ProgramClock::time_point m_SpawnTime;
    // Set when a wait above saw the program end.
    bool m_bEnded = false;
    int m_iStatus = 0;
};
} // namespace TestSupport
