// A tower the player built: it shoots the creep it scores best among those
// on the tiles within its range, either at once or through a projectile. On
// top of its states (TowerStates.h) it carries what other actors do to it:
// overclocking (the zapper held on it), frost (the level's cold building up
// into ice) and disassembly (a saboteur taking it apart).
#pragma once

#include <cstdint>

#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "base/Handle.h"
#include "td/actors/deck/TDActorFromDeck.h"
#include "td/actors/towers/Frost.h"
#include "td/data/templates/FamilyTemplates.h"

namespace Engine
{
class CRenderTarget;
} // namespace Engine

namespace TD
{
class CCreep;
class CTowerProjectile;

class CTower : public CTDActorFromDeck
{
    BASE_DECLARE_TYPE(CTower, CTDActorFromDeck)
public:
    static constexpr EMapFamily MapFamily = EMapFamily::Tower;
    EMapFamily GetMapFamily() const override { return MapFamily; }
    // What the map hands its lists back as (CMap::OnTile, CMap::All).
    using MapFamilyClass = CTower;
    using OverclockedEvent = Base::CEvent<void(CTower*)>;

    // The shoot timer starts at the shooting delay: a new tower may fire as
    // soon as it is set up.
    explicit CTower(const Engine::CTypedResourceHandle<CTowerTemplate>& _Template);
    // Leaves the map's towers; an ice still on it melts away.
    ~CTower() override;

    // The deck actor's update, then the disassembly countdown, the frost,
    // the cool-down and the zapper's overclock.
    bool Update(float _fDeltaTime) override;
    void Accept(IActorTool* _pTool) override;
    void Start() override;
    uint32_t GetRange() const override;
    // The deck element's and every tower state's.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    // Destroyed flag, the destruction state, and any ice melts: as when a
    // disassembly completes, or the tower leaves the field in any other way.
    void Destroy() override;

    // The best creep within the range; null for a range of 0 or no map.
    virtual CCreep* FindTarget(uint32_t _uRange) const;
    // The shot: timer to 0, fire at the target if there is one, forget it.
    virtual void ClearTarget();
    virtual bool IsReadyToShoot() const;
    virtual bool HasTarget() const { return m_pTarget != nullptr; }
    virtual bool IsGenerator() const { return false; }
    // Per minute, for display.
    virtual float GetFireRate() const;
    virtual float GetOverclockedFireRate() const;
    virtual float GetAverageOverclockedFireRate() const;
    virtual void ConfigureProjectile(CTowerProjectile* /*_pProjectile*/) {}
    virtual void OnDisassemblyStarted() {}
    virtual void OnOverclockEnded() {}
    virtual void OnFrozen() {}
    // How much the tower wants to shoot a creep: its threat, unless a kind
    // says otherwise. Below 0 the creep is never chosen.
    virtual float GetTargetScore(const CCreep* /*_pCreep*/, float _fThreat) const { return _fThreat; }
    virtual bool CanBeFrozen() const { return true; }

    const CTowerParams& GetParams() const { return m_Params; }
    float GetShootTimer() const { return m_fShootTimer; }
    // The states advance it.
    void AddShootTime(float _fTime) { m_fShootTimer += _fTime; }
    void ResetShootTimer() { m_fShootTimer = 0.0f; }
    CCreep* GetTarget() const { return m_pTarget; }
    void SetTarget(CCreep* _pTarget) { m_pTarget = _pTarget; }

    bool IsOverclocked() const { return m_bOverclocked; }
    // Nothing when overclocked already, frozen or being destroyed.
    void Overclock();
    // Restarts the flash the zapper keeps running: the tower's, or the ice's.
    void Zap();
    void AddOverclockTime(float _fTime) { m_fOverclockTime += _fTime; }
    float GetOverclockTime() const { return m_fOverclockTime; }
    float GetOverclockDuration() const { return m_Params.m_fOverclockDuration; }
    // Starts the cool-down of DownDuration seconds.
    void EndOverclock();
    bool IsCoolingDown() const { return m_fCoolDownRemaining > 0.0f; }
    float GetCoolDownRemaining() const { return m_fCoolDownRemaining; }
    float GetCoolDownTime() const;
    // Keeps the larger of this frame's speeds.
    void SetCoolDownSpeed(float _fCoolDownSpeed);
    void StopCoolDown();

