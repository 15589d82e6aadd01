#include "base/StateMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace
{
std::vector<std::string>& Events()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}

// What a state does inside its own enter or leave, by the state's name (a
// state made by the machine from a block is reached no other way); each runs
// once.
using CReaction = std::function<void(Base::CStateMachine&)>;
std::map<std::string, CReaction>& EnterReactions()
{
    static std::map<std::string, CReaction> s_Reactions;
    return s_Reactions;
}
std::map<std::string, CReaction>& LeaveReactions()
{
    static std::map<std::string, CReaction> s_Reactions;
    return s_Reactions;
}
void React(std::map<std::string, CReaction>& _Reactions, const std::string& _strName, Base::CStateMachine* _pMachine)
{
    auto oIter = _Reactions.find(_strName);
    if (oIter == _Reactions.end())
        return;
    const CReaction Reaction = std::move(oIter->second);
    _Reactions.erase(oIter);
    Reaction(*_pMachine);
}

struct CNameParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CNameParams, Base::CStateParams)
public:
    explicit CNameParams(std::string _strName) : m_strName(std::move(_strName)) {}
    std::string m_strName;
};

struct COtherParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(COtherParams, Base::CStateParams)
};

// Records every call; what its Update does is given by the test.
class CRecordingState : public Base::CState
{
public:
    CRecordingState() = default;
    explicit CRecordingState(std::string _strName) : m_strName(std::move(_strName)) {}
    ~CRecordingState() override { Events().push_back("delete " + m_strName); }

    bool Init(const Base::CStateParams* _pParams) override
    {
        m_strName = GetParams<CNameParams>(_pParams).m_strName;
        Events().push_back("init " + m_strName);
        return true;
    }
    bool Update(float _fDeltaTime) override
    {
        CState::Update(_fDeltaTime);
        Events().push_back("update " + m_strName);
        if (m_OnUpdate)
            m_OnUpdate(*this);
        return true;
    }
    void Release() override
    {
        Events().push_back("release " + m_strName);
        CState::Release();
    }
    void OnEnter(CState* _pPrevious) override
    {
        CState::OnEnter(_pPrevious);
        Events().push_back("enter " + m_strName + " from " + Name(_pPrevious));
        React(EnterReactions(), m_strName, GetStateMachine());
    }
    void OnLeave(CState* _pNext) override
    {
        CState::OnLeave(_pNext);
        Events().push_back("leave " + m_strName + " to " + Name(_pNext));
        React(LeaveReactions(), m_strName, GetStateMachine());
    }

    static std::string Name(CState* _pState)
    {
        auto* pState = Base::DynamicCast<CRecordingState>(_pState);
        if (pState == nullptr)
            return "null";
        // A replaced state is left before its successor has read its block.
        return pState->m_strName.empty() ? "uninitialised" : pState->m_strName;
    }

    std::string m_strName;
    std::function<void(CRecordingState&)> m_OnUpdate;

    BASE_DECLARE_TYPE(CRecordingState, Base::CState)
};

class CRecordingMachine : public Base::CStateMachine
{
protected:
    void OnActivate() override { Events().push_back("activated"); }
    void OnDeactivate() override { Events().push_back("deactivated"); }
    void OnStatePushed(Base::CState* _pState) override
    {
        Events().push_back("pushed " + CRecordingState::Name(_pState));
    }
};

class StateMachineTest : public testing::Test
{
protected:
    StateMachineTest()
    {
        Events().clear();
        EnterReactions().clear();
        LeaveReactions().clear();
    }

    CRecordingState* Push(const std::string& _strName)
    {
        auto* pState = new CRecordingState(_strName);
        m_Machine.PushState(pState);
        return pState;
    }
    // The events since the last call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> Result;
        Result.swap(Events());
        return Result;
    }

    // The stack from the top down, emptied on the way.
    std::vector<std::string> TakeStack()
    {
        EnterReactions().clear();
        LeaveReactions().clear();
        std::vector<std::string> Stack;
        while (m_Machine.GetStateCount() > 0)
        {
            Stack.push_back(CRecordingState::Name(m_Machine.GetCurrentState()));
            m_Machine.PopState();
        }
        Events().clear();
        return Stack;
    }

    CRecordingMachine m_Machine;
};

