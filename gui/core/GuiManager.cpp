/*
 * Starts and ends the user interface, passes it frames and input, and swaps its look. Init makes
 * the services and then the system module; other modules join as child actors, so the actor base
 * owns them while m_Modules keeps plain pointers in drawing order. Input walks that list
 * backwards, and modules destroyed meanwhile are deleted after the walk. A style request ends in
 * OnStyleLoaded, directly, through the resource's event or from Update after a failed load, and
 * from there reaches the modules and the default style. Init must come before CreateModule.
 */
#include "gui/core/GuiManager.h"

#include <algorithm>

#include "base/Assert.h"
#include "base/Logger.h"
#include "engine/app/Application.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "gui/style/DefaultStyleManager.h"
#include "gui/forms/FadeForm.h"
#include "engine/animation/Animation.h"
#include "engine/resources/data/SkinData.h"
#include "gui/creation/ComponentCreationInstructionSet.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/core/Cursor.h"
#include "gui/core/FocusManager.h"
#include "gui/creation/GuiCommandInterpreter.h"
#include "gui/core/GuiModule.h"
#include "gui/style/Style.h"
#include "gui/widgets/Component.h"
#include "gui/widgets/Image.h"
#include "gui/widgets/Text.h"
#include "gui/style/StyleLoader.h"
#include "gui/core/WindowStyle.h"

