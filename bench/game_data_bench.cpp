// Loading the game's data files through the resource manager: a 255 x 255
// map written as text (goal: under 200 ms in a release build), a level whose
// lists hold 50,000 and 200,000 entries (its wave, in falling time order, and
// its alien templates: each list is read in time linear in its length, so
// four times the entries take about four times as long), and each
// level of the bundled story with everything it names (its map, scenes and
// real templates, with their skins, animations, sounds and pictures) through
// the started game's own loaders. Each iteration loads the files afresh and
// frees them again, as a level change does.
//
// What was loaded is checked after each run, untimed, and a failed check
// fails the program: the map's tiles and paths; for a level, its map, every
// wave's alien template, every template its file names, loaded and of its
// family, each actor template with its skin; and that freeing the
// level gave back every resource its load made, so that the next iteration
// loaded the files again rather than finding them kept.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <benchmark/benchmark.h>

#include "base/Exception.h"
#include "bench/BenchSupport.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/data/SkinData.h"
#include "td/data/DataFileTypes.h"
#include "td/data/level/LevelData.h"
#include "td/data/map/MapData.h"
#include "td/data/templates/FamilyTemplates.h"
#include "tests/engine/resources/LoaderFixtures.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ResourceHostApplication.h"
#include "tests/td/data/TemplateStandIn.h"

namespace
{
// The story's levels, in its order.
const char* const kLevels[] = {"Homestead", "Crossroads", "Stonefield", "Orchard", "Longnight"};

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
        Write("Data/Small.ahsmap", MapBody(2));
        Write("Data/Cow.ahscowtemplate", "ROOT\r\n{\r\n}\r\n");
        Write("Data/Grunt.ahsalientemplate", "ROOT\r\n{\r\n}\r\n");
    }
    ~CDataFolder()
    {
        m_App.m_Manager.GetLoaderManager()->Unregister(kTemplateRows);
        m_App.m_Manager.GetLoaderManager()->Unregister(TD::GetDataFileLoaderRows());
        m_App.m_Manager.Shutdown();
        std::filesystem::remove_all(m_strPath);
    }
    Engine::CResourceManager& Manager() { return m_App.m_Manager; }

    void Write(const std::string& _strName, const std::string& _strBody)
    {
        const Engine::CResourceInfo* pInfo = m_App.m_Manager.GetLoaderManager()->FindInfo(Base::CFileName(_strName));
        const Base::CBuffer File = LoaderFixtures::MakeFile(*pInfo, _strBody);
        const std::filesystem::path Path = std::filesystem::path(m_strPath) / _strName.substr(5);
        std::filesystem::create_directories(Path.parent_path());
        std::ofstream(Path, std::ios::binary)
            .write(reinterpret_cast<const char*>(File.GetData()), static_cast<std::streamsize>(File.GetSize()));
    }

private:
    // The templates a level names, as empty stand-ins.
    static constexpr Engine::CResourceTypeRow kTemplateRows[] = {
        {"ahscowtemplate", Engine::ResourceEncoding::Ascii, "ahs", "cowtemplate", 1, true,
         TemplateStandIn::kLoaderOf<TD::CCowTemplate>, nullptr},
        {"ahsalientemplate", Engine::ResourceEncoding::Ascii, "ahs", "alientemplate", 1, true,
         TemplateStandIn::kLoaderOf<TD::CCreepTemplate>, nullptr},
    };

    TestSupport::CResourceHostApplication m_App;
    std::string m_strPath;
};

// Empty when the map is whole: every tile made, the main entrance's path
// from its first tile to the grab point laid.
std::string CheckMap(const TD::CMapData* _pMap, unsigned _uRows, unsigned _uColumns)
{
    if (_pMap == nullptr || !_pMap->IsLoaded())
        return "the map did not load";
    if (_pMap->GetRowCount() != _uRows || _pMap->GetColumnCount() != _uColumns ||
        _pMap->GetTileCount() != _uRows * _uColumns)
        return "the map has " + std::to_string(_pMap->GetTileCount()) + " tiles in " +
               std::to_string(_pMap->GetRowCount()) + " rows of " + std::to_string(_pMap->GetColumnCount());
    for (uint8_t uRow = 0; uRow < _uRows; ++uRow)
        for (uint8_t uColumn = 0; uColumn < _uColumns; ++uColumn)
            if (_pMap->GetTile(uRow, uColumn) == nullptr)
                return "a tile is missing";
    const Maths::CLinearSpline* pPath = _pMap->GetMainEntranceSpline();
    if (pPath == nullptr || pPath->GetWaypointCount() < 2)
        return "the main entrance has no path";
    return std::string();
}