using Strings = std::vector<std::string>;

TEST_F(StateMachineTest, PushOnInactiveMachineEntersOnActivate)
{
    CRecordingState* pA = Push("A");
    EXPECT_EQ(Take(), Strings{"pushed A"});
    EXPECT_FALSE(pA->IsActive());
    EXPECT_EQ(pA->GetStateMachine(), &m_Machine);

    m_Machine.Activate();
    EXPECT_EQ(Take(), (Strings{"enter A from null", "activated"}));
    m_Machine.Activate();
    EXPECT_TRUE(Take().empty());

    // Off and on again with the same top state: neither left nor entered.
    m_Machine.Deactivate();
    m_Machine.Activate();
    EXPECT_EQ(Take(), (Strings{"deactivated", "activated"}));
    EXPECT_TRUE(pA->IsActive());
}

TEST_F(StateMachineTest, PushSuspendsAndPopResumes)
{
    m_Machine.Activate();
    CRecordingState* pA = Push("A");
    m_Machine.Update(0.5f);
    EXPECT_FLOAT_EQ(pA->GetTimeInState(), 0.5f);
    Push("B");
    Take();

    EXPECT_TRUE(m_Machine.Update(0.25f));
    EXPECT_EQ(Take(), Strings{"update B"});
    EXPECT_TRUE(pA->IsActive());
    EXPECT_EQ(m_Machine.GetStateCount(), 2u);

    m_Machine.PopState();
    EXPECT_EQ(Take(), (Strings{"leave B to A", "enter A from B", "release B", "delete B"}));
    EXPECT_EQ(m_Machine.GetCurrentState(), pA);
    EXPECT_FLOAT_EQ(pA->GetTimeInState(), 0.0f);

    m_Machine.PopState();
    m_Machine.PopState(); // empty: nothing happens
    EXPECT_EQ(Take(), (Strings{"leave A to null", "release A", "delete A"}));
    EXPECT_EQ(m_Machine.GetCurrentState(), nullptr);
}

TEST_F(StateMachineTest, ChangeStateFromInsideUpdateDefersDeletion)
{
    m_Machine.Activate();
    CRecordingState* pA = Push("A");
    std::string strAfterChange;
    pA->m_OnUpdate = [&](CRecordingState& _Self) {
        _Self.GetStateMachine()->ChangeState<CRecordingState>(CNameParams("B"));
        // The old state is still a sound object here.
        strAfterChange = _Self.m_strName + (_Self.IsActive() ? " active" : " inactive");
    };
    Take();

    m_Machine.Update(0.1f);
    EXPECT_EQ(Take(), (Strings{"update A", "leave A to uninitialised", "init B", "enter B from A", "pushed B"}));
    EXPECT_EQ(strAfterChange, "A inactive");
    EXPECT_EQ(m_Machine.GetStateCount(), 1u);
    EXPECT_EQ(CRecordingState::Name(m_Machine.GetCurrentState()), "B");

    m_Machine.Update(0.1f);
    EXPECT_EQ(Take(), (Strings{"release A", "delete A", "update B"}));
}

TEST_F(StateMachineTest, ChangeStateOnEmptyOrInactiveMachine)
{
    m_Machine.Activate();
    Take();
    m_Machine.ChangeState<CRecordingState>(CNameParams("A"));
    EXPECT_EQ(Take(), (Strings{"init A", "enter A from null", "pushed A"}));
    m_Machine.Update(0.0f); // no dead state to delete
    EXPECT_EQ(Take(), Strings{"update A"});

    // Reported, then carried out all the same; nothing is entered while off.
    m_Machine.Deactivate();
    Take();
    TestSupport::CAssertionRecorder Recorder;
    m_Machine.ChangeState<CRecordingState>(CNameParams("B"));
    EXPECT_EQ(Recorder.GetReports(), Strings{"IsActive() failed\n  \nin  at line 0"});
    EXPECT_EQ(Take(), (Strings{"leave A to uninitialised", "init B", "pushed B"}));
    m_Machine.Activate();
    EXPECT_EQ(Take(), (Strings{"enter B from null", "activated"}));
}

