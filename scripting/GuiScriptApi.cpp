#include "scripting/GuiScriptApi.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/CRC32.h"
#include "base/FileName.h"
#include "base/String.h"
#include "base/TypeInfo.h"
#include "base/maths/Color.h"
#include "engine/app/Mouse.h"
#include "engine/render/Material.h"
#include "gui/widgets/BackImage.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Component.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/forms/FadeForm.h"
#include "gui/forms/Form.h"
#include "gui/forms/Frame.h"
#include "gui/widgets/Gauge.h"
#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/widgets/Image.h"
#include "gui/dialogs/InputBox.h"
#include "gui/forms/LinkedForm.h"
#include "gui/dialogs/MessageBox.h"
#include "gui/core/Orientation.h"
#include "gui/dialogs/PopupForm.h"
#include "gui/widgets/RadioButton.h"
#include "gui/widgets/ScrollBar.h"
#include "gui/widgets/ScrollableFrame.h"
#include "gui/widgets/SkinDisplay.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/Text.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/URLButton.h"
#include "gui/core/Window.h"
#include "scripting/AngelScriptClass.h"
#include "scripting/AngelScriptSubscriber.h"

using namespace AngelScript;

namespace Scripting
{
namespace
{
using GUI::CWindow;

void RaiseScriptException(const char* _szMessage)
{
    if (asIScriptContext* pContext = asGetActiveContext())
        pContext->SetException(_szMessage);
}

// ---- Liveness ----
// Forms a script destroyed, and windows it destroyed while a handler ran
// (under a form of their own), wait for the GUI's next update (see
// DestroyComponent); for scripts they are gone already.
std::unordered_set<const CWindow*>& PendingHolders()
{
    static auto* s_pHolders = new std::unordered_set<const CWindow*>();
    return *s_pHolders;
}

// So are the dialogs that have answered: the system module deletes them at
// its next update, whatever a script links them to meanwhile.
bool IsAnsweredDialog(const CWindow* _pWindow)
{
    GUI::CGuiManager* pManager = GUI::GetGuiManager();
    GUI::CGuiModule* pSystemModule = pManager != nullptr ? pManager->GetSystemModule() : nullptr;
    const GUI::CForm* pForm = Base::DynamicCast<GUI::CForm>(_pWindow);
    return pSystemModule != nullptr && pForm != nullptr &&
           pSystemModule->IsWaitingForDeletion(pForm);
}

bool IsPendingDestruction(const CWindow* _pWindow)
{
    for (const CWindow* pWindow = _pWindow; pWindow != nullptr; pWindow = pWindow->GetParent())
    {
        if (PendingHolders().count(pWindow) != 0 || IsAnsweredDialog(pWindow))
            return true;
    }
    return false;
}

// A script handle is a plain address. Before anything is read through it,
// the window must still live and be of the handle's class: an address
// reused by another window of another class is refused as well.
template <class T> T* LiveWindow(T* _pWindow)
{
    const CWindow* pWindow = _pWindow;
    if (CWindow::IsAlive(pWindow) && pWindow->IsTypeOf(Base::CTypeInfo<T>::GetID()) &&
        !IsPendingDestruction(pWindow))
        return _pWindow;
    RaiseScriptException("The window was destroyed");
    return nullptr;
}

// A window argument: null passes, a destroyed one stops the script.
template <class T> bool IsUsableArgument(T* _pWindow)
{
    return _pWindow == nullptr || LiveWindow(_pWindow) != nullptr;
}

GUI::CGuiManager* LiveManager(GUI::CGuiManager* _pManager)
{
    if (_pManager != nullptr && _pManager == GUI::GetGuiManager())
        return _pManager;
    RaiseScriptException("The GUI manager is gone");
    return nullptr;
}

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

// Modules die with DestroyModule; a handle kept past it is refused.
GUI::CGuiModule* LiveModule(GUI::CGuiModule* _pModule)
{
    if (_pModule != nullptr && AnyModule([_pModule](GUI::CGuiModule* _pEach) { return _pEach == _pModule; }))
        return _pModule;
    RaiseScriptException("The GUI module was destroyed");
    return nullptr;
}

// A module lists its forms as roots, each once: a form it holds goes with no
// other window's subtree, and a module never keeps a form that did.
bool IsHeldByAModule(const GUI::CForm* _pForm)
{
    return AnyModule([_pForm](GUI::CGuiModule* _pModule) { return _pModule->HoldsForm(_pForm); });
}

// The child of a new link: null and the window itself are the tree's own
// refusals; an ancestor would close a loop, a module's form would be deleted
// with its new parent behind the module's back.
bool IsLinkableChild(const CWindow* _pParent, CWindow* _pChild)
{
    if (_pChild == nullptr)
        return true;
    if (!IsUsableArgument(_pChild))
        return false;
    for (const CWindow* pWindow = _pParent->GetParent(); pWindow != nullptr;
         pWindow = pWindow->GetParent())
    {
        if (pWindow == _pChild)
        {
            RaiseScriptException("A window cannot become a child of its own subtree");
            return false;
        }
    }
    const auto* pForm = Base::DynamicCast<GUI::CForm>(_pChild);
    if (pForm != nullptr && IsHeldByAModule(pForm))
    {
        RaiseScriptException("A form held by a GUI module cannot become a child window");
        return false;
    }
    return true;
}

// What a call on a dead object answers; the script stops right after.
template <class R> R Nothing()
{
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_reference_v<R>)
    {
        static std::remove_cvref_t<R> s_Nothing{};
        return s_Nothing;
    }
    else
        return R{};
}

// A method of the window's class (or of a base) called on a live window.
template <class T, auto Method, class = decltype(Method)> struct SWindowCall;

template <class T, auto Method, class C, class R, class... A>
struct SWindowCall<T, Method, R (C::*)(A...)>
{
    static R Call(T* _pThis, A... _Args)
    {
        T* pThis = LiveWindow(_pThis);
        if (pThis == nullptr)
            return Nothing<R>();
        return (pThis->*Method)(std::forward<A>(_Args)...);
    }
};

template <class T, auto Method, class C, class R, class... A>
struct SWindowCall<T, Method, R (C::*)(A...) const>
{
    static R Call(T* _pThis, A... _Args)
    {
        T* pThis = LiveWindow(_pThis);
        if (pThis == nullptr)
            return Nothing<R>();
        return (pThis->*Method)(std::forward<A>(_Args)...);
    }
};

// The registration of one script type's methods, each a plain function
// taking the object first.
struct SType
{
    CAngelScriptCompiler* m_pCompiler;
    asIScriptEngine* m_pEngine;
    const char* m_szName;

