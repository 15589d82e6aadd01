// The game is a function of its data, its seed and its input: a campaign
// level with a fixed defence, played for 3,000 frames at the fixed step,
// passes through the same states on every run, whatever draws it (the
// software device on all its threads or on one, OpenGL). The digest of the
// level is taken every 100 frames and the whole trail is recorded, so a
// changed rule shows at once, with the stretch of frames where it first
// made a difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "base/Handle.h"
#include "base/maths/RandomGenerator.h"
#include "base/maths/Spline.h"
#include "engine/app/Keyboard.h"
#include "engine/render/D3D9Renderer.h"
#include "engine/render/OpenGLRenderer.h"
#include "platform/d3d9/Device.h"
#include "td/app/LevelProgression.h"
#include "td/app/TD.h"
#include "td/field/Map.h"
#include "td/level/Level.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "td/player/Pointer.h"
#include "td/player/tools/BuildTower.h"
#include "tests/support/FieldSoak.h"
#include "tests/support/GameHarness.h"
#include "tests/support/LevelStateHash.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/TestSupport.h"

namespace
{
constexpr unsigned kFrames = 3000;
constexpr unsigned kFramesPerDigest = 100;
constexpr size_t kDigestCount = kFrames / kFramesPerDigest;

// The story's second field: four kinds of aliens, frost on offer.
constexpr uint32_t kStoryStep = 1;
const char* const kStoryLine = "Data/Levels/StoryLine.ahsprogression";

// The defence, built from the player's slots in this order, each on the
// free tile closest to the aliens' roads: a gun and a fridge, enough to
// kill some of the first assault and slow the rest, too little to keep
// every cow. The level's own cogs pay for the first; the rest is given at
// the start.
const char* const kDefence[] = {
    "Data/Templates/Cannon.ahstowertemplate",
    "Data/Templates/Fridge.ahstowertemplate",
};
constexpr uint32_t kGivenCogs = 30;

// The digests of the run as recorded, one per kFramesPerDigest frames.
// A change of the game's rules or of the campaign's data moves them: the
// failure prints the new trail, ready to paste here once the change is
// meant.
constexpr uint64_t kRecordedDigests[kDigestCount] = {
    0xd7f1c33aadb64bd2ull, 0xe22d9c872ca796a9ull, 0x35a93ff021f0c773ull,
    0xfb8425a19aa9536eull, 0x82a172fc4cc929dfull, 0x52a3e2a6d9b87d9cull,
    0x4913e1ca9a75e6c0ull, 0x12788fb641468154ull, 0x6d09ba14e6f1f5ccull,
    0xc85fd76b6bd3d92dull, 0x712765acf2447557ull, 0x15d1cc6176fd4023ull,
    0xc84dca9ef0fbf0fcull, 0x1f50ae05ad107963ull, 0x0ec066b3154ac0c3ull,
    0xded46fb2381825f8ull, 0x0e98103a5ef513f1ull, 0xd7ca50f1af8af9d1ull,
    0xa1cf1c7408f88c5dull, 0x56316f06c36f6e30ull, 0x95a8c9e68d544c7cull,
    0xa0475e89bf53692bull, 0x0763d173fafe4958ull, 0xe1073d01ac90f232ull,
    0xd8b97a9b8b7781e6ull, 0x8cded56ffb408281ull, 0x2629c9de3c1cf583ull,
    0x0df1c5f990b98d4eull, 0x9cd64afb30fc0a97ull, 0x32e196e9edf73348ull,
};

std::vector<uint64_t> RecordedDigests(size_t _uCount)
{
    return std::vector<uint64_t>(std::begin(kRecordedDigests), std::begin(kRecordedDigests) + _uCount);
}

struct STrail
{
    std::vector<uint64_t> m_Digests;
    std::vector<std::string> m_States;
    // What happened, so that a trail of an idle field cannot pass.
    uint32_t m_uTowersBuilt = 0;
    uint32_t m_uCreepsKilled = 0;
    uint32_t m_uCowsAtStart = 0;
    uint32_t m_uCowsAtEnd = 0;
};

// Tiles the element can be built on, closest to a road first (row, then
// column, among equals): a rule of the test's, the same on every run.
std::vector<TD::STileCoord> TilesByTheRoads(const TD::CMap& _Map, const TD::CBuildTower& _Tool)
{
    std::vector<std::pair<float, TD::STileCoord>> Tiles;
    for (uint8_t uRow = 0; uRow < _Map.GetRowCount(); ++uRow)
        for (uint8_t uColumn = 0; uColumn < _Map.GetColumnCount(); ++uColumn)
        {
            TD::STileCoord Tile;
            Tile.m_uRow = uRow;
            Tile.m_uColumn = uColumn;
            if (_Tool.IsBuildableOn(Tile))
                Tiles.emplace_back(TestSupport::DistanceToRoads(_Map, _Map.GetTileCenter(uRow, uColumn)), Tile);
        }
    std::stable_sort(Tiles.begin(), Tiles.end(),
                     [](const auto& _Left, const auto& _Right) { return _Left.first < _Right.first; });
    std::vector<TD::STileCoord> Result;
    for (const auto& Entry : Tiles)
        Result.push_back(Entry.second);
    return Result;
}

class CFixedLevelRun
{
public:
    explicit CFixedLevelRun(const std::string& _strCommandLine)
        : m_Harness(TestSupport::CGameHarness::GetBundledDataFolder(), "-novsync " + _strCommandLine)
    {
    }

