/*
 * Drives the scrapper, cow bell and build tools the way a player would: the tests take a tool
 * through Hand(), move the pointer, press or release, run frames, then read the tool, the map and
 * the recorded events. The ToolsTest fixture registers a test deck object and a harmless modifier
 * and unlocks the three tools, since a locked tool does not stay in the hand. Event recorders are
 * locals of a test or of a loop pass, and count calls or run a handler in the middle of an
 * operation. Tests with several cases put each case on its own tile or clear what the last one
 * left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/modifiers/Modifier.h"
#include "game/modifiers/ModifierData.h"
#include "game/modifiers/ModifierFactory.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/deck/DeckObject.h"
#include "td/actors/objects/Mushrooms.h"
#include "td/actors/towers/Tower.h"
#include "td/player/tools/ToolResourcePaths.h"
#include "tests/td/player/PlayerFixture.h"

namespace
{
using PlayerTest::TRecorder;

// A deck object that needs no game and says whether it was dismantled.
class CTestDeckObject : public TD::CDeckObject
{
    BASE_DECLARE_TYPE(CTestDeckObject, TD::CDeckObject)
public:
    using TD::CDeckObject::CDeckObject;
    bool OnZapped() override { return m_bReacts; }
    bool m_bReacts = false;
};

// The cow bell's modifier: it only needs a target.
class CCalm : public Game::CModifier
{
public:
    using Game::CModifier::CModifier;
    float GetTargetValue() const override { return 0.0f; }
    float GetTargetBaseValue() const override { return 0.0f; }
    void SetTargetValue(float /*_fValue*/) override {}
    void SetTarget(Game::IAlterable* /*_pTarget*/) override {}
};

// The name given to the base is the one the cow bell tests pass to SetModifierType(), which is how
// their modifier data leads to a CCalm.
class CCalmFactory final : public Game::CModifierFactoryOf<CCalm>
{
public:
    CCalmFactory() : CModifierFactoryOf("Calm") {}
};

class ToolsTest : public PlayerTest::PlayerFixture
{
protected:
    // The factory manager is a single instance that outlives the fixture, so the name is taken out
    // again here; otherwise the next test would add "Calm" on top of an old entry.
    ~ToolsTest() override { Game::CModifierFactoryManager::GetInstance().RemoveModifierFactory("Calm"); }
    ToolsTest()
    {
        Game::CModifierFactoryManager::GetInstance().AddModifierFactory(new CCalmFactory());
        // "TestObject" has to match the type name given to the m_Object template just below, as
        // that name ties the template to CTestDeckObject.
        m_Manager.RegisterFactoryOf<CTestDeckObject, TD::CDeckObjectTemplate, TD::CTDActorFromDeckTemplate>(
            "TestObject");
        m_Object = MakeTemplate<TD::CDeckObjectTemplate>("Data/Object.ahstemplate", "TestObject");
        m_Cow = MakeTemplate<TD::CCowTemplate>("Data/Cow.ahstemplate", "Cow");
        // The three getters return different tool types, and a braced list in a range-for needs a
        // single one, hence the casts to the common base.
        for (TD::CPlayerSkill* pTool : {static_cast<TD::CPlayerSkill*>(Player().GetCowBellTool()),
                                        static_cast<TD::CPlayerSkill*>(Player().GetScrapperTool()),
                                        static_cast<TD::CPlayerSkill*>(Player().GetBuildTowerTool())})
            pTool->Unlock();
    }

    Engine::CTypedResourceHandle<TD::CDeckObjectTemplate> m_Object;
    Engine::CTypedResourceHandle<TD::CCowTemplate> m_Cow;
};

