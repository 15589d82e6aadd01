/*
 * Builds the name lookup for a skeleton's joints and fills the mesh data of a skin. The lookup is
 * a snapshot of plain joint pointers: it must not outlive the skeleton, and joints added or
 * renamed later are not found.
 */
#include "engine/resources/data/SkinData.h"

#include "base/Assert.h"
#include "engine/animation/Joint.h"
#include "engine/render/RenderTypes.h"

namespace Engine
{
CSkinJoints::CSkinJoints(CJoint* _pRoot)
{
    if (_pRoot == nullptr)
        return;
    m_Joints.emplace(_pRoot->GetName().GetName(), _pRoot);
    for (CJoint* pChild = _pRoot->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
        pChild->VisitPreOrder([this](CJoint* _pJoint) {
            // try_emplace keeps the joint already stored, so a lower joint that shares the root's
            // name never replaces the root.
            m_Joints.try_emplace(_pJoint->GetName().GetName(), _pJoint);
            return true;
        });
}

CJoint* CSkinJoints::Find(const Base::CString& _strName) const
{
    const auto oJoint = m_Joints.find(_strName);
    return oJoint != m_Joints.end() ? oJoint->second : nullptr;
}

void CSkinData::SetMaterial(const CTypedResourceHandle<CMaterial>& _pMaterial)
{
    BASE_ASSERT(_pMaterial.IsValidHandle());
    m_Material = _pMaterial;
}

void CSkinData::SetVertices(const Base::CArray<CSkinVertex>& _Vertices, bool _bUsesVertexColor, bool _bUsesUVs,
                            bool _bUsesNormals)
{
    // The flags are rebuilt whole, so none linger from earlier vertices: colour and normals
    // without UVs give 1 | 4 = 5.
    m_uFlags = (_bUsesVertexColor ? kUsesVertexColor : 0u) | (_bUsesUVs ? kUsesUVs : 0u) |
               (_bUsesNormals ? kUsesNormals : 0u);
    m_Vertices = _Vertices;
}

// Changes only the vertices held now and leaves m_uFlags alone; a later SetVertices brings its own
// colours.
void CSkinData::SetVertexColor(const CColor& _Color)
{
    const uint32_t uColor = PackColor(_Color);
    for (CSkinVertex& Vertex : m_Vertices)
        Vertex.m_uColor = uColor;
}
} // namespace Engine
