// The GUI's dialogs as scripts see them: input and message boxes, popups.
#include <unordered_map>
#include <vector>

#include "gui/dialogs/InputBox.h"
#include "gui/dialogs/MessageBox.h"
#include "gui/dialogs/PopupForm.h"
#include "scripting/GuiBindingKit.h"

namespace Scripting::GuiBinding
{
namespace
{
// ---- Dialogs ----
using InputBoxSig = void(GUI::InputBox::Result::Type, const Base::CString&);
using CInputBoxHandler = CAngelScriptSubscriber<InputBoxSig>;
using MessageBoxSig = void(GUI::MessageBox::Result::Type);
using CMessageBoxHandler = CAngelScriptSubscriber<MessageBoxSig>;
using CInputBoxRelay = COneShotRelay<CInputBoxHandler>;
using CMessageBoxRelay = COneShotRelay<CMessageBoxHandler>;

// The relays of each box still waiting for its answer: a box destroyed
// before it answers lets go of them (its event goes without telling them).
// Node-based: a box's list stays where it is while others come and go.
template <class Relay>
std::unordered_map<const GUI::CWindow*, std::vector<Relay*>>& WaitingRelays()
{
    static auto* s_pRelays = new std::unordered_map<const GUI::CWindow*, std::vector<Relay*>>();
    return *s_pRelays;
}

template <class Relay> void WaitForAnswer(const GUI::CWindow* _pBox, Relay* _pRelay)
{
    if (_pBox != nullptr && _pRelay != nullptr)
        _pRelay->TrackIn(WaitingRelays<Relay>()[_pBox]);
}

template <class Relay> void DropWaitingRelays(const GUI::CWindow* _pBox)
{
    auto& Relays = WaitingRelays<Relay>();
    auto oIter = Relays.find(_pBox);
    if (oIter == Relays.end())
        return;
    // Each leaves the list as it is dropped; the list goes last.
    while (!oIter->second.empty())
        oIter->second.back()->Drop();
    Relays.erase(oIter);
}

GUI::CInputBox* ShowInputBox(const Base::CString& _strType, const Base::CString& _strTitle,
                             const Base::CString& _strText, const Base::CString& _strInput,
                             const Base::CString& _strOk, const Base::CString& _strCancel,
                             CInputBoxHandler* _pHandler)
{
    auto* pRelay = CInputBoxRelay::For(_pHandler);
    Base::CString strRefusal;
    GUI::CInputBox* pBox = GUI::CInputBox::ShowInputBox(_strType, _strTitle, _strText, _strInput,
                                                        _strOk, _strCancel, pRelay, &strRefusal);
    // No box, no answer.
    if (pBox == nullptr && pRelay != nullptr)
        pRelay->Drop();
    WaitForAnswer(pBox, pRelay);
    // A type the data gives that cannot make the box fails the call alone.
    if (!strRefusal.empty())
        RaiseScriptException(strRefusal.c_str());
    return pBox;
}

void ShowMessageBox(const Base::CString& _strType, const Base::CString& _strTitle,
                    const Base::CString& _strText, const Base::CString& _strOk,
                    const Base::CString& _strYes, const Base::CString& _strNo,
                    const Base::CString& _strCancel, CMessageBoxHandler* _pHandler)
{
    // A type that builds nothing shows no box, which would never answer.
    GUI::CGuiManager* pManager = GUI::GetGuiManager();
    GUI::CComponentFactory* pFactory =
        pManager != nullptr ? pManager->GetComponentFactory() : nullptr;
    const bool bShows = pFactory != nullptr && pFactory->HasCreationInstruction(Base::CCRCString(
                                                   _strType.empty() ? "MessageBox" : _strType));
    auto* pRelay = bShows ? CMessageBoxRelay::For(_pHandler) : nullptr;
    Base::CString strRefusal;
    GUI::CMessageBox* pBox = GUI::CMessageBox::ShowMessageBox(
        _strType, _strTitle, _strText, _strOk, _strYes, _strNo, _strCancel, pRelay, &strRefusal);
    // No box (refused, or a type whose build made none), no answer: the
    // subscription goes with it.
    if (pBox == nullptr && pRelay != nullptr)
        pRelay->Drop();
    WaitForAnswer(pBox, pRelay);
    if (!strRefusal.empty())
        RaiseScriptException(strRefusal.c_str());
}

void ShowPopup(const Base::CString& _strType, const Base::CString& _strFormName,
               const Base::CString& _strText, const void* _pImage, float _fTimeShown)
{
    Base::CString strRefusal;
    GUI::ShowPopup(_strType, _strFormName, _strText, ReadMaterial(_pImage), _fTimeShown,
                   &strRefusal);
    if (!strRefusal.empty())
        RaiseScriptException(strRefusal.c_str());
}

} // namespace

void OnDialogDestroyed(const GUI::CWindow* _pWindow)
{
    DropWaitingRelays<CInputBoxRelay>(_pWindow);
    DropWaitingRelays<CMessageBoxRelay>(_pWindow);
}

// Their handlers go with the script engine: a box still waiting answers no
// one, and its relays let go of the handlers while the engine can take them.
template <class Box, class Relay> void ForgetWaitingRelays()
{
    auto& Relays = WaitingRelays<Relay>();
    for (auto& [pWindow, List] : Relays)
    {
        // Only live boxes are listed: a box destroyed leaves the table.
        Box* pBox = static_cast<Box*>(const_cast<GUI::CWindow*>(pWindow));
        while (!List.empty())
        {
            Relay* pRelay = List.back();
            pBox->ResultEvent.RemoveSubscriber(pRelay);
            pRelay->Drop(); // leaves the list
        }
    }
    Relays.clear();
}

void ForgetDialogRelays()
{
    ForgetWaitingRelays<GUI::CInputBox, CInputBoxRelay>();
    ForgetWaitingRelays<GUI::CMessageBox, CMessageBoxRelay>();
}

void RegisterDialogs(CAngelScriptCompiler* _pCompiler)
{
    using Base::CString;
    CAngelScriptEnum(_pCompiler, "InputBoxResult")
        .AddValue("Ok", GUI::InputBox::Result::Ok)
        .AddValue("Cancel", GUI::InputBox::Result::Cancel);
    bool b = CInputBoxHandler::RegisterEvent(_pCompiler,
                                             "void InputBoxEvent(InputBoxResult, const CString&in)",
                                             "CInputBoxEventHandler");
    BASE_ASSERT(b);
    // The box is given as a script handle: both go through the checked wrapper.
    b = RegisterCheckedGlobal(
        _pCompiler,
        "CInputBox@ ShowInputBox(const CString&in, const CString&in, const CString&in, const "
        "CString&in, const CString&in, CInputBoxEventHandler@+)",
        [](const CString& _strType, const CString& _strTitle, const CString& _strText,
           const CString& _strInput, const CString& _strOk, CInputBoxHandler* _pHandler) {
            return ShowInputBox(_strType, _strTitle, _strText, _strInput, _strOk, CString(),
                                _pHandler);
        });
    BASE_ASSERT(b);
    b = RegisterCheckedGlobal(
        _pCompiler,
        "CInputBox@ ShowInputBox(const CString&in, const CString&in, const CString&in, const "
        "CString&in, const CString&in, const CString&in, CInputBoxEventHandler@+)",
        [](const CString& _strType, const CString& _strTitle, const CString& _strText,
           const CString& _strInput, const CString& _strOk, const CString& _strCancel,
           CInputBoxHandler* _pHandler) {
            return ShowInputBox(_strType, _strTitle, _strText, _strInput, _strOk, _strCancel,
                                _pHandler);
        });
    BASE_ASSERT(b);

    // Registered in this order, values as the program's.
    CAngelScriptEnum(_pCompiler, "MessageBoxResult")
        .AddValue("Ok", GUI::MessageBox::Result::Ok)
        .AddValue("Cancel", GUI::MessageBox::Result::Cancel)
        .AddValue("Yes", GUI::MessageBox::Result::Yes)
        .AddValue("No", GUI::MessageBox::Result::No);
    b = CMessageBoxHandler::RegisterEvent(_pCompiler, "void MessageBoxEvent(MessageBoxResult)",
                                          "CMessageBoxEventHandler");
    BASE_ASSERT(b);
    b = RegisterGlobalFunction(
        _pCompiler,
        "void ShowMessageBox(const CString&in, const CString&in, const CString&in, const "
        "CString&in, const CString&in, const CString&in, CMessageBoxEventHandler@+)",
        +[](const CString& _strType, const CString& _strTitle, const CString& _strText,
            const CString& _strYes, const CString& _strNo, const CString& _strCancel,
            CMessageBoxHandler* _pHandler)
        {
            ShowMessageBox(_strType, _strTitle, _strText, CString(), _strYes, _strNo, _strCancel,
                           _pHandler);
        });
    BASE_ASSERT(b);
    b = RegisterGlobalFunction(
        _pCompiler,
        "void ShowMessageBox(const CString&in, const CString&in, const CString&in, const "
        "CString&in, const CString&in, CMessageBoxEventHandler@+)",
        +[](const CString& _strType, const CString& _strTitle, const CString& _strText,
            const CString& _strYes, const CString& _strNo, CMessageBoxHandler* _pHandler)
        {
            ShowMessageBox(_strType, _strTitle, _strText, CString(), _strYes, _strNo, CString(),
                           _pHandler);
        });
    BASE_ASSERT(b);
    b = RegisterGlobalFunction(
        _pCompiler,
        "void ShowMessageBox(const CString&in, const CString&in, const CString&in, const "
        "CString&in, CMessageBoxEventHandler@+)",
        +[](const CString& _strType, const CString& _strTitle, const CString& _strText,
            const CString& _strOk, CMessageBoxHandler* _pHandler)
        {
            ShowMessageBox(_strType, _strTitle, _strText, _strOk, CString(), CString(), CString(),
                           _pHandler);
        });
    BASE_ASSERT(b);
    b = RegisterGlobalFunction(
        _pCompiler,
        "void ShowPopup(const CString&in _strType, const CString&in _strFormName, const "
        "CString&in _strText, const CMaterial&in _image, float _fTimeShown)",
        +[](const CString& _strType, const CString& _strFormName, const CString& _strText,
            const void* _pImage, float _fTimeShown)
        { ShowPopup(_strType, _strFormName, _strText, _pImage, _fTimeShown); });
    BASE_ASSERT(b);
}
} // namespace Scripting::GuiBinding
