// A cow on its pasture: what the aliens come to carry away. Creeps act on it
// only through its objective part (grab, drop, release, teleport); its own
// states walk, run or fly it back along the waypoint path to a free pasture
// when its carrier dies.
#pragma once

#include <cstdint>

#include "base/Event.h"
#include "base/maths/Spline.h"
#include "game/skills/Alterable.h"
#include "td/actors/CreepObjective.h"
#include "td/actors/TDActor.h"
#include "td/data/templates/FamilyTemplates.h"

namespace TD
{
class CCow : public CTDActor, public ICreepObjective, public Game::IHasAlterableSpeed
{
public:
    static constexpr EMapFamily MapFamily = EMapFamily::Cow;
    EMapFamily GetMapFamily() const override { return MapFamily; }
    // What the map hands its lists back as (CMap::OnTile, CMap::All).
    using MapFamilyClass = CCow;
    static Base::CTypeID GetStaticType()
    {
        static const char s_Tag = 0;
        return Base::CTypeID(&s_Tag);
    }
    Base::CTypeID GetType() const override { return GetStaticType(); }
    bool IsTypeOf(Base::CTypeID _Id) const override
    {
        return _Id == GetStaticType() || CTDActor::IsTypeOf(_Id) || ICreepObjective::IsTypeOf(_Id) ||
               Game::IHasAlterableSpeed::IsTypeOf(_Id);
    }

    using TeleportedEvent = Base::CEvent<void(CCow*)>;

    static constexpr float PixelsPerTile = 77.0f;
    // The longest a state waits for its animation (seconds): an animation
    // file may say it lasts for ages, and a cow waiting for its teleport or
    // its landing for good would stand out of every alien's reach for the
    // rest of the field, one carried off would never leave it. The aliens
    // wait as long.
    static constexpr float LongestTimedWait = TD::LongestTimedWait;

    // Both speeds from the template.
    explicit CCow(const Engine::CTypedResourceHandle<CCowTemplate>& _Template);
    // Leaves the map's cows.
    ~CCow() override;

    bool Update(float _fDeltaTime) override;
    void Accept(IActorTool* _pTool) override;
    // Idle.
    void Start() override;
    const Engine::CTypedResourceHandle<CCowTemplate>& GetCowTemplate() const { return m_CowTemplate; }

    // ICreepObjective: carried, flying, teleporting or released cows are
    // not available.
    bool IsAvailable() const override;
    uint32_t GetPriority() const override { return 1; }
    // The carrier escaped with it: it leaves the map's cows at once, still
    // drawn while its abduction plays.
    void Release() override;
    bool IsReleased() const override { return m_bReleased; }
    // The carrier's threat rises by 1 and the pasture is free at once.
    void Grab(CCreep* _pCreep) override;
    // Its animations then carry the member number ("CarriedPos1"...).
    void Grab(CCreep* _pCreep, uint32_t _uIndex) override;
    // Where the carrier died, on the waypoint path.
    void Drop() override;
    void TeleportIn() override;
    void TeleportOut() override {}
    // Forward with a carrier, back toward the pastures without; nothing
    // while teleporting; clamped to the path.
    void MoveAlongPath(float _fDistance) override;
    void SetPathPosition(float _fDistance) override;
    CTDActor* GetObjectiveActor() override { return this; }

    // IHasAlterableSpeed (no difficulty applies to cows).
    float GetValue() const override { return m_fSpeed; }
    float GetBaseValue() const override { return m_fBaseSpeed; }
    void SetValue(float _fValue) override { m_fSpeed = _fValue; }