// Counts the grab and drop events over a chain of calls on one tool, without the hand. The
// counters are never reset, so each expected number includes the events of the earlier steps.
TEST_F(ToolsTest, GrabDropReleaseAndLockRaiseOnlyOnChanges)
{
    TD::CPlayerSkill& Tool = *Player().GetScrapperTool();
    TRecorder<void(TD::CPlayerSkill*)> Grabbed, Dropped;
    Tool.RegisterToEventGrabbed(&Grabbed);
    Tool.RegisterToEventDropped(&Dropped);
    // A tool that is not held has nothing to drop: the call answers false and raises no event,
    // which the count of 1 further down confirms.
    EXPECT_FALSE(Tool.Drop());
    Tool.Grab();
    Tool.Grab();
    EXPECT_EQ(Grabbed.m_iCalls, 1);
    Tool.Release();
    EXPECT_TRUE(Tool.IsReleasePending());
    // A grab during a pending release counts as a new one: it raises the event a second time and
    // cancels the release. No drop is told in between, as the Dropped count is still 1 after the
    // explicit Drop().
    Tool.Grab();
    EXPECT_EQ(Grabbed.m_iCalls, 2);
    EXPECT_FALSE(Tool.IsReleasePending());
    EXPECT_TRUE(Tool.Drop());
    EXPECT_EQ(Dropped.m_iCalls, 1);

    // Held time counts only while held, and only while unlocked.
    Tool.Grab();
    Tool.Update(0.5f);
    Tool.Update(0.25f);
    EXPECT_FLOAT_EQ(Tool.GetGrabbedTime(), 0.75f);
    Tool.Lock();
    Tool.Lock();
    EXPECT_FALSE(Tool.IsActive());
    // A locked tool answers false and adds nothing, so the time stays at 0.5 + 0.25 = 0.75 instead
    // of reaching 1.75.
    EXPECT_FALSE(Tool.Update(1.0f));
    EXPECT_FLOAT_EQ(Tool.GetGrabbedTime(), 0.75f);
    Tool.Unlock();
    Tool.Unlock();
    EXPECT_TRUE(Tool.IsActive());
    Tool.Drop();
    Tool.Update(0.5f);
    // The time of the finished grab is forgotten, and the 0.5 s that passed with the tool out of
    // the hand is not counted.
    EXPECT_EQ(Tool.GetGrabbedTime(), 0.0f);

    // Taken while locked (not by the hand), the tool drops itself.
    Tool.Lock();
    Tool.Grab();
    EXPECT_FALSE(Tool.IsGrabbed());
    // Three in all: the drop checked above, one for the grab that was held when the lock came, and
    // one for the tool dropping itself here.
    EXPECT_EQ(Dropped.m_iCalls, 3);
}

struct SBellCase
{
    float m_fRadius;
    // Tiles as (row, column). Being a set, it compares equal whatever order the cows were visited
    // in.
    std::set<std::pair<int, int>> m_Expected;
};

TEST_F(ToolsTest, CowBellReachesTheTilesWithinItsRadius)
{
    auto Modifier = Resources().GetNamedResource<Game::CModifierData>("Data/Calm.ahsmodifier");
    Modifier->SetModifierType("Calm");
    Modifier->SetDuration(1.0f);
    Modifier->SetLoaded();
    std::vector<std::pair<TD::CCow*, std::pair<int, int>>> Cows;
    // Rows 3 to 5 and columns 3 to 7 get one cow each, fifteen in all. No cow stands in row 6, so
    // the ring of radius 1 around (5, 5) is expected on six tiles and not nine.
    for (int iRow = 3; iRow <= 7 && iRow < 6; ++iRow)
        for (int iColumn = 3; iColumn <= 7; ++iColumn)
            Cows.push_back({Place<TD::CCow>(m_Cow, TileCenter(iRow, iColumn)), {iRow, iColumn}});
    // The reach is half a tile more than the radius. Radius 0 reaches 0.5, which leaves out the
    // neighbours one width away; radius 1 reaches 1.5, which takes in the corners but not column 3
    // or 7, two widths away.
    const SBellCase aCases[] = {
        {0.0f, {{5, 5}}},
        // The corners' centres lie 1.41 tile widths away, within 1.5.
        {1.0f, {{4, 4}, {4, 5}, {4, 6}, {5, 4}, {5, 5}, {5, 6}}},
    };
    for (const SBellCase& Case : aCases)
    {
        // Clears what the previous case applied, so that Reached holds this case's tiles only. In
        // the first pass no cow has the modifier yet, so removing an absent one has to be
        // accepted.
        for (auto& [pCow, Tile] : Cows)
            pCow->RemoveModifier("Data/Calm.ahsmodifier");
        TD::CCowBell::ApplyModifierInRadius(*m_pMap, TileCenter(5, 5), Case.m_fRadius, Modifier);
        std::set<std::pair<int, int>> Reached;
        for (auto& [pCow, Tile] : Cows)
            if (pCow->HasModifier("Data/Calm.ahsmodifier"))
                Reached.insert(Tile);
        EXPECT_EQ(Reached, Case.m_Expected) << Case.m_fRadius;
    }
}

