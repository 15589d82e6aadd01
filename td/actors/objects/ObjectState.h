// What the state families of the map objects share: a state keeps a copy of
// its family's parameter block and the object the block names (a block of
// another class is a fatal bad cast), plays its animation, counts it out, and
// hands the block on to the next state.
#pragma once

#include "base/State.h"

namespace TD
{
template <class TObject, class TParams, TObject* TParams::*Field>
class CObjectState : public Base::CState
{
public:
    bool Init(const Base::CStateParams* _pParams) override
    {
        Base::CState::Init(_pParams);
        m_Params = Base::CState::GetParams<TParams>(_pParams);
        m_pObject = m_Params.*Field;
        return true;
    }
    const TParams& GetParams() const { return m_Params; }

protected:
    // The animation's length, or 0 without one.
    float Play(const char* _szName)
    {
        m_fLength = m_pObject != nullptr ? m_pObject->SetAnimation(_szName) : 0.0f;
        return m_fLength;
    }
    // Timed states act in the first update whose time in state reaches it.
    bool HasPlayed() const { return GetTimeInState() >= m_fLength; }
    template <class T>
    void Change()
    {
        // A copy: this state is left during the change.
        const TParams Params = m_Params;
        m_pObject->template ChangeState<T>(Params);
    }

    TObject* m_pObject = nullptr;
    TParams m_Params;
    float m_fLength = 0.0f;
};
} // namespace TD
