#include "base/CompressionBuffer.h"

#include <zlib.h>

#include <limits>
#include <utility>

#include "base/Assert.h"

namespace Base
{
namespace
{
// Sizes are kept in 32 bits; a block past that cannot be described and is
// cut with a report rather than silently wrapped.
uint32_t ToSize32(size_t _Size)
{
    if (_Size > std::numeric_limits<uint32_t>::max())
    {
        Assert(false, "_Size <= 0xFFFFFFFF", "", 0);
        return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(_Size);
}
} // namespace

void CCompressionBuffer::SetCompressedData(const CBuffer& _Data, uint32_t _UncompressedSize)
{
    SetCompressedData(CBuffer(_Data), _UncompressedSize);
}

void CCompressionBuffer::SetCompressedData(CBuffer&& _Data, uint32_t _UncompressedSize)
{
    m_UncompressedBuffer.Clear();
    m_CompressedBuffer = std::move(_Data);
    _Data.Clear();
    m_CompressedSize = ToSize32(m_CompressedBuffer.GetSize());
    m_UncompressedSize = _UncompressedSize;
    m_bCompressed = true;
}

void CCompressionBuffer::SetUncompressedData(const CBuffer& _Data)
{
    m_CompressedBuffer.Clear();
    m_UncompressedBuffer = _Data;
    m_UncompressedSize = ToSize32(m_UncompressedBuffer.GetSize());
    m_CompressedSize = static_cast<uint32_t>(compressBound(m_UncompressedSize));
    m_bCompressed = false;
}

bool CCompressionBuffer::Compress()
{
    if (m_bCompressed)
        return true;
    m_UncompressedSize = ToSize32(m_UncompressedBuffer.GetSize());
    uLongf CompressedSize = compressBound(m_UncompressedSize);
    m_CompressedBuffer.Resize(CompressedSize);
    const int err = compress(m_CompressedBuffer.GetData(), &CompressedSize,
                             m_UncompressedBuffer.GetData(), m_UncompressedSize);
    m_CompressedSize = static_cast<uint32_t>(CompressedSize);
    Assert(err == Z_OK, "err == Z_OK", "", 0);
    if (err == Z_OK)
    {
        m_bCompressed = true;
        m_CompressedBuffer.Resize(m_CompressedSize);
        m_UncompressedBuffer.Clear();
    }
    return m_bCompressed;
}

bool CCompressionBuffer::Uncompress()
{
    if (!m_bCompressed)
        return true;
    Assert(m_UncompressedSize != 0, "m_UncompressedSize", "", 0);
    Assert(m_CompressedSize == m_CompressedBuffer.GetSize(),
           "m_CompressedSize == m_CompressedBuffer.GetSize()", "", 0);

    // Never hand zlib more input than the buffer holds, whatever the size says.
    const uLong SourceSize = m_CompressedSize < m_CompressedBuffer.GetSize()
                                 ? m_CompressedSize
                                 : static_cast<uLong>(m_CompressedBuffer.GetSize());
    m_UncompressedBuffer.Resize(m_UncompressedSize);
    uLongf UncompressedSize = m_UncompressedSize;
    const int err = uncompress(m_UncompressedBuffer.GetData(), &UncompressedSize,
                               m_CompressedBuffer.GetData(), SourceSize);
    Assert(err == Z_OK, "err == Z_OK", "", 0);
    if (err != Z_OK)
    {
        // The compressed bytes stay; the scratch room goes, so the invariant
        // that only the current form holds bytes still holds.
        m_UncompressedBuffer.Clear();
        return false;
    }
    m_UncompressedSize = static_cast<uint32_t>(UncompressedSize);
    m_bCompressed = false;
    m_UncompressedBuffer.Resize(m_UncompressedSize);
    m_CompressedBuffer.Clear();
    return true;
}

CBuffer& CCompressionBuffer::GetModifiableData()
{
    AssertMsg(!m_bCompressed, "!m_bCompressed",
              "Can only modify non compressed buffer, call GetData() if you don't want to modify it",
              "", 0);
    return m_UncompressedBuffer;
}

void CCompressionBuffer::Clear()
{
    m_CompressedBuffer.Clear();
    m_UncompressedBuffer.Clear();
    m_UncompressedSize = 0;
    m_CompressedSize = 0;
}
} // namespace Base
