// Where two sides meet on a field of the bundled game: the player's hand and
// an alien, a script and the tool in hand, aliens and the portals. Each field
// is a level of the test's own over a bundled map (written as the field soak
// writes its seeds' levels), entered as the story's level, its opening
// skipped, and played at the fixed step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Handle.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/creeps/kinds/Boss.h"
#include "td/actors/deck/ExplosiveBarrel.h"
#include "td/actors/deck/TDActorFromDeck.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/GearStates.h"
#include "td/actors/towers/Tower.h"
#include "td/field/Map.h"
#include "td/level/Level.h"
#include "td/level/SlotButtons.h"
#include "td/player/Player.h"
#include "td/player/Pointer.h"
#include "td/player/tools/BuildTower.h"
#include "td/player/tools/Zapper.h"
#include "tests/support/FieldSoak.h"
#include "tests/support/GameHarness.h"
#include "tests/support/LevelEndingWatch.h"
#include "tests/support/MenuDriver.h"

namespace
{
using TestSupport::SSoakPlan;

class FieldMeetings : public testing::Test
{
protected:
    FieldMeetings() : m_Harness(m_Data.GetPath(), "-novsync") {}

    void TearDown() override
    {
        if (m_Harness.IsStarted())
            m_Harness.Finish();
    }

    // One wave of the plan's aliens (by index) at the times given, on the
    // main road.
    static SSoakPlan Plan(const std::string& _strMap, std::vector<std::string> _Aliens,
                          std::vector<std::string> _Deck,
                          const std::vector<std::pair<float, uint32_t>>& _Keys)
    {
        SSoakPlan Result;
        Result.m_uSeed = ++s_uLevel;
        Result.m_strMap = _strMap;
        Result.m_Aliens = std::move(_Aliens);
        Result.m_Deck = std::move(_Deck);
        Result.m_uStartingCogs = 400;
        std::vector<SSoakPlan::SKey> Wave;
        for (const auto& [fTime, uAlien] : _Keys)
        {
            SSoakPlan::SKey Key;
            Key.m_fTime = fTime;
            Key.m_uAlien = uAlien;
            Wave.push_back(Key);
        }
        Result.m_Waves.push_back(Wave);
        return Result;
    }

    // The level in play, its opening over.
    void Enter(const SSoakPlan& _Plan)
    {
        ASSERT_TRUE(m_Harness.StartAndRun());
        const std::string strFile = m_Data.WriteLevel(_Plan, m_Harness);
        Game().SetCurrentLevel(m_Harness.SetStoryLevels({strFile})[0]);
        ASSERT_TRUE(m_Harness.StepUntil(
            [&]
            {
                return Level() != nullptr && Level()->IsSetUp() && m_Menus.Form("Hud", "Deck") != nullptr;
            },
            30 * 60));
        ASSERT_TRUE(m_Menus.SkipOpening());
        m_Level = Base::CHandle<TD::CLevel>(Level());
        Level()->RegisterToEventEnded(&m_Ending);
    }

    TD::CTD& Game() { return m_Harness.Game(); }
    TD::CLevel* Level() { return Game().GetCurrentLevel(); }
    TD::CMap& Map() { return *Level()->GetMap(); }
    TD::CTYXPlayer& Player() { return *Game().GetPlayer(); }
    TD::CBuildTower& BuildTool() { return *Player().GetBuildTowerTool(); }

