/*
 * Turns skin data into a drawable mesh whose vertices follow the joints of the controller's
 * skeleton. Once the data has loaded, a geometry is built and each vertex is bound to one joint.
 * Drawing then works out positions, and after them colours, from the unchanged source vertices and
 * writes them into the geometry in place. Placing also yields a box, which lets Render skip the
 * tint and the draw for a mesh off the target. Binding needs the skeleton, so the base controller
 * must have handled the loaded data first.
 */
#include "engine/animation/Skin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/Assert.h"
#include "engine/animation/AnimationTrack.h"
#include "engine/render/Geometry.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"

namespace Engine
{
namespace
{
// Multiplies onto the scale the root already has, so calls add up: factors of 2 and then 3 leave
// 6. Without a skeleton the call does nothing.
void ScaleRoot(CSkeleton* _pSkeleton, float _fFactor)
{
    if (_pSkeleton == nullptr)
        return;
    CJoint* pRoot = _pSkeleton->GetRoot();
    Maths::CTransformation Local = pRoot->GetLocalTransformation();
    Local.ScaleX(_fFactor);
    Local.ScaleY(_fFactor);
    pRoot->SetLocalTransformation(Local);
}
} // namespace

CSkin::CSkin(const CTypedResourceHandle<CSkinData>& _SkinData)
    : CCompositeController(_SkinData), m_SkinData(_SkinData), m_Color(1.0f, 1.0f, 1.0f, 1.0f)
{
    // Bound before anything else, because both the registration below and OnSkinDataLoaded use the
    // subscriber.
    m_SkinDataLoadedSubscriber.Set(this, &CSkin::OnSkinDataLoaded);
    CSkinData* pData = m_SkinData.Get();
    if (pData == nullptr)
        return;
    // Subscribed after the controller, so the skeleton exists by the time
    // the mesh looks its joints up.
    if (pData->IsLoaded())
        OnSkinDataLoaded();
    else
        pData->RegisterToEventLoaded(&m_SkinDataLoadedSubscriber);
}

CSkin::~CSkin()
{
    // The data may outlive the skin; a load finishing later would otherwise call into a destroyed
    // object.
    if (CSkinData* pData = m_SkinData.Get())
        pData->UnregisterFromEventLoaded(&m_SkinDataLoadedSubscriber);
    delete m_pGeometry;
}

void CSkin::OnSkinDataLoaded()
{
    const CSkinData* pData = m_SkinData.Get();
    if (pData == nullptr)
        return;
    // Also reached straight from the constructor, in which case the subscriber was never
    // registered.
    m_SkinData->UnregisterFromEventLoaded(&m_SkinDataLoadedSubscriber);
    Base::Assert(m_pGeometry == nullptr, "!m_pGeometry", "", 0);
    // An existing mesh is kept. Without a skeleton there is nothing to bind to, so the geometry
    // stays null and PlaceVertices reports nothing to draw.
    if (m_pGeometry != nullptr || GetSkeleton() == nullptr)
        return;

    const Base::CArray<CSkinVertex>& Vertices = pData->GetVertices();
    const Base::CArray<uint16_t>& Indices = pData->GetIndices();
    m_pGeometry = new CGeometry(static_cast<uint32_t>(Vertices.GetSize()), static_cast<uint32_t>(Indices.GetSize()),
                                pData->UsesVertexColor(), pData->UsesUVs(), pData->UsesNormals(),
                                RenderMode::TriangleList);
    for (uint32_t i = 0; i < Indices.GetSize(); ++i)
        m_pGeometry->GetIndex(i) = Indices[i];

    CJoint* pRoot = GetSkeleton()->GetRoot();
    // The root by its own name, then the first joint of a name below it: one
    // walk of the tree, not one per vertex.
    const CSkinJoints Joints(pRoot);
    m_Joints.Clear();
    m_Joints.Reserve(Vertices.GetSize());
    for (uint32_t i = 0; i < Vertices.GetSize(); ++i)
    {
        const CSkinVertex& Vertex = Vertices[i];
        CJoint* pJoint = nullptr;
        // The vertex's own joint only supplies a name; the pointer kept is the joint of that name
        // in this skin's skeleton.
        if (Vertex.m_pJoint != nullptr)
            pJoint = Joints.Find(Vertex.m_pJoint->GetName().GetName());
        // Falling back to the root keeps m_Joints free of nulls and index for index with the
        // data's vertices, which both vertex loops depend on.
        if (pJoint == nullptr)
        {
            Base::AssertMsg(false, "pJoint", "Skin vertex bound to a joint the skeleton does not have", "", 0);
            pJoint = pRoot;
        }
        m_Joints.Add(pJoint);
        // Positions and colours are starting values that PlaceVertices and TintVertices overwrite;
        // the indices, UVs and normals are written only in this method.
        m_pGeometry->GetPosition(i) = Vertex.m_Position;
        if (m_pGeometry->HasUVs())
            m_pGeometry->GetUV(i) = Vertex.m_UV;
        if (m_pGeometry->HasVertexColor())
            m_pGeometry->GetColor(i) = Vertex.m_uColor;
        if (m_pGeometry->HasNormals())
            m_pGeometry->GetNormal(i) = Vertex.m_Normal;
    }
    // Catches up on factors given while there was no skeleton: ScaleRoot ignored them then, but
    // m_fScale kept their product.
    ScaleRoot(GetSkeleton(), m_fScale);
}

void CSkin::Scale(float _fFactor)
{
    m_fScale *= _fFactor;
    // Passes the new factor alone, since the root already carries the earlier ones; passing
    // m_fScale would apply those again.
    ScaleRoot(GetSkeleton(), _fFactor);
}

CTypedResourceHandle<CMaterial> CSkin::GetMaterial() const
{
    const CSkinData* pData = m_SkinData.Get();
    return pData != nullptr ? pData->GetMaterial() : CTypedResourceHandle<CMaterial>();
}

bool CSkin::UpdateVertices()
{
    // Positions go first because PlaceVertices makes the null check on the geometry that
    // TintVertices relies on.
    if (!PlaceVertices())
        return false;
    TintVertices();
    return true;
}

// Needs a geometry. An empty mesh does not count as whole, so once this is true vertex 0 exists
// and its address can be taken.
bool CSkin::HasWholeMesh() const
{
    const uint32_t uCount = static_cast<uint32_t>(m_SkinData->GetVertices().GetSize());
    return uCount != 0 && m_Joints.GetSize() == uCount && m_pGeometry->GetVertexCount() == uCount;
}

bool CSkin::PlaceVertices()
{
    if (m_pGeometry == nullptr)
        return false;
    const CAnimation* pAnimation = GetAnimation().Get();
    if (pAnimation == nullptr || !pAnimation->IsLoaded())
        return false;
    // An empty or mismatched mesh still returns true, but its box is marked unknown (min above
    // max) so that it is not taken to be off the target.
    if (!HasWholeMesh())
    {
        m_PlacedMin = CFloat3(1.0f, 1.0f, 1.0f);
        m_PlacedMax = CFloat3(0.0f, 0.0f, 0.0f);
        return true;
    }
    const Base::CArray<CSkinVertex>& Vertices = m_SkinData->GetVertices();
    const uint32_t uCount = static_cast<uint32_t>(Vertices.GetSize());
    // The geometry's vertices lie one stride apart, the position first.
    uint8_t* const pVertexBytes = reinterpret_cast<uint8_t*>(&m_pGeometry->GetPosition(0));
    const size_t uStride = m_pGeometry->GetStride();
    const CSkinVertex* const pSource = Vertices.GetData();
    CJoint* const* const ppJoints = m_Joints.GetData();
    // Neighbouring vertices mostly follow the same joint: its transformation
    // is looked up once for each run of them.
    const CJoint* pLastJoint = nullptr;
    const Maths::CTransformation* pWorld = nullptr;
    // Starting from the infinities lets the first vertex set both ends: a first x of 3 gives a min
    // and a max of 3.
    constexpr float Huge = std::numeric_limits<float>::infinity();
    CFloat3 Min(Huge, Huge, Huge), Max(-Huge, -Huge, -Huge);
    bool bFinite = true;
    for (uint32_t i = 0; i < uCount; ++i)
    {
        CJoint* pJoint = ppJoints[i];
        // pLastJoint starts null and m_Joints holds no null, so the first vertex sets pWorld
        // before it is used.
        if (pJoint != pLastJoint)
        {
            pLastJoint = pJoint;
            pWorld = &pJoint->GetWorldTransformation();
        }
        // Starts from the data's position, not the geometry's, or each frame's transformation
        // would pile up on the last.
        const Maths::C3DVector Position = pWorld->TransformedPoint(pSource[i].m_Position);
        std::memcpy(pVertexBytes + i * uStride, &Position, sizeof(Position));
        Min = CFloat3(std::min(Min.x, Position.x), std::min(Min.y, Position.y), std::min(Min.z, Position.z));
        Max = CFloat3(std::max(Max.x, Position.x), std::max(Max.y, Position.y), std::max(Max.z, Position.z));
        // One sum tests all three coordinates: an infinity or NaN in any of them leaves it
        // non-finite, and opposite infinities give NaN. Huge finite values whose sum overflows are
        // caught as well, which costs only the box.
        bFinite = bFinite && std::isfinite(Position.x + Position.y + Position.z);
    }
    // A vertex off every scale leaves the box unknown (empty), never outside.
    m_PlacedMin = bFinite ? Min : CFloat3(1.0f, 1.0f, 1.0f);
    m_PlacedMax = bFinite ? Max : CFloat3(0.0f, 0.0f, 0.0f);
    return true;
}

// Each colour is the skin's times the joint's times the vertex's own: alphas of 0.5, 0.5 and 1
// give 0.25. It is taken from the data every time, so repeated tinting does not fade the mesh
// further.
void CSkin::TintVertices()
{
    if (!m_pGeometry->HasVertexColor() || !HasWholeMesh())
        return;
    const Base::CArray<CSkinVertex>& Vertices = m_SkinData->GetVertices();
    const uint32_t uCount = static_cast<uint32_t>(Vertices.GetSize());
    uint8_t* const pColorBytes =
        reinterpret_cast<uint8_t*>(&m_pGeometry->GetPosition(0)) + m_pGeometry->GetColorOffset();
    const size_t uStride = m_pGeometry->GetStride();
    const CSkinVertex* const pSource = Vertices.GetData();
    CJoint* const* const ppJoints = m_Joints.GetData();
    // Neighbouring vertices mostly follow the same joint and share a colour:
    // the product is worked out once for each run of them.
    const CJoint* pLastJoint = nullptr;
    CColor JointColor;
    // A flag, not a reserved colour, says whether uPacked is usable, since 0 may be a vertex's
    // real colour.
    bool bPacked = false;
    uint32_t uLastColor = 0, uPacked = 0;
    for (uint32_t i = 0; i < uCount; ++i)
    {
        CJoint* pJoint = ppJoints[i];
        if (pJoint != pLastJoint)
        {
            pLastJoint = pJoint;
            JointColor = Modulate(m_Color, pJoint->GetWorldColor());
            // The packed value includes the old joint's colour, so it is stale even when the next
            // vertex has the same colour of its own.
            bPacked = false;
        }
        const uint32_t uColor = pSource[i].m_uColor;
        if (!bPacked || uColor != uLastColor)
        {
            uPacked = PackColor(Modulate(JointColor, UnpackColor(uColor)));
            uLastColor = uColor;
            bPacked = true;
        }
        std::memcpy(pColorBytes + i * uStride, &uPacked, sizeof(uPacked));
    }
}

void CSkin::Render(CRenderTarget*& _pTarget)
{
    // A mesh wholly off the target is left out before it costs the target
    // and the device anything, its colours included.
    if (PlaceVertices() && !_pTarget->IsOutside(m_PlacedMin, m_PlacedMax))
    {
        TintVertices();
        _pTarget->AddGeometry(*m_pGeometry, GetMaterial());
    }
    // Drawn even when the mesh was skipped, because the box covers this skin's own vertices and
    // not its children.
    RenderChildren(_pTarget);
}

Maths::CRectangle CSkin::GetBoundingRectangle() const
{
    if (m_pGeometry == nullptr || m_pGeometry->GetVertexCount() == 0)
        return Maths::CRectangle();
    const Maths::C3DVector& First = m_pGeometry->GetPosition(0);
    // Seeded from the first vertex, so the loop starts at 1; an empty rectangle at the origin
    // would stretch every result to include (0, 0).
    Maths::CRectangle Bounds(CFloat2(First.x, First.y), CFloat2(First.x, First.y));
    for (uint32_t i = 1; i < m_pGeometry->GetVertexCount(); ++i)
    {
        const Maths::C3DVector& Position = m_pGeometry->GetPosition(i);
        Bounds.m_Min = CFloat2(std::min(Bounds.m_Min.x, Position.x), std::min(Bounds.m_Min.y, Position.y));
        Bounds.m_Max = CFloat2(std::max(Bounds.m_Max.x, Position.x), std::max(Bounds.m_Max.y, Position.y));
    }
    return Bounds;
}

CTypedResourceHandle<CMaterial> CSkin::RenderToTexture(CRenderTarget* _pTarget)
{
    // The vertices must be placed before the bounds are taken, because GetBoundingRectangle reads
    // the geometry as it stands.
    if (_pTarget == nullptr || !UpdateVertices())
        return CTypedResourceHandle<CMaterial>();
    const Maths::CRectangle Bounds = GetBoundingRectangle();
    const CFloat2 Size = Bounds.GetSize();
    // The casts drop fractions: bounds of 10.7 by 4.2 ask for a texture of 10 by 4.
    CRenderTexture* pTexture = _pTarget->GetRenderer()->CreateRenderTexture(
        CPixelRect{0, 0, static_cast<uint32_t>(Size.x), static_cast<uint32_t>(Size.y)});
    if (pTexture == nullptr)
        return CTypedResourceHandle<CMaterial>();

    Maths::CTransformation Transformation = pTexture->PushTransformation();
    Maths::CTransformation Offset;
    // Moves the box's lowest corner to the origin: a minimum of (-20, 5) gives an offset of (20,
    // -5), which takes that corner to (0, 0).
    Offset.SetTranslationMatrix(CFloat3(-Bounds.m_Min.x, -Bounds.m_Min.y, 0.0f));
    Transformation *= Offset;
    pTexture->SetTransformation(Transformation);
    pTexture->AddGeometry(*m_pGeometry, GetMaterial());
    CRenderTarget* pTarget = pTexture;
    // Drawn before the pop, so the children get the same offset and keep their place relative to
    // the mesh.
    RenderChildren(pTarget);
    pTexture->PopTransformation();
    return pTexture->GetMaterial();
}
} // namespace Engine
