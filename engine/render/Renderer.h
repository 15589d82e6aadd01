// The one drawing device of the program. Drawing code records into render
// targets; once a frame the renderer replays every target through its back
// end (Direct3D 9, OpenGL, or the recording device tests use). This base
// holds the vertex declaration registry, the viewports, the display-mode
// computation and the order of work in a frame.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Array.h"
#include "base/String.h"
#include "base/Uncopyable.h"
#include "base/maths/Color.h"
#include "base/maths/Transformation.h"
#include "engine/render/FrameRecord.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/VertexDeclaration.h"

namespace Engine
{
class CIndexBuffer;
class CLibShaderWrap;
class CMaterial;
class CRenderTarget;
class CRenderTexture;
class CShaderManager;
class CShaderParameter;
class CTexture;
class CTextureAtlas;
class CTextureData;
class CVertexBuffer;
class CVertexShader;
class CViewport;

class CRenderer : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CRenderer, Base::IUncopyable)
public:
    static constexpr uint32_t AtlasSize = 1024;

    CRenderer(const CUInt2& _LogicalSize, const CUInt2& _WindowSize, bool _bFullScreen);
    // Release must have run while the back end still existed: the targets
    // give their device buffers back through it.
    ~CRenderer() override;

    // Creates the default viewport over the whole window.
    virtual void Init();
    // Destroys declarations, viewports and the shader manager; may run twice.
    virtual void Release();
    // Fixed 2D states, every target emptied and the back buffer cleared, every
    // viewport's transformations back to identity.
    virtual void BeginFrame();
    virtual void BeginScene() = 0;
    virtual void EndScene() = 0;

    virtual CTexture* CreateTexture() = 0;
    // Null is ignored.
    virtual void DestroyTexture(CTexture* _pTexture) = 0;
    virtual CTextureData* CreateTextureData() = 0;
    virtual void DestroyTextureData(CTextureData* _pData) = 0;

    // Null unless the back end has the matching shaders switched on.
    virtual CLibShaderWrap* CreateVertexShader(const Base::CString& _strCompiledCode) = 0;
    virtual CLibShaderWrap* CreatePixelShader(const Base::CString& _strCompiledCode) = 0;
    virtual void DestroyVertexShader(CLibShaderWrap* _pShader) = 0;
    virtual void DestroyPixelShader(CLibShaderWrap* _pShader) = 0;
    virtual void SetVertexShader(CLibShaderWrap* _pShader) = 0;
    virtual void SetPixelShader(CLibShaderWrap* _pShader) = 0;
    // Four 4-float constant registers from the parameter's register index.
    virtual void SetShaderParameter(CShaderParameter* _pParameter, const float* _pfData) = 0;

    // Null when the device refuses the buffer.
    virtual CVertexBuffer* CreateVertexBuffer(uint32_t _uSize) = 0;
    virtual void DestroyVertexBuffer(CVertexBuffer* _pBuffer) = 0;
    // Holds 16-bit indices; null when the device refuses it.
    virtual CIndexBuffer* CreateIndexBuffer(uint32_t _uSize) = 0;
    virtual void DestroyIndexBuffer(CIndexBuffer* _pBuffer) = 0;
    virtual void DestroyVertexDeclaration(CVertexDeclaration* _pDeclaration) = 0;

    // Shows the frame, then applies a pending device reset and window resize.
    virtual void Present() = 0;
    virtual void EnableVSync() = 0;
    virtual void DisableVSync() = 0;
    virtual CUInt2 GetBackBufferSize() const { return m_BackBufferSize; }
    // Fits the back buffer to the display mode; the base has no window.
    virtual void ApplyDisplayMode() {}
    // The window's client area is now that size (a window manager resized
    // it, full screen took or left the display, or did not): the back buffer
    // follows it and the viewports are placed in it again, while the window
    // is left as it is. The same size or an empty one (a minimised window)
    // changes nothing.
    virtual void FollowWindowSize(const CUInt2& _Size);

    // Blend state and diffuse texture of a draw by its flags. A null material
    // (lines carry none) draws untextured with plain alpha blending.
    virtual void SetMaterial(CMaterial* _pMaterial, int32_t _Flags) = 0;
    virtual void SetTexture(CTexture* _pTexture, uint32_t _uStage) = 0;
    virtual void SetVertexBuffer(CVertexBuffer* _pBuffer, uint32_t _uOffset, uint32_t _uStride) = 0;
    virtual void SetVertexDeclaration(CVertexDeclaration* _pDeclaration) = 0;
    virtual void SetIndexBuffer(CIndexBuffer* _pBuffer) = 0;
    // The combined model x view x projection matrix of one draw.
    virtual void SetTransform(const Maths::CTransformation& _Matrix) = 0;
    // Indices are relative to _iBaseVertex; _uMinIndex is always 0.
    virtual void DrawIndexed(RenderMode::Value _Mode, int32_t _iBaseVertex, uint32_t _uMinIndex,
                             uint32_t _uVertexCount, uint32_t _uStartIndex,
                             uint32_t _uIndexCount) = 0;
    // Selects the target's surface and rectangle, cleared to the colour when asked.
    virtual void BeginTarget(CRenderTarget* _pTarget, bool _bClear, const CColor& _Color) = 0;
    // No depth test, alpha blending, clamped linear sampling.
    virtual void Set2DStates() = 0;
    // The surface index the next pushed target gets; -1 where targets have none.
    virtual int32_t GetNextTargetSlot() = 0;
    virtual void PushBackBufferTarget() {}
    virtual void PushRenderTextureTarget(CTextureAtlas* /*_pAtlas*/) {}
    virtual CVertexDeclaration* CreateVertexDeclaration(const CVertexMemberList& _Members) = 0;

    // Null, after a report, for an id the renderer did not give out.
    CVertexDeclaration* GetVertexDeclaration(const CVertexDeclarationID& _declarationID) const;
    // The same without the report.
    CVertexDeclaration* FindVertexDeclaration(const CVertexDeclarationID& _declarationID) const;
    // Equal member lists share one id; a new list gets the next one.
    CVertexDeclarationID RegisterVertexDeclaration(const CVertexMemberList& _Members);

    // Applies the display mode only when the flag changes; returns the flag.
    bool SetFullScreen(bool _bFullScreen);
    bool IsFullScreen() const { return m_bFullScreen; }
    const CUInt2& GetLogicalSize() const { return m_LogicalSize; }
    const CUInt2& GetWindowSize() const { return m_WindowSize; }
    const CUInt2& GetAtlasSize() const { return m_AtlasSize; }
    CViewport* GetDefaultTarget() const { return m_pDefaultTarget; }
    CShaderManager* GetShaderManager() const { return m_pShaderManager; }
    bool IsVertexShaderUsed() const { return m_bUseVertexShader; }
    bool IsPixelShaderUsed() const { return m_bUsePixelShader; }
    const Base::CArray<CViewport*>& GetViewports() const { return m_Viewports; }

    // Owned by the renderer; drawn in creation order.
    CViewport* CreateViewport(const CPixelRect& _Rect);

    // A render texture aimed at a rectangle of _Rect's size in one of the
    // shared atlases (a new atlas when none has room), with a new material
    // that shows the rectangle. Good for the current frame only: every
    // rectangle is given back when the next frame begins. A size no atlas
    // can ever hold (empty, or a side that with its border exceeds the
    // atlas) is reported and answered with null.
    CRenderTexture* CreateRenderTexture(const CPixelRect& _Rect);
    const Base::CArray<CTextureAtlas*>& GetAtlases() const { return m_Atlases; }
    const Base::CArray<CRenderTexture*>& GetRenderTextures() const { return m_RenderTextures; }

    void PrepareTargets();
    // Flushes every target, unless frames are kept and this one draws what
    // the last one drew: then nothing reaches the device and the frame is
    // marked kept.
    void RenderTargets();

    // A frame whose draws, materials and texture pixels are all those of
    // the last frame drawn is then not drawn again: the picture on screen
    // stays, and the back end's Present only waits for the display. Where
    // the back end keeps the window's picture between frames, a frame that
    // differs only in some draws into the window is drawn only inside the
    // rectangles those draws reach, and only they are shown anew. Off by
    // default, since readers of the back buffer and counters of device calls
    // expect every frame drawn.
    void SetKeepUnchangedFrames(bool _bKeep);
    bool IsKeepingUnchangedFrames() const { return m_bKeepUnchangedFrames; }
    // The next frame is drawn whatever it holds: the picture on screen was
    // damaged (the window exposed or resized) or lost with the device.
    void RequestRedraw() { m_bRedrawRequested = true; }
    // Set by RenderTargets for a frame that drew nothing.
    bool IsFrameKept() const { return m_bFrameKept; }
    // Set by RenderTargets: the rectangles of the window, in back-buffer
    // pixels, that the frame drew anew; empty when it drew the whole window
    // (or nothing).
    const std::vector<CPixelRect>& GetRedrawnAreas() const { return m_RedrawnAreas; }

    // Primitives drawn by _uIndexCount indices in _Mode; an unknown mode is
    // reported and draws none. The back ends share it.
    static uint32_t GetPrimitiveCount(RenderMode::Value _Mode, uint32_t _uIndexCount);

