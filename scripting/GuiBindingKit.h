// The kit that binds window classes to scripts: the GUI's own script API is
// built with it, and a layer above (the game's slots) adds its window types
// with AddWindowTypes, without editing this library. Every method of a
// window type is called through the checked wrapper (ScriptHandle.h): the
// script holds the window's generational id, and a window that is gone,
// of another class or waiting for deletion raises a script exception.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "base/CRC32.h"
#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "base/FileName.h"
#include "base/String.h"
#include "base/TypeInfo.h"
#include "engine/app/Mouse.h"
#include "engine/animation/Animation.h"
#include "engine/render/Material.h"
#include "engine/resources/data/SkinData.h"
#include "engine/resources/ResourceHandle.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/core/Orientation.h"
#include "gui/core/Window.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/forms/Form.h"
#include "gui/forms/Frame.h"
#include "gui/forms/LinkedForm.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Component.h"
#include "gui/widgets/Gauge.h"
#include "gui/widgets/Image.h"
#include "gui/widgets/RadioButton.h"
#include "gui/widgets/SkinDisplay.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/Text.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/URLButton.h"
#include "scripting/AngelScript.h"
#include "scripting/AngelScriptClass.h"
#include "scripting/AngelScriptSubscriber.h"
#include "scripting/ScriptArguments.h"
#include "scripting/ScriptHandle.h"

namespace Scripting
{
namespace GuiBinding
{
// Forms a script destroyed, windows it destroyed from inside a handler, and
// dialogs that have answered wait for the GUI's next update; for scripts
// they are gone already, with their whole subtree.
bool IsPendingDestruction(const GUI::CWindow* _pWindow);
} // namespace GuiBinding

template <> struct SScriptLiveness<GUI::CWindow>
{
    template <class T> static constexpr bool bCovers = true;
    static bool IsUsable(const GUI::CWindow* _pWindow)
    {
        return !GuiBinding::IsPendingDestruction(_pWindow);
    }
    static const char* GoneMessage() { return "The window was destroyed"; }
};

namespace GuiBinding
{
// A module the manager still holds (not destroyed, nor waiting to be):
// the module is live already, resolved from the script's handle.
bool IsHeldModule(const GUI::CGuiModule* _pModule);
} // namespace GuiBinding

// The manager scripts hold is the one there is now (compared live: the
// handle resolved first).
template <> struct SScriptLiveness<GUI::CGuiManager>
{
    template <class T> static constexpr bool bCovers = true;
    static bool IsUsable(const GUI::CGuiManager* _pManager) { return _pManager == GUI::GetGuiManager(); }
    static const char* GoneMessage() { return "The GUI manager is gone"; }
};

template <> struct SScriptLiveness<GUI::CGuiModule>
{
    template <class T> static constexpr bool bCovers = true;
    static bool IsUsable(const GUI::CGuiModule* _pModule) { return GuiBinding::IsHeldModule(_pModule); }
    static const char* GoneMessage() { return "The GUI module was destroyed"; }
};

namespace GuiBinding
{
using GUI::CWindow;

// The registration of one script type's methods, each a plain function
// taking the object first, called through the checked wrapper.
struct SScriptType
{
    CAngelScriptCompiler* m_pCompiler;
    AngelScript::asIScriptEngine* m_pEngine;
    const char* m_szName;

