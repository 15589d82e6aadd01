// A tower firing, as the map draws it: its range shown over the tiles
// around it, the tower over its tile, and its shot in the air on the way to
// a creep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "td/actors/creeps/Creep.h"
#include "td/actors/towers/Tower.h"
#include "td/actors/towers/TowerProjectile.h"
#include "tests/td/level/MapPictureFixture.h"

namespace
{
using MapPicture::Tile;

class TowerPictureTest : public MapPicture::MapPictureFixture
{
protected:
    // A cannon drawn as one coloured quad, reaching one tile around it.
    TD::CTower* PlaceTower(const char* _szName, uint32_t _uColour, const CFloat2& _Size, const CFloat2& _Origin,
                           const CFloat2& _Position)
    {
        auto Tower = MakeQuadActor<TD::CTowerTemplate>(_szName, "CannonTower", _uColour, _Size, _Origin);
        TD::CTowerParams Params;
        Params.m_uRange = 1;
        Tower->SetParams(Params);
        TD::CTower* pTower = Place<TD::CTower>(Tower, _Position);
        if (pTower != nullptr)
            pTower->SetAnimation("Idle");
        return pTower;
    }
};

TEST_F(TowerPictureTest, TowerWithItsRangeAndAShotInTheAir)
{
    auto Ball = Resources().GetNamedResource<TD::CTowerProjectileTemplate>("Data/Ball.ahsprojectile");
    Ball->SetSize(CFloat2(4.0f, 4.0f));
    Ball->SetMaterial(MakeMaterial("Ball", std::vector<uint8_t>{250, 220, 40, 255, 250, 220, 40, 255, 250, 220, 40,
                                                                255, 250, 220, 40, 255}));
    Ball->SetLoaded();

    TD::CTower* pTower = PlaceTower("Cannon", 0xFF3050C0u, CFloat2(10.0f, 14.0f), CFloat2(5.0f, 14.0f),
                                    CFloat2(0.5f * Tile, 1.9f * Tile));
    TD::CCreep* pCreep = Place<TD::CCreep>(MakeAlien("Red", 0xFFE02020u), CFloat2(3.5f * Tile, 1.9f * Tile));
    ASSERT_NE(pTower, nullptr);
    ASSERT_NE(pCreep, nullptr);
    pCreep->SetAnimation("Idle");
    // Half way: the projectile is made where it is seen.
    m_pMap->AddChildActor(std::make_unique<TD::CTowerProjectile>(CFloat2(1.9f * Tile, 1.2f * Tile),
                                                                 CFloat2(1.0f, 0.0f), pCreep, Ball));
    pTower->ShowRange();
    ExpectMapMatches("actors/towers/fixtures/TowerFiring.png");
}

// Held over a tile it may not go on, a small element sits on a plainly red
// tile, and the range it would have is drawn red around it.
TEST_F(TowerPictureTest, ABlockedPreviewShowsItsTileAndRangeInRed)
{
    TD::CTower* pTower = PlaceTower("Trap", 0xFF303030u, CFloat2(6.0f, 3.0f), CFloat2(3.0f, 1.5f),
                                    CFloat2(1.5f * Tile, 1.5f * Tile));
    ASSERT_NE(pTower, nullptr);
    pTower->SetBlocked(true);
    pTower->ShowRange();
    ExpectMapMatches("actors/towers/fixtures/BlockedPreview.png");
}
} // namespace
