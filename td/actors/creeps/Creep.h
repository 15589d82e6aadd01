// An alien walking the paths to the cows: its life and shield (what towers
// and tools take away), its speed, its threat (what towers score it by), the
// path it is on and the objective it carries. Creeps register with the map at
// every move, so towers find them through the tiles they cover.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/Event.h"
#include "base/Handle.h"
#include "base/maths/Spline.h"
#include "game/skills/Alterable.h"
#include "game/skills/ColorBlinker.h"
#include "td/actors/TDActor.h"
#include "td/data/templates/FamilyTemplates.h"

namespace Engine
{
class CRenderTarget;
} // namespace Engine

namespace Game
{
class CSkill;
} // namespace Game

namespace TD
{
class ICreepObjective;
class CShield;

// Life and speed are both "the value" to modifiers: each gets a part of its
// own that forwards to the creep under a distinct name.
class CCreepLifePart : public Game::IHasAlterableLife
{
public:
    float GetValue() const final { return GetLife(); }
    float GetBaseValue() const final { return GetBaseLife(); }
    void SetValue(float _fValue) final { SetLife(_fValue); }

    virtual float GetLife() const = 0;
    virtual float GetBaseLife() const = 0;
    virtual void SetLife(float _fLife) = 0;
};

class CCreepSpeedPart : public Game::IHasAlterableSpeed
{
public:
    float GetValue() const final { return GetSpeed(); }
    float GetBaseValue() const final { return GetBaseSpeed(); }
    void SetValue(float _fValue) final { SetSpeed(_fValue); }

    virtual float GetSpeed() const = 0;
    virtual float GetBaseSpeed() const = 0;
    virtual void SetSpeed(float _fSpeed) = 0;
};

class CCreep : public CTDActor, public CCreepLifePart, public CCreepSpeedPart
{
public:
    static constexpr EMapFamily MapFamily = EMapFamily::Creep;
    EMapFamily GetMapFamily() const override { return MapFamily; }
    // What the map hands its lists back as (CMap::OnTile, CMap::All).
    using MapFamilyClass = CCreep;
    static Base::CTypeID GetStaticType()
    {
        static const char s_Tag = 0;
        return Base::CTypeID(&s_Tag);
    }
    Base::CTypeID GetType() const override { return GetStaticType(); }
    bool IsTypeOf(Base::CTypeID _Id) const override
    {
        return _Id == GetStaticType() || CTDActor::IsTypeOf(_Id) || CCreepLifePart::IsTypeOf(_Id) ||
               CCreepSpeedPart::IsTypeOf(_Id);
    }

    using DiedEvent = Base::CEvent<void(CCreep*)>;

    // A stunned creep creeps along at this speed (pixels per second).
    static constexpr float StunnedSpeed = 0.01f;
    // The walking animation never plays slower than this share of normal.
    static constexpr float MinimumWalkAnimationRatio = 0.7f;
    // Objectives and portals are reached closer than this (pixels).
    static constexpr float ReachDistance = 4.0f;
    // Seconds after a teleport before the next.
    static constexpr float TeleportLock = 1.0f;
    // The longest a state waits for its animation (seconds): an animation
    // file may say it lasts for ages, and an alien waiting in its Spawn for
    // good would keep its field from ending. The game's own last 3 seconds.
    static constexpr float LongestTimedWait = TD::LongestTimedWait;

    // Life, speed and the base stats from the template; threat 0 until the
    // creep sets out.
    explicit CCreep(const Engine::CTypedResourceHandle<CCreepTemplate>& _Template);
    // Leaves the map, drops what it carries, lets its subscribers go.
    ~CCreep() override;

    bool Update(float _fDeltaTime) override;
    void Accept(IActorTool* _pTool) override;
    // Spawn, then GoToObjective.
    void Start() override;
    // While shielded the shield's circle stands for the creep: points,
    // circles and rectangles are tested against it, and the bounding box is
    // the circle's.
    bool Collides(const CFloat2& _Point) const override;
    bool Collides(const Maths::CCircle& _Circle) const override;
    bool Collides(const Maths::CRectangle& _Rect) const override;
    const Maths::CRectangle& GetCollisionBoundingBox() const override;
    // Made by another actor: onto the closest path of its position, or the
    // fatal "Cannot Generate an alien outside a spline".
    void Generate() override;

