// Statistics counted from the events of a level played by the headless game:
// a field made in code with creeps, cows, towers, gears and bombs on it, the
// player's hand with its tools, and its cogs. Cow distances go in millionths of a 77-pixel tile
// by how the cow moved; time in microseconds with fractions dropped; the
// per-level counts land in the level info's block of the current mode; and
// nothing is counted before the level runs or after it ends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/app/Mouse.h"
#include "engine/resources/data/2DCollisionData.h"
#include "game/params/GameParamsManager.h"
#include "game/skills/Alterable.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/deck/Bomb.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/GearStates.h"
#include "td/app/StatManager.h"
#include "td/data/info/TDLevelInfoData.h"
#include "td/data/map/TileFlag.h"
#include "td/level/Level.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "td/player/Pointer.h"
#include "td/player/tools/BuildTower.h"
#include "td/player/tools/Wrench.h"
#include "td/player/tools/Zapper.h"
#include "tests/td/level/FieldActorsFixture.h"

namespace
{
using LevelTest::TileCenter;

// Two ways to start a level meet here: StartLevel() below plays the quiet level, while the base's
// StartLevel, which takes a spec or level data, is hidden by it and must be called by its
// qualified name. The using lines at the end make base members public, because the lambdas in the
// test tables are not members of the fixture and reach everything through a reference to it.
class StatManagerFixture : public LevelTest::FieldActorsFixture
{
public:
    TD::CTD& Game() { return m_Harness.Game(); }
    TD::CStatManager& Stats() { return *Game().GetStatManager(); }
    const TD::SLevelResults& Results(bool _bVeteran = false) const { return m_pInfo->GetResults(_bVeteran); }

