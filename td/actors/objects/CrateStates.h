// The crate's two states: Idle, and IdleGrabbed while the hand holds its
// object, listening to the build tool for the object being placed (the crate
// goes) or the tool being put away (back to Idle).
#pragma once

#include "td/actors/objects/Crate.h"
#include "td/actors/objects/ObjectState.h"

namespace TD
{
class CTDActorFromDeck;

class CCrateStateParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CCrateStateParams, Base::CStateParams)
public:
    CCrateStateParams() = default;
    explicit CCrateStateParams(CCrate* _pCrate) : m_pCrate(_pCrate) {}

    CCrate* m_pCrate = nullptr;
};

class CCrateState : public CObjectState<CCrate, CCrateStateParams, &CCrateStateParams::m_pCrate>
{
    BASE_DECLARE_TYPE(CCrateState, Base::CState)
};

class CCrateIdleState : public CCrateState
{
    BASE_DECLARE_TYPE(CCrateIdleState, CCrateState)
public:
    static constexpr const char* AnimationName = "Idle";
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
};

class CCrateIdleGrabbedState : public CCrateState, public ICrateToolListener
{
    BASE_DECLARE_TYPE(CCrateIdleGrabbedState, CCrateState)
public:
    static constexpr const char* AnimationName = "IdleGrabbed";
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
    void OnLeave(Base::CState* _pNextState) override;

    void OnToolDropped() override;
    void OnElementBuilt(CTDActorFromDeck* _pElement) override;
    void OnHandGone() override { m_pHand = nullptr; }

private:
    // The hand listened to, so the same one is left.
    ICrateHand* m_pHand = nullptr;
    bool m_bBuilt = false;
};
} // namespace TD