// Presses the bell over one cow and then moves to another before any frame runs, which separates
// what the press does from what the frames do.
TEST_F(ToolsTest, CowBellRingsEveryFrameWhileHeldAndRefreshes)
{
    auto Modifier = Resources().GetNamedResource<Game::CModifierData>("Data/Calm.ahsmodifier");
    Modifier->SetModifierType("Calm");
    Modifier->SetDuration(1.0f);
    Modifier->SetLoaded();
    m_Services.m_Files[TD::PlayerResourcePath::CowBellModifier] = Modifier;
    // With radius 0 the bell reaches the pointer's own tile only, so the two cows, two columns
    // apart, can be told apart.
    m_Services.m_Params[CowBellRadiusParam] = 0.0f;
    TD::CCow* pCow = Place<TD::CCow>(m_Cow, TileCenter(2, 2));
    TD::CCow* pFar = Place<TD::CCow>(m_Cow, TileCenter(2, 4));
    Hand().ToggleCowBell();
    Move(TileCenter(2, 4));
    EXPECT_TRUE(Press());
    // The use is traced at the press, before any frame has run.
    EXPECT_EQ(m_Services.m_Tracer.m_Events, (std::vector<std::string>{"CowBellUsed/Meadow"}));
    // The ring follows the pointer.
    Move(TileCenter(2, 2));
    Frames(3);
    EXPECT_TRUE(pCow->HasModifier("Data/Calm.ahsmodifier"));
    // Three frames have applied the same modifier, yet the cow holds one: a repeat refreshes it
    // and does not stack.
    EXPECT_EQ(pCow->GetModifierCount(), 1u);
    // The button went down over this cow, but no frame ran while the pointer was there. The
    // modifier comes from the frame update, not from the press.
    EXPECT_FALSE(pFar->HasModifier("Data/Calm.ahsmodifier"));
    EXPECT_TRUE(Release());
    EXPECT_FALSE(Player().GetCowBellTool()->IsRinging());
    // The modifier may still be running after the release, so it is removed by hand; if it were
    // back after the next frame, the bell would still be ringing.
    pCow->RemoveModifier("Data/Calm.ahsmodifier");
    Frames(1);
    EXPECT_FALSE(pCow->HasModifier("Data/Calm.ahsmodifier"));
}

