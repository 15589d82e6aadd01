#include "base/CompressionBuffer.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "base/Assert.h"

namespace Base
{
CCompressionBuffer::ReservationHook CCompressionBuffer::s_pReservationHook = nullptr;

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

CCompressionBuffer::ReservationHook CCompressionBuffer::SetReservationHook(ReservationHook _pHook)
{
    const ReservationHook pPrevious = s_pReservationHook;
    s_pReservationHook = _pHook;
    return pPrevious;
}

bool CCompressionBuffer::Uncompress()
{
    if (!m_bCompressed)
        return true;
    Assert(m_UncompressedSize != 0, "m_UncompressedSize", "", 0);
    Assert(m_CompressedSize == m_CompressedBuffer.GetSize(),
           "m_CompressedSize == m_CompressedBuffer.GetSize()", "", 0);

    // Never hand zlib more input than the buffer holds, whatever the size says.
    const size_t SourceSize = m_CompressedSize < m_CompressedBuffer.GetSize() ? m_CompressedSize
                                                                               : m_CompressedBuffer.GetSize();
    // The wanted size comes from the file and may be a lie: the output room
    // grows with what inflating really produces, so damaged or short data is
    // refused before anything near the claimed size is held.
    z_stream Stream{};
    if (inflateInit(&Stream) != Z_OK)
    {
        Assert(false, "err == Z_OK", "", 0);
        return false;
    }
    Stream.next_in = m_CompressedBuffer.GetData();
    Stream.avail_in = static_cast<uInt>(SourceSize);
    size_t Room = std::min<size_t>(m_UncompressedSize, std::max<size_t>(SourceSize * 4, kFirstRoom));
    size_t Produced = 0;
    m_UncompressedBuffer.Clear();
    int err = Z_OK;
    for (;;)
    {
        // Never an empty buffer: zlib refuses a null output even for no bytes.
        m_UncompressedBuffer.Resize(std::max<size_t>(Room, 1));
        if (s_pReservationHook != nullptr)
            s_pReservationHook(Room);
        Stream.next_out = m_UncompressedBuffer.GetData() + Produced;
        Stream.avail_out = static_cast<uInt>(Room - Produced);
        err = inflate(&Stream, Z_FINISH);
        Produced = Room - Stream.avail_out;
        if (err != Z_BUF_ERROR || Stream.avail_out != 0 || Room == m_UncompressedSize)
            break;
        // Out of room while input remains: the data is real so far.
        Room = std::min<size_t>(m_UncompressedSize, Room * 2);
    }
    inflateEnd(&Stream);
    // More data than wanted, or data that stops early, ends without the
    // stream's end and is refused.
    Assert(err == Z_STREAM_END, "err == Z_OK", "", 0);
    if (err != Z_STREAM_END)
    {
        // The compressed bytes stay; the scratch room goes, so the invariant
        // that only the current form holds bytes still holds.
        m_UncompressedBuffer = CBuffer();
        return false;
    }
    m_UncompressedSize = static_cast<uint32_t>(Produced);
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
