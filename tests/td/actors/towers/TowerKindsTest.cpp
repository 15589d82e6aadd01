// The twelve tower kinds: which class each factory key makes, how the
// shooting kinds aim their shots, the producers' crates and cogs, the towers
// acting on the towers around them, and the flame and Tesla beams with their
// charges.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "game/modifiers/Modifier.h"
#include "game/modifiers/ModifierData.h"
#include "game/modifiers/ModifierFactory.h"
#include "td/actors/creeps/CreepStates.h"
#include "td/actors/objects/Crate.h"
#include "td/actors/objects/CrateStates.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/GearStates.h"
#include "td/actors/towers/AreaTowers.h"
#include "td/actors/towers/BeamTowers.h"
#include "td/actors/towers/Frost.h"
#include "td/actors/towers/Producers.h"
#include "td/actors/towers/TowerKinds.h"
#include "td/actors/towers/TowerProjectile.h"
#include "tests/support/AppFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/td/actors/towers/TowerKindsFixture.h"

namespace
{
using TowerTest::Step;
using TowerTest::TEventKind;
using TowerTest::TileCenter;
using TowerTest::TileSize;

// Adds one helper to the shared fixture. The area and beam test classes further down derive from
// this class, so a change here reaches them as well.
class TowerKindsTest : public TowerTest::TowerKindsFixture
{
protected:
    // Copies the name into a std::string, so that EXPECT_EQ against a literal compares the text
    // and not two character pointers.
    std::string StateAnimation(const TD::CTDActor* _pActor) const { return _pActor->GetAnimationName().c_str(); }
};

// One row of the factory table. The key goes in and the other three fields are what the tower made
// from it has to report. Generator is the one row that counts as a generator, and Radiator the one
// that cannot be frozen.
struct SKeyCase
{
    const char* m_szKey;
    Base::CTypeID m_Type;
    bool m_bGenerator;
    bool m_bCanBeFrozen;
};

TEST_F(TowerKindsTest, EachFactoryKeyMakesItsKind)
{
    const SKeyCase aCases[] = {
        {"CannonTower", TD::CCannon::GetStaticType(), false, true},
        {"CannonTowerPlus", TD::CCannonPlus::GetStaticType(), false, true},
        {"Barbecue", TD::CGrill::GetStaticType(), false, true},
        {"Mortar", TD::CMortar::GetStaticType(), false, true},
        {"PoisonSplasher", TD::CPoisonThrower::GetStaticType(), false, true},
        {"Fridge", TD::CFridge::GetStaticType(), false, true},
        {"BombGenerator", TD::CBombDispenser::GetStaticType(), false, true},
        {"Generator", TD::CGenerator::GetStaticType(), true, true},
        {"Radiator", TD::CStove::GetStaticType(), false, false},
        {"Sprinkler", TD::CWaterTank::GetStaticType(), false, true},
        {"FlameThrower", TD::CFlameThrower::GetStaticType(), false, true},
        {"Tesla", TD::CTesla::GetStaticType(), false, true},
    };
    for (const SKeyCase& Case : aCases)
    {
        // The tower is asked for as a plain CTower, so its concrete class depends on the
        // template's key alone. It is held by the unique_ptr and not placed on the map, and is
        // gone before the next key is tried.
        const std::unique_ptr<TD::CTower> pTower =
            Manager().CreateActor<TD::CTower>(MakeKind(Case.m_szKey, MakeKindParams(1, 1, 1.0f)));
        // An assertion, because the lines below dereference the pointer. A key that makes nothing
        // therefore ends the test and the keys after it are not tried.
        ASSERT_NE(pTower, nullptr) << Case.m_szKey;
        EXPECT_EQ(pTower->GetType(), Case.m_Type) << Case.m_szKey;
        EXPECT_EQ(pTower->IsGenerator(), Case.m_bGenerator) << Case.m_szKey;
        EXPECT_EQ(pTower->CanBeFrozen(), Case.m_bCanBeFrozen) << Case.m_szKey;
    }
}

struct SHomingCase
{
    const char* m_szKey;
    bool m_bHoming;
};

TEST_F(TowerKindsTest, ShootingKindsChooseWhetherTheirShotsFollowTheCreep)
{
    // One projectile template serves all four kinds, so a difference in homing can only come from
    // the tower. Its life of 5 seconds is far longer than the few frames in which the shot is
    // looked for.
    auto Ball = Resources().GetNamedResource<TD::CTowerProjectileTemplate>("Data/Templates/Kind.ahsprojectile");
    Ball->SetSpeed(60.0f);
    Ball->SetMaxLifeTime(5.0f);
    Ball->SetSize(CFloat2(8.0f, 8.0f));
    Ball->SetLoaded();
    const SHomingCase aCases[] = {
        {"CannonTower", true}, {"Mortar", true}, {"Barbecue", false}, {"PoisonSplasher", false}};
    // Two tiles from the tower at (2, 3), so inside its range of 3. This one creep serves all the
    // cases, and its 1000 life has to last through them.
    PlaceCreep(TileCenter(2, 5), 1000.0f);
    for (const SHomingCase& Case : aCases)
    {
        // The delay of 10 seconds keeps a second shot out of the frames watched. The first one is
        // still expected within five frames, so a shooting tower must be ready as soon as it is
        // placed, unlike the producers tested below.
        auto Template = MakeKind(Case.m_szKey, MakeKindParams(1, 3, 10.0f));
        Template->SetFiredObjectTemplate(Ball);
        TD::CTower* pTower = Place<TD::CTower>(Template, TileCenter(2, 3));
        // Stops at the first frame that has a shot, before the shot can travel on and hit. If the
        // tower does not fire, the loop gives up after five frames and the assertion on the count
        // fails.
        for (int iFrame = 0; iFrame < 5 && ChildrenOf<TD::CTowerProjectile>().empty(); ++iFrame)
            Update();
        const std::vector<TD::CTowerProjectile*> Shots = ChildrenOf<TD::CTowerProjectile>();
        ASSERT_EQ(Shots.size(), 1u) << Case.m_szKey;
        EXPECT_EQ(Shots[0]->IsHoming(), Case.m_bHoming) << Case.m_szKey;
        // The shot has to go before the next case, because ChildrenOf would count it again and the
        // assertion of exactly one shot would fail.
        m_pMap->DestroyChildActor(Shots[0]);
        pTower->Despawn();
        Update();
    }
}

TEST_F(TowerKindsTest, FridgeScoresCreepsLowerForEachOfItsModifiersTheyCarry)
{
    // Three modifiers alike in type, duration and strength. A score that went by modifier type
    // would count "Other" too, so the cases below can tell whether the fridge compares the
    // modifiers themselves.
    std::vector<Engine::CTypedResourceHandle<Game::CModifierData>> Modifiers;
    for (const char* szName : {"Cold", "Frost", "Other"})
    {
        auto Data = Resources().GetNamedResource<Game::CModifierData>(std::string("Data/Modifiers/") + szName +
                                                                      ".ahsmodifier");
        Data->SetModifierType("SpeedDebuff");
        Data->SetDuration(100.0f);
        Data->SetModifier(0.5f);
        Data->SetLoaded();
        Modifiers.push_back(Data);
    }
    auto Template = MakeKind("Fridge", MakeKindParams(1, 2, 1.0f));
    // The fridge places the first two and not the third, which is there as the counterexample.
    Template->AddModifierToPlace(Modifiers[0]);
    Template->AddModifierToPlace(Modifiers[1]);
    auto* pFridge = Place<TD::CTower>(Template, TileCenter(2, 2));
    struct SCase
    {
        // Indices into Modifiers of those the creep is given before it is scored.
        std::vector<size_t> m_Carried;
        // Starts at 1 and loses 0.1 for each carried modifier that the fridge also places.
        // Carrying {0, 1} gives 1 - 0.2 = 0.8, while {1, 2} gives 0.9 because index 2 does not
        // count.
        float m_fScore;
    };
    // The modifier the fridge does not place does not count.
    const SCase aCases[] = {{{}, 1.0f}, {{0}, 0.9f}, {{0, 1}, 0.8f}, {{2}, 1.0f}, {{1, 2}, 0.9f}};
    for (const SCase& Case : aCases)
    {
        // A new creep for each case, so that modifiers do not add up from one case to the next.
        TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 3));
        for (size_t uIndex : Case.m_Carried)
        {
            std::unique_ptr<Game::CModifier> pModifier(
                Game::CModifierFactoryManager::GetInstance().CreateModifier(Modifiers[uIndex]));
            ASSERT_NE(pModifier, nullptr);
            pCreep->AddModifier(std::move(pModifier));
        }
        EXPECT_FLOAT_EQ(pFridge->GetTargetScore(pCreep, 1.0f), Case.m_fScore) << Case.m_Carried.size();
        pCreep->Despawn();
    }

    // Of two creeps alike, the one still warm is chosen.
    TD::CCreep* pCold = PlaceCreep(TileCenter(2, 3));
    pCold->AddModifier(
        std::unique_ptr<Game::CModifier>(Game::CModifierFactoryManager::GetInstance().CreateModifier(Modifiers[0])));
    // Both creeps stand one tile from the fridge, on opposite sides, so distance does not favour
    // either. The cold one scores 0.9 against 1.0 for the warm one. The warm one is also placed
    // second, so taking the first creep found would give the wrong answer.
    TD::CCreep* pWarm = PlaceCreep(TileCenter(2, 1));
    EXPECT_EQ(pFridge->FindTarget(pFridge->GetRange()), pWarm);
}

