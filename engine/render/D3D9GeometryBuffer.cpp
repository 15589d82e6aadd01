/*
 * Passes the engine's lock calls on to a Direct3D 9 device buffer and manages the one reference
 * held on it. The template's bodies are compiled only here, so the two instantiations at the end
 * are what the rest of the program links against.
 */
#include "engine/render/D3D9GeometryBuffer.h"

#include "base/Assert.h"
#include "platform/d3d9/DeviceBuffer.h"

namespace Engine
{
namespace D3D = Platform::D3D9;

template <class TBase, class TDeviceBuffer>
CD3D9GeometryBuffer<TBase, TDeviceBuffer>::CD3D9GeometryBuffer(TDeviceBuffer* _pBuffer, uint32_t _uSize)
    : TBase(_uSize), m_pBuffer(_pBuffer)
{
    Base::Assert(_pBuffer != nullptr, "_pBuffer", "", 0);
}

template <class TBase, class TDeviceBuffer> CD3D9GeometryBuffer<TBase, TDeviceBuffer>::~CD3D9GeometryBuffer()
{
    D3D::SafeRelease(m_pBuffer);
}

template <class TBase, class TDeviceBuffer>
void* CD3D9GeometryBuffer<TBase, TDeviceBuffer>::Lock(uint32_t _uOffset, uint32_t _uSize, uint32_t _uFlags)
{
    void* pData = nullptr;
    // After a refused lock there is nothing to write to, so callers have to test for null before
    // they fill the buffer.
    if (m_pBuffer == nullptr || m_pBuffer->Lock(_uOffset, _uSize, &pData, _uFlags) != D3D::Results::Ok)
        return nullptr;
    return pData;
}

template <class TBase, class TDeviceBuffer> void CD3D9GeometryBuffer<TBase, TDeviceBuffer>::Unlock()
{
    if (m_pBuffer != nullptr)
        m_pBuffer->Unlock();
}

template class CD3D9GeometryBuffer<CVertexBuffer, D3D::CVertexBuffer>;
template class CD3D9GeometryBuffer<CIndexBuffer, D3D::CIndexBuffer>;
} // namespace Engine
