// A level's teardown is a transition: whatever a handler it raises asks for
// (leave, choose a level, restart, end, start the level) is carried out after
// it, in the order asked, and gives what the same call made just after the
// teardown gives. The level chosen last is the one level in play: no other
// level stays under the root actor or on the display tree, and nothing of the
// old one is entered or touched once it has gone.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/EventSubscriber.h"
#include "base/Handle.h"
#include "engine/render/DisplayTree.h"
#include "base/State.h"
#include "base/maths/RandomGenerator.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/objects/Barney.h"
#include "td/field/Map.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "td/player/Pointer.h"
#include "td/player/tools/BuildTower.h"
#include "td/player/tools/CowBell.h"
#include "tests/support/TestSupport.h"
#include "tests/td/level/LevelFixture.h"
#include "tests/td/script/ScriptRunner.h"

namespace LevelTest
{
namespace
{
template <class Sig>
class TCall;
template <class... Args>
class TCall<void(Args...)> : public Base::CEventSubscriber<void(Args...)>
{
public:
    std::function<void(Args...)> m_Function;
    void Call(Args... _Args) override
    {
        if (m_Function)
            m_Function(_Args...);
    }
};

// How the level in play is left.
enum class ETrigger
{
    Leave,
    ChooseOther,
    End,
    Restart,
    // Left from inside its own update: let go at once, torn down after.
    LeaveFromItsUpdate,
};

// The handlers of the teardown that act.
enum class EHandler
{
    ToolDropped,
    CowDestroyed,
    CogsReset,
    LevelChanged,
    // A state of Barney's left, as his scripted state's "Exit" is.
    BarneyLeaves,
};

// What they ask for.
enum class EAct
{
    Leave,
    ChooseOther,
    ChooseOwn,
    Restart,
    End,
    Start,
};

const char* NameOf(EAct _eAct)
{
    switch (_eAct)
    {
    case EAct::Leave:
        return "leave";
    case EAct::ChooseOther:
        return "choose the other level";
    case EAct::ChooseOwn:
        return "choose its own level";
    case EAct::Restart:
        return "restart";
    case EAct::End:
        return "end";
    case EAct::Start:
        return "Start()";
    }
    return "";
}

const char* NameOf(EHandler _eHandler)
{
    switch (_eHandler)
    {
    case EHandler::ToolDropped:
        return "the hand's tool dropped";
    case EHandler::CowDestroyed:
        return "a cow destroyed";
    case EHandler::CogsReset:
        return "the cogs reset";
    case EHandler::LevelChanged:
        return "the level changed";
    case EHandler::BarneyLeaves:
        return "Barney's state left";
    }
    return "";
}

// Runs its act in its first update.
class CUpdatingState : public Base::CState
{
public:
    explicit CUpdatingState(std::function<void()> _Act) : m_Act(std::move(_Act)) {}
    bool Update(float _fDeltaTime) override
    {
        Base::CState::Update(_fDeltaTime);
        if (m_Act)
            std::exchange(m_Act, nullptr)();
        return true;
    }

private:
    std::function<void()> m_Act;
};

class CActingState : public Base::CState
{
public:
    explicit CActingState(std::function<void()> _OnLeave) : m_OnLeave(std::move(_OnLeave)) {}
    void OnLeave(Base::CState* _pNextState) override
    {
        Base::CState::OnLeave(_pNextState);
        m_OnLeave();
    }

private:
    std::function<void()> m_OnLeave;
};

// What the game shows of its levels.
struct SLevels
{
    std::string m_strCurrent;
    bool m_bCurrentIsTheFirst = false;
    size_t m_uUnderRoot = 0;
    bool m_bDrawnIsCurrent = false;
    bool m_bHandActive = false;
    bool m_bHandOnCurrentField = false;
    bool m_bEndAsked = false;
    bool m_bRestartAsked = false;
    bool operator==(const SLevels&) const = default;
};

void PrintTo(const SLevels& _Levels, std::ostream* _pOut)
{
    *_pOut << "current " << _Levels.m_strCurrent << (_Levels.m_bCurrentIsTheFirst ? " (the first)" : "") << ", "
           << _Levels.m_uUnderRoot << " under the root, drawn " << (_Levels.m_bDrawnIsCurrent ? "current" : "other")
           << ", hand " << (_Levels.m_bHandActive ? "on" : "off")
           << (_Levels.m_bHandOnCurrentField ? " on its field" : "") << (_Levels.m_bEndAsked ? ", end asked" : "")
           << (_Levels.m_bRestartAsked ? ", restart asked" : "");
}

// One game for every case of a suite, and one level data for every level it
// plays, as a restart reuses its file: starting the game takes longer than
// all of a way's cases. Each case starts a level of its own and compares
// with a reference made on the same game, so what one leaves behind reaches
// both sides alike.
class CTeardownTable : public CLevelGame
{
public:
    CTeardownTable()
    {
        SetUpGame();
        if (!m_Harness.IsStarted())
            return;
        m_Infos = m_Harness.SetStoryLevels({"Data/LevelTest/Story.ahslevel", "Data/LevelTest/Other.ahslevel"});
        m_pInfo = m_Infos[0];
        m_Data = MakeLevelData(SLevelSpec());
    }
    ~CTeardownTable()
    {
        m_pRunner.reset();
        TearDownGame();
    }