using CEventDispenser = TEventKind<TD::CBombDispenser>;
using CEventGenerator = TEventKind<TD::CGenerator>;

// Follows a whole cycle: wait, fire, crate made by the event, blocked while the crate waits, and a
// fresh wait once it is gone. The order matters, as each part starts from the state the one before
// it left.
TEST_F(TowerKindsTest, BombDispenserHoldsOneCrateAtATimeAndRestartsWhenItIsUsedUp)
{
    auto Crate = MakeTemplate<TD::CCrateTemplate>("Crate.ahscratetemplate", "Crate", {{"Idle", 0.5f}});
    auto Template = MakeKind("BombGenerator", MakeKindParams(1, 1, 1.0f), {{"Idle", 0.5f}, {"Fire", 0.5f}});
    Template->SetGeneratedObjectTemplate(Crate);
    auto* pDispenser = PlaceMade<CEventDispenser>(Template, TileCenter(2, 2));

    // Placing it restarts the timer: the first crate is a full delay away.
    EXPECT_FLOAT_EQ(pDispenser->GetShootTimer(), 0.0f);
    // Brackets the delay of 1 second: still idle at 0.9, firing by 1.1. Checking both sides shows
    // that the timer started from zero and was not already full.
    UpdateFor(0.9f);
    EXPECT_TRUE(IsIn<TD::CTowerIdleState>(pDispenser));
    UpdateFor(0.2f);
    ASSERT_TRUE(IsIn<TD::CTowerFireState>(pDispenser));
    // The crate is made by the DoEvent and not by entering the Fire state. The test raises the
    // event by hand, so it does not need an animation that carries one.
    pDispenser->RaiseDoEvent();
    const std::vector<TD::CCrate*> Crates = ChildrenOf<TD::CCrate>();
    ASSERT_EQ(Crates.size(), 1u);
    TD::CCrate* pCrate = Crates[0];
    // The link runs both ways: the dispenser knows its crate and the crate its dispenser. The
    // second direction is what lets a crate that is used up restart the timer.
    EXPECT_EQ(pDispenser->GetHeldCrate(), pCrate);
    EXPECT_EQ(pCrate->GetDispenser(), pDispenser);
    EXPECT_EQ(pCrate->GetPosition(), pDispenser->GetPosition());
    EXPECT_TRUE(IsIn<TD::CCrateIdleState>(pCrate));

    // Never a second one while it waits, however long.
    UpdateFor(5.0f);
    // Five seconds are five full delays, so the timer alone would have allowed another shot. It is
    // the held crate that keeps the dispenser from being ready.
    EXPECT_FALSE(pDispenser->IsReadyToShoot());
    EXPECT_TRUE(IsIn<TD::CTowerIdleState>(pDispenser));

    // Using up the crate must clear the dispenser's pointer and set the timer back to zero at
    // once, with no update in between. Had the timer kept the five seconds gathered meanwhile, the
    // next crate would follow immediately instead of after a full delay.
    pCrate->Destroy();
    EXPECT_EQ(pDispenser->GetHeldCrate(), nullptr);
    EXPECT_FLOAT_EQ(pDispenser->GetShootTimer(), 0.0f);
    UpdateFor(0.9f);
    EXPECT_TRUE(IsIn<TD::CTowerIdleState>(pDispenser));
    UpdateFor(0.2f);
    EXPECT_TRUE(IsIn<TD::CTowerFireState>(pDispenser));
}

