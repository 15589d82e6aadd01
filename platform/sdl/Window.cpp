#include "platform/sdl/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sdl/ForeignDestroy.h"
#include "platform/sdl/X11Library.h"

namespace Platform::SDL
{
namespace
{
// Every window object, oldest first; one thread only.
std::vector<CWindow*>& GetWindows()
{
    static std::vector<CWindow*> s_Windows;
    return s_Windows;
}
bool IsEmpty(const char* _szText)
{
    return _szText == nullptr || _szText[0] == '\0';
}

constexpr const char* kHeadlessAdvice = "; to run without a display, set SDL_VIDEODRIVER=offscreen";
} // namespace

std::string CWindow::DescribeMissingDisplay(const char* _szRequestedDriver, const char* _szDisplay,
                                            const char* _szWaylandDisplay, const char* _szChosenDriver)
{
    if (!IsEmpty(_szRequestedDriver))
        return std::string();
    if (_szChosenDriver == nullptr)
    {
        if (!IsEmpty(_szDisplay) || !IsEmpty(_szWaylandDisplay))
            return std::string();
        return std::string("no display was found (DISPLAY and WAYLAND_DISPLAY are not set)") + kHeadlessAdvice;
    }
    if (std::strcmp(_szChosenDriver, "offscreen") != 0 && std::strcmp(_szChosenDriver, "dummy") != 0)
        return std::string();
    return std::string("no display could be reached (SDL fell back to its \"") + _szChosenDriver +
           "\" driver)" + kHeadlessAdvice;
}

CWindow::CWindow(const std::string& _strTitle, int32_t _iX, int32_t _iY, int32_t _iWidth,
                 int32_t _iHeight, bool _bOpenGL)
{
    // Checked before SDL starts: its probing of the drivers that cannot work
    // prints messages about them that only mislead, and without a screen it
    // settles on a driver nobody sees, so the program would run unseen.
    const char* szRequested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    m_strError = DescribeMissingDisplay(szRequested, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), nullptr);
    if (!m_strError.empty())
        return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        m_strError = std::string("no display could be opened (") + SDL_GetError() + ")" + kHeadlessAdvice;
        return;
    }
    m_bVideoStarted = true;
    const char* szChosen = SDL_GetCurrentVideoDriver();
    m_strError = DescribeMissingDisplay(szRequested, nullptr, nullptr, szChosen != nullptr ? szChosen : "");
    if (!m_strError.empty())
        return;
    m_pWindow = SDL_CreateWindow(_strTitle.c_str(), _iX, _iY, _iWidth, _iHeight,
                                 SDL_WINDOW_SHOWN | (_bOpenGL ? SDL_WINDOW_OPENGL : 0));
    if (m_pWindow == nullptr)
    {
        m_strError = SDL_GetError();
        return;
    }
    m_uID = SDL_GetWindowID(m_pWindow);
    m_bOpenGL = _bOpenGL;
    GetWindows().push_back(this);
    WatchForForeignDestroy(m_pWindow, m_uID);
}