    TD::CTD& Game() { return m_Harness.Game(); }

    // The level set up on its first frame; fatal failures when it is not.
    void Open()
    {
        ASSERT_TRUE(m_Harness.StartAndRun());
        Game().SetStoryLineFromFile(Base::CFileName(kStoryLine));
        TD::CLevelProgression* pStory = Game().GetStoryLine();
        ASSERT_TRUE(m_Harness.StepUntil([&] { return pStory->GetProgressionStepCount() > kStoryStep; }, 300));
        // The generator is shared by the whole process: earlier tests have
        // drawn from it. The level starts from the game's own seed.
        Maths::CRandomGenerator::GetInstance() = Maths::CRandomGenerator();
        // The veteran's aliens: quick enough for the defence to lose cows
        // within the frames played.
        Game().SetVeteranMode(true);
        Game().SetCurrentLevel(pStory->GetLevelInfo(kStoryStep));
        ASSERT_TRUE(m_Harness.StepUntil(
            [&] { return Game().GetCurrentLevel() != nullptr && Game().GetCurrentLevel()->IsSetUp(); }, 600));
        // A frame that loads measures longer, and the next one's step with
        // it: the recorded run starts once the level's files have come.
        ASSERT_TRUE(m_Harness.WaitForLoads());
        // Past the level's opening with a key for each scene, as a player
        // would.
        ASSERT_TRUE(TestSupport::CMenuDriver(m_Harness).SkipOpening());
    }

