#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "td/actors/objects/Crate.h"
#include "td/actors/objects/CrateStates.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/towers/Tower.h"
#include "tests/support/TestSupport.h"
#include "tests/td/player/PlayerFixture.h"

namespace
{
using PlayerTest::TRecorder;

class PointerTest : public PlayerTest::PlayerFixture
{
protected:
    PointerTest()
    {
        // The map objects find the test's player and hand.
        m_Services.m_pPlayer = m_pPlayer.get();
        m_Services.m_pHand = m_pPlayer->GetPlayerHand();
        for (TD::CPlayerSkill* pTool : Tools())
        {
            pTool->RegisterToEventGrabbed(&m_Grabbed);
            pTool->RegisterToEventDropped(&m_Dropped);
            pTool->RegisterToEventReleased(&m_Released);
            pTool->Unlock();
        }
        m_Gear = MakeTemplate<TD::CGearTemplate>("Data/Gear.ahstemplate", "Gear");
    }
    ~PointerTest() override
    {
        // As in the game, the field goes before the player: what lies on it
        // (a crate waiting in the hand) lets go of the hand while it lives.
        m_pPlayer->SetMap(nullptr);
        m_pMap.reset();
    }

    std::vector<TD::CPlayerSkill*> Tools()
    {
        return {Player().GetZapperTool(), Player().GetCowBellTool(), Player().GetScrapperTool(),
                Player().GetBuildTowerTool()};
    }
    std::string NameOf(TD::CPlayerSkill* _pTool)
    {
        if (_pTool == Player().GetZapperTool())
            return "zapper";
        if (_pTool == Player().GetCowBellTool())
            return "bell";
        if (_pTool == Player().GetScrapperTool())
            return "wrench";
        return "build";
    }

