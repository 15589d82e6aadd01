// CStreamReader is the one reader of the system: text and binary reads share
// one cursor, over a stream (through a 4096-byte window refilled block by
// block) or directly over a CBuffer in memory. Reads past the end give zeros.
#pragma once

#include <cstdint>
#include <memory>

#include "base/AsciiStreamReader.h"
#include "base/BinaryStreamReader.h"
#include "base/Buffer.h"

namespace Base
{
class CStreamReader : public IAsciiStreamReader, public IBinaryStreamReader
{
    BASE_DECLARE_TYPE2(CStreamReader, IAsciiStreamReader, IBinaryStreamReader)
public:
    static constexpr uint32_t WindowSize = 4096;

    // No source: EndOfStream is true at once.
    CStreamReader();
    // The stream must outlive the reader.
    explicit CStreamReader(CStream* _pStream);
    // Reads the caller's buffer in place, bytes appended later included.
    explicit CStreamReader(CBuffer* _pBuffer);
    CStreamReader(const CStreamReader& _Other);
    CStreamReader& operator=(const CStreamReader& _Other);
    ~CStreamReader() override;

    CStream* GetStream() const override { return m_pStream; }

    char Peek() override;
    char ReadChar() override;
    CString ReadLine() override;
    CString ReadWord() override;
    // A word of a command line: as ReadWord, but a run between double quotes
    // keeps its blanks and line ends, and the quotes go. Inside quotes a
    // backslash before a quote or a backslash stands for that character.
    CString ReadArgument();
    CString ReadToEnd() override;
    // At most the bytes left: a length taken from damaged data cannot make it
    // reserve or wait for more.
    CString ReadText(uint32_t _uCount) override;
    void Skip(uint32_t _uCount) override;
    bool EndOfStream() override;
    uint32_t GetPosition() const override { return m_uPosInStream; }

    CStreamReader& ReadString(CString& _strValue) override;
    CStreamReader& Read(int64_t& _Value) override;
    CStreamReader& Read(uint64_t& _Value) override;
    CStreamReader& Read(float& _fValue) override;
    CStreamReader& Read(int32_t& _Value) override;
    CStreamReader& Read(uint32_t& _Value) override;
    CStreamReader& Read(int16_t& _Value) override;
    CStreamReader& Read(uint16_t& _Value) override;
    CStreamReader& Read(int8_t& _Value) override;
    CStreamReader& Read(uint8_t& _Value) override;
    CStreamReader& Read(bool& _bValue) override;
    uint32_t ReadTo(IBinaryStreamWriter& _Writer, uint32_t _uSize) override;
    uint32_t ReadBytes(void* _pDestination, uint32_t _uSize) override;
    uint32_t ReadBuffer(CBuffer& _Buffer, uint32_t _uSize) override;
    uint32_t ReadBits(uint32_t _uCount) override;
    void ResetBits() override { m_uBitsLeft = 0; }
    uint32_t ReadAll(CBuffer& _Buffer) override;

    // Moves to a position inside the data or to its very end; any other
    // position leaves the reader where it was.
    void SetPosition(uint32_t _uPosition);
    uint32_t GetRemaining() const;
    // Copies what the window already holds, up to _uSize bytes, without
    // asking the stream for more: a connection is never waited on here.
    uint32_t ReadBuffered(void* _pDestination, uint32_t _uSize);
    // Over a buffer read in place: the bytes from the cursor to the buffer's
    // end, without a copy (null when there are none), and the cursor moves
    // past them, as ReadAll. Over a stream: false, and nothing moves. The
    // bytes stay valid while the buffer is left unchanged.
    bool TakeInPlace(const uint8_t*& _pBytes, uint32_t& _uSize);
    bool HasSource() const { return GetCurrent() != nullptr; }
    // Whether some read asked for bytes or bits beyond the data; lets a
    // caller that reads a bounded block find out the block was too short.
    bool HasReadPastEnd() const { return m_bReadPastEnd; }

private:
    CBuffer* GetCurrent() const { return m_pWindow ? m_pWindow.get() : m_pMemory; }
    // Reads the block that starts at m_uPosInStream; false when none came. A
    // caller that wants many bytes gets them in one larger transfer.
    bool Refill(uint32_t _uWanted = 0);
    // Copies up to _uSize bytes, refilling as needed; returns how many came.
    uint32_t Take(uint8_t* _pDestination, uint32_t _uSize);
    bool TakeByte(uint8_t& _Byte)
    {
        const CBuffer* pCurrent = GetCurrent();
        if (pCurrent != nullptr && m_uCursor < pCurrent->GetSize())
        {
            _Byte = pCurrent->GetData()[m_uCursor];
            ++m_uCursor;
            ++m_uPosInStream;
            return true;
        }
        return Take(&_Byte, 1) == 1;
    }
    // Take, with the missing bytes zeroed and reported once.
    void Fetch(uint8_t* _pDestination, uint32_t _uSize);
    template <class T>
    void ReadValue(T& _Value);
    void NoteReadPastEnd();

    std::unique_ptr<CBuffer> m_pWindow;
    CBuffer* m_pMemory = nullptr;
    uint32_t m_uCursor = 0;
    CStream* m_pStream = nullptr;
    uint32_t m_uPosInStream = 0;
    uint32_t m_uWindowSize = WindowSize;
    uint8_t m_BitByte = 0;
    uint8_t m_uBitsLeft = 0;
    // Set when the stream delivered nothing where it claimed data (a closed
    // connection, a file cut short): the reader is then at its end, so loops
    // on EndOfStream finish.
    bool m_bDry = false;
    bool m_bReadPastEnd = false;
};
} // namespace Base
