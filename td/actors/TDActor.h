// The base of everything that stands on the level's map: an actor of the
// tree driven by states, the target of the modifiers placed on it, and a
// drawable the map sorts by a key taken from its height on the field. It is
// made from an actor template, whose skin, animations, sounds, collision
// shapes and spawned actor it uses.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/Actor.h"
#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "base/Handle.h"
#include "base/String.h"
#include "base/maths/Color.h"
#include "base/maths/Rectangle.h"
#include "base/maths/Transformation.h"
#include "base/maths/Vector2.h"
#include "engine/animation/Animation.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/sound/SoundTrack.h"
#include "game/skills/Alterable.h"
#include "game/skills/ColorBlinker.h"
#include "td/actors/AnimationNames.h"
#include "td/actors/TimedWait.h"
#include "td/data/templates/ActorTemplate.h"
#include "td/field/MapActor.h"

namespace Engine
{
class CJoint;
class CRenderTarget;
class CSkin;
class CVfxData;
} // namespace Engine

namespace Game
{
class CModifier;
} // namespace Game

namespace Scripting
{
class CBaseScriptProgram;
} // namespace Scripting

namespace TD
{
class CMap;
class IActorTool;

class CTyxVfx;
class CTDActor : public Base::CActor, public virtual Game::IAlterable, public CMapActor
{
public:
    static Base::CTypeID GetStaticType()
    {
        static const char s_Tag = 0;
        return Base::CTypeID(&s_Tag);
    }
    Base::CTypeID GetType() const override { return GetStaticType(); }
    bool IsTypeOf(Base::CTypeID _Id) const override
    {
        return _Id == GetStaticType() || Base::CActor::IsTypeOf(_Id) || Game::IAlterable::IsTypeOf(_Id) ||
               IRenderableByMap::IsTypeOf(_Id);
    }

    using MovedEvent = Base::CEvent<void(CTDActor*, const CFloat2&, const CFloat2&)>;

    // Inactive, on no map, at (0, 0), without state: the creator activates
    // it, gives it a map and a position, then calls Start.
    explicit CTDActor(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template);
    ~CTDActor() override;

    // The state machine and the children, then the alterations, the
    // modifiers (an expired one is removed in the frame it ran out) and the
    // hit flash. False when the actor is inactive.
    bool Update(float _fDeltaTime) override;

    // Families answer true when the vacuum skill may suck them in.
    virtual bool CanBeVacuumed() const { return false; }
    // Shapes in map coordinates against the template's collision shapes;
    // false without collision data.
    virtual bool Collides(const CFloat2& _Point) const;
    virtual bool Collides(const Maths::CCircle& _Circle) const;
    virtual bool Collides(const Maths::CRectangle& _Rect) const;
    // The collision data's bounds; an empty rectangle at the origin without.
    virtual const Maths::CRectangle& GetCollisionBoundingBox() const;
    // CMapActor: the collision data's bounds placed at the position by the
    // pivot; without collision data, the current position.
    Maths::CRectangle GetBoundsAt(const CFloat2& _Position) const override;
    // The tool's UseOn for the family's own kind.
    virtual void Accept(IActorTool* _pTool) = 0;
    // Enters the actor's first state.
    virtual void Start() = 0;
    // Called on an actor made by SpawnGeneratedActor.
    virtual void Generate() {}
    virtual bool IsFullyGrown() const { return false; }
    // Asks the actor to leave the field: at once (Despawn) unless its family
    // plays an end first (towers and deck objects do, then despawn).
    virtual void Destroy() { Despawn(); }
    // The one way an actor ends, taking effect once however often it is
    // asked: the family's OnDespawn, then the states are popped, the map
    // forgets the actor at once (raising its destroyed events) and its owner
    // hands it to the map, which deletes it at its next update, so an actor
    // may end from inside its own events. Off any map it goes through its
    // owner's DestroyChildActor; an actor without owner is only unlinked.
    // Its handles read as gone from then on.
    void Despawn();
    // Sent away: off the field's lists, waiting for its deletion.
    bool IsDespawning() const { return m_bDespawning; }

    const CFloat2& GetPosition() const { return m_Position; }
    // Closer than 1e-6 on both axes to the current position changes nothing.
    void SetPosition(const CFloat2& _Position);
    void SetMap(CMap* _pMap) override;
    bool IsBusy() const override { return IsRunning(); }
    CMap* GetMap() const { return m_pMap; }
    const Engine::CTypedResourceHandle<CTDActorTemplate>& GetTemplate() const { return m_Template; }
    Engine::CSkin* GetSkin() const { return m_pSkin.get(); }
    const Maths::CTransformation& GetTransformation() const { return m_Transformation; }
    // The skin's "Pivot" joint; zero without one.
    CFloat2 GetPivot() const;
    // A rectangle in map coordinates against the footprint SetMap computed;
    // touching edges overlap.
    bool OverlapsRect(const Maths::CRectangle& _Rect) const;
    // In the collision data's coordinates.
    const Maths::CRectangle& GetFootprint() const { return m_Footprint; }

