// The thirteen states a tower goes through: set-up, idle and firing, the
// overclock cycle and the cool-down after it, frozen, disassembled by a
// saboteur and destroyed. Each plays its animation on entry and takes the
// animation's length as its duration. Their common update interrupts any
// interruptible state for a disassembly, swaps in the frozen state while the
// ice is complete, and otherwise runs the shoot timer (twice as fast while
// overclocked). The timers and the shot belong to the tower. A duration is
// never longer than the longest timed wait: an animation file may say one
// lasts for ages, and a tower in it for good would never work again, or
// never leave its tile.
#pragma once

#include "base/State.h"
#include "base/String.h"

namespace TD
{
class CTower;

class CTowerStateParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CTowerStateParams, Base::CStateParams)
public:
    CTowerStateParams() = default;
    explicit CTowerStateParams(CTower* _pTower) : m_pTower(_pTower) {}

    CTower* m_pTower = nullptr;
};

class CTowerState : public Base::CState
{
    BASE_DECLARE_TYPE(CTowerState, Base::CState)
public:
    // A block of another class is a fatal bad cast.
    bool Init(const Base::CStateParams* _pParams) override;
    // False when the state must do nothing more this frame.
    bool Update(float _fDeltaTime) override;
    void OnEnter(Base::CState* _pPreviousState) override;

    // Only the state that plays while the tower cools down at its own pace.
    virtual bool IgnoresCoolDownSpeed() const { return false; }
    virtual const char* GetAnimationName() const = 0;
    virtual bool CanBeDisassembled() const { return true; }
    // The same answers under the names the tower itself asks them by.
    bool KeepsAnimationSpeed() const { return IgnoresCoolDownSpeed(); }
    bool CanBeInterrupted() const { return CanBeDisassembled(); }

    CTower* GetTower() const { return m_pTower; }
    // The length of the animation played on entry, no longer than the
    // longest timed wait.
    float GetDuration() const { return m_fDuration; }
    const CTowerStateParams& GetParams() const { return m_Params; }
    // Again from its start, under the name the tower translates it to now,
    // and with that animation's length.
    void ReplayAnimation();

protected:
    bool IsAnimationOver() const { return GetTimeInState() >= m_fDuration; }
    // When ready: the best creep in range becomes the target; nothing found
    // keeps an earlier one.
    void AcquireTarget();
    // A target that is dead, escaping or leaving is forgotten.
    void DropLeavingTarget();
    // The shot of Fire and FireOverclocked: when ready, acquire and shoot,
    // then acquire again while still ready (a delay of 0 or less). False
    // when the shot's handlers took the tower off the field meanwhile: its
    // state then asks nothing more of it.
    bool FiringStep();
    bool IsReadyWithTarget() const;
    template <class TState>
    void GoTo();

    CTower* m_pTower = nullptr;
    CTowerStateParams m_Params;
    float m_fDuration = 0.0f;
};

class CTowerSetupState : public CTowerState
{
    BASE_DECLARE_TYPE(CTowerSetupState, CTowerState)
public:
    static constexpr const char* AnimationName = "Setup";
    const char* GetAnimationName() const override { return AnimationName; }
    bool Update(float _fDeltaTime) override;
};

class CTowerIdleState : public CTowerState
{
    BASE_DECLARE_TYPE(CTowerIdleState, CTowerState)
public:
    static constexpr const char* AnimationName = "Idle";
    const char* GetAnimationName() const override { return AnimationName; }
    bool Update(float _fDeltaTime) override;
};

class CTowerFireState : public CTowerState
{
    BASE_DECLARE_TYPE(CTowerFireState, CTowerState)
public:
    static constexpr const char* AnimationName = "Fire";
    const char* GetAnimationName() const override { return AnimationName; }
    bool Update(float _fDeltaTime) override;
    void OnEnter(Base::CState* _pPreviousState) override;
    void OnLeave(Base::CState* _pNextState) override;
};