    bool IsReady() const { return m_Harness.IsStarted() && m_Data.Get() != nullptr; }

    // A level of the first info playing, set up and started, the cow bell
    // in hand and cogs in the player's pocket. Its set-up frames go undrawn:
    // what the table looks at is drawn from the teardown on.
    void Play()
    {
        if (Level() != nullptr)
            Game().SetCurrentLevel(nullptr);
        m_Harness.DrawEvery(std::numeric_limits<unsigned>::max());
        const TD::CLevel* pStarted = StartLevel(m_Data);
        m_Harness.DrawEvery(1);
        ASSERT_NE(pStarted, nullptr);
        ASSERT_NE(Level()->GetMap(), nullptr);
        ASSERT_FALSE(Level()->GetCows().empty());
        Level()->Start();
        TD::CTYXPlayer* pPlayer = Game().GetPlayer();
        pPlayer->GetCowBellTool()->Unlock();
        pPlayer->GetPlayerHand()->ToggleCowBell();
        ASSERT_EQ(pPlayer->GetPlayerHand()->GetCurrentTool(), pPlayer->GetCowBellTool());
        pPlayer->AddCogs(10);
        m_First = Base::CHandle<TD::CLevel>(Level());
    }

    void Leave(ETrigger _eTrigger)
    {
        switch (_eTrigger)
        {
        case ETrigger::Leave:
            Game().SetCurrentLevel(nullptr);
            break;
        case ETrigger::ChooseOther:
            Game().SetCurrentLevel(m_Infos[1]);
            break;
        case ETrigger::End:
            Game().EndCurrentLevel();
            ASSERT_TRUE(m_Harness.Step());
            break;
        case ETrigger::Restart:
            ASSERT_TRUE(Game().EndCurrentLevelForRestart());
            ASSERT_TRUE(m_Harness.Step());
            break;
        case ETrigger::LeaveFromItsUpdate:
            Level()->PushState(new CUpdatingState([this] { Game().SetCurrentLevel(nullptr); }));
            ASSERT_TRUE(m_Harness.Step());
            break;
        }
    }

    // The act, on the level the caller sees as current (Start), or on the
    // game.
    void Act(EAct _eAct, const Base::CHandle<TD::CLevel>& _Seen)
    {
        switch (_eAct)
        {
        case EAct::Leave:
            Game().SetCurrentLevel(nullptr);
            break;
        case EAct::ChooseOther:
            Game().SetCurrentLevel(m_Infos[1]);
            break;
        case EAct::ChooseOwn:
            Game().SetCurrentLevel(m_Infos[0]);
            break;
        case EAct::Restart:
            Game().EndCurrentLevelForRestart();
            break;
        case EAct::End:
            Game().EndCurrentLevel();
            break;
        case EAct::Start:
            if (TD::CLevel* pLevel = _Seen.Get())
                pLevel->Start();
            break;
        }
    }

