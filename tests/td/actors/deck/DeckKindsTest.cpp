// The deck-object kinds one by one on a small field: the barrel's zapping,
// chain and knock-over, the decoy's wear and its seven states, the mine's
// single victim, the helicowpter's reach, the watering can's and the drill's
// build tests, the acid trap's zone; and what bad data does to all of them.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/EventSubscriber.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/deck/AcidTrap.h"
#include "td/actors/deck/Decoy.h"
#include "td/actors/deck/Drill.h"
#include "td/actors/deck/ExplosiveBarrel.h"
#include "td/actors/deck/Helicowpter.h"
#include "td/actors/deck/Mine.h"
#include "td/actors/deck/WaterCan.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/Obstacle.h"
#include "td/actors/objects/ShockWave.h"
#include "td/actors/TimedWait.h"
#include "tests/support/AppFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/td/actors/deck/DeckKindsFixture.h"

using DeckTest::TileCenter;
using DeckTest::TileSize;

namespace
{
constexpr float Step = TowerTest::Step;

class CBarrelRecorder : public Base::CEventSubscriber<void(TD::CExplosiveBarrel*, uint32_t)>
{
public:
    void Call(TD::CExplosiveBarrel* _pBarrel, uint32_t _uChain) override { m_Calls.emplace_back(_pBarrel, _uChain); }
    std::vector<std::pair<TD::CExplosiveBarrel*, uint32_t>> m_Calls;
};

class DeckKindsTest : public DeckTest::DeckKindsFixture
{
protected:
    TD::CExplosiveBarrel* PlaceBarrel(uint8_t _uRow, uint8_t _uColumn)
    {
        auto* pBarrel = PlaceKind<TD::CExplosiveBarrel>("ExplosiveBarrel", TileCenter(_uRow, _uColumn));
        if (pBarrel != nullptr)
            pBarrel->RegisterToEventExploded(&m_Exploded);
        return pBarrel;
    }
    void TearDown() override
    {
        for (TD::CExplosiveBarrel* pBarrel : ChildrenOf<TD::CExplosiveBarrel>())
            pBarrel->UnregisterFromEventExploded(&m_Exploded);
        DeckTest::DeckKindsFixture::TearDown();
    }
    // An obstacle only _Destroyer (a deck template's file) wears down.
    TD::CObstacle* PlaceRock(uint8_t _uRow, uint8_t _uColumn, bool _bZappable, const Base::CFileName& _Destroyer)
    {
        const std::string strName = std::string("DrillRock") + (_bZappable ? "Z" : "") +
                                    std::to_string(_Destroyer.GetFullFileName().size()) + ".ahsobstacletemplate";
        auto Template = MakeTemplate<TD::CObstacleTemplate>(strName, "Obstacle", {{"Destruction", 0.2f}});
        Template->SetDestroyedByZapper(_bZappable);
        Template->SetDestructingObject(_Destroyer);
        Template->SetDestructionTime(0.5f);
        return Place<TD::CObstacle>(Template, TileCenter(_uRow, _uColumn));
    }
    // The set-up of every kind lasts 0.25 s.
    void PastSetup() { UpdateFor(0.25f + 2.0f * Step); }
    std::vector<std::string> WaveAnimations() const
    {
        std::vector<std::string> Names;
        for (TD::CShockWave* pWave : ChildrenOf<TD::CShockWave>())
            Names.push_back(pWave->GetAnimationName());
        return Names;
    }
    // The 6 x 8 field with the cows' way home: up column 5 to the grab
    // point (1, 5), beside the pasture (0, 5), which is made when asked for.
    void MakeWayHome(bool _bPasture)
    {
        m_pMap.reset();
        auto Data = Resources().GetNamedResource<TD::CMapData>("Data/Test/WayHome.ahsmap");
        MapTest::AddGrid(*Data, 6, 8, TileSize);
        TowerTest::AddWaveRoute(*Data, 4);
        Data->SetLoaded();
        m_pMap = std::make_unique<TD::CMap>(Data, nullptr);
        m_pMap->Activate();
        if (_bPasture)
            m_pMap->CreatePastures();
    }
    // A free cow _fPathDistance along its way home, standing at _Position.
    TD::CCow* PlaceCow(const CFloat2& _Position, float _fPathDistance, float _fSpeed = 0.0f)
    {
        auto Template = MakeTemplate<TD::CCowTemplate>(
            "DeckCow" + std::to_string(static_cast<int>(_fSpeed)) + ".ahscowtemplate", "Cow", {});
        Template->SetSpeed(_fSpeed);
        TD::CCow* pCow = Place<TD::CCow>(Template, _Position, false);
        if (pCow == nullptr)
            return nullptr;
        pCow->SetPathPosition(_fPathDistance);
        pCow->SetPosition(_Position);
        pCow->Start();
        return pCow;
    }

    CBarrelRecorder m_Exploded;
};

// ---- Explosive barrel ----

// The zapper restarts the flash every frame it hits; only an unbroken run of
// parameter 58 seconds (1 s) sets the barrel off.
TEST_F(DeckKindsTest, BarrelExplodesAfterParameter58SecondsOfZappingWithoutABreak)
{
    struct SCase
    {
        const char* m_szName;
        float m_fFirstRun;
        float m_fSecondRun;
        bool m_bExplodes;
    };
    const SCase Cases[] = {
        {"1 s at once", 1.1f, 0.0f, true},
        {"0.8 s", 0.8f, 0.0f, false},
        {"0.6 s, a break, 0.6 s", 0.6f, 0.6f, false},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        m_Exploded.m_Calls.clear();
        TD::CExplosiveBarrel* pBarrel = PlaceBarrel(2, 3);
        PastSetup();
        EXPECT_EQ(pBarrel->GetAnimationName(), "Idle");
        for (float fRun : {Case.m_fFirstRun, Case.m_fSecondRun})
        {
            for (float fTime = 0.0f; fTime < fRun && m_Exploded.m_Calls.empty(); fTime += Step)
            {
                EXPECT_TRUE(pBarrel->OnZapped());
                Update();
            }
            Update();
        }
        if (!Case.m_bExplodes)
        {
            EXPECT_TRUE(m_Exploded.m_Calls.empty());
            EXPECT_EQ(pBarrel->GetAnimationName(), "Idle");
            pBarrel->UnregisterFromEventExploded(&m_Exploded);
            pBarrel->RemoveFromLevel();
            Update();
            continue;
        }
        ASSERT_EQ(m_Exploded.m_Calls.size(), 1u);
        EXPECT_EQ(m_Exploded.m_Calls[0], std::make_pair(pBarrel, 0u));
        EXPECT_EQ(pBarrel->GetAnimationName(), "Explosion");
        EXPECT_TRUE(RunUntil([&] { return ChildrenOf<TD::CExplosiveBarrel>().empty(); }, 0.5f));
    }
}

// Waves go only to neighbours on the path, up, down, left, right in that
// order, each named by its direction.
TEST_F(DeckKindsTest, BarrelSendsWavesToItsPathNeighboursOnly)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<std::pair<uint8_t, uint8_t>> m_Path;
        std::vector<std::string> m_Waves;
    };
    const SCase Cases[] = {
        {"no path around", {}, {}},
        {"path to the right", {{2, 4}}, {"Idle10"}},
        {"path all round", {{2, 4}, {2, 2}, {3, 3}, {1, 3}}, {"Idle0-1", "Idle01", "Idle-10", "Idle10"}},
        {"diagonals do not count", {{1, 2}, {3, 4}}, {}},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        MakeMap(6, 8);
        for (const auto& [uRow, uColumn] : Case.m_Path)
            FlagPath(uRow, uColumn);
        TD::CExplosiveBarrel* pBarrel = PlaceBarrel(2, 3);
        PastSetup();
        pBarrel->Explode(0);
        EXPECT_EQ(WaveAnimations(), Case.m_Waves);
        for (TD::CShockWave* pWave : ChildrenOf<TD::CShockWave>())
            EXPECT_EQ(pWave->GetChain(), 0);
        pBarrel->UnregisterFromEventExploded(&m_Exploded);
        // The flags stay on the map data, which every case shares.
        for (const auto& [uRow, uColumn] : Case.m_Path)
            m_pMap->GetTile(uRow, uColumn)->RemoveFlag(TD::CTileFlag::Path());
    }
}

