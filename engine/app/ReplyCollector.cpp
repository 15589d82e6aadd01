#include "engine/app/ReplyCollector.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "base/HttpClient.h"
#include "base/MemoryStream.h"

namespace Engine
{
namespace
{
// Where a header ends: just past the empty line after it, or 0 when it has
// not come yet. As the reply's parser reads lines, a line ends at LF and
// its CRs are dropped, so the empty line is an LF after an LF with only CRs
// between. The search goes on from _From, which it moves on, with
// _bLineEmpty telling whether the line there holds nothing but CRs so far.
size_t FindHeaderEnd(const Base::CBuffer& _Data, size_t& _From, bool& _bLineEmpty)
{
    const uint8_t* pData = _Data.GetData();
    const size_t Size = _Data.GetSize();
    for (size_t i = _From; i < Size; ++i)
    {
        if (pData[i] == '\n')
        {
            if (_bLineEmpty)
                return i + 1;
            _bLineEmpty = true;
        }
        else if (pData[i] != '\r')
            _bLineEmpty = false;
    }
    _From = Size;
    return 0;
}
} // namespace

CReplyCollector::CReplyCollector() = default;

CReplyCollector::~CReplyCollector()
{
    // The reply reads from its bytes: it goes first.
    m_pReply.reset();
}

void CReplyCollector::Reset()
{
    m_pReply.reset();
    m_pReplyBytes.reset();
    m_Received.Clear();
    m_HeaderScan = 0;
    m_bHeaderLineEmpty = false;
    m_HeaderEnd = 0;
    m_HeaderRetryScan = 0;
    m_bHeaderParsed = false;
    m_BodyLength = -1;
    m_eChunkScan = EChunkScan::SizeLine;
    m_ChunkScan = 0;
    m_ChunkLeft = 0;
    m_ChunkTotal = 0;
    m_TrailerSize = 0;
    m_strChunkLine.clear();
}

bool CReplyCollector::Collect(bool _bCame, bool _bFinal)
{
    if (m_pReply != nullptr)
        return true;
    if (!_bFinal && (!_bCame || !MayBeComplete()))
        return false;
    return TryParse(_bFinal);
}

bool CReplyCollector::MayBeComplete()
{
    if (m_HeaderEnd == 0)
    {
        m_HeaderEnd = FindHeaderEnd(m_Received, m_HeaderScan, m_bHeaderLineEmpty);
        // A header too long to be one is parsed now, and refused.
        if (m_HeaderEnd == 0)
            return m_Received.GetSize() > Base::CHttpResponse::MaxHeaderSize;
    }
    const size_t Size = m_Received.GetSize();
    if (!m_bHeaderParsed)
    {
        if (m_HeaderRetryScan == 0)
            return true;
        const uint8_t* pData = m_Received.GetData();
        const void* pLineEnd =
            std::memchr(pData + m_HeaderRetryScan, '\n', Size - m_HeaderRetryScan);
        m_HeaderRetryScan = Size;
        // An HTML reply's length line belongs to the header: one that runs
        // past the header's bound is parsed now, and refused, as a header
        // that never ends is.
        return pLineEnd != nullptr || Size > Base::CHttpResponse::MaxHeaderSize;
    }
    if (m_BodyLength >= 0)
        return Size >= m_HeaderEnd + static_cast<size_t>(m_BodyLength);
    // Parsed from its start once, when the last chunk has come: a reply of
    // many small chunks parsed again at each would cost its square.
    if (!ScanChunks())
        return false;
    m_eChunkScan = EChunkScan::Done;
    return true;
}

bool CReplyCollector::ScanChunks()
{
    // As the reply's parser: a line ends at LF and its CRs are dropped; a
    // size line holds at most this much.
    constexpr size_t kMaxSizeLine = 1024;
    const uint8_t* pData = m_Received.GetData();
    const size_t Size = m_Received.GetSize();
    m_ChunkScan = std::max(m_ChunkScan, m_HeaderEnd);
    while (m_ChunkScan < Size && m_eChunkScan != EChunkScan::End &&
           m_eChunkScan != EChunkScan::Done)
    {
        if (m_eChunkScan == EChunkScan::Data)
        {
            const uint64_t Taken = std::min<uint64_t>(m_ChunkLeft, Size - m_ChunkScan);
            m_ChunkScan += static_cast<size_t>(Taken);
            m_ChunkLeft -= Taken;
            if (m_ChunkLeft == 0)
                m_eChunkScan = EChunkScan::DataEnd;
            continue;
        }
        const char c = static_cast<char>(pData[m_ChunkScan++]);
        if (c == '\r')
            continue;
        if (c != '\n')
        {
            const size_t Limit = m_eChunkScan == EChunkScan::DataEnd ? 0
                                 : m_eChunkScan == EChunkScan::SizeLine
                                     ? kMaxSizeLine
                                     : Base::CHttpResponse::MaxLineLength;
            if (m_strChunkLine.size() >= Limit)
                m_eChunkScan = EChunkScan::Done;
            else
                m_strChunkLine += c;
            continue;
        }
        if (m_eChunkScan == EChunkScan::DataEnd)
            m_eChunkScan = EChunkScan::SizeLine;
        else if (m_eChunkScan == EChunkScan::Trailer)
        {
            m_TrailerSize += m_strChunkLine.size() + 2;
            if (m_TrailerSize > Base::CHttpResponse::MaxHeaderSize)
                m_eChunkScan = EChunkScan::Done;
            else if (m_strChunkLine.empty())
                m_eChunkScan = EChunkScan::End;
        }
        else
        {
            const size_t Extension = m_strChunkLine.find(';');
            const std::string_view Line = std::string_view(m_strChunkLine).substr(0, Extension);
            const size_t First = Line.find_first_not_of(" \t");
            const size_t Last = Line.find_last_not_of(" \t");
            const std::string_view Digits = First == std::string_view::npos
                                                ? std::string_view()
                                                : Line.substr(First, Last - First + 1);
            uint64_t ChunkSize = 0;
            bool bValid = !Digits.empty();
            for (char Digit : Digits)
            {
                const int Value = std::isxdigit(static_cast<unsigned char>(Digit)) == 0 ? -1
                                  : Digit <= '9' ? Digit - '0'
                                                 : (std::tolower(Digit) - 'a' + 10);
                if (Value < 0 || ChunkSize > Base::CHttpResponse::MaxBodySize)
                {
                    bValid = false;
                    break;
                }
                ChunkSize = ChunkSize * 16 + static_cast<uint64_t>(Value);
            }
            if (!bValid || m_ChunkTotal + ChunkSize > Base::CHttpResponse::MaxBodySize)
                m_eChunkScan = EChunkScan::Done;
            else if (ChunkSize == 0)
                m_eChunkScan = EChunkScan::Trailer;
            else
            {
                m_ChunkTotal += ChunkSize;
                m_ChunkLeft = ChunkSize;
                m_eChunkScan = EChunkScan::Data;
            }
        }
        m_strChunkLine.clear();
    }
    return m_eChunkScan == EChunkScan::End;
}

bool CReplyCollector::TryParse(bool _bFinal)
{
    m_uBytesParsed += m_Received.GetSize();
    auto pBytes = std::make_unique<Base::CMemoryStream>(m_Received);
    auto pReply = std::make_unique<Base::CHttpResponse>();
    pReply->Open(pBytes.get());
    pReply->Parse();
    const bool bHeaderCut = pReply->HasError() && pReply->m_ErrorText == "Error: Reply cut short";
    if (bHeaderCut && !_bFinal)
    {
        m_HeaderRetryScan = m_Received.GetSize();
        return false;
    }
    if (!pReply->HasError() && !m_bHeaderParsed)
    {
        m_bHeaderParsed = true;
        m_BodyLength = pReply->m_ContentLength;
        // The body begins after an HTML reply's length line, not at the
        // empty line before it.
        m_HeaderEnd = pReply->GetHeaderSize();
    }
    // The body is read here only to tell whether all of it came; the state
    // reads it again from the start.
    if (!pReply->HasError() && !_bFinal)
    {
        Base::CMemoryStream Copy(m_Received);
        Base::CHttpResponse Probe;
        Probe.Open(&Copy);
        Probe.Parse();
        uint8_t Block[4096];
        while (Probe.ReadBodyBytes(Block, sizeof(Block)) == sizeof(Block))
        {
        }
        if (!Probe.IsBodyComplete())
            return false;
    }
    m_pReply.reset();
    m_pReplyBytes = std::move(pBytes);
    m_pReply = std::move(pReply);
    return true;
}
} // namespace Engine
