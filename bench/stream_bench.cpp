// The stream reader over a 16 MiB file, in blocks and byte by byte, against
// fread on the same file; prints the throughput ratios at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/Buffer.h"
#include "base/Stream.h"
#include "base/StreamReader.h"

namespace
{
// Reads one generated file in three ways: plain fread, the stream reader in blocks, and the stream
// reader a byte at a time. The reader gets its data through a small stream over a C FILE. The file
// is created on the first request for its path, shared by all the reads and removed at the end of
// main. The registered benchmarks run first; main then times each way again to print the ratios.
constexpr size_t kFileSize = 16u << 20;
// Shared by the fread loop and the block reader, so both ask for the same amount per call: 256
// full blocks make up the file.
constexpr size_t kBlock = 64u << 10;

// A plain file stream for this program alone, so the figures measure the reader.
class CStdioStream : public Base::CStream
{
public:
    explicit CStdioStream(const std::string& _strPath) : m_pFile(std::fopen(_strPath.c_str(), "rb"))
    {
        std::fseek(m_pFile, 0, SEEK_END);
        m_uSize = static_cast<uint32_t>(std::ftell(m_pFile));
        std::fseek(m_pFile, 0, SEEK_SET);
    }
    ~CStdioStream() override { std::fclose(m_pFile); }

    uint32_t GetSize() const override { return m_uSize; }
    uint32_t Write(const Base::CBuffer&) override { return 0; }
    // Grows the buffer to the request, then trims it to what fread delivered. Asking for 65536
    // bytes at position 16,777,000 leaves a buffer of 216 bytes, and at the end of the file an
    // empty one and 0.
    uint32_t Read(Base::CBuffer* _pBuffer, uint32_t _uStartPos, uint32_t _uSize) override
    {
        _pBuffer->Resize(_uSize);
        // Sequential reads already stand at the right place and skip the seek, which would
        // otherwise add its cost to each one.
        if (_uStartPos != m_uPosition)
            SetPosition(_uStartPos);
        const size_t Count = std::fread(_pBuffer->GetData(), 1, _uSize, m_pFile);
        m_uPosition += static_cast<uint32_t>(Count);
        _pBuffer->Resize(Count);
        return static_cast<uint32_t>(Count);
    }
    bool IsDataAvailable() const override { return m_uPosition < m_uSize; }
    void SetPosition(uint32_t _uPosition) override
    {
        // The recorded position moves only when the seek succeeded, so it keeps matching the file.
        if (std::fseek(m_pFile, static_cast<long>(_uPosition), SEEK_SET) == 0)
            m_uPosition = _uPosition;
    }

private:
    FILE* m_pFile;
    uint32_t m_uSize = 0;
};

const std::string& TestFile()
{
    // The initialiser runs once, on the first call; later calls return the same path.
    static const std::string s_strPath = [] {
        char szPath[] = "/tmp/stream_bench_XXXXXX";
        // mkstemp writes the real name over the six X characters, so the path has to be a writable
        // array and is copied out afterwards.
        const int Handle = mkstemp(szPath);
        std::vector<uint8_t> Bytes(kFileSize);
        uint32_t uState = 12345;
        for (uint8_t& b : Bytes)
        {
            uState = uState * 1103515245u + 12345u;
            // The fixed seed gives the same bytes in every run, starting with 211. The top byte is
            // taken because the low bits of such a generator repeat after short periods.
            b = static_cast<uint8_t>(uState >> 24);
        }
        if (Handle < 0 || write(Handle, Bytes.data(), Bytes.size()) != ssize_t(Bytes.size()))
            std::abort();
        close(Handle);
        return std::string(szPath);
    }();
    return s_strPath;
}

uint64_t ReadWithFread()
{
    std::vector<uint8_t> Block(kBlock);
    FILE* pFile = std::fopen(TestFile().c_str(), "rb");
    uint64_t Sum = 0;
    size_t Count;
    while ((Count = std::fread(Block.data(), 1, Block.size(), pFile)) > 0)
        Sum += Block[Count - 1] + Count;
    std::fclose(pFile);
    return Sum;
}

uint64_t ReadInBlocks()
{
    std::vector<uint8_t> Block(kBlock);
    CStdioStream Stream(TestFile());
    uint64_t Sum = 0;
    {
        Base::CStreamReader Reader(&Stream);
        uint32_t uCount;
        while ((uCount = Reader.ReadBytes(Block.data(), kBlock)) > 0)
            Sum += Block[uCount - 1] + uCount;
    }
    return Sum;
}

uint64_t ReadByteByByte()
{
    CStdioStream Stream(TestFile());
    uint64_t Sum = 0;
    {
        Base::CStreamReader Reader(&Stream);
        uint8_t Byte = 0;
        // Counts up to the known size instead of asking for the end of the stream, so the loop's
        // cost is the reader's 16,777,216 single-byte calls and the sum.
        for (size_t i = 0; i < kFileSize; ++i)
        {
            Reader.Read(Byte);
            Sum += Byte;
        }
    }
    return Sum;
}

// The function is a template argument, so each registration below gets its own instantiation.
template <uint64_t (*Function)()>
void BM_Read(benchmark::State& _State)
{
    for (auto _ : _State)
        benchmark::DoNotOptimize(Function());
    _State.SetBytesProcessed(int64_t(_State.iterations()) * int64_t(kFileSize));
}

BENCHMARK(BM_Read<ReadWithFread>)->Name("Fread")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<ReadInBlocks>)->Name("ReaderBlocks")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<ReadByteByByte>)->Name("ReaderBytes")->Unit(benchmark::kMillisecond);

// Returns the shortest of five runs, the one least disturbed by other work on the machine.
double Seconds(uint64_t (*_pFunction)())
{
    double fBest = 1e30;
    for (int i = 0; i < 5; ++i)
    {
        const auto Start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(_pFunction());
        fBest = std::min(fBest, std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
    }
    return fBest;
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The figures the target is about: the reader's share of fread's throughput.
    const double fFread = Seconds(&ReadWithFread);
    const double fBlocks = Seconds(&ReadInBlocks);
    const double fBytes = Seconds(&ReadByteByByte);
    const double fMB = double(kFileSize) / (1024.0 * 1024.0);
    // The same bytes are read each time, so a ratio of throughputs is the inverse ratio of times:
    // 4 ms for fread and 5 ms for blocks give 4000 and 3200 MB/s, ratio 0.80.
    std::printf("16 MiB: fread %.0f MB/s, reader blocks %.0f MB/s (ratio %.2f), reader bytes %.0f MB/s "
                "(ratio %.2f)\n",
                fMB / fFread, fMB / fBlocks, fFread / fBlocks, fMB / fBytes, fFread / fBytes);
    std::remove(TestFile().c_str());
    return 0;
}
