// The second renderer back end: replays the targets' draws with fixed-function
// OpenGL, client arrays sourced from buffer objects. COpenGLRenderer maps the
// renderer interface onto GL; CWOpenGLRenderer adds the window: the context,
// the entry points, swapping and window placement. Render textures draw into
// their atlas textures through framebuffer objects where the driver has them.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"
#include "platform/d3d9/FramePacer.h"

struct SDL_Window;

namespace Platform::GL
{
class CContext;
struct CFunctions;
} // namespace Platform::GL

namespace Engine
{
class COpenGLTexture;

class COpenGLRenderer : public CRenderer
{
    BASE_DECLARE_TYPE(COpenGLRenderer, CRenderer)
public:
    COpenGLRenderer(const CUInt2& _LogicalSize, const CUInt2& _WindowSize, bool _bFullScreen);
    ~COpenGLRenderer() override;

    void Release() override;
    void BeginScene() override {}
    void EndScene() override {}

    CTexture* CreateTexture() override;
    void DestroyTexture(CTexture* _pTexture) override;
    CTextureData* CreateTextureData() override;
    void DestroyTextureData(CTextureData* _pData) override;

    // No shader path here.
    CLibShaderWrap* CreateVertexShader(const Base::CString& /*_strCompiledCode*/) override { return nullptr; }
    CLibShaderWrap* CreatePixelShader(const Base::CString& /*_strCompiledCode*/) override { return nullptr; }
    void DestroyVertexShader(CLibShaderWrap* _pShader) override;
    void DestroyPixelShader(CLibShaderWrap* _pShader) override;
    void SetVertexShader(CLibShaderWrap* /*_pShader*/) override {}
    void SetPixelShader(CLibShaderWrap* /*_pShader*/) override {}
    void SetShaderParameter(CShaderParameter* /*_pParameter*/, const float* /*_pfData*/) override {}

    CVertexBuffer* CreateVertexBuffer(uint32_t _uSize) override;
    void DestroyVertexBuffer(CVertexBuffer* _pBuffer) override;
    CIndexBuffer* CreateIndexBuffer(uint32_t _uSize) override;
    void DestroyIndexBuffer(CIndexBuffer* _pBuffer) override;
    void DestroyVertexDeclaration(CVertexDeclaration* _pDeclaration) override;

    // Without a window there is nothing to sync with.
    void EnableVSync() override {}
    void DisableVSync() override {}

    void SetMaterial(CMaterial* _pMaterial, int32_t _Flags) override;
    // Binds only when another texture is bound; the stage is ignored.
    void SetTexture(CTexture* _pTexture, uint32_t _uStage) override;
    void SetVertexBuffer(CVertexBuffer* _pBuffer, uint32_t _uOffset, uint32_t _uStride) override;
    void SetVertexDeclaration(CVertexDeclaration* _pDeclaration) override;
    void SetIndexBuffer(CIndexBuffer* _pBuffer) override;
    void SetTransform(const Maths::CTransformation& _Matrix) override;
    void DrawIndexed(RenderMode::Value _Mode, int32_t _iBaseVertex, uint32_t _uMinIndex, uint32_t _uVertexCount,
                     uint32_t _uStartIndex, uint32_t _uIndexCount) override;
    void BeginTarget(CRenderTarget* _pTarget, bool _bClear, const CColor& _Color) override;
    void Set2DStates() override;
    // -1 where the driver has no framebuffer objects: every target then
    // draws into the window.
    int32_t GetNextTargetSlot() override;
    void PushBackBufferTarget() override;
    void PushRenderTextureTarget(CTextureAtlas* _pAtlas) override;
    CVertexDeclaration* CreateVertexDeclaration(const CVertexMemberList& _Members) override;

    // The window's back buffer as RGBA rows, top row first: what the next
    // Present shows.
    std::vector<uint8_t> ReadBackBuffer() const;

protected:
    // Sets the fixed states the back end relies on; the context is current.
    void InitStates();

private:
    struct CTargetSlot
    {
        // 0 for the window.
        uint32_t m_Framebuffer = 0;
        COpenGLTexture* m_pTexture = nullptr;
    };

    void ReleaseTargetSlots();

    CIndexBuffer* m_pIndexBuffer = nullptr;
    CVertexBuffer* m_pVertexBuffer = nullptr;
    int32_t m_Stride = 0;
    uint32_t m_PositionOffset = 0;
    uint32_t m_ColorOffset = 0;
    uint32_t m_UVOffset = 0;
    bool m_bUseColor = false;
    bool m_bUseTexture = false;

    std::vector<CTargetSlot> m_TargetSlots;
    // Maps the Direct3D-style clip space the cameras produce onto GL's for
    // the current target: pixel centres on integers, depth 0 to 1, and rows
    // top first inside textures.
    float m_afClipFix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

class CWOpenGLRenderer : public COpenGLRenderer
{
    BASE_DECLARE_TYPE(CWOpenGLRenderer, COpenGLRenderer)
public:
    using ProcLoader = void* (*)(const char* _szName);

    // Makes the context on the window (made with the OpenGL flag) and looks
    // the entry points up, through _pLoader when given. Throws
    // Base::CException when there is no context or an entry point the back
    // end needs is missing.
    CWOpenGLRenderer(SDL_Window* _hWnd, const CUInt2& _LogicalSize, const CUInt2& _WindowSize, bool _bFullScreen,
                     ProcLoader _pLoader = nullptr);
    ~CWOpenGLRenderer() override;

    // Swaps and waits for the driver to draw the frame, so frames never pile
    // up in it; then places the window when the display mode changed. Where
    // the driver copies the back buffer to the window instead (or nothing
    // shows it), nothing is swapped: the back buffer keeps the picture, only
    // the redrawn areas are copied, and the renderer paces the frames.
    void Present() override;
    void ApplyDisplayMode() override;
    // The swap interval follows: 1 with vertical sync, 0 without. Where the
    // driver cannot honour it (refused, no display, or swaps that plainly
    // do not wait) the renderer says so once and paces the frames itself.
    void EnableVSync() override;
    void DisableVSync() override;

    bool IsResizePending() const { return m_bResizePending; }
    bool IsSelfPaced() const { return m_bSelfPaced; }

protected:
    bool CanRedrawPart() const override;

private:
    void ComputeDisplayMode();
    void DestroyContext();
    void ApplySwapInterval();
    void PaceFramesItself();
    void WaitForRefresh();

    SDL_Window* m_hWnd;
    Platform::GL::CContext* m_RC = nullptr;
    bool m_bResizePending = false;
    CUInt2 m_FrameExtra;

    bool m_bVSync = false;
    bool m_bSelfPaced = false;
    bool m_bToldSelfPaced = false;
    // Swaps in a row that came back well within one refresh.
    uint32_t m_uQuickSwaps = 0;
    std::chrono::steady_clock::time_point m_LastSwap;
    Platform::D3D9::CFramePacer m_Pacer;
};
} // namespace Engine