    SLevels Levels()
    {
        SLevels Levels;
        TD::CLevel* pLevel = Level();
        Levels.m_strCurrent = pLevel == nullptr                         ? "none"
                              : pLevel->GetLevelInfo() == m_Infos[0] ? "first info"
                              : pLevel->GetLevelInfo() == m_Infos[1] ? "other info"
                                                                     : "unknown info";
        Levels.m_bCurrentIsTheFirst = pLevel != nullptr && pLevel == m_First.Get();
        for (const Base::CActor::CActorNode* pNode = Game().GetRootActor()->GetNode()->GetFirstChild();
             pNode != nullptr; pNode = pNode->GetNextSibling())
            if (Base::DynamicCast<TD::CLevel>(pNode->m_Data, false) != nullptr)
                ++Levels.m_uUnderRoot;
        const Engine::IRenderable* pDrawn = Game().GetDisplayTree()->GetRoot()->m_Data;
        Levels.m_bDrawnIsCurrent = pLevel != nullptr ? pDrawn == pLevel->GetRenderable() : pDrawn == nullptr;
        const TD::CTYXPlayer* pPlayer = Game().GetPlayer();
        Levels.m_bHandActive = pPlayer->IsHandActive();
        Levels.m_bHandOnCurrentField = pLevel != nullptr && pLevel->GetMap() != nullptr &&
                                       pPlayer->GetMap() == pLevel->GetMap();
        Levels.m_bEndAsked = Game().IsEndLevelRequested();
        Levels.m_bRestartAsked = Game().IsRestartLevelRequested();
        return Levels;
    }

    // What the game shows right after the call, then after two frames.
    std::vector<SLevels> Outcome()
    {
        std::vector<SLevels> Outcome{Levels()};
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_TRUE(m_Harness.Step());
            Outcome.push_back(Levels());
        }
        return Outcome;
    }

    // The build tool taken outside any frame, as a deck slot's click does.
    void TakeBuildTool()
    {
        TD::CTYXPlayer* pPlayer = Game().GetPlayer();
        pPlayer->GetBuildTowerTool()->Unlock();
        pPlayer->GetPlayerHand()->ToggleBuildTower(
            Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate>(m_Elements[0]));
    }
    bool PreviewLeft() { return Game().GetPlayer()->GetBuildTowerTool()->GetPreview() != nullptr; }

    // Made once: its report functions stay registered on the game's script
    // engine, and registering them again would make their calls ambiguous.
    ScriptTest::CScriptRunner& Runner()
    {
        if (m_pRunner == nullptr)
            m_pRunner = std::make_unique<ScriptTest::CScriptRunner>(Game().GetScriptCompiler());
        return *m_pRunner;
    }

    std::vector<TD::CTDLevelInfo*> m_Infos;
    Base::CHandle<TD::CLevel> m_First;
    Engine::CTypedResourceHandle<TD::CLevelData> m_Data;

private:
    // Set before the game makes its device. On a loaded machine (the tests
    // run side by side) waking the device's other threads for each small
    // frame costs more than the drawing they share.
    TestSupport::CScopedEnvironment m_OneDrawingThread{"OSTRAVEL_DEVICE_THREADS", "1"};
    std::unique_ptr<ScriptTest::CScriptRunner> m_pRunner;
};

class LevelTeardown : public testing::TestWithParam<ETrigger>
{
protected:
    static void SetUpTestSuite() { s_pTable = std::make_unique<CTeardownTable>(); }
    static void TearDownTestSuite() { s_pTable.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_pTable != nullptr && s_pTable->IsReady());
        // The draws of a game of its own, whichever cases ran before.
        Maths::CRandomGenerator::GetInstance() = Maths::CRandomGenerator();
    }
    void TearDown() override
    {
        if (s_pTable != nullptr && s_pTable->Level() != nullptr)
            s_pTable->Game().DestroyCurrentLevel();
    }

    static CTeardownTable& Table() { return *s_pTable; }

private:
    static inline std::unique_ptr<CTeardownTable> s_pTable;
};