namespace GUI
{
namespace
{
const char* const SystemModuleName = "SystemModule";
// Without an application (tools, some tests) the GUI lays out on the
// application's default size.
const Engine::CUInt2 DefaultResolution(1024, 768);
} // namespace

CGuiManager::CGuiManager()
{
    // Binds the callback but registers it nowhere yet; ChangeStyleFromFile does that for a style
    // still loading.
    m_StyleLoadedSubscriber.Set(this, &CGuiManager::OnStyleLoaded);
}

CGuiManager::~CGuiManager()
{
    // The id goes first, so a script's handle is already refused while the teardown below runs.
    Base::CHandled<CGuiManager>::ReleaseHandleId();
    // An owner that forgot Release still gets every module and form freed.
    if (m_pFocusManager != nullptr || m_pSystemModule != nullptr || m_pCursor != nullptr ||
        m_pCommandInterpreter != nullptr || m_pComponentFactory != nullptr)
        Release();
    // Release clears the flag when it runs. This covers a style requested on a manager that holds
    // no services, whose event would otherwise keep a pointer to a destroyed subscriber.
    if (m_bWaitingForStyle && m_Style.IsValidHandle())
        m_Style.GetResource()->UnregisterFromEventLoaded(&m_StyleLoadedSubscriber);
}

// A false return leaves the services made so far in place, for instance the focus manager and the
// cursor when the factory fails; Release or the destructor frees them. The focus manager is made
// before the system module, which receives a plain pointer to it.
bool CGuiManager::Init()
{
    m_pFocusManager = std::make_unique<CFocusManager>();
    m_pCursor = std::make_unique<CCursor>();
    m_pComponentFactory = std::make_unique<CComponentFactory>();
    if (!m_pComponentFactory->Init())
    {
        m_pComponentFactory.reset();
        return false;
    }
    m_pCommandInterpreter = std::make_unique<CGuiCommandInterpreter>();
    if (!m_pCommandInterpreter->Init())
    {
        m_pCommandInterpreter.reset();
        return false;
    }
    // Without a running resource manager (some tools and tests) there is
    // nothing to load styles with, and no built-in look to make.
    if (Engine::HasResourceManager() && Engine::GetResourceManager().GetLoaderManager() != nullptr)
    {
        Engine::GetResourceManager().GetLoaderManager()->Register(GetStyleLoaderType());
        Engine::GetResourceManager().GetLoaderManager()->Register(GetCreationInstructionsLoaderType());
        // Remembered so that Release unregisters the two loaders only if they were registered
        // here.
        m_bStyleLoaderRegistered = true;
        m_pDefaultStyleManager = std::make_unique<CDefaultStyleManager>();
    }
    m_pSystemModule = std::make_unique<CGuiModule>(Base::CCRCString(SystemModuleName), m_pFocusManager.get());
    m_pSystemModule->ActivateInputHandle();
    m_pSystemModule->Activate();
    // The screen starts covered until a script fades out.
    FadeIn(CColor(0.0f, 0.0f, 0.0f, 1.0f), 0.0f, nullptr, nullptr);
    return true;
}

// Can run twice or after a failed Init, since what is already gone is null, empty or flagged off.
// Modules go while the focus manager still exists, because they were given a plain pointer to it.
void CGuiManager::Release()
{
    m_pCursor.reset();
    if (m_pSystemModule != nullptr)
    {
        m_pSystemModule->Clear(true);
        m_pSystemModule.reset();
    }
    // The modules' forms belong to them: they go first, so nothing is left
    // behind once the modules are deleted.
    for (CGuiModule* pModule : m_Modules)
        pModule->Clear(true);
    // Pending modules have left m_Modules but are still child actors. Destroying them after
    // DestroyAllChildActors would use pointers to modules already freed.
    DestroyPendingModules();
    DestroyAllChildActors();
    m_Modules.clear();
    m_pDefaultStyleManager.reset();
    if (m_bStyleLoaderRegistered && Engine::HasResourceManager() &&
        Engine::GetResourceManager().GetLoaderManager() != nullptr)
    {
        Engine::GetResourceManager().GetLoaderManager()->Unregister(GetStyleLoaderType());
        Engine::GetResourceManager().GetLoaderManager()->Unregister(GetCreationInstructionsLoaderType());
    }
    m_bStyleLoaderRegistered = false;
    if (m_bWaitingForStyle && m_Style.IsValidHandle())
        m_Style.GetResource()->UnregisterFromEventLoaded(&m_StyleLoadedSubscriber);
    m_bWaitingForStyle = false;
    m_Style.Release();
    m_pFocusManager.reset();
    if (m_pCommandInterpreter != nullptr)
    {
        m_pCommandInterpreter->Release();
        m_pCommandInterpreter.reset();
    }
    if (m_pComponentFactory != nullptr)
    {
        m_pComponentFactory->Clear();
        m_pComponentFactory.reset();
    }
}

bool CGuiManager::Update(float _fDeltaTime)
{
    // The modules are child actors, so this call updates them. When it answers false, the style
    // checks and the system module are skipped too.
    if (!Base::CActor::Update(_fDeltaTime))
        return false;
    // A style whose load failed is never loaded: whoever waits for it is
    // told now, and the GUI goes on with what it holds.
    if (m_bWaitingForStyle && m_Style.IsValidHandle() && m_Style.GetResource()->IsLoadFailed())
        OnStyleLoaded();
    // Without a resource manager nothing can be loading, so the notice goes out at the next
    // update. The flag is cleared before the call, so a subscriber whose own request is refused
    // can set it again.
    if (m_bTellStyleRefused && !(Engine::HasResourceManager() && Engine::GetResourceManager().IsLoading()))
    {
        m_bTellStyleRefused = false;
        StyleLoaded.Call();
    }
    if (m_pSystemModule != nullptr)
        m_pSystemModule->Update(_fDeltaTime);
    return true;
}

// Drawing runs opposite to input: with A attached before B, the order here is A, B, system module,
// cursor, while OfferToEachModule asks the system module, B, then A. What is seen on top is thus
// asked first.
void CGuiManager::Render(Engine::CRenderTarget*& _pTarget)
{
    for (CGuiModule* pModule : m_Modules)
        pModule->Render(_pTarget);
    if (m_pSystemModule != nullptr)
        m_pSystemModule->Render(_pTarget);
    if (m_pCursor != nullptr)
        m_pCursor->Render(_pTarget);
}

void CGuiManager::SetCursorSkin(const Base::CString& _strName)
{
    // Tested before the load, so nothing is requested when there is no cursor to take it, as
    // before Init or after Release.
    if (m_pCursor == nullptr)
        return;
    m_pCursor->SetSkin(Engine::GetResourceManager().LoadResource(Base::CFileName(_strName)).Cast<Engine::CSkinData>());
}

void CGuiManager::SetCursorAnimation(const Base::CString& _strName)
{
    if (m_pCursor == nullptr)
        return;
    m_pCursor->SetAnimation(
        Engine::GetResourceManager().LoadResource(Base::CFileName(_strName)).Cast<Engine::CAnimation>());
}

// Needs Init first, for the focus manager. Names are compared by their CRC, so two names with the
// same CRC count as duplicates. The actor base owns the new module; the returned pointer is valid
// until DestroyModule or Release, or passes to the caller through RemoveModule.
CGuiModule* CGuiManager::CreateModule(const Base::CString& _strName)
{
    BASE_FATAL_IF(GetModule(_strName) != nullptr, "!GetModule(_name)",
                  (Base::CString("A module called '") + _strName + "' already exists").c_str());
    BASE_ASSERT(m_pFocusManager != nullptr);
    CGuiModule* pModule =
        AddChildActor(std::make_unique<CGuiModule>(Base::CCRCString(_strName), m_pFocusManager.get()));
    m_Modules.push_back(pModule);
    return pModule;
}

void CGuiManager::DestroyModule(CGuiModule* _pModule)
{
    if (_pModule == nullptr)
        return;
    auto oIter = std::find(m_Modules.begin(), m_Modules.end(), _pModule);
    if (oIter == m_Modules.end())
    {
        BASE_ASSERT_MSG(false, "Not a module of the GUI manager");
        return;
    }
    // Off the list at once, even if deletion waits: the module is no longer drawn, styled, offered
    // input or found by name, and its name can be used again.
    m_Modules.erase(oIter);
    if (m_iOfferingInput > 0)
    {
        // Its own code may be further up the call stack, so it stays alive as a child actor until
        // the outermost OfferToModules returns.
        _pModule->DeactivateInputHandle();
        m_ModulesToDestroy.push_back(_pModule);
        return;
    }
    // Deferred to the end of the update when one is running.
    DestroyChildActor(_pModule);
}

// Takes ownership: the pointer is wrapped before AddChildActor is called, so the caller must not
// delete it even if the module is refused. It is listed only once accepted, which keeps m_Modules
// free of modules the manager does not own.
void CGuiManager::AddModule(CGuiModule* _pModule)
{
    if (_pModule == nullptr)
    {
        BASE_ASSERT(_pModule);
        return;
    }
    // The manager owns what it updates, as if it had made the module.
    if (AddChildActor(std::unique_ptr<CGuiModule>(_pModule)) == nullptr)
        return;
    m_Modules.push_back(_pModule);
}

// A module that is not listed is ignored without an assertion, unlike in DestroyModule. That
// includes one already destroyed but still waiting for its deletion, which cannot be taken back.
void CGuiManager::RemoveModule(CGuiModule* _pModule)
{
    if (_pModule == nullptr)
        return;
    auto oIter = std::find(m_Modules.begin(), m_Modules.end(), _pModule);
    if (oIter == m_Modules.end())
        return;
    m_Modules.erase(oIter);
    // Handed back: the caller owns it again.
    static_cast<void>(RemoveChildActor(_pModule).release());
}

// Compares CRCs and returns the first match in attachment order, or null.
CGuiModule* CGuiManager::GetModule(const Base::CString& _strName) const
{
    const Base::CCRCString Name(_strName);
    for (CGuiModule* pModule : m_Modules)
    {
        if (pModule->GetName() == Name)
            return pModule;
    }
    return nullptr;
}

// The index follows attachment order and is not stable: removing module 0 moves module 1 to its
// place. An index past the end asserts and gives null.
CGuiModule* CGuiManager::GetModule(uint32_t _Index) const
{
    if (_Index >= m_Modules.size())
    {
        BASE_ASSERT_MSG(_Index < m_Modules.size(), "Index out of bounds");
        return nullptr;
    }
    return m_Modules[_Index];
}

// The latest request wins. Asking for A and then for B while A still loads unregisters from A
// first, so A's arrival applies nothing. A handle that is not valid ends the request without
// raising StyleLoaded.
void CGuiManager::ChangeStyleFromFile(const Base::CFileName& _FileName)
{
    // A notice still owed for a refused first style is dropped, since this request is to bring its
    // own.
    m_bTellStyleRefused = false;
    if (m_bWaitingForStyle && m_Style.IsValidHandle())
        m_Style.GetResource()->UnregisterFromEventLoaded(&m_StyleLoadedSubscriber);
    m_bWaitingForStyle = false;
    m_Style = Engine::GetResourceManager().LoadResource(_FileName);
    if (!m_Style.IsValidHandle())
        return;
    if (m_Style.GetResource()->IsLoaded())
    {
        OnStyleLoaded();
        return;
    }
    // Set before registering, so OnStyleLoaded finds the flag up and unregisters even if the event
    // came during the registration.
    m_bWaitingForStyle = true;
    m_Style.GetResource()->RegisterToEventLoaded(&m_StyleLoadedSubscriber);
}

void CGuiManager::FadeIn(const CColor& _Color, float _fDuration, Base::CEventSubscriber<void()>* _pOnFadeInEnded,
                         Base::CEventSubscriber<void()>* _pOnFadeOutEnded)
{
    // The fade form is fetched for this manager first; the static call after it is handed no
    // manager.
    CFadeForm::GetFadeForm(this);
    CFadeForm::FadeIn(_Color, _fDuration, _pOnFadeInEnded, _pOnFadeOutEnded);
}

void CGuiManager::FadeOut(float _fDuration, Base::CEventSubscriber<void()>* _pOnFadeOutEnded)
{
    CFadeForm::GetFadeForm(this);
    CFadeForm::FadeOut(_fDuration, _pOnFadeOutEnded);
}

void CGuiManager::KeepStyle(const Base::CFileName& _Refused)
{
    // The pending load ends in OnStyleLoaded, which raises StyleLoaded; telling now would announce
    // a style not yet in.
    if (m_bWaitingForStyle)
        return;
    if (!m_Style.IsValidHandle())
    {
        // Nothing to keep: the first look was refused. The GUI goes on with
        // the built-in look rather than waiting for good, once the loads
        // asked before it are in, as a style that loads would have been.
        if (_Refused.IsValid())
        {
            m_strLookFailure = _Refused.GetFullFileName();
            m_bStandInTold = false;
        }
        // Update raises the event later, once the resource manager reports no load running.
        m_bTellStyleRefused = true;
        return;
    }
    // A kept style whose load failed counts as settled too, otherwise the one waiting would hear
    // nothing.
    if (IsStyleAvailable() || m_Style.GetResource()->IsLoadFailed())
        StyleLoaded.Call();
}

bool CGuiManager::IsStyleAvailable() const
{
    return m_Style.IsValidHandle() && m_Style.GetResource()->IsLoaded();
}

// Reached from the resource's event, from ChangeStyleFromFile when the style was loaded already,
// and from Update when the load failed. Unregistering and clearing the flag come before
// StyleLoaded, so a subscriber may request another style from its handler without this call
// undoing the new registration.
void CGuiManager::OnStyleLoaded()
{
    if (m_bWaitingForStyle)
        m_Style.GetResource()->UnregisterFromEventLoaded(&m_StyleLoadedSubscriber);
    m_bWaitingForStyle = false;
    // A style whose own load failed holds part of its classes at most: the
    // windows keep the look they have, the scripts are told all the same.
    if (!NoteLookFailure())
    {
        for (CGuiModule* pModule : m_Modules)
            pModule->ApplyStyle(m_Style);
        if (m_pSystemModule != nullptr)
            m_pSystemModule->ApplyStyle(m_Style);
        // Existing windows were reached through their modules; this gives the style to windows
        // created from now on.
        GetDefaultStyle() = m_Style;
    }
    StyleLoaded.Call();
}

bool CGuiManager::NoteLookFailure()
{
    m_strLookFailure.clear();
    m_bStandInTold = false;
    const Engine::IResource* pStyle = m_Style.GetResource();
    if (pStyle == nullptr)
        return false;
    const CStyle* pTyped = Base::DynamicCast<CStyle>(pStyle);
    const Engine::IResource* pSet = pTyped != nullptr && pTyped->GetCreationInstructionSet().IsValidHandle()
                                        ? pTyped->GetCreationInstructionSet().GetResource()
                                        : nullptr;
    // The set first: a style is marked failed with the set it asked for.
    const Engine::IResource* pFailed = pSet != nullptr && pSet->IsLoadFailed() ? pSet
                                       : pStyle->IsLoadFailed()                ? pStyle
                                                                               : nullptr;
    // A resource without a valid file name is recorded by its resource name instead.
    if (pFailed != nullptr)
        m_strLookFailure = pFailed->GetFileName().IsValid() ? pFailed->GetFileName().GetFullFileName()
                                                            : pFailed->GetName();
    else if (pTyped != nullptr && pSet == nullptr && !pTyped->GetCreationInstructionSetName().empty())
        // Left out by the style's load, which told why.
        m_strLookFailure = pTyped->GetCreationInstructionSetName();
    // If set and style are both marked failed, pFailed is the set, so the answer is false and the
    // style is still applied. It is true when the style failed and its set did not, or it has
    // none.
    return pFailed == pStyle;
}

// Works only after a look failure was noted, so a missing type under a whole look gives null here.
// The null answer also covers a built-in type the factory has no instruction for.
CWindow* CGuiManager::CreateStandIn(const Base::CString& _strType, const Base::CCRCString& _BuiltIn,
                                    const Base::CCRCString& _Name)
{
    if (m_strLookFailure.empty() || m_pComponentFactory == nullptr ||
        !m_pComponentFactory->HasCreationInstruction(_BuiltIn))
        return nullptr;
    if (!m_bStandInTold)
        Base::CLogger::GetInstance().Log("GUI types missing, the look's file " + m_strLookFailure +
                                             " having failed: blank windows stand in for them (the first for \"" +
                                             _strType + "\")",
                                         Base::LogLevel::Warning);
    m_bStandInTold = true;
    CWindow* pWindow = m_pComponentFactory->CreateComponent(_BuiltIn, _Name);
    // Pictures and words take the style's plain classes, which give them a
    // font where the style has one.
    auto PlainClass = [](CWindow* _pWindow)
    {
        if (Base::DynamicCast<CText>(_pWindow) != nullptr)
            _pWindow->SetStyleClassName(Base::CString("Text"));
        else if (Base::DynamicCast<CImage>(_pWindow) != nullptr)
            _pWindow->SetStyleClassName(Base::CString("Image"));
    };
    PlainClass(pWindow);
    // Scripts set a component's picture and words: a blank one has both,
    // as every look's components do.
    if (CComponent* pComponent = Base::DynamicCast<CComponent>(pWindow))
    {
        // Both parts are checked before either is added, so adding the picture cannot change the
        // answer for the text. A component that already has its text, for example, gets just an
        // image.
        const std::pair<const char*, bool> Parts[] = {{"Image", pComponent->GetImageComponent() == nullptr},
                                                      {"Text", pComponent->GetTextComponent() == nullptr}};
        for (const auto& [szPart, bMissing] : Parts)
        {
            // The part's name doubles as its type: "Image" is built from the instruction "Image"
            // and carries that name as a child.
            CWindow* pPart = bMissing ? m_pComponentFactory->CreateComponent(Base::CCRCString(szPart),
                                                                             Base::CCRCString(szPart))
                                      : nullptr;
            if (pPart == nullptr)
                continue;
            PlainClass(pPart);
            pComponent->AddChildOnEnd(pPart);
        }
    }
    return pWindow;
}

// A handler may itself cause input to be offered, so this counts depth instead of holding a flag.
// With one nested offer the count goes 1, 2, 1, 0, and modules are deleted at 0, when no handler
// is left running.
template <class TCall>
bool CGuiManager::OfferToModules(TCall&& _Call)
{
    ++m_iOfferingInput;
    const bool bTaken = OfferToEachModule(_Call);
    if (--m_iOfferingInput == 0)
        DestroyPendingModules();
    return bTaken;
}

// Returns at the first module that takes the call. The callable is taken by reference because it
// is invoked once for each module asked.
template <class TCall>
bool CGuiManager::OfferToEachModule(TCall& _Call)
{
    if (m_pSystemModule != nullptr && _Call(m_pSystemModule.get()))
        return true;
    // A handler may destroy modules: walk a copy and skip those gone.
    const std::vector<CGuiModule*> Modules = m_Modules;
    for (auto oIter = Modules.rbegin(); oIter != Modules.rend(); ++oIter)
    {
        // Looked up before the pointer is used: a module removed by an earlier handler may have
        // been deleted by its new owner. Modules created during the walk are not in the copy and
        // wait for the next input.
        if (std::find(m_Modules.begin(), m_Modules.end(), *oIter) == m_Modules.end())
            continue;
        if (_Call(*oIter))
            return true;
    }
    return false;
}

void CGuiManager::DestroyPendingModules()
{
    std::vector<CGuiModule*> Pending;
    // Swapped out first, so a module added to the pending list while these are destroyed does not
    // alter the vector being walked.
    Pending.swap(m_ModulesToDestroy);
    for (CGuiModule* pModule : Pending)
        DestroyChildActor(pModule);
}

// Like the handlers below, wraps the call for OfferToModules and returns true when a module took
// it. Capturing by reference is sound because the offer is over before the arguments go away.
bool CGuiManager::OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    return OfferToModules([&](CGuiModule* _pModule) { return _pModule->OnMouseButtonDown(_Mouse, _Button); });
}

