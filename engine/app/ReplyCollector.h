// CReplyCollector gathers an HTTP reply's bytes as they come and parses them
// only when the reply's end may be there, so that no frame waits on the
// network and a reply arriving in many small pieces is not parsed again from
// its start at each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/Buffer.h"
#include "base/String.h"

namespace Base
{
class CMemoryStream;
class CHttpResponse;
} // namespace Base

namespace Engine
{
class CReplyCollector
{
public:
    CReplyCollector();
    ~CReplyCollector();
    CReplyCollector(const CReplyCollector&) = delete;
    CReplyCollector& operator=(const CReplyCollector&) = delete;

    // Forgets the reply, its bytes and how far they were read: the next
    // request's reply starts afresh.
    void Reset();
    // Where the bytes that come are appended.
    Base::CBuffer& GetReceived() { return m_Received; }
    const Base::CBuffer& GetReceived() const { return m_Received; }
    // Called after each read: _bCame tells whether bytes came, _bFinal that
    // no more will (the connection ended, or more came than a reply may
    // hold). True once the reply is parsed: complete, malformed, or as far
    // as it came when final.
    bool Collect(bool _bCame, bool _bFinal);
    // The parsed reply, or null until Collect has said true.
    Base::CHttpResponse* GetReply() const { return m_pReply.get(); }
    // How many bytes all the parses so far went over.
    uint64_t GetBytesParsed() const { return m_uBytesParsed; }

private:
    // True when the bytes so far may hold the whole reply: worth parsing.
    bool MayBeComplete();
    // Reads the chunks' framing on from where it stopped; true once the last
    // chunk and its trailer have come.
    bool ScanChunks();
    bool TryParse(bool _bFinal);

    Base::CBuffer m_Received;
    // The reply's bytes as parsed, which m_pReply reads from.
    std::unique_ptr<Base::CMemoryStream> m_pReplyBytes;
    std::unique_ptr<Base::CHttpResponse> m_pReply;
    uint64_t m_uBytesParsed = 0;
    // Where the search for the header's end goes on, and where it ended
    // (0 until found).
    size_t m_HeaderScan = 0;
    // The line the search stands in holds only CRs so far (the status line
    // never counts as the empty one).
    bool m_bHeaderLineEmpty = false;
    size_t m_HeaderEnd = 0;
    // A parse that found the header cut short can go further only once
    // another line has ended: where the search for that line's end goes on
    // (0 when no parse was cut short).
    size_t m_HeaderRetryScan = 0;
    // From the header, once parsed: the body's length, or -1 for chunks.
    bool m_bHeaderParsed = false;
    int64_t m_BodyLength = -1;
    // A chunked body's framing, read once as its bytes come, as the reply's
    // parser reads it: the reply is parsed only when its end may be there.
    enum class EChunkScan
    {
        SizeLine,
        Data,
        // The line break after a chunk's data.
        DataEnd,
        Trailer,
        // Worth one parse.
        End,
        // Parsed at the end, or broken: only the connection's end tells more.
        Done,
    };
    EChunkScan m_eChunkScan = EChunkScan::SizeLine;
    size_t m_ChunkScan = 0;
    uint64_t m_ChunkLeft = 0;
    uint64_t m_ChunkTotal = 0;
    uint64_t m_TrailerSize = 0;
    Base::CString m_strChunkLine;
};
} // namespace Engine
