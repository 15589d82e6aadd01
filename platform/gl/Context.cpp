#include "platform/gl/Context.h"

#include <SDL.h>

#include <cstring>

#include "platform/sdl/X11Library.h"

namespace Platform::GL
{
void CContext::SetWindowAttributes()
{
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

void CContext::Copy(const int32_t* _pRects, uint32_t _uCount)
{
    if (m_pCopy == nullptr)
        return;
    if (_uCount == 0)
    {
        int iWidth = 0, iHeight = 0;
        SDL_GL_GetDrawableSize(m_pWindow, &iWidth, &iHeight);
        m_pCopy(m_pDisplay, m_Drawable, 0, 0, iWidth, iHeight);
        return;
    }
    for (uint32_t i = 0; i < _uCount; ++i)
        m_pCopy(m_pDisplay, m_Drawable, _pRects[4 * i], _pRects[4 * i + 1], _pRects[4 * i + 2], _pRects[4 * i + 3]);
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
