// The player's hand: it holds at most one tool at a time and routes the
// application's mouse events to it, puts the tool aside while the pointer
// is over a gear or crate it can pick up, shows a tower's range while the
// right button is held over it with nothing in hand, and owns the level's
// default mouse cursor. The level switches it on at its start and off at its
// stop; the pause switches it off and the resume on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "base/ActsAfter.h"
#include "base/EventSubscriber.h"
#include "base/FileName.h"
#include "base/Uncopyable.h"
#include "base/maths/Vector2.h"
#include "engine/animation/Animation.h"
#include "engine/app/Mouse.h"
#include "engine/resources/ResourceHandle.h"
#include "td/actors/objects/Crate.h"
#include "td/data/templates/ActorTemplate.h"

namespace Engine
{
class CSkinData;
} // namespace Engine

namespace TD
{
class CBuildTower;
class CPlayerSkill;
class CTDActorFromDeck;
class CTYXPlayer;
class CWrench;
class IGrabbable;
struct SMouseListeners;

class CPointer : public Base::IUncopyable, public ICrateHand
{
    BASE_DECLARE_TYPE(CPointer, Base::IUncopyable)
public:
    explicit CPointer(CTYXPlayer* _pPlayer);
    ~CPointer() override;

    // Subscribes to the wrench's Used and the application's mouse move,
    // button-up and button-down events; the build tool's ElementBuilt is
    // heard for the hand's whole life, and answered while it is active.
    // Nothing while the hand is closed.
    void Activate();
    void Deactivate();
    bool IsActive() const { return m_bActive; }
    // The play is over: the tool goes, the hand lets go of the field, and it
    // takes no tool and is not activated (a resume) until it is opened again
    // for the next play.
    void Close();
    void Open() { m_bClosed = false; }
    bool IsClosed() const { return m_bClosed; }

    bool IsUsingTool() const { return m_pCurrentTool != nullptr || m_pSuspendedTool != nullptr; }
    CPlayerSkill* GetCurrentTool() const { return m_pCurrentTool; }
    CPlayerSkill* GetSuspendedTool() const { return m_pSuspendedTool; }
    bool IsIgnoringNextButtonUp() const { return m_bIgnoreNextButtonUp; }
    const CFloat2& GetPointerPosition() const { return m_PointerPosition; }

    // Both the current and the suspended tool are dropped; the default
    // cursor comes back.
    void DropCurrentTool() override;
    // The tool in hand is put away, another one replaces it, a suspended one
    // is taken back. False, with nothing changed, for a locked tool or a
    // closed hand.
    bool SetCurrentTool(CPlayerSkill* _pTool);

    // A tool change (a tool taken, put away, put aside or dropped) completes
    // before the handlers of the Grabbed, Dropped and Released events it
    // raises act: what they ask of the hand, and the locks and unlocks they
    // ask of the tools, is done once it is over, in the order asked, as it
    // would be just after it.
    bool IsChangingTools() const { return m_ActsAfterChange.IsUnderWay(); }
    void AfterToolChange(std::function<void()> _Act) { m_ActsAfterChange.Ask(std::move(_Act)); }
    void ToggleZapper();
    void ToggleCowBell();
    void ToggleScrapper();
    // The same template puts the tool away; another one takes a new preview.
    void ToggleBuildTower(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template) override;
    bool HoldsElement(const Engine::CTypedResourceHandle<CTDActorFromDeckTemplate>& _Template) const override;

    void SetDefaultCursor(const Base::CFileName& _FileName);
    void SetDefaultCursorAnim(const Base::CFileName& _FileName);

    // Every frame from the player: the tools (cow bell, build tool, zapper,
    // wrench), then the hover over grabbables and the range under the pointer.
    void Update(float _fDeltaTime);

    // The application's mouse events; the handled flag is not looked at.
    // While one is handled the hand works on the field (IsHandlingInput):
    // whatever its tools' events end then waits until the hand is done.
    bool OnMouseMove(const Engine::CMouse& _Mouse, const CFloat2& _Delta, bool _bHandled);
    bool OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button, bool _bHandled);
    bool OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button, bool _bHandled);

    // ICrateHand: the build tool's events, relayed to each listener by
    // subscribers of its own.
    void RegisterCrateListener(ICrateToolListener* _pListener) override;
    void UnregisterCrateListener(ICrateToolListener* _pListener) override;

    // The gear not yet grabbed or crate under the position whose shape
    // accepts it; a gear already grabbed there ends the search.
    IGrabbable* FindGrabbable(const CFloat2& _Position) const;

    bool IsHandlingInput() const { return m_uInputDepth != 0; }

private:
    class CCrateRelay;
    class CChangeScope;
    // The changes themselves, made at once inside a change of the hand's own.
    void DropToolsNow();
    bool SetCurrentToolNow(CPlayerSkill* _pTool);

    // Grab, and the tool is in hand unless the grab let it go again.
    void TakeTool(CPlayerSkill* _pTool);
    void SuspendCurrentTool();
    void RestoreDefaultCursor();
    void UpdateHover();
    void ShowRangeUnderPointer();
    void OnElementBuilt(CBuildTower* _pTool, CTDActorFromDeck* _pElement);
    void OnWrenchUsed(CWrench* _pWrench);
    SMouseListeners MouseListeners();

    Base::CEventMemberSubscriber<CPointer, bool(const Engine::CMouse&, const CFloat2&, bool)> m_MouseMoveSubscriber;
    Base::CEventMemberSubscriber<CPointer, bool(const Engine::CMouse&, Engine::MouseButton::Type, bool)>
        m_ButtonUpSubscriber;
    Base::CEventMemberSubscriber<CPointer, bool(const Engine::CMouse&, Engine::MouseButton::Type, bool)>
        m_ButtonDownSubscriber;
    Base::CEventMemberSubscriber<CPointer, void(CBuildTower*, CTDActorFromDeck*)> m_ElementBuiltSubscriber;
    Base::CEventMemberSubscriber<CPointer, void(CWrench*)> m_WrenchUsedSubscriber;
    std::vector<std::unique_ptr<CCrateRelay>> m_CrateRelays;
    CPlayerSkill* m_pCurrentTool = nullptr;
    CPlayerSkill* m_pSuspendedTool = nullptr;
    CTYXPlayer* m_pPlayer;
    Engine::CTypedResourceHandle<Engine::CSkinData> m_DefaultCursorSkin;
    Engine::CTypedResourceHandle<Engine::CAnimation> m_DefaultCursorAnimation;
    CFloat2 m_PointerPosition;
    bool m_bActive = false;
    bool m_bClosed = false;
    bool m_bIgnoreNextButtonUp = false;
    bool m_bRightButtonHeld = false;
    uint32_t m_uInputDepth = 0;
    // Tools taken so far (a crate's grab is answered by one take), and for
    // the last builds, the element and the count when it was built: a
    // handler of one build may make another, whose handlers are told in
    // the middle of the first's, so each build keeps its own note.
    uint32_t m_uTakes = 0;
    std::vector<std::pair<const CTDActorFromDeck*, uint32_t>> m_BuiltByTake;
    // The take that built the element told now; 0 for none.
    uint32_t TakeThatBuilt(const CTDActorFromDeck* _pElement) const;
    // Each act is a change of its own.
    Base::CActsAfter<std::function<void()>> m_ActsAfterChange{[](std::function<void()>& _Act) { _Act(); }};
};
} // namespace TD
