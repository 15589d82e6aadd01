// A deck element in the player's hand on a bundled field, as the player
// sees it: the build tool's preview stands on the tile under the pointer,
// plain where the element may be built and tinted where it may not, the
// slot it came from looks selected, and the pointer stays on the screen
// whatever the hand holds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/EventSubscriber.h"
#include "engine/animation/Skin.h"
#include "engine/resources/ResourceManager.h"
#include "gui/core/Cursor.h"
#include "gui/core/GuiManager.h"
#include "gui/forms/Form.h"
#include "td/actors/deck/DeckObject.h"
#include "td/actors/deck/TDActorFromDeck.h"
#include "td/actors/towers/Tower.h"
#include "td/field/Map.h"
#include "td/level/SlotButtons.h"
#include "td/level/Level.h"
#include "td/player/Player.h"
#include "td/player/Pointer.h"
#include "td/player/tools/BuildTower.h"
#include "tests/support/GameHarness.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/PlayThrough.h"

namespace
{
const std::string kFixtures = std::string(OSTRAVEL_TEST_FIXTURES) + "/app/fixtures/";

constexpr uint32_t kScreenWidth = 1024;
constexpr uint32_t kScreenHeight = 768;

class HeldElement : public ::testing::Test
{
protected:
    // The field with two roads and every tool, its opening over; its first
    // slot offers the cannon.
    void SetUp() override
    {
        ASSERT_TRUE(m_Harness.StartAndRun());
        ASSERT_TRUE(m_Play.EnterLevel("Orchard"));
        ASSERT_EQ(m_Harness.GetFrameSize(), Engine::CUInt2(kScreenWidth, kScreenHeight));
        ASSERT_GT(Player().GetSlotCount(), 0u);
        ASSERT_EQ(Player().GetSlot(0).GetTemplate()->GetClassName(), Base::CString("CannonTower"));
    }
    void TearDown() override
    {
        if (m_Harness.IsStarted())
            m_Harness.Finish();
    }

    TD::CTYXPlayer& Player() { return *m_Harness.Game().GetPlayer(); }
    TD::CMap& Map() { return *m_Harness.Game().GetCurrentLevel()->GetMap(); }
    GUI::CForm* Deck() { return m_Menus.Form("Hud", "Deck"); }

    CFloat2 TileOnScreen(uint8_t _uRow, uint8_t _uColumn)
    {
        return Map().GetPosition() + Map().GetTileCenter(_uRow, _uColumn);
    }
    void MoveTo(const CFloat2& _Point, unsigned _uFrames = 3)
    {
        m_Harness.Input().MoveMouse(_Point.x, _Point.y);
        m_Pointer = _Point;
        for (unsigned i = 0; i < _uFrames; ++i)
            ASSERT_TRUE(m_Harness.Step());
    }
    // A press on a HUD button, as the menu driver makes it, and the pointer
    // back over the field's corner where the press started.
    void Press(GUI::CForm* _pForm, const char* _szChild)
    {
        ASSERT_TRUE(m_Menus.Press(_pForm, _szChild)) << _szChild;
        m_Pointer = m_Harness.Input().Mouse().GetPosition();
    }
    void RightClick()
    {
        m_Harness.Input().PressMouse(Engine::MouseButton::RightButton);
        m_Harness.Input().ReleaseMouse(Engine::MouseButton::RightButton);
        ASSERT_TRUE(m_Harness.Step());
    }
    // The slot's frame in the style of a selected slot.
    bool LooksSelected(const char* _szSlot)
    {
        GUI::CWindow* pSlot = TestSupport::CMenuDriver::Child(Deck(), _szSlot);
        GUI::CWindow* pFrame = pSlot != nullptr ? pSlot->GetChild(Base::CString("Frame")) : nullptr;
        EXPECT_NE(pFrame, nullptr) << _szSlot;
        return pFrame != nullptr && pFrame->GetStyleClassName() == Base::CCRCString("Hud.SlotFrameSelected");
    }

