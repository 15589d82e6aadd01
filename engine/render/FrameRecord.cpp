#include "engine/render/FrameRecord.h"

#include <cstring>
#include <type_traits>

#include "engine/render/GeomertryBufferManager.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/Viewport.h"

namespace Engine
{
namespace
{
class CWriter
{
public:
    explicit CWriter(std::vector<uint8_t>& _Bytes) : m_Bytes(_Bytes) { m_Bytes.clear(); }

    void Bytes(const void* _pData, size_t _uSize)
    {
        if (_uSize == 0)
            return;
        const size_t uAt = m_Bytes.size();
        m_Bytes.resize(uAt + _uSize);
        std::memcpy(m_Bytes.data() + uAt, _pData, _uSize);
    }
    template <class T> void Value(const T& _Value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&_Value, sizeof(T));
    }
    // A size first, so two runs of bytes never read as one.
    void Sized(const void* _pData, size_t _uSize)
    {
        Value(uint64_t(_uSize));
        Bytes(_pData, _uSize);
    }
    void Pointer(const void* _p) { Value(reinterpret_cast<uintptr_t>(_p)); }
    void Color(const CColor& _Color)
    {
        Value(_Color.r);
        Value(_Color.g);
        Value(_Color.b);
        Value(_Color.a);
    }

private:
    std::vector<uint8_t>& m_Bytes;
};

// What a draw shows of its material. The texture's pixels are covered by the
// renderer-wide count of pixel changes; its address alone would not tell a
// new texture from one that died at the same place.
void WriteMaterial(CWriter& _Writer, const CMaterial* _pMaterial)
{
    _Writer.Pointer(_pMaterial);
    if (_pMaterial == nullptr)
        return;
    _Writer.Value(_pMaterial->IsValid());
    _Writer.Value(_pMaterial->GetFlags());
    _Writer.Value(_pMaterial->GetUVMin());
    _Writer.Value(_pMaterial->GetUVMax());
    const CTexture* pTexture = _pMaterial->GetDiffuse().Get();
    _Writer.Pointer(pTexture);
    if (pTexture == nullptr)
        return;
    _Writer.Value(pTexture->IsLoaded());
    _Writer.Value(pTexture->GetDesc().m_Width);
    _Writer.Value(pTexture->GetDesc().m_Height);
    _Writer.Value(pTexture->GetDesc().m_Format);
}

// What the frame wrote into each page; the records point into it.
void WritePages(CWriter& _Writer, CGeomertryBufferManager& _Pages, size_t _uCount,
                CGeometryPage* (CGeomertryBufferManager::*_pGetPage)(int32_t))
{
    _Writer.Value(uint64_t(_uCount));
    for (size_t i = 0; i < _uCount; ++i)
    {
        const Base::CBuffer& Data = (_Pages.*_pGetPage)(int32_t(i))->m_Data;
        _Writer.Sized(Data.GetData(), Data.GetSize());
    }
}

void WriteTarget(CWriter& _Writer, const CRenderTarget& _Target)
{
    _Writer.Value(_Target.GetTargetSlot());
    _Writer.Value(_Target.GetPosition());
    _Writer.Value(_Target.GetSize());
    _Writer.Color(_Target.GetClearColor());
    if (const CRenderTexture* pTexture = Base::DynamicCast<CRenderTexture>(&_Target))
        _Writer.Value(pTexture->GetDrawnArea());

    const Base::CArray<CRenderTarget::CMaterialBatch>& Batches = _Target.GetBatches();
    _Writer.Value(uint64_t(Batches.GetSize()));
    for (const CRenderTarget::CMaterialBatch& Batch : Batches)
    {
        _Writer.Value(Batch.m_DeclarationID.IsValid() ? Batch.m_DeclarationID.Get() : ~0u);
        _Writer.Value(Batch.m_VertexPage);
        _Writer.Value(Batch.m_FirstVertex);
        _Writer.Value(Batch.m_VertexCount);
        _Writer.Value(Batch.m_IndexPage);
        _Writer.Value(Batch.m_FirstIndex);
        _Writer.Value(Batch.m_IndexCount);
        _Writer.Value(Batch.m_MaterialFlags);
        _Writer.Value(Batch.m_RenderMode);
        _Writer.Bytes(Batch.m_BatchTransformation.GetData(), 16 * sizeof(float));
        WriteMaterial(_Writer, Batch.m_pMaterial.Get());
    }

    CGeomertryBufferManager* pPages = _Target.GetGeometryBufferManager();
    WritePages(_Writer, *pPages, pPages->GetVertexPageCount(), &CGeomertryBufferManager::GetVertexPage);
    WritePages(_Writer, *pPages, pPages->GetIndexPageCount(), &CGeomertryBufferManager::GetIndexPage);
}
} // namespace

bool CFrameRecord::Update(const CRenderer& _Renderer)
{
    CWriter Writer(m_Current);
    Writer.Value(_Renderer.GetBackBufferSize());
    Writer.Value(_Renderer.IsFullScreen());
    Writer.Value(CTexture::GetPixelSerial());
    // Flushed in this order: the atlases' pictures, then the viewports.
    const Base::CArray<CRenderTexture*>& Textures = _Renderer.GetRenderTextures();
    const Base::CArray<CTextureAtlas*>& Atlases = _Renderer.GetAtlases();
    Writer.Value(uint64_t(Textures.GetSize()));
    for (size_t i = 0; i < Textures.GetSize(); ++i)
    {
        Writer.Pointer(i < Atlases.GetSize() ? Atlases[i]->GetTexture().Get() : nullptr);
        WriteTarget(Writer, *Textures[i]);
    }
    const Base::CArray<CViewport*>& Viewports = _Renderer.GetViewports();
    Writer.Value(uint64_t(Viewports.GetSize()));
    for (const CViewport* pViewport : Viewports)
        WriteTarget(Writer, *pViewport);

    const bool bSame = m_bHasLast && m_Current == m_Last;
    m_Current.swap(m_Last);
    m_bHasLast = true;
    return bSame;
}
} // namespace Engine