TEST_F(TowerKindsTest, ARemovedDispenserTakesItsWaitingCrateAlong)
{
    auto Crate = MakeTemplate<TD::CCrateTemplate>("Crate.ahscratetemplate", "Crate", {{"Idle", 0.5f}});
    auto Template = MakeKind("BombGenerator", MakeKindParams(1, 1, 1.0f), {{"Destroy", 0.2f}});
    Template->SetGeneratedObjectTemplate(Crate);
    auto* pDispenser = PlaceMade<CEventDispenser>(Template, TileCenter(2, 2));
    // Raised straight after placing, without waiting for the Fire state: the event alone is enough
    // to make the crate.
    pDispenser->RaiseDoEvent();
    ASSERT_EQ(ChildrenOf<TD::CCrate>().size(), 1u);
    pDispenser->Destroy();
    // Half a second covers the Destroy animation of 0.2 seconds, so both the dispenser and its
    // crate should have left the map by now.
    UpdateFor(0.5f);
    EXPECT_TRUE(ChildrenOf<TD::CCrate>().empty());
    EXPECT_TRUE(ChildrenOf<CEventDispenser>().empty());
}

// A Fire animation may send its DoEvent more than once (two messages in the
// file, or a loop over it): the dispenser still holds one crate, and a crate
// left behind by its removal does not call back into it once it is freed.
TEST_F(TowerKindsTest, ASecondDoEventWhileACrateWaitsMakesNoSecondCrate)
{
    auto Crate = MakeTemplate<TD::CCrateTemplate>("Crate.ahscratetemplate", "Crate", {{"Idle", 0.5f}});
    auto Template = MakeKind("BombGenerator", MakeKindParams(1, 1, 1.0f), {{"Destroy", 0.2f}});
    Template->SetGeneratedObjectTemplate(Crate);
    auto* pDispenser = PlaceMade<CEventDispenser>(Template, TileCenter(2, 2));
    pDispenser->RaiseDoEvent();
    pDispenser->RaiseDoEvent();
    EXPECT_EQ(ChildrenOf<TD::CCrate>().size(), 1u);
    pDispenser->Destroy();
    UpdateFor(0.5f);
    // The crates are touched only after the dispenser is known to be gone. If it were still there,
    // destroying them would not show whether a crate reaches back to a freed tower.
    ASSERT_TRUE(ChildrenOf<CEventDispenser>().empty());
    // The test above expects the held crate to leave with its dispenser, so the loop has work only
    // if some crate was left behind.
    for (TD::CCrate* pLeft : ChildrenOf<TD::CCrate>())
        pLeft->Destroy();
    UpdateFor(0.5f);
    EXPECT_TRUE(ChildrenOf<TD::CCrate>().empty());
}

// A producer's object template of another kind (a cog for a dispenser, a
// crate for a generator) comes from a file: nothing is made, the template is
// named once however often the producer fires, and play goes on.
TEST_F(TowerKindsTest, ProducersWithAnObjectOfAnotherClassMakeNothingAndNameItOnce)
{
    auto Crate = MakeTemplate<TD::CCrateTemplate>("Crate.ahscratetemplate", "Crate", {});
    auto ForDispenser = MakeKind("BombGenerator", MakeKindParams(1, 1, 1.0f));
    ForDispenser->SetGeneratedObjectTemplate(m_GearTemplate);
    auto ForGenerator = MakeKind("Generator", MakeKindParams(1, 1, 1.0f));
    ForGenerator->SetGeneratedObjectTemplate(Crate);
    auto* pDispenser = PlaceMade<CEventDispenser>(ForDispenser, TileCenter(1, 1));
    auto* pGenerator = PlaceMade<CEventGenerator>(ForGenerator, TileCenter(3, 3));
    // Recording starts after both producers are placed, so the counts cover just the events raised
    // below.
    TestSupport::CLogRecorder Log;
    for (int i = 0; i < 2; ++i)
    {
        pDispenser->RaiseDoEvent();
        pGenerator->RaiseDoEvent();
    }
    // Two producers fire twice each, which makes four attempts but only two messages, one for each
    // template. The next line checks that one of the two names the crate, which leaves the other
    // for the cog.
    EXPECT_EQ(Log.Count("makes no actor"), 2u);
    EXPECT_EQ(Log.Count(Crate->GetName() + " makes no actor"), 1u);
    EXPECT_EQ(pDispenser->GetHeldCrate(), nullptr);
    EXPECT_TRUE(ChildrenOf<TD::CCrate>().empty());
    EXPECT_TRUE(ChildrenOf<TD::CGear>().empty());
}

TEST_F(TowerKindsTest, ProducersWithoutAnObjectKeepCyclingThroughFire)
{
    // No object template is set here, so firing has nothing to make. The dispenser must go on
    // cycling all the same, and not wait for a crate that will never be used up.
    auto* pDispenser = PlaceMade<CEventDispenser>(
        MakeKind("BombGenerator", MakeKindParams(1, 1, 1.0f), {{"Idle", 0.5f}, {"Fire", 0.25f}}), TileCenter(2, 2));
    int iFires = 0;
    // Fire lasts several frames, so a firing is counted when the state is entered: firing now, but
    // not in the frame before. Counting frames in Fire would give far more than three.
    bool bWasFiring = false;
    // A full delay from the placing, then a delay from each firing.
    for (int iFrame = 0; iFrame < 60 * 3 + 30; ++iFrame)
    {
        Update();
        // Raised in every frame, idle ones included, so that an event without an object template
        // is tried in both states.
        pDispenser->RaiseDoEvent();
        const bool bFiring = IsIn<TD::CTowerFireState>(pDispenser);
        iFires += bFiring && !bWasFiring ? 1 : 0;
        bWasFiring = bFiring;
    }
    EXPECT_EQ(iFires, 3);
    EXPECT_EQ(pDispenser->GetHeldCrate(), nullptr);
    EXPECT_TRUE(ChildrenOf<TD::CCrate>().empty());
}