// Two barrels on one path: the first one's wave sets the second off with
// index 1, whose wave back does not set the first off again.
TEST_F(DeckKindsTest, BarrelHitByAWaveExplodesWithTheNextChainIndex)
{
    for (uint8_t uColumn = 0; uColumn < 8; ++uColumn)
        FlagPath(2, uColumn);
    TD::CExplosiveBarrel* pFirst = PlaceBarrel(2, 2);
    TD::CExplosiveBarrel* pSecond = PlaceBarrel(2, 4);
    PastSetup();
    pFirst->Explode(0);
    ASSERT_TRUE(RunUntil([&] { return m_Exploded.m_Calls.size() >= 2; }, 2.0f));
    UpdateFor(1.0f);
    ASSERT_EQ(m_Exploded.m_Calls.size(), 2u);
    EXPECT_EQ(m_Exploded.m_Calls[0], std::make_pair(pFirst, 0u));
    EXPECT_EQ(m_Exploded.m_Calls[1], std::make_pair(pSecond, 1u));
}

// During play a file asked for is queued, not read: a barrel going off
// before anything has loaded the wave's template still sends its waves
// (with no class name yet, the template cannot pick a factory), and they
// sweep as any wave does.
TEST_F(DeckKindsTest, BarrelGoingOffBeforeTheWavesTemplateHasLoadedSendsItsWaves)
{
    const Base::CFileName Bundled("Data/Templates/ShockWave.ahsactortemplate");
    m_Harness.Game().GetGameResourcePathManager()->GetData()->SetPath(DeckTest::ShockWavePath,
                                                                      Bundled);
    ASSERT_FALSE(Resources().GetLoadedResource(Bundled.GetFullFileName()).IsValidHandle());
    ASSERT_TRUE(Resources().IsDeferredLoading());
    for (uint8_t uColumn = 0; uColumn < 8; ++uColumn)
        FlagPath(2, uColumn);
    TD::CExplosiveBarrel* pBarrel = PlaceBarrel(2, 3);
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 6));
    PastSetup();
    pBarrel->Explode(0);
    EXPECT_EQ(ChildrenOf<TD::CShockWave>().size(), 2u);
    const Engine::CResourceHandle Template =
        Resources().GetLoadedResource(Bundled.GetFullFileName());
    ASSERT_TRUE(Template.IsValidHandle());
    EXPECT_FALSE(Template.GetResource()->IsLoaded());
    EXPECT_TRUE(RunUntil([&] { return pCreep->GetLife() < 100.0f; }, 2.0f));
}

// A creep walking into the barrel knocks it over: stunned 0.2 s, the
// barrel breaks, no wave and no explosion.
TEST_F(DeckKindsTest, CreepOnTheBarrelBreaksItWithoutAShockWave)
{
    for (uint8_t uColumn = 0; uColumn < 8; ++uColumn)
        FlagPath(2, uColumn);
    TD::CExplosiveBarrel* pBarrel = PlaceBarrel(2, 3);
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 3) + CFloat2(10.0f, 0.0f));
    // Nothing during the set-up.
    Update();
    EXPECT_LT(pCreep->GetStunTime(), 0.0f);
    ASSERT_TRUE(RunUntil([&] { return pBarrel->GetEndTimer() >= 0.0f; }, 0.5f));
    EXPECT_NEAR(pCreep->GetStunTime(), 0.2f, Step);
    EXPECT_EQ(pBarrel->GetAnimationName(), "Destruction");
    EXPECT_TRUE(RunUntil([&] { return ChildrenOf<TD::CExplosiveBarrel>().empty(); }, 0.5f));
    EXPECT_TRUE(ChildrenOf<TD::CShockWave>().empty());
    EXPECT_TRUE(m_Exploded.m_Calls.empty());
}

// A barrel on its way out (taken apart for its gear, or pulled into a
// maid's vacuum) is off the field for play while its last animation runs:
// a wave passing it then does not set it off.
TEST_F(DeckKindsTest, ABarrelOnItsWayOutIsNotSetOffByAWave)
{
    struct SCase
    {
        const char* m_szName;
        std::function<void(TD::CExplosiveBarrel&)> m_Remove;
    };
    const SCase Cases[] = {
        {"taken apart", [](TD::CExplosiveBarrel& _Barrel) { _Barrel.Dismantle(); }},
        // Pulled slowly along its row: still on its tile when the wave comes.
        {"vacuumed",
         [](TD::CExplosiveBarrel& _Barrel) { _Barrel.Vacuum(_Barrel.GetPosition() + CFloat2(0.4f * TileSize, 0.0f)); }},
    };
    for (uint8_t uColumn = 0; uColumn < 8; ++uColumn)
        FlagPath(2, uColumn);
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        m_Exploded.m_Calls.clear();
        TD::CExplosiveBarrel* pFirst = PlaceBarrel(2, 2);
        // Its last animations outlast the wave's way to it.
        auto* pSecond = PlaceKind<TD::CExplosiveBarrel>("ExplosiveBarrel", TileCenter(2, 4), 3.0f);
        ASSERT_NE(pSecond, nullptr);
        pSecond->RegisterToEventExploded(&m_Exploded);
        UpdateFor(3.0f + 2.0f * Step);
        ASSERT_TRUE(pSecond->CanBeDismantled());
        Case.m_Remove(*pSecond);
        ASSERT_TRUE(pSecond->IsDestroyed() || pSecond->IsVacuumed());
        pFirst->Explode(0);
        ASSERT_TRUE(RunUntil([&] { return ChildrenOf<TD::CShockWave>().empty(); }, 2.5f));
        ASSERT_EQ(m_Exploded.m_Calls.size(), 1u);
        EXPECT_EQ(m_Exploded.m_Calls[0], std::make_pair(pFirst, 0u));
        EXPECT_NE(pSecond->GetAnimationName(), "Explosion");
        EXPECT_TRUE(RunUntil([&] { return ChildrenOf<TD::CExplosiveBarrel>().empty(); }, 4.0f));
    }
}

