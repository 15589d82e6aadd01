// A level's teardown is a transition: whatever a handler it raises asks for
// (leave, choose a level, restart, end, start the level) is carried out after
// it, in the order asked, and gives what the same call made just after the
// teardown gives. The level chosen last is the one level in play: no other
// level stays under the root actor or on the display tree, and nothing of the
// old one is entered or touched once it has gone.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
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
constexpr size_t HandlerCount = 5;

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

const char* NameOf(ETrigger _eTrigger)
{
    switch (_eTrigger)
    {
    case ETrigger::Leave:
        return "leaving";
    case ETrigger::ChooseOther:
        return "choosing the other level";
    case ETrigger::End:
        return "its end";
    case ETrigger::Restart:
        return "its restart";
    case ETrigger::LeaveFromItsUpdate:
        return "leaving from its update";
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

void PrintTo(EHandler _eHandler, std::ostream* _pOut)
{
    *_pOut << NameOf(_eHandler);
}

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

// The teardown's handlers of the level in play that act: each one makes its
// act at its first call, and the order they acted in is noted.
class CActingHandlers
{
public:
    explicit CActingHandlers(CTeardownTable& _Table) : m_Table(_Table), m_pPlayer(_Table.Game().GetPlayer())
    {
        m_Dropped.m_Function = [this](TD::CPlayerSkill*) { Fire(EHandler::ToolDropped); };
        m_CowDestroyed.m_Function = [this](TD::CCow*) { Fire(EHandler::CowDestroyed); };
        m_Cogs.m_Function = [this](uint32_t, uint32_t _uNew) {
            if (_uNew == 0)
                Fire(EHandler::CogsReset);
        };
        m_Changed.m_Function = [this](TD::CLevel*, TD::CLevel* _pNew) {
            if (_pNew == nullptr)
                Fire(EHandler::LevelChanged);
        };
    }
    ~CActingHandlers()
    {
        // Barney's state may outlive this when a case failed.
        *m_pSelf = nullptr;
        m_pPlayer->GetCowBellTool()->UnregisterFromEventDropped(&m_Dropped);
        m_pPlayer->UnregisterFromEventCogCountChanged(&m_Cogs);
        m_Table.Game().UnregisterFromEventLevelChanged(&m_Changed);
    }
    CActingHandlers(const CActingHandlers&) = delete;
    CActingHandlers& operator=(const CActingHandlers&) = delete;

    void Add(EHandler _eHandler, std::function<void()> _Act)
    {
        m_Acts[static_cast<size_t>(_eHandler)] = std::move(_Act);
        switch (_eHandler)
        {
        case EHandler::ToolDropped:
            m_pPlayer->GetCowBellTool()->RegisterToEventDropped(&m_Dropped);
            break;
        case EHandler::CowDestroyed:
            m_Table.Level()->GetMap()->RegisterToEventCowDestroyed(&m_CowDestroyed);
            break;
        case EHandler::CogsReset:
            m_pPlayer->RegisterToEventCogCountChanged(&m_Cogs);
            break;
        case EHandler::LevelChanged:
            m_Table.Game().RegisterToEventLevelChanged(&m_Changed);
            break;
        case EHandler::BarneyLeaves:
            ASSERT_NE(m_Table.Level()->GetBarney(), nullptr);
            m_Table.Level()->GetBarney()->PushState(new CActingState([pSelf = m_pSelf] {
                if (*pSelf != nullptr)
                    (*pSelf)->Fire(EHandler::BarneyLeaves);
            }));
            break;
        }
    }

    // The handlers that acted, in the order they did.
    const std::vector<EHandler>& Acted() const { return m_Acted; }

private:
    void Fire(EHandler _eHandler)
    {
        if (std::function<void()> Act = std::exchange(m_Acts[static_cast<size_t>(_eHandler)], nullptr))
        {
            m_Acted.push_back(_eHandler);
            Act();
        }
    }

    CTeardownTable& m_Table;
    TD::CTYXPlayer* m_pPlayer;
    std::shared_ptr<CActingHandlers*> m_pSelf = std::make_shared<CActingHandlers*>(this);
    std::function<void()> m_Acts[HandlerCount];
    std::vector<EHandler> m_Acted;
    TCall<void(TD::CPlayerSkill*)> m_Dropped;
    TCall<void(TD::CCow*)> m_CowDestroyed;
    TCall<void(uint32_t, uint32_t)> m_Cogs;
    TCall<void(TD::CLevel*, TD::CLevel*)> m_Changed;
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
            {
                CActingHandlers Handlers(T);
                Handlers.Add(eHandler, [&] { T.Act(eAct, Base::CHandle<TD::CLevel>(T.Level())); });
                T.Leave(eTrigger);
                EXPECT_EQ(Handlers.Acted(), std::vector<EHandler>{eHandler});
            }
            EXPECT_FALSE(T.m_First.IsAlive());
            EXPECT_EQ(T.Outcome(), Expected);
        }
    }
    EXPECT_EQ(Reports.GetCount(), 0u) << Reports.GetReports()[0];
}

