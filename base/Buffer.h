// A growable, copyable byte buffer: the data that streams, sockets,
// compression and files pass around.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/TypeInfo.h"

namespace Base
{
class CBuffer
{
    BASE_DECLARE_ROOT_TYPE(CBuffer)
public:
    CBuffer() = default;
    explicit CBuffer(size_t _Size) : m_Data(_Size, 0) {}
    CBuffer(const void* _pData, size_t _Length);
    CBuffer(const CBuffer& _Other) = default;
    CBuffer(CBuffer&& _Other) noexcept = default;
    CBuffer& operator=(const CBuffer& _Other) = default;
    CBuffer& operator=(CBuffer&& _Other) noexcept = default;
    virtual ~CBuffer();

    size_t GetSize() const { return m_Data.size(); }
    size_t GetCapacity() const { return m_Data.capacity(); }
    bool IsEmpty() const { return m_Data.empty(); }
    uint8_t* GetData() { return m_Data.empty() ? nullptr : m_Data.data(); }
    const uint8_t* GetData() const { return m_Data.empty() ? nullptr : m_Data.data(); }

    uint8_t& operator[](size_t _index);
    uint8_t operator[](size_t _index) const;

    // Copies _Size bytes from _Offset; only the part inside the buffer is copied.
    void CopyTo(void* _pDestination, size_t _Offset, size_t _Size) const;
    void Append(const void* _pData, size_t _Length);
    void Append(uint8_t _Byte) { m_Data.push_back(_Byte); }
    // A null pointer or a zero length leaves the content as it was.
    void Assign(const void* _pData, size_t _Length);
    void Reserve(size_t _Capacity) { m_Data.reserve(_Capacity); }
    void Resize(size_t _Size) { m_Data.resize(_Size, 0); }
    void Clear() { m_Data.clear(); }

    bool operator==(const CBuffer& _Other) const { return m_Data == _Other.m_Data; }
    bool operator!=(const CBuffer& _Other) const { return m_Data != _Other.m_Data; }

private:
    std::vector<uint8_t> m_Data;
};
} // namespace Base
