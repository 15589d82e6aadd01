// The standard CRC-32 (reflected, polynomial 0x04C11DB7, as zlib's crc32) as a
// value, and CCRCString: a name key that keeps only the CRC-32 of its text.
// Registries are ordered maps keyed by CCRCString; keys are never hashed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Base
{
class CBuffer;
class CString;

class CCRC32
{
public:
    CCRC32() : m_Value(0) {}
    explicit CCRC32(uint32_t _Value) : m_Value(_Value) {}
    CCRC32(const void* _pData, size_t _Length) : m_Value(Compute(_pData, _Length)) {}
    explicit CCRC32(const CBuffer& _Buffer);
    CCRC32(const CCRC32& _Other) = default;
    CCRC32& operator=(const CCRC32& _Other) = default;
    virtual ~CCRC32() = default;

    virtual bool operator==(const CCRC32& _Other) const { return m_Value == _Other.m_Value; }
    virtual bool operator!=(const CCRC32& _Other) const { return m_Value != _Other.m_Value; }

    uint32_t GetValue() const { return m_Value; }
    bool IsNull() const { return m_Value == 0; }
    void Compute(const CString& _strText);
    void Compute(const CBuffer& _Buffer);

    static const CCRC32& Null();
    // The CRC-32 of a block of bytes.
    static uint32_t Compute(const void* _pData, size_t _Length);
    // Continues a CRC-32 over more bytes (zlib's crc32(_Crc, data, length)).
    static uint32_t Update(uint32_t _Crc, const void* _pData, size_t _Length);

protected:
    uint32_t m_Value;
};

class CCRCString : public CCRC32
{
public:
    CCRCString() = default;
    CCRCString(const CString& _strText);
    CCRCString(const char* _szText);
    CCRCString(const CCRCString& _Other) = default;
    CCRCString& operator=(const CCRCString& _Other) = default;

    virtual bool operator==(const CCRCString& _Other) const { return m_Value == _Other.m_Value; }
    virtual bool operator!=(const CCRCString& _Other) const { return m_Value != _Other.m_Value; }
    virtual bool operator<(const CCRCString& _Other) const { return m_Value < _Other.m_Value; }
    virtual CCRCString& operator=(const CString& _strText);

    static const CCRCString& Null();
};
} // namespace Base
