// A crowded level of the real game, headless, at 1024 x 768: a field made in
// code (a path snaking across it from the entrance to the grab point,
// pastures with cows beside it, every other tile buildable) played by the
// bundled game with its bundled templates, art and effects. Creeps walk the
// path; towers of all twelve bundled kinds (the cannon among them) stand
// beside it, so shots fly, the fridge's frost grows and beams, flames and
// lightning play. Creeps have life enough never to die, and one that comes
// near the grab point walks in again from the entrance, so their number
// holds for the whole run.
//
// Measured per frame: the game's update, its drawing through the software
// device, and the two together; at 200 creeps and 60 towers on a 13 x 9
// field (the campaign's size, the whole field on screen), then at 600 and
// 2,000 creeps with 180 and 600 towers on fields of 3 and 10 times the
// tiles (as many creeps and towers on each tile; the screen shows the top
// left), to show how the cost grows. The goals, in a release build: update
// at most 2 ms and the whole frame within 16.7 ms at 200 creeps, and no
// worse than linear growth.
//
// The drawing goes through the software device on its default threads, one
// per core the process may use (OSTRAVEL_DEVICE_THREADS sets another count):
// the draw and frame figures need every core, and the output says how many
// threads drew. The update runs on the calling thread alone.
//
// The drawing is checked: the frame with the crowd must differ from the
// field drawn without it, and a frame drawn again without an update must
// come out the same, every time (nothing skipped, nothing left over). The
// updates are checked too: the creeps must have walked, and the towers must
// have hit them (their life, reset before each run, must have gone down). A
// failed check fails the program.
// LEVEL_BENCH_PICTURES=<folder> saves the crowd's frame of each size there
// (PPM) for a person to look at.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/Cores.h"
#include "base/maths/Spline.h"
#include "bench/BenchSupport.h"
#include "engine/render/D3D9Renderer.h"
#include "engine/resources/ResourceManager.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "platform/d3d9/Device.h"
#include "platform/d3d9/TileRenderer.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/towers/Tower.h"
#include "td/app/TD.h"
#include "td/data/level/LevelData.h"
#include "td/data/map/MapData.h"
#include "td/data/map/TileFlag.h"
#include "td/data/templates/FamilyTemplates.h"
#include "td/field/Map.h"
#include "td/level/Level.h"
#include "tests/support/GameHarness.h"

namespace
{
constexpr float FrameTime = TestSupport::CGameHarness::TimeStep;
// The campaign's fields: 13 x 9 tiles of 77 pixels, a little off the left
// edge of the screen, under a background of the whole screen.
const CFloat2 FieldPosition(11.0f, 0.0f);
constexpr float TileSize = 77.0f;
constexpr uint8_t BaseRows = 9;
constexpr uint8_t BaseColumns = 13;
constexpr size_t BaseCreeps = 200;
const CFloat2 BackgroundMargin(23.0f, 75.0f);
constexpr float HugeLife = 1.0e9f;
// What each creep's life is set to before a run: small enough that a float
// still counts every point of damage (its steps are 1/16 here), large enough
// that no creep dies within a run.
constexpr float CountedLife = 1.0e6f;

const char* const TowerKinds[] = {
    "Cannon", "CannonPlus", "Barbecue", "Mortar", "PoisonSplasher", "Fridge",
    "BombGenerator", "Generator", "Radiator", "Sprinkler", "FlameThrower", "Tesla",
};

// The drawing is protected in the application; the benchmark calls it
// alone, as the frame does after the update.
struct CFrameAccess : TD::CTD
{
    using Engine::CApplication::Render;
};

template <class T>
Engine::CTypedResourceHandle<T> Load(const std::string& _strName)
{
    return Engine::CTypedResourceHandle<T>(Engine::GetResourceManager().LoadResource(Base::CFileName(_strName)));
}

uint64_t HashFrame(const std::vector<uint8_t>& _Pixels)
{
    uint64_t uHash = 14695981039346656037ull;
    for (uint8_t uByte : _Pixels)
        uHash = (uHash ^ uByte) * 1099511628211ull;
    return uHash;
}

struct STile
{
    uint8_t m_uRow;
    uint8_t m_uColumn;
};

// The field, the level over it and the crowd; one at a time (the game is
// one per process), kept between the benchmarks of the same size.
class CCrowdedLevel
{
public:
    CCrowdedLevel(size_t _uCreeps, size_t _uTowers)
        : m_Harness(TestSupport::CGameHarness::GetBundledDataFolder(), "-novsync -width 1024 -height 768"),
          m_uCreeps(_uCreeps), m_uTowers(_uTowers)
    {
    }

