#include "td/level/LevelStates.h"

#include <utility>

#include "base/Assert.h"
#include "base/maths/Color.h"
#include "base/maths/MathsFunctions.h"
#include "gui/core/GuiManager.h"
#include "gui/forms/FadeForm.h"
#include "td/actors/GameServices.h"
#include "td/actors/cows/Cow.h"
#include "td/field/Map.h"
#include "td/level/CreepAssault.h"
#include "td/level/Level.h"
#include "td/level/ScenePreview.h"
#include "td/level/TDLevelInfo.h"
#include "td/player/Player.h"
#include "td/player/PlayerServices.h"
#include "td/player/Pointer.h"

namespace TD
{
namespace
{
constexpr float TravelDuration = 1.0f;
// The ship's scenes sit this far below the field while the camera fades to it.
constexpr float ShipDrop = 1024.0f;

float BarnWidth(const CLevel* _pLevel)
{
    return _pLevel->GetBarn() != nullptr ? _pLevel->GetBarn()->GetSize().x : 0.0f;
}

float ShipHeight(const CLevel* _pLevel)
{
    return _pLevel->GetShip() != nullptr ? _pLevel->GetShip()->GetSize().y : 0.0f;
}

// Untouched targets keep the objects where they are.
CLevelTravelStateParams StayingPut(CLevel* _pLevel)
{
    CLevelTravelStateParams Params(_pLevel);
    Params.m_fDuration = TravelDuration;
    if (_pLevel->GetMap() != nullptr)
        Params.m_MapTarget = _pLevel->GetMap()->GetPosition();
    if (_pLevel->GetBarn() != nullptr)
        Params.m_BarnTarget = _pLevel->GetBarn()->GetPosition();
    if (_pLevel->GetShip() != nullptr)
        Params.m_ShipTarget = _pLevel->GetShip()->GetPosition();
    return Params;
}

CFloat2 Slide(const CFloat2& _Current, const CFloat2& _Target, float _fDeltaTime, float _fRemaining, bool _bRound)
{
    CFloat2 Result;
    Maths::LinearInterpolation(_Current.x, _Target.x, _fDeltaTime, _fRemaining, &Result.x);
    Maths::LinearInterpolation(_Current.y, _Target.y, _fDeltaTime, _fRemaining, &Result.y);
    if (_bRound)
        Result = CFloat2(Maths::Round(Result.x), Maths::Round(Result.y));
    return Result;
}

// The play is over: nothing is held or taken into the hand until the next
// one, so the end dialog comes with the arrow, whatever the player clicks
// in the moment before it.
void CloseHand()
{
    CTYXPlayer* pPlayer = GetServicesPlayer();
    if (pPlayer != nullptr && pPlayer->GetPlayerHand() != nullptr)
        pPlayer->GetPlayerHand()->Close();
}

} // namespace

bool CLevelState::Init(const Base::CStateParams* _pParams)
{
    Base::CState::Init(_pParams);
    m_Params.m_pLevel = GetParams<CLevelStateParams>(_pParams).m_pLevel;
    return true;
}

// Travels ---------------------------------------------------------------------

bool CLevelTravelState::Init(const Base::CStateParams* _pParams)
{
    CLevelState::Init(_pParams);
    const CLevelTravelStateParams& Travel = GetParams<CLevelTravelStateParams>(_pParams);
    m_Travel.m_pLevel = Travel.m_pLevel;
    m_Travel.m_MapTarget = Travel.m_MapTarget;
    m_Travel.m_BarnTarget = Travel.m_BarnTarget;
    m_Travel.m_ShipTarget = Travel.m_ShipTarget;
    m_Travel.m_fDuration = Travel.m_fDuration;
    m_Travel.m_bFade = Travel.m_bFade;
    m_FadeInEnded.Set(this, &CLevelTravelState::OnFadeInEnded);
    return true;
}

void CLevelTravelState::OnEnter(Base::CState* _pPreviousState)
{
    CLevelState::OnEnter(_pPreviousState);
    m_bPlaced = false;
    if (!m_Travel.m_bFade)
        return;
    // A fade-in already running (a script's own) refuses this one with its
    // handler: the travel then keeps its own time under a cover not its own.
    if (GUI::CGuiManager* pGui = GetGameServices().GetGuiManager())
        pGui->FadeIn(CColor(0.0f, 0.0f, 0.0f, 1.0f), m_Travel.m_fDuration * 0.5f, &m_FadeInEnded, nullptr);
    else
        PlaceAtTargets();
}

void CLevelTravelState::LiftOwnCover()
{
    if (!m_FadeInEnded.IsSubscribed())
        return;
    if (GUI::CFadeForm* pFade = GUI::CFadeForm::GetFadeForm())
        pFade->FadeInEnded.RemoveSubscriber(&m_FadeInEnded);
    if (GUI::CGuiManager* pGui = GetGameServices().GetGuiManager())
        pGui->FadeOut(m_Travel.m_fDuration * 0.5f, nullptr);
}

void CLevelTravelState::OnLeave(Base::CState* _pNextState)
{
    LiftOwnCover();
    CLevelState::OnLeave(_pNextState);
}

void CLevelTravelState::OnFadeInEnded()
{
    // Told as the travel was being dropped: only the cover is still its own.
    if (IsActive())
        PlaceAtTargets();
    if (GUI::CGuiManager* pGui = GetGameServices().GetGuiManager())
        pGui->FadeOut(m_Travel.m_fDuration * 0.5f, nullptr);
}

void CLevelTravelState::PlaceAtTargets()
{
    if (std::exchange(m_bPlaced, true))
        return;
    CLevel* pLevel = GetLevel();
    if (pLevel->IsBarnAvailable() && pLevel->GetBarn() != nullptr)
        pLevel->GetBarn()->SetPosition(m_Travel.m_BarnTarget);
    if (pLevel->IsShipAvailable() && pLevel->GetShip() != nullptr)
        pLevel->GetShip()->SetPosition(m_Travel.m_ShipTarget);
    if (pLevel->GetMap() != nullptr)
        pLevel->GetMap()->SetPosition(m_Travel.m_MapTarget);
}

bool CLevelTravelState::Update(float _fDeltaTime)
{
    CLevelState::Update(_fDeltaTime);
    if (m_Travel.m_bFade)
    {
        // The cover's end never comes to a refused fade, nor to one whose
        // handlers another fade cleared: the jump then keeps the travel's
        // own time, and happens on arrival at the latest.
        if (!m_bPlaced && !m_FadeInEnded.IsSubscribed() && GetTimeInState() >= m_Travel.m_fDuration * 0.5f)
            PlaceAtTargets();
        if (!m_bPlaced && HasArrived())
        {
            LiftOwnCover();
            PlaceAtTargets();
        }
        return true;
    }
    CLevel* pLevel = GetLevel();
    const float fRemaining = m_Travel.m_fDuration - GetTimeInState();
    if (pLevel->IsBarnAvailable() && pLevel->GetBarn() != nullptr)
    {
        CBarn* pBarn = pLevel->GetBarn();
        pBarn->SetPosition(Slide(pBarn->GetPosition(), m_Travel.m_BarnTarget, _fDeltaTime, fRemaining, true));
    }
    if (pLevel->GetShip() != nullptr)
    {
        CShip* pShip = pLevel->GetShip();
        pShip->SetPosition(Slide(pShip->GetPosition(), m_Travel.m_ShipTarget, _fDeltaTime, fRemaining, false));
    }
    if (CMap* pMap = pLevel->GetMap())
        pMap->SetPosition(Slide(pMap->GetPosition(), m_Travel.m_MapTarget, _fDeltaTime, fRemaining, true));
    return true;
}

bool CLevelGoToBarnState::Update(float _fDeltaTime)
{
    CLevelTravelState::Update(_fDeltaTime);
    if (HasArrived())
        GetLevel()->ChangeState<CLevelSeeBarnState>(CLevelStateParams(GetLevel()));
    return true;
}

bool CLevelGoToShipState::Update(float _fDeltaTime)
{
    CLevelTravelState::Update(_fDeltaTime);
    if (HasArrived())
        GetLevel()->ChangeState<CLevelSeeShipState>(CLevelStateParams(GetLevel()));
    return true;
}

bool CLevelGoToFieldState::Update(float _fDeltaTime)
{
    CLevelTravelState::Update(_fDeltaTime);
    if (HasArrived())
        GetLevel()->ChangeState<CLevelSeeFieldState>(CLevelStateParams(GetLevel()));
    return true;
}

bool IsOpeningState(const Base::CState* _pState)
{
    return _pState != nullptr &&
           (_pState->IsTypeOf(CLevelTravelState::GetStaticType()) ||
            _pState->IsTypeOf(CLevelSeeFieldState::GetStaticType()) ||
            _pState->IsTypeOf(CLevelSeeBarnState::GetStaticType()) ||
            _pState->IsTypeOf(CLevelSeeShipState::GetStaticType()));
}

// Views -----------------------------------------------------------------------

bool CLevelSeeFieldState::Update(float _fDeltaTime)
{
    CLevelState::Update(_fDeltaTime);
    CLevel* pLevel = GetLevel();
    const LevelView::Type View = pLevel->GetRequestedView();
    if (View == LevelView::None)
    {
        // Previews over a level already started had the play waiting under
        // them: once they are over (stopped, not merely waiting for the view
        // the script asks next) it goes on where it was.
        if (pLevel->IsStarted() && pLevel->ArePreviewsStopped())
            pLevel->PopState();
        return false;
    }
    if (pLevel->ArePreviewsStopped())
    {
        pLevel->EndPreviews();
        return true;
    }
    const float fBarnWidth = BarnWidth(pLevel);
    const float fShipHeight = ShipHeight(pLevel);
    if (View == LevelView::Barn)
    {
        CLevelTravelStateParams Travel = StayingPut(pLevel);
        Travel.m_MapTarget = CFloat2(fBarnWidth - 1.0f, 0.0f);
        Travel.m_BarnTarget = CFloat2(0.0f, 0.0f);
        if (pLevel->IsShipAvailable())
            Travel.m_ShipTarget = CFloat2(0.0f, -fShipHeight);
        pLevel->ChangeState<CLevelGoToBarnState>(Travel);
    }
    else if (View == LevelView::Ship)
    {
        CLevelTravelStateParams Travel = StayingPut(pLevel);
        Travel.m_MapTarget = CFloat2(0.0f, fShipHeight + ShipDrop);
        if (pLevel->IsBarnAvailable())
            Travel.m_BarnTarget = CFloat2(-fBarnWidth, fShipHeight + ShipDrop);
        Travel.m_ShipTarget = CFloat2(0.0f, 0.0f);
        Travel.m_bFade = true;
        pLevel->ChangeState<CLevelGoToShipState>(Travel);
    }
    return true;
}

bool CLevelSeeBarnState::Update(float _fDeltaTime)
{
    CLevelState::Update(_fDeltaTime);
    CLevel* pLevel = GetLevel();
    const float fBarnWidth = BarnWidth(pLevel);
    const float fShipHeight = ShipHeight(pLevel);
    if (pLevel->GetRequestedView() == LevelView::Field)
    {
        CLevelTravelStateParams Travel = StayingPut(pLevel);
        Travel.m_MapTarget = CFloat2(0.0f, 0.0f);
        Travel.m_BarnTarget = CFloat2(-fBarnWidth, 0.0f);
        if (pLevel->IsShipAvailable())
            Travel.m_ShipTarget = CFloat2(0.0f, -fShipHeight);
        pLevel->ChangeState<CLevelGoToFieldState>(Travel);
    }
    else if (pLevel->GetRequestedView() == LevelView::Ship)
    {
        CLevelTravelStateParams Travel = StayingPut(pLevel);
        Travel.m_MapTarget = CFloat2(fBarnWidth - 1.0f, fShipHeight + ShipDrop);
        Travel.m_BarnTarget = CFloat2(0.0f, fShipHeight + ShipDrop);
        Travel.m_ShipTarget = CFloat2(0.0f, 0.0f);
        Travel.m_bFade = true;
        pLevel->ChangeState<CLevelGoToShipState>(Travel);
    }
    return true;
}

bool CLevelSeeShipState::Update(float _fDeltaTime)
{
    CLevelState::Update(_fDeltaTime);
    CLevel* pLevel = GetLevel();
    const float fBarnWidth = BarnWidth(pLevel);
    const float fShipHeight = ShipHeight(pLevel);
    CMap* pMap = pLevel->GetMap();
    CBarn* pBarn = pLevel->GetBarn();
    if (pLevel->GetRequestedView() == LevelView::Barn)
    {
        if (pBarn != nullptr)
            pBarn->SetPosition(CFloat2(0.0f, pBarn->GetPosition().y));
        if (pMap != nullptr)
            pMap->SetPosition(CFloat2(fBarnWidth - 10.0f, pMap->GetPosition().y));
        CLevelTravelStateParams Travel = StayingPut(pLevel);
        Travel.m_MapTarget = CFloat2(fBarnWidth - 1.0f, 0.0f);
        Travel.m_BarnTarget = CFloat2(0.0f, 0.0f);
        Travel.m_ShipTarget = CFloat2(0.0f, -fShipHeight);
        Travel.m_bFade = true;
        pLevel->ChangeState<CLevelGoToBarnState>(Travel);
    }
    else if (pLevel->GetRequestedView() == LevelView::Field)
    {
        const bool bBarn = pLevel->IsBarnAvailable();
        if (bBarn && pBarn != nullptr)
            pBarn->SetPosition(CFloat2(-fBarnWidth, pBarn->GetPosition().y));
        if (pMap != nullptr)
            pMap->SetPosition(CFloat2(0.0f, pMap->GetPosition().y));
        CLevelTravelStateParams Travel = StayingPut(pLevel);
        Travel.m_MapTarget = CFloat2(0.0f, 0.0f);
        if (bBarn)
            Travel.m_BarnTarget = CFloat2(-fBarnWidth, 0.0f);
        Travel.m_ShipTarget = CFloat2(0.0f, -fShipHeight);
        Travel.m_bFade = true;
        pLevel->ChangeState<CLevelGoToFieldState>(Travel);
    }
    return true;
}

// Flow ------------------------------------------------------------------------

bool CLevelStartState::Update(float _fDeltaTime)
{
    CLevelState::Update(_fDeltaTime);
    GetLevel()->ChangeState<CLevelLaunchFirstAssaultState>(m_Params);
    return true;
}

namespace
{
// The cow count is the map's: a cow leaves it as its carrier escapes with
// it, though its abduction still plays, so the lost test, the end screen and
// the statistics count the same cows at every moment.
bool IsLost(const CLevel* _pLevel)
{
    const CMap* pMap = _pLevel->GetMap();
    return pMap == nullptr || pMap->GetCowCount() == 0;
}

bool IsAssaultOver(const CLevel* _pLevel)
{
    const CCreepAssault* pAssault = _pLevel->GetCurrentAssault();
    return pAssault == nullptr || pAssault->IsOver();
}

// The next assault after one that is over: the last one, or another.
void LaunchNextAssault(CLevel* _pLevel, const CLevelStateParams& _Params)
{
    const bool bNextIsLast = _pLevel->IsNextToLastAssault();
    _pLevel->RecreateAssault();
    if (bNextIsLast)
        _pLevel->ChangeState<CLevelLaunchLastAssaultState>(_Params);
    else
        _pLevel->ChangeState<CLevelLaunchAssaultState>(_Params);
}
} // namespace

bool CLevelLaunchFirstAssaultState::Init(const Base::CStateParams* _pParams)
{
    CLevelState::Init(_pParams);
    CLevel* pLevel = GetLevel();
    pLevel->RecreateAssault();
    if (pLevel->GetCurrentAssault() != nullptr)
        pLevel->GetCurrentAssault()->Start();
    return true;
}

bool CLevelLaunchFirstAssaultState::Update(float _fDeltaTime)
{
    CLevelState::Update(_fDeltaTime);
    CLevel* pLevel = GetLevel();
    if (IsLost(pLevel))
        pLevel->ChangeState<CLevelLostState>(m_Params);
    else if (IsAssaultOver(pLevel))
    {
        if (pLevel->IsLastAssault())
            pLevel->ChangeState<CLevelWonState>(m_Params);
        else
            LaunchNextAssault(pLevel, m_Params);
    }
    return true;
}

void CLevelLaunchAssaultState::OnEnter(Base::CState* _pPreviousState)
{
    CLevelState::OnEnter(_pPreviousState);
    // Entered again as previews over the play end: the assault goes on.
    if (std::exchange(m_bLaunched, true))
        return;
    CLevel* pLevel = GetLevel();
    Base::Assert(!pLevel->IsLastAssault(), "!GetLevel()->IsLastAssault()", "", 0);
    if (pLevel->GetCurrentAssault() != nullptr)
        pLevel->GetCurrentAssault()->Start();
}

bool CLevelLaunchAssaultState::Update(float _fDeltaTime)
{
    CLevelState::Update(_fDeltaTime);
    CLevel* pLevel = GetLevel();
    if (IsLost(pLevel))
        pLevel->ChangeState<CLevelLostState>(m_Params);
    else if (IsAssaultOver(pLevel))
        LaunchNextAssault(pLevel, m_Params);
    return true;
}

void CLevelLaunchLastAssaultState::OnEnter(Base::CState* _pPreviousState)
{
    CLevelState::OnEnter(_pPreviousState);
    if (std::exchange(m_bLaunched, true))
        return;
    CLevel* pLevel = GetLevel();
    Base::Assert(pLevel->IsLastAssault(), "GetLevel()->IsLastAssault()", "", 0);
    if (pLevel->GetCurrentAssault() != nullptr)
        pLevel->GetCurrentAssault()->Start();
}

bool CLevelLaunchLastAssaultState::Update(float _fDeltaTime)
{
    CLevelState::Update(_fDeltaTime);
    CLevel* pLevel = GetLevel();
    if (IsLost(pLevel))
        pLevel->ChangeState<CLevelLostState>(m_Params);
    else if (IsAssaultOver(pLevel))
        pLevel->ChangeState<CLevelWonState>(m_Params);
    return true;
}

void CLevelEndState::OnEnter(Base::CState* _pPreviousState)
{
    CLevelState::OnEnter(_pPreviousState);
    CloseHand();
}

void CLevelWonState::OnEnter(Base::CState* _pPreviousState)
{
    CLevelEndState::OnEnter(_pPreviousState);
    GetLevel()->StopMusic();
}

bool CLevelWonState::Update(float _fDeltaTime)
{
    CLevelEndState::Update(_fDeltaTime);
    // Until the win is reported the lost test still comes first: a field
    // whose last cow went meanwhile has no herd to score, and is lost.
    if (IsLost(GetLevel()))
    {
        GetLevel()->ChangeState<CLevelLostState>(m_Params);
        return true;
    }
    if (GetTimeInState() >= ReportDelay)
    {
        m_bWaitOver = true;
        GetLevel()->PopState();
        return false;
    }
    return true;
}

void CLevelWonState::OnLeave(Base::CState* _pNextState)
{
    // The game hears the win and records what it opens. A level torn down
    // before then (the menu or a restart asked for in the meantime) has
    // reported that ending instead: the player never saw this one.
    if (m_bWaitOver)
        GetLevel()->ReportLevelWon();
    CLevelEndState::OnLeave(_pNextState);
}

void CLevelLostState::OnEnter(Base::CState* _pPreviousState)
{
    CLevelEndState::OnEnter(_pPreviousState);
    GetLevel()->StopMusic();
}

bool CLevelLostState::Update(float _fDeltaTime)
{
    CLevelEndState::Update(_fDeltaTime);
    if (GetTimeInState() < ReportDelay)
        return true;
    if (!std::exchange(m_bReported, true))
        GetLevel()->ReportLevelLost();
    // A handler of the report may have put a state over this one (previews
    // shown over the lost field): that one is not popped in its place, and
    // this one, should it ever come back on top, leaves without a second
    // report.
    if (GetLevel()->GetCurrentState() == this)
        GetLevel()->PopState();
    return false;
}
} // namespace TD
