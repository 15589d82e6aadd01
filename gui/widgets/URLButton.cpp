#include "gui/widgets/URLButton.h"

#include "base/Assert.h"
#include "engine/app/Application.h"
#include "engine/app/System.h"

namespace GUI
{
void CURLButton::SetURL(const Base::CString& _strURL)
{
    if (_strURL.GetSubString(0, 7) != "http://")
        Base::FatalError("_strURL.GetSubString(0, 7) == \"http://\"", "Invalid URL");
    m_strURL = _strURL;
}

void CURLButton::GoToURL()
{
    if (m_strURL.empty())
        return;
    const Engine::CApplication* pApplication = Engine::CApplication::GetInstance();
    Engine::CSystem* pSystem = pApplication != nullptr ? pApplication->GetSystem() : nullptr;
    // The system layer refuses blanks and control characters and never
    // hands the address to a shell.
    if (pSystem != nullptr)
        pSystem->OpenURL(m_strURL);
}

void CURLButton::OnClick()
{
    CButton::OnClick();
    GoToURL();
}
} // namespace GUI
