// The software graphics device: the fixed-function subset the Direct3D 9
// renderer draws with (states, vertex input, indexed primitives, render
// targets, presentation and device loss), rasterised on the CPU. Calls the
// device cannot honour are refused with an error result and change nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d9/FramePacer.h"
#include "platform/d3d9/Object.h"
#include "platform/d3d9/Rasterizer.h"
#include "platform/d3d9/TileRenderer.h"
#include "platform/d3d9/Types.h"
#include "platform/d3d9/VertexDeclaration.h"

namespace Platform::D3D9
{
class CSurface;
class CTexture;
class CVertexBuffer;
class CIndexBuffer;
class CWindowPresenter;
class CShader;

class CDevice : public CObject
{
public:
    // Fills the back-buffer size from the window when it is 0 and writes the
    // values used back into the parameters.
    static Result Create(CPresentParams& _Params, CDevice** _ppDevice);

    // Lifetime and presentation.
    Result TestCooperativeLevel() const;
    Result Reset(CPresentParams& _Params);
    // Copies the back buffer to the front image (and the window, when there is
    // one). With presentation interval one it then waits for the display's
    // next refresh, as a flip does.
    Result Present();
    // Present for a back buffer that changed only inside the rectangles (the
    // dirty region): only they are copied and shown. The rest of the front
    // image and of the window must still show the back buffer's pixels.
    Result Present(const CRect* _pDirtyRects, uint32_t _uDirtyCount);
    // What Present waits for under presentation interval one, without
    // showing anything: for a program that keeps the last frame on screen.
    void WaitForRefresh();
    const CPresentParams& GetPresentParams() const { return m_Params; }
    // The last presented frame, 0xAARRGGBB, rows top first.
    const std::vector<uint32_t>& GetFrontImage() const { return m_FrontImage; }
    uint32_t GetPresentCount() const { return m_uPresentCount; }

    // Test hooks standing in for the system taking the device away: after a
    // loss, Present reports it and draws do nothing; TestCooperativeLevel
    // reports "lost" until AllowReset, then "not reset" until Reset.
    void InjectDeviceLoss(bool _bResettable = true);
    void AllowReset();

    // Threads that draw (0: the default, OSTRAVEL_DEVICE_THREADS or else the
    // cores the process may use); the picture does not depend on it.
    void SetDrawThreads(uint32_t _uThreads) { m_Tiles.SetThreadCount(_uThreads); }
    uint32_t GetDrawThreads() const { return m_Tiles.GetThreadCount(); }
    // How the device shades spans of pixels (the widest registers the
    // processor has, unless OSTRAVEL_DEVICE_SHADING asks for narrower); the
    // picture does not depend on it. A path the processor lacks gives the
    // 128-bit one.
    void SetShadingPath(ShadingPath _Path) { m_Tiles.SetShadingPath(_Path); }
    ShadingPath GetShadingPath() const { return m_Tiles.GetShadingPath(); }
    // Bands of rows the last drawn scene was shared out in (1: drawn by the
    // calling thread alone).
    uint32_t GetLastDrawBands() const { return m_Tiles.GetLastBandCount(); }

    Result BeginScene();
    Result EndScene();
    // Null rectangles clear the whole viewport; rectangles are clipped to the
    // viewport (and to the scissor rectangle when that test is on).
    Result Clear(uint32_t _uCount, const CRect* _pRects, uint32_t _uFlags, uint32_t _uColor, float _fZ,
                 uint32_t _uStencil);

    Result SetRenderState(RenderState _State, uint32_t _uValue);
    Result GetRenderState(RenderState _State, uint32_t* _pValue) const;
    Result SetTextureStageState(uint32_t _uStage, TextureStageState _State, uint32_t _uValue);
    Result SetSamplerState(uint32_t _uSampler, SamplerState _State, uint32_t _uValue);
    Result SetTransform(TransformState _State, const CMatrix* _pMatrix);
    Result SetViewport(const CViewport* _pViewport);
    Result GetViewport(CViewport* _pViewport) const;
    Result SetScissorRect(const CRect* _pRect);

    Result GetBackBuffer(uint32_t _uSwapChain, uint32_t _uIndex, CSurface** _ppSurface);
    Result GetRenderTarget(uint32_t _uIndex, CSurface** _ppSurface);
    // Also sets the viewport to the whole surface.
    Result SetRenderTarget(uint32_t _uIndex, CSurface* _pSurface);
    // There is no depth buffer: only null is accepted.
    Result SetDepthStencilSurface(CSurface* _pSurface);