// ---- Decoy ----

class DecoyTest : public DeckKindsTest
{
protected:
    TD::CDecoy* PlaceDecoy(uint8_t _uRow = 2, uint8_t _uColumn = 3)
    {
        return PlaceKind<TD::CDecoy>("Decoy", TileCenter(_uRow, _uColumn));
    }
    // A creep grabs it; run until it is carried.
    void Carry(TD::CDecoy* _pDecoy, TD::CCreep* _pCreep)
    {
        _pCreep->SetObjective(_pDecoy);
        EXPECT_TRUE(IsIn<TD::CDecoyGrabbedState>(_pDecoy));
        ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CDecoyCarriedState>(_pDecoy); }, 1.0f));
    }
};

// With a limit of n the decoy survives n - 1 drops, each one wearing its
// names one level further, and breaks at the n-th.
TEST_F(DecoyTest, DropsWearItOutUntilTheLimitBreaksIt)
{
    struct SCase
    {
        float m_fLimit;
        // What each drop leads to: the animation it plays, then the idle
        // one, or "" when it breaks.
        std::vector<std::pair<std::string, std::string>> m_Drops;
    };
    const SCase Cases[] = {
        {3.0f, {{"DroppedUsedLevel1", "IdleUsedLevel1"}, {"DroppedUsedLevel2", "IdleUsedLevel2"}}},
        {2.0f, {{"DroppedUsedLevel1", "IdleUsedLevel1"}, {"DestroyedUsedLevel2", ""}}},
        {2.9f, {{"DroppedUsedLevel1", "IdleUsedLevel1"}, {"DestroyedUsedLevel2", ""}}},
        {1.0f, {{"DestroyedUsedLevel1", ""}}},
        {0.5f, {{"DestroyedUsedLevel1", ""}}},
        {0.0f, {{"DestroyedUsedLevel1", ""}}},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_fLimit);
        SetGameParam(DeckTest::DecoyDropLimit, Case.m_fLimit);
        TD::CDecoy* pDecoy = PlaceDecoy();
        PastSetup();
        EXPECT_EQ(pDecoy->GetAnimationName(), "Idle");
        for (const auto& [strDropped, strIdle] : Case.m_Drops)
        {
            TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 3));
            Carry(pDecoy, pCreep);
            // The carrier killed: it would take the decoy again otherwise.
            pCreep->DropObjective();
            pCreep->Despawn();
            Update();
            EXPECT_EQ(pDecoy->GetAnimationName(), strDropped);
            if (strIdle.empty())
            {
                EXPECT_TRUE(IsIn<TD::CDecoyDestroyedState>(pDecoy));
                EXPECT_TRUE(RunUntil([&] { return ChildrenOf<TD::CDecoy>().empty(); }, 1.0f));
                break;
            }
            ASSERT_TRUE(RunUntil([&] { return !ChildrenOf<TD::CDecoy>().empty() && IsIn<TD::CDecoyIdleState>(pDecoy); }, 1.0f));
            EXPECT_EQ(pDecoy->GetAnimationName(), strIdle);
            EXPECT_TRUE(pDecoy->IsAvailable());
        }
        for (TD::CDecoy* pLeft : ChildrenOf<TD::CDecoy>())
            pLeft->RemoveFromLevel();
        Update();
    }
}

// The carrier killed while carrying: its let-go counts as a drop, and the
// decoy is left where the creep fell.
TEST_F(DecoyTest, ACarrierThatDiesDropsItWhereItFell)
{
    TD::CDecoy* pDecoy = PlaceDecoy();
    PastSetup();
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 3));
    Carry(pDecoy, pCreep);
    pCreep->SetPosition(TileCenter(3, 5));
    Update();
    EXPECT_EQ(pDecoy->GetPosition(), TileCenter(3, 5));
    // Deleted outright, without its dying state.
    pCreep->Despawn();
    Update();
    EXPECT_EQ(pDecoy->GetCarrier(), nullptr);
    EXPECT_EQ(pDecoy->GetDropCount(), 1u);
    EXPECT_TRUE(IsIn<TD::CDecoyDroppedState>(pDecoy));
    EXPECT_TRUE(IsOnMap(pDecoy));
    EXPECT_EQ(pDecoy->GetPosition(), TileCenter(3, 5));
}

// Pulled in by a maid's vacuum the decoy is on its way out: no creep takes
// it on the way, and it goes once the pull ends.
TEST_F(DecoyTest, ADecoyBeingVacuumedIsNoCreepsObjective)
{
    TD::CDecoy* pDecoy = PlaceDecoy();
    PastSetup();
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 3));
    ASSERT_EQ(pCreep->FindObjective(), pDecoy);
    pDecoy->Vacuum(TileCenter(2, 5));
    EXPECT_FALSE(pDecoy->IsAvailable());
    EXPECT_EQ(pCreep->FindObjective(), nullptr);
    EXPECT_TRUE(RunUntil([&] { return ChildrenOf<TD::CDecoy>().empty(); }, 3.0f));
}

// Taken off the field by an escaping carrier, it is gone after "Abduction".
TEST_F(DecoyTest, AnEscapedCarrierTakesItAway)
{
    TD::CDecoy* pDecoy = PlaceDecoy();
    PastSetup();
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 3));
    Carry(pDecoy, pCreep);
    pCreep->ReleaseObjective();
    EXPECT_TRUE(pDecoy->IsReleased());
    EXPECT_FALSE(pDecoy->IsAvailable());
    Update();
    EXPECT_TRUE(IsIn<TD::CDecoyAbductedState>(pDecoy));
    EXPECT_EQ(pDecoy->GetAnimationName(), "Abduction");
    EXPECT_TRUE(RunUntil([&] { return ChildrenOf<TD::CDecoy>().empty(); }, 1.0f));
    EXPECT_EQ(pDecoy->GetDropCount(), 0u);
}

