// The system over the desktop this program runs on: an SDL window and event
// pump, the XDG data folder, the locale's language, xdg-open for web
// addresses, and fault signals reported with their call stack in the log.
// Constructing it installs the fault report and the error box.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/app/System.h"

struct SDL_Window;

namespace Platform::SDL
{
class CWindow;
} // namespace Platform::SDL

namespace Platform::Posix
{
class CFolderLock;
} // namespace Platform::Posix

namespace Engine
{
class CWin32System : public CSystem
{
    BASE_DECLARE_TYPE(CWin32System, CSystem)
public:
    CWin32System();
    // Closes the main window; the fault report and the error box go with the
    // last system.
    ~CWin32System() override;

    CSysConsole* CreateConsole() override;
    void CreateMainWindow(const Base::CString& _strTitle, int32_t _X, int32_t _Y, int32_t _Width,
                          int32_t _Height) override;
    CRenderer* CreateRenderer(const Maths::C2DVector<uint32_t>& _LogicalSize,
                              const Maths::C2DVector<uint32_t>& _BackBufferSize,
                              bool _bFullScreen) override;
    void DestroyRenderer(CRenderer*& _pRenderer) override;
    CInputManager* CreateInputManager() override;
    // Null: there is no network layer to create yet.
    Base::CNetworkManager* CreateNetworkManager() override;
    // 0 when the display does not say.
    int32_t GetDesktopWidth() override;
    int32_t GetDesktopHeight() override;
    // Asked once; the answer is kept while it is a valid folder.
    Base::CDirName GetUserFolder() override;
    void ShowSystemCursor() override;
    void HideSystemCursor() override;
    Language::Type GetOSLanguage() override;
    // Only "http://" addresses are opened, and only without blanks or control
    // characters; the address reaches the opener as one argument, never
    // through a shell.
    void OpenURL(const Base::CString& _strURL) override;
    bool SelectRenderer(const Base::CString& _strName) override;

    // Takes the user folder for this run: one copy of the game per folder,
    // so two never write the same saves. Held until the system goes (or the
    // process ends, however it ends). False, with the reason, when another
    // copy holds it (_bHeldElsewhere) or nothing can be locked.
    bool LockUserFolder(const std::string& _strFolder, std::string& _strProblem, bool& _bHeldElsewhere);

    // 0 until the main window exists.
    uint32_t GetMainWindowID() const { return m_MainWindowID; }
    Platform::SDL::CWindow* GetMainWindow() const { return m_pMainWindow; }
    // What the renderer presents into; null without a main window.
    SDL_Window* GetMainSDLWindow() const;
    bool IsOpenGLSelected() const { return m_bOpenGL; }

    // The report's first line for a fault with the desktop's exception code;
    // empty for a code it has no name for.
    static Base::CString DescribeException(uint32_t _uCode, uintptr_t _uInstruction,
                                           uintptr_t _uAddress, bool _bWrite);

private:
    uint32_t m_MainWindowID = 0;
    bool m_bOpenGL = false;
    Base::CDirName m_UserFolder;
    Platform::SDL::CWindow* m_pMainWindow = nullptr;
    std::unique_ptr<Platform::Posix::CFolderLock> m_pUserFolderLock;
};
} // namespace Engine
