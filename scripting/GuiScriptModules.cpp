// The GUI's modules and manager as scripts see them, with the fades' relays.
#include <vector>

#include "gui/forms/FadeForm.h"
#include "gui/style/Style.h"
#include "scripting/GuiBindingKit.h"
#include "scripting/ScriptArguments.h"

using namespace AngelScript;

namespace Scripting::GuiBinding
{
namespace
{
using FadeSig = void();
// Left undefined on purpose of use: it is only a template argument. It makes CFadeHandler a
// different C++ type from the style handler, although both signatures are void().
struct SFadeTag;
using CFadeHandler = CAngelScriptSubscriber<FadeSig, SFadeTag>;
using CFadeRelay = COneShotRelay<CFadeHandler>;

// The relays waiting for the end of a fade-out. A fade-in empties that event
// without telling them, so it lets go of those it took out; the relays of a
// fade-out that has ended stay, as they are being told.
std::vector<CFadeRelay*>& FadeOutRelays()
{
    // Made on first use and not deleted, so no destructor runs at program exit and a relay that
    // outlives other statics can still reach the list.
    static auto* s_pRelays = new std::vector<CFadeRelay*>();
    return *s_pRelays;
}

// Lets go of the listed relays that no longer sit in an event. It must run after the fade-in has
// replaced the subscribers: run earlier, it would find the old relays still subscribed and the new
// one not yet.
void DropUntoldFadeOutRelays()
{
    std::vector<CFadeRelay*>& Relays = FadeOutRelays();
    // The index moves on only past a relay that is kept, because a drop shortens the list under
    // it. With A subscribed and B and C not: A is kept at 0, B is dropped at 1, C is then found at
    // 1 and dropped, and the loop ends with size 1.
    for (size_t i = 0; i < Relays.size();)
    {
        if (Relays[i]->IsSubscribed())
            ++i;
        else
            Relays[i]->Drop(); // leaves the list
    }
}

// Makes the relay for a fade-out handler and lists it before the fade gets it, so
// DropUntoldFadeOutRelays can find it if a later fade-in throws it out. Relays for the end of a
// fade-in are not listed.
CFadeRelay* FadeOutRelay(CFadeHandler* _pHandler)
{
    CFadeRelay* pRelay = CFadeRelay::For(_pHandler);
    // A null relay is passed on as null and must not enter the list, whose entries are
    // dereferenced without a test.
    if (pRelay != nullptr)
        pRelay->TrackIn(FadeOutRelays());
    return pRelay;
}
} // namespace

// Their handlers go with the script engine: the relays are left untouched, as
// any relay still waiting is.
void ForgetFadeOutRelays()
{
    // Empties the list of pointers only. No Drop is called, unlike in ForgetDialogRelays, so no
    // handler is reached from here.
    FadeOutRelays().clear();
}

// ---- Modules and the manager ----
void RegisterModule(CAngelScriptCompiler* _pCompiler, asIScriptEngine* _pEngine)
{
    using GUI::CForm;
    using GUI::CGuiModule;
    // The type comes before its methods, since AngelScript can only parse a declaration whose
    // types it knows. For the same reason CForm and CString must be registered before this
    // function runs.
    CAngelScriptClass<CGuiModule>(_pCompiler, "CGuiModule").RegisterRefType();
    // A script can keep a module handle for longer than the module lives. Each method below
    // therefore asks LiveModule first, and on null it does nothing or answers false or a null
    // handle.
    const SScriptType Module{_pCompiler, _pEngine, "CGuiModule"};
    Module.Function("void AddForm(CForm@)",
                    [](CGuiModule* _pThis, CForm* _pForm)
                    {
                        CGuiModule* pThis = LiveModule(_pThis);
                        // Adding a form the module already holds is a quiet no-op. This test has
                        // to precede the next one, because IsHeldByAModule is also true for a form
                        // of this very module and would turn the repeat into a script exception.
                        if (pThis == nullptr || _pForm == nullptr || pThis->HoldsForm(_pForm))
                            return;
                        // See IsHeldByAModule.
                        if (_pForm->GetParent() != nullptr || IsHeldByAModule(_pForm))
                        {
                            RaiseScriptException(
                                "A form with a parent window or of another GUI module cannot "
                                "be added to a GUI module");
                            return;
                        }
                        pThis->AddForm(_pForm);
                    });
    // A form of this module, or of no module at all, is passed on to RemoveForm. A form of another
    // module is ignored without an exception; only the fade overlay raises one.
    Module.Function("void RemoveForm(CForm@)",
                    [](CGuiModule* _pThis, CForm* _pForm)
                    {
                        // The fade overlay belongs to the GUI: fades under way
                        // would never end.
                        if (Base::DynamicCast<GUI::CFadeForm>(_pForm) != nullptr)
                        {
                            RaiseScriptException("The fade overlay belongs to the GUI and stays in its module");
                            return;
                        }
                        // Another module's form stays where it is: letting
                        // the focus manager forget it would move the focus
                        // on while the form keeps it.
                        if (CGuiModule* pThis = LiveModule(_pThis);
                            pThis != nullptr && _pForm != nullptr &&
                            (pThis->HoldsForm(_pForm) || !IsHeldByAModule(_pForm)))
                            pThis->RemoveForm(_pForm);
                    });
    // Clears in one of two ways, depending on whether a handler is running. Both spare the
    // overlay, which is handed over as the form to keep; a module without one passes null.
    Module.Function("void Clear(bool)",
                    [](CGuiModule* _pThis, bool _bDestroy)
                    {
                        CGuiModule* pThis = LiveModule(_pThis);
                        if (pThis == nullptr)
                            return;
                        // The fade overlay stays: fades under way still end
                        // and tell their handlers.
                        const GUI::CForm* pOverlay = nullptr;
                        for (uint32_t i = 0; i < pThis->GetFormCount(); ++i)
                        {
                            if (Base::DynamicCast<GUI::CFadeForm>(pThis->GetForm(i)) != nullptr)
                                pOverlay = pThis->GetForm(i);
                        }
                        // With no handler on the stack the module can clear itself at once.
                        // Otherwise the handler may have been called by one of the very forms
                        // being cleared, so the slower way below is taken.
                        if (GetRunningHandlerCount() == 0)
                        {
                            pThis->Clear(_bDestroy, pOverlay);
                            return;
                        }
                        // Inside a handler the forms go as DestroyComponent
                        // lets them go, once all have left the module.
                        const std::vector<CForm*> Forms = pThis->TakeForms(pOverlay);
                        // TakeForms has already emptied the module, so without destruction the
                        // work is done and the forms live on outside it.
                        if (!_bDestroy)
                            return;
                        // Handles for the whole list are made before the first form goes, as
                        // destroying one form can run code that destroys another. If destroying A
                        // also ends B, the handle of B gives null and B is skipped, where a raw
                        // pointer would dangle.
                        std::vector<Base::CHandle<CForm>> Handles(Forms.begin(), Forms.end());
                        for (const Base::CHandle<CForm>& Form : Handles)
                        {
                            if (CForm* pForm = Form.Get())
                                DestroyComponent(pForm);
                        }
                    });
    Module.Function("void ActivateInputHandle()",
                    [](CGuiModule* _pThis)
                    {
                        if (CGuiModule* pThis = LiveModule(_pThis))
                            pThis->ActivateInputHandle();
                    });
    Module.Function("void DeactivateInputHandle()",
                    [](CGuiModule* _pThis)
                    {
                        if (CGuiModule* pThis = LiveModule(_pThis))
                            pThis->DeactivateInputHandle();
                    });
    Module.Function("bool DoesHandleInputs()const",
                    [](CGuiModule* _pThis)
                    {
                        CGuiModule* pThis = LiveModule(_pThis);
                        return pThis != nullptr && pThis->DoesHandleInputs();
                    });
    Module.Function("void Hide()",
                    [](CGuiModule* _pThis)
                    {
                        if (CGuiModule* pThis = LiveModule(_pThis))
                            pThis->Hide();
                    });
    Module.Function("void Show()",
                    [](CGuiModule* _pThis)
                    {
                        if (CGuiModule* pThis = LiveModule(_pThis))
                            pThis->Show();
                    });
    Module.Function("bool IsVisible()const",
                    [](CGuiModule* _pThis)
                    {
                        CGuiModule* pThis = LiveModule(_pThis);
                        return pThis != nullptr && pThis->IsVisible();
                    });
    // An empty result reaches the script as a null handle, so the script has to test it before
    // use.
    Module.Function("CForm@ GetForm(const CString&in)",
                    [](CGuiModule* _pThis, const Base::CString& _strName) -> CForm*
                    {
                        CGuiModule* pThis = LiveModule(_pThis);
                        return pThis != nullptr ? pThis->GetForm(_strName) : nullptr;
                    });
}

using StyleLoadedSig = void();

// Declarations here name CGuiModule, so RegisterModule has to run first. CString, CFileName and
// CColor must be known by then too.
void RegisterManager(CAngelScriptCompiler* _pCompiler, asIScriptEngine* _pEngine)
{
    using GUI::CGuiManager;
    using GUI::CGuiModule;
    CAngelScriptClass<CGuiManager>(_pCompiler, "CGuiManager").RegisterRefType();
    // One signature, two script types: the fade's handler has a class of its
    // own (SFadeTag).
    {
        // Both handler classes are registered ahead of the methods below that take them as
        // parameters.
        const bool b = CAngelScriptSubscriber<StyleLoadedSig>::RegisterEvent(
            _pCompiler, "void StyleLoadedEvent ()", "CStyleLoadedEventHandler");
        BASE_ASSERT(b);
    }
    {
        const bool b =
            CFadeHandler::RegisterEvent(_pCompiler, "void FadeEvent ()", "CFadeEventHandler");
        BASE_ASSERT(b);
    }
    // As with the modules, each method first passes its object through LiveManager and falls back
    // to doing nothing, false or null.
    const SScriptType Manager{_pCompiler, _pEngine, "CGuiManager"};
    Manager.Function("CGuiModule@ CreateModule(const CString&in)",
                     [](CGuiManager* _pThis, const Base::CString& _strName) -> CGuiModule*
                     {
                         CGuiManager* pThis = LiveManager(_pThis);
                         if (pThis == nullptr)
                             return nullptr;
                         // One name, one module: a second fails the call alone.
                         if (pThis->GetModule(_strName) != nullptr)
                         {
                             RaiseScriptException(("A module called '" + _strName + "' already exists").c_str());
                             return nullptr;
                         }
                         return pThis->CreateModule(_strName);
                     });
    Manager.Function("void DestroyModule(CGuiModule@)",
                     [](CGuiManager* _pThis, CGuiModule* _pModule)
                     {
                         CGuiManager* pThis = LiveManager(_pThis);
                         // The module argument is checked as well as the manager: a second
                         // DestroyModule through a handle the script kept does nothing.
                         if (pThis != nullptr && _pModule != nullptr &&
                             LiveModule(_pModule) != nullptr)
                             pThis->DestroyModule(_pModule);
                     });
    // A refused file is logged by CheckScriptFile with the script's position; no script exception
    // is raised, so the calling script runs on.
    Manager.Function("void ChangeStyleFromFile(const CFileName&in)",
                     [](CGuiManager* _pThis, const Base::CFileName& _FileName)
                     {
                         CGuiManager* pThis = LiveManager(_pThis);
                         if (pThis == nullptr)
                             return;
                         // No name is refused as well: the style in place
                         // stays and is told, so a script waiting for
                         // StyleLoaded is not left waiting.
                         if (CheckScriptFile(_FileName, "CGuiManager.ChangeStyleFromFile",
                                             Base::CTypeInfo<GUI::CStyle>::GetID()))
                             pThis->ChangeStyleFromFile(_FileName);
                         else
                             pThis->KeepStyle(_FileName);
                     });
    Manager.Function("bool IsStyleAvailable()const",
                     [](CGuiManager* _pThis)
                     {
                         CGuiManager* pThis = LiveManager(_pThis);
                         return pThis != nullptr && pThis->IsStyleAvailable();
                     });
    Manager.Function("CGuiModule@ GetModule(const CString&in)",
                     [](CGuiManager* _pThis, const Base::CString& _strName) -> CGuiModule*
                     {
                         CGuiManager* pThis = LiveManager(_pThis);
                         return pThis != nullptr ? pThis->GetModule(_strName) : nullptr;
                     });
    Manager.Function("CGuiModule@ GetSystemModule()",
                     [](CGuiManager* _pThis) -> CGuiModule*
                     {
                         CGuiManager* pThis = LiveManager(_pThis);
                         return pThis != nullptr ? pThis->GetSystemModule() : nullptr;
                     });
    // The @+ in the declaration is AngelScript's auto handle: the engine looks after the reference
    // of the argument, so the function does not release the handlers itself.
    Manager.Function(
        "void FadeIn(const CColor&in, float, CFadeEventHandler@+, CFadeEventHandler@+)",
        [](CGuiManager* _pThis, const CColor& _Color, float _fDuration,
           CFadeHandler* _pOnFadeInEnded, CFadeHandler* _pOnFadeOutEnded)
        {
            CGuiManager* pThis = LiveManager(_pThis);
            // A fade that ignores the call would never tell the relays.
            GUI::CFadeForm* pFade = pThis != nullptr ? GUI::CFadeForm::GetFadeForm(pThis) : nullptr;
            if (pFade == nullptr)
                return;
            // Comes before the state test, so that the test and the new fade both see the state
            // this call leaves behind.
            pFade->EndPendingFadeOut();
            // Returns before any relay is made. A second FadeIn during a running one is ignored,
            // and its two handlers are not told of anything.
            if (pFade->IsFadingIn())
                return;
            pThis->FadeIn(_Color, _fDuration, CFadeRelay::For(_pOnFadeInEnded),
                          FadeOutRelay(_pOnFadeOutEnded));
            // Sweeps only once the new fade-in is set up. If A waited for an earlier fade-out and
            // this call brings B, the event has lost A and taken B, so A is dropped and B stays
            // listed.
            DropUntoldFadeOutRelays();
        });
    // Follows the same order as FadeIn: overlay, pending end, state test, and the relay last. It
    // needs no sweep, as it is the fade-in that empties the event.
    Manager.Function("void FadeOut(float, CFadeEventHandler@+)",
                     [](CGuiManager* _pThis, float _fDuration, CFadeHandler* _pOnFadeOutEnded)
                     {
                         CGuiManager* pThis = LiveManager(_pThis);
                         GUI::CFadeForm* pFade =
                             pThis != nullptr ? GUI::CFadeForm::GetFadeForm(pThis) : nullptr;
                         if (pFade == nullptr)
                             return;
                         pFade->EndPendingFadeOut();
                         // A fade-out already running keeps its own handlers; the one given here
                         // is not added to them.
                         if (pFade->IsFadingOut())
                             return;
                         pThis->FadeOut(_fDuration, FadeOutRelay(_pOnFadeOutEnded));
                     });
    using CStyleHandler = CAngelScriptSubscriber<StyleLoadedSig>;
    // Uses CGuiSubscriptions instead of a one-shot relay, so the subscription can be taken back.
    // Unregistering has to name the same manager, event and handler.
    Manager.Function("void RegisterToEventStyleLoaded(CStyleLoadedEventHandler@+)",
                     [](CGuiManager* _pThis, CStyleHandler* _pHandler)
                     {
                         if (CGuiManager* pThis = LiveManager(_pThis))
                             CGuiSubscriptions::Get().Subscribe(pThis, pThis->StyleLoaded,
                                                                _pHandler, pThis->GetHandleId());
                     });
    Manager.Function("void UnregisterFromEventStyleLoaded(CStyleLoadedEventHandler@+)",
                     [](CGuiManager* _pThis, CStyleHandler* _pHandler)
                     {
                         if (CGuiManager* pThis = LiveManager(_pThis))
                             CGuiSubscriptions::Get().Unsubscribe(pThis, pThis->StyleLoaded,
                                                                  _pHandler);
                     });
    // Returns a script handle and so takes the checked wrapper, as ShowInputBox does.
    const bool b = RegisterCheckedGlobal(_pCompiler, "CGuiManager@ GetGuiManager()",
                                         []() { return GUI::GetGuiManager(); });
    BASE_ASSERT(b);
}
} // namespace Scripting::GuiBinding
