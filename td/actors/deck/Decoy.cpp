/*
 * Moves a decoy from idle through grabbed to carried, and from there back to idle by way of a
 * drop, or to an end state that removes it. Grab changes the state at once, while Drop and Release
 * only update the carrier link and a count or flag, which the carried state reads in its next
 * Update to choose what follows. The links to the carrier and the pasture run both ways, and
 * LeaveCarrier and GiveUpPasture cut both ends. The drop count also selects the animation names.
 */
#include "td/actors/deck/Decoy.h"

#include "base/Assert.h"
#include "base/maths/RandomGenerator.h"
#include "td/actors/TDActorState.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"

namespace TD
{
namespace
{
// Game parameter id.
constexpr uint32_t ParamDropLimit = 43;
// Decoys draw among the cows (0x4000) at their height, not over the units
// like the other deck objects.
constexpr uint32_t DeckObjectBit = 0x8000;
constexpr uint32_t DecoyBits = 0x24000;

uint32_t ReadDropLimit()
{
    const float fLimit = GetGameServices().GetGameParam(ParamDropLimit);
    // No number or below 1: it breaks at the first drop, as a limit of 0
    // would.
    if (!(fLimit >= 1.0f))
        return 0;
    // Converting a float of 2^32 or more to uint32_t is undefined, so the value is capped at the
    // largest float below it, which is 0xFFFFFF00. Fractions are cut: 3.7 allows 3.
    return fLimit >= 4294967040.0f ? 0xFFFFFF00u : static_cast<uint32_t>(fLimit);
}
} // namespace

// The limit is read once per decoy, so a later change of the parameter does not reach those
// already built.
CDecoy::CDecoy(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template)
    : CDeckObject(_Template), m_uMaxDropCount(ReadDropLimit())
{
}

CDecoy::~CDecoy()
{
    // The states leave while the decoy is whole.
    PopAllStates();
    // The pasture's occupant pointer and the carrier's hold on the decoy would otherwise outlast
    // it.
    LeaveCarrier();
    GiveUpPasture();
}

void CDecoy::OnActivate()
{
    CDeckObject::OnActivate();
    CMap* pMap = GetMap();
    if (pMap == nullptr || !pMap->HasGrid())
        return;
    const STileCoord Tile = GetWatchedTile();
    CPasture* pPasture = pMap->GetPasture(Tile.m_uRow, Tile.m_uColumn);
    // A cow standing there keeps its pasture: two objectives never share one.
    if (pPasture == nullptr || (pPasture->m_pOccupant != nullptr && pPasture->m_pOccupant != this))
        return;
    // Both ends are set together; GiveUpPasture relies on the occupant to know whether the pasture
    // is still this decoy's.
    pPasture->m_pOccupant = this;
    m_pPasture = pPasture;
}

void CDecoy::Start()
{
    CDeckObject::Start();
    // The set-up state is not a CDecoyState, so entering it does not clear this flag, which starts
    // out true. Entering idle sets it again.
    m_bDismantlable = false;
}

void CDecoy::OnSetupDone()
{
    ChangeState<CDecoyIdleState>(CDecoyStateParams(this));
}

// A carried decoy is not offered to a second creep, and the broken flag covers the time an end
// animation is still playing.
bool CDecoy::IsAvailable() const
{
    // Pulled in by a vacuum it is on its way out, as one destroyed is.
    return m_pCarrier == nullptr && IsActive() && !m_bReleased && !m_bBroken && !IsDestroyed() && !IsVacuumed();
}

void CDecoy::TurnIntoGear()
{
    if (IsDestroyed() || IsPendingDestruction() || !IsActive())
        return;
    // The links are cut before the base call, while the decoy is still in a normal state.
    LeaveCarrier();
    GiveUpPasture();
    CDeckObject::TurnIntoGear();
}

void CDecoy::Release()
{
    LeaveCarrier();
    m_bReleased = true;
}

void CDecoy::Grab(CCreep* _pCreep)
{
    // A new creep takes over only after the old one has forgotten the decoy; the same creep
    // grabbing again keeps its link.
    if (m_pCarrier != _pCreep)
        LeaveCarrier();
    m_pCarrier = _pCreep;
    if (_pCreep != nullptr)
        _pCreep->HoldObjective(this);
    ChangeState<CDecoyGrabbedState>(CDecoyStateParams(this));
    // Nothing worth shooting at: the creep only carries a dummy.
    if (_pCreep != nullptr)
        _pCreep->SetThreat(0.0f);
    // The pasture is free from the moment of the grab, and a later drop does not claim it back.
    GiveUpPasture();
}

void CDecoy::Grab(CCreep* _pCreep, uint32_t /*_uIndex*/)
{
    // The boss breaks it where it stands; should the boss have taken it as
    // its load, it is let go, as nothing is carried.
    if (_pCreep != nullptr)
        _pCreep->ForgetObjective(this);
    ChangeState<CDecoyDestroyedByBossState>(CDecoyStateParams(this));
    // The pasture is given up as the breaking starts, without waiting for the animation to end.
    GiveUpPasture();
}

void CDecoy::Drop()
{
    // Only the count and the link change here. A drop during the grabbed animation therefore takes
    // effect once that animation is over and the carried state updates.
    ++m_uDropCount;
    LeaveCarrier();
}

void CDecoy::MoveAlongPath(float /*_fDistance*/)
{
    FollowCarrier();
}

void CDecoy::SetPathPosition(float /*_fDistance*/)
{
    FollowCarrier();
}

void CDecoy::FollowCarrier()
{
    // The distance along the path is ignored by both callers; without a carrier the decoy stays
    // where it is.
    if (m_pCarrier != nullptr)
        SetPosition(m_pCarrier->GetPosition());
}

void CDecoy::LeaveCarrier()
{
    // Both forget each other, whichever goes first.
    CCreep* pCarrier = m_pCarrier;
    // Cleared before the creep is told, so that a call back into LeaveCarrier finds no carrier and
    // stops there.
    m_pCarrier = nullptr;
    if (pCarrier != nullptr)
        pCarrier->ForgetObjective(this);
}

void CDecoy::GiveUpPasture()
{
    // The occupant is cleared only if it is still this decoy, so another objective's claim
    // survives. Calling this twice is harmless.
    if (m_pPasture != nullptr && m_pPasture->m_pOccupant == this)
        m_pPasture->m_pOccupant = nullptr;
    m_pPasture = nullptr;
}

Base::CString CDecoy::TranslateAnimationName(const Base::CString& _strName) const
{
    return NameAfterDrops(_strName, m_uDropCount);
}

Base::CString CDecoy::NameAfterDrops(const Base::CString& _strName, uint32_t _uDrops)
{
    if (_uDrops == 0)
        return _strName;
    // After two drops "Idle" becomes "IdleUsedLevel2".
    return _strName + "UsedLevel" + Base::ConvertToString(_uDrops);
}

void CDecoy::ListAnimationNames(CAnimationNames& _Names) const
{
    CDeckObject::ListAnimationNames(_Names);
    // The upper bound is the limit itself, because Drop raises the count before the breaking
    // animation plays: with a limit of 2 that is "DestroyedUsedLevel2".
    _Names.AddTranslated({IdleAnimation, GrabbedAnimation, CarriedAnimation, DroppedAnimation, AbductionAnimation,
                          DestroyedAnimation, DestroyedByBossAnimation, CarriedTeleportInAnimation,
                          CarriedTeleportOutAnimation, RocketJumpAnimation, LandedAnimation,
                          CDeckObjectDestructionState::AnimationName, CTDActorVacuumedState::AnimationName},
                         0, m_uMaxDropCount, &CDecoy::NameAfterDrops);
}

void CDecoy::UpdateRenderKey()
{
    CDeckObject::UpdateRenderKey();
    // The base has just set 0x8000, so it is cleared before the decoy's own bits go in: 0x18000
    // becomes 0x34000.
    SetRenderKey((GetRenderKey() & ~DeckObjectBit) | DecoyBits);
}

void CDecoyState::OnEnter(Base::CState* _pPreviousState)
{
    Base::CState::OnEnter(_pPreviousState);
    if (m_pActor != nullptr)
        m_pActor->SetDismantlable(false);
}

void CDecoyIdleState::OnEnter(Base::CState* _pPreviousState)
{
    CDecoyState::OnEnter(_pPreviousState);
    const float fLength = m_pActor->SetAnimation(CDecoy::IdleAnimation);
    // With no state before it, the loop starts at a random time, so decoys entering this way do
    // not move in step. A length of 2 seconds gives a start between 0 and 2.
    if (_pPreviousState == nullptr)
    {
        BASE_ASSERT_MSG(0.0f <= fLength, "_lowBound <= _highBound");
        m_pActor->SetAnimationTime(
            Maths::CRandomGenerator::GetInstance().GetValue(Maths::CRange<float>(0.0f, fLength)));
    }
    // Has to come after the base OnEnter, which has just forbidden dismantling.
    m_pActor->SetDismantlable(true);
}

bool CDecoyIdleState::Update(float _fDeltaTime)
{
    CDecoyState::Update(_fDeltaTime);
    // Idle has no end of its own; it lasts until a call from outside, such as Grab, changes the
    // state.
    return true;
}

void CDecoyGrabbedState::OnEnter(Base::CState* _pPreviousState)
{
    CDecoyState::OnEnter(_pPreviousState);
    PlayTimed(CDecoy::GrabbedAnimation);
}

bool CDecoyGrabbedState::Update(float _fDeltaTime)
{
    CDecoyState::Update(_fDeltaTime);
    if (!IsAnimationOver())
        return true;
    // The same parameters go on to the next state, so it acts on the same decoy. False follows
    // because this state has been left.
    m_pActor->ChangeState<CDecoyCarriedState>(m_Params);
    return false;
}

void CDecoyCarriedState::OnEnter(Base::CState* _pPreviousState)
{
    CDecoyState::OnEnter(_pPreviousState);
    m_pActor->SetAnimation(CDecoy::CarriedAnimation);
}

bool CDecoyCarriedState::Update(float _fDeltaTime)
{
    CDecoyState::Update(_fDeltaTime);
    // Release is tested first because it clears the carrier too and would otherwise pass for a
    // drop. With a limit of 3, drops 1 and 2 lead to the dropped state and drop 3 destroys it;
    // limits of 0 and 1 both break it at the first.
    if (m_pActor->IsReleased())
        m_pActor->ChangeState<CDecoyAbductedState>(m_Params);
    else if (m_pActor->GetCarrier() == nullptr && m_pActor->GetDropCount() < m_pActor->GetMaxDropCount())
        m_pActor->ChangeState<CDecoyDroppedState>(m_Params);
    else if (m_pActor->GetCarrier() == nullptr)
        m_pActor->ChangeState<CDecoyDestroyedState>(m_Params);
    else
        return true;
    return false;
}

void CDecoyDroppedState::OnEnter(Base::CState* _pPreviousState)
{
    CDecoyState::OnEnter(_pPreviousState);
    // The decoy has no carrier and is not broken here, so a creep may grab it again before the
    // animation ends.
    PlayTimed(CDecoy::DroppedAnimation);
}

bool CDecoyDroppedState::Update(float _fDeltaTime)
{
    CDecoyState::Update(_fDeltaTime);
    if (!IsAnimationOver())
        return true;
    m_pActor->ChangeState<CDecoyIdleState>(m_Params);
    return false;
}

// The end states share this body: marked broken on entry so that no creep picks it up, then
// removed once the timed animation is over.
#define TD_DECOY_END_STATE(_Class, _Animation)                                                     \
    void _Class::OnEnter(Base::CState* _pPreviousState)                                            \
    {                                                                                              \
        CDecoyState::OnEnter(_pPreviousState);                                                     \
        m_pActor->SetBroken();                                                                     \
        PlayTimed(_Animation);                                                                     \
    }                                                                                              \
    bool _Class::Update(float _fDeltaTime)                                                         \
    {                                                                                              \
        CDecoyState::Update(_fDeltaTime);                                                          \
        if (!IsAnimationOver())                                                                    \
            return true;                                                                           \
        /* Out of the map's deck objects at once; deleted later. */                                \
        m_pActor->RemoveAndDestroy();                                                              \
        return false;                                                                              \
    }
// Abduction follows Release, destruction follows the last allowed drop, and the boss's version
// follows the Grab that takes an index.
TD_DECOY_END_STATE(CDecoyAbductedState, CDecoy::AbductionAnimation)
TD_DECOY_END_STATE(CDecoyDestroyedState, CDecoy::DestroyedAnimation)
TD_DECOY_END_STATE(CDecoyDestroyedByBossState, CDecoy::DestroyedByBossAnimation)
#undef TD_DECOY_END_STATE
} // namespace TD
