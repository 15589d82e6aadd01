// The zapper: while the left button is held it fires at the front-most
// actor under the pointer's tile every frame (creeps lose life, towers and
// some objects react; cows and decoys are never hit). Hitting heats it; the
// heat in whole OverheatTime periods is its overheat level, shown by the
// cursor, and at level 3 it breaks for DownTime seconds. Its numbers,
// animations, sounds and effects come from the zapper template the level
// gives it.
#pragma once

#include <cstdint>
#include <memory>

#include "base/Event.h"
#include "base/Handle.h"
#include "engine/animation/Animation.h"
#include "engine/sound/SoundTrack.h"
#include "td/data/templates/FamilyTemplates.h"
#include "td/player/tools/PlayerSkill.h"

namespace TD
{
class CTyxTrail;
class CTyxVfx;

class CZapper : public CPlayerSkill
{
    BASE_DECLARE_TYPE(CZapper, CPlayerSkill)
public:
    using ZapperEvent = Base::CEvent<void(CZapper*)>;

    // The map layer the hit and miss effects are drawn on ("Front").
    static constexpr int32_t EffectLayer = 5;

    explicit CZapper(CTYXPlayer* _pPlayer);
    ~CZapper() override;

    // The trail, then Apply while zapping on a tile of the map.
    bool Update(float _fDeltaTime) override;
    // Not zapping, cold, locked, without template or trail.
    void Reset() override;
    void UseOn(CCreep* _pCreep) override;
    void UseOn(CTower* _pTower) override;
    void UseOn(CTDObject* _pObject) override;
    void UseOn(CTile* _pTile) override;
    void UseOn(CDeckObject* _pObject) override;
    bool OnMouseMove(const Engine::CMouse& _Mouse, const CFloat2& _Delta) override;
    bool OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    // Only after the zapper has been held for some time.
    bool OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    // In the GUI idle state, with a new trail when the template names one.
    void Activate() override;
    // The states popped (a broken zapper is repaired), then switched off.
    void Deactivate() override;

    // Held, the cursor takes the template's skin at once.
    void SetTemplate(const Engine::CTypedResourceHandle<CZapperTemplate>& _Template);
    const Engine::CTypedResourceHandle<CZapperTemplate>& GetTemplate() const { return m_Template; }
    float GetHeat() const { return m_fHeat; }
    uint32_t GetOverheatLevel() const { return m_uOverheatLevel; }
    bool IsZapping() const { return m_bZapping; }
    // The last application reached a creep.
    bool IsHitting() const { return m_bHitting; }
    // The same, under the name the zapper's states ask it by.
    bool IsHittingCreep() const { return IsHitting(); }
    const STileCoord& GetTile() const { return m_Tile; }
    const CFloat2& GetPosition() const { return m_Position; }
    CTyxTrail* GetTrail() const { return m_pTrail.get(); }
    bool HasInteractionEffect() const { return m_pInteractionEffect != nullptr; }
    bool HasMissEffect() const { return m_pMissEffect != nullptr; }
    // The shoot and interaction loops; null when none plays.
    Engine::CSoundTrack* GetShootSound() const { return m_ShootSound.Get(); }
    Engine::CSoundTrack* GetInteractionSound() const { return m_InteractionSound.Get(); }
    // The name of the shoot loop asked for ("Shoot1"...); empty while not zapping.
    const Base::CString& GetShootSoundName() const { return m_strShootSoundName; }
    const Engine::CTypedResourceHandle<Engine::CAnimation>& GetCurrentAnimation() const { return m_CurrentAnimation; }

    // The animation's length; 0, with nothing changed, for a name the
    // template lacks.
    float PlayAnimation(const Base::CString& _strName);
    void HeatUp(float _fSeconds);
    // Not below 0.
    void CoolDown(float _fSeconds);
    void SetOverheatLevel(uint32_t _uLevel);
    void Break();
    // Cold again.
    void Repair();
    void StopZapping();
    void StartInteraction();
    void StopInteraction();
    // The trail is drawn by the map it was made for: a new map drops it.
    void OnMapChanged();

    void RegisterToEventBroken(ZapperEvent::Subscriber* _pS) { m_Broken.AddSubscriber(_pS); }
    void UnregisterFromEventBroken(ZapperEvent::Subscriber* _pS) { m_Broken.RemoveSubscriber(_pS); }
    void RegisterToEventRepaired(ZapperEvent::Subscriber* _pS) { m_Repaired.AddSubscriber(_pS); }
    void UnregisterFromEventRepaired(ZapperEvent::Subscriber* _pS) { m_Repaired.RemoveSubscriber(_pS); }
    void RegisterToEventOverHeatLevelChanged(ZapperEvent::Subscriber* _pS) { m_OverHeatLevelChanged.AddSubscriber(_pS); }
    void UnregisterFromEventOverHeatLevelChanged(ZapperEvent::Subscriber* _pS)
    {
        m_OverHeatLevelChanged.RemoveSubscriber(_pS);
    }

protected:
    void OnGrabbed() override;
    void OnDropped() override { StopZapping(); }
    void OnReleased() override { StopZapping(); }
    // The front-most actor under the position that the zapper may hit.
    void Apply() override;

private:
    // Looping, from the template's sound table; null without that sound.
    Engine::CSoundTrack* PlayLoop(const Base::CString& _strName);
    void PlayOnce(const Base::CString& _strName);
    void StartShootSound();
    static void StopTrack(Base::CHandle<Engine::CSoundTrack>& _Track);
    // A played effect at the position; null without that effect or a map.
    CTyxVfx* StartEffect(const Base::CString& _strName);
    static void StopEffect(CTyxVfx*& _pEffect);

    ZapperEvent m_Broken;
    ZapperEvent m_Repaired;
    ZapperEvent m_OverHeatLevelChanged;
    CFloat2 m_Position;
    STileCoord m_Tile{255, 255};
    Engine::CTypedResourceHandle<CZapperTemplate> m_Template;
    Engine::CTypedResourceHandle<Engine::CAnimation> m_CurrentAnimation;
    float m_fHeat = 0.0f;
    float m_fLastFrameTime = 0.0f;
    uint32_t m_uOverheatLevel = 0;
    // The sound player deletes tracks: handles read as gone then.
    Base::CHandle<Engine::CSoundTrack> m_ShootSound;
    Base::CHandle<Engine::CSoundTrack> m_InteractionSound;
    Base::CString m_strShootSoundName;
    // The effect manager deletes stopped effects; these are dropped on stop.
    CTyxVfx* m_pInteractionEffect = nullptr;
    CTyxVfx* m_pMissEffect = nullptr;
    std::unique_ptr<CTyxTrail> m_pTrail;
    bool m_bZapping = false;
    bool m_bHitting = false;
};
} // namespace TD
