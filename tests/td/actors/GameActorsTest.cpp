// The actors' parts of the real game, started headless: the game's actor
// manager makes the kinds that exist, and animations can start map effects.
#include <gtest/gtest.h>

#include "engine/animation/AnimationPlayer.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/effects/TyxVfx.h"
#include "tests/support/GameHarness.h"

namespace
{
TEST(GameActors, TheGameMakesActorsAndHandlesTheEffectMessage)
{
    TestSupport::CGameHarness Harness;
    ASSERT_TRUE(Harness.StartAndRun());
    TD::CTDActorManager* pManager = Harness.Game().GetActorManager();
    ASSERT_NE(pManager, nullptr);
    // The one actors spawn through.
    EXPECT_EQ(TD::CTDActorManager::GetInstance(), pManager);
    for (const char* szClass : {"Cow", "Gear", "Grunt", "NinjaBlue", "LikeABoss", "Machinist", "Saboteur",
                                "CannonTower", "Obstacle", "Portal"})
        EXPECT_NE(pManager->FindFactory(szClass), nullptr) << szClass;

    Engine::CAnimationPlayer* pPlayer = Harness.Game().GetAnimationPlayer();
    ASSERT_NE(pPlayer, nullptr);
    Engine::CAnimationMessageHandler* pHandler = pPlayer->FindMessageHandler("PlayTyxVfx");
    ASSERT_NE(pHandler, nullptr);
    EXPECT_EQ(pHandler->GetTypeID(), TD::CPlayTyxVfxHandler::MessageType);
    EXPECT_EQ(pPlayer->FindMessageHandler(TD::CPlayTyxVfxHandler::MessageType), pHandler);
    EXPECT_EQ(Harness.Finish(), 0);
}
} // namespace