TEST_F(StateMachineTest, PushTemplateInitialisesBeforeEntering)
{
    m_Machine.Activate();
    Push("A");
    Take();
    m_Machine.PushState<CRecordingState>(CNameParams("B"));
    EXPECT_EQ(Take(), (Strings{"init B", "enter B from A", "pushed B"}));
}

TEST_F(StateMachineTest, ParamsOfTheWrongClassAreFatal)
{
    m_Machine.Activate();
    Push("A");
    Take();
    TestSupport::CFatalThrows Throws;
    TestSupport::CAssertionRecorder Recorder;
    EXPECT_THROW(m_Machine.ChangeState<CRecordingState>(COtherParams()), TestSupport::CFatalThrown);
    EXPECT_TRUE(Recorder.Contains("Bad cast, object type is not this one"));
    EXPECT_THROW(m_Machine.PushState<CRecordingState>(COtherParams()), TestSupport::CFatalThrown);
}

TEST_F(StateMachineTest, PopFromInsideUpdateDeletesAtNextUpdate)
{
    m_Machine.Activate();
    Push("A");
    CRecordingState* pB = Push("B");
    pB->m_OnUpdate = [](CRecordingState& _Self) { _Self.GetStateMachine()->PopState(); };
    Take();

    m_Machine.Update(0.1f);
    EXPECT_EQ(Take(), (Strings{"update B", "leave B to A", "enter A from B"}));
    m_Machine.Update(0.1f);
    EXPECT_EQ(Take(), (Strings{"release B", "delete B", "update A"}));
}

TEST_F(StateMachineTest, DeadStatesGoMostRecentFirst)
{
    m_Machine.Activate();
    for (const char* szName : {"A", "B", "C"})
        Push(szName);
    CRecordingState* pTop = Push("D");
    pTop->m_OnUpdate = [](CRecordingState& _Self) {
        Base::CStateMachine* pMachine = _Self.GetStateMachine();
        pMachine->PopState();
        pMachine->PopState();
        pMachine->ChangeState<CRecordingState>(CNameParams("E"));
    };
    m_Machine.Update(0.0f);
    Take();
    m_Machine.Update(0.0f);
    EXPECT_EQ(Take(), (Strings{"release B", "delete B", "release C", "delete C", "release D",
                               "delete D", "update E"}));
}

TEST_F(StateMachineTest, InactiveUpdateDeletesDeadStatesAndKeepsDeferring)
{
    m_Machine.Activate();
    Push("A");
    Push("B");
    Push("C")->m_OnUpdate = [](CRecordingState& _Self) { _Self.GetStateMachine()->PopState(); };
    m_Machine.Update(0.0f);
    m_Machine.Deactivate();
    Take();

    EXPECT_FALSE(m_Machine.Update(0.0f));
    EXPECT_EQ(Take(), (Strings{"release C", "delete C"}));

    // The inactive update left the machine marked as updating.
    m_Machine.PopState();
    EXPECT_EQ(Take(), (Strings{"leave B to A", "enter A from B"}));
    m_Machine.Activate();
    m_Machine.Update(0.0f);
    EXPECT_EQ(Take(), (Strings{"activated", "release B", "delete B", "update A"}));
}

TEST_F(StateMachineTest, DestructionPopsFromTheTop)
{
    {
        CRecordingMachine Machine;
        Machine.Activate();
        Machine.PushState(new CRecordingState("A"));
        Machine.PushState(new CRecordingState("B"));
        Events().clear();
    }
    EXPECT_EQ(Take(), (Strings{"leave B to A", "enter A from B", "release B", "delete B",
                               "leave A to null", "release A", "delete A"}));
}