    void Flip();
    bool IsFlipped() const { return m_bFlipped; }
    void Scale(float _fFactor);
    float GetScale() const;
    void SetColor(const CColor& _Color);
    void Show() { m_bVisible = true; }
    void Hide() { m_bVisible = false; }
    bool IsVisible() const { return m_bVisible; }

    // Restarts the animation, looping; its length, or 0 (the skin then keeps
    // what it plays) when the template has no animation of that name.
    float SetAnimation(const Base::CString& _strName);
    // Every name this actor's code may ask its template for, translated as
    // its kind plays it (see AnimationNames.h); the template's data (a
    // preview flag, a level count) is taken into account.
    virtual void ListAnimationNames(CAnimationNames& /*_Names*/) const {}
    const Base::CString& GetAnimationName() const { return m_strAnimationName; }
    // Of the skin's current animation; 0.5 when it has none.
    float GetAnimationLength() const;
    void SetAnimationTime(float _fTime);
    void StopAnimation();
    // Looping sounds are kept by name until StopSound; the others are left
    // to play out.
    void PlaySound(const Base::CString& _strName);
    void StopSound(const Base::CString& _strName);

    // Takes ownership; a second modifier of a name restarts the first.
    void AddModifier(std::unique_ptr<Game::CModifier> _pModifier);
    bool HasModifier(const Base::CString& _strName) const;
    // Effects of a kind (slows, poisons...) are told apart by their subtype.
    bool HasModifierOfSubtype(uint32_t _uSubtype) const;
    void RemoveModifier(const Base::CString& _strName);
    size_t GetModifierCount() const { return m_Modifiers.size(); }

    // The flash lasts while someone restarts it every frame.
    void StartFlash() { m_HitFlash.Restart(); }
    void StopFlash() { m_HitFlash.Stop(); }
    float GetFlashTime() const { return m_fFlashTime; }
    void ResetFlashTime() { m_fFlashTime = 0.0f; }
    const Game::CColorBlinker& GetHitFlash() const { return m_HitFlash; }
    void SetHitFlashColor(const CColor& _Color) { m_HitFlash.SetColor(_Color); }
    void RenderFlash(Engine::CRenderTarget*& _pTarget);

    // Only while active: the first call enters the vacuumed state, every
    // call moves the point the actor glides to.
    void Vacuum(const CFloat2& _Target);
    bool IsVacuumed() const { return m_bVacuumed; }
    const CFloat2& GetVacuumTarget() const { return m_VacuumTarget; }

    // The template's generated actor, placed here as a sibling of this one;
    // none when this actor was itself generated from a line of templates
    // that already made that one (templates naming each other round).
    void SpawnGeneratedActor();
    // An actor this one sends out by other means than its generated actor
    // (a grave's alien, a tower's object) carries on the line of generated
    // actors that led to this one: a loop through it stops as a loop of
    // generated actors does.
    void PassGeneratedLineTo(CTDActor& _Newcomer) const { _Newcomer.m_GeneratedLine = m_GeneratedLine; }

    // A state that is a class of the level's script program; the level
    // must have a program. A class it lacks is refused (below) and the
    // actor keeps its state.
    void ChangeState(const Base::CString& _strScriptClass);
    void PushState(const Base::CString& _strScriptClass);
    // Whether the level's script program has the class, for a state name a
    // script hands to _szOperation: a name it lacks is refused with the
    // script's place, and the caller leaves the actor as it was. True when
    // there is no program to ask yet.
    bool CheckScriptStateName(const Base::CString& _strScriptClass, const char* _szOperation) const;
    using Base::CStateMachine::ChangeState;
    using Base::CStateMachine::PushState;

    void RegisterToEventMoved(MovedEvent::Subscriber* _pSubscriber) { m_Moved.AddSubscriber(_pSubscriber); }
    void UnregisterFromEventMoved(MovedEvent::Subscriber* _pSubscriber) { m_Moved.RemoveSubscriber(_pSubscriber); }

    // Set by a projectile on the actor it hits while it applies its impact.
    int32_t GetHitMarker() const { return m_iHitMarker; }
    void SetHitMarker(int32_t _iMarker) { m_iHitMarker = _iMarker; }

    // IRenderableByMap
    void Render(Engine::CRenderTarget*& _pTarget) override;
    uint32_t GetRenderKey() const override { return m_uRenderKey; }