    // Given by the level to a cow made on its pasture.
    void SetPasture(CPasture* _pPasture);
    // No carrier and at the pasture end of the waypoint path.
    bool IsInDeadEnd() const { return m_pCarrier == nullptr && m_fPathDistance == 0.0f; }
    // Takes a free pasture when it holds none; true when it holds one and
    // does not stand on its centre.
    bool HasPastureToReach();
    // The same question under the name the cow's state machine asks it by.
    bool IsAwayFromPasture() { return HasPastureToReach(); }
    bool IsFlying() const { return m_bFlying; }
    void SetFlying(bool _bFlying) { m_bFlying = _bFlying; }
    // How long a lift lasts (seconds) and how fast it carries the cow back
    // (pixels per second): the game's parameters.
    virtual float GetFlightDuration() const;
    virtual float GetFlightSpeed() const;
    bool IsTeleporting() const { return m_bTeleporting; }
    void SetTeleporting(bool _bTeleporting) { m_bTeleporting = _bTeleporting; }
    // Faces the way of a straight walk whose horizontal part is given.
    void SetDirection(float _fDirection);
    // The same, given the walk itself (the state machine's name for it).
    void FaceDirection(const CFloat2& _Direction) { SetDirection(_Direction.x); }
    // The horizontal way it goes: back along the path when free, forward
    // when carried.
    float GetDirection() const;
    // Not while carried or flying; else as creeps, within 4 pixels included,
    // and not through a portal that would take it away from the pastures.
    bool CanTeleport() const;
    // The waypoint-path distance a teleport from where the cow stands puts it
    // at: beside the first other portal; false when the waypoint path does
    // not pass that portal (the cow then stays where it is).
    bool FindPortalExit(float* _pfDistance) const;
    float GetTeleportTime() const { return m_fTeleportTime; }
    float GetPathDistance() const { return m_fPathDistance; }
    float GetPathLength() const;
    // Its states' names, and those a carrier's rocket jump plays on it.
    // The numbered names of a group's carry slots depend on the herd the
    // level holds: ListNumberedNames adds them.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    // The names a cow plays in the carry slots below _uSlotCount.
    static void ListNumberedNames(CAnimationNames& _Names, uint32_t _uSlotCount);
    // A name as a cow in a carry slot plays it: "Pos" and the slot + 1.
    static Base::CString NameInSlot(const Base::CString& _strName, uint32_t _uSlot);
    // Raises Teleported, starts the teleport lock, ends the teleport.
    void OnTeleportedOut();
    // The end of an abduction: off the map, deleted at its next update.
    void Abduct();

    void RegisterToEventTeleported(TeleportedEvent::Subscriber* _pSubscriber) { m_Teleported.AddSubscriber(_pSubscriber); }
    void UnregisterFromEventTeleported(TeleportedEvent::Subscriber* _pSubscriber)
    {
        m_Teleported.RemoveSubscriber(_pSubscriber);
    }

protected:
    void OnDespawn() override;
    void OnMapSet() override;
    void OnMoved(const CFloat2& _Old, const CFloat2& _New) override;
    void UpdateAlterations() override { m_fSpeed = m_fBaseSpeed; }
    Base::CString TranslateAnimationName(const Base::CString& _strName) const override;
    void UpdateRenderKey() override;

private:
    void TakeFrom(CCreep* _pCreep);
    void LeaveCarrier();
    // Flips when it faces away from the direction.
    void FaceStoredDirection();

    Engine::CTypedResourceHandle<CCowTemplate> m_CowTemplate;
    TeleportedEvent m_Teleported;
    const Maths::CLinearSpline* m_pWaypoints = nullptr;
    // A copy the cow may measure (a path measures itself lazily).
    mutable Maths::CLinearSpline m_Path;
    float m_fBaseSpeed = 0.0f;
    float m_fPathDistance = 0.0f;
    float m_fSpeed = 0.0f;
    float m_fTeleportTime = -1.0f;
    uint32_t m_uGroupIndex = 0;
    mutable float m_fDirection = 0.0f;
    mutable bool m_bDirectionValid = false;
    bool m_bFlying = false;
    bool m_bInGroup = false;
    bool m_bReleased = false;
    bool m_bTeleporting = false;
};

// The class the map's names typed by the family hand back.
template <>
struct SMapFamilyClass<EMapFamily::Cow>
{
    using Type = CCow;
};
} // namespace TD
