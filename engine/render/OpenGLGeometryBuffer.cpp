#include "engine/render/OpenGLGeometryBuffer.h"

#include <algorithm>

#include "base/Assert.h"
#include "platform/gl/Api.h"

namespace Engine
{
namespace GL = Platform::GL;

COpenGLBufferObject::COpenGLBufferObject(uint32_t _uTarget, uint32_t _uSize) : m_uTarget(_uTarget), m_uSize(_uSize)
{
    const GL::CFunctions& Gl = GL::Functions();
    if (Gl.m_bContextAlive)
        Gl.GenBuffersARB(1, &m_BufferName);
}

COpenGLBufferObject::~COpenGLBufferObject()
{
    const GL::CFunctions& Gl = GL::Functions();
    if (Gl.m_bContextAlive && m_BufferName != 0)
        Gl.DeleteBuffersARB(1, &m_BufferName);
}

void* COpenGLBufferObject::Lock(uint32_t _uOffset, uint32_t _uSize)
{
    Base::Assert(_uOffset == 0, "_offsetToLock == 0", "", 0);
    // A size of 0 asks for the whole buffer, as readers do: it starts out
    // as what the store holds, so reading back sees the last upload.
    m_LockSize = _uSize != 0 ? _uSize : m_uSize;
    m_LockData.assign(m_LockSize, 0);
    m_bLocked = true;
    const GL::CFunctions& Gl = GL::Functions();
    if (Gl.m_bContextAlive)
    {
        Gl.BindBufferARB(m_uTarget, m_BufferName);
        const uint32_t uStored = std::min(m_LockSize, m_uStoredSize);
        if (_uSize == 0 && uStored != 0)
            Gl.GetBufferSubDataARB(m_uTarget, 0, GL::SizeiPtr(uStored), m_LockData.data());
    }
    return m_LockData.data();
}

void COpenGLBufferObject::Unlock()
{
    if (!m_bLocked)
        return;
    const GL::CFunctions& Gl = GL::Functions();
    if (Gl.m_bContextAlive)
    {
        Gl.BindBufferARB(m_uTarget, m_BufferName);
        Gl.BufferDataARB(m_uTarget, GL::SizeiPtr(m_LockSize), m_LockData.data(), GL::Value::StreamDraw);
        m_uStoredSize = m_LockSize;
    }
    m_LockData.clear();
    m_LockData.shrink_to_fit();
    m_bLocked = false;
}

COpenGLVertexBuffer::COpenGLVertexBuffer(uint32_t _uSize)
    : CVertexBuffer(_uSize), m_Object(GL::Value::ArrayBuffer, _uSize)
{
}

void* COpenGLVertexBuffer::Lock(uint32_t _uOffset, uint32_t _uSize, uint32_t /*_uFlags*/)
{
    return m_Object.Lock(_uOffset, _uSize);
}

void COpenGLVertexBuffer::Unlock()
{
    m_Object.Unlock();
}

COpenGLIndexBuffer::COpenGLIndexBuffer(uint32_t _uSize)
    : CIndexBuffer(_uSize), m_Object(GL::Value::ElementArrayBuffer, _uSize)
{
}

void* COpenGLIndexBuffer::Lock(uint32_t _uOffset, uint32_t _uSize, uint32_t /*_uFlags*/)
{
    return m_Object.Lock(_uOffset, _uSize);
}

void COpenGLIndexBuffer::Unlock()
{
    m_Object.Unlock();
}
} // namespace Engine