// An animation file may say a decoy's grab or abduction lasts for ages: it
// waits no longer than its longest wait, so it is carried, and taken away, in
// a time a field can end in.
TEST_F(DecoyTest, AnAgesLongGrabOrAbductionIsWaitedForNoLongerThanTheLongestWait)
{
    auto Template = Resources().GetNamedResource<TD::CDeckObjectTemplate>("Data/Templates/AgesLongDecoy.ahsobjecttemplate");
    Template->SetClassName("Decoy");
    for (const char* szAnimation : DeckTest::KindAnimations)
    {
        const bool bAgesLong = std::string(szAnimation) == "Grabbed" || std::string(szAnimation) == "Abduction";
        Template->AddAnimation(szAnimation, MakeAnimation(std::string("AgesLongDecoy") + szAnimation,
                                                          bAgesLong ? 3e38f : 0.25f));
    }
    Template->SetLoaded();
    auto* pDecoy = Place<TD::CDecoy>(Template, TileCenter(2, 3));
    PastSetup();
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 3));
    pCreep->SetObjective(pDecoy);
    ASSERT_TRUE(IsIn<TD::CDecoyGrabbedState>(pDecoy));
    const float fWait = TD::CDecoy::LongestTimedWait + 1.0f;
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CDecoyCarriedState>(pDecoy); }, fWait));
    pCreep->ReleaseObjective();
    EXPECT_TRUE(RunUntil([&] { return ChildrenOf<TD::CDecoy>().empty(); }, fWait));
}

// On a pasture it takes the pasture's place; the creep that grabs it gives
// it up, and carries a dummy worth no threat.
TEST_F(DecoyTest, ItHoldsThePastureUntilGrabbedAndZeroesTheCarriersThreat)
{
    m_pMap->GetTile(2, 3)->AddFlag(TD::CTileFlag::Pasture());
    m_pMap->CreatePastures();
    // As the build tool does: the map and the place first, then activated.
    std::unique_ptr<TD::CDecoy> pDecoyOwned = Manager().CreateActor<TD::CDecoy>(KindTemplate("Decoy"));
    TD::CDecoy* pDecoy = pDecoyOwned.get();
    ASSERT_NE(pDecoy, nullptr);
    pDecoy->SetMap(m_pMap.get());
    pDecoy->SetPosition(TileCenter(2, 3));
    m_pMap->AddChildActor(std::move(pDecoyOwned));
    EXPECT_EQ(pDecoy->GetPasture(), nullptr);
    pDecoy->Activate();
    pDecoy->Start();
    TD::CPasture* pPasture = m_pMap->GetPasture(2, 3);
    ASSERT_NE(pPasture, nullptr);
    EXPECT_EQ(pPasture->m_pOccupant, static_cast<TD::ICreepObjective*>(pDecoy));
    EXPECT_EQ(pDecoy->GetPasture(), pPasture);
    PastSetup();
    TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 3), 100.0f, 3.0f);
    EXPECT_TRUE(pDecoy->CanBeVacuumed());
    pCreep->SetObjective(pDecoy);
    EXPECT_FLOAT_EQ(pCreep->GetThreat(), 0.0f);
    ASSERT_TRUE(RunUntil([&] { return IsIn<TD::CDecoyCarriedState>(pDecoy); }, 1.0f));
    EXPECT_EQ(pPasture->m_pOccupant, nullptr);
    EXPECT_EQ(pDecoy->GetPasture(), nullptr);
    EXPECT_FALSE(pDecoy->CanBeVacuumed());
    EXPECT_FALSE(pDecoy->IsAvailable());
    EXPECT_EQ(pDecoy->GetPriority(), 2u);
    // Among the cows at its height, not over the units.
    EXPECT_EQ(pDecoy->GetRenderKey() & 0x8000u, 0u);
    EXPECT_EQ(pDecoy->GetRenderKey() & 0x24000u, 0x24000u);
}

// The wrench takes a decoy apart only while it idles.
TEST_F(DecoyTest, TheWrenchScrapsOnlyAnIdleDecoy)
{
    struct SCase
    {
        const char* m_szState;
        bool m_bScrapped;
    };
    const SCase Cases[] = {
        {"Setup", false}, {"Idle", true}, {"Grabbed", false}, {"Carried", false}, {"Dropped", false},
        {"DestroyedByBoss", false},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szState);
        TD::CDecoy* pDecoy = PlaceDecoy();
        const std::string strState = Case.m_szState;
        if (strState != "Setup")
            PastSetup();
        TD::CCreep* pCreep = PlaceCreep(TileCenter(2, 3));
        if (strState == "Grabbed")
            pCreep->SetObjective(pDecoy);
        if (strState == "Carried" || strState == "Dropped")
            Carry(pDecoy, pCreep);
        if (strState == "Dropped")
        {
            pCreep->DropObjective();
            pCreep->Despawn();
            pCreep = nullptr;
            Update();
            ASSERT_TRUE(IsIn<TD::CDecoyDroppedState>(pDecoy));
        }
        if (strState == "DestroyedByBoss")
            pDecoy->Grab(pCreep, 0);
        const size_t uGears = ChildrenOf<TD::CGear>().size();
        ASSERT_TRUE(pDecoy->GetDeckTemplate()->GetGearTemplate().IsValidHandle());
        EXPECT_EQ(pDecoy->CanBeDismantled(), Case.m_bScrapped);
        pDecoy->Dismantle();
        EXPECT_EQ(pDecoy->CanBeDismantled(), Case.m_bScrapped);
        EXPECT_EQ(ChildrenOf<TD::CGear>().size(), uGears + (Case.m_bScrapped ? 1u : 0u));
        EXPECT_EQ(pDecoy->IsDestroyed(), Case.m_bScrapped);
        if (pCreep != nullptr)
        {
            pCreep->DropObjective();
            pCreep->Despawn();
        }
        pDecoy->RemoveFromLevel();
        Update();
    }
}

