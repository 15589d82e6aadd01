// What texts and names from outside cost: every operation a file or a script
// can hand a long text or a name of many parts must grow with its size. Each
// benchmark runs at 1 KiB, 100 KiB and 1 MiB, on the inputs that cost the
// most (a searched text whose start repeats, a name whose parts do not
// exist), so that a cost growing faster than the input shows as a time per
// byte that grows along the row.
#include <cstddef>
#include <string>

#include <benchmark/benchmark.h>

#include "base/File.h"
#include "base/FileName.h"
#include "base/FileSystem.h"
#include "base/String.h"
#include "bench/BenchSupport.h"

namespace
{
constexpr int64_t kSizes[] = {1 << 10, 100 << 10, 1 << 20};

void Sizes(benchmark::internal::Benchmark* _pBenchmark)
{
    for (int64_t Size : kSizes)
        _pBenchmark->Arg(Size);
}

// A text of a's and a searched text of half its size, all a's but its end.
struct SSearch
{
    explicit SSearch(size_t _Size)
        : m_strText(_Size, 'a'), m_strSearched(Base::CString(_Size / 2, 'a') + "b")
    {
    }
    Base::CString m_strText;
    Base::CString m_strSearched;
};

void BM_Find(benchmark::State& _State)
{
    const SSearch Search(static_cast<size_t>(_State.range(0)));
    for (auto _ : _State)
        benchmark::DoNotOptimize(Search.m_strText.Find(Search.m_strSearched));
    _State.SetBytesProcessed(_State.iterations() * _State.range(0));
}
BENCHMARK(BM_Find)->Apply(Sizes);

void BM_GetLastIndexOf(benchmark::State& _State)
{
    const SSearch Search(static_cast<size_t>(_State.range(0)));
    for (auto _ : _State)
        benchmark::DoNotOptimize(Search.m_strText.GetLastIndexOf("aa", 0));
    _State.SetBytesProcessed(_State.iterations() * _State.range(0));
}
BENCHMARK(BM_GetLastIndexOf)->Apply(Sizes);

void BM_ContainsAny(benchmark::State& _State)
{
    const size_t Size = static_cast<size_t>(_State.range(0));
    const Base::CString strText(Size, 'a');
    const Base::CString strSet(Size, 'b');
    for (auto _ : _State)
        benchmark::DoNotOptimize(strText.ContainsAny(strSet));
    _State.SetBytesProcessed(_State.iterations() * _State.range(0));
}
BENCHMARK(BM_ContainsAny)->Apply(Sizes);

void BM_Split(benchmark::State& _State)
{
    const SSearch Search(static_cast<size_t>(_State.range(0)));
    for (auto _ : _State)
    {
        Base::CArray<Base::CString> Pieces;
        Search.m_strText.Split(Search.m_strSearched, Pieces);
        benchmark::DoNotOptimize(Pieces.GetSize());
    }
    _State.SetBytesProcessed(_State.iterations() * _State.range(0));
}
BENCHMARK(BM_Split)->Apply(Sizes);

// The searched text removed from the end of the text: a table per searched
// byte made this a gigabyte at 1 MiB.
void BM_ReplaceAllLongSearchedText(benchmark::State& _State)
{
    const SSearch Search(static_cast<size_t>(_State.range(0)));
    const Base::CString strText = Search.m_strText + Search.m_strSearched;
    for (auto _ : _State)
    {
        Base::CString strWork = strText;
        if (!strWork.ReplaceAll(Search.m_strSearched, ""))
            _State.SkipWithError("nothing was replaced");
        benchmark::DoNotOptimize(strWork.size());
    }
    _State.SetBytesProcessed(_State.iterations() * _State.range(0));
}
BENCHMARK(BM_ReplaceAllLongSearchedText)->Apply(Sizes);

// Occurrences the replacements make with what precedes them.
void BM_ReplaceAllChained(benchmark::State& _State)
{
    const size_t Size = static_cast<size_t>(_State.range(0));
    const Base::CString strText = Base::CString(Size / 2, 'a') + Base::CString(Size / 2, 'b');
    for (auto _ : _State)
    {
        Base::CString strWork = strText;
        if (!strWork.ReplaceAll("ab", "b"))
            _State.SkipWithError("nothing was replaced");
        benchmark::DoNotOptimize(strWork.size());
    }
    _State.SetBytesProcessed(_State.iterations() * _State.range(0));
}
BENCHMARK(BM_ReplaceAllChained)->Apply(Sizes);

// A name of parts of seven bytes, none of which exists: parsed, then looked
// up as a file.
Base::CString ManyParts(size_t _Size)
{
    Base::CString strName;
    while (strName.size() + 7 < _Size)
        strName += "Part00\\";
    return strName + "x.sav";
}

void BM_FileNameSet(benchmark::State& _State)
{
    const Base::CString strName = ManyParts(static_cast<size_t>(_State.range(0)));
    for (auto _ : _State)
    {
        Base::CFileName Name;
        benchmark::DoNotOptimize(Name.Set(strName));
    }
    _State.SetBytesProcessed(_State.iterations() * _State.range(0));
}
BENCHMARK(BM_FileNameSet)->Apply(Sizes);

void BM_ResolveMissingName(benchmark::State& _State)
{
    const Base::CFileName Name(ManyParts(static_cast<size_t>(_State.range(0))));
    for (auto _ : _State)
        benchmark::DoNotOptimize(Base::CFileSystem::GetInstance().FileExists(Name));
    _State.SetBytesProcessed(_State.iterations() * _State.range(0));
}
BENCHMARK(BM_ResolveMissingName)->Apply(Sizes);

// Below the longest name the system takes, each part is looked up.
void BM_ResolveMissingShortName(benchmark::State& _State)
{
    const Base::CFileName Name(ManyParts(4000));
    for (auto _ : _State)
        benchmark::DoNotOptimize(Base::CFile::GetPlatformPath(Name));
    _State.SetBytesProcessed(_State.iterations() * 4000);
}
BENCHMARK(BM_ResolveMissingShortName);
} // namespace

int main(int argc, char** argv)
{
    return Bench::Run(argc, argv);
}
