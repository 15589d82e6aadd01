/*
 * Keeps one scroll value in agreement between two buttons, a slider and outside listeners. The
 * parts are recognised by name as children arrive, and each is tied to its handler by a subscriber
 * of its own. The handlers only work out or fetch a value; they all meet in SetScrollValue, which
 * clamps it, stores it, moves the slider and tells the listeners. Mouse input runs the other way,
 * down to the children, whose reactions come back as those events. A bound part's pointer is set
 * for as long as its subscriber is registered there, and the handlers, removal and destruction
 * rely on that.
 */
#include "gui/widgets/ScrollBar.h"

#include <algorithm>

#include "base/Assert.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Slider.h"

namespace GUI
{
namespace
{
// The three names are built on first use, so they do not depend on the order in which static
// objects of different source files are initialised. The reference stays valid until the program
// ends.
const Base::CCRCString& IncreaseName()
{
    static const Base::CCRCString s_Name("IncreaseScroll");
    return s_Name;
}

const Base::CCRCString& DecreaseName()
{
    static const Base::CCRCString s_Name("DecreaseScroll");
    return s_Name;
}

const Base::CCRCString& ScrollAreaName()
{
    static const Base::CCRCString s_Name("ScrollArea");
    return s_Name;
}
} // namespace

CScrollBar::CScrollBar(const Base::CCRCString& _Name) : CWindow(_Name)
{
    // The subscribers get their targets here, before OnChildAdded can register them on a part.
    m_IncreaseSubscriber.Set(this, &CScrollBar::OnIncreaseClicked);
    m_DecreaseSubscriber.Set(this, &CScrollBar::OnDecreaseClicked);
    m_ScrollAreaSubscriber.Set(this, &CScrollBar::OnScrollAreaChanged);
}

CScrollBar::~CScrollBar()
{
    // This has to happen here: once the base class destructor runs, a virtual call to
    // OnChildRemoved no longer reaches this class, so nothing else would unregister the
    // subscribers before they are destroyed.
    if (m_pIncreaseButton != nullptr)
        m_pIncreaseButton->UnregisterFromEventClick(&m_IncreaseSubscriber);
    if (m_pDecreaseButton != nullptr)
        m_pDecreaseButton->UnregisterFromEventClick(&m_DecreaseSubscriber);
    if (m_pScrollArea != nullptr)
        m_pScrollArea->UnregisterFromEventValueChanged(&m_ScrollAreaSubscriber);
    ScrollChanged.RemoveAllSubscribers();
}

void CScrollBar::SetOrientation(Orientation::Type _Type)
{
    Base::Assert(_Type == Orientation::LeftToRight || _Type == Orientation::TopToBottom,
                 "_type == Orientation::LeftToRight || _type == Orientation::TopToBottom", "", 0);
    if (m_pScrollArea != nullptr)
        m_pScrollArea->SetOrientation(_Type);
    m_Orientation = _Type;
}

void CScrollBar::SetScrollStep(float _fStep)
{
    // A step of 0 is accepted and makes the buttons do nothing. NaN fails the comparison and is
    // ignored like a negative step.
    if (_fStep >= 0.0f)
        m_fScrollStep = _fStep;
}

void CScrollBar::SetScrollValue(float _fValue)
{
    // Clamping comes before the comparison with the stored value. With a maximum of 10, a request
    // for 12 becomes 10, and if the bar already stands at 10 it ends there without an event.
    float fValue = _fValue;
    if (fValue > m_fMaxScroll)
        fValue = m_fMaxScroll;
    else if (fValue < 0.0f)
        fValue = 0.0f;
    if (fValue == m_fScrollValue)
        return;
    // Stored before the area hears of it: the area's own change event comes
    // back here with the same value and ends there.
    m_fScrollValue = fValue;
    if (m_pScrollArea != nullptr)
        m_pScrollArea->SetValue(fValue);
    ScrollChanged.Call(this);
}

void CScrollBar::SetMaxScroll(float _fMaxScroll)
{
    // Stored before the area gets it: should the area report a change from inside SetMaxValue,
    // SetScrollValue already clamps against the new maximum.
    m_fMaxScroll = _fMaxScroll;
    if (m_pScrollArea != nullptr)
        m_pScrollArea->SetMaxValue(_fMaxScroll);
}

void CScrollBar::OnIncreaseClicked(CButton* /*_pButton*/)
{
    // From 9.5 with a step of 1 and a maximum of 10, the sum 10.5 is cut to 10.
    SetScrollValue(std::min(m_fScrollValue + m_fScrollStep, m_fMaxScroll));
}

void CScrollBar::OnDecreaseClicked(CButton* /*_pButton*/)
{
    // The lower end is left to SetScrollValue: from 0.5 with a step of 1 this passes -0.5, which
    // is clamped to 0.
    SetScrollValue(std::min(m_fScrollValue - m_fScrollStep, m_fMaxScroll));
}

void CScrollBar::OnScrollAreaChanged(CGauge* /*_pGauge*/)
{
    // The pointer needs no test, because the subscriber is registered only after it is set and
    // unregistered before it is cleared or replaced.
    SetScrollValue(m_pScrollArea->GetValue());
}

void CScrollBar::OnChildAdded(CWindow* _pChild)
{
    CWindow::OnChildAdded(_pChild);
    const Base::CCRCString& Name = _pChild->GetName();
    // A second part of the same name takes the place of the first, which
    // must stop driving the bar: it stays a child and may outlive its
    // successor.
    // A part of another class (a creation file's or a script's mistake) is
    // reported and left unbound; the part bound before stays.
    if (Name == IncreaseName())
    {
        CButton* pButton = AsPart<CButton>(_pChild);
        if (pButton == nullptr)
            return;
        // The same subscriber object serves the old and the new button, so it leaves the old one
        // before the pointer to it is overwritten.
        if (m_pIncreaseButton != nullptr)
            m_pIncreaseButton->UnregisterFromEventClick(&m_IncreaseSubscriber);
        m_pIncreaseButton = pButton;
        m_pIncreaseButton->RegisterToEventClick(&m_IncreaseSubscriber);
    }
    else if (Name == DecreaseName())
    {
        CButton* pButton = AsPart<CButton>(_pChild);
        if (pButton == nullptr)
            return;
        if (m_pDecreaseButton != nullptr)
            m_pDecreaseButton->UnregisterFromEventClick(&m_DecreaseSubscriber);
        m_pDecreaseButton = pButton;
        m_pDecreaseButton->RegisterToEventClick(&m_DecreaseSubscriber);
    }
    else if (Name == ScrollAreaName())
    {
        CSlider* pArea = AsPart<CSlider>(_pChild);
        if (pArea == nullptr)
            return;
        if (m_pScrollArea != nullptr)
            m_pScrollArea->UnregisterFromEventValueChanged(&m_ScrollAreaSubscriber);
        m_pScrollArea = pArea;
        m_pScrollArea->SetMinValue(0.0f);
        // With a bar at 50 of 100 and an area whose maximum is still 1, this leaves the area at 1.
        // After the maximum becomes 100, the second SetValue brings it to 50.
        m_pScrollArea->SetValue(m_fScrollValue);
        m_pScrollArea->SetMaxValue(m_fMaxScroll);
        // An area whose old maximum was below the value clamped it: once
        // the range is the bar's, the area shows the bar's value.
        if (m_pScrollArea->GetValue() != m_fScrollValue)
            m_pScrollArea->SetValue(m_fScrollValue);
        // Registered last, so that the values the area passes through during the set-up above do
        // not come back as scrolling.
        m_pScrollArea->RegisterToEventValueChanged(&m_ScrollAreaSubscriber);
    }
}

void CScrollBar::OnChildRemoved(CWindow* _pChild)
{
    // Compared by pointer and not by name: a part that was replaced earlier but stayed a child
    // matches nothing here, and its successor remains bound.
    if (_pChild == m_pIncreaseButton)
    {
        m_pIncreaseButton->UnregisterFromEventClick(&m_IncreaseSubscriber);
        m_pIncreaseButton = nullptr;
    }
    else if (_pChild == m_pDecreaseButton)
    {
        m_pDecreaseButton->UnregisterFromEventClick(&m_DecreaseSubscriber);
        m_pDecreaseButton = nullptr;
    }
    else if (_pChild == m_pScrollArea)
    {
        m_pScrollArea->UnregisterFromEventValueChanged(&m_ScrollAreaSubscriber);
        m_pScrollArea = nullptr;
    }
    CWindow::OnChildRemoved(_pChild);
}

// The mouse interface is not a base of CWindow, so dynamic_cast asks each child's real class for
// it. A child without it counts as not having handled the event.
template <class Call> bool CScrollBar::OfferToChildren(Call&& _Call)
{
    return VisitChildrenUntil(
        [&_Call](CWindow& _Child)
        {
            auto* pHandler = dynamic_cast<Engine::IHandlesMouseEvents*>(&_Child);
            return pHandler != nullptr && _Call(*pHandler);
        });
}

bool CScrollBar::OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    // The bar tests neither position nor button itself; each child decides. A CSlider, for one,
    // refuses a press outside its own area.
    return OfferToChildren([&](Engine::IHandlesMouseEvents& _Child)
                           { return _Child.OnMouseButtonDown(_Mouse, _Button); });
}

bool CScrollBar::OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    return OfferToChildren([&](Engine::IHandlesMouseEvents& _Child)
                           { return _Child.OnMouseButtonUp(_Mouse, _Button); });
}

bool CScrollBar::OnMouseMove(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>& _Delta)
{
    // A CSlider takes a move only while its cursor is dragged, so plain hovering goes on to the
    // children after it.
    return OfferToChildren([&](Engine::IHandlesMouseEvents& _Child)
                           { return _Child.OnMouseMove(_Mouse, _Delta); });
}

bool CScrollBar::OnMouseWheel(const Engine::CMouse& _Mouse, float _fDelta)
{
    // A CSlider answers the wheel with its own step; m_fScrollStep counts only for the two
    // buttons.
    return OfferToChildren([&](Engine::IHandlesMouseEvents& _Child)
                           { return _Child.OnMouseWheel(_Mouse, _fDelta); });
}
} // namespace GUI
