/*
 * Runs a text entry dialog from its creation to its answer. ShowInputBox has the component factory
 * build the box, and OnChildAdded fills the child slots by name as the children arrive, so the
 * slots can be checked once Create returns. A click stores m_Result and hides the box; OnHide then
 * reports the answer, drops the subscribers and hands the box back. Every answer goes through
 * hiding, whichever way the box came to be hidden.
 */
#include "gui/dialogs/InputBox.h"

#include "base/Assert.h"
#include "gui/widgets/Button.h"
#include "gui/dialogs/DialogSupport.h"
#include "gui/widgets/Text.h"
#include "gui/widgets/TextBox.h"

namespace GUI
{
// Only ties each subscriber to its handler. This has to come before any child is added, since
// BindButton registers these same subscribers with the buttons.
CInputBox::CInputBox(const Base::CCRCString& _Name) : CForm(_Name)
{
    m_OkClicked.Set(this, &CInputBox::OnOkClicked);
    m_CancelClicked.Set(this, &CInputBox::OnCancelClicked);
}

CInputBox::~CInputBox()
{
    // Children are normally removed first; a box deleted with its children
    // still attached leaves no subscription behind on them.
    Dialog::UnbindButton(m_pOkButton, m_pOkButton, m_OkClicked);
    // Passing the slot as the child too makes the comparison match, so only an empty slot is left
    // alone.
    Dialog::UnbindButton(m_pCancelButton, m_pCancelButton, m_CancelClicked);
    ResultEvent.RemoveAllSubscribers();
}

// The system module holds the returned box and destroys it at an update after the answer, so a
// caller must not keep the pointer beyond that.
CInputBox* CInputBox::ShowInputBox(const Base::CString& _strType, const Base::CString& _strTitle,
                                   const Base::CString& _strText, const Base::CString& _strInput,
                                   const Base::CString& _strOk, const Base::CString& _strCancel,
                                   ResultSubscriber* _pSubscriber, Base::CString* _pRefusal)
{
    // The first "InputBox" is the type used when _strType is empty, the second the name given to
    // the window.
    CInputBox* pThis = Dialog::Create<CInputBox>(_strType, "InputBox", "InputBox", _pRefusal);
    if (pThis == nullptr)
        return nullptr;
    if (pThis->m_pTitle != nullptr)
        pThis->m_pTitle->SetText(_strTitle);
    if (pThis->m_pText != nullptr)
        pThis->m_pText->SetText(_strText);
    if (pThis->m_pInputText == nullptr)
    {
        Dialog::Refuse(pThis, "pThis->m_pInputText",
                       "InputText texbox is not defined. Please define it in the ZRCCI with 'Input' as name",
                       _pRefusal);
        // Refuse has already destroyed the box, so pThis must not be touched from here on.
        return nullptr;
    }
    if (pThis->m_pOkButton == nullptr)
    {
        Dialog::Refuse(pThis, "pThis->m_pOkButton",
                       "InputText Ok button is not defined. Please define it in the ZRCCI with 'Ok' as name",
                       _pRefusal);
        return nullptr;
    }
    // The entry and the buttons show words: a type that gave one of them
    // no Text child cannot.
    if (pThis->m_pInputText->GetTextComponent() == nullptr ||
        pThis->m_pOkButton->GetTextComponent() == nullptr ||
        (!_strCancel.empty() && pThis->m_pCancelButton != nullptr &&
         pThis->m_pCancelButton->GetTextComponent() == nullptr))
    {
        Dialog::Refuse(pThis, "GetTextComponent() != nullptr",
                       "The input box's entry or one of its buttons has no 'Text' child to show its words",
                       _pRefusal);
        return nullptr;
    }
    pThis->m_pOkButton->SetText(_strOk);
    // Through the text interface: the caret keeps its place.
    static_cast<IHasText*>(pThis->m_pInputText)->SetText(_strInput);
    if (!_strCancel.empty())
    {
        // With a Cancel text but no such button, the Text child check above lets the box pass,
        // because it looks only at a button that exists; the refusal comes here.
        if (pThis->m_pCancelButton == nullptr)
        {
            Dialog::Refuse(pThis, "pThis->m_pCancelButton",
                           "InputText Cancel button is not defined. Please define it in the ZRCCI with 'Cancel' "
                           "as name, or use another button combination",
                           _pRefusal);
            return nullptr;
        }
        pThis->m_pCancelButton->SetText(_strCancel);
    }
    // Added after the last refusal, so a subscriber is never attached to a box that is not shown.
    if (_pSubscriber != nullptr)
        pThis->ResultEvent.AddSubscriber(_pSubscriber);
    // The module must hold the box before it can be hidden, or HandBack would find no holder and
    // leave it alive.
    if (CGuiModule* pModule = Dialog::GetSystemModule())
        pModule->AddForm(pThis);
    pThis->Show();
    return pThis;
}

void CInputBox::OnChildAdded(CWindow* _pChild)
{
    CForm::OnChildAdded(_pChild);
    const Dialog::SChildNames& Names = Dialog::ChildNames();
    const Base::CCRCString& Name = _pChild->GetName();
    // Bind returns true on the name alone. A child named "Input" that is no CTextBox ends the
    // search here with the slot still null, and ShowInputBox then refuses the box.
    if (Dialog::Bind(_pChild, Names.m_Title, m_pTitle) || Dialog::Bind(_pChild, Names.m_Text, m_pText) ||
        Dialog::Bind(_pChild, Names.m_Input, m_pInputText))
        return;
    if (Name == Names.m_Ok)
        Dialog::BindButton(_pChild, m_pOkButton, m_OkClicked, "!m_pOkButton");
    else if (Name == Names.m_Cancel)
        Dialog::BindButton(_pChild, m_pCancelButton, m_CancelClicked, "!m_pCancelButton");
}

void CInputBox::OnChildRemoved(CWindow* _pChild)
{
    // The chain stops at the first slot that held the child. It compares pointers, not names, so a
    // child renamed since is still released, and one that filled no slot changes nothing.
    if (!Dialog::Unbind(_pChild, m_pTitle) && !Dialog::Unbind(_pChild, m_pText) &&
        !Dialog::Unbind(_pChild, m_pInputText) && !Dialog::UnbindButton(_pChild, m_pOkButton, m_OkClicked))
        Dialog::UnbindButton(_pChild, m_pCancelButton, m_CancelClicked);
    CForm::OnChildRemoved(_pChild);
}

void CInputBox::OnHide()
{
    CForm::OnHide();
    // The whole text, also the part scrolled out of the entry.
    // The entry may have lost the Text child that showed it since.
    const Base::CString strText = m_pInputText != nullptr ? m_pInputText->GetTypedText() : Base::CString();
    ResultEvent.Call(m_Result, strText);
    // A box hidden a second time has nobody left to report to.
    ResultEvent.RemoveAllSubscribers();
    // Comes last because it gives the box up. The module destroys it only at its next update, so
    // the click handler that led here can still return through it.
    Dialog::HandBack(this);
}

void CInputBox::OnOkClicked(CButton* /*_pButton*/)
{
    m_Result = InputBox::Result::Ok;
    Hide();
}

void CInputBox::OnCancelClicked(CButton* /*_pButton*/)
{
    // Cancel is also the initial value; setting it matters when an earlier answer was Ok.
    m_Result = InputBox::Result::Cancel;
    Hide();
}
} // namespace GUI