TEST_F(TowerKindsTest, GeneratorDropsACogThatSpringsFromIt)
{
    auto Template = MakeKind("Generator", MakeKindParams(1, 1, 1.0f));
    Template->SetGeneratedObjectTemplate(m_GearTemplate);
    auto* pGenerator = PlaceMade<CEventGenerator>(Template, TileCenter(2, 2));
    EXPECT_FLOAT_EQ(pGenerator->GetShootTimer(), 0.0f);
    pGenerator->RaiseDoEvent();
    const std::vector<TD::CGear*> Gears = ChildrenOf<TD::CGear>();
    ASSERT_EQ(Gears.size(), 1u);
    EXPECT_TRUE(IsIn<TD::CGearSpawnFromTowerState>(Gears[0]));
    // No update has run since the event, so the cog has not moved yet and must still be exactly
    // where the generator stands.
    EXPECT_EQ(Gears[0]->GetPosition(), pGenerator->GetPosition());
}

TEST_F(TowerKindsTest, GeneratorsWaitLongerTheMoreThereAre)
{
    // Parameters 36 and 37 are 2 and 4; 38 to 40 are 1, 1.5 and 2.
    struct SCase
    {
        // Generators alive at once, the placed one included.
        int m_iCount;
        // The steps include their upper bound: 2 generators still wait the plain delay and 4 still
        // wait 1.5 times as long. The longer waits begin at 3 and at 5.
        float m_fMultiplier;
    };
    const SCase aCases[] = {{1, 1.0f}, {2, 1.0f}, {3, 1.5f}, {4, 1.5f}, {5, 2.0f}, {7, 2.0f}};
    auto Template = MakeKind("Generator", MakeKindParams(1, 1, 2.0f));
    for (const SCase& Case : aCases)
    {
        // Previews of the build tool count too: only one is ever placed.
        TD::CGenerator* pPlaced = Place<TD::CGenerator>(Template, TileCenter(2, 2), false);
        // Created but not placed on the map, yet each counts from its creation until its
        // destruction. With a count of 5, four of them join the placed one.
        std::vector<std::unique_ptr<TD::CTower>> Previews;
        for (int iPreview = 1; iPreview < Case.m_iCount; ++iPreview)
            Previews.push_back(Manager().CreateActor<TD::CTower>(Template));
        ASSERT_EQ(TD::CGenerator::GetCount(), Case.m_iCount);
        EXPECT_FLOAT_EQ(TD::CGenerator::GetDelayMultiplier(), Case.m_fMultiplier) << Case.m_iCount;
        // Stops just short of the longer delay and then steps just past it. With three generators
        // the wait is 2 * 1.5 = 3 seconds, so 2.99 must not be enough and 3.01 must be.
        pPlaced->AddShootTime(2.0f * Case.m_fMultiplier - 0.01f);
        EXPECT_FALSE(pPlaced->IsReadyToShoot()) << Case.m_iCount;
        pPlaced->AddShootTime(0.02f);
        EXPECT_TRUE(pPlaced->IsReadyToShoot()) << Case.m_iCount;
        // Both the previews and the placed generator have to go before the next case. The count is
        // shared by the whole class, so any left over would shift the multiplier of the cases that
        // follow.
        Previews.clear();
        m_pMap->DestroyChildActor(pPlaced);
    }
    // Checked once more at the end, because a count that stayed above zero would carry over into
    // other tests in the same process.
    EXPECT_EQ(TD::CGenerator::GetCount(), 0);
}

class AreaTowersTest : public TowerKindsTest
{
protected:
    // A cannon beside the area tower at (2, 2), one far from it, all on a
    // level where frost builds up.
    void PlaceField(const char* _szKind)
    {
        // Range 1 takes in the cannon one column away but not the one four columns away. The far
        // cannon is the control: whatever happens to it happens without the area tower.
        m_pArea = Place<TD::CTower>(MakeKind(_szKind, MakeKindParams(1, 1, 1.0f)), TileCenter(2, 2));
        auto Cannon = MakeTowerTemplate(MakeKindParams(1, 1, 1.0f), {});
        m_pNear = Place<TD::CTower>(Cannon, TileCenter(2, 3));
        m_pFar = Place<TD::CTower>(Cannon, TileCenter(2, 6));
        for (TD::CTower* pTower : {m_pArea, m_pNear, m_pFar})
            pTower->SetFrostEnabled(true);
    }

    // Plain pointers to towers that live on the map. Each call of PlaceField overwrites them, so a
    // test that calls it twice has to destroy the old towers first.
    TD::CTower* m_pArea = nullptr;
    TD::CTower* m_pNear = nullptr;
    TD::CTower* m_pFar = nullptr;
};

TEST_F(AreaTowersTest, RadiatorNeverFreezesAndSlowsTheFrostAroundIt)
{
    PlaceField("Radiator");
    UpdateFor(10.0f);
    EXPECT_FLOAT_EQ(m_pArea->GetFrost(), 0.0f);
    // Frost gathers at 1 per second on the far tower and at a quarter of that beside the radiator,
    // so ten seconds give 10 and 2.5.
    EXPECT_NEAR(m_pNear->GetFrost(), 10.0f * 0.25f, 0.05f);
    EXPECT_NEAR(m_pFar->GetFrost(), 10.0f, 0.05f);
    // Thirty seconds in all. The near tower has then gathered about 7.5, less than the 10 that
    // left the far one unfrozen above, while the far one has gone on until it froze.
    UpdateFor(20.0f);
    EXPECT_FALSE(m_pArea->IsFrozen());
    EXPECT_EQ(m_pArea->GetFrostActor(), nullptr);
    EXPECT_FALSE(m_pNear->IsFrozen());
    EXPECT_TRUE(m_pFar->IsFrozen());
}

TEST_F(AreaTowersTest, OverclockedRadiatorMeltsTheFrostOfEveryTowerInRange)
{
    PlaceField("Radiator");
    // Freeze takes effect at once, without waiting for frost to build up, so both cannons start
    // the test frozen.
    m_pNear->Freeze();
    m_pFar->Freeze();
    ASSERT_TRUE(m_pNear->IsFrozen());
    m_pArea->Overclock();
    UpdateFor(0.1f);
    EXPECT_TRUE(m_pArea->IsOverclocked());
    EXPECT_FALSE(m_pNear->IsFrozen());
    EXPECT_EQ(m_pNear->GetFrostActor(), nullptr);
    // Melted every frame: at most the cold of one frame is left.
    EXPECT_LE(m_pNear->GetFrost(), Step + 1e-6f);
    EXPECT_TRUE(m_pFar->IsFrozen());
}

