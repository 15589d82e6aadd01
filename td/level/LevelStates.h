// The level's states on its one stack: first the camera states that show the
// field, the barn and the alien ship and travel between them before play,
// then the flow states that launch the assaults one after another and end
// the level as won or lost. Each reads the level's requests and flags on its
// own update.
#pragma once

#include "base/EventSubscriber.h"
#include "base/State.h"
#include "base/maths/Vector2.h"

namespace TD
{
class CLevel;

class CLevelStateParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CLevelStateParams, Base::CStateParams)
public:
    explicit CLevelStateParams(CLevel* _pLevel = nullptr) : m_pLevel(_pLevel) {}
    CLevel* m_pLevel;
};

class CLevelTravelStateParams : public CLevelStateParams
{
    BASE_DECLARE_TYPE(CLevelTravelStateParams, CLevelStateParams)
public:
    using CLevelStateParams::CLevelStateParams;
    CFloat2 m_MapTarget;
    CFloat2 m_BarnTarget;
    CFloat2 m_ShipTarget;
    float m_fDuration = 1.0f;
    // Through black instead of sliding.
    bool m_bFade = false;
};

class CLevelState : public Base::CState
{
    BASE_DECLARE_TYPE(CLevelState, Base::CState)
public:
    // A block of another class is a fatal bad cast.
    bool Init(const Base::CStateParams* _pParams) override;
    CLevel* GetLevel() const { return m_Params.m_pLevel; }

protected:
    CLevelStateParams m_Params;
};

class CLevelTravelState : public CLevelState
{
    BASE_DECLARE_TYPE(CLevelTravelState, CLevelState)
public:
    bool Init(const Base::CStateParams* _pParams) override;
    bool Update(float _fDeltaTime) override;
    void OnEnter(Base::CState* _pPreviousState) override;
    // Left under its fade-in (the level started or went away meanwhile): the
    // travel is dropped, its objects stay where they are and the cover lifts.
    void OnLeave(Base::CState* _pNextState) override;
    const CLevelTravelStateParams& GetTravel() const { return m_Travel; }

protected:
    // After the travel's own update: the arrival on the See state.
    bool HasArrived() const { return GetTimeInState() >= m_Travel.m_fDuration; }

private:
    void OnFadeInEnded();
    // The jump of a travel through black, once.
    void PlaceAtTargets();
    // Its fade-in's end still awaited: no longer, and the cover lifts.
    void LiftOwnCover();

    CLevelTravelStateParams m_Travel;
    Base::CEventMemberSubscriber<CLevelTravelState, void()> m_FadeInEnded;
    bool m_bPlaced = false;
};

// True for the states of the opening: the views and the travels between them.
bool IsOpeningState(const Base::CState* _pState);

#define TD_LEVEL_STATE(_Class, _Base)                                                              \
    class _Class : public _Base                                                                    \
    {                                                                                              \
        BASE_DECLARE_TYPE(_Class, _Base)                                                           \
    public:                                                                                        \
        bool Update(float _fDeltaTime) override;                                                   \
    };
TD_LEVEL_STATE(CLevelStartState, CLevelState)
TD_LEVEL_STATE(CLevelSeeFieldState, CLevelState)
TD_LEVEL_STATE(CLevelSeeBarnState, CLevelState)
TD_LEVEL_STATE(CLevelSeeShipState, CLevelState)
TD_LEVEL_STATE(CLevelGoToBarnState, CLevelTravelState)
TD_LEVEL_STATE(CLevelGoToShipState, CLevelTravelState)
TD_LEVEL_STATE(CLevelGoToFieldState, CLevelTravelState)
#undef TD_LEVEL_STATE

class CLevelLaunchFirstAssaultState : public CLevelState
{
    BASE_DECLARE_TYPE(CLevelLaunchFirstAssaultState, CLevelState)
public:
    bool Init(const Base::CStateParams* _pParams) override;
    bool Update(float _fDeltaTime) override;
};

class CLevelLaunchAssaultState : public CLevelState
{
    BASE_DECLARE_TYPE(CLevelLaunchAssaultState, CLevelState)
public:
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;

private:
    // Its assault is launched at the first enter only.
    bool m_bLaunched = false;
};

class CLevelLaunchLastAssaultState : public CLevelState
{
    BASE_DECLARE_TYPE(CLevelLaunchLastAssaultState, CLevelState)
public:
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;

private:
    // Its assault is launched at the first enter only.
    bool m_bLaunched = false;
};

class CLevelEndState : public CLevelState
{
    BASE_DECLARE_TYPE(CLevelEndState, CLevelState)
public:
    // The end waits this long before it is reported.
    static constexpr float ReportDelay = 1.2f;
    void OnEnter(Base::CState* _pPreviousState) override;
};

class CLevelWonState : public CLevelEndState
{
    BASE_DECLARE_TYPE(CLevelWonState, CLevelEndState)
public:
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;
    // The progression first, then the report; only when the wait is over.
    void OnLeave(Base::CState* _pNextState) override;

private:
    bool m_bWaitOver = false;
};

class CLevelLostState : public CLevelEndState
{
    BASE_DECLARE_TYPE(CLevelLostState, CLevelEndState)
public:
    void OnEnter(Base::CState* _pPreviousState) override;
    bool Update(float _fDeltaTime) override;

private:
    // The loss is reported once, whatever its handlers push over this state.
    bool m_bReported = false;
};
} // namespace TD
