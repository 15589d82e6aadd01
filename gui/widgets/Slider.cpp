/*
 * Turns pointer positions into gauge values and values back into cursor positions. Mouse handlers
 * never move the cursor themselves: they pass a value to SetValue, and OnLayoutRefreshed places
 * the cursor from the value the gauge kept, after rounding and clamping. PositionFromValue and
 * ValueFromPosition are inverses within the track and must be changed together. A drag is a single
 * flag, set by a press on the cursor and cleared by release, by leaving the slider or by Disable.
 */
#include "gui/widgets/Slider.h"

#include <cmath>

#include "base/Assert.h"
#include "base/maths/MathsFunctions.h"

namespace GUI
{
namespace
{
const Base::CCRCString& CursorName()
{
    static const Base::CCRCString s_Name("Cursor");
    return s_Name;
}

bool IsVertical(Orientation::Type _Orientation)
{
    return _Orientation == Orientation::TopToBottom || _Orientation == Orientation::BottomToTop;
}
} // namespace

CSlider::CSlider(const Base::CCRCString& _Name) : CGauge(_Name)
{
    SetStep(0.0f);
}

void CSlider::Enable()
{
    if (!IsEnabled())
        RemoveStates(WindowState::Disabled);
}

void CSlider::Disable()
{
    if (!IsEnabled())
        return;
    AddStates(WindowState::Disabled);
    // A disabled slider ignores the release, so a drag left on would go on after Enable with no
    // button held.
    m_bDragging = false;
}

void CSlider::SetValue(float _fValue)
{
    float fValue = _fValue;
    const float fStep = GetStep();
    // The test also keeps a smooth slider from dividing by 0. With a step of 4 and a range of 0 to
    // 10, a value of 5 becomes 4, while 10 is rounded to 12 and then clamped back to 10.
    if (fStep != 0.0f)
        fValue = fStep * Maths::Round(fValue / fStep);
    CGauge::SetValue(fValue);
}

float CSlider::GetUsableLength() const
{
    const float fLength = IsVertical(GetOrientation()) ? GetAbsoluteHeight() : GetAbsoluteWidth();
    return fLength - m_fMinAbsoluteOffset - m_fMaxAbsoluteOffset;
}

// On the reversed orientations the maximum lies at the top or left end, and
// so does the maximum's offset: both mappings below keep to that.
Maths::C2DVector<float> CSlider::PositionFromValue(float _fValue) const
{
    const float fRange = GetMaxValue() - GetMinValue();
    if (fRange == 0.0f)
        return Maths::C2DVector<float>(0.0f, 0.0f);
    const float fLength = GetUsableLength();
    // Infinite bounds leave a share no number (infinity over infinity): it
    // is what the other share leaves, or, with both lost, the empty end the
    // gauge shows then.
    float fDone = (_fValue - GetMinValue()) / fRange;
    float fLeft = (GetMaxValue() - _fValue) / fRange;
    if (std::isnan(fDone))
        fDone = std::isnan(fLeft) ? 0.0f : 1.0f - fLeft;
    // Done after fDone is settled, since it builds on it. For a range from 0 to infinity and a
    // value of 5, fDone is 0 and fLeft is NaN, which becomes 1.
    if (std::isnan(fLeft))
        fLeft = 1.0f - fDone;
    // Both are measured from the top or left edge. For a length of 200, offsets of 10 and 20 and a
    // value of 25 in 0 to 100, the usable length is 170: fFromMin is 10 + 42.5 = 52.5 and fFromMax
    // is 20 + 127.5 = 147.5.
    const float fFromMin = m_fMinAbsoluteOffset + fDone * fLength;
    const float fFromMax = m_fMaxAbsoluteOffset + fLeft * fLength;
    switch (GetOrientation())
    {
    case Orientation::TopToBottom:
        return Maths::C2DVector<float>(GetAbsoluteWidth() * 0.5f, fFromMin);
    case Orientation::BottomToTop:
        return Maths::C2DVector<float>(GetAbsoluteWidth() * 0.5f, fFromMax);
    case Orientation::LeftToRight:
        return Maths::C2DVector<float>(fFromMin, GetAbsoluteHeight() * 0.5f);
    case Orientation::RightToLeft:
        return Maths::C2DVector<float>(fFromMax, GetAbsoluteHeight() * 0.5f);
    default:
        Base::AssertMsg(false, "0", "UnHandled orientation", "", 0);
        return Maths::C2DVector<float>(0.0f, 0.0f);
    }
}

float CSlider::ValueFromPosition(const Maths::C2DVector<float>& _vScreenPosition) const
{
    const Maths::C2DVector<float> vRelative = _vScreenPosition - GetScreenPosition();
    const Orientation::Type Dir = GetOrientation();
    const float fAlong = IsVertical(Dir) ? vRelative.y : vRelative.x;
    const float fRange = GetMaxValue() - GetMinValue();
    const float fLength = GetUsableLength();
    switch (Dir)
    {
    case Orientation::TopToBottom:
    case Orientation::LeftToRight:
    {
        const float fDone = fAlong - m_fMinAbsoluteOffset;
        if (fDone <= 0.0f)
            return GetMinValue();
        // A usable length of 0 or less also ends here, so the division below does not meet it.
        if (fDone >= fLength)
            return GetMaxValue();
        return GetMinValue() + fRange * fDone / fLength;
    }
    case Orientation::BottomToTop:
    case Orientation::RightToLeft:
    {
        // The maximum's offset comes first on this side. With the numbers above, a pointer at
        // 147.5 gives 127.5 of 170, and 100 - 75 = 25.
        const float fDone = fAlong - m_fMaxAbsoluteOffset;
        if (fDone <= 0.0f)
            return GetMaxValue();
        if (fDone >= fLength)
            return GetMinValue();
        return GetMaxValue() - fRange * fDone / fLength;
    }
    default:
        Base::AssertMsg(false, "0", "UnHandled orientation", "", 0);
        return GetMinValue();
    }
}

void CSlider::OnChildAdded(CWindow* _pChild)
{
    CGauge::OnChildAdded(_pChild);
    if (_pChild->GetName() == CursorName())
    {
        // A later child of this name takes over. The layout is refreshed because OnLayoutRefreshed
        // is what puts the cursor in place.
        m_pCursor = _pChild;
        RefreshLayout();
    }
}

void CSlider::OnChildRemoved(CWindow* _pChild)
{
    // Cleared before the base class hears of the removal, so a layout run from there finds no
    // cursor to move.
    if (_pChild == m_pCursor)
        m_pCursor = nullptr;
    CGauge::OnChildRemoved(_pChild);
}

void CSlider::OnLayoutRefreshed()
{
    if (m_pCursor == nullptr)
        return;
    const Maths::C2DVector<float> vCentre = PositionFromValue(GetValue());
    const CSize2f& vSize = m_pCursor->GetAbsoluteSize();
    // The mapping gives the centre, but a window is placed by its corner: a cursor 20 high centred
    // at 52.5 gets its top at 42.5.
    m_pCursor->SetAbsolutePosition(
        Maths::C2DVector<float>(vCentre.x - vSize.width * 0.5f, vCentre.y - vSize.height * 0.5f));
}

bool CSlider::OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    const Maths::C2DVector<float>& vPointer = _Mouse.GetPosition();
    if (!IsEnabled() || _Button != Engine::MouseButton::LeftButton || !IsPositionOver(vPointer))
        return false;
    // A press on the cursor leaves the value alone, so the cursor does not jump under the pointer.
    // A press on the track sets the value but starts no drag.
    m_bDragging = m_pCursor != nullptr && m_pCursor->IsPositionOver(vPointer);
    if (!m_bDragging)
        SetValue(ValueFromPosition(vPointer));
    return true;
}

