// Vertex and index buffers of the OpenGL back end: each is one buffer object
// whose whole store is replaced at every unlock, from a block that lives only
// between Lock and Unlock.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/GeometryBuffer.h"

namespace Engine
{
// The part both buffer kinds share; _uTarget is the binding point.
class COpenGLBufferObject
{
public:
    COpenGLBufferObject(uint32_t _uTarget, uint32_t _uSize);
    ~COpenGLBufferObject();
    COpenGLBufferObject(const COpenGLBufferObject&) = delete;
    COpenGLBufferObject& operator=(const COpenGLBufferObject&) = delete;

    void* Lock(uint32_t _uOffset, uint32_t _uSize);
    void Unlock();
    uint32_t GetBufferName() const { return m_BufferName; }

private:
    uint32_t m_uTarget;
    uint32_t m_uSize;
    // What the last unlock put into the store.
    uint32_t m_uStoredSize = 0;
    uint32_t m_BufferName = 0;
    std::vector<uint8_t> m_LockData;
    bool m_bLocked = false;
    uint32_t m_LockSize = 0;
};

class COpenGLVertexBuffer : public CVertexBuffer
{
    BASE_DECLARE_TYPE(COpenGLVertexBuffer, CVertexBuffer)
public:
    explicit COpenGLVertexBuffer(uint32_t _uSize);

    // Only whole-buffer locks from offset 0: the unlock replaces everything.
    void* Lock(uint32_t _uOffset, uint32_t _uSize, uint32_t _uFlags) override;
    void Unlock() override;
    uint32_t GetBufferName() const { return m_Object.GetBufferName(); }

private:
    COpenGLBufferObject m_Object;
};

class COpenGLIndexBuffer : public CIndexBuffer
{
    BASE_DECLARE_TYPE(COpenGLIndexBuffer, CIndexBuffer)
public:
    explicit COpenGLIndexBuffer(uint32_t _uSize);

    void* Lock(uint32_t _uOffset, uint32_t _uSize, uint32_t _uFlags) override;
    void Unlock() override;
    uint32_t GetBufferName() const { return m_Object.GetBufferName(); }

private:
    COpenGLBufferObject m_Object;
};
} // namespace Engine