// Two clicks: the first on a tile holding both a tower and a deck object, the second on a deck
// object alone. Used is raised for both, while the use count and the traced event come with the
// deck object only.
TEST_F(ToolsTest, WrenchTakesTheTowerFirstAndCountsDeckObjectsOnly)
{
    TRecorder<void(TD::CWrench*)> Used;
    TD::CWrench* pWrench = Player().GetScrapperTool();
    pWrench->RegisterToEventUsed(&Used);
    Hand().Activate();
    Place<TD::CTower>(m_Cannon, TileCenter(1, 1));
    Place<CTestDeckObject>(m_Object, TileCenter(1, 1));
    Place<CTestDeckObject>(m_Object, TileCenter(3, 1));

    Hand().ToggleScrapper();
    Move(TileCenter(1, 1));
    EXPECT_TRUE(Release());
    EXPECT_EQ(Used.m_iCalls, 1);
    // Zero shows that the tower was chosen over the deck object on the same tile, since a deck
    // object would have raised the count to 1.
    EXPECT_EQ(pWrench->GetUseCount(), 0u);
    // The hand put the wrench away after the use.
    EXPECT_FALSE(Hand().IsUsingTool());
    EXPECT_TRUE(m_Services.m_Tracer.m_Events.empty());

    Hand().ToggleScrapper();
    Move(TileCenter(3, 1));
    Release();
    EXPECT_EQ(Used.m_iCalls, 2);
    EXPECT_EQ(pWrench->GetUseCount(), 1u);
    EXPECT_EQ(m_Services.m_Tracer.m_Events, (std::vector<std::string>{"BoomerUsed/Meadow"}));
    Hand().Deactivate();
}

// An element already being destroyed (its destruction playing out on the
// field) is out of play: the wrench passes over it, neither spent nor
// counted, and reaches what else lies under the click.
TEST_F(ToolsTest, WrenchPassesOverElementsAlreadyBeingDestroyed)
{
    TRecorder<void(TD::CWrench*)> Used;
    TD::CWrench* pWrench = Player().GetScrapperTool();
    pWrench->RegisterToEventUsed(&Used);
    Hand().Activate();
    Place<TD::CTower>(m_Cannon, TileCenter(1, 1))->Destroy();
    Place<CTestDeckObject>(m_Object, TileCenter(1, 1));
    Place<CTestDeckObject>(m_Object, TileCenter(3, 1))->Destroy();

    Hand().ToggleScrapper();
    Move(TileCenter(3, 1));
    // The click is answered with true even though it found nothing to take apart, so the return
    // value does not tell whether the wrench was used.
    EXPECT_TRUE(Release());
    EXPECT_EQ(Used.m_iCalls, 0);
    EXPECT_EQ(pWrench->GetUseCount(), 0u);
    // An unspent wrench stays in the hand, which is why the next click follows without another
    // ToggleScrapper().
    EXPECT_EQ(Hand().GetCurrentTool(), pWrench);

    Move(TileCenter(1, 1));
    EXPECT_TRUE(Release());
    EXPECT_EQ(Used.m_iCalls, 1);
    // A tower would have left the count at 0, as in the test above; 1 means the deck object behind
    // the dying tower was reached.
    EXPECT_EQ(pWrench->GetUseCount(), 1u);
    EXPECT_EQ(m_Services.m_Tracer.m_Events, (std::vector<std::string>{"BoomerUsed/Meadow"}));
    Hand().Deactivate();
}