// Several handlers of one teardown acting, drawn from a seed: two or three
// of them, each with its act, the level left one of the ways. What they ask
// is done after the teardown in the order they asked, as the same acts made
// just after it in that order, and reports what those report.
class TeardownSequences : public LevelTeardown
{
};

TEST_F(TeardownSequences, WhatSeveralHandlersAskIsDoneAsJustAfterItInTheOrderAsked)
{
    constexpr uint32_t SequenceCount = 300;
    // Not a level left from its own update: its handlers act at two points
    // of that frame (as it is let go, and at the safe point where it is torn
    // down, before the set-up of a level chosen meanwhile), which no act made
    // from outside a frame reproduces. The table holds one act of each.
    const ETrigger aTriggers[] = {ETrigger::Leave, ETrigger::ChooseOther, ETrigger::End, ETrigger::Restart};
    const EAct aActs[] = {EAct::Leave, EAct::ChooseOther, EAct::ChooseOwn, EAct::Restart, EAct::End, EAct::Start};
    // Which level an act's caller saw in play: a Start made just after goes
    // to the same one.
    enum class ESeen
    {
        TornDown,
        None,
        Other,
    };
    struct SMade
    {
        EAct m_eAct;
        ESeen m_eSeen;
    };
    CTeardownTable& T = Table();
    const TestSupport::CAssertionRecorder Reports;
    auto ReportsSince = [&](size_t _uFirst)
    {
        return std::vector<std::string>(Reports.GetReports().begin() + static_cast<std::ptrdiff_t>(_uFirst),
                                        Reports.GetReports().end());
    };
    // A failing sequence is reported alone: the ones after it would mostly
    // repeat it.
    for (uint32_t uSeed = 1; uSeed <= SequenceCount && !HasFailure(); ++uSeed)
    {
        std::mt19937 Random(uSeed);
        const ETrigger eTrigger = aTriggers[Random() % std::size(aTriggers)];
        EHandler aHandlers[] = {EHandler::ToolDropped, EHandler::CowDestroyed, EHandler::CogsReset,
                                EHandler::LevelChanged, EHandler::BarneyLeaves};
        for (size_t u = std::size(aHandlers) - 1; u > 0; --u)
            std::swap(aHandlers[u], aHandlers[Random() % (u + 1)]);
        const size_t uCount = 2 + Random() % 2;

        std::string strSequence = "seed " + std::to_string(uSeed) + ", left by " + NameOf(eTrigger) + ":";
        std::vector<SMade> Made;
        std::vector<EHandler> Acted;
        const size_t uReportsBefore = Reports.GetCount();
        T.Play();
        {
            CActingHandlers Handlers(T);
            for (size_t u = 0; u < uCount; ++u)
            {
                const EAct eAct = aActs[Random() % std::size(aActs)];
                strSequence += std::string(" ") + NameOf(aHandlers[u]) + ": " + NameOf(eAct) + ";";
                Handlers.Add(aHandlers[u], [&T, &Made, eAct] {
                    TD::CLevel* pSeen = T.Level();
                    Made.push_back({eAct, pSeen == nullptr              ? ESeen::None
                                          : pSeen == T.m_First.Get() ? ESeen::TornDown
                                                                     : ESeen::Other});
                    T.Act(eAct, Base::CHandle<TD::CLevel>(pSeen));
                });
            }
            T.Leave(eTrigger);
            Acted = Handlers.Acted();
        }
        SCOPED_TRACE(strSequence + " acted in the order " + testing::PrintToString(Acted));
        EXPECT_EQ(Acted.size(), uCount);
        EXPECT_FALSE(T.m_First.IsAlive());
        const std::vector<SLevels> Seen = T.Outcome();
        const std::vector<std::string> SeenReports = ReportsSince(uReportsBefore);

        const size_t uReportsBetween = Reports.GetCount();
        T.Play();
        T.Leave(eTrigger);
        for (const SMade& Act : Made)
            T.Act(Act.m_eAct, Act.m_eSeen == ESeen::TornDown ? T.m_First
                              : Act.m_eSeen == ESeen::None   ? Base::CHandle<TD::CLevel>()
                                                             : Base::CHandle<TD::CLevel>(T.Level()));
        EXPECT_EQ(Seen, T.Outcome());
        EXPECT_EQ(SeenReports, ReportsSince(uReportsBetween));
    }
}

