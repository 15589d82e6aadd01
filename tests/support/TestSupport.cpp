/*
 * Gives tests scoped replacements for process-wide state: the assertion sink, the fatal handler,
 * an environment variable, a temporary folder. Constructors save or create, destructors put back
 * or remove, so nested objects must end in reverse order. Recorders share one report list, because
 * the sink is a plain function with no object to write to. RunInChild forks and gets its
 * measurement back through a pipe. CommandLineNumber answers from the words SetCommandLine stored,
 * so until then it gives the default.
 */
#include "tests/support/TestSupport.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/CommandLine.h"

#include <cstdlib>
#include <filesystem>

#include "base/Assert.h"
#include "base/FileSystem.h"

namespace TestSupport
{
namespace
{
std::vector<std::string>& Reports()
{
    static std::vector<std::string> s_Reports;
    return s_Reports;
}

void RecordingSink(const char* _szReport)
{
    Reports().emplace_back(_szReport);
}

void ThrowingFatalHandler(const char* _szReport)
{
    throw CFatalThrown{_szReport};
}

long PeakKilobytes()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_maxrss;
}
} // namespace

SChildCost RunInChild(const std::function<bool()>& _Work, unsigned _uGuardSeconds)
{
    SChildCost Cost;
    int Pipe[2];
    if (pipe(Pipe) != 0)
        return Cost;
    // Output still buffered here would be copied into the child and appear twice if the work
    // flushes.
    std::fflush(nullptr);
    const pid_t Child = fork();
    if (Child < 0)
    {
        close(Pipe[0]);
        close(Pipe[1]);
        return Cost;
    }
    if (Child == 0)
    {
        close(Pipe[0]);
        // SIGALRM's default action kills the child, so the parent sees no normal exit; 0 seconds
        // sets no alarm.
        alarm(_uGuardSeconds);
        const long Before = PeakKilobytes();
        const bool bSucceeded = _Work();
        // The peak never falls: 50000 before and 58000 after gives 8000, and work that stays below
        // the earlier peak gives 0.
        const long Growth = PeakKilobytes() - Before;
        const bool bWritten = write(Pipe[1], &Growth, sizeof(Growth)) == static_cast<ssize_t>(sizeof(Growth));
        // _exit skips the exit handlers and static destructors inherited from the parent.
        _exit(bSucceeded && bWritten ? 0 : 1);
    }
    // With this end open, the read below would never see end of file if the child died without
    // writing.
    close(Pipe[1]);
    long Growth = 0;
    const bool bRead = read(Pipe[0], &Growth, sizeof(Growth)) == static_cast<ssize_t>(sizeof(Growth));
    close(Pipe[0]);
    int iStatus = 0;
    pid_t Waited = -1;
    do
        Waited = waitpid(Child, &iStatus, 0);
    while (Waited < 0 && errno == EINTR);
    Cost.m_bSucceeded = bRead && Waited == Child && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
    Cost.m_PeakGrowthKilobytes = Growth;
    return Cost;
}

CAssertionRecorder::CAssertionRecorder()
    : m_pPreviousSink(reinterpret_cast<void*>(Base::SetAssertionSink(&RecordingSink)))
{
    // Starting a nested recorder also empties what the outer one had collected.
    Reports().clear();
}

CAssertionRecorder::~CAssertionRecorder()
{
    Base::SetAssertionSink(reinterpret_cast<Base::AssertionSink>(m_pPreviousSink));
    Reports().clear();
}

const std::vector<std::string>& CAssertionRecorder::GetReports() const
{
    return Reports();
}

bool CAssertionRecorder::Contains(const std::string& _strText) const
{
    for (const std::string& strReport : Reports())
    {
        if (strReport.find(_strText) != std::string::npos)
            return true;
    }
    return false;
}

void CAssertionRecorder::Clear()
{
    Reports().clear();
}

CFatalThrows::CFatalThrows()
    : m_pPreviousHandler(reinterpret_cast<void*>(Base::SetFatalHandler(&ThrowingFatalHandler)))
{
}

CFatalThrows::~CFatalThrows()
{
    Base::SetFatalHandler(reinterpret_cast<Base::FatalHandler>(m_pPreviousHandler));
}

CTempDir::CTempDir()
{
    std::string strTemplate = (std::filesystem::temp_directory_path() / "ostravel-test-XXXXXX").string();
    char* pPath = mkdtemp(strTemplate.data());
    m_strPath = pPath != nullptr ? pPath : "";
}

CTempDir::~CTempDir()
{
    if (m_strPath.empty())
        return;
    Base::CFileSystem::GetInstance().RemoveDirectory(Base::CDirName(Base::CString(m_strPath)));
}
CScopedEnvironment::CScopedEnvironment(const char* _szName, const char* _szValue)
    : m_strName(_szName)
{
    // Copied before the change, as setenv may invalidate the pointer; the flag tells an unset
    // variable from an empty one.
    const char* szPrevious = std::getenv(_szName);
    m_bHadValue = szPrevious != nullptr;
    if (m_bHadValue)
        m_strPrevious = szPrevious;
    if (_szValue != nullptr)
        setenv(_szName, _szValue, 1);
    else
        unsetenv(_szName);
}

CScopedEnvironment::~CScopedEnvironment()
{
    if (m_bHadValue)
        setenv(m_strName.c_str(), m_strPrevious.c_str(), 1);
    else
        unsetenv(m_strName.c_str());
}
namespace
{
std::vector<std::string>& CommandLine()
{
    static std::vector<std::string> s_Words;
    return s_Words;
}
} // namespace

void SetCommandLine(int _argc, char** _argv)
{
    CommandLine().assign(_argv + 1, _argv + _argc);
}

uint32_t CommandLineNumber(const char* _szOption, uint32_t _uDefault)
{
    const std::vector<std::string>& Words = CommandLine();
    // Stops one short, so an option without a following word is ignored.
    for (size_t u = 0; u + 1 < Words.size(); ++u)
    {
        if (Words[u] != _szOption)
            continue;
        char* pEnd = nullptr;
        const unsigned long long uValue = std::strtoull(Words[u + 1].c_str(), &pEnd, 10);
        // "12x" stops at the x and 4294967296 is too large: both are passed over, and a later
        // occurrence may still count.
        if (pEnd != Words[u + 1].c_str() && *pEnd == '\0' && uValue <= UINT32_MAX)
            return static_cast<uint32_t>(uValue);
    }
    return _uDefault;
}
} // namespace TestSupport