class CTowerBeginOverclockedState : public CTowerState
{
    BASE_DECLARE_TYPE(CTowerBeginOverclockedState, CTowerState)
public:
    static constexpr const char* AnimationName = "BeginOverclocked";
    const char* GetAnimationName() const override { return AnimationName; }
    bool Update(float _fDeltaTime) override;
};

class CTowerIdleOverclockedState : public CTowerState
{
    BASE_DECLARE_TYPE(CTowerIdleOverclockedState, CTowerState)
public:
    static constexpr const char* AnimationName = "IdleOverclocked";
    const char* GetAnimationName() const override { return AnimationName; }
    bool Update(float _fDeltaTime) override;
};

class CTowerFireOverclockedState : public CTowerState
{
    BASE_DECLARE_TYPE(CTowerFireOverclockedState, CTowerState)
public:
    static constexpr const char* AnimationName = "FireOverclocked";
    const char* GetAnimationName() const override { return AnimationName; }
    bool Update(float _fDeltaTime) override;
};

class CTowerEndOverclockedState : public CTowerState
{
    BASE_DECLARE_TYPE(CTowerEndOverclockedState, CTowerState)
public:
    static constexpr const char* AnimationName = "EndOverclocked";
    const char* GetAnimationName() const override { return AnimationName; }
    bool Update(float _fDeltaTime) override;
};

class CTowerBeginDownState : public CTowerState
{
    BASE_DECLARE_TYPE(CTowerBeginDownState, CTowerState)
public:
    static constexpr const char* AnimationName = "BeginDown";
    const char* GetAnimationName() const override { return AnimationName; }
    bool Update(float _fDeltaTime) override;
    bool IgnoresCoolDownSpeed() const override { return true; }
};

class CTowerDownState : public CTowerState
{
    BASE_DECLARE_TYPE(CTowerDownState, CTowerState)
public:
    static constexpr const char* AnimationName = "Down";
    const char* GetAnimationName() const override { return AnimationName; }
    bool Update(float _fDeltaTime) override;
};

class CTowerEndDownState : public CTowerState
{
    BASE_DECLARE_TYPE(CTowerEndDownState, CTowerState)
public:
    static constexpr const char* AnimationName = "EndDown";
    const char* GetAnimationName() const override { return AnimationName; }
    bool Update(float _fDeltaTime) override;
    void OnLeave(Base::CState* _pNextState) override;
};

class CTowerFrozenState : public CTowerState
{
    BASE_DECLARE_TYPE(CTowerFrozenState, CTowerState)
public:
    static constexpr const char* AnimationName = "";
    const char* GetAnimationName() const override { return AnimationName; }
    bool Update(float _fDeltaTime) override;
    void OnEnter(Base::CState* _pPreviousState) override;
};

class CTowerDestructionState : public CTowerState
{
    BASE_DECLARE_TYPE(CTowerDestructionState, CTowerState)
public:
    static constexpr const char* AnimationName = "Destroy";
    const char* GetAnimationName() const override { return AnimationName; }
    bool Update(float _fDeltaTime) override;
    bool CanBeDisassembled() const override { return false; }
};

class CTowerDisassembleState : public CTowerState
{
    BASE_DECLARE_TYPE(CTowerDisassembleState, CTowerState)
public:
    static constexpr const char* AnimationName = "Disassembled";
    const char* GetAnimationName() const override { return AnimationName; }
    bool Update(float _fDeltaTime) override;
    bool CanBeDisassembled() const override { return false; }
};

// What every tower state plays, the frozen state's nothing aside.
inline constexpr const char* TowerStateAnimationNames[] = {
    CTowerSetupState::AnimationName,           CTowerIdleState::AnimationName,
    CTowerFireState::AnimationName,            CTowerBeginOverclockedState::AnimationName,
    CTowerIdleOverclockedState::AnimationName, CTowerFireOverclockedState::AnimationName,
    CTowerEndOverclockedState::AnimationName,  CTowerBeginDownState::AnimationName,
    CTowerDownState::AnimationName,            CTowerEndDownState::AnimationName,
    CTowerDestructionState::AnimationName,     CTowerDisassembleState::AnimationName};
} // namespace TD