// A transition asked for inside a state's enter runs once that enter is
// over, so the last one asked for is what runs. A state made for a queued
// transition reads its block when it is asked for: the block lives only for
// that call.
TEST_F(StateMachineTest, TransitionAskedInsideEnterRunsAfterIt)
{
    const auto ChangeToC = [](Base::CStateMachine& _Machine) {
        _Machine.ChangeState<CRecordingState>(CNameParams("C"));
    };
    const auto PushC = [](Base::CStateMachine& _Machine) { _Machine.PushState<CRecordingState>(CNameParams("C")); };
    const auto Pop = [](Base::CStateMachine& _Machine) { _Machine.PopState(); };
    const struct
    {
        const char* m_szCase;
        bool m_bPushB; // else a change to B
        CReaction m_InsideB;
        Strings m_Events;
        Strings m_Stack; // from the top
    } aCases[] = {
        {"change to B, which changes to C", false, ChangeToC,
         {"leave A to uninitialised", "init B", "enter B from A", "init C", "pushed B", "leave B to C",
          "enter C from B", "pushed C"},
         {"C"}},
        {"push B, which pushes C", true, PushC,
         {"init B", "enter B from A", "init C", "pushed B", "enter C from B", "pushed C"},
         {"C", "B", "A"}},
        {"push B, which changes to C", true, ChangeToC,
         {"init B", "enter B from A", "init C", "pushed B", "leave B to C", "enter C from B", "pushed C"},
         {"C", "A"}},
        {"push B, which pops", true, Pop,
         {"init B", "enter B from A", "pushed B", "leave B to A", "enter A from B", "release B", "delete B"},
         {"A"}},
    };
    for (const auto& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szCase);
        m_Machine.Activate();
        Push("A");
        Take();
        EnterReactions()["B"] = Case.m_InsideB;
        if (Case.m_bPushB)
            m_Machine.PushState<CRecordingState>(CNameParams("B"));
        else
            m_Machine.ChangeState<CRecordingState>(CNameParams("B"));
        EXPECT_EQ(Take(), Case.m_Events);
        EXPECT_EQ(TakeStack(), Case.m_Stack);
        // Whatever was replaced goes at the next update, as usual.
        m_Machine.Update(0.0f);
        Take();
    }
}

// A pop asked for inside the leave of a state being popped runs after that
// pop: the state below is entered while it is on the stack, then popped in
// turn, and neither is deleted before the pop that left it is over.
TEST_F(StateMachineTest, PopAskedInsideLeaveRunsAfterIt)
{
    enum class ETrigger
    {
        Pop,
        PopAll,
        PopInsideUpdate,
    };
    const struct
    {
        const char* m_szCase;
        ETrigger m_Trigger;
        Strings m_Events; // the trigger's, then the next update's
    } aCases[] = {
        {"pop", ETrigger::Pop,
         {"leave C to B", "enter B from C", "release C", "delete C", "leave B to A", "enter A from B", "release B",
          "delete B", "update A"}},
        {"pop all", ETrigger::PopAll,
         {"leave C to B", "enter B from C", "release C", "delete C", "leave B to A", "enter A from B", "release B",
          "delete B", "leave A to null", "release A", "delete A"}},
        {"pop inside the update", ETrigger::PopInsideUpdate,
         {"update C", "leave C to B", "enter B from C", "leave B to A", "enter A from B", "release B", "delete B",
          "release C", "delete C", "update A"}},
    };
    for (const auto& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szCase);
        m_Machine.Activate();
        Push("A");
        Push("B");
        CRecordingState* pC = Push("C");
        LeaveReactions()["C"] = [](Base::CStateMachine& _Machine) { _Machine.PopState(); };
        Take();
        if (Case.m_Trigger == ETrigger::Pop)
            m_Machine.PopState();
        else if (Case.m_Trigger == ETrigger::PopAll)
            m_Machine.PopAllStates();
        else
        {
            pC->m_OnUpdate = [](CRecordingState& _Self) { _Self.GetStateMachine()->PopState(); };
            m_Machine.Update(0.0f);
        }
        m_Machine.Update(0.0f);
        EXPECT_EQ(Take(), Case.m_Events);
        TakeStack();
    }
}

