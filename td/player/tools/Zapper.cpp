/*
 * A left press starts the beam, mouse moves carry its point, tile, trail and effects along, and
 * Update runs Apply each frame while the beam is on a valid tile. Apply picks one actor under the
 * pointer and calls its Accept, which comes back to a UseOn overload; that overload acts on the
 * target and switches between interaction and miss effects. StopZapping is the common end of the
 * beam. HeatUp and CoolDown turn heat into an overheat level, which also selects the shoot sound.
 * Calls to targets and events may end the beam from a handler, so the zapping state is read again
 * after them.
 */
#include "td/player/tools/Zapper.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/resources/data/SkinData.h"
#include "engine/sound/SoundPlayer.h"
#include "gui/core/Cursor.h"
#include "td/actors/CreepObjective.h"
#include "td/actors/cows/Cow.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/deck/DeckObject.h"
#include "td/actors/effects/TyxVfx.h"
#include "td/actors/objects/TDObject.h"
#include "td/actors/towers/Tower.h"
#include "td/actors/GameServices.h"
#include "td/field/Map.h"
#include "td/player/tools/TyxTrail.h"
#include "td/player/tools/ZapperStates.h"

namespace TD
{
namespace
{
// The heat counted in levels of the template's overheat time. A time so
// small that the count passes what a level holds stays at the most it holds:
// a conversion past it is undefined, and in practice wraps to no level.
uint32_t LevelOfHeat(float _fHeat, float _fOverheatTime)
{
    // The fraction is cut off below: heat 5 with an overheat time of 2 gives 2.5, so level 2.
    const float fLevel = _fHeat / _fOverheatTime;
    // Written as a negated comparison so that NaN, which fails every ordering test, also ends at
    // level 0.
    if (!(fLevel > 0.0f))
        return 0;
    // The bound is 2 to the power 32, the first value a uint32_t cannot hold.
    return fLevel < 4294967296.0f ? static_cast<uint32_t>(fLevel) : UINT32_MAX;
}

// A zapper effect forgets itself in the zapper when the effect manager
// deletes it after it ended on its own.
class CZapperEffect : public CTyxVfx
{
public:
    // The owner pointer is the address of the zapper's member for this effect; it must stay valid
    // until Detach or the effect's destruction.
    CZapperEffect(CMap* _pMap, const Engine::CTypedResourceHandle<Engine::CVfxData>& _Data, CTyxVfx** _ppOwner)
        : CTyxVfx(_pMap, _Data, CZapper::EffectLayer), m_ppOwner(_ppOwner)
    {
    }
    ~CZapperEffect() override
    {
        // The slot may hold a newer effect by now; only an effect still named there may clear it.
        if (m_ppOwner != nullptr && *m_ppOwner == this)
            *m_ppOwner = nullptr;
    }
    // From here the effect may outlive the zapper, as its destructor no longer reaches into it.
    void Detach() { m_ppOwner = nullptr; }

private:
    CTyxVfx** m_ppOwner;
};

} // namespace

CZapper::CZapper(CTYXPlayer* _pPlayer) : CPlayerSkill(_pPlayer) {}

CZapper::~CZapper()
{
    // Needed before the members go: it detaches the effects, which would otherwise write through
    // the address of a slot that no longer exists.
    StopZapping();
    m_Broken.RemoveAllSubscribers();
    m_Repaired.RemoveAllSubscribers();
    m_OverHeatLevelChanged.RemoveAllSubscribers();
}

bool CZapper::Update(float _fDeltaTime)
{
    if (!CPlayerSkill::Update(_fDeltaTime))
        return false;
    // Not tied to the beam, so the trail goes on changing after the button comes up.
    if (m_pTrail != nullptr)
        m_pTrail->Update(_fDeltaTime);
    // Stored before Apply can run, because the damage to a creep is scaled by it.
    m_fLastFrameTime = _fDeltaTime;
    const CMap* pMap = GetMap();
    if (m_bZapping && pMap != nullptr && pMap->IsValidTile(m_Tile))
        UpdateIfActive();
    return true;
}

void CZapper::Reset()
{
    // First, so the states are popped while heat and template are still in place.
    CPlayerSkill::Reset();
    StopZapping();
    m_fHeat = 0.0f;
    // Set directly and not through SetOverheatLevel, so a reset raises no level event.
    m_uOverheatLevel = 0;
    m_Template = Engine::CTypedResourceHandle<CZapperTemplate>();
    m_CurrentAnimation = Engine::CTypedResourceHandle<Engine::CAnimation>();
    m_pTrail.reset();
}

void CZapper::OnMapChanged()
{
    // The effects and the trail were made for the former map. The trail's destructor calls that
    // map, so this has to run while it still exists; the next Activate makes a new trail.
    StopZapping();
    m_pTrail.reset();
}

void CZapper::SetTemplate(const Engine::CTypedResourceHandle<CZapperTemplate>& _Template)
{
    m_Template = _Template;
    // The empty animation handle leaves the cursor's current animation running; only the skin
    // changes.
    if (IsGrabbed() && m_Template.IsValidHandle())
        SetCursor(m_Template->GetSkin(), Engine::CTypedResourceHandle<Engine::CAnimation>());
}

void CZapper::Activate()
{
    CPlayerSkill::Activate();
    const CZapperStateParams Params(this);
    ChangeState<CZapperIdleInGUIState>(Params);
    const CZapperTemplate* pTemplate = m_Template.Get();
    // The trail survives Deactivate, so a later Activate keeps the one it finds.
    if (pTemplate != nullptr && pTemplate->m_Trail.IsValidHandle() && m_pTrail == nullptr)
        m_pTrail = std::make_unique<CTyxTrail>(pTemplate->m_Trail, GetMap());
}

void CZapper::Deactivate()
{
    PopAllStates();
    // Locked in the hand mid-zap, the beam's sound and effects stop with it
    // rather than wait for the button to come up.
    StopZapping();
    CPlayerSkill::Deactivate();
}

void CZapper::OnGrabbed()
{
    if (IsLocked())
        return;
    if (m_Template.IsValidHandle())
        SetCursor(m_Template->GetSkin(), m_CurrentAnimation);
}

bool CZapper::OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    // The held time grows only in Update, so a tool taken after a frame in which it was not held
    // still has 0 here, and the press that took it cannot also fire.
    if (_Button != Engine::MouseButton::LeftButton || !(GetGrabbedTime() > 0.0f))
        return false;
    const CMap* pMap = GetMap();
    m_Position = _Mouse.GetPosition();
    m_Tile = pMap != nullptr ? pMap->GetTileCoord(m_Position, false) : STileCoord{255, 255};
    PlayOnce("StartShoot");
    // A second press with no release between them: without this the new loop would replace the old
    // track's handle and the old sound could no longer be stopped. The flag is set afterwards
    // because StopZapping clears it.
    if (m_bZapping)
        StopZapping();
    StartShootSound();
    m_bZapping = true;
    return true;
}

