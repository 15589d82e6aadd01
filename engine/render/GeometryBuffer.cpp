/*
 * Copies bytes between a CBuffer and the device buffer, each way through one Lock, one memcpy and
 * one Unlock.
 */
#include "engine/render/GeometryBuffer.h"

#include <cstring>

#include "base/Assert.h"

namespace Engine
{
void CGeometryBuffer::Write(const Base::CBuffer& _Data, uint32_t _uStart)
{
    // Summed in 64 bits: in 32 bits a start of 0xFFFFFFF0 plus 32 bytes would wrap to 16 and could
    // pass the check.
    const uint64_t uEnd = uint64_t(_uStart) + _Data.GetSize();
    if (uEnd > GetSize())
    {
        // Writing anyway would run past the device memory.
        Base::Assert(false, "_start + _data.GetSize() <= GetSize()", "", 0);
        return;
    }
    // A Lock size of 0 means the whole buffer, so an empty write must stop here.
    if (_Data.IsEmpty())
        return;
    void* pDest = Lock(_uStart, static_cast<uint32_t>(_Data.GetSize()), 0);
    if (pDest != nullptr)
        std::memcpy(pDest, _Data.GetData(), _Data.GetSize());
    Unlock();
}

void CGeometryBuffer::Read(Base::CBuffer* _pDataArray)
{
    BASE_ASSERT(_pDataArray);
    if (_pDataArray == nullptr)
        return;
    _pDataArray->Resize(m_Size);
    const void* pSource = Lock(0, 0, 0);
    if (pSource != nullptr && m_Size != 0)
        std::memcpy(_pDataArray->GetData(), pSource, m_Size);
    Unlock();
}
} // namespace Engine
