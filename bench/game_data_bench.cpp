// Loading the game's data files from text through the resource manager: a
// 255 x 255 map (goal: under 200 ms in a release build) and a level naming
// 30 creep templates and its map. Each iteration loads the files afresh and
// frees them again, as a level change does.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceLoading.h"
#include "td/data/DataFileTypes.h"
#include "td/data/level/LevelData.h"
#include "td/data/map/MapData.h"
#include "tests/engine/resources/LoaderFixtures.h"
#include "tests/support/ResourceHostApplication.h"
#include "tests/td/data/TemplateStandIn.h"

namespace
{
const Engine::CResourceTypeRow kTemplateRows[] = {
    {"ahscowtemplate", Engine::ResourceEncoding::Ascii, "ahs", "cowtemplate", 1, true,
     TemplateStandIn::kLoaderOf<TD::CCowTemplate>, nullptr},
    {"ahsalientemplate", Engine::ResourceEncoding::Ascii, "ahs", "alientemplate", 1, true,
     TemplateStandIn::kLoaderOf<TD::CCreepTemplate>, nullptr},
};

std::string MapBody(unsigned _uSide)
{
    std::string strBody = "ROOT\r\n{\r\n\tBackgroundSize 19635 19635\r\n\tPosition 0 0\r\n\tLogicSize " +
                          std::to_string(_uSide) + " " + std::to_string(_uSide) + "\r\n\tSize 19635 19635\r\n"
                          "\tBackground \r\n\tTiles \r\n\t{\r\n";
    static const char* const kFlags[] = {"Path", "Buildable", "Pasture|GrabPoint", "Buildable|Rock"};
    for (unsigned i = 0; i < _uSide * _uSide; ++i)
    {
        strBody += "\t\tTiles" + std::to_string(i) + " \r\n\t\t{\r\n\t\t\tTileFlag ";
        strBody += i == 0 ? "Path|MainEntrance" : kFlags[i % 4];
        strBody += "\r\n\t\t}\r\n";
    }
    strBody += "\t}\r\n\tSplines \r\n\t{\r\n\t\tFromMainEntrance 38.5 38.5,19596.5 38.5,19596.5 19596.5\r\n"
               "\t\tToMainEntrance 19596.5 19596.5,38.5 38.5\r\n\t\tFromSecondaryEntrances \r\n\t}\r\n}\r\n";
    return strBody;
}

std::string LevelBody(unsigned _uTemplates)
{
    std::string strBody = "ROOT\r\n{\r\n\tMap Data/Small.ahsmap\r\n\tCowTemplate Data/Cow.ahscowtemplate\r\n"
                          "\tAlienTemplates \r\n\t{\r\n";
    for (unsigned i = 0; i < _uTemplates; ++i)
        strBody += "\t\t" + std::to_string(i) + " Data/Alien" + std::to_string(i) + ".ahsalientemplate\r\n";
    strBody += "\t}\r\n\tWaves \r\n\t{\r\n";
    for (unsigned uWave = 0; uWave < 10; ++uWave)
    {
        strBody += "\t\tComposition \r\n\t\t{\r\n";
        for (unsigned i = 0; i < _uTemplates; ++i)
            strBody += "\t\t\tKey \r\n\t\t\t{\r\n\t\t\t\tTime " + std::to_string((i * 7) % 13) +
                       "\r\n\t\t\t\tEntranceID 4294967295\r\n\t\t\t\tTemplateID " + std::to_string(i) +
                       "\r\n\t\t\t}\r\n";
        strBody += "\t\t}\r\n";
    }
    return strBody + "\t}\r\n}\r\n";
}

class CDataFolder
{
public:
    CDataFolder()
    {
        char szTemplate[] = "/tmp/ostravel_game_data_bench_XXXXXX";
        m_strPath = mkdtemp(szTemplate);
        m_App.m_Manager.SetDataFolder(Base::CDirName(m_strPath + "/"));
        m_App.m_Manager.Init();
        m_App.m_Manager.SetDeferredLoading(false);
        m_App.m_Manager.GetLoaderManager()->Register(TD::GetDataFileLoaderRows());
        m_App.m_Manager.GetLoaderManager()->Register(kTemplateRows);
        Write("Data/Big.ahsmap", MapBody(255));
        Write("Data/Small.ahsmap", MapBody(20));
        Write("Data/Cow.ahscowtemplate", "ROOT\r\n{\r\n}\r\n");
        for (unsigned i = 0; i < 30; ++i)
            Write("Data/Alien" + std::to_string(i) + ".ahsalientemplate", "ROOT\r\n{\r\n}\r\n");
        Write("Data/Level.ahslevel", LevelBody(30));
    }
    ~CDataFolder()
    {
        m_App.m_Manager.GetLoaderManager()->Unregister(kTemplateRows);
        m_App.m_Manager.GetLoaderManager()->Unregister(TD::GetDataFileLoaderRows());
        m_App.m_Manager.Shutdown();
        std::filesystem::remove_all(m_strPath);
    }
    Engine::CResourceManager& Manager() { return m_App.m_Manager; }

private:
    void Write(const std::string& _strName, const std::string& _strBody)
    {
        const Engine::CResourceInfo* pInfo = m_App.m_Manager.GetLoaderManager()->FindInfo(Base::CFileName(_strName));
        const Base::CBuffer File = LoaderFixtures::MakeFile(*pInfo, _strBody);
        const std::filesystem::path Path = std::filesystem::path(m_strPath) / _strName.substr(5);
        std::filesystem::create_directories(Path.parent_path());
        std::ofstream(Path, std::ios::binary)
            .write(reinterpret_cast<const char*>(File.GetData()), static_cast<std::streamsize>(File.GetSize()));
    }

    TestSupport::CResourceHostApplication m_App;
    std::string m_strPath;
};

template <class T>
void Load(benchmark::State& _State, const char* _szName)
{
    CDataFolder Folder;
    for (auto _ : _State)
    {
        Engine::CTypedResourceHandle<T> Data = Folder.Manager().LoadResource(Base::CFileName(_szName));
        TemplateStandIn::Loads().clear();
        if (Data.Get() == nullptr || !Data->IsLoaded())
        {
            _State.SkipWithError("not loaded");
            return;
        }
    }
}

void Map255(benchmark::State& _State)
{
    Load<TD::CMapData>(_State, "Data/Big.ahsmap");
}
BENCHMARK(Map255)->Unit(benchmark::kMillisecond);

void LevelWith30Templates(benchmark::State& _State)
{
    Load<TD::CLevelData>(_State, "Data/Level.ahslevel");
}
BENCHMARK(LevelWith30Templates)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