bool CGuiManager::OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button)
{
    return OfferToModules([&](CGuiModule* _pModule) { return _pModule->OnMouseButtonUp(_Mouse, _Button); });
}

bool CGuiManager::OnMouseMove(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>& _Delta)
{
    // Done outside the offer, so the pointer follows the mouse even when a module takes the move.
    if (m_pCursor != nullptr)
        m_pCursor->SetPosition(_Mouse.GetPosition());
    return OfferToModules([&](CGuiModule* _pModule) { return _pModule->OnMouseMove(_Mouse, _Delta); });
}

bool CGuiManager::OnMouseWheel(const Engine::CMouse& _Mouse, float _fDelta)
{
    return OfferToModules([&](CGuiModule* _pModule) { return _pModule->OnMouseWheel(_Mouse, _fDelta); });
}

bool CGuiManager::OnKeyDown(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key)
{
    return OfferToModules([&](CGuiModule* _pModule) { return _pModule->OnKeyDown(_Keyboard, _Key); });
}

bool CGuiManager::OnKeyUp(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key)
{
    return OfferToModules([&](CGuiModule* _pModule) { return _pModule->OnKeyUp(_Keyboard, _Key); });
}

bool CGuiManager::OnKeyHeld(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key)
{
    return OfferToModules([&](CGuiModule* _pModule) { return _pModule->OnKeyHeld(_Keyboard, _Key); });
}

