// The level through the game harness: set-up from data made in code, its
// flow from Start to the end report, its assaults and waves, the previews'
// camera travel, and the data errors that stop the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/EventSubscriber.h"
#include "base/Handle.h"
#include "engine/animation/Animation.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/data/CompositeControllerData.h"
#include "engine/resources/data/VfxData.h"
#include "game/EventTracer.h"
#include "game/Game.h"
#include "game/params/GameParamsData.h"
#include "game/params/GameParamsManager.h"
#include "gui/forms/FadeForm.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/creeps/CreepStates.h"
#include "td/actors/objects/Barney.h"
#include "td/actors/GameServices.h"
#include "td/actors/objects/Mushrooms.h"
#include "td/actors/objects/Obstacle.h"
#include "td/actors/towers/Tower.h"
#include "td/app/LevelProgression.h"
#include "td/app/TD.h"
#include "td/data/info/TDLevelInfoData.h"
#include "td/field/Map.h"
#include "td/level/CreepAssault.h"
#include "td/level/LevelStates.h"
#include "td/level/ScenePreview.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "td/player/PlayerServices.h"
#include "td/player/Pointer.h"
#include "td/player/tools/CowBell.h"
#include "td/player/tools/Wrench.h"
#include "td/player/tools/Zapper.h"
#include "tests/engine/resources/LoaderFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/td/app/ProgressionFiles.h"
#include "tests/td/field/FakeGameServices.h"
#include "tests/td/level/LevelFixture.h"
#include "tests/td/script/ScriptRunner.h"

namespace LevelTest
{
namespace
{
class CRecordingTracer : public Game::IEventTracer
{
public:
    struct SEvent
    {
        std::string m_strName;
        Parameters m_Parameters;
    };
    explicit CRecordingTracer(std::vector<SEvent>* _pEvents) : m_pEvents(_pEvents) {}
    void TraceEvent(const Base::CString& _strEvent, const Parameters& _Parameters) override
    {
        m_pEvents->push_back({_strEvent, _Parameters});
    }
    void StartTraceEvent(const Base::CString&, const Parameters&) override {}
    void EndTraceEvent(const Base::CString&, const Parameters&) override {}

private:
    std::vector<SEvent>* m_pEvents;
};

class CEndCounter : public Base::CEventSubscriber<void(TD::CLevel*, TD::LevelEnding::Type)>
{
public:
    void Call(TD::CLevel*, TD::LevelEnding::Type _Ending) override { m_Endings.push_back(_Ending); }
    std::vector<TD::LevelEnding::Type> m_Endings;
};

size_t CreepCount(TD::CLevel* _pLevel)
{
    std::vector<TD::CCreep*> Creeps = _pLevel->GetMap()->All<TD::CCreep>().ToVector();
    return Creeps.size();
}

class LevelTest : public LevelFixture
{
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        Game().SetEventTracer(std::make_unique<CRecordingTracer>(&m_Events));
    }
    const CRecordingTracer::SEvent* FindEvent(const std::string& _strName) const
    {
        for (const CRecordingTracer::SEvent& Event : m_Events)
            if (Event.m_strName == _strName)
                return &Event;
        return nullptr;
    }

