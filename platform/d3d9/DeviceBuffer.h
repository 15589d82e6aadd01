// Vertex and index buffers: plain byte blocks the caller fills between Lock
// and Unlock. A lock outside the buffer is refused. Index buffers hold 16-bit
// indices only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/Object.h"
#include "platform/d3d9/Types.h"

namespace Platform::D3D9
{
class CDeviceBuffer : public CObject
{
public:
    // A size of 0 locks from the offset to the end, as the device's callers expect.
    Result Lock(uint32_t _uOffset, uint32_t _uSize, void** _ppData, uint32_t _uFlags);
    Result Unlock();

    uint32_t GetSize() const { return uint32_t(m_Data.size()); }
    uint32_t GetUsage() const { return m_uUsage; }
    Pool GetPool() const { return m_Pool; }
    bool IsLocked() const { return m_bLocked; }
    const uint8_t* GetData() const { return m_Data.data(); }

    static constexpr uint32_t MaxSize = 64u << 20;

protected:
    CDeviceBuffer(uint32_t _uSize, uint32_t _uUsage, Pool _Pool)
        : m_Data(_uSize, 0), m_uUsage(_uUsage), m_Pool(_Pool)
    {
    }

private:
    std::vector<uint8_t> m_Data;
    uint32_t m_uUsage;
    Pool m_Pool;
    bool m_bLocked = false;
};

class CVertexBuffer : public CDeviceBuffer
{
public:
    static Result Create(uint32_t _uSize, uint32_t _uUsage, uint32_t _uFvf, Pool _Pool,
                         CVertexBuffer** _ppBuffer);

private:
    using CDeviceBuffer::CDeviceBuffer;
};

class CIndexBuffer : public CDeviceBuffer
{
public:
    static Result Create(uint32_t _uSize, uint32_t _uUsage, Format _Format, Pool _Pool,
                         CIndexBuffer** _ppBuffer);

private:
    using CDeviceBuffer::CDeviceBuffer;
};
} // namespace Platform::D3D9
