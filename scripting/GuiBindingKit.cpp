#include "scripting/GuiBindingKit.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_set>
#include <utility>
#include <vector>

#include "gui/forms/FadeForm.h"
#include "scripting/AngelScriptCompiler.h"

namespace Scripting::GuiBinding
{
namespace
{
// Forms a script destroyed, and windows it destroyed while a handler ran
// (under a form of their own), wait for the GUI's next update (see
// DestroyComponent).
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
} // namespace

// ---- Liveness ----
bool IsPendingDestruction(const CWindow* _pWindow)
{
    for (const CWindow* pWindow = _pWindow; pWindow != nullptr; pWindow = pWindow->GetParent())
    {
        if (PendingHolders().count(pWindow) != 0 || IsAnsweredDialog(pWindow))
            return true;
    }
    return false;
}

// The manager came through its handle: live, so comparing is identity.
GUI::CGuiManager* LiveManager(GUI::CGuiManager* _pManager)
{
    if (_pManager != nullptr && _pManager == GUI::GetGuiManager())
        return _pManager;
    RaiseScriptException("The GUI manager is gone");
    return nullptr;
}

// The module is live (its handle resolved); whether the manager still
// holds it is asked of live modules only, so comparing them is identity.
bool IsHeldModule(const GUI::CGuiModule* _pModule)
{
    return _pModule != nullptr &&
           AnyModule([_pModule](GUI::CGuiModule* _pEach) { return _pEach == _pModule; });
}

// Modules die with DestroyModule; a handle kept past it was refused by the
// checked call before this is reached.
GUI::CGuiModule* LiveModule(GUI::CGuiModule* _pModule)
{
    if (IsHeldModule(_pModule))
        return _pModule;
    RaiseScriptException("The GUI module was destroyed");
    return nullptr;
}

bool IsHeldByAModule(const GUI::CForm* _pForm)
{
    return AnyModule([_pForm](GUI::CGuiModule* _pModule) { return _pModule->HoldsForm(_pForm); });
}

namespace
{
// The windows from _pTop down to its deepest descendant, _pTop counted:
// walked through the tree's own links, in no more memory however deep.
size_t SubtreeDepth(const CWindow* _pTop)
{
    size_t uDeepest = 1;
    size_t uDepth = 1;
    const CWindow* pWindow = _pTop;
    while (true)
    {
        if (pWindow->GetFirstChild() != nullptr)
        {
            pWindow = pWindow->GetFirstChild();
            uDeepest = std::max(uDeepest, ++uDepth);
            continue;
        }
        while (pWindow != _pTop && pWindow->GetNextSibling() == nullptr)
        {
            pWindow = pWindow->GetParent();
            --uDepth;
        }
        if (pWindow == _pTop)
            return uDeepest;
        pWindow = pWindow->GetNextSibling();
    }
}
} // namespace

bool IsLinkableChild(const CWindow* _pParent, CWindow* _pChild, const char* _szCall)
{
    if (_pChild == nullptr)
        return true;
    size_t uParentDepth = 1;
    for (const CWindow* pWindow = _pParent->GetParent(); pWindow != nullptr;
         pWindow = pWindow->GetParent())
    {
        if (pWindow == _pChild)
        {
            RaiseScriptException("A window cannot become a child of its own subtree");
            return false;
        }
        ++uParentDepth;
    }
    const auto* pForm = Base::DynamicCast<GUI::CForm>(_pChild);
    if (pForm != nullptr && IsHeldByAModule(pForm))
    {
        RaiseScriptException("A form held by a GUI module cannot become a child window");
        return false;
    }
    // Every window's layout and visible rectangle walk its ancestors: the
    // depth a creation build is held to holds for scripts' trees too.
    if (_pChild != _pParent && uParentDepth + SubtreeDepth(_pChild) > GUI::CComponentFactory::MaxWindowDepth)
    {
        RaiseScriptException((Base::CString(_szCall) + " would nest windows more than " +
                              Base::ConvertToString(uint64_t(GUI::CComponentFactory::MaxWindowDepth)) + " deep")
                                 .c_str());
        return false;
    }
    return true;
}

CScriptHandle* SameHandle(CScriptHandle* _pHandle)
{
    if (_pHandle != nullptr)
        _pHandle->AddRef();
    return _pHandle;
}

Engine::CTypedResourceHandle<Engine::CMaterial> ReadMaterial(const void* _pScriptMaterial)
{
    using CMaterialHandle = Engine::CTypedResourceHandle<Engine::CMaterial>;
    alignas(CMaterialHandle) unsigned char Bytes[sizeof(CMaterialHandle)];
    std::memcpy(Bytes, _pScriptMaterial, sizeof(CMaterialHandle));
    return *reinterpret_cast<const CMaterialHandle*>(Bytes);
}

bool HasTextChild(const GUI::IHasText& _Component, const char* _szOperation)
{
    if (_Component.GetTextComponent() != nullptr)
        return true;
    RaiseScriptException((Base::CString("You should not call ") + _szOperation +
                          " on this component as its type does not describe a text for it")
                             .c_str());
    return false;
}

bool HasImageChild(const GUI::IHasImage& _Component, const char* _szOperation)
{
    if (_Component.GetImageComponent() != nullptr)
        return true;
    RaiseScriptException((Base::CString("You should not call ") + _szOperation +
                          " on this component as its type does not describe an image for it")
                             .c_str());
    return false;
}

// ---- The destroyer ----
void DestroyComponent(CWindow* _pWindow)
{
    if (_pWindow == nullptr)
        return;
    // The fade overlay belongs to the GUI: fades under way would never end.
    if (Base::DynamicCast<GUI::CFadeForm>(_pWindow) != nullptr)
    {
        RaiseScriptException("The fade overlay belongs to the GUI and cannot be destroyed");
        return;
    }
    GUI::CGuiManager* pManager = GUI::GetGuiManager();
    GUI::CGuiModule* pSystemModule = pManager != nullptr ? pManager->GetSystemModule() : nullptr;
    auto* pForm = Base::DynamicCast<GUI::CForm>(_pWindow);
    if (pForm != nullptr)
    {
        // A module would keep a deleted form, also one it dropped with
        // Clear(false): it still listens to it.
        AnyModule(
            [pForm](GUI::CGuiModule* _pModule)
            {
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

// ---- Subscriptions ----
CGuiSubscriptions& CGuiSubscriptions::Get()
{
    // Never destroyed: entries left at exit belong to objects already gone.
    static CGuiSubscriptions* s_pSubscriptions = new CGuiSubscriptions();
    return *s_pSubscriptions;
}

void CGuiSubscriptions::OnWindowDestroyed(CWindow* _pWindow)
{
    PendingHolders().erase(_pWindow);
    OnDialogDestroyed(_pWindow);
    CGuiSubscriptions& Self = Get();
    std::vector<SEntry> Gone;
    if (auto Node = Self.m_Entries.extract(static_cast<const void*>(_pWindow)); !Node.empty())
        Gone = std::move(Node.mapped().m_List);
    Self.m_uEntriesVisited += Gone.size();
    std::erase_if(Gone, [](const SEntry& _Entry) { return _Entry.m_pHandler == nullptr; });
    for (const SEntry& Entry : Gone)
        Self.m_Serials.erase(KeyOf(Entry));
    // Released after the list is consistent: a handler's end may reach
    // other subscriptions.
    for (const SEntry& Entry : Gone)
    {
        if (Entry.m_pEvent == &_pWindow->Showed || Entry.m_pEvent == &_pWindow->Hidden)
            Entry.m_pRemove(Entry.m_pEvent, Entry.m_pHandler);
        Entry.m_pRelease(Entry.m_pHandler);
    }
}

void CGuiSubscriptions::Forget(const CAngelScriptCompiler* _pCompiler)
{
    CGuiSubscriptions& Self = Get();
    if (_pCompiler != Self.m_pCompiler)
        return;
    Self.m_pCompiler = nullptr;
    ForgetFadeOutRelays();
    ForgetDialogRelays();
    LetGo(Self.TakeEntries(nullptr));
}

void CGuiSubscriptions::LetGo(const std::vector<SEntry>& _Entries)
{
    for (const SEntry& Entry : _Entries)
    {
        // By id: a manager or window made where a freed one was is not the
        // owner, and its events are not touched.
        if (Base::CHandle<CWindow>::FromId(Entry.m_OwnerId).IsAlive() ||
            Base::CHandle<GUI::CGuiManager>::FromId(Entry.m_OwnerId).IsAlive())
            Entry.m_pRemove(Entry.m_pEvent, Entry.m_pHandler);
        Entry.m_pRelease(Entry.m_pHandler);
    }
}

void CGuiSubscriptions::ForgetModule(const void* _pModule)
{
    if (_pModule == nullptr)
        return;
    // Let go after the lists are consistent, as when a window goes.
    LetGo(Get().TakeEntries(_pModule));
}

std::vector<CGuiSubscriptions::SEntry> CGuiSubscriptions::TakeEntries(const void* _pModule)
{
    std::vector<SEntry> Taken;
    for (auto oOwner = m_Entries.begin(); oOwner != m_Entries.end();)
    {
        std::vector<SEntry>& Entries = oOwner->second.m_List;
        const auto oEnd = std::remove_if(Entries.begin(), Entries.end(),
                                         [&Taken, _pModule](const SEntry& _Entry)
                                         {
                                             if (_Entry.m_pHandler == nullptr)
                                                 return true;
                                             if (_pModule != nullptr && !RunsModule(_Entry, _pModule))
                                                 return false;
                                             Taken.push_back(_Entry);
                                             return true;
                                         });
        Entries.erase(oEnd, Entries.end());
        oOwner->second.m_uHoles = 0;
        oOwner = Entries.empty() ? m_Entries.erase(oOwner) : std::next(oOwner);
    }
    // The entries of one handler may have been registered for different
    // modules: only the serials taken go, each key looked over once.
    std::unordered_set<uint64_t> TakenSerials;
    for (const SEntry& Entry : Taken)
        TakenSerials.insert(Entry.m_uSerial);
    std::unordered_set<SKey, SKeyHash> Seen;
    for (const SEntry& Entry : Taken)
    {
        const SKey Key = KeyOf(Entry);
        if (!Seen.insert(Key).second)
            continue;
        const auto oSerials = m_Serials.find(Key);
        if (oSerials == m_Serials.end())
            continue;
        std::erase_if(oSerials->second, [&TakenSerials](uint64_t _uSerial) { return TakenSerials.contains(_uSerial); });
        if (oSerials->second.empty())
            m_Serials.erase(oSerials);
    }
    // Handlers are let go in the order they came, as they always were.
    std::sort(Taken.begin(), Taken.end(),
              [](const SEntry& _A, const SEntry& _B) { return _A.m_uSerial < _B.m_uSerial; });
    return Taken;
}

bool CGuiSubscriptions::TakeFirst(const SKey& _Key)
{
    const auto oSerials = m_Serials.find(_Key);
    if (oSerials == m_Serials.end())
        return false;
    const uint64_t uSerial = oSerials->second.front();
    oSerials->second.erase(oSerials->second.begin());
    if (oSerials->second.empty())
        m_Serials.erase(oSerials);
    const auto oOwner = m_Entries.find(_Key.m_pOwner);
    if (oOwner == m_Entries.end())
        return false;
    // Made in serial order, and kept so.
    std::vector<SEntry>& Entries = oOwner->second.m_List;
    const auto oEntry = std::lower_bound(Entries.begin(), Entries.end(), uSerial,
                                         [](const SEntry& _Entry, uint64_t _uSerial)
                                         { return _Entry.m_uSerial < _uSerial; });
    ++m_uEntriesVisited;
    if (oEntry == Entries.end() || oEntry->m_uSerial != uSerial || oEntry->m_pHandler == nullptr)
        return false;
    oEntry->m_pHandler = nullptr;
    if (++oOwner->second.m_uHoles * 2 > Entries.size())
    {
        m_uEntriesVisited += Entries.size();
        std::erase_if(Entries, [](const SEntry& _Entry) { return _Entry.m_pHandler == nullptr; });
        oOwner->second.m_uHoles = 0;
        if (Entries.empty())
            m_Entries.erase(oOwner);
    }
    return true;
}

void CGuiSubscriptions::SetCompiler(const CAngelScriptCompiler* _pCompiler)
{
    m_pCompiler = _pCompiler;
    Detail::RememberStatics(&Forget);
}

// ---- Window types ----
void DeclareWindowTypes(CAngelScriptCompiler* _pCompiler, const std::vector<SWindowType>& _Types)
{
    for (const SWindowType& Type : _Types)
        Type.m_pRegisterType(_pCompiler, Type.m_szName);
}

void RegisterWindowTypeMethods(CAngelScriptCompiler* _pCompiler,
                               const std::vector<SWindowType>& _Types)
{
    AngelScript::asIScriptEngine* pEngine = _pCompiler->GetASEngine();
    for (const SWindowType& Type : _Types)
    {
        Type.m_pRegisterMethods(SScriptType{_pCompiler, pEngine, Type.m_szName});
        const Base::CString strFactory = Base::CString(Type.m_szName) + "@ " + Type.m_szFactory +
                                         "(const CString&in, const CString&in)";
        Type.m_pRegisterFactory(_pCompiler, strFactory.c_str());
        const Base::CString strDestroyer =
            Base::CString("void DestroyComponent(") + Type.m_szName + "@)";
        const bool b = RegisterCheckedGlobal(_pCompiler, strDestroyer.c_str(),
                                             [](CWindow* _pWindow) { DestroyComponent(_pWindow); });
        BASE_ASSERT(b);
    }
}

void AddWindowTypes(Engine::CScriptCompiler* _pScriptCompiler,
                    const std::vector<SWindowType>& _Types)
{
    CAngelScriptCompiler* pCompiler = CheckScriptCompiler(_pScriptCompiler);
    if (pCompiler == nullptr || pCompiler->GetASEngine() == nullptr)
        return;
    DeclareWindowTypes(pCompiler, _Types);
    RegisterWindowTypeMethods(pCompiler, _Types);
}
namespace
{
std::vector<std::pair<Base::CTypeID, const char*>>& BuiltInWindowTypes()
{
    static auto* s_pTypes = new std::vector<std::pair<Base::CTypeID, const char*>>();
    return *s_pTypes;
}
} // namespace

void RecordBuiltInWindowType(Base::CTypeID _Class, const char* _szBuiltIn)
{
    if (FindBuiltInWindowType(_Class) == nullptr)
        BuiltInWindowTypes().emplace_back(_Class, _szBuiltIn);
}

const char* FindBuiltInWindowType(Base::CTypeID _Class)
{
    for (const auto& [Class, szBuiltIn] : BuiltInWindowTypes())
        if (Class == _Class)
            return szBuiltIn;
    return nullptr;
}
} // namespace Scripting::GuiBinding