    // The level set up and counted from; the info it counts in is the game's.
    void StartLevel()
    {
        PlayQuietLevel();
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on after the failure is recorded.
        ASSERT_TRUE(Stats().IsLevelRunning());
        // Results() reads through m_pInfo, so the manager must count in that very object; with
        // another one the tests would read a block that nothing writes to.
        ASSERT_EQ(Stats().GetCurrentLevelInfo(), m_pInfo);
    }
    TD::CCow* FirstCow()
    {
        // ASSERT cannot be used in a function that returns a value, so an empty herd is recorded
        // as a failure and null goes back; callers check for null before using the cow.
        EXPECT_FALSE(Level()->GetCows().empty());
        return Level()->GetCows().empty() ? nullptr : Level()->GetCows()[0];
    }
    // Works the tool directly instead of through the hand: unlocked, grabbed, updated once, then
    // the button goes down. Nothing here checks that zapping began, so callers assert IsZapping()
    // on the returned tool.
    TD::CZapper& StartZapping()
    {
        TD::CZapper& Zapper = *Game().GetPlayer()->GetZapperTool();
        Zapper.Unlock();
        Zapper.Grab();
        // The qualified name calls the CPlayerSkill version of Update even if the zapper overrides
        // it, so one step passes for the skill part alone.
        Zapper.CPlayerSkill::Update(LevelTest::Step);
        Zapper.OnMouseButtonDown(m_Mouse, Engine::MouseButton::LeftButton);
        return Zapper;
    }
    // The player's hand as the mouse moves it over the field.
    TD::CPointer& Hand() { return *Game().GetPlayer()->GetPlayerHand(); }
    // A whole click at a field position: move, one frame, press, release. The press and the
    // release come in the same frame, so anything that needs the button held over several frames
    // cannot be tested with this.
    void Click(const CFloat2& _Position)
    {
        // Taken before the mouse gets its new position; afterwards the difference would be zero.
        const CFloat2 Delta = _Position - m_Mouse.GetPosition();
        m_Mouse.SetScaledPosition(_Position);
        Hand().OnMouseMove(m_Mouse, Delta, false);
        // A frame runs between the move and the press, so the game goes on for one step with the
        // hand already at the target. Things that move by themselves may have left the clicked
        // point slightly by the time of the press.
        ASSERT_TRUE(m_Harness.Step());
        // The mouse's own button state changes before each handler is called, so a handler that
        // asks the mouse sees the same state as the event it is given.
        m_Mouse.SetButtonPressed(Engine::MouseButton::LeftButton);
        Hand().OnMouseButtonDown(m_Mouse, Engine::MouseButton::LeftButton, false);
        m_Mouse.SetButtonReleased(Engine::MouseButton::LeftButton);
        Hand().OnMouseButtonUp(m_Mouse, Engine::MouseButton::LeftButton, false);
    }
    // A bomb that kills every creep in its tile and the next when it goes off.
    TD::CBomb* PlaceBomb(const CFloat2& _Position)
    {
        Game::CGameParamsManager* pParams = Game().GetGameParamsManager();
        // Both values are set in the game's parameters, not on the bomb, and hold for later bombs
        // of the same game too. The damage of 1000 is far above the life of 1 that PlaceFrailCreep
        // gives.
        pParams->SetParam(BombRadiusParam, 1.0f);
        pParams->SetParam(BombDamageParam, 1000.0f);
        auto Template = Engine::GetResourceManager().GetNamedResource<TD::CDeckObjectTemplate>(
            "Data/FieldTest/Bomb.ahstemplate");
        Template->SetClassName("Bomb");
        // The template is filled in by code, so it is marked loaded by hand before a bomb is
        // placed from it.
        Template->SetLoaded();
        return Place<TD::CBomb>(Template, _Position);
    }
    // A creep a blast reaches (it has a shape) and kills.
    TD::CCreep* PlaceFrailCreep(const CFloat2& _Position)
    {
        // The shape belongs to the template, which the creeps share, so only the first call makes
        // it; later calls find a valid handle and go straight to placing the creep.
        if (!m_CreepTemplate->GetCollisionData().IsValidHandle())
        {
            auto Square = Engine::GetResourceManager().GetNamedResource<Engine::C2DCollisionData>(
                "Data/FieldTest/Creep.ahs2dcollision");
            Square->AddRect(Maths::CRectangle(CFloat2(-20.0f, -20.0f), CFloat2(20.0f, 20.0f)));
            Square->SetLoaded();
            m_CreepTemplate->SetCollisionData(Square);
        }
        TD::CCreep* pCreep = PlaceCreep(_Position);
        // A creep that could not be placed is passed on as null for the caller to deal with.
        if (pCreep != nullptr)
            pCreep->SetLife(1.0f);
        return pCreep;
    }
    static constexpr uint32_t BombRadiusParam = 24;
    static constexpr uint32_t BombDamageParam = 25;

    using LevelTest::FieldActorsFixture::Field;
    using LevelTest::FieldActorsFixture::GearValue;
    using LevelTest::FieldActorsFixture::m_CreepTemplate;
    using LevelTest::FieldActorsFixture::m_Harness;
    using LevelTest::FieldActorsFixture::m_TowerTemplate;
    using LevelTest::FieldActorsFixture::PlaceCreep;
    using LevelTest::FieldActorsFixture::PlaceGear;
    using LevelTest::FieldActorsFixture::PlaceTower;

