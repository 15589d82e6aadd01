#include "platform/gl/Context.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/ForeignDestroy.h"
#include "platform/sdl/X11Library.h"

namespace Platform::GL
{
void CContext::SetWindowAttributes()
{
    // Mesa's software rasteriser starts a thread per core and wakes all of
    // them at every flush, however few pixels it draws. The frames here are
    // mostly drawn in a few small parts, where that waking and the wait for
    // the threads cost more than the drawing they share: with no threads of
    // its own it draws on the thread that flushes (a frame drawn whole then
    // takes longer to finish). The driver reads the value once, when the
    // display first asks for it, which is when the window is made. A value
    // the user set wins; other drivers ignore it.
    setenv("LP_NUM_THREADS", "0", 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // 32 depth bits are rare in drivers and nothing here tests depth: 24
    // is what every driver offers.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

CContext* CContext::Create(SDL_Window* _pWindow, std::string& _strError)
{
    if (_pWindow == nullptr)
    {
        _strError = "no window";
        return nullptr;
    }
    SetWindowAttributes();
    SDL_GLContext Context = SDL_GL_CreateContext(_pWindow);
    if (Context == nullptr)
    {
        _strError = SDL_GetError();
        return nullptr;
    }
    CContext* pContext = new CContext(_pWindow, Context);
    pContext->ChooseShowMode();
    return pContext;
}

void CContext::ChooseShowMode()
{
    m_ShowMode = ShowMode::Swap;
    if (!HasDisplaySync())
    {
        m_ShowMode = ShowMode::Unseen;
        return;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    // SDL's X11 driver makes its GLX contexts on the window itself, so the
    // window is the drawable to copy to.
    Display* pDisplay = nullptr;
    Window XWindow = 0;
    if (!SDL::GetX11Window(m_pWindow, pDisplay, XWindow))
        return;
    using QueryFunction = const char* (*)(Display*, int);
    auto pQuery = reinterpret_cast<QueryFunction>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    auto pCopy = reinterpret_cast<CopyFunction>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    if (pQuery == nullptr || pCopy == nullptr)
        return;
    const char* szExtensions = pQuery(pDisplay, DefaultScreen(pDisplay));
    const char* szName = "GLX_MESA_copy_sub_buffer";
    const size_t uLength = std::strlen(szName);
    for (const char* p = szExtensions; p != nullptr && (p = std::strstr(p, szName)) != nullptr; p += uLength)
    {
        const bool bWhole = (p == szExtensions || p[-1] == ' ') && (p[uLength] == '\0' || p[uLength] == ' ');
        if (!bWhole)
            continue;
        m_pCopy = pCopy;
        m_pDisplay = pDisplay;
        m_Drawable = XWindow;
        m_ShowMode = ShowMode::Copy;
        return;
    }
#endif
}

CContext::SCopyPlan CContext::PlanCopy(const int32_t* _pRects, uint32_t _uCount, const SSize& _Frame,
                                       const SSize& _Window, const SSize& _Buffer, bool _bRefused)
{
    SCopyPlan Plan;
    if (_bRefused || _Buffer.m_iWidth <= 0 || _Buffer.m_iHeight <= 0 || !(_Frame == _Window) ||
        !(_Window == _Buffer))
    {
        Plan.m_bSwap = true;
        return Plan;
    }
    const int32_t aWhole[4] = {0, 0, _Buffer.m_iWidth, _Buffer.m_iHeight};
    if (_uCount == 0)
    {
        _pRects = aWhole;
        _uCount = 1;
    }
    for (uint32_t i = 0; i < _uCount; ++i)
    {
        const int64_t x0 = std::max<int64_t>(_pRects[4 * i], 0);
        const int64_t y0 = std::max<int64_t>(_pRects[4 * i + 1], 0);
        const int64_t x1 = std::min<int64_t>(int64_t(_pRects[4 * i]) + _pRects[4 * i + 2], _Buffer.m_iWidth);
        const int64_t y1 = std::min<int64_t>(int64_t(_pRects[4 * i + 1]) + _pRects[4 * i + 3], _Buffer.m_iHeight);
        if (x1 <= x0 || y1 <= y0)
            continue;
        Plan.m_Rects.insert(Plan.m_Rects.end(),
                            {int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)});
    }
    return Plan;
}

bool CContext::Copy(const int32_t* _pRects, uint32_t _uCount, int _iFrameWidth, int _iFrameHeight)
{
    if (m_pCopy == nullptr)
        return true;
    SSize Window;
    SDL_GL_GetDrawableSize(m_pWindow, &Window.m_iWidth, &Window.m_iHeight);
    const SCopyPlan Plan = PlanCopy(_pRects, _uCount, SSize{_iFrameWidth, _iFrameHeight}, Window, m_Buffer,
                                    SDL::TakeRefusedImagePut());
    if (Plan.m_bSwap)
    {
        Swap();
        return false;
    }
    for (size_t i = 0; i + 3 < Plan.m_Rects.size(); i += 4)
        m_pCopy(m_pDisplay, m_Drawable, Plan.m_Rects[i], Plan.m_Rects[i + 1], Plan.m_Rects[i + 2],
                Plan.m_Rects[i + 3]);
    return true;
}

CContext::SSize CContext::MeasureDrawable() const
{
    SSize Size;
#if defined(SDL_VIDEO_DRIVER_X11)
    const SDL::SX11Library& X11 = SDL::GetX11Library();
    if (m_pDisplay == nullptr || !X11.IsLoaded())
        return Size;
    Window Root = 0;
    int iX = 0, iY = 0;
    unsigned int uWidth = 0, uHeight = 0, uBorder = 0, uDepth = 0;
    // A window destroyed meanwhile answers with an error, which the handler
    // of watched windows takes as that news.
    if (X11.m_pGetGeometry(static_cast<Display*>(m_pDisplay), m_Drawable, &Root, &iX, &iY, &uWidth, &uHeight,
                           &uBorder, &uDepth) != 0)
        Size = SSize{int(uWidth), int(uHeight)};
#endif
    return Size;
}

CContext::~CContext()
{
    SDL_GL_MakeCurrent(m_pWindow, nullptr);
    SDL_GL_DeleteContext(m_pContext);
}

void CContext::MakeCurrent()
{
    SDL_GL_MakeCurrent(m_pWindow, m_pContext);
}

void CContext::Swap()
{
    SDL_GL_SwapWindow(m_pWindow);
    if (m_pCopy != nullptr)
        m_Buffer = MeasureDrawable();
}

bool CContext::SetSwapInterval(int _iInterval)
{
    return SDL_GL_SetSwapInterval(_iInterval) == 0;
}

bool CContext::HasDisplaySync()
{
    const char* szDriver = SDL_GetCurrentVideoDriver();
    return szDriver != nullptr && std::strcmp(szDriver, "offscreen") != 0 && std::strcmp(szDriver, "dummy") != 0;
}
} // namespace Platform::GL
