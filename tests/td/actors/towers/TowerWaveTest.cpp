// A tower on a small field against a wave of creeps walking in to carry a
// cow away: without the tower the cow is taken off the field; with it every
// creep dies on the way and the cow stays.
#include <gtest/gtest.h>

#include <vector>

#include "td/actors/cows/Cow.h"
#include "tests/td/actors/WaveField.h"
#include "tests/td/actors/towers/TowerFixture.h"

using TowerTest::TileCenter;
using TowerTest::TileSize;

namespace
{
constexpr int CreepCount = 4;

// 4 x 8 tiles: the creeps come in along row 1 from the left edge to the
// grab point at (1, 5), where the cow's pasture (0, 5) lies, and leave with
// it down to row 3 and back out at the left edge.
class TowerWaveTest : public TowerTest::TowerFixture
{
protected:
    void MakeField()
    {
        m_pMap = WaveTest::MakeWaveField("Data/Wave.ahsmap", {{0, 5}});
        m_pMap->RegisterToEventCowDestroyed(&m_CowsLost);

        m_Creep = MakeCreepTemplate(30.0f);
        TD::CCreepTemplate::CValues Values = m_Creep->GetValues();
        Values.m_fSpeed = 154.0f;
        m_Creep->SetValues(Values);
        for (const char* szName : {"Spawn", "GoToCow", "CarryCow", "Escape", "Die"})
            m_Creep->AddAnimation(szName, MakeAnimation(std::string("Wave") + szName, 0.25f));
        auto Cow = MakeTemplate<TD::CCowTemplate>("WaveCow.ahscowtemplate", "Cow", {});
        Cow->SetSpeed(38.5f);
        m_pCow = Place<TD::CCow>(Cow, TileCenter(0, 5));
        m_pCow->SetPasture(m_pMap->GetPasture(0, 5));
    }
    void TearDown() override
    {
        if (m_pMap != nullptr)
            m_pMap->UnregisterFromEventCowDestroyed(&m_CowsLost);
        TowerTest::TowerFixture::TearDown();
    }
    void RunWave()
    {
        WaveTest::RunWave(Manager(), *m_pMap, std::vector(CreepCount, m_Creep), [this] { Update(); });
    }

    Engine::CTypedResourceHandle<TD::CCreepTemplate> m_Creep;
    TD::CCow* m_pCow = nullptr;
    WaveTest::CCowsLost m_CowsLost;
};

TEST_F(TowerWaveTest, WithoutATowerTheWaveEscapesWithTheCow)
{
    MakeField();
    RunWave();
    EXPECT_EQ(m_pMap->GetKilledCreepCount(), 0u);
    EXPECT_EQ(m_CowsLost.m_iCount, 1);
    EXPECT_EQ(m_pMap->GetCowCount(), 0u);
}

TEST_F(TowerWaveTest, ATowerBesideThePathKillsTheWholeWave)
{
    MakeField();
    TD::CTowerParams Params;
    Params.m_iImpactPower = 10;
    Params.m_iAOEPower = 0;
    Params.m_uRange = 2;
    Params.m_fShootingDelay = 0.2f;
    auto Template = MakeTowerTemplate(Params, {{"Fire", 0.3f}});
    auto Projectile = Resources().GetNamedResource<TD::CTowerProjectileTemplate>("Data/Templates/Wave.ahsprojectile");
    Projectile->SetSpeed(600.0f);
    Projectile->SetMaxLifeTime(2.0f);
    Projectile->SetSize(CFloat2(8.0f, 8.0f));
    Projectile->SetLoaded();
    Template->SetFiredObjectTemplate(Projectile);
    Place<TD::CTower>(Template, TileCenter(2, 2));
    RunWave();
    EXPECT_EQ(m_pMap->GetKilledCreepCount(), static_cast<uint32_t>(CreepCount));
    EXPECT_EQ(m_CowsLost.m_iCount, 0);
    EXPECT_EQ(m_pMap->GetCowCount(), 1u);
}
} // namespace