// A state whose enter throws never reaches the stack; the machine still
// frees it (released first, as every state it made), however the state came:
// pushed or changed to directly, or queued inside another state's enter.
TEST_F(StateMachineTest, AStateWhoseEnterThrowsIsFreed)
{
    const struct
    {
        const char* m_szCase;
        std::function<void()> m_Ask;
    } aCases[] = {
        {"push", [this] { Push("B"); }},
        {"push of a made state", [this] { m_Machine.PushState<CRecordingState>(CNameParams("B")); }},
        {"change", [this] { m_Machine.ChangeState<CRecordingState>(CNameParams("B")); }},
        {"push queued inside an enter",
         [this]
         {
             EnterReactions()["C"] = [](Base::CStateMachine& _Machine)
             { _Machine.PushState<CRecordingState>(CNameParams("B")); };
             m_Machine.PushState<CRecordingState>(CNameParams("C"));
         }},
        {"change queued inside an enter",
         [this]
         {
             EnterReactions()["C"] = [](Base::CStateMachine& _Machine)
             { _Machine.ChangeState<CRecordingState>(CNameParams("B")); };
             m_Machine.PushState<CRecordingState>(CNameParams("C"));
         }},
    };
    for (const auto& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szCase);
        m_Machine.Activate();
        Push("A");
        Take();
        EnterReactions()["B"] = [](Base::CStateMachine&) { throw std::runtime_error("refused"); };
        EXPECT_THROW(Case.m_Ask(), std::runtime_error);
        m_Machine.Update(0.0f);
        const Strings Seen = Take();
        EXPECT_EQ(std::count(Seen.begin(), Seen.end(), "release B"), 1);
        EXPECT_EQ(std::count(Seen.begin(), Seen.end(), "delete B"), 1);
        EXPECT_NE(CRecordingState::Name(m_Machine.GetCurrentState()), "B");
        // The machine goes on.
        const std::string strTop = CRecordingState::Name(m_Machine.GetCurrentState());
        Push("D");
        EXPECT_EQ(Take(), (Strings{"enter D from " + strTop, "pushed D"}));
        TakeStack();
    }
}

// The same when the leave of the state a queued change replaces throws: the
// state it would have entered was made and given its block, and is freed.
TEST_F(StateMachineTest, AQueuedChangeWhoseOldStateThrowsOnLeaveFreesTheNewState)
{
    m_Machine.Activate();
    Push("A");
    EnterReactions()["C"] = [](Base::CStateMachine& _Machine)
    { _Machine.ChangeState<CRecordingState>(CNameParams("B")); };
    LeaveReactions()["C"] = [](Base::CStateMachine&) { throw std::runtime_error("refused"); };
    EXPECT_THROW(m_Machine.PushState<CRecordingState>(CNameParams("C")), std::runtime_error);
    m_Machine.Update(0.0f);
    const Strings Seen = Take();
    EXPECT_EQ(std::count(Seen.begin(), Seen.end(), "release B"), 1);
    EXPECT_EQ(std::count(Seen.begin(), Seen.end(), "delete B"), 1);
    EXPECT_EQ(CRecordingState::Name(m_Machine.GetCurrentState()), "A");
}

// A state entered as the machine is switched on may switch it off again:
// the machine ends off, and its owner hears of it after the switch-on, as it
// would had the switch-off been asked just after.
TEST_F(StateMachineTest, SwitchedOffFromTheEnterOfItsSwitchOnEndsOff)
{
    Push("A");
    Take();
    EnterReactions()["A"] = [](Base::CStateMachine& _Machine) { _Machine.Deactivate(); };
    m_Machine.Activate();
    EXPECT_FALSE(m_Machine.IsActive());
    EXPECT_EQ(Take(), (Strings{"enter A from null", "activated", "deactivated"}));
    m_Machine.Activate();
    EXPECT_TRUE(m_Machine.IsActive());
    EXPECT_EQ(Take(), Strings{"activated"});
}

