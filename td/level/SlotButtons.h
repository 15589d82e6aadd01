// The deck and tool slot buttons of the in-level interface, and the creation
// commands ("DeckSlot", "ToolSlot") that GUI creation files make them with.
// Both click when the left button is pressed over them, not on release, so
// that taking an element or a tool reacts at once; a locked or disabled slot
// swallows the press. A deck slot also counts the slot's reuse time down on
// its "ReuseGauge" child and can flash its "ReuseFlash" child briefly. What
// a click does is up to the scripts that subscribe to the Click event.
#pragma once

#include "base/Event.h"
#include "game/skills/ColorBlinker.h"
#include "gui/creation/CreationCommands.h"
#include "gui/widgets/Button.h"

namespace GUI
{
class CGauge;
class CImage;
} // namespace GUI

namespace TD
{
// What both slots share: the press, the release and the click.
class CSlotButton : public GUI::CButton
{
    BASE_DECLARE_TYPE(CSlotButton, GUI::CButton)
public:
    using GUI::CButton::CButton;

    // A left press over the button clicks; the release never does.
    bool OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    bool OnMouseButtonUp(const Engine::CMouse&, Engine::MouseButton::Type) override { return false; }

protected:
    void OnClick() override;
};

class CToolSlot : public CSlotButton
{
    BASE_DECLARE_TYPE(CToolSlot, CSlotButton)
public:
    using CSlotButton::CSlotButton;
};

class CDeckSlot : public CSlotButton
{
    BASE_DECLARE_TYPE(CDeckSlot, CSlotButton)
public:
    using ReuseTimeOverEvent = Base::CEvent<void(CDeckSlot*)>;

    explicit CDeckSlot(const Base::CCRCString& _Name);
    ~CDeckSlot() override;

    // Nothing while the game is paused; otherwise the flash, then the
    // countdown, whose end raises ReuseTimeOver once.
    void Update(float _fDeltaTime) override;

    // The gauge's maximum follows; a countdown under way keeps its time.
    void SetReuseTime(float _fTime);
    float GetReuseTime() const { return m_fReuseTime; }
    float GetRemainingTime() const { return m_fRemainingTime; }
    // Starts the countdown from the reuse time.
    void Reuse();
    // Nothing without a flash image.
    void Flash();
    // The element's picture stays over the style's image of each state; a
    // null handle gives the style its image back.
    void SetImage(const Engine::CTypedResourceHandle<Engine::CMaterial>& _Image) override;
    void SetImageName(const Base::CFileName& _FileName) override;
    GUI::CGauge* GetGauge() const { return m_pGauge; }
    GUI::CImage* GetFlashImage() const { return m_pFlashImage; }

    void RegisterToEventReuseTimeOver(ReuseTimeOverEvent::Subscriber* _pS) { m_ReuseTimeOver.AddSubscriber(_pS); }
    void UnregisterFromEventReuseTimeOver(ReuseTimeOverEvent::Subscriber* _pS)
    {
        m_ReuseTimeOver.RemoveSubscriber(_pS);
    }

protected:
    // "ReuseGauge" binds as a gauge and "ReuseFlash" as an image; one of
    // another class is reported and left unbound.
    void OnChildAdded(GUI::CWindow* _pChild) override;
    void OnChildRemoved(GUI::CWindow* _pChild) override;
    void OnStatesChanged(uint32_t _PreviousStates) override;

private:
    ReuseTimeOverEvent m_ReuseTimeOver;
    // Each state's class hands the image child its own image: the picture
    // is put back over it.
    Engine::CTypedResourceHandle<Engine::CMaterial> m_Picture;
    GUI::CGauge* m_pGauge = nullptr;
    GUI::CImage* m_pFlashImage = nullptr;
    float m_fReuseTime = 0.0f;
    float m_fRemainingTime = 0.0f;
    Game::CColorBlinker m_Blinker;
    bool m_bBlinkerSetUp = false;
};

class CDeckSlotCreationCommand final : public GUI::TCreationCommand<CDeckSlot>
{
    BASE_DECLARE_TYPE(CDeckSlotCreationCommand, GUI::CCreationCommand)
public:
    using TCreationCommand::TCreationCommand;
};

class CToolSlotCreationCommand final : public GUI::TCreationCommand<CToolSlot>
{
    BASE_DECLARE_TYPE(CToolSlotCreationCommand, GUI::CCreationCommand)
public:
    using TCreationCommand::TCreationCommand;
};

class CDeckSlotCreationCommandFactory final : public GUI::TGuiCommandFactory<CDeckSlotCreationCommand>
{
    BASE_DECLARE_TYPE(CDeckSlotCreationCommandFactory, GUI::CGuiCommandFactory)
public:
    using TGuiCommandFactory::TGuiCommandFactory;
};

class CToolSlotCreationCommandFactory final : public GUI::TGuiCommandFactory<CToolSlotCreationCommand>
{
    BASE_DECLARE_TYPE(CToolSlotCreationCommandFactory, GUI::CGuiCommandFactory)
public:
    using TGuiCommandFactory::TGuiCommandFactory;
};
} // namespace TD