    // The pointer is drawn where the mouse is: a skin with an animation to
    // play (a skin without one draws nothing), shown and placed.
    testing::AssertionResult PointerShows()
    {
        const GUI::CCursor* pCursor = m_Harness.Game().GetGuiManager()->GetCursor();
        if (pCursor == nullptr || !pCursor->IsVisible())
            return testing::AssertionFailure() << "the pointer is hidden";
        if (pCursor->GetSkin() == nullptr || !pCursor->GetSkin()->GetAnimation().IsValidHandle())
            return testing::AssertionFailure() << "the pointer's skin has nothing to play";
        if (pCursor->GetPosition() != m_Pointer)
            return testing::AssertionFailure() << "the pointer is at (" << pCursor->GetPosition().x << ", "
                                               << pCursor->GetPosition().y << "), the mouse at (" << m_Pointer.x
                                               << ", " << m_Pointer.y << ")";
        return testing::AssertionSuccess();
    }

    // The presented frame within the rectangle, as RGBA rows.
    std::vector<uint8_t> Crop(uint32_t _uLeft, uint32_t _uTop, uint32_t _uWidth, uint32_t _uHeight)
    {
        const std::vector<uint8_t> Frame = m_Harness.CaptureFrame();
        std::vector<uint8_t> Part;
        for (uint32_t y = _uTop; y < _uTop + _uHeight; ++y)
        {
            const auto oRow = Frame.begin() + (size_t(y) * kScreenWidth + _uLeft) * 4;
            Part.insert(Part.end(), oRow, oRow + size_t(_uWidth) * 4);
        }
        return Part;
    }

    TestSupport::CGameHarness m_Harness{TestSupport::CGameHarness::GetBundledDataFolder(), "-width 1024 -height 768"};
    TestSupport::CPlayThrough m_Play{m_Harness};
    TestSupport::CMenuDriver m_Menus{m_Harness};
    CFloat2 m_Pointer;
};

struct SOverTile
{
    const char* m_szGround;
    uint8_t m_uRow;
    uint8_t m_uColumn;
    bool m_bBuildable;
    const char* m_szAnimation;
    const char* m_szGolden;
};

// The cannon over grass and over a road: the preview stands on the tile's
// centre wherever the pointer is inside it; the pictures show three tiles
// by three around it with the pointer on it.
TEST_F(HeldElement, ThePreviewStandsOnTheTileUnderThePointerTintedWhereRefused)
{
    Press(Deck(), "Deck0");
    TD::CBuildTower* pTool = Player().GetBuildTowerTool();
    ASSERT_EQ(Player().GetPlayerHand()->GetCurrentTool(), static_cast<TD::CPlayerSkill*>(pTool));
    const TD::CTDActorFromDeck* pPreview = pTool->GetPreview();
    ASSERT_NE(pPreview, nullptr);
    EXPECT_TRUE(LooksSelected("Deck0"));
    EXPECT_FALSE(LooksSelected("Deck1"));
    // The slot with the pointer gone to the field.
    MoveTo(TileOnScreen(4, 1));
    RenderTest::ExpectMatchesGolden(Crop(0, 672, 96, 96), 96, 96, kFixtures + "HeldElementSlot.png");

    const SOverTile Cases[] = {
        {"grass", 3, 3, true, "SnapOn", "HeldTowerOnGrass.png"},
        {"road", 3, 5, false, "SnapOff", "HeldTowerOnRoad.png"},
    };
    const float fTile = Map().GetTileWidth();
    for (const SOverTile& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szGround);
        MoveTo(TileOnScreen(Case.m_uRow, Case.m_uColumn) + CFloat2(17, -21));
        EXPECT_EQ(pPreview->GetPosition(), Map().GetTileCenter(Case.m_uRow, Case.m_uColumn));
        EXPECT_EQ(pTool->IsBuildable(), Case.m_bBuildable);
        EXPECT_EQ(pPreview->GetAnimationName(), Case.m_szAnimation);
        EXPECT_TRUE(PointerShows());
        const CFloat2 Corner = TileOnScreen(Case.m_uRow, Case.m_uColumn) - CFloat2(fTile * 1.5f, fTile * 1.5f);
        const uint32_t uSize = uint32_t(fTile * 3);
        RenderTest::ExpectMatchesGolden(Crop(uint32_t(Corner.x), uint32_t(Corner.y), uSize, uSize), uSize, uSize,
                                        kFixtures + Case.m_szGolden);
    }

