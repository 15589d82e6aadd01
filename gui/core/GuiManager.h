// The one object through which the application reaches its user interface:
// an actor, the drawable rendered after the scene and the first listener of
// the mouse and the keyboard. It holds the GUI's services and its modules;
// the system module, its own, is drawn above the others and asked first.
#pragma once

#include "base/Handle.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Actor.h"
#include "base/CRC32.h"
#include "base/String.h"
#include "base/Event.h"
#include "base/EventSubscriber.h"
#include "base/FileName.h"
#include "base/maths/Color.h"
#include "engine/app/IGuiManager.h"
#include "engine/render/RenderTypes.h"
#include "engine/resources/ResourceHandle.h"

namespace GUI
{
class CDefaultStyleManager;
class CCursor;
class CFocusManager;
class CGuiModule;
class CGuiCommandInterpreter;
class CComponentFactory;
class CWindow;

// Scripts hold the manager through a handle of its own family (the last
// base), so one kept past the manager's end is refused by its id.
class CGuiManager : public Base::CActor, public Engine::IGuiManager, public Base::CHandled<CGuiManager>
{
    BASE_DECLARE_TYPE2(CGuiManager, Base::CActor, Engine::IGuiManager)
public:
    using HandleFamily = CGuiManager;
    using Base::CHandled<CGuiManager>::GetHandleId;
    using Base::CHandled<CGuiManager>::GetFamilyTag;
    using StyleLoadedEvent = Base::CEvent<void()>;

    // Nothing is created before Init.
    CGuiManager();
    ~CGuiManager() override;

    // The services and the system module; false when a service cannot start.
    virtual bool Init();
    // Everything Init made goes, the modules with their forms.
    virtual void Release();

    // The modules first, in the order they were attached, then the system
    // module.
    bool Update(float _fDeltaTime) override;
    void Render(Engine::CRenderTarget*& _pTarget) override;

    // A second module of one name is fatal; "SystemModule" is free, the
    // system module is never searched by name.
    CGuiModule* CreateModule(const Base::CString& _strName);
    void DestroyModule(CGuiModule* _pModule);
    // A module made elsewhere joins the manager's modules (and its actors).
    void AddModule(CGuiModule* _pModule);
    // Detached, not deleted.
    void RemoveModule(CGuiModule* _pModule);
    CGuiModule* GetModule(const Base::CString& _strName) const;
    uint32_t GetModuleCount() const { return uint32_t(m_Modules.size()); }
    CGuiModule* GetModule(uint32_t _Index) const;
    CGuiModule* GetSystemModule() const { return m_pSystemModule.get(); }
    CFocusManager* GetFocusManager() const { return m_pFocusManager.get(); }
    CDefaultStyleManager* GetDefaultStyleManager() const { return m_pDefaultStyleManager.get(); }
    CCursor* GetCursor() const { return m_pCursor.get(); }
    CGuiCommandInterpreter* GetCommandInterpreter() const { return m_pCommandInterpreter.get(); }
    CComponentFactory* GetComponentFactory() const { return m_pComponentFactory.get(); }
    // Load the skin data or the animation of that name for the cursor.
    void SetCursorSkin(const Base::CString& _strName);
    void SetCursorAnimation(const Base::CString& _strName);

    // Kept only; the GUI draws into the target it is handed each frame.
    void SetRenderTarget(Engine::CRenderTarget* _pTarget) { m_pRenderTarget = _pTarget; }
    Engine::CRenderTarget* GetRenderTarget() const { return m_pRenderTarget; }