    // The defence built by the player's hand through synthetic clicks, then
    // the rest of the frames; a digest every kFramesPerDigest frames.
    void Play(STrail* _pTrail, unsigned _uFrames = kFrames)
    {
        // Held by handle across the frames: a level that ended and was
        // replaced, even at the same address, fails the run.
        const Base::CHandle<TD::CLevel> Level(Game().GetCurrentLevel());
        TD::CTYXPlayer* pPlayer = Game().GetPlayer();
        ASSERT_TRUE(Level.IsAlive());
        _pTrail->m_uCowsAtStart = Level->GetMap()->GetCowCount();
        pPlayer->AddCogs(kGivenCogs);
        unsigned uFrame = 0;
        auto Step = [&]
        {
            ASSERT_TRUE(m_Harness.Step()) << "frame " << uFrame;
            ASSERT_TRUE(Level.IsAlive() && Level->GetMap() != nullptr) << "the level went at frame " << uFrame;
            if (++uFrame % kFramesPerDigest == 0)
            {
                _pTrail->m_Digests.push_back(TestSupport::HashLevelState(Level.Get(), pPlayer));
                _pTrail->m_States.push_back(TestSupport::DescribeLevelState(Level.Get(), pPlayer));
            }
        };
        for (const char* szElement : kDefence)
        {
            const Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate>* pTemplate = nullptr;
            for (uint32_t i = 0; i < pPlayer->GetSlotCount(); ++i)
                if (pPlayer->GetSlot(i).GetTemplate()->GetFileName() == Base::CFileName(szElement))
                    pTemplate = &pPlayer->GetSlot(i).GetTemplate();
            ASSERT_NE(pTemplate, nullptr) << szElement << " is not on offer";
            pPlayer->GetPlayerHand()->ToggleBuildTower(*pTemplate);
            const TD::CMap& Map = *Level->GetMap();
            const std::vector<TD::STileCoord> Tiles = TilesByTheRoads(Map, *pPlayer->GetBuildTowerTool());
            ASSERT_FALSE(Tiles.empty()) << "nowhere to build " << szElement;
            const CFloat2 Point = Map.GetPosition() + Map.GetTileCenter(Tiles[0].m_uRow, Tiles[0].m_uColumn);
            m_Harness.Input().MoveMouse(Point.x, Point.y);
            ASSERT_NO_FATAL_FAILURE(Step());
            m_Harness.Input().PressMouse();
            m_Harness.Input().ReleaseMouse();
            ASSERT_NO_FATAL_FAILURE(Step());
            ASSERT_EQ(Level->GetMap()->GetBuiltTowerCount(), ++_pTrail->m_uTowersBuilt)
                << szElement << " was not built";
        }
        while (uFrame < _uFrames)
            ASSERT_NO_FATAL_FAILURE(Step());
        ASSERT_EQ(Game().GetCurrentLevel(), Level.Get());
        _pTrail->m_uCreepsKilled = Level->GetMap()->GetKilledCreepCount();
        _pTrail->m_uCowsAtEnd = Level->GetMap()->GetCowCount();
        EXPECT_EQ(m_Harness.Finish(), 0);
    }

private:
    TestSupport::CGameHarness m_Harness;
};

// Where two trails part: the first digest that differs, with both states.
testing::AssertionResult SameTrail(const std::vector<uint64_t>& _Expected, const std::vector<std::string>& _ExpectedStates,
                                   const STrail& _Actual)
{
    for (size_t i = 0; i < std::min(_Expected.size(), _Actual.m_Digests.size()); ++i)
    {
        if (_Expected[i] == _Actual.m_Digests[i])
            continue;
        char szDigests[96];
        std::snprintf(szDigests, sizeof(szDigests), "0x%016" PRIx64 " expected, 0x%016" PRIx64 " now", _Expected[i],
                      _Actual.m_Digests[i]);
        testing::AssertionResult Result = testing::AssertionFailure()
                                          << "the runs first diverge between frames " << i * kFramesPerDigest
                                          << " and " << (i + 1) * kFramesPerDigest << ": " << szDigests;
        if (i < _ExpectedStates.size())
            Result << "\n  expected: " << _ExpectedStates[i];
        Result << "\n  now:      " << _Actual.m_States[i];
        if (i > 0)
            Result << "\n  (agreed at frame " << i * kFramesPerDigest << ": " << _Actual.m_States[i - 1] << ")";
        return Result;
    }
    if (_Expected.size() != _Actual.m_Digests.size())
        return testing::AssertionFailure() << _Expected.size() << " digests expected, " << _Actual.m_Digests.size()
                                           << " taken";
    return testing::AssertionSuccess();
}

// The trail as the table above spells it.
std::string SpellTrail(const STrail& _Trail)
{
    std::string strText = "constexpr uint64_t kRecordedDigests[kDigestCount] = {";
    for (size_t i = 0; i < _Trail.m_Digests.size(); ++i)
    {
        char szDigest[32];
        std::snprintf(szDigest, sizeof(szDigest), "0x%016" PRIx64 "ull,", _Trail.m_Digests[i]);
        strText += (i % 3 == 0 ? "\n    " : " ") + std::string(szDigest);
    }
    return strText + "\n};";
}

// One way of drawing the frames: the words added to the command line, and
// the software device's threads (null: its default, every core).
struct SDrawing
{
    const char* m_szName;
    const char* m_szCommandLine;
    const char* m_szDeviceThreads;
};

void PrintTo(const SDrawing& _Drawing, std::ostream* _pOut)
{
    *_pOut << _Drawing.m_szName;
}

class FixedLevel : public testing::TestWithParam<SDrawing>
{
};

TEST_P(FixedLevel, PassesThroughTheRecordedStates)
{
    const SDrawing& Drawing = GetParam();
    TestSupport::CScopedEnvironment Threads("OSTRAVEL_DEVICE_THREADS", Drawing.m_szDeviceThreads);
    CFixedLevelRun Run(Drawing.m_szCommandLine);
    ASSERT_NO_FATAL_FAILURE(Run.Open());
    // The drawing asked for is the one that draws.
    const auto* pSoftware = Base::DynamicCast<Engine::CD3D9Renderer>(Run.Game().GetRenderer());
    if (std::string(Drawing.m_szCommandLine).find("OpenGL") != std::string::npos)
        ASSERT_NE(Base::DynamicCast<Engine::COpenGLRenderer>(Run.Game().GetRenderer()), nullptr);
    else if (Drawing.m_szDeviceThreads != nullptr)
    {
        ASSERT_NE(pSoftware, nullptr);
        EXPECT_EQ(pSoftware->GetDevice()->GetDrawThreads(), 1u);
    }
    else
        ASSERT_NE(pSoftware, nullptr);

    STrail Trail;
    ASSERT_NO_FATAL_FAILURE(Run.Play(&Trail));
    // Real play: the defence stands, it kills, and the aliens still take cows.
    EXPECT_EQ(Trail.m_uTowersBuilt, std::size(kDefence));
    EXPECT_GT(Trail.m_uCreepsKilled, 0u);
    EXPECT_LT(Trail.m_uCowsAtEnd, Trail.m_uCowsAtStart);
    EXPECT_TRUE(SameTrail(RecordedDigests(kDigestCount), {}, Trail))
        << "\nThe trail of this run:\n"
        << SpellTrail(Trail) << "\nat frame " << kFrames << ": " << Trail.m_States.back();
}

// One suite each, so that they run side by side.
auto DrawingName = [](const testing::TestParamInfo<SDrawing>& _Info) { return std::string(_Info.param.m_szName); };
INSTANTIATE_TEST_SUITE_P(Software, FixedLevel, testing::Values(SDrawing{"EveryCore", "", nullptr}), DrawingName);
INSTANTIATE_TEST_SUITE_P(SoftwareOneThread, FixedLevel, testing::Values(SDrawing{"OneThread", "", "1"}), DrawingName);
INSTANTIATE_TEST_SUITE_P(OpenGL, FixedLevel, testing::Values(SDrawing{"Mesa", "-renderer OpenGL", nullptr}),
                         DrawingName);

// Nothing the first run leaves in the process (the shared generator, caches,
// counters) reaches the second. A third of the frames each, to keep the
// test short: the defence stands and the first aliens walk into it.
TEST(FixedLevelRuns, TwoRunsInOneProcessAgree)
{
    constexpr unsigned kPart = kFrames / 3;
    STrail First;
    {
        CFixedLevelRun Run("");
        ASSERT_NO_FATAL_FAILURE(Run.Open());
        ASSERT_NO_FATAL_FAILURE(Run.Play(&First, kPart));
    }
    STrail Second;
    {
        CFixedLevelRun Run("");
        ASSERT_NO_FATAL_FAILURE(Run.Open());
        ASSERT_NO_FATAL_FAILURE(Run.Play(&Second, kPart));
    }
    EXPECT_TRUE(SameTrail(First.m_Digests, First.m_States, Second));
    EXPECT_TRUE(SameTrail(RecordedDigests(kPart / kFramesPerDigest), {}, First));
}
} // namespace
