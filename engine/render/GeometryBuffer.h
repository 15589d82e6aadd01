// A device buffer of vertices or 16-bit indices, written through Lock and
// Unlock. The back ends derive CVertexBuffer and CIndexBuffer; the page
// manager (GeomertryBufferManager.h) fills them once per frame.
#pragma once

#include <cstdint>

#include "base/Buffer.h"
#include "base/Uncopyable.h"

namespace Engine
{
class CGeometryBuffer : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CGeometryBuffer, Base::IUncopyable)
public:
    explicit CGeometryBuffer(uint32_t _uSize) : m_Size(_uSize) {}
    ~CGeometryBuffer() override = default;

    // A writable view of _uSize bytes from _uOffset until Unlock.
    virtual void* Lock(uint32_t _uOffset, uint32_t _uSize, uint32_t _uFlags) = 0;
    virtual void Unlock() = 0;

    uint32_t GetSize() const { return m_Size; }
    // Data that would end past the buffer is reported and not written.
    void Write(const Base::CBuffer& _Data, uint32_t _uStart);
    // The whole buffer into *_pDataArray.
    void Read(Base::CBuffer* _pDataArray);

protected:
    uint32_t m_Size;
};

class CVertexBuffer : public CGeometryBuffer
{
    BASE_DECLARE_TYPE(CVertexBuffer, CGeometryBuffer)
public:
    using CGeometryBuffer::CGeometryBuffer;
};

class CIndexBuffer : public CGeometryBuffer
{
    BASE_DECLARE_TYPE(CIndexBuffer, CGeometryBuffer)
public:
    using CGeometryBuffer::CGeometryBuffer;
};
} // namespace Engine
