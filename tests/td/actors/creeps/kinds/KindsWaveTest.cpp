// A wave of the boss, the machinist and the saboteur with two plain creeps,
// in the started game, on a 4 x 8 field with three cows beside the grab
// point: left alone the boss takes the herd; against two towers beside the
// path every creep of the wave dies and the cows stay. And the boss clears
// the decoys from the field as it sets out.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/params/GameParamsData.h"
#include "game/params/GameParamsManager.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/CreepStates.h"
#include "td/actors/creeps/kinds/Boss.h"
#include "td/actors/creeps/kinds/Machinist.h"
#include "td/actors/deck/Decoy.h"
#include "td/actors/deck/DeckObject.h"
#include "td/actors/objects/TDObject.h"
#include "tests/td/actors/WaveField.h"
#include "tests/td/actors/towers/TowerFixture.h"

using TowerTest::TileCenter;

namespace
{
// SetUp builds the field, the three cows and the five creep templates, and each test then either
// sends the wave through RunWave or puts single creeps on the entrance itself. The map's own
// counters and the m_CowsLost listener give the outcome, so the listener must be registered before
// any cow can be lost.
class KindsWaveTest : public TowerTest::TowerFixture
{
protected:
    void SetUp() override
    {
        TowerFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the code below would go on with a half-built game.
        if (HasFatalFailure())
            return;
        SetGameParam(TD::CBoss::DamageCapParam, 20.0f);
        SetGameParam(TD::CMachinist::RadiusParam, 1.5f);
        // These three pasture tiles must match the columns 4 to 6 of row 0 used for the cows
        // below, where each cow looks its pasture up by the same tile.
        m_pMap = WaveTest::MakeWaveField("Data/KindsWave.ahsmap", {{0, 4}, {0, 5}, {0, 6}});
        m_pMap->RegisterToEventCowDestroyed(&m_CowsLost);

        auto Cow = MakeTemplate<TD::CCowTemplate>("KindsWaveCow.ahscowtemplate", "Cow", {});
        Cow->SetSpeed(38.5f);
        for (uint8_t uColumn = 4; uColumn <= 6; ++uColumn)
            Place<TD::CCow>(Cow, TileCenter(0, uColumn))
                ->SetPasture(m_pMap->GetPasture(0, uColumn));

        // The wave's order: the kinds first, then the plain creeps.
        const auto Square = MakeSquare("KindsWave.ahs2dcollision", 20.0f);
        // Tests pick creeps by their place in this list: the front is the boss, and 3 and 4 are
        // the two grunts. A new kind put before them shifts those indexes.
        const std::pair<const char*, float> Kinds[] = {{"LikeABoss", 300.0f},
                                                       {"Machinist", 60.0f},
                                                       {"Saboteur", 100.0f},
                                                       {"Grunt", 30.0f},
                                                       {"Grunt", 30.0f}};
        for (const auto& [szClass, fLife] : Kinds)
        {
            // m_Wave grows by one each round, so the names run from KindsWave0 to KindsWave4 and
            // the two grunts, though of one class, get a template each.
            const std::string strName =
                "KindsWave" + std::to_string(m_Wave.size()) + ".ahsalientemplate";
            // One list of lengths serves every kind, whether or not it plays them all. The 0.25
            // seconds of Spawn matter to the tests that wait 0.5 seconds for the boss to set out.
            auto Template = MakeTemplate<TD::CCreepTemplate>(strName, szClass,
                                                             {{"Spawn", 0.25f},
                                                              {"Escape", 0.25f},
                                                              {"Die", 0.25f},
                                                              {"StartSkill", 0.25f},
                                                              {"EndSkill", 0.25f},
                                                              {"Skill", 0.5f},
                                                              {"DespawnAlien", 0.25f}});
            TD::CCreepTemplate::CValues Values;
            Values.m_fSpeed = 154.0f;
            Values.m_fHitPoints = fLife;
            Values.m_fThreat = 1.0f;
            Template->SetValues(Values);
            // Towers find creeps by this shape; without it the wave would pass them unharmed.
            Template->SetCollisionData(Square);
            m_Wave.push_back(Template);
        }
    }
    // This runs even when SetUp stopped early, hence the null check. The listener is a member of
    // this class and is destroyed before the base's members, so it is taken off the map while both
    // still exist.
    void TearDown() override
    {
        if (m_pMap != nullptr)
            m_pMap->UnregisterFromEventCowDestroyed(&m_CowsLost);
        TowerTest::TowerFixture::TearDown();
    }
    void RunWave()
    {
        // The qualified name is needed, as the plain one would find this method itself. The lambda
        // lets the helper advance the game by the fixture's own Update.
        WaveTest::RunWave(Manager(), *m_pMap, m_Wave, [this] { Update(); });
    }
    TD::CTower* PlaceTower(uint8_t _uRow, uint8_t _uColumn)
    {
        TD::CTowerParams Params;
        Params.m_iImpactPower = 10;
        Params.m_iAOEPower = 0;
        Params.m_uRange = 2;
        Params.m_fShootingDelay = 0.1f;
        auto Template = MakeTowerTemplate(Params, {{"Fire", 0.1f}});
        // The projectile is filled in here and marked loaded once its values are set. At speed 900
        // and a life of 2 seconds a shot can cover 1800 units.
        auto Projectile = Resources().GetNamedResource<TD::CTowerProjectileTemplate>(
            "Data/Templates/KindsWave.ahsprojectile");
        Projectile->SetSpeed(900.0f);
        Projectile->SetMaxLifeTime(2.0f);
        Projectile->SetSize(CFloat2(8.0f, 8.0f));
        Projectile->SetLoaded();
        Template->SetFiredObjectTemplate(Projectile);
        return Place<TD::CTower>(Template, TileCenter(_uRow, _uColumn));
    }