void Map255(benchmark::State& _State)
{
    CDataFolder Folder;
    Engine::CTypedResourceHandle<TD::CMapData> Data;
    for (auto _ : _State)
    {
        Data = Engine::CTypedResourceHandle<TD::CMapData>();
        Data = Folder.Manager().LoadResource(Base::CFileName("Data/Big.ahsmap"));
    }
    if (const std::string strError = CheckMap(Data.Get(), 255, 255); !strError.empty())
        _State.SkipWithError(strError.c_str());
}
BENCHMARK(Map255)->Unit(benchmark::kMillisecond);

// A level whose one list holds _uEntries entries: its wave's entries, each
// earlier than the one before (so that each goes before all read so far),
// within the hour a wave may last, or its alien templates, all of one file.
std::string LongListLevel(bool _bWave, unsigned _uEntries)
{
    std::string strBody = "ROOT\r\n{\r\n\tMap Data/Small.ahsmap\r\n\tCowTemplate Data/Cow.ahscowtemplate\r\n"
                          "\tAlienTemplates\r\n\t{\r\n";
    for (unsigned i = 0; i < (_bWave ? 1u : _uEntries); ++i)
        strBody += "\t\t" + std::to_string(i) + " Data/Grunt.ahsalientemplate\r\n";
    strBody += "\t}\r\n\tWaves\r\n\t{\r\n\t\tComposition\r\n\t\t{\r\n";
    const unsigned uKeys = _bWave ? _uEntries : 1u;
    for (unsigned i = 0; i < uKeys; ++i)
        strBody += "\t\t\tKey\r\n\t\t\t{\r\n\t\t\t\tTime " + std::to_string(3600.0 * (uKeys - i) / uKeys) +
                   "\r\n\t\t\t\tEntranceID -1\r\n\t\t\t\tTemplateID 0\r\n\t\t\t}\r\n";
    return strBody + "\t\t}\r\n\t}\r\n}\r\n";
}

// Arguments: whether the wave is the long list (1) or the templates (0), and
// the entries.
void LongListLevelLoad(benchmark::State& _State)
{
    const bool bWave = _State.range(0) != 0;
    const unsigned uEntries = static_cast<unsigned>(_State.range(1));
    CDataFolder Folder;
    Folder.Write("Data/Long.ahslevel", LongListLevel(bWave, uEntries));
    Engine::CTypedResourceHandle<TD::CLevelData> Level;
    std::string strError;
    try
    {
        for (auto _ : _State)
        {
            Level = Engine::CTypedResourceHandle<TD::CLevelData>();
            Level = Folder.Manager().LoadResource(Base::CFileName("Data/Long.ahslevel"));
        }
    }
    catch (const Base::CException& Exception)
    {
        _State.SkipWithError(Exception.GetMessage().c_str());
        return;
    }
    if (Level.Get() == nullptr || !Level->IsLoaded() || Level->GetWaveCount() != 1)
        strError = "the level did not load";
    else if (const TD::CCreepWaveInfo& Wave = Level->GetWave(0); Wave.GetKeyCount() != (bWave ? uEntries : 1u))
        strError = "the wave holds " + std::to_string(Wave.GetKeyCount()) + " entries";
    else
    {
        for (uint32_t i = 1; i < Wave.GetKeyCount() && strError.empty(); ++i)
            if (Wave.GetKey(i).m_fTime < Wave.GetKey(i - 1).m_fTime)
                strError = "the wave's entries are not in time order";
    }
    if (!strError.empty())
        _State.SkipWithError(strError.c_str());
}
BENCHMARK(LongListLevelLoad)->ArgsProduct({{1, 0}, {50000, 200000}})->Unit(benchmark::kMillisecond);

// The game started on the bundled data, once for every level's run.
std::unique_ptr<TestSupport::CGameHarness> s_pGame;

// The file names a level's text gives ("Data/..." up to the line's end)
// whose extension ends so.
std::set<std::string> NamedFiles(const std::string& _strLevel, const std::string& _strExtensionEnd)
{
    std::ifstream File(TestSupport::CGameHarness::GetBundledDataFolder() + "/Levels/" + _strLevel + ".ahslevel",
                       std::ios::binary);
    std::set<std::string> Names;
    std::string strLine;
    while (std::getline(File, strLine))
    {
        const size_t uStart = strLine.find("Data/");
        if (uStart == std::string::npos)
            continue;
        std::string strName = strLine.substr(uStart);
        strName.erase(strName.find_last_not_of(" \t\r") + 1);
        const size_t uDot = strName.rfind('.');
        if (uDot != std::string::npos && strName.size() >= _strExtensionEnd.size() &&
            strName.compare(strName.size() - _strExtensionEnd.size(), std::string::npos, _strExtensionEnd) == 0)
            Names.insert(strName);
    }
    return Names;
}