    // An empty text when all went well.
    std::string Build()
    {
        if (!m_Harness.StartAndRun())
            return "the game did not start";
        Engine::CResourceManager& Manager = Engine::GetResourceManager();
        Manager.SetDeferredLoading(false);
        // Ten times the crowd on ten times the tiles, as a larger level would
        // have it: as many creeps and towers on each tile, the screen showing
        // the top left of the field.
        const double fScale = std::sqrt(double(m_uCreeps) / double(BaseCreeps));
        m_uRows = static_cast<uint8_t>(std::lround(BaseRows * fScale));
        m_uColumns = static_cast<uint8_t>(std::lround(BaseColumns * fScale));
        m_FieldSize = CFloat2(TileSize * m_uColumns, TileSize * m_uRows);
        auto Level = MakeLevelData();
        if (!Level.IsValidHandle())
            return "the bundled templates did not load";
        Manager.SetDeferredLoading(true);

        TD::CTDLevelInfo* pInfo = m_Harness.SetStoryLevels({"Data/Bench/Crowd.ahslevel"})[0];
        Game().SetCurrentLevel(pInfo);
        if (Game().GetCurrentLevel() == nullptr)
            return "no level was made";
        Game().GetCurrentLevel()->SetLevelData(Level);
        if (!m_Harness.StepUntil([&] { return Game().GetCurrentLevel()->IsSetUp() && !Manager.IsLoading(); }, 600))
            return "the level was not set up";
        // The menus go, as the level screen's choice does; the HUD stays.
        if (GUI::CGuiModule* pMenu = Game().GetGuiManager()->GetModule("Menu"))
            pMenu->Hide();
        for (int i = 0; i < 10; ++i)
            m_Harness.Step();
        m_uEmptyHash = HashFrame(m_Harness.CaptureFrame());

        Manager.SetDeferredLoading(false);
        PlaceTowers();
        PlaceCreeps();
        Manager.SetDeferredLoading(true);
        // Shots in the air, frost grown, beams lit.
        for (int i = 0; i < 120; ++i)
        {
            m_Harness.Step();
            KeepCreepsWalking();
        }
        if (TD::CMap* pMap = Game().GetCurrentLevel()->GetMap(); pMap->GetTowerCount() != m_uTowers)
            return "towers placed: " + std::to_string(pMap->GetTowerCount()) + " of " + std::to_string(m_uTowers);
        return CheckCrowd();
    }

    TD::CTD& Game() { return m_Harness.Game(); }

    void Update()
    {
        Game().Update(FrameTime);
        KeepCreepsWalking();
    }
    void Draw() { (Game().*(&CFrameAccess::Render))(); }

    // Every creep still there, and the frame drawn again unchanged.
    std::string CheckCrowd()
    {
        std::vector<TD::CCreep*> Creeps = Game().GetCurrentLevel()->GetMap()->All<TD::CCreep>().ToVector();
        if (Creeps.size() != m_uCreeps)
            return "creeps on the field: " + std::to_string(Creeps.size()) + " of " + std::to_string(m_uCreeps);
        Draw();
        const uint64_t uHash = HashFrame(m_Harness.CaptureFrame());
        if (uHash == m_uEmptyHash)
            return "the crowd was not drawn";
        Draw();
        if (HashFrame(m_Harness.CaptureFrame()) != uHash)
            return "the same scene drew two different frames";
        m_uCrowdHash = uHash;
        return std::string();
    }
    // The frame now against the one drawn at the last check.
    bool DrawsTheSameFrame() const { return HashFrame(m_Harness.CaptureFrame()) == m_uCrowdHash; }