// The other level chosen from the first one's update is made at the frame's
// safe point, after the first one's teardown, as if chosen just after that
// update: a handler of the hand's drop, raised by that teardown, finds the
// first level still in play and no other to start, and the hand is as for
// the same choice made just after, off until the new level is started.
TEST_F(TeardownSequences, TheHandsDropAtTheOldLevelsTeardownComesBeforeTheNewLevel)
{
    CTeardownTable& T = Table();
    const TestSupport::CAssertionRecorder Reports;
    auto ChooseOtherFromItsUpdate = [&] {
        T.Level()->PushState(new CUpdatingState([&] { T.Game().SetCurrentLevel(T.m_Infos[1]); }));
        ASSERT_TRUE(T.m_Harness.Step());
    };
    T.Play();
    T.Game().SetCurrentLevel(T.m_Infos[1]);
    const std::vector<SLevels> Expected = T.Outcome();
    ASSERT_FALSE(Expected.back().m_bHandActive);

    T.Play();
    int iOthersSeen = 0;
    TCall<void(TD::CPlayerSkill*)> Dropped;
    Dropped.m_Function = [&](TD::CPlayerSkill*) {
        TD::CLevel* pLevel = T.Level();
        if (pLevel != nullptr && pLevel != T.m_First.Get())
            ++iOthersSeen;
    };
    TD::CPlayerSkill* pCowBell = T.Game().GetPlayer()->GetCowBellTool();
    pCowBell->RegisterToEventDropped(&Dropped);
    ChooseOtherFromItsUpdate();
    pCowBell->UnregisterFromEventDropped(&Dropped);
    EXPECT_EQ(iOthersSeen, 0);
    EXPECT_FALSE(T.m_First.IsAlive());
    EXPECT_EQ(T.Outcome(), Expected);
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

// A level left by a handler of an event raised while the hand takes the
// build tool outside any frame (a deck slot's click): the tool's Grabbed
// (its preview, shown but listed nowhere, tells the field nothing). The
// field, the level and the preview outlive the take, and the level then
// goes as if left just after it, taking the tool's preview with it.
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
        TCall<void(TD::CPlayerSkill*)> Arrived;
        Arrived.m_Function = [&](TD::CPlayerSkill*)
        {
            if (++iArrivals == 1)
                T.Act(eAct, T.m_First);
        };
        TD::CBuildTower* pTool = T.Game().GetPlayer()->GetBuildTowerTool();
        pTool->RegisterToEventGrabbed(&Arrived);
        T.TakeBuildTool();
        pTool->UnregisterFromEventGrabbed(&Arrived);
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
