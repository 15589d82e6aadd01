// The input box: a form with a title, a text, a one-line entry and Ok and
// Cancel buttons, laid out by its creation instructions. It reports the
// answer with the entry's whole text once when it is hidden, Cancel unless
// Ok was clicked, and is then destroyed by the system module that shows it.
#pragma once

#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "base/String.h"
#include "gui/forms/Form.h"

namespace GUI
{
class CButton;
class CText;
class CTextBox;

namespace InputBox
{
namespace Result
{
enum Type
{
    Ok = 0,
    Cancel = 1
};
} // namespace Result
} // namespace InputBox

class CInputBox : public CForm
{
    BASE_DECLARE_TYPE(CInputBox, CForm)
public:
    using ResultEventType = Base::CEvent<void(InputBox::Result::Type, const Base::CString&)>;
    using ResultSubscriber = ResultEventType::Subscriber;

    explicit CInputBox(const Base::CCRCString& _Name);
    ~CInputBox() override;

    // Builds the box of that type ("InputBox" when empty), fills it, shows
    // it in the system module and returns it; null when the type is not
    // registered. The entry and the Ok button are required, and so is the
    // Cancel button when a Cancel text is given; an empty Cancel text leaves
    // the button as the type made it. The subscriber may be null. With
    // _pRefusal a type of another class, or without a needed child, shows
    // nothing and says why there instead of stopping the run.
    static CInputBox* ShowInputBox(const Base::CString& _strType, const Base::CString& _strTitle,
                                   const Base::CString& _strText, const Base::CString& _strInput,
                                   const Base::CString& _strOk, const Base::CString& _strCancel,
                                   ResultSubscriber* _pSubscriber, Base::CString* _pRefusal = nullptr);

    CText* GetTitle() const { return m_pTitle; }
    CText* GetTextWindow() const { return m_pText; }
    CTextBox* GetInput() const { return m_pInputText; }
    CButton* GetOkButton() const { return m_pOkButton; }
    CButton* GetCancelButton() const { return m_pCancelButton; }
    InputBox::Result::Type GetResult() const { return m_Result; }

    ResultEventType ResultEvent;

protected:
    void OnChildAdded(CWindow* _pChild) override;
    void OnChildRemoved(CWindow* _pChild) override;
    // Reports the result with the entry's text, lets the subscribers go and
    // hands the box to the system module to destroy.
    void OnHide() override;

private:
    using ClickSubscriber = Base::CEventMemberSubscriber<CInputBox, void(CButton*)>;

    void OnOkClicked(CButton* _pButton);
    void OnCancelClicked(CButton* _pButton);

    ClickSubscriber m_OkClicked;
    ClickSubscriber m_CancelClicked;
    CText* m_pTitle = nullptr;
    CText* m_pText = nullptr;
    CTextBox* m_pInputText = nullptr;
    CButton* m_pOkButton = nullptr;
    CButton* m_pCancelButton = nullptr;
    InputBox::Result::Type m_Result = InputBox::Result::Cancel;
};
} // namespace GUI
