// A value between 0 and a maximum, stepped by the child buttons named
// "IncreaseScroll" and "DecreaseScroll" and shown and dragged on the child
// slider named "ScrollArea". Every change raises ScrollChanged once.
#pragma once

#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "engine/app/Mouse.h"
#include "gui/core/Orientation.h"
#include "gui/core/Window.h"

namespace GUI
{
class CButton;
class CGauge;
class CSlider;

class CScrollBar : public CWindow, public Engine::IHandlesMouseEvents
{
    BASE_DECLARE_TYPE(CScrollBar, CWindow)
public:
    using ScrollEvent = Base::CEvent<void(CScrollBar*)>;

    explicit CScrollBar(const Base::CCRCString& _Name);
    // Leaves the events of the children it is bound to: they may outlive it.
    ~CScrollBar() override;

    // Only the two directions a bar can run in are meant; another one is
    // reported and kept all the same. A scroll area added later keeps its
    // own orientation.
    void SetOrientation(Orientation::Type _Type);
    Orientation::Type GetOrientation() const { return m_Orientation; }
    // A negative step is ignored.
    void SetScrollStep(float _fStep);
    float GetScrollStep() const { return m_fScrollStep; }
    float GetScrollValue() const { return m_fScrollValue; }
    // Clamped to [0, maximum]; nothing happens when the value stays.
    void SetScrollValue(float _fValue);
    float GetMaxScroll() const { return m_fMaxScroll; }
    // The value is left as it is: callers lower it first.
    void SetMaxScroll(float _fMaxScroll);

    CButton* GetIncreaseButton() const { return m_pIncreaseButton; }
    CButton* GetDecreaseButton() const { return m_pDecreaseButton; }
    CSlider* GetScrollArea() const { return m_pScrollArea; }

    void RegisterToEventScrollChanged(ScrollEvent::Subscriber* _pS)
    {
        ScrollChanged.AddSubscriber(_pS);
    }
    void UnregisterFromEventScrollChanged(ScrollEvent::Subscriber* _pS)
    {
        ScrollChanged.RemoveSubscriber(_pS);
    }

    void OnIncreaseClicked(CButton* _pButton);
    void OnDecreaseClicked(CButton* _pButton);
    void OnScrollAreaChanged(CGauge* _pGauge);

    // Each is offered to the children, hidden ones included, first to last.
    bool OnMouseButtonDown(const Engine::CMouse& _Mouse,
                           Engine::MouseButton::Type _Button) override;
    bool OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    bool OnMouseMove(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>& _Delta) override;
    bool OnMouseWheel(const Engine::CMouse& _Mouse, float _fDelta) override;

    ScrollEvent ScrollChanged;

protected:
    // A child named like one of the three parts must be of its class: any
    // other class is fatal.
    void OnChildAdded(CWindow* _pChild) override;
    void OnChildRemoved(CWindow* _pChild) override;

private:
    template <class Call> bool OfferToChildren(Call&& _Call);

    Base::CEventMemberSubscriber<CScrollBar, void(CButton*)> m_IncreaseSubscriber;
    Base::CEventMemberSubscriber<CScrollBar, void(CButton*)> m_DecreaseSubscriber;
    Base::CEventMemberSubscriber<CScrollBar, void(CGauge*)> m_ScrollAreaSubscriber;
    CButton* m_pIncreaseButton = nullptr;
    CButton* m_pDecreaseButton = nullptr;
    CSlider* m_pScrollArea = nullptr;
    // Until a frame or a script says otherwise, a bar runs downwards.
    Orientation::Type m_Orientation = Orientation::TopToBottom;
    float m_fScrollStep = 1.0f;
    float m_fScrollValue = 0.0f;
    float m_fMaxScroll = 1.0f;
};
} // namespace GUI
