// The first story level drawn as the program draws it, unchanged frames kept
// and changed ones drawn only where their changed draws reach: every such
// frame is, pixel for pixel, the frame drawn whole, while aliens walk and the
// pointer moves, after a tower is built, when an obstacle is hit and worn
// down, and when the field itself moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/maths/RandomGenerator.h"
#include "engine/render/Renderer.h"
#include "td/actors/objects/Obstacle.h"
#include "td/player/tools/BuildTower.h"
#include "td/app/LevelProgression.h"
#include "td/app/TD.h"
#include "td/level/Level.h"
#include "td/field/Map.h"
#include "td/player/Player.h"
#include "td/player/Pointer.h"
#include "tests/support/GameHarness.h"
#include "tests/support/MenuDriver.h"

namespace
{
const char* const kStoryLine = "Data/Levels/StoryLine.ahsprogression";

class FramesInPartTest : public testing::Test
{
protected:
    FramesInPartTest() : m_Harness(TestSupport::CGameHarness::GetBundledDataFolder(), "-novsync") {}

    TD::CTD& Game() { return m_Harness.Game(); }

    void Open()
    {
        ASSERT_TRUE(m_Harness.StartAndRun());
        Game().SetStoryLineFromFile(Base::CFileName(kStoryLine));
        TD::CLevelProgression* pStory = Game().GetStoryLine();
        ASSERT_TRUE(m_Harness.StepUntil([&] { return pStory->GetProgressionStepCount() > 0; }, 300));
        Maths::CRandomGenerator::GetInstance() = Maths::CRandomGenerator();
        Game().SetCurrentLevel(pStory->GetLevelInfo(0));
        ASSERT_TRUE(m_Harness.StepUntil(
            [&] { return Game().GetCurrentLevel() != nullptr && Game().GetCurrentLevel()->IsSetUp(); }, 600));
        ASSERT_TRUE(TestSupport::CMenuDriver(m_Harness).SkipOpening());
        Game().GetRenderer()->SetKeepUnchangedFrames(true);
        // The first frame kept is drawn whole.
        ASSERT_TRUE(m_Harness.Step());
    }

    // Frames; each one drawn in part is drawn again whole from the same
    // records, and the two pictures must not differ in a single pixel.
    // The number drawn in part.
    unsigned StepAndCompare(const char* _szWhat, unsigned _uFrames)
    {
        Engine::CRenderer* pRenderer = Game().GetRenderer();
        // Drawing the records twice would draw render textures over
        // themselves; the game draws none.
        EXPECT_TRUE(pRenderer->GetRenderTextures().IsEmpty());
        unsigned uInPart = 0;
        for (unsigned uFrame = 0; uFrame < _uFrames; ++uFrame)
        {
            if (!m_Harness.Step())
            {
                ADD_FAILURE() << _szWhat << ": the game quit";
                return uInPart;
            }
            if (pRenderer->GetRedrawnAreas().empty())
                continue;
            ++uInPart;
            const std::vector<uint8_t> Part = m_Harness.CaptureFrame();
            pRenderer->RequestRedraw();
            pRenderer->RenderTargets();
            pRenderer->Present();
            EXPECT_TRUE(pRenderer->GetRedrawnAreas().empty());
            const std::vector<uint8_t> Whole = m_Harness.CaptureFrame();
            EXPECT_EQ(Part.size(), Whole.size());
            size_t uDiffering = 0, uFirst = 0;
            for (size_t i = 0; i < std::min(Part.size(), Whole.size()); i += 4)
                if (std::memcmp(&Part[i], &Whole[i], 4) != 0 && uDiffering++ == 0)
                    uFirst = i / 4;
            const uint32_t uWidth = m_Harness.GetFrameSize().x;
            EXPECT_EQ(uDiffering, 0u) << _szWhat << ", frame " << uFrame << ": first at (" << uFirst % uWidth << ", "
                                      << uFirst / uWidth << ")";
        }
        return uInPart;
    }

    TestSupport::CGameHarness m_Harness;
};

TEST_F(FramesInPartTest, EveryFrameDrawnInPartIsTheWholeFrame)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    TD::CLevel* pLevel = Game().GetCurrentLevel();
    TD::CTYXPlayer* pPlayer = Game().GetPlayer();
    TD::CMap* pMap = pLevel->GetMap();

    // The aliens come, the pointer wanders over the field.
    unsigned uInPart = 0;
    for (int i = 0; i < 8; ++i)
    {
        m_Harness.Input().MoveMouse(200.0f + 70.0f * float(i), 150.0f + 45.0f * float(i % 5));
        uInPart += StepAndCompare("aliens walking", 30);
    }
    EXPECT_GT(uInPart, 100u) << "a level in play is drawn in part";

    // A tower from the first slot on the first tile that takes it.
    pPlayer->AddCogs(100);
    pPlayer->GetPlayerHand()->ToggleBuildTower(pPlayer->GetSlot(0).GetTemplate());
    const TD::CBuildTower* pTool = pPlayer->GetBuildTowerTool();
    bool bPlaced = false;
    for (uint8_t uRow = 0; uRow < pMap->GetRowCount() && !bPlaced; ++uRow)
        for (uint8_t uColumn = 0; uColumn < pMap->GetColumnCount() && !bPlaced; ++uColumn)
        {
            TD::STileCoord Tile;
            Tile.m_uRow = uRow;
            Tile.m_uColumn = uColumn;
            if (!pTool->IsBuildableOn(Tile))
                continue;
            const CFloat2 Point = pMap->GetPosition() + pMap->GetTileCenter(uRow, uColumn);
            m_Harness.Input().MoveMouse(Point.x, Point.y);
            StepAndCompare("a tower in hand", 1);
            m_Harness.Input().PressMouse();
            m_Harness.Input().ReleaseMouse();
            bPlaced = true;
        }
    ASSERT_TRUE(bPlaced);
    EXPECT_GT(StepAndCompare("a tower built", 60), 0u);
    EXPECT_EQ(pMap->GetBuiltTowerCount(), 1u);

    // An obstacle hit, then worn down a level.
    std::vector<TD::CTDObject*> Objects = pMap->All<TD::CTDObject>().ToVector();
    TD::CObstacle* pObstacle = nullptr;
    for (TD::CTDObject* pObject : Objects)
        if (pObstacle == nullptr)
            pObstacle = Base::DynamicCast<TD::CObstacle>(pObject);
    ASSERT_NE(pObstacle, nullptr);
    pObstacle->OnZapped();
    EXPECT_GT(StepAndCompare("an obstacle hit", 30), 0u);
    pObstacle->LevelUp();
    StepAndCompare("an obstacle worn down", 30);

    // The whole field moved a few pixels, and back.
    const CFloat2 Position = pMap->GetPosition();
    pMap->SetPosition(Position + CFloat2(7.0f, 3.0f));
    StepAndCompare("the field moved", 20);
    pMap->SetPosition(Position);
    StepAndCompare("the field moved back", 20);
    EXPECT_EQ(m_Harness.Finish(), 0);
}
} // namespace