    std::vector<Engine::CTypedResourceHandle<TD::CCreepTemplate>> m_Wave;
    WaveTest::CCowsLost m_CowsLost;
};

TEST_F(KindsWaveTest, LeftAloneTheBossTakesTheWholeHerd)
{
    RunWave();
    EXPECT_EQ(m_pMap->GetKilledCreepCount(), 0u);
    // The events and the cows left are checked against each other: three losses from a herd of
    // three must leave none on the map.
    EXPECT_EQ(m_CowsLost.m_iCount, 3);
    EXPECT_EQ(m_pMap->GetCowCount(), 0u);
}

TEST_F(KindsWaveTest, AgainstTowersBesideThePathTheWholeWaveDiesAndTheCowsStay)
{
    // Both towers stand in row 2, right beside the path in row 1, so the saboteur has a tower in
    // reach. It comes to column 2 first, which is why this one is kept for the last check.
    TD::CTower* pNearTheEntrance = PlaceTower(2, 2);
    PlaceTower(2, 4);
    RunWave();
    EXPECT_EQ(m_pMap->GetKilledCreepCount(), static_cast<uint32_t>(m_Wave.size()));
    EXPECT_EQ(m_CowsLost.m_iCount, 0);
    EXPECT_EQ(m_pMap->GetCowCount(), 3u);
    // The saboteur did not live to take it apart.
    EXPECT_EQ(m_pMap->GetTowerCount(), 2u);
    // The count alone would still be 2 with the work half done, so this also rules out a
    // disassembly under way.
    EXPECT_FALSE(pNearTheEntrance->IsBeingDisassembled());
}

// Setting out, the boss turns the decoys on the field back into gears; other
// deck objects stay.
TEST_F(KindsWaveTest, TheBossSettingOutDismantlesTheDecoys)
{
    auto Template =
        MakeTemplate<TD::CDeckObjectTemplate>("KindsWaveDecoy.ahsdeckobjecttemplate", "Decoy", {});
    ASSERT_TRUE(Template->GetGearTemplate().IsValidHandle());
    // The raw pointer is taken before the move empties the unique_ptr; from AddChildActor on the
    // map owns the object.
    auto Put = [&](std::unique_ptr<TD::CDeckObject> _pObject, uint8_t _uColumn)
    {
        TD::CDeckObject* pObject = _pObject.get();
        pObject->Activate();
        pObject->SetMap(m_pMap.get());
        pObject->SetPosition(TileCenter(2, _uColumn));
        pObject->Start();
        m_pMap->AddChildActor(std::move(_pObject));
        return pObject;
    };
    TD::CDeckObject* pDecoy = Put(std::make_unique<TD::CDecoy>(Template), 3);
    // Both objects share one template, so it is the class that decides which of them the boss
    // removes.
    TD::CDeckObject* pOther = Put(std::make_unique<TD::CDeckObject>(Template), 4);
    UpdateFor(TowerTest::Step);
    TD::CCreep* pBoss = WaveTest::SpawnOnEntrance(Manager(), *m_pMap, m_Wave.front());
    ASSERT_TRUE(IsIn<TD::CBossSpawnState>(pBoss));
    // Still there while the boss spawns: the decoys go when it sets out, not when it appears.
    EXPECT_FALSE(pDecoy->IsDestroyed());
    UpdateFor(0.5f);
    ASSERT_TRUE(IsIn<TD::CBossGoToPasturesState>(pBoss));
    EXPECT_FALSE(pOther->IsDestroyed());
    // The decoy pointer is not read again, as its object may be gone by now. The one object
    // expected is the gear; pOther is on the map too but does not count as a CTDObject.
    std::vector<TD::CTDObject*> Objects = m_pMap->All<TD::CTDObject>().ToVector();
    EXPECT_EQ(Objects.size(), 1u);
    std::vector<TD::CDeckObject*> DeckObjects = m_pMap->All<TD::CDeckObject>().ToVector();
    EXPECT_EQ(DeckObjects, std::vector<TD::CDeckObject*>{pOther});
}

// Not only the idle decoys: one still setting up, one a creep carries and one
// just dropped go too, each leaving its gear; the carrier walks on with
// nothing.
TEST_F(KindsWaveTest, TheBossSettingOutDismantlesDecoysInEveryState)
{
    // A decoy breaks at its third drop (game parameter 43).
    Game::CGameParamsManager* pParams = m_Harness.Game().GetGameParamsManager();
    // Index 43 exists once the count is at least 44: from a count of 40, say, four paddings are
    // added.
    while (pParams->GetData()->GetCount() <= 43)
        pParams->AddParam("TestPadding", 0.0f);
    SetGameParam(43, 3.0f);
    // Ten seconds of DroppedUsedLevel1 here, and of Setup below, outlast the whole test, so
    // neither decoy leaves its state before the boss comes.
    auto Quick = MakeTemplate<TD::CDeckObjectTemplate>("KindsWaveQuickDecoy.ahsdeckobjecttemplate", "Decoy",
                                                       {{"DroppedUsedLevel1", 10.0f}});
    auto Slow = MakeTemplate<TD::CDeckObjectTemplate>("KindsWaveSlowDecoy.ahsdeckobjecttemplate", "Decoy",
                                                      {{"Setup", 10.0f}});
    ASSERT_TRUE(Quick->GetGearTemplate().IsValidHandle());
    ASSERT_TRUE(Slow->GetGearTemplate().IsValidHandle());
    auto Put = [&](const Engine::CTypedResourceHandle<TD::CDeckObjectTemplate>& _Template, uint8_t _uColumn) {
        return Place<TD::CDecoy>(_Template, TileCenter(2, _uColumn));
    };
    TD::CDecoy* pCarried = Put(Quick, 1);
    TD::CDecoy* pDropped = Put(Quick, 2);
    TD::CDecoy* pSettingUp = Put(Slow, 3);
    UpdateFor(TowerTest::Step);
    TD::CCreep* pCarrier = WaveTest::SpawnOnEntrance(Manager(), *m_pMap, m_Wave[3]);
    TD::CCreep* pDropper = WaveTest::SpawnOnEntrance(Manager(), *m_pMap, m_Wave[4]);
    pCarrier->SetObjective(pCarried);
    // The state is forced to spare the walk to the decoy; the objective is set first so that the
    // creep has something to carry.
    pCarrier->ChangeState<TD::CCreepCarryCowState>(TD::CCreepStateParams(pCarrier));
    pDropper->SetObjective(pDropped);
    // This is the decoy's first drop of the three it can take, so it lies dropped and does not
    // break by itself.
    pDropper->DropObjective();
    UpdateFor(3 * TowerTest::Step);
    ASSERT_TRUE(IsIn<TD::CDecoyCarriedState>(pCarried));
    ASSERT_TRUE(IsIn<TD::CDecoyDroppedState>(pDropped));
    // The decoy refuses dismantling at this point, so its removal below shows that the boss does
    // not wait for that permission.
    ASSERT_FALSE(pSettingUp->CanBeDismantled());

    TD::CCreep* pBoss = WaveTest::SpawnOnEntrance(Manager(), *m_pMap, m_Wave.front());
    UpdateFor(0.5f);
    ASSERT_TRUE(IsIn<TD::CBossGoToPasturesState>(pBoss));
    std::vector<TD::CDeckObject*> DeckObjects = m_pMap->All<TD::CDeckObject>().ToVector();
    EXPECT_TRUE(DeckObjects.empty());
    std::vector<TD::CTDObject*> Gears = m_pMap->All<TD::CTDObject>().ToVector();
    EXPECT_EQ(Gears.size(), 3u);
    // The carrier must let go of the removed decoy, or it would be left pointing at a destroyed
    // object.
    EXPECT_EQ(pCarrier->GetCarriedObjective(), nullptr);
}
} // namespace
