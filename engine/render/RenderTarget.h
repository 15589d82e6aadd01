// A destination of drawing (a rectangle of the back buffer or of an atlas
// texture) that collects one frame's draws as records and replays them, in
// the order added, when the renderer flushes it. Each record carries its own
// layout, geometry range, material and transformation, so drawing code may
// change or reuse everything right after an addition.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "base/Array.h"
#include "base/Uncopyable.h"
#include "base/maths/Color.h"
#include "base/maths/Rectangle.h"
#include "base/maths/Transformation.h"
#include "base/maths/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/VertexDeclaration.h"
#include "engine/resources/ResourceHandle.h"

namespace Engine
{
class CGeometry;
class CGeomertryBufferManager;
class CRenderer;

class CRenderTarget : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CRenderTarget, Base::IUncopyable)
public:
    // One draw call as it will be replayed.
    class CMaterialBatch
    {
    public:
        CVertexDeclarationID m_DeclarationID;
        int32_t m_VertexPage = -1;
        int32_t m_FirstVertex = -1;
        uint32_t m_VertexCount = 0;
        int32_t m_IndexPage = -1;
        int32_t m_FirstIndex = -1;
        uint32_t m_IndexCount = 0;
        int32_t m_MaterialFlags = 0;
        CTypedResourceHandle<CMaterial> m_pMaterial;
        RenderMode::Value m_RenderMode = RenderMode::Value(0);
        Maths::CTransformation m_BatchTransformation;
    };

    CRenderTarget(int32_t _iTargetSlot, CRenderer* _pRenderer, const CPixelRect& _Rect);
    ~CRenderTarget() override;

    // Stack top, view, projection and combined back to identity.
    virtual void Reset();
    // Gives the pages' device buffers back (before a device reset).
    virtual void ReleaseGeometry();
    // Drops the frame's records and empties the pages for the next frame.
    virtual void Clear();
    virtual void SetWindowSize(const CUInt2& /*_Size*/) {}
    // Copies the geometry into the pages and records one draw; dropped when
    // the pages cannot take it.
    virtual void AddGeometry(const CGeometry& _Geometry, const CTypedResourceHandle<CMaterial>& _pMaterial);

    void SetTransformation(const Maths::CTransformation& _Matrix);
    void SetViewTransformation(const Maths::CTransformation& _Matrix);
    void SetProjectionTransformation(const Maths::CTransformation& _Matrix);
    // Pushes a copy of the top and returns it; the caller multiplies it by its
    // own transformation, passes the product to SetTransformation, draws and pops.
    Maths::CTransformation PushTransformation();
    // The base element is never popped: a pop without its push is reported.
    void PopTransformation();

    // Axis-aligned quad showing the material's UV rectangle, shifted by half a
    // texel. The material must be valid: an invalid one is reported and the
    // quad drawn with no texture coordinates.
    void AddQuad(const Maths::CRectangle& _Rect, const CTypedResourceHandle<CMaterial>& _pMaterial,
                 const CColor& _Color);
    // The visible part _Visible of the quad _Full, with the UVs cut in proportion.
    void AddQuad(const Maths::CRectangle& _Full, const Maths::CRectangle& _Visible,
                 const CTypedResourceHandle<CMaterial>& _pMaterial, const CColor& _Color);
    // Any four corners (top-left, top-right, bottom-left, bottom-right), no shift.
    void AddQuad(const CFloat2 _Corners[4], const CTypedResourceHandle<CMaterial>& _pMaterial,
                 const CColor& _Color);
    // True when every point of the box (in the space of the current
    // transformation) lies outside the target's viewport, two pixels around
    // it included: what the box holds cannot change a pixel, so it need not
    // be added. False when the projection divides (w other than 1) or the
    // box is not finite.
    bool IsOutside(const CFloat3& _Min, const CFloat3& _Max) const;
    // Untextured, plainly alpha-blended line.
    void AddLine(const Maths::C3DVector& _From, const Maths::C3DVector& _To, const CColor& _Color);

    // Uploads the pages and replays the records, sending a state only when it
    // differs from the previous record's. The records stay until Clear.
    void Flush();
    // Flush in two steps, for a frame drawn in parts: the pages once, then
    // the records as often as needed. With an area and the pixels each
    // record can reach (one rectangle per record, in order), only the
    // records that reach into the area are replayed; only those from
    // _uFirst up to (not including) _uEnd are looked at.
    void Upload();
    void Replay(const CPixelRect* _pArea = nullptr, const std::vector<CPixelRect>* _pReach = nullptr,
                size_t _uFirst = 0, size_t _uEnd = SIZE_MAX);

    void SetRect(const CPixelRect& _Rect);
    void SetClearColor(const CColor& _Color) { m_ClearColor = _Color; }

    CRenderer* GetRenderer() const { return m_pRenderer; }
    const CUInt2& GetSize() const { return m_Size; }
    const CUInt2& GetPosition() const { return m_Position; }
    int32_t GetTargetSlot() const { return m_TargetSlot; }
    const CColor& GetClearColor() const { return m_ClearColor; }
    const Maths::CTransformation& GetTransformation() const { return m_Transformation; }
    const Base::CArray<CMaterialBatch>& GetBatches() const { return m_Batches; }
    CGeomertryBufferManager* GetGeometryBufferManager() const { return m_pGeometryBufferManager; }

protected:
    void UpdateTransformation();

    CColor m_ClearColor;
    Maths::CTransformation m_Transformation;
    Maths::CTransformation m_ViewTransformation;
    Maths::CTransformation m_ProjectionTransformation;
    CGeomertryBufferManager* m_pGeometryBufferManager;
    CUInt2 m_Size;
    CUInt2 m_Position;
    std::deque<Maths::CTransformation> m_TransformationStack;
    int32_t m_TargetSlot;
    Base::CArray<CMaterialBatch> m_Batches;
    CRenderer* m_pRenderer;

private:
    // The shared quad and line meshes, built on first use and rewritten by
    // every call. Kept per target rather than process-wide so each registers
    // its layout with the renderer that will replay it.
    CGeometry& GetQuadGeometry();
    CGeometry& GetCornerGeometry();
    CGeometry& GetLineGeometry();
    void FillQuad(CGeometry& _Geometry, const Maths::CRectangle& _Rect, const CColor& _Color);

    CGeometry* m_pQuadGeometry = nullptr;
    CGeometry* m_pCornerGeometry = nullptr;
    CGeometry* m_pLineGeometry = nullptr;
};
} // namespace Engine