// A handler of an event the reset between fields raises (the drop of the
// tool in hand, the cogs emptied) that takes the wrench again acts as just
// after that event: the reset that follows locks the wrench and leaves the
// hand empty, so the next field, which keeps the wrench locked, cannot take
// a tower apart with it.
TEST_F(ToolsTest, AWrenchTakenAgainDuringTheResetIsPutAwayAndLocked)
{
    struct SCase
    {
        const char* m_szEvent;
        bool m_bOnDrop;
        // A tile of its own for the tower of each case.
        uint8_t m_uRow;
    };
    for (const SCase& Case : {SCase{"the drop", true, 1}, SCase{"the cogs emptied", false, 3}})
    {
        SCOPED_TRACE(Case.m_szEvent);
        TD::CWrench* pWrench = Player().GetScrapperTool();
        // The reset at the end of the previous case left the wrench locked, so it has to be
        // unlocked again before the hand can take it.
        pWrench->Unlock();
        Hand().Activate();
        Hand().ToggleScrapper();
        // Gives the reset some cogs to empty, so that the count changes and its event is raised.
        // It comes before the handlers are registered, or adding the cogs would already set off
        // TakeAgain.
        Player().AddCogs(5);
        bool bActed = false;
        const auto TakeAgain = [&] {
            // Acts on the first event only. The reset has to put the retaken wrench away, and a
            // handler that answered that drop too would take it yet again.
            if (!std::exchange(bActed, true))
                Hand().ToggleScrapper();
        };
        TRecorder<void(TD::CPlayerSkill*)> Dropped([&](TD::CPlayerSkill*) { TakeAgain(); });
        TRecorder<void(uint32_t, uint32_t)> Cogs([&](uint32_t, uint32_t) { TakeAgain(); });
        if (Case.m_bOnDrop)
            pWrench->RegisterToEventDropped(&Dropped);
        else
            Player().RegisterToEventCogCountChanged(&Cogs);
        Player().Reset();
        // Only one of the two was registered, but both are taken off regardless of the case. They
        // are locals of this pass, while the wrench and the player live on into the next.
        pWrench->UnregisterFromEventDropped(&Dropped);
        Player().UnregisterFromEventCogCountChanged(&Cogs);
        // Without this check the expectations below would also hold for a plain reset in which the
        // handler never ran.
        ASSERT_TRUE(bActed);

        EXPECT_FALSE(Hand().IsUsingTool());
        EXPECT_EQ(Hand().GetCurrentTool(), nullptr);
        EXPECT_FALSE(pWrench->IsGrabbed());
        EXPECT_TRUE(pWrench->IsLocked());
        TRecorder<void(TD::CWrench*)> Used;
        pWrench->RegisterToEventUsed(&Used);
        Place<TD::CTower>(m_Cannon, TileCenter(Case.m_uRow, 1));
        Move(TileCenter(Case.m_uRow, 1));
        Release();
        EXPECT_EQ(Used.m_iCalls, 0);
        // The tower of the first case is still standing when the second runs; with a row for each
        // case, a count of 1 speaks of this case's tower alone.
        EXPECT_EQ(m_pMap->GetTowersOnTile(Case.m_uRow, 1).ToVector().size(), 1u);
        pWrench->UnregisterFromEventUsed(&Used);
        Hand().Deactivate();
    }
}

// One tile set-up and the answer expected from the build tool. The flags replace whatever the tile
// had, and m_bEmptyTile goes to the cannon's template, not to the tile.
struct SBuildCase
{
    const char* m_szName;
    uint32_t m_uFlags;
    bool m_bEmptyTile;
    // Where another actor stands, relative to the tile's top left; none when
    // negative.
    CFloat2 m_Blocker;
    bool m_bExpected;
    // The other actor is a new patch of mushrooms, which answers fully grown.
    bool m_bGrownMushrooms = false;
};