TEST_P(LevelTeardown, WhatItsHandlersAskIsDoneAsJustAfterIt)
{
    const ETrigger eTrigger = GetParam();
    CTeardownTable& T = Table();
    const TestSupport::CAssertionRecorder Reports;
    for (const EAct eAct :
         {EAct::Leave, EAct::ChooseOther, EAct::ChooseOwn, EAct::Restart, EAct::End, EAct::Start})
    {
        // The same act made just after the teardown.
        T.Play();
        T.Leave(eTrigger);
        T.Act(eAct, T.m_First);
        const std::vector<SLevels> Expected = T.Outcome();

        for (const EHandler eHandler :
             {EHandler::ToolDropped, EHandler::CowDestroyed, EHandler::CogsReset, EHandler::LevelChanged,
              EHandler::BarneyLeaves})
        {
            SCOPED_TRACE(std::string(NameOf(eHandler)) + ": " + NameOf(eAct));
            T.Play();
            TD::CTYXPlayer* pPlayer = T.Game().GetPlayer();
            TD::CMap* pMap = T.Level()->GetMap();
            bool bActed = false;
            auto Once = [&] {
                if (std::exchange(bActed, true))
                    return;
                T.Act(eAct, Base::CHandle<TD::CLevel>(T.Level()));
            };
            TCall<void(TD::CPlayerSkill*)> Dropped;
            TCall<void(TD::CCow*)> CowDestroyed;
            TCall<void(uint32_t, uint32_t)> Cogs;
            TCall<void(TD::CLevel*, TD::CLevel*)> Changed;
            switch (eHandler)
            {
            case EHandler::ToolDropped:
                Dropped.m_Function = [&](TD::CPlayerSkill*) { Once(); };
                pPlayer->GetCowBellTool()->RegisterToEventDropped(&Dropped);
                break;
            case EHandler::CowDestroyed:
                CowDestroyed.m_Function = [&](TD::CCow*) { Once(); };
                pMap->RegisterToEventCowDestroyed(&CowDestroyed);
                break;
            case EHandler::CogsReset:
                Cogs.m_Function = [&](uint32_t, uint32_t _uNew) {
                    if (_uNew == 0)
                        Once();
                };
                pPlayer->RegisterToEventCogCountChanged(&Cogs);
                break;
            case EHandler::LevelChanged:
                Changed.m_Function = [&](TD::CLevel*, TD::CLevel* _pNew) {
                    if (_pNew == nullptr)
                        Once();
                };
                T.Game().RegisterToEventLevelChanged(&Changed);
                break;
            case EHandler::BarneyLeaves:
                ASSERT_NE(T.Level()->GetBarney(), nullptr);
                T.Level()->GetBarney()->PushState(new CActingState([&] { Once(); }));
                break;
            }
            T.Leave(eTrigger);
            EXPECT_TRUE(bActed);
            pPlayer->GetCowBellTool()->UnregisterFromEventDropped(&Dropped);
            pPlayer->UnregisterFromEventCogCountChanged(&Cogs);
            T.Game().UnregisterFromEventLevelChanged(&Changed);
            EXPECT_FALSE(T.m_First.IsAlive());
            EXPECT_EQ(T.Outcome(), Expected);
        }
    }
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

// The same from a level script's handlers, where it was first seen: the
// hand's tool dropped and a cow destroyed by the teardown, the handler
// leaving, restarting, ending or starting the level.
const char g_szHandlers[] = R"(
class Handlers : IEventHandler
{
    CPlayerToolEventHandler@ m_Dropped = CPlayerToolEventHandler();
    CCowEventHandler@ m_Cow = CCowEventHandler();
    int m_iAct = -1;
    bool m_bDone = false;
    Handlers()
    {
        m_Dropped.SetCallback(this, PlayerToolEvent(OnDropped));
        m_Cow.SetCallback(this, CowEvent(OnCow));
    }
    void OnDropped(CPlayerTool@ _Tool) { Act(); }
    void OnCow(CCow@ _Cow) { Act(); }
    void Act()
    {
        if (m_bDone)
            return;
        m_bDone = true;
        Record("acted");
        if (m_iAct == 0)
            GetGame().SetCurrentLevel(null);
        else if (m_iAct == 1)
            GetGame().EndCurrentLevelForRestart();
        else if (m_iAct == 2)
            GetGame().EndCurrentLevel();
        else if (m_iAct == 3)
        {
            // None when the level was let go before its teardown.
            CLevel@ Level = GetGame().GetLevel();
            if (Level !is null)
                Level.Start();
        }
    }
}
Handlers g_Handlers;
void Done()
{
    GetGame().GetPlayer().GetCowBellTool().UnregisterFromEventDropped(g_Handlers.m_Dropped);
}
)";