    std::vector<std::string> m_Log;
    TRecorder<void(TD::CPlayerSkill*)> m_Grabbed{[this](TD::CPlayerSkill* _p) { m_Log.push_back("grab " + NameOf(_p)); }};
    TRecorder<void(TD::CPlayerSkill*)> m_Dropped{[this](TD::CPlayerSkill* _p) { m_Log.push_back("drop " + NameOf(_p)); }};
    TRecorder<void(TD::CPlayerSkill*)> m_Released{
        [this](TD::CPlayerSkill* _p) { m_Log.push_back("release " + NameOf(_p)); }};
    Engine::CTypedResourceHandle<TD::CGearTemplate> m_Gear;
};

using Log = std::vector<std::string>;

TEST_F(PointerTest, TogglesTakePutAwayAndReplaceTools)
{
    Hand().ToggleZapper();
    EXPECT_EQ(Hand().GetCurrentTool(), Player().GetZapperTool());
    Hand().ToggleCowBell();
    EXPECT_EQ(Hand().GetCurrentTool(), Player().GetCowBellTool());
    Hand().ToggleCowBell();
    EXPECT_FALSE(Hand().IsUsingTool());
    EXPECT_EQ(m_Log, (Log{"grab zapper", "drop zapper", "grab bell", "drop bell"}));

    // A locked tool is refused and the hand keeps what it had.
    Hand().ToggleScrapper();
    Player().GetZapperTool()->Lock();
    m_Log.clear();
    EXPECT_FALSE(Hand().SetCurrentTool(Player().GetZapperTool()));
    EXPECT_EQ(Hand().GetCurrentTool(), Player().GetScrapperTool());
    EXPECT_TRUE(m_Log.empty());
}

// Handlers that take the tool back at every drop and put it away at every
// grab (a script's mistake) would have the hand change tools for ever, each
// handler's call within its own budget: the changes they ask are stopped
// with a report, and the hand is left usable.
TEST_F(PointerTest, HandlersThatChangeToolsAtEveryChangeAreStoppedWithAReport)
{
    TD::CPlayerSkill* pZapper = Player().GetZapperTool();
    uint32_t uCalls = 0;
    // A stop of their own, so that a hand without one still ends the test.
    const auto Toggle = [&](TD::CPlayerSkill*) {
        if (++uCalls < 200000)
            Hand().ToggleZapper();
    };
    TRecorder<void(TD::CPlayerSkill*)> OnGrab(Toggle);
    TRecorder<void(TD::CPlayerSkill*)> OnDrop(Toggle);
    pZapper->RegisterToEventGrabbed(&OnGrab);
    pZapper->RegisterToEventDropped(&OnDrop);
    {
        TestSupport::CAssertionRecorder Reports;
        Hand().ToggleZapper();
        EXPECT_TRUE(Reports.Contains("tool")) << testing::PrintToString(Reports.GetReports());
    }
    pZapper->UnregisterFromEventGrabbed(&OnGrab);
    pZapper->UnregisterFromEventDropped(&OnDrop);
    EXPECT_GE(uCalls, 2u);
    EXPECT_LT(uCalls, 200000u);
    // Tools change again as asked.
    Hand().DropCurrentTool();
    Hand().ToggleCowBell();
    EXPECT_EQ(Hand().GetCurrentTool(), Player().GetCowBellTool());
    Hand().ToggleCowBell();
    EXPECT_FALSE(Hand().IsUsingTool());
}

TEST_F(PointerTest, BuildToolSwitchesTemplatesAndTheSameTemplatePutsItAway)
{
    auto Other = MakeTemplate<TD::CTowerTemplate>("Data/Other.ahstemplate", "CannonTower");
    TD::CBuildTower* pTool = Player().GetBuildTowerTool();
    Hand().ToggleBuildTower(Cannon());
    TD::CTDActorFromDeck* pFirst = pTool->GetPreview();
    ASSERT_NE(pFirst, nullptr);
    const Base::CHandle<Base::CActor> FirstPreview(pFirst);
    Hand().ToggleBuildTower(Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate>(Other));
    EXPECT_EQ(Hand().GetCurrentTool(), pTool);
    EXPECT_EQ(pTool->GetTemplate(), Other);
    ASSERT_NE(pTool->GetPreview(), nullptr);
    EXPECT_EQ(pTool->GetPreview()->GetTemplate(), Other);
    // The first preview was destroyed with the drop.
    EXPECT_FALSE(FirstPreview.IsAlive());
    Hand().ToggleBuildTower(Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate>(Other));
    EXPECT_FALSE(Hand().IsUsingTool());
    EXPECT_EQ(pTool->GetPreview(), nullptr);
    EXPECT_EQ(m_Log, (Log{"grab build", "drop build", "grab build", "drop build"}));
}

TEST_F(PointerTest, HoverOverAGearPutsTheToolAsideAndTakesItBack)
{
    TD::CGear* pGear = Place<TD::CGear>(m_Gear, TileCenter(2, 2));
    Hand().ToggleScrapper();
    m_Log.clear();
    Move(TileCenter(2, 2));
    EXPECT_EQ(Hand().GetCurrentTool(), nullptr);
    EXPECT_EQ(Hand().GetSuspendedTool(), Player().GetScrapperTool());
    EXPECT_TRUE(Hand().IsUsingTool());
    EXPECT_TRUE(Player().GetScrapperTool()->IsReleasePending());
    Move(TileCenter(2, 4));
    EXPECT_EQ(Hand().GetCurrentTool(), Player().GetScrapperTool());
    EXPECT_EQ(Hand().GetSuspendedTool(), nullptr);
    // Taken back as SetCurrentTool does: both hands emptied, then a grab.
    EXPECT_EQ(m_Log, (Log{"release wrench", "drop wrench", "grab wrench"}));

    // The build tool and a zapping zapper stay in hand.
    Hand().ToggleBuildTower(Cannon());
    Move(TileCenter(2, 2));
    EXPECT_EQ(Hand().GetCurrentTool(), Player().GetBuildTowerTool());
    Move(TileCenter(2, 4));
    Hand().ToggleZapper();
    Frames(1);
    Press();
    ASSERT_TRUE(Player().GetZapperTool()->IsZapping());
    Move(TileCenter(2, 2));
    EXPECT_EQ(Hand().GetCurrentTool(), Player().GetZapperTool());
    EXPECT_FALSE(pGear->IsGrabbed());
}

TEST_F(PointerTest, APressOnAGearPicksItUpAndTheNextReleaseReachesNoTool)
{
    TD::CGear* pGear = Place<TD::CGear>(m_Gear, TileCenter(1, 1));
    Hand().ToggleScrapper();
    Move(TileCenter(1, 1));
    ASSERT_EQ(Hand().GetSuspendedTool(), Player().GetScrapperTool());
    EXPECT_TRUE(Press());
    EXPECT_TRUE(pGear->IsGrabbed());
    EXPECT_TRUE(Hand().IsIgnoringNextButtonUp());
    // The wrench comes back (the grabbed gear no longer holds it aside), the
    // release clears the flag without reaching it.
    Frames(1);
    ASSERT_EQ(Hand().GetCurrentTool(), Player().GetScrapperTool());
    EXPECT_FALSE(Release());
    EXPECT_FALSE(Hand().IsIgnoringNextButtonUp());
    EXPECT_EQ(Hand().GetCurrentTool(), Player().GetScrapperTool());
}

// A quick click, its release heard before any frame or move takes the wrench
// back: the release is still the one the grab's press was for, so the next
// click of the wrench reaches it.
TEST_F(PointerTest, TheReleaseOfAQuickClickOnAGearIsTheOneIgnored)
{
    Place<TD::CGear>(m_Gear, TileCenter(1, 1));
    Place<TD::CTower>(m_Cannon, TileCenter(3, 5));
    TRecorder<void(TD::CWrench*)> Used;
    Player().GetScrapperTool()->RegisterToEventUsed(&Used);
    Hand().ToggleScrapper();
    Move(TileCenter(1, 1));
    ASSERT_EQ(Hand().GetSuspendedTool(), Player().GetScrapperTool());
    EXPECT_TRUE(Press());
    EXPECT_FALSE(Release());
    EXPECT_FALSE(Hand().IsIgnoringNextButtonUp());
    Frames(1);
    ASSERT_EQ(Hand().GetCurrentTool(), Player().GetScrapperTool());
    Move(TileCenter(3, 5));
    Press();
    EXPECT_TRUE(Release());
    EXPECT_EQ(Used.m_iCalls, 1);
}

TEST_F(PointerTest, WithAnEmptyHandAGrabSetsNoFlag)
{
    TD::CGear* pGear = Place<TD::CGear>(m_Gear, TileCenter(1, 1));
    Move(TileCenter(1, 1));
    EXPECT_TRUE(Press());
    EXPECT_TRUE(pGear->IsGrabbed());
    EXPECT_FALSE(Hand().IsIgnoringNextButtonUp());
    // A gear already grabbed ends the search: nothing more to pick up there.
    EXPECT_EQ(Hand().FindGrabbable(TileCenter(1, 1)), nullptr);
}

TEST_F(PointerTest, RightReleaseDropsMiddleDoesNothing)
{
    EXPECT_FALSE(Release(Engine::MouseButton::RightButton));
    Hand().ToggleCowBell();
    EXPECT_FALSE(Release(Engine::MouseButton::MiddleButton));
    EXPECT_EQ(Hand().GetCurrentTool(), Player().GetCowBellTool());
    EXPECT_TRUE(Release(Engine::MouseButton::RightButton));
    EXPECT_FALSE(Hand().IsUsingTool());
}

TEST_F(PointerTest, ClicksOffTheMapAndOnEmptyTilesChangeNothing)
{
    Hand().ToggleScrapper();
    for (const CFloat2& Position : {CFloat2(-40, -40), CFloat2(5000, 20), TileCenter(3, 3)})
    {
        Move(Position);
        EXPECT_FALSE(Press()) << Position.x;
        EXPECT_TRUE(Release()) << Position.x;
        EXPECT_EQ(Hand().GetCurrentTool(), Player().GetScrapperTool());
    }
    EXPECT_EQ(Player().GetScrapperTool()->GetUseCount(), 0u);
}

TEST_F(PointerTest, HeldRightButtonShowsTheRangeOfTheTowerUnderAnEmptyHand)
{
    TD::CTower* pTower = Place<TD::CTower>(m_Cannon, TileCenter(4, 4));
    Move(TileCenter(4, 4));
    Press(Engine::MouseButton::RightButton);
    for (int i = 0; i < 3; ++i)
    {
        pTower->HideRange();
        Frames(1);
        EXPECT_EQ(pTower->GetRangeTimer(), 0.0f) << i;
    }
    // With a tool in hand nothing is shown.
    Hand().ToggleCowBell();
    pTower->HideRange();
    Frames(1);
    EXPECT_LT(pTower->GetRangeTimer(), 0.0f);
}

// Off (a pause, the end of a play), the hand hears no button: one let go
// meanwhile is not taken for still held once the hand is back, and no range
// shows under the pointer with every button up.
TEST_F(PointerTest, ARightButtonLetGoWhileTheHandIsOffShowsNoRange)
{
    TD::CTower* pTower = Place<TD::CTower>(m_Cannon, TileCenter(4, 4));
    Player().ActivateHand();
    Move(TileCenter(4, 4));
    Press(Engine::MouseButton::RightButton);
    Player().DeactivateHand();
    m_Mouse.SetButtonReleased(Engine::MouseButton::RightButton);
    Player().ActivateHand();
    pTower->HideRange();
    Frames(1);
    EXPECT_LT(pTower->GetRangeTimer(), 0.0f);
}

TEST_F(PointerTest, AGrabbedCrateHandsItsObjectToTheBuildTool)
{
    auto Crate = MakeTemplate<TD::CCrateTemplate>("Data/Crate.ahstemplate", "Crate");
    Crate->m_ObjectTemplate = Cannon();
    TD::CCrate* pCrate = Place<TD::CCrate>(Crate, TileCenter(0, 3));
    Hand().ToggleCowBell();
    Move(TileCenter(0, 3));
    EXPECT_TRUE(Press());
    EXPECT_TRUE(pCrate->IsGrabbed());
    EXPECT_EQ(Hand().GetCurrentTool(), Player().GetBuildTowerTool());
    EXPECT_EQ(Player().GetBuildTowerTool()->GetTemplate(), Cannon());
}

// The crate in the hand hears the build tool through the hand: put away, the
// crate waits again; its object placed, the crate goes, and the tool's later
// events reach nothing of it.
TEST_F(PointerTest, AGrabbedCrateHearsTheBuildToolPutAwayAndItsObjectPlaced)
{
    auto Crate = MakeTemplate<TD::CCrateTemplate>("Data/Crate.ahstemplate", "Crate");
    Crate->m_ObjectTemplate = Cannon();
    TD::CCrate* pCrate = Place<TD::CCrate>(Crate, TileCenter(0, 3));
    const Base::CHandle<Base::CActor> CrateHandle(pCrate);
    auto IsWaiting = [pCrate] {
        return pCrate->GetCurrentState()->GetType() == TD::CCrateIdleGrabbedState::GetStaticType();
    };
    Hand().Activate();
    auto Grab = [&] {
        Move(TileCenter(0, 3));
        EXPECT_TRUE(Press());
        EXPECT_FALSE(Release());
        m_pMap->Update(0.25f);
    };

    Grab();
    ASSERT_TRUE(IsWaiting());
    Release(Engine::MouseButton::RightButton);
    EXPECT_FALSE(Hand().IsUsingTool());
    EXPECT_FALSE(pCrate->IsGrabbed());
    m_pMap->Update(0.25f);
    EXPECT_FALSE(IsWaiting());

    Grab();
    ASSERT_TRUE(IsWaiting());
    Move(TileCenter(2, 1));
    Frames(1);
    ASSERT_TRUE(Player().GetBuildTowerTool()->IsBuildable());
    EXPECT_TRUE(Release());
    EXPECT_TRUE(CrateHandle.IsAlive());
    m_pMap->Update(0.25f);
    m_pMap->Update(0.25f);
    EXPECT_FALSE(CrateHandle.IsAlive());
    Hand().ToggleBuildTower(Cannon());
    Hand().DropCurrentTool();
    EXPECT_FALSE(Hand().IsUsingTool());
}

// The clicks of one frame all come before the field's update: a crate
// grabbed and let go of for the same object from elsewhere (a second crate,
// the deck) is not used up when that object is placed in the same frame;
// its own object placed, it is, whatever tool a handler of the build takes
// before the crate hears of it.
TEST_F(PointerTest, ACrateIsUsedUpByItsOwnObjectPlacedAloneEvenInTheFrameOfItsGrab)
{
    enum class EThen
    {
        GrabASecondCrate,
        TakeTheObjectFromTheDeck,
        PlaceItWithAHandlerTakingTheZapper,
    };
    struct SCase
    {
        const char* m_szName;
        EThen m_Then;
        bool m_bFirstUsedUp;
        bool m_bSecondUsedUp;
    };
    const SCase Cases[] = {
        {"a second crate grabbed", EThen::GrabASecondCrate, false, true},
        {"the object taken from the deck", EThen::TakeTheObjectFromTheDeck, false, false},
        {"a handler of the build takes the zapper", EThen::PlaceItWithAHandlerTakingTheZapper, true, false},
    };
    auto Crate = MakeTemplate<TD::CCrateTemplate>("Data/Crate.ahstemplate", "Crate");
    Crate->m_ObjectTemplate = Cannon();
    bool bTakeZapper = false;
    TRecorder<void(TD::CBuildTower*, TD::CTDActorFromDeck*)> Built(
        [&](TD::CBuildTower*, TD::CTDActorFromDeck*) {
            if (bTakeZapper)
                Hand().ToggleZapper();
        });
    Player().GetBuildTowerTool()->RegisterToEventElementBuilt(&Built);
    Hand().Activate();
    uint8_t uRow = 0;
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        const Base::CHandle<Base::CActor> First(Place<TD::CCrate>(Crate, TileCenter(uRow, 3)));
        const Base::CHandle<Base::CActor> Second(Place<TD::CCrate>(Crate, TileCenter(uRow, 4)));
        Move(TileCenter(uRow, 3));
        EXPECT_TRUE(Press());
        EXPECT_FALSE(Release());
        if (Case.m_Then == EThen::GrabASecondCrate)
        {
            Move(TileCenter(uRow, 4));
            EXPECT_TRUE(Press());
            EXPECT_FALSE(Release());
        }
        else if (Case.m_Then == EThen::TakeTheObjectFromTheDeck)
        {
            Release(Engine::MouseButton::RightButton);
            Hand().ToggleBuildTower(Cannon());
        }
        bTakeZapper = Case.m_Then == EThen::PlaceItWithAHandlerTakingTheZapper;
        Move(TileCenter(uRow + 1, 1));
        Frames(1);
        ASSERT_TRUE(Player().GetBuildTowerTool()->IsBuildable());
        EXPECT_TRUE(Release());
        m_pMap->Update(0.25f);
        m_pMap->Update(0.25f);
        EXPECT_EQ(First.IsAlive(), !Case.m_bFirstUsedUp);
        EXPECT_EQ(Second.IsAlive(), !Case.m_bSecondUsedUp);
        uRow = static_cast<uint8_t>(uRow + 2);
    }
}