TEST_F(ToolsTest, BuildTestOnFlagsAndActors)
{
    const uint32_t Buildable = TD::CTileFlag::Buildable().GetValue();
    const uint32_t Path = TD::CTileFlag::Path().GetValue();
    const CFloat2 None(-1.0f, -1.0f);
    // The path flag forbids building even next to the buildable one. Where an empty tile is asked
    // for, the tile's edges count as inside: an actor at x = 0 or exactly on the far corner blocks
    // it. Fully grown mushrooms do not, and neither does the preview itself.
    const SBuildCase aCases[] = {
        {"buildable", Buildable, false, None, true},
        {"buildable and path", Buildable | Path, false, None, false},
        {"no flag", 0, false, None, false},
        {"path only", Path, false, None, false},
        {"empty tile needed, only the preview", Buildable, true, None, true},
        {"empty tile needed, an actor inside", Buildable, true, CFloat2(30, 30), false},
        {"empty tile needed, an actor on the border", Buildable, true, CFloat2(0, 40), false},
        {"empty tile needed, an actor on the far corner", Buildable, true, CFloat2(ActorTest::TileSize, ActorTest::TileSize), false},
        {"actors do not matter", Buildable, false, CFloat2(30, 30), true},
        {"empty tile needed, mushrooms answering fully grown inside", Buildable, true, CFloat2(30, 30), true, true},
    };
    TD::CBuildTower* pTool = Player().GetBuildTowerTool();
    // Its footprint covers the tiles around its position, so it is listed
    // on the tested tile wherever it stands on its rectangle.
    auto Blocker = MakeTemplate<TD::CCreepTemplate>("Data/Grunt.ahstemplate", "Grunt");
    Blocker->SetCollisionData(MakeCollision("Data/Grunt.ahscollision", {{CFloat2(-30, -30), CFloat2(30, 30)}}));
    auto Mushrooms = MakeTemplate<TD::CObstacleTemplate>("Data/Mushrooms.ahstemplate", "Mushrooms");
    Mushrooms->SetCollisionData(Blocker->GetCollisionData());
    for (size_t uCase = 0; uCase < std::size(aCases); ++uCase)
    {
        const SBuildCase& Case = aCases[uCase];
        // Blockers are not removed between cases, so each case gets a tile of its own: cases 0 to
        // 5 go down column 2, the rest start again at row 0 of column 5. Case 7, for example, is
        // row 1, column 5.
        const uint8_t uRow = static_cast<uint8_t>(uCase % 6);
        const uint8_t uColumn = uCase < 6 ? 2 : 5;
        TD::CTile* pTile = m_pMap->GetTile(uRow, uColumn);
        // Strips all 32 flag bits first, so that what the fixture's map set on this tile cannot
        // leak into the case.
        pTile->RemoveFlag(TD::CTileFlag(0xFFFFFFFFu, Base::CCRCString()));
        pTile->AddFlag(TD::CTileFlag(Case.m_uFlags, Base::CCRCString()));
        m_Cannon->SetBuiltOnEmptyTile(Case.m_bEmptyTile);
        const CFloat2 BlockerAt = m_pMap->GetTileRect(uRow, uColumn).m_Min + Case.m_Blocker;
        // Asked before the offset, because the mushrooms' offset is not negative either and would
        // otherwise place a creep. The growth is asserted since the expected answer rests on it.
        if (Case.m_bGrownMushrooms)
            ASSERT_TRUE(Place<TD::CMushrooms>(Mushrooms, BlockerAt)->IsFullyGrown());
        else if (Case.m_Blocker.x >= 0.0f)
            Place<TD::CCreep>(Blocker, BlockerAt);
        Hand().ToggleBuildTower(Cannon());
        Move(TileCenter(uRow, uColumn));
        Frames(1);
        EXPECT_EQ(pTool->IsBuildable(), Case.m_bExpected) << Case.m_szName;
        ASSERT_NE(pTool->GetPreview(), nullptr);
        EXPECT_EQ(pTool->GetPreview()->GetAnimationName(), Base::CString(Case.m_bExpected ? "SnapOn" : "SnapOff"))
            << Case.m_szName;
        // The range shows either way, red where the element may not go.
        EXPECT_GE(pTool->GetPreview()->GetRangeTimer(), 0.0f) << Case.m_szName;
        EXPECT_EQ(pTool->GetPreview()->IsBlocked(), !Case.m_bExpected) << Case.m_szName;
        Hand().DropCurrentTool();
    }
}

