// What the dialogs share: building one from its creation instructions
// through the GUI manager's component factory, and the system module that
// holds it while it is shown.
#pragma once

#include "base/Assert.h"
#include "base/CRC32.h"
#include "base/String.h"
#include "base/TypeInfo.h"
#include "base/EventSubscriber.h"
#include "gui/Button.h"
#include "gui/ComponentFactory.h"
#include "gui/GuiManager.h"
#include "gui/GuiModule.h"
#include "gui/Window.h"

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

// The component of that type (the default type when none is given), or null
// when the type is not registered. A window of another class is fatal; it is
// destroyed first, so nothing is left behind where the fatal handler returns.
template <class TDialog>
TDialog* Create(const Base::CString& _strType, const char* _szDefaultType, const Base::CString& _strName)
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
    CComponentFactory::DestroyComponent(pWindow);
    Base::ReportBadCast();
}

// A required child is missing: the dialog is not shown and the run stops.
[[noreturn]] inline void Refuse(CWindow* _pDialog, const char* _szExpression, const char* _szMessage)
{
    CComponentFactory::DestroyComponent(_pDialog);
    Base::FatalError(_szExpression, _szMessage);
}
using ClickSubscriber = Base::CEventSubscriber<void(CButton*)>;

// A button child found by name: a second one of the same name is reported
// and takes the first one's place (the first one no longer answers).
inline void BindButton(CWindow* _pChild, CButton*& _pSlot, ClickSubscriber& _Subscriber, const char* _szExpression)
{
    if (_pSlot != nullptr)
    {
        Base::Assert(false, _szExpression, "", 0);
        _pSlot->UnregisterFromEventClick(&_Subscriber);
        _pSlot = nullptr;
    }
    _pSlot = Base::DynamicCast<CButton>(_pChild, true);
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