TEST_F(AreaTowersTest, SprinklerIdlesUntilATowerInRangeCoolsDownThenSpeedsItUp)
{
    struct SCase
    {
        // Whether the sprinkler itself is overclocked, which raises the help it gives.
        bool m_bOverclocked;
        // Seconds of cool-down the near tower gets through in one second. Without help it is 1, as
        // the far tower shows.
        float m_fSpeed;
    };
    for (const SCase& Case : {SCase{false, 2.0f}, SCase{true, 3.0f}})
    {
        PlaceField("Sprinkler");
        // PlaceField has just switched frost on. It is switched off again so that the towers do
        // not gather cold during the seconds this test runs.
        for (TD::CTower* pTower : {m_pArea, m_pNear, m_pFar})
            pTower->SetFrostEnabled(false);
        UpdateFor(1.0f);
        EXPECT_TRUE(IsIn<TD::CTowerIdleState>(m_pArea));
        // Only the far tower cools down: nothing to do yet.
        m_pFar->EndOverclock();
        // EndOverclock starts a cool-down even though the tower was never overclocked. The far
        // tower is out of range, so the sprinkler has to stay idle.
        UpdateFor(0.5f);
        EXPECT_TRUE(IsIn<TD::CTowerIdleState>(m_pArea));

        if (Case.m_bOverclocked)
            m_pArea->Overclock();
        m_pNear->EndOverclock();
        UpdateFor(0.1f);
        EXPECT_FALSE(IsIn<TD::CTowerIdleState>(m_pArea));
        // Both readings are taken once the sprinkler is already at work, so the second measured
        // below holds none of the time it took to start.
        const float fNear = m_pNear->GetCoolDownRemaining();
        const float fFar = m_pFar->GetCoolDownRemaining();
        UpdateFor(1.0f);
        // Compares how far each cool-down fell over the same second: 2 for the near tower, or 3
        // with the sprinkler overclocked, and 1 for the far one.
        EXPECT_NEAR(fNear - m_pNear->GetCoolDownRemaining(), Case.m_fSpeed, 0.02f) << Case.m_bOverclocked;
        EXPECT_NEAR(fFar - m_pFar->GetCoolDownRemaining(), 1.0f, 0.02f);
        // The second case places its towers on the same tiles, so the first three have to be gone
        // by then.
        for (TD::CTower* pTower : {m_pArea, m_pNear, m_pFar})
            m_pMap->DestroyChildActor(pTower);
    }
}

TEST_F(TowerKindsTest, AreaTowersReachEveryTowerOnTheTilesInRangeThemselvesIncluded)
{
    auto Cannon = MakeTowerTemplate(MakeKindParams(1, 1, 1.0f), {});
    auto* pArea = Place<TD::CTower>(MakeKind("Sprinkler", MakeKindParams(1, 1, 1.0f)), TileCenter(2, 2));
    std::vector<TD::CTower*> Expected = {pArea};
    // With range 1 the reach is the square of tiles around the tower, corners included: (1, 1) and
    // (1, 3) lie on its diagonals.
    for (const auto& [uRow, uColumn] : {std::pair<uint8_t, uint8_t>{1, 1}, {1, 3}, {3, 2}, {2, 3}})
        Expected.push_back(Place<TD::CTower>(Cannon, TileCenter(uRow, uColumn)));
    // Each of these is at least two rows or two columns away, just beyond the square or further.
    for (const auto& [uRow, uColumn] : {std::pair<uint8_t, uint8_t>{0, 2}, {2, 4}, {4, 4}})
        Place<TD::CTower>(Cannon, TileCenter(uRow, uColumn));
    std::vector<TD::CTower*> Reached;
    TD::ForEachTowerInRange(*pArea, [&](TD::CTower* _pTower) { Reached.push_back(_pTower); });
    // The order of the visits is not part of the check, so both lists are sorted before they are
    // compared. A tower visited twice would still fail, because the lists would then differ in
    // length.
    std::sort(Reached.begin(), Reached.end());
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Reached, Expected);
}

class BeamTowersTest : public TowerKindsTest
{
protected:
    // Far more than the beams take off in these tests, so the creep stays alive as a target and
    // its lost life measures the damage. Floats of this size are about 0.001 apart, which limits
    // how tight the damage checks can be.
    static constexpr float Life = 10000.0f;
};

TEST_F(BeamTowersTest, FlameHeatsToItsCharge1AnimationsAndCoolsBackWhileIdle)
{
    // The animations have different lengths, so that a state's duration shows which one it took.
    // "IdleCharge2" is left out, as the test stays at level 1.
    auto* pFlame = Place<TD::CFlameThrower>(
        MakeKind("FlameThrower", MakeKindParams(60, 2, 1.0f),
                 {{"Idle", 0.5f}, {"Fire", 0.5f}, {"IdleCharge1", 0.7f}, {"FireCharge1", 0.9f}, {"FireCharge2", 0.9f}}),
        TileCenter(2, 2));
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 3), Life);
    UpdateFor(0.1f);
    ASSERT_TRUE(IsIn<TD::CTowerFireState>(pFlame));
    EXPECT_EQ(pFlame->GetChargeLevel(), 0);
    EXPECT_EQ(StateAnimation(pFlame), "Fire");
    EXPECT_NE(pFlame->GetBeam(), nullptr);

    // Parameter 31: one second of fire.
    UpdateFor(0.95f);
    EXPECT_EQ(pFlame->GetChargeLevel(), 1);
    EXPECT_EQ(StateAnimation(pFlame), "FireCharge1");
    const auto* pState = static_cast<const TD::CTowerState*>(pFlame->GetCurrentState());
    // The tower was already in Fire when the level rose. Its state must take over the length of
    // the new animation, 0.9 seconds, and not keep the 0.5 of "Fire".
    EXPECT_FLOAT_EQ(pState->GetDuration(), 0.9f);
    EXPECT_EQ(pFlame->TranslateAnimationName("Idle"), "IdleCharge1");

    // The creep walks off: idle (in its Charge1 variant) until parameter 33
    // seconds have passed.
    pCreep->SetPosition(TileCenter(5, 7));
    // The creep is now three rows and five columns away, outside the range of 2. The beam ends,
    // but after one second of idling the level still holds.
    UpdateFor(1.0f);
    EXPECT_TRUE(IsIn<TD::CTowerIdleState>(pFlame));
    EXPECT_EQ(pFlame->GetBeam(), nullptr);
    EXPECT_EQ(pFlame->GetChargeLevel(), 1);
    EXPECT_EQ(StateAnimation(pFlame), "IdleCharge1");
    // After 2.1 seconds of idling in all, the heat is dropped completely and the running idle
    // state goes back to its plain animation.
    UpdateFor(1.1f);
    EXPECT_EQ(pFlame->GetChargeLevel(), 0);
    EXPECT_FLOAT_EQ(pFlame->GetHeatTime(), 0.0f);
    EXPECT_EQ(StateAnimation(pFlame), "Idle");
}