// The boss's group grab breaks the decoy on the spot: never carried, never
// held by the boss, gone after "DestroyedByBoss".
TEST_F(DecoyTest, TheBossGrabDestroysItWithoutCarryingIt)
{
    TD::CDecoy* pDecoy = PlaceDecoy();
    PastSetup();
    TD::CCreep* pBoss = PlaceCreep(TileCenter(2, 3));
    pDecoy->Grab(pBoss, 0);
    EXPECT_TRUE(IsIn<TD::CDecoyDestroyedByBossState>(pDecoy));
    EXPECT_EQ(pDecoy->GetCarrier(), nullptr);
    EXPECT_EQ(pBoss->GetCarriedObjective(), nullptr);
    EXPECT_FALSE(pDecoy->IsAvailable());
    bool bCarried = false;
    EXPECT_TRUE(RunUntil(
        [&] {
            bCarried = bCarried || (!ChildrenOf<TD::CDecoy>().empty() && IsIn<TD::CDecoyCarriedState>(pDecoy));
            return ChildrenOf<TD::CDecoy>().empty();
        },
        1.0f));
    EXPECT_FALSE(bCarried);
}

// ---- Mine ----

// Asleep for parameter 26 seconds, then "Rising", then armed: the nearest
// creep on its tile alone takes parameter 27 damage, and the mine goes after
// "Explosion". Until it has risen it lies under the units.
TEST_F(DeckKindsTest, MineArmedAfterRisingHurtsOnlyTheNearestCreepOnItsTile)
{
    TD::CMine* pMine = PlaceKind<TD::CMine>("Mine", TileCenter(2, 3));
    TD::CCreep* pFar = PlaceCreep(TileCenter(2, 3) + CFloat2(20.0f, 0.0f));
    TD::CCreep* pNear = PlaceCreep(TileCenter(2, 3) + CFloat2(-10.0f, 5.0f));
    TD::CCreep* pBeside = PlaceCreep(TileCenter(2, 4));
    PastSetup();
    EXPECT_EQ(pMine->GetAnimationName(), "Activating");
    EXPECT_EQ(pMine->GetRenderKey() >> 30, 1u);
    ASSERT_TRUE(RunUntil([&] { return pMine->IsRisen(); }, 1.0f));
    EXPECT_EQ(pMine->GetAnimationName(), "Rising");
    EXPECT_NE(pMine->GetRenderKey() >> 30, 1u);
    EXPECT_FALSE(pMine->IsArmed());
    for (TD::CCreep* pCreep : {pFar, pNear, pBeside})
        EXPECT_FLOAT_EQ(pCreep->GetLife(), 100.0f);
    ASSERT_TRUE(RunUntil([&] { return pMine->GetAnimationName() == "Explosion"; }, 1.0f));
    EXPECT_FLOAT_EQ(pNear->GetLife(), 85.0f);
    EXPECT_FLOAT_EQ(pFar->GetLife(), 100.0f);
    EXPECT_FLOAT_EQ(pBeside->GetLife(), 100.0f);
    EXPECT_TRUE(RunUntil([&] { return ChildrenOf<TD::CMine>().empty(); }, 0.5f));
    EXPECT_FLOAT_EQ(pNear->GetLife(), 85.0f);
}

// A deck object that went off, broke or did its work is spent: the wrench
// finds nothing in it to give back while its last animation plays.
TEST_F(DeckKindsTest, ASpentDeckObjectGivesNoGear)
{
    struct SCase
    {
        const char* m_szName;
        // Places the object and spends it; null when it could not be.
        std::function<TD::CDeckObject*()> m_Spend;
    };
    const SCase Cases[] = {
        {"mine gone off",
         [&]() -> TD::CDeckObject* {
             SetGameParam(DeckTest::MineActivation, 0.0f);
             auto* pMine = PlaceKind<TD::CMine>("Mine", TileCenter(1, 1));
             PlaceCreep(TileCenter(1, 1));
             PastSetup();
             EXPECT_TRUE(pMine->CanBeDismantled());
             return RunUntil([&] { return pMine->GetAnimationName() == "Explosion"; }, 2.0f) ? pMine : nullptr;
         }},
        {"barrel gone off",
         [&]() -> TD::CDeckObject* {
             TD::CExplosiveBarrel* pBarrel = PlaceBarrel(1, 3);
             PastSetup();
             EXPECT_TRUE(pBarrel->CanBeDismantled());
             pBarrel->Explode(0);
             return pBarrel;
         }},
        {"barrel knocked over",
         [&]() -> TD::CDeckObject* {
             TD::CExplosiveBarrel* pBarrel = PlaceBarrel(5, 1);
             PastSetup();
             EXPECT_TRUE(pBarrel->CanBeDismantled());
             PlaceCreep(TileCenter(5, 1));
             return RunUntil([&] { return pBarrel->GetEndTimer() >= 0.0f; }, 0.5f) ? pBarrel : nullptr;
         }},
        {"acid trap burst",
         [&]() -> TD::CDeckObject* {
             auto* pTrap = PlaceKind<TD::CAcidTrap>("AcidTrap", TileCenter(5, 3));
             PastSetup();
             EXPECT_TRUE(pTrap->CanBeDismantled());
             PlaceCreep(TileCenter(5, 3));
             return RunUntil([&] { return pTrap->GetExplosionTimer() >= 0.0f; }, 0.5f) ? pTrap : nullptr;
         }},
        {"drill done with its obstacle",
         [&]() -> TD::CDeckObject* {
             auto Drill = KindTemplate("Drill");
             PlaceRock(3, 1, false, Drill->GetFileName());
             auto* pDrill = Place<TD::CDrill>(Drill, TileCenter(3, 1));
             PastSetup();
             EXPECT_TRUE(pDrill->CanBeDismantled());
             return RunUntil([&] { return pDrill->GetObstacle() == nullptr; }, 3.0f) ? pDrill : nullptr;
         }},
        {"watering can poured",
         [&]() -> TD::CDeckObject* {
             TD::CTowerParams Params;
             Params.m_fDownDuration = 5.0f;
             TD::CTower* pTower = Place<TD::CTower>(MakeTowerTemplate(Params, {}), TileCenter(3, 3));
             pTower->EndOverclock();
             auto* pCan = Place<TD::CWaterCan>(KindTemplate("WaterCan"), TileCenter(3, 3), false);
             pCan->Start();
             EXPECT_TRUE(pCan->CanBeDismantled());
             Update();
             return pTower->IsCoolingDown() ? nullptr : pCan;
         }},
        {"helicowpter deployed",
         [&]() -> TD::CDeckObject* {
             // Last: a field of its own, the cow on the pad, on the way home
             // two tiles from its end.
             MakeWayHome(false);
             auto* pPad = PlaceKind<TD::CHelicowpter>("Helicowpter", TileCenter(3, 5));
             PlaceCow(TileCenter(3, 5), 2.0f * TileSize);
             PastSetup();
             EXPECT_TRUE(pPad->CanBeDismantled());
             return RunUntil([&] { return pPad->GetDeployTimer() >= 0.0f; }, 1.0f) ? pPad : nullptr;
         }},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        TD::CDeckObject* pObject = Case.m_Spend();
        ASSERT_NE(pObject, nullptr);
        ASSERT_TRUE(pObject->GetDeckTemplate()->GetGearTemplate().IsValidHandle());
        const size_t uGears = ChildrenOf<TD::CGear>().size();
        EXPECT_FALSE(pObject->CanBeDismantled());
        pObject->Dismantle();
        EXPECT_FALSE(pObject->IsDestroyed());
        EXPECT_EQ(ChildrenOf<TD::CGear>().size(), uGears);
    }
}

