// The binary side of a reader: little-endian values without padding,
// 0-terminated strings, raw blocks and bit fields.
#pragma once

#include <cstdint>

#include "base/Stream.h"
#include "base/String.h"

namespace Base
{
class CBuffer;
class IBinaryStreamWriter;

class IBinaryStreamReader : public virtual IStreamAttachable
{
    BASE_DECLARE_TYPE(IBinaryStreamReader, IStreamAttachable)
public:
    // The bytes up to a 0 byte, which is consumed and not stored.
    virtual IBinaryStreamReader& ReadString(CString& _strValue) = 0;
    virtual IBinaryStreamReader& Read(int64_t& _Value) = 0;
    virtual IBinaryStreamReader& Read(uint64_t& _Value) = 0;
    virtual IBinaryStreamReader& Read(float& _fValue) = 0;
    virtual IBinaryStreamReader& Read(int32_t& _Value) = 0;
    virtual IBinaryStreamReader& Read(uint32_t& _Value) = 0;
    virtual IBinaryStreamReader& Read(int16_t& _Value) = 0;
    virtual IBinaryStreamReader& Read(uint16_t& _Value) = 0;
    virtual IBinaryStreamReader& Read(int8_t& _Value) = 0;
    virtual IBinaryStreamReader& Read(uint8_t& _Value) = 0;
    virtual IBinaryStreamReader& Read(bool& _bValue) = 0;
    // The block reads take at most the bytes left and return how many they took.
    virtual uint32_t ReadTo(IBinaryStreamWriter& _Writer, uint32_t _uSize) = 0;
    virtual uint32_t ReadBytes(void* _pDestination, uint32_t _uSize) = 0;
    virtual uint32_t ReadBuffer(CBuffer& _Buffer, uint32_t _uSize) = 0;
    // The first bit delivered is the most significant of the result.
    virtual uint32_t ReadBits(uint32_t _uCount) = 0;
    virtual void ResetBits() = 0;
    virtual uint32_t ReadAll(CBuffer& _Buffer) = 0;
    virtual void Skip(uint32_t _uCount) = 0;
    virtual bool EndOfStream() = 0;
    virtual uint32_t GetPosition() const = 0;
};
} // namespace Base
