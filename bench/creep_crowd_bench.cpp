// One pass of the area effects over a crowd of aliens all standing on the
// same tile of the kinds' field (the real game, headless): the acid zone's
// update, which gives every alien within its radius its modifier, a maid's
// vacuum, which looks at every actor within its radius for one it can pull
// in, and a barrel's shock wave setting out across the crowd's tile, which
// hits every alien there once. At 1,000, 10,000 and 60,000 aliens: each
// alien is taken once however many of the visited tiles list it, so a pass
// must cost in step with the crowd, not with its square: the items (aliens)
// per second hold about steady from the smallest crowd to the largest.
// Likewise a clown killed beside a pile of 1,000 to 20,000 towers on one
// tile overclocks each of them once. (No fitted
// complexity: the benchmark library of Debian 12 crashes computing one
// over a family with a run that failed its check.)
//
// The work is checked untimed after each run: before it, every alien loses
// the acid's modifier and the gear, placed on the crowd's tile after the
// whole crowd, is pointed elsewhere; after it, every alien must carry the
// modifier again and the gear must be pulled towards the maid; the last
// wave must have hit every alien; every tower of the pile, its overclock
// ended before, must be overclocked again. A run that fails its check fails the
// program.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "game/Game.h"
#include "game/modifiers/ModifierData.h"
#include "game/params/GameParamsManager.h"
#include "td/actors/AcidZone.h"
#include "td/actors/creeps/kinds/CreepSkills.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/ShockWave.h"
#include "td/actors/towers/Tower.h"
#include "tests/td/actors/creeps/KindsFixture.h"

namespace
{
constexpr uint8_t CrowdRow = 1;
constexpr uint8_t CrowdColumn = 2;
// The towers' tile, beside the crowd's, within a clown's reach from it.
constexpr uint8_t PileRow = 0;
// The shock wave's speed and damage among the game's parameters.
constexpr uint32_t WaveSpeedParam = 59;
constexpr uint32_t WaveDamageParam = 60;

// The tests' field of the kinds, made outside a test: its set-up reports
// through the test library's assertions, whose failures land in its record
// for code run outside a test and are read back here.
class CCrowdField : public KindsTest::KindsFixture
{
public:
    CCrowdField() = default;
    ~CCrowdField() override
    {
        // The wave leaves the map's draw list: before the map goes.
        m_pWave.reset();
        if (m_bSetUp)
            TearDown();
    }

    // An empty text when all went well.
    std::string Build(size_t _uAliens, size_t _uTowers)
    {
        SetUp();
        m_bSetUp = true;
        if (HasFailure())
            return "the game did not start";
        // The zone stays for the whole run.
        SetGameParam(KindsTest::AcidLife, 1.0e9f);
        m_Acid = AcidModifierAtTheGamesPaths();
        m_Acid->SetModifierType("LifeDot");
        m_Acid->SetDuration(0.5f);
        m_Acid->SetLoaded();
        // A wave that leaves the crowd standing, pass after pass.
        Game::CGameParamsManager* pParams = m_Harness.Game().GetGameParamsManager();
        while (pParams->GetData()->GetCount() <= WaveDamageParam)
            pParams->AddParam("BenchPadding", 0.0f);
        SetGameParam(WaveSpeedParam, 1.0f);
        SetGameParam(WaveDamageParam, 0.0f);
        m_WaveTemplate = MakeTemplate<TD::CTDActorTemplate>(
            "BenchWave.ahsactortemplate", "ShockWave",
            {{"Idle10", 1.0f}, {"Idle-10", 1.0f}, {"Idle01", 1.0f}, {"Idle0-1", 1.0f}});
        for (size_t i = 0; i < _uAliens; ++i)
            m_Crowd.push_back(SetOut("Grunt", EntranceAt(CrowdColumn)));
        m_pMaid = SetOut("Maid", EntranceAt(CrowdColumn));
        m_pGear = Place<TD::CGear>(m_GearTemplate, KindsTest::TileCenter(CrowdRow, CrowdColumn));
        for (size_t i = 0; i < _uTowers; ++i)
            m_Towers.push_back(PlaceTowerAt(PileRow, CrowdColumn));
        if (HasFailure() || m_pMaid == nullptr || m_pGear == nullptr)
            return "the crowd was not set out";
        m_pVacuum = SkillOf<TD::CVacuumSkill>(m_pMaid);
        if (m_pVacuum == nullptr || !m_pVacuum->IsActive())
            return "the maid has no vacuum at work";
        // Ready at every use.
        m_pVacuum->SetCoolDownTime(0.0f);
        auto pZone = std::make_unique<TD::CAcidZone>(KindsTest::TileCenter(CrowdRow, CrowdColumn),
                                                     m_pMap.get());
        m_pAcid = pZone.get();
        m_pMap->AddZone(std::move(pZone));
        for (TD::CCreep* pAlien : m_Crowd)
            if (const TD::STileCoord Tile = m_pMap->GetTileCoord(pAlien->GetPosition(), true);
                Tile.m_uRow != CrowdRow || Tile.m_uColumn != CrowdColumn)
                return "an alien stands off the crowd's tile";
        return std::string();
    }

