/*
 * Packs bytes into characters of a caller-supplied table and unpacks them again, treating both
 * sides as one bit stream read from the highest bit down. SetTable has to succeed first: it fixes
 * the bits per character and builds the reverse lookup that decoding uses. Encode checks its
 * destination through GetEncodedSize before writing, while Decode fills a fresh buffer and hands
 * it over only when the whole text was accepted.
 */
#include "base/TextCoder.h"

#include <cstring>
#include <utility>

#include "base/Assert.h"
#include "base/Buffer.h"

namespace Base
{
namespace
{
// Larger tables would not fit the 8-bit character count.
const uint8_t MAX_BITS = 7;
} // namespace

CTextCoder::~CTextCoder()
{
    delete[] m_pTable;
}

uint32_t CTextCoder::SetTable(const char* _szTable)
{
    if (_szTable == nullptr)
    {
        BASE_ASSERT_MSG(false, "Invalid parameter: Codingtable is NULL");
        return 0;
    }
    const size_t Length = std::strlen(_szTable);
    uint8_t Bits = 0;
    // Finds the largest power of two that fits the table: 40 characters give 5 bits, so the first
    // 32 are used and the other 8 ignored.
    while (Bits < MAX_BITS && (size_t(2) << Bits) <= Length)
        ++Bits;
    if (Bits == 0)
    {
        BASE_ASSERT_MSG(false, "Coding table is too short");
        return 0;
    }
    const uint32_t uSize = 1u << Bits;
    // Both refusals return above this point, so a rejected table leaves the previous one working.
    delete[] m_pTable;
    m_pTable = new char[uSize + 1];
    std::memcpy(m_pTable, _szTable, uSize);
    m_pTable[uSize] = 0;
    m_uTableSize = uSize;
    m_BitsEncodingSize = Bits;
    for (int16_t& Position : m_Positions)
        Position = -1;
    // Runs from the back so that a character listed twice keeps its lowest position, which is
    // written last.
    for (uint32_t i = uSize; i-- > 0;)
        m_Positions[static_cast<uint8_t>(m_pTable[i])] = static_cast<int16_t>(i);
    return uSize;
}

uint32_t CTextCoder::GetEncodedSize(uint32_t _uElementSize, uint32_t _uCount) const
{
    if (m_BitsEncodingSize == 0)
    {
        BASE_ASSERT_MSG(false, "Coding table not Set");
        return 0;
    }
    // The division counts the full groups plus one for a partial group; the final 1 is the
    // terminating zero. With 5 bits, 3 bytes need (5 + 24) / 5 + 1 = 6, while 5 bytes give 10, one
    // more than is written.
    const uint64_t uSize =
        (m_BitsEncodingSize + uint64_t(_uCount) * _uElementSize * 8u) / m_BitsEncodingSize + 1u;
    if (uSize > 0xFFFFFFFFu)
    {
        BASE_ASSERT_MSG(false, "Text too long to encode");
        return 0;
    }
    return static_cast<uint32_t>(uSize);
}

char* CTextCoder::Encode(char* _pDest, uint32_t _uDestSize, const void* _pBuffer, uint32_t _uCount)
{
    if (m_BitsEncodingSize == 0)
    {
        ReportAssertion(false, "0", "CodingTable Not set", "", 0);
        return nullptr;
    }
    if (_pDest == nullptr || _pBuffer == nullptr)
    {
        BASE_ASSERT_MSG(_pDest && _pBuffer, "WrongParameters");
        return nullptr;
    }
    if (_uCount == 0)
        return nullptr;
    // Checked once here, because the loop below writes without bounds checks; 0 means that no size
    // could be given.
    const uint32_t uNeeded = GetEncodedSize(1, _uCount);
    if (uNeeded == 0 || _uDestSize < uNeeded)
    {
        BASE_ASSERT_MSG(_uDestSize >= uNeeded, "Destination too small for the encoded text");
        return nullptr;
    }

    m_ElementSize = 1;
    const uint8_t* pBytes = static_cast<const uint8_t*>(_pBuffer);
    const uint32_t uBits = m_BitsEncodingSize;
    const uint32_t uMask = m_uTableSize - 1;
    char* pOut = _pDest;
    uint32_t uPending = 0; // bits not yet written, at the low end
    uint32_t uPendingCount = 0;
    for (uint32_t i = 0; i < _uCount; ++i)
    {
        uPending = (uPending << 8) | pBytes[i];
        uPendingCount += 8;
        // At most 6 bits carry over from the byte before. With 5 bits, a lone byte 0xFF gives
        // index 31 and leaves 111, which the last step shifts to 11100, index 28.
        while (uPendingCount >= uBits)
        {
            uPendingCount -= uBits;
            *pOut++ = m_pTable[(uPending >> uPendingCount) & uMask];
        }
        uPending &= (1u << uPendingCount) - 1u;
    }
    // The last group is completed with zero bits on its right.
    if (uPendingCount > 0)
        *pOut++ = m_pTable[(uPending << (uBits - uPendingCount)) & uMask];
    *pOut = 0;
    return _pDest;
}

uint32_t CTextCoder::GetDecodedSize(const char* _szText, uint32_t _destBufferElementSizeInByte) const
{
    if (m_BitsEncodingSize == 0)
    {
        BASE_ASSERT_MSG(m_BitsEncodingSize != 0, "Coding table not Set");
        return 0;
    }
    if (_destBufferElementSizeInByte == 0)
    {
        BASE_ASSERT_MSG(_destBufferElementSizeInByte != 0, "Size Element of destination buffer can't be null");
        return 0;
    }
    const uint64_t uLength = _szText != nullptr ? std::strlen(_szText) : 0;
    // Rounds down so that padding bits don't count: 5 characters of 5 bits are 25 bits, or 3 whole
    // bytes.
    return static_cast<uint32_t>(uLength * m_BitsEncodingSize / (uint64_t(_destBufferElementSizeInByte) * 8u));
}

bool CTextCoder::Decode(CBuffer* _pDest, const char* _szText) const
{
    if (m_BitsEncodingSize == 0)
    {
        ReportAssertion(false, "0", "CodingTable Not set", "", 0);
        return false;
    }
    if (_pDest == nullptr || _szText == nullptr)
    {
        BASE_ASSERT_MSG(_pDest && _szText, "WrongParameters");
        return false;
    }
    _pDest->Clear();
    const size_t Length = std::strlen(_szText);
    // The result is made whole in a buffer of its final size and then moved
    // in: growing the emptied destination in place copies its old bytes,
    // which the optimiser cannot tell are none.
    if (Length == 0)
    {
        *_pDest = CBuffer(2);
        return true;
    }
    // Every byte touched, then one zero byte.
    const uint64_t uBitCount = uint64_t(Length) * m_BitsEncodingSize;
    // For 25 bits this is 32 / 8 + 1 = 5 bytes: 3 whole, 1 partial, 1 zero. The loop never writes
    // the last one, so its zero has to come from the CBuffer constructor.
    CBuffer Decoded(static_cast<size_t>((uBitCount + 7) / 8 + 1));
    uint8_t* pOut = Decoded.GetData();
    const uint32_t uBits = m_BitsEncodingSize;
    uint32_t uPending = 0;
    uint32_t uPendingCount = 0;
    for (size_t i = 0; i < Length; ++i)
    {
        const int Position = FindIndex(_szText[i]);
        if (Position < 0)
        {
            ReportAssertion(false, "false", "Character not found", "", 0);
            return false;
        }
        uPending = (uPending << uBits) | static_cast<uint32_t>(Position);
        uPendingCount += uBits;
        // One test is enough: at most 7 bits wait and at most 7 arrive, so two whole bytes are
        // never ready together.
        if (uPendingCount >= 8)
        {
            uPendingCount -= 8;
            *pOut++ = static_cast<uint8_t>(uPending >> uPendingCount);
            uPending &= (1u << uPendingCount) - 1u;
        }
    }
    // Bits left over become the top of one more, partial byte.
    if (uPendingCount > 0)
        *pOut = static_cast<uint8_t>(uPending << (8 - uPendingCount));
    *_pDest = std::move(Decoded);
    return true;
}

int CTextCoder::FindIndex(char _Character) const
{
    // Before the first SetTable, m_Positions holds zeros rather than -1, so every character would
    // seem to be at position 0.
    if (m_pTable == nullptr)
        return -1;
    return m_Positions[static_cast<uint8_t>(_Character)];
}

uint32_t CTextCoder::GetIndex(char _Character) const
{
    const int Position = FindIndex(_Character);
    if (Position < 0)
    {
        ReportAssertion(false, "false", "Character not found", "", 0);
        return 0;
    }
    return static_cast<uint32_t>(Position);
}
} // namespace Base
