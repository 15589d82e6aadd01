// CStream is the byte source or sink behind a reader or writer (a file, a
// connection). Readers and writers attach to it and move whole blocks through
// Read and Write; the stream only counts how many of them are attached.
#pragma once

#include <cstdint>

#include "base/Uncopyable.h"

namespace Base
{
class CBuffer;
class CStream;

// The one part shared by every reader and writer interface, so a class that
// implements both the text and the binary side is attached only once.
class IStreamAttachable
{
    BASE_DECLARE_ROOT_TYPE(IStreamAttachable)
public:
    virtual ~IStreamAttachable() = default;
    // Null for a reader or writer that works on a memory buffer.
    virtual CStream* GetStream() const = 0;
};

class CStream : public IManaged
{
    BASE_DECLARE_ROOT_TYPE(CStream)
public:
    // Answered by streams without a known length while data can still arrive.
    static constexpr uint32_t UnknownSize = 0xFFFFFFFFu;

    CStream() = default;
    ~CStream() override;

    virtual uint32_t GetSize() const = 0;
    virtual uint32_t Write(const CBuffer& _Buffer) = 0;
    // Resizes the buffer to _uSize before the transfer and to the count
    // delivered after it, so its size tells what arrived.
    virtual uint32_t Read(CBuffer* _pBuffer, uint32_t _uStartPos, uint32_t _uSize) = 0;
    virtual bool IsDataAvailable() const = 0;
    virtual void SetPosition(uint32_t _uPosition) { m_uPosition = _uPosition; }

    uint32_t GetPosition() const { return m_uPosition; }
    // The attached party is not stored: the stream knows how many, not which.
    void Attach(IStreamAttachable* _pAttachable);
    void Detach(IStreamAttachable* _pAttachable);

protected:
    uint32_t m_uPosition = 0;
};
} // namespace Base