TEST_P(LevelTeardown, WhatItsScriptHandlersAskIsDoneAsJustAfterIt)
{
    const ETrigger eTrigger = GetParam();
    CTeardownTable& T = Table();
    ScriptTest::CScriptRunner& Runner = T.Runner();
    ASSERT_TRUE(Runner.IsReady());
    const TestSupport::CAssertionRecorder Reports;
    const EAct aActs[] = {EAct::Leave, EAct::Restart, EAct::End, EAct::Start};
    for (int iAct = 0; iAct < 4; ++iAct)
    {
        T.Play();
        T.Leave(eTrigger);
        T.Act(aActs[iAct], T.m_First);
        const std::vector<SLevels> Expected = T.Outcome();

        for (const bool bCow : {false, true})
        {
            SCOPED_TRACE(std::string(bCow ? "a cow destroyed: " : "the hand's tool dropped: ") +
                         NameOf(aActs[iAct]));
            T.Play();
            Runner.m_Records.clear();
            ASSERT_EQ(Runner.Run("g_Handlers.m_iAct = " + std::to_string(iAct) + ";\n" +
                                     (bCow ? "GetGame().GetLevel().GetMap().RegisterToEventCowDestroyed("
                                             "g_Handlers.m_Cow);"
                                           : "GetGame().GetPlayer().GetCowBellTool().RegisterToEventDropped("
                                             "g_Handlers.m_Dropped);"),
                                 g_szHandlers),
                      "");
            T.Leave(eTrigger);
            EXPECT_EQ(Runner.m_Records, ScriptTest::CScriptRunner::Strings{"acted"});
            EXPECT_EQ(Runner.Call("void Done()"), "");
            EXPECT_FALSE(T.m_First.IsAlive());
            EXPECT_EQ(T.Outcome(), Expected);
        }
    }
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

// A level left by a handler of its field's own event, raised while the hand
// takes the build tool outside any frame (a deck slot's click): the handler
// of the preview's arrival on the field. The field, the level and the
// preview outlive the take, and the level then goes as if left just after
// it, taking the tool's preview with it.
class FieldHandlerActs : public LevelTeardown
{
};

TEST_F(FieldHandlerActs, ALevelLeftAsThePreviewArrivesGoesOnceTheToolIsTaken)
{
    CTeardownTable& T = Table();
    const TestSupport::CAssertionRecorder Reports;
    // What the game shows from the frame after the call on: the level left
    // while busy goes at that frame's safe point.
    auto Later = [&]
    {
        std::vector<SLevels> Seen = T.Outcome();
        Seen.erase(Seen.begin());
        return std::make_pair(Seen, T.PreviewLeft());
    };
    for (const EAct eAct : {EAct::Leave, EAct::ChooseOther, EAct::Restart})
    {
        SCOPED_TRACE(NameOf(eAct));
        T.Play();
        T.TakeBuildTool();
        ASSERT_TRUE(T.PreviewLeft());
        T.Act(eAct, T.m_First);
        const auto Expected = Later();

        T.Play();
        int iArrivals = 0;
        TCall<void(TD::CMapActor*)> Arrived;
        Arrived.m_Function = [&](TD::CMapActor*)
        {
            if (++iArrivals == 1)
                T.Act(eAct, T.m_First);
        };
        T.Level()->GetMap()->RegisterToEventActorCreated(&Arrived);
        T.TakeBuildTool();
        EXPECT_EQ(iArrivals, 1);
        EXPECT_EQ(Later(), Expected);
    }
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

std::string TriggerName(const testing::TestParamInfo<ETrigger>& _Info)
{
    switch (_Info.param)
    {
    case ETrigger::Leave:
        return "Leave";
    case ETrigger::ChooseOther:
        return "ChooseOther";
    case ETrigger::End:
        return "End";
    case ETrigger::Restart:
        return "Restart";
    case ETrigger::LeaveFromItsUpdate:
        return "LeaveFromItsUpdate";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Ways, LevelTeardown,
                         testing::Values(ETrigger::Leave, ETrigger::ChooseOther, ETrigger::End, ETrigger::Restart,
                                         ETrigger::LeaveFromItsUpdate),
                         TriggerName);
} // namespace
} // namespace LevelTest
