/*
 * Runs benchmarks and turns failed checks into a failing exit code. Run hands the reporter to the
 * library, which calls ReportRuns as results arrive and Finalize at the end; the error list filled
 * by the first is printed by the second and counted by Run.
 */
#include "bench/BenchSupport.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

#include "base/Cores.h"

namespace Bench
{
namespace
{
// Said by every benchmark program, as it starts: a figure measured on some
// cores only reads right beside their number.
const bool s_bCoresSaid = []
{
    // Called from a static initializer, so linking this code in is enough; hardware_concurrency
    // may give 0 when the count is unknown.
    SayInContext("usable_cores", std::to_string(Base::GetUsableCoreCount()) +
                                     " (the process's affinity mask; the machine has " +
                                     std::to_string(std::thread::hardware_concurrency()) + ")");
    return true;
}();
} // namespace

CCheckedReporter::CCheckedReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Color : OO_None) {}

void CCheckedReporter::ReportRuns(const std::vector<Run>& _Runs)
{
    for (const Run& R : _Runs)
    {
        if (R.error_occurred)
            m_Errors.push_back(R.benchmark_name() + ": " + R.error_message);
    }
    ConsoleReporter::ReportRuns(_Runs);
}

void CCheckedReporter::Finalize()
{
    // The base class finishes its table first, so the failures come after it, on stderr.
    ConsoleReporter::Finalize();
    if (m_Errors.empty())
        return;
    std::fprintf(stderr, "\n%zu benchmark runs failed their checks; their figures are not results:\n",
                 m_Errors.size());
    for (const std::string& strError : m_Errors)
        std::fprintf(stderr, "  %s\n", strError.c_str());
}

int Run(int _iCount, char** _ppArguments, CCheckedReporter* _pReporter)
{
    // Initialize removes the flags it recognizes, so whatever remains is reported as an error.
    benchmark::Initialize(&_iCount, _ppArguments);
    if (benchmark::ReportUnrecognizedArguments(_iCount, _ppArguments))
        return 1;
    CCheckedReporter Own;
    CCheckedReporter* pReporter = _pReporter != nullptr ? _pReporter : &Own;
    benchmark::RunSpecifiedBenchmarks(pReporter);
    benchmark::Shutdown();
    // The count covers the reporter's whole life: one passed to a second Run still carries earlier
    // failures.
    return pReporter->GetErrorCount() == 0 ? 0 : 1;
}

void SayInContext(const std::string& _strKey, const std::string& _strValue)
{
    benchmark::AddCustomContext(_strKey, _strValue);
}
} // namespace Bench
