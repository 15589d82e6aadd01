// The one application object: it owns the engine's managers, queues the
// start-up steps, reads the command line, runs the frame loop and passes the
// window's input first to the GUI and then to its own events. Each part that
// start-up makes brings its release step to the application's release chain.
// The game layer derives from it and extends its virtual operations.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "base/Buffer.h"
#include "base/DirName.h"
#include "base/Event.h"
#include "base/String.h"
#include "base/Uncopyable.h"
#include "base/maths/Vector2.h"
#include "engine/app/HandlesFocusEvents.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Language.h"
#include "engine/app/Mouse.h"
#include "engine/app/ReleaseChain.h"

namespace Base
{
class CActor;
class CFileName;
class CCommandInterpreter;
class CNetworkManager;
} // namespace Base

namespace Engine
{
class CAnimationPlayer;
class CAppInitializer;
class CAutoUpdater;
class CCamera;
class CCamera2D;
class CDebugDisplay;
class CDisplayTree;
class CInitAction;
class CInputManager;
class CLocalizer;
class CMainActor;
class CRenderTarget;
class CRenderer;
class CResourceManager;
class CRtcPlayer;
class CSoundPlayer;
class CSystem;
class CVfxManager;
class IAdsManager;
class IGuiManager;
namespace ResourceCheck
{
enum Type : int32_t;
} // namespace ResourceCheck

// Which call of a key the application is offered first.
namespace KeyCall
{
enum Value
{
    Down,
    Held,
    Up
};
} // namespace KeyCall

class CApplication : public Base::IUncopyable,
                     public IHandlesMouseEvents,
                     public IHandlesKeyboardEvents,
                     public IHandlesFocusEvents
{
    BASE_DECLARE_TYPE(CApplication, Base::IUncopyable)
public:
    using KeyEvent = Base::CEvent<bool(const CKeyboard&, KeyScanCode::Value, bool)>;
    using MouseButtonEvent = Base::CEvent<bool(const CMouse&, MouseButton::Type, bool)>;
    using MouseMoveEvent = Base::CEvent<bool(const CMouse&, const Maths::C2DVector<float>&, bool)>;
    using MouseWheelEvent = Base::CEvent<bool(const CMouse&, float, bool)>;

    // The frame time handed to the first update, in microseconds.
    static constexpr uint64_t FirstFrameTime = 16;
    // Longer frames are updated as if they had lasted this long, so one stall
    // does not throw every moving thing across the screen.
    static constexpr float MaxFrameDelta = 0.0667f;
    // The widest and tallest window the windowing system opens; "-width" and
    // "-height" beyond it are refused like any other bad size.
    static constexpr int32_t MaxWindowSize = 16384;

    // The newest application becomes the one GetApplication returns, until it
    // is destroyed. A new application starts with the quit flag clear.
    CApplication();
    // Frees whatever Release did not (a run that ended with a non-zero code),
    // in the same order: the rest of the release chain.
    ~CApplication() override;

    static CApplication* GetInstance();
    static void DestroyInstance();
    // The only way to end the frame loop; Run returns the code.
    static void Quit(int32_t _ExitCode);
    // The run's code when -datadir names no folder: said, and nothing starts.
    static constexpr int32_t ExitMissingDataFolder = 2;
    static bool IsQuitting();

    virtual int32_t Run();
    // Always true.
    virtual bool Init(const Base::CString& _strTitle, const Base::CString& _strApplicationName,
                      int32_t _X, int32_t _Y, int32_t _Width, int32_t _Height,
                      const Base::CBuffer& _CommandLine);
    // Runs the release chain: the layers' steps and the sound player's, the
    // announcement, then everything else in its stage's order.
    virtual void Release();
    virtual CSoundPlayer* CreateSoundPlayer();
    // Reads the command line with the "arguments" file's text appended; the
    // layers above read their own words from that same text.
    virtual void ParseCommandLine(const Base::CBuffer& _CommandLine);
    // The command line as the last parse read it, the file's text included.
    const Base::CBuffer& GetExtendedCommandLine() const { return m_ExtendedCommandLine; }
    // Called once, when the last init action has run.
    virtual void OnStarted() {}
    virtual void Update(float _fDeltaTime);
    // Hands the ordered queue to the initializer, first action on top.
    virtual void RegisterInitActions();

    // One frame: update with the clamped duration of the previous frame,
    // render, measure.
    void Step();
    // The caller sets the action's parameter block first. Takes ownership.
    void AddInitAction(CInitAction* _pAction);
    // Makes the main actor the root of the update.
    void OnInitActionsDone();
    // The scene and GUI viewports over the application's size (fitted to the
    // back buffer when that differs), then the renderer's full-screen and
    // vertical-sync settings from the command line.
    void CreateRenderTargets();
    // The renderer's own: the renderer's release step lets go of them.
    void ForgetRenderTargets();
    // Where start-up steps, and the layers above the engine, leave what undoes
    // their work.
    CReleaseChain& GetReleaseChain() { return m_ReleaseChain; }

    // Input from the devices: the GUI sees each call first, then the
    // application's event is raised with whether the GUI took it.
    bool OnMouseButtonDown(const CMouse& _Mouse, MouseButton::Type _Button) override;
    bool OnMouseButtonUp(const CMouse& _Mouse, MouseButton::Type _Button) override;
    bool OnMouseMove(const CMouse& _Mouse, const Maths::C2DVector<float>& _Delta) override;
    bool OnMouseWheel(const CMouse& _Mouse, float _fDelta) override;
    bool OnKeyDown(const CKeyboard& _Keyboard, KeyScanCode::Value _Key) override;
    bool OnKeyUp(const CKeyboard& _Keyboard, KeyScanCode::Value _Key) override;
    bool OnKeyHeld(const CKeyboard& _Keyboard, KeyScanCode::Value _Key) override;
    bool OnChar(const CKeyboard& _Keyboard, unsigned char _Char) override;
    // Offered each key call before anyone: true keeps the key for the
    // application (a chord of its own), and then neither the GUI nor any
    // subscriber of the key events, scripts included, hears it. None here.
    virtual bool TakeOwnKey(const CKeyboard& /*_Keyboard*/, KeyScanCode::Value /*_Key*/, KeyCall::Value /*_Call*/)
    {
        return false;
    }
    void OnFocusLost() override { m_bHasFocus = false; }
    void OnFocusGained() override { m_bHasFocus = true; }

    void RegisterToEventKeyDown(KeyEvent::Subscriber* _pS) { m_KeyDownEvent.AddSubscriber(_pS); }
    void UnregisterFromEventKeyDown(KeyEvent::Subscriber* _pS) { m_KeyDownEvent.RemoveSubscriber(_pS); }
    void RegisterToEventKeyUp(KeyEvent::Subscriber* _pS) { m_KeyUpEvent.AddSubscriber(_pS); }
    void UnregisterFromEventKeyUp(KeyEvent::Subscriber* _pS) { m_KeyUpEvent.RemoveSubscriber(_pS); }
    void RegisterToEventKeyHeld(KeyEvent::Subscriber* _pS) { m_KeyHeldEvent.AddSubscriber(_pS); }
    void UnregisterFromEventKeyHeld(KeyEvent::Subscriber* _pS) { m_KeyHeldEvent.RemoveSubscriber(_pS); }
    void RegisterToEventMouseButtonDown(MouseButtonEvent::Subscriber* _pS) { m_MouseButtonDownEvent.AddSubscriber(_pS); }
    void UnregisterFromEventMouseButtonDown(MouseButtonEvent::Subscriber* _pS) { m_MouseButtonDownEvent.RemoveSubscriber(_pS); }
    void RegisterToEventMouseButtonUp(MouseButtonEvent::Subscriber* _pS) { m_MouseButtonUpEvent.AddSubscriber(_pS); }
    void UnregisterFromEventMouseButtonUp(MouseButtonEvent::Subscriber* _pS) { m_MouseButtonUpEvent.RemoveSubscriber(_pS); }
    void RegisterToEventMouseMove(MouseMoveEvent::Subscriber* _pS) { m_MouseMoveEvent.AddSubscriber(_pS); }
    void UnregisterFromEventMouseMove(MouseMoveEvent::Subscriber* _pS) { m_MouseMoveEvent.RemoveSubscriber(_pS); }
    void RegisterToEventMouseWheel(MouseWheelEvent::Subscriber* _pS) { m_MouseWheelEvent.AddSubscriber(_pS); }
    void UnregisterFromEventMouseWheel(MouseWheelEvent::Subscriber* _pS) { m_MouseWheelEvent.RemoveSubscriber(_pS); }

    Base::CActor* GetRootActor() const { return m_pRootActor; }
    CMainActor* GetMainActor() const { return m_pMainActor.get(); }
    CAppInitializer* GetAppInitializer() const { return m_pAppInitializer.get(); }
    CLocalizer* GetLocalizer() const { return m_pLocalizer.get(); }
    CSoundPlayer* GetSoundPlayer() const { return m_pSoundPlayer; }
    CDebugDisplay* GetDebugDisplay() const { return m_pDebugDisplay.get(); }
    CAnimationPlayer* GetAnimationPlayer() const { return m_pAnimationPlayer; }
    CRtcPlayer* GetRtcPlayer() const { return m_pRtcPlayer; }
    CVfxManager* GetVfxManager() const { return m_pVfxManager; }
    IGuiManager* GetGuiManager() const { return m_pGuiManager; }
    CRenderer* GetRenderer() const { return m_pRenderer.get(); }
    CRenderTarget* GetSceneRenderTarget() const { return m_pSceneRenderTarget; }
    CRenderTarget* GetGuiRenderTarget() const { return m_pGuiRenderTarget; }
    Base::CCommandInterpreter* GetCommandInterpreter() const { return m_pCommandInterpreter; }
    CDisplayTree* GetDisplayTree() const { return m_pDisplayTree.get(); }
    CSystem* GetSystem() const { return m_pSystem.get(); }
    CInputManager* GetInputManager() const { return m_pInputManager.get(); }
    IAdsManager* GetAdsManager() const { return m_pAdsManager.get(); }
    // Null until the game layer's network step ran.
    Base::CNetworkManager* GetNetworkManager() const { return m_pNetworkManager.get(); }
    // Created inactive under the main actor, which owns it; nothing in the
    // game starts it.
    CAutoUpdater* GetAutoUpdater() const { return m_pAutoUpdater; }
    uint32_t GetLogSystem() const { return m_LogSystem; }
    const Base::CString& GetTitle() const { return m_strTitle; }
    const Base::CString& GetApplicationName() const { return m_strApplicationName; }
    const Base::CString& GetVersion() const { return m_strVersion; }
    const Base::CString& GetRendererName() const { return m_strRendererName; }
    const Base::CString& GetUserDataFolder() const { return m_strUserDataFolder; }
    int32_t GetX() const { return m_X; }
    int32_t GetY() const { return m_Y; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetRequestedWidth() const { return m_RequestedWidth; }
    int32_t GetRequestedHeight() const { return m_RequestedHeight; }
    Language::Type GetForcedLanguage() const { return m_ForcedLanguage; }
    bool IsFullScreen() const { return m_bFullScreen; }
    bool IsVSync() const { return m_bVSync; }
    // Frames that repeat the last one are then not drawn again (see
    // CRenderer::SetKeepUnchangedFrames); applied when the renderer starts.
    // Off by default: tests count the presents of every frame.
    void SetKeepUnchangedFrames(bool _bKeep) { m_bKeepUnchangedFrames = _bKeep; }
    bool HasFocus() const { return m_bHasFocus; }
    uint64_t GetTotalTime() const { return m_TotalTime; }
    // How many frames Render has shown; the number of the frame on screen.
    uint32_t GetFramesShown() const { return m_uFramesShown; }
    uint64_t GetFrameCount() const { return m_FrameCount; }
    // None while there is no resource manager.
    ResourceCheck::Type GetResourceCheck() const;

    // Requests the texts of that file for the localizer, in the operating
    // system's language; nothing without a resource manager and a localizer.
    void LoadLocalizedTexts(const Base::CFileName& _FileName);
    void SetVersion(const Base::CString& _strVersion) { m_strVersion = _strVersion; }
    void SetUserDataFolder(const Base::CString& _strFolder) { m_strUserDataFolder = _strFolder; }
    // A loaded save carries its play time over this way.
    void SetTotalTimeAtLeast(uint64_t _TotalTime);
    void SetFullScreen(bool _bFullScreen);
    void SetTextInputActive(bool _bActive);
    // Nothing starts an update from here.
    void AutoUpdate() {}

protected:
    // Draws the frame; skips whatever does not exist yet.
    virtual void Render();
    // The file whose text is appended to the command line: "arguments" beside
    // the program, never in the working folder, so a file planted where the
    // program is started cannot change how it runs.
    virtual Base::CString GetArgumentsFileName() const;
    // The frame counter and frame rate lines, while the debug display shows.
    void RefreshFrameLines(float _fDeltaTime);
    void Log(const Base::CString& _strText, int32_t _iLevel = 0) const;

    // Not owned: the initializer during start-up, the main actor after it.
    Base::CActor* m_pRootActor = nullptr;
    // Not owned: the game layer sets and keeps it.
    CCamera* m_pSceneCamera = nullptr;
    // Declared in start-up order: whatever no release step took is destroyed
    // in the release order too.
    std::unique_ptr<IAdsManager> m_pAdsManager;
    std::unique_ptr<CAppInitializer> m_pAppInitializer;
    std::unique_ptr<CSystem> m_pSystem;
    std::unique_ptr<CRenderer> m_pRenderer;
    std::unique_ptr<CDisplayTree> m_pDisplayTree;
    std::unique_ptr<CInputManager> m_pInputManager;
    // Reached by everyone else through Engine::GetResourceManager.
    std::unique_ptr<CResourceManager> m_pResourceManager;
    std::unique_ptr<CDebugDisplay> m_pDebugDisplay;
    std::unique_ptr<Base::CNetworkManager> m_pNetworkManager;
    std::unique_ptr<CMainActor> m_pMainActor;
    std::unique_ptr<CLocalizer> m_pLocalizer;
    std::unique_ptr<CCamera2D> m_pCamera2D;
    // Not owned: the main actor's children, deleted by their release steps
    // or with it.
    CAnimationPlayer* m_pAnimationPlayer = nullptr;
    CRtcPlayer* m_pRtcPlayer = nullptr;
    CVfxManager* m_pVfxManager = nullptr;
    Base::CCommandInterpreter* m_pCommandInterpreter = nullptr;
    CSoundPlayer* m_pSoundPlayer = nullptr;
    // Not owned: the actor tree holds it, the game layer's release step
    // takes it out.
    IGuiManager* m_pGuiManager = nullptr;
    uint32_t m_LogSystem = 0;
    // The renderer's: they go with it.
    CRenderTarget* m_pSceneRenderTarget = nullptr;
    CRenderTarget* m_pGuiRenderTarget = nullptr;
    CMouse m_Mouse;
    uint64_t m_FrameCount = 0;
    uint64_t m_LastTime = 0;
    uint64_t m_FrameTime = FirstFrameTime;
    uint64_t m_TotalTime = 0;
    uint32_t m_uFramesShown = 0;
    float m_fFPS = 0.0f;
    float m_fFPSTimer = 0.0f;
    // Where the two lines were written in the debug display, all bits set
    // until they exist; kept so the same lines are refreshed.
    uint32_t m_FrameLine = 0xFFFFFFFFu;
    uint32_t m_FPSLine = 0xFFFFFFFFu;
    Base::CString m_strTitle;
    Base::CString m_strApplicationName;
    Base::CString m_strVersion;
    Base::CString m_strUserDataFolder;
    int32_t m_X = 0;
    int32_t m_Y = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    CAutoUpdater* m_pAutoUpdater = nullptr;
    int32_t m_RequestedWidth = 0;
    int32_t m_RequestedHeight = 0;
    Base::CString m_strRendererName;
    Base::CBuffer m_ExtendedCommandLine;
    Language::Type m_ForcedLanguage = Language::None;
    bool m_bFullScreen = true;
    bool m_bVSync = true;
    bool m_bKeepUnchangedFrames = false;
    bool m_bHasFocus = true;
    KeyEvent m_KeyDownEvent;
    KeyEvent m_KeyUpEvent;
    KeyEvent m_KeyHeldEvent;
    MouseButtonEvent m_MouseButtonDownEvent;
    MouseButtonEvent m_MouseButtonUpEvent;
    MouseMoveEvent m_MouseMoveEvent;
    MouseWheelEvent m_MouseWheelEvent;
    std::list<CInitAction*> m_InitActions;

private:
    // Brings this frame's mouse position from the window to the logical
    // screen once, through the placement the viewports draw with, and a
    // delta given with it always.
    void ScaleMouse(const CMouse& _Mouse, Maths::C2DVector<float>* _pDelta) const;
    // Reads a size option's value; 0 and words that are not a number are
    // refused, since every later division by the size would fail, and so is
    // a size no window can have.
    void ReadSize(const Base::CString& _strOption, const Base::CString& _strValue, int32_t& _Size);
    // The release steps of what the application makes itself.
    void AddOwnReleaseSteps();

    CApplication* m_pPrevious = nullptr;
    CReleaseChain m_ReleaseChain;
};

// Null while no application exists.
CApplication* GetApplication();
} // namespace Engine
