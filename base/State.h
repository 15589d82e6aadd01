// A state of a state machine: entered, updated every frame with the elapsed
// time, left, then released and deleted by its machine. CStateParams is the
// start-up block a new state reads in Init.
#pragma once

#include "base/TypeInfo.h"

namespace Base
{
class CStateMachine;

// Each family of states derives its own block and adds its fields. Blocks live
// only for the call that creates the state: a state copies what it keeps.
class CStateParams
{
    BASE_DECLARE_ROOT_TYPE(CStateParams)
public:
    CStateParams() = default;
    virtual ~CStateParams() = default;
};

class CState
{
    BASE_DECLARE_ROOT_TYPE(CState)
public:
    CState() = default;
    virtual ~CState() = default;
    CState(const CState&) = delete;
    CState& operator=(const CState&) = delete;

    // The machine does not consult the results of Init and Update.
    virtual bool Init(const CStateParams* _pParams);
    virtual bool Update(float _fDeltaTime);
    // Called just before the machine deletes the state.
    virtual void Release();
    virtual void OnEnter(CState* _pPreviousState);
    virtual void OnLeave(CState* _pNextState);

    void SetStateMachine(CStateMachine* _pStateMachine) { m_pStateMachine = _pStateMachine; }
    CStateMachine* GetStateMachine() const { return m_pStateMachine; }
    float GetTimeInState() const { return m_fTimeInState; }
    bool IsActive() const { return m_bActive; }

protected:
    // The block a state expects: a missing block or one of another class is
    // a programming error and ends the program.
    template <class TParams>
    static const TParams& GetParams(const CStateParams* _pParams)
    {
        if (_pParams == nullptr)
            ReportBadCast();
        return *DynamicCast<TParams>(_pParams, true);
    }

private:
    float m_fTimeInState = 0.0f;
    CStateMachine* m_pStateMachine = nullptr;
    bool m_bActive = false;
};
} // namespace Base