    // Requests the style file; once it has loaded every form takes it and
    // StyleLoaded is raised (before the return when it was loaded already).
    void ChangeStyleFromFile(const Base::CFileName& _FileName);
    // A change of style refused before it was made: whoever waits for
    // StyleLoaded hears it of the style kept, at once when that one is
    // loaded, or when it arrives while it still loads. With no style at all
    // the GUI goes on with the built-in look, and _Refused stands as the
    // look's failed file (GetLookFailure).
    void KeepStyle(const Base::CFileName& _Refused = Base::CFileName());
    bool IsStyleAvailable() const;
    const Engine::CResourceHandle& GetStyle() const { return m_Style; }
    // The file of the look (the style or its creation-instruction set) that
    // failed to load or was refused, empty while the look is whole or still
    // coming. The window types it would have brought are then missing.
    const Base::CString& GetLookFailure() const { return m_strLookFailure; }
    // A blank window of the built-in type _BuiltIn, named _Name, in place of
    // the type _strType that a failed look left out (told once a look);
    // null while the look has not failed, or when the built-in type builds
    // nothing.
    CWindow* CreateStandIn(const Base::CString& _strType, const Base::CCRCString& _BuiltIn,
                           const Base::CCRCString& _Name);
    // The fade form's cover, for scripts (FadeForm.h); either subscriber may
    // be null.
    void FadeIn(const CColor& _Color, float _fDuration, Base::CEventSubscriber<void()>* _pOnFadeInEnded,
                Base::CEventSubscriber<void()>* _pOnFadeOutEnded);
    void FadeOut(float _fDuration, Base::CEventSubscriber<void()>* _pOnFadeOutEnded);
    // Fonts a style loads stay until the manager goes.
    void AddFont(const Engine::CResourceHandle& _Font) { m_Fonts.push_back(_Font); }

    void RegisterToEventStyleLoaded(StyleLoadedEvent::Subscriber* _pS) { StyleLoaded.AddSubscriber(_pS); }
    void UnregisterFromEventStyleLoaded(StyleLoadedEvent::Subscriber* _pS) { StyleLoaded.RemoveSubscriber(_pS); }

    // The system module, then the modules from the newest; the first that
    // takes the call ends the walk. A move places the cursor first.
    bool OnMouseButtonDown(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    bool OnMouseButtonUp(const Engine::CMouse& _Mouse, Engine::MouseButton::Type _Button) override;
    bool OnMouseMove(const Engine::CMouse& _Mouse, const Maths::C2DVector<float>& _Delta) override;
    bool OnMouseWheel(const Engine::CMouse& _Mouse, float _fDelta) override;
    bool OnKeyDown(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key) override;
    bool OnKeyUp(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key) override;
    bool OnKeyHeld(const Engine::CKeyboard& _Keyboard, Engine::KeyScanCode::Value _Key) override;
    bool OnChar(const Engine::CKeyboard& _Keyboard, unsigned char _Char) override;

    StyleLoadedEvent StyleLoaded;

private:
    template <class TCall>
    bool OfferToModules(TCall&& _Call);
    template <class TCall>
    bool OfferToEachModule(TCall& _Call);
    void DestroyPendingModules();
    void OnStyleLoaded();
    // The look's failed file, if any, once the style is in; true when the
    // style's own load failed.
    bool NoteLookFailure();

    Base::CEventMemberSubscriber<CGuiManager, void()> m_StyleLoadedSubscriber;
    std::vector<CGuiModule*> m_Modules;
    // Modules destroyed while input is being offered: a handler inside one may
    // still be running, so they are deleted once the offer returns.
    std::vector<CGuiModule*> m_ModulesToDestroy;
    int m_iOfferingInput = 0;
    std::unique_ptr<CGuiModule> m_pSystemModule;
    std::unique_ptr<CCursor> m_pCursor;
    std::unique_ptr<CFocusManager> m_pFocusManager;
    std::unique_ptr<CDefaultStyleManager> m_pDefaultStyleManager;
    std::unique_ptr<CComponentFactory> m_pComponentFactory;
    std::unique_ptr<CGuiCommandInterpreter> m_pCommandInterpreter;
    Engine::CResourceHandle m_Style;
    Engine::CRenderTarget* m_pRenderTarget = nullptr;
    std::vector<Engine::CResourceHandle> m_Fonts;
    // Whether the subscriber waits on m_Style's Loaded event.
    bool m_bWaitingForStyle = false;
    Base::CString m_strLookFailure;
    bool m_bStandInTold = false;
    // A first style refused: StyleLoaded is told once the loads asked
    // before it are in.
    bool m_bTellStyleRefused = false;
    bool m_bStyleLoaderRegistered = false;
};

// The application's GUI manager; null when there is none, fatal when it is
// of another class.
CGuiManager* GetGuiManager();
// The application's size in pixels, read once and kept for the run.
Engine::CUInt2 GetScreenResolution();
} // namespace GUI
