// What durability costs: one log line (written through the file held open,
// handed to the system at once, against a plain open, append and close per
// line and a plain write to a file held open) and one saved file (temporary file, fsync,
// rename) of a save's size, each against a plain fopen/fwrite/fclose that
// syncs exactly as ours does: the log line is not synced on either side, the
// plain save is flushed and fsynced before it is closed. What remains between
// the saves is the cost of the temporary file, the rename and the folder's
// sync.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "base/File.h"
#include "base/Logger.h"
#include "base/StreamWriter.h"

namespace
{
std::string MakeFolder()
{
    std::string strTemplate = "/tmp/ostravel-bench-XXXXXX";
    const char* szPath = mkdtemp(strTemplate.data());
    return szPath != nullptr ? szPath : "/tmp";
}

const std::string& Folder()
{
    static const std::string s_strFolder = MakeFolder();
    return s_strFolder;
}

void BM_LogLine(benchmark::State& _State)
{
    Base::CLogger& Logger = Base::CLogger::GetInstance();
    Logger.Restart();
    Base::CLogger::GetLogFileName() = Base::CFileName(Base::CString(Folder() + "/event.log"));
    for (auto _ : _State)
        Logger.Log("[Resources] a line of the usual length for a loaded resource", 0, 0);
    Base::CLogger::GetLogFileName() = Base::CFileName();
}
BENCHMARK(BM_LogLine);

void BM_PlainAppendLine(benchmark::State& _State)
{
    const std::string strPath = Folder() + "/plain.log";
    const char szLine[] = "[Information] a line of the usual length for a loaded resource\r\n";
    for (auto _ : _State)
    {
        std::FILE* pFile = std::fopen(strPath.c_str(), "ab");
        std::fwrite(szLine, 1, sizeof(szLine) - 1, pFile);
        std::fclose(pFile);
    }
}
BENCHMARK(BM_PlainAppendLine);

// The floor for a log that keeps its file open: one write per line.
void BM_PlainHeldAppendLine(benchmark::State& _State)
{
    const std::string strPath = Folder() + "/held.log";
    const char szLine[] = "[Information] a line of the usual length for a loaded resource\r\n";
    const int Fd = open(strPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    for (auto _ : _State)
        benchmark::DoNotOptimize(write(Fd, szLine, sizeof(szLine) - 1));
    close(Fd);
}
BENCHMARK(BM_PlainHeldAppendLine);

void BM_SaveFile(benchmark::State& _State)
{
    const Base::CString strData(static_cast<size_t>(_State.range(0)), 'x');
    const Base::CFileName Name(Base::CString(Folder() + "/save.bin"));
    for (auto _ : _State)
    {
        Base::CFile File;
        File.OpenForCreation(Name);
        {
            Base::CStreamWriter Writer(&File);
            Writer.WriteText(strData);
        }
        File.Close();
    }
    _State.SetBytesProcessed(_State.iterations() * _State.range(0));
}
BENCHMARK(BM_SaveFile)->Arg(16 << 10)->Arg(1 << 20);

void BM_PlainOverwrite(benchmark::State& _State)
{
    const std::string strData(static_cast<size_t>(_State.range(0)), 'x');
    const std::string strPath = Folder() + "/plain.bin";
    for (auto _ : _State)
    {
        std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
        if (pFile == nullptr)
        {
            _State.SkipWithError("cannot create the plain file");
            return;
        }
        bool bWritten = std::fwrite(strData.data(), 1, strData.size(), pFile) == strData.size();
        bWritten = std::fflush(pFile) == 0 && bWritten;
        bWritten = fsync(fileno(pFile)) == 0 && bWritten;
        bWritten = std::fclose(pFile) == 0 && bWritten;
        if (!bWritten)
        {
            _State.SkipWithError("the plain file was not written");
            return;
        }
    }
    _State.SetBytesProcessed(_State.iterations() * _State.range(0));
}
BENCHMARK(BM_PlainOverwrite)->Arg(16 << 10)->Arg(1 << 20);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code Error;
    std::filesystem::remove_all(Folder(), Error);
    return 0;
}
