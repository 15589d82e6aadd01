// The message box: a form with a title, a text and up to four answer
// buttons, all laid out by its creation instructions. It binds the children
// it finds by name, reports the answer once when it is hidden and is then
// destroyed by the system module that shows it.
#pragma once

#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "base/String.h"
#include "gui/forms/Form.h"

namespace GUI
{
class CButton;
class CText;

namespace MessageBox
{
namespace Result
{
enum Type
{
    Ok = 0,
    Yes = 1,
    No = 2,
    Cancel = 3
};
} // namespace Result
} // namespace MessageBox

class CMessageBox : public CForm
{
    BASE_DECLARE_TYPE(CMessageBox, CForm)
public:
    using ResultEventType = Base::CEvent<void(MessageBox::Result::Type)>;
    using ResultSubscriber = ResultEventType::Subscriber;

    explicit CMessageBox(const Base::CCRCString& _Name);
    ~CMessageBox() override;

    // Builds the box of that type ("MessageBox" when empty), fills it and
    // shows it in the system module. An empty button text hides that button;
    // a text for a button the type lacks is fatal. A type that is not
    // registered shows nothing. The subscriber may be null. With _pRefusal
    // a type of another class, or without a needed button, shows nothing and
    // says why there instead of stopping the run. The box shown, or null.
    static CMessageBox* ShowMessageBox(const Base::CString& _strType, const Base::CString& _strTitle,
                               const Base::CString& _strText, const Base::CString& _strOk,
                               const Base::CString& _strYes, const Base::CString& _strNo,
                               const Base::CString& _strCancel, ResultSubscriber* _pSubscriber,
                               Base::CString* _pRefusal = nullptr);

    CText* GetTitle() const { return m_pTitle; }
    CText* GetTextWindow() const { return m_pText; }
    CButton* GetOkButton() const { return m_pOkButton; }
    CButton* GetCancelButton() const { return m_pCancelButton; }
    CButton* GetYesButton() const { return m_pYesButton; }
    CButton* GetNoButton() const { return m_pNoButton; }
    MessageBox::Result::Type GetResult() const { return m_Result; }

    ResultEventType ResultEvent;

protected:
    void OnChildAdded(CWindow* _pChild) override;
    void OnChildRemoved(CWindow* _pChild) override;
    // Reports the result (Ok unless a button said otherwise), lets the
    // subscribers go and hands the box to the system module to destroy.
    void OnHide() override;

private:
    using ClickSubscriber = Base::CEventMemberSubscriber<CMessageBox, void(CButton*)>;

    void OnOkClicked(CButton* _pButton);
    void OnCancelClicked(CButton* _pButton);
    void OnYesClicked(CButton* _pButton);
    void OnNoClicked(CButton* _pButton);
    void Answer(MessageBox::Result::Type _Result);

    ClickSubscriber m_OkClicked;
    ClickSubscriber m_CancelClicked;
    ClickSubscriber m_YesClicked;
    ClickSubscriber m_NoClicked;
    CText* m_pTitle = nullptr;
    CText* m_pText = nullptr;
    CButton* m_pOkButton = nullptr;
    CButton* m_pCancelButton = nullptr;
    CButton* m_pYesButton = nullptr;
    CButton* m_pNoButton = nullptr;
    MessageBox::Result::Type m_Result = MessageBox::Result::Ok;
};
} // namespace GUI
