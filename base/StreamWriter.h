// CStreamWriter is the one writer of the system, the mirror of CStreamReader:
// text and binary output into one buffer, handed to a stream in blocks of
// 4096 bytes, or grown in place in a caller's CBuffer.
#pragma once

#include <cstdint>

#include "base/AsciiStreamWriter.h"
#include "base/BinaryStreamWriter.h"

namespace Base
{
class CStreamWriter : public IAsciiStreamWriter, public IBinaryStreamWriter
{
    BASE_DECLARE_TYPE2(CStreamWriter, IAsciiStreamWriter, IBinaryStreamWriter)
public:
    static constexpr uint32_t BlockSize = 4096;

    // The stream must outlive the writer.
    explicit CStreamWriter(CStream* _pStream);
    // Appends to the caller's buffer, which is the output.
    explicit CStreamWriter(CBuffer* _pBuffer);
    CStreamWriter(const CStreamWriter&) = delete;
    CStreamWriter& operator=(const CStreamWriter&) = delete;
    // Hands what is still buffered to the stream: nothing is lost.
    ~CStreamWriter() override;

    CStream* GetStream() const override { return m_pStream; }

    void WriteChar(char _c) override;
    void WriteLine(const CString& _strText) override;
    void WriteWord(const CString& _strText) override;
    void WriteText(const CString& _strText) override;
    void Flush() override;

    CStreamWriter& WriteString(const CString& _strValue) override;
    CStreamWriter& Write(int64_t _Value) override;
    CStreamWriter& Write(uint64_t _Value) override;
    CStreamWriter& Write(float _fValue) override;
    CStreamWriter& Write(int32_t _Value) override;
    CStreamWriter& Write(uint32_t _Value) override;
    CStreamWriter& Write(int16_t _Value) override;
    CStreamWriter& Write(uint16_t _Value) override;
    CStreamWriter& Write(int8_t _Value) override;
    CStreamWriter& Write(uint8_t _Value) override;
    CStreamWriter& Write(bool _bValue) override;
    bool WriteFrom(IBinaryStreamReader& _Reader) override;
    bool WriteBytes(const void* _pSource, uint32_t _uSize) override;
    bool WriteBuffer(const CBuffer& _Buffer) override;

private:
    void Put(const uint8_t* _pBytes, size_t _Size);
    template <class T>
    CStreamWriter& WriteValue(T _Value);

    CStream* m_pStream = nullptr;
    CBuffer* m_pBuffer = nullptr;
    uint32_t m_uCursor = 0;
    bool m_bOwnsBuffer = false;
};
} // namespace Base
