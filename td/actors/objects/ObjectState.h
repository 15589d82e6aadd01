// What the state families of the map objects add to the family state base:
// the block the state was given, handed on whole to the next state.
#pragma once

#include "td/actors/FamilyState.h"

namespace TD
{
template <class TObject, class TParams, TObject* TParams::*Field>
class CObjectState : public CFamilyState<TParams, TObject, Field>
{
    using CBase = CFamilyState<TParams, TObject, Field>;

public:
    bool Init(const Base::CStateParams* _pParams) override
    {
        CBase::Init(_pParams);
        // Whole: a portal's block carries more than the obstacle.
        this->m_Params = Base::CState::GetParams<TParams>(_pParams);
        return true;
    }
    const TParams& GetParams() const { return this->m_Params; }

protected:
    template <class T>
    void Change()
    {
        // A copy: this state is left during the change.
        const TParams Params = this->m_Params;
        this->m_pActor->template ChangeState<T>(Params);
    }
};
} // namespace TD
