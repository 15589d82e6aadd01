// Our CRC-32 against zlib's crc32, on a large buffer and on name-sized texts,
// and each of our paths the processor has on the large buffer. Before timing,
// every side must give the same values on every length measured, or the
// comparison means nothing and the program fails.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "base/CRC32.h"
#include "base/CRC32Paths.h"

namespace
{
// Filled once, on the first call, and shared from then on by the check, the benchmarks and the
// closing timings, so all of them hash identical bytes. The size is 64 * 2^20 = 67,108,864 bytes,
// and the fixed seed gives the same contents on every run.
const std::vector<uint8_t>& Data()
{
    static const std::vector<uint8_t> s_Data = []
    {
        std::vector<uint8_t> Bytes(64u << 20);
        std::mt19937 Random(7);
        for (uint8_t& b : Bytes)
            b = static_cast<uint8_t>(Random());
        return Bytes;
    }();
    return s_Data;
}

void BM_OursLarge(benchmark::State& _State)
{
    // Taken before the loop so that a first call, which would fill the 64 MiB, stays out of the
    // timed part.
    const auto& Bytes = Data();
    for (auto _ : _State)
        benchmark::DoNotOptimize(Base::CCRC32::Compute(Bytes.data(), Bytes.size()));
    _State.SetBytesProcessed(int64_t(_State.iterations()) * int64_t(Bytes.size()));
}

// One path alone, registered for the paths the processor has.
void BM_OursLargeOnPath(benchmark::State& _State, Base::ECRC32Path Path)
{
    const auto& Bytes = Data();
    // The starting value 0 is the CRC of no bytes, the same start the zlib calls use, so the
    // results can be compared directly.
    for (auto _ : _State)
        benchmark::DoNotOptimize(Base::UpdateCRC32On(Path, 0, Bytes.data(), Bytes.size()));
    _State.SetBytesProcessed(int64_t(_State.iterations()) * int64_t(Bytes.size()));
}

void BM_ZlibLarge(benchmark::State& _State)
{
    const auto& Bytes = Data();
    // zlib takes its length as uInt; 64 MiB fits, but a buffer of 4 GiB or more would be cut short
    // by the cast.
    for (auto _ : _State)
        benchmark::DoNotOptimize(crc32(0, Bytes.data(), static_cast<uInt>(Bytes.size())));
    _State.SetBytesProcessed(int64_t(_State.iterations()) * int64_t(Bytes.size()));
}

void BM_OursNames(benchmark::State& _State)
{
    const auto& Bytes = Data();
    const size_t Length = static_cast<size_t>(_State.range(0));
    size_t Offset = 0;
    for (auto _ : _State)
    {
        benchmark::DoNotOptimize(Base::CCRC32::Compute(Bytes.data() + Offset, Length));
        // Moves the start on each round so that one address is not hashed over and over. 61 is
        // odd, so all 65,536 offsets come up before one repeats: 65,514 + 61 = 65,575 wraps to 39.
        // The highest start, 65,535, plus 64 bytes stays far inside the buffer.
        Offset = (Offset + 61) & 0xFFFF;
    }
    _State.SetBytesProcessed(int64_t(_State.iterations()) * int64_t(Length));
}

void BM_ZlibNames(benchmark::State& _State)
{
    const auto& Bytes = Data();
    const size_t Length = static_cast<size_t>(_State.range(0));
    size_t Offset = 0;
    for (auto _ : _State)
    {
        benchmark::DoNotOptimize(crc32(0, Bytes.data() + Offset, static_cast<uInt>(Length)));
        // The same walk as in BM_OursNames, so both sides hash the same sequence of texts.
        Offset = (Offset + 61) & 0xFFFF;
    }
    _State.SetBytesProcessed(int64_t(_State.iterations()) * int64_t(Length));
}
} // namespace

BENCHMARK(BM_OursLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursNames)->Arg(8)->Arg(16)->Arg(32)->Arg(64);
BENCHMARK(BM_ZlibNames)->Arg(8)->Arg(16)->Arg(32)->Arg(64);

