// An application without its start-up steps, for tests and benchmarks that
// hand it the parts they make themselves (a renderer, a logical screen, a
// display mode); the protected parts the tests look into are public here.
#pragma once

#include <cstdint>

#include "engine/app/Application.h"
#include "engine/render/Renderer.h"

namespace TestSupport
{
class CHostApplication : public Engine::CApplication
{
public:
    using Engine::CApplication::Render;
    using Engine::CApplication::m_bHasFocus;
    using Engine::CApplication::m_pAdsManager;
    using Engine::CApplication::m_pAnimationPlayer;
    using Engine::CApplication::m_pCamera2D;
    using Engine::CApplication::m_pDebugDisplay;
    using Engine::CApplication::m_pDisplayTree;
    using Engine::CApplication::m_pGuiManager;
    using Engine::CApplication::m_pGuiRenderTarget;
    using Engine::CApplication::m_pMainActor;
    using Engine::CApplication::m_pRenderer;
    using Engine::CApplication::m_pResourceManager;
    using Engine::CApplication::m_pRootActor;
    using Engine::CApplication::m_pRtcPlayer;
    using Engine::CApplication::m_pSceneCamera;
    using Engine::CApplication::m_pSceneRenderTarget;
    using Engine::CApplication::m_pSoundPlayer;
    using Engine::CApplication::m_pSystem;
    using Engine::CApplication::m_pVfxManager;

    // A renderer handed in stays its maker's: the application lets go of it
    // instead of destroying it.
    ~CHostApplication() override { LetGoOfRenderer(); }
    // Null takes the renderer away, as before the start-up step made one.
    void SetRenderer(Engine::CRenderer* _pRenderer)
    {
        LetGoOfRenderer();
        m_pRenderer.reset(_pRenderer);
        m_pBorrowedRenderer = _pRenderer;
    }
    void SetLogicalSize(int32_t _Width, int32_t _Height)
    {
        m_Width = _Width;
        m_Height = _Height;
    }
    void SetDisplayMode(bool _bFullScreen, bool _bVSync)
    {
        m_bFullScreen = _bFullScreen;
        m_bVSync = _bVSync;
    }

private:
    void LetGoOfRenderer()
    {
        if (m_pRenderer.get() == m_pBorrowedRenderer)
            static_cast<void>(m_pRenderer.release());
    }

    Engine::CRenderer* m_pBorrowedRenderer = nullptr;
};
} // namespace TestSupport
