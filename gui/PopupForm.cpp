/*
 * Shows queued pop-ups one at a time in a form, each for its own time. ShowPopup finds the form by
 * name in the system module, or creates it there, and hands it the pop-up; Update then shows the
 * front entry, counts its time down, hides the form and removes the entry. A negative m_fTimeLeft
 * means that nothing is being shown.
 */
#include "gui/PopupForm.h"

#include "base/Assert.h"
#include "gui/DialogSupport.h"
#include "gui/Image.h"
#include "gui/Text.h"

namespace GUI
{
namespace
{
const Base::CCRCString& ImageName()
{
    static const Base::CCRCString s_Name("Image");
    return s_Name;
}

const Base::CCRCString& TextName()
{
    static const Base::CCRCString s_Name("Text");
    return s_Name;
}
} // namespace

CPopupForm::CPopupForm(const Base::CCRCString& _Name) : CForm(_Name)
{
}

void CPopupForm::Update(float _fDeltaTime)
{
    CForm::Update(_fDeltaTime);
    if (m_fTimeLeft >= 0.0f)
    {
        // The countdown starts in the update after the one that showed the pop-up: 1.0 second at
        // 0.5 a frame gives 0.5, then 0, and the form hides.
        m_fTimeLeft -= _fDeltaTime;
        if (m_fTimeLeft <= 0.0f)
        {
            m_Popups.pop_front();
            Hide();
            // The countdown may end at exactly 0, which would still count as showing, and the next
            // update would remove another entry.
            m_fTimeLeft = -1.0f;
        }
        // The next pop-up waits for the following update, even when this one has just ended.
        return;
    }
    if (!m_Popups.empty())
        ShowFront();
}

void CPopupForm::ShowFront()
{
    const CPopupInfo& Info = m_Popups.front();
    m_fTimeLeft = Info.m_fTimeShown;
    if (m_pText == nullptr && !Info.m_strText.empty())
        Base::FatalError("m_pText || info.m_strText.IsEmpty()",
                         "Popup Text is not defined Please define It in the ZRCCI with 'Text' as name.");
    if (!Info.m_strText.empty())
        m_pText->SetText(Info.m_strText);
    if (m_pImage == nullptr && Info.m_ImageMaterial.IsValidHandle())
        Base::FatalError("m_pImage || !info.m_ImageMaterial.IsValidHandle()",
                         "Popup Image is not defined Please define It in the ZRCCI with 'Image' as name.");
    if (Info.m_ImageMaterial.IsValidHandle())
        m_pImage->SetImage(Info.m_ImageMaterial);
    Show();
}

void CPopupForm::OnChildAdded(CWindow* _pChild)
{
    CForm::OnChildAdded(_pChild);
    if (_pChild->GetName() == ImageName())
        m_pImage = Base::DynamicCast<CImage>(_pChild, true);
    else if (_pChild->GetName() == TextName())
        m_pText = Base::DynamicCast<CText>(_pChild, true);
}

void CPopupForm::OnChildRemoved(CWindow* _pChild)
{
    // Compared by address, not by name, so removing a child that another of the same name has
    // replaced leaves the current one in place.
    if (_pChild == m_pImage)
        m_pImage = nullptr;
    else if (_pChild == m_pText)
        m_pText = nullptr;
    CForm::OnChildRemoved(_pChild);
}

void ShowPopup(const Base::CString& _strType, const Base::CString& _strFormName, const Base::CString& _strText,
               const Engine::CTypedResourceHandle<Engine::CMaterial>& _Image, float _fTimeShown)
{
    CGuiModule* pModule = Dialog::GetSystemModule();
    if (pModule == nullptr)
        return;
    // An existing form is reused, so _strType matters only when the form has to be created.
    CPopupForm* pForm = Base::DynamicCast<CPopupForm>(pModule->GetForm(_strFormName));
    if (pForm == nullptr)
    {
        // No default type: the caller names the pop-up type it wants.
        pForm = Dialog::Create<CPopupForm>(_strType, "", _strFormName);
        if (pForm == nullptr)
            return;
        pModule->AddForm(pForm);
    }
    pForm->AddPopup(CPopupInfo{_strText, _Image, _fTimeShown});
}
} // namespace GUI