TEST_F(BeamTowersTest, FlameBurnsHarderAtEachLevel)
{
    auto* pFlame = Place<TD::CFlameThrower>(MakeKind("FlameThrower", MakeKindParams(60, 2, 1.0f)), TileCenter(2, 2));
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 3), Life);
    // Levels at 1 and 2 seconds of fire; multipliers 1, 2 and 3 (parameters
    // 34 and 35) on 60 per second.
    struct SCase
    {
        // Time from the start at which the damage is measured. The values lie half a second away
        // from the level changes, so a frame more or less does not alter the level.
        float m_fUntil;
        int m_iLevel;
        // Life lost in one frame: 60 per second over 1/60 second is 1, times the level's
        // multiplier. Level 2 gives 60 * 3 / 60 = 3.
        float m_fPerFrame;
    };
    const SCase aCases[] = {{0.5f, 0, 1.0f}, {1.5f, 1, 2.0f}, {2.5f, 2, 3.0f}};
    float fTime = 0.0f;
    for (const SCase& Case : aCases)
    {
        UpdateFor(Case.m_fUntil - fTime);
        fTime = Case.m_fUntil;
        ASSERT_EQ(pFlame->GetChargeLevel(), Case.m_iLevel);
        const float fBefore = pCreep->GetLife();
        Update();
        EXPECT_NEAR(fBefore - pCreep->GetLife(), Case.m_fPerFrame, 1e-3f) << Case.m_iLevel;
        // The frame just measured also heated the tower. Counting it here keeps the next wait
        // ending at the time the case names.
        fTime += Step;
    }
}

TEST_F(BeamTowersTest, EndOfOverclockAndFreezingResetTheCharges)
{
    struct SCase
    {
        const char* m_szWhat;
        // A plain function pointer, which the lambdas in the table convert to because they capture
        // nothing.
        void (*m_pReset)(TD::CTower*);
    };
    const SCase aCases[] = {
        {"overclock ended", [](TD::CTower* _pTower) { _pTower->EndOverclock(); }},
        {"frozen", [](TD::CTower* _pTower) { _pTower->Freeze(); }},
    };
    for (const SCase& Case : aCases)
    {
        auto* pFlame = Place<TD::CFlameThrower>(MakeKind("FlameThrower", MakeKindParams(60, 1, 1.0f)), TileCenter(2, 2));
        // Two rows and two columns from the creep with range 1, so it has no target and charges
        // while the flame burns.
        auto* pTesla = Place<TD::CTesla>(MakeKind("Tesla", MakeKindParams(60, 1, 1.0f)), TileCenter(4, 5));
        TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 3), Life);
        // 2.5 seconds suit both towers: past the flame's second level at 2 seconds, and between
        // the Tesla's levels at 2 and 3.
        UpdateFor(2.5f);
        ASSERT_EQ(pFlame->GetChargeLevel(), 2);
        ASSERT_EQ(pTesla->GetChargeLevel(), 1);
        ASSERT_NE(pFlame->GetBeam(), nullptr);
        Case.m_pReset(pFlame);
        Case.m_pReset(pTesla);
        // No update runs between the reset and these checks, so the charge and the beam have to be
        // gone when the call returns.
        EXPECT_EQ(pFlame->GetChargeLevel(), 0) << Case.m_szWhat;
        EXPECT_FLOAT_EQ(pFlame->GetHeatTime(), 0.0f) << Case.m_szWhat;
        EXPECT_EQ(pFlame->GetBeam(), nullptr) << Case.m_szWhat;
        EXPECT_EQ(pTesla->GetChargeLevel(), 0) << Case.m_szWhat;
        EXPECT_FLOAT_EQ(pTesla->GetChargeTime(), 0.0f) << Case.m_szWhat;
        // The list's type is spelled out because the three pointers differ in type, and a bare
        // braced list of them could not be deduced.
        for (TD::CTDActor* pActor : std::initializer_list<TD::CTDActor*>{pFlame, pTesla, pCreep})
            m_pMap->DestroyChildActor(pActor);
        Update();
    }
}

TEST_F(BeamTowersTest, TeslaChargesWhileNotShootingAndDischargesOnItsNextShot)
{
    auto* pTesla = Place<TD::CTesla>(
        MakeKind("Tesla", MakeKindParams(12, 2, 1.0f),
                 {{"Idle", 0.5f}, {"IdleCharge1", 0.6f}, {"IdleCharge2", 0.8f}, {"Fire", 0.5f}}),
        TileCenter(2, 2));
    // Parameter 52: two seconds to level 1.
    UpdateFor(1.9f);
    EXPECT_EQ(pTesla->GetChargeLevel(), 0);
    UpdateFor(0.2f);
    EXPECT_EQ(pTesla->GetChargeLevel(), 1);
    EXPECT_EQ(StateAnimation(pTesla), "IdleCharge1");

    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 3), Life);
    // Runs until the first damage, so that exactly one shooting frame is measured. That frame
    // takes 12 / 60 = 0.2 for the shock and 12 * 5 = 60 for the discharge, 60.2 in all. The limit
    // of ten frames ends the loop if the tower never shoots.
    for (int iFrame = 0; iFrame < 10 && pCreep->GetLife() == Life; ++iFrame)
        Update();
    // The frame's shock (12 per second) and the discharge: 12 * parameter 50.
    EXPECT_NEAR(Life - pCreep->GetLife(), 12.0f * Step + 12.0f * 5.0f, 1e-2f);
    EXPECT_EQ(pTesla->GetChargeLevel(), 0);
    // Reset by the shot; the frame after it counts again.
    EXPECT_LE(pTesla->GetChargeTime(), Step + 1e-6f);
    EXPECT_EQ(StateAnimation(pTesla), "Fire");
    EXPECT_NE(pTesla->GetBeam(), nullptr);

    // Shooting on, it never charges again.
    const float fBefore = pCreep->GetLife();
    UpdateFor(3.0f);
    EXPECT_EQ(pTesla->GetChargeLevel(), 0);
    // Three seconds at 12 per second make 36. One more discharge would add 60, far beyond the
    // tolerance, so this also shows that none happened.
    EXPECT_NEAR(fBefore - pCreep->GetLife(), 12.0f * 3.0f, 0.5f);
}

