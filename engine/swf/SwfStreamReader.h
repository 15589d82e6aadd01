// The reader every SWF value and tag reads itself from: the byte-aligned
// reads of the engine's binary readers, plus the signed and fixed-point bit
// fields of SWF records. It runs over a file, or over one tag's body held in
// memory so that a damaged tag cannot read into the next one.
#pragma once

#include <cstdint>
#include <type_traits>

#include "base/StreamReader.h"

namespace Engine::Swf
{
class CSwfType;
class CMatrix;

class CSwfStreamReader : public Base::IBinaryStreamReader
{
    BASE_DECLARE_TYPE(CSwfStreamReader, Base::IBinaryStreamReader)
public:
    // The stream (an open file) must outlive the reader and stays the caller's.
    explicit CSwfStreamReader(Base::CStream* _pStream);
    // Reads the caller's buffer in place.
    explicit CSwfStreamReader(Base::CBuffer* _pBuffer);
    ~CSwfStreamReader() override;

    Base::CStream* GetStream() const override { return m_Reader.GetStream(); }

    CSwfStreamReader& ReadString(Base::CString& _strValue) override;
    CSwfStreamReader& Read(int64_t& _Value) override;
    CSwfStreamReader& Read(uint64_t& _Value) override;
    CSwfStreamReader& Read(float& _fValue) override;
    CSwfStreamReader& Read(int32_t& _Value) override;
    CSwfStreamReader& Read(uint32_t& _Value) override;
    CSwfStreamReader& Read(int16_t& _Value) override;
    CSwfStreamReader& Read(uint16_t& _Value) override;
    CSwfStreamReader& Read(int8_t& _Value) override;
    CSwfStreamReader& Read(uint8_t& _Value) override;
    CSwfStreamReader& Read(bool& _bValue) override;
    uint32_t ReadTo(Base::IBinaryStreamWriter& _Writer, uint32_t _uSize) override;
    uint32_t ReadBytes(void* _pDestination, uint32_t _uSize) override;
    uint32_t ReadBuffer(Base::CBuffer& _Buffer, uint32_t _uSize) override;
    uint32_t ReadBits(uint32_t _uCount) override;
    void ResetBits() override;
    uint32_t ReadAll(Base::CBuffer& _Buffer) override;
    void Skip(uint32_t _uCount) override;
    bool EndOfStream() override;
    uint32_t GetPosition() const override;

    // SB[n]: n bits, two's complement.
    int32_t ReadSignedBits(uint32_t _uCount);
    // FB[n]: n bits, sign-extended, as 16.16 fixed point.
    float ReadFixedBits(uint32_t _uCount);

    // The bytes left after the current position.
    uint32_t GetRemaining() const { return m_Reader.GetRemaining(); }
    // Whether a read asked for more than the data held.
    bool HasReadPastEnd() const { return m_Reader.HasReadPastEnd(); }

    template <class T, class = std::enable_if_t<std::is_arithmetic_v<T>>>
    CSwfStreamReader& operator>>(T& _Value)
    {
        return Read(_Value);
    }
    CSwfStreamReader& operator>>(char& _c);
    CSwfStreamReader& operator>>(CSwfType& _Value);
    CSwfStreamReader& operator>>(CMatrix& _Value);

private:
    Base::CStreamReader m_Reader;
};
} // namespace Engine::Swf