    // How far along their paths the creeps are, all together.
    double CreepDistances() const
    {
        double fSum = 0.0;
        for (const TD::CCreep* pCreep : m_Creeps)
            fSum += double(pCreep->GetPathDistance());
        return fSum;
    }
    // Every creep back to the counted life.
    void ResetLives()
    {
        for (TD::CCreep* pCreep : m_Creeps)
            pCreep->SetLife(CountedLife);
    }
    // The damage taken since the reset, and how many creeps took some.
    double DamageTaken(size_t* _pHit) const
    {
        double fDamage = 0.0;
        *_pHit = 0;
        for (const TD::CCreep* pCreep : m_Creeps)
        {
            fDamage += double(CountedLife - pCreep->GetLife());
            *_pHit += pCreep->GetLife() < CountedLife ? 1 : 0;
        }
        return fDamage;
    }
    // The threads the game's software device draws on.
    uint32_t DrawThreads()
    {
        const auto* pRenderer = Base::DynamicCast<Engine::CD3D9Renderer>(Game().GetRenderer());
        return pRenderer != nullptr && pRenderer->GetDevice() != nullptr ? pRenderer->GetDevice()->GetDrawThreads()
                                                                         : 0;
    }
    size_t CreepCount() const { return m_uCreeps; }
    size_t TowerCount() const { return m_uTowers; }
    size_t ActorCount() { return Game().GetCurrentLevel()->GetMap()->All<TD::CTDActor>().size(); }
    // Saves the crowd's frame for a person to look at.
    void SavePicture(const std::string& _strFile)
    {
        const std::vector<uint8_t> Pixels = m_Harness.CaptureFrame();
        const Engine::CUInt2 Size = m_Harness.GetFrameSize();
        if (FILE* pFile = std::fopen(_strFile.c_str(), "wb"))
        {
            std::fprintf(pFile, "P6\n%u %u\n255\n", Size.x, Size.y);
            for (size_t i = 0; i + 3 < Pixels.size(); i += 4)
                std::fwrite(&Pixels[i], 1, 3, pFile);
            std::fclose(pFile);
        }
    }

private:
    CFloat2 Centre(uint8_t _uRow, uint8_t _uColumn) const
    {
        return CFloat2((float(_uColumn) + 0.5f) * TileSize, (float(_uRow) + 0.5f) * TileSize);
    }