TEST_F(BeamTowersTest, TeslaReachesLevel2AndDischargesHarder)
{
    auto* pTesla = Place<TD::CTesla>(MakeKind("Tesla", MakeKindParams(12, 2, 1.0f)), TileCenter(2, 2));
    // Parameter 53: level 2 at three seconds, and no level above.
    UpdateFor(3.1f);
    EXPECT_EQ(pTesla->GetChargeLevel(), 2);
    // Five more seconds without a target: the level has to stay at 2 however long the tower waits.
    UpdateFor(5.0f);
    EXPECT_EQ(pTesla->GetChargeLevel(), 2);
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 3), Life);
    for (int iFrame = 0; iFrame < 10 && pCreep->GetLife() == Life; ++iFrame)
        Update();
    // 0.2 for the frame's shock and 12 * 10 = 120 for the discharge, twice that of level 1.
    EXPECT_NEAR(Life - pCreep->GetLife(), 12.0f * Step + 12.0f * 10.0f, 1e-2f);
}

TEST_F(BeamTowersTest, TeslaChargeRunsTwiceAsFastOverclockedAndStopsDuringTheCoolDown)
{
    struct SCase
    {
        const char* m_szWhat;
        void (*m_pSet)(TD::CTower*);
        // Charge gathered in one second. There is no creep, so no shot resets it and the time
        // shows the bare rate.
        float m_fCharge;
    };
    const SCase aCases[] = {
        {"normal", [](TD::CTower*) {}, 1.0f},
        {"overclocked", [](TD::CTower* _pTower) { _pTower->Overclock(); }, 2.0f},
        {"cooling down", [](TD::CTower* _pTower) { _pTower->EndOverclock(); }, 0.0f},
    };
    for (const SCase& Case : aCases)
    {
        auto* pTesla = Place<TD::CTesla>(MakeKind("Tesla", MakeKindParams(12, 2, 1.0f)), TileCenter(2, 2));
        Case.m_pSet(pTesla);
        UpdateFor(1.0f);
        EXPECT_NEAR(pTesla->GetChargeTime(), Case.m_fCharge, 0.02f) << Case.m_szWhat;
        m_pMap->DestroyChildActor(pTesla);
    }
}

TEST_F(BeamTowersTest, BeamAnglesCoverTheWholeTurn)
{
    constexpr float Pi = std::numbers::pi_v<float>;
    struct SCase
    {
        CFloat2 m_Direction;
        float m_fAngle;
    };
    // An arc cosine alone covers half a turn, so the sign has to come from y. (-0.6, -0.8) is the
    // case that needs both: about -2.21, where the cosine alone would give +2.21. The last case
    // matters because the arc cosine of a value beyond -1 is not a number, which would fail any
    // comparison.
    const SCase aCases[] = {
        {CFloat2(1.0f, 0.0f), 0.0f},
        {CFloat2(-1.0f, 0.0f), Pi},
        {CFloat2(0.0f, 1.0f), 0.5f * Pi},
        {CFloat2(0.0f, -1.0f), -0.5f * Pi},
        {CFloat2(-0.6f, -0.8f), -std::acos(-0.6f)},
        // A length a hair above 1 from rounding.
        {CFloat2(-1.0000001f, 0.0f), Pi},
    };
    for (const SCase& Case : aCases)
        EXPECT_NEAR(TD::BeamAngle(Case.m_Direction), Case.m_fAngle, 1e-5f)
            << Case.m_Direction.x << ", " << Case.m_Direction.y;
}

TEST_F(BeamTowersTest, LightningTurnsAndStretchesToItsTarget)
{
    constexpr float Pi = std::numbers::pi_v<float>;
    struct SCase
    {
        uint8_t m_uRow;
        uint8_t m_uColumn;
        // Rows grow with y, so a target in the row above gives a negative angle.
        float m_fAngle;
        // Distance to the target divided by the lightning's own length. For (3, 3) the distance is
        // the diagonal of one tile, hence the square root of 2.
        float m_fScale;
    };
    // From (2, 2); parameter 63 makes the lightning 50 pixels long.
    const SCase aCases[] = {
        {2, 0, Pi, 2.0f * TileSize / 50.0f},
        {1, 2, -0.5f * Pi, TileSize / 50.0f},
        {3, 3, 0.25f * Pi, std::sqrt(2.0f) * TileSize / 50.0f},
    };
    for (const SCase& Case : aCases)
    {
        auto* pTesla = Place<TD::CTesla>(MakeKind("Tesla", MakeKindParams(1, 2, 1.0f)), TileCenter(2, 2));
        TD::CCreep* pCreep = PlaceCreep(TileCenter(Case.m_uRow, Case.m_uColumn), Life);
        UpdateFor(0.1f);
        ASSERT_NE(pTesla->GetBeam(), nullptr);
        const Maths::CPlacement& Placement = pTesla->GetBeam()->GetPlacement();
        // The row and column are cast to int because a uint8_t would be printed as a character.
        EXPECT_NEAR(Placement.GetRotation().z, Case.m_fAngle, 1e-4f) << int(Case.m_uRow) << int(Case.m_uColumn);
        EXPECT_NEAR(Placement.GetScale().x, Case.m_fScale, 1e-4f);
        // The same factor as on x: the beam grows evenly and is not just drawn out along its
        // length.
        EXPECT_NEAR(Placement.GetScale().y, Case.m_fScale, 1e-4f);
        EXPECT_EQ(Placement.GetPosition().x, pTesla->GetPosition().x);
        m_pMap->DestroyChildActor(pTesla);
        pCreep->Despawn();
        Update();
    }
}

