// The life of a cog: it appears (from a tower or from Barney), idles, warns
// before its life time runs out and vanishes, unless the hand grabs it; a
// grabbed cog flies to the cog counter, approaching it by 7 x dt of the
// remaining way each frame, and pays the player once it is within 4 pixels.
#pragma once

#include "td/actors/objects/ObjectState.h"

namespace TD
{
class CGear;

// Moves *_pCurrent towards *_pTarget by ratio x dt of the way into *_pOut
// and answers true; within the threshold it writes the target and answers
// false. A ratio or time step of 0 is reported; without an output, false.
bool Approach(const float* _pCurrent, float* _pTarget, float _fDeltaTime, float _fRatio, float _fThreshold,
              float* _pOut);

class CGearStateParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CGearStateParams, Base::CStateParams)
public:
    CGearStateParams() = default;
    explicit CGearStateParams(CGear* _pGear) : m_pGear(_pGear) {}

    CGear* m_pGear = nullptr;
};

class CGearState : public CObjectState<CGear, CGearStateParams, &CGearStateParams::m_pGear>
{
    BASE_DECLARE_TYPE(CGearState, Base::CState)
public:
    // Plays the state's animation.
    void OnEnter(Base::CState* _pPreviousState) override;

protected:
    virtual const char* GetAnimationName() const = 0;
};

class CGearSpawnState : public CGearState
{
    BASE_DECLARE_TYPE(CGearSpawnState, CGearState)
public:
    // Idle once the animation has played.
    bool Update(float _fDeltaTime) override;
};

class CGearSpawnFromTowerState : public CGearSpawnState
{
    BASE_DECLARE_TYPE(CGearSpawnFromTowerState, CGearSpawnState)
public:
    static constexpr const char* AnimationName = "SpawnFromTower";

protected:
    const char* GetAnimationName() const override { return AnimationName; }
};

class CGearSpawnFromBarneyState : public CGearSpawnState
{
    BASE_DECLARE_TYPE(CGearSpawnFromBarneyState, CGearSpawnState)
public:
    static constexpr const char* AnimationName = "SpawnFromBarney";

protected:
    const char* GetAnimationName() const override { return AnimationName; }
};

class CGearIdleState : public CGearState
{
    BASE_DECLARE_TYPE(CGearIdleState, CGearState)
public:
    static constexpr const char* AnimationName = "Idle";
    bool Update(float _fDeltaTime) override;

protected:
    const char* GetAnimationName() const override { return AnimationName; }
};

class CGearAlertState : public CGearState
{
    BASE_DECLARE_TYPE(CGearAlertState, CGearState)
public:
    static constexpr const char* AnimationName = "Alert";
    bool Update(float _fDeltaTime) override;

protected:
    const char* GetAnimationName() const override { return AnimationName; }
};

class CGearDespawnState : public CGearState
{
    BASE_DECLARE_TYPE(CGearDespawnState, CGearState)
public:
    static constexpr const char* AnimationName = "Despawn";
    bool Update(float _fDeltaTime) override;

protected:
    const char* GetAnimationName() const override { return AnimationName; }
};

class CGearGrabbedState : public CGearState
{
    BASE_DECLARE_TYPE(CGearGrabbedState, CGearState)
public:
    static constexpr const char* AnimationName = "Grabbed";
    bool Update(float _fDeltaTime) override;

protected:
    const char* GetAnimationName() const override { return AnimationName; }
};

class CGearGoToGUIState : public CGearState
{
    BASE_DECLARE_TYPE(CGearGoToGUIState, CGearState)
public:
    static constexpr const char* AnimationName = "TravelToGUI";
    // The cog counter's point: game parameters 15 and 16.
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;

protected:
    const char* GetAnimationName() const override { return AnimationName; }

private:
    float m_fTargetX = 0.0f;
    float m_fTargetY = 0.0f;
};

class CGearRegisterState : public CGearState
{
    BASE_DECLARE_TYPE(CGearRegisterState, CGearState)
public:
    static constexpr const char* AnimationName = "Register";
    // Pays the player (who may refuse a sum over the limit), then the cog goes.
    bool Update(float _fDeltaTime) override;

protected:
    const char* GetAnimationName() const override { return AnimationName; }
};
} // namespace TD