    // Another slot's element takes its place in the hand, and the look
    // moves with it; put back, every slot looks as the others again.
    Press(Deck(), "Deck1");
    EXPECT_FALSE(LooksSelected("Deck0"));
    EXPECT_TRUE(LooksSelected("Deck1"));
    RightClick();
    EXPECT_FALSE(Player().GetPlayerHand()->IsUsingTool());
    EXPECT_FALSE(LooksSelected("Deck1"));
}

struct SHandStep
{
    const char* m_szWhat;
    std::function<void()> m_Do;
};

// Whatever the hand holds, and after it let go, the pointer shows where the
// mouse is.
TEST_F(HeldElement, ThePointerStaysInEveryHandState)
{
    const CFloat2 Grass = TileOnScreen(3, 3) + CFloat2(10, 10);
    const CFloat2 OtherGrass = TileOnScreen(4, 6);
    const SHandStep Steps[] = {
        {"nothing in the hand", [&] { MoveTo(Grass); }},
        {"a tower from a slot, over the field",
         [&]
         {
             Press(Deck(), "Deck0");
             MoveTo(Grass);
         }},
        {"a tower from a slot, over the deck bar", [&] { MoveTo(CFloat2(400, 720)); }},
        {"the tower put back with a right click",
         [&]
         {
             RightClick();
             MoveTo(Grass);
         }},
        {"a second slot's element, then the first's",
         [&]
         {
             Press(Deck(), "Deck1");
             Press(Deck(), "Deck0");
             MoveTo(Grass);
         }},
        {"the tower built",
         [&]
         {
             m_Harness.Input().PressMouse();
             m_Harness.Input().ReleaseMouse();
             MoveTo(OtherGrass);
         }},
        {"the zapper",
         [&]
         {
             Press(Deck(), "Zapper");
             MoveTo(Grass);
         }},
        {"the cow bell",
         [&]
         {
             Press(Deck(), "CowBell");
             MoveTo(Grass);
         }},
        {"the wrench",
         [&]
         {
             Press(Deck(), "Wrench");
             MoveTo(Grass);
         }},
    };
    for (const SHandStep& Step : Steps)
    {
        Step.m_Do();
        EXPECT_TRUE(PointerShows()) << "with " << Step.m_szWhat;
    }
    EXPECT_EQ(Map().GetTowerCount(), 1u);
}

// A handler of the tool's taking or putting back that takes or drops the
// tool again (a level's script may): the hand ends as the same act just
// after leaves it, and no preview of a tool no longer held stays on the
// field. The preview itself, drawn but listed nowhere, tells the field
// nothing as it comes or goes.
template <class... TArgs>
class CActOnce : public Base::CEventSubscriber<void(TArgs...)>
{
public:
    explicit CActOnce(std::function<void()> _Act) : m_Act(std::move(_Act)) {}
    void Call(TArgs...) override
    {
        if (std::exchange(m_bArmed, false))
            m_Act();
    }
    bool m_bArmed = true;

private:
    std::function<void()> m_Act;
};
using CActOnTool = CActOnce<TD::CPlayerSkill*>;
using CActOnTower = CActOnce<TD::CTower*>;