bool CZapper::OnMouseMove(const Engine::CMouse& _Mouse, const CFloat2& /*_Delta*/)
{
    if (!m_bZapping)
        return false;
    // The release went elsewhere (the hand was off): the beam stops here.
    if (!_Mouse.IsLeftButtonDown())
    {
        StopZapping();
        return false;
    }
    m_Position = _Mouse.GetPosition();
    if (m_pTrail != nullptr)
        m_pTrail->AddSample(m_Position);
    if (const CMap* pMap = GetMap())
        m_Tile = pMap->GetTileCoord(m_Position, true);
    if (m_pInteractionEffect != nullptr)
        m_pInteractionEffect->SetPosition(m_Position.x, m_Position.y);
    if (m_pMissEffect != nullptr)
        m_pMissEffect->SetPosition(m_Position.x, m_Position.y);
    return m_bZapping;
}

bool CZapper::OnMouseButtonUp(const Engine::CMouse& /*_Mouse*/, Engine::MouseButton::Type _Button)
{
    if (_Button != Engine::MouseButton::LeftButton)
        return false;
    StopZapping();
    return true;
}

// May be called at any time and repeatedly, as empty handles and slots are passed over. The
// emptied sound name tells SetOverheatLevel that there is no shoot sound to restart.
void CZapper::StopZapping()
{
    m_bHitting = false;
    m_bZapping = false;
    StopTrack(m_InteractionSound);
    StopTrack(m_ShootSound);
    m_strShootSoundName.clear();
    StopEffect(m_pInteractionEffect);
    StopEffect(m_pMissEffect);
}