// Switching the machine on or off inside a transition takes effect after it,
// as if asked just after: the state a change brings in is entered though the
// leave of the old one switched the machine off, and the state a pop brings
// back is entered once though the leave of the popped one switched it on.
TEST_F(StateMachineTest, SwitchAskedInsideATransitionRunsAfterIt)
{
    const struct
    {
        const char* m_szCase;
        bool m_bActive;
        std::function<void(Base::CStateMachine&)> m_Ask;
        CReaction m_InsideLeave;
        Strings m_Events;
        bool m_bActiveAfter;
    } aCases[] = {
        {"switched off by the leave of a change", true,
         [](Base::CStateMachine& _Machine) { _Machine.ChangeState<CRecordingState>(CNameParams("C")); },
         [](Base::CStateMachine& _Machine) { _Machine.Deactivate(); },
         {"leave B to uninitialised", "init C", "enter C from B", "pushed C", "deactivated"}, false},
        {"switched on by the leave of a pop", false, [](Base::CStateMachine& _Machine) { _Machine.PopState(); },
         [](Base::CStateMachine& _Machine) { _Machine.Activate(); },
         {"leave B to A", "enter A from B", "release B", "delete B", "activated"}, true},
    };
    for (const auto& Case : aCases)
    {
        SCOPED_TRACE(Case.m_szCase);
        {
            CRecordingMachine Machine;
            if (Case.m_bActive)
                Machine.Activate();
            Machine.PushState(new CRecordingState("A"));
            Machine.PushState(new CRecordingState("B"));
            Take();
            LeaveReactions()["B"] = Case.m_InsideLeave;
            Case.m_Ask(Machine);
            EXPECT_EQ(Take(), Case.m_Events);
            EXPECT_EQ(Machine.IsActive(), Case.m_bActiveAfter);
            EXPECT_TRUE(Machine.GetCurrentState()->IsActive());
        }
        Take();
    }
}

// A machine being destroyed takes no more switches: the state a pop brings
// back is entered once, though the leave of the popped one switched it on.
TEST_F(StateMachineTest, SwitchAskedWhileTheMachineEndsIsDropped)
{
    for (const bool bActive : {false, true})
    {
        SCOPED_TRACE(bActive ? "active" : "inactive");
        {
            CRecordingMachine Machine;
            if (bActive)
                Machine.Activate();
            Machine.PushState(new CRecordingState("A"));
            Machine.PushState(new CRecordingState("B"));
            Take();
            LeaveReactions()["B"] = [bActive](Base::CStateMachine& _Machine) {
                if (bActive)
                    _Machine.Deactivate();
                else
                    _Machine.Activate();
            };
            LeaveReactions()["A"] = [](Base::CStateMachine& _Machine) { _Machine.Activate(); };
        }
        EXPECT_EQ(Take(), (Strings{"leave B to A", "enter A from B", "release B", "delete B", "leave A to null",
                                   "release A", "delete A"}));
    }
}

TEST(StateTest, BaseStateBookkeeping)
{
    Base::CState State;
    EXPECT_TRUE(State.Init(nullptr));
    EXPECT_TRUE(State.Update(0.5f));
    EXPECT_FLOAT_EQ(State.GetTimeInState(), 0.5f);

    TestSupport::CAssertionRecorder Recorder;
    State.OnEnter(nullptr); // no machine yet
    EXPECT_EQ(Recorder.GetReports(), Strings{"m_pStateMachine failed\n  \nin  at line 0"});
    EXPECT_TRUE(State.IsActive());
    EXPECT_FLOAT_EQ(State.GetTimeInState(), 0.0f);
    State.OnLeave(nullptr);
    EXPECT_FALSE(State.IsActive());

    Base::CStateMachine Machine;
    State.SetStateMachine(&Machine);
    State.Release();
    EXPECT_EQ(State.GetStateMachine(), nullptr);
    EXPECT_TRUE(Machine.IsTypeOf(Base::CStateMachine::GetStaticType()));
    EXPECT_FALSE(Machine.IsTypeOf(Base::IUncopyable::GetStaticType()));
}
} // namespace
