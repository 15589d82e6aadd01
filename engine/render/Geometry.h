// A mesh in main memory: vertices in one of the few layouts the renderer
// knows (position, then optionally a packed colour, texture coordinates and a
// normal) and 16-bit indices. Quads, text and skins fill one and hand it to a
// render target, which copies it, so it may be rewritten right after.
#pragma once

#include <cstdint>

#include "base/Buffer.h"
#include "base/maths/Vector2.h"
#include "base/maths/Vector3.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/VertexDeclaration.h"

namespace Engine
{
class CRenderer;

namespace GeometryFlags
{
enum Value : uint32_t
{
    HasVertexColor = 1,
    HasUVs = 2,
    HasNormals = 4,
};
} // namespace GeometryFlags

class CGeometry
{
public:
    // Registers the layout with the application's renderer.
    CGeometry(uint32_t _uVertexCount, uint32_t _uIndexCount, bool _bVertexColor, bool _bUVs,
              bool _bNormals, RenderMode::Value _RenderMode);
    // The same with a given renderer, for code that owns one.
    CGeometry(CRenderer* _pRenderer, uint32_t _uVertexCount, uint32_t _uIndexCount,
              bool _bVertexColor, bool _bUVs, bool _bNormals, RenderMode::Value _RenderMode);

    // Accessors of vertex or index i. A bad index, or a member the layout
    // lacks, is reported and answered with a scratch value.
    Maths::C3DVector& GetPosition(uint32_t _uIndex);
    uint32_t& GetColor(uint32_t _uIndex);
    Maths::C2DVector<float>& GetUV(uint32_t _uIndex);
    Maths::C3DVector& GetNormal(uint32_t _uIndex);
    uint16_t& GetIndex(uint32_t _uIndex);

    uint32_t GetVertexCount() const { return static_cast<uint32_t>(m_VertexData.GetSize() / m_Stride); }
    uint32_t GetIndexCount() const { return static_cast<uint32_t>(m_IndexData.GetSize() / 2); }
    uint32_t GetIndexSize() const { return 2; }
    uint32_t GetStride() const { return m_Stride; }
    RenderMode::Value GetRenderMode() const { return m_RenderMode; }
    bool HasVertexColor() const { return (m_Flags & GeometryFlags::HasVertexColor) != 0; }
    bool HasUVs() const { return (m_Flags & GeometryFlags::HasUVs) != 0; }
    bool HasNormals() const { return (m_Flags & GeometryFlags::HasNormals) != 0; }
    uint8_t GetColorOffset() const { return m_ColorOffset; }
    uint8_t GetUVOffset() const { return m_UVOffset; }
    uint8_t GetNormalOffset() const { return m_NormalOffset; }
    CVertexDeclarationID GetDeclarationID() const { return m_DeclarationID; }
    const Base::CBuffer& GetVertexData() const { return m_VertexData; }
    const Base::CBuffer& GetIndexData() const { return m_IndexData; }

    void Resize(uint32_t _uVertexCount, uint32_t _uIndexCount);

private:
    void Build(CRenderer* _pRenderer, uint32_t _uVertexCount, uint32_t _uIndexCount,
               bool _bVertexColor, bool _bUVs, bool _bNormals);
    // Address of the member at _uOffset of vertex _uIndex, or null after a
    // report when the vertex does not exist.
    uint8_t* VertexMember(uint32_t _uIndex, uint32_t _uOffset);

    Base::CBuffer m_VertexData;
    Base::CBuffer m_IndexData;
    CVertexDeclarationID m_DeclarationID;
    uint32_t m_Flags = 0;
    uint8_t m_ColorOffset = 0;
    uint8_t m_UVOffset = 0;
    uint8_t m_NormalOffset = 0;
    uint32_t m_Stride = 0;
    RenderMode::Value m_RenderMode;
};
} // namespace Engine