TEST_F(HeldElement, AToolTakenOrDroppedByAHandlerOfItsPreviewLeavesNoStrayPreview)
{
    TD::CPointer& Hand = *Player().GetPlayerHand();
    TD::CBuildTower* pTool = Player().GetBuildTowerTool();
    const auto Template = Player().GetSlot(0).GetTemplate();
    // Elements drawn, not switched on, that are not the preview of the tool
    // in the hand.
    auto Strays = [&]
    {
        const TD::CTDActorFromDeck* pHeld = Hand.GetCurrentTool() == pTool ? pTool->GetPreview() : nullptr;
        size_t uStrays = 0;
        for (const TD::IRenderableByMap* pDrawn : Map().GetRenderables())
            if (const auto* pElement = dynamic_cast<const TD::CTDActorFromDeck*>(pDrawn))
                uStrays += !pElement->IsActive() && !pElement->IsPendingDestruction() && pElement != pHeld ? 1 : 0;
        return uStrays;
    };
    // Nothing the preview does reaches the field's events.
    CActOnTower Heard([] {});
    Map().RegisterToEventTowerCreated(&Heard);
    Map().RegisterToEventTowerDestroyed(&Heard);
    MoveTo(TileOnScreen(3, 3));
    {
        // Taken again as it is put back: held, with a preview of its own.
        CActOnTool TakeAgain([&] { Hand.ToggleBuildTower(Template); });
        Hand.ToggleBuildTower(Template);
        ASSERT_NE(pTool->GetPreview(), nullptr);
        pTool->RegisterToEventDropped(&TakeAgain);
        RightClick();
        pTool->UnregisterFromEventDropped(&TakeAgain);
        EXPECT_FALSE(TakeAgain.m_bArmed);
        EXPECT_EQ(Hand.GetCurrentTool(), pTool);
        EXPECT_NE(pTool->GetPreview(), nullptr);
        EXPECT_EQ(Strays(), 0u);
        RightClick();
        EXPECT_EQ(Strays(), 0u);
    }
    {
        // Switched off in the hand by a script: its preview goes at once;
        // taken again for another slot's element: held, with the new preview.
        ASSERT_GT(Player().GetSlotCount(), 1u);
        Hand.ToggleBuildTower(Template);
        ASSERT_NE(pTool->GetPreview(), nullptr);
        pTool->Deactivate();
        EXPECT_EQ(Strays(), 0u);
        Hand.ToggleBuildTower(Player().GetSlot(1).GetTemplate());
        EXPECT_EQ(Hand.GetCurrentTool(), pTool);
        EXPECT_NE(pTool->GetPreview(), nullptr);
        EXPECT_EQ(pTool->GetTemplate(), Player().GetSlot(1).GetTemplate());
        EXPECT_EQ(Strays(), 0u);
        RightClick();
        EXPECT_EQ(Strays(), 0u);
    }
    {
        // Dropped as it is taken: nothing held, nothing left.
        CActOnTool Drop([&] { Hand.DropCurrentTool(); });
        pTool->RegisterToEventGrabbed(&Drop);
        Hand.ToggleBuildTower(Template);
        pTool->UnregisterFromEventGrabbed(&Drop);
        ASSERT_TRUE(m_Harness.Step());
        EXPECT_FALSE(Drop.m_bArmed);
        EXPECT_EQ(Hand.GetCurrentTool(), nullptr);
        EXPECT_EQ(pTool->GetPreview(), nullptr);
        EXPECT_EQ(Strays(), 0u);
    }
    Map().UnregisterFromEventTowerCreated(&Heard);
    Map().UnregisterFromEventTowerDestroyed(&Heard);
    EXPECT_TRUE(Heard.m_bArmed);
}

// A handler of the cogs the build pays that takes the tool again (a level's
// script may): the element built stands, and the new preview is the one
// held, none left behind.
TEST_F(HeldElement, AToolTakenAgainWhileItsBuildPaysKeepsTheBuiltElementAndOnePreview)
{
    TD::CPointer& Hand = *Player().GetPlayerHand();
    TD::CBuildTower* pTool = Player().GetBuildTowerTool();
    const auto Template = Player().GetSlot(0).GetTemplate();
    Press(Deck(), "Deck0");
    MoveTo(TileOnScreen(3, 3) + CFloat2(10, 10));
    ASSERT_TRUE(pTool->IsBuildable());
    CActOnce<uint32_t, uint32_t> TakeAgain([&] { Hand.ToggleBuildTower(Template); });
    Player().RegisterToEventCogCountChanged(&TakeAgain);
    m_Harness.Input().PressMouse();
    m_Harness.Input().ReleaseMouse();
    Player().UnregisterFromEventCogCountChanged(&TakeAgain);
    MoveTo(TileOnScreen(4, 6));
    EXPECT_FALSE(TakeAgain.m_bArmed);
    size_t uBuilt = 0;
    size_t uStrays = 0;
    const TD::CTDActorFromDeck* pHeld = Hand.GetCurrentTool() == pTool ? pTool->GetPreview() : nullptr;
    for (const TD::CTower* pTower : Map().All<TD::CTower>())
    {
        uBuilt += pTower->IsActive() && !pTower->IsPendingDestruction() ? 1 : 0;
        uStrays += !pTower->IsActive() && !pTower->IsPendingDestruction() && pTower != pHeld ? 1 : 0;
    }
    EXPECT_EQ(uBuilt, 1u);
    EXPECT_EQ(uStrays, 0u);
}
} // namespace
namespace
{
// A handler of the build itself that takes the tool again (as a level's
// script that keeps building may): the hand lets the tool go for the build
// before the handler's call, as if the call came just after, whichever of
// the two heard the build first. After a pause the hand hears it last.
TEST_F(HeldElement, AToolTakenAgainByAHandlerOfTheBuildStaysInHand)
{
    TD::CPointer& Hand = *Player().GetPlayerHand();
    TD::CBuildTower* pTool = Player().GetBuildTowerTool();
    const auto Template = Player().GetSlot(0).GetTemplate();
    CActOnce<TD::CBuildTower*, TD::CTDActorFromDeck*> TakeAgain([&] { Hand.ToggleBuildTower(Template); });
    pTool->RegisterToEventElementBuilt(&TakeAgain);
    Player().DeactivateHand();
    Player().ActivateHand();
    Press(Deck(), "Deck0");
    MoveTo(TileOnScreen(3, 3) + CFloat2(10, 10));
    ASSERT_TRUE(pTool->IsBuildable());
    m_Harness.Input().PressMouse();
    m_Harness.Input().ReleaseMouse();
    ASSERT_TRUE(m_Harness.Step());
    pTool->UnregisterFromEventElementBuilt(&TakeAgain);
    EXPECT_FALSE(TakeAgain.m_bArmed);
    EXPECT_EQ(Hand.GetCurrentTool(), pTool);
    EXPECT_TRUE(pTool->GetTemplate() == Template);
    EXPECT_NE(pTool->GetPreview(), nullptr);
}
} // namespace

