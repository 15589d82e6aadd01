// The zapper's states: resting in the GUI (cooling), being picked up, idle
// in the hand (cooling, showing the heat), firing (heating while hitting),
// being put down, and broken for the template's DownTime.
#pragma once

#include "base/State.h"
#include "td/actors/FamilyState.h"

namespace TD
{
class CZapper;

// What the zapper's states play: the cursor takes the animation.
namespace ZapperAnimation
{
inline constexpr const char* Idle = "Idle";
inline constexpr const char* OverHeating = "OverHeating";
inline constexpr const char* OverHeatingPlus = "OverHeatingPlus";
inline constexpr const char* Pickup = "Pickup";
inline constexpr const char* Fire = "Fire";
inline constexpr const char* Drop = "Drop";
inline constexpr const char* Broken = "Broken";
inline constexpr const char* AllNames[] = {Idle, OverHeating, OverHeatingPlus, Pickup, Fire, Drop, Broken};
} // namespace ZapperAnimation

class CZapperStateParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CZapperStateParams, Base::CStateParams)
public:
    explicit CZapperStateParams(CZapper* _pZapper = nullptr) : m_pZapper(_pZapper) {}
    CZapper* m_pZapper;
};

class CZapperState : public Base::CState
{
    BASE_DECLARE_TYPE(CZapperState, Base::CState)
public:
    // The longest a state waits for its animation (seconds), as long as the
    // actors on the field wait for theirs.
    static constexpr float LongestTimedWait = TD::LongestTimedWait;

    // A block of another class is a fatal bad cast.
    bool Init(const Base::CStateParams* _pParams) override;

protected:
    // Every change names the same zapper.
    template <class T>
    void ChangeTo();
    // "Idle", "OverHeating" or "OverHeatingPlus" by the overheat level;
    // nothing above 2.
    void ShowLevel();
    // Plays the animation and keeps its length, no longer than the longest
    // wait: an animation file may say it lasts for ages, and a zapper kept in
    // its pick-up would fire for good without heating, one kept in its drop
    // would never come to rest and cool.
    void PlayTimed(const char* _szName);

    CZapperStateParams m_Params;
    CZapper* m_pZapper = nullptr;
    // Of the animation a timed state (pick-up, drop) started on entering.
    float m_fLength = 0.0f;
};

TD_DECLARE_FAMILY_STATE(CZapperIdleInGUIState, CZapperState)
TD_DECLARE_FAMILY_STATE(CZapperGrabbState, CZapperState)
TD_DECLARE_FAMILY_STATE(CZapperIdleInHandState, CZapperState)
TD_DECLARE_FAMILY_STATE(CZapperFireState, CZapperState)
TD_DECLARE_FAMILY_STATE(CZapperDropState, CZapperState)

class CZapperBrokenState : public CZapperState
{
    BASE_DECLARE_TYPE(CZapperBrokenState, CZapperState)
public:
    bool Update(float _fDeltaTime) override;
    void OnEnter(Base::CState* _pPreviousState) override;
    // Leaving always repairs: the heat is emptied.
    void OnLeave(Base::CState* _pNextState) override;
};
} // namespace TD
