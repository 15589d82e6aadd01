// A level taken down while a creep on its field holds one of its cows: the
// cow and its carrier go in whatever order the level and the field delete
// them, and neither may reach the other once it is gone (ASan reports it).
#include <gtest/gtest.h>

#include "td/actors/cows/Cow.h"
#include "tests/td/level/FieldActorsFixture.h"

namespace
{
class CarrierTeardownTest : public LevelTest::FieldActorsFixture
{
};

TEST_F(CarrierTeardownTest, TheLevelGoesWhileACreepOfItsFieldCarriesACow)
{
    struct SCase
    {
        const char* m_szName;
        // Grabbed by the creep, or the cow told it is grabbed.
        bool m_bCreepGrabs;
        unsigned m_uFrames;
    };
    const SCase Cases[] = {
        {"the creep grabs", true, 0},
        {"the cow is grabbed", false, 0},
        {"the creep grabs, frames run", true, 3},
        {"the cow is grabbed, frames run", false, 3},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        PlayQuietLevel();
        ASSERT_FALSE(Level()->GetCows().empty());
        TD::CCow* pCow = Level()->GetCows()[0];
        TD::CCreep* pCreep = PlaceCreep(LevelTest::TileCenter(3, 0));
        ASSERT_NE(pCreep, nullptr);
        if (Case.m_bCreepGrabs)
            pCreep->SetObjective(pCow);
        else
            pCow->Grab(pCreep);
        EXPECT_EQ(pCreep->GetCarriedObjective(), pCow);
        EXPECT_EQ(pCow->GetCarrier(), pCreep);
        Steps(Case.m_uFrames);
        Game().DestroyCurrentLevel();
        EXPECT_EQ(Level(), nullptr);
    }
}
} // namespace
