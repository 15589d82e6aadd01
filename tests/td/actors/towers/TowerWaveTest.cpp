// A tower on a small field against a wave of creeps walking in to carry a
// cow away: without the tower the cow is taken off the field; with it every
// creep dies on the way and the cow stays.
#include <gtest/gtest.h>

#include "base/EventSubscriber.h"
#include "base/maths/Spline.h"
#include "td/actors/cows/Cow.h"
#include "td/data/map/TileFlag.h"
#include "tests/td/actors/towers/TowerFixture.h"

using TowerTest::TileCenter;
using TowerTest::TileSize;

namespace
{
constexpr int CreepCount = 4;

class CCowsLost : public Base::CEventSubscriber<void(TD::CCow*)>
{
public:
    void Call(TD::CCow* /*_pCow*/) override { ++m_iCount; }
    int m_iCount = 0;
};

// 4 x 8 tiles: the creeps come in along row 1 from the left edge to the
// grab point at (1, 5), where the cow's pasture (0, 5) lies, and leave with
// it down to row 3 and back out at the left edge.
class TowerWaveTest : public TowerTest::TowerFixture
{
protected:
    void MakeField()
    {
        auto Data = Resources().GetNamedResource<TD::CMapData>("Data/Wave.ahsmap");
        MapTest::AddGrid(*Data, 4, 8, TileSize);
        TowerTest::AddWaveRoute(*Data, 3);
        Data->SetLoaded();
        m_pMap = std::make_unique<TD::CMap>(Data, nullptr);
        m_pMap->Activate();
        m_pMap->CreatePastures();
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
    // One creep every half second on the main entrance; then the field runs
    // until nothing of the wave is left.
    void RunWave()
    {
        int iSpawned = 0;
        for (int iFrame = 0; iFrame < 60 * 30; ++iFrame)
        {
            if (iSpawned < CreepCount && iFrame % 30 == 0)
            {
                TD::CCreep* pCreep = Manager().CreateActor<TD::CCreep>(m_Creep);
                ASSERT_NE(pCreep, nullptr);
                pCreep->Activate();
                pCreep->SetEntrance(-1);
                pCreep->SetMap(m_pMap.get());
                pCreep->Start();
                m_pMap->AddChildActor(std::unique_ptr<TD::CCreep>(pCreep));
                ++iSpawned;
            }
            Update();
            std::vector<TD::CCreep*> Creeps;
            m_pMap->GetCreeps(&Creeps);
            if (iSpawned == CreepCount && Creeps.empty())
                return;
        }
        ADD_FAILURE() << "the wave never ended";
    }

    Engine::CTypedResourceHandle<TD::CCreepTemplate> m_Creep;
    TD::CCow* m_pCow = nullptr;
    CCowsLost m_CowsLost;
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
