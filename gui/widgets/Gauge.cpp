#include "gui/widgets/Gauge.h"

#include <cmath>

#include "base/Assert.h"
#include "gui/widgets/Image.h"
#include "gui/widgets/Text.h"

namespace GUI
{
void CGauge::SetValue(float _fValue)
{
    // No number (a script's 0 / 0) passes both clamps, fails every later
    // comparison and puts a slider's cursor nowhere: refused, the value kept.
    if (std::isnan(_fValue))
    {
        Base::Assert(false, "!std::isnan(_fValue)", "", 0);
        return;
    }
    float fValue = _fValue;
    if (fValue > m_fMaxValue)
        fValue = m_fMaxValue;
    else if (fValue < m_fMinValue)
        fValue = m_fMinValue;
    if (fValue == m_fValue && !m_bImageGeometryPending)
        return;
    m_fValue = fValue;
    OnValueChanged();
    ValueChanged.Call(this);
}

void CGauge::SetMinValue(float _fMinValue)
{
    // A bound that is no number would let every value through and size the
    // image and a slider's cursor with no number: refused, as a value is.
    if (std::isnan(_fMinValue))
    {
        Base::Assert(false, "!std::isnan(_fMinValue)", "", 0);
        return;
    }
    Base::Assert(_fMinValue <= m_fMaxValue && _fMinValue <= m_fValue,
                 "_fMinValue <= m_fMaxValue && _fMinValue <= m_fValue", "", 0);
    m_fMinValue = _fMinValue;
    OnMinValueChanged();
}

void CGauge::SetMaxValue(float _fMaxValue)
{
    if (_fMaxValue == m_fMaxValue)
        return;
    if (std::isnan(_fMaxValue))
    {
        Base::Assert(false, "!std::isnan(_fMaxValue)", "", 0);
        return;
    }
    Base::Assert(_fMaxValue >= m_fMinValue && _fMaxValue >= m_fValue,
                 "_fMaxValue >= m_fMinValue && _fMaxValue >= m_fValue", "", 0);
    m_fMaxValue = _fMaxValue;
    OnMaxValueChanged();
}

void CGauge::SetStep(float _fStep)
{
    // A slider rounds every value to its step: one that is no number, or
    // infinite, would round every value to no number and fix the slider
    // where it stands.
    if (!std::isfinite(_fStep))
    {
        Base::Assert(false, "std::isfinite(_fStep)", "", 0);
        return;
    }
    Base::Assert(std::fabs(_fStep) < (m_fMaxValue - m_fMinValue), "Maths::Abs(_fStep) < (m_fMaxValue - m_fMinValue)",
                 "", 0);
    m_fStep = _fStep;
    OnStepChanged();
}

void CGauge::SetOrientation(Orientation::Type _Orientation)
{
    m_Orientation = _Orientation;
    RefreshLayout();
}

void CGauge::OnImageAdded(CImage* _pImage)
{
    m_vImageSize = _pImage->GetSize();
    m_vImagePosition = _pImage->GetPosition();
}

void CGauge::RefreshLayout()
{
    const float fRange = m_fMaxValue - m_fMinValue;
    // The value over the range, the minimum not taken off first. Infinite
    // bounds a script gave leave no number (infinity over infinity), which
    // would be printed and spread through the image's geometry: an empty
    // gauge instead.
    float fRatio = fRange != 0.0f ? m_fValue / fRange : 0.0f;
    if (std::isnan(fRatio))
        fRatio = 0.0f;
    if (CText* pText = GetTextComponent())
        pText->SetText(Base::ConvertToString(fRatio * 100.0f) + " %");
    if (CImage* pImage = GetImageComponent())
    {
        if (m_bImageGeometryPending)
        {
            m_vImageSize = pImage->GetSize();
            m_vImagePosition = pImage->GetPosition();
            m_bImageGeometryPending = false;
        }
        switch (m_Orientation)
        {
        case Orientation::TopToBottom:
            pImage->SetHeight(m_vImageSize.height * fRatio);
            break;
        case Orientation::BottomToTop:
            pImage->SetHeight(m_vImageSize.height * fRatio);
            pImage->SetPosY(m_vImagePosition.y + m_vImageSize.height - m_vImageSize.height * fRatio);
            break;
        case Orientation::LeftToRight:
            pImage->SetWidth(m_vImageSize.width * fRatio);
            break;
        case Orientation::RightToLeft:
            pImage->SetWidth(m_vImageSize.width * fRatio);
            pImage->SetPosX(m_vImageSize.width - m_vImageSize.width * fRatio + m_vImagePosition.x);
            break;
        default:
            Base::AssertMsg(false, "0", "UnHandled orientation", "", 0);
            break;
        }
    }
    OnLayoutRefreshed();
}
} // namespace GUI