bool CSlider::OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    if (!IsEnabled() || _Button != Engine::MouseButton::LeftButton || !m_bDragging)
        return false;
    // Cleared before SetValue, so whoever hears of the change already finds the drag over. It also
    // ends when the cursor was removed meanwhile, though the release is then not taken.
    m_bDragging = false;
    if (m_pCursor == nullptr)
        return false;
    SetValue(ValueFromPosition(_Mouse.GetPosition()));
    return true;
}

bool CSlider::OnMouseMove(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>& /*_Delta*/)
{
    if (!IsEnabled())
        return false;
    const Maths::C2DVector<float>& vPointer = _Mouse.GetPosition();
    if (!IsPositionOver(vPointer))
    {
        // Coming back with the button still held does not resume the drag; it takes a new press on
        // the cursor.
        m_bDragging = false;
        return false;
    }
    if (m_bDragging)
        SetValue(ValueFromPosition(vPointer));
    // Read after SetValue: if a handler of the change disabled the slider, the drag is over and
    // the move counts as not taken.
    return m_bDragging;
}

bool CSlider::OnMouseWheel(const Engine::CMouse& _Mouse, float _fDelta)
{
    if (!IsEnabled() || m_bDragging || !IsPositionOver(_Mouse.GetPosition()))
        return false;
    // SetValue puts the result back on the step's grid: with a step of 4 and a maximum of 10, one
    // notch down from 10 gives 6, which rounds to 8.
    SetValue(GetValue() + GetStep() * _fDelta);
    return true;
}
} // namespace GUI