    void Acid() { m_pAcid->Update(KindsTest::Step); }
    void Vacuum() { m_pVacuum->Use(); }
    // A new wave each pass, kept until the next: off the map's tree, so
    // that the passes leave nothing behind.
    void Wave()
    {
        std::unique_ptr<TD::CShockWave> pWave = Manager().CreateActor<TD::CShockWave>(m_WaveTemplate);
        pWave->Launch(nullptr, CrowdRow, CrowdColumn, 1, 0);
        pWave->SetMap(m_pMap.get());
        pWave->Activate();
        pWave->Update(KindsTest::Step);
        m_pWave = std::move(pWave);
    }

    // A clown set out on the crowd's tile and killed.
    void Clown() { SetOut("Clown", EntranceAt(CrowdColumn))->Damage(KindsTest::KindLife); }

    void ForgetWork()
    {
        for (TD::CTower* pTower : m_Towers)
            pTower->EndOverclock();
        for (TD::CCreep* pAlien : m_Crowd)
            pAlien->RemoveModifier(m_Acid->GetName());
        m_pGear->Vacuum(CFloat2(-1000.0f, -1000.0f));
    }
    // Empty when the runs since ForgetWork did theirs; else what they missed.
    std::string CheckAcid() const
    {
        size_t uMissed = 0;
        for (const TD::CCreep* pAlien : m_Crowd)
            uMissed += pAlien->HasModifier(m_Acid->GetName()) ? 0 : 1;
        return uMissed == 0 ? std::string()
                            : std::to_string(uMissed) + " of " + std::to_string(m_Crowd.size()) +
                                  " aliens got no acid";
    }
    std::string CheckVacuum() const
    {
        return m_pGear->IsVacuumed() && m_pGear->GetVacuumTarget() == m_pMaid->GetPosition()
                   ? std::string()
                   : "the vacuum did not reach the gear among the crowd";
    }
    std::string CheckWave() const
    {
        size_t uMissed = 0;
        for (const TD::CCreep* pAlien : m_Crowd)
            uMissed += m_pWave != nullptr && m_pWave->HasHit(pAlien) ? 0 : 1;
        return uMissed == 0 ? std::string()
                            : std::to_string(uMissed) + " of " + std::to_string(m_Crowd.size()) +
                                  " aliens were not hit by the wave";
    }

    std::string CheckClown() const
    {
        size_t uMissed = 0;
        for (const TD::CTower* pTower : m_Towers)
            uMissed += pTower->IsOverclocked() ? 0 : 1;
        return uMissed == 0 ? std::string()
                            : std::to_string(uMissed) + " of " + std::to_string(m_Towers.size()) +
                                  " towers were not overclocked";
    }

    size_t CrowdSize() const { return m_Crowd.size(); }
    size_t PileSize() const { return m_Towers.size(); }

private:
    void TestBody() override {}

