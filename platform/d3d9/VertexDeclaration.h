// How the device finds the parts of a vertex: a list of elements (offset,
// type, usage) made from a declaration or from flexible-format bits. Vertices
// are always read by these offsets, never by an assumed order.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/Object.h"
#include "platform/d3d9/Types.h"

namespace Platform::D3D9
{
// The parts the fixed-function pipeline reads. An offset of -1 means absent.
struct CVertexLayout
{
    int32_t m_PositionOffset = -1;
    DeclType m_PositionType = DeclType::Float3;
    int32_t m_ColorOffset = -1;
    int32_t m_TexCoordOffset = -1;
    DeclType m_TexCoordType = DeclType::Float2;
    // Bytes a vertex must at least span for every read part to fit.
    uint32_t m_uExtent = 0;

    bool IsValid() const { return m_PositionOffset >= 0; }
    // Null when the bits hold parts the device does not read.
    static bool FromFvf(uint32_t _uFvf, CVertexLayout& _Layout);
};

uint32_t DeclTypeSize(DeclType _Type); // 0 for an unknown type

class CVertexDeclaration : public CObject
{
public:
    // The list ends with DeclEnd. Refused: streams other than 0, unknown
    // types or usages, a position that is not 2 to 4 floats, more than 64
    // elements.
    static Result Create(const CVertexElement* _pElements, CVertexDeclaration** _ppDeclaration);

    const CVertexLayout& GetLayout() const { return m_Layout; }
    const std::vector<CVertexElement>& GetElements() const { return m_Elements; }

private:
    CVertexDeclaration() = default;

    std::vector<CVertexElement> m_Elements;
    CVertexLayout m_Layout;
};
} // namespace Platform::D3D9