    template <class F> const SType& Function(const char* _szDeclaration, F _Function) const
    {
        const int r = m_pEngine->RegisterObjectMethod(
            m_szName, _szDeclaration, asFunctionPtr(+_Function), asCALL_CDECL_OBJFIRST);
        const bool b = Detail::Check(r);
        BASE_ASSERT(b);
        return *this;
    }
    template <class T, auto Method> const SType& Bind(const char* _szDeclaration) const
    {
        return Function(_szDeclaration, &SWindowCall<T, Method>::Call);
    }
};

// ---- Materials ----
// A script's material may lie at a 4-byte boundary only (see the engine's
// script API): its bytes are read into an aligned copy first.
using CMaterialHandle = Engine::CTypedResourceHandle<Engine::CMaterial>;

CMaterialHandle ReadMaterial(const void* _pScriptMaterial)
{
    alignas(CMaterialHandle) unsigned char Bytes[sizeof(CMaterialHandle)];
    std::memcpy(Bytes, _pScriptMaterial, sizeof(CMaterialHandle));
    return *reinterpret_cast<const CMaterialHandle*>(Bytes);
}

void ForgetFadeOutRelays();

// ---- Subscriptions ----
// Each script handler subscribed to a GUI object's event holds one reference,
// dropped when it is unsubscribed or when the object goes. A window's end is
// told while its own events live (CWindow::SetDestroyListener); the events
// of its derived classes are gone by then and are not touched.
class CGuiSubscriptions
{
public:
    static CGuiSubscriptions& Get()
    {
        // Never destroyed: entries left at exit belong to objects already gone.
        static CGuiSubscriptions* s_pSubscriptions = new CGuiSubscriptions();
        return *s_pSubscriptions;
    }

    template <class Sig>
    void Subscribe(const void* _pOwner, Base::CEvent<Sig>& _Event,
                   CAngelScriptSubscriber<Sig>* _pHandler)
    {
        if (_pHandler == nullptr)
            return;
        _pHandler->AddRef();
        _Event.AddSubscriber(_pHandler);
        m_Entries.push_back({_pOwner, &_Event, _pHandler, &Remove<Sig>, &Release<Sig>});
    }

    // One entry per call; nothing when the handler is not listed there.
    template <class Sig>
    void Unsubscribe(const void* _pOwner, Base::CEvent<Sig>& _Event,
                     CAngelScriptSubscriber<Sig>* _pHandler)
    {
        if (_pHandler == nullptr)
            return;
        for (size_t i = 0; i < m_Entries.size(); ++i)
        {
            const SEntry& Entry = m_Entries[i];
            if (Entry.m_pOwner == _pOwner && Entry.m_pEvent == &_Event &&
                Entry.m_pHandler == _pHandler)
            {
                m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
                _Event.RemoveSubscriber(_pHandler);
                _pHandler->Release();
                return;
            }
        }
    }

