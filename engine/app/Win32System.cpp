/*
 * Connects the engine's system interface to the desktop: it opens the main window, makes the
 * renderer and the input manager for it, and answers for desktop size, data folder and language.
 * The window must come first, since the renderer takes its SDL window and the input manager its
 * ID. The crash handler and the error box serve the whole process, so they are counted over all
 * systems: the first one installs them and the last one takes them away.
 */
#include "engine/app/Win32System.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/PlatformNames.h"
#include "base/Logger.h"
#include "base/NetworkManager.h"
#include "engine/app/StackWalker.h"
#include "engine/render/D3D9Renderer.h"
#include "engine/app/Win32Console.h"
#include "engine/app/Win32InputManager.h"
#include "engine/render/OpenGLRenderer.h"
#include "platform/gl/Context.h"
#include "platform/posix/CrashHandler.h"
#include "platform/posix/FolderLock.h"
#include "platform/posix/Folders.h"
#include "platform/posix/Launcher.h"
#include "platform/posix/Locale.h"
#include "platform/sdl/MessageBox.h"
#include "platform/sdl/ProgramIcon.h"
#include "platform/sdl/Window.h"

namespace Engine
{
namespace
{
// Number of living systems; the process-wide handlers change only when it leaves 0 or returns to
// it.
int s_iSystemCount = 0;
// The error box in use before the first system, kept so that the last one can put it back.
Base::ErrorBoxHandler s_pPreviousErrorBox = nullptr;

void ReportFault(const Platform::Posix::SCrashInfo& _Info)
{
    Base::CLogger& Logger = Base::CLogger::GetInstance();
    // A code without a name gives an empty text, so for such a fault only the line break is logged
    // before the dump.
    const Base::CString strMessage = CWin32System::DescribeException(
        _Info.m_uExceptionCode, _Info.m_uInstruction, _Info.m_uAddress, _Info.m_bWrite);
    Logger.Log(strMessage + "\n", Base::LogLevel::Error, Base::CLogger::GetDefaultLogID());
    Logger.Log("Error Dump:", Base::LogLevel::Information, 0);
    CStackWalker Walker;
    Walker.ShowCallstack(_Info.m_uInstruction);
}

// The names of a web address that reach the opener unchanged must not be
// able to split into several arguments or carry terminal controls.
bool HasBlankOrControl(const Base::CString& _strURL)
{
    for (char c : _strURL)
    {
        // Compared as unsigned because a plain char may be signed: a UTF-8 byte such as 0xC3 would
        // then be negative and pass for a control character.
        const unsigned char uc = static_cast<unsigned char>(c);
        if (uc <= 0x20 || uc == 0x7F)
            return true;
    }
    return false;
}
} // namespace

CWin32System::CWin32System()
{
    if (s_iSystemCount++ == 0)
    {
        Platform::Posix::InstallCrashHandler(&ReportFault);
        s_pPreviousErrorBox = Base::SetErrorBoxHandler(&Platform::SDL::ShowErrorBox);
    }
}

CWin32System::~CWin32System()
{
    // The window goes while the crash handler and the error box are still installed, so trouble in
    // closing it can still be reported.
    delete m_pMainWindow;
    m_pMainWindow = nullptr;
    if (--s_iSystemCount == 0)
    {
        Platform::Posix::UninstallCrashHandler();
        Base::SetErrorBoxHandler(s_pPreviousErrorBox);
        s_pPreviousErrorBox = nullptr;
    }
}

Base::CString CWin32System::DescribeException(uint32_t _uCode, uintptr_t _uInstruction,
                                              uintptr_t _uAddress, bool _bWrite)
{
    using namespace Platform::Posix::ExceptionCode;
    switch (_uCode)
    {
    case DatatypeMisalignment:
        return "STATUS_DATATYPE_MISALIGNMENT";
    case Breakpoint:
        return "STATUS_BREAKPOINT";
    case SingleStep:
        return "STATUS_SINGLE_STEP";
    case AccessViolation:
    {
        // At least eight hexadecimal digits; 64-bit addresses take more.
        char szText[160];
        // The longest text, with two 16-digit addresses and "write", has 94 characters, so the
        // buffer never cuts it. A read of address 0x10 ends in "trying to read address
        // 0x00000010".
        std::snprintf(szText, sizeof(szText),
                      "ACCESS_VIOLATION (0x%08" PRIx32 ") at 0x%08" PRIxPTR " trying to %s address 0x%08" PRIxPTR,
                      _uCode, _uInstruction, _bWrite ? "write" : "read", _uAddress);
        return szText;
    }
    case IllegalInstruction:
        return "STATUS_ILLEGAL_INSTRUCTION";
    case FloatDivideByZero:
        return "STATUS_FLOAT_DIVIDE_BY_ZERO";
    case FloatOverflow:
        return "STATUS_FLOAT_OVERFLOW";
    case FloatUnderflow:
        return "STATUS_FLOAT_UNDERFLOW";
    case IntegerDivideByZero:
        return "STATUS_INTEGER_DIVIDE_BY_ZERO";
    case IntegerOverflow:
        return "STATUS_INTEGER_OVERFLOW";
    case PrivilegedInstruction:
        return "STATUS_PRIVILEGED_INSTRUCTION";
    case FatalAppExit:
        return "STATUS_FATAL_APP_EXIT";
    default:
        return Base::CString();
    }
}

CSysConsole* CWin32System::CreateConsole()
{
    // A second call replaces the console, so a pointer from an earlier call must not be used
    // afterwards.
    delete m_pConsole;
    m_pConsole = new CWin32Console();
    return m_pConsole;
}

void CWin32System::CreateMainWindow(const Base::CString& _strTitle, int32_t _X, int32_t _Y,
                                    int32_t _Width, int32_t _Height)
{
    // A second window would leave the input manager and the renderer on the
    // first: the first stays the main window.
    if (m_MainWindowID != 0)
    {
        Base::AssertMsg(false, "m_MainWindowID == 0", "A main window has already been created", "", 0);
        return;
    }
    // SDL fixes a window's pixel format when it creates the window, so the OpenGL attributes have
    // to be set before that.
    if (m_bOpenGL)
        Platform::GL::CContext::SetWindowAttributes();
    auto* pWindow = new Platform::SDL::CWindow(_strTitle, _X, _Y, _Width, _Height, m_bOpenGL);
    if (!pWindow->IsOpen())
    {
        // Built before the delete below, since the error text is asked from the window.
        const Base::CString strMessage =
            Base::CString::Format("The window could not be opened at %dx%d: ", _Width, _Height) +
            Base::CString(pWindow->GetError());
        Base::CLogger::GetInstance().Log(strMessage, Base::LogLevel::CriticalError, 0);
        delete pWindow;
        // Nothing draws, reads input or quits on a close without the window:
        // running on would only spin.
        Base::FatalError("pWindow->IsOpen()", strMessage.c_str());
    }
    // Pointer and ID are set only once the window is open: the other methods take a nonzero ID as
    // the sign that there is a main window.
    m_pMainWindow = pWindow;
    m_MainWindowID = pWindow->GetID();
    const std::vector<uint32_t> Icon = Platform::SDL::MakeProgramIcon(Platform::SDL::ProgramIconSize);
    m_pMainWindow->SetIcon(Icon.data(), Platform::SDL::ProgramIconSize, Platform::SDL::ProgramIconSize);
    // The position asked for in _X and _Y lasts only until here, and this one until the renderer
    // places the window at its first present.
    m_pMainWindow->MoveFrameTo(0, 0);
}

SDL_Window* CWin32System::GetMainSDLWindow() const
{
    return m_pMainWindow != nullptr ? m_pMainWindow->GetSDLWindow() : nullptr;
}

// Tries the selected back end first and falls back to Direct3D 9. The fallback covers only a
// CException from the OpenGL constructor: Init runs outside the try block, so what it throws
// reaches the caller, as does a failure of the Direct3D 9 constructor.
CRenderer* CWin32System::CreateRenderer(const Maths::C2DVector<uint32_t>& _LogicalSize,
                                        const Maths::C2DVector<uint32_t>& _BackBufferSize,
                                        bool _bFullScreen)
{
    Base::AssertMsg(m_MainWindowID != 0, "m_MainWindowID != 0",
                    "A main window has to be created before you can create a renderer", "", 0);
    // A device needs the window it presents into.
    if (GetMainSDLWindow() == nullptr)
        return nullptr;
    // The renderer places the window itself at its first present, full screen
    // or framed, after fitting the back buffer to the desktop.
    CRenderer* pRenderer = nullptr;
    if (m_bOpenGL)
    {
        try
        {
            pRenderer = new CWOpenGLRenderer(GetMainSDLWindow(), _LogicalSize, _BackBufferSize, _bFullScreen);
        }
        catch (const Base::CException& Exception)
        {
            // A driver without what the back end needs still gets a picture,
            // through the default renderer.
            Base::CLogger::GetInstance().Log("OpenGL renderer unavailable (" + Exception.GetMessage() +
                                                 "), using Direct3D 9 instead",
                                             Base::LogLevel::Warning);
        }
    }
    // A constructor that throws leaves pRenderer null, because the assignment never happens. One
    // test therefore serves both the failed OpenGL attempt and the case where OpenGL was not
    // selected.
    if (pRenderer == nullptr)
        pRenderer = new CD3D9Renderer(GetMainSDLWindow(), _LogicalSize, _BackBufferSize, _bFullScreen);
    pRenderer->Init();
    return pRenderer;
}

void CWin32System::DestroyRenderer(CRenderer*& _pRenderer)
{
    // The pointer comes by reference so that the caller's own copy is cleared along with the
    // object. Null is accepted, as delete ignores it.
    delete _pRenderer;
    _pRenderer = nullptr;
}

CInputManager* CWin32System::CreateInputManager()
{
    Base::AssertMsg(m_MainWindowID != 0, "m_MainWindowID != 0",
                    "A main window has to be created before you can create an inputmanager", "", 0);
    return new CWin32InputManager(m_MainWindowID);
}

Base::CNetworkManager* CWin32System::CreateNetworkManager()
{
    return new Base::CWin32NetworkManager();
}

int32_t CWin32System::GetDesktopWidth()
{
    // Preset to 0, which is what the caller gets when the query leaves the sizes alone.
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    Platform::SDL::CWindow::GetDesktopSize(iWidth, iHeight);
    return iWidth;
}

int32_t CWin32System::GetDesktopHeight()
{
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    Platform::SDL::CWindow::GetDesktopSize(iWidth, iHeight);
    return iHeight;
}

Base::CDirName CWin32System::GetUserFolder()
{
    // Only a valid folder with a path counts as an answer; after anything else the next call asks
    // the platform again.
    if (m_UserFolder.IsValid() && !m_UserFolder.GetPath().empty())
        return m_UserFolder;
    // The data home's bytes are the platform's: a '%' or a ':' in it, legal
    // here, must not leave the saves relative to wherever the game started.
    m_UserFolder = Base::NameOfPlatformFolder(Platform::Posix::GetDataHome());
    return m_UserFolder;
}

void CWin32System::ShowSystemCursor()
{
    Platform::SDL::CWindow::ShowCursor(true);
}

void CWin32System::HideSystemCursor()
{
    Platform::SDL::CWindow::ShowCursor(false);
}

Language::Type CWin32System::GetOSLanguage()
{
    const std::string strLocale = Platform::Posix::GetMessagesLocale();
    const uint32_t uID = Platform::Posix::LanguageIDFromLocale(strLocale);
    // The ID is laid out as on Windows, with the primary language in the low ten bits and the
    // variant above them. 0x0416, Brazilian Portuguese, gives primary 22 and sub 1.
    const uint32_t uPrimary = uID & 0x3FF;
    const uint32_t uSub = uID >> 10;
    const Base::CString strCodes =
        Base::ConvertToString(uPrimary) + " sub: " + Base::ConvertToString(uSub);
    Base::CLogger::GetInstance().Log("Main OS Language: " + strCodes, Base::LogLevel::Information, 0);
    switch (uPrimary)
    {
    case 12:
        return Language::French;
    case 9:
        return Language::English;
    case 10:
        return Language::Spanish;
    case 7:
        return Language::German;
    case 16:
        return Language::Italian;
    case 19:
        return Language::Dutch;
    case 22:
        // Portuguese of another variant, such as 0x0816 with sub 2, leaves the switch like an
        // unlisted language and ends up as English.
        if (uSub == 1)
            return Language::BrazilianPortuguese;
        break;
    case 29:
        return Language::Swedish;
    default:
        break;
    }
    // A neutral locale asks for no particular language, so it gets English without the assertion
    // that an unlisted language raises below.
    if (Platform::Posix::IsNeutralLocale(strLocale))
        return Language::English;
    const Base::CString strMessage = "OS Language not found in ZR, codes are main: " + strCodes;
    Base::AssertMsg(false, "0", strMessage.c_str(), "", 0);
    return Language::English;
}

void CWin32System::OpenURL(const Base::CString& _strURL)
{
    if (_strURL.compare(0, 7, "http://") != 0)
        return;
    if (HasBlankOrControl(_strURL))
    {
        Base::CLogger::GetInstance().Log(
            "Web address refused: it holds blanks or control characters", Base::LogLevel::Warning, 0);
        return;
    }
    if (!Platform::Posix::Launch("xdg-open", {_strURL}))
        Base::CLogger::GetInstance().Log("Cannot open the web address " + _strURL,
                                         Base::LogLevel::Warning, 0);
}

bool CWin32System::SelectRenderer(const Base::CString& _strName)
{
    // False means that the default renderer is selected, not that something failed. Call this
    // before CreateMainWindow, because the flag decides how the window is opened as well as which
    // renderer is made for it.
    m_bOpenGL = _strName == "OpenGL";
    return m_bOpenGL;
}

bool CWin32System::LockUserFolder(const std::string& _strFolder, std::string& _strProblem, bool& _bHeldElsewhere)
{
    // Cleared first, so the caller can read it even when the lock is already held and Take is not
    // called.
    _bHeldElsewhere = false;
    // Once a lock is held, later calls answer true without looking at _strFolder, so the lock
    // cannot move to another folder.
    if (m_pUserFolderLock == nullptr)
        m_pUserFolderLock = Platform::Posix::CFolderLock::Take(_strFolder, _strProblem, &_bHeldElsewhere);
    return m_pUserFolderLock != nullptr;
}
} // namespace Engine
