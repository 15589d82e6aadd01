/*
 * Serves stream reads and writes from one owned buffer, with a single position shared by both:
 * Read takes an explicit start and leaves the position after the bytes it copied, so a following
 * Write lands there.
 */
#include "base/MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "base/Assert.h"

namespace Base
{
uint32_t CMemoryStream::GetSize() const
{
    // Capped one below UnknownSize, so no real size can equal that marker.
    return static_cast<uint32_t>(std::min<size_t>(m_Buffer.GetSize(), UnknownSize - 1));
}

uint32_t CMemoryStream::Write(const CBuffer& _Buffer)
{
    const size_t Count = _Buffer.GetSize();
    if (Count == 0)
        return 0;
    if (m_Buffer.GetSize() < m_uPosition + Count)
        m_Buffer.Resize(m_uPosition + Count);
    std::memcpy(m_Buffer.GetData() + m_uPosition, _Buffer.GetData(), Count);
    m_uPosition += static_cast<uint32_t>(Count);
    return static_cast<uint32_t>(Count);
}

uint32_t CMemoryStream::Read(CBuffer* _pBuffer, uint32_t _uStartPos, uint32_t _uSize)
{
    if (_pBuffer == nullptr)
    {
        BASE_ASSERT(_pBuffer);
        return 0;
    }
    // The bytes held, not GetSize: a derived stream may answer another size.
    const uint32_t uSize = CMemoryStream::GetSize();
    // Testing the start first keeps the unsigned subtraction from wrapping: with 10 bytes held, 8
    // wanted from 6 gives 4.
    const uint32_t uCount = _uStartPos < uSize ? std::min(_uSize, uSize - _uStartPos) : 0;
    _pBuffer->Resize(uCount);
    if (uCount > 0)
        std::memcpy(_pBuffer->GetData(), m_Buffer.GetData() + _uStartPos, uCount);
    m_uPosition = _uStartPos + uCount;
    return uCount;
}
} // namespace Base
