// What the dialogs share: building one from its creation instructions
// through the GUI manager's component factory, and the system module that
// holds it while it is shown.
#pragma once

#include "base/Assert.h"
#include "base/CRC32.h"
#include "base/String.h"
#include "base/TypeInfo.h"
#include "base/EventSubscriber.h"
#include "gui/widgets/Button.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/forms/Form.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/core/Window.h"

namespace GUI
{
namespace Dialog
{
// Null while the application has no GUI manager to build with.
inline CComponentFactory* GetFactory()
{
    CGuiManager* pManager = GetGuiManager();
    return pManager != nullptr ? pManager->GetComponentFactory() : nullptr;
}

inline CGuiModule* GetSystemModule()
{
    CGuiManager* pManager = GetGuiManager();
    return pManager != nullptr ? pManager->GetSystemModule() : nullptr;
}

// A dialog that cannot be shown is destroyed before anything sees it. A
// caller that takes the refusal (_pRefusal, a script's call) is told there and
// goes on; for the program's own calls it stops the run.
inline void Refuse(CWindow* _pDialog, const char* _szExpression, const char* _szMessage,
                   Base::CString* _pRefusal)
{
    CComponentFactory::DestroyComponent(_pDialog);
    if (_pRefusal == nullptr)
        Base::FatalError(_szExpression, _szMessage);
    *_pRefusal = *_szMessage != '\0' ? _szMessage : _szExpression;
}

// The component of that type (the default type when none is given), or null
// when the type is not registered or builds a window of another class (see
// Refuse).
template <class TDialog>
TDialog* Create(const Base::CString& _strType, const char* _szDefaultType, const Base::CString& _strName,
                Base::CString* _pRefusal = nullptr)
{
    CComponentFactory* pFactory = GetFactory();
    if (pFactory == nullptr)
        return nullptr;
    const Base::CString strType = _strType.empty() ? Base::CString(_szDefaultType) : _strType;
    CWindow* pWindow = pFactory->CreateComponent(Base::CCRCString(strType), Base::CCRCString(_strName));
    if (pWindow == nullptr)
        return nullptr;
    if (TDialog* pDialog = Base::DynamicCast<TDialog>(pWindow))
        return pDialog;
    if (_pRefusal == nullptr)
    {
        CComponentFactory::DestroyComponent(pWindow);
        Base::ReportBadCast();
    }
    const Base::CString strMessage = "The GUI type " + strType + " builds no window of the dialog's class";
    Refuse(pWindow, "", strMessage.c_str(), _pRefusal);
    return nullptr;
}
// The names dialogs find their children by.
struct SChildNames
{
    Base::CCRCString m_Title{"Title"};
    Base::CCRCString m_Text{"Text"};
    Base::CCRCString m_Input{"Input"};
    Base::CCRCString m_Image{"Image"};
    Base::CCRCString m_Yes{"Yes"};
    Base::CCRCString m_No{"No"};
    Base::CCRCString m_Ok{"Ok"};
    Base::CCRCString m_Cancel{"Cancel"};
};

inline const SChildNames& ChildNames()
{
    static const SChildNames s_Names;
    return s_Names;
}

// A child of that name takes the slot when it is of the slot's class (see
// AsPart); true when the name matched.
template <class TWindow>
bool Bind(CWindow* _pChild, const Base::CCRCString& _Name, TWindow*& _pSlot)
{
    if (_pChild->GetName() != _Name)
        return false;
    if (TWindow* pPart = AsPart<TWindow>(_pChild))
        _pSlot = pPart;
    return true;
}

// True when the child was the one in the slot, now cleared.
template <class TWindow>
bool Unbind(const CWindow* _pChild, TWindow*& _pSlot)
{
    if (_pSlot == nullptr || _pChild != _pSlot)
        return false;
    _pSlot = nullptr;
    return true;
}

// An answered dialog of the system module is destroyed at the module's next
// update; one held elsewhere belongs to its holder.
inline void HandBack(CForm* _pDialog)
{
    CGuiModule* pModule = GetSystemModule();
    if (pModule != nullptr && pModule->HoldsForm(_pDialog))
        pModule->DestroyForm(_pDialog);
}

using ClickSubscriber = Base::CEventSubscriber<void(CButton*)>;

// A button child found by name (see AsPart): a second one of the same name
// is reported and takes the first one's place (the first one no longer
// answers).
inline void BindButton(CWindow* _pChild, CButton*& _pSlot, ClickSubscriber& _Subscriber, const char* _szExpression)
{
    CButton* pButton = AsPart<CButton>(_pChild);
    if (pButton == nullptr)
        return;
    if (_pSlot != nullptr)
    {
        Base::Assert(false, _szExpression, "", 0);
        _pSlot->UnregisterFromEventClick(&_Subscriber);
        _pSlot = nullptr;
    }
    _pSlot = pButton;
    _pSlot->RegisterToEventClick(&_Subscriber);
}

// True when the child was that button, which no longer answers.
inline bool UnbindButton(const CWindow* _pChild, CButton*& _pSlot, ClickSubscriber& _Subscriber)
{
    if (_pSlot == nullptr || _pChild != _pSlot)
        return false;
    _pSlot->UnregisterFromEventClick(&_Subscriber);
    _pSlot = nullptr;
    return true;
}
} // namespace Dialog
} // namespace GUI
