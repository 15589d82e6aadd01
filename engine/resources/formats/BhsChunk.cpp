/*
 * Holds one chunk's bytes in a buffer shared by its reader and writer, and checks them against a
 * recorded CRC and size. Sizes take in the whole subtree, while a CRC covers only the chunk's own
 * bytes, so damage in a child does not change its parent's CRC.
 */
#include "engine/resources/formats/BhsChunk.h"

#include "base/Assert.h"

namespace Engine
{
CBhsChunk::CBhsChunk(uint32_t _uID, const Base::CCRC32& _Crc)
    : m_uID(_uID), m_CRC(_Crc), m_Reader(&m_Data), m_Writer(&m_Data), m_bValid(_Crc.IsNull())
{
}

CBhsChunk::~CBhsChunk()
{
    DestroyChildren();
}

CBhsChunk* CBhsChunk::AddChild(uint32_t _uID, const Base::CCRC32& _Crc)
{
    CBhsChunk* pChild = new CBhsChunk(_uID, _Crc);
    AddChildOnEnd(pChild);
    return pChild;
}

CBhsChunk* CBhsChunk::FindChild(uint32_t _uID) const
{
    for (CBhsChunk* pChild = GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    {
        if (pChild->m_uID == _uID)
            return pChild;
    }
    return nullptr;
}

// A leaf with 8 bytes totals 24, and a parent holding just that leaf totals 40.
uint64_t CBhsChunk::GetTotalSize() const
{
    uint64_t uSize = m_Data.GetSize() + HeaderSize;
    for (const CBhsChunk* pChild = GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
        uSize += pChild->GetTotalSize();
    return uSize;
}

void CBhsChunk::UpdateCRC()
{
    m_CRC = Base::CCRC32(m_Data);
    for (CBhsChunk* pChild = GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
        pChild->UpdateCRC();
}

bool CBhsChunk::Validate(const Base::CCRC32& _Crc, uint32_t _uSize, bool _bReport)
{
    // Both sides of the size test include the header: an 8-byte leaf passes with _uSize 8.
    m_bValid = m_CRC == _Crc && Base::CCRC32(m_Data) == _Crc &&
               GetTotalSize() == uint64_t(_uSize) + HeaderSize;
    if (_bReport)
        BASE_ASSERT(m_bValid);
    return m_bValid;
}
} // namespace Engine
