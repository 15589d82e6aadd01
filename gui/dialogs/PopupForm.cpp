/*
 * Plays timed notices one after another on a named form. ShowPopup finds or builds that form in
 * the system module and appends to its queue; from then on Update drives it, the sign of
 * m_fTimeLeft deciding whether the front notice counts down or ShowFront brings one up.
 * OnChildAdded and OnChildRemoved maintain the child pointers that ShowPopup and ShowFront test.
 */
#include "gui/dialogs/PopupForm.h"

#include "base/Assert.h"
#include "base/Logger.h"
#include "gui/dialogs/DialogSupport.h"
#include "gui/widgets/Image.h"
#include "gui/widgets/Text.h"

namespace GUI
{
CPopupForm::CPopupForm(const Base::CCRCString& _Name) : CForm(_Name)
{
}

void CPopupForm::Update(float _fDeltaTime)
{
    CForm::Update(_fDeltaTime);
    // A notice with a negative time fails this test too, so ShowFront runs again on each update
    // and that notice is never popped.
    if (m_fTimeLeft >= 0.0f)
    {
        m_fTimeLeft -= _fDeltaTime;
        if (m_fTimeLeft <= 0.0f)
        {
            m_Popups.pop_front();
            Hide();
            // Has to go below 0: a time of 1.0 after two updates of 0.5 is exactly 0.0, which the
            // next update would count down again, popping a notice never shown or an empty queue.
            m_fTimeLeft = -1.0f;
        }
        return;
    }
    if (!m_Popups.empty())
        ShowFront();
}

void CPopupForm::ShowFront()
{
    // Needs a non-empty queue. The notice stays at the front while it is up, so GetPopupCount
    // includes it.
    const CPopupInfo& Info = m_Popups.front();
    m_fTimeLeft = Info.m_fTimeShown;
    // A part whose child went since the notice was queued is left out.
    auto Missing = [&Info](const char* _szExpression, const char* _szMessage)
    {
        if (!Info.m_bRefusable)
            Base::FatalError(_szExpression, _szMessage);
        Base::CLogger::GetInstance().Log(Base::CString(_szMessage) + " The notice is shown without it.",
                                         Base::LogLevel::Error);
    };
    if (m_pText == nullptr && !Info.m_strText.empty())
        Missing("m_pText || info.m_strText.IsEmpty()",
                "Popup Text is not defined Please define It in the ZRCCI with 'Text' as name.");
    else if (!Info.m_strText.empty())
        m_pText->SetText(Info.m_strText);
    if (m_pImage == nullptr && Info.m_ImageMaterial.IsValidHandle())
        Missing("m_pImage || !info.m_ImageMaterial.IsValidHandle()",
                "Popup Image is not defined Please define It in the ZRCCI with 'Image' as name.");
    else if (Info.m_ImageMaterial.IsValidHandle())
        m_pImage->SetImage(Info.m_ImageMaterial);
    Show();
}

void CPopupForm::OnChildAdded(CWindow* _pChild)
{
    CForm::OnChildAdded(_pChild);
    if (!Dialog::Bind(_pChild, Dialog::ChildNames().m_Image, m_pImage))
        Dialog::Bind(_pChild, Dialog::ChildNames().m_Text, m_pText);
}

void CPopupForm::OnChildRemoved(CWindow* _pChild)
{
    if (!Dialog::Unbind(_pChild, m_pImage))
        Dialog::Unbind(_pChild, m_pText);
    CForm::OnChildRemoved(_pChild);
}

void ShowPopup(const Base::CString& _strType, const Base::CString& _strFormName, const Base::CString& _strText,
               const Engine::CTypedResourceHandle<Engine::CMaterial>& _Image, float _fTimeShown,
               Base::CString* _pRefusal)
{
    CGuiModule* pModule = Dialog::GetSystemModule();
    if (pModule == nullptr)
        return;
    // A form of that name but of another class counts as none, and a new one is built; _strType
    // matters only then.
    CPopupForm* pForm = Base::DynamicCast<CPopupForm>(pModule->GetForm(_strFormName));
    const bool bNew = pForm == nullptr;
    if (bNew)
    {
        // No default type: the caller names the pop-up type it wants.
        pForm = Dialog::Create<CPopupForm>(_strType, "", _strFormName, _pRefusal);
        if (pForm == nullptr)
            return;
    }
    // Checked before AddForm and AddPopup, so a refused notice is never queued; when both children
    // are missing, the text is the one reported.
    if (_pRefusal != nullptr)
    {
        const char* szMissing =
            !_strText.empty() && pForm->GetTextWindow() == nullptr
                ? "Popup Text is not defined Please define It in the ZRCCI with 'Text' as name."
            : _Image.IsValidHandle() && pForm->GetImageWindow() == nullptr
                ? "Popup Image is not defined Please define It in the ZRCCI with 'Image' as name."
                : nullptr;
        if (szMissing != nullptr)
        {
            // A form that shows other notices stays.
            if (bNew)
                CComponentFactory::DestroyComponent(pForm);
            *_pRefusal = szMissing;
            return;
        }
    }
    if (bNew)
        pModule->AddForm(pForm);
    pForm->AddPopup(CPopupInfo{_strText, _Image, _fTimeShown, _pRefusal != nullptr});
}
} // namespace GUI