    // The path runs along every third row from the left edge, turning down
    // at the ends, and stops at the grab point; pastures lie beside it.
    Engine::CTypedResourceHandle<TD::CMapData> MakeField()
    {
        auto Data = Engine::GetResourceManager().GetNamedResource<TD::CMapData>("Data/Bench/Crowd.ahsmap");
        Data->SetDimensions(m_uRows, m_uColumns);
        Data->SetPosition(FieldPosition);
        Data->SetSize(m_FieldSize);
        for (uint8_t uRow = 0; uRow < m_uRows; ++uRow)
            for (uint8_t uColumn = 0; uColumn < m_uColumns; ++uColumn)
                Data->CreateTile(uRow, uColumn);
        auto Background = Load<Engine::CMaterial>("Data/Materials/Maps/Meadow.ahsmaterial");
        Data->SetBackground(Background);
        Data->SetBackgroundSize(m_FieldSize + BackgroundMargin);

        std::vector<std::vector<bool>> OnPath(m_uRows, std::vector<bool>(m_uColumns, false));
        Maths::CLinearSpline Entrance;
        Entrance.AddWaypoint(CFloat2(0.0f, Centre(1, 0).y));
        const uint8_t uLeft = 1, uRight = uint8_t(m_uColumns - 2);
        STile Last{1, 0};
        for (uint8_t uRow = 1; uRow + 1 < m_uRows; uRow = uint8_t(uRow + 3))
        {
            const bool bRightwards = (uRow / 3) % 2 == 0;
            const uint8_t uFrom = uRow == 1 ? 0 : (bRightwards ? uLeft : uRight);
            const uint8_t uTo = bRightwards ? uRight : uLeft;
            for (uint8_t uColumn = std::min(uFrom, uTo); uColumn <= std::max(uFrom, uTo); ++uColumn)
                OnPath[uRow][uColumn] = true;
            if (uRow != 1)
                for (uint8_t uUp = uint8_t(uRow - 3); uUp < uRow; ++uUp)
                    OnPath[uUp][uFrom] = true;
            Entrance.AddWaypoint(Centre(uRow, uFrom));
            Entrance.AddWaypoint(Centre(uRow, uTo));
            Last = {uRow, uTo};
        }
        TD::CMapEntrance Main;
        Main.Set(1, 0, m_uColumns);
        Data->SetMainEntrance(Main, Entrance);
        Data->GetTile(Last.m_uRow, Last.m_uColumn)->AddFlag(TD::CTileFlag::GrabPoint());
        // The way out: down from the grab point to the lowest row, then off
        // the left edge.
        Maths::CLinearSpline Out;
        Out.AddWaypoint(Centre(Last.m_uRow, Last.m_uColumn));
        Out.AddWaypoint(Centre(uint8_t(m_uRows - 1), Last.m_uColumn));
        Out.AddWaypoint(CFloat2(0.0f, Centre(uint8_t(m_uRows - 1), 0).y));
        Data->SetWaypoints(Out);
        m_EntrancePathLength = Entrance.GetLength();

        for (uint8_t uRow = 0; uRow < m_uRows; ++uRow)
            for (uint8_t uColumn = 0; uColumn < m_uColumns; ++uColumn)
            {
                TD::CTile* pTile = Data->GetTile(uRow, uColumn);
                if (OnPath[uRow][uColumn])
                    pTile->AddFlag(TD::CTileFlag::Path());
                else if (uRow + 1 == m_uRows)
                    continue;
                else if (uRow + 1 == Last.m_uRow || uRow == Last.m_uRow + 1)
                {
                    if (uColumn + 4 >= Last.m_uColumn && uColumn <= Last.m_uColumn + 4)
                    {
                        pTile->AddFlag(TD::CTileFlag::Pasture());
                        pTile->AddFlag(TD::CTileFlag::CowSpawn());
                        continue;
                    }
                }
                if (!OnPath[uRow][uColumn])
                {
                    pTile->AddFlag(TD::CTileFlag::Buildable());
                    // Beside the path first: those towers have creeps in
                    // range.
                    const bool bBeside = (uRow > 0 && OnPath[uRow - 1][uColumn]) ||
                                         (uRow + 1 < m_uRows && OnPath[uRow + 1][uColumn]);
                    (bBeside ? m_Beside : m_Further).push_back({uRow, uColumn});
                }
            }
        Data->GetTile(1, 0)->AddFlag(TD::CTileFlag::MainEntrance());
        Data->SetLoaded();
        return Data;
    }

    Engine::CTypedResourceHandle<TD::CLevelData> MakeLevelData()
    {
        for (const char* szKind : TowerKinds)
        {
            m_TowerTemplates.push_back(
                Load<TD::CTowerTemplate>(std::string("Data/Templates/") + szKind + ".ahstowertemplate"));
            if (!m_TowerTemplates.back().IsValidHandle())
                return {};
        }
        m_CreepTemplate = Load<TD::CCreepTemplate>("Data/Templates/Grunt.ahsalientemplate");
        auto Cow = Load<TD::CCowTemplate>("Data/Templates/Cow.ahscowtemplate");
        auto Barney = Load<TD::CBarneyTemplate>("Data/Templates/Barney.ahsbarneytemplate");
        Engine::CResourceHandle Zapper =
            Engine::GetResourceManager().LoadResource(Base::CFileName("Data/Templates/Zapper.ahszappertemplate"));
        if (!m_CreepTemplate.IsValidHandle() || !Cow.IsValidHandle() || !Barney.IsValidHandle())
            return {};
        TD::CCreepTemplate::CValues Values = m_CreepTemplate->GetValues();
        Values.m_fHitPoints = HugeLife;
        m_CreepTemplate->SetValues(Values);

        auto Data = Engine::GetResourceManager().GetNamedResource<TD::CLevelData>("Data/Bench/Crowd.ahslevel");
        Data->SetFileName(Base::CFileName("Data/Bench/Crowd.ahslevel"));
        Data->SetMapData(MakeField());
        Data->SetCowTemplate(Cow);
        Data->SetBarneyTemplate(Barney);
        Data->SetZapperTemplate(Zapper);
        Data->SetZapperAvailability(true);
        Data->SetDeckSize(4);
        Data->SetStartingCogsCount(100);
        for (size_t i = 0; i < 4; ++i)
            Data->AddAvailableElement(m_TowerTemplates[i]);
        // No waves: the benchmark brings the creeps.
        Data->SetAssaultCount(1);
        Data->SetLoaded();
        return Data;
    }