// Both sides over the large buffer and over every offset and length the
// name benchmarks and the block tails reach.
bool BothSidesAgree()
{
    const auto& Bytes = Data();
    bool bAgree = Base::CCRC32::Compute(Bytes.data(), Bytes.size()) ==
                  crc32(0, Bytes.data(), static_cast<uInt>(Bytes.size()));
    // 81 lengths at 16 starting offsets each, length 0 included. Having bAgree in the loop
    // conditions ends the search at the first mismatch.
    for (size_t Length = 0; Length <= 80 && bAgree; ++Length)
        for (size_t Offset = 0; Offset < 16 && bAgree; ++Offset)
            bAgree = Base::CCRC32::Compute(Bytes.data() + Offset, Length) ==
                     crc32(0, Bytes.data() + Offset, static_cast<uInt>(Length));
    using EPath = Base::ECRC32Path;
    for (const EPath Path : {EPath::Table, EPath::Clmul128, EPath::Clmul512})
    {
        bAgree = bAgree && Base::UpdateCRC32On(Path, 0, Bytes.data(), Bytes.size()) ==
                               crc32(0, Bytes.data(), static_cast<uInt>(Bytes.size()));
        // Lengths 0, 7, 14 up to 595, with the start moving along: length 70 begins at offset 6.
        // As 7 and 64 share no factor, 64 successive lengths go through all 64 offsets.
        for (size_t Length = 0; Length <= 600 && bAgree; Length += 7)
            bAgree = Base::UpdateCRC32On(Path, 0, Bytes.data() + Length % 64, Length) ==
                     crc32(0, Bytes.data() + Length % 64, static_cast<uInt>(Length));
    }
    return bAgree;
}

int main(int argc, char** argv)
{
    if (!BothSidesAgree())
    {
        std::printf("our CRC-32 and zlib's crc32 disagree: nothing to compare\n");
        return 1;
    }
    using EPath = Base::ECRC32Path;
    const std::pair<EPath, const char*> Paths[] = {
        {EPath::Table, "table"}, {EPath::Clmul128, "clmul128"}, {EPath::Clmul512, "clmul512"}};
    for (const auto& [Path, szName] : Paths)
    {
        // Which paths exist is known only at run time, so these are registered here instead of
        // with BENCHMARK, and before RunSpecifiedBenchmarks, which runs only what is registered by
        // then.
        if (Base::HasCRC32Path(Path))
            benchmark::RegisterBenchmark((std::string("BM_OursLargeOnPath/") + szName).c_str(),
                                         BM_OursLargeOnPath, Path)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The ratio of the large-buffer throughputs, the figure the target is about.
    const auto& Bytes = Data();
    // Returns the seconds for eight calls together, not for one; the throughput sums below count
    // on that eight.
    auto Time = [&](auto&& _Fn)
    {
        const auto Start = std::chrono::steady_clock::now();
        for (int i = 0; i < 8; ++i)
            benchmark::DoNotOptimize(_Fn());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    };
    const double fOurs = Time([&] { return Base::CCRC32::Compute(Bytes.data(), Bytes.size()); });
    const double fZlib =
        Time([&] { return crc32(0, Bytes.data(), static_cast<uInt>(Bytes.size())); });
    // Eight passes over 64 MiB make 512. If ours took 0.1 s and zlib 0.2 s, the line would show
    // 5120, 2560 and a ratio of 2.00; above 1 means ours is faster.
    const double fMB = 8.0 * double(Bytes.size()) / (1024.0 * 1024.0);
    std::printf("64 MiB: ours %.0f MB/s, zlib %.0f MB/s, ratio %.2f\n", fMB / fOurs, fMB / fZlib,
                fZlib / fOurs);
    // The wide path against the 128-bit one, interleaved so both see the same load.
    if (Base::HasCRC32Path(EPath::Clmul512))
    {
        double f128 = 0.0;
        double f512 = 0.0;
        for (int Round = 0; Round < 4; ++Round)
        {
            f128 += Time(
                [&]
                { return Base::UpdateCRC32On(EPath::Clmul128, 0, Bytes.data(), Bytes.size()); });
            f512 += Time(
                [&]
                { return Base::UpdateCRC32On(EPath::Clmul512, 0, Bytes.data(), Bytes.size()); });
        }
        // Four rounds of eight passes add up in each total, hence 4 * 512 = 2048 MiB per path. The
        // ratio divides times, so above 1 means the 512-bit path is faster.
        std::printf("64 MiB: 512-bit path %.0f MB/s, 128-bit path %.0f MB/s, ratio %.2f\n",
                    4.0 * fMB / f512, 4.0 * fMB / f128, f128 / f512);
    }
    else
        std::printf("64 MiB: no 512-bit carry-less multiplication on this processor\n");
    return 0;
}
