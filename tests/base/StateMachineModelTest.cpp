// The state machine against a small model of it: random sequences of pushes,
// changes and pops, asked for from outside, from the top state's update and
// from inside the states' enter and leave, compared step by step with what the
// model says (the calls in order, the stack).
#include "base/StateMachine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace
{
enum class EAsk : uint8_t
{
    Push,
    Change,
    Pop,
    PopAll,
};
// Unscoped, because the values index the hook arrays and HookCount gives their size.
enum EHook
{
    Enter,
    Leave,
    Update,
    HookCount,
};
// Every state that may be made, and what it asks for the first time each of
// its hooks runs (so that every sequence ends).
constexpr int MaxStates = 10;
using CAsks = std::vector<EAsk>;
struct SPlan
{
    // Indexed by state id, then by hook. Ids are given in order of creation, on the machine's side
    // and the model's alike.
    std::array<std::array<CAsks, HookCount>, MaxStates> m_Reactions;
    // From outside; Update for an update of the machine.
    std::vector<std::pair<bool, EAsk>> m_Steps;
};

SPlan MakePlan(uint32_t _uSeed)
{
    // The generator's output is fixed by the standard, and plain modulo is used in place of a
    // library distribution, whose results may differ between implementations. A seed thus means
    // the same plan everywhere.
    std::mt19937 Random(_uSeed);
    const auto Pick = [&](uint32_t _uCount) { return static_cast<uint32_t>(Random() % _uCount); };
    const auto PickAsk = [&] {
        // Pop-all seldom: it ends most sequences' interest.
        const uint32_t uRoll = Pick(10);
        // Of ten rolls, 0 to 2 push, 3 to 5 change, 6 to 8 pop and 9 pops all.
        return uRoll < 3 ? EAsk::Push : uRoll < 6 ? EAsk::Change : uRoll < 9 ? EAsk::Pop : EAsk::PopAll;
    };
    SPlan Plan;
    for (auto& Hooks : Plan.m_Reactions)
        for (CAsks& Asks : Hooks)
            for (uint32_t i = Pick(4); i > 1; --i) // none half the time, else one or two
                Asks.push_back(PickAsk());
    // Between 8 and 23 steps.
    for (uint32_t i = 8 + Pick(16); i > 0; --i)
    {
        const bool bUpdate = Pick(3) == 0;
        // The transition is drawn for an update step too, where it goes unused.
        Plan.m_Steps.emplace_back(bUpdate, PickAsk());
    }
    return Plan;
}

using CLog = std::vector<std::string>;

std::string Name(int _iId)
{
    return _iId < 0 ? "-" : std::to_string(_iId);
}

// ---- The machine under test ----

struct SRun
{
    const SPlan* m_pPlan = nullptr;
    CLog m_Log;
    // States made so far, and so the id of the next one. CModel counts the same way, and the logs
    // match only while both counts agree.
    int m_iMade = 0;
    std::array<std::array<bool, HookCount>, MaxStates> m_Fired{};
    // Misuse of a state's lifetime, which is noticed by the states themselves and not by comparing
    // calls.
    std::vector<std::string> m_Faults;
};
// The machine constructs the states without arguments, so they find their run here. It must be set
// before the first state is made and stay set until the last one is deleted.
SRun* g_pRun = nullptr;

// Declared early since the states call it, while its body needs the complete state type.
void Ask(Base::CStateMachine& _Machine, EAsk _Ask);

class CModelState : public Base::CState
{
    BASE_DECLARE_TYPE(CModelState, Base::CState)
public:
    CModelState() : m_iId(g_pRun->m_iMade++) {}
    ~CModelState() override
    {
        // Above 0 while Update, OnEnter or OnLeave of this state is still running further up the
        // call stack.
        if (m_iBusy > 0)
            g_pRun->m_Faults.push_back(Name(m_iId) + " deleted inside one of its methods");
        g_pRun->m_Log.push_back("delete " + Name(m_iId));
    }

    bool Init(const Base::CStateParams* _pParams) override
    {
        CState::Init(_pParams);
        g_pRun->m_Log.push_back("init " + Name(m_iId));
        return true;
    }
    bool Update(float _fDeltaTime) override
    {
        const SBusy Busy(*this);
        CState::Update(_fDeltaTime);
        g_pRun->m_Log.push_back("update " + Name(m_iId));
        React(EHook::Update);
        return true;
    }
    void Release() override
    {
        // The flag and the log line come before the base call and nothing follows it, so this
        // holds even if the base call ends the object's life.
        m_bReleased = true;
        g_pRun->m_Log.push_back("release " + Name(m_iId));
        CState::Release();
    }
    void OnEnter(CState* _pPrevious) override
    {
        const SBusy Busy(*this);
        if (m_bReleased)
            g_pRun->m_Faults.push_back(Name(m_iId) + " entered after its release");
        CState::OnEnter(_pPrevious);
        g_pRun->m_Log.push_back("enter " + Name(m_iId) + " from " + Name(Id(_pPrevious)));
        React(EHook::Enter);
    }
    void OnLeave(CState* _pNext) override
    {
        const SBusy Busy(*this);
        CState::OnLeave(_pNext);
        g_pRun->m_Log.push_back("leave " + Name(m_iId) + " to " + Name(Id(_pNext)));
        React(EHook::Leave);
    }

    static int Id(const CState* _pState)
    {
        // The cast holds because Ask is the one place that adds states, and it makes no other
        // type.
        return _pState != nullptr ? static_cast<const CModelState*>(_pState)->m_iId : -1;
    }

private:
    // A counter and not a flag, because calls on one state can nest: a change asked for in Update
    // runs the same state's OnLeave before Update returns.
    struct SBusy
    {
        explicit SBusy(CModelState& _State) : m_State(_State) { ++m_State.m_iBusy; }
        ~SBusy() { --m_State.m_iBusy; }
        CModelState& m_State;
    };

    void React(EHook _Hook)
    {
        bool& bFired = g_pRun->m_Fired[m_iId][_Hook];
        if (bFired)
            return;
        // Set before asking, since a transition may run the same hook of this state again, which
        // must then ask for nothing.
        bFired = true;
        // The machine may be gone once the state is released: read it first.
        Base::CStateMachine* pMachine = GetStateMachine();
        // The list is looked up once and belongs to the plan, so the loop itself reads nothing
        // from this state after the first transition.
        for (EAsk Asked : g_pRun->m_pPlan->m_Reactions[m_iId][_Hook])
            Ask(*pMachine, Asked);
    }

    int m_iId;
    int m_iBusy = 0;
    bool m_bReleased = false;
};

void Ask(Base::CStateMachine& _Machine, EAsk _Ask)
{
    // This block is gone when the function returns, so even a push that has to wait must have read
    // it by then. That is why the model logs "init" at the moment of asking.
    const Base::CStateParams Params;
    switch (_Ask)
    {
    case EAsk::Push:
        // Keeps ids inside the arrays of MaxStates entries. CModel::Ask has the same limit; beyond
        // it pushes and changes do nothing on either side.
        if (g_pRun->m_iMade < MaxStates)
            _Machine.PushState<CModelState>(Params);
        break;
    case EAsk::Change:
        if (g_pRun->m_iMade < MaxStates)
            _Machine.ChangeState<CModelState>(Params);
        break;
    case EAsk::Pop:
        _Machine.PopState();
        break;
    case EAsk::PopAll:
        _Machine.PopAllStates();
        break;
    }
}

// ---- The model ----

// What the machine should do, told as plainly as possible: a transition asked
// for while another runs waits in a queue and runs after it; a new state reads
// its block when it is asked for, or, outside a transition, as it is made
// (after the old top left, for a change).
class CModel
{
public:
    explicit CModel(const SPlan& _Plan) : m_Plan(_Plan) {}

    void Ask(EAsk _Ask)
    {
        // Comes before an id is taken: hooks that run during destruction ask in vain and make no
        // state.
        if (m_bDestroying)
            return;
        int iNew = -1;
        if (_Ask == EAsk::Push || _Ask == EAsk::Change)
        {
            if (m_iMade >= MaxStates)
                return;
            // Taken when asked for, even if the transition has to wait, since the real state is
            // constructed then.
            iNew = m_iMade++;
        }
        if (m_bInTransition)
        {
            if (iNew >= 0)
                m_Log.push_back("init " + Name(iNew));
            m_Queue.push_back({_Ask, iNew});
            return;
        }
        m_bInTransition = true;
        Run(_Ask, iNew, true);
        // The flag stays set while the queue is worked off, so transitions asked for by queued
        // ones join its end and do not nest.
        RunQueue();
        m_bInTransition = false;
    }

    void Update()
    {
        m_bUpdating = true;
        m_bInTransition = true;
        // States left over from earlier transitions go first, the last added before the others,
        // and ahead of the update of the top state.
        while (!m_Dead.empty())
        {
            const int iId = m_Dead.back();
            m_Dead.pop_back();
            m_Log.push_back("release " + Name(iId));
            m_Log.push_back("delete " + Name(iId));
        }
        RunQueue();
        // Cleared before the top state's update, so what that update asks for runs at once and not
        // through the queue.
        m_bInTransition = false;
        if (!m_Stack.empty())
        {
            // Kept in a local because the reaction may change the stack.
            const int iTop = m_Stack.back();
            m_Log.push_back("update " + Name(iTop));
            React(iTop, EHook::Update);
        }
        // Set until here, so a state popped by its own update goes to m_Dead and is not deleted
        // while that update runs.
        m_bUpdating = false;
    }

    void Destroy()
    {
        m_bDestroying = true;
        m_bInTransition = true;
        // Each pop still enters the state below before that one is popped in turn. What those
        // hooks ask for is dropped by Ask.
        while (!m_Stack.empty())
            PopOne();
        m_bUpdating = false;
        // Old tops replaced since the last update are still waiting here and go last.
        while (!m_Dead.empty())
        {
            const int iId = m_Dead.back();
            m_Dead.pop_back();
            m_Log.push_back("release " + Name(iId));
            m_Log.push_back("delete " + Name(iId));
        }
    }

    int Top() const { return m_Stack.empty() ? -1 : m_Stack.back(); }

    std::vector<int> m_Stack;
    CLog m_Log;

private:
    struct SQueued
    {
        EAsk m_Ask;
        int m_iNew;
    };

    void RunQueue()
    {
        while (!m_Queue.empty())
        {
            // Copied, because the entry is removed before it runs and its hooks may append to the
            // queue.
            const SQueued Queued = m_Queue.front();
            m_Queue.pop_front();
            Run(Queued.m_Ask, Queued.m_iNew, false);
        }
    }

    void Run(EAsk _Ask, int _iNew, bool _bAskedNow)
    {
        switch (_Ask)
        {
        case EAsk::Push:
        {
            if (_bAskedNow)
                m_Log.push_back("init " + Name(_iNew));
            const int iPrevious = Top();
            // The new state joins the stack after its enter hook. A push sends no leave to the
            // state it covers.
            EnterHook(_iNew, iPrevious);
            m_Stack.push_back(_iNew);
            break;
        }
        case EAsk::Change:
        {
            const int iOld = Top();
            // With an empty stack a change works like a push, entering from no state.
            if (iOld >= 0)
            {
                m_Stack.pop_back();
                // A replaced state always waits for the next update or the destruction, whereas a
                // popped one can go at once.
                m_Dead.push_back(iOld);
                m_Log.push_back("leave " + Name(iOld) + " to " + Name(_iNew));
                React(iOld, EHook::Leave);
            }
            if (_bAskedNow)
                m_Log.push_back("init " + Name(_iNew));
            EnterHook(_iNew, iOld);
            m_Stack.push_back(_iNew);
            break;
        }
        case EAsk::Pop:
            PopOne();
            break;
        case EAsk::PopAll:
            // With 0, 1, 2 on the stack: 2 leaves to 1, 1 is entered from 2, 2 is released and
            // deleted, then the same with 1 and 0, and 0 leaves to none.
            while (!m_Stack.empty())
                PopOne();
            break;
        }
    }

    void PopOne()
    {
        // Popping an empty stack is no error and logs nothing.
        if (m_Stack.empty())
            return;
        const int iOld = m_Stack.back();
        m_Stack.pop_back();
        const int iNewTop = Top();
        m_Log.push_back("leave " + Name(iOld) + " to " + Name(iNewTop));
        React(iOld, EHook::Leave);
        // The uncovered state is entered before the popped one is released, so it can still be
        // handed the old state.
        if (iNewTop >= 0)
            EnterHook(iNewTop, iOld);
        if (m_bUpdating)
        {
            m_Dead.push_back(iOld);
            return;
        }
        m_Log.push_back("release " + Name(iOld));
        m_Log.push_back("delete " + Name(iOld));
    }

    void EnterHook(int _iId, int _iPrevious)
    {
        m_Log.push_back("enter " + Name(_iId) + " from " + Name(_iPrevious));
        React(_iId, EHook::Enter);
    }

    void React(int _iId, EHook _Hook)
    {
        if (m_Fired[_iId][_Hook])
            return;
        m_Fired[_iId][_Hook] = true;
        // From enter and leave these land in the queue, as a transition is running; from an update
        // they run straight away.
        for (EAsk Asked : m_Plan.m_Reactions[_iId][_Hook])
            Ask(Asked);
    }

    const SPlan& m_Plan;
    std::deque<SQueued> m_Queue;
    // States off the stack but not yet released; the back goes first.
    std::vector<int> m_Dead;
    std::array<std::array<bool, HookCount>, MaxStates> m_Fired{};
    int m_iMade = 0;
    bool m_bInTransition = false;
    bool m_bUpdating = false;
    bool m_bDestroying = false;
};

// Runs one sequence on both; the first difference, or empty.
std::string Compare(uint32_t _uSeed)
{
    const SPlan Plan = MakePlan(_uSeed);
    SRun Run;
    Run.m_pPlan = &Plan;
    g_pRun = &Run;
    CModel Model(Plan);
    std::string strDifference;
    // Keeps the first difference and ignores later ones. Faults come before the log, as a lifetime
    // error explains more than a differing call. Both logs are emptied, so every step is compared
    // alone.
    const auto Check = [&](size_t _uStep) {
        if (!strDifference.empty())
            return;
        if (!Run.m_Faults.empty())
            strDifference = Run.m_Faults.front();
        else if (Run.m_Log != Model.m_Log)
            strDifference = "calls " + testing::PrintToString(Run.m_Log) + " where the model has " +
                            testing::PrintToString(Model.m_Log);
        if (!strDifference.empty())
            strDifference = "seed " + std::to_string(_uSeed) + ", step " + std::to_string(_uStep) + ": " +
                            strDifference;
        Run.m_Log.clear();
        Model.m_Log.clear();
    };
    {
        // In a block of its own, so that the destructor's calls are logged before the last check
        // and while g_pRun is still set.
        Base::CStateMachine Machine;
        Machine.Activate();
        for (size_t uStep = 0; uStep < Plan.m_Steps.size() && strDifference.empty(); ++uStep)
        {
            const auto& [bUpdate, Asked] = Plan.m_Steps[uStep];
            if (bUpdate)
            {
                Machine.Update(0.0f);
                Model.Update();
            }
            else
            {
                Ask(Machine, Asked);
                Model.Ask(Asked);
            }
            Check(uStep);
            // The size and the top id are compared here; the states further down show in the logs
            // when they are uncovered.
            if (strDifference.empty() && (Machine.GetStateCount() != Model.m_Stack.size() ||
                                          CModelState::Id(Machine.GetCurrentState()) != Model.Top()))
                strDifference = "seed " + std::to_string(_uSeed) + ", step " + std::to_string(uStep) +
                                ": the stack differs";
        }
        // The machine is destroyed just after this, at the closing brace. The order of the two
        // does not matter, because the logs are compared once both are done.
        Model.Destroy();
    }
    // A state that was not deleted shows up here as a missing "delete" line.
    Check(Plan.m_Steps.size());
    g_pRun = nullptr;
    return strDifference;
}

TEST(StateMachineModelTest, NestedTransitionsMatchTheModel)
{
    // Fixed seeds: every run plays the same sequences.
    constexpr uint32_t SequenceCount = 4000;
    for (uint32_t uSeed = 1; uSeed <= SequenceCount; ++uSeed)
    {
        // The text names the seed and the step, which is enough to play a failing sequence again
        // by itself.
        const std::string strDifference = Compare(uSeed);
        ASSERT_TRUE(strDifference.empty()) << strDifference;
    }
}
} // namespace