    void PlaceTowers()
    {
        TD::CLevel* pLevel = Game().GetCurrentLevel();
        TD::CMap* pMap = pLevel->GetMap();
        std::vector<STile> Tiles = m_Beside;
        Tiles.insert(Tiles.end(), m_Further.begin(), m_Further.end());
        for (size_t i = 0; i < m_uTowers && i < Tiles.size(); ++i)
        {
            const auto& Template = m_TowerTemplates[i % m_TowerTemplates.size()];
            auto* pTower = Game().GetActorManager()->CreateActor<TD::CTower>(Template);
            if (pTower == nullptr)
                continue;
            pTower->Activate();
            pTower->SetMap(pMap);
            pTower->SetPosition(pMap->GetTileCenter(Tiles[i].m_uRow, Tiles[i].m_uColumn));
            pTower->Start();
            pLevel->AddChildActor(std::unique_ptr<Base::CActor>(pTower));
        }
    }

    // Spread evenly along the way in.
    void PlaceCreeps()
    {
        TD::CLevel* pLevel = Game().GetCurrentLevel();
        TD::CMap* pMap = pLevel->GetMap();
        const Maths::CLinearSpline* pPath = pMap->GetSplineFromEntrance(TD::CMapData::GetMainEntranceIndex());
        for (size_t i = 0; i < m_uCreeps; ++i)
        {
            TD::CCreep* pCreep = Game().GetActorManager()->CreateActor<TD::CCreep>(m_CreepTemplate);
            if (pCreep == nullptr)
                continue;
            pCreep->SetEntrance(TD::CMapData::GetMainEntranceIndex());
            pCreep->SetMap(pMap);
            pCreep->Activate();
            pCreep->Start();
            pLevel->AddChildActor(std::unique_ptr<Base::CActor>(pCreep));
            pCreep->ForcePosition(pPath, RecycleDistance() * float(i) / float(m_uCreeps));
            pCreep->SetLife(HugeLife);
            m_Creeps.push_back(pCreep);
        }
    }
    float RecycleDistance() const { return m_EntrancePathLength - 2.0f * TileSize; }

    // A creep near the grab point starts again at the entrance.
    void KeepCreepsWalking()
    {
        const float fEnd = RecycleDistance();
        const Maths::CLinearSpline* pEntrance =
            Game().GetCurrentLevel()->GetMap()->GetSplineFromEntrance(TD::CMapData::GetMainEntranceIndex());
        for (TD::CCreep* pCreep : m_Creeps)
            if (pCreep->IsOnWaypoints() || pCreep->GetPathDistance() > fEnd)
                pCreep->ForcePosition(pEntrance, 0.0f);
    }

