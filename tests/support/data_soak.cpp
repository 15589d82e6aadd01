// The data soak by hand (tests/support/DataSoak.h): every shipped data file
// in turn replaced by each damage, the game played on the copy.
//   data_soak [--sample [--together N]] [--match TEXT] [--damage NAME] [--jobs N]
//             [--timeout SECONDS] [--minutes M] [--from N] [--unsafe] [--read]
//             [--data FOLDER] [--list]
// runs every file with every damage (only the CI's sample with --sample;
// only files whose path holds TEXT with --match; one damage with --damage:
// missing, empty, garbage, half, folder, pipe, othertype,
// huge, liar, throw, loop; a run its damages left as shipped is not
// made), N games at once
// (1 by default), each killed as a hang after SECONDS (120). A line per run,
// then every failure again and the figures; the exit code is 1 when a run
// broke a rule. --list prints the runs without running them. --together N
// damages N files of the sample together in each run. --minutes M starts
// no run after M minutes and gives the figures of those that ran (the runs
// take the types of file in turn, so a cut run has taken in every type);
// --from N leaves out the first N runs, to go on where such a run stopped. --unsafe
// starts the games without the master file's checks, so that the damaged
// file is read for what it holds. --read keeps the files the clean run
// opens.
//   data_soak --worker FOLDER [--unsafe]
// is one game on FOLDER, the lines of its findings on standard output.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <algorithm>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/DataSoak.h"
#include "tests/support/GameHarness.h"