// A dying alien still lying on the tile sets nothing off: the armed mine
// goes off under the live one beside it.
TEST_F(DeckKindsTest, AnArmedMineIsNotSpentOnADyingCreep)
{
    SetGameParam(DeckTest::MineActivation, 0.0f);
    TD::CMine* pMine = PlaceKind<TD::CMine>("Mine", TileCenter(2, 3));
    // Its Die outlasts the mine's arming: it still lies there.
    auto LongDying = MakeCreepTemplate(100.0f, 21.0f);
    LongDying->AddAnimation("Die", MakeAnimation("LongDie", 30.0f));
    TD::CCreep* pDying = Place<TD::CCreep>(LongDying, TileCenter(2, 3) + CFloat2(-2.0f, 0.0f));
    const Base::CHandle<Base::CActor> Dying(static_cast<Base::CActor*>(pDying));
    TD::CCreep* pLive = PlaceCreep(TileCenter(2, 3) + CFloat2(20.0f, 0.0f));
    pDying->Damage(1000.0f);
    ASSERT_TRUE(pDying->IsDead());
    PastSetup();
    ASSERT_TRUE(RunUntil([&] { return pMine->GetAnimationName() == "Explosion"; }, 2.0f));
    ASSERT_TRUE(Dying.IsAlive());
    EXPECT_FLOAT_EQ(pLive->GetLife(), 85.0f);
}

// A maid's vacuum pulls an armed mine to her; in the frame the mine goes it
// no longer watches its tile, so she is not blown up by what she took in.
TEST_F(DeckKindsTest, AVacuumedMineActsNoMoreInTheFrameItGoes)
{
    SetGameParam(DeckTest::MineActivation, 0.0f);
    TD::CMine* pMine = PlaceKind<TD::CMine>("Mine", TileCenter(2, 3));
    PastSetup();
    ASSERT_TRUE(RunUntil([&] { return pMine->IsArmed(); }, 1.0f));
    TD::CCreep* pMaid = PlaceCreep(TileCenter(2, 5));
    const CFloat2 Target = pMaid->GetPosition();
    ASSERT_TRUE(RunUntil(
        [&] {
            const std::vector<TD::CMine*> Mines = ChildrenOf<TD::CMine>();
            if (Mines.empty())
                return true;
            Mines.front()->Vacuum(Target);
            return false;
        },
        3.0f));
    EXPECT_FLOAT_EQ(pMaid->GetLife(), 100.0f);
}

// ---- Helicowpter ----

// It lifts a free cow within 4 pixels (16 squared) once active; a cow
// further off, or one a creep carries, stays.
TEST_F(DeckKindsTest, HelicowpterRescuesOnlyAFreeCowWithinFourPixels)
{
    struct SCase
    {
        const char* m_szName;
        CFloat2 m_Offset;
        bool m_bCarried;
        bool m_bRescued;
    };
    const SCase Cases[] = {
        {"on the pad", CFloat2(0.0f, 0.0f), false, true},
        {"4 pixels off", CFloat2(0.0f, 4.0f), false, true},
        {"diagonal within", CFloat2(2.8f, 2.8f), false, true},
        {"4.5 pixels off", CFloat2(4.5f, 0.0f), false, false},
        {"carried by a creep", CFloat2(0.0f, 0.0f), true, false},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        // On the way home, two tiles from its end.
        MakeWayHome(false);
        auto* pPad = PlaceKind<TD::CHelicowpter>("Helicowpter", TileCenter(3, 5));
        TD::CCow* pCow = PlaceCow(TileCenter(3, 5) + Case.m_Offset, 2.0f * TileSize);
        TD::CCreep* pCreep = PlaceCreep(TileCenter(4, 6));
        if (Case.m_bCarried)
            pCreep->SetObjective(pCow);
        PastSetup();
        EXPECT_EQ(pPad->GetAnimationName(), "Activating");
        EXPECT_EQ(pPad->GetRenderKey() >> 30, 1u);
        UpdateFor(0.6f);
        EXPECT_EQ(pCow->IsFlying(), Case.m_bRescued);
        if (Case.m_bRescued)
        {
            EXPECT_EQ(pPad->GetAnimationName(), "Deploy");
            EXPECT_EQ(pPad->GetTriggeringCow(), pCow);
            EXPECT_TRUE(RunUntil([&] { return ChildrenOf<TD::CHelicowpter>().empty(); }, 0.5f));
        }
        else
        {
            EXPECT_TRUE(pPad->IsActivated());
            EXPECT_EQ(pPad->GetAnimationName(), "Activated");
        }
    }
}

// A cow at the pasture end of the way back has no way left to be flown
// along, and only a flight lands: lifted there it would stay out of the
// aliens' reach for good. Once the pad is done, the cow stands on its
// pasture, ready to be taken again, whether it stood on the pad when the
// pad came up or the pad noticed it earlier on the way home.
TEST_F(DeckKindsTest, ACowAtThePastureEndOfItsWayIsNotLeftFlying)
{
    struct SCase
    {
        const char* m_szName;
        float m_fPathDistance;
    };
    const SCase Cases[] = {{"at the end of its way", 0.0f}, {"just before it", 3.0f}};
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        MakeWayHome(true);
        // The pad on the grab point, where the way home ends, up at once.
        PlaceKind<TD::CHelicowpter>("Helicowpter", TileCenter(1, 5), 0.0f);
        TD::CCow* pCow = PlaceCow(TileCenter(1, 5) + CFloat2(0.0f, Case.m_fPathDistance), Case.m_fPathDistance, 38.5f);
        ASSERT_NE(pCow, nullptr);
        UpdateFor(5.0f);
        EXPECT_FALSE(pCow->IsFlying());
        EXPECT_TRUE(pCow->IsAvailable());
        EXPECT_FLOAT_EQ(pCow->GetPosition().y, TileCenter(0, 5).y);
    }
}

// ---- Watering can ----

