/*
 * Builds a vertex layout member by member, the constructor going through AddMember too, so the
 * stride always follows the list.
 */
#include "engine/render/VertexDeclaration.h"

#include "base/Assert.h"

namespace Engine
{
uint32_t GetVertexMemberSize(VertexMemberType::Value _Type)
{
    switch (_Type)
    {
    case VertexMemberType::Float1:
    case VertexMemberType::Color:
    case VertexMemberType::Dword:
        return 4;
    case VertexMemberType::Float2:
        return 8;
    case VertexMemberType::Float3:
        return 12;
    case VertexMemberType::Float4:
        return 16;
    }
    Base::AssertMsg(false, "0", "Unknown vertexmembertype", "", 0);
    return 0;
}

CVertexDeclaration::CVertexDeclaration(const CVertexMemberList& _Members)
{
    for (const CVertexMember& Member : _Members)
        AddMember(Member);
}

void CVertexDeclaration::AddMember(const CVertexMember& _Member)
{
    m_Members.Add(_Member);
    // Sizes alone make the stride, not offsets: Float3, Color and Float2 give 12 + 4 + 8 = 24. It
    // is held in 8 bits, so the sum must stay within 255.
    m_Stride = static_cast<uint8_t>(m_Stride + GetVertexMemberSize(_Member.m_Type));
}
} // namespace Engine