namespace
{
struct SSummary
{
    size_t m_uDone = 0;
    size_t m_uTotal = 0;
    bool m_bQuiet = false;
};

void PrintResult(const TestSupport::SDataSoakResult& _Result, void* _pContext)
{
    auto& Summary = *static_cast<SSummary*>(_pContext);
    ++Summary.m_uDone;
    const char* szVerdict = !_Result.m_Failures.empty() ? "FAIL"
                            : _Result.m_bStartRefused   ? "start-refused"
                            : _Result.m_bUntouched      ? "untouched"
                            : !_Result.m_bUnnoticed     ? "ok"
                            : _Result.m_bUnread         ? "unread"
                                                        : "unnoticed";
    std::printf("[%zu/%zu] %-13s %s (%.1f s) %s\n", Summary.m_uDone, Summary.m_uTotal, szVerdict,
                _Result.m_Case.Describe().c_str(), _Result.m_fSeconds, _Result.m_strFields.c_str());
    for (const std::string& strFailure : _Result.m_Failures)
        std::printf("    %s\n", strFailure.c_str());
    std::fflush(stdout);
}

int Usage()
{
    std::fprintf(stderr, "usage: data_soak [--sample [--together N]] [--match TEXT] [--damage NAME] [--jobs N] [--timeout SECONDS] "
                         "[--minutes M] [--from N] [--unsafe] [--read] [--data FOLDER] [--list]\n       data_soak --worker FOLDER [--unsafe]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> Arguments(argv + 1, argv + argc);
    bool bUnsafe = false;
    for (const std::string& strArgument : Arguments)
        bUnsafe = bUnsafe || strArgument == "--unsafe";
    if (!Arguments.empty() && Arguments[0] == "--worker")
    {
        if (Arguments.size() < 2)
            return Usage();
        return TestSupport::RunDataSoakWorker(Arguments[1], bUnsafe, stdout);
    }

    TestSupport::SDataSoakOptions Options;
    Options.m_strProgram = "/proc/self/exe";
    Options.m_strBundledData = TestSupport::CGameHarness::GetBundledDataFolder();
    Options.m_bUnsafe = bUnsafe;
    bool bSample = false;
    bool bList = false;
    bool bReadOnly = false;
    size_t uPerRun = 1;
    size_t uFrom = 0;
    std::string strMatch;
    std::vector<TestSupport::EDataDamage> Damages = TestSupport::AllDataDamages();
    for (size_t i = 0; i < Arguments.size(); ++i)
    {
        const std::string& strArgument = Arguments[i];
        const bool bHasValue = i + 1 < Arguments.size();
        if (strArgument == "--sample")
            bSample = true;
        else if (strArgument == "--list")
            bList = true;
        else if (strArgument == "--read")
            bReadOnly = true;
        else if (strArgument == "--unsafe")
            continue;
        else if (strArgument == "--match" && bHasValue)
            strMatch = Arguments[++i];
        else if (strArgument == "--damage" && bHasValue)
        {
            TestSupport::EDataDamage Damage;
            if (!TestSupport::DataDamageFromName(Arguments[++i], Damage))
                return Usage();
            Damages = {Damage};
        }
        else if (strArgument == "--together" && bHasValue)
            uPerRun = static_cast<size_t>(std::max(1, std::atoi(Arguments[++i].c_str())));
        else if (strArgument == "--jobs" && bHasValue)
            Options.m_uJobs = static_cast<unsigned>(std::max(1, std::atoi(Arguments[++i].c_str())));
        else if (strArgument == "--minutes" && bHasValue)
            Options.m_StopAfter = std::chrono::minutes(std::max(1, std::atoi(Arguments[++i].c_str())));
        else if (strArgument == "--from" && bHasValue)
            uFrom = static_cast<size_t>(std::max(0, std::atoi(Arguments[++i].c_str())));
        else if (strArgument == "--timeout" && bHasValue)
            Options.m_TimeLimit = std::chrono::seconds(std::max(1, std::atoi(Arguments[++i].c_str())));
        else if (strArgument == "--data" && bHasValue)
            Options.m_strBundledData = Arguments[++i];
        else
            return Usage();
    }
    // The workers are this program, whatever the folder it was started from.
    char szSelf[4096] = {};
    const ssize_t Length = readlink("/proc/self/exe", szSelf, sizeof(szSelf) - 1);
    if (Length > 0)
        Options.m_strProgram.assign(szSelf, static_cast<size_t>(Length));

    const std::vector<std::string> Files = TestSupport::ListDataFiles(Options.m_strBundledData);
    const auto Choose = [&](const std::set<std::string>& _ReadFiles)
    {
        std::vector<TestSupport::SDataSoakCase> Chosen;
        for (const TestSupport::SDataSoakCase& Case : bSample ? TestSupport::SampleDataSoakCases(
                                                                  Files, _ReadFiles, uPerRun,
                                                                  TestSupport::StartUpDataFiles(
                                                                      Options.m_strBundledData))
                                                              : TestSupport::AllDataSoakCases(Files))
            if (Case.m_strFile.find(strMatch) != std::string::npos &&
                std::find(Damages.begin(), Damages.end(), Case.m_Damage) != Damages.end() &&
                (!bReadOnly || _ReadFiles.count(Case.m_strFile) != 0))
                Chosen.push_back(Case);
        // A run cut short goes on where it stopped: the order is the same each time.
        Chosen.erase(Chosen.begin(), Chosen.begin() + static_cast<std::ptrdiff_t>(std::min(uFrom, Chosen.size())));
        return Chosen;
    };
    if (bList && !bReadOnly)
    {
        for (const TestSupport::SDataSoakCase& Case : Choose({}))
            std::printf("%s\n", Case.Describe().c_str());
        return 0;
    }

    const auto Start = std::chrono::steady_clock::now();
    TestSupport::CDataSoak Soak(Options);
    std::string strWhy;
    if (!Soak.RunBaseline(strWhy))
    {
        std::printf("The clean run broke a rule, nothing to hold the damaged runs against: %s\n", strWhy.c_str());
        return 1;
    }
    std::printf("The clean run opens %zu of the %zu files.\n", Soak.GetReadFiles().size(), Files.size());
    const std::vector<TestSupport::SDataSoakCase> Cases = Choose(Soak.GetReadFiles());
    if (bList)
    {
        for (const TestSupport::SDataSoakCase& Case : Cases)
            std::printf("%s\n", Case.Describe().c_str());
        return 0;
    }
    SSummary Summary;
    Summary.m_uTotal = Cases.size();
    const std::vector<TestSupport::SDataSoakResult> Results = Soak.Run(Cases, &PrintResult, &Summary);
    const double fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();

    size_t uFailed = 0, uRefused = 0, uUnnoticed = 0, uUnread = 0, uUntouched = 0;
    std::vector<std::string> SeenFiles;
    for (const TestSupport::SDataSoakResult& Result : Results)
    {
        for (const auto& [strFile, Damage] : Result.m_Case.GetDamagedFiles())
            SeenFiles.push_back(strFile);
        uRefused += Result.m_bStartRefused ? 1 : 0;
        uUntouched += Result.m_bUntouched ? 1 : 0;
        if (Result.m_bUntouched)
            continue;
        uUnread += Result.m_bUnnoticed && Result.m_bUnread && Result.m_Failures.empty() ? 1 : 0;
        uUnnoticed += Result.m_bUnnoticed && !Result.m_bUnread && Result.m_Failures.empty() ? 1 : 0;
        if (Result.m_Failures.empty())
            continue;
        if (uFailed++ == 0)
            std::printf("\nFailures:\n");
        std::printf("%s:\n", Result.m_Case.Describe().c_str());
        for (const std::string& strFailure : Result.m_Failures)
            std::printf("    %s\n", strFailure.c_str());
    }
    std::sort(SeenFiles.begin(), SeenFiles.end());
    SeenFiles.erase(std::unique(SeenFiles.begin(), SeenFiles.end()), SeenFiles.end());
    if (Results.size() < Cases.size())
        std::printf("\nStopped after %lld minutes: %zu of the %zu runs ran.",
                    static_cast<long long>(Options.m_StopAfter.count() / 60), Results.size(), Cases.size());
    std::printf("\n%zu files, %zu damages, %zu runs (%zu left as shipped, not made): %zu failed, %zu refused the start naming the file; of those "
                "that kept every rule, %zu brought nothing to the log of a file the game reads, %zu of a file the "
                "clean run does not open; %.0f s with %u jobs%s\n",
                SeenFiles.size(), Damages.size(), Results.size(), uUntouched, uFailed, uRefused, uUnnoticed, uUnread, fSeconds,
                Options.m_uJobs, bUnsafe ? ", without the master file's checks" : "");
    return uFailed == 0 ? 0 : 1;
}
