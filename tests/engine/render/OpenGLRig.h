// An OpenGL renderer on an offscreen SDL window for drawing tests. Where no
// GL context can be made (no driver, no video), Create leaves the renderer
// null and says why, so the test can skip instead of fail.
#pragma once

#include <memory>
#include <string>

#include "base/Exception.h"
#include "engine/render/OpenGLRenderer.h"
#include "platform/gl/Context.h"
#include "platform/sdl/Window.h"

namespace RenderTest
{
class COpenGLRig
{
public:
    COpenGLRig(uint32_t _uWidth, uint32_t _uHeight, Engine::CWOpenGLRenderer::ProcLoader _pLoader = nullptr)
    {
        Platform::GL::CContext::SetWindowAttributes();
        m_pWindow = std::make_unique<Platform::SDL::CWindow>("OpenGL test", 0, 0, int32_t(_uWidth),
                                                             int32_t(_uHeight), true);
        if (!m_pWindow->IsOpen())
        {
            m_strSkipReason = "no OpenGL window: " + m_pWindow->GetError();
            return;
        }
        try
        {
            m_pRenderer = std::make_unique<Engine::CWOpenGLRenderer>(
                m_pWindow->GetSDLWindow(), Engine::CUInt2(_uWidth, _uHeight), Engine::CUInt2(_uWidth, _uHeight),
                false, _pLoader);
        }
        catch (const Base::CException& Exception)
        {
            m_strError = Exception.GetMessage().c_str();
            m_strSkipReason = "no OpenGL context: " + m_strError;
        }
    }
    ~COpenGLRig()
    {
        // The renderer's context goes before its window.
        m_pRenderer.reset();
        m_pWindow.reset();
    }
    COpenGLRig(const COpenGLRig&) = delete;
    COpenGLRig& operator=(const COpenGLRig&) = delete;

    Engine::CWOpenGLRenderer* Get() const { return m_pRenderer.get(); }
    SDL_Window* GetWindow() const { return m_pWindow ? m_pWindow->GetSDLWindow() : nullptr; }
    const std::string& GetSkipReason() const { return m_strSkipReason; }
    // The exception's message when the renderer refused to start.
    const std::string& GetError() const { return m_strError; }

private:
    std::unique_ptr<Platform::SDL::CWindow> m_pWindow;
    std::unique_ptr<Engine::CWOpenGLRenderer> m_pRenderer;
    std::string m_strSkipReason;
    std::string m_strError;
};
} // namespace RenderTest
