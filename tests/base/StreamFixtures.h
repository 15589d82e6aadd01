// Streams for the reader and writer tests: one that records the blocks it
// moves, and one that claims more data than it ever delivers.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Buffer.h"
#include "base/MemoryStream.h"

namespace StreamFixtures
{
class CRecordingStream : public Base::CMemoryStream
{
public:
    CRecordingStream() = default;
    explicit CRecordingStream(const Base::CBuffer& _Content) : Base::CMemoryStream(_Content) {}

    uint32_t Write(const Base::CBuffer& _Buffer) override
    {
        m_Writes.push_back(static_cast<uint32_t>(_Buffer.GetSize()));
        return Base::CMemoryStream::Write(_Buffer);
    }
    uint32_t Read(Base::CBuffer* _pBuffer, uint32_t _uStartPos, uint32_t _uSize) override
    {
        const uint32_t uCount = Base::CMemoryStream::Read(_pBuffer, _uStartPos, _uSize);
        m_Reads.push_back(uCount);
        return uCount;
    }

    std::vector<uint32_t> m_Writes;
    std::vector<uint32_t> m_Reads;
};

// Says it holds _uClaimed bytes (or that more may come) but delivers only its content.
class CShortStream : public Base::CMemoryStream
{
public:
    CShortStream(const Base::CBuffer& _Content, uint32_t _uClaimed)
        : Base::CMemoryStream(_Content), m_uClaimed(_uClaimed)
    {
    }
    uint32_t GetSize() const override { return m_uClaimed; }
    bool IsDataAvailable() const override { return true; }

private:
    uint32_t m_uClaimed;
};

inline Base::CBuffer Bytes(std::initializer_list<uint8_t> _Bytes)
{
    return Base::CBuffer(std::data(_Bytes), _Bytes.size());
}

inline Base::CBuffer Text(const char* _szText, size_t _Length)
{
    return Base::CBuffer(_szText, _Length);
}

// 0, 1, 2 ... wrapping at 251, so block boundaries never line up with the pattern.
inline Base::CBuffer Pattern(size_t _Size)
{
    Base::CBuffer Buffer(_Size);
    for (size_t i = 0; i < _Size; ++i)
        Buffer[i] = static_cast<uint8_t>(i % 251);
    return Buffer;
}
} // namespace StreamFixtures