    TestSupport::CGameHarness m_Harness;
    size_t m_uCreeps;
    size_t m_uTowers;
    uint8_t m_uRows = 0;
    uint8_t m_uColumns = 0;
    CFloat2 m_FieldSize;
    float m_EntrancePathLength = 0.0f;
    std::vector<STile> m_Beside;
    std::vector<STile> m_Further;
    std::vector<Engine::CTypedResourceHandle<TD::CTowerTemplate>> m_TowerTemplates;
    Engine::CTypedResourceHandle<TD::CCreepTemplate> m_CreepTemplate;
    std::vector<TD::CCreep*> m_Creeps;
    uint64_t m_uEmptyHash = 0;
    uint64_t m_uCrowdHash = 0;
};

std::unique_ptr<CCrowdedLevel> s_pLevel;

// The level of the benchmark's size, made on first use.
CCrowdedLevel* GetLevel(benchmark::State& _State)
{
    const auto uCreeps = static_cast<size_t>(_State.range(0));
    const auto uTowers = static_cast<size_t>(_State.range(1));
    if (s_pLevel == nullptr || s_pLevel->CreepCount() != uCreeps || s_pLevel->TowerCount() != uTowers)
    {
        s_pLevel.reset();
        s_pLevel = std::make_unique<CCrowdedLevel>(uCreeps, uTowers);
        const std::string strError = s_pLevel->Build();
        if (!strError.empty())
        {
            _State.SkipWithError(strError.c_str());
            s_pLevel.reset();
            return nullptr;
        }
        if (const char* szFolder = std::getenv("LEVEL_BENCH_PICTURES"))
            s_pLevel->SavePicture(std::string(szFolder) + "/crowd" + std::to_string(uCreeps) + ".ppm");
    }
    return s_pLevel.get();
}

void Report(benchmark::State& _State, CCrowdedLevel& _Level, bool _bDrawn)
{
    _State.counters["creeps"] = double(_Level.CreepCount());
    _State.counters["towers"] = double(_Level.TowerCount());
    _State.counters["actors"] = double(_Level.ActorCount());
    // The threads behind the figure: the device's when the run drew.
    _State.counters["threads"] = _bDrawn ? double(_Level.DrawThreads()) : 1.0;
    _State.SetItemsProcessed(_State.iterations() * int64_t(_Level.CreepCount()));
}

// Frames of the game, updated and, when asked, drawn; the creeps must have
// walked, been hit by the towers, and still all be there.
void PlayFrames(benchmark::State& _State, bool _bDraw)
{
    CCrowdedLevel* pLevel = GetLevel(_State);
    if (pLevel == nullptr)
        return;
    const double fBefore = pLevel->CreepDistances();
    pLevel->ResetLives();
    for (auto _ : _State)
    {
        pLevel->Update();
        if (_bDraw)
            pLevel->Draw();
    }
    size_t uHit = 0;
    const double fDamage = pLevel->DamageTaken(&uHit);
    if (const std::string strError = pLevel->CheckCrowd(); !strError.empty())
        _State.SkipWithError(strError.c_str());
    else if (pLevel->CreepDistances() == fBefore)
        _State.SkipWithError("the creeps did not move");
    else if (!(fDamage > 0.0))
        _State.SkipWithError("the towers hit no creep");
    _State.counters["damage/frame"] = fDamage / double(_State.iterations());
    _State.counters["creeps_hit"] = double(uHit);
    Report(_State, *pLevel, _bDraw);
}

void BM_LevelUpdate(benchmark::State& _State)
{
    PlayFrames(_State, false);
}

// The same scene drawn again and again: the picture must not change.
void BM_LevelDraw(benchmark::State& _State)
{
    CCrowdedLevel* pLevel = GetLevel(_State);
    if (pLevel == nullptr)
        return;
    if (const std::string strError = pLevel->CheckCrowd(); !strError.empty())
    {
        _State.SkipWithError(strError.c_str());
        return;
    }
    for (auto _ : _State)
        pLevel->Draw();
    if (!pLevel->DrawsTheSameFrame())
        _State.SkipWithError("the frames drawn differ from the checked one");
    Report(_State, *pLevel, true);
}

void BM_LevelFrame(benchmark::State& _State)
{
    PlayFrames(_State, true);
}

// By size, so that each field is made once.
#define LEVEL_BENCHMARKS(creeps, towers)                                                                            \
    BENCHMARK(BM_LevelUpdate)->Args({creeps, towers})->Unit(benchmark::kMillisecond)->UseRealTime();                \
    BENCHMARK(BM_LevelDraw)->Args({creeps, towers})->Unit(benchmark::kMillisecond)->UseRealTime();                  \
    BENCHMARK(BM_LevelFrame)->Args({creeps, towers})->Unit(benchmark::kMillisecond)->UseRealTime()
LEVEL_BENCHMARKS(200, 60);
LEVEL_BENCHMARKS(600, 180);
LEVEL_BENCHMARKS(2000, 600);
} // namespace

int main(int argc, char** argv)
{
    // Headless, as the tests run the game; the caller's values win.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The device's default, as the game's device will take it.
    const uint32_t uThreads = Platform::D3D9::CTileRenderer().GetThreadCount();
    const uint32_t uCores = Base::GetUsableCoreCount();
    Bench::SayInContext("drawing", "the software device on " + std::to_string(uThreads) + " threads" +
                                       (uThreads == uCores ? ", one per core the process may use: the draw and "
                                                             "frame figures need every core"
                                                           : " (OSTRAVEL_DEVICE_THREADS) of " +
                                                                 std::to_string(uCores) + " usable cores"));
    const int iResult = Bench::Run(argc, argv);
    s_pLevel.reset();
    return iResult;
}