// A handler of the crate's build, heard before the crate, takes the object
// again from the deck and places it: the crate still hears that its own
// object was placed and is used up; the other build is not the crate's.
TEST_F(PointerTest, ACrateIsUsedUpByItsObjectWhenAHandlerOfThatBuildPlacesAnother)
{
    auto Crate = MakeTemplate<TD::CCrateTemplate>("Data/Crate.ahstemplate", "Crate");
    Crate->m_ObjectTemplate = Cannon();
    int iBuilds = 0;
    TRecorder<void(TD::CBuildTower*, TD::CTDActorFromDeck*)> Built(
        [&](TD::CBuildTower*, TD::CTDActorFromDeck*)
        {
            if (++iBuilds != 1)
                return;
            Hand().ToggleBuildTower(Cannon());
            Move(TileCenter(4, 1));
            Frames(1);
            ASSERT_TRUE(Player().GetBuildTowerTool()->IsBuildable());
            EXPECT_TRUE(Release());
        });
    Player().GetBuildTowerTool()->RegisterToEventElementBuilt(&Built);
    Hand().Activate();
    const Base::CHandle<Base::CActor> First(Place<TD::CCrate>(Crate, TileCenter(0, 3)));
    Move(TileCenter(0, 3));
    EXPECT_TRUE(Press());
    EXPECT_FALSE(Release());
    Move(TileCenter(2, 1));
    Frames(1);
    ASSERT_TRUE(Player().GetBuildTowerTool()->IsBuildable());
    EXPECT_TRUE(Release());
    EXPECT_EQ(iBuilds, 2);
    m_pMap->Update(0.25f);
    m_pMap->Update(0.25f);
    EXPECT_FALSE(First.IsAlive());
    Player().GetBuildTowerTool()->UnregisterFromEventElementBuilt(&Built);
}