namespace
{
// A slot is disabled by the build of its element until its countdown ends
// and says it is ready; an element whose template gives it no cool-down has
// no countdown to end, so its slot is ready again at once.
TEST_F(HeldElement, ASlotWaitsForItsElementsCoolDownOnlyWhenThereIsOne)
{
    const auto Template = Player().GetSlot(0).GetTemplate();
    ASSERT_GT(Template->GetCoolDownDuration(), 0.0f);
    const auto BuildOnce = [&](uint8_t _uRow, uint8_t _uColumn) -> TD::CDeckSlot*
    {
        Player().AddCogs(Template->GetCost());
        const uint32_t uCogs = Player().GetCogCount();
        Press(Deck(), "Deck0");
        MoveTo(TileOnScreen(_uRow, _uColumn) + CFloat2(10, 10));
        EXPECT_TRUE(Player().GetBuildTowerTool()->IsBuildable());
        m_Harness.Input().PressMouse();
        m_Harness.Input().ReleaseMouse();
        MoveTo(TileOnScreen(4, 6));
        EXPECT_EQ(Player().GetCogCount(), uCogs - Template->GetCost()) << "nothing was built";
        return Base::DynamicCast<TD::CDeckSlot>(TestSupport::CMenuDriver::Child(Deck(), "Deck0"));
    };
    TD::CDeckSlot* pSlot = BuildOnce(3, 3);
    ASSERT_NE(pSlot, nullptr);
    EXPECT_FALSE(pSlot->IsEnabled());

    // The same field again with the element's cool-down taken away.
    Template->SetCoolDownDuration(0.0f);
    ASSERT_TRUE(m_Harness.Game().EndCurrentLevelForRestart());
    ASSERT_TRUE(m_Play.RunUntil(
        [&]
        {
            return Player().GetSlotCount() > 0 && Player().GetSlot(0).GetReuseTime() == 0.0f &&
                   Deck() != nullptr && Deck()->IsVisible();
        },
        20.0f, "the field again"));
    ASSERT_TRUE(m_Menus.SkipOpening());
    pSlot = BuildOnce(3, 3);
    ASSERT_NE(pSlot, nullptr);
    EXPECT_TRUE(pSlot->IsEnabled());
    Press(Deck(), "Deck0");
    EXPECT_EQ(Player().GetPlayerHand()->GetCurrentTool(), Player().GetBuildTowerTool());
}
} // namespace