TEST_F(ToolsTest, PreviewFollowsThePointerAndHidesOffTheMap)
{
    TD::CBuildTower* pTool = Player().GetBuildTowerTool();
    Hand().ToggleBuildTower(Cannon());
    TD::CTDActorFromDeck* pPreview = pTool->GetPreview();
    ASSERT_NE(pPreview, nullptr);
    // No tile seen yet: off the map.
    EXPECT_EQ(pPreview->GetPosition(), CFloat2(-500.0f, -500.0f));
    EXPECT_FALSE(pPreview->IsActive());
    // A pointer on the map snaps the preview to the centre of its tile, e.g. (100, 20) to row 0,
    // column 1. Left of the map or far below it, the preview goes to the hiding place, and the
    // last step shows that it comes back.
    const struct
    {
        CFloat2 m_Pointer;
        CFloat2 m_Expected;
    } aMoves[] = {
        {CFloat2(100, 20), TileCenter(0, 1)},
        {CFloat2(-3, 20), CFloat2(-500, -500)},
        {CFloat2(40, 9000), CFloat2(-500, -500)},
        {CFloat2(300, 300), TileCenter(3, 3)},
    };
    for (const auto& Step : aMoves)
    {
        Move(Step.m_Pointer);
        Frames(1);
        EXPECT_EQ(pPreview->GetPosition(), Step.m_Expected) << Step.m_Pointer.x << "," << Step.m_Pointer.y;
    }
    // A click off the map builds nothing.
    Move(CFloat2(-3, 20));
    Frames(1);
    EXPECT_TRUE(Release());
    // The click was answered, yet the same preview is still there: the tool was neither spent nor
    // dropped.
    EXPECT_EQ(pTool->GetPreview(), pPreview);
}

TEST_F(ToolsTest, BuildingPaysRaisesAndEmptiesTheHandEvenWhenShortOfCogs)
{
    TD::CBuildTower* pTool = Player().GetBuildTowerTool();
    TD::CTDActorFromDeck* pBuilt = nullptr;
    TRecorder<void(TD::CBuildTower*, TD::CTDActorFromDeck*)> Built(
        [&](TD::CBuildTower*, TD::CTDActorFromDeck* _pElement) {
            pBuilt = _pElement;
            // The preview is already forgotten: the hand's drop cannot take
            // the element with it.
            EXPECT_EQ(Player().GetBuildTowerTool()->GetPreview(), nullptr);
        });
    pTool->RegisterToEventElementBuilt(&Built);
    Hand().Activate();
    // The cannon costs 30: 100 leaves 70. With 20 the price cannot be met, and the tower is built
    // all the same with the cogs untouched.
    const struct
    {
        uint32_t m_uCogs;
        uint32_t m_uLeft;
    } aCases[] = {{100, 70}, {20, 20}};
    uint8_t uColumn = 1;
    for (const auto& Case : aCases)
    {
        // Without this the 70 cogs left by the first case would add to the 20, and 90 would be
        // enough to pay.
        Player().ResetCogs();
        Player().AddCogs(Case.m_uCogs);
        Hand().ToggleBuildTower(Cannon());
        // Kept now because the tool forgets its preview on building; the checks below show that
        // the built element is this very object and not a copy.
        TD::CTDActorFromDeck* pPreview = pTool->GetPreview();
        Move(TileCenter(2, uColumn));
        Frames(1);
        ASSERT_TRUE(pTool->IsBuildable());
        EXPECT_TRUE(Release());
        EXPECT_EQ(pBuilt, pPreview);
        EXPECT_TRUE(pBuilt->IsActive());
        EXPECT_EQ(pBuilt->GetPosition(), TileCenter(2, uColumn));
        EXPECT_EQ(Player().GetCogCount(), Case.m_uLeft);
        EXPECT_FALSE(Hand().IsUsingTool());
        EXPECT_EQ(pTool->GetPreview(), nullptr);
        EXPECT_FALSE(pTool->IsActive());
        uColumn += 2;
    }
    EXPECT_EQ(Built.m_iCalls, 2);
    // Taking the tool again makes a fresh preview.
    Hand().ToggleBuildTower(Cannon());
    EXPECT_NE(pTool->GetPreview(), nullptr);
    // The last built tower still stands on the field, so a different address proves that the tool
    // made a new element.
    EXPECT_NE(pTool->GetPreview(), pBuilt);
    Hand().Deactivate();
}