// A crate pressed again while it waits for its object (its object in hand)
// is still the crate of the object in hand: placed, it uses the crate up.
TEST_F(PointerTest, ACrateGrabbedAgainWhileItWaitsIsUsedUpByItsObject)
{
    auto Crate = MakeTemplate<TD::CCrateTemplate>("Data/Crate.ahstemplate", "Crate");
    Crate->m_ObjectTemplate = Cannon();
    const Base::CHandle<Base::CActor> CrateHandle(Place<TD::CCrate>(Crate, TileCenter(0, 3)));
    Hand().Activate();
    for (int i = 0; i < 2; ++i)
    {
        Move(TileCenter(0, 3));
        EXPECT_TRUE(Press());
        EXPECT_FALSE(Release());
        m_pMap->Update(0.25f);
        ASSERT_EQ(Hand().GetCurrentTool(), Player().GetBuildTowerTool());
    }
    Move(TileCenter(2, 1));
    Frames(1);
    ASSERT_TRUE(Player().GetBuildTowerTool()->IsBuildable());
    EXPECT_TRUE(Release());
    m_pMap->Update(0.25f);
    m_pMap->Update(0.25f);
    EXPECT_FALSE(CrateHandle.IsAlive());
}

// The build tool a crate puts in an empty hand must not hear the release of
// the very press that grabbed the crate: it would build at once.
TEST_F(PointerTest, TheReleaseOfThePressThatGrabsACrateIsIgnored)
{
    auto Crate = MakeTemplate<TD::CCrateTemplate>("Data/Crate.ahstemplate", "Crate");
    Crate->m_ObjectTemplate = Cannon();
    Place<TD::CCrate>(Crate, TileCenter(0, 3));
    ASSERT_FALSE(Hand().IsUsingTool());
    Move(TileCenter(0, 3));
    EXPECT_TRUE(Press());
    ASSERT_EQ(Hand().GetCurrentTool(), Player().GetBuildTowerTool());
    EXPECT_TRUE(Hand().IsIgnoringNextButtonUp());
    EXPECT_FALSE(Release());
    EXPECT_FALSE(Hand().IsIgnoringNextButtonUp());
    EXPECT_EQ(Hand().GetCurrentTool(), Player().GetBuildTowerTool());
}