    // _Function: a lambda without captures, taking the object first.
    template <class F> const SScriptType& Function(const char* _szDeclaration, F _Function) const
    {
        return Raw(_szDeclaration, CheckedFunction(_Function));
    }
    template <class T, auto Method> const SScriptType& Bind(const char* _szDeclaration) const
    {
        return Raw(_szDeclaration, CheckedMethod<T, Method>());
    }
    // Unchecked: the function takes the script's handle cells itself.
    template <class F> const SScriptType& Raw(const char* _szDeclaration, F* _pFunction) const
    {
        const int r = m_pEngine->RegisterObjectMethod(m_szName, _szDeclaration,
                                                      AngelScript::asFunctionPtr(_pFunction),
                                                      AngelScript::asCALL_CDECL_OBJFIRST);
        const bool b = Detail::Check(r);
        BASE_ASSERT(b);
        return *this;
    }
};

// A global function through the checked wrapper (a lambda without captures).
template <class F>
bool RegisterCheckedGlobal(CAngelScriptCompiler* _pCompiler, const char* _szDeclaration, F)
{
    return RegisterGlobalFunction(_pCompiler, _szDeclaration, CheckedFunction<F, false>());
}

// The manager and the modules come through their handles (checked by id,
// then against the manager there is now, or what it holds).
GUI::CGuiManager* LiveManager(GUI::CGuiManager* _pManager);
GUI::CGuiModule* LiveModule(GUI::CGuiModule* _pModule);
// The system module, then every other module, until one answers true.
template <class TVisit> bool AnyModule(TVisit&& _Visit)
{
    GUI::CGuiManager* pManager = GUI::GetGuiManager();
    if (pManager == nullptr)
        return false;
    if (pManager->GetSystemModule() != nullptr && _Visit(pManager->GetSystemModule()))
        return true;
    for (uint32_t i = 0; i < pManager->GetModuleCount(); ++i)
    {
        if (_Visit(pManager->GetModule(i)))
            return true;
    }
    return false;
}
// A module lists its forms as roots, each once: a form it holds goes with no
// other window's subtree, and a module never keeps a form that did.
bool IsHeldByAModule(const GUI::CForm* _pForm);
// The child of a new link (both checked already): null and the window itself
// are the tree's own refusals; an ancestor would close a loop, a module's
// form would be deleted with its new parent behind the module's back, and
// a tree deeper than the factory builds is refused naming _szCall.
bool IsLinkableChild(const CWindow* _pParent, CWindow* _pChild, const char* _szCall);

// A script's material may lie at a 4-byte boundary only (see the engine's
// script API): its bytes are read into an aligned copy first.
Engine::CTypedResourceHandle<Engine::CMaterial> ReadMaterial(const void* _pScriptMaterial);

// Forms, and inside a handler every window, leave their parent at once and
// are deleted at the system module's next update; other windows at once.
void DestroyComponent(CWindow* _pWindow);

// Inside a handler the children go as DestroyComponent lets them go; the
// frame still chooses which (a scrollable frame keeps its bars).
template <class T> void DestroyAllComponents(T* _pThis)
{
    GUI::CFrame* pFrame = _pThis;
    if (GetRunningHandlerCount() == 0)
        pFrame->DestroyAllComponents();
    else
        pFrame->DestroyAllComponents(&DestroyComponent);
}

// Each script handler subscribed to a GUI object's event holds one reference,
// dropped when it is unsubscribed or when the object goes. A window's end is
// told while its own events live (CWindow::SetDestroyListener); the events
// of its derived classes are gone by then and are not touched.
class CGuiSubscriptions
{
public:
    static CGuiSubscriptions& Get();

    // _pOwner: the GUI manager or a window; _OwnerId is its id.
    template <class Sig>
    void Subscribe(const void* _pOwner, Base::CEvent<Sig>& _Event,
                   CAngelScriptSubscriber<Sig>* _pHandler, Base::SHandleId _OwnerId = {})
    {
        if (_pHandler == nullptr)
            return;
        _pHandler->AddRef();
        _Event.AddSubscriber(_pHandler);
        m_Serials[SKey{_pOwner, &_Event, _pHandler}].push_back(m_uNextSerial);
        m_Entries[_pOwner].m_List.push_back({_pOwner, _OwnerId, &_Event, _pHandler, &Remove<Sig>, &Release<Sig>,
                                             &ModuleNow<Sig>, ModuleOfHandler(_pHandler), m_uNextSerial++});
    }

    // One entry per call; nothing when the handler is not listed there.
    template <class Sig>
    void Unsubscribe(const void* _pOwner, Base::CEvent<Sig>& _Event,
                     CAngelScriptSubscriber<Sig>* _pHandler)
    {
        if (_pHandler == nullptr || !TakeFirst(SKey{_pOwner, &_Event, _pHandler}))
            return;
        _Event.RemoveSubscriber(_pHandler);
        _pHandler->Release();
    }

    static void OnWindowDestroyed(CWindow* _pWindow);
    // How many entries the ends of windows and unsubscriptions went over,
    // for tests.
    uint64_t GetEntriesVisited() const { return m_uEntriesVisited; }
    // A script module goes while the engine stays (a level's script): its
    // handlers are let go, and taken out of the events of the objects that
    // outlive it.
    static void ForgetModule(const void* _pModule);
    // The script engine goes: every handler is let go, and taken out of the
    // events of the objects that still live.
    static void Forget(const CAngelScriptCompiler* _pCompiler);
    void SetCompiler(const CAngelScriptCompiler* _pCompiler);

private:
    struct SEntry
    {
        const void* m_pOwner;
        Base::SHandleId m_OwnerId;
        void* m_pEvent;
        void* m_pHandler;
        void (*m_pRemove)(void* _pEvent, void* _pHandler);
        void (*m_pRelease)(void* _pHandler);
        // The script module of the function the handler runs now: a script
        // may give a handler its function only after registering it.
        const void* (*m_pModuleNow)(void* _pHandler);
        // The script module of the handler's function when it was
        // registered, null when unknown.
        const void* m_pModule;
        // Tells the order the entries were made in.
        uint64_t m_uSerial;
    };
    // An owner's entries in the order they were made. One unsubscribed
    // leaves a hole (a null handler), closed once they are half the list: a
    // script may unsubscribe many one call at a time.
    struct SOwned
    {
        std::vector<SEntry> m_List;
        size_t m_uHoles = 0;
    };
    struct SKey
    {
        const void* m_pOwner;
        void* m_pEvent;
        void* m_pHandler;
        bool operator==(const SKey&) const = default;
    };
    struct SKeyHash
    {
        size_t operator()(const SKey& _Key) const
        {
            const std::hash<const void*> Hash;
            size_t uHash = Hash(_Key.m_pOwner);
            uHash = uHash * 31 + Hash(_Key.m_pEvent);
            return uHash * 31 + Hash(_Key.m_pHandler);
        }
    };
    static SKey KeyOf(const SEntry& _Entry) { return {_Entry.m_pOwner, _Entry.m_pEvent, _Entry.m_pHandler}; }

