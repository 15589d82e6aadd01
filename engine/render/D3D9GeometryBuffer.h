// Vertex and index buffers of the Direct3D 9 back end: dynamic buffers in the
// device's default pool that the geometry pages rewrite every frame. Each
// holds one reference on its device buffer and drops it when deleted. Both
// kinds behave alike, so one template serves them.
#pragma once

#include "engine/render/GeometryBuffer.h"

namespace Platform::D3D9
{
class CIndexBuffer;
class CVertexBuffer;
} // namespace Platform::D3D9

namespace Engine
{
template <class TBase, class TDeviceBuffer> class CD3D9GeometryBuffer : public TBase
{
    BASE_DECLARE_TYPE(CD3D9GeometryBuffer, TBase)
public:
    // Takes over the reference the device handed out.
    CD3D9GeometryBuffer(TDeviceBuffer* _pBuffer, uint32_t _uSize);
    ~CD3D9GeometryBuffer() override;

    // Null when the device refuses the lock.
    void* Lock(uint32_t _uOffset, uint32_t _uSize, uint32_t _uFlags) override;
    void Unlock() override;

    TDeviceBuffer* GetDeviceBuffer() const { return m_pBuffer; }

private:
    TDeviceBuffer* m_pBuffer;
};

// Both are instantiated once, beside the device buffer's definition.
extern template class CD3D9GeometryBuffer<CVertexBuffer, Platform::D3D9::CVertexBuffer>;
extern template class CD3D9GeometryBuffer<CIndexBuffer, Platform::D3D9::CIndexBuffer>;
using CD3D9VertexBuffer = CD3D9GeometryBuffer<CVertexBuffer, Platform::D3D9::CVertexBuffer>;
using CD3D9IndexBuffer = CD3D9GeometryBuffer<CIndexBuffer, Platform::D3D9::CIndexBuffer>;
} // namespace Engine