    // The template's collision rectangles over the actor, in blue, and with
    // _pExtra (in the actor's space) in red; for debugging displays.
    void DrawCollisionShapes(Engine::CRenderTarget*& _pTarget, const Maths::CRectangle* _pExtra) const;

    // The key of a height on the field: 0x80000000 plus the low 13 bits of
    // int(y + 1) moved up by 18. Heights that are not numbers, or beyond
    // what an int holds, are clamped before the conversion.
    static uint32_t ComputeRenderKey(float _fY);
    // Units of one row drawn in order along x: the key with
    // ((x' | _uFamilyBits) << 3) ORed in, x' being trunc(x), or 1024 - trunc(x)
    // when _bMirrored (x clamped first, as for the height).
    static uint32_t AddHorizontalOrder(uint32_t _uKey, float _fX, bool _bMirrored, uint32_t _uFamilyBits);

    // trunc(_dValue) for any double: beyond int's range, or not a number,
    // it is clamped first (NaN to the lowest).
    static int32_t TruncateClamped(double _dValue);

protected:
    // The family's registration on the map (CMap::Register). Called with the
    // actor already where it stands.
    virtual void OnMapSet() {}
    // The family's part of leaving, before the states are popped and while
    // the actor is not yet pending destruction.
    virtual void OnDespawn() {}
    virtual void OnMoved(const CFloat2& /*_Old*/, const CFloat2& /*_New*/) {}
    virtual void OnFlipped() {}
    virtual void OnVacuumed() {}
    // Right after the state machine in Update.
    virtual void UpdateAlterations() {}
    // The animation or sound a family plays for a requested name.
    virtual Base::CString TranslateAnimationName(const Base::CString& _strName) const { return _strName; }
    virtual void UpdateRenderKey();
    // Type 6 ("PlayTyxVfx") puts a map effect at the actor's position.
    virtual void OnAnimationMessage(const Engine::CAnimationMessage& _Message);

    void SetRenderKey(uint32_t _uKey) { m_uRenderKey = _uKey; }

private:
    // Ends the looping effect of that data this actor's messages started.
    void EndLoopingEffect(const Engine::CVfxData* _pData);
    // Null when the actor is on no level or its level has no script program
    // (ChangeState and PushState then refuse the state).
    Scripting::CBaseScriptProgram* GetLevelProgram() const;
    // Into the collision data's coordinates.
    CFloat2 ToCollisionSpace() const;
    // _Shape moved into the collision data's coordinates, then its test.
    template <class TShape, class TTest>
    bool CollidesMoved(TShape _Shape, TTest _Test) const;

    int32_t m_iHitMarker = 0;
    Base::CString m_strAnimationName;
    MovedEvent m_Moved;
    Base::CEventMemberSubscriber<CTDActor, void(const Engine::CAnimationMessage&)> m_AnimationMessageSubscriber;
    // Handles: a track the sound player deleted meanwhile reads as missing.
    std::map<Base::CString, Base::CHandle<Engine::CSoundTrack>> m_SoundTracks;
    // The looping effects this actor's animation messages started, one per
    // effect file: a looping effect never ends by itself, so the next pass
    // of the animation replaces it rather than adding one more.
    std::vector<Base::CHandle<CTyxVfx>> m_LoopingEffects;
    CFloat2 m_Position;
    Maths::CTransformation m_Transformation;
    CMap* m_pMap = nullptr;
    std::unique_ptr<Engine::CSkin> m_pSkin;
    // The skin's "Pivot" joint, looked up once its skeleton exists (the
    // skin owns it); m_bPivotSearched once the lookup was made.
    mutable Engine::CJoint* m_pPivotJoint = nullptr;
    mutable bool m_bPivotSearched = false;
    Engine::CTypedResourceHandle<CTDActorTemplate> m_Template;
    // The templates of the generated actors that led to this one, this
    // one's last; empty for an actor no other generated. Held, so that a
    // template let go meanwhile cannot be mistaken for a new one.
    std::vector<Engine::CTypedResourceHandle<CTDActorTemplate>> m_GeneratedLine;
    std::vector<std::unique_ptr<Game::CModifier>> m_Modifiers;
    uint32_t m_uRenderKey = 0;
    CFloat2 m_VacuumTarget;
    Maths::CRectangle m_Footprint;
    float m_fFlashTime = 0.0f;
    Game::CColorBlinker m_HitFlash;
    bool m_bVacuumed = false;
    bool m_bFlipped = false;
    bool m_bVisible = true;
    // From the start of Despawn: the family's part runs once.
    bool m_bDespawning = false;
};

// What the map's names of every family (GetActorsOnTile) hand back.
template <>
struct SMapFamilyClass<EMapFamily::None>
{
    using Type = CTDActor;
};
} // namespace TD