    static void OnWindowDestroyed(CWindow* _pWindow)
    {
        PendingHolders().erase(_pWindow);
        CGuiSubscriptions& Self = Get();
        std::vector<SEntry> Gone;
        for (size_t i = 0; i < Self.m_Entries.size();)
        {
            if (Self.m_Entries[i].m_pOwner == _pWindow)
            {
                Gone.push_back(Self.m_Entries[i]);
                Self.m_Entries.erase(Self.m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
            }
            else
                ++i;
        }
        // Released after the list is consistent: a handler's end may reach
        // other subscriptions.
        for (const SEntry& Entry : Gone)
        {
            if (Entry.m_pEvent == &_pWindow->Showed || Entry.m_pEvent == &_pWindow->Hidden)
                Entry.m_pRemove(Entry.m_pEvent, Entry.m_pHandler);
            Entry.m_pRelease(Entry.m_pHandler);
        }
    }

    // The script engine goes: every handler is let go, and taken out of the
    // events of the objects that still live.
    static void Forget(const CAngelScriptCompiler* _pCompiler)
    {
        CGuiSubscriptions& Self = Get();
        if (_pCompiler != Self.m_pCompiler)
            return;
        Self.m_pCompiler = nullptr;
        ForgetFadeOutRelays();
        std::vector<SEntry> Entries;
        Entries.swap(Self.m_Entries);
        const void* pManager = GUI::GetGuiManager();
        for (const SEntry& Entry : Entries)
        {
            if (Entry.m_pOwner == pManager ||
                CWindow::IsAlive(static_cast<const CWindow*>(Entry.m_pOwner)))
                Entry.m_pRemove(Entry.m_pEvent, Entry.m_pHandler);
            Entry.m_pRelease(Entry.m_pHandler);
        }
    }
    void SetCompiler(const CAngelScriptCompiler* _pCompiler)
    {
        m_pCompiler = _pCompiler;
        Detail::RememberStatics(&Forget);
    }

private:
    struct SEntry
    {
        const void* m_pOwner;
        void* m_pEvent;
        void* m_pHandler;
        void (*m_pRemove)(void* _pEvent, void* _pHandler);
        void (*m_pRelease)(void* _pHandler);
    };

    template <class Sig> static void Remove(void* _pEvent, void* _pHandler)
    {
        static_cast<Base::CEvent<Sig>*>(_pEvent)->RemoveSubscriber(
            static_cast<CAngelScriptSubscriber<Sig>*>(_pHandler));
    }
    template <class Sig> static void Release(void* _pHandler)
    {
        static_cast<CAngelScriptSubscriber<Sig>*>(_pHandler)->Release();
    }

    std::vector<SEntry> m_Entries;
    const CAngelScriptCompiler* m_pCompiler = nullptr;
};

template <class Member> struct SEventOf;
template <class C, class Sig> struct SEventOf<Base::CEvent<Sig> C::*>
{
    using Signature = Sig;
    using Handler = CAngelScriptSubscriber<Sig>;
};

// The register and unregister methods of one event member of the window.
template <class T, auto Event> struct SWindowEvent
{
    using Handler = typename SEventOf<decltype(Event)>::Handler;
    static void Register(T* _pThis, Handler* _pHandler)
    {
        if (T* pThis = LiveWindow(_pThis))
            CGuiSubscriptions::Get().Subscribe(static_cast<CWindow*>(pThis), pThis->*Event,
                                               _pHandler);
    }
    static void Unregister(T* _pThis, Handler* _pHandler)
    {
        if (T* pThis = LiveWindow(_pThis))
            CGuiSubscriptions::Get().Unsubscribe(static_cast<CWindow*>(pThis), pThis->*Event,
                                                 _pHandler);
    }
};

template <class T, auto Event>
void BindEvent(const SType& _Type, const char* _szRegister, const char* _szUnregister)
{
    _Type.Function(_szRegister, &SWindowEvent<T, Event>::Register);
    _Type.Function(_szUnregister, &SWindowEvent<T, Event>::Unregister);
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
        pHandler->Call(_Args...);
        pHandler->Release();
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

using FadeSig = void();
struct SFadeTag;
using CFadeHandler = CAngelScriptSubscriber<FadeSig, SFadeTag>;
using CFadeRelay = COneShotRelay<CFadeHandler>;

// The relays waiting for the end of a fade-out. A fade-in empties that event
// without telling it, so it lets them go first.
std::vector<CFadeRelay*>& FadeOutRelays()
{
    static auto* s_pRelays = new std::vector<CFadeRelay*>();
    return *s_pRelays;
}

// Their handlers go with the script engine: the relays are left untouched, as
// any relay still waiting is.
void ForgetFadeOutRelays()
{
    FadeOutRelays().clear();
}

CFadeRelay* FadeOutRelay(CFadeHandler* _pHandler)
{
    CFadeRelay* pRelay = CFadeRelay::For(_pHandler);
    if (pRelay != nullptr)
        pRelay->TrackIn(FadeOutRelays());
    return pRelay;
}

// ---- Casts ----
template <class T> CWindow* UpCast(T* _pWindow)
{
    return _pWindow;
}

// Null for a window of another class, a script exception for a destroyed one.
template <class T, class B> T* RefCast(B* _pBase)
{
    if (_pBase == nullptr)
        return nullptr;
    B* pBase = LiveWindow(_pBase);
    return pBase != nullptr ? Base::DynamicCast<T>(pBase) : nullptr;
}

template <class T, class B> T* ImplicitCast(B* _pObject)
{
    return _pObject;
}

// The handle of T converts implicitly to B's; B's narrows explicitly to T's.
template <class T, class B> void RegisterCastPair(const SType& _Type, const char* _szBaseName)
{
    const Base::CString strImplicit = Base::CString(_szBaseName) + "@ opImplCast()";
    const Base::CString strConstImplicit =
        Base::CString("const ") + _szBaseName + "@ opImplCast() const";
    _Type.Function(strImplicit.c_str(), &ImplicitCast<B, T>);
    _Type.Function(strConstImplicit.c_str(), &ImplicitCast<B, T>);
    const SType Base{_Type.m_pCompiler, _Type.m_pEngine, _szBaseName};
    const Base::CString strExplicit = Base::CString(_Type.m_szName) + "@ opCast()";
    Base.Function(strExplicit.c_str(), &RefCast<T, B>);
}

void DestroyComponent(CWindow* _pWindow);

// Inside a handler the children go as DestroyComponent lets them go.
template <class T> void DestroyAllComponents(T* _pThis)
{
    T* pThis = LiveWindow(_pThis);
    if (pThis == nullptr)
        return;
    if (GetRunningHandlerCount() == 0)
    {
        pThis->DestroyAllComponents();
        return;
    }
    while (CWindow* pChild = pThis->GetFirstChild())
        DestroyComponent(pChild);
}

// ---- Registration levels ----
template <class T> void RegisterWindowMethods(const SType& _Type)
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
                       if (T* pThis = LiveWindow(_pThis);
                           pThis != nullptr && IsLinkableChild(pThis, _pChild))
                           pThis->AddChildOnFront(_pChild);
                   });
    _Type.Function("void AddChildOnEnd(CWindow@)",
                   [](T* _pThis, CWindow* _pChild)
                   {
                       if (T* pThis = LiveWindow(_pThis);
                           pThis != nullptr && IsLinkableChild(pThis, _pChild))
                           pThis->AddChildOnEnd(_pChild);
                   });
    _Type.Function("void RemoveChild(CWindow@)",
                   [](T* _pThis, CWindow* _pChild)
                   {
                       if (T* pThis = LiveWindow(_pThis);
                           pThis != nullptr && IsUsableArgument(_pChild))
                           pThis->RemoveChild(_pChild);
                   });
    _Type.Function("void SetStyleClassName(const CString&in)",
                   [](T* _pThis, const Base::CString& _strName)
                   {
                       if (T* pThis = LiveWindow(_pThis))
                           pThis->SetStyleClassName(_strName);
                   });
    _Type.template Bind<T, &CWindow::GetParent>("CWindow@ GetParent() const")
        .template Bind<T, &CWindow::GetFirstChild>("CWindow@ GetFirstChild() const")
        .template Bind<T, &CWindow::GetNextSibling>("CWindow@ GetNextSibling() const");
    _Type.Function("CWindow@ GetChild(uint) const",
                   [](T* _pThis, uint32_t _uIndex) -> CWindow*
                   {
                       T* pThis = LiveWindow(_pThis);
                       return pThis != nullptr ? pThis->GetChild(_uIndex) : nullptr;
                   });
    _Type.Function("CWindow@ GetChild(const CString&in)",
                   [](T* _pThis, const Base::CString& _strName) -> CWindow*
                   {
                       T* pThis = LiveWindow(_pThis);
                       return pThis != nullptr ? pThis->GetChild(_strName) : nullptr;
                   });
    _Type.template Bind<T, &CWindow::GetChildCount>("uint GetChildCount() const");
    BindEvent<T, &CWindow::Showed>(_Type, "void RegisterToEventShowed(CWindowEventHandler@+)",
                                   "void UnregisterFromEventShowed(CWindowEventHandler@+)");
    BindEvent<T, &CWindow::Hidden>(_Type, "void RegisterToEventHidden(CWindowEventHandler@+)",
                                   "void UnregisterFromEventHidden(CWindowEventHandler@+)");
    if constexpr (!std::is_same_v<T, CWindow>)
        RegisterCastPair<T, CWindow>(_Type, "CWindow");
}

