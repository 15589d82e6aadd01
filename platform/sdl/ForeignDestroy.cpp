#include "platform/sdl/ForeignDestroy.h"

#include <utility>

#include "platform/sdl/X11Library.h"

namespace Platform::SDL
{
namespace
{
struct SWatched
{
    uint32_t m_uID = 0;
    unsigned long m_uNativeID = 0;
    bool m_bDestroyed = false;
    bool m_bTold = false;
};

// Every window ever watched: errors about one can come after it is gone.
// Few windows are ever made, and the error handler must not allocate.
constexpr size_t MaxWatched = 64;
SWatched s_Watched[MaxWatched];
size_t s_uWatchedCount = 0;

SWatched* FindByID(uint32_t _uID)
{
    for (size_t i = 0; i < s_uWatchedCount; ++i)
    {
        if (s_Watched[i].m_uID == _uID)
            return &s_Watched[i];
    }
    return nullptr;
}

bool s_bImagePutRefused = false;

#if defined(SDL_VIDEO_DRIVER_X11)
SX11Library::ErrorHandler s_pPreviousHandler = nullptr;
// The shared-memory extension's request code on the display, 0 when unknown;
// its image put is its request 3.
int s_iSharedMemoryRequest = 0;
constexpr int SharedMemoryPutImage = 3;

SWatched* FindByNativeID(unsigned long _uNativeID)
{
    for (size_t i = 0; i < s_uWatchedCount; ++i)
    {
        if (s_Watched[i].m_uNativeID == _uNativeID)
            return &s_Watched[i];
    }
    return nullptr;
}

// Runs inside Xlib: only records.
int OnXError(Display* _pDisplay, XErrorEvent* _pError)
{
    SWatched* pWatched = FindByNativeID(_pError->resourceid);
    if (pWatched != nullptr &&
        (pWatched->m_bDestroyed || _pError->error_code == BadWindow || _pError->error_code == BadDrawable))
    {
        pWatched->m_bDestroyed = true;
        return 0;
    }
    if (s_iSharedMemoryRequest != 0 && _pError->request_code == s_iSharedMemoryRequest &&
        _pError->minor_code == SharedMemoryPutImage && _pError->error_code == BadValue)
    {
        s_bImagePutRefused = true;
        return 0;
    }
    return s_pPreviousHandler != nullptr ? s_pPreviousHandler(_pDisplay, _pError) : 0;
}

void InstallErrorHandler(Display* _pDisplay)
{
    const SX11Library& X11 = GetX11Library();
    if (!X11.IsLoaded())
        return;
    // Asked here: a handler must not make requests of its own.
    int iRequest = 0, iEvent = 0, iError = 0;
    if (s_iSharedMemoryRequest == 0 && X11.m_pQueryExtension(_pDisplay, "MIT-SHM", &iRequest, &iEvent, &iError))
        s_iSharedMemoryRequest = iRequest;
    // SDL puts its own handler back when its video ends: each new window
    // checks that this one is still the first asked.
    const SX11Library::ErrorHandler pPrevious = X11.m_pSetErrorHandler(&OnXError);
    if (pPrevious != &OnXError)
        s_pPreviousHandler = pPrevious;
}
#endif
} // namespace

void WatchForForeignDestroy(SDL_Window* _pWindow, uint32_t _uID)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* pDisplay = nullptr;
    Window NativeWindow = 0;
    if (!GetX11Window(_pWindow, pDisplay, NativeWindow))
        return;
    if (FindByID(_uID) == nullptr && s_uWatchedCount < MaxWatched)
    {
        SWatched& Watched = s_Watched[s_uWatchedCount++];
        Watched.m_uID = _uID;
        Watched.m_uNativeID = NativeWindow;
    }
    InstallErrorHandler(pDisplay);
    // The server's notice of a destruction reaches SDL, which has no event
    // of its own for it.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
    (void)_pWindow;
    (void)_uID;
#endif
}

void NoteForeignDestroy(const SDL_Event& _Event)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (_Event.type != SDL_SYSWMEVENT || _Event.syswm.msg == nullptr || _Event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& Native = _Event.syswm.msg->msg.x11.event;
    if (Native.type != DestroyNotify)
        return;
    if (SWatched* pWatched = FindByNativeID(Native.xdestroywindow.window); pWatched != nullptr)
        pWatched->m_bDestroyed = true;
#else
    (void)_Event;
#endif
}

std::vector<uint32_t> TakeForeignlyDestroyed()
{
    std::vector<uint32_t> IDs;
    for (size_t i = 0; i < s_uWatchedCount; ++i)
    {
        SWatched& Watched = s_Watched[i];
        if (Watched.m_bDestroyed && !Watched.m_bTold)
        {
            Watched.m_bTold = true;
            IDs.push_back(Watched.m_uID);
        }
    }
    return IDs;
}

namespace
{
// Before a call that hides a shown window: a destroyed one gets the notice
// SDL waits for. True when the window is one destroyed by someone else.
bool AnswerUnmapWait(SDL_Window* _pWindow, uint32_t _uID)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    const SWatched* pWatched = FindByID(_uID);
    Display* pDisplay = nullptr;
    Window NativeWindow = 0;
    if (pWatched == nullptr || !pWatched->m_bDestroyed || !GetX11Window(_pWindow, pDisplay, NativeWindow))
        return false;
    const SX11Library& X11 = GetX11Library();
    if ((SDL_GetWindowFlags(_pWindow) & SDL_WINDOW_SHOWN) != 0 && X11.IsLoaded())
    {
        XEvent Notice = {};
        Notice.xunmap.type = UnmapNotify;
        Notice.xunmap.display = pDisplay;
        Notice.xunmap.event = NativeWindow;
        Notice.xunmap.window = NativeWindow;
        X11.m_pPutBackEvent(pDisplay, &Notice);
    }
    return true;
#else
    (void)_pWindow;
    (void)_uID;
    return false;
#endif
}
} // namespace

void HideWatchedWindow(SDL_Window* _pWindow, uint32_t _uID)
{
    AnswerUnmapWait(_pWindow, _uID);
    SDL_HideWindow(_pWindow);
}

void DestroyWatchedWindow(SDL_Window* _pWindow, uint32_t _uID)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* pDisplay = nullptr;
    Window NativeWindow = 0;
    const bool bGone = AnswerUnmapWait(_pWindow, _uID) && GetX11Window(_pWindow, pDisplay, NativeWindow);
    SDL_DestroyWindow(_pWindow);
    if (bGone && GetX11Library().IsLoaded())
        GetX11Library().m_pSync(pDisplay, False);
#else
    (void)_uID;
    SDL_DestroyWindow(_pWindow);
#endif
}

bool TakeRefusedImagePut()
{
    return std::exchange(s_bImagePutRefused, false);
}

void MarkForeignlyDestroyed(uint32_t _uID)
{
    SWatched* pWatched = FindByID(_uID);
    if (pWatched == nullptr && s_uWatchedCount < MaxWatched)
    {
        pWatched = &s_Watched[s_uWatchedCount++];
        pWatched->m_uID = _uID;
    }
    if (pWatched != nullptr)
        pWatched->m_bDestroyed = true;
}
} // namespace Platform::SDL