// Built only over exactly one tower cooling down after an overclock; it
// ends the cool-down at once and goes when "Water" has played.
TEST_F(DeckKindsTest, WateringCanNeedsOneCoolingTowerAndEndsItsCoolDown)
{
    struct SCase
    {
        const char* m_szName;
        int m_iTowers;
        bool m_bCooling;
        bool m_bBuildable;
    };
    const SCase Cases[] = {
        {"no tower", 0, false, false},
        {"an idle tower", 1, false, false},
        {"a cooling tower", 1, true, true},
        {"two towers, cooling", 2, true, false},
    };
    TD::CTowerParams Params;
    Params.m_fDownDuration = 5.0f;
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        MakeMap(6, 8);
        std::vector<TD::CTower*> Towers;
        for (int i = 0; i < Case.m_iTowers; ++i)
            Towers.push_back(Place<TD::CTower>(MakeTowerTemplate(Params, {}), TileCenter(2, 3)));
        if (Case.m_bCooling)
            for (TD::CTower* pTower : Towers)
                pTower->EndOverclock();
        auto* pCan = Place<TD::CWaterCan>(KindTemplate("WaterCan"), TileCenter(2, 3), false);
        EXPECT_EQ(pCan->CanBeBuiltOn(TD::STileCoord{3, 2}), Case.m_bBuildable);
        EXPECT_FALSE(pCan->CanBeBuiltOn(TD::STileCoord{4, 2}));
        if (!Case.m_bBuildable)
            continue;
        pCan->Start();
        EXPECT_EQ(pCan->GetStateCount(), 0u);
        EXPECT_FLOAT_EQ(pCan->GetWaterTime(), 0.25f);
        Update();
        EXPECT_FALSE(Towers[0]->IsCoolingDown());
        UpdateFor(0.2f);
        EXPECT_EQ(ChildrenOf<TD::CWaterCan>().size(), 1u);
        EXPECT_TRUE(RunUntil([&] { return ChildrenOf<TD::CWaterCan>().empty(); }, 0.2f));
    }
}

// ---- Drill ----

using DrillTest = DeckKindsTest;

TEST_F(DrillTest, ItCanBeBuiltOnlyOnAnObstacleThatNamesIt)
{
    auto Drill = KindTemplate("Drill");
    const Base::CFileName Own = Drill->GetFileName();
    PlaceRock(1, 1, false, Own);
    PlaceRock(1, 2, true, Own);
    PlaceRock(1, 3, false, Base::CFileName("Data/Templates/OtherDrill.ahsobjecttemplate"));
    auto* pDrill = Place<TD::CDrill>(Drill, CFloat2(-500.0f, -500.0f), false);
    const struct
    {
        const char* m_szName;
        uint8_t m_uColumn;
        bool m_bBuildable;
    } Cases[] = {{"its obstacle", 1, true}, {"breaks by the zapper", 2, false}, {"names another", 3, false},
                 {"no obstacle", 4, false}};
    for (const auto& Case : Cases)
        EXPECT_EQ(pDrill->CanBeBuiltOn(TD::STileCoord{Case.m_uColumn, 1}), Case.m_bBuildable) << Case.m_szName;
}

// After its set-up the drill makes the obstacle flash, which wears it down;
// when the obstacle breaks the drill packs up and goes.
TEST_F(DrillTest, ItWearsTheObstacleDownThenGoes)
{
    auto Drill = KindTemplate("Drill");
    TD::CObstacle* pRock = PlaceRock(1, 1, false, Drill->GetFileName());
    auto* pDrill = Place<TD::CDrill>(Drill, TileCenter(1, 1));
    PastSetup();
    EXPECT_EQ(pDrill->GetAnimationName(), "Drilling");
    EXPECT_EQ(pDrill->GetObstacle(), pRock);
    EXPECT_TRUE(RunUntil([&] { return ChildrenOf<TD::CObstacle>().empty(); }, 3.0f));
    EXPECT_EQ(pDrill->GetObstacle(), nullptr);
    EXPECT_TRUE(RunUntil([&] { return ChildrenOf<TD::CDrill>().empty(); }, 0.5f));
}

// Taken apart by the wrench, the drill leaves the obstacle whole.
TEST_F(DrillTest, ADismantledDrillStopsTheObstaclesFlash)
{
    auto Drill = KindTemplate("Drill");
    TD::CObstacle* pRock = PlaceRock(1, 1, false, Drill->GetFileName());
    auto* pDrill = Place<TD::CDrill>(Drill, TileCenter(1, 1));
    PastSetup();
    UpdateFor(0.1f);
    EXPECT_TRUE(pRock->IsUnderAttack());
    pDrill->Dismantle();
    EXPECT_EQ(pDrill->GetObstacle(), nullptr);
    UpdateFor(1.0f);
    EXPECT_FALSE(pRock->IsUnderAttack());
    EXPECT_EQ(ChildrenOf<TD::CObstacle>().size(), 1u);
}

// ---- Acid trap ----

// The first creep on its tile after the set-up bursts it: an acid zone on
// the map (for game parameter 42 seconds, read once in the program's run),
// the trap gone after "Explosion".
TEST_F(DeckKindsTest, AcidTrapBurstsUnderTheFirstCreepAndLeavesAZone)
{
    auto* pTrap = PlaceKind<TD::CAcidTrap>("AcidTrap", TileCenter(2, 3));
    const size_t uZones = m_pMap->GetZoneCount();
    PlaceCreep(TileCenter(2, 4));
    PastSetup();
    EXPECT_EQ(pTrap->GetAnimationName(), "Idle");
    EXPECT_EQ(m_pMap->GetZoneCount(), uZones);
    PlaceCreep(TileCenter(2, 3) + CFloat2(30.0f, 0.0f));
    Update();
    EXPECT_EQ(m_pMap->GetZoneCount(), uZones + 1);
    EXPECT_EQ(pTrap->GetAnimationName(), "Explosion");
    EXPECT_TRUE(RunUntil([&] { return ChildrenOf<TD::CAcidTrap>().empty(); }, 0.5f));
    EXPECT_EQ(m_pMap->GetZoneCount(), uZones + 1);
    EXPECT_TRUE(RunUntil([&] { return m_pMap->GetZoneCount() == uZones; }, 30.0f));
}

// ---- Bad data ----