    // Takes the first entry of the key out of the lists; false when there
    // is none.
    bool TakeFirst(const SKey& _Key);

    // The entries of the handlers that ran a function of that module when
    // they were registered or run one now (null: every entry), out of the
    // lists, in the order they were made.
    std::vector<SEntry> TakeEntries(const void* _pModule);

    // Takes each entry out of its owner's event, when the owner still lives,
    // and drops its handler.
    static void LetGo(const std::vector<SEntry>& _Entries);

    template <class Sig> static const void* ModuleOfHandler(const CAngelScriptSubscriber<Sig>* _pHandler)
    {
        const AngelScript::asIScriptFunction* pMethod = _pHandler->GetMethod();
        if (pMethod == nullptr)
            return nullptr;
        if (const AngelScript::asIScriptFunction* pDelegate = pMethod->GetDelegateFunction())
            pMethod = pDelegate;
        return pMethod->GetModule();
    }

    // The handler holds its function, so asking it is safe whatever became
    // of its owner.
    template <class Sig> static const void* ModuleNow(void* _pHandler)
    {
        return ModuleOfHandler(static_cast<const CAngelScriptSubscriber<Sig>*>(_pHandler));
    }
    static bool RunsModule(const SEntry& _Entry, const void* _pModule)
    {
        return _Entry.m_pModule == _pModule || _Entry.m_pModuleNow(_Entry.m_pHandler) == _pModule;
    }

    template <class Sig> static void Remove(void* _pEvent, void* _pHandler)
    {
        static_cast<Base::CEvent<Sig>*>(_pEvent)->RemoveSubscriber(
            static_cast<CAngelScriptSubscriber<Sig>*>(_pHandler));
    }
    template <class Sig> static void Release(void* _pHandler)
    {
        static_cast<CAngelScriptSubscriber<Sig>*>(_pHandler)->Release();
    }