protected:
    // True where the back buffer still holds the last frame's picture when
    // the next one begins, and Present can show part of it: then a frame may
    // be drawn only where it changed.
    virtual bool CanRedrawPart() const { return false; }
    // While a changed area is drawn: the rectangle, in back-buffer pixels,
    // outside which BeginTarget keeps window targets from drawing or
    // clearing; null otherwise.
    const CPixelRect* GetDrawLimit() const { return m_pDrawLimit; }

    // The back-buffer size the back ends' ApplyDisplayMode settles on. Full
    // screen takes the desktop; a window keeps the requested size unless its
    // frame (the client area plus _FrameExtra) is taller or wider than the
    // desktop, and then shrinks by the excess keeping the logical aspect.
    void ComputeBackBufferSize(const CUInt2& _DesktopSize, const CUInt2& _FrameExtra);

    Base::CArray<CVertexMemberList> m_VertexDeclarationDescs;
    Base::CArray<CVertexDeclaration*> m_VertexDeclarations;
    bool m_bUseVertexShader = false;
    bool m_bUsePixelShader = false;
    CShaderManager* m_pShaderManager = nullptr;
    CVertexShader* m_pCurrentVertexShader = nullptr;
    CViewport* m_pDefaultTarget = nullptr;
    CUInt2 m_LogicalSize;
    CUInt2 m_WindowSize;
    CUInt2 m_BackBufferSize;
    CUInt2 m_AtlasSize;
    Base::CArray<CViewport*> m_Viewports;
    // Render texture i draws into atlas i.
    Base::CArray<CRenderTexture*> m_RenderTextures;
    Base::CArray<CTextureAtlas*> m_Atlases;
    bool m_bFullScreen;

private:
    // Draws the window only inside the frame record's changed areas.
    void RenderChangedAreas();

    CFrameRecord m_FrameRecord;
    std::vector<CPixelRect> m_RedrawnAreas;
    const CPixelRect* m_pDrawLimit = nullptr;
    bool m_bKeepUnchangedFrames = false;
    bool m_bRedrawRequested = false;
    bool m_bFrameKept = false;
};
} // namespace Engine
