/*
 * Serves text, binary and bit reads from one cursor, over either the caller's memory buffer or a
 * window filled from a stream. Reads take bytes through TakeByte, Take or their own loop over the
 * current run; Refill brings the next block when the run is used up, and fails over memory or at
 * the stream's end. Whatever consumes bytes moves m_uCursor and m_uPosInStream together, so their
 * difference stays the window's start in the stream, which SetPosition relies on. Depending on the
 * method, running out returns a short result or gives zeros and sets the flag behind
 * HasReadPastEnd.
 */
#include "base/StreamReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/Assert.h"
#include "base/BinaryStreamWriter.h"

namespace Base
{
namespace
{
// Damaged data can ask for any size: targets grow by at most this much per step.
constexpr uint32_t kGrowStep = 1u << 16;
// The largest transfer a bulk read asks of the stream at once.
constexpr uint32_t kBulkBlock = 1u << 16;

void ReportEndOfData()
{
    BASE_ASSERT_MSG(0, "EOS");
}
} // namespace

CStreamReader::CStreamReader() = default;

// The flag is sticky: neither SetPosition nor a later good read clears it, so a caller can do a
// whole series of reads and test HasReadPastEnd once at the end.
void CStreamReader::NoteReadPastEnd()
{
    m_bReadPastEnd = true;
    ReportEndOfData();
}

// The window starts empty and nothing is read until the first call that needs data. A null stream
// leaves both sources null, which the other methods treat as being at the end.
CStreamReader::CStreamReader(CStream* _pStream) : m_pStream(_pStream)
{
    BASE_ASSERT_MSG(m_pStream, "NULL Stream passed");
    if (m_pStream == nullptr)
        return;
    m_pWindow = std::make_unique<CBuffer>();
    m_pStream->Attach(this);
}

// The buffer is neither copied nor owned, so it must outlive the reader. With no window,
// GetCurrent answers this buffer and positions count from its first byte.
CStreamReader::CStreamReader(CBuffer* _pBuffer) : m_pMemory(_pBuffer)
{
    BASE_ASSERT(_pBuffer);
}

// The copy gets its own window and cursor but shares the stream or memory buffer. Each reader
// keeps its own place, because Refill passes the position to the stream on every call. The copy
// attaches itself, to match the Detach in its destructor.
CStreamReader::CStreamReader(const CStreamReader& _Other)
    : IStreamAttachable(_Other), IAsciiStreamReader(_Other), IBinaryStreamReader(_Other),
      m_pWindow(_Other.m_pWindow ? std::make_unique<CBuffer>(*_Other.m_pWindow) : nullptr),
      m_pMemory(_Other.m_pMemory), m_uCursor(_Other.m_uCursor), m_pStream(_Other.m_pStream),
      m_uPosInStream(_Other.m_uPosInStream), m_uWindowSize(_Other.m_uWindowSize),
      m_BitByte(_Other.m_BitByte), m_uBitsLeft(_Other.m_uBitsLeft), m_bDry(_Other.m_bDry),
      m_bReadPastEnd(_Other.m_bReadPastEnd)
{
    if (m_pStream != nullptr)
        m_pStream->Attach(this);
}

CStreamReader& CStreamReader::operator=(const CStreamReader& _Other)
{
    if (this == &_Other)
        return *this;
    // Attach first: the two readers may share the stream.
    if (_Other.m_pStream != nullptr)
        _Other.m_pStream->Attach(this);
    if (m_pStream != nullptr)
        m_pStream->Detach(this);
    m_pWindow = _Other.m_pWindow ? std::make_unique<CBuffer>(*_Other.m_pWindow) : nullptr;
    m_pMemory = _Other.m_pMemory;
    m_uCursor = _Other.m_uCursor;
    m_pStream = _Other.m_pStream;
    m_uPosInStream = _Other.m_uPosInStream;
    m_uWindowSize = _Other.m_uWindowSize;
    m_BitByte = _Other.m_BitByte;
    m_uBitsLeft = _Other.m_uBitsLeft;
    m_bDry = _Other.m_bDry;
    m_bReadPastEnd = _Other.m_bReadPastEnd;
    return *this;
}

CStreamReader::~CStreamReader()
{
    if (m_pStream != nullptr)
        m_pStream->Detach(this);
}

// Loads the block at m_uPosInStream and puts the cursor on its first byte. Call it only when the
// window is used up or cleared: bytes still unread in it would be replaced.
bool CStreamReader::Refill(uint32_t _uWanted)
{
    if (m_pStream == nullptr || m_pWindow == nullptr || m_bDry || m_uPosInStream >= m_pStream->GetSize())
        return false;
    uint32_t uBlock = m_uWindowSize;
    // Large requests are rounded down to whole windows and capped at kBulkBlock: 10000 wanted
    // bytes ask for 8192, and the last 1808 come from a following block of 4096; 100000 ask for
    // 65536.
    if (_uWanted > uBlock)
        uBlock = std::min(_uWanted - _uWanted % m_uWindowSize, kBulkBlock);
    m_pStream->Read(m_pWindow.get(), m_uPosInStream, uBlock);
    m_uCursor = 0;
    // Read leaves the buffer at the size delivered, so an empty window means that nothing came.
    // From then on no refill is tried until SetPosition clears the mark.
    m_bDry = m_pWindow->IsEmpty();
    return !m_bDry;
}

// Returns less than _uSize only when the source has run out, and reports nothing itself: callers
// decide whether a short count is an error.
uint32_t CStreamReader::Take(uint8_t* _pDestination, uint32_t _uSize)
{
    CBuffer* pCurrent = GetCurrent();
    if (pCurrent == nullptr)
        return 0;
    uint32_t uDone = 0;
    while (uDone < _uSize)
    {
        // Size and data pointer are fetched anew each round, since a refill resizes the window.
        const size_t Size = pCurrent->GetSize();
        if (m_uCursor >= Size)
        {
            if (!Refill(_uSize - uDone))
                break;
            continue;
        }
        const uint32_t uCount = static_cast<uint32_t>(std::min<size_t>(Size - m_uCursor, _uSize - uDone));
        std::memcpy(_pDestination + uDone, pCurrent->GetData() + m_uCursor, uCount);
        m_uCursor += uCount;
        m_uPosInStream += uCount;
        uDone += uCount;
    }
    return uDone;
}

// With two bytes 34 12 left, a four-byte read gets 34 12 00 00, which ReadValue turns into 0x1234,
// and the read past the end is noted.
void CStreamReader::Fetch(uint8_t* _pDestination, uint32_t _uSize)
{
    const uint32_t uDone = Take(_pDestination, _uSize);
    if (uDone == _uSize)
        return;
    std::memset(_pDestination + uDone, 0, _uSize - uDone);
    NoteReadPastEnd();
}

// Unread window bytes are included, because m_uPosInStream is the cursor's place and not the
// window's end. For a stream of unknown length the result is only a huge upper bound, so it must
// not be used to size an allocation.
uint32_t CStreamReader::GetRemaining() const
{
    if (m_pStream != nullptr)
    {
        const uint32_t uSize = m_pStream->GetSize();
        return uSize > m_uPosInStream && !m_bDry ? uSize - m_uPosInStream : 0;
    }
    if (m_pMemory != nullptr)
    {
        const size_t Size = m_pMemory->GetSize();
        return Size > m_uCursor ? static_cast<uint32_t>(Size - m_uCursor) : 0;
    }
    return 0;
}

// Zero means only that the window has nothing unread, not that the data has ended; a fresh stream
// reader answers zero until another call has filled its window.
uint32_t CStreamReader::ReadBuffered(void* _pDestination, uint32_t _uSize)
{
    const CBuffer* pCurrent = GetCurrent();
    if (pCurrent == nullptr || m_uCursor >= pCurrent->GetSize())
        return 0;
    const uint32_t uCount = static_cast<uint32_t>(std::min<size_t>(pCurrent->GetSize() - m_uCursor, _uSize));
    std::memcpy(_pDestination, pCurrent->GetData() + m_uCursor, uCount);
    m_uCursor += uCount;
    m_uPosInStream += uCount;
    return uCount;
}

// Does not read ahead, so false is no promise of another byte: a stream may claim data and then
// deliver none. Loops that test this must still handle a failing TakeByte.
bool CStreamReader::EndOfStream()
{
    const CBuffer* pCurrent = GetCurrent();
    if (pCurrent == nullptr)
        return true;
    if (m_uCursor < pCurrent->GetSize())
        return false;
    if (m_pStream != nullptr)
        return m_bDry || m_uPosInStream >= m_pStream->GetSize();
    return true;
}

// May load the next block, and so may wait on the stream, but the position stays the same. The end
// gives 0 without a report, which looks the same as a zero byte in the data.
char CStreamReader::Peek()
{
    if (EndOfStream())
        return 0;
    const CBuffer* pCurrent = GetCurrent();
    if (m_uCursor >= pCurrent->GetSize() && !Refill())
        return 0;
    return static_cast<char>(pCurrent->GetData()[m_uCursor]);
}

char CStreamReader::ReadChar()
{
    uint8_t Byte = 0;
    if (!TakeByte(Byte))
        NoteReadPastEnd();
    return static_cast<char>(Byte);
}

// Drops every '\r', not just one before the line end. A last line without '\n' is returned as it
// is; at the end of the data the result is empty, as for a blank line, so callers tell the two
// apart with EndOfStream.
CString CStreamReader::ReadLine()
{
    CString strLine;
    if (EndOfStream())
        return strLine;
    uint8_t Byte = 0;
    do
    {
        // A source that claims more data than it delivers ends the line, once.
        if (!TakeByte(Byte))
        {
            NoteReadPastEnd();
            break;
        }
        if (Byte == '\n')
            break;
        if (Byte != '\r')
            strLine += static_cast<char>(Byte);
    } while (!EndOfStream());
    return strLine;
}

// One blank or '\n' ends the word and is consumed. Separators are not merged: "a  b" with two
// blanks gives "a", an empty word, then "b". Tabs are part of the word.
CString CStreamReader::ReadWord()
{
    CString strWord;
    uint8_t Byte = 0;
    while (!EndOfStream())
    {
        if (!TakeByte(Byte))
        {
            NoteReadPastEnd();
            break;
        }
        if (Byte == ' ' || Byte == '\n')
            break;
        if (Byte != '\r')
            strWord += static_cast<char>(Byte);
    }
    return strWord;
}

// Quotes may open and close inside a word: a"b c"d e gives "ab cd", then "e". An unclosed quote
// runs on to the end of the data.
CString CStreamReader::ReadArgument()
{
    CString strWord;
    bool bQuoted = false;
    uint8_t Byte = 0;
    while (!EndOfStream())
    {
        if (!TakeByte(Byte))
        {
            NoteReadPastEnd();
            break;
        }
        if (Byte == '"')
        {
            bQuoted = !bQuoted;
            continue;
        }
        // TakeByte stands last in the condition, so Byte is replaced only once Peek has matched.
        // Otherwise the backslash itself falls through to the append below: inside quotes, a\\b
        // gives a\b, and dir\x stays unchanged.
        if (bQuoted)
        {
            // Only a quote or a backslash is kept from what follows: a
            // folder name's own backslashes stay as they were written.
            if (Byte == '\\' && (Peek() == '"' || Peek() == '\\') && TakeByte(Byte))
            {
                strWord += static_cast<char>(Byte);
                continue;
            }
        }
        else if (Byte == ' ' || Byte == '\n')
            break;
        if (Byte != '\r' || bQuoted)
            strWord += static_cast<char>(Byte);
    }
    return strWord;
}

// Reaching the end is the purpose here, so it is not noted as a read past the end.
CString CStreamReader::ReadToEnd()
{
    CString strText;
    CBuffer* pCurrent = GetCurrent();
    if (pCurrent == nullptr)
        return strText;
    // Run by run, so a source of unknown length is read until it stops delivering.
    for (;;)
    {
        const size_t Size = pCurrent->GetSize();
        if (m_uCursor < Size)
        {
            const uint32_t uCount = static_cast<uint32_t>(Size - m_uCursor);
            strText.append(reinterpret_cast<const char*>(pCurrent->GetData()) + m_uCursor, uCount);
            m_uCursor += uCount;
            m_uPosInStream += uCount;
        }
        // Passing the remaining size allows blocks of up to kBulkBlock. Over memory Refill fails
        // at once, so the loop ends after one run.
        if (!Refill(GetRemaining()))
            break;
    }
    return strText;
}

// Grows step by step and trims to what came. A claimed length of 1000000 with 100 bytes left grows
// the string to 65536 once, cuts it back to 100 and notes the read past the end.
CString CStreamReader::ReadText(uint32_t _uCount)
{
    CString strText;
    uint32_t uLeft = _uCount;
    while (uLeft > 0)
    {
        const uint32_t uStep = std::min(uLeft, kGrowStep);
        const size_t Old = strText.size();
        strText.resize(Old + uStep);
        const uint32_t uDone = Take(reinterpret_cast<uint8_t*>(strText.data()) + Old, uStep);
        strText.resize(Old + uDone);
        if (uDone < uStep)
        {
            NoteReadPastEnd();
            break;
        }
        uLeft -= uStep;
    }
    return strText;
}

// Skipping beyond the data stops at its end and is not reported.
void CStreamReader::Skip(uint32_t _uCount)
{
    CBuffer* pCurrent = GetCurrent();
    if (pCurrent == nullptr)
        return;
    const uint64_t Size = pCurrent->GetSize();
    if (m_pStream == nullptr)
    {
        // A memory reader stops at the end of its buffer.
        const uint32_t uCount =
            static_cast<uint32_t>(std::min<uint64_t>(_uCount, Size > m_uCursor ? Size - m_uCursor : 0));
        m_uCursor += uCount;
        m_uPosInStream += uCount;
        return;
    }
    // The sum is made in 64 bits so that a huge count cannot wrap. Landing exactly on the window's
    // end is not inside it: cursor 4000 plus 96 in a 4096-byte window goes on to load the next
    // block.
    if (uint64_t(m_uCursor) + _uCount < Size)
    {
        m_uCursor += _uCount;
        m_uPosInStream += _uCount;
        return;
    }
    // Outside the window (a fresh reader's window is empty, so its first skip
    // lands here too): read the block at the new position, or stop at the end.
    const uint32_t uStreamSize = m_pStream->GetSize();
    m_uPosInStream = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_uPosInStream) + _uCount, uStreamSize));
    m_pWindow->Clear();
    m_uCursor = 0;
    Refill();
}