template <class T> void RegisterComponentMethods(const SType& _Type)
{
    RegisterWindowMethods<T>(_Type);
    // Through the interfaces, so each component's own implementation runs.
    _Type.Bind<T, &GUI::IHasText::SetText>("void SetText(const CString&in)")
        .template Bind<T, &GUI::IHasText::GetText>("const CString& GetText()const");
    _Type.Function("void SetImage(const CMaterial&in)",
                   [](T* _pThis, const void* _pMaterial)
                   {
                       if (T* pThis = LiveWindow(_pThis))
                           static_cast<GUI::IHasImage*>(pThis)->SetImage(ReadMaterial(_pMaterial));
                   });
    _Type.Function("void SetImageName(const CFileName&in)",
                   [](T* _pThis, const Base::CFileName& _FileName)
                   {
                       T* pThis = LiveWindow(_pThis);
                       if (pThis != nullptr && _FileName.IsValid())
                           static_cast<GUI::IHasImage*>(pThis)->SetImageName(_FileName);
                   });
    _Type.template Bind<T, &GUI::IHasImage::GetImageComponent>("CImage@ GetImageComponent() const")
        .template Bind<T, &GUI::IHasText::GetTextComponent>("CText@ GetTextComponent() const");
}

template <class T> void RegisterButtonBaseMethods(const SType& _Type)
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

template <class T> void RegisterButtonMethods(const SType& _Type)
{
    RegisterButtonBaseMethods<T>(_Type);
    BindEvent<T, &GUI::CButton::Click>(_Type,
                                       "void RegisterToEventClick(const CButtonEventHandler@+)",
                                       "void UnregisterFromEventClick(CButtonEventHandler@+)");
    if constexpr (!std::is_same_v<T, GUI::CButton>)
        RegisterCastPair<T, GUI::CButton>(_Type, "CButton");
}

template <class T> void RegisterFormMethods(const SType& _Type)
{
    RegisterWindowMethods<T>(_Type);
    _Type.Function("void DestroyAllComponents()", &DestroyAllComponents<T>);
    using GUI::CForm;
    _Type.Function("void RegisterToEventMouseButtonDown(CMouseButtonEventHandler@+)",
                   &SWindowEvent<T, &CForm::MouseButtonDown>::Register);
    _Type.Function("void RegisterToEventMouseButtonUp(CMouseButtonEventHandler@+)",
                   &SWindowEvent<T, &CForm::MouseButtonUp>::Register);
    _Type.Function("void UnregisterFromEventMouseButtonDown(CMouseButtonEventHandler@+)",
                   &SWindowEvent<T, &CForm::MouseButtonDown>::Unregister);
    _Type.Function("void UnregisterFromEventMouseButtonUp(CMouseButtonEventHandler@+)",
                   &SWindowEvent<T, &CForm::MouseButtonUp>::Unregister);
    if constexpr (!std::is_same_v<T, CForm>)
        RegisterCastPair<T, CForm>(_Type, "CForm");
}

