// A stack of states of which only the top one runs. Pushing suspends the state
// below without leaving it; a state that leaves the stack during an update (or
// is replaced by ChangeState) is deleted at the start of the next update, so
// the code that caused the change can run to its end.
#pragma once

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
    void Activate();
    void Deactivate();

    // The machine takes ownership of the state.
    void PushState(CState* _pState);
    void PopState();
    void PopAllStates();

    template <class T>
    void PushState(const CStateParams& _Params)
    {
        std::unique_ptr<T> pState(new T());
        pState->SetStateMachine(this);
        pState->Init(&_Params);
        PushState(pState.release());
    }

    // Replaces the top state by a new T. The old state is left before the new
    // one reads its block and is entered, and stays a valid object until the
    // next update deletes it.
    template <class T>
    void ChangeState(const CStateParams& _Params)
    {
        Assert(IsActive(), "IsActive()", "", 0);
        std::unique_ptr<T> pState(new T());
        pState->SetStateMachine(this);
        CState* pOldState = nullptr;
        if (!m_StateStack.empty())
        {
            pOldState = m_StateStack.back();
            m_StateStack.pop_back();
            // Queued before Init runs, so a block refused by the new state
            // cannot leak the old one.
            m_DeadStates.push_back(pOldState);
            pOldState->OnLeave(pState.get());
        }
        pState->Init(&_Params);
        EnterState(pState.release(), pOldState);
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
    // Vectors, not deques: every actor is a machine, and a deque allocates two
    // blocks when constructed and spreads its ends over more cache lines,
    // which the update reads for each actor every frame.
    std::vector<CState*> m_StateStack;
    std::vector<CState*> m_DeadStates;
    bool m_bActive = false;
    bool m_bUpdating = false;
};
} // namespace Base