// Bits left over from ReadBits are not dropped by a move; call ResetBits when the new place starts
// a fresh bit run.
void CStreamReader::SetPosition(uint32_t _uPosition)
{
    CBuffer* pCurrent = GetCurrent();
    if (pCurrent == nullptr)
        return;
    const uint32_t uWindowStart = m_uPosInStream - m_uCursor;
    // One unsigned comparison covers both sides: with the window at 4096, position 100 wraps to
    // 4294963300 and fails the test, just like a position behind the window.
    if (_uPosition - uWindowStart < pCurrent->GetSize())
    {
        m_uCursor = _uPosition - uWindowStart;
        m_uPosInStream = _uPosition;
        return;
    }
    if (m_pStream != nullptr)
    {
        if (_uPosition > m_pStream->GetSize())
            return;
        // A new place may hold data again.
        m_bDry = false;
        m_pWindow->Clear();
        m_uCursor = 0;
        m_uPosInStream = _uPosition;
        Refill();
        return;
    }
    // The very end of a memory buffer.
    if (_uPosition == pCurrent->GetSize())
    {
        m_uCursor = _uPosition;
        m_uPosInStream = _uPosition;
    }
}

// Values are stored little-endian and are reversed on other hosts. The bytes start as zeros, so a
// read at the end yields 0.
template <class T>
void CStreamReader::ReadValue(T& _Value)
{
    uint8_t Bytes[sizeof(T)] = {};
    // One report per read: either nothing was left, or the value was cut short.
    if (EndOfStream())
    {
        m_bReadPastEnd = true;
        BASE_ASSERT(!EndOfStream());
    }
    else
        Fetch(Bytes, sizeof(T));
    if constexpr (std::endian::native != std::endian::little)
        std::reverse(Bytes, Bytes + sizeof(T));
    std::memcpy(&_Value, Bytes, sizeof(T));
}

