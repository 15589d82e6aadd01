// The binary side of a writer: little-endian values without padding,
// 0-terminated strings and raw blocks; the inverse of IBinaryStreamReader.
#pragma once

#include <cstdint>

#include "base/Stream.h"
#include "base/String.h"

namespace Base
{
class CBuffer;
class IBinaryStreamReader;

class IBinaryStreamWriter : public virtual IStreamAttachable
{
    BASE_DECLARE_TYPE(IBinaryStreamWriter, IStreamAttachable)
public:
    virtual IBinaryStreamWriter& WriteString(const CString& _strValue) = 0;
    virtual IBinaryStreamWriter& Write(int64_t _Value) = 0;
    virtual IBinaryStreamWriter& Write(uint64_t _Value) = 0;
    virtual IBinaryStreamWriter& Write(float _fValue) = 0;
    virtual IBinaryStreamWriter& Write(int32_t _Value) = 0;
    virtual IBinaryStreamWriter& Write(uint32_t _Value) = 0;
    virtual IBinaryStreamWriter& Write(int16_t _Value) = 0;
    virtual IBinaryStreamWriter& Write(uint16_t _Value) = 0;
    virtual IBinaryStreamWriter& Write(int8_t _Value) = 0;
    virtual IBinaryStreamWriter& Write(uint8_t _Value) = 0;
    virtual IBinaryStreamWriter& Write(bool _bValue) = 0;
    // Every byte the reader still holds.
    virtual bool WriteFrom(IBinaryStreamReader& _Reader) = 0;
    virtual bool WriteBytes(const void* _pSource, uint32_t _uSize) = 0;
    virtual bool WriteBuffer(const CBuffer& _Buffer) = 0;
    virtual void Flush() = 0;
};
} // namespace Base