// A template of another family under a deck-object key gives no object,
// and the log names its file.
TEST_F(DeckKindsTest, ATemplateOfAnotherFamilyGivesNoDeckObject)
{
    for (const char* szKey : {"AcidTrap", "Decoy", "Drill", "ExplosiveBarrel", "Helicowpter", "Mine", "WaterCan"})
    {
        SCOPED_TRACE(szKey);
        const std::string strFile = std::string("Wrong") + szKey + ".ahsalientemplate";
        auto Creep = MakeTemplate<TD::CCreepTemplate>(strFile, szKey, {});
        TestSupport::CLogRecorder Log;
        EXPECT_EQ(Manager().CreateActor(Engine::CTypedResourceHandle<TD::CTDActorTemplate>(Creep)), nullptr);
        EXPECT_EQ(Log.Count(strFile + " makes no actor: its \"ClassName\" \"" + szKey +
                            "\" is a class made from another kind of template"),
                  1u);
    }
}

// An animation file may say one of a kind's animations lasts for ages, a
// parameter file that its fuse or its activation does (or give no number):
// each kind waits no longer than the longest wait, so it still goes off and
// leaves its tile, rather than standing on it for the rest of the field.
TEST_F(DeckKindsTest, AnAgesLongAnimationOrTimeIsWaitedForNoLongerThanTheLongestWait)
{
    enum class Cause
    {
        Nothing,
        CreepOnTile,
        Destroy,
        Explode,
        Cow,
    };
    struct SCase
    {
        const char* m_szName;
        const char* m_szKey;
        // The animation that lasts for ages ("": none).
        const char* m_szAgesLong;
        // The parameter that does (0: none), and its value.
        uint32_t m_uParam;
        float m_fParam;
        Cause m_Cause;
    };
    const float NoNumber = std::numeric_limits<float>::quiet_NaN();
    const SCase Cases[] = {
        {"a mine's set-up", "Mine", "Setup", 0, 0.0f, Cause::CreepOnTile},
        {"a mine's rising", "Mine", "Rising", 0, 0.0f, Cause::CreepOnTile},
        {"a mine's explosion", "Mine", "Explosion", 0, 0.0f, Cause::CreepOnTile},
        {"a mine's destruction", "Mine", "Destroy", 0, 0.0f, Cause::Destroy},
        {"a mine's activation", "Mine", "", DeckTest::MineActivation, 3e38f, Cause::CreepOnTile},
        {"a bomb's explosion", "Bomb", "Explosion", 0, 0.0f, Cause::Nothing},
        {"a bomb's fuse", "Bomb", "", TowerTest::BombTicking, 3e38f, Cause::Nothing},
        {"a bomb's fuse of no number", "Bomb", "", TowerTest::BombTicking, NoNumber, Cause::Nothing},
        {"an acid trap's burst", "AcidTrap", "Explosion", 0, 0.0f, Cause::CreepOnTile},
        {"a barrel knocked over", "ExplosiveBarrel", "Destruction", 0, 0.0f, Cause::CreepOnTile},
        {"a barrel's explosion", "ExplosiveBarrel", "Explosion", 0, 0.0f, Cause::Explode},
        {"a watering can's water", "WaterCan", "Water", 0, 0.0f, Cause::Nothing},
        {"a helicowpter's deploy", "Helicowpter", "Deploy", 0, 0.0f, Cause::Cow},
        {"a helicowpter's activation", "Helicowpter", "", DeckTest::HelicowpterActivation, 3e38f, Cause::Cow},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        if (Case.m_Cause == Cause::Cow)
            MakeWayHome(false);
        else
            MakeMap(6, 8);
        float fDefault = 0.0f;
        if (Case.m_uParam != 0)
        {
            fDefault = m_Harness.Game().GetGameParamsManager()->GetParam(Case.m_uParam);
            SetGameParam(Case.m_uParam, Case.m_fParam);
        }
        const std::string strName = std::string("AgesLong") + Case.m_szKey + Case.m_szAgesLong +
                                    std::to_string(Case.m_uParam) + ".ahsobjecttemplate";
        auto Template = Resources().GetNamedResource<TD::CDeckObjectTemplate>("Data/Templates/" + strName);
        Template->SetClassName(Case.m_szKey);
        for (const char* szAnimation : DeckTest::KindAnimations)
            Template->AddAnimation(szAnimation,
                                   MakeAnimation(strName + szAnimation,
                                                 std::string(szAnimation) == Case.m_szAgesLong ? 3e38f : 0.25f));
        Template->SetLoaded();
        // On the cows' way home, two tiles from its end.
        const CFloat2 Where = TileCenter(3, 5);
        auto* pObject = Place<TD::CDeckObject>(Template, Where);
        ASSERT_NE(pObject, nullptr);
        if (Case.m_Cause == Cause::CreepOnTile)
            PlaceCreep(Where, 1e6f);
        if (Case.m_Cause == Cause::Cow)
        {
            ASSERT_NE(PlaceCow(Where, 2.0f * TileSize), nullptr);
        }
        PastSetup();
        if (Case.m_Cause == Cause::Destroy)
            pObject->Destroy();
        if (Case.m_Cause == Cause::Explode)
            Base::DynamicCast<TD::CExplosiveBarrel>(pObject)->Explode(0);
        // Its own steps beside the one waited for are short.
        EXPECT_TRUE(RunUntil([&] { return ChildrenOf<TD::CDeckObject>().empty(); }, TD::LongestTimedWait + 2.0f));
        if (Case.m_uParam != 0)
            SetGameParam(Case.m_uParam, fDefault);
    }
}

// Animations of no length (none in the template): every kind still runs its
// cycle, one step per update, and leaves when it should.
TEST_F(DeckKindsTest, KindsWithoutAnimationsStillRunTheirCycle)
{
    for (uint8_t uColumn = 0; uColumn < 8; ++uColumn)
        FlagPath(2, uColumn);
    SetGameParam(DeckTest::MineActivation, 0.0f);
    auto* pTrap = PlaceKind<TD::CAcidTrap>("AcidTrap", TileCenter(2, 1), 0.0f);
    auto* pMine = PlaceKind<TD::CMine>("Mine", TileCenter(2, 3), 0.0f);
    auto* pBarrel = PlaceKind<TD::CExplosiveBarrel>("ExplosiveBarrel", TileCenter(2, 5), 0.0f);
    auto* pDecoy = PlaceKind<TD::CDecoy>("Decoy", TileCenter(4, 1), 0.0f);
    for (uint8_t uColumn : {1, 3, 5})
        PlaceCreep(TileCenter(2, uColumn));
    UpdateFor(0.2f);
    EXPECT_TRUE(ChildrenOf<TD::CAcidTrap>().empty()) << pTrap;
    EXPECT_TRUE(ChildrenOf<TD::CMine>().empty()) << pMine;
    EXPECT_TRUE(ChildrenOf<TD::CExplosiveBarrel>().empty()) << pBarrel;
    EXPECT_TRUE(IsIn<TD::CDecoyIdleState>(pDecoy));
}
} // namespace