    // The first slot taken in hand, its preview brought onto the field at
    // the first free tile its element may be built on (and that _Accept
    // takes, when given).
    void HoldFirstSlotOverTheField(const std::function<bool(const TD::STileCoord&)>& _Accept = nullptr)
    {
        // Used a moment ago, the slot waits for its reuse time.
        const auto* pSlot =
            Base::DynamicCast<TD::CDeckSlot>(TestSupport::CMenuDriver::Child(m_Menus.Form("Hud", "Deck"), "Deck0"));
        ASSERT_NE(pSlot, nullptr);
        ASSERT_TRUE(m_Harness.StepUntil([&] { return pSlot->GetRemainingTime() <= 0.0f; }, 60 * 60));
        ASSERT_TRUE(m_Menus.Press(m_Menus.Form("Hud", "Deck"), "Deck0"));
        ASSERT_EQ(Player().GetPlayerHand()->GetCurrentTool(), static_cast<TD::CPlayerSkill*>(&BuildTool()));
        for (uint8_t uRow = 0; uRow < Map().GetRowCount() && !m_bOverTile; ++uRow)
            for (uint8_t uColumn = 0; uColumn < Map().GetColumnCount() && !m_bOverTile; ++uColumn)
                if (BuildTool().IsBuildableOn(TD::STileCoord{uColumn, uRow}) &&
                    (!_Accept || _Accept(TD::STileCoord{uColumn, uRow})))
                {
                    m_Tile = TD::STileCoord{uColumn, uRow};
                    m_bOverTile = true;
                }
        ASSERT_TRUE(m_bOverTile);
        const CFloat2 Point = Map().GetPosition() + Map().GetTileCenter(m_Tile.m_uRow, m_Tile.m_uColumn);
        m_Harness.Input().MoveMouse(Point.x, Point.y);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(m_Harness.Step());
        ASSERT_NE(BuildTool().GetPreview(), nullptr);
        ASSERT_TRUE(BuildTool().IsBuildable());
        ASSERT_EQ(BuildTool().GetPreview()->GetPosition(), Map().GetTileCenter(m_Tile.m_uRow, m_Tile.m_uColumn));
    }

    static inline uint32_t s_uLevel = 0;
    TestSupport::CSoakDataFolder m_Data;
    TestSupport::CGameHarness m_Harness;
    TestSupport::CMenuDriver m_Menus{m_Harness};
    TestSupport::CLevelEndingWatch m_Ending;
    Base::CHandle<TD::CLevel> m_Level;
    TD::STileCoord m_Tile;
    bool m_bOverTile = false;
};

// A script locks or switches off the build tool while the player holds a
// cannon over the field: its preview goes with it, counted as no tower and
// standing on no tile, and the player builds on that tile once the tool is
// back.
TEST_F(FieldMeetings, ALockedOrSwitchedOffBuildToolTakesItsPreviewAlong)
{
    struct SCase
    {
        const char* m_szWhat;
        void (*m_pOff)(TD::CBuildTower&);
        void (*m_pOn)(TD::CBuildTower&);
    };
    const SCase Cases[] = {
        {"locked", [](TD::CBuildTower& _Tool) { _Tool.Lock(); }, [](TD::CBuildTower& _Tool) { _Tool.Unlock(); }},
        {"switched off", [](TD::CBuildTower& _Tool) { _Tool.Deactivate(); },
         [](TD::CBuildTower& _Tool) { _Tool.Activate(); }},
    };
    Enter(Plan("Homestead", {"Grunt"}, {"Towers/Cannon"}, {{300.0f, 0}}));
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szWhat);
        m_bOverTile = false;
        HoldFirstSlotOverTheField();
        const uint32_t uTowers = Map().GetTowerCount();
        const Base::CHandle<Base::CActor> Preview(BuildTool().GetPreview());
        Case.m_pOff(BuildTool());
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(m_Harness.Step());
        EXPECT_FALSE(Preview.IsAlive());
        EXPECT_EQ(BuildTool().GetPreview(), nullptr);
        // Held, it was never counted; gone, it leaves the count as it was.
        EXPECT_EQ(Map().GetTowerCount(), uTowers);
        EXPECT_TRUE(Map().GetTowersOnTile(m_Tile.m_uRow, m_Tile.m_uColumn).empty());
        Case.m_pOn(BuildTool());
        HoldFirstSlotOverTheField();
        m_Harness.Input().PressMouse(Engine::MouseButton::LeftButton);
        m_Harness.Input().ReleaseMouse(Engine::MouseButton::LeftButton);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(m_Harness.Step());
        EXPECT_EQ(Map().GetTowerCount(), uTowers + 1);
        EXPECT_EQ(Map().GetTowersOnTile(m_Tile.m_uRow, m_Tile.m_uColumn).size(), 1u);
    }
}