// What the player takes in hand is shown on the field, never part of it:
// no list holds it and nothing counts it until it is built.
TEST_F(ToolsTest, AnElementInTheHandIsDrawnButListedAndCountedOnlyOnceBuilt)
{
    // Lets the deck object go on buildable tiles, so that IsBuildable() holds for it further down
    // just as it does for the cannon.
    m_Object->AddCanBeBuiltOn(TD::CTileFlag::Buildable().GetValue());
    const Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate> aElements[] = {
        Cannon(), Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate>(m_Object)};
    TD::CBuildTower* pTool = Player().GetBuildTowerTool();
    TRecorder<void(TD::CMapActor*)> Created;
    m_pMap->RegisterToEventActorCreated(&Created);
    Hand().Activate();
    Player().AddCogs(100);
    uint8_t uColumn = 1;
    for (const auto& Element : aElements)
    {
        const int iCreatedBefore = Created.m_iCalls;
        const uint32_t uBuiltBefore = m_pMap->GetBuiltTowerCount();
        // Taking and dropping three times would let anything a dropped preview left behind add up
        // before the counts are compared.
        for (int i = 0; i < 3; ++i)
        {
            Hand().ToggleBuildTower(Element);
            Move(TileCenter(2, uColumn));
            Frames(1);
            const TD::CTDActorFromDeck* pPreview = pTool->GetPreview();
            ASSERT_NE(pPreview, nullptr);
            EXPECT_EQ(pPreview->GetPosition(), TileCenter(2, uColumn));
            EXPECT_TRUE(m_pMap->GetActorsOnTile(2, uColumn).empty());
            EXPECT_EQ(std::count(m_pMap->GetRenderables().begin(), m_pMap->GetRenderables().end(), pPreview), 1);
            Hand().DropCurrentTool();
        }
        // None of the three previews was announced as created. The tower count likewise equals the
        // one from before: 0 in the cannon's pass, 1 in the deck object's.
        EXPECT_EQ(Created.m_iCalls, iCreatedBefore);
        EXPECT_EQ(m_pMap->GetTowerCount(), uBuiltBefore);
        Hand().ToggleBuildTower(Element);
        Move(TileCenter(2, uColumn));
        Frames(1);
        const TD::CTDActorFromDeck* pBuilt = pTool->GetPreview();
        ASSERT_TRUE(pTool->IsBuildable());
        EXPECT_TRUE(Release());
        EXPECT_EQ(Created.m_iCalls, iCreatedBefore + 1);
        EXPECT_EQ(m_pMap->GetActorsOnTile(2, uColumn).size(), 1u);
        // The preview was already drawn before it was built; joining the map must not enter it in
        // the drawn list a second time.
        EXPECT_EQ(std::count(m_pMap->GetRenderables().begin(), m_pMap->GetRenderables().end(), pBuilt), 1);
        uColumn += 2;
    }
    // Two elements were built and announced, but only the cannon is a tower.
    EXPECT_EQ(m_pMap->GetBuiltTowerCount(), 1u);
    EXPECT_EQ(m_pMap->GetTowerCount(), 1u);
    m_pMap->UnregisterFromEventActorCreated(&Created);
    Hand().Deactivate();
}

// An empty template handle is reported when it is set, and execution goes on; only taking the tool
// in hand is fatal.
TEST_F(ToolsTest, BuildToolWithoutTemplateIsFatal)
{
    // While this object lives, a fatal error arrives as a CFatalThrown exception that the test can
    // catch.
    TestSupport::CFatalThrows Throws;
    TD::CBuildTower* pTool = Player().GetBuildTowerTool();
    pTool->SetTemplate(Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate>());
    EXPECT_TRUE(m_Reports.Contains("_pElementTemplate.IsValidHandle()"));
    // Caught by hand because the text of the report is checked as well as the throw; the line
    // after the call is reached only if nothing was thrown.
    try
    {
        Hand().SetCurrentTool(pTool);
        ADD_FAILURE() << "no fatal error";
    }
    catch (const TestSupport::CFatalThrown& Fatal)
    {
        EXPECT_NE(Fatal.m_strReport.find("Tower template have to be set before using BuildTowerSkill"),
                  std::string::npos);
    }
}
} // namespace
