/*
 * Lock hands out a zeroed block of main memory, and Unlock uploads it as the buffer object's
 * entire new store. Only a Lock of size 0 reads the old contents back first, so after any other
 * size the caller must fill in everything it wants kept. Without a live context the GL calls are
 * skipped, but the block is still handed out.
 */
#include "engine/render/OpenGLGeometryBuffer.h"

#include <algorithm>

#include "base/Assert.h"
#include "platform/gl/Api.h"

namespace Engine
{
namespace GL = Platform::GL;

static_assert(OpenGLArrayBuffer == GL::Value::ArrayBuffer && OpenGLElementArrayBuffer == GL::Value::ElementArrayBuffer);

template <class TBase, uint32_t _uTarget>
COpenGLGeometryBuffer<TBase, _uTarget>::COpenGLGeometryBuffer(uint32_t _uSize) : TBase(_uSize)
{
    const GL::CFunctions& Gl = GL::Functions();
    if (Gl.m_bContextAlive)
        Gl.GenBuffersARB(1, &m_BufferName);
}

template <class TBase, uint32_t _uTarget> COpenGLGeometryBuffer<TBase, _uTarget>::~COpenGLGeometryBuffer()
{
    const GL::CFunctions& Gl = GL::Functions();
    if (Gl.m_bContextAlive && m_BufferName != 0)
        Gl.DeleteBuffersARB(1, &m_BufferName);
}

template <class TBase, uint32_t _uTarget>
void* COpenGLGeometryBuffer<TBase, _uTarget>::Lock(uint32_t _uOffset, uint32_t _uSize, uint32_t /*_uFlags*/)
{
    Base::Assert(_uOffset == 0, "_offsetToLock == 0", "", 0);
    // Reading back starts from what the store holds, so it sees the last
    // upload.
    m_LockSize = _uSize != 0 ? _uSize : this->GetSize();
    m_LockData.assign(m_LockSize, 0);
    m_bLocked = true;
    const GL::CFunctions& Gl = GL::Functions();
    if (Gl.m_bContextAlive)
    {
        Gl.BindBufferARB(_uTarget, m_BufferName);
        // The store may be smaller than the buffer: after a 64-byte lock of a 256-byte buffer, a
        // full lock reads 64 bytes and leaves the other 192 zero.
        const uint32_t uStored = std::min(m_LockSize, m_uStoredSize);
        if (_uSize == 0 && uStored != 0)
            Gl.GetBufferSubDataARB(_uTarget, 0, GL::SizeiPtr(uStored), m_LockData.data());
    }
    return m_LockData.data();
}

template <class TBase, uint32_t _uTarget> void COpenGLGeometryBuffer<TBase, _uTarget>::Unlock()
{
    // A second Unlock would otherwise pass GL the old m_LockSize with an emptied block.
    if (!m_bLocked)
        return;
    const GL::CFunctions& Gl = GL::Functions();
    if (Gl.m_bContextAlive)
    {
        Gl.BindBufferARB(_uTarget, m_BufferName);
        Gl.BufferDataARB(_uTarget, GL::SizeiPtr(m_LockSize), m_LockData.data(), GL::Value::StreamDraw);
        m_uStoredSize = m_LockSize;
    }
    m_LockData.clear();
    m_LockData.shrink_to_fit();
    m_bLocked = false;
}

// The member definitions are visible only in this .cpp, so a further base and target pair needs
// its own line here to link.
template class COpenGLGeometryBuffer<CVertexBuffer, OpenGLArrayBuffer>;
template class COpenGLGeometryBuffer<CIndexBuffer, OpenGLElementArrayBuffer>;
} // namespace Engine