    // Life. Died is raised once, when the life falls from above 0 to 0 or
    // below; damage to a dead creep changes the life and raises nothing.
    float GetLife() const override { return m_fLife; }
    // The template's hit points as the current level's difficulty makes
    // them: min(HitPoints + LifeCap, HitPoints x LifeRatio).
    float GetBaseLife() const override;
    void SetLife(float _fLife) override;
    // Once dead, dead for good: life given back to a dying creep does not
    // bring it back into play.
    bool IsDead() const { return m_bDied || m_fLife <= 0.0f; }
    // The one rule every finder and every effect keeps: from the moment it
    // dies a creep uses no skill or aura, sets nothing off, is no target and
    // counts nowhere as alive. The map stops listing it then (its lists are
    // how towers, traps, tools, skills and zones find creeps, and its
    // AlienDestroyed event is how the assault and the HUD count them), while
    // its Die still plays where it fell.
    bool IsOutOfPlay() const { return IsDead(); }
    // True once, for a dead creep: the map counts each kill once.
    bool TakeKillToCount()
    {
        if (!IsDead() || m_bKillCounted)
            return false;
        m_bKillCounted = true;
        return true;
    }
    // Nothing a tower does stops it any more: it is dead, escaping (its
    // Escape, the boss's too) or counted at the exit with its load. Towers
    // neither aim at it nor keep it as their target.
    bool IsLeaving() const;
    // A shielded creep loses nothing: its shield takes the hit.
    virtual void Damage(float _fAmount);
    // From zappers and shock waves: breaks a shield, else flashes.
    void Zap();
    // A shield actor gone under the creep (its map cleared) shields no more.
    bool HasShield() const { return m_bShielded && (m_Shield.IsNull() || GetShield() != nullptr); }
    // Given and taken by the shield skill's modifier: on, the shield actor is
    // made (or renewed when the creep still holds one); off, it is told to
    // end and let go of.
    void SetShield(bool _bOn);
    // The shield actor held, null when none (or none could be made).
    CShield* GetShield() const;
    // The share of the base life lost, in [0, 1]; 0 with a base life of 0.
    float GetLostLifeRatio() const;
    // Which damage picture shows (-1: none) for a template with
    // _uPictureCount of them.
    int32_t GetDamagePictureIndex(uint32_t _uPictureCount) const;
    bool IsDamageBlinking() const { return m_DamageBlinker.IsRunning(); }
    // The zapper's hit flash runs on it (not the damage blink).
    bool IsZapped() const { return GetHitFlash().IsRunning(); }
    // Whether the damage pictures are drawn over it.
    virtual bool ShowsDamage() const { return true; }

    void RegisterToEventDied(DiedEvent::Subscriber* _pSubscriber) { m_Died.AddSubscriber(_pSubscriber); }
    void UnregisterFromEventDied(DiedEvent::Subscriber* _pSubscriber) { m_Died.RemoveSubscriber(_pSubscriber); }

    // Speed, in pixels per second: the template's times the current level's
    // SpeedRatio; a stunned creep's base speed is StunnedSpeed.
    float GetSpeed() const override { return m_fSpeed; }
    float GetBaseSpeed() const override;
    void SetSpeed(float _fSpeed) override { m_fSpeed = _fSpeed; }
    float GetSpeedFactor() const { return m_fSpeedFactor; }
    // Stunned for the seconds given (0 included); the time counts down.
    void Stun(float _fSeconds) { m_fStunTime = _fSeconds; }
    float GetStunTime() const { return m_fStunTime; }
    bool IsStunned() const { return m_fStunTime >= 0.0f; }
    // The walking states ask each frame for the animation to follow the speed.
    void RequestAnimationFollowsSpeed() { m_bAnimationFollowsSpeed = true; }
    // What the last update gave the skin: max(0.7, speed factor) while
    // walking, else 1.
    float GetAnimationSpeedRatio() const { return m_fAnimationSpeedRatio; }

    // The template's speed (pixels per second), hit points and threat, as
    // the creep was made: no level ratio, stun or modifier touches them.
    const CCreepTemplate::CValues& GetBaseStats() const { return m_BaseStats; }
    // What towers score it by: the template's threat once it sets out, +1
    // while it carries a cow, 0 once it escaped or left.
    float GetThreat() const { return m_fThreat; }
    void SetThreat(float _fThreat) { m_fThreat = _fThreat; }
    // The length of its path minus what it has walked of it; a creep on no
    // path has what it was given.
    virtual float GetRemainingDistance() const;
    void SetRemainingDistance(float _fDistance) { m_fRemainingDistance = _fDistance; }