TEST_F(BeamTowersTest, LightningUnitLengthZeroLeavesTheBeamUnscaled)
{
    // Set to zero, the length cannot serve as a divisor for the scale. The target is two tiles
    // away, so a scale of exactly 1 shows that the distance was left out.
    SetGameParam(TowerTest::LightningUnit, 0.0f);
    auto* pTesla = Place<TD::CTesla>(MakeKind("Tesla", MakeKindParams(1, 2, 1.0f)), TileCenter(2, 2));
    PlaceCreep(TileCenter(2, 0), Life);
    UpdateFor(0.1f);
    ASSERT_NE(pTesla->GetBeam(), nullptr);
    EXPECT_EQ(pTesla->GetBeam()->GetPlacement().GetScale().x, 1.0f);
    EXPECT_EQ(pTesla->GetBeam()->GetPlacement().GetScale().y, 1.0f);
}

TEST_F(BeamTowersTest, ABeamWithoutItsEffectIsReportedOnceAndStillBurns)
{
    struct SCase
    {
        const char* m_szKey;
        // Text looked for in the reports, by which the missing effect of this kind is told apart
        // from any other report.
        const char* m_szReport;
    };
    const SCase aCases[] = {{"FlameThrower", "m_pFireVfx"}, {"Tesla", "m_pLightningVfx"}};
    Game::CGameResourcePathManager* pPaths = m_Harness.Game().GetGameResourcePathManager();
    // Both ends of the range are included, and the paths are replaced before a tower is placed, so
    // that no beam here starts with its effect.
    for (uint32_t uPath = TowerTest::FirstEffectPath; uPath <= TowerTest::LastEffectPath; ++uPath)
        pPaths->GetData()->SetPath(uPath, Base::CFileName(""));
    for (const SCase& Case : aCases)
    {
        // A new recorder for each kind, so the reports of the first tower are not counted for the
        // second.
        TestSupport::CAssertionRecorder Reports;
        auto* pTower = Place<TD::CTower>(MakeKind(Case.m_szKey, MakeKindParams(60, 2, 1.0f)), TileCenter(2, 2));
        TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 3), Life);
        UpdateFor(1.0f);
        // A second at 60 per second takes about 60, so the limit of 30 leaves room for the start
        // and still shows that the beam burns without its effect.
        EXPECT_LT(pCreep->GetLife(), Life - 30.0f) << Case.m_szKey;
        size_t uCount = 0;
        for (const std::string& strReport : Reports.GetReports())
            uCount += strReport.find(Case.m_szReport) != std::string::npos ? 1 : 0;
        // The beam has been burning for most of a second, many frames long, and the report must
        // still have come just once.
        EXPECT_EQ(uCount, 1u) << Case.m_szKey;
        m_pMap->DestroyChildActor(pTower);
        pCreep->Despawn();
        Update();
    }
}
// A tower shooting an alien that dies (a mine under it) or sets off with its
// load plays its beam, or its shots, on the other alien in range from the
// next frame: nothing more goes to the one leaving, which its threat ranked
// first (escaping, at threat 0 like the other, it is the nearer the exit).
TEST_F(BeamTowersTest, AnAlienThatDiesOrEscapesIsLeftForOneThatCanStillBeStopped)
{
    struct SLeaving
    {
        const char* m_szHow;
        void (*m_pLeave)(TD::CCreep*);
    };
    const SLeaving aLeavings[] = {
        {"dies", [](TD::CCreep* _pCreep) { _pCreep->Damage(2.0f * Life); }},
        {"escapes",
         [](TD::CCreep* _pCreep) { _pCreep->ChangeState<TD::CCreepEscapeState>(TD::CCreepStateParams(_pCreep)); }},
    };
    // Its Die and Escape animations last 3 seconds, longer than the time watched after it leaves.
    // The alien should thus still be on the map, where a tower that kept shooting at it would be
    // noticed.
    auto Leaving = MakeCreepTemplate(Life);
    Leaving->AddAnimation("Die", MakeAnimation("LeavingDie", 3.0f));
    Leaving->AddAnimation("Escape", MakeAnimation("LeavingEscape", 3.0f));
    for (const char* szKind : {"FlameThrower", "Tesla", "CannonTower"})
    {
        for (const SLeaving& How : aLeavings)
        {
            SCOPED_TRACE(std::string(szKind) + ", the alien " + How.m_szHow);
            // Range 1 reaches both aliens, each one tile away. The short delay of 0.25 seconds
            // gives the cannon several shots in the times measured below.
            auto* pTower = Place<TD::CTower>(MakeKind(szKind, MakeKindParams(60, 1, 0.25f)), TileCenter(2, 2));
            TD::CCreep* pFirst = Place<TD::CCreep>(Leaving, TileCenter(2, 3));
            TD::CCreep* pOther = PlaceCreep(TileCenter(1, 2), Life);
            // Set out, which gives both the template's threat; then the first
            // ranks above, and the other carries a decoy, worth nothing.
            Update();
            pFirst->SetThreat(2.0f);
            pFirst->SetRemainingDistance(10.0f);
            pOther->SetThreat(0.0f);
            pOther->SetRemainingDistance(100.0f);
            UpdateFor(0.5f);
            // Sets up the comparison: the first alien has been hit and the other is untouched, so
            // any life the other loses later was lost after the change of target.
            ASSERT_LT(pFirst->GetLife(), Life);
            ASSERT_EQ(pOther->GetLife(), Life);
            How.m_pLeave(pFirst);
            Update();
            // Read one frame after the alien leaves, since the change of target is due from the
            // next frame on. From here its life must not move at all, which would also show a shot
            // already in flight landing on it.
            const float fLeft = pFirst->GetLife();
            UpdateFor(1.0f);
            EXPECT_EQ(pFirst->GetLife(), fLeft);
            // A low limit, so that the same line serves the steady beams and the cannon's separate
            // shots.
            EXPECT_LT(pOther->GetLife(), Life - 20.0f);
            EXPECT_NE(pTower->GetTarget(), pFirst);
            for (TD::CTDActor* pActor : std::initializer_list<TD::CTDActor*>{pTower, pFirst, pOther})
                pActor->Despawn();
            Update();
        }
    }
}
} // namespace
