// What the benchmark programs share. Every one says in the context printed
// before its table how many cores the process may use (its affinity mask,
// which taskset narrows); those that check what they time run through
// Run, which fails the program when a benchmark's check failed: a figure
// for a wrong result is no figure.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

namespace Bench
{
// The console's table, counting the runs that ended in an error (a
// benchmark's SkipWithError) and naming them again at the end.
class CCheckedReporter : public benchmark::ConsoleReporter
{
public:
    // In colour on a terminal only, as the library's own table.
    CCheckedReporter();
    void ReportRuns(const std::vector<Run>& _Runs) override;
    void Finalize() override;
    size_t GetErrorCount() const { return m_Errors.size(); }

private:
    std::vector<std::string> m_Errors;
};

// Runs the benchmarks the command line selects through the reporter (a
// CCheckedReporter of its own when null). 1 when an argument was not
// understood or a run failed its check, else 0.
int Run(int _iCount, char** _ppArguments, CCheckedReporter* _pReporter = nullptr);

// Adds a line to the context printed before the table.
void SayInContext(const std::string& _strKey, const std::string& _strValue);
} // namespace Bench