    // The level's wave that spawned it; it may be gone before the creep
    // (null then).
    void SetWave(Base::CActor* _pWave);
    Base::CActor* GetWave() const;
    // Base speed x base life x 60.
    virtual float GetBaseStrength() const;

    // Paths. The entrance is taken when the map is set, or at once on a map.
    void SetEntrance(int32_t _iEntrance);
    int32_t GetEntrance() const { return m_iEntranceID; }
    const Maths::CLinearSpline* GetPath() const { return m_pMapSpline; }
    float GetPathDistance() const { return m_fPathDistance; }
    float GetPathLength() const;
    bool IsOnWaypoints() const;
    bool IsAtEndOfEntranceSpline() const;
    // Onto the waypoint path, as far from its start as was left of the
    // entrance path; a carried objective follows.
    void SwitchToWaypoints();
    bool HasReachedExit() const;
    // Set: a creep holding an objective counts as having reached the exit.
    void SetEscapeRequested(bool _bEscapeRequested) { m_bEscapeRequested = _bEscapeRequested; }
    // The same flag under the name the machinist's states give it.
    void SetEscapeFlag(bool _bEscape) { SetEscapeRequested(_bEscape); }
    // Along the path, clamped to its ends.
    void Advance(float _fDistance);
    // Onto a map path at a distance. Without a path the creep stays where it
    // was, after the report "Cannot Force a position for an alien outside a
    // spline": a portal or landing point on no path must not lose it.
    void ForcePosition(const Maths::CLinearSpline* _pPath, float _fDistance);
    // The horizontal way along the path ahead: the x of the first segment
    // that is not vertical, 0 when none is.
    float GetDirection() const;
    void SetAutoFlip(bool _bAutoFlip) { m_bAutoFlip = _bAutoFlip; }

    // Objectives.
    ICreepObjective* FindObjective() const;
    virtual void SetObjective(ICreepObjective* _pObjective);
    ICreepObjective* GetCarriedObjective() const { return m_pCarriedObjective; }
    // Dying: the objective falls where the creep is (threat - 1).
    virtual void DropObjective();
    // Escaping: the objective goes with the creep (threat 0).
    virtual void ReleaseObjective();
    virtual void MoveObjective(float _fDistance);
    // An objective going away while carried; whether it was still held
    // (the threat its grab added is then the objective's to take back).
    virtual bool ForgetObjective(const ICreepObjective* _pObjective);
    // Records the objective as held without grabbing it: an objective grabbed
    // for this creep calls it, so both sides name each other whoever started.
    virtual void HoldObjective(ICreepObjective* _pObjective);
    virtual void GoToObjective();
    // Slot of the kinds that keep walking while using a skill.
    virtual bool CanMoveDuringSkill() const { return false; }
    const Base::CString& GetObjectiveRocketJumpAnimName() const;
    // Toward the first landing tile (row-major): a start dummy when the
    // creep stands on an end dummy, else an end dummy. A map without one is
    // reported ("No rocket jump dummy to jump to has been found on map") and
    // the creep walks on: false.
    bool StartRocketJump();

    // Portals: at most once per TeleportLock, within ReachDistance of an
    // open portal on the creep's tile, and only when the other side brings
    // it nearer the exit (GetWayToExit).
    virtual bool CanTeleport() const;
    // What is left to walk to the exit from a distance along a path of the
    // map: the rest of the waypoints, or the rest of an entrance road and
    // then the whole of the waypoints.
    float GetWayToExit(const Maths::CLinearSpline* _pPath, float _fDistance) const;
    void StartTeleportCooldown() { m_fTeleportTime = 0.0f; }
    // The portal test creeps and cows share: the lock spent (a teleport
    // time of -1 is none yet), an open portal on the actor's tile whose
    // squared distance is below (or, _bReachIncluded, at most) ReachDistance
    // squared.
    static bool CanEnterPortal(const CTDActor& _Actor, float _fTeleportTime, bool _bReachIncluded);
    float GetTeleportTime() const { return m_fTeleportTime; }

    // The animation stops, the objective drops, the map removes the creep
    // (CMap::RemoveCreep: a dead one counts as killed) and the threat is 0.
    // Leaving the field (Despawn) starts with it.
    void RemoveFromMap();

    // Owned; updated while the creep lives.
    void AddSkill(std::unique_ptr<Game::CSkill> _pSkill);
    size_t GetSkillCount() const { return m_Skills.size(); }
    Game::CSkill* GetSkill(size_t _uIndex) const { return m_Skills[_uIndex].get(); }