    // Handed straight to the hand and the tools, apart from the harness's own input. It keeps its
    // position between clicks, which is what Click measures its next move from.
    Engine::CMouse m_Mouse;
};

// Chooses what the distance test does to the cow before moving it. Walking needs no preparation:
// it is the cow as the level made it.
enum class Gait
{
    Walking,
    Running,
    Flying,
    Carried,
};

// One row of the distance table. The step is in pixels; the three counts are the expected
// increases in millionths of a tile, not totals, and at most one of them is other than zero.
struct SMoveCase
{
    const char* m_szName;
    Gait m_Gait;
    CFloat2 m_Step;
    uint64_t m_uWalking;
    uint64_t m_uRunning;
    uint64_t m_uLifted;
};

// GoogleTest finds this overload by the argument's type, and PrintToStringParamName makes the
// test's name from what it prints. Row names must therefore be unique and hold only letters,
// digits and underscores.
void PrintTo(const SMoveCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class CowDistance : public StatManagerFixture, public testing::WithParamInterface<SMoveCase>
{
};

TEST_P(CowDistance, GoesToTheCounterOfHowTheCowMoved)
{
    const SMoveCase& Case = GetParam();
    StartLevel();
    TD::CCow* pCow = FirstCow();
    ASSERT_NE(pCow, nullptr);
    // Through this reference SetValue and GetBaseValue are those of the cow's speed.
    Game::IHasAlterableSpeed& Speed = *pCow;
    // Twice the base speed is what makes the move a run. The length of the step plays no part: 154
    // pixels count 2000000 as walking in one row and as running in another.
    if (Case.m_Gait == Gait::Running)
        Speed.SetValue(Speed.GetBaseValue() * 2.0f);
    if (Case.m_Gait == Gait::Flying)
        pCow->SetFlying(true);
    if (Case.m_Gait == Gait::Carried)
        pCow->Grab(PlaceCreep(TileCenter(3, 0)));
    // Read after the preparation, so whatever the start of the level or the grab added is left out
    // of the differences below.
    const uint64_t uWalking = Stats().m_uCowWalkingDistance;
    const uint64_t uRunning = Stats().m_uCowRunningDistance;
    const uint64_t uLifted = Stats().m_uCowLiftedDistance;

    // The position is set in one go and no frame is stepped before the checks, so the cow's own
    // movement cannot add to the exact numbers expected.
    pCow->SetPosition(pCow->GetPosition() + Case.m_Step);
    EXPECT_EQ(Stats().m_uCowWalkingDistance - uWalking, Case.m_uWalking);
    EXPECT_EQ(Stats().m_uCowRunningDistance - uRunning, Case.m_uRunning);
    EXPECT_EQ(Stats().m_uCowLiftedDistance - uLifted, Case.m_uLifted);
    // The test's creep is the field's child, not the level's: the cow is
    // let go before the field takes the creep away.
    pCow->Release();
}

// A count is the length of the step divided by 77, times a million, cut to a whole number. The
// slanted step (231, 308) is 385 pixels long, which is 5 tiles or 5000000; one pixel is
// 0.012987012 tiles and gives 12987. The sign of the step does not matter, and a carried cow
// counts nowhere although it moves a full tile.
INSTANTIATE_TEST_SUITE_P(
    Table, CowDistance,
    testing::Values(SMoveCase{"TwoTilesAtBaseSpeed", Gait::Walking, CFloat2(154.0f, 0.0f), 2000000, 0, 0},
                    SMoveCase{"OnePixelDropsTheFraction", Gait::Walking, CFloat2(0.0f, -1.0f), 12987, 0, 0},
                    SMoveCase{"FiveTilesAslant", Gait::Walking, CFloat2(231.0f, 308.0f), 5000000, 0, 0},
                    SMoveCase{"FasterThanBase", Gait::Running, CFloat2(-154.0f, 0.0f), 0, 2000000, 0},
                    SMoveCase{"Flying", Gait::Flying, CFloat2(0.0f, 77.0f), 0, 0, 1000000},
                    SMoveCase{"CarriedByACreep", Gait::Carried, CFloat2(77.0f, 0.0f), 0, 0, 0}),
    testing::PrintToStringParamName());

TEST_F(StatManagerFixture, NothingCountsBeforeTheLevelRunsNorAfterItEnds)
{
    // Given before the level starts: if these were counted, the check after StartLevel would read
    // 40 instead of 0.
    Game().GetPlayer()->AddCogs(40);
    StartLevel();
    EXPECT_EQ(Results().m_uCogsCollected, 0u);
    Game().GetPlayer()->AddCogs(10);
    EXPECT_EQ(Results().m_uCogsCollected, 10u);
    TD::CCow* pCow = FirstCow();
    ASSERT_NE(pCow, nullptr);

    Level()->ReportLevelLost();
    EXPECT_FALSE(Stats().IsLevelRunning());
    // The player still gets these cogs, but the level's count must stay at the 10 gained while it
    // ran.
    Game().GetPlayer()->AddCogs(10);
    const uint64_t uWalking = Stats().m_uCowWalkingDistance;
    pCow->SetPosition(pCow->GetPosition() + CFloat2(77.0f, 0.0f));
    EXPECT_EQ(Results().m_uCogsCollected, 10u);
    EXPECT_EQ(Stats().m_uCowWalkingDistance, uWalking);
    EXPECT_EQ(Stats().m_uCowsSaved, 0u);
    EXPECT_EQ(Stats().m_uCowsLost, 0u);
}

// Declared ahead because the row type's functions take a StatCounts&, while StatCounts itself
// derives from a template over the row type.
class StatCounts;

// One row of the counting table: m_Play causes the events and m_Read fetches the counter they
// should have changed. The expected value is compared with the counter itself, not with a
// difference, so it relies on the counter being zero when the play begins.
struct SCountCase
{
    const char* m_szName;
    std::function<void(StatCounts&)> m_Play;
    // Read after the play.
    std::function<uint64_t(StatCounts&)> m_Read;
    uint64_t m_uExpected;
};

void PrintTo(const SCountCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class StatCounts : public StatManagerFixture, public testing::WithParamInterface<SCountCase>
{
};

TEST_P(StatCounts, FromTheEventsOfARunningLevel)
{
    StartLevel();
    // An ASSERT that fails inside a play lambda returns from that lambda only; the counter is
    // still read and compared afterwards.
    GetParam().m_Play(*this);
    EXPECT_EQ(GetParam().m_Read(*this), GetParam().m_uExpected);
}

using F = StatCounts;
INSTANTIATE_TEST_SUITE_P(
    Table, StatCounts,
    testing::Values(
        SCountCase{"CogsGainedAreCollected",
                   [](F& _T) {
                       _T.Game().GetPlayer()->AddCogs(30);
                       _T.Game().GetPlayer()->AddCogs(5);
                   },
                   [](F& _T) { return uint64_t(_T.Results().m_uCogsCollected); }, 35},
        SCountCase{"CogsLostAreSpent",
                   [](F& _T) {
                       // The gain comes first so that there are 12 cogs to take away; the 30 must
                       // not show in the spent count.
                       _T.Game().GetPlayer()->AddCogs(30);
                       _T.Game().GetPlayer()->RemoveCogs(12);
                   },
                   [](F& _T) { return uint64_t(_T.Results().m_uCogsSpent); }, 12},
        SCountCase{"AnUnchangedCountSpendsNothing",
                   [](F& _T) { _T.Game().GetPlayer()->ResetCogs(); },
                   [](F& _T) { return uint64_t(_T.Results().m_uCogsSpent); }, 0},
        SCountCase{"ADeadCreepIsKilled",
                   [](F& _T) {
                       TD::CCreep* pCreep = _T.PlaceCreep(TileCenter(3, 1));
                       // Life reaches zero before the creep leaves, and that is what makes it a
                       // kill: the next row despawns a creep with its life untouched and expects
                       // 0.
                       pCreep->SetLife(0.0f);
                       pCreep->Despawn();
                   },
                   [](F& _T) { return uint64_t(_T.Results().m_uCreepsKilled); }, 1},
        SCountCase{"ACreepLeavingAliveIsNotKilled",
                   [](F& _T) { _T.PlaceCreep(TileCenter(3, 1))->Despawn(); },
                   [](F& _T) { return uint64_t(_T.Results().m_uCreepsKilled); }, 0},
        SCountCase{"AGearLeftOnTheFieldDecays",
                   [](F& _T) { _T.PlaceGear(TileCenter(3, 2))->Despawn(); },
                   [](F& _T) { return uint64_t(_T.Results().m_uCogsDecayed); }, StatManagerFixture::GearValue},
        SCountCase{"AGrabbedGearDoesNotDecay",
                   [](F& _T) {
                       TD::CGear* pGear = _T.PlaceGear(TileCenter(3, 2));
                       // The only difference from the row above, where the same gear despawns
                       // ungrabbed and its value counts as decayed.
                       pGear->Grab();
                       pGear->Despawn();
                   },
                   [](F& _T) { return uint64_t(_T.Results().m_uCogsDecayed); }, 0},
        SCountCase{"ATowerBuiltDuringTheLevelCountsItsOverclocks",
                   [](F& _T) {
                       _T.PlaceTower(TileCenter(3, 3))->Overclock();
                   },
                   [](F& _T) { return uint64_t(_T.Stats().m_uTowersOverclocked); }, 1},
        SCountCase{"ABrokenZapper",
                   [](F& _T) { _T.Game().GetPlayer()->GetZapperTool()->Break(); },
                   [](F& _T) { return uint64_t(_T.Stats().m_uZapperBreakdowns); }, 1},
        SCountCase{"APause",
                   [](F& _T) {
                       _T.Game().Pause();
                       ASSERT_TRUE(_T.m_Harness.Step());
                   },
                   [](F& _T) { return uint64_t(_T.Stats().m_uGamePauses); }, 1},
        SCountCase{"AFrameOfZapping",
                   [](F& _T) {
                       ASSERT_TRUE(_T.StartZapping().IsZapping());
                       // 0.015625 is 1/64 and exact in a float, so the result is exactly 15625
                       // microseconds with no rounding to allow for.
                       _T.Stats().Update(0.015625f);
                   },
                   [](F& _T) { return _T.Stats().m_uZappingTime; }, 15625},
        SCountCase{"AWrenchTakingATowerIsAUse",
                   [](F& _T) {
                       _T.PlaceTower(TileCenter(3, 3));
                       _T.Game().GetPlayer()->GetScrapperTool()->Unlock();
                       _T.Hand().Activate();
                       // The tool has to be unlocked and the hand active before the toggle; the
                       // click on the tower's tile is then what counts as the use.
                       _T.Hand().ToggleScrapper();
                       _T.Click(TileCenter(3, 3));
                   },
                   [](F& _T) { return uint64_t(_T.Stats().m_uWrenchUses); }, 1},
        SCountCase{"TheBestBombIsTheOneThatKilledMost",
                   [](F& _T) {
                       for (uint8_t uColumn : {1, 2})
                           _T.PlaceFrailCreep(TileCenter(3, uColumn));
                       // The first bomb kills the creeps in columns 1 and 2. The second, at column
                       // 6, is out of reach of those and kills one. The best count must stay 2:
                       // not 1 from the latest bomb, nor 3 from adding them up.
                       _T.PlaceBomb(TileCenter(3, 1))->Explode();
                       _T.PlaceFrailCreep(TileCenter(3, 6));
                       _T.PlaceBomb(TileCenter(3, 6))->Explode();
                   },
                   [](F& _T) { return uint64_t(_T.Stats().m_uBestBombCount); }, 2},
        SCountCase{"ZappingDropsFractionsOfAMicrosecond",
                   [](F& _T) {
                       ASSERT_TRUE(_T.StartZapping().IsZapping());
                       // 1.9 microseconds must count as 1; rounding to the nearest would give 2.
                       _T.Stats().Update(0.0000019f);
                   },
                   [](F& _T) { return _T.Stats().m_uZappingTime; }, 1}),
    testing::PrintToStringParamName());

// The towers a level starts with were not put there by the player.
TEST_F(StatManagerFixture, TowersStandingAtTheStartAreNotCounted)
{
    LevelTest::SLevelSpec Spec;
    Spec.m_Waves = {{1000.0f}};
    // The Tower flag makes the level put up a tower of its own on this tile, from the template set
    // on the data below, so both must be in place before the level starts.
    Spec.m_ExtraFlags = {{3, 3, &TD::CTileFlag::Tower}};
    auto Data = MakeLevelData(Spec);
    Data->SetTowerTemplate(m_TowerTemplate);
    ASSERT_NE(LevelTest::FieldActorsFixture::StartLevel(Data), nullptr);
    ASSERT_TRUE(Stats().IsLevelRunning());
    std::vector<TD::CTower*> Towers = Field().All<TD::CTower>().ToVector();
    ASSERT_EQ(Towers.size(), 1u);
    Towers[0]->Overclock();
    EXPECT_EQ(Stats().m_uTowersOverclocked, 0u);
    // A tower placed once the level runs does count, which shows that the 0 above comes from when
    // the tower appeared and not from a counter that never moves.
    PlaceTower(TileCenter(3, 5))->Overclock();
    EXPECT_EQ(Stats().m_uTowersOverclocked, 1u);
}

TEST_F(StatManagerFixture, AnElementBuiltFromTheHandIsCounted)
{
    LevelTest::SLevelSpec Spec;
    Spec.m_Waves = {{1000.0f}};
    Spec.m_ExtraFlags = {{0, 2, &TD::CTileFlag::Buildable}};
    ASSERT_NE(LevelTest::FieldActorsFixture::StartLevel(Spec), nullptr);
    // Building needs both sides to agree: the template must accept the Buildable flag, and the
    // tile must carry it, as (0, 2) does through the spec above.
    m_TowerTemplate->AddCanBeBuiltOn(TD::CTileFlag::Buildable().GetValue());
    Game().GetPlayer()->GetBuildTowerTool()->Unlock();
    Hand().Activate();
    Hand().ToggleBuildTower(Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate>(m_TowerTemplate));
    Click(TileCenter(0, 2));
    EXPECT_EQ(Stats().m_uElementsBuilt, 1u);
    // Off the buildable tile the hand builds nothing.
    Hand().ToggleBuildTower(Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate>(m_TowerTemplate));
    // The template was toggled again just before, so the refusal is down to the tile, which has no
    // Buildable flag; the count stays at the 1 from the first click.
    Click(TileCenter(3, 2));
    EXPECT_EQ(Stats().m_uElementsBuilt, 1u);
}

// A creep's vacuum pulls a gear in; the hand grabs it on the way. The grab
// the gear accepts pays: the cogs reach the player, the statistics count
// them collected and not decayed, as for any gear the hand picks up.
TEST_F(StatManagerFixture, AGearGrabbedWhileVacuumedPaysAndCountsCollected)
{
    auto Glide = Engine::GetResourceManager().GetNamedResource<Engine::CAnimation>("Data/FieldTest/Vacuumed.ahsanim");
    Glide->SetLength(1.0f);
    Glide->SetLoaded();
    // Added to the template before the gear is placed. The animation lasts a second, which leaves
    // many frames in which the gear is on its way and can be clicked.
    m_GearTemplate->AddAnimation("BeingVacuumed", Glide);
    StartLevel();
    // The field runs from the start of the play.
    Level()->Start();
    ASSERT_TRUE(StepUntil([this] { return Level()->IsStarted(); }));
    Hand().Activate();
    const uint32_t uCogs = Game().GetPlayer()->GetCogCount();
    // The gear goes away during the test, so it is held by a handle that can tell whether it is
    // still alive; a raw pointer would be left dangling.
    const Base::CHandle<TD::CGear> Gear(PlaceGear(TileCenter(3, 2)));
    ASSERT_TRUE(m_Harness.Step());
    const CFloat2 Start = Gear->GetPosition();
    Gear->Vacuum(Start + CFloat2(30.0f, 0.0f));
    ASSERT_TRUE(m_Harness.Step());
    ASSERT_TRUE(Gear->IsVacuumed());
    ASSERT_GT(Gear->GetPosition().x, Start.x) << "the vacuum pulls it";
    Click(Gear->GetPosition());
    ASSERT_TRUE(Gear.IsAlive());
    EXPECT_TRUE(Gear->IsGrabbed());
    // The limit of 300 frames turns a gear that never leaves into a failed check below instead of
    // an endless loop.
    for (int i = 0; i < 300 && Gear.IsAlive(); ++i)
        ASSERT_TRUE(m_Harness.Step());
    EXPECT_FALSE(Gear.IsAlive());
    EXPECT_EQ(Game().GetPlayer()->GetCogCount(), uCogs + GearValue);
    EXPECT_EQ(Results().m_uCogsCollected, GearValue);
    EXPECT_EQ(Results().m_uCogsDecayed, 0u);
}

// A gear past its life fades away; the hand grabs it while it fades. As for
// a gear pulled in by a vacuum, the grab the gear accepts pays and counts it
// collected: a gear taken by the hand is never lost to both counts.
TEST_F(StatManagerFixture, AGearGrabbedWhileItFadesPaysAndCountsCollected)
{
    auto Fade = Engine::GetResourceManager().GetNamedResource<Engine::CAnimation>("Data/FieldTest/GearFade.ahsanim");
    Fade->SetLength(1.0f);
    Fade->SetLoaded();
    m_GearTemplate->AddAnimation(TD::CGearDespawnState::AnimationName, Fade);
    // A copy of the parameters is changed and set back on the template before the gear is placed,
    // so that the gear starts with the short life of 0.1 seconds.
    TD::CGearParams Params = m_GearTemplate->GetParams();
    Params.m_fLifeTime = 0.1f;
    m_GearTemplate->SetParams(Params);
    StartLevel();
    Level()->Start();
    ASSERT_TRUE(StepUntil([this] { return Level()->IsStarted(); }));
    Hand().Activate();
    const uint32_t uCogs = Game().GetPlayer()->GetCogCount();
    const Base::CHandle<TD::CGear> Gear(PlaceGear(TileCenter(3, 2)));
    // Also stops when the gear is gone, because its state cannot be asked for then; the assertion
    // that follows tells the two endings apart.
    ASSERT_TRUE(StepUntil([&Gear] {
        return !Gear.IsAlive() || Base::DynamicCast<TD::CGearDespawnState>(Gear->GetCurrentState(), false) != nullptr;
    }));
    ASSERT_TRUE(Gear.IsAlive()) << "the fade lasts a second";
    Click(Gear->GetPosition());
    for (int i = 0; i < 300 && Gear.IsAlive(); ++i)
        ASSERT_TRUE(m_Harness.Step());
    EXPECT_FALSE(Gear.IsAlive());
    const uint32_t uPaid = Game().GetPlayer()->GetCogCount() - uCogs;
    EXPECT_EQ(uPaid, GearValue);
    EXPECT_EQ(Results().m_uCogsCollected, uPaid);
    // Paid and decayed together must make up the gear's whole value. With the full value paid this
    // expects 0; had nothing been paid, it would expect all of it as decayed.
    EXPECT_EQ(Results().m_uCogsDecayed, GearValue - uPaid);
}

TEST_F(StatManagerFixture, ARunningLevelGainsTimeUnlessPaused)
{
    StartLevel();
    uint64_t uBefore = Results().m_uTimeInLevel;
    // Update is called directly, so exactly half a second, 500000 microseconds, is added with no
    // time from real frames mixed in.
    Stats().Update(0.5f);
    EXPECT_EQ(Results().m_uTimeInLevel - uBefore, 500000u);

    Game().Pause();
    ASSERT_TRUE(m_Harness.Step());
    ASSERT_TRUE(Game().IsPaused());
    // Read again after the frame that brings the pause into effect, so that frame's time cannot be
    // taken for time gained while paused.
    uBefore = Results().m_uTimeInLevel;
    Stats().Update(1.0f);
    EXPECT_EQ(Results().m_uTimeInLevel, uBefore);
}

TEST_F(StatManagerFixture, VeteranModeCountsInTheVeteranBlock)
{
    StartLevel();
    // The mode changes while the level is running: the block is chosen when the cogs are counted,
    // not when the level starts. Results names its block itself, so setting the mode back does not
    // affect the reading.
    Game().SetVeteranMode(true);
    Game().GetPlayer()->AddCogs(7);
    Game().SetVeteranMode(false);
    EXPECT_EQ(Results(true).m_uCogsCollected, 7u);
    EXPECT_EQ(Results(false).m_uCogsCollected, 0u);
}

struct SEndingCase
{
    const char* m_szName;
    std::function<void(TD::CLevel&)> m_Report;
    // Used as a yes or no, not a number: anything but 0 means that all the cows on the field are
    // expected as saved, since how many there are is known only once the level is set up.
    uint32_t m_uSaved;
};

void PrintTo(const SEndingCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class LevelEndings : public StatManagerFixture, public testing::WithParamInterface<SEndingCase>
{
};

// The level info knows no cows here: more cows left than the level has is
// the data disagreeing, and no cow is lost by it.
TEST_P(LevelEndings, CountCowsOnlyOnAWin)
{
    StartLevel();
    // With 0 cows in the info and some on the field, the cows lost would come out below zero,
    // which an unsigned count would turn into a huge number; the test expects 0 instead.
    ASSERT_EQ(m_pInfo->GetCowCount(), 0u);
    const uint32_t uCows = Field().GetCowCount();
    ASSERT_GT(uCows, 0u);
    GetParam().m_Report(*Level());
    // Leaving afterwards adds nothing more.
    Level()->ReportLevelEnd();
    EXPECT_EQ(Stats().m_uCowsSaved, GetParam().m_uSaved == 0 ? 0u : uCows);
    EXPECT_EQ(Stats().m_uCowsLost, 0u);
    EXPECT_FALSE(Stats().IsLevelRunning());
}

INSTANTIATE_TEST_SUITE_P(Table, LevelEndings,
                         testing::Values(SEndingCase{"Win", [](TD::CLevel& _L) { _L.ReportLevelWon(); }, 1},
                                         SEndingCase{"Lose", [](TD::CLevel& _L) { _L.ReportLevelLost(); }, 0},
                                         SEndingCase{"Restart", [](TD::CLevel& _L) { _L.ReportLevelRestart(); }, 0},
                                         SEndingCase{"End", [](TD::CLevel& _L) { _L.ReportLevelEnd(); }, 0}),
                         testing::PrintToStringParamName());

// The level info counts more cows than the field kept: a win adds the
// difference to the cows lost and what was kept to the cows saved.
TEST_F(StatManagerFixture, AWinCountsTheCowsTheFieldNoLongerHasAsLost)
{
    StartLevel();
    const uint32_t uCows = Field().GetCowCount();
    ASSERT_GT(uCows, 0u);
    // Set after the start and before the win is reported, as the win compares this number with the
    // cows still on the field: uCows + 3 against uCows gives 3 lost.
    m_pInfo->GetLevelInfoData()->m_uCowCount = uCows + 3;
    Level()->ReportLevelWon();
    EXPECT_EQ(Stats().m_uCowsLost, 3u);
    EXPECT_EQ(Stats().m_uCowsSaved, uCows);
    // Back to the 0 that the level endings test requires of the info.
    m_pInfo->GetLevelInfoData()->m_uCowCount = 0;
}
} // namespace
