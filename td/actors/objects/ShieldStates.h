// The shield's states: Spawn, Idle, UnderFire (restarted by every new hit),
// and Destroy or End, which remove the shield when their animation has
// played unless the creep restored it meanwhile.
#pragma once

#include "td/actors/objects/ObjectState.h"

namespace TD
{
class CShield;

class CShieldStateParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CShieldStateParams, Base::CStateParams)
public:
    CShieldStateParams() = default;
    explicit CShieldStateParams(CShield* _pShield) : m_pShield(_pShield) {}

    CShield* m_pShield = nullptr;
};

class CShieldState : public CObjectState<CShield, CShieldStateParams, &CShieldStateParams::m_pShield>
{
    BASE_DECLARE_TYPE(CShieldState, Base::CState)
public:
    // Plays the state's animation.
    void OnEnter(Base::CState* _pPreviousState) override;
    // The block the next state is given.
    virtual const CShieldStateParams& GetParams() const { return m_Params; }

protected:
    virtual const char* GetAnimationName() const = 0;
    // Zapped: Destroy; ended: End. False when neither.
    bool LeaveOnRequest();
    // The update of Destroy and End: back to Idle when the creep restored
    // the shield, else the shield goes once the animation has played.
    void UpdateLeaving(float _fDeltaTime);
};

class CShieldSpawnState : public CShieldState
{
    BASE_DECLARE_TYPE(CShieldSpawnState, CShieldState)
public:
    static constexpr const char* AnimationName = "Spawn";
    bool Update(float _fDeltaTime) override;

protected:
    const char* GetAnimationName() const override { return AnimationName; }
};

class CShieldIdleState : public CShieldState
{
    BASE_DECLARE_TYPE(CShieldIdleState, CShieldState)
public:
    static constexpr const char* AnimationName = "Idle";
    // A restore has been acted on here: cleared, so that a later zap or end
    // removes the shield.
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;

protected:
    const char* GetAnimationName() const override { return AnimationName; }
};

class CShieldUnderFireState : public CShieldState
{
    BASE_DECLARE_TYPE(CShieldUnderFireState, CShieldState)
public:
    static constexpr const char* AnimationName = "UnderFire";
    // Clears the hit it shows.
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;

protected:
    const char* GetAnimationName() const override { return AnimationName; }
};

class CShieldDestroyState : public CShieldState
{
    BASE_DECLARE_TYPE(CShieldDestroyState, CShieldState)
public:
    static constexpr const char* AnimationName = "Destroy";
    bool Update(float _fDeltaTime) override;

protected:
    const char* GetAnimationName() const override { return AnimationName; }
};

class CShieldEndState : public CShieldState
{
    BASE_DECLARE_TYPE(CShieldEndState, CShieldState)
public:
    static constexpr const char* AnimationName = "End";
    bool Update(float _fDeltaTime) override;

protected:
    const char* GetAnimationName() const override { return AnimationName; }
};
} // namespace TD
