// One block of data held either compressed (zlib format) or uncompressed, and
// converted between the two forms in one call each. Image decoders hand it
// their gathered compressed data together with the size the result must have.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/Buffer.h"
#include "base/TypeInfo.h"

namespace Base
{
class CCompressionBuffer
{
    BASE_DECLARE_ROOT_TYPE(CCompressionBuffer)
public:
    CCompressionBuffer() = default;
    virtual ~CCompressionBuffer() = default;

    // The uncompressed size is never discovered from the data: the caller
    // must know it, and a stream that inflates to anything else is refused.
    void SetCompressedData(const CBuffer& _Data, uint32_t _UncompressedSize);
    // Takes the bytes over without copying them.
    void SetCompressedData(CBuffer&& _Data, uint32_t _UncompressedSize);
    void SetUncompressedData(const CBuffer& _Data);

    // Both return whether the buffer now holds the wanted form; a failure is
    // reported and leaves the data in the form it had.
    bool Compress();
    // The room for the result grows as inflating fills it, up to the size
    // given, so a claimed size is never reserved on the claim alone.
    bool Uncompress();

    // Told every room size Uncompress reserves; lets tests bound the memory
    // a damaged file can make a decoder hold. Returns the previous hook.
    using ReservationHook = void (*)(size_t _Bytes);
    static ReservationHook SetReservationHook(ReservationHook _pHook);

    const CBuffer& GetData() const { return m_bCompressed ? m_CompressedBuffer : m_UncompressedBuffer; }
    CBuffer& GetModifiableData();
    uint32_t GetSize() const { return m_bCompressed ? m_CompressedSize : m_UncompressedSize; }
    bool IsCompressed() const { return m_bCompressed; }
    uint32_t GetUncompressedSize() const { return m_UncompressedSize; }
    uint32_t GetCompressedSize() const { return m_CompressedSize; }

    void Clear();
    bool IsEmpty() const { return m_CompressedBuffer.IsEmpty() && m_UncompressedBuffer.IsEmpty(); }

private:
    // The first room for inflating, when the compressed data is smaller.
    static constexpr size_t kFirstRoom = 64 * 1024;
    static ReservationHook s_pReservationHook;

    uint32_t m_UncompressedSize = 0;
    uint32_t m_CompressedSize = 0;
    bool m_bCompressed = false;
    CBuffer m_CompressedBuffer;
    CBuffer m_UncompressedBuffer;
};
} // namespace Base