// Empty when the level holds all it names, loaded; else what is missing.
std::string CheckLevel(const std::string& _strLevel, const TD::CLevelData* _pLevel)
{
    if (_pLevel == nullptr || !_pLevel->IsLoaded())
        return "the level did not load";
    const TD::CMapData* pMap = _pLevel->GetMapData().Get();
    if (pMap == nullptr)
        return "the level has no map";
    if (std::string strError = CheckMap(pMap, pMap->GetRowCount(), pMap->GetColumnCount()); !strError.empty())
        return strError;
    if (pMap->GetTileCount() == 0)
        return "the map is empty";
    if (_pLevel->GetWaveCount() == 0)
        return "the level has no waves";
    std::set<std::string> Aliens;
    for (const TD::CCreepWaveInfo& Wave : _pLevel->GetWaves())
        for (uint32_t i = 0; i < Wave.GetKeyCount(); ++i)
        {
            const auto* pAlien = Base::DynamicCast<TD::CCreepTemplate>(Wave.GetKey(i).m_CreepTemplate.GetResource());
            if (pAlien == nullptr || !pAlien->IsLoaded())
                return "a wave's alien template did not load";
            Aliens.insert(pAlien->GetName().c_str());
        }
    if (Aliens.empty())
        return "no wave names an alien";
    // Every template the file names, loaded from its own file with what it
    // names in turn.
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    const std::set<std::string> Templates = NamedFiles(_strLevel, "template");
    if (Templates.size() < 3)
        return "the level file names " + std::to_string(Templates.size()) + " templates";
    for (const std::string& strName : Templates)
    {
        // Known under the file name's own spelling.
        const Engine::CResourceHandle Template =
            Manager.GetLoadedResource(Base::CFileName(strName.c_str()).GetFullFileName());
        const Engine::IResource* pTemplate = Template.IsValidHandle() ? Template.GetResource() : nullptr;
        if (pTemplate == nullptr || !pTemplate->IsLoaded())
            return strName + " did not load";
        const auto* pActor = Base::DynamicCast<TD::CTDActorTemplate>(pTemplate);
        if (pActor == nullptr && Base::DynamicCast<TD::CZapperTemplate>(pTemplate) == nullptr)
            return strName + " loaded as no template";
        if (pActor != nullptr && (!pActor->GetSkin().IsValidHandle() || !pActor->GetSkin()->IsLoaded()))
            return strName + "'s skin did not load";
    }
    for (const Engine::CResourceHandle& Element : _pLevel->GetAvailableElements())
        if (Base::DynamicCast<TD::CTDActorFromDeckTemplate>(Element.GetResource()) == nullptr)
            return "an element on offer is no deck template";
    return std::string();
}

void BundledLevel(benchmark::State& _State)
{
    const std::string strLevel = kLevels[_State.range(0)];
    if (s_pGame == nullptr)
    {
        s_pGame = std::make_unique<TestSupport::CGameHarness>(TestSupport::CGameHarness::GetBundledDataFolder(),
                                                              "-novsync");
        if (!s_pGame->StartAndRun())
        {
            _State.SkipWithError("the game did not start");
            return;
        }
    }
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    Manager.SetDeferredLoading(false);
    const Base::CFileName File(("Data/Levels/" + strLevel + ".ahslevel").c_str());
    const size_t uBefore = Manager.GetResourceCount();
    Engine::CTypedResourceHandle<TD::CLevelData> Level;
    size_t uLoaded = 0;
    for (auto _ : _State)
    {
        Level = Engine::CTypedResourceHandle<TD::CLevelData>();
        Level = Manager.LoadResource(File);
    }
    uLoaded = Manager.GetResourceCount() - uBefore;
    std::string strError = CheckLevel(strLevel, Level.Get());
    Level = Engine::CTypedResourceHandle<TD::CLevelData>();
    if (strError.empty() && Manager.GetResourceCount() != uBefore)
        strError = "freeing the level kept " + std::to_string(Manager.GetResourceCount() - uBefore) +
                   " resources: later loads found them kept";
    if (strError.empty() && uLoaded < 10)
        strError = "the level's load made only " + std::to_string(uLoaded) + " resources";
    Manager.SetDeferredLoading(true);
    if (!strError.empty())
        _State.SkipWithError((strLevel + ": " + strError).c_str());
    _State.counters["resources"] = double(uLoaded);
}
BENCHMARK(BundledLevel)->DenseRange(0, int(std::size(kLevels)) - 1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Headless, as the tests run the game; the caller's values win.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const int iResult = Bench::Run(argc, argv);
    if (s_pGame != nullptr)
        s_pGame->Finish();
    s_pGame.reset();
    return iResult;
}