    // By owner: a window that goes takes its own entries out, whatever
    // number of others there are.
    std::unordered_map<const void*, SOwned> m_Entries;
    // The serials of the entries of each owner, event and handler, the
    // first made first.
    std::unordered_map<SKey, std::vector<uint64_t>, SKeyHash> m_Serials;
    uint64_t m_uNextSerial = 0;
    const CAngelScriptCompiler* m_pCompiler = nullptr;
    uint64_t m_uEntriesVisited = 0;
};

template <class Member> struct SEventOf;
template <class C, class Sig> struct SEventOf<Base::CEvent<Sig> C::*>
{
    using Signature = Sig;
    using Handler = CAngelScriptSubscriber<Sig>;
};

// The register and unregister methods of one event member of the window.
template <class T, auto Event>
void BindEvent(const SScriptType& _Type, const char* _szRegister, const char* _szUnregister)
{
    using Handler = typename SEventOf<decltype(Event)>::Handler;
    _Type.Function(_szRegister,
                   [](T* _pThis, Handler* _pHandler)
                   {
                       CGuiSubscriptions::Get().Subscribe(static_cast<CWindow*>(_pThis),
                                                          _pThis->*Event, _pHandler,
                                                          _pThis->GetHandleId());
                   });
    _Type.Function(_szUnregister,
                   [](T* _pThis, Handler* _pHandler)
                   {
                       CGuiSubscriptions::Get().Unsubscribe(static_cast<CWindow*>(_pThis),
                                                            _pThis->*Event, _pHandler);
                   });
}

// A fade or a dialog tells its handler once and then empties its event: the
// relay holds the script handler until then. One dropped before it is told
// keeps the handler for the rest of the run.
template <class Handler, class Sig = typename Handler::Signature> class COneShotRelay;

template <class Handler, class... Args>
class COneShotRelay<Handler, void(Args...)> : public Base::CEventSubscriber<void(Args...)>
{
public:
    static COneShotRelay* For(Handler* _pHandler)
    {
        return _pHandler != nullptr ? new COneShotRelay(_pHandler) : nullptr;
    }
    void Call(Args... _Args) override
    {
        Handler* pHandler = m_pHandler;
        Untrack();
        delete this;
        // The relay's reference goes with the call.
        pHandler->CallAndRelease(_Args...);
    }
    // Nothing will tell it.
    void Drop()
    {
        Untrack();
        m_pHandler->Release();
        delete this;
    }
    // Listed until it is told or dropped.
    void TrackIn(std::vector<COneShotRelay*>& _List)
    {
        m_pList = &_List;
        _List.push_back(this);
    }

private:
    explicit COneShotRelay(Handler* _pHandler) : m_pHandler(_pHandler) { m_pHandler->AddRef(); }
    void Untrack()
    {
        if (m_pList == nullptr)
            return;
        auto oIter = std::find(m_pList->begin(), m_pList->end(), this);
        if (oIter != m_pList->end())
            m_pList->erase(oIter);
    }
    Handler* m_pHandler;
    std::vector<COneShotRelay*>* m_pList = nullptr;
};

// The handle of T converts implicitly to B's (the same script handle, no
// check: converting a stale handle is no use of it); B's narrows explicitly
// to T's, null for a window of another class.
CScriptHandle* SameHandle(CScriptHandle* _pHandle);
template <class T, class B> void RegisterCastPair(const SScriptType& _Type, const char* _szBaseName)
{
    const Base::CString strImplicit = Base::CString(_szBaseName) + "@ opImplCast()";
    const Base::CString strConstImplicit =
        Base::CString("const ") + _szBaseName + "@ opImplCast() const";
    _Type.Raw(strImplicit.c_str(), &SameHandle);
    _Type.Raw(strConstImplicit.c_str(), &SameHandle);
    const SScriptType Base{_Type.m_pCompiler, _Type.m_pEngine, _szBaseName};
    const Base::CString strExplicit = Base::CString(_Type.m_szName) + "@ opCast()";
    Base.Function(strExplicit.c_str(), [](B* _pBase) -> T* { return RefCast<T>(_pBase); });
}

// ---- Registration levels ----
// Each registers the methods of one GUI class and its bases on the script
// type of T (that class or one derived from it).
template <class T> void RegisterWindowMethods(const SScriptType& _Type)
{
    using GUI::CWindow;
    _Type.Bind<T, &CWindow::GetPosition>("const CFloat2& GetPosition()const")
        .template Bind<T, &CWindow::GetSize>("const CSize2f& GetSize()const")
        .template Bind<T, &CWindow::GetAbsolutePosition>(
            "const CFloat2& GetAbsolutePosition()const")
        .template Bind<T, &CWindow::GetAbsoluteSize>("const CSize2f& GetAbsoluteSize()const")
        .template Bind<T, &CWindow::SetPosition>("void SetPosition(const CFloat2&in)")
        .template Bind<T, &CWindow::SetPosX>("void SetPosX(float)")
        .template Bind<T, &CWindow::SetPosY>("void SetPosY(float)")
        .template Bind<T, &CWindow::SetWidth>("void SetWidth(float)")
        .template Bind<T, &CWindow::SetHeight>("void SetHeight(float)")
        .template Bind<T, &CWindow::SetAbsoluteX>("void SetAbsoluteX(float)")
        .template Bind<T, &CWindow::SetAbsoluteY>("void SetAbsoluteY(float)")
        .template Bind<T, &CWindow::SetAbsoluteWidth>("void SetAbsoluteWidth(float)")
        .template Bind<T, &CWindow::SetAbsoluteHeight>("void SetAbsoluteHeight(float)")
        .template Bind<T, &CWindow::GetPosX>("float GetPosX()")
        .template Bind<T, &CWindow::GetPosY>("float GetPosY()")
        .template Bind<T, &CWindow::GetWidth>("float GetWidth()")
        .template Bind<T, &CWindow::GetHeight>("float GetHeight()")
        .template Bind<T, &CWindow::GetAbsoluteX>("float GetAbsoluteX()")
        .template Bind<T, &CWindow::GetAbsoluteY>("float GetAbsoluteY()")
        .template Bind<T, &CWindow::GetAbsoluteWidth>("float GetAbsoluteWidth()")
        .template Bind<T, &CWindow::GetAbsoluteHeight>("float GetAbsoluteHeight()")
        .template Bind<T, &CWindow::SetSize>("void SetSize(const CSize2f&in )")
        .template Bind<T, &CWindow::SetAbsolutePosition>(
            "void SetAbsolutePosition(const CFloat2&in )")
        .template Bind<T, &CWindow::SetAbsoluteSize>("void SetAbsoluteSize(const CSize2f&in )")
        .template Bind<T, &CWindow::SetTag>("void SetTag(uint)")
        .template Bind<T, &CWindow::GetTag>("uint GetTag()const")
        .template Bind<T, &CWindow::Show>("void Show()")
        .template Bind<T, &CWindow::Hide>("void Hide()")
        .template Bind<T, &CWindow::IsVisible>("bool IsVisible()const")
        .template Bind<T, &CWindow::SetVisible>("void SetVisible(bool)");
    _Type.Function("void AddChildOnFront(CWindow@)",
                   [](T* _pThis, CWindow* _pChild)
                   {
                       if (IsLinkableChild(_pThis, _pChild, "AddChildOnFront"))
                           _pThis->AddChildOnFront(_pChild);
                   });
    _Type.Function("void AddChildOnEnd(CWindow@)",
                   [](T* _pThis, CWindow* _pChild)
                   {
                       if (IsLinkableChild(_pThis, _pChild, "AddChildOnEnd"))
                           _pThis->AddChildOnEnd(_pChild);
                   });
    _Type.Function("void RemoveChild(CWindow@)",
                   [](T* _pThis, CWindow* _pChild) { _pThis->RemoveChild(_pChild); });
    _Type.Function("void SetStyleClassName(const CString&in)",
                   [](T* _pThis, const Base::CString& _strName)
                   { _pThis->SetStyleClassName(_strName); });
    _Type.template Bind<T, &CWindow::GetParent>("CWindow@ GetParent() const")
        .template Bind<T, &CWindow::GetFirstChild>("CWindow@ GetFirstChild() const")
        .template Bind<T, &CWindow::GetNextSibling>("CWindow@ GetNextSibling() const");
    _Type.Function("CWindow@ GetChild(uint) const",
                   [](T* _pThis, uint32_t _uIndex) -> CWindow*
                   { return _pThis->GetChild(_uIndex); });
    _Type.Function("CWindow@ GetChild(const CString&in)",
                   [](T* _pThis, const Base::CString& _strName) -> CWindow*
                   { return _pThis->GetChild(_strName); });
    _Type.template Bind<T, &CWindow::GetChildCount>("uint GetChildCount() const");
    BindEvent<T, &CWindow::Showed>(_Type, "void RegisterToEventShowed(CWindowEventHandler@+)",
                                   "void UnregisterFromEventShowed(CWindowEventHandler@+)");
    BindEvent<T, &CWindow::Hidden>(_Type, "void RegisterToEventHidden(CWindowEventHandler@+)",
                                   "void UnregisterFromEventHidden(CWindowEventHandler@+)");
    if constexpr (!std::is_same_v<T, CWindow>)
        RegisterCastPair<T, CWindow>(_Type, "CWindow");
}

// A component's words and picture live in the children its type made: a
// script asking for one the type did not make fails its call (the program's
// own calls find the type's mistake fatal).
bool HasTextChild(const GUI::IHasText& _Component, const char* _szOperation);
bool HasImageChild(const GUI::IHasImage& _Component, const char* _szOperation);

template <class T> void RegisterComponentMethods(const SScriptType& _Type)
{
    RegisterWindowMethods<T>(_Type);
    // Through the interfaces, so each component's own implementation runs.
    _Type.Function("void SetText(const CString&in)",
                   [](T* _pThis, const Base::CString& _strText)
                   {
                       if (HasTextChild(*_pThis, "SetText"))
                           static_cast<GUI::IHasText*>(_pThis)->SetText(_strText);
                   });
    _Type.Function("const CString& GetText()const",
                   [](T* _pThis) -> const Base::CString&
                   {
                       static const Base::CString s_strNone;
                       return HasTextChild(*_pThis, "GetText")
                                  ? static_cast<const GUI::IHasText*>(_pThis)->GetText()
                                  : s_strNone;
                   });
    _Type.Function("void SetImage(const CMaterial&in)",
                   [](T* _pThis, const void* _pMaterial)
                   {
                       if (HasImageChild(*_pThis, "SetImage"))
                           static_cast<GUI::IHasImage*>(_pThis)->SetImage(ReadMaterial(_pMaterial));
                   });
    _Type.Function("void SetImageName(const CFileName&in)",
                   [](T* _pThis, const Base::CFileName& _FileName)
                   {
                       if (_FileName.IsValid() && HasImageChild(*_pThis, "SetImageName") &&
                           CheckScriptFile(_FileName, "SetImageName",
                                           Base::CTypeInfo<Engine::CMaterial>::GetID()))
                           static_cast<GUI::IHasImage*>(_pThis)->SetImageName(_FileName);
                   });
    _Type.template Bind<T, &GUI::IHasImage::GetImageComponent>("CImage@ GetImageComponent() const")
        .template Bind<T, &GUI::IHasText::GetTextComponent>("CText@ GetTextComponent() const");
}

template <class T> void RegisterTextBoxMethods(const SScriptType& _Type)
{
    using GUI::CTextBox;
    RegisterComponentMethods<T>(_Type);
    _Type.Bind<T, &CTextBox::SetActive>("void SetActive(bool)")
        .template Bind<T, &CTextBox::IsActive>("bool IsActive() const");
    BindEvent<T, &CTextBox::Changed>(_Type, "void RegisterToEventChanged(CWindowEventHandler@+)",
                                     "void UnregisterFromEventChanged(CWindowEventHandler@+)");
    BindEvent<T, &CTextBox::Refused>(_Type, "void RegisterToEventRefused(CWindowEventHandler@+)",
                                     "void UnregisterFromEventRefused(CWindowEventHandler@+)");
}

template <class T> void RegisterButtonBaseMethods(const SScriptType& _Type)
{
    using GUI::CButtonBase;
    RegisterComponentMethods<T>(_Type);
    _Type.Bind<T, &CButtonBase::IsEnabled>("bool IsEnabled()const")
        .template Bind<T, &CButtonBase::Enable>("void Enable()")
        .template Bind<T, &CButtonBase::Disable>("void Disable()")
        .template Bind<T, &CButtonBase::IsLocked>("bool IsLocked()const")
        .template Bind<T, &CButtonBase::SetLocked>("void SetLocked(bool)const")
        .template Bind<T, &CButtonBase::Lock>("void Lock()")
        .template Bind<T, &CButtonBase::Unlock>("void Unlock()");
}

template <class T> void RegisterButtonMethods(const SScriptType& _Type)
{
    RegisterButtonBaseMethods<T>(_Type);
    BindEvent<T, &GUI::CButton::Click>(_Type,
                                       "void RegisterToEventClick(const CButtonEventHandler@+)",
                                       "void UnregisterFromEventClick(CButtonEventHandler@+)");
    if constexpr (!std::is_same_v<T, GUI::CButton>)
        RegisterCastPair<T, GUI::CButton>(_Type, "CButton");
}

template <class T> void RegisterFormMethods(const SScriptType& _Type)
{
    RegisterWindowMethods<T>(_Type);
    _Type.Function("void DestroyAllComponents()", [](T* _pThis) { DestroyAllComponents(_pThis); });
    using GUI::CForm;
    BindEvent<T, &CForm::MouseButtonDown>(
        _Type, "void RegisterToEventMouseButtonDown(CMouseButtonEventHandler@+)",
        "void UnregisterFromEventMouseButtonDown(CMouseButtonEventHandler@+)");
    BindEvent<T, &CForm::MouseButtonUp>(
        _Type, "void RegisterToEventMouseButtonUp(CMouseButtonEventHandler@+)",
        "void UnregisterFromEventMouseButtonUp(CMouseButtonEventHandler@+)");
    if constexpr (!std::is_same_v<T, CForm>)
        RegisterCastPair<T, CForm>(_Type, "CForm");
}

template <class T> void RegisterGaugeMethods(const SScriptType& _Type)
{
    using GUI::CGauge;
    RegisterComponentMethods<T>(_Type);
    _Type.Function("void SetValue(float _fValue)",
                   [](T* _pThis, float _fValue)
                   {
                       // The virtual setter: a slider's own rules apply.
                       static_cast<CGauge*>(_pThis)->SetValue(_fValue);
                   });
    _Type.template Bind<T, &CGauge::GetValue>("float GetValue() const")
        .template Bind<T, &CGauge::Increment>("void Increment()")
        .template Bind<T, &CGauge::SetStep>("void SetStep(float _fStep)")
        .template Bind<T, &CGauge::GetStep>("float GetStep() const")
        .template Bind<T, &CGauge::SetMinValue>("void SetMinValue(float _fMinValue)")
        .template Bind<T, &CGauge::SetMaxValue>("void SetMaxValue(float _fMaxValue)")
        .template Bind<T, &CGauge::GetMinValue>("float GetMinValue() const")
        .template Bind<T, &CGauge::GetMaxValue>("float GetMaxValue() const")
        .template Bind<T, &CGauge::SetOrientation>("void SetOrientation(Orientation)");
    BindEvent<T, &CGauge::ValueChanged>(
        _Type, "void RegisterToEventValueChanged(CGaugeEventHandler@+)",
        "void UnregisterFromEventValueChanged(CGaugeEventHandler@+)");
}

template <class T> void RegisterImageMethods(const SScriptType& _Type)
{
    RegisterWindowMethods<T>(_Type);
    _Type.Function("void SetImageName(const CFileName&in)",
                   [](T* _pThis, const Base::CFileName& _FileName)
                   {
                       if (!_FileName.IsValid() || CheckScriptFile(_FileName, "CImage.SetImageName",
                                                                   Base::CTypeInfo<Engine::CMaterial>::GetID()))
                           _pThis->SetImageName(_FileName);
                   });
    _Type.Function("void SetImage(const CMaterial&in)", [](T* _pThis, const void* _pMaterial)
                   { _pThis->SetImage(ReadMaterial(_pMaterial)); });
}

template <class T> void RegisterTextMethods(const SScriptType& _Type)
{
    using GUI::CText;
    RegisterWindowMethods<T>(_Type);
    _Type.Bind<T, &CText::SetText>("void SetText(const CString&in)")
        .template Bind<T, &CText::GetText>("const CString& GetText()const")
        .template Bind<T, &CText::SetColor>("void SetColor(const CColor&in)")
        .template Bind<T, &CText::SetTextAlign>("void SetTextAlign(TextAlign)");
}

template <class T> void RegisterSkinDisplayMethods(const SScriptType& _Type)
{
    RegisterWindowMethods<T>(_Type);
    _Type.Bind<T, &GUI::CSkinDisplay::SetScale>("void SetScale(float _fValue)");
    _Type.Function("void SetSkinName(const CFileName&in _fileName)",
                   [](T* _pThis, const Base::CFileName& _FileName)
                   {
                       if (!_FileName.IsValid() || CheckScriptFile(_FileName, "CSkinDisplay.SetSkinName",
                                                                   Base::CTypeInfo<Engine::CSkinData>::GetID()))
                           _pThis->SetSkinName(_FileName);
                   });
    _Type.Function("void SetAnimationName(const CFileName&in _fileName)",
                   [](T* _pThis, const Base::CFileName& _FileName)
                   {
                       if (!_FileName.IsValid())
                           return;
                       // An animation needs the skin it moves: asked before one,
                       // it is refused rather than ending the game.
                       if (_pThis->GetSkin() == nullptr)
                           RefuseScriptArgument("CSkinDisplay.SetAnimationName", _FileName.GetFullFileName(),
                                                "the skin display has no skin yet");
                       else if (CheckScriptFile(_FileName, "CSkinDisplay.SetAnimationName",
                                                Base::CTypeInfo<Engine::CAnimation>::GetID()))
                           _pThis->SetAnimationName(_FileName);
                   });
}

template <class T> void RegisterRadioButtonMethods(const SScriptType& _Type)
{
    using GUI::CRadioButton;
    RegisterButtonBaseMethods<T>(_Type);
    BindEvent<T, &CRadioButton::Selected>(
        _Type, "void RegisterToEventSelected(const CRadioButtonEventHandler@+)",
        "void UnregisterFromEventSelected(const CRadioButtonEventHandler@+)");
    BindEvent<T, &CRadioButton::Unselected>(
        _Type, "void RegisterToEventUnselected(const CRadioButtonEventHandler@+)",
        "void UnregisterFromEventUnselected(const CRadioButtonEventHandler@+)");
    _Type.Bind<T, &CRadioButton::Select>("void Select()")
        .template Bind<T, &CRadioButton::Unselect>("void Unselect()")
        .template Bind<T, &CRadioButton::IsSelected>("bool IsSelected() const");
}

template <class T> void RegisterCheckBoxMethods(const SScriptType& _Type)
{
    using GUI::CCheckBox;
    RegisterButtonBaseMethods<T>(_Type);
    BindEvent<T, &CCheckBox::CheckedChanged>(
        _Type, "void RegisterToEventCheckedChanged(const CCheckBoxEventHandler@+)",
        "void UnregisterFromEventCheckedChanged(const CCheckBoxEventHandler@+)");
    _Type.Bind<T, &CCheckBox::Check>("void Check()")
        .template Bind<T, &CCheckBox::Uncheck>("void Uncheck()")
        .template Bind<T, &CCheckBox::IsChecked>("bool IsChecked() const")
        .template Bind<T, &CCheckBox::SetChecked>("void SetChecked(bool)");
}

template <class T> void RegisterURLButtonMethods(const SScriptType& _Type)
{
    RegisterButtonMethods<T>(_Type);
    _Type.Function("void SetURL(const CString&in)",
                   [](T* _pThis, const Base::CString& _strURL)
                   {
                       // Only plain web addresses are opened: another is the
                       // script's mistake, refused with the button left as it was.
                       if (_strURL.GetSubString(0, 7) != "http://")
                           RefuseScriptArgument("CURLButton.SetURL", _strURL, "not an http:// address");
                       else
                           _pThis->SetURL(_strURL);
                   });
    _Type.template Bind<T, &GUI::CURLButton::GoToURL>("void GoToURL()");
}

template <class T> void RegisterLinkedFormMethods(const SScriptType& _Type)
{
    using GUI::CLinkedForm;
    RegisterFormMethods<T>(_Type);
    _Type.Function("void SetNext(CLinkedForm@, float)",
                   [](T* _pThis, CLinkedForm* _pNext, float _fDelay)
                   {
                       // A delay that is no number never elapses: the form
                       // would wait for good, deaf to the mouse as well.
                       if (CheckScriptNumber(_fDelay, "CLinkedForm.SetNext", "the delay"))
                           _pThis->SetNext(_pNext, _fDelay);
                   });
    _Type.Function("void SetNext(CLinkedForm@, MouseButton)",
                   [](T* _pThis, CLinkedForm* _pNext, Engine::MouseButton::Type _Button)
                   { _pThis->SetNext(_pNext, _Button); });
}

template <class T> void RegisterSliderMethods(const SScriptType& _Type)
{
    using GUI::CSlider;
    RegisterGaugeMethods<T>(_Type);
    _Type.Bind<T, &CSlider::SetMinAbsoluteOffset>("void SetMinAbsoluteOffset(float)")
        .template Bind<T, &CSlider::GetMinAbsoluteOffset>("float GetMinAbsoluteOffset() const")
        .template Bind<T, &CSlider::SetMaxAbsoluteOffset>("void SetMaxAbsoluteOffset(float)")
        .template Bind<T, &CSlider::GetMaxAbsoluteOffset>("float GetMaxAbsoluteOffset() const")
        .template Bind<T, &CSlider::IsEnabled>("bool IsEnabled() const")
        .template Bind<T, &CSlider::Enable>("void Enable()")
        .template Bind<T, &CSlider::Disable>("void Disable()")
        .template Bind<T, &CSlider::IsSmooth>("bool IsSmooth() const");
}

template <class T> void RegisterFrameMethods(const SScriptType& _Type)
{
    RegisterWindowMethods<T>(_Type);
    _Type.Function("void DestroyAllComponents()", [](T* _pThis) { DestroyAllComponents(_pThis); });
}

// ---- Window types ----
// The built-in creation instruction of each window class a script can
// create ("Button" for GUI::CButton), recorded as the classes are bound:
// a blank window of it stands in for a type the GUI's look failed to bring.
void RecordBuiltInWindowType(Base::CTypeID _Class, const char* _szBuiltIn);
// Null when the class was never bound.
const char* FindBuiltInWindowType(Base::CTypeID _Class);


// The root of the instruction's tree as T. A type no instruction has, or one
// whose root is of another class, is the script's mistake: a script
// exception, which names the script's file and line, and nothing is built.
template <class T>
T* CreateGuiComponent(const Base::CString& _strType, const Base::CString& _strName)
{
    GUI::CGuiManager* pManager = GUI::GetGuiManager();
    GUI::CComponentFactory* pFactory =
        pManager != nullptr ? pManager->GetComponentFactory() : nullptr;
    if (pFactory == nullptr)
        return nullptr;
    const Base::CCRCString Type(_strType);
    CWindow* pWindow = nullptr;
    if (!pFactory->HasCreationInstruction(Type))
    {
        // A look whose file failed leaves its types out: the screen is built
        // of blank windows, and the game goes on.
        const char* szBuiltIn = FindBuiltInWindowType(Base::CTypeInfo<T>::GetID());
        if (szBuiltIn != nullptr)
            pWindow = pManager->CreateStandIn(_strType, Base::CCRCString(szBuiltIn), Base::CCRCString(_strName));
        if (pWindow == nullptr)
        {
            RaiseScriptException(("There is no GUI type \"" + _strType + "\" to create").c_str());
            return nullptr;
        }
    }
    else
        pWindow = pFactory->CreateComponent(Type, Base::CCRCString(_strName));
    if (pWindow == nullptr)
        return nullptr;
    if (!pWindow->IsTypeOf(Base::CTypeInfo<T>::GetID()))
    {
        GUI::CComponentFactory::DestroyComponent(pWindow);
        RaiseScriptException(
            ("The GUI type \"" + _strType + "\" makes a window of another class than the one asked for").c_str());
        return nullptr;
    }
    return static_cast<T*>(pWindow);
}

template <class T> struct SCreateComponent
{
    T* operator()(const Base::CString& _strType, const Base::CString& _strName) const
    {
        return CreateGuiComponent<T>(_strType, _strName);
    }
};

// One script type of a window class: the script name, its factory's name
// ("T@ Factory(const CString&in type, const CString&in name)", built from
// the GUI's creation instructions) and how its methods are registered.
struct SWindowType
{
    const char* m_szName;
    const char* m_szFactory;
    void (*m_pRegisterMethods)(const SScriptType& _Type);
    void (*m_pRegisterFactory)(CAngelScriptCompiler* _pCompiler, const char* _szDeclaration);
    void (*m_pRegisterType)(CAngelScriptCompiler* _pCompiler, const char* _szName);
};

// Level: one of the levels above for T, or the caller's own built on them.
template <class T, void (*Level)(const SScriptType&)>
SWindowType WindowType(const char* _szName, const char* _szFactory)
{
    // The script names drop the class prefix of the built-in type's name.
    RecordBuiltInWindowType(Base::CTypeInfo<T>::GetID(), _szName[0] == 'C' ? _szName + 1 : _szName);
    return {_szName, _szFactory, Level,
            [](CAngelScriptCompiler* _pCompiler, const char* _szDeclaration)
            {
                const bool b = RegisterGlobalFunction(
                    _pCompiler, _szDeclaration, CheckedFunction<SCreateComponent<T>, false>());
                BASE_ASSERT(b);
            },
            [](CAngelScriptCompiler* _pCompiler, const char* _szName)
            { CAngelScriptClass<T>(_pCompiler, _szName).RegisterRefType(); }};
}

// Declares the types to the compiler's engine, then their methods,
// factories and DestroyComponent overloads: the declarations may name one
// another. Once the GUI's script API is registered on that compiler (the
// types name its window types and events).
void AddWindowTypes(Engine::CScriptCompiler* _pScriptCompiler,
                    const std::vector<SWindowType>& _Types);

// The pieces of AddWindowTypes, for the GUI's own registration, which
// declares its widgets' handler types between them.
void DeclareWindowTypes(CAngelScriptCompiler* _pCompiler, const std::vector<SWindowType>& _Types);
void RegisterWindowTypeMethods(CAngelScriptCompiler* _pCompiler,
                               const std::vector<SWindowType>& _Types);

// Parts of the GUI's script API kept in their own files.
void ForgetFadeOutRelays();
// A box destroyed unanswered lets go of its script handlers.
void OnDialogDestroyed(const GUI::CWindow* _pWindow);
void ForgetDialogRelays();
void RegisterModule(CAngelScriptCompiler* _pCompiler, AngelScript::asIScriptEngine* _pEngine);
void RegisterManager(CAngelScriptCompiler* _pCompiler, AngelScript::asIScriptEngine* _pEngine);
void RegisterDialogs(CAngelScriptCompiler* _pCompiler);
} // namespace GuiBinding
} // namespace Scripting
