/*
 * Turns a left press over a slot into a click at once and runs a deck slot's reuse countdown.
 * Child windows are bound by name as they are added, and each use of them is guarded, so a slot
 * works without its gauge or flash image. Reuse and Flash only start things; Update, called with
 * the frame's time, carries them on and ends them.
 */
#include "td/level/SlotButtons.h"

#include "gui/widgets/Gauge.h"
#include "gui/widgets/Image.h"
#include "td/actors/GameServices.h"

namespace TD
{
namespace
{
const CColor FlashColor(1.0f, 1.0f, 1.0f, 1.0f);
constexpr float FlashDuration = 0.1f;
constexpr float FlashSpeed = 5.0f;
} // namespace

bool CSlotButton::OnMouseButtonDown(const Engine::CMouse& /*_Mouse*/, Engine::MouseButton::Type _Button)
{
    if (_Button != Engine::MouseButton::LeftButton || !IsOver())
        return false;
    // The press counts as handled even when OnClick swallows it, so a locked slot still returns
    // true.
    OnClick();
    return true;
}

void CSlotButton::OnClick()
{
    // A locked or disabled slot swallows the press.
    if (!IsLocked() && IsEnabled())
        GUI::CButton::OnClick();
}

CDeckSlot::CDeckSlot(const Base::CCRCString& _Name)
    : CSlotButton(_Name), m_Blinker(FlashColor, FlashDuration, FlashSpeed)
{
}

CDeckSlot::~CDeckSlot()
{
    m_ReuseTimeOver.RemoveAllSubscribers();
}

void CDeckSlot::OnChildAdded(GUI::CWindow* _pChild)
{
    CSlotButton::OnChildAdded(_pChild);
    // A part of another class (a GUI file's mistake) is reported and left
    // unbound: the slot goes on without it.
    if (_pChild->GetName() == Base::CCRCString("ReuseGauge"))
    {
        GUI::CGauge* pGauge = GUI::AsPart<GUI::CGauge>(_pChild);
        if (pGauge == nullptr)
            return;
        m_pGauge = pGauge;
        m_pGauge->SetMinValue(0.0f);
        // A reuse time set before the gauge was bound is picked up here; a later one arrives
        // through SetReuseTime.
        m_pGauge->SetMaxValue(m_fReuseTime);
    }
    else if (_pChild->GetName() == Base::CCRCString("ReuseFlash"))
    {
        GUI::CImage* pImage = GUI::AsPart<GUI::CImage>(_pChild);
        if (pImage == nullptr)
            return;
        m_pFlashImage = pImage;
        m_pFlashImage->Hide();
    }
}

void CDeckSlot::OnChildRemoved(GUI::CWindow* _pChild)
{
    // A child taken away is not touched again.
    if (_pChild == m_pGauge)
        m_pGauge = nullptr;
    if (_pChild == m_pFlashImage)
        m_pFlashImage = nullptr;
    GUI::CButton::OnChildRemoved(_pChild);
}

void CDeckSlot::SetImage(const Engine::CTypedResourceHandle<Engine::CMaterial>& _Image)
{
    m_Picture = _Image;
    GUI::CButton::SetImage(_Image);
}

void CDeckSlot::SetImageName(const Base::CFileName& _FileName)
{
    GUI::CButton::SetImageName(_FileName);
    if (_FileName.IsValid())
        m_Picture = GUI::CButton::GetImage();
}

void CDeckSlot::OnStatesChanged(uint32_t _PreviousStates)
{
    GUI::CButton::OnStatesChanged(_PreviousStates);
    if (m_Picture.IsValidHandle() && GetImageComponent() != nullptr)
        GetImageComponent()->SetImage(m_Picture);
}

void CDeckSlot::SetReuseTime(float _fTime)
{
    m_fReuseTime = _fTime;
    if (m_pGauge != nullptr)
        m_pGauge->SetMaxValue(_fTime);
}

void CDeckSlot::Reuse()
{
    // Called during a countdown, this starts it over. With a reuse time of 0, Update has nothing
    // to count and ReuseTimeOver is not raised.
    m_fRemainingTime = m_fReuseTime;
    if (m_pGauge != nullptr)
        m_pGauge->SetValue(m_fRemainingTime);
}

void CDeckSlot::Flash()
{
    if (m_pFlashImage == nullptr)
        return;
    // Done once: later the image may wear a colour from the blinker, and reading it back would
    // feed the blinker its own output.
    if (!m_bBlinkerSetUp)
    {
        m_Blinker.SetColor(m_pFlashImage->GetColor());
        m_bBlinkerSetUp = true;
    }
    m_pFlashImage->SetColor(m_Blinker.GetColor());
    m_pFlashImage->Show();
    m_Blinker.Restart();
}

void CDeckSlot::Update(float _fDeltaTime)
{
    GUI::CButton::Update(_fDeltaTime);
    if (GetGameServices().IsPaused())
        return;
    if (m_pFlashImage != nullptr)
    {
        m_Blinker.Update(_fDeltaTime);
        m_pFlashImage->SetColor(m_Blinker.GetColor());
        m_pFlashImage->SetVisible(m_Blinker.IsRunning());
    }
    if (m_fRemainingTime > 0.0f)
    {
        // With 0.5 left and steps of 0.2, the third step gives -0.1, which is clamped to 0 and
        // raises the event; the next Update skips this block.
        m_fRemainingTime -= _fDeltaTime;
        // An exact zero ends the countdown too: with exact steps the slot
        // would otherwise never be told it is ready.
        if (m_fRemainingTime <= 0.0f)
        {
            // Cleared before the event, so a handler that calls Reuse keeps its new countdown, and
            // the gauge below shows it.
            m_fRemainingTime = 0.0f;
            m_ReuseTimeOver.Call(this);
        }
        if (m_pGauge != nullptr)
            m_pGauge->SetValue(m_fRemainingTime);
    }
}
} // namespace TD