TEST_F(PointerTest, ActivationFollowsTheApplicationsMouseAndThePause)
{
    EXPECT_FALSE(Player().IsHandActive());
    Player().ActivateHand();
    Player().ActivateHand();
    EXPECT_TRUE(Player().IsHandActive());
    Hand().ToggleZapper();
    // The pause puts the tool away.
    Player().DeactivateHand();
    EXPECT_FALSE(Player().IsHandActive());
    EXPECT_FALSE(Hand().IsUsingTool());
    Player().DeactivateHand();
    EXPECT_FALSE(Player().IsHandActive());
}

TEST_F(PointerTest, TheActiveHandHearsTheApplicationsMouseUntilItIsPutAway)
{
    const CFloat2 Start = Hand().GetPointerPosition();
    m_Mouse.SetScaledPosition(TileCenter(1, 1));
    m_App.OnMouseMove(m_Mouse, CFloat2(1.0f, 0.0f));
    EXPECT_EQ(Hand().GetPointerPosition(), Start);

    Player().ActivateHand();
    m_App.OnMouseMove(m_Mouse, CFloat2(1.0f, 0.0f));
    EXPECT_EQ(Hand().GetPointerPosition(), TileCenter(1, 1));

    Player().DeactivateHand();
    m_Mouse.SetScaledPosition(TileCenter(2, 3));
    m_App.OnMouseMove(m_Mouse, CFloat2(1.0f, 0.0f));
    EXPECT_EQ(Hand().GetPointerPosition(), TileCenter(1, 1));
}
// What a handler of the build tool's Grabbed or Dropped does has the result of
// the same call made just after the event: no preview stays on the field that
// no tool knows, and the hand holds the tool only while it is grabbed.
class PointerHandlerTest : public PointerTest
{
protected:
    PointerHandlerTest()
    {
        // The preview is made on the tile the tool last saw under the pointer.
        m_Mouse.SetScaledPosition(TileCenter(2, 2));
        Tool()->OnMouseMove(m_Mouse, CFloat2());
    }
    TD::CBuildTower* Tool() { return Player().GetBuildTowerTool(); }
    // Drawn on that tile: a preview is listed nowhere.
    size_t PreviewsOnTheField() const
    {
        const auto& Drawn = m_pMap->GetRenderables();
        return static_cast<size_t>(std::count_if(Drawn.begin(), Drawn.end(), [](const TD::IRenderableByMap* _pDrawn) {
            const auto* pTower = dynamic_cast<const TD::CTower*>(_pDrawn);
            return pTower != nullptr && pTower->GetPosition() == TileCenter(2, 2);
        }));
    }
};

