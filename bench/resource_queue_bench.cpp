// The resource manager's deferred queue with a file that names many files
// the data folder lacks, as a damaged or hostile level list would: each
// named file fails alone when its turn comes, and the list fails with them.
// The whole queue should run in time linear in the names: four times the
// names, about four times as long. Checked after each run, untimed: every
// named file was tried and the list is marked failed.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/Buffer.h"
#include "base/Logger.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "bench/BenchSupport.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/formats/ResourceFileHeader.h"

namespace
{
// One file name a line; each is asked for while the list loads.
class CListResource : public Engine::IResource
{
    BASE_DECLARE_TYPE(CListResource, Engine::IResource)
public:
    std::vector<Engine::CResourceHandle> m_Files;
};

class CListLoader : public Engine::CResourceLoader
{
    BASE_DECLARE_TYPE(CListLoader, Engine::CResourceLoader)
public:
    Engine::CResourceHandle CreateResource(const Base::CString& _strName) override
    {
        return Engine::CreateNamedResource<CListResource>(_strName);
    }
    void Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t) override
    {
        Engine::CTypedResourceHandle<CListResource> List(_Resource);
        while (!_Reader.EndOfStream())
        {
            const Base::CString strLine = _Reader.ReadLine();
            if (!strLine.empty())
                List->m_Files.push_back(Engine::GetResourceManager().LoadResource(Base::CFileName(strLine)));
        }
    }
};

constexpr Engine::CResourceTypeRow kListRow = {
    "ahslist", Engine::ResourceEncoding::Ascii, "ahs", "list", 1, true, Engine::kLoaderOf<CListLoader>, nullptr};

class CDataFolder
{
public:
    CDataFolder()
    {
        char szTemplate[] = "/tmp/ostravel_resource_queue_bench_XXXXXX";
        m_strPath = mkdtemp(szTemplate);
        m_Manager.SetDataFolder(Base::CDirName(m_strPath + "/"));
        m_Manager.Init();
        m_Manager.GetLoaderManager()->Register(kListRow);
    }
    ~CDataFolder()
    {
        m_Manager.GetLoaderManager()->Unregister(kListRow);
        m_Manager.Shutdown();
        std::filesystem::remove_all(m_strPath);
    }
    Engine::CResourceManager& Manager() { return m_Manager; }

    void WriteList(const std::string& _strName, const std::string& _strBody)
    {
        const Engine::CResourceInfo* pInfo = m_Manager.GetLoaderManager()->FindInfo(Base::CFileName(_strName));
        Base::CBuffer File;
        {
            Base::CStreamWriter Writer(&File);
            Engine::CResourceFileHeader Header(false);
            Header.SetFromInfo(*pInfo);
            Header.SetDataLength(static_cast<uint32_t>(_strBody.size()));
            Header.SetDataCRC(Base::CCRC32(_strBody.data(), _strBody.size()));
            Header.Write(Writer);
            Writer.WriteBytes(_strBody.data(), static_cast<uint32_t>(_strBody.size()));
        }
        std::ofstream(std::filesystem::path(m_strPath) / _strName.substr(5), std::ios::binary)
            .write(reinterpret_cast<const char*>(File.GetData()), static_cast<std::streamsize>(File.GetSize()));
    }

private:
    Engine::CResourceManager m_Manager;
    std::string m_strPath;
};

// Argument: the names the list holds.
void ListOfMissingFiles(benchmark::State& _State)
{
    const int iNames = static_cast<int>(_State.range(0));
    CDataFolder Folder;
    std::string strBody;
    for (int i = 0; i < iNames; ++i)
        strBody += "Data/Missing/" + std::to_string(i) + ".ahslist\n";
    Folder.WriteList("Data/List.ahslist", strBody);
    Engine::CTypedResourceHandle<CListResource> List;
    for (auto _ : _State)
    {
        List = Engine::CTypedResourceHandle<CListResource>();
        List = Folder.Manager().LoadResource(Base::CFileName("Data/List.ahslist"));
        while (Folder.Manager().IsLoading())
            Folder.Manager().Update(0.0f);
        // The failures are told, one line each: the next run starts without them.
        _State.PauseTiming();
        Base::CLogger::GetInstance().ClearLogs();
        _State.ResumeTiming();
    }
    if (List.Get() == nullptr || !List->IsLoadFailed() || List->m_Files.size() != size_t(iNames))
        _State.SkipWithError("the list did not fail with every name it holds tried");
    List = Engine::CTypedResourceHandle<CListResource>();
}
BENCHMARK(ListOfMissingFiles)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int _iCount, char** _ppArguments)
{
    return Bench::Run(_iCount, _ppArguments);
}