// A script locks the zapper while the player holds its beam on the field:
// the beam stops with it, its sound and effects too, though the button is
// still down.
TEST_F(FieldMeetings, ALockedZapperStopsItsBeam)
{
    Enter(Plan("Homestead", {"Grunt"}, {"Towers/Cannon"}, {{300.0f, 0}}));
    ASSERT_TRUE(m_Menus.Press(m_Menus.Form("Hud", "Deck"), "Zapper"));
    TD::CZapper* pZapper = Player().GetZapperTool();
    ASSERT_EQ(Player().GetPlayerHand()->GetCurrentTool(), static_cast<TD::CPlayerSkill*>(pZapper));
    const CFloat2 Point = Map().GetPosition() + Map().GetTileCenter(2, 2);
    m_Harness.Input().MoveMouse(Point.x, Point.y);
    ASSERT_TRUE(m_Harness.Step());
    m_Harness.Input().PressMouse(Engine::MouseButton::LeftButton);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_Harness.Step());
    ASSERT_TRUE(pZapper->IsZapping());
    pZapper->Lock();
    ASSERT_TRUE(m_Harness.Step());
    EXPECT_FALSE(pZapper->IsZapping());
    m_Harness.Input().ReleaseMouse(Engine::MouseButton::LeftButton);
    ASSERT_TRUE(m_Harness.Step());
}

// A barrel built on a road goes off while the player holds a second one
// over the road beside it: the shock wave passes over the one in hand, which
// is no barrel on the field yet, and the player builds it afterwards.
TEST_F(FieldMeetings, AShockWaveLeavesTheBarrelInHandAlone)
{
    Enter(Plan("Homestead", {"Grunt"}, {"Objects/ExplosiveBarrel"}, {{300.0f, 0}}));
    HoldFirstSlotOverTheField();
    const TD::STileCoord First = m_Tile;
    m_Harness.Input().PressMouse(Engine::MouseButton::LeftButton);
    m_Harness.Input().ReleaseMouse(Engine::MouseButton::LeftButton);
    ASSERT_TRUE(m_Harness.StepUntil([&] { return Player().GetPlayerHand()->GetCurrentTool() == nullptr; }, 10));
    auto BarrelsOn = [&](const TD::STileCoord& _Tile)
    {
        std::vector<TD::CExplosiveBarrel*> Barrels;
        for (TD::CDeckObject* pObject : Map().GetDeckObjectsOnTile(_Tile.m_uRow, _Tile.m_uColumn))
            if (auto* pBarrel = Base::DynamicCast<TD::CExplosiveBarrel>(pObject))
                Barrels.push_back(pBarrel);
        return Barrels;
    };
    ASSERT_EQ(BarrelsOn(First).size(), 1u);
    TD::CExplosiveBarrel* pPlaced = BarrelsOn(First).front();
    // Set up, it sits idle on the road.
    ASSERT_TRUE(m_Harness.StepUntil([&] { return pPlaced->GetStateCount() == 0; }, 5 * 60));
    m_bOverTile = false;
    HoldFirstSlotOverTheField([&](const TD::STileCoord& _Tile)
                              { return _Tile.m_uRow == First.m_uRow && _Tile.m_uColumn == First.m_uColumn + 1; });
    const Base::CHandle<Base::CActor> Held(BuildTool().GetPreview());
    pPlaced->Explode(0);
    for (int i = 0; i < 2 * 60; ++i)
        ASSERT_TRUE(m_Harness.Step());
    ASSERT_TRUE(Held.IsAlive());
    EXPECT_EQ(BuildTool().GetPreview(), Held.Get());
    // Built now, it stands on the road as any barrel does (gone off as a
    // preview, it would leave as soon as it was set up).
    m_Harness.Input().PressMouse(Engine::MouseButton::LeftButton);
    m_Harness.Input().ReleaseMouse(Engine::MouseButton::LeftButton);
    for (int i = 0; i < 2 * 60; ++i)
        ASSERT_TRUE(m_Harness.Step());
    EXPECT_EQ(BarrelsOn(TD::STileCoord{static_cast<uint8_t>(First.m_uColumn + 1), First.m_uRow}).size(), 1u);
}

