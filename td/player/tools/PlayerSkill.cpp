/*
 * Grab, Drop and Release follow one pattern: set the flags, note the matching hook as pending,
 * raise the event, then run the hook. The calls that change the tool's state begin with
 * FinishPendingHook, so a handler that calls back into the tool completes the outer change first,
 * and the outer call then finds nothing left to run. Lock and Unlock are also put off while the
 * player's hand is changing tools. Update and UpdateIfActive are the frame side, gated by the lock
 * and by the actor's active state.
 */
#include "td/player/tools/PlayerSkill.h"

#include <utility>

#include "game/EventTracer.h"
#include "gui/core/Cursor.h"
#include "td/actors/TDActor.h"
#include "td/actors/deck/TDActorFromDeck.h"
#include "td/actors/GameServices.h"
#include "td/player/Player.h"
#include "td/player/Pointer.h"

namespace TD
{
CPlayerSkill::CPlayerSkill(CTYXPlayer* _pPlayer) : m_pPlayer(_pPlayer) {}

CPlayerSkill::~CPlayerSkill()
{
    m_Grabbed.RemoveAllSubscribers();
    m_Dropped.RemoveAllSubscribers();
    m_Released.RemoveAllSubscribers();
}

bool CPlayerSkill::Update(float _fDeltaTime)
{
    // Tested before the base update, so a locked tool's state machine does not advance and its
    // held time stays as it was.
    if (m_bLocked)
        return false;
    if (!Base::CActor::Update(_fDeltaTime))
        return false;
    m_fGrabbedTime = m_bGrabbed ? m_fGrabbedTime + _fDeltaTime : 0.0f;
    return true;
}

void CPlayerSkill::Reset()
{
    // Runs while the flags still describe the hold that the event announced; the lines below wipe
    // them.
    FinishPendingHook();
    PopAllStates();
    m_bGrabbed = false;
    m_bLocked = true;
}

void CPlayerSkill::Activate()
{
    FinishPendingHook();
    Base::CActor::Activate();
}

void CPlayerSkill::Deactivate()
{
    FinishPendingHook();
    Base::CActor::Deactivate();
}

CPointer* CPlayerSkill::GetChangingHand() const
{
    CPointer* pHand = m_pPlayer != nullptr ? m_pPlayer->GetPlayerHand() : nullptr;
    return pHand != nullptr && pHand->IsChangingTools() ? pHand : nullptr;
}

void CPlayerSkill::Lock()
{
    if (CPointer* pHand = GetChangingHand())
    {
        // The queued call enters Lock again and repeats its tests after the change. It captures
        // this, so the tool must still exist when the hand runs it.
        pHand->AfterToolChange([this] { Lock(); });
        return;
    }
    FinishPendingHook();
    if (m_bLocked)
        return;
    // Set before Deactivate, so overrides and what they set off already see the tool as locked.
    m_bLocked = true;
    Deactivate();
}

void CPlayerSkill::Unlock()
{
    if (CPointer* pHand = GetChangingHand())
    {
        pHand->AfterToolChange([this] { Unlock(); });
        return;
    }
    FinishPendingHook();
    if (!m_bLocked)
        return;
    // Cleared before Activate, so an override of Activate already finds the tool unlocked.
    m_bLocked = false;
    Activate();
}

void CPlayerSkill::FinishPendingHook()
{
    // Cleared before the hook runs: what the hook itself asks is not nested
    // in a change any more.
    switch (std::exchange(m_ePendingHook, EPendingHook::None))
    {
    case EPendingHook::None:
        break;
    case EPendingHook::Grabbed:
        OnGrabbed();
        break;
    case EPendingHook::Dropped:
        OnDropped();
        break;
    case EPendingHook::Released:
        OnReleased();
        break;
    }
}

void CPlayerSkill::Grab()
{
    FinishPendingHook();
    // A tool put aside is still marked as grabbed, so the pending release is tested too: taking it
    // back raises Grabbed again.
    if (m_bGrabbed && !m_bReleasePending)
        return;
    m_bReleasePending = false;
    m_bGrabbed = true;
    ++m_uHoldSerial;
    // Noted before the event is raised: if a handler calls Drop, OnGrabbed runs first, then the
    // whole drop, and the last line here does nothing.
    m_ePendingHook = EPendingHook::Grabbed;
    m_Grabbed.Call(this);
    FinishPendingHook();
}

bool CPlayerSkill::Drop()
{
    FinishPendingHook();
    if (!m_bGrabbed && !m_bReleasePending)
        return false;
    DropNow();
    return true;
}

void CPlayerSkill::DropNow()
{
    m_bGrabbed = false;
    m_bReleasePending = false;
    // A locked tool shows the use of the serial: the grab takes it from 0 to 1, the base OnGrabbed
    // drops the tool and makes it 2, and an override that kept 1 sees the difference.
    ++m_uHoldSerial;
    m_ePendingHook = EPendingHook::Dropped;
    m_Dropped.Call(this);
    FinishPendingHook();
}

void CPlayerSkill::Release()
{
    FinishPendingHook();
    if (!m_bGrabbed)
        return;
    // The grabbed flag stays set; a later Grab or Drop clears the pending release.
    m_bReleasePending = true;
    m_ePendingHook = EPendingHook::Released;
    m_Released.Call(this);
    FinishPendingHook();
}

void CPlayerSkill::UpdateIfActive()
{
    if (IsActive())
        Apply();
}

bool CPlayerSkill::IsUnderPoint(const CTDActor& _Actor, const CFloat2& _Point)
{
    const CTDActorTemplate* pTemplate = _Actor.GetTemplate().Get();
    if (pTemplate == nullptr || !pTemplate->GetCollisionData().IsValidHandle())
        return true;
    return _Actor.Collides(_Point);
}

bool CPlayerSkill::IsOutOfPlay(const CTDActor& _Actor)
{
    const CTDActorFromDeck* pElement = Base::DynamicCast<CTDActorFromDeck>(&_Actor);
    // Only deck elements have a destroyed state; for other actors the cast gives null and
    // despawning alone decides.
    return _Actor.IsDespawning() || (pElement != nullptr && pElement->IsDestroyed());
}

CMap* CPlayerSkill::GetMap() const
{
    return m_pPlayer != nullptr ? m_pPlayer->GetMap() : nullptr;
}

void CPlayerSkill::OnGrabbed()
{
    if (!m_bLocked || (!m_bGrabbed && !m_bReleasePending))
        return;
    // The Grabbed hook was cleared before this ran, so the drop can note its own hook and run
    // OnDropped before returning.
    DropNow();
}

void CPlayerSkill::SetCursor(const Engine::CTypedResourceHandle<Engine::CSkinData>& _Skin,
                             const Engine::CTypedResourceHandle<Engine::CAnimation>& _Animation)
{
    GUI::CCursor* pCursor = GetGameServices().GetCursor();
    if (pCursor == nullptr)
        return;
    if (_Skin.IsValidHandle())
        pCursor->SetSkin(_Skin);
    if (_Animation.IsValidHandle())
        pCursor->SetAnimation(_Animation);
}

void CPlayerSkill::SetCursorAnimation(const Engine::CTypedResourceHandle<Engine::CAnimation>& _Animation)
{
    GUI::CCursor* pCursor = GetGameServices().GetCursor();
    if (pCursor != nullptr && _Animation.IsValidHandle())
        pCursor->SetAnimation(_Animation);
}

Engine::CResourceHandle CPlayerSkill::LoadGameResource(uint32_t _uPathId)
{
    return GetGameServices().LoadGameResource(_uPathId);
}

void CPlayerSkill::TraceLevelEvent(const char* _szEvent)
{
    Game::IEventTracer* pTracer = GetGameServices().GetEventTracer();
    if (pTracer == nullptr)
        return;
    Game::IEventTracer::Parameters Parameters;
    Parameters["LevelName"] = GetGameServices().GetLevelName();
    pTracer->TraceEvent(_szEvent, Parameters);
}
} // namespace TD
