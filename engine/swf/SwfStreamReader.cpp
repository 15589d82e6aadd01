/*
 * Passes byte and bit reads to an inner Base::CStreamReader and adds what SWF records need on top:
 * sign extension, fixed-point numbers and values that read themselves. The position and any partly
 * used byte live in that inner reader, so both kinds of read advance through the same data. Code
 * that finishes a run of bit fields calls ResetBits before going on with whole bytes.
 */
#include "engine/swf/SwfStreamReader.h"

#include "engine/swf/SwfRecords.h"
#include "engine/swf/SwfTypes.h"

namespace Engine::Swf
{
CSwfStreamReader::CSwfStreamReader(Base::CStream* _pStream) : m_Reader(_pStream) {}

CSwfStreamReader::CSwfStreamReader(Base::CBuffer* _pBuffer) : m_Reader(_pBuffer) {}

CSwfStreamReader::~CSwfStreamReader() = default;

CSwfStreamReader& CSwfStreamReader::ReadString(Base::CString& _strValue)
{
    m_Reader.ReadString(_strValue);
    return *this;
}

// Each overload returns this reader, not the inner one, so a chain of >> can go on to SWF types
// that the inner reader does not know.
#define SWF_FORWARD_READ(_Type)                                                                    \
    CSwfStreamReader& CSwfStreamReader::Read(_Type& _Value)                                        \
    {                                                                                              \
        m_Reader.Read(_Value);                                                                     \
        return *this;                                                                              \
    }
SWF_FORWARD_READ(int64_t)
SWF_FORWARD_READ(uint64_t)
SWF_FORWARD_READ(float)
SWF_FORWARD_READ(int32_t)
SWF_FORWARD_READ(uint32_t)
SWF_FORWARD_READ(int16_t)
SWF_FORWARD_READ(uint16_t)
SWF_FORWARD_READ(int8_t)
SWF_FORWARD_READ(uint8_t)
SWF_FORWARD_READ(bool)
#undef SWF_FORWARD_READ

uint32_t CSwfStreamReader::ReadTo(Base::IBinaryStreamWriter& _Writer, uint32_t _uSize)
{
    return m_Reader.ReadTo(_Writer, _uSize);
}

uint32_t CSwfStreamReader::ReadBytes(void* _pDestination, uint32_t _uSize)
{
    return m_Reader.ReadBytes(_pDestination, _uSize);
}

uint32_t CSwfStreamReader::ReadBuffer(Base::CBuffer& _Buffer, uint32_t _uSize)
{
    return m_Reader.ReadBuffer(_Buffer, _uSize);
}

uint32_t CSwfStreamReader::ReadBits(uint32_t _uCount)
{
    return m_Reader.ReadBits(_uCount);
}

void CSwfStreamReader::ResetBits()
{
    m_Reader.ResetBits();
}

uint32_t CSwfStreamReader::ReadAll(Base::CBuffer& _Buffer)
{
    return m_Reader.ReadAll(_Buffer);
}

void CSwfStreamReader::Skip(uint32_t _uCount)
{
    m_Reader.Skip(_uCount);
}

bool CSwfStreamReader::EndOfStream()
{
    return m_Reader.EndOfStream();
}

uint32_t CSwfStreamReader::GetPosition() const
{
    return m_Reader.GetPosition();
}

int32_t CSwfStreamReader::ReadSignedBits(uint32_t _uCount)
{
    const uint32_t uBits = ReadBits(_uCount);
    // A count of 0 has no sign bit and would make the shift below undefined; at 32 bits the value
    // already fills the integer.
    if (_uCount == 0 || _uCount >= 32)
        return static_cast<int32_t>(uBits);
    // Flipping the sign bit and subtracting it again extends the sign. For five bits, 19 (10011)
    // becomes 3 and then -13, while 11 (01011) becomes 27 and then 11 again. The arithmetic is
    // unsigned, so the wrap below zero is well defined.
    const uint32_t uSign = 1u << (_uCount - 1);
    return static_cast<int32_t>((uBits ^ uSign) - uSign);
}

float CSwfStreamReader::ReadFixedBits(uint32_t _uCount)
{
    const int32_t Value = ReadSignedBits(_uCount);
    const uint32_t uRaw = static_cast<uint32_t>(Value);
    // The upper half is the signed whole part and the lower half a fraction that is always added.
    // For -1.5 the raw value is 0xFFFE8000: -2 from the upper half plus 0.5 from the lower.
    const int16_t High = static_cast<int16_t>(uRaw >> 16);
    return static_cast<float>(static_cast<double>(uRaw & 0xFFFFu) / 65536.0 + High);
}

CSwfStreamReader& CSwfStreamReader::operator>>(char& _c)
{
    // char is a type of its own and binds to neither the int8_t nor the uint8_t overload, so it
    // goes through a byte.
    uint8_t Byte = 0;
    m_Reader.Read(Byte);
    _c = static_cast<char>(Byte);
    return *this;
}

CSwfStreamReader& CSwfStreamReader::operator>>(CSwfType& _Value)
{
    // Read is virtual, so a record can stream its nested records through the same reader and each
    // continues where the last one stopped.
    _Value.Read(*this);
    return *this;
}

CSwfStreamReader& CSwfStreamReader::operator>>(CMatrix& _Value)
{
    _Value.Read(*this);
    return *this;
}
} // namespace Engine::Swf