// The boss sets out while the player holds a decoy over the field: the
// decoys placed on the field turn into gears, the one in hand is the
// player's still and stays as it is.
TEST_F(FieldMeetings, ABossSettingOutLeavesTheDecoyInHandAlone)
{
    Enter(Plan("Homestead", {"Boss"}, {"Objects/Decoy"}, {{1.0f, 0}}));
    HoldFirstSlotOverTheField();
    const TD::CTDActorFromDeck* pPreview = BuildTool().GetPreview();
    auto BossOut = [&]
    {
        for (const TD::CCreep* pCreep : Map().All<TD::CCreep>())
            if (pCreep->GetCurrentState() != nullptr &&
                pCreep->GetCurrentState()->IsTypeOf(TD::CBossGoToPasturesState::GetStaticType()))
                return true;
        return false;
    };
    ASSERT_TRUE(m_Harness.StepUntil(BossOut, 30 * 60));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_Harness.Step());
    ASSERT_EQ(BuildTool().GetPreview(), pPreview);
    EXPECT_FALSE(pPreview->IsDestroyed());
    EXPECT_FALSE(pPreview->IsActive());
    // Barney's cogs fall as ever; none rises where the preview stands.
    for (const TD::CTDObject* pObject : Map().All<TD::CTDObject>())
        EXPECT_FALSE(Base::DynamicCast<TD::CGear>(pObject) != nullptr && pObject->GetCurrentState() != nullptr &&
                     pObject->GetCurrentState()->IsTypeOf(TD::CGearSpawnFromTowerState::GetStaticType()));
    EXPECT_FALSE(m_Harness.Log().Contains("IsActive()"));
}

// The Long Night's portals with aliens that open them: a portal on the way
// out whose other side only the second road passes would send every carrier
// back to the pastures, round and round while the two openers keep the
// portals open. Nothing built, each carrier leaves with its cow within a
// minute of taking it, and the level ends.
TEST_F(FieldMeetings, OnTheLongNightEveryCarrierLeavesWithinAMinute)
{
    Enter(Plan("Longnight", {"TeleportUser", "Grunt"}, {"Towers/Cannon"},
               {{1.0f, 0}, {2.0f, 0}, {3.0f, 1}, {4.0f, 1}, {5.0f, 1}, {6.0f, 1}}));
    constexpr float CarryLimit = 60.0f;
    constexpr float LevelLimit = 240.0f;
    // Since when each alien carries, by its handle.
    std::map<uint64_t, float> Carrying;
    float fLongest = 0.0f;
    uint32_t uCarriers = 0;
    const float fStart = Level()->GetLevelTime();
    while (!m_Ending.m_bEnded && m_Level.IsAlive() && Level()->GetLevelTime() - fStart < LevelLimit)
    {
        ASSERT_TRUE(m_Harness.StepWithoutDrawing());
        if (!m_Level.IsAlive() || m_Ending.m_bEnded)
            break;
        const float fNow = Level()->GetLevelTime();
        std::map<uint64_t, float> Still;
        for (const TD::CCreep* pCreep : Map().All<TD::CCreep>())
        {
            if (pCreep->GetCarriedObjective() == nullptr)
                continue;
            const Base::SHandleId Id = pCreep->GetHandleId();
            const uint64_t uKey = (static_cast<uint64_t>(Id.m_uIndex) << 32) | Id.m_uSerial;
            const auto Found = Carrying.find(uKey);
            const float fSince = Found != Carrying.end() ? Found->second : fNow;
            uCarriers += Found == Carrying.end() ? 1 : 0;
            Still[uKey] = fSince;
            fLongest = std::max(fLongest, fNow - fSince);
        }
        Carrying.swap(Still);
        ASSERT_LT(fLongest, CarryLimit) << "a carrier still goes round after " << fLongest << " s";
    }
    EXPECT_TRUE(m_Ending.m_bEnded) << "not ended " << LevelLimit << " s after the aliens set out";
    EXPECT_GT(uCarriers, 0u);
}
} // namespace
