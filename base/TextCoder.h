// Turns bytes into text made only of the characters of a coding table (for
// example names that any file system accepts) and back. Each character
// carries a whole number of bits: the coder uses the largest power of two of
// the table's characters. An encoding, not a cipher.
#pragma once

#include <cstdint>

namespace Base
{
class CBuffer;

class CTextCoder
{
public:
    CTextCoder() = default;
    ~CTextCoder();
    CTextCoder(const CTextCoder&) = delete;
    CTextCoder& operator=(const CTextCoder&) = delete;

    // Returns the number of characters used, or 0 when the table is refused
    // (the previous table then stays). At most 128 characters are used.
    uint32_t SetTable(const char* _szTable);
    uint32_t GetTableSize() const { return m_uTableSize; }
    uint8_t GetBitsPerCharacter() const { return m_BitsEncodingSize; }

    // The destination size Encode needs for _uCount elements, terminating
    // zero included.
    uint32_t GetEncodedSize(uint32_t _uElementSize, uint32_t _uCount) const;
    // Writes the text for _uCount bytes and a terminating zero; returns
    // _pDest, or null when nothing was written (no table, no bytes, or a
    // destination smaller than GetEncodedSize).
    char* Encode(char* _pDest, uint32_t _uDestSize, const void* _pBuffer, uint32_t _uCount);

    // The number of whole elements the text stands for.
    uint32_t GetDecodedSize(const char* _szText, uint32_t _destBufferElementSizeInByte) const;
    // Fills the buffer with the bytes the text stands for, followed by a zero
    // byte (two for an empty text); trailing bits of the last character may
    // add a partial byte, GetDecodedSize tells how many are meaningful. A
    // character outside the table refuses the whole text (false, empty buffer).
    bool Decode(CBuffer* _pDest, const char* _szText) const;

    // The character's position in the table; a missing one is reported and
    // answered with 0.
    uint32_t GetIndex(char _Character) const;

private:
    // -1 for a character outside the table.
    int FindIndex(char _Character) const;

    char* m_pTable = nullptr;
    uint32_t m_uTableSize = 0;
    uint8_t m_BitsEncodingSize = 0;
    uint8_t m_ElementSize = 0;
    // The first position of every character value, -1 when it is not used.
    int16_t m_Positions[256] = {};
};
} // namespace Base
