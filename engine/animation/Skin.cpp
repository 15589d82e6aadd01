#include "engine/animation/Skin.h"

#include <algorithm>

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
    if (CSkinData* pData = m_SkinData.Get())
        pData->UnregisterFromEventLoaded(&m_SkinDataLoadedSubscriber);
    delete m_pGeometry;
}

void CSkin::OnSkinDataLoaded()
{
    const CSkinData* pData = m_SkinData.Get();
    if (pData == nullptr)
        return;
    m_SkinData->UnregisterFromEventLoaded(&m_SkinDataLoadedSubscriber);
    Base::Assert(m_pGeometry == nullptr, "!m_pGeometry", "", 0);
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
    m_Joints.Clear();
    m_Joints.Reserve(Vertices.GetSize());
    for (uint32_t i = 0; i < Vertices.GetSize(); ++i)
    {
        const CSkinVertex& Vertex = Vertices[i];
        CJoint* pJoint = nullptr;
        if (Vertex.m_pJoint != nullptr)
        {
            const Base::CHierarchicalName& Name = Vertex.m_pJoint->GetName();
            // The search starts below the root, so a vertex on the root
            // itself is matched here rather than left without a joint.
            pJoint = Name == pRoot->GetName() ? pRoot : pRoot->FindJointByPath(Name);
        }
        if (pJoint == nullptr)
        {
            Base::AssertMsg(false, "pJoint", "Skin vertex bound to a joint the skeleton does not have", "", 0);
            pJoint = pRoot;
        }
        m_Joints.Add(pJoint);
        m_pGeometry->GetPosition(i) = Vertex.m_Position;
        if (m_pGeometry->HasUVs())
            m_pGeometry->GetUV(i) = Vertex.m_UV;
        if (m_pGeometry->HasVertexColor())
            m_pGeometry->GetColor(i) = Vertex.m_uColor;
        if (m_pGeometry->HasNormals())
            m_pGeometry->GetNormal(i) = Vertex.m_Normal;
    }
    ScaleRoot(GetSkeleton(), m_fScale);
}

void CSkin::Scale(float _fFactor)
{
    m_fScale *= _fFactor;
    ScaleRoot(GetSkeleton(), _fFactor);
}

CTypedResourceHandle<CMaterial> CSkin::GetMaterial() const
{
    const CSkinData* pData = m_SkinData.Get();
    return pData != nullptr ? pData->GetMaterial() : CTypedResourceHandle<CMaterial>();
}

bool CSkin::UpdateVertices()
{
    if (m_pGeometry == nullptr)
        return false;
    const CAnimation* pAnimation = GetAnimation().Get();
    if (pAnimation == nullptr || !pAnimation->IsLoaded())
        return false;

    const Base::CArray<CSkinVertex>& Vertices = m_SkinData->GetVertices();
    const bool bColors = m_pGeometry->HasVertexColor();
    for (uint32_t i = 0; i < Vertices.GetSize(); ++i)
    {
        CJoint* pJoint = m_Joints[i];
        pJoint->GetWorldTransformation().TransformPoint(&m_pGeometry->GetPosition(i), Vertices[i].m_Position);
        if (bColors)
            m_pGeometry->GetColor(i) =
                PackColor(Modulate(Modulate(m_Color, pJoint->GetWorldColor()), UnpackColor(Vertices[i].m_uColor)));
    }
    return true;
}

void CSkin::Render(CRenderTarget*& _pTarget)
{
    if (UpdateVertices())
        _pTarget->AddGeometry(*m_pGeometry, GetMaterial());
    RenderChildren(_pTarget);
}

Maths::CRectangle CSkin::GetBoundingRectangle() const
{
    if (m_pGeometry == nullptr || m_pGeometry->GetVertexCount() == 0)
        return Maths::CRectangle();
    const Maths::C3DVector& First = m_pGeometry->GetPosition(0);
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
    if (_pTarget == nullptr || !UpdateVertices())
        return CTypedResourceHandle<CMaterial>();
    const Maths::CRectangle Bounds = GetBoundingRectangle();
    const CFloat2 Size = Bounds.GetSize();
    CRenderTexture* pTexture = _pTarget->GetRenderer()->CreateRenderTexture(
        CPixelRect{0, 0, static_cast<uint32_t>(Size.x), static_cast<uint32_t>(Size.y)});
    if (pTexture == nullptr)
        return CTypedResourceHandle<CMaterial>();

    Maths::CTransformation Transformation = pTexture->PushTransformation();
    Maths::CTransformation Offset;
    Offset.SetTranslationMatrix(CFloat3(-Bounds.m_Min.x, -Bounds.m_Min.y, 0.0f));
    Transformation *= Offset;
    pTexture->SetTransformation(Transformation);
    pTexture->AddGeometry(*m_pGeometry, GetMaterial());
    CRenderTarget* pTarget = pTexture;
    RenderChildren(pTarget);
    pTexture->PopTransformation();
    return pTexture->GetMaterial();
}
} // namespace Engine
