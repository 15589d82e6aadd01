/*
 * Records the draws of one target and replays them through the renderer later. Quads and lines are
 * shaped in a few reusable geometries and go through AddGeometry, which puts vertices and indices
 * into shared pages and adds a record with their place, the material and the transformation of
 * that moment. Upload must come before Replay, as Flush does it, because the replay draws from the
 * pages' buffers. Replay leaves the records in place, so they can be drawn again, whole or for one
 * area, until Clear drops records and page contents together.
 */
#include "engine/render/RenderTarget.h"

#include <algorithm>
#include <cmath>


#include "base/Assert.h"
#include "engine/render/GeomertryBufferManager.h"
#include "engine/render/GeometryBuffer.h"
#include "engine/render/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace Engine
{
namespace
{
// The half-texel shift that puts texel centres on pixel centres; none when
// the material has no sized texture.
CFloat2 HalfTexel(const CMaterial* _pMaterial)
{
    // No material at all is a normal case, so callers can add the result without a test of their
    // own.
    if (_pMaterial == nullptr)
        return CFloat2();
    const CTexture* pTexture = _pMaterial->GetDiffuse().Get();
    if (pTexture == nullptr || pTexture->GetDesc().m_Width == 0 || pTexture->GetDesc().m_Height == 0)
        return CFloat2();
    // For a texture of 256 by 128 the shift is 0.001953125 across and 0.00390625 down.
    return CFloat2(0.5f / float(pTexture->GetDesc().m_Width),
                   0.5f / float(pTexture->GetDesc().m_Height));
}

// Only reports an invalid handle; recording goes on, which is why the callers still test the
// material pointer for null.
void CheckMaterial(const CTypedResourceHandle<CMaterial>& _pMaterial)
{
    Base::Assert(_pMaterial.IsValidHandle(), "_pMaterial.IsValidHandle()", "", 0);
}
} // namespace

CRenderTarget::CRenderTarget(int32_t _iTargetSlot, CRenderer* _pRenderer, const CPixelRect& _Rect)
    : m_ClearColor(0.0f, 0.0f, 0.0f, 1.0f),
      m_pGeometryBufferManager(new CGeomertryBufferManager(_pRenderer)),
      m_TargetSlot(_iTargetSlot),
      m_pRenderer(_pRenderer)
{
    SetRect(_Rect);
    // The stack holds at least this one entry for the target's whole life. The methods that call
    // back() rely on it, and PopTransformation refuses to remove it.
    m_TransformationStack.push_back(Maths::CTransformation());
}

CRenderTarget::~CRenderTarget()
{
    // Records hold material references; they go before the pages.
    m_Batches.Clear();
    // These geometries are made on first use and may still be null, which delete accepts.
    delete m_pQuadGeometry;
    delete m_pCornerGeometry;
    delete m_pLineGeometry;
    delete m_pGeometryBufferManager;
}

// Resets only the top of the stack; entries saved below it come back unchanged when popped. With
// all three factors at identity the product is too, so it is set directly without multiplying.
void CRenderTarget::Reset()
{
    m_TransformationStack.back().SetIdentity();
    m_Transformation.SetIdentity();
    m_ViewTransformation.SetIdentity();
    m_ProjectionTransformation.SetIdentity();
}

// The records stay behind without their pages, and Replay passes over them.
void CRenderTarget::ReleaseGeometry()
{
    m_pGeometryBufferManager->ReleasePages();
}

// Both go together, since records name places in the pages that new geometry is about to fill.
void CRenderTarget::Clear()
{
    m_pGeometryBufferManager->ResetPages();
    m_Batches.Clear();
}

// x0 and y0 must not exceed x1 and y1, because the size is an unsigned difference. From (10,20) to
// (110,70) gives position (10,20) and size 100 by 50.
void CRenderTarget::SetRect(const CPixelRect& _Rect)
{
    m_Position = CUInt2(_Rect.x0, _Rect.y0);
    m_Size = CUInt2(_Rect.x1 - _Rect.x0, _Rect.y1 - _Rect.y0);
}

// Keeps m_Transformation equal to the stack's top, then view, then projection. Whatever changes
// one of the three has to call this, or later records would carry the old product.
void CRenderTarget::UpdateTransformation()
{
    Maths::CTransformation Combined;
    m_TransformationStack.back().Multiply(m_ViewTransformation, &Combined);
    Combined.Multiply(m_ProjectionTransformation, &m_Transformation);
}

void CRenderTarget::SetTransformation(const Maths::CTransformation& _Matrix)
{
    m_TransformationStack.back() = _Matrix;
    UpdateTransformation();
}

void CRenderTarget::SetViewTransformation(const Maths::CTransformation& _Matrix)
{
    m_ViewTransformation = _Matrix;
    UpdateTransformation();
}

void CRenderTarget::SetProjectionTransformation(const Maths::CTransformation& _Matrix)
{
    m_ProjectionTransformation = _Matrix;
    UpdateTransformation();
}

// The new top equals the old one, so the combined transformation needs no update. The returned
// copy lets a caller build its own matrix upon the current one.
Maths::CTransformation CRenderTarget::PushTransformation()
{
    const Maths::CTransformation Top = m_TransformationStack.back();
    m_TransformationStack.push_back(Top);
    return Top;
}

void CRenderTarget::PopTransformation()
{
    // Taking the last entry would leave back() without an element, so a pop too many is reported
    // and ignored.
    if (m_TransformationStack.size() <= 1)
    {
        Base::Assert(false, "m_TransformationStack.size() > 1", "", 0);
        return;
    }
    m_TransformationStack.pop_back();
    UpdateTransformation();
}

// The quad and line methods refill the same geometry for their next call, so a record must depend
// on what was put into the pages here, not on _Geometry.
void CRenderTarget::AddGeometry(const CGeometry& _Geometry,
                                const CTypedResourceHandle<CMaterial>& _pMaterial)
{
    CMaterialBatch Batch;
    Batch.m_VertexCount = _Geometry.GetVertexCount();
    Batch.m_IndexCount = _Geometry.GetIndexCount();
    Batch.m_pMaterial = _pMaterial;
    // The flags are noted at recording time and are what Replay hands to SetMaterial, so a later
    // change to the material's flags does not reach this record. An empty handle keeps the
    // record's default flags.
    if (const CMaterial* pMaterial = _pMaterial.Get())
        Batch.m_MaterialFlags = pMaterial->GetFlags();
    Batch.m_RenderMode = _Geometry.GetRenderMode();
    Batch.m_DeclarationID = _Geometry.GetDeclarationID();
    // A snapshot: pushes, pops and camera changes after this call leave the record alone.
    Batch.m_BatchTransformation = m_Transformation;

    // Asked for vertices and indices together before either is added, so geometry that cannot be
    // held is dropped before it takes up page space.
    if (!m_pGeometryBufferManager->CanHold(Batch.m_VertexCount, _Geometry.GetStride(), Batch.m_IndexCount,
                                           _Geometry.GetIndexSize()))
        return;
    const CPageSlot Vertices = m_pGeometryBufferManager->AddVertices(
        _Geometry.GetVertexData().GetData(), Batch.m_VertexCount, _Geometry.GetStride());
    const CPageSlot Indices = m_pGeometryBufferManager->AddIndices(
        _Geometry.GetIndexData().GetData(), Batch.m_IndexCount, _Geometry.GetIndexSize());
    if (Vertices.m_Page == -1 || Indices.m_Page == -1)
        return;

    // The places count vertices and indices, not bytes. The indices themselves stay relative to
    // the geometry: with m_FirstVertex 120, the indices 0 to 3 of a quad draw vertices 120 to 123.
    Batch.m_VertexPage = Vertices.m_Page;
    Batch.m_FirstVertex = static_cast<int32_t>(Vertices.m_First);
    Batch.m_IndexPage = Indices.m_Page;
    Batch.m_FirstIndex = static_cast<int32_t>(Indices.m_First);
    m_Batches.Add(std::move(Batch));
}

// True only when the box surely misses the target; every doubtful case answers false, so the worst
// outcome is a needless draw. On a target 400 wide a pixel is 0.005 of clip space and the limit
// 1.01: a box from 1.1 to 1.3 is outside, one from 0.95 to 1.15 is not.
bool CRenderTarget::IsOutside(const CFloat3& _Min, const CFloat3& _Max) const
{
    // Without a size the pixel margin below would be a division by zero.
    if (m_Size.x == 0 || m_Size.y == 0)
        return false;
    const Maths::CTransformation& Clip = m_Transformation;
    // The fourth column must be 0, 0, 0, 1, so that w stays 1 and the products are clip positions
    // already. With a perspective divide the bounds below would not hold.
    if (Clip.Get(0, 3) != 0.0f || Clip.Get(1, 3) != 0.0f || Clip.Get(2, 3) != 0.0f || Clip.Get(3, 3) != 1.0f)
        return false;
    // The viewport spans -1 to 1 in clip space; two pixels of the target
    // beyond that (a render texture's viewport is its whole atlas, where two
    // pixels of the target are more than two of the viewport). That covers
    // rounding and the back ends' pixel-centre conventions many times over.
    const double fLimit[2] = {1.0 + 4.0 / double(m_Size.x), 1.0 + 4.0 / double(m_Size.y)};
    // Worked in double, as the sum of two large floats could overflow and their difference lose
    // the small part.
    const double Centre[3] = {0.5 * (double(_Min.x) + double(_Max.x)), 0.5 * (double(_Min.y) + double(_Max.y)),
                              0.5 * (double(_Min.z) + double(_Max.z))};
    const double Half[3] = {0.5 * (double(_Max.x) - double(_Min.x)), 0.5 * (double(_Max.y) - double(_Min.y)),
                            0.5 * (double(_Max.z) - double(_Min.z))};
    bool bOutside = false;
    // Only x and y are tested, never depth, and missing on one axis is enough. The loop still
    // visits both, so an unusable value on the second axis can overrule a miss on the first.
    for (unsigned c = 0; c < 2; ++c)
    {
        // The centre through the transformation, the half extents through
        // its absolute values: every point of the box stays within.
        double fCentre = Clip.Get(3, c), fHalf = 0.0;
        // Absolute values keep a rotation from cancelling the extents: factors 0.6 and -0.8 on
        // halves 1 and 2 reach 0.6 + 1.6 = 2.2, whereas the signed sum would give -1.
        for (unsigned r = 0; r < 3; ++r)
        {
            fCentre += Centre[r] * double(Clip.Get(r, c));
            fHalf += Half[r] * std::fabs(double(Clip.Get(r, c)));
        }
        // Infinite or NaN values prove nothing, and a negative half extent comes from a box whose
        // minimum lies above its maximum.
        if (!std::isfinite(fCentre) || !std::isfinite(fHalf) || fHalf < 0.0)
            return false;
        bOutside = bOutside || fCentre - fHalf > fLimit[c] || fCentre + fHalf < -fLimit[c];
    }
    return bOutside;
}

CGeometry& CRenderTarget::GetQuadGeometry()
{
    // The indices never change, so they are set once; positions, colours and UVs are rewritten for
    // every quad. As a strip, 0 to 3 give two triangles sharing the edge from 1 to 2, which is why
    // the corners run row by row and not around the outline.
    if (m_pQuadGeometry == nullptr)
    {
        m_pQuadGeometry = new CGeometry(m_pRenderer, 4, 4, true, true, false, RenderMode::TriangleStrip);
        for (uint16_t i = 0; i < 4; ++i)
            m_pQuadGeometry->GetIndex(i) = i;
    }
    return *m_pQuadGeometry;
}

CGeometry& CRenderTarget::GetCornerGeometry()
{
    if (m_pCornerGeometry == nullptr)
    {
        m_pCornerGeometry = new CGeometry(m_pRenderer, 4, 6, true, true, false, RenderMode::TriangleList);
        // The same corner order as the strip, written out as two triangles that share the edge
        // from 1 to 2 and turn the same way.
        const uint16_t aIndices[6] = {0, 1, 2, 1, 3, 2};
        for (uint32_t i = 0; i < 6; ++i)
            m_pCornerGeometry->GetIndex(i) = aIndices[i];
    }
    return *m_pCornerGeometry;
}

CGeometry& CRenderTarget::GetLineGeometry()
{
    // Made without UVs, which AddLine never writes.
    if (m_pLineGeometry == nullptr)
    {
        m_pLineGeometry = new CGeometry(m_pRenderer, 2, 2, true, false, false, RenderMode::LineList);
        m_pLineGeometry->GetIndex(0) = 0;
        m_pLineGeometry->GetIndex(1) = 1;
    }
    return *m_pLineGeometry;
}

// Leaves the UVs alone. They still hold the previous quad's values, so the caller has to set all
// four before recording.
void CRenderTarget::FillQuad(CGeometry& _Geometry, const Maths::CRectangle& _Rect, const CColor& _Color)
{
    _Geometry.GetPosition(0) = Maths::C3DVector(_Rect.m_Min.x, _Rect.m_Min.y, 0.0f);
    _Geometry.GetPosition(1) = Maths::C3DVector(_Rect.m_Max.x, _Rect.m_Min.y, 0.0f);
    _Geometry.GetPosition(2) = Maths::C3DVector(_Rect.m_Min.x, _Rect.m_Max.y, 0.0f);
    _Geometry.GetPosition(3) = Maths::C3DVector(_Rect.m_Max.x, _Rect.m_Max.y, 0.0f);
    const uint32_t uColor = PackColor(_Color);
    for (uint32_t i = 0; i < 4; ++i)
        _Geometry.GetColor(i) = uColor;
}

void CRenderTarget::AddQuad(const Maths::CRectangle& _Rect,
                            const CTypedResourceHandle<CMaterial>& _pMaterial, const CColor& _Color)
{
    // With the visible part equal to the full rectangle nothing is cut off, and the whole UV
    // rectangle is used.
    AddQuad(_Rect, _Rect, _pMaterial, _Color);
}

// Draws the visible part of a larger quad and cuts the UVs in the same proportion, so the picture
// is cropped and not squeezed. With _Full from 0 to 100, _Visible from 25 to 100 and U from 0 to
// 0.5, Low.x is 0.125 and High.x is 0: U runs from 0.125 to 0.5, plus the half texel.
void CRenderTarget::AddQuad(const Maths::CRectangle& _Full, const Maths::CRectangle& _Visible,
                            const CTypedResourceHandle<CMaterial>& _pMaterial, const CColor& _Color)
{
    CheckMaterial(_pMaterial);
    CGeometry& Quad = GetQuadGeometry();
    FillQuad(Quad, _Visible, _Color);

    const CMaterial* pMaterial = _pMaterial.Get();
    const CFloat2 UVMin = pMaterial != nullptr ? pMaterial->GetUVMin() : CFloat2();
    const CFloat2 UVMax = pMaterial != nullptr ? pMaterial->GetUVMax() : CFloat2();
    const CFloat2 T = HalfTexel(pMaterial);

    // How much of the texture rectangle the hidden parts take on each side.
    CFloat2 Low;
    CFloat2 High;
    const CFloat2 FullSize = _Full.GetSize();
    const CFloat2 UVSize = UVMax - UVMin;
    // A rectangle without width has no share to work out, and dividing by it would put infinities
    // or NaN into the UVs. The height is treated likewise.
    if (FullSize.x != 0.0f)
    {
        Low.x = (_Visible.m_Min.x - _Full.m_Min.x) / FullSize.x * UVSize.x;
        High.x = UVSize.x * (_Full.m_Max.x - _Visible.m_Max.x) / FullSize.x;
    }
    if (FullSize.y != 0.0f)
    {
        Low.y = (_Visible.m_Min.y - _Full.m_Min.y) / FullSize.y * UVSize.y;
        High.y = UVSize.y * (_Full.m_Max.y - _Visible.m_Max.y) / FullSize.y;
    }

    // The half texel is added at all four corners, so the UV rectangle is moved as a whole and
    // keeps its size.
    Quad.GetUV(0) = CFloat2(UVMin.x + Low.x + T.x, UVMin.y + Low.y + T.y);
    Quad.GetUV(1) = CFloat2(UVMax.x - High.x + T.x, UVMin.y + Low.y + T.y);
    Quad.GetUV(2) = CFloat2(UVMin.x + Low.x + T.x, UVMax.y - High.y + T.y);
    Quad.GetUV(3) = CFloat2(UVMax.x - High.x + T.x, UVMax.y - High.y + T.y);
    AddGeometry(Quad, _pMaterial);
}

// For quads that need not be upright rectangles. The corners come in the order of the UVs below:
// minimum, maximum U, maximum V, both maxima. Given around the outline, the two triangles would
// overlap and not fill the shape. The material's full UV rectangle is used, uncropped and without
// the half-texel shift.
void CRenderTarget::AddQuad(const CFloat2 _Corners[4], const CTypedResourceHandle<CMaterial>& _pMaterial,
                            const CColor& _Color)
{
    CheckMaterial(_pMaterial);
    CGeometry& Quad = GetCornerGeometry();
    const uint32_t uColor = PackColor(_Color);
    for (uint32_t i = 0; i < 4; ++i)
    {
        Quad.GetPosition(i) = Maths::C3DVector(_Corners[i].x, _Corners[i].y, 0.0f);
        Quad.GetColor(i) = uColor;
    }
    const CMaterial* pMaterial = _pMaterial.Get();
    const CFloat2 UVMin = pMaterial != nullptr ? pMaterial->GetUVMin() : CFloat2();
    const CFloat2 UVMax = pMaterial != nullptr ? pMaterial->GetUVMax() : CFloat2();
    Quad.GetUV(0) = UVMin;
    Quad.GetUV(1) = CFloat2(UVMax.x, UVMin.y);
    Quad.GetUV(2) = CFloat2(UVMin.x, UVMax.y);
    Quad.GetUV(3) = UVMax;
    AddGeometry(Quad, _pMaterial);
}

void CRenderTarget::AddLine(const Maths::C3DVector& _From, const Maths::C3DVector& _To, const CColor& _Color)
{
    CGeometry& Line = GetLineGeometry();
    Line.GetPosition(0) = _From;
    Line.GetPosition(1) = _To;
    const uint32_t uColor = PackColor(_Color);
    Line.GetColor(0) = uColor;
    Line.GetColor(1) = uColor;
    // The empty handle makes Replay call SetMaterial with a null material, so the line does not
    // keep the one of the quad before it.
    AddGeometry(Line, CTypedResourceHandle<CMaterial>());
}

void CRenderTarget::Flush()
{
    Upload();
    Replay();
}

void CRenderTarget::Upload()
{
    m_pGeometryBufferManager->Upload();
}

// Draws the records from _uFirst up to but not including _uEnd in the order they were added, so
// later ones land on top. When both _pArea and _pReach are given, records whose reach misses the
// area are left out.
void CRenderTarget::Replay(const CPixelRect* _pArea, const std::vector<CPixelRect>* _pReach, size_t _uFirst,
                           size_t _uEnd)
{
    // Entry i of the list belongs to record i. With another count they cannot be paired, so the
    // list is ignored and nothing is skipped by area.
    if (_pReach != nullptr && _pReach->size() != m_Batches.GetSize())
        _pReach = nullptr;
    m_pRenderer->BeginScene();

    // Stands for what the renderer has bound. It is updated only after a draw, so a skipped record
    // cannot make the next one believe its state is already set.
    CMaterialBatch Previous;
    uint8_t uPreviousStride = 0;
    // Two empty material handles compare equal, so the first record binds its
    // material explicitly: a line first in the frame must not inherit the
    // blend state of another target.
    bool bFirst = true;
    // An end past the last record is cut back to it. When no record is left to draw, the scene is
    // still begun and ended as a pair.
    const size_t uEnd = std::min(_uEnd, m_Batches.GetSize());
    for (size_t i = _uFirst; i < uEnd; ++i)
    {
        const CMaterialBatch& Batch = m_Batches[i];
        if (_pArea != nullptr && _pReach != nullptr)
        {
            const CPixelRect& Reach = (*_pReach)[i];
            // The far edges are exclusive: a reach from 0 to 50 and an area from 50 to 80 merely
            // touch, and the record is skipped.
            if (Reach.x0 >= _pArea->x1 || _pArea->x0 >= Reach.x1 || Reach.y0 >= _pArea->y1 || _pArea->y0 >= Reach.y1)
                continue;
        }
        CVertexDeclaration* pDeclaration = m_pRenderer->GetVertexDeclaration(Batch.m_DeclarationID);
        // An id the renderer never gave out has been reported; nothing
        // describes the vertices, so the record is not drawn.
        if (pDeclaration == nullptr)
            continue;
        const uint8_t uStride = pDeclaration->GetVertexSize();

        CGeometryPage* pVertexPage = m_pGeometryBufferManager->GetVertexPage(Batch.m_VertexPage);
        CGeometryPage* pIndexPage = m_pGeometryBufferManager->GetIndexPage(Batch.m_IndexPage);
        // Pages given back for a device reset take their records' data with them.
        if (pVertexPage == nullptr || pIndexPage == nullptr)
            continue;

        if (Batch.m_DeclarationID != Previous.m_DeclarationID)
            m_pRenderer->SetVertexDeclaration(pDeclaration);
        // The stride belongs to the buffer binding, so a page already bound is bound again when
        // the vertex size changes. The offset stays 0 because DrawIndexed gets the first vertex.
        if (Batch.m_VertexPage != Previous.m_VertexPage || uStride != uPreviousStride)
            m_pRenderer->SetVertexBuffer(static_cast<CVertexBuffer*>(pVertexPage->m_pBuffer), 0, uStride);
        if (Batch.m_IndexPage != Previous.m_IndexPage)
            m_pRenderer->SetIndexBuffer(static_cast<CIndexBuffer*>(pIndexPage->m_pBuffer));
        // The flags count as well as the material, as two records of one material may have been
        // noted with different flags.
        if (bFirst || Batch.m_pMaterial != Previous.m_pMaterial ||
            Batch.m_MaterialFlags != Previous.m_MaterialFlags)
            m_pRenderer->SetMaterial(Batch.m_pMaterial.Get(), Batch.m_MaterialFlags);
        // Set for every record without comparing, unlike the bindings above.
        m_pRenderer->SetTransform(Batch.m_BatchTransformation);
        m_pRenderer->DrawIndexed(Batch.m_RenderMode, Batch.m_FirstVertex, 0, Batch.m_VertexCount,
                                 static_cast<uint32_t>(Batch.m_FirstIndex), Batch.m_IndexCount);
        Previous = Batch;
        uPreviousStride = uStride;
        bFirst = false;
    }

    m_pRenderer->EndScene();
}
} // namespace Engine
