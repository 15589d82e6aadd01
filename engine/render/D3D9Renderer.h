// The default renderer back end: replays the targets' draws on a Direct3D 9
// device with the fixed-function pipeline. It keeps one surface per target
// slot, and applies vertical sync, full-screen switches and device loss by
// resetting the device at the next present.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"
#include "platform/d3d9/Types.h"

namespace Platform::D3D9
{
class CDevice;
class CFactory;
class CSurface;
} // namespace Platform::D3D9

namespace Engine
{
class CD3D9Texture;

class CD3D9Renderer : public CRenderer
{
    BASE_DECLARE_TYPE(CD3D9Renderer, CRenderer)
public:
    // What the window placement needs from the windowing system: the desktop
    // size and what the window's frame adds to its client area.
    struct CDesktop
    {
        CUInt2 m_Size;
        CUInt2 m_FrameExtra;
    };

    // Creates the device for the window (null presents into memory only),
    // asking the windowing system for the desktop. Throws Base::CException
    // when no device can be made.
    CD3D9Renderer(SDL_Window* _hWnd, const CUInt2& _LogicalSize, const CUInt2& _WindowSize, bool _bFullScreen);
    // The same on a desktop the caller describes.
    CD3D9Renderer(SDL_Window* _hWnd, const CUInt2& _LogicalSize, const CUInt2& _WindowSize, bool _bFullScreen,
                  const CDesktop& _Desktop);
    ~CD3D9Renderer() override;

    void Release() override;
    void BeginScene() override;
    void EndScene() override;

    CTexture* CreateTexture() override;
    void DestroyTexture(CTexture* _pTexture) override;
    CTextureData* CreateTextureData() override;
    void DestroyTextureData(CTextureData* _pData) override;

    // Shader use is switched off: no shader is made, set or fed. With it on,
    // assembly text becomes a device shader in its stage's wrapper.
    CLibShaderWrap* CreateVertexShader(const Base::CString& _strCompiledCode) override;
    CLibShaderWrap* CreatePixelShader(const Base::CString& _strCompiledCode) override;
    void DestroyVertexShader(CLibShaderWrap* _pShader) override;
    void DestroyPixelShader(CLibShaderWrap* _pShader) override;
    void SetVertexShader(CLibShaderWrap* _pShader) override;
    void SetPixelShader(CLibShaderWrap* _pShader) override;
    void SetShaderParameter(CShaderParameter* _pParameter, const float* _pfData) override;

    CVertexBuffer* CreateVertexBuffer(uint32_t _uSize) override;
    void DestroyVertexBuffer(CVertexBuffer* _pBuffer) override;
    CIndexBuffer* CreateIndexBuffer(uint32_t _uSize) override;
    void DestroyIndexBuffer(CIndexBuffer* _pBuffer) override;
    void DestroyVertexDeclaration(CVertexDeclaration* _pDeclaration) override;

    void Present() override;
    void EnableVSync() override;
    void DisableVSync() override;
    void ApplyDisplayMode() override;
    // The device is reset to the new size at the next present.
    void FollowWindowSize(const CUInt2& _Size) override;

    void SetMaterial(CMaterial* _pMaterial, int32_t _Flags) override;
    void SetTexture(CTexture* _pTexture, uint32_t _uStage) override;
    void SetVertexBuffer(CVertexBuffer* _pBuffer, uint32_t _uOffset, uint32_t _uStride) override;
    void SetVertexDeclaration(CVertexDeclaration* _pDeclaration) override;
    void SetIndexBuffer(CIndexBuffer* _pBuffer) override;
    void SetTransform(const Maths::CTransformation& _Matrix) override;
    void DrawIndexed(RenderMode::Value _Mode, int32_t _iBaseVertex, uint32_t _uMinIndex, uint32_t _uVertexCount,
                     uint32_t _uStartIndex, uint32_t _uIndexCount) override;
    void BeginTarget(CRenderTarget* _pTarget, bool _bClear, const CColor& _Color) override;
    void Set2DStates() override;
    int32_t GetNextTargetSlot() override;
    void PushBackBufferTarget() override;
    void PushRenderTextureTarget(CTextureAtlas* _pAtlas) override;
    CVertexDeclaration* CreateVertexDeclaration(const CVertexMemberList& _Members) override;

    // Gives the next target slot the top level of a texture. After a device
    // reset the slot draws into that texture again, not into the back buffer.
    void PushTextureTarget(CD3D9Texture* _pTexture);

    Platform::D3D9::CDevice* GetDevice() const { return m_pDevice; }
    const Platform::D3D9::CPresentParams& GetPresentParameters() const { return m_PresentParameters; }
    bool IsResetPending() const { return m_bResetPending; }
    bool IsResizePending() const { return m_bResizePending; }
    const CDesktop& GetDesktop() const { return m_Desktop; }
    // The surface a target slot draws into; null for a slot not given out.
    Platform::D3D9::CSurface* GetTargetSurface(int32_t _iSlot) const;

protected:
    // The device's back buffer is its own surface: it keeps its pixels
    // between frames, and Present can copy part of it.
    bool CanRedrawPart() const override { return m_pDevice != nullptr; }

private:
    struct CTargetSurface
    {
        Platform::D3D9::CSurface* m_pSurface = nullptr;
        // Set for a slot on a texture's level; null for the back buffer.
        CD3D9Texture* m_pTexture = nullptr;
    };

    void CreateDevice();
    void ComputeDisplayMode();
    void Reset(bool _bResize);
    void PlaceWindow();
    void ReleaseTargetSurfaces();

    Platform::D3D9::CFactory* m_pD3dObj = nullptr;
    Platform::D3D9::CDevice* m_pDevice = nullptr;
    SDL_Window* m_hWnd;
    Platform::D3D9::CPresentParams m_PresentParameters;
    std::vector<CTargetSurface> m_RenderTargetSurfaces;
    bool m_bResetPending = false;
    bool m_bResizePending = false;
    // The back buffer took the window's size: the viewports are placed
    // again at the reset, and the window stays as it is.
    bool m_bRefitPending = false;
    // The device refused the last reset: asking again with the same
    // parameters would only fail again, at every frame.
    bool m_bResetRefused = false;
    CDesktop m_Desktop;
    // Set when the windowing system answers for the desktop, so each display
    // mode change asks again.
    bool m_bQueryDesktop = false;
};
} // namespace Engine
