// Vertex and index buffers of the Direct3D 9 back end: dynamic buffers in the
// device's default pool that the geometry pages rewrite every frame. Each
// holds one reference on its device buffer and drops it when deleted.
#pragma once

#include "engine/render/GeometryBuffer.h"

namespace Platform::D3D9
{
class CDeviceBuffer;
class CIndexBuffer;
class CVertexBuffer;
} // namespace Platform::D3D9

namespace Engine
{
class CD3D9VertexBuffer : public CVertexBuffer
{
    BASE_DECLARE_TYPE(CD3D9VertexBuffer, CVertexBuffer)
public:
    // Takes over the reference the device handed out.
    CD3D9VertexBuffer(Platform::D3D9::CVertexBuffer* _pBuffer, uint32_t _uSize);
    ~CD3D9VertexBuffer() override;

    // Null when the device refuses the lock.
    void* Lock(uint32_t _uOffset, uint32_t _uSize, uint32_t _uFlags) override;
    void Unlock() override;

    Platform::D3D9::CVertexBuffer* GetDeviceBuffer() const { return m_pBuffer; }

private:
    Platform::D3D9::CVertexBuffer* m_pBuffer;
};

class CD3D9IndexBuffer : public CIndexBuffer
{
    BASE_DECLARE_TYPE(CD3D9IndexBuffer, CIndexBuffer)
public:
    CD3D9IndexBuffer(Platform::D3D9::CIndexBuffer* _pBuffer, uint32_t _uSize);
    ~CD3D9IndexBuffer() override;

    void* Lock(uint32_t _uOffset, uint32_t _uSize, uint32_t _uFlags) override;
    void Unlock() override;

    Platform::D3D9::CIndexBuffer* GetDeviceBuffer() const { return m_pBuffer; }

private:
    Platform::D3D9::CIndexBuffer* m_pBuffer;
};
} // namespace Engine