    // The ice exists and is complete.
    bool IsFrozen() const;
    bool CanFreeze() const;
    // Nothing on a tower being destroyed.
    void Freeze();
    // The cold is gone and any ice melts.
    void ResetFrost();
    void SetFrostSpeed(float _fSpeed) { m_fFrostSpeed = _fSpeed; }
    float GetFrost() const { return m_fFrost; }
    // Null once the ice melted or went.
    CFrost* GetFrostActor() const { return m_Frost.Get(); }
    // Taken from the map's level when the map is set; a map outside any
    // level keeps what was set here.
    bool IsFrostEnabled() const { return m_bFrostEnabled; }
    void SetFrostEnabled(bool _bEnabled) { m_bFrostEnabled = _bEnabled; }

    void StartDisassembly(CTDActor* _pDisassembler);
    bool IsBeingDisassembled() const { return m_fDisassemblyTimer >= 0.0f; }
    // Who takes it apart, while someone does.
    CTDActor* GetDisassembler() const { return m_pDisassembler; }
    float GetDisassemblyTimer() const { return m_fDisassemblyTimer; }
    void StopDisassembly();
    bool CanBeDisassembledBy(const CTDActor* _pActor) const;

    // The template's generated object, a sibling at the tower; null without.
    CTDActor* SpawnGeneratedObject();
    // A projectile, or an instant hit without a projectile template.
    void FireAtTarget();

    void RegisterToEventOverclocked(OverclockedEvent::Subscriber* _pS) { m_Overclocked.AddSubscriber(_pS); }
    void UnregisterFromEventOverclocked(OverclockedEvent::Subscriber* _pS) { m_Overclocked.RemoveSubscriber(_pS); }

    const Engine::CTypedResourceHandle<CTowerTemplate>& GetTowerTemplate() const { return m_TowerTemplate; }
    // The deck actor, the ice drawn again over it, then the hit flash.
    void Render(Engine::CRenderTarget*& _pTarget) override;
    void DrawCollision(Engine::CRenderTarget*& _pTarget) const { DrawCollisionShapes(_pTarget, nullptr); }
    // The world position of the skin's joint named "DUMMY_FIRE", else of the
    // skin's pivot; the origin without a skin.
    CFloat3 GetFirePosition() const;
    // Where shots leave from on the field: the tower's position moved by the
    // fire position's offset from the skin's pivot.
    CFloat2 GetFirePoint() const;

    using CTDActor::TranslateAnimationName;

protected:
    void OnMapSet() override;
    // The ice goes with the tower, whatever ends it.
    void OnDespawn() override;
    void OnMoved(const CFloat2& _Old, const CFloat2& _New) override;
    // Drawn after the other actors of its row.
    void UpdateRenderKey() override;

private:
    void OnAlienDestroyed(CCreep* _pCreep);
    // Made from the game's frost template, grown or complete, on top of the
    // tower; null when the game names no frost template.
    CFrost* CreateFrost(bool _bFrozen);
    // Thaws the ice, which breaks up and leaves, and forgets it.
    void ForgetFrost();
    void UpdateFrost(float _fDeltaTime);
    // Destroyed, the destruction state entered, the ice melted.
    void BeginDestruction();

    float m_fShootTimer;
    CCreep* m_pTarget = nullptr;
    Engine::CTypedResourceHandle<CTowerTemplate> m_TowerTemplate;
    Base::CEventMemberSubscriber<CTower, void(CCreep*)> m_AlienDestroyedSubscriber;
    OverclockedEvent m_Overclocked;
    float m_fOverclockTime = 0.0f;
    float m_fCoolDownRemaining = 0.0f;
    float m_fCoolDownSpeed = 1.0f;
    float m_fDisassemblyTimer = -1.0f;
    float m_fFrost = 0.0f;
    float m_fFrostSpeed = 1.0f;
    CTowerParams m_Params;
    CTDActor* m_pDisassembler = nullptr;
    Base::CHandle<CFrost> m_Frost;
    bool m_bOverclocked = false;
    bool m_bFrostEnabled = false;
    bool m_bSubscribed = false;
};

// The class the map's names typed by the family hand back.
template <>
struct SMapFamilyClass<EMapFamily::Tower>
{
    using Type = CTower;
};
} // namespace TD