struct SGrabbedCase
{
    const char* m_szName;
    std::function<void(PointerHandlerTest&, TD::CPointer&, TD::CBuildTower&)> m_Act;
    bool m_bHeld;
    bool m_bLocked;
};

TEST_F(PointerHandlerTest, AHandlerOfGrabbedActsAsJustAfterTheGrab)
{
    const SGrabbedCase aCases[] = {
        {"the hand drops it", [](auto&, TD::CPointer& _Hand, auto&) { _Hand.DropCurrentTool(); }, false, false},
        {"the tool drops", [](auto&, auto&, TD::CBuildTower& _Tool) { _Tool.Drop(); }, false, false},
        {"the hand takes the bell", [](auto&, TD::CPointer& _Hand, auto&) { _Hand.ToggleCowBell(); }, false, false},
        // Locked in hand: held, as it would be, but with no preview and no use.
        {"the tool locks", [](auto&, auto&, TD::CBuildTower& _Tool) { _Tool.Lock(); }, true, true},
        {"the tool switches off", [](auto&, auto&, TD::CBuildTower& _Tool) { _Tool.Deactivate(); }, true, false},
    };
    for (const SGrabbedCase& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szName);
        bool bActed = false;
        TRecorder<void(TD::CPlayerSkill*)> Handler([&](TD::CPlayerSkill*) {
            if (!std::exchange(bActed, true))
                Case.m_Act(*this, Hand(), *Tool());
        });
        Tool()->RegisterToEventGrabbed(&Handler);
        Hand().ToggleBuildTower(Cannon());
        Tool()->UnregisterFromEventGrabbed(&Handler);

        EXPECT_EQ(PreviewsOnTheField(), 0u);
        EXPECT_EQ(Tool()->GetPreview(), nullptr);
        EXPECT_EQ(Tool()->IsGrabbed(), Case.m_bHeld);
        EXPECT_EQ(Tool()->IsLocked(), Case.m_bLocked);
        EXPECT_FALSE(Tool()->IsActive());
        EXPECT_EQ(Hand().GetCurrentTool() == Tool(), Case.m_bHeld);
        // Whatever the hand holds, it lets it go as usual.
        Release(Engine::MouseButton::RightButton);
        EXPECT_FALSE(Hand().IsUsingTool());
        EXPECT_FALSE(Tool()->IsGrabbed());
        Tool()->Unlock();
        Tool()->OnMouseMove(m_Mouse, CFloat2());
    }
}

