// CMemoryStream is a stream over a CBuffer it owns: it behaves like a file
// (reads from any position, writes at the current position) without touching
// the disk, for code that needs a real stream where the data lives in memory.
#pragma once

#include "base/Buffer.h"
#include "base/Stream.h"

namespace Base
{
class CMemoryStream : public CStream
{
    BASE_DECLARE_TYPE(CMemoryStream, CStream)
public:
    CMemoryStream() = default;
    explicit CMemoryStream(const CBuffer& _Content) : m_Buffer(_Content) {}

    uint32_t GetSize() const override;
    // Writes at the current position, overwriting or extending, and moves past.
    uint32_t Write(const CBuffer& _Buffer) override;
    uint32_t Read(CBuffer* _pBuffer, uint32_t _uStartPos, uint32_t _uSize) override;
    bool IsDataAvailable() const override { return m_uPosition < GetSize(); }

    const CBuffer& GetBuffer() const { return m_Buffer; }
    CBuffer& GetBuffer() { return m_Buffer; }

private:
    CBuffer m_Buffer;
};
} // namespace Base
