/*
 * Hands out a buffer's bytes for writing, one lock at a time, and creates the vertex and index
 * buffers that share this storage. Lock sets m_bLocked only after its checks pass, so a refused
 * call leaves the buffer unlocked and the out pointer null, and Unlock clears the flag again.
 */
#include "platform/d3d9/DeviceBuffer.h"

namespace Platform::D3D9
{
Result CDeviceBuffer::Lock(uint32_t _uOffset, uint32_t _uSize, void** _ppData, uint32_t /*_uFlags*/)
{
    if (!_ppData)
        return Results::InvalidCall;
    *_ppData = nullptr;
    if (m_bLocked)
        return Results::InvalidCall;
    // The end is summed in 64 bits, as offset 16 with size 0xFFFFFFF8 would wrap to 8 in 32 bits
    // and pass the test.
    const uint64_t uEnd = uint64_t(_uOffset) + (_uSize == 0 ? 0 : _uSize);
    if (_uOffset >= m_Data.size() || uEnd > m_Data.size())
        return Results::InvalidCall;
    m_bLocked = true;
    *_ppData = m_Data.data() + _uOffset;
    return Results::Ok;
}

Result CDeviceBuffer::Unlock()
{
    if (!m_bLocked)
        return Results::InvalidCall;
    m_bLocked = false;
    return Results::Ok;
}

Result CVertexBuffer::Create(uint32_t _uSize, uint32_t _uUsage, uint32_t /*_uFvf*/, Pool _Pool,
                             CVertexBuffer** _ppBuffer)
{
    if (!_ppBuffer)
        return Results::InvalidCall;
    *_ppBuffer = nullptr;
    if (_uSize == 0 || _uSize > MaxSize || (_uUsage & Usage::RenderTarget))
        return Results::InvalidCall;
    *_ppBuffer = new CVertexBuffer(_uSize, _uUsage, _Pool);
    return Results::Ok;
}

Result CIndexBuffer::Create(uint32_t _uSize, uint32_t _uUsage, Format _Format, Pool _Pool,
                            CIndexBuffer** _ppBuffer)
{
    if (!_ppBuffer)
        return Results::InvalidCall;
    *_ppBuffer = nullptr;
    if (_Format != Format::Index16 || _uSize < 2 || _uSize > MaxSize || (_uUsage & Usage::RenderTarget))
        return Results::InvalidCall;
    *_ppBuffer = new CIndexBuffer(_uSize, _uUsage, _Pool);
    return Results::Ok;
}
} // namespace Platform::D3D9
