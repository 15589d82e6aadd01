// The data of a skin: a textured triangle mesh whose vertices are bound to
// the joints of the skeleton it inherits from the composite controller data,
// so animations move the mesh by moving the joints. Filled by the skin file
// loader or the SWF skin importer; run-time skins are built from it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/Array.h"
#include "base/maths/Color.h"
#include "base/maths/Vector2.h"
#include "base/maths/Vector3.h"
#include "engine/render/Material.h"
#include "engine/resources/data/CompositeControllerData.h"
#include "engine/resources/ResourceHandle.h"

namespace Engine
{
class CJoint;

struct CSkinVertex
{
    CFloat3 m_Position;
    // Kept through files; drawing does not use it.
    CFloat3 m_Normal;
    // 0xAARRGGBB.
    uint32_t m_uColor = 0;
    CFloat2 m_UV;
    // Kept through files; drawing does not use it.
    float m_fWeight = 0.0f;
    // The joint of this data's skeleton that moves the vertex; not owned.
    CJoint* m_pJoint = nullptr;
};

// The joints of a skeleton by the names a skin file gives its vertices: the
// root by its own name (a vertex the SWF importer leaves without a joint of
// its own is on the root, and a run-time skin binds such a name there), then
// every joint below it, the first of a name in depth-first order as
// FindJointByPath finds it. The loader reads names through it and the saver
// writes only names that come back to the same joint.
class CSkinJoints
{
public:
    explicit CSkinJoints(CJoint* _pRoot);
    // Null when no joint has the name.
    CJoint* Find(const Base::CString& _strName) const;

private:
    std::unordered_map<std::string, CJoint*> m_Joints;
};

class CSkinData : public CCompositeControllerData
{
    BASE_DECLARE_TYPE(CSkinData, CCompositeControllerData)
public:
    static constexpr uint32_t kUsesVertexColor = 1;
    static constexpr uint32_t kUsesUVs = 2;
    static constexpr uint32_t kUsesNormals = 4;

    const Base::CArray<CSkinVertex>& GetVertices() const { return m_Vertices; }
    // Three per triangle.
    const Base::CArray<uint16_t>& GetIndices() const { return m_Indices; }
    uint32_t GetFlags() const { return m_uFlags; }
    bool UsesVertexColor() const { return (m_uFlags & kUsesVertexColor) != 0; }
    bool UsesUVs() const { return (m_uFlags & kUsesUVs) != 0; }
    bool UsesNormals() const { return (m_uFlags & kUsesNormals) != 0; }

    const CTypedResourceHandle<CMaterial>& GetMaterial() const { return m_Material; }
    // An invalid handle is reported and stored all the same.
    void SetMaterial(const CTypedResourceHandle<CMaterial>& _pMaterial);

    void SetVertices(const Base::CArray<CSkinVertex>& _Vertices, bool _bUsesVertexColor, bool _bUsesUVs,
                     bool _bUsesNormals);
    void SetIndices(const Base::CArray<uint16_t>& _Indices) { m_Indices = _Indices; }
    // Every vertex gets the packed form of the colour.
    void SetVertexColor(const CColor& _Color);

private:
    CTypedResourceHandle<CMaterial> m_Material;
    Base::CArray<CSkinVertex> m_Vertices;
    Base::CArray<uint16_t> m_Indices;
    uint32_t m_uFlags = 0;
};
} // namespace Engine
