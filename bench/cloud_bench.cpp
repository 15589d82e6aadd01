// The local Steam client's cloud folder listed as the profile file manager
// lists it: one count, then the files by index. A folder of 5,001 saves; the
// listing of 200 of them and of every one. Goal: time growing with the files
// listed, not with their square.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "game/steam/LocalSteamClient.h"

namespace
{
class CCloudFolder
{
public:
    explicit CCloudFolder(unsigned _uFiles)
    {
        char szTemplate[] = "/tmp/ostravel_cloud_bench_XXXXXX";
        m_Path = mkdtemp(szTemplate);
        std::filesystem::create_directories(m_Path / "cloud");
        for (unsigned i = 0; i < _uFiles; ++i)
            std::ofstream(m_Path / "cloud" / ("Save" + std::to_string(i) + ".bhstyxsave"),
                          std::ios::binary)
                << "save";
    }
    ~CCloudFolder() { std::filesystem::remove_all(m_Path); }
    CCloudFolder(const CCloudFolder&) = delete;
    CCloudFolder& operator=(const CCloudFolder&) = delete;

    const std::filesystem::path& GetPath() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

void ListCloud(benchmark::State& _State)
{
    const CCloudFolder Folder(5001);
    Game::Steam::CLocalSteamClient Client(Folder.GetPath());
    Game::Steam::ISteamRemoteStorage* pStorage = Client.RemoteStorage();
    const uint32_t uLookUps = static_cast<uint32_t>(_State.range(0));
    for (auto _ : _State)
    {
        const uint32_t uCount = pStorage->GetFileCount();
        for (uint32_t i = 0; i < uLookUps && i < uCount; ++i)
        {
            uint32_t uSize = 0;
            benchmark::DoNotOptimize(pStorage->GetFileNameAndSize(i, &uSize));
        }
    }
    _State.counters["files"] = static_cast<double>(pStorage->GetFileCount());
}
BENCHMARK(ListCloud)->Arg(200)->Arg(5001)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