    // Where the acid zone loads its modifier and effect from; the modifier's
    // values are the benchmark's.
    Engine::CTypedResourceHandle<Game::CModifierData> AcidModifierAtTheGamesPaths()
    {
        Game::CGameResourcePathManager* pPaths = m_Harness.Game().GetGameResourcePathManager();
        while (pPaths->GetData()->GetCount() <= TD::CAcidZone::ModifierPath)
            pPaths->AddPath("BenchPadding", Base::CFileName("Data/Unused.ahsactortemplate"));
        pPaths->GetData()->SetPath(TD::CAcidZone::ModifierPath,
                                   Base::CFileName("Data/Modifiers/BenchAcid.ahsmodifier"));
        pPaths->GetData()->SetPath(TD::CAcidZone::EffectPath,
                                   Base::CFileName("Data/Effects/BenchAcid.ahsvfx"));
        return Resources().GetNamedResource<Game::CModifierData>(
            Base::CFileName("Data/Modifiers/BenchAcid.ahsmodifier").GetFullFileName());
    }

    bool m_bSetUp = false;
    Engine::CTypedResourceHandle<Game::CModifierData> m_Acid;
    std::vector<TD::CCreep*> m_Crowd;
    std::vector<TD::CTower*> m_Towers;
    TD::CCreep* m_pMaid = nullptr;
    TD::CGear* m_pGear = nullptr;
    TD::CVacuumSkill* m_pVacuum = nullptr;
    TD::CAcidZone* m_pAcid = nullptr;
    Engine::CTypedResourceHandle<TD::CTDActorTemplate> m_WaveTemplate;
    std::unique_ptr<TD::CShockWave> m_pWave;
};

// One at a time (the game is one per process), kept between the benchmarks
// of the same size.
std::unique_ptr<CCrowdField> s_pField;
std::string s_strBuildError;

CCrowdField* FieldOf(size_t _uAliens, size_t _uTowers, std::string& _strError)
{
    if (s_pField == nullptr || s_pField->CrowdSize() != _uAliens || s_pField->PileSize() != _uTowers)
    {
        s_pField.reset();
        s_pField = std::make_unique<CCrowdField>();
        s_strBuildError = s_pField->Build(_uAliens, _uTowers);
    }
    _strError = s_strBuildError;
    return _strError.empty() ? s_pField.get() : nullptr;
}

// The range is the crowd's size, or the pile's.
template <void (CCrowdField::*Pass)(), std::string (CCrowdField::*Check)() const, bool bPile = false>
void CrowdPass(benchmark::State& _State)
{
    const size_t uCount = static_cast<size_t>(_State.range(0));
    std::string strError;
    CCrowdField* pField = bPile ? FieldOf(0, uCount, strError) : FieldOf(uCount, 0, strError);
    if (pField == nullptr)
    {
        _State.SkipWithError(strError.c_str());
        return;
    }
    pField->ForgetWork();
    for (auto _ : _State)
        (pField->*Pass)();
    if (const std::string strMissed = (pField->*Check)(); !strMissed.empty())
        _State.SkipWithError(strMissed.c_str());
    _State.SetItemsProcessed(_State.iterations() * _State.range(0));
}

void BM_AcidOverACrowd(benchmark::State& _State)
{
    CrowdPass<&CCrowdField::Acid, &CCrowdField::CheckAcid>(_State);
}
void BM_VacuumOverACrowd(benchmark::State& _State)
{
    CrowdPass<&CCrowdField::Vacuum, &CCrowdField::CheckVacuum>(_State);
}
void BM_WaveThroughACrowd(benchmark::State& _State)
{
    CrowdPass<&CCrowdField::Wave, &CCrowdField::CheckWave>(_State);
}
void BM_ClownBesideAPileOfTowers(benchmark::State& _State)
{
    CrowdPass<&CCrowdField::Clown, &CCrowdField::CheckClown, true>(_State);
}
// Each family builds its crowds again.
BENCHMARK(BM_AcidOverACrowd)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VacuumOverACrowd)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaveThroughACrowd)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClownBesideAPileOfTowers)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // Headless, as the tests run the game; the caller's values win.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const int iResult = Bench::Run(argc, argv);
    s_pField.reset();
    return iResult;
}
