#include "td/player/tools/PlayerSkill.h"

#include "game/EventTracer.h"
#include "gui/core/Cursor.h"
#include "td/actors/TDActor.h"
#include "td/actors/GameServices.h"
#include "td/player/Player.h"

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
    if (m_bLocked)
        return false;
    if (!Base::CActor::Update(_fDeltaTime))
        return false;
    m_fGrabbedTime = m_bGrabbed ? m_fGrabbedTime + _fDeltaTime : 0.0f;
    return true;
}

void CPlayerSkill::Reset()
{
    PopAllStates();
    m_bGrabbed = false;
    m_bLocked = true;
}

void CPlayerSkill::Activate()
{
    Base::CActor::Activate();
}

void CPlayerSkill::Deactivate()
{
    Base::CActor::Deactivate();
}

void CPlayerSkill::Lock()
{
    if (m_bLocked)
        return;
    m_bLocked = true;
    Deactivate();
}

void CPlayerSkill::Unlock()
{
    if (!m_bLocked)
        return;
    m_bLocked = false;
    Activate();
}

void CPlayerSkill::Grab()
{
    if (m_bGrabbed && !m_bReleasePending)
        return;
    m_bReleasePending = false;
    m_bGrabbed = true;
    m_Grabbed.Call(this);
    OnGrabbed();
}

bool CPlayerSkill::Drop()
{
    if (!m_bGrabbed && !m_bReleasePending)
        return false;
    m_bGrabbed = false;
    m_bReleasePending = false;
    m_Dropped.Call(this);
    OnDropped();
    return true;
}

void CPlayerSkill::Release()
{
    if (!m_bGrabbed)
        return;
    m_bReleasePending = true;
    m_Released.Call(this);
    OnReleased();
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

CMap* CPlayerSkill::GetMap() const
{
    return m_pPlayer != nullptr ? m_pPlayer->GetMap() : nullptr;
}

void CPlayerSkill::OnGrabbed()
{
    if (!m_bLocked || (!m_bGrabbed && !m_bReleasePending))
        return;
    m_bGrabbed = false;
    m_bReleasePending = false;
    m_Dropped.Call(this);
    OnDropped();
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
