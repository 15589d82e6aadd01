#include "engine/render/Geometry.h"

#include "base/Assert.h"
#include "engine/app/Application.h"
#include "engine/render/Renderer.h"

namespace Engine
{
namespace
{
// One static value per type, reset on every call: what a caller wrote through an earlier reference
// is gone by the next. GetPosition and GetNormal share the same one.
template <class T>
T& Scratch()
{
    static T s_Scratch;
    s_Scratch = T();
    return s_Scratch;
}

// Null when there is no application; Build reports that case.
CRenderer* GetApplicationRenderer()
{
    CApplication* pApplication = GetApplication();
    return pApplication != nullptr ? pApplication->GetRenderer() : nullptr;
}
} // namespace

CGeometry::CGeometry(uint32_t _uVertexCount, uint32_t _uIndexCount, bool _bVertexColor, bool _bUVs,
                     bool _bNormals, RenderMode::Value _RenderMode)
    : m_RenderMode(_RenderMode)
{
    Build(GetApplicationRenderer(), _uVertexCount, _uIndexCount, _bVertexColor, _bUVs, _bNormals);
}

CGeometry::CGeometry(CRenderer* _pRenderer, uint32_t _uVertexCount, uint32_t _uIndexCount,
                     bool _bVertexColor, bool _bUVs, bool _bNormals, RenderMode::Value _RenderMode)
    : m_RenderMode(_RenderMode)
{
    Build(_pRenderer, _uVertexCount, _uIndexCount, _bVertexColor, _bUVs, _bNormals);
}

void CGeometry::Build(CRenderer* _pRenderer, uint32_t _uVertexCount, uint32_t _uIndexCount,
                      bool _bVertexColor, bool _bUVs, bool _bNormals)
{
    CVertexMemberList Members;
    uint32_t uOffset = 0;
    // Appends a member at the running offset and returns where it starts. With all members
    // present, the 12-byte position puts the colour at 12, the UVs at 16 and the normal at 24.
    auto AddMember = [&](VertexMemberType::Value _Type, VertexMemberUsage::Value _Usage) {
        Members.Add(CVertexMember(uOffset, _Type, _Usage));
        const uint32_t uStart = uOffset;
        uOffset += GetVertexMemberSize(_Type);
        return static_cast<uint8_t>(uStart);
    };

    // Position has to come first: GetPosition reads at offset 0 without a stored offset.
    AddMember(VertexMemberType::Float3, VertexMemberUsage::Position);
    if (_bVertexColor)
    {
        m_Flags |= GeometryFlags::HasVertexColor;
        m_ColorOffset = AddMember(VertexMemberType::Color, VertexMemberUsage::Color);
    }
    if (_bUVs)
    {
        m_Flags |= GeometryFlags::HasUVs;
        m_UVOffset = AddMember(VertexMemberType::Float2, VertexMemberUsage::TexCoord);
    }
    if (_bNormals)
    {
        m_Flags |= GeometryFlags::HasNormals;
        m_NormalOffset = AddMember(VertexMemberType::Float3, VertexMemberUsage::Normal);
    }
    // Must be set before Resize, which multiplies by it, and before GetVertexCount, which divides
    // by it.
    m_Stride = uOffset;
    Resize(_uVertexCount, _uIndexCount);

    // Without a renderer the buffers are still usable, but the declaration ID keeps its default.
    BASE_ASSERT(_pRenderer != nullptr);
    if (_pRenderer != nullptr)
        m_DeclarationID = _pRenderer->RegisterVertexDeclaration(Members);
}

void CGeometry::Resize(uint32_t _uVertexCount, uint32_t _uIndexCount)
{
    // Two bytes per index: 4 vertices of stride 24 with 6 indices take 96 and 12 bytes.
    m_IndexData.Resize(size_t(_uIndexCount) * 2);
    m_VertexData.Resize(size_t(_uVertexCount) * m_Stride);
}

uint8_t* CGeometry::VertexMember(uint32_t _uIndex, uint32_t _uOffset)
{
    if (_uIndex >= GetVertexCount())
    {
        Base::Assert(false, "_index < GetVertexCount()", "", 0);
        return nullptr;
    }
    return m_VertexData.GetData() + size_t(_uIndex) * m_Stride + _uOffset;
}

Maths::C3DVector& CGeometry::GetPosition(uint32_t _uIndex)
{
    uint8_t* pMember = VertexMember(_uIndex, 0);
    return pMember != nullptr ? *reinterpret_cast<Maths::C3DVector*>(pMember)
                              : Scratch<Maths::C3DVector>();
}

uint32_t& CGeometry::GetColor(uint32_t _uIndex)
{
    // An absent colour leaves its offset at 0, so without this test the caller would get the
    // position's bytes.
    if (!HasVertexColor())
    {
        Base::Assert(false, "m_Flags & GeometryFlags::HasVertexColor", "", 0);
        return Scratch<uint32_t>();
    }
    uint8_t* pMember = VertexMember(_uIndex, m_ColorOffset);
    return pMember != nullptr ? *reinterpret_cast<uint32_t*>(pMember) : Scratch<uint32_t>();
}

Maths::C2DVector<float>& CGeometry::GetUV(uint32_t _uIndex)
{
    if (!HasUVs())
    {
        Base::Assert(false, "m_Flags & GeometryFlags::HasUVs", "", 0);
        return Scratch<Maths::C2DVector<float>>();
    }
    uint8_t* pMember = VertexMember(_uIndex, m_UVOffset);
    return pMember != nullptr ? *reinterpret_cast<Maths::C2DVector<float>*>(pMember)
                              : Scratch<Maths::C2DVector<float>>();
}

Maths::C3DVector& CGeometry::GetNormal(uint32_t _uIndex)
{
    if (!HasNormals())
    {
        Base::Assert(false, "m_Flags & GeometryFlags::HasNormals", "", 0);
        return Scratch<Maths::C3DVector>();
    }
    uint8_t* pMember = VertexMember(_uIndex, m_NormalOffset);
    return pMember != nullptr ? *reinterpret_cast<Maths::C3DVector*>(pMember)
                              : Scratch<Maths::C3DVector>();
}

uint16_t& CGeometry::GetIndex(uint32_t _uIndex)
{
    if (_uIndex >= GetIndexCount())
    {
        Base::Assert(false, "_index < GetIndexCount()", "", 0);
        return Scratch<uint16_t>();
    }
    return *reinterpret_cast<uint16_t*>(m_IndexData.GetData() + size_t(_uIndex) * 2);
}
} // namespace Engine