CWindow::~CWindow()
{
    Destroy();
    if (m_pClosedWindow != nullptr)
        DestroyWatchedWindow(m_pClosedWindow, m_uID);
    m_pClosedWindow = nullptr;
    std::vector<CWindow*>& Windows = GetWindows();
    Windows.erase(std::remove(Windows.begin(), Windows.end(), this), Windows.end());
    if (m_bVideoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void CWindow::Destroy()
{
    if (m_pWindow == nullptr)
        return;
    if (m_bOpenGL)
    {
        // An OpenGL context may still draw into the window: destroying the
        // window under it leaves the driver a dangling surface (a crash, or
        // a hang while it works off what it queued). Closed, the window is
        // only hidden; it goes with this object, after the context.
        HideWatchedWindow(m_pWindow, m_uID);
        m_pClosedWindow = m_pWindow;
        m_pWindow = nullptr;
        return;
    }
    // SDL keeps a window's renderer alive after the window, pointing at a
    // drawing context that no longer exists: whoever presented into it would
    // crash on the next frame. The renderer goes first; presenters notice the
    // window is gone and forget it.
    if (SDL_Renderer* pRenderer = SDL_GetRenderer(m_pWindow))
        SDL_DestroyRenderer(pRenderer);
    DestroyWatchedWindow(m_pWindow, m_uID);
    m_pWindow = nullptr;
}

void CWindow::MoveFrameTo(int32_t _iX, int32_t _iY)
{
    if (m_pWindow == nullptr)
        return;
    int iTop = 0;
    int iLeft = 0;
    // Until the window manager has framed the window the borders are unknown,
    // and the client area goes to the position itself.
    if (SDL_GetWindowBordersSize(m_pWindow, &iTop, &iLeft, nullptr, nullptr) != 0)
        iTop = iLeft = 0;
    SDL_SetWindowPosition(m_pWindow, _iX + iLeft, _iY + iTop);
}

void CWindow::SetFullScreen(bool _bFullScreen)
{
    if (m_pWindow != nullptr)
        SDL_SetWindowFullscreen(m_pWindow, _bFullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool CWindow::SetIconFromFile(const std::string& _strFileName)
{
    if (m_pWindow == nullptr)
        return false;
    SDL_Surface* pIcon = SDL_LoadBMP(_strFileName.c_str());
    if (pIcon == nullptr)
        return false;
    SDL_SetWindowIcon(m_pWindow, pIcon);
    SDL_FreeSurface(pIcon);
    return true;
}

bool CWindow::SetIcon(const uint32_t* _pPixels, int32_t _iWidth, int32_t _iHeight)
{
    if (m_pWindow == nullptr || _pPixels == nullptr || _iWidth <= 0 || _iHeight <= 0)
        return false;
    // SDL only reads the pixels: the surface borrows them.
    SDL_Surface* pIcon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(_pPixels), _iWidth, _iHeight, 32,
                                                            _iWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (pIcon == nullptr)
        return false;
    SDL_SetWindowIcon(m_pWindow, pIcon);
    SDL_FreeSurface(pIcon);
    return true;
}

CWindow* CWindow::Find(uint32_t _uID)
{
    for (CWindow* pWindow : GetWindows())
    {
        if (pWindow->m_uID == _uID && pWindow->IsOpen())
            return pWindow;
    }
    return nullptr;
}

uint32_t CWindow::GetMainID()
{
    for (CWindow* pWindow : GetWindows())
    {
        if (pWindow->IsOpen())
            return pWindow->m_uID;
    }
    return 0;
}

bool CWindow::GetDesktopSize(int32_t& _iWidth, int32_t& _iHeight)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_DisplayMode Mode;
    const bool bKnown = SDL_GetDesktopDisplayMode(0, &Mode) == 0;
    if (bKnown)
    {
        _iWidth = Mode.w;
        _iHeight = Mode.h;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return bKnown;
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace
{
bool s_bXRequestFailed = false;

int NoteXError(Display*, XErrorEvent*)
{
    s_bXRequestFailed = true;
    return 0;
}

// The window named by _Owner's property _Name (of type window); 0 when there
// is none, or when asking failed (the owner does not exist).
Window ReadWindowProperty(const SX11Library& _X11, Display* _pDisplay, Window _Owner, Atom _Name)
{
    Atom Type = None;
    int iFormat = 0;
    unsigned long uCount = 0;
    unsigned long uLeft = 0;
    unsigned char* pData = nullptr;
    // A window that is gone answers with an error, which by default would
    // end the program: here it only means no answer.
    s_bXRequestFailed = false;
    const SX11Library::ErrorHandler pPrevious = _X11.m_pSetErrorHandler(&NoteXError);
    const int iResult = _X11.m_pGetWindowProperty(_pDisplay, _Owner, _Name, 0, 1, False, XA_WINDOW, &Type, &iFormat,
                                                  &uCount, &uLeft, &pData);
    _X11.m_pSetErrorHandler(pPrevious);
    Window Named = 0;
    if (!s_bXRequestFailed && iResult == Success && Type == XA_WINDOW && iFormat == 32 && uCount == 1 &&
        pData != nullptr)
        Named = static_cast<Window>(*reinterpret_cast<const unsigned long*>(pData));
    if (pData != nullptr)
        _X11.m_pFree(pData);
    return Named;
}
} // namespace
#endif

bool CWindow::IsFullScreenManaged(SDL_Window* _pWindow)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* pDisplay = nullptr;
    Window NativeWindow = 0;
    const SX11Library& X11 = GetX11Library();
    if (!GetX11Window(_pWindow, pDisplay, NativeWindow) || !X11.IsLoaded())
        return true;
    // A window manager that follows the desktop conventions names a window
    // of its own on the root window, and that window names itself; one that
    // has ended may leave the root's property behind. The name's atom exists
    // once one ever did.
    const Atom Check = X11.m_pInternAtom(pDisplay, "_NET_SUPPORTING_WM_CHECK", True);
    if (Check == None)
        return false;
    const Window Manager = ReadWindowProperty(X11, pDisplay, X11.m_pDefaultRootWindow(pDisplay), Check);
    return Manager != 0 && ReadWindowProperty(X11, pDisplay, Manager, Check) == Manager;
#else
    (void)_pWindow;
    return true;
#endif
}

void CWindow::ShowCursor(bool _bShow)
{
    // Without a video subsystem there is no pointer to show or hide.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_ShowCursor(_bShow ? SDL_ENABLE : SDL_DISABLE);
}
} // namespace Platform::SDL