// The mirrored case: a Dropped handler takes the tool again. The drop's own
// work (its preview destroyed) comes first, then the new grab's.
TEST_F(PointerHandlerTest, AHandlerOfDroppedThatTakesTheToolAgainHoldsOneLivePreview)
{
    Hand().Activate();
    Hand().ToggleBuildTower(Cannon());
    ASSERT_EQ(PreviewsOnTheField(), 1u);
    const Base::CHandle<Base::CActor> First(Tool()->GetPreview());
    bool bActed = false;
    TRecorder<void(TD::CPlayerSkill*)> Handler([&](TD::CPlayerSkill*) {
        if (!std::exchange(bActed, true))
            Hand().ToggleBuildTower(Cannon());
    });
    Tool()->RegisterToEventDropped(&Handler);
    Release(Engine::MouseButton::RightButton);
    Tool()->UnregisterFromEventDropped(&Handler);

    EXPECT_FALSE(First.IsAlive());
    EXPECT_EQ(PreviewsOnTheField(), 0u);
    EXPECT_EQ(Hand().GetCurrentTool(), Tool());
    EXPECT_TRUE(Tool()->IsGrabbed());
    EXPECT_TRUE(Tool()->IsActive());
    ASSERT_NE(Tool()->GetPreview(), nullptr);
    // The new preview follows the pointer and builds.
    Move(TileCenter(3, 3));
    Frames(1);
    EXPECT_TRUE(Tool()->IsBuildable());
    EXPECT_TRUE(Release());
    EXPECT_FALSE(Hand().IsUsingTool());
    EXPECT_EQ(m_pMap->GetTowersOnTile(3, 3).ToVector().size(), 1u);
}
} // namespace

namespace
{
// A tool change completes before the handlers of the events it raises act:
// whatever a handler of Grabbed, Dropped or Released asks (take a tool, drop
// the hand's tools, lock or unlock one) leaves the hand and the tools as the
// same call made just after the change does. Each case is played twice on a
// new player: once with the handler, once with the act made after the change.
class PointerChangeModelTest : public PointerTest
{
public:
    // For the cases' tables.
    using PlayerFixture::Cannon;
    using PlayerFixture::Hand;
    using PlayerFixture::Move;
    using PlayerFixture::Player;

protected:
    enum class EEvent
    {
        Grabbed,
        Dropped,
        Released,
    };
    struct SChange
    {
        const char* m_szName;
        std::function<void(PointerChangeModelTest&)> m_Before;
        std::function<void(PointerChangeModelTest&)> m_Change;
    };
    struct SAct
    {
        const char* m_szName;
        // Given the tool whose event the handler heard.
        std::function<void(PointerChangeModelTest&, TD::CPlayerSkill*)> m_Act;
    };
    // What can be seen of the hand and its tools.
    struct SState
    {
        std::string m_strCurrent;
        std::string m_strSuspended;
        std::vector<std::string> m_Tools;
        bool operator==(const SState&) const = default;
    };
    // Relays one event of every tool to the test.
    class CToolHandler : public Base::CEventSubscriber<void(TD::CPlayerSkill*)>
    {
    public:
        std::function<void(TD::CPlayerSkill*)> m_Function;
        void Call(TD::CPlayerSkill* _pTool) override
        {
            if (m_Function)
                m_Function(_pTool);
        }
    };