// Reads up to a zero byte, which is consumed but not stored, as WriteString lays it out. If the
// terminator is missing, the characters that came are kept and the read past the end is noted.
CStreamReader& CStreamReader::ReadString(CString& _strValue)
{
    _strValue.clear();
    uint8_t Byte = 0;
    for (;;)
    {
        if (!TakeByte(Byte))
        {
            NoteReadPastEnd();
            break;
        }
        if (Byte == 0)
            break;
        _strValue += static_cast<char>(Byte);
    }
    return *this;
}

CStreamReader& CStreamReader::Read(int64_t& _Value)
{
    ReadValue(_Value);
    return *this;
}

CStreamReader& CStreamReader::Read(uint64_t& _Value)
{
    ReadValue(_Value);
    return *this;
}

CStreamReader& CStreamReader::Read(float& _fValue)
{
    ReadValue(_fValue);
    return *this;
}

CStreamReader& CStreamReader::Read(int32_t& _Value)
{
    ReadValue(_Value);
    return *this;
}

CStreamReader& CStreamReader::Read(uint32_t& _Value)
{
    ReadValue(_Value);
    return *this;
}

CStreamReader& CStreamReader::Read(int16_t& _Value)
{
    ReadValue(_Value);
    return *this;
}

CStreamReader& CStreamReader::Read(uint16_t& _Value)
{
    ReadValue(_Value);
    return *this;
}