    std::vector<CRecordingTracer::SEvent> m_Events;
};

// Set-up ----------------------------------------------------------------------

struct SDeckCase
{
    uint32_t m_uDeckSize;
    uint32_t m_uElements;
    uint32_t m_uPlayerSlots;
    uint32_t m_uDeckSlots;
};

class LevelDeckFill : public LevelTest, public testing::WithParamInterface<SDeckCase>
{
};

TEST_P(LevelDeckFill, ElementsGoToTheDeckOnlyWhenAllFit)
{
    SLevelSpec Spec;
    Spec.m_uDeckSize = GetParam().m_uDeckSize;
    Spec.m_uElementCount = GetParam().m_uElements;
    Spec.m_uStartingCogs = 40;
    ASSERT_NE(StartLevel(Spec), nullptr);
    const TD::CTYXPlayer* pPlayer = Game().GetPlayer();
    EXPECT_EQ(pPlayer->GetSlotCount(), GetParam().m_uPlayerSlots);
    EXPECT_EQ(pPlayer->GetDeck()->GetSlotCount(), GetParam().m_uDeckSlots);
    EXPECT_EQ(pPlayer->GetDeck()->GetMaxSlotCount(), GetParam().m_uDeckSize);
    EXPECT_EQ(pPlayer->GetCogCount(), 40u);
    if (pPlayer->GetSlotCount() != 0)
    {
        EXPECT_EQ(pPlayer->GetSlot(0).GetName(), "Tower0");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LevelDeckFill,
                         testing::Values(SDeckCase{4, 4, 4, 4}, SDeckCase{4, 5, 5, 0}, SDeckCase{4, 0, 0, 0},
                                         SDeckCase{2, 1, 1, 1}));

TEST_F(LevelTest, CowsStandOnTheirSpawnTilesAndHoldThePasture)
{
    TD::CLevel* pLevel = StartLevel(SLevelSpec());
    ASSERT_NE(pLevel, nullptr);
    ASSERT_EQ(pLevel->GetCows().size(), 2u);
    EXPECT_EQ(pLevel->GetMap()->GetCowCount(), 2u);
    const CFloat2 Expected[] = {CFloat2(5.5f * TileSize, 0.5f * TileSize), CFloat2(5.5f * TileSize, 2.5f * TileSize)};
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(pLevel->GetCows()[i]->GetPosition(), Expected[i]);
        EXPECT_EQ(pLevel->GetMap()->GetPasture(i == 0 ? 0 : 2, 5)->m_pOccupant, pLevel->GetCows()[i]);
    }
    EXPECT_NE(pLevel->GetBarney(), nullptr);
    EXPECT_EQ(pLevel->GetShip(), nullptr);
    EXPECT_EQ(pLevel->GetBarn(), nullptr);
}

struct SObstacleCase
{
    const char* m_szName;
    std::vector<STileFlag> m_Flags;
    // The template of the one obstacle made on (3, 1), or null for none.
    const char* m_szTemplate;
    bool m_bMushroomsFlag;
};

void PrintTo(const SObstacleCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class LevelObstacles : public LevelTest, public testing::WithParamInterface<SObstacleCase>
{
};

TEST_P(LevelObstacles, TheFirstMatchingFlagMakesTheObstacle)
{
    SLevelSpec Spec;
    Spec.m_ExtraFlags = GetParam().m_Flags;
    TD::CLevel* pLevel = StartLevel(Spec);
    ASSERT_NE(pLevel, nullptr);
    const auto Objects = pLevel->GetMap()->OnTile<TD::CTDObject>(3, 1);
    if (GetParam().m_szTemplate == nullptr)
        EXPECT_TRUE(Objects.empty());
    else
    {
        ASSERT_EQ(Objects.size(), 1u);
        EXPECT_EQ(Objects[0]->GetTemplate()->GetFileName().GetFileNameNoExt(), GetParam().m_szTemplate);
    }
    EXPECT_EQ(pLevel->GetMap()->GetTile(3, 1)->HasFlag(TD::CTileFlag::Mushrooms()), GetParam().m_bMushroomsFlag);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LevelObstacles,
    testing::Values(SObstacleCase{"haystack_beats_rock", {{3, 1, &TD::CTileFlag::Haystack}, {3, 1, &TD::CTileFlag::Rock}},
                                  "Haystack", false},
                    SObstacleCase{"rock", {{3, 1, &TD::CTileFlag::Rock}}, "Rock", false},
                    SObstacleCase{"grown_mushrooms_get_the_flag", {{3, 1, &TD::CTileFlag::GrownMushrooms}}, "Mushrooms",
                                  true},
                    SObstacleCase{"portal", {{3, 1, &TD::CTileFlag::PortalDummy}}, "Portal", false},
                    SObstacleCase{"plain_tile", {}, nullptr, false}),
    [](const testing::TestParamInfo<SObstacleCase>& _Info) { return std::string(_Info.param.m_szName); });

// A tower set on the level's map takes the level's frost switch over
// whatever it held before.
class LevelFrost : public LevelTest, public testing::WithParamInterface<bool>
{
};

TEST_P(LevelFrost, TowersTakeTheSwitchFromTheLevelData)
{
    auto Data = MakeLevelData(SLevelSpec());
    Data->SetFrostEnabled(GetParam());
    TD::CLevel* pLevel = StartLevel(Data);
    ASSERT_NE(pLevel, nullptr);
    // Gone before the map: a tower leaves its map's tiles when destroyed.
    auto pTower = std::make_unique<TD::CTower>(m_Elements[0]);
    pTower->SetFrostEnabled(!GetParam());
    pTower->SetMap(pLevel->GetMap());
    EXPECT_EQ(pTower->IsFrostEnabled(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, LevelFrost, testing::Bool());

// Spreading mushrooms ask the running game, which answers with the current
// level's template, and with none while no level runs.
TEST_F(LevelTest, TheGameHandsOutTheCurrentLevelsMushroomsTemplate)
{
    EXPECT_FALSE(TD::GetGameServices().GetMushroomsTemplate().IsValidHandle());
    auto Data = MakeLevelData(SLevelSpec());
    Data->SetMushroomsTemplate(m_RockTemplate);
    ASSERT_NE(StartLevel(Data), nullptr);
    EXPECT_EQ(TD::GetGameServices().GetMushroomsTemplate().GetResource(), m_RockTemplate.Get());
    Game().DestroyCurrentLevel();
    EXPECT_FALSE(TD::GetGameServices().GetMushroomsTemplate().IsValidHandle());
}

// Reaches the animation-message hook by which the mushrooms' skin spreads them.
struct CSpreadSender : TD::CMushrooms
{
    static void Spread(TD::CMushrooms& _Mushrooms)
    {
        Engine::CAnimationMessage Message;
        Message.m_TypeID = TD::CMushrooms::SpreadMessage;
        (_Mushrooms.*(&CSpreadSender::OnAnimationMessage))(Message);
    }
};

// Levels whose files name one map share its data, held by the first while
// the next is read: what mushrooms do to a field (spreading, growing) lasts
// as long as its play, and every level begins on the field as the map file
// gives it.
TEST_F(LevelTest, ALevelBeginsOnTheFieldItsMapGivesWhateverAnotherPlayDidThere)
{
    SLevelSpec Spec;
    Spec.m_ExtraFlags = {{3, 1, &TD::CTileFlag::Mushrooms}, {2, 1, &TD::CTileFlag::Buildable}};
    const auto Data = MakeLevelData(Spec);
    const TD::CMapData& Map = *Data->GetMapData();
    const auto Flags = [&Map] {
        std::vector<uint32_t> Result;
        for (uint8_t uRow = 0; uRow < Map.GetRowCount(); ++uRow)
            for (uint8_t uColumn = 0; uColumn < Map.GetColumnCount(); ++uColumn)
                Result.push_back(Map.GetTile(uRow, uColumn)->GetFlags());
        return Result;
    };
    const auto MushroomsOn = [this](uint8_t _uRow, uint8_t _uColumn) {
        std::vector<TD::CMushrooms*> Found;
        for (TD::CTDObject* pObject : Level()->GetMap()->OnTile<TD::CTDObject>(_uRow, _uColumn).ToVector())
            if (auto* pMushrooms = Base::DynamicCast<TD::CMushrooms>(pObject))
                Found.push_back(pMushrooms);
        return Found;
    };
    const std::vector<uint32_t> Given = Flags();
    ASSERT_NE(StartLevel(Data), nullptr);
    const std::vector<TD::CMushrooms*> Planted = MushroomsOn(3, 1);
    ASSERT_EQ(Planted.size(), 1u);
    const uint32_t uFirstLevel = Planted[0]->GetLevel();
    CSpreadSender::Spread(*Planted[0]);
    ASSERT_EQ(MushroomsOn(2, 1).size(), 1u);

    const auto Next = MakeLevelData(Spec);
    Next->SetMapData(Data->GetMapData());
    Game().DestroyCurrentLevel();
    ASSERT_NE(StartLevel(Next), nullptr);
    ASSERT_NE(Level()->GetMap(), nullptr);
    EXPECT_EQ(Flags(), Given);
    EXPECT_TRUE(MushroomsOn(2, 1).empty());
    const std::vector<TD::CMushrooms*> Replanted = MushroomsOn(3, 1);
    ASSERT_EQ(Replanted.size(), 1u);
    EXPECT_EQ(Replanted[0]->GetLevel(), uFirstLevel);
}

// A script may unlock the zapper on any field: one whose data names no
// zapper template refuses it, naming the level file, and the zapper stays
// locked; the game goes on.
TEST_F(LevelTest, UnlockingTheZapperOfAFieldWithoutItsTemplateIsRefused)
{
    TD::CLevel* pLevel = StartLevel(MakeLevelData(SLevelSpec()));
    ASSERT_NE(pLevel, nullptr);
    TD::CZapper* pZapper = Game().GetPlayer()->GetZapperTool();
    ASSERT_NE(pZapper, nullptr);
    ASSERT_TRUE(pZapper->IsLocked());
    {
        TestSupport::CFatalThrows Fatal;
        EXPECT_NO_THROW(pLevel->UnlockZapper());
    }
    EXPECT_TRUE(pZapper->IsLocked());
    EXPECT_TRUE(m_Harness.Log().Contains("UnlockZapper refused"));
}

// The game answers the layers below it; a fake put in place over it gives
// the game's answers back as it goes, not the engine's.
TEST_F(LevelTest, AFakeOverTheGameServicesGivesTheGameBackAsItGoes)
{
    TD::IGameServices& GameServices = TD::GetGameServices();
    EXPECT_EQ(TD::GetServicesPlayer(), Game().GetPlayer());
    EXPECT_EQ(GameServices.GetActorManager(), Game().GetActorManager());
    {
        FieldTest::CFakeGameServices Fake;
        EXPECT_EQ(&TD::GetGameServices(), &Fake);
        EXPECT_EQ(TD::GetServicesPlayer(), nullptr);
    }
    EXPECT_EQ(&TD::GetGameServices(), &GameServices);
    EXPECT_EQ(TD::GetServicesPlayer(), Game().GetPlayer());
}

TEST_F(LevelTest, FirstPlayIsUnlockedAndTheNextIsReplayed)
{
    const auto Data = MakeLevelData(SLevelSpec());
    ASSERT_NE(StartLevel(Data), nullptr);
    ASSERT_NE(FindEvent("Level Unlocked"), nullptr);
    EXPECT_EQ(FindEvent("Level Unlocked")->m_Parameters.at("LevelName"), "Story");
    Level()->ReportLevelEnd();
    const CRecordingTracer::SEvent* pEnd = FindEvent("LevelEnded");
    ASSERT_NE(pEnd, nullptr);
    EXPECT_EQ(pEnd->m_Parameters.at("FirstPlay"), "true");
    EXPECT_EQ(pEnd->m_Parameters.at("Reason"), "LevelRestart or BackMainMenu");
    EXPECT_EQ(pEnd->m_Parameters.at("Cownappings"), "0");
    EXPECT_EQ(pEnd->m_Parameters.size(), 8u);

    m_Events.clear();
    Game().DestroyCurrentLevel();
    ASSERT_NE(StartLevel(Data), nullptr);
    EXPECT_EQ(FindEvent("Level Unlocked"), nullptr);
    ASSERT_NE(FindEvent("Level Replayed"), nullptr);
    Level()->ReportLevelEnd();
    ASSERT_NE(FindEvent("LevelEnded"), nullptr);
    EXPECT_EQ(FindEvent("LevelEnded")->m_Parameters.at("FirstPlay"), "false");
}

TEST_F(LevelTest, AnEndAfterAnEndingRaisesTheEventWithoutASecondTrace)
{
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    CEndCounter Ends;
    Level()->RegisterToEventEnded(&Ends);
    Level()->ReportLevelWon();
    Level()->ReportLevelEnd();
    Level()->UnregisterFromEventEnded(&Ends);
    EXPECT_EQ(Ends.m_Endings, (std::vector<TD::LevelEnding::Type>{TD::LevelEnding::Win, TD::LevelEnding::End}));
    EXPECT_EQ(std::count_if(m_Events.begin(), m_Events.end(), [](const auto& _E) { return _E.m_strName == "LevelEnded"; }),
              1);
}

TEST_F(LevelTest, CownappingsNeverWrapWhenTheInfoCountsFewerCowsThanTheMap)
{
    // The info says 0 cows, the map made 2.
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    Level()->ReportLevelLost();
    ASSERT_NE(FindEvent("LevelEnded"), nullptr);
    EXPECT_EQ(FindEvent("LevelEnded")->m_Parameters.at("Cownappings"), "0");
    EXPECT_EQ(FindEvent("LevelEnded")->m_Parameters.at("Reason"), "LevelLost");
}

TEST_F(LevelTest, ACowSpawnWithoutAPastureIsReportedAndGetsNoCow)
{
    SLevelSpec Spec;
    Spec.m_ExtraFlags = {{3, 1, &TD::CTileFlag::CowSpawn}};
    ASSERT_NE(StartLevel(Spec), nullptr);
    EXPECT_TRUE(m_Harness.Log().Contains("pPasture && pPasture->m_pOccupant == NULL"));
    // The two spawns on pastures still get theirs, and the level plays on.
    ASSERT_EQ(Level()->GetCows().size(), 2u);
    for (const TD::CCow* pCow : Level()->GetCows())
        EXPECT_NE(pCow->GetPosition(), CFloat2(1.5f * TileSize, 3.5f * TileSize));
    Level()->Start();
    Steps(3);
    EXPECT_TRUE(Level()->IsStarted());
}

TEST_F(LevelTest, LoadingTheStoryAgainNeverFreesTheRunningLevelsInfo)
{
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    const std::string strStep = "Data/LevelTest/Story.ahslevel";
    // The same step in the new file: the level moves to its new info.
    const std::vector<TD::CTDLevelInfo*> Again = m_Harness.SetStoryLevels({"Data/LevelTest/Other.ahslevel", strStep});
    m_pInfo = Again[1];
    EXPECT_EQ(Level()->GetLevelInfo(), Again[1]);
    // A file without it: the level keeps the info it has until it ends.
    m_Harness.SetStoryLevels({"Data/LevelTest/Other.ahslevel"});
    const TD::CTDLevelInfo* pKept = Level()->GetLevelInfo();
    ASSERT_EQ(pKept, Again[1]);
    EXPECT_EQ(pKept->GetStepFileName(), Base::CFileName(strStep));
    Level()->ReportLevelWon();
    EXPECT_EQ(pKept->GetResults(false).m_uWonCount, 1u);
}

// A weather effect that does not loop plays out, leaves the field and is
// deleted by the effect manager; the level goes on, and restarting or ending
// it never reaches for the effect that went.
TEST_F(LevelTest, AWeatherEffectThatEndedOnItsOwnIsNotReachedAtTheEnd)
{
    Engine::CResourceManager& Manager = Engine::GetResourceManager();
    auto Controller =
        Manager.GetNamedResource<Engine::CCompositeControllerData>("Data/LevelTest/Rain.ahscompositecontroller");
    Controller->SetLoaded();
    auto Animation = Manager.GetNamedResource<Engine::CAnimation>("Data/LevelTest/Rain.ahsanimation");
    Animation->SetLength(0.1f);
    Animation->SetLoaded();
    auto Rain = Manager.GetNamedResource<Engine::CVfxData>("Data/LevelTest/Rain.ahsvfx");
    Rain->SetCompositeController(Controller);
    Rain->SetAnimation(Animation);
    Rain->SetLoop(false);
    Rain->SetLoaded();
    auto Data = MakeLevelData(SLevelSpec());
    Data->SetWeatherEffect(Rain);
    const TestSupport::CAssertionRecorder Reports;
    for (const bool bRestart : {true, false})
    {
        SCOPED_TRACE(bRestart ? "restart" : "end");
        if (Level() == nullptr)
        {
            ASSERT_NE(StartLevel(Data), nullptr);
        }
        ASSERT_EQ(Level()->GetMap()->GetEffectCount(), 1u);
        ASSERT_TRUE(StepUntil([&] { return Level()->GetMap()->GetEffectCount() == 0; }, 60));
        // The manager's next update deletes it.
        Steps(2);
        const Base::CHandle<TD::CLevel> Before(Level());
        if (bRestart)
            Game().EndCurrentLevelForRestart();
        else
            Game().EndCurrentLevel();
        Steps(1);
        EXPECT_FALSE(Before.IsAlive());
        if (bRestart)
        {
            ASSERT_NE(Level(), nullptr);
            Level()->SetLevelData(Data);
            Steps(1);
        }
    }
    EXPECT_EQ(Level(), nullptr);
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

// A tool's event heard while the hand works on the field may choose another
// level: the wrench raises its use for each element it takes apart, and the
// field it still walks goes once the hand is done with it, never under it.
TEST_F(LevelTest, ALevelChosenInAToolsEventGoesOnceTheHandIsDone)
{
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    Level()->Start();
    Steps(1);
    const CFloat2 Tile(1.5f * TileSize, 3.5f * TileSize);
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(Game().GetActorManager()->SpawnActor(TD::SActorSpawn<TD::CTDActor>{.m_Template = m_Elements[0],
                                                                                    .m_Position = Tile,
                                                                                    .m_pMap = Level()->GetMap(),
                                                                                    .m_pParent = Level()->GetMap()}),
                  nullptr);
    const std::vector<TD::CTDLevelInfo*> Infos =
        m_Harness.SetStoryLevels({"Data/LevelTest/Story.ahslevel", "Data/LevelTest/Other.ahslevel"});
    m_pInfo = Infos[0];
    struct CChooser : Base::CEventSubscriber<void(TD::CWrench*)>
    {
        void Call(TD::CWrench*) override
        {
            if (m_uCalls++ == 0)
                m_pGame->SetCurrentLevel(m_pOther);
        }
        TD::CTD* m_pGame = nullptr;
        TD::CTDLevelInfo* m_pOther = nullptr;
        unsigned m_uCalls = 0;
    } Chooser;
    Chooser.m_pGame = &Game();
    Chooser.m_pOther = Infos[1];
    TD::CWrench* pWrench = Game().GetPlayer()->GetScrapperTool();
    pWrench->Unlock();
    pWrench->RegisterToEventUsed(&Chooser);
    const Base::CHandle<TD::CLevel> Before(Level());
    const TestSupport::CAssertionRecorder Reports;
    Game().GetPlayer()->GetPlayerHand()->ToggleScrapper();
    m_Harness.Input().MoveMouse(Tile.x, Tile.y);
    Steps(1);
    m_Harness.Input().PressMouse();
    m_Harness.Input().ReleaseMouse();
    Steps(1);
    pWrench->UnregisterFromEventUsed(&Chooser);
    EXPECT_EQ(Chooser.m_uCalls, 2u);
    EXPECT_FALSE(Before.IsAlive());
    ASSERT_NE(Level(), nullptr);
    EXPECT_EQ(Level()->GetLevelInfo(), Infos[1]);
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

// A handler of a tool's grab that leaves the level: the tool is told its
// drop, as it would be by a leave asked just after the grab.
TEST_F(LevelTest, AToolWhoseGrabLeavesTheLevelIsToldItsDrop)
{
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    Level()->Start();
    Steps(1);
    TD::CWrench* pWrench = Game().GetPlayer()->GetScrapperTool();
    pWrench->Unlock();
    struct CLeaver : Base::CEventSubscriber<void(TD::CPlayerSkill*)>
    {
        void Call(TD::CPlayerSkill*) override { m_pGame->DestroyCurrentLevel(); }
        TD::CTD* m_pGame = nullptr;
    } Leaver;
    Leaver.m_pGame = &Game();
    struct CDrops : Base::CEventSubscriber<void(TD::CPlayerSkill*)>
    {
        void Call(TD::CPlayerSkill*) override { ++m_uCalls; }
        unsigned m_uCalls = 0;
    } Drops;
    pWrench->RegisterToEventGrabbed(&Leaver);
    pWrench->RegisterToEventDropped(&Drops);
    Game().GetPlayer()->GetPlayerHand()->ToggleScrapper();
    Steps(1);
    pWrench->UnregisterFromEventGrabbed(&Leaver);
    pWrench->UnregisterFromEventDropped(&Drops);
    EXPECT_EQ(Level(), nullptr);
    EXPECT_EQ(Drops.m_uCalls, 1u);
    EXPECT_FALSE(pWrench->IsGrabbed());
    EXPECT_EQ(Game().GetPlayer()->GetPlayerHand()->GetCurrentTool(), nullptr);
}

// A handler of what the teardown ends (a cow of the field going) that
// unlocks the level's tools asks it of a level on its way out, after the
// player's reset locked them: they stay locked, so the next field, which
// offers none of them, cannot use them either.
TEST_F(LevelTest, ToolsUnlockedAsTheLevelIsTornDownStayLocked)
{
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    Level()->Start();
    Steps(1);
    TD::CTYXPlayer* pPlayer = Game().GetPlayer();
    struct CUnlocker : Base::CEventSubscriber<void(TD::CCow*)>
    {
        void Call(TD::CCow*) override
        {
            ++m_uCalls;
            m_pLevel->UnlockCowBell();
            m_pLevel->UnlockBoomer();
        }
        TD::CLevel* m_pLevel = nullptr;
        unsigned m_uCalls = 0;
    } Unlocker;
    Unlocker.m_pLevel = Level();
    Level()->GetMap()->RegisterToEventCowDestroyed(&Unlocker);
    Game().DestroyCurrentLevel();
    ASSERT_EQ(Level(), nullptr);
    ASSERT_GT(Unlocker.m_uCalls, 0u);
    EXPECT_TRUE(pPlayer->GetCowBellTool()->IsLocked());
    EXPECT_TRUE(pPlayer->GetScrapperTool()->IsLocked());
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    EXPECT_TRUE(pPlayer->GetCowBellTool()->IsLocked());
    EXPECT_TRUE(pPlayer->GetScrapperTool()->IsLocked());
}

// A handler of the set-up (here of the starting cogs) that lets the level
// go: the level goes at the frame's safe point, as if left just after its
// set-up, which runs whole: it tells its start once, to its own listeners,
// counts as played once, and is gone by the frame's end.
TEST_F(LevelTest, ALevelLeftDuringItsSetUpGoesAsJustAfterIt)
{
    struct CStarts : Base::CEventSubscriber<void()>
    {
        void Call() override { ++m_uCalls; }
        unsigned m_uCalls = 0;
    } Starts;
    struct CWatch : Base::CEventSubscriber<void(TD::CLevel*, TD::CLevel*)>
    {
        void Call(TD::CLevel*, TD::CLevel* _pNew) override
        {
            if (_pNew != nullptr)
                _pNew->RegisterToEventLevelStarted(m_pStarts);
        }
        CStarts* m_pStarts = nullptr;
    } Watch;
    Watch.m_pStarts = &Starts;
    struct CLeaver : Base::CEventSubscriber<void(uint32_t, uint32_t)>
    {
        void Call(uint32_t, uint32_t _uNew) override
        {
            if (_uNew != 0)
                m_pGame->DestroyCurrentLevel();
        }
        TD::CTD* m_pGame = nullptr;
    } Leaver;
    Leaver.m_pGame = &Game();
    Game().RegisterToEventLevelChanged(&Watch);
    Game().GetPlayer()->RegisterToEventCogCountChanged(&Leaver);
    SLevelSpec Spec;
    Spec.m_uStartingCogs = 10;
    StartLevel(Spec);
    Steps(2);
    Game().GetPlayer()->UnregisterFromEventCogCountChanged(&Leaver);
    Game().UnregisterFromEventLevelChanged(&Watch);
    EXPECT_EQ(Level(), nullptr);
    EXPECT_EQ(Starts.m_uCalls, 1u);
    const TD::CTDLevelInfo* pInfo = m_Harness.Game().GetStoryLine()->GetLevelInfo(0);
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(pInfo->GetResults(false).m_uPlayedCount, 1u);
}

// A level replaced while a script still listens to it and to its field
// (no end report came to make the script let go): the events go with them,
// quietly, and the script's handlers are let go.
TEST_F(LevelTest, ALevelReplacedWhileAScriptListensToItAndItsFieldGoesQuietly)
{
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    ScriptTest::CScriptRunner Runner(Game().GetScriptCompiler());
    ASSERT_TRUE(Runner.IsReady());
    ASSERT_EQ(Runner.Run(R"(
        CLevel@ Level = GetGame().GetLevel();
        Level.RegisterToEventLevelEnded(g_Listener.m_Ended);
        Level.GetMap().RegisterToEventAlienCreated(g_Listener.m_Alien);
    )",
                         R"(
        class Listener : IEventHandler
        {
            CEndLevelEventHandler@ m_Ended = CEndLevelEventHandler();
            CAlienEventHandler@ m_Alien = CAlienEventHandler();
            Listener()
            {
                m_Ended.SetCallback(this, EndLevelEvent(OnEnded));
                m_Alien.SetCallback(this, AlienEvent(OnAlien));
            }
            void OnEnded(LevelEnding _Ending) { Record("ended"); }
            void OnAlien(CAlien@ _Alien) { Record("alien"); }
        }
        Listener g_Listener;
    )"),
              "");
    const TestSupport::CAssertionRecorder Reports;
    const Base::CHandle<TD::CLevel> Before(Level());
    Game().SetCurrentLevel(m_Harness.SetStoryLevels({"Data/LevelTest/Other.ahslevel"})[0]);
    Steps(1);
    EXPECT_FALSE(Before.IsAlive());
    EXPECT_TRUE(Runner.m_Records.empty());
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

// A story level whose file is missing stays empty; the log names the file
// and the level info whose key names it, where the player's data is wrong.
TEST_F(LevelTest, AMissingLevelFileIsLoggedWithTheInfoThatNamesIt)
{
    Game().SetCurrentLevel(m_Harness.SetStoryLevels({"Data/LevelTest/Gone.ahslevel"})[0]);
    const std::string strLine = "[Error] Level file not found: Data\\LevelTest\\Gone.ahslevel, named by Harness "
                                "level Data/LevelTest/Gone.ahslevel (\"StepFileName\")";
    EXPECT_TRUE(StepUntil([&] { return m_Harness.Log().Contains(strLine); }, 30));
    ASSERT_NE(Level(), nullptr);
    EXPECT_EQ(Level()->GetMap(), nullptr);
}

// What the field asks for by the game's resource paths at the moment it
// needs it (a barrel's shock wave, a shield, frost, the beams' effects...)
// would only be queued during play: a level from its file is set up with
// every one of them loaded.
TEST_F(LevelTest, ALevelFromItsFileStartsWithWhatPlayAsksForLoaded)
{
    Game().SetCurrentLevel(m_Harness.SetStoryLevels({"Data/Levels/Homestead.ahslevel"})[0]);
    ASSERT_TRUE(StepUntil([&] { return Level() != nullptr && Level()->GetMap() != nullptr; }, 100));
    const Game::CGameResourcePathsData& Table = *Game().GetGameResourcePathManager()->GetData();
    ASSERT_GT(Table.GetCount(), 12u);
    for (size_t i = 0; i < Table.GetCount(); ++i)
    {
        const Base::CString& strFile = Table.GetPaths()[i].GetFullFileName();
        SCOPED_TRACE(strFile.c_str());
        const Engine::CResourceHandle Resource = Engine::GetResourceManager().GetLoadedResource(strFile);
        ASSERT_TRUE(Resource.IsValidHandle());
        EXPECT_TRUE(Resource.GetResource()->IsLoaded());
    }
}

TEST_F(LevelTest, StopOnAnInactiveLevelDoesNothing)
{
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    Level()->Deactivate();
    Level()->Stop();
    EXPECT_NE(Level()->GetMap(), nullptr);
    EXPECT_EQ(Level()->GetCows().size(), 2u);
    Level()->Activate();
}

// A level holds Barney and its field itself, in the game's tree or standing
// alone: neither hangs in any actor tree, the tear-down lets Barney go and
// must not reach for him afterwards.
TEST_F(LevelTest, ALevelWithoutAParentTearsDownWithoutTouchingItsGoneBarney)
{
    auto pLevel = std::make_unique<TD::CLevel>(nullptr, MakeLevelData(SLevelSpec()));
    pLevel->OnDataLoaded();
    ASSERT_TRUE(pLevel->IsSetUp());
    ASSERT_NE(pLevel->GetBarney(), nullptr);
    EXPECT_EQ(pLevel->GetBarney()->GetParentActor(), nullptr);
    EXPECT_EQ(pLevel->GetMap()->GetParentActor(), nullptr);
    const Base::CHandle<TD::CBarney> Barney(pLevel->GetBarney());
    const TestSupport::CAssertionRecorder Reports;
    pLevel->Stop();
    EXPECT_FALSE(Barney.IsAlive());
    EXPECT_EQ(pLevel->GetBarney(), nullptr);
    pLevel.reset();
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

TEST_F(LevelTest, ARestartAfterTheBarnWentGetsTheFullOfferAgain)
{
    // Ending the previews empties the level's own copy of the offer,
    // never the cached data that the restarted level reads.
    SLevelSpec Spec;
    Spec.m_uDeckSize = 2;
    Spec.m_uElementCount = 3;
    Spec.m_bBarn = true;
    const auto Data = MakeLevelData(Spec);
    ASSERT_NE(StartLevel(Data), nullptr);
    EXPECT_TRUE(Level()->IsBarnAvailable());
    Level()->EndPreviews();
    EXPECT_EQ(Level()->GetBarn(), nullptr);
    EXPECT_TRUE(Level()->GetAvailableElements().empty());
    EXPECT_EQ(Data->GetAvailableElements().GetSize(), 3u);
    Game().DestroyCurrentLevel();
    ASSERT_NE(StartLevel(Data), nullptr);
    EXPECT_EQ(Game().GetPlayer()->GetSlotCount(), 3u);
    EXPECT_EQ(Level()->GetAvailableElements().size(), 3u);
}

// Flow ------------------------------------------------------------------------

TEST_F(LevelTest, OneAssaultIsWonInTheUpdateThatSeesItOver)
{
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    Level()->Start();
    ASSERT_TRUE(StepUntil([&] { return CreepCount(Level()) == 1; }));
    KillAllCreeps();
    ASSERT_TRUE(StepUntil([&] { return Level()->GetCurrentAssault() != nullptr && Level()->GetCurrentAssault()->IsOver(); }));
    EXPECT_TRUE(IsIn<TD::CLevelLaunchFirstAssaultState>(Level()));
    Steps(1);
    EXPECT_TRUE(IsIn<TD::CLevelWonState>(Level()));
}

TEST_F(LevelTest, LosingTheLastCowBeatsTheAssaultBeingOver)
{
    SLevelSpec Spec;
    Spec.m_Waves = {{}};
    ASSERT_NE(StartLevel(Spec), nullptr);
    Level()->Start();
    ASSERT_TRUE(StepUntil([&] { return Level()->GetCurrentAssault() != nullptr && Level()->GetCurrentAssault()->IsOver(); }));
    for (TD::CCow* pCow : std::vector<TD::CCow*>(Level()->GetCows()))
    {
        Level()->GetMap()->Unregister(pCow);
        Level()->RemoveCow(pCow);
    }
    Steps(1);
    EXPECT_TRUE(IsIn<TD::CLevelLostState>(Level()));
}

// A cow its carrier let go as it escaped stays on the map while its
// abduction plays, longer than the carrier's escape: it is the aliens' by
// then, and an assault over with only such cows left is lost.
TEST_F(LevelTest, AnAssaultOverWithOnlyAbductedCowsLeftIsLost)
{
    struct SCase
    {
        size_t m_uAbducted;
        bool m_bLost;
    };
    for (const SCase& Case : {SCase{2, true}, SCase{1, false}})
    {
        SCOPED_TRACE(Case.m_uAbducted);
        SLevelSpec Spec;
        Spec.m_Waves = {{}};
        ASSERT_NE(StartLevel(Spec), nullptr);
        Level()->Start();
        ASSERT_TRUE(StepUntil([&] { return Level()->GetCurrentAssault() != nullptr && Level()->GetCurrentAssault()->IsOver(); }));
        const std::vector<TD::CCow*> Cows(Level()->GetCows());
        ASSERT_EQ(Cows.size(), 2u);
        for (size_t i = 0; i < Case.m_uAbducted; ++i)
            Cows[i]->Release();
        Steps(1);
        EXPECT_EQ(IsIn<TD::CLevelLostState>(Level()), Case.m_bLost);
        EXPECT_EQ(IsIn<TD::CLevelWonState>(Level()), !Case.m_bLost);
        Game().DestroyCurrentLevel();
    }
}

TEST_F(LevelTest, WonWaitsThenRecordsAndReports)
{
    SLevelSpec Spec;
    Spec.m_Waves = {{}};
    ASSERT_NE(StartLevel(Spec), nullptr);
    CEndCounter Ends;
    Level()->RegisterToEventEnded(&Ends);
    Level()->Start();
    ASSERT_TRUE(StepUntil([&] { return IsIn<TD::CLevelWonState>(Level()); }));
    unsigned uFrames = 0;
    while (Level()->GetCurrentState() != nullptr && uFrames < 200)
    {
        EXPECT_TRUE(Ends.m_Endings.empty());
        Steps(1);
        ++uFrames;
    }
    Level()->UnregisterFromEventEnded(&Ends);
    // 1.2 s at 60 frames a second, the first frame counted on entering.
    EXPECT_EQ(uFrames, 72u);
    EXPECT_EQ(Ends.m_Endings, std::vector<TD::LevelEnding::Type>{TD::LevelEnding::Win});
    EXPECT_EQ(m_pInfo->GetResults(false).m_uWonCount, 1u);
    EXPECT_EQ(m_pInfo->GetBestScore(), 2u);
    EXPECT_TRUE(Level()->IsEnded());
    EXPECT_FALSE(Level()->IsStarted());
}

// The last cow gone while the win waits to be reported: the lost test
// comes first at every moment before the report, so the level is lost.
TEST_F(LevelTest, TheLastCowGoneWhileTheWinWaitsLosesTheLevel)
{
    SLevelSpec Spec;
    Spec.m_Waves = {{}};
    ASSERT_NE(StartLevel(Spec), nullptr);
    CEndCounter Ends;
    Level()->RegisterToEventEnded(&Ends);
    Level()->Start();
    ASSERT_TRUE(StepUntil([&] { return IsIn<TD::CLevelWonState>(Level()); }));
    Steps(10);
    for (TD::CCow* pCow : std::vector<TD::CCow*>(Level()->GetCows()))
    {
        Level()->GetMap()->Unregister(pCow);
        Level()->RemoveCow(pCow);
    }
    EXPECT_TRUE(StepUntil([&] { return Level()->IsEnded(); }, 200));
    Level()->UnregisterFromEventEnded(&Ends);
    EXPECT_EQ(Ends.m_Endings, std::vector<TD::LevelEnding::Type>{TD::LevelEnding::Lose});
    EXPECT_EQ(m_pInfo->GetResults(false).m_uWonCount, 0u);
}

TEST_F(LevelTest, WinningAnEarlierStoryLevelAgainOpensNothingMore)
{
    const std::vector<TD::CTDLevelInfo*> Infos = m_Harness.SetStoryLevels(
        {"Data/LevelTest/Story.ahslevel", "Data/LevelTest/Other.ahslevel", "Data/LevelTest/Third.ahslevel"});
    ASSERT_EQ(Infos.size(), 3u);
    TD::CLevelProgression* pStory = Game().GetStoryLine();
    SLevelSpec Spec;
    Spec.m_Waves = {{}};
    const auto Data = MakeLevelData(Spec);
    m_pInfo = Infos[0];
    for (int iPlay = 0; iPlay < 2; ++iPlay)
    {
        ASSERT_NE(StartLevel(Data), nullptr);
        Level()->Start();
        ASSERT_TRUE(StepUntil([&] { return Level()->IsEnded() && Level()->GetCurrentState() == nullptr; }));
        EXPECT_EQ(Infos[0]->GetResults(false).m_uWonCount, static_cast<uint32_t>(iPlay + 1));
        EXPECT_EQ(pStory->GetCurrentStep(), Infos[1]) << "play " << iPlay;
        EXPECT_FALSE(Infos[1]->IsLocked());
        EXPECT_TRUE(Infos[2]->IsLocked()) << "play " << iPlay;
        Game().DestroyCurrentLevel();
    }
}

TEST_F(LevelTest, TwoAssaultsGoFirstThenLastThenWon)
{
    SLevelSpec Spec;
    Spec.m_Waves = {{}, {}};
    ASSERT_NE(StartLevel(Spec), nullptr);
    Level()->Start();
    std::vector<std::string> States;
    for (unsigned u = 0; u < 20; ++u)
    {
        const char* szState = IsIn<TD::CLevelLaunchFirstAssaultState>(Level())  ? "First"
                              : IsIn<TD::CLevelLaunchAssaultState>(Level())     ? "Middle"
                              : IsIn<TD::CLevelLaunchLastAssaultState>(Level()) ? "Last"
                              : IsIn<TD::CLevelWonState>(Level())               ? "Won"
                                                                                : "Other";
        if (States.empty() || States.back() != szState)
            States.push_back(szState);
        Steps(1);
    }
    EXPECT_EQ(States, (std::vector<std::string>{"Other", "First", "Last", "Won"}));
    EXPECT_EQ(Level()->GetLaunchedAssaultCount(), 2u);
}

TEST_F(LevelTest, WaveKeysSpawnOnTheFirstRunningUpdateAtOrAfterTheirTime)
{
    SLevelSpec Spec;
    Spec.m_Waves = {{0.0f, 0.0f, 2.5f}};
    ASSERT_NE(StartLevel(Spec), nullptr);
    Level()->Start();
    ASSERT_TRUE(StepUntil([&] { return CreepCount(Level()) != 0; }, 10));
    EXPECT_EQ(CreepCount(Level()), 2u);
    const TD::CCreepWave* pWave = Level()->GetCurrentAssault()->GetCurrentWave();
    ASSERT_NE(pWave, nullptr);
    unsigned uFrames = 0;
    while (pWave->GetSpawnedCount() < 3 && uFrames < 400)
    {
        Steps(1);
        ++uFrames;
    }
    // The first running update is at 1/60 s; 2.5 s is reached 149 frames on.
    EXPECT_EQ(uFrames, 149u);
    EXPECT_FALSE(pWave->IsFinished());
    Steps(2);
    EXPECT_TRUE(pWave->IsFinished());
}

TEST_F(LevelTest, PausingTheAssaultDelaysTheLaterKeys)
{
    SLevelSpec Spec;
    Spec.m_Waves = {{0.0f, 1.0f}};
    ASSERT_NE(StartLevel(Spec), nullptr);
    Level()->Start();
    ASSERT_TRUE(StepUntil([&] { return CreepCount(Level()) == 1; }, 10));
    Level()->PauseAssault();
    EXPECT_TRUE(Level()->IsAssaultPaused());
    Steps(120);
    EXPECT_EQ(CreepCount(Level()), 1u);
    Level()->ResumeAssault();
    unsigned uFrames = 0;
    while (CreepCount(Level()) < 2 && uFrames < 400)
    {
        Steps(1);
        ++uFrames;
    }
    // 59 frames still to run after the first spawn, whatever the pause was.
    EXPECT_EQ(uFrames, 59u);
}

TEST_F(LevelTest, PauseBeforeStartHoldsTheFirstAssaultUntilResumed)
{
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    EXPECT_FALSE(Level()->IsLastWave());
    Level()->PauseAssault();
    Level()->Start();
    Steps(30);
    ASSERT_NE(Level()->GetCurrentAssault(), nullptr);
    EXPECT_FALSE(Level()->GetCurrentAssault()->IsActive());
    EXPECT_EQ(CreepCount(Level()), 0u);
    Level()->ResumeAssault();
    EXPECT_TRUE(StepUntil([&] { return CreepCount(Level()) == 1; }, 10));
}

TEST_F(LevelTest, ASpawnerKeepsTheAssaultAlive)
{
    SLevelSpec Spec;
    Spec.m_Waves = {{}};
    ASSERT_NE(StartLevel(Spec), nullptr);
    // A grave or ninja log on the field, as the spawner count sees it.
    ++TD::CAlienObject::GetCountRef();
    Level()->Start();
    Steps(10);
    EXPECT_FALSE(Level()->GetCurrentAssault()->IsOver());
    EXPECT_TRUE(IsIn<TD::CLevelLaunchFirstAssaultState>(Level()));
    --TD::CAlienObject::GetCountRef();
    Steps(2);
    EXPECT_TRUE(IsIn<TD::CLevelWonState>(Level()));
}

// What a grave or a ninja log does with the alien it brings: the assault
// must wait for it as for its own.
TEST_F(LevelTest, ACreepGeneratedOnTheFieldHoldsTheAssaultOpenUntilItIsGone)
{
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    Level()->Start();
    ASSERT_TRUE(StepUntil([&] { return CreepCount(Level()) == 1; }));
    std::vector<TD::CCreep*> Creeps = Level()->GetMap()->All<TD::CCreep>().ToVector();
    std::unique_ptr<TD::CCreep> pGeneratedOwned = Game().GetActorManager()->CreateActor<TD::CCreep>(m_CreepTemplate);
    TD::CCreep* pGenerated = pGeneratedOwned.get();
    ASSERT_NE(pGenerated, nullptr);
    pGenerated->Activate();
    pGenerated->SetMap(Level()->GetMap());
    pGenerated->SetPosition(CFloat2(2.0f * TileSize, 1.5f * TileSize));
    pGenerated->Start();
    Level()->GetMap()->AddChildActor(std::move(pGeneratedOwned));
    pGenerated->Generate();
    EXPECT_EQ(Level()->GetCurrentAssault()->GetLivingCreepCount(), 2u);

    // The wave's own creep goes: the generated one still walks.
    Creeps[0]->Despawn();
    Steps(10);
    EXPECT_TRUE(IsIn<TD::CLevelLaunchFirstAssaultState>(Level()));
    EXPECT_FALSE(Level()->GetCurrentAssault()->IsOver());
    EXPECT_EQ(CreepCount(Level()), 1u);
    pGenerated->Despawn();
    EXPECT_TRUE(StepUntil([&] { return IsIn<TD::CLevelWonState>(Level()); }, 10));
}

// A wave may bring a crowd at once: the assault keeps each alien it brings,
// and learns of each one's end, without searching the whole crowd for it.
TEST_F(LevelTest, ACrowdOfAliensIsKeptWithoutSearchingTheCrowdForEach)
{
    constexpr uint32_t kCrowd = 300;
    SLevelSpec Spec;
    Spec.m_Waves = {WaveTimes(kCrowd, 0.0f)};
    ASSERT_NE(StartLevel(Spec), nullptr);
    Level()->Start();
    ASSERT_TRUE(StepUntil([&] { return CreepCount(Level()) == kCrowd; }));
    TD::CCreepAssault* pAssault = Level()->GetCurrentAssault();
    EXPECT_EQ(pAssault->GetLivingCreepCount(), kCrowd);
    for (TD::CCreep* pCreep : Level()->GetMap()->All<TD::CCreep>().ToVector())
        pCreep->Despawn();
    EXPECT_FALSE(pAssault->IsThereLivingAlien());
    EXPECT_LE(pAssault->GetCreepsLookedAt(), uint64_t(4 * kCrowd));
    EXPECT_TRUE(StepUntil([&] { return IsIn<TD::CLevelWonState>(Level()); }, 10));
}

// A killed alien is alive for nobody at once, yet the field is cleared
// only once its Die has played where it fell.
TEST_F(LevelTest, AKilledAliensDieIsPlayedOutBeforeTheFieldIsWon)
{
    auto Die = Engine::GetResourceManager().GetNamedResource<Engine::CAnimation>("Data/LevelTest/GruntDie.ahsanimation");
    Die->SetLength(1.0f);
    Die->SetLoaded();
    m_CreepTemplate->AddAnimation("Die", Die);
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    Level()->Start();
    ASSERT_TRUE(StepUntil([&] { return CreepCount(Level()) == 1; }));
    TD::CCreep* pCreep = Level()->GetMap()->All<TD::CCreep>().ToVector()[0];
    const Base::CHandle<Base::CActor> Creep(static_cast<Base::CActor*>(pCreep));
    pCreep->SetLife(0.0f);
    EXPECT_FALSE(Level()->GetCurrentAssault()->IsThereLivingAlien());
    EXPECT_EQ(CreepCount(Level()), 0u);
    EXPECT_EQ(Level()->GetMap()->GetKilledCreepCount(), 1u);
    Steps(20);
    ASSERT_TRUE(Creep.IsAlive());
    EXPECT_TRUE(IsIn<TD::CCreepDieState>(pCreep));
    const auto& Drawn = Level()->GetMap()->GetRenderables();
    EXPECT_EQ(std::count(Drawn.begin(), Drawn.end(), pCreep), 1);
    EXPECT_FALSE(Level()->GetCurrentAssault()->IsOver());
    EXPECT_TRUE(IsIn<TD::CLevelLaunchFirstAssaultState>(Level()));
    ASSERT_TRUE(StepUntil([&] { return !Creep.IsAlive(); }, 200));
    EXPECT_TRUE(StepUntil([&] { return IsIn<TD::CLevelWonState>(Level()); }, 10));
    EXPECT_EQ(Level()->GetMap()->GetKilledCreepCount(), 1u);
}

// The field's actors stand still through the previews: the field only
// comes to life when the level starts.
TEST_F(LevelTest, TheFieldIsActivatedByStartNotBySetUp)
{
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    Level()->StartPreviews();
    Steps(5);
    EXPECT_FALSE(Level()->GetMap()->IsActive());
    Level()->Start();
    EXPECT_TRUE(Level()->GetMap()->IsActive());
}

TEST_F(LevelTest, ThreeWavesRunThroughTheFirstMiddleAndLastStates)
{
    SLevelSpec Spec;
    Spec.m_Waves = {{0.0f}, {0.0f}, {0.0f}};
    ASSERT_NE(StartLevel(Spec), nullptr);
    Level()->Start();
    std::vector<std::string> States;
    for (unsigned u = 0; u < 60 && Level()->GetLaunchedAssaultCount() <= 1; ++u)
    {
        const TD::CCreepAssault* pAssault = Level()->GetCurrentAssault();
        const char* szState = IsIn<TD::CAssaultLaunchFirstWaveState>(pAssault)  ? "First"
                              : IsIn<TD::CAssaultLaunchWaveState>(pAssault)     ? "Wave"
                              : IsIn<TD::CAssaultLaunchLastWaveState>(pAssault) ? "Last"
                              : IsIn<TD::CAssaultEndState>(pAssault)            ? "End"
                                                                                : "Other";
        if (pAssault != nullptr && (States.empty() || States.back() != szState))
            States.push_back(szState);
        KillAllCreeps();
        Steps(1);
    }
    // The level sees the first assault over and launches the next in the
    // frame after its End.
    EXPECT_EQ(States, (std::vector<std::string>{"First", "Wave", "Last"}));
    EXPECT_EQ(Level()->GetLaunchedAssaultCount(), 2u);
}

TEST_F(LevelTest, AnAssaultWithoutWavesIsOverAtOnce)
{
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    const Base::CArray<TD::CCreepWaveInfo> NoWaves;
    TD::CCreepAssault* pAssault = Level()->AddChildActor(std::make_unique<TD::CCreepAssault>(Level(), &NoWaves));
    pAssault->Start();
    Steps(1);
    EXPECT_TRUE(IsIn<TD::CAssaultEndState>(pAssault));
    EXPECT_TRUE(pAssault->IsOver());
    Steps(1);
    EXPECT_FALSE(pAssault->IsActive());
    Level()->DestroyChildActor(pAssault);
}

// An owner that destroys an assault while a wave runs deletes what the
// assault holds first: the assault, going after, does not let the wave go
// again.
TEST_F(LevelTest, AnAssaultDestroyedByItsOwnerWhileAWaveRunsLetsTheWaveGoOnce)
{
    SLevelSpec Spec;
    Spec.m_Waves = {{0.0f, 30.0f}};
    ASSERT_NE(StartLevel(Spec), nullptr);
    Level()->Start();
    ASSERT_TRUE(StepUntil(
        [&]
        {
            const TD::CCreepAssault* pAssault = Level()->GetCurrentAssault();
            return pAssault != nullptr && pAssault->GetCurrentWave() != nullptr;
        }));
    TD::CCreepAssault* pAssault = Level()->GetCurrentAssault();
    const Base::CHandle<Base::CActor> Wave(pAssault->GetCurrentWave());
    Level()->DestroyChildActor(pAssault);
    EXPECT_FALSE(Wave.IsAlive());
    Steps(2);
}

// The level's map can go before an assault it made: the assault then has
// no map left to stop listening to.
TEST_F(LevelTest, AnAssaultOutlivingTheLevelsMapGoesQuietly)
{
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    const Base::CArray<TD::CCreepWaveInfo> NoWaves;
    auto pAssault = std::make_unique<TD::CCreepAssault>(Level(), &NoWaves);
    Level()->Stop();
    ASSERT_EQ(Level()->GetMap(), nullptr);
    pAssault.reset();
}

// Difficulty ------------------------------------------------------------------

struct SDifficultyCase
{
    const char* m_szName;
    bool m_bVeteran;
    float m_fLifeRatio;
    float m_fLifeCap;
    float m_fSpeedRatio;
    // Of the fixture's grunt: 100 hit points, 77 pixels a second.
    float m_fBaseLife;
    float m_fBaseSpeed;
};

void PrintTo(const SDifficultyCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class LevelDifficulty : public LevelTest, public testing::WithParamInterface<SDifficultyCase>
{
};

// A spawned creep's base life is min(HitPoints + LifeCap, HitPoints x
// LifeRatio) and its base speed Speed x SpeedRatio, from the block of the
// mode being played (the other block holds other numbers); it walks at that
// speed without counting as slowed, knows its wave and its strength.
TEST_P(LevelDifficulty, ScalesTheSpawnedCreepsBaseLifeAndSpeed)
{
    const SDifficultyCase& Case = GetParam();
    Game().SetVeteranMode(Case.m_bVeteran);
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    for (const bool bVeteranBlock : {false, true})
    {
        const bool bPlayed = bVeteranBlock == Case.m_bVeteran;
        Level()->SetDifficultyValue(bVeteranBlock, "LifeRatio", bPlayed ? Case.m_fLifeRatio : 3.0f);
        Level()->SetDifficultyValue(bVeteranBlock, "LifeCap", bPlayed ? Case.m_fLifeCap : 300.0f);
        Level()->SetDifficultyValue(bVeteranBlock, "SpeedRatio", bPlayed ? Case.m_fSpeedRatio : 3.0f);
    }
    EXPECT_FLOAT_EQ(Game().GetCreepLifeRatio(), Case.m_fLifeRatio);
    EXPECT_FLOAT_EQ(Game().GetCreepLifeCap(), Case.m_fLifeCap);
    EXPECT_FLOAT_EQ(Game().GetCreepSpeedRatio(), Case.m_fSpeedRatio);
    Level()->Start();
    ASSERT_TRUE(StepUntil([&] { return CreepCount(Level()) == 1; }, 10));
    std::vector<TD::CCreep*> Creeps = Level()->GetMap()->All<TD::CCreep>().ToVector();
    TD::CCreep* pCreep = Creeps[0];
    EXPECT_FLOAT_EQ(pCreep->GetBaseLife(), Case.m_fBaseLife);
    EXPECT_FLOAT_EQ(pCreep->GetLife(), Case.m_fBaseLife);
    EXPECT_FLOAT_EQ(pCreep->GetBaseSpeed(), Case.m_fBaseSpeed);
    EXPECT_FLOAT_EQ(pCreep->GetBaseStrength(), Case.m_fBaseSpeed * Case.m_fBaseLife * 60.0f);
    EXPECT_EQ(pCreep->GetWave(), Level()->GetCurrentAssault()->GetCurrentWave());
    EXPECT_NE(pCreep->GetWave(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return IsIn<TD::CCreepGoToCowState>(pCreep); }, 60));
    Steps(1);
    EXPECT_FLOAT_EQ(pCreep->GetSpeed(), Case.m_fBaseSpeed);
    EXPECT_FLOAT_EQ(pCreep->GetSpeedFactor(), 1.0f);
    Game().SetVeteranMode(false);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LevelDifficulty,
    testing::Values(SDifficultyCase{"Easy", false, 0.5f, 0.0f, 0.5f, 50.0f, 38.5f},
                    SDifficultyCase{"Veteran", true, 0.5f, 0.0f, 0.5f, 50.0f, 38.5f},
                    SDifficultyCase{"CappedAbove", true, 2.0f, 30.0f, 1.5f, 130.0f, 115.5f},
                    SDifficultyCase{"RatioBelowTheCap", false, 1.2f, 50.0f, 1.0f, 120.0f, 77.0f}),
    [](const testing::TestParamInfo<SDifficultyCase>& _Info) { return std::string(_Info.param.m_szName); });

// Progression -----------------------------------------------------------------

// The levels a won level opens. The story is S0, S1, S2 (S0 names C1 as the
// challenge level it opens); the challenge category Ch holds C0, C1, C2;
// the extra categories Dl hold D0, D1 and Dx hold S0 and X1 (a story level
// listed in a category as well).
struct SWonCase
{
    const char* m_szName;
    const char* m_szWon;
    // The story is moved on to S1 before S0 is won again.
    bool m_bStoryMovedOn;
    // Of S1, S2, C1, C2, D1, X1 and the category Ch, those open afterwards.
    std::vector<std::string> m_Open;
    uint32_t m_uStoryStep;
};

void PrintTo(const SWonCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

// A copy of the bundled data to write the category files into.
class CDataCopy
{
protected:
    CDataCopy()
    {
        std::filesystem::copy(TestSupport::CGameHarness::GetBundledDataFolder(), m_strData,
                              std::filesystem::copy_options::recursive);
    }

    TestSupport::CTempDir m_Temp;
    std::string m_strData = m_Temp.Join("Data");
};

class LevelWonProgression : private CDataCopy, public LevelFixture, public testing::WithParamInterface<SWonCase>
{
protected:
    LevelWonProgression() : LevelFixture(m_strData, "-unsafe") {}

    static std::string FileOf(const std::string& _strLevel) { return "Data/Levels/" + _strLevel + ".ahslevel"; }
    // With the header of the name's type, as the game's loaders expect.
    void Write(const std::string& _strName, const std::string& _strBody)
    {
        const Engine::CResourceInfo* pInfo =
            Engine::GetResourceManager().GetLoaderManager()->FindInfo(Base::CFileName(_strName));
        ASSERT_NE(pInfo, nullptr) << _strName;
        const Base::CBuffer File = LoaderFixtures::MakeFile(*pInfo, _strBody);
        const std::filesystem::path Path = std::filesystem::path(m_strData) / _strName.substr(5);
        std::filesystem::create_directories(Path.parent_path());
        std::ofstream(Path, std::ios::binary)
            .write(reinterpret_cast<const char*>(File.GetData()), static_cast<std::streamsize>(File.GetSize()));
    }
    // One category per entry, named, with its levels.
    void WriteCategories(const std::string& _strFile,
                         const std::vector<std::pair<std::string, std::vector<std::string>>>& _Categories)
    {
        std::vector<std::string> Steps;
        for (const auto& [strCategory, Levels] : _Categories)
        {
            const std::string strLevels = "Data/Categories/" + strCategory + ".ahsprogression";
            ProgressionFiles::WriteLevels([this](const std::string& _strName,
                                                 const std::string& _strBody) { Write(_strName, _strBody); },
                                          strLevels, Levels, 2);
            Steps.push_back("Data/Categories/" + strCategory + ".ahsprogressionstep");
            Write(Steps.back(), ProgressionFiles::Rooted("StepFileName " + strLevels + "\r\n"));
        }
        Write(_strFile, ProgressionFiles::StepsBody(Steps));
    }
    TD::CLevelProgression* Category(TD::CLevelCategories& _Categories, const std::string& _strName)
    {
        return _Categories.GetLevelCategory(Base::CFileName("Data/Categories/" + _strName + ".ahsprogression"));
    }
    // The level of that name: the story's first, then the categories'.
    TD::CTDLevelInfo* Find(const std::string& _strLevel)
    {
        for (TD::CLevelProgression* pList :
             {Game().GetStoryLine(), Category(*Game().GetChallengeCategories(), "Ch"),
              Category(*Game().GetDLCCategories(), "Dl"), Category(*Game().GetDLCCategories(), "Dx")})
        {
            const int32_t iIndex =
                pList != nullptr ? pList->GetProgressionStepIndex(Base::CFileName(FileOf(_strLevel))) : -1;
            if (iIndex >= 0)
                return pList->GetLevelInfo(static_cast<uint32_t>(iIndex));
        }
        return nullptr;
    }
};

TEST_P(LevelWonProgression, OpensTheStoryOrTheCategorysNextLevel)
{
    const SWonCase& Case = GetParam();
    WriteCategories("Data/Challenges.ahsprogression", {{"Ch", {"C0", "C1", "C2"}}});
    WriteCategories("Data/Extras.ahsprogression", {{"Dl", {"D0", "D1"}}, {"Dx", {"S0", "X1"}}});
    Game().SetChallengeCategoriesFromFile(Base::CFileName("Data/Challenges.ahsprogression"));
    Game().SetDLCCategoriesFromFile(Base::CFileName("Data/Extras.ahsprogression"));
    ASSERT_TRUE(StepUntil([&] { return !Game().IsLoading(); }, 60));
    const std::vector<TD::CTDLevelInfo*> Story = m_Harness.SetStoryLevels({FileOf("S0"), FileOf("S1"), FileOf("S2")});
    ASSERT_EQ(Story.size(), 3u);
    Story[0]->GetLevelInfoData()->m_LevelUnlocked = Base::CFileName(FileOf("C1"));
    if (Case.m_bStoryMovedOn)
        Game().GetStoryLine()->SetCurrentCategory(1);
    Steps(1);
    for (const char* szLevel : {"C0", "C1", "C2", "D0", "D1", "X1"})
        ASSERT_NE(Find(szLevel), nullptr) << szLevel;
    m_pInfo = Find(Case.m_szWon);

    SLevelSpec Spec;
    Spec.m_Waves = {{}};
    ASSERT_NE(StartLevel(Spec), nullptr);
    Level()->Start();
    ASSERT_TRUE(StepUntil([&] { return Level()->IsEnded() && Level()->GetCurrentState() == nullptr; }));

    std::vector<std::string> Open;
    for (const char* szLevel : {"S1", "S2", "C1", "C2", "D1", "X1"})
        if (!Find(szLevel)->IsLocked())
            Open.push_back(szLevel);
    if (!Game().GetChallengeCategories()->GetStep(0)->IsLocked())
        Open.push_back("Ch");
    EXPECT_EQ(Open, Case.m_Open);
    EXPECT_EQ(Game().GetStoryLine()->GetCurrentIndex(), Case.m_uStoryStep);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LevelWonProgression,
    testing::Values(SWonCase{"StoryLevel", "S0", false, {"S1", "C1", "Ch"}, 1},
                    SWonCase{"StoryLevelAgain", "S0", true, {"S1", "C1", "Ch"}, 1},
                    SWonCase{"ChallengeLevel", "C0", false, {"C1"}, 0},
                    SWonCase{"LastChallengeLevel", "C2", false, {}, 0},
                    SWonCase{"ExtraLevel", "D0", false, {"D1"}, 0},
                    SWonCase{"LastExtraLevel", "D1", false, {}, 0}),
    [](const testing::TestParamInfo<SWonCase>& _Info) { return std::string(_Info.param.m_szName); });

// A level that has ended plays no more: a Start() asked once it is won or
// lost (a handler of its end screen may ask it) leaves it ended.
TEST_F(LevelTest, AnEndedLevelIsNotStartedAgain)
{
    SLevelSpec Spec;
    Spec.m_Waves = {{}};
    ASSERT_NE(StartLevel(Spec), nullptr);
    Level()->Start();
    ASSERT_TRUE(StepUntil([&] { return Level()->IsEnded(); }));
    ASSERT_TRUE(StepUntil([&] { return Level()->GetCurrentState() == nullptr; }));
    Level()->Start();
    EXPECT_FALSE(Level()->IsStarted());
    EXPECT_EQ(Level()->GetCurrentState(), nullptr);
    Steps(5);
    EXPECT_TRUE(Level()->IsEnded());
    EXPECT_EQ(Level()->GetCurrentState(), nullptr);
}

// Previews --------------------------------------------------------------------

TEST_F(LevelTest, ATravelOfOneSecondArrivesExactlyOnItsSixtiethFrame)
{
    SLevelSpec Spec;
    Spec.m_uDeckSize = 1;
    Spec.m_uElementCount = 2;
    Spec.m_bBarn = true;
    ASSERT_NE(StartLevel(Spec), nullptr);
    const float fBarnWidth = Spec.m_BarnSize.x;
    EXPECT_EQ(Level()->GetBarn()->GetPosition(), CFloat2(-fBarnWidth, 0.0f));
    Level()->StartPreviews();
    Level()->GoToBarn();
    Steps(1);
    ASSERT_TRUE(IsIn<TD::CLevelGoToBarnState>(Level()));
    for (unsigned u = 1; u < 60; ++u)
    {
        Steps(1);
        ASSERT_TRUE(IsIn<TD::CLevelGoToBarnState>(Level())) << u;
    }
    Steps(1);
    EXPECT_TRUE(IsIn<TD::CLevelSeeBarnState>(Level()));
    EXPECT_EQ(Level()->GetMap()->GetPosition(), CFloat2(fBarnWidth - 1.0f, 0.0f));
    EXPECT_EQ(Level()->GetBarn()->GetPosition(), CFloat2(0.0f, 0.0f));

    // Stopping from the barn travels back first, then ends the previews.
    Level()->StopPreviews();
    ASSERT_TRUE(StepUntil([&] { return Level()->GetBarn() == nullptr; }, 100));
    EXPECT_EQ(Level()->GetMap()->GetPosition(), CFloat2(0.0f, 0.0f));
    EXPECT_EQ(Level()->GetRequestedView(), TD::LevelView::None);
}

TEST_F(LevelTest, PreviewsWithoutAShipStayOnTheField)
{
    ASSERT_NE(StartLevel(SLevelSpec()), nullptr);
    Level()->StartPreviews();
    Steps(5);
    EXPECT_TRUE(IsIn<TD::CLevelSeeFieldState>(Level()));
    EXPECT_EQ(Level()->GetRequestedView(), TD::LevelView::None);
}

// A level started before its opening (a handler of its set-up may start it)
// still shows the previews its script asks for; once they end, the play it
// was started into goes on to its end.
TEST_F(LevelTest, PreviewsOverAStartedLevelGiveThePlayBackWhenTheyEnd)
{
    SLevelSpec Spec;
    Spec.m_Waves = {{}};
    Spec.m_uDeckSize = 1;
    Spec.m_uElementCount = 2;
    Spec.m_bBarn = true;
    ASSERT_NE(StartLevel(Spec), nullptr);
    Level()->Start();
    Level()->StartPreviews();
    Level()->GoToBarn();
    ASSERT_TRUE(StepUntil([&] { return IsIn<TD::CLevelSeeBarnState>(Level()); }, 100));
    Level()->StopPreviews();
    ASSERT_TRUE(StepUntil([&] { return Level()->GetBarn() == nullptr; }, 100));
    EXPECT_TRUE(StepUntil([&] { return IsIn<TD::CLevelWonState>(Level()); }));
}

// How often an event without arguments was told.
struct CCallCounter : Base::CEventSubscriber<void()>
{
    void Call() override { ++m_uCalls; }
    unsigned m_uCalls = 0;
};

// A level started while its opening runs (a handler may start it) plays
// from the field at once, and keeps its previews open: the script's stop
// still ends them and is told, the barn goes, the field stays in place.
TEST_F(LevelTest, ALevelStartedDuringItsPreviewsPlaysOnceTheyEnd)
{
    SLevelSpec Spec;
    Spec.m_Waves = {{}};
    Spec.m_uDeckSize = 1;
    Spec.m_uElementCount = 2;
    Spec.m_bBarn = true;
    ASSERT_NE(StartLevel(Spec), nullptr);
    CCallCounter Stopped;
    Level()->RegisterToEventPreviewsStopped(&Stopped);
    Level()->StartPreviews();
    Level()->GoToBarn();
    ASSERT_TRUE(StepUntil([&] { return IsIn<TD::CLevelSeeBarnState>(Level()); }, 100));
    Level()->Start();
    EXPECT_TRUE(Level()->IsStarted());
    Steps(2);
    Level()->StopPreviews();
    EXPECT_TRUE(StepUntil([&] { return Level()->GetBarn() == nullptr; }, 100));
    EXPECT_EQ(Stopped.m_uCalls, 1u);
    EXPECT_EQ(Level()->GetMap()->GetPosition(), CFloat2(0.0f, 0.0f));
    EXPECT_TRUE(StepUntil([&] { return IsIn<TD::CLevelWonState>(Level()); }));
}

// A handler of the previews' start that starts the level: the same as a
// start asked just after them, which plays from the field.
TEST_F(LevelTest, ALevelStartedAsItsPreviewsStartPlaysAsIfStartedJustAfter)
{
    for (const bool bInTheHandler : {true, false})
    {
        SCOPED_TRACE(bInTheHandler);
        SLevelSpec Spec;
        Spec.m_Waves = {{}};
        Spec.m_bShip = true;
        Spec.m_ShipDummies = {CFloat2(100.0f, 100.0f)};
        ASSERT_NE(StartLevel(Spec), nullptr);
        struct CStarter : Base::CEventSubscriber<void()>
        {
            void Call() override { m_pLevel->Start(); }
            TD::CLevel* m_pLevel = nullptr;
        } Starter;
        Starter.m_pLevel = Level();
        if (bInTheHandler)
            Level()->RegisterToEventPreviewsStarted(&Starter);
        const CFloat2 ShipAt = Level()->GetShip()->GetPosition();
        Level()->StartPreviews();
        if (!bInTheHandler)
            Level()->Start();
        Level()->UnregisterFromEventPreviewsStarted(&Starter);
        EXPECT_TRUE(Level()->IsStarted());
        EXPECT_TRUE(StepUntil([&] { return IsIn<TD::CLevelWonState>(Level()); }));
        EXPECT_EQ(Level()->GetMap()->GetPosition(), CFloat2(0.0f, 0.0f));
        EXPECT_EQ(Level()->GetShip()->GetPosition(), ShipAt);
        Game().DestroyCurrentLevel();
    }
}

// Previews asked again while the ship shows over a started level go on as
// one round: its stop brings the field back, is told once, and the play
// under them goes on to its end.
TEST_F(LevelTest, PreviewsAskedAgainOverTheShipEndWithOneStop)
{
    SLevelSpec Spec;
    Spec.m_Waves = {{}};
    Spec.m_bShip = true;
    Spec.m_ShipDummies = {CFloat2(100.0f, 100.0f)};
    ASSERT_NE(StartLevel(Spec), nullptr);
    CCallCounter Stopped;
    Level()->RegisterToEventPreviewsStopped(&Stopped);
    Level()->Start();
    Level()->StartPreviews();
    ASSERT_TRUE(StepUntil([&] { return IsIn<TD::CLevelSeeShipState>(Level()); }, 100));
    Level()->StartPreviews();
    Steps(3);
    Level()->StopPreviews();
    EXPECT_TRUE(StepUntil([&] { return Level()->GetShip() == nullptr; }, 200));
    EXPECT_EQ(Stopped.m_uCalls, 1u);
    EXPECT_EQ(Level()->GetMap()->GetPosition(), CFloat2(0.0f, 0.0f));
    EXPECT_TRUE(StepUntil([&] { return IsIn<TD::CLevelWonState>(Level()); }, 100));
    Level()->UnregisterFromEventPreviewsStopped(&Stopped);
}

// Previews asked again by a handler of their end give what the same ask
// just after the end gives: the ship has gone with them, so the camera
// stays on the field.
TEST_F(LevelTest, PreviewsAskedAgainAsTheyEndAreAsIfAskedJustAfter)
{
    for (const bool bInTheHandler : {true, false})
    {
        SCOPED_TRACE(bInTheHandler);
        SLevelSpec Spec;
        Spec.m_bShip = true;
        Spec.m_ShipDummies = {CFloat2(100.0f, 100.0f)};
        ASSERT_NE(StartLevel(Spec), nullptr);
        struct CAgain : Base::CEventSubscriber<void()>
        {
            void Call() override
            {
                if (m_pLevel != nullptr)
                    std::exchange(m_pLevel, nullptr)->StartPreviews();
            }
            TD::CLevel* m_pLevel = nullptr;
        } Again;
        Again.m_pLevel = bInTheHandler ? Level() : nullptr;
        Level()->RegisterToEventPreviewsStopped(&Again);
        Level()->StartPreviews();
        ASSERT_TRUE(StepUntil([&] { return IsIn<TD::CLevelSeeShipState>(Level()); }, 100));
        Level()->StopPreviews();
        ASSERT_TRUE(StepUntil([&] { return Level()->GetShip() == nullptr; }, 200));
        if (!bInTheHandler)
            Level()->StartPreviews();
        Level()->UnregisterFromEventPreviewsStopped(&Again);
        Steps(120);
        EXPECT_EQ(Level()->GetRequestedView(), TD::LevelView::None);
        EXPECT_EQ(Level()->GetMap()->GetPosition(), CFloat2(0.0f, 0.0f));
        EXPECT_TRUE(IsIn<TD::CLevelSeeFieldState>(Level()));
        Game().DestroyCurrentLevel();
    }
}

// A travel through black whose own cover is refused (a script's fade-in
// runs) still ends with the field in place, and leaves that cover alone.
TEST_F(LevelTest, ATravelWhoseFadeIsRefusedStillArrives)
{
    SLevelSpec Spec;
    Spec.m_bShip = true;
    Spec.m_ShipDummies = {CFloat2(100.0f, 100.0f)};
    ASSERT_NE(StartLevel(Spec), nullptr);
    Level()->StartPreviews();
    ASSERT_TRUE(StepUntil([&] { return IsIn<TD::CLevelSeeShipState>(Level()); }, 100));
    const GUI::CFadeForm* pFade = GUI::CFadeForm::GetFadeForm();
    ASSERT_NE(pFade, nullptr);
    ASSERT_TRUE(StepUntil([&] { return !pFade->IsVisible(); }, 100));
    GUI::CFadeForm::FadeIn(CColor(0.0f, 0.0f, 0.0f, 1.0f), 5.0f, nullptr, nullptr);
    Level()->StopPreviews();
    ASSERT_TRUE(StepUntil([&] { return Level()->GetShip() == nullptr; }, 200));
    EXPECT_EQ(Level()->GetMap()->GetPosition(), CFloat2(0.0f, 0.0f));
    EXPECT_TRUE(pFade->IsFadingIn());
}

// Previews asked during the play wait for where the script sends them, as
// they do before it: a view asked frames later is still shown, and their end
// is told before the play goes on.
TEST_F(LevelTest, PreviewsOverAStartedLevelWaitForTheViewAskedOfThem)
{
    SLevelSpec Spec;
    Spec.m_Waves = {{100.0f}};
    Spec.m_uDeckSize = 1;
    Spec.m_uElementCount = 2;
    Spec.m_bBarn = true;
    ASSERT_NE(StartLevel(Spec), nullptr);
    CCallCounter Stopped;
    Level()->RegisterToEventPreviewsStopped(&Stopped);
    Level()->Start();
    Steps(2);
    Level()->StartPreviews();
    Steps(3);
    EXPECT_TRUE(IsIn<TD::CLevelSeeFieldState>(Level()));
    Level()->GoToBarn();
    EXPECT_TRUE(StepUntil([&] { return IsIn<TD::CLevelSeeBarnState>(Level()); }, 100));
    Level()->StopPreviews();
    EXPECT_TRUE(StepUntil([&] { return Level()->GetBarn() == nullptr; }, 100));
    EXPECT_EQ(Stopped.m_uCalls, 1u);
    EXPECT_TRUE(StepUntil([&] { return IsIn<TD::CLevelLaunchFirstAssaultState>(Level()); }, 10));
    Level()->UnregisterFromEventPreviewsStopped(&Stopped);
}

// An alien a handler of its creation sends away or kills, before the wave
// that spawned it has it back: the assault does not wait for it for ever, and
// the level is won once the rest are dead.
class LevelAlienGoneAsCreated : public LevelTest, public testing::WithParamInterface<bool>
{
};

TEST_P(LevelAlienGoneAsCreated, LeavesTheAssaultAbleToEnd)
{
    SLevelSpec Spec;
    Spec.m_Waves = {{0.0f, 0.5f}};
    ASSERT_NE(StartLevel(Spec), nullptr);
    struct CFirstGoes : Base::CEventSubscriber<void(TD::CCreep*)>
    {
        void Call(TD::CCreep* _pCreep) override
        {
            if (m_uCalls++ != 0)
                return;
            if (m_bKill)
                _pCreep->Damage(1.0e6f);
            else
                _pCreep->Despawn();
        }
        bool m_bKill = false;
        unsigned m_uCalls = 0;
    } FirstGoes;
    FirstGoes.m_bKill = GetParam();
    Level()->GetMap()->RegisterToEventAlienCreated(&FirstGoes);
    Level()->Start();
    EXPECT_TRUE(StepUntil(
        [&]
        {
            KillAllCreeps();
            return IsIn<TD::CLevelWonState>(Level());
        },
        3000));
    EXPECT_EQ(FirstGoes.m_uCalls, 2u);
    Level()->GetMap()->UnregisterFromEventAlienCreated(&FirstGoes);
}

INSTANTIATE_TEST_SUITE_P(SentAwayOrKilled, LevelAlienGoneAsCreated, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& _Info) { return _Info.param ? "Killed" : "SentAway"; });

// The play a preview covered goes on where it was: the assault under way is
// not launched again, and every alien of its waves still comes.
TEST_F(LevelTest, PreviewsOverTheLastAssaultLeaveItsWavesWhole)
{
    SLevelSpec Spec;
    Spec.m_Waves = {{0.0f}, {0.0f, 2.0f}};
    ASSERT_NE(StartLevel(Spec), nullptr);
    struct CCounter : Base::CEventSubscriber<void(TD::CCreep*)>
    {
        void Call(TD::CCreep*) override { ++m_uCalls; }
        unsigned m_uCalls = 0;
    } Created;
    Level()->GetMap()->RegisterToEventAlienCreated(&Created);
    Level()->Start();
    auto InLastWave = [&]
    {
        const TD::CCreepAssault* pAssault = Level()->GetCurrentAssault();
        return IsIn<TD::CLevelLaunchLastAssaultState>(Level()) && IsIn<TD::CAssaultLaunchLastWaveState>(pAssault) &&
               pAssault->GetCurrentWave() != nullptr && pAssault->GetCurrentWave()->GetSpawnedCount() == 1;
    };
    ASSERT_TRUE(StepUntil(
        [&]
        {
            KillAllCreeps();
            return InLastWave();
        },
        600));
    Level()->StartPreviews();
    Level()->StopPreviews();
    ASSERT_TRUE(StepUntil([&] { return IsIn<TD::CLevelLaunchLastAssaultState>(Level()); }, 10));
    EXPECT_TRUE(StepUntil(
        [&]
        {
            KillAllCreeps();
            return IsIn<TD::CLevelWonState>(Level());
        },
        600));
    EXPECT_EQ(Created.m_uCalls, 6u);
    Level()->GetMap()->UnregisterFromEventAlienCreated(&Created);
}

// Data errors -----------------------------------------------------------------

struct SFatalCase
{
    const char* m_szName;
    SLevelSpec m_Spec;
    const char* m_szMessage;
};

void PrintTo(const SFatalCase& _Case, std::ostream* _pOut)
{
    *_pOut << _Case.m_szName;
}

class LevelDataErrors : public LevelFixture, public testing::WithParamInterface<SFatalCase>
{
};

TEST_P(LevelDataErrors, AreFatalAndNameTheFile)
{
    const auto Data = MakeLevelData(GetParam().m_Spec);
    const TestSupport::CFatalThrows Throws;
    try
    {
        StartLevel(Data);
        FAIL() << "no fatal error";
    }
    catch (const TestSupport::CFatalThrown& _Fatal)
    {
        EXPECT_NE(_Fatal.m_strReport.find(GetParam().m_szMessage), std::string::npos) << _Fatal.m_strReport;
        EXPECT_NE(_Fatal.m_strReport.find(Data->GetFileName().GetFullFileName()), std::string::npos)
            << _Fatal.m_strReport;
    }
}

SLevelSpec WithoutBarney()
{
    SLevelSpec Spec;
    Spec.m_bBarney = false;
    return Spec;
}

SLevelSpec PortalWithoutTemplate()
{
    SLevelSpec Spec;
    Spec.m_bPortalTemplate = false;
    Spec.m_ExtraFlags = {{3, 1, &TD::CTileFlag::PortalDummy}};
    return Spec;
}

SLevelSpec ZapperWithoutTemplate()
{
    SLevelSpec Spec;
    Spec.m_bZapperWithoutTemplate = true;
    return Spec;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LevelDataErrors,
    testing::Values(SFatalCase{"no_barney", WithoutBarney(), "Cannot have a level without barney!"},
                    SFatalCase{"portal_without_template", PortalWithoutTemplate(),
                               "Level's map is containing portals, but no template has been defined"},
                    SFatalCase{"zapper_without_template", ZapperWithoutTemplate(),
                               "Use zapper is specified on this map but zapper template is invalid"}),
    [](const testing::TestParamInfo<SFatalCase>& _Info) { return std::string(_Info.param.m_szName); });
// Previews a handler of the level's end asks for come after the end, as if
// asked just after it: the end is told and recorded once, and the previews
// show over the ended level.
class CPreviewsOnEnd : public Base::CEventSubscriber<void(TD::CLevel*, TD::LevelEnding::Type)>
{
public:
    void Call(TD::CLevel* _pLevel, TD::LevelEnding::Type _Ending) override
    {
        m_Endings.push_back(_Ending);
        if (m_Endings.size() == 1)
            _pLevel->StartPreviews();
    }
    std::vector<TD::LevelEnding::Type> m_Endings;
};

TEST_F(LevelTest, PreviewsAskedAsTheEndIsToldComeAfterAnEndToldOnce)
{
    for (const TD::LevelEnding::Type Ending : {TD::LevelEnding::Lose, TD::LevelEnding::Win})
    {
        SCOPED_TRACE(Ending == TD::LevelEnding::Lose ? "lost" : "won");
        SLevelSpec Spec;
        Spec.m_Waves = {{}};
        ASSERT_NE(StartLevel(Spec), nullptr);
        const TD::SLevelResults Before = m_pInfo->GetResults(false);
        CPreviewsOnEnd Ends;
        Level()->RegisterToEventEnded(&Ends);
        Level()->Start();
        ASSERT_TRUE(StepUntil([&] { return IsIn<TD::CLevelWonState>(Level()); }));
        if (Ending == TD::LevelEnding::Lose)
            for (TD::CCow* pCow : std::vector<TD::CCow*>(Level()->GetCows()))
            {
                Level()->GetMap()->Unregister(pCow);
                Level()->RemoveCow(pCow);
            }
        Steps(200);
        Level()->UnregisterFromEventEnded(&Ends);
        EXPECT_EQ(Ends.m_Endings, std::vector<TD::LevelEnding::Type>{Ending});
        const TD::SLevelResults After = m_pInfo->GetResults(false);
        EXPECT_EQ(After.m_uLostCount - Before.m_uLostCount, Ending == TD::LevelEnding::Lose ? 1 : 0);
        EXPECT_EQ(After.m_uWonCount - Before.m_uWonCount, Ending == TD::LevelEnding::Win ? 1 : 0);
        EXPECT_TRUE(IsIn<TD::CLevelSeeFieldState>(Level()));
        Game().DestroyCurrentLevel();
    }
}

} // namespace
} // namespace LevelTest
