// Levels played through the game harness on data made in code: a field of
// 4 rows by 8 tiles whose entrance runs along row 1 to the grab point at
// (1, 5), with cow-spawn pastures at (0, 5) and (2, 5); templates for cows,
// creeps, Barney and obstacles; waves given as (time, entrance) keys.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "td/data/level/LevelData.h"
#include "td/data/map/MapData.h"
#include "td/data/map/TileFlag.h"
#include "engine/resources/data/RtcData.h"
#include "td/data/scene/SceneData.h"
#include "td/data/templates/FamilyTemplates.h"
#include "td/level/Level.h"
#include "tests/support/GameHarness.h"

namespace LevelTest
{
constexpr float TileSize = 77.0f;
constexpr float Step = TestSupport::CGameHarness::TimeStep;
// The scenes' dummies hang below a joint moved by this much.
const CFloat2 StageOffset(5.0f, 7.0f);

struct STileFlag
{
    uint8_t m_uRow;
    uint8_t m_uColumn;
    const TD::CTileFlag& (*m_pFlag)();
};

// A wave as its keys' times; every key on the main entrance. The level has
// as many assaults as waves, and each assault runs every wave.
using WaveTimes = std::vector<float>;

struct SLevelSpec
{
    std::vector<WaveTimes> m_Waves = {{0.0f}};
    uint32_t m_uDeckSize = 4;
    uint32_t m_uElementCount = 0;
    uint32_t m_uStartingCogs = 0;
    std::vector<STileFlag> m_ExtraFlags;
    bool m_bBarney = true;
    bool m_bPortalTemplate = true;
    // The zapper offered, with no template given for it.
    bool m_bZapperWithoutTemplate = false;
    bool m_bBarn = false;
    bool m_bShip = false;
    CFloat2 m_BarnSize{300.0f, 200.0f};
    CFloat2 m_ShipSize{400.0f, 500.0f};
    // The scenes' cut-scenes carry DUMMY_0, DUMMY_1... at these points;
    // without any, a scene has no cut-scene.
    std::vector<CFloat2> m_BarnDummies;
    std::vector<CFloat2> m_ShipDummies;
    // For each wave, its keys' aliens as indexes into the fixture's aliens
    // (all grunts when empty).
    std::vector<std::vector<uint32_t>> m_KeyAliens;
};

template <class TState>
bool IsIn(const Base::CStateMachine* _pMachine)
{
    const Base::CState* pState = _pMachine != nullptr ? _pMachine->GetCurrentState() : nullptr;
    return pState != nullptr && pState->IsTypeOf(TState::GetStaticType());
}

// The game and the templates its levels are made of, started by SetUpGame:
// a test's own (LevelFixture) or one a whole suite shares.
class CLevelGame
{
public:
    CLevelGame() = default;
    // The game on a data folder of the test's own.
    CLevelGame(const std::string& _strDataFolder, const std::string& _strCommandLine)
        : m_Harness(_strDataFolder, _strCommandLine)
    {
    }
    CLevelGame(const CLevelGame&) = delete;
    CLevelGame& operator=(const CLevelGame&) = delete;

    void SetUpGame();
    // The level in play, if any, goes.
    void TearDownGame();

    TD::CTD& Game() { return m_Harness.Game(); }
    TD::CLevel* Level() { return Game().GetCurrentLevel(); }

    // The level data under a new name, loaded.
    Engine::CTypedResourceHandle<TD::CLevelData> MakeLevelData(const SLevelSpec& _Spec);
    // The level over that data becomes the game's current one and is set up,
    // and what its set-up asked for (Barney's gears among them) has loaded:
    // the frames that follow are the fixed step's.
    TD::CLevel* StartLevel(const Engine::CTypedResourceHandle<TD::CLevelData>& _Data);
    TD::CLevel* StartLevel(const SLevelSpec& _Spec) { return StartLevel(MakeLevelData(_Spec)); }
    // Frames until the predicate holds; false when the limit came first.
    bool StepUntil(const std::function<bool()>& _Predicate, unsigned _uLimit = 2000)
    {
        return m_Harness.StepUntil(_Predicate, _uLimit);
    }
    void Steps(unsigned _uFrames)
    {
        for (unsigned u = 0; u < _uFrames; ++u)
            ASSERT_TRUE(m_Harness.Step());
    }
    // Takes every creep of the field away as if killed.
    void KillAllCreeps();
    // The next frame against the golden picture of that name in the
    // fixtures, without the game's own screens (they change with its
    // scripts): the pictures keep to the level.
    void ExpectFrame(const std::string& _strGolden);

    TestSupport::CGameHarness m_Harness;
    Engine::CTypedResourceHandle<TD::CCreepTemplate> m_CreepTemplate;
    // The grunt, a second kind, and a kind kept out of the previews.
    std::vector<Engine::CTypedResourceHandle<TD::CCreepTemplate>> m_Aliens;
    Engine::CTypedResourceHandle<TD::CCowTemplate> m_CowTemplate;
    Engine::CTypedResourceHandle<TD::CBarneyTemplate> m_BarneyTemplate;
    Engine::CTypedResourceHandle<TD::CObstacleTemplate> m_HaystackTemplate;
    Engine::CTypedResourceHandle<TD::CObstacleTemplate> m_RockTemplate;
    Engine::CTypedResourceHandle<TD::CObstacleTemplate> m_MushroomsTemplate;
    Engine::CTypedResourceHandle<TD::CObstacleTemplate> m_PortalTemplate;
    // Plain towers; the last one is a generator.
    std::vector<Engine::CTypedResourceHandle<TD::CTowerTemplate>> m_Elements;
    TD::CTDLevelInfo* m_pInfo = nullptr;

private:
    template <class T>
    Engine::CTypedResourceHandle<T> MakeTemplate(const std::string& _strName, const char* _szClassName);
    Engine::CTypedResourceHandle<TD::CMapData> MakeField(const std::vector<STileFlag>& _ExtraFlags);
    Engine::CTypedResourceHandle<Engine::CRtcData> MakeSceneRtc(const std::string& _strName,
                                                                const std::vector<CFloat2>& _Dummies);
    unsigned m_uLevelCount = 0;
};

class LevelFixture : public ::testing::Test, public CLevelGame
{
protected:
    LevelFixture() = default;
    LevelFixture(const std::string& _strDataFolder, const std::string& _strCommandLine)
        : CLevelGame(_strDataFolder, _strCommandLine)
    {
    }

    void SetUp() override { SetUpGame(); }
    void TearDown() override { TearDownGame(); }
};
} // namespace LevelTest