void CZapper::Apply()
{
    CMap* pMap = GetMap();
    CTDActor* pTarget = nullptr;
    if (pMap != nullptr && pMap->IsValidTile(m_Tile) && !pMap->IsTileEmpty(m_Tile.m_uRow, m_Tile.m_uColumn))
    {
        for (CTDActor* pActor : pMap->GetActorsOnTile(m_Tile.m_uRow, m_Tile.m_uColumn))
        {
            // Cows and decoys are never zapped.
            if (ICreepObjective::FromActor(pActor) != nullptr || pActor->IsTypeOf(CCow::GetStaticType()) ||
                IsOutOfPlay(*pActor))
                continue;
            if (!IsUnderPoint(*pActor, m_Position))
                continue;
            // The highest render key wins and a tie keeps the first found: keys 10, 30, 30 choose
            // the second actor.
            if (pTarget == nullptr || pActor->GetRenderKey() > pTarget->GetRenderKey())
                pTarget = pActor;
        }
    }
    if (pTarget != nullptr)
    {
        // Called only after the loop has ended, since what the hit sets off may change the tile's
        // actor list.
        pTarget->Accept(this);
        return;
    }
    m_bHitting = false;
    StopInteraction();
}

void CZapper::UseOn(CCreep* _pCreep)
{
    _pCreep->Zap();
    // Zap comes first and may end the beam through a handler, in which case no damage follows. A
    // shield blocks the damage but not the interaction sound and effect below.
    if (m_bZapping && !_pCreep->HasShield())
    {
        const float fDPS = m_Template.IsValidHandle() ? m_Template->m_fDPS : 1.0f;
        // Damage follows time and not frame count: power ratio 1, 40 per second and a frame of
        // 0.05 s give 2, and two frames half as long give the same total. Without a template the
        // rate is 1. The creep is not used after this call.
        _pCreep->Damage(GetGameServices().GetZapperPowerRatio() * m_fLastFrameTime * fDPS);
    }
    // A handler of what the hit set off (the alien's death) put the zapper
    // down: the beam ended there, as it would have just after the hit.
    if (!m_bZapping)
        return;
    StartInteraction();
    m_bHitting = true;
}

void CZapper::UseOn(CTower* _pTower)
{
    _pTower->Zap();
    // Only a creep sets the hitting flag; a tower gets the interaction effects without it.
    m_bHitting = false;
    if (m_bZapping)
        StartInteraction();
}

void CZapper::UseOn(CTDObject* _pObject)
{
    m_bHitting = false;
    const bool bReacts = _pObject->OnZapped();
    // Starting sound or effects after a handler ended the beam would leave them running with no
    // beam to stop them.
    if (!m_bZapping)
        return;
    if (bReacts)
        StartInteraction();
    else
        StopInteraction();
}

void CZapper::UseOn(CDeckObject* _pObject)
{
    m_bHitting = false;
    const bool bReacts = _pObject->OnZapped();
    if (!m_bZapping)
        return;
    if (bReacts)
        StartInteraction();
    else
        StopInteraction();
}

void CZapper::UseOn(CTile* /*_pTile*/)
{
    m_bHitting = false;
    StopInteraction();
}

void CZapper::StartInteraction()
{
    // Runs every frame on a target, so the null tests keep a running loop and effect from starting
    // over; one that has ended is started again.
    if (m_InteractionSound.Get() == nullptr)
        m_InteractionSound = Base::CHandle<Engine::CSoundTrack>(PlayLoop("Interaction"));
    if (m_pInteractionEffect == nullptr)
        m_pInteractionEffect = StartEffect("Interaction");
    StopEffect(m_pMissEffect);
}

void CZapper::StopInteraction()
{
    StopTrack(m_InteractionSound);
    StopEffect(m_pInteractionEffect);
    // The slot is emptied when the effect ends on its own, so a beam that keeps missing starts a
    // new one.
    if (m_pMissEffect == nullptr)
        m_pMissEffect = StartEffect("NoInteraction");
}

void CZapper::HeatUp(float _fSeconds)
{
    m_fHeat += _fSeconds;
    const CZapperTemplate* pTemplate = m_Template.Get();
    // A zero overheat time would be a division by zero, so heat still adds up but the level stays.
    // With a time of 3, heat going from 5.9 to 6.1 moves the level from 1 to 2.
    if (pTemplate != nullptr && pTemplate->m_fOverheatTime != 0.0f)
        SetOverheatLevel(LevelOfHeat(m_fHeat, pTemplate->m_fOverheatTime));
}

void CZapper::CoolDown(float _fSeconds)
{
    // Held at 0, so a long rest does not build up credit against the next heating.
    m_fHeat = std::max(0.0f, m_fHeat - _fSeconds);
    const CZapperTemplate* pTemplate = m_Template.Get();
    if (pTemplate != nullptr && pTemplate->m_fOverheatTime != 0.0f)
        SetOverheatLevel(LevelOfHeat(m_fHeat, pTemplate->m_fOverheatTime));
}

