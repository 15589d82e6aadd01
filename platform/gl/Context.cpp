#include "platform/gl/Context.h"

#include <SDL.h>

#include <cstring>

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
    return new CContext(_pWindow, Context);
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
