/*
 * Checks each index and copy range of a byte vector against its size, reporting a bad one through
 * Assert and then going on with a zero byte or a shortened or skipped copy.
 */
#include "base/Buffer.h"

#include <cstring>

#include "base/Assert.h"

namespace Base
{
CBuffer::CBuffer(const void* _pData, size_t _Length)
{
    Append(_pData, _Length);
}

CBuffer::~CBuffer()
{
    Clear();
}

uint8_t& CBuffer::operator[](size_t _index)
{
    if (_index < m_Data.size())
        return m_Data[_index];
    Assert(false, "_index < GetSize()", "", 0);
    static uint8_t s_Scratch;
    // Cleared on each bad access because callers can write through the returned reference, and the
    // next one must read 0 again.
    s_Scratch = 0;
    return s_Scratch;
}

uint8_t CBuffer::operator[](size_t _index) const
{
    if (_index < m_Data.size())
        return m_Data[_index];
    Assert(false, "_index < GetSize()", "", 0);
    return 0;
}

void CBuffer::CopyTo(void* _pDestination, size_t _Offset, size_t _Size) const
{
    if (_Size == 0)
        return;
    if (_Offset >= m_Data.size())
    {
        Assert(false, "_Offset < GetSize()", "", 0);
        return;
    }
    // Subtracting cannot wrap here, unlike adding _Offset to _Size; with 10 bytes held, _Offset 8
    // and _Size 5, 2 bytes are copied.
    if (_Size > m_Data.size() - _Offset)
    {
        Assert(false, "_Offset + _Size <= GetSize()", "", 0);
        _Size = m_Data.size() - _Offset;
    }
    std::memcpy(_pDestination, m_Data.data() + _Offset, _Size);
}

void CBuffer::Append(const void* _pData, size_t _Length)
{
    if (_pData == nullptr || _Length == 0)
        return;
    const uint8_t* pBytes = static_cast<const uint8_t*>(_pData);
    m_Data.insert(m_Data.end(), pBytes, pBytes + _Length);
}

void CBuffer::Assign(const void* _pData, size_t _Length)
{
    if (_pData == nullptr || _Length == 0)
        return;
    const uint8_t* pBytes = static_cast<const uint8_t*>(_pData);
    m_Data.assign(pBytes, pBytes + _Length);
}
} // namespace Base
