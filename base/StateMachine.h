// A stack of states of which only the top one runs. Pushing suspends the state
// below without leaving it; a state that leaves the stack during an update (or
// is replaced by ChangeState) is deleted at the start of the next update, so
// the code that caused the change can run to its end.
//
// A transition (push, change, pop) runs to its end before the next one
// starts: one asked for while another runs (from a state's Init, OnEnter,
// OnLeave or Release), and a switch on or off, waits and runs after it, in
// the order asked, as if
// asked just after it. So the last transition asked for is what runs, no
// state is entered once it has left the stack, and none is deleted while one
// of its own methods runs. Asked for from the top state's Update, a
// transition runs at once, as before.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "base/Assert.h"
#include "base/State.h"
#include "base/Uncopyable.h"

namespace Base
{
class CStateMachine : public IUncopyable
{
    BASE_DECLARE_ROOT_TYPE(CStateMachine)
public:
    CStateMachine() = default;
    // Pops the states from the top (each pop enters the one below), then
    // deletes the dead ones.
    ~CStateMachine() override;

    // False when the machine is inactive; otherwise updates the top state.
    virtual bool Update(float _fDeltaTime);

    CState* GetCurrentState() const { return m_StateStack.empty() ? nullptr : m_StateStack.back(); }
    unsigned GetStateCount() const { return static_cast<unsigned>(m_StateStack.size()); }
    bool IsActive() const { return m_bActive; }
    // True while a push, change or pop runs (a state's Init, OnEnter,
    // OnLeave or Release among them): whoever owns the machine must not
    // delete it then.
    bool IsInTransition() const { return m_bInTransition; }
    void Activate();
    void Deactivate();

    // The machine takes ownership of the state.
    void PushState(CState* _pState);
    void PopState();
    void PopAllStates();

    template <class T>
    void PushState(const CStateParams& _Params)
    {
        if (m_bDestroying)
            return;
        std::unique_ptr<T> pState(new T());
        pState->SetStateMachine(this);
        if (m_bInTransition)
        {
            QueueNewState(ETransition::Push, std::move(pState), _Params);
            return;
        }
        CTransitionScope Transition(*this);
        pState->Init(&_Params);
        EnterState(pState.release(), GetCurrentState());
        Transition.RunQueued();
    }

    // Replaces the top state by a new T. The old state is left before the new
    // one reads its block and is entered, and stays a valid object until the
    // next update deletes it. Asked for while another transition runs, the
    // new state reads its block at once (the block lives only for this call)
    // and the change waits for its turn.
    template <class T>
    void ChangeState(const CStateParams& _Params)
    {
        if (m_bDestroying)
            return;
        Assert(IsActive(), "IsActive()", "", 0);
        std::unique_ptr<T> pState(new T());
        pState->SetStateMachine(this);
        if (m_bInTransition)
        {
            QueueNewState(ETransition::Change, std::move(pState), _Params);
            return;
        }
        CTransitionScope Transition(*this);
        CState* pOldState = LeaveTopFor(pState.get());
        pState->Init(&_Params);
        EnterState(pState.release(), pOldState);
        Transition.RunQueued();
    }

protected:
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnStatePushed(CState* /*_pState*/) {}

    // Where the top state's pointer is kept, or null: an owner updating many
    // machines asks the memory for it (and then for the state) ahead of time.
    CState* const* GetTopStateSlot() const { return m_StateStack.empty() ? nullptr : &m_StateStack.back(); }

    // The last steps shared by the push and change operations.
    void EnterState(CState* _pState, CState* _pPreviousState);
    void DeleteDeadStates();

private:
    enum class ETransition : uint8_t
    {
        Push,
        Change,
        Pop,
        PopAll,
        Activate,
        Deactivate,
    };
    struct SQueuedTransition
    {
        ETransition m_Kind;
        // The state to push or change to, owned by the machine meanwhile.
        CState* m_pState;
    };

    // Marks a transition as running; the outermost one runs those asked for
    // meanwhile when it is over. An exception leaves them queued for the next
    // transition.
    class CTransitionScope
    {
    public:
        explicit CTransitionScope(CStateMachine& _Machine)
            : m_Machine(_Machine), m_bOutermost(!_Machine.m_bInTransition)
        {
            m_Machine.m_bInTransition = true;
        }
        ~CTransitionScope()
        {
            if (m_bOutermost)
                m_Machine.m_bInTransition = false;
        }
        CTransitionScope(const CTransitionScope&) = delete;
        CTransitionScope& operator=(const CTransitionScope&) = delete;
        void RunQueued()
        {
            if (m_bOutermost)
                m_Machine.RunQueuedTransitions();
        }

    private:
        CStateMachine& m_Machine;
        bool m_bOutermost;
    };

    // The switches themselves; Activate and Deactivate queue them when asked
    // for inside a transition.
    void SwitchOn();
    void SwitchOff();
    void Queue(ETransition _Kind, CState* _pState);
    // Queued before the state reads its block, so what its Init asks for
    // comes after it.
    void QueueNewState(ETransition _Kind, std::unique_ptr<CState> _pState, const CStateParams& _Params);
    void RunQueuedTransitions();
    // Takes the top off for a change to _pNewState and leaves it; the old top,
    // or null.
    CState* LeaveTopFor(CState* _pNewState);
    void PopTop();

    // Vectors, not deques: every actor is a machine, and a deque allocates two
    // blocks when constructed and spreads its ends over more cache lines,
    // which the update reads for each actor every frame.
    std::vector<CState*> m_StateStack;
    std::vector<CState*> m_DeadStates;
    // Made on the first transition asked for inside another: few machines
    // ever need one.
    std::unique_ptr<std::deque<SQueuedTransition>> m_pQueuedTransitions;
    bool m_bActive = false;
    bool m_bUpdating = false;
    bool m_bInTransition = false;
    // Nothing more is pushed or changed to while the states are popped for
    // good.
    bool m_bDestroying = false;
    // Set while the state entered by Activate runs its enter; a switch-off
    // asked meanwhile is told once the switch-on has been.
    bool m_bActivating = false;
    bool m_bOffAfterActivating = false;
};
} // namespace Base