CStreamReader& CStreamReader::Read(int8_t& _Value)
{
    ReadValue(_Value);
    return *this;
}

// Single bytes bypass ReadValue and take the short path in TakeByte.
CStreamReader& CStreamReader::Read(uint8_t& _Value)
{
    if (!TakeByte(_Value))
    {
        _Value = 0;
        m_bReadPastEnd = true;
        BASE_ASSERT(!EndOfStream());
    }
    return *this;
}

CStreamReader& CStreamReader::Read(bool& _bValue)
{
    // Any byte other than 0 is true: a bool never holds another bit pattern.
    uint8_t Byte = 0;
    // A missing byte is read as 0, hence false.
    Read(Byte);
    _bValue = Byte != 0;
    return *this;
}

// Hands runs to the writer straight from the window or buffer, with no copy between. Without a
// source GetRemaining is 0, so the loop never touches the null pCurrent. The result is short if
// the stream falls dry.
uint32_t CStreamReader::ReadTo(IBinaryStreamWriter& _Writer, uint32_t _uSize)
{
    const uint32_t uCount = std::min(_uSize, GetRemaining());
    CBuffer* pCurrent = GetCurrent();
    uint32_t uDone = 0;
    while (uDone < uCount)
    {
        const size_t Size = pCurrent->GetSize();
        if (m_uCursor >= Size)
        {
            if (!Refill(uCount - uDone))
                break;
            continue;
        }
        const uint32_t uStep = static_cast<uint32_t>(std::min<size_t>(Size - m_uCursor, uCount - uDone));
        _Writer.WriteBytes(pCurrent->GetData() + m_uCursor, uStep);
        m_uCursor += uStep;
        m_uPosInStream += uStep;
        uDone += uStep;
    }
    return uDone;
}