    const Engine::CTypedResourceHandle<CCreepTemplate>& GetCreepTemplate() const { return m_CreepTemplate; }
    // The walking states', those its skills put it in, and the ship's
    // preview when the template appears there, each as its kind plays it.
    void ListAnimationNames(CAnimationNames& _Names) const override;
    // The template's "Idle" under the name the creep now gives it (under
    // cover, berserk, unarmed...); an empty handle when there is none.
    const Engine::CTypedResourceHandle<Engine::CAnimation>& GetPreviewAnimation() const;
    void Render(Engine::CRenderTarget*& _pTarget) override;
    // The colour added over the creep when it is drawn a second time: the
    // first of a subtype-1 effect, a subtype-2 effect or a slow-down, plus the
    // damage blink. False when none applies.
    bool GetTint(CColor* _pTint) const;
    // The collision rectangles and, in red, the footprint.
    void DrawCollision(Engine::CRenderTarget*& _pTarget) const;

protected:
    void OnMapSet() override;
    void OnMoved(const CFloat2& _Old, const CFloat2& _New) override;
    void OnFlipped() override;
    // RemoveFromMap.
    void OnDespawn() override;
    // From game resource path 8, a child of the creep's parent; null without
    // the template or a parent.
    CShield* CreateShield();
    void UpdateAlterations() override;
    void UpdateRenderKey() override;
    // The names in every form the kind's translation may give them; a
    // creep without one plays them as they are.
    virtual void ListPlayed(CAnimationNames& _Names, std::span<const char* const> _Played) const;
    // After Died: the template's generated actor appears where it fell.
    virtual void OnKilled() { SpawnGeneratedActor(); }
    virtual void OnZapped() {}

private:
    // From map coordinates into the shield skin's, where the circle lies.
    CFloat2 ToShieldSpace() const;
    // The path point at the current distance becomes the position.
    void PlaceOnPath();
    // The same, the objective left to the caller.
    void JumpOnPath();
    void SetPath(const Maths::CLinearSpline* _pPath);
    // The corners of the damage picture, found by name once the mesh exists
    // (the skeleton is whole then): the skin owns them and keeps them.
    void FindDamageJoints();

    Engine::CTypedResourceHandle<CCreepTemplate> m_CreepTemplate;
    CCreepTemplate::CValues m_BaseStats;
    DiedEvent m_Died;
    Game::CColorBlinker m_DamageBlinker;
    std::vector<std::unique_ptr<Game::CSkill>> m_Skills;
    // The map's path, and a copy of it as it was when taken, which the
    // creep may measure (a path measures itself lazily). Creeps that took
    // the same path share one copy: every creep reads its path every frame,
    // and a copy of its own was one more cold read per creep.
    const Maths::CLinearSpline* m_pMapSpline = nullptr;
    std::shared_ptr<Maths::CLinearSpline> m_pPath;
    ICreepObjective* m_pCarriedObjective = nullptr;
    // The shield's collision circle in the shield skin's space, and its box
    // as last answered (moved by the pivots).
    Maths::CCircle m_ShieldCircle;
    mutable Maths::CRectangle m_ShieldBounds;
    // A child of the creep's parent, not of the creep: it outlives the
    // creep while it plays its end.
    Base::CHandle<Base::CActor> m_Shield;
    Base::CHandle<Base::CActor> m_Wave;
    float m_fPathDistance = 0.0f;
    float m_fRemainingDistance = 0.0f;
    float m_fLife = 0.0f;
    float m_fSpeed = 0.0f;
    float m_fThreat = 0.0f;
    float m_fStunTime = -1.0f;
    float m_fTeleportTime = -1.0f;
    float m_fSpeedFactor = 1.0f;
    float m_fAnimationSpeedRatio = 1.0f;
    mutable float m_fDirection = 0.0f;
    int32_t m_iEntranceID = -1;
    mutable bool m_bDirectionValid = false;
    bool m_bAutoFlip = true;
    bool m_bAnimationFollowsSpeed = false;
    bool m_bEscapeRequested = false;
    // Without a shield template (no game paths) the flag alone shields.
    bool m_bShielded = false;
    bool m_bDied = false;
    bool m_bKillCounted = false;
    bool m_bJumping = false;
    // Null where the skeleton has no such joint.
    bool m_bDamageJointsFound = false;
    Engine::CJoint* m_apDamageJoints[4] = {};
};

// The class the map's names typed by the family hand back.
template <>
struct SMapFamilyClass<EMapFamily::Creep>
{
    using Type = CCreep;
};
} // namespace TD
