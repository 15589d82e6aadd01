#include "engine/render/D3D9GeometryBuffer.h"

#include "base/Assert.h"
#include "platform/d3d9/DeviceBuffer.h"

namespace Engine
{
namespace D3D = Platform::D3D9;

namespace
{
void* LockDeviceBuffer(D3D::CDeviceBuffer* _pBuffer, uint32_t _uOffset, uint32_t _uSize, uint32_t _uFlags)
{
    void* pData = nullptr;
    if (_pBuffer == nullptr || _pBuffer->Lock(_uOffset, _uSize, &pData, _uFlags) != D3D::Results::Ok)
        return nullptr;
    return pData;
}
} // namespace

CD3D9VertexBuffer::CD3D9VertexBuffer(D3D::CVertexBuffer* _pBuffer, uint32_t _uSize)
    : CVertexBuffer(_uSize), m_pBuffer(_pBuffer)
{
    Base::Assert(_pBuffer != nullptr, "_pBuffer", "", 0);
}

CD3D9VertexBuffer::~CD3D9VertexBuffer()
{
    D3D::SafeRelease(m_pBuffer);
}

void* CD3D9VertexBuffer::Lock(uint32_t _uOffset, uint32_t _uSize, uint32_t _uFlags)
{
    return LockDeviceBuffer(m_pBuffer, _uOffset, _uSize, _uFlags);
}

void CD3D9VertexBuffer::Unlock()
{
    if (m_pBuffer != nullptr)
        m_pBuffer->Unlock();
}

CD3D9IndexBuffer::CD3D9IndexBuffer(D3D::CIndexBuffer* _pBuffer, uint32_t _uSize)
    : CIndexBuffer(_uSize), m_pBuffer(_pBuffer)
{
    Base::Assert(_pBuffer != nullptr, "_pBuffer", "", 0);
}

CD3D9IndexBuffer::~CD3D9IndexBuffer()
{
    D3D::SafeRelease(m_pBuffer);
}

void* CD3D9IndexBuffer::Lock(uint32_t _uOffset, uint32_t _uSize, uint32_t _uFlags)
{
    return LockDeviceBuffer(m_pBuffer, _uOffset, _uSize, _uFlags);
}

void CD3D9IndexBuffer::Unlock()
{
    if (m_pBuffer != nullptr)
        m_pBuffer->Unlock();
}
} // namespace Engine
