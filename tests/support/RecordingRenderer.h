// A renderer back end without a device: every call the renderer and its
// targets make is written down as one line of text, and buffers keep their
// bytes in memory. Tests and benchmarks read the exact call sequence from it;
// a test double, never linked into the program.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/Buffer.h"
#include "base/maths/Transformation.h"
#include "engine/render/GeometryBuffer.h"
#include "engine/render/Renderer.h"

namespace Engine
{
// A vertex or index buffer in main memory, named "vb<n>" or "ib<n>" in the
// order the renderer created them.
template <class TBase> class CRecordingGeometryBuffer : public TBase
{
    BASE_DECLARE_TYPE(CRecordingGeometryBuffer, TBase)
public:
    CRecordingGeometryBuffer(uint32_t _uSize, std::string _strName)
        : TBase(_uSize), m_strName(std::move(_strName)), m_Contents(_uSize)
    {
    }
    // Lock(0, 0) stands for the whole buffer, as device buffers take it.
    void* Lock(uint32_t _uOffset, uint32_t _uSize, uint32_t /*_uFlags*/) override
    {
        if (uint64_t(_uOffset) + _uSize > m_Contents.GetSize() || m_Contents.IsEmpty())
            return nullptr;
        return m_Contents.GetData() + _uOffset;
    }
    void Unlock() override {}
    const std::string& GetName() const { return m_strName; }
    const Base::CBuffer& GetContents() const { return m_Contents; }

private:
    std::string m_strName;
    Base::CBuffer m_Contents;
};

using CRecordingVertexBuffer = CRecordingGeometryBuffer<CVertexBuffer>;
using CRecordingIndexBuffer = CRecordingGeometryBuffer<CIndexBuffer>;

class CRecordingRenderer : public CRenderer
{
    BASE_DECLARE_TYPE(CRecordingRenderer, CRenderer)
public:
    CRecordingRenderer(const CUInt2& _LogicalSize, const CUInt2& _WindowSize, bool _bFullScreen = false);
    ~CRecordingRenderer() override;

    // The lines written so far, oldest first.
    const std::vector<std::string>& GetCalls() const { return m_Calls; }
    void ClearCalls() { m_Calls.clear(); }
    // Every matrix SetTransform received, in order.
    const std::vector<Maths::CTransformation>& GetTransforms() const { return m_Transforms; }
    // While set, the device refuses new vertex and index buffers.
    void SetRefuseBuffers(bool _bRefuse) { m_bRefuseBuffers = _bRefuse; }
    // What a windowing layer would report: the desktop size and what the
    // window frame adds to a client area.
    void SetDesktop(const CUInt2& _DesktopSize, const CUInt2& _FrameExtra);

    void BeginScene() override;
    void EndScene() override;
    CTexture* CreateTexture() override;
    void DestroyTexture(CTexture* _pTexture) override;
    CTextureData* CreateTextureData() override;
    void DestroyTextureData(CTextureData* _pData) override;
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
    void SetMaterial(CMaterial* _pMaterial, int32_t _Flags) override;
    void SetTexture(CTexture* _pTexture, uint32_t _uStage) override;
    void SetVertexBuffer(CVertexBuffer* _pBuffer, uint32_t _uOffset, uint32_t _uStride) override;
    void SetVertexDeclaration(CVertexDeclaration* _pDeclaration) override;
    void SetIndexBuffer(CIndexBuffer* _pBuffer) override;
    void SetTransform(const Maths::CTransformation& _Matrix) override;
    void DrawIndexed(RenderMode::Value _Mode, int32_t _iBaseVertex, uint32_t _uMinIndex,
                     uint32_t _uVertexCount, uint32_t _uStartIndex, uint32_t _uIndexCount) override;
    void BeginTarget(CRenderTarget* _pTarget, bool _bClear, const CColor& _Color) override;
    void Set2DStates() override;
    int32_t GetNextTargetSlot() override;
    void PushBackBufferTarget() override;
    void PushRenderTextureTarget(CTextureAtlas* _pAtlas) override;
    CVertexDeclaration* CreateVertexDeclaration(const CVertexMemberList& _Members) override;

private:
    void Record(std::string _strLine);
    // Vertex and index buffers are made and dropped alike, each kind with its
    // own names ("vb<n>", "ib<n>").
    template <class TBuffer>
    TBuffer* MakeBuffer(const char* _szKind, const char* _szPrefix, uint32_t& _uMade, uint32_t _uSize);
    template <class TBuffer> void DropBuffer(const char* _szKind, CGeometryBuffer* _pBuffer);
    std::string DeclarationName(const CVertexDeclaration* _pDeclaration) const;

    std::vector<std::string> m_Calls;
    std::vector<Maths::CTransformation> m_Transforms;
    uint32_t m_uVertexBuffersMade = 0;
    uint32_t m_uIndexBuffersMade = 0;
    int32_t m_iTargetSlots = 0;
    bool m_bRefuseBuffers = false;
    CUInt2 m_DesktopSize;
    CUInt2 m_FrameExtra;
};
} // namespace Engine
