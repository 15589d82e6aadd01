#include "gui/widgets/ScrollableFrame.h"

#include <algorithm>

#include "base/TypeInfo.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/widgets/ScrollBar.h"

namespace GUI
{
namespace
{
// Pixels one notch of the wheel scrolls.
constexpr float kWheelDistance = 50.0f;

const Base::CCRCString& VScrollName()
{
    static const Base::CCRCString s_Name("VScroll");
    return s_Name;
}

const Base::CCRCString& HScrollName()
{
    static const Base::CCRCString s_Name("HScroll");
    return s_Name;
}
} // namespace

CScrollableFrame::CScrollableFrame(const Base::CCRCString& _Name) : CFrame(_Name)
{
    m_ScrollSubscriber.Set(this, &CScrollableFrame::OnScroll);
}

CScrollableFrame::~CScrollableFrame()
{
    // The frame's own destruction takes the children without telling this
    // part of it: the bars must not keep a subscriber that is gone.
    if (m_pVScroll != nullptr)
        m_pVScroll->UnregisterFromEventScrollChanged(&m_ScrollSubscriber);
    if (m_pHScroll != nullptr)
        m_pHScroll->UnregisterFromEventScrollChanged(&m_ScrollSubscriber);
    m_pVScroll = nullptr;
    m_pHScroll = nullptr;
}

void CScrollableFrame::Update(float _fDeltaTime)
{
    CFrame::Update(_fDeltaTime);
    UpdateScrollBars();
}

void CScrollableFrame::DestroyAllComponents()
{
    DestroyAllComponents(&CComponentFactory::DestroyComponent);
}

void CScrollableFrame::DestroyAllComponents(ChildDestroyer _pDestroy)
{
    CWindow* pNext = nullptr;
    for (CWindow* pChild = GetFirstChild(); pChild != nullptr; pChild = pNext)
    {
        pNext = pChild->GetNextSibling();
        if (!IsScrollBar(pChild))
            _pDestroy(pChild);
    }
    if (m_pHScroll != nullptr)
        m_pHScroll->SetScrollValue(0.0f);
    if (m_pVScroll != nullptr)
        m_pVScroll->SetScrollValue(0.0f);
}

bool CScrollableFrame::OnMouseWheel(const Engine::CMouse& _Mouse, float _fDelta)
{
    if (IsPositionOver(_Mouse.GetPosition()))
    {
        // Content added or removed since the last update decides which bar
        // is shown and how far it goes.
        if (m_bContentChanged)
            UpdateScrollBars();
        if (m_pVScroll != nullptr && m_pVScroll->IsVisible())
        {
            m_pVScroll->SetScrollValue(m_pVScroll->GetScrollValue() - _fDelta * kWheelDistance);
            return true;
        }
        if (m_pHScroll != nullptr && m_pHScroll->IsVisible())
        {
            m_pHScroll->SetScrollValue(m_pHScroll->GetScrollValue() + _fDelta * kWheelDistance);
            return true;
        }
    }
    return CFrame::OnMouseWheel(_Mouse, _fDelta);
}

void CScrollableFrame::OnScroll(CScrollBar* /*_pBar*/)
{
    // Either bar may have moved; the other one's difference is 0.
    Maths::C2DVector<float> vShift(0.0f, 0.0f);
    if (m_pVScroll != nullptr)
    {
        vShift.y = m_fLastVScroll - m_pVScroll->GetScrollValue();
        m_fLastVScroll = m_pVScroll->GetScrollValue();
    }
    if (m_pHScroll != nullptr)
    {
        vShift.x = m_fLastHScroll - m_pHScroll->GetScrollValue();
        m_fLastHScroll = m_pHScroll->GetScrollValue();
    }
    if (vShift.x == 0.0f && vShift.y == 0.0f)
        return;
    for (CWindow* pChild = GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    {
        if (!IsScrollBar(pChild))
            pChild->SetAbsolutePosition(pChild->GetAbsolutePosition() + vShift);
    }
}

void CScrollableFrame::OnChildAdded(CWindow* _pChild)
{
    CFrame::OnChildAdded(_pChild);
    const Base::CCRCString& Name = _pChild->GetName();
    CScrollBar** ppBar = nullptr;
    Orientation::Type Direction = Orientation::TopToBottom;
    if (Name == HScrollName())
    {
        ppBar = &m_pHScroll;
        Direction = Orientation::LeftToRight;
    }
    else if (Name == VScrollName())
        ppBar = &m_pVScroll;
    if (ppBar == nullptr)
    {
        m_bContentChanged = true;
        return;
    }
    // A child of another class under a bar's name is reported and taken as
    // content.
    CScrollBar* pBar = AsPart<CScrollBar>(_pChild);
    if (pBar == nullptr)
    {
        m_bContentChanged = true;
        return;
    }
    // A second bar of the same name takes the place of the first.
    if (*ppBar != nullptr)
        (*ppBar)->UnregisterFromEventScrollChanged(&m_ScrollSubscriber);
    *ppBar = pBar;
    pBar->SetOrientation(Direction);
    pBar->RegisterToEventScrollChanged(&m_ScrollSubscriber);
}

void CScrollableFrame::OnChildRemoved(CWindow* _pChild)
{
    if (_pChild == m_pVScroll || _pChild == m_pHScroll)
    {
        CScrollBar*& pBar = _pChild == m_pVScroll ? m_pVScroll : m_pHScroll;
        pBar->UnregisterFromEventScrollChanged(&m_ScrollSubscriber);
        pBar = nullptr;
    }
    else
        m_bContentChanged = true;
    CFrame::OnChildRemoved(_pChild);
}

void CScrollableFrame::UpdateScrollBars()
{
    // Extents are taken from the frame's own corner, wherever the frame is
    // placed on the screen: a frame away from the origin must not scroll
    // into nothing, nor show a bar for content that fits.
    m_bContentChanged = false;
    const Maths::C2DVector<float> vOrigin = GetScreenPosition();
    Maths::C2DVector<float> vLow(m_pHScroll != nullptr ? -m_pHScroll->GetScrollValue() : 0.0f,
                                 m_pVScroll != nullptr ? -m_pVScroll->GetScrollValue() : 0.0f);
    Maths::C2DVector<float> vHigh(0.0f, 0.0f);
    for (const CWindow* pChild = GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling())
    {
        if (IsScrollBar(pChild))
            continue;
        // The right and bottom edges serve both corners.
        const Maths::C2DVector<float> vEdge = pChild->GetAbsoluteRect().m_Max - vOrigin;
        if (vEdge.x > vHigh.x)
            vHigh.x = vEdge.x;
        else if (vEdge.x < vLow.x)
            vLow.x = vEdge.x;
        if (vEdge.y > vHigh.y)
            vHigh.y = vEdge.y;
        else if (vEdge.y < vLow.y)
            vLow.y = vEdge.y;
    }
    const float fOverflowX = std::max(0.0f, vHigh.x - vLow.x - GetAbsoluteWidth());
    const float fOverflowY = std::max(0.0f, vHigh.y - vLow.y - GetAbsoluteHeight());

    auto Follow = [](CScrollBar* _pBar, bool _bFits, float _fOverflow)
    {
        if (_pBar == nullptr)
            return;
        if (_bFits)
        {
            _pBar->Hide();
            return;
        }
        _pBar->Show();
        if (_pBar->GetScrollValue() > _fOverflow)
            _pBar->SetScrollValue(_fOverflow);
        _pBar->SetMaxScroll(_fOverflow);
    };
    Follow(m_pHScroll, GetAbsoluteWidth() >= vHigh.x && m_fLastHScroll == 0.0f, fOverflowX);
    Follow(m_pVScroll, GetAbsoluteHeight() >= vHigh.y && m_fLastVScroll == 0.0f, fOverflowY);
}
} // namespace GUI