void CZapper::SetOverheatLevel(uint32_t _uLevel)
{
    if (_uLevel == m_uOverheatLevel)
        return;
    // Stored before the event, so handlers read the new level, and StartShootSound below names its
    // sound from it.
    m_uOverheatLevel = _uLevel;
    m_OverHeatLevelChanged.Call(this);
    // Tested after the event because a handler may have stopped the beam, which empties the name;
    // the sound must not come back then.
    if (!m_strShootSoundName.empty())
    {
        StopTrack(m_ShootSound);
        StartShootSound();
    }
}

void CZapper::Break()
{
    m_Broken.Call(this);
    PlayOnce("Break");
}

void CZapper::Repair()
{
    m_Repaired.Call(this);
    // Handlers of Repaired still see the old heat and level. The level event follows only if the
    // level was not already 0.
    m_fHeat = 0.0f;
    SetOverheatLevel(0);
}

float CZapper::PlayAnimation(const Base::CString& _strName)
{
    const CZapperTemplate* pTemplate = m_Template.Get();
    if (pTemplate == nullptr)
        return 0.0f;
    const Engine::CTypedResourceHandle<Engine::CAnimation>& Animation = pTemplate->GetAnimation(_strName);
    if (!Animation.IsValidHandle())
        return 0.0f;
    if (Animation != m_CurrentAnimation)
    {
        // Remembered even when the tool is not in the hand, so OnGrabbed can show it later.
        m_CurrentAnimation = Animation;
        if (IsGrabbed() && !IsReleasePending())
            SetCursorAnimation(m_CurrentAnimation);
    }
    // The length is returned whether or not the animation was just switched, so asking again for
    // the current one gives the same result.
    return Animation->GetLength();
}

void CZapper::StartShootSound()
{
    // Sound names count from 1: level 0 plays Shoot1, level 2 plays Shoot3.
    m_strShootSoundName = Base::CString("Shoot") + std::to_string(m_uOverheatLevel + 1).c_str();
    m_ShootSound = Base::CHandle<Engine::CSoundTrack>(PlayLoop(m_strShootSoundName));
}

Engine::CSoundTrack* CZapper::PlayLoop(const Base::CString& _strName)
{
    Engine::CSoundPlayer* pPlayer = GetGameServices().GetSoundPlayer();
    const CZapperTemplate* pTemplate = m_Template.Get();
    if (pPlayer == nullptr || pTemplate == nullptr)
        return nullptr;
    return pPlayer->PlaySound(pTemplate->GetSound(_strName), true, 0.0f);
}

void CZapper::PlayOnce(const Base::CString& _strName)
{
    Engine::CSoundPlayer* pPlayer = GetGameServices().GetSoundPlayer();
    const CZapperTemplate* pTemplate = m_Template.Get();
    if (pPlayer != nullptr && pTemplate != nullptr)
        pPlayer->PlaySound(pTemplate->GetSound(_strName), false, 0.0f);
}

void CZapper::StopTrack(Base::CHandle<Engine::CSoundTrack>& _Track)
{
    if (Engine::CSoundTrack* pTrack = _Track.Get())
        pTrack->Stop(0.0f);
    _Track = Base::CHandle<Engine::CSoundTrack>();
}

CTyxVfx* CZapper::StartEffect(const Base::CString& _strName)
{
    const CZapperTemplate* pTemplate = m_Template.Get();
    CMap* pMap = GetMap();
    if (pTemplate == nullptr || pMap == nullptr || !pTemplate->GetVfx(_strName).IsValidHandle())
        return nullptr;
    // Must be the same member the caller assigns the result to, or the effect's destructor would
    // not find itself there and the pointer would dangle.
    CTyxVfx** ppSlot = _strName == "Interaction" ? &m_pInteractionEffect : &m_pMissEffect;
    CZapperEffect* pEffect = CreateMapEffect<CZapperEffect>(*pMap, pTemplate->GetVfx(_strName), ppSlot);
    pEffect->SetPosition(m_Position.x, m_Position.y);
    pEffect->Play();
    return pEffect;
}

void CZapper::StopEffect(CTyxVfx*& _pEffect)
{
    // The slot is emptied and the effect detached before Stop, so whatever becomes of the effect
    // afterwards, the slot is free for a new one.
    CTyxVfx* pEffect = std::exchange(_pEffect, nullptr);
    if (pEffect == nullptr)
        return;
    // The cast holds because the slots are filled only by StartEffect, which creates this type.
    static_cast<CZapperEffect*>(pEffect)->Detach();
    pEffect->Stop();
}
} // namespace TD
