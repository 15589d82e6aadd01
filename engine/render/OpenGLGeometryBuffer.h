// Vertex and index buffers of the OpenGL back end: each is one buffer object
// whose whole store is replaced at every unlock, from a block that lives only
// between Lock and Unlock.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/GeometryBuffer.h"

namespace Engine
{
// _uTarget is the binding point: the array buffer for vertices, the
// element-array buffer for indices.
template <class TBase, uint32_t _uTarget> class COpenGLGeometryBuffer : public TBase
{
    BASE_DECLARE_TYPE(COpenGLGeometryBuffer, TBase)
public:
    explicit COpenGLGeometryBuffer(uint32_t _uSize);
    ~COpenGLGeometryBuffer() override;

    // Only locks from offset 0: the unlock replaces everything. A size of 0
    // asks for the whole buffer as the last unlock left it.
    void* Lock(uint32_t _uOffset, uint32_t _uSize, uint32_t _uFlags) override;
    void Unlock() override;
    uint32_t GetBufferName() const { return m_BufferName; }

private:
    uint32_t m_BufferName = 0;
    std::vector<uint8_t> m_LockData;
    bool m_bLocked = false;
    uint32_t m_LockSize = 0;
    // What the last unlock put into the store.
    uint32_t m_uStoredSize = 0;
};

// The GL binding points, as Platform::GL::Value has them.
constexpr uint32_t OpenGLArrayBuffer = 0x8892;
constexpr uint32_t OpenGLElementArrayBuffer = 0x8893;

// Both are instantiated once, beside the buffer functions.
extern template class COpenGLGeometryBuffer<CVertexBuffer, OpenGLArrayBuffer>;
extern template class COpenGLGeometryBuffer<CIndexBuffer, OpenGLElementArrayBuffer>;
using COpenGLVertexBuffer = COpenGLGeometryBuffer<CVertexBuffer, OpenGLArrayBuffer>;
using COpenGLIndexBuffer = COpenGLGeometryBuffer<CIndexBuffer, OpenGLElementArrayBuffer>;
} // namespace Engine