template <class T> void RegisterGaugeMethods(const SType& _Type)
{
    using GUI::CGauge;
    RegisterComponentMethods<T>(_Type);
    _Type.Function("void SetValue(float _fValue)",
                   [](T* _pThis, float _fValue)
                   {
                       // The virtual setter: a slider's own rules apply.
                       if (T* pThis = LiveWindow(_pThis))
                           static_cast<CGauge*>(pThis)->SetValue(_fValue);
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

template <class T> void RegisterImageMethods(const SType& _Type)
{
    RegisterWindowMethods<T>(_Type);
    _Type.Function("void SetImageName(const CFileName&in)",
                   [](T* _pThis, const Base::CFileName& _FileName)
                   {
                       if (T* pThis = LiveWindow(_pThis))
                           pThis->SetImageName(_FileName);
                   });
    _Type.Function("void SetImage(const CMaterial&in)",
                   [](T* _pThis, const void* _pMaterial)
                   {
                       if (T* pThis = LiveWindow(_pThis))
                           pThis->SetImage(ReadMaterial(_pMaterial));
                   });
}

template <class T> void RegisterTextMethods(const SType& _Type)
{
    using GUI::CText;
    RegisterWindowMethods<T>(_Type);
    _Type.Bind<T, &CText::SetText>("void SetText(const CString&in)")
        .template Bind<T, &CText::GetText>("const CString& GetText()const")
        .template Bind<T, &CText::SetColor>("void SetColor(const CColor&in)")
        .template Bind<T, &CText::SetTextAlign>("void SetTextAlign(TextAlign)");
}

template <class T> void RegisterSkinDisplayMethods(const SType& _Type)
{
    RegisterWindowMethods<T>(_Type);
    _Type.Bind<T, &GUI::CSkinDisplay::SetScale>("void SetScale(float _fValue)")
        .template Bind<T, &GUI::CSkinDisplay::SetSkinName>(
            "void SetSkinName(const CFileName&in _fileName)");
    _Type.Function("void SetAnimationName(const CFileName&in _fileName)",
                   [](T* _pThis, const Base::CFileName& _FileName)
                   {
                       if (T* pThis = LiveWindow(_pThis))
                           pThis->SetAnimationName(_FileName);
                   });
}

template <class T> void RegisterRadioButtonMethods(const SType& _Type)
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

template <class T> void RegisterCheckBoxMethods(const SType& _Type)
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

template <class T> void RegisterURLButtonMethods(const SType& _Type)
{
    RegisterButtonMethods<T>(_Type);
    _Type.Bind<T, &GUI::CURLButton::SetURL>("void SetURL(const CString&in)")
        .template Bind<T, &GUI::CURLButton::GoToURL>("void GoToURL()");
}

template <class T> void RegisterLinkedFormMethods(const SType& _Type)
{
    using GUI::CLinkedForm;
    RegisterFormMethods<T>(_Type);
    _Type.Function("void SetNext(CLinkedForm@, float)",
                   [](T* _pThis, CLinkedForm* _pNext, float _fDelay)
                   {
                       if (T* pThis = LiveWindow(_pThis);
                           pThis != nullptr && IsUsableArgument(_pNext))
                           pThis->SetNext(_pNext, _fDelay);
                   });
    _Type.Function("void SetNext(CLinkedForm@, MouseButton)",
                   [](T* _pThis, CLinkedForm* _pNext, Engine::MouseButton::Type _Button)
                   {
                       if (T* pThis = LiveWindow(_pThis);
                           pThis != nullptr && IsUsableArgument(_pNext))
                           pThis->SetNext(_pNext, _Button);
                   });
}

template <class T> void RegisterSliderMethods(const SType& _Type)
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

template <class T> void RegisterFrameMethods(const SType& _Type)
{
    RegisterWindowMethods<T>(_Type);
    _Type.Function("void DestroyAllComponents()", &DestroyAllComponents<T>);
}

// ---- Factories and the destroyer ----
// The root of the instruction's tree as T; a root of another class is fatal,
// as a checked cast is.
template <class T>
T* CreateGuiComponent(const Base::CString& _strType, const Base::CString& _strName)
{
    GUI::CGuiManager* pManager = GUI::GetGuiManager();
    GUI::CComponentFactory* pFactory =
        pManager != nullptr ? pManager->GetComponentFactory() : nullptr;
    if (pFactory == nullptr)
        return nullptr;
    CWindow* pWindow =
        pFactory->CreateComponent(Base::CCRCString(_strType), Base::CCRCString(_strName));
    if (pWindow == nullptr)
        return nullptr;
    if (!pWindow->IsTypeOf(Base::CTypeInfo<T>::GetID()))
    {
        // Fatal; a fatal handler that returns (tools, tests) leaves nothing
        // built behind.
        GUI::CComponentFactory::DestroyComponent(pWindow);
        Base::ReportBadCast();
    }
    return static_cast<T*>(pWindow);
}

void DestroyComponent(CWindow* _pWindow)
{
    if (_pWindow == nullptr || LiveWindow(_pWindow) == nullptr)
        return;
    GUI::CGuiManager* pManager = GUI::GetGuiManager();
    GUI::CGuiModule* pSystemModule = pManager != nullptr ? pManager->GetSystemModule() : nullptr;
    auto* pForm = Base::DynamicCast<GUI::CForm>(_pWindow);
    if (pForm != nullptr)
    {
        // A module would keep a deleted form, also one it dropped with
        // Clear(false): it still listens to it.
        AnyModule([pForm](GUI::CGuiModule* _pModule) {
            _pModule->RemoveForm(pForm);
            return false;
        });
    }
    // Inside a handler some window may be raising the event that runs it,
    // perhaps this one or a child (a dialog's button closing the dialog):
    // deleting it now would pull the event from under its own raise. And a
    // dialog that has answered is already waiting in the system module to
    // be deleted. So forms, and inside a handler every window, leave their
    // parent at once, are gone for scripts at once and are deleted at the
    // system module's next update, once however often they are handed in.
    if (pSystemModule != nullptr && (pForm != nullptr || GetRunningHandlerCount() > 0))
    {
        if (CWindow* pParent = _pWindow->GetParent())
            pParent->RemoveChild(_pWindow);
        if (pForm == nullptr)
        {
            pForm = new GUI::CForm(Base::CCRCString("DestroyedByScript"));
            pForm->AddChildOnEnd(_pWindow);
        }
        PendingHolders().insert(pForm);
        pSystemModule->DestroyForm(pForm);
        return;
    }
    GUI::CComponentFactory::DestroyComponent(_pWindow);
}

// Every script type of a window class: the script name, its factory's name
// (none for "CWindow") and how its methods are registered.
struct SWindowType
{
    const char* m_szName;
    const char* m_szFactory;
    void (*m_pRegisterMethods)(const SType& _Type);
    void (*m_pRegisterFactory)(CAngelScriptCompiler* _pCompiler, const char* _szDeclaration);
    void (*m_pRegisterType)(CAngelScriptCompiler* _pCompiler, const char* _szName);
};

template <class T, void (*Level)(const SType&)>
SWindowType WindowType(const char* _szName, const char* _szFactory)
{
    return {_szName, _szFactory, Level,
            [](CAngelScriptCompiler* _pCompiler, const char* _szDeclaration)
            {
                const bool b =
                    RegisterGlobalFunction(_pCompiler, _szDeclaration, &CreateGuiComponent<T>);
                BASE_ASSERT(b);
            },
            [](CAngelScriptCompiler* _pCompiler, const char* _szName)
            { CAngelScriptClass<T>(_pCompiler, _szName).RegisterRefType(); }};
}

// The window types after "CWindow", in their registration order. A class
// that joins the GUI adds its line here.
std::vector<SWindowType> WindowTypes()
{
    using namespace GUI;
    return {
        WindowType<CButton, &RegisterButtonMethods<CButton>>("CButton", "CreateButton"),
        WindowType<CURLButton, &RegisterURLButtonMethods<CURLButton>>("CURLButton",
                                                                      "CreateURLButton"),
        WindowType<CRadioButton, &RegisterRadioButtonMethods<CRadioButton>>("CRadioButton",
                                                                            "CreateRadioButton"),
        WindowType<CCheckBox, &RegisterCheckBoxMethods<CCheckBox>>("CCheckBox", "CreateCheckBox"),
        WindowType<CImage, &RegisterImageMethods<CImage>>("CImage", "CreateImage"),
        WindowType<CBackImage, &RegisterWindowMethods<CBackImage>>("CBackImage", "CreateBackImage"),
        WindowType<CForm, &RegisterFormMethods<CForm>>("CForm", "CreateForm"),
        WindowType<CLinkedForm, &RegisterLinkedFormMethods<CLinkedForm>>("CLinkedForm",
                                                                         "CreateLinkedForm"),
        WindowType<CInputBox, &RegisterFormMethods<CInputBox>>("CInputBox", "CreateInputBox"),
        WindowType<CMessageBox, &RegisterFormMethods<CMessageBox>>("CMessageBox",
                                                                   "CreateMessageBox"),
        WindowType<CPopupForm, &RegisterFormMethods<CPopupForm>>("CPopupForm", "CreatePopupForm"),
        WindowType<CText, &RegisterTextMethods<CText>>("CText", "CreateText"),
        WindowType<CGauge, &RegisterGaugeMethods<CGauge>>("CGauge", "CreateGauge"),
        WindowType<CFrame, &RegisterFrameMethods<CFrame>>("CFrame", "CreateFrame"),
        WindowType<CScrollableFrame, &RegisterFrameMethods<CScrollableFrame>>(
            "CScrollableFrame", "CreateScrollableFrame"),
        WindowType<CComponent, &RegisterComponentMethods<CComponent>>("CComponent",
                                                                      "CreateComponent"),
        WindowType<CSkinDisplay, &RegisterSkinDisplayMethods<CSkinDisplay>>("CSkinDisplay",
                                                                            "CreateSkinDisplay"),
        WindowType<CSlider, &RegisterSliderMethods<CSlider>>("CSlider", "CreateSlider"),
        WindowType<CTextBox, &RegisterComponentMethods<CTextBox>>("CTextBox", "CreateTextBox"),
        WindowType<CScrollBar, &RegisterWindowMethods<CScrollBar>>("CScrollBar", "CreateScrollBar"),
    };
}

// ---- Modules and the manager ----
void RegisterModule(CAngelScriptCompiler* _pCompiler, asIScriptEngine* _pEngine)
{
    using GUI::CForm;
    using GUI::CGuiModule;
    CAngelScriptClass<CGuiModule>(_pCompiler, "CGuiModule").RegisterRefType();
    const SType Module{_pCompiler, _pEngine, "CGuiModule"};
    Module.Function("void AddForm(CForm@)",
                    [](CGuiModule* _pThis, CForm* _pForm)
                    {
                        CGuiModule* pThis = LiveModule(_pThis);
                        if (pThis == nullptr || _pForm == nullptr || !IsUsableArgument(_pForm) ||
                            pThis->HoldsForm(_pForm))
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
    Module.Function("void RemoveForm(CForm@)",
                    [](CGuiModule* _pThis, CForm* _pForm)
                    {
                        if (CGuiModule* pThis = LiveModule(_pThis);
                            pThis != nullptr && _pForm != nullptr && IsUsableArgument(_pForm))
                            pThis->RemoveForm(_pForm);
                    });
    Module.Function("void Clear(bool)",
                    [](CGuiModule* _pThis, bool _bDestroy)
                    {
                        CGuiModule* pThis = LiveModule(_pThis);
                        if (pThis == nullptr)
                            return;
                        if (GetRunningHandlerCount() == 0)
                        {
                            pThis->Clear(_bDestroy);
                            return;
                        }
                        // Inside a handler the forms go as DestroyComponent
                        // lets them go.
                        while (pThis->GetFormCount() > 0)
                        {
                            GUI::CForm* pForm = pThis->GetForm(0u);
                            pThis->RemoveForm(pForm);
                            if (_bDestroy)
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
    Module.Function("CForm@ GetForm(const CString&in)",
                    [](CGuiModule* _pThis, const Base::CString& _strName) -> CForm*
                    {
                        CGuiModule* pThis = LiveModule(_pThis);
                        return pThis != nullptr ? pThis->GetForm(_strName) : nullptr;
                    });
}

using StyleLoadedSig = void();

void RegisterManager(CAngelScriptCompiler* _pCompiler, asIScriptEngine* _pEngine)
{
    using GUI::CGuiManager;
    using GUI::CGuiModule;
    CAngelScriptClass<CGuiManager>(_pCompiler, "CGuiManager").RegisterRefType();
    // One signature, two script types: the fade's handler has a class of its
    // own (SFadeTag).
    {
        const bool b = CAngelScriptSubscriber<StyleLoadedSig>::RegisterEvent(
            _pCompiler, "void StyleLoadedEvent ()", "CStyleLoadedEventHandler");
        BASE_ASSERT(b);
    }
    {
        const bool b =
            CFadeHandler::RegisterEvent(_pCompiler, "void FadeEvent ()", "CFadeEventHandler");
        BASE_ASSERT(b);
    }
    const SType Manager{_pCompiler, _pEngine, "CGuiManager"};
    Manager.Function("CGuiModule@ CreateModule(const CString&in)",
                     [](CGuiManager* _pThis, const Base::CString& _strName) -> CGuiModule*
                     {
                         CGuiManager* pThis = LiveManager(_pThis);
                         return pThis != nullptr ? pThis->CreateModule(_strName) : nullptr;
                     });
    Manager.Function("void DestroyModule(CGuiModule@)",
                     [](CGuiManager* _pThis, CGuiModule* _pModule)
                     {
                         CGuiManager* pThis = LiveManager(_pThis);
                         if (pThis != nullptr && _pModule != nullptr &&
                             LiveModule(_pModule) != nullptr)
                             pThis->DestroyModule(_pModule);
                     });
    Manager.Function("void ChangeStyleFromFile(const CFileName&in)",
                     [](CGuiManager* _pThis, const Base::CFileName& _FileName)
                     {
                         if (CGuiManager* pThis = LiveManager(_pThis))
                             pThis->ChangeStyleFromFile(_FileName);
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
    Manager.Function(
        "void FadeIn(const CColor&in, float, CFadeEventHandler@+, CFadeEventHandler@+)",
        [](CGuiManager* _pThis, const CColor& _Color, float _fDuration,
           CFadeHandler* _pOnFadeInEnded, CFadeHandler* _pOnFadeOutEnded)
        {
            CGuiManager* pThis = LiveManager(_pThis);
            // A fade that ignores the call would never tell the relays.
            GUI::CFadeForm* pFade = pThis != nullptr ? GUI::CFadeForm::GetFadeForm(pThis) : nullptr;
            if (pFade == nullptr || pFade->IsFadingIn())
                return;
            while (!FadeOutRelays().empty())
                FadeOutRelays().back()->Drop();
            pThis->FadeIn(_Color, _fDuration, CFadeRelay::For(_pOnFadeInEnded),
                          FadeOutRelay(_pOnFadeOutEnded));
        });
    Manager.Function("void FadeOut(float, CFadeEventHandler@+)",
                     [](CGuiManager* _pThis, float _fDuration, CFadeHandler* _pOnFadeOutEnded)
                     {
                         CGuiManager* pThis = LiveManager(_pThis);
                         GUI::CFadeForm* pFade =
                             pThis != nullptr ? GUI::CFadeForm::GetFadeForm(pThis) : nullptr;
                         if (pFade == nullptr || pFade->IsFadingOut())
                             return;
                         pThis->FadeOut(_fDuration, FadeOutRelay(_pOnFadeOutEnded));
                     });
    using CStyleHandler = CAngelScriptSubscriber<StyleLoadedSig>;
    Manager.Function("void RegisterToEventStyleLoaded(CStyleLoadedEventHandler@+)",
                     [](CGuiManager* _pThis, CStyleHandler* _pHandler)
                     {
                         if (CGuiManager* pThis = LiveManager(_pThis))
                             CGuiSubscriptions::Get().Subscribe(pThis, pThis->StyleLoaded,
                                                                _pHandler);
                     });
    Manager.Function("void UnregisterFromEventStyleLoaded(CStyleLoadedEventHandler@+)",
                     [](CGuiManager* _pThis, CStyleHandler* _pHandler)
                     {
                         if (CGuiManager* pThis = LiveManager(_pThis))
                             CGuiSubscriptions::Get().Unsubscribe(pThis, pThis->StyleLoaded,
                                                                  _pHandler);
                     });
    const bool b =
        RegisterGlobalFunction(_pCompiler, "CGuiManager@ GetGuiManager()", &GUI::GetGuiManager);
    BASE_ASSERT(b);
}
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
    GUI::CInputBox* pBox = GUI::CInputBox::ShowInputBox(_strType, _strTitle, _strText, _strInput,
                                                        _strOk, _strCancel, pRelay);
    // No box, no answer.
    if (pBox == nullptr && pRelay != nullptr)
        pRelay->Drop();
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
    GUI::CMessageBox::ShowMessageBox(
        _strType, _strTitle, _strText, _strOk, _strYes, _strNo, _strCancel,
        bShows ? COneShotRelay<CMessageBoxHandler>::For(_pHandler) : nullptr);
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
    b = RegisterGlobalFunction(
        _pCompiler,
        "CInputBox@ ShowInputBox(const CString&in, const CString&in, const CString&in, const "
        "CString&in, const CString&in, CInputBoxEventHandler@+)",
        +[](const CString& _strType, const CString& _strTitle, const CString& _strText,
            const CString& _strInput, const CString& _strOk, CInputBoxHandler* _pHandler) {
            return ShowInputBox(_strType, _strTitle, _strText, _strInput, _strOk, CString(),
                                _pHandler);
        });
    BASE_ASSERT(b);
    b = RegisterGlobalFunction(
        _pCompiler,
        "CInputBox@ ShowInputBox(const CString&in, const CString&in, const CString&in, const "
        "CString&in, const CString&in, const CString&in, CInputBoxEventHandler@+)",
        &ShowInputBox);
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
        { GUI::ShowPopup(_strType, _strFormName, _strText, ReadMaterial(_pImage), _fTimeShown); });
    BASE_ASSERT(b);
}
} // namespace

void RegisterGuiScriptAPI(Engine::CScriptCompiler* _pScriptCompiler)
{
    CAngelScriptCompiler* pCompiler = CheckScriptCompiler(_pScriptCompiler);
    asIScriptEngine* pEngine = pCompiler != nullptr ? pCompiler->GetASEngine() : nullptr;
    if (pEngine == nullptr)
        return;
    CWindow::SetDestroyListener(&CGuiSubscriptions::OnWindowDestroyed);
    CGuiSubscriptions::Get().SetCompiler(pCompiler);

    // 1. The base of every window, its handler and its destroyer.
    CAngelScriptClass<CWindow>(pCompiler, "CWindow").RegisterRefType();
    {
        const bool b = CAngelScriptSubscriber<void(CWindow*)>::RegisterEvent(
            pCompiler, "void WindowEvent(CWindow@)", "CWindowEventHandler");
        BASE_ASSERT(b);
    }
    const SType Window{pCompiler, pEngine, "CWindow"};
    RegisterWindowMethods<CWindow>(Window);
    {
        const bool b =
            RegisterGlobalFunction(pCompiler, "void DestroyComponent(CWindow@)", &DestroyComponent);
        BASE_ASSERT(b);
    }

    // 2. The GUI's own enumerations, their values those of the program.
    const auto Enum =
        [pEngine](const char* _szName, const std::vector<std::pair<const char*, int>>& _Values)
    {
        bool b = pEngine->RegisterEnum(_szName) >= 0;
        BASE_ASSERT(b);
        for (const auto& Value : _Values)
        {
            b = pEngine->RegisterEnumValue(_szName, Value.first, Value.second) >= 0;
            BASE_ASSERT(b);
        }
    };
    Enum("Orientation", {{"TopToBottom", GUI::Orientation::TopToBottom},
                         {"BottomToTop", GUI::Orientation::BottomToTop},
                         {"LeftToRight", GUI::Orientation::LeftToRight},
                         {"RightToLeft", GUI::Orientation::RightToLeft}});
    Enum("TextAlign", {{"LeftAligned", GUI::TextAlign::LeftAligned},
                       {"RightAligned", GUI::TextAlign::RightAligned},
                       {"Centered", GUI::TextAlign::Centered},
                       {"Justified", GUI::TextAlign::Justified}});

    // 3. Every type before any method: the declarations name one another.
    const std::vector<SWindowType> Types = WindowTypes();
    for (const SWindowType& Type : Types)
        Type.m_pRegisterType(pCompiler, Type.m_szName);

    // 4. The handlers of the widgets' events.
    {
        bool b = CAngelScriptSubscriber<void(GUI::CButton*)>::RegisterEvent(
            pCompiler, "void ButtonEvent (CButton@)", "CButtonEventHandler");
        BASE_ASSERT(b);
        b = CAngelScriptSubscriber<void(GUI::CRadioButton*)>::RegisterEvent(
            pCompiler, "void RadioButtonEvent (CRadioButton@)", "CRadioButtonEventHandler");
        BASE_ASSERT(b);
        b = CAngelScriptSubscriber<void(GUI::CCheckBox*)>::RegisterEvent(
            pCompiler, "void CheckBoxEvent (CCheckBox@)", "CCheckBoxEventHandler");
        BASE_ASSERT(b);
        b = CAngelScriptSubscriber<void(GUI::CGauge*)>::RegisterEvent(
            pCompiler, "void GaugeEvent (CGauge@)", "CGaugeEventHandler");
        BASE_ASSERT(b);
    }

    // 5. Per type: its levels, its factory and its destroyer.
    for (const SWindowType& Type : Types)
    {
        Type.m_pRegisterMethods(SType{pCompiler, pEngine, Type.m_szName});
        const Base::CString strFactory = Base::CString(Type.m_szName) + "@ " + Type.m_szFactory +
                                         "(const CString&in, const CString&in)";
        Type.m_pRegisterFactory(pCompiler, strFactory.c_str());
        const Base::CString strDestroyer =
            Base::CString("void DestroyComponent(") + Type.m_szName + "@)";
        const bool b = RegisterGlobalFunction(pCompiler, strDestroyer.c_str(), &DestroyComponent);
        BASE_ASSERT(b);
    }

    // 6., 7. Modules and the manager.
    RegisterModule(pCompiler, pEngine);
    RegisterManager(pCompiler, pEngine);
    // 8., 9. The dialogs' results, handlers and entry points.
    RegisterDialogs(pCompiler);
}
} // namespace Scripting
