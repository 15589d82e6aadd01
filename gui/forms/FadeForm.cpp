#include "gui/forms/FadeForm.h"

#include <cmath>

#include "gui/style/DefaultStyleManager.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/widgets/Image.h"

namespace GUI
{
namespace
{
// Cleared by the form's destructor, so a GUI manager released and made
// again (tests, tools) gets a new fade form instead of a dangling one.
CFadeForm* s_pFadeForm = nullptr;

// A fade the update's count runs down: not one of no length, nor one that is
// no number or endless (a script's float that overflowed), whose count would
// never end and whose alpha would be no number, drawn as nothing over a
// screen whose presses it still takes.
bool LastsAWhile(float _fDuration)
{
    return _fDuration > 0.0f && std::isfinite(_fDuration);
}
} // namespace

CFadeForm::CFadeForm(CGuiManager* _pManager) : CForm(Base::CCRCString("FadeForm"))
{
    // Built directly: the overlay is the GUI's own and needs no creation
    // instructions.
    m_pFadeImage = new CImage(Base::CCRCString("FadeImage"));
    if (_pManager != nullptr && _pManager->GetDefaultStyleManager() != nullptr)
        m_pFadeImage->SetImage(_pManager->GetDefaultStyleManager()->GetMaterial("DefaultMaterial"));
    AddChildOnEnd(m_pFadeImage);
}

CFadeForm::~CFadeForm()
{
    if (s_pFadeForm == this)
        s_pFadeForm = nullptr;
    FadeInEnded.RemoveAllSubscribers();
    FadeOutEnded.RemoveAllSubscribers();
}

CFadeForm* CFadeForm::GetFadeForm(CGuiManager* _pManager)
{
    if (s_pFadeForm != nullptr)
        return s_pFadeForm;
    CGuiManager* pManager = _pManager != nullptr ? _pManager : GetGuiManager();
    if (pManager == nullptr || pManager->GetSystemModule() == nullptr)
        return nullptr;
    s_pFadeForm = new CFadeForm(pManager);
    pManager->GetSystemModule()->AddForm(s_pFadeForm);
    return s_pFadeForm;
}

void CFadeForm::OnChildRemoved(CWindow* _pChild)
{
    if (_pChild == m_pFadeImage)
        m_pFadeImage = nullptr;
    CForm::OnChildRemoved(_pChild);
}

void CFadeForm::SetAlpha(float _fAlpha)
{
    if (m_pFadeImage == nullptr)
        return;
    CColor Color = m_pFadeImage->GetColor();
    Color.a = _fAlpha;
    m_pFadeImage->SetColor(Color);
}

void CFadeForm::FadeIn(const CColor& _Color, float _fDuration, FadeSubscriber* _pOnFadeInEnded,
                       FadeSubscriber* _pOnFadeOutEnded)
{
    CFadeForm* pForm = GetFadeForm();
    if (pForm == nullptr)
        return;
    pForm->EndPendingFadeOut();
    if (pForm->m_bFadingIn)
        return;
    CColor Target = _Color;
    Target.a = 0.0f;
    pForm->m_fDuration = pForm->m_fTimeLeft = _fDuration;
    pForm->m_bFadingIn = true;
    pForm->m_bFadingOut = false;
    pForm->FadeOutEnded.RemoveAllSubscribers();
    const bool bAtOnce = !LastsAWhile(_fDuration);
    if (!bAtOnce)
    {
        if (_pOnFadeInEnded != nullptr)
            pForm->FadeInEnded.AddSubscriber(_pOnFadeInEnded);
    }
    else
    {
        pForm->m_bFadingIn = false;
        pForm->m_fDuration = pForm->m_fTimeLeft = -1.0f;
        Target.a = 1.0f;
    }
    if (pForm->m_pFadeImage != nullptr)
        pForm->m_pFadeImage->SetColor(Target);
    if (_pOnFadeOutEnded != nullptr)
        pForm->FadeOutEnded.AddSubscriber(_pOnFadeOutEnded);
    pForm->Show();
    // Last, with the fade in place: what the handler asks comes after it.
    if (bAtOnce && _pOnFadeInEnded != nullptr)
    {
        auto pTold = std::make_shared<FadeEvent>();
        pTold->AddSubscriber(_pOnFadeInEnded);
        pForm->Tell(pTold);
    }
}

void CFadeForm::FadeOut(float _fDuration, FadeSubscriber* _pOnFadeOutEnded)
{
    CFadeForm* pForm = GetFadeForm();
    if (pForm == nullptr)
        return;
    pForm->EndPendingFadeOut();
    if (pForm->m_bFadingOut)
        return;
    const bool bInterruptsFadeIn = pForm->m_bFadingIn;
    pForm->m_fDuration = pForm->m_fTimeLeft = _fDuration;
    pForm->m_bFadingIn = false;
    pForm->m_bFadingOut = true;
    if (_pOnFadeOutEnded != nullptr)
        pForm->FadeOutEnded.AddSubscriber(_pOnFadeOutEnded);
    // A duration that is no number, or endless, ends at once, as FadeIn's
    // does: the update's count could never reach its end, and whoever waits
    // for the fade-out would wait under the cover for good.
    pForm->m_bEndPending = !LastsAWhile(_fDuration);
    // The interrupted fade-in reports its end, once the fade-out is under
    // way: a fade its handlers ask for comes after this one, so a fade-out
    // that ends at once is ended first, and told, before that fade starts.
    if (bInterruptsFadeIn)
        pForm->TellNow(pForm->FadeInEnded);
    else
        pForm->FadeInEnded.RemoveAllSubscribers();
    pForm->EndPendingFadeOut(true);
}

void CFadeForm::EndPendingFadeOut()
{
    EndPendingFadeOut(false);
}

void CFadeForm::EndPendingFadeOut(bool _bOwn)
{
    if (!m_bEndPending)
        return;
    m_bEndPending = false;
    EndFadeOut(_bOwn);
}

void CFadeForm::EndFadeOut(bool _bOwn)
{
    // The fade is over before its end is told, so a handler may start the
    // next one: its own handlers stay for that fade.
    m_fTimeLeft = -1.0f;
    SetAlpha(0.0f);
    m_bFadingOut = false;
    Hide();
    // One pending from an earlier call ends as that call would have: the
    // fade asked now comes after it.
    if (_bOwn)
        TellOwnEnd(FadeOutEnded);
    else
        TellNow(FadeOutEnded);
}

void CFadeForm::TellNow(FadeEvent& _Event)
{
    const CTellings::CScope Telling(m_Tellings);
    _Event.CallOnce();
}

void CFadeForm::TellOwnEnd(FadeEvent& _Event)
{
    if (!m_Tellings.IsUnderWay())
    {
        TellNow(_Event);
        return;
    }
    // Those it has now, moved out: the handlers still to be told may
    // subscribe others meanwhile, for a later end.
    auto pTold = std::make_shared<FadeEvent>();
    _Event.CallEach([&pTold](FadeSubscriber& _Subscriber) { pTold->AddSubscriber(&_Subscriber); });
    _Event.RemoveAllSubscribers();
    Tell(pTold);
}

void CFadeForm::Tell(const std::shared_ptr<FadeEvent>& _pTold)
{
    if (m_Tellings.IsUnderWay())
    {
        m_Tellings.Ask([this, _pTold] { Tell(_pTold); });
        return;
    }
    const CTellings::CScope Telling(m_Tellings);
    _pTold->CallOnce();
}

void CFadeForm::Update(float _fDeltaTime)
{
    CForm::Update(_fDeltaTime);
    if (!(m_fTimeLeft > 0.0f))
        return;
    m_fTimeLeft -= _fDeltaTime;
    if (m_fTimeLeft <= 0.0f)
    {
        m_fTimeLeft = -1.0f;
        if (m_bFadingIn)
        {
            SetAlpha(1.0f);
            m_bFadingIn = false;
            TellNow(FadeInEnded);
        }
        else if (m_bFadingOut)
            EndFadeOut(false);
        return;
    }
    if (m_bFadingIn)
        SetAlpha(1.0f - m_fTimeLeft / m_fDuration);
    else if (m_bFadingOut)
        SetAlpha(m_fTimeLeft / m_fDuration);
}
} // namespace GUI