// The count is cut to what remains, so a short read shows only in the result and not in
// HasReadPastEnd.
uint32_t CStreamReader::ReadBytes(void* _pDestination, uint32_t _uSize)
{
    const uint32_t uCount = std::min(_uSize, GetRemaining());
    if (uCount == 0)
        return 0;
    if (_pDestination == nullptr)
    {
        BASE_ASSERT(_pDestination);
        return 0;
    }
    return Take(static_cast<uint8_t*>(_pDestination), uCount);
}

// Appends after the bytes already in _Buffer. It grows by kGrowStep at a time because GetRemaining
// may be just a claim, and each step is trimmed to what arrived. Unlike ReadText, a short result
// is not noted as a read past the end.
uint32_t CStreamReader::ReadBuffer(CBuffer& _Buffer, uint32_t _uSize)
{
    uint32_t uLeft = std::min(_uSize, GetRemaining());
    uint32_t uDone = 0;
    while (uLeft > 0)
    {
        const uint32_t uStep = std::min(uLeft, kGrowStep);
        const size_t Old = _Buffer.GetSize();
        _Buffer.Resize(Old + uStep);
        const uint32_t uCount = Take(_Buffer.GetData() + Old, uStep);
        _Buffer.Resize(Old + uCount);
        uDone += uCount;
        if (uCount < uStep)
            break;
        uLeft -= uStep;
    }
    return uDone;
}

