// The base of the four hand tools (cow bell, wrench, zapper, build tool): an
// actor whose state machine runs only while the tool is unlocked and active,
// that knows whether the hand holds it and for how long. Its UseOn overloads
// (IActorTool) are the tool's side of the double dispatch that starts with an
// actor's Accept. The player owns the tools; the hand drives them; they are
// not in the actor tree.
#pragma once

#include "base/Actor.h"
#include "base/Event.h"
#include "base/maths/Vector2.h"
#include "engine/app/Mouse.h"
#include "engine/resources/ResourceHandle.h"
#include "td/actors/ActorTool.h"
#include "td/data/map/MapData.h"

namespace Engine
{
class CAnimation;
class CSkinData;
} // namespace Engine

namespace TD
{
class CMap;
class CPointer;
class CTDActor;
class CTYXPlayer;

class CPlayerSkill : public Base::CActor, public IActorTool
{
    BASE_DECLARE_TYPE(CPlayerSkill, Base::CActor)
public:
    using ToolEvent = Base::CEvent<void(CPlayerSkill*)>;

    // Locked, not held.
    explicit CPlayerSkill(CTYXPlayer* _pPlayer);
    ~CPlayerSkill() override;

    // False while locked or inactive; otherwise the held time grows (it is 0
    // while the tool is not held).
    bool Update(float _fDeltaTime) override;

    // States popped, not held, locked.
    virtual void Reset();
    virtual bool OnMouseMove(const Engine::CMouse& /*_Mouse*/, const CFloat2& /*_Delta*/) { return false; }
    virtual bool OnMouseButtonUp(const Engine::CMouse& /*_Mouse*/, Engine::MouseButton::Type /*_Button*/)
    {
        return false;
    }
    virtual bool OnMouseButtonDown(const Engine::CMouse& /*_Mouse*/, Engine::MouseButton::Type /*_Button*/)
    {
        return false;
    }
    // The state machine's switch; Lock and Unlock go through them.
    virtual void Activate();
    virtual void Deactivate();

    // Asked while the hand changes tools (a handler of the change), done
    // once the change is over.
    void Lock();
    void Unlock();
    bool IsLocked() const { return m_bLocked; }
    // A tool not held, or put aside, is taken: Grabbed, then OnGrabbed.
    // Grab, Drop, Release, Lock, Unlock, Activate, Deactivate and Reset asked
    // by a handler of Grabbed, Dropped or Released first finish the change
    // that raised it (its OnGrabbed, OnDropped or OnReleased), so they have
    // the result of the same call made just after that change.
    void Grab();
    // False when the tool was neither held nor put aside.
    bool Drop();
    // Put aside but still held.
    void Release();
    bool IsGrabbed() const { return m_bGrabbed; }
    bool IsReleasePending() const { return m_bReleasePending; }
    float GetGrabbedTime() const { return m_fGrabbedTime; }
    // Apply, when the state machine runs.
    void UpdateIfActive();

    CTYXPlayer* GetPlayer() const { return m_pPlayer; }
    // What the tools and the hand hit under a point: an actor without
    // collision shapes anywhere on its tiles, otherwise where its shapes are.
    static bool IsUnderPoint(const CTDActor& _Actor, const CFloat2& _Point);
    // A tower or deck object whose destruction plays out is out of play:
    // no tool acts on it any more.
    static bool IsOutOfPlay(const CTDActor& _Actor);
    CMap* GetMap() const;

    void RegisterToEventGrabbed(ToolEvent::Subscriber* _pS) { m_Grabbed.AddSubscriber(_pS); }
    void UnregisterFromEventGrabbed(ToolEvent::Subscriber* _pS) { m_Grabbed.RemoveSubscriber(_pS); }
    void RegisterToEventDropped(ToolEvent::Subscriber* _pS) { m_Dropped.AddSubscriber(_pS); }
    void UnregisterFromEventDropped(ToolEvent::Subscriber* _pS) { m_Dropped.RemoveSubscriber(_pS); }
    void RegisterToEventReleased(ToolEvent::Subscriber* _pS) { m_Released.AddSubscriber(_pS); }
    void UnregisterFromEventReleased(ToolEvent::Subscriber* _pS) { m_Released.RemoveSubscriber(_pS); }

protected:
    // A locked tool taken by someone other than the hand drops itself.
    virtual void OnGrabbed();
    // Changes with every grab and drop: an override that goes on after the
    // base OnGrabbed compares it to learn whether the tool dropped itself
    // (or its handlers took it again) meanwhile.
    uint32_t GetHoldSerial() const { return m_uHoldSerial; }
    virtual void OnDropped() {}
    virtual void OnReleased() {}
    // The tool's action.
    virtual void Apply() {}

    // The GUI cursor gets the skin, then the animation; an invalid handle
    // leaves that part as it was.
    static void SetCursor(const Engine::CTypedResourceHandle<Engine::CSkinData>& _Skin,
                          const Engine::CTypedResourceHandle<Engine::CAnimation>& _Animation);
    static void SetCursorAnimation(const Engine::CTypedResourceHandle<Engine::CAnimation>& _Animation);
    // A fixed game file by its path id, loaded; invalid when the game names none.
    static Engine::CResourceHandle LoadGameResource(uint32_t _uPathId);
    static void TraceLevelEvent(const char* _szEvent);

private:
    enum class EPendingHook : uint8_t
    {
        None,
        Grabbed,
        Dropped,
        Released
    };
    void DropNow();
    // The player's hand while it changes tools, otherwise null.
    CPointer* GetChangingHand() const;
    // The hook of the change whose event is being raised, if it has not run.
    void FinishPendingHook();

    ToolEvent m_Grabbed;
    ToolEvent m_Dropped;
    ToolEvent m_Released;
    CTYXPlayer* m_pPlayer;
    float m_fGrabbedTime = 0.0f;
    bool m_bLocked = true;
    bool m_bGrabbed = false;
    bool m_bReleasePending = false;
    EPendingHook m_ePendingHook = EPendingHook::None;
    uint32_t m_uHoldSerial = 0;
};
} // namespace TD
