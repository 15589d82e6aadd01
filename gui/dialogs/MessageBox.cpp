/*
 * Shows a message with up to four buttons and reports which one was clicked. OnChildAdded fills
 * the slots by name while the box is built; ShowMessageBox then uses the four button texts to
 * choose which buttons are visible. Each click handler goes through Answer, which stores the
 * result and hides the box, and OnHide reports it, drops the subscribers and hands the box back to
 * the system module.
 */
#include "gui/dialogs/MessageBox.h"

#include "base/Assert.h"
#include "gui/widgets/Button.h"
#include "gui/dialogs/DialogSupport.h"
#include "gui/widgets/Text.h"

namespace GUI
{
namespace
{
// An empty text hides the button (when there is one); any other text needs
// the button, shows it and names it. False when the box was refused.
bool SetButton(CMessageBox* _pBox, CButton* _pButton, const Base::CString& _strText, const char* _szExpression,
               const char* _szMessage, Base::CString* _pRefusal)
{
    if (_strText.empty())
    {
        // One type can define all four buttons and serve every combination; a button without a
        // text in this call just disappears.
        if (_pButton != nullptr)
            _pButton->Hide();
        return true;
    }
    if (_pButton == nullptr)
    {
        Dialog::Refuse(_pBox, _szExpression, _szMessage, _pRefusal);
        // The box no longer exists at this point; false tells the caller to stop using it.
        return false;
    }
    // A type that gave the button no Text child cannot show its words.
    if (_pButton->GetTextComponent() == nullptr)
    {
        Dialog::Refuse(_pBox, "_pButton->GetTextComponent() != nullptr",
                       "A button of the message box has no 'Text' child to show its words", _pRefusal);
        return false;
    }
    _pButton->SetText(_strText);
    // Needed for a button that its creation instructions made invisible.
    _pButton->Show();
    return true;
}
} // namespace

// Each button has its own subscriber, so the handler alone tells which one was clicked and the
// button argument can be ignored.
CMessageBox::CMessageBox(const Base::CCRCString& _Name) : CForm(_Name)
{
    m_OkClicked.Set(this, &CMessageBox::OnOkClicked);
    m_CancelClicked.Set(this, &CMessageBox::OnCancelClicked);
    m_YesClicked.Set(this, &CMessageBox::OnYesClicked);
    m_NoClicked.Set(this, &CMessageBox::OnNoClicked);
}

CMessageBox::~CMessageBox()
{
    // Children are normally removed first; a box deleted with its children
    // still attached leaves no subscription behind on them.
    Dialog::UnbindButton(m_pOkButton, m_pOkButton, m_OkClicked);
    // Each call clears its own slot and does nothing when the type had no such button, so the
    // order of the four does not matter.
    Dialog::UnbindButton(m_pCancelButton, m_pCancelButton, m_CancelClicked);
    Dialog::UnbindButton(m_pYesButton, m_pYesButton, m_YesClicked);
    Dialog::UnbindButton(m_pNoButton, m_pNoButton, m_NoClicked);
    ResultEvent.RemoveAllSubscribers();
}

// The texts pick the combination: "Yes" and "No" with empty Ok and Cancel texts show two buttons
// and hide the others. At least one text must be given for the user to have a button to answer
// with.
CMessageBox* CMessageBox::ShowMessageBox(const Base::CString& _strType, const Base::CString& _strTitle,
                                 const Base::CString& _strText, const Base::CString& _strOk,
                                 const Base::CString& _strYes, const Base::CString& _strNo,
                                 const Base::CString& _strCancel, ResultSubscriber* _pSubscriber,
                                 Base::CString* _pRefusal)
{
    CMessageBox* pThis = Dialog::Create<CMessageBox>(_strType, "MessageBox", "MessageBox", _pRefusal);
    if (pThis == nullptr)
        return nullptr;
    if (pThis->m_pTitle != nullptr)
        pThis->m_pTitle->SetText(_strTitle);
    if (pThis->m_pText != nullptr)
        pThis->m_pText->SetText(_strText);
    // Attached before the buttons are checked; if one of them is refused, the destructor removes
    // the subscriber again.
    if (_pSubscriber != nullptr)
        pThis->ResultEvent.AddSubscriber(_pSubscriber);
    // The && chain is needed for more than the result: a refusal destroys the box, and stopping
    // there keeps the next SetButton from reading a slot of it. The No button has an empty
    // message, so a caller with _pRefusal gets the expression "pThis->m_pNoButton" as the reason
    // instead.
    const bool bShown =
        SetButton(pThis, pThis->m_pOkButton, _strOk, "pThis->m_pOkButton",
                  "MessageBox Ok button is not defined. Please define it in the ZRCCI with 'Ok' as name, or use "
                  "another button combination",
                  _pRefusal) &&
        SetButton(pThis, pThis->m_pYesButton, _strYes, "pThis->m_pYesButton",
                  "MessageBox Yes button is not defined. Please define it in the ZRCCI with 'Yes' as name, or use "
                  "another button combination",
                  _pRefusal) &&
        SetButton(pThis, pThis->m_pCancelButton, _strCancel, "pThis->m_pCancelButton",
                  "MessageBox Cancel button is not defined. Please define it in the ZRCCI with 'Cancel' as name, "
                  "or use another button combination",
                  _pRefusal) &&
        SetButton(pThis, pThis->m_pNoButton, _strNo, "pThis->m_pNoButton", "", _pRefusal);
    // pThis already points to a destroyed box here.
    if (!bShown)
        return nullptr;
    // Comes before Show so that HandBack finds the box in the module however soon it is hidden.
    if (CGuiModule* pModule = Dialog::GetSystemModule())
        pModule->AddForm(pThis);
    pThis->Show();
    return pThis;
}

void CMessageBox::OnChildAdded(CWindow* _pChild)
{
    CForm::OnChildAdded(_pChild);
    const Dialog::SChildNames& Names = Dialog::ChildNames();
    const Base::CCRCString& Name = _pChild->GetName();
    // A matching name ends the search even when the child is no CText; the slot then stays null
    // and ShowMessageBox leaves out that text without refusing the box.
    if (Dialog::Bind(_pChild, Names.m_Title, m_pTitle) || Dialog::Bind(_pChild, Names.m_Text, m_pText))
        return;
    if (Name == Names.m_Yes)
        Dialog::BindButton(_pChild, m_pYesButton, m_YesClicked, "!m_pYesButton");
    else if (Name == Names.m_No)
        Dialog::BindButton(_pChild, m_pNoButton, m_NoClicked, "!m_pNoButton");
    else if (Name == Names.m_Ok)
        Dialog::BindButton(_pChild, m_pOkButton, m_OkClicked, "!m_pOkButton");
    else if (Name == Names.m_Cancel)
        Dialog::BindButton(_pChild, m_pCancelButton, m_CancelClicked, "!m_pCancelButton");
}

void CMessageBox::OnChildRemoved(CWindow* _pChild)
{
    // Each link returns true only for the slot that held this very child, so at most one slot is
    // cleared and a button stops reporting clicks once it has left the box.
    if (!Dialog::Unbind(_pChild, m_pTitle) && !Dialog::Unbind(_pChild, m_pText) &&
        !Dialog::UnbindButton(_pChild, m_pYesButton, m_YesClicked) &&
        !Dialog::UnbindButton(_pChild, m_pNoButton, m_NoClicked) &&
        !Dialog::UnbindButton(_pChild, m_pOkButton, m_OkClicked))
        Dialog::UnbindButton(_pChild, m_pCancelButton, m_CancelClicked);
    CForm::OnChildRemoved(_pChild);
}

void CMessageBox::OnHide()
{
    CForm::OnHide();
    // Must run before the subscribers are removed and before the box is given up, as it reads
    // m_Result from the box.
    ResultEvent.Call(m_Result);
    ResultEvent.RemoveAllSubscribers();
    Dialog::HandBack(this);
}

void CMessageBox::Answer(MessageBox::Result::Type _Result)
{
    // Stored before Hide, because OnHide reports whatever m_Result holds at that moment.
    m_Result = _Result;
    Hide();
}

void CMessageBox::OnOkClicked(CButton* /*_pButton*/)
{
    Answer(MessageBox::Result::Ok);
}

void CMessageBox::OnCancelClicked(CButton* /*_pButton*/)
{
    Answer(MessageBox::Result::Cancel);
}

void CMessageBox::OnYesClicked(CButton* /*_pButton*/)
{
    Answer(MessageBox::Result::Yes);
}

void CMessageBox::OnNoClicked(CButton* /*_pButton*/)
{
    Answer(MessageBox::Result::No);
}
} // namespace GUI
