// The layout of one vertex: an ordered list of members (offset, type, usage)
// and the stride they add up to. The renderer registers each distinct layout
// once and hands out its index; back ends derive the declaration to keep
// their own device object beside it.
#pragma once

#include <cstdint>

#include "base/Array.h"
#include "base/TypeInfo.h"

namespace Engine
{
namespace VertexMemberType
{
enum Value : uint32_t
{
    Float1 = 0,
    Float2 = 1,
    Float3 = 2,
    Float4 = 3,
    Color = 4,
    Dword = 5,
};
} // namespace VertexMemberType

namespace VertexMemberUsage
{
enum Value : uint32_t
{
    Position = 0,
    Normal = 1,
    TexCoord = 2,
    Color = 3,
    BlendWeight = 4,
    TexCoord1 = 5,
};
} // namespace VertexMemberUsage

// Bytes of one member; an unknown type is reported and counts 0.
uint32_t GetVertexMemberSize(VertexMemberType::Value _Type);

class CVertexMember
{
public:
    CVertexMember() = default;
    CVertexMember(uint32_t _uOffset, VertexMemberType::Value _Type, VertexMemberUsage::Value _Usage)
        : m_Offset(_uOffset), m_Type(_Type), m_Usage(_Usage)
    {
    }

    bool operator==(const CVertexMember& _Other) const
    {
        return m_Offset == _Other.m_Offset && m_Type == _Other.m_Type && m_Usage == _Other.m_Usage;
    }
    bool operator!=(const CVertexMember& _Other) const { return !(*this == _Other); }

    uint32_t m_Offset = 0;
    VertexMemberType::Value m_Type = VertexMemberType::Float1;
    VertexMemberUsage::Value m_Usage = VertexMemberUsage::Position;
};

using CVertexMemberList = Base::CArray<CVertexMember>;

// Index of a registered declaration; all bits set means none.
class CVertexDeclarationID
{
public:
    static constexpr uint32_t Invalid = 0xFFFFFFFFu;

    CVertexDeclarationID() = default;
    explicit CVertexDeclarationID(uint32_t _uIndex) : m_uIndex(_uIndex) {}

    bool IsValid() const { return m_uIndex != Invalid; }
    uint32_t Get() const { return m_uIndex; }
    bool operator==(const CVertexDeclarationID& _Other) const { return m_uIndex == _Other.m_uIndex; }
    bool operator!=(const CVertexDeclarationID& _Other) const { return m_uIndex != _Other.m_uIndex; }

private:
    uint32_t m_uIndex = Invalid;
};

class CVertexDeclaration
{
    BASE_DECLARE_ROOT_TYPE(CVertexDeclaration)
public:
    CVertexDeclaration() = default;
    explicit CVertexDeclaration(const CVertexMemberList& _Members);
    virtual ~CVertexDeclaration() = default;

    void AddMember(const CVertexMember& _Member);
    const CVertexMemberList& GetMembers() const { return m_Members; }
    uint8_t GetStride() const { return m_Stride; }
    // The name the flush knows the stride under.
    uint8_t GetVertexSize() const { return m_Stride; }

private:
    CVertexMemberList m_Members;
    uint8_t m_Stride = 0;
};
} // namespace Engine
