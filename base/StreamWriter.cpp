/*
 * Funnels text and binary output through Put, which fills one buffer at a cursor. Over a stream
 * the buffer belongs to the writer and is sent and emptied whenever it holds a full block, on
 * Flush and at destruction. Over a caller's buffer the bytes simply stay there and Flush does
 * nothing. Values are laid out as CStreamReader expects them.
 */
#include "base/StreamWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/Assert.h"
#include "base/BinaryStreamReader.h"
#include "base/Buffer.h"

namespace Base
{
// A null stream leaves m_pBuffer null as well, and Put then drops all output.
CStreamWriter::CStreamWriter(CStream* _pStream) : m_pStream(_pStream)
{
    BASE_ASSERT_MSG(m_pStream, "NULL stream passed to writer");
    if (m_pStream == nullptr)
        return;
    m_pBuffer = new CBuffer();
    m_pBuffer->Reserve(BlockSize);
    m_bOwnsBuffer = true;
    m_pStream->Attach(this);
}

CStreamWriter::CStreamWriter(CBuffer* _pBuffer) : m_pBuffer(_pBuffer)
{
    BASE_ASSERT(_pBuffer);
    // Bytes already in the buffer are kept: output goes after them.
    if (m_pBuffer != nullptr)
        m_uCursor = static_cast<uint32_t>(m_pBuffer->GetSize());
}

// Flush must come first: it needs both the buffer and the stream that the next steps give up.
CStreamWriter::~CStreamWriter()
{
    Flush();
    if (m_bOwnsBuffer)
        delete m_pBuffer;
    if (m_pStream != nullptr)
        m_pStream->Detach(this);
}

void CStreamWriter::Put(const uint8_t* _pBytes, size_t _Size)
{
    // A writer whose stream was refused has nowhere to write.
    if (m_pBuffer == nullptr)
        return;
    // Over a stream each round fills at most the current block: with the cursor at 4000, 200 bytes
    // go out as 96, a flush, then 104 in the next block. The cursor is therefore below BlockSize
    // at the start of each round.
    while (_Size > 0)
    {
        size_t Count = _Size;
        if (m_pStream != nullptr)
            Count = std::min<size_t>(Count, BlockSize - m_uCursor);
        const size_t Size = m_pBuffer->GetSize();
        // Bytes that already lie past the cursor are overwritten before anything is appended:
        // cursor 10, size 12 and 5 bytes give 2 overwritten and 3 appended.
        const size_t Overwrite = m_uCursor < Size ? std::min(Count, Size - m_uCursor) : 0;
        if (Overwrite > 0)
            std::memcpy(m_pBuffer->GetData() + m_uCursor, _pBytes, Overwrite);
        m_pBuffer->Append(_pBytes + Overwrite, Count - Overwrite);
        m_uCursor += static_cast<uint32_t>(Count);
        _pBytes += Count;
        _Size -= Count;
        if (m_pStream != nullptr && m_uCursor >= BlockSize)
            Flush();
    }
}

void CStreamWriter::Flush()
{
    if (m_pBuffer == nullptr || m_pBuffer->IsEmpty() || m_pStream == nullptr)
        return;
    m_pStream->Write(*m_pBuffer);
    m_pBuffer->Clear();
    m_uCursor = 0;
}

void CStreamWriter::WriteChar(char _c)
{
    const uint8_t Byte = static_cast<uint8_t>(_c);
    Put(&Byte, 1);
}

void CStreamWriter::WriteLine(const CString& _strText)
{
    WriteText(_strText);
    static const uint8_t s_LineEnd[2] = {'\r', '\n'};
    Put(s_LineEnd, 2);
}

// ReadWord splits at the blank, so a word that itself holds blanks comes back in pieces.
void CStreamWriter::WriteWord(const CString& _strText)
{
    WriteText(_strText);
    WriteChar(' ');
}

void CStreamWriter::WriteText(const CString& _strText)
{
    Put(reinterpret_cast<const uint8_t*>(_strText.data()), _strText.size());
}

// The zero byte ends the string for ReadString; a zero inside the value would cut it short there.
CStreamWriter& CStreamWriter::WriteString(const CString& _strValue)
{
    WriteText(_strValue);
    WriteChar('\0');
    return *this;
}

// Writes the low byte first on any host: 0x12345678 goes out as 78 56 34 12.
template <class T>
CStreamWriter& CStreamWriter::WriteValue(T _Value)
{
    uint8_t Bytes[sizeof(T)];
    std::memcpy(Bytes, &_Value, sizeof(T));
    if constexpr (std::endian::native != std::endian::little)
        std::reverse(Bytes, Bytes + sizeof(T));
    Put(Bytes, sizeof(T));
    return *this;
}

CStreamWriter& CStreamWriter::Write(int64_t _Value)
{
    return WriteValue(_Value);
}

CStreamWriter& CStreamWriter::Write(uint64_t _Value)
{
    return WriteValue(_Value);
}

CStreamWriter& CStreamWriter::Write(float _fValue)
{
    return WriteValue(_fValue);
}

CStreamWriter& CStreamWriter::Write(int32_t _Value)
{
    return WriteValue(_Value);
}

CStreamWriter& CStreamWriter::Write(uint32_t _Value)
{
    return WriteValue(_Value);
}

CStreamWriter& CStreamWriter::Write(int16_t _Value)
{
    return WriteValue(_Value);
}

CStreamWriter& CStreamWriter::Write(uint16_t _Value)
{
    return WriteValue(_Value);
}

CStreamWriter& CStreamWriter::Write(int8_t _Value)
{
    return WriteValue(_Value);
}

CStreamWriter& CStreamWriter::Write(uint8_t _Value)
{
    return WriteValue(_Value);
}

CStreamWriter& CStreamWriter::Write(bool _bValue)
{
    return WriteValue<uint8_t>(_bValue ? 1 : 0);
}

bool CStreamWriter::WriteFrom(IBinaryStreamReader& _Reader)
{
    // A reader that stops delivering before it reports its end ends the copy too.
    while (!_Reader.EndOfStream())
    {
        if (_Reader.ReadTo(*this, BlockSize) == 0)
            break;
    }
    return true;
}

// Size is tested before the pointer, so a null source with size zero passes without an assert.
bool CStreamWriter::WriteBytes(const void* _pSource, uint32_t _uSize)
{
    if (_uSize == 0)
        return true;
    if (_pSource == nullptr)
    {
        BASE_ASSERT(_pSource);
        return true;
    }
    Put(static_cast<const uint8_t*>(_pSource), _uSize);
    return true;
}

// Writes the bare bytes without a length; whoever reads them back must know the count.
bool CStreamWriter::WriteBuffer(const CBuffer& _Buffer)
{
    Put(_Buffer.GetData(), _Buffer.GetSize());
    return true;
}
} // namespace Base
