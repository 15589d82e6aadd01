// The GUI's dialogs as scripts see them: input and message boxes, popups.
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

GUI::CInputBox* ShowInputBox(const Base::CString& _strType, const Base::CString& _strTitle,
                             const Base::CString& _strText, const Base::CString& _strInput,
                             const Base::CString& _strOk, const Base::CString& _strCancel,
                             CInputBoxHandler* _pHandler)
{
    auto* pRelay = COneShotRelay<CInputBoxHandler>::For(_pHandler);
    Base::CString strRefusal;
    GUI::CInputBox* pBox = GUI::CInputBox::ShowInputBox(_strType, _strTitle, _strText, _strInput,
                                                        _strOk, _strCancel, pRelay, &strRefusal);
    // No box, no answer.
    if (pBox == nullptr && pRelay != nullptr)
        pRelay->Drop();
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
    auto* pRelay = bShows ? COneShotRelay<CMessageBoxHandler>::For(_pHandler) : nullptr;
    Base::CString strRefusal;
    GUI::CMessageBox::ShowMessageBox(_strType, _strTitle, _strText, _strOk, _strYes, _strNo,
                                     _strCancel, pRelay, &strRefusal);
    if (strRefusal.empty())
        return;
    // Refused: the box went unseen, and with it the subscription.
    if (pRelay != nullptr)
        pRelay->Drop();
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