// The binary twin of ReadToEnd: appends every remaining run and returns the number of bytes added.
uint32_t CStreamReader::ReadAll(CBuffer& _Buffer)
{
    CBuffer* pCurrent = GetCurrent();
    if (pCurrent == nullptr)
        return 0;
    uint32_t uDone = 0;
    for (;;)
    {
        const size_t Size = pCurrent->GetSize();
        if (m_uCursor < Size)
        {
            const uint32_t uCount = static_cast<uint32_t>(Size - m_uCursor);
            _Buffer.Append(pCurrent->GetData() + m_uCursor, uCount);
            m_uCursor += uCount;
            m_uPosInStream += uCount;
            uDone += uCount;
        }
        if (!Refill(GetRemaining()))
            break;
    }
    return uDone;
}

// True with a null pointer means an in-place source with nothing left; false means there is no
// memory buffer, and the caller has to copy instead.
bool CStreamReader::TakeInPlace(const uint8_t*& _pBytes, uint32_t& _uSize)
{
    _pBytes = nullptr;
    _uSize = 0;
    if (m_pWindow != nullptr || m_pMemory == nullptr)
        return false;
    const size_t Size = m_pMemory->GetSize();
    if (m_uCursor >= Size)
        return true;
    _uSize = static_cast<uint32_t>(Size - m_uCursor);
    _pBytes = m_pMemory->GetData() + m_uCursor;
    m_uCursor += _uSize;
    m_uPosInStream += _uSize;
    return true;
}

// Takes bits from the highest down and keeps the rest of the byte for the next call: from 0xB4
// (10110100), three bits give 5 and the next five give 20. Counts of 32 or more assert and consume
// nothing.
uint32_t CStreamReader::ReadBits(uint32_t _uCount)
{
    if (_uCount >= 32)
    {
        Assert(false, "_size < 32", "", 0);
        return 0;
    }
    uint32_t uResult = 0;
    bool bMissing = false;
    for (uint32_t i = 0; i < _uCount; ++i)
    {
        if (m_uBitsLeft == 0)
        {
            uint8_t Byte = 0;
            // A missing byte counts as eight zero bits, and the loop goes on, so the result keeps
            // its full width. The report waits until after the loop, to be made once per call.
            if (!TakeByte(Byte))
            {
                Byte = 0;
                bMissing = true;
            }
            m_BitByte = Byte;
            m_uBitsLeft = 8;
        }
        --m_uBitsLeft;
        uResult = (uResult << 1) | ((m_BitByte >> m_uBitsLeft) & 1u);
    }
    if (bMissing)
        NoteReadPastEnd();
    return uResult;
}
} // namespace Base