bool CGuiManager::OnChar(const Engine::CKeyboard& _Keyboard, unsigned char _Char)
{
    return OfferToModules([&](CGuiModule* _pModule) { return _pModule->OnChar(_Keyboard, _Char); });
}

CGuiManager* GetGuiManager()
{
    Engine::CApplication* pApplication = Engine::CApplication::GetInstance();
    if (pApplication == nullptr)
        return nullptr;
    // Asked of the application at each call and not cached, so the answer follows the manager it
    // holds at the time.
    return Base::DynamicCast<CGuiManager>(pApplication->GetGuiManager(), true);
}

// The default size is returned without being kept: a call made too early gives 1024 by 768, and a
// later one still reads the real size. Once a size such as 1920 by 1080 is stored, a resize no
// longer shows here.
Engine::CUInt2 GetScreenResolution()
{
    static Engine::CUInt2 s_Resolution(0, 0);
    if (s_Resolution.x != 0 || s_Resolution.y != 0)
        return s_Resolution;
    const Engine::CApplication* pApplication = Engine::CApplication::GetInstance();
    if (pApplication == nullptr || pApplication->GetWidth() <= 0 || pApplication->GetHeight() <= 0)
        return DefaultResolution;
    // Both values were checked to be above zero, so the casts cannot wrap and the stored size
    // cannot be mistaken for the unread (0, 0).
    s_Resolution = Engine::CUInt2(uint32_t(pApplication->GetWidth()), uint32_t(pApplication->GetHeight()));
    return s_Resolution;
}
} // namespace GUI