    // A new player on the same field, its tools unlocked, the pointer off
    // the gear.
    void NewPlayer()
    {
        m_Services.m_pPlayer = nullptr;
        m_Services.m_pHand = nullptr;
        m_pPlayer->SetMap(nullptr);
        m_pPlayer = std::make_unique<TD::CTYXPlayer>();
        m_pPlayer->SetMap(m_pMap.get());
        m_Services.m_pPlayer = m_pPlayer.get();
        m_Services.m_pHand = m_pPlayer->GetPlayerHand();
        for (TD::CPlayerSkill* pTool : Tools())
            pTool->Unlock();
        Move(TileCenter(3, 6));
    }
    std::string Name(TD::CPlayerSkill* _pTool) { return _pTool == nullptr ? "none" : NameOf(_pTool); }
    SState State()
    {
        SState State{Name(Hand().GetCurrentTool()), Name(Hand().GetSuspendedTool()), {}};
        for (TD::CPlayerSkill* pTool : Tools())
            State.m_Tools.push_back(NameOf(pTool) + (pTool->IsGrabbed() ? " held" : "") +
                                    (pTool->IsReleasePending() ? " aside" : "") +
                                    (pTool->IsLocked() ? " locked" : "") + (pTool->IsActive() ? " on" : ""));
        return State;
    }
    TD::CPlayerSkill* ToolNamed(const std::string& _strName)
    {
        for (TD::CPlayerSkill* pTool : Tools())
            if (NameOf(pTool) == _strName)
                return pTool;
        return nullptr;
    }
};

TEST_F(PointerChangeModelTest, WhatAToolHandlerAsksIsDoneAsJustAfterTheChange)
{
    const CFloat2 OnGear = TileCenter(2, 2);
    Place<TD::CGear>(m_Gear, OnGear);
    const SChange aChanges[] = {
        {"zapper to bell", [](auto& _T) { _T.Hand().ToggleZapper(); }, [](auto& _T) { _T.Hand().ToggleCowBell(); }},
        {"bell put away", [](auto& _T) { _T.Hand().ToggleCowBell(); }, [](auto& _T) { _T.Hand().ToggleCowBell(); }},
        {"zapper dropped", [](auto& _T) { _T.Hand().ToggleZapper(); },
         [](auto& _T) { _T.Hand().DropCurrentTool(); }},
        {"wrench put aside over a gear", [](auto& _T) { _T.Hand().ToggleScrapper(); },
         [OnGear](auto& _T) { _T.Move(OnGear); }},
        {"wrench taken back off the gear",
         [OnGear](auto& _T) {
             _T.Hand().ToggleScrapper();
             _T.Move(OnGear);
         },
         [](auto& _T) { _T.Move(TileCenter(3, 6)); }},
        {"wrench aside, bell taken",
         [OnGear](auto& _T) {
             _T.Hand().ToggleScrapper();
             _T.Move(OnGear);
         },
         [](auto& _T) { _T.Hand().ToggleCowBell(); }},
        {"build tool taken", [](auto&) {}, [](auto& _T) { _T.Hand().ToggleBuildTower(_T.Cannon()); }},
        {"bell to build tool", [](auto& _T) { _T.Hand().ToggleCowBell(); },
         [](auto& _T) { _T.Hand().ToggleBuildTower(_T.Cannon()); }},
    };
    const SAct aActs[] = {
        {"takes the wrench", [](auto& _T, auto*) { _T.Hand().ToggleScrapper(); }},
        {"takes the zapper", [](auto& _T, auto*) { _T.Hand().ToggleZapper(); }},
        {"takes the build tool", [](auto& _T, auto*) { _T.Hand().ToggleBuildTower(_T.Cannon()); }},
        {"drops the hand's tools", [](auto& _T, auto*) { _T.Hand().DropCurrentTool(); }},
        {"locks the bell", [](auto& _T, auto*) { _T.Player().GetCowBellTool()->Lock(); }},
        {"locks the wrench", [](auto& _T, auto*) { _T.Player().GetScrapperTool()->Lock(); }},
        {"locks the tool it heard", [](auto&, TD::CPlayerSkill* _pTool) { _pTool->Lock(); }},
        {"locks, then takes the bell",
         [](auto& _T, auto*) {
             _T.Player().GetCowBellTool()->Lock();
             _T.Hand().ToggleCowBell();
         }},
        {"locks and unlocks the bell, then takes it",
         [](auto& _T, auto*) {
             _T.Player().GetCowBellTool()->Lock();
             _T.Player().GetCowBellTool()->Unlock();
             _T.Hand().ToggleCowBell();
         }},
    };
    for (const SChange& Change : aChanges)
        for (const EEvent eEvent : {EEvent::Grabbed, EEvent::Dropped, EEvent::Released})
            for (const SAct& Act : aActs)
            {
                const char* szEvent = eEvent == EEvent::Grabbed   ? "Grabbed"
                                      : eEvent == EEvent::Dropped ? "Dropped"
                                                                  : "Released";
                SCOPED_TRACE(std::string(Change.m_szName) + ", a handler of " + szEvent + " " + Act.m_szName);
                // With the handler: it acts on the first such event of the change.
                NewPlayer();
                Change.m_Before(*this);
                std::string strHeard;
                CToolHandler Handler;
                Handler.m_Function = [&](TD::CPlayerSkill* _pTool) {
                    if (!strHeard.empty())
                        return;
                    strHeard = NameOf(_pTool);
                    Act.m_Act(*this, _pTool);
                };
                for (TD::CPlayerSkill* pTool : Tools())
                {
                    if (eEvent == EEvent::Grabbed)
                        pTool->RegisterToEventGrabbed(&Handler);
                    else if (eEvent == EEvent::Dropped)
                        pTool->RegisterToEventDropped(&Handler);
                    else
                        pTool->RegisterToEventReleased(&Handler);
                }
                Change.m_Change(*this);
                Handler.m_Function = nullptr;
                for (TD::CPlayerSkill* pTool : Tools())
                {
                    pTool->UnregisterFromEventGrabbed(&Handler);
                    pTool->UnregisterFromEventDropped(&Handler);
                    pTool->UnregisterFromEventReleased(&Handler);
                }
                const SState InHandler = State();
                if (strHeard.empty())
                    continue;

                // The same act made just after the change.
                NewPlayer();
                Change.m_Before(*this);
                Change.m_Change(*this);
                Act.m_Act(*this, ToolNamed(strHeard));
                const SState After = State();
                EXPECT_EQ(InHandler.m_strCurrent, After.m_strCurrent);
                EXPECT_EQ(InHandler.m_strSuspended, After.m_strSuspended);
                EXPECT_EQ(InHandler.m_Tools, After.m_Tools);
                // Only what is in hand is held.
                for (TD::CPlayerSkill* pTool : Tools())
                    EXPECT_EQ(pTool->IsGrabbed(),
                              pTool == Hand().GetCurrentTool() || pTool == Hand().GetSuspendedTool())
                        << NameOf(pTool);
            }
}
} // namespace