namespace
{
// Only the build of the element taken from a slot puts that slot on
// cool-down: a slot whose element was put back, and then an element taken
// elsewhere (the bomb a crate hands over) built, stays ready.
TEST_F(HeldElement, AnElementTakenElsewhereLeavesTheSlotPutBackReady)
{
    TD::CPointer& Hand = *Player().GetPlayerHand();
    TD::CBuildTower* pTool = Player().GetBuildTowerTool();
    const Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate> Bomb(
        Engine::GetResourceManager().LoadResource(Base::CFileName("Data/Templates/CrateBomb.ahsobjecttemplate")));
    ASSERT_TRUE(m_Harness.WaitForLoads());
    ASSERT_TRUE(Bomb.IsValidHandle());
    Player().AddCogs(Bomb->GetCost());
    Press(Deck(), "Deck0");
    ASSERT_EQ(Hand.GetCurrentTool(), pTool);
    RightClick();
    ASSERT_EQ(Hand.GetCurrentTool(), nullptr);

    Hand.ToggleBuildTower(Bomb);
    MoveTo(TileOnScreen(3, 3) + CFloat2(10, 10));
    ASSERT_TRUE(pTool->IsBuildable());
    m_Harness.Input().PressMouse();
    m_Harness.Input().ReleaseMouse();
    MoveTo(TileOnScreen(4, 6));
    size_t uBuilt = 0;
    for (const TD::CDeckObject* pObject : Map().All<TD::CDeckObject>())
        uBuilt += pObject->IsActive() && pObject->GetTemplate().Get() == Bomb.Get() ? 1 : 0;
    ASSERT_EQ(uBuilt, 1u);
    const auto* pSlot = Base::DynamicCast<TD::CDeckSlot>(TestSupport::CMenuDriver::Child(Deck(), "Deck0"));
    ASSERT_NE(pSlot, nullptr);
    EXPECT_TRUE(pSlot->IsEnabled());
}
} // namespace

namespace
{
// A handler that hands the player another element while the slot's own is
// being built (here one of the cogs paid, as a level script may) leaves the
// slot whose element was built on cool-down all the same. Off until the HUD
// can tell which element was built: the take in the handler forgets the
// slot chosen before the build is told, and the slot stays ready.
TEST_F(HeldElement, DISABLED_ASlotsElementBuiltWhileAHandlerHandsOutAnotherPutsTheSlotOnCoolDown)
{
    TD::CPointer& Hand = *Player().GetPlayerHand();
    const Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate> Bomb(
        Engine::GetResourceManager().LoadResource(Base::CFileName("Data/Templates/CrateBomb.ahsobjecttemplate")));
    ASSERT_TRUE(m_Harness.WaitForLoads());
    ASSERT_TRUE(Bomb.IsValidHandle());
    const auto Template = Player().GetSlot(0).GetTemplate();
    ASSERT_GT(Template->GetCoolDownDuration(), 0.0f);
    struct CHandOut : Base::CEventSubscriber<void(uint32_t, uint32_t)>
    {
        void Call(uint32_t _uOld, uint32_t _uNew) override
        {
            if (_uNew < _uOld && m_pHand != nullptr)
                std::exchange(m_pHand, nullptr)->ToggleBuildTower(m_Bomb);
        }
        TD::CPointer* m_pHand = nullptr;
        Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate> m_Bomb;
    } HandOut;
    HandOut.m_Bomb = Bomb;
    Player().AddCogs(Template->GetCost());
    Press(Deck(), "Deck0");
    ASSERT_EQ(Hand.GetCurrentTool(), Player().GetBuildTowerTool());
    MoveTo(TileOnScreen(3, 3) + CFloat2(10, 10));
    ASSERT_TRUE(Player().GetBuildTowerTool()->IsBuildable());
    HandOut.m_pHand = &Hand;
    Player().RegisterToEventCogCountChanged(&HandOut);
    m_Harness.Input().PressMouse();
    m_Harness.Input().ReleaseMouse();
    MoveTo(TileOnScreen(4, 6));
    Player().UnregisterFromEventCogCountChanged(&HandOut);
    ASSERT_EQ(HandOut.m_pHand, nullptr) << "nothing was built";
    const auto* pSlot = Base::DynamicCast<TD::CDeckSlot>(TestSupport::CMenuDriver::Child(Deck(), "Deck0"));
    ASSERT_NE(pSlot, nullptr);
    EXPECT_FALSE(pSlot->IsEnabled());
}
} // namespace