    Result CreateTexture(uint32_t _uWidth, uint32_t _uHeight, uint32_t _uLevels, uint32_t _uUsage,
                         Format _Format, Pool _Pool, CTexture** _ppTexture);
    Result CreateVertexBuffer(uint32_t _uLength, uint32_t _uUsage, uint32_t _uFvf, Pool _Pool,
                              CVertexBuffer** _ppBuffer);
    Result CreateIndexBuffer(uint32_t _uLength, uint32_t _uUsage, Format _Format, Pool _Pool,
                             CIndexBuffer** _ppBuffer);
    Result CreateOffscreenPlainSurface(uint32_t _uWidth, uint32_t _uHeight, Format _Format, Pool _Pool,
                                       CSurface** _ppSurface);
    Result CreateVertexDeclaration(const CVertexElement* _pElements, CVertexDeclaration** _ppDeclaration);

    Result SetFVF(uint32_t _uFvf);
    Result SetVertexDeclaration(CVertexDeclaration* _pDeclaration);
    Result SetStreamSource(uint32_t _uStream, CVertexBuffer* _pBuffer, uint32_t _uOffset, uint32_t _uStride);
    Result SetIndices(CIndexBuffer* _pBuffer);
    Result SetTexture(uint32_t _uStage, CTexture* _pTexture);

    // There are no shader units: creation refuses with NotAvailable, and
    // only null (the fixed-function pipeline) can be set.
    Result CreateVertexShader(const uint32_t* _pFunction, CShader** _ppShader);
    Result CreatePixelShader(const uint32_t* _pFunction, CShader** _ppShader);
    Result SetVertexShader(CShader* _pShader) { return _pShader ? Results::InvalidCall : Results::Ok; }
    Result SetPixelShader(CShader* _pShader) { return _pShader ? Results::InvalidCall : Results::Ok; }
    Result SetVertexShaderConstantF(uint32_t /*_uRegister*/, const float* /*_pData*/, uint32_t /*_uCount*/)
    {
        return Results::NotAvailable;
    }

    // Indices are read from _uStartIndex; each must lie in [_uMinIndex,
    // _uMinIndex + _uNumVertices) and the vertices it reaches (after adding
    // _BaseVertex) inside the stream, or the draw is refused.
    Result DrawIndexedPrimitive(PrimitiveType _Type, int32_t _BaseVertex, uint32_t _uMinIndex,
                                uint32_t _uNumVertices, uint32_t _uStartIndex, uint32_t _uPrimitiveCount);

private:
    // The whole back buffer shown, or only the rectangles (cut to it) when
    // the front image still holds the rest.
    void PresentWhole();
    void PresentPart(const CRect* _pDirtyRects, uint32_t _uDirtyCount);
    CDevice() = default;
    ~CDevice() override;

    Result CreateBackBuffer();
    void ResetStates();
    void ReleaseBindings();
    bool BuildPipeline(CPipelineState& _State) const;
    const CMatrix& CombinedTransform();

    CPresentParams m_Params;
    CSurface* m_pBackBuffer = nullptr;
    CSurface* m_pRenderTarget = nullptr;
    std::unique_ptr<CWindowPresenter> m_pPresenter;
    std::vector<uint32_t> m_FrontImage;
    uint32_t m_uPresentCount = 0;
    enum class Loss
    {
        None,
        Lost,
        NotReset,
    } m_Loss = Loss::None;
    bool m_bInScene = false;
    bool m_bDepthBound = false;

    // Render states.
    bool m_bZEnable = false;
    bool m_bBlend = false;
    Blend m_SrcBlend = Blend::One;
    Blend m_DestBlend = Blend::Zero;
    Cull m_Cull = Cull::CounterClockwise;
    bool m_bLighting = true;
    bool m_bScissor = false;
    CRect m_Scissor = {0, 0, 0, 0};
    // Stage 0 and sampler 0.
    TextureOp m_ColorOp = TextureOp::Modulate;
    TextureArg m_ColorArg1 = TextureArg::Texture, m_ColorArg2 = TextureArg::Current;
    TextureOp m_AlphaOp = TextureOp::SelectArg1;
    TextureArg m_AlphaArg1 = TextureArg::Texture, m_AlphaArg2 = TextureArg::Current;
    TextureAddress m_AddressU = TextureAddress::Wrap, m_AddressV = TextureAddress::Wrap;
    TextureFilter m_MagFilter = TextureFilter::Point, m_MinFilter = TextureFilter::Point;
    TextureFilter m_MipFilter = TextureFilter::None;

    CMatrix m_World, m_View, m_Projection, m_Combined;
    bool m_bCombinedDirty = true;
    CViewport m_Viewport = {0, 0, 0, 0, 0.0f, 1.0f};

    // Vertex input; the device holds a reference to everything bound.
    CVertexLayout m_FvfLayout;
    CVertexDeclaration* m_pDeclaration = nullptr;
    bool m_bUseDeclaration = false;
    CVertexBuffer* m_pStream = nullptr;
    uint32_t m_uStreamOffset = 0, m_uStreamStride = 0;
    CIndexBuffer* m_pIndices = nullptr;
    CTexture* m_pTexture = nullptr;

    CFramePacer m_Pacer;
    // Declared last: destroyed first, finishing its work while the surfaces
    // it draws on are still held.
    CTileRenderer m_Tiles;
};
} // namespace Platform::D3D9
