/*
 * Sends GET and form POST requests over one socket and reads the reply under fixed bounds. A
 * request is written whole, the first byte is waited for, and the response then parses its header.
 * The body is pulled later, as the caller reads: its reader draws on a body stream, which takes
 * bytes from the raw reader that also read the header, so parsing must come before any body read.
 * A caller that must not wait sends and receives through the socket without a response object. A
 * connection has to be started before a request, and the old one ended before another is started.
 */
#include "base/HttpClient.h"

#include <algorithm>
#include <cctype>

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/NetworkManager.h"
#include "base/Socket.h"
#include "base/StreamWriter.h"
#include "base/Timer.h"

namespace Base
{
namespace
{
// Bounds a chunk's size line, with whatever follows a ";" in it.
constexpr uint32_t kMaxChunkLine = 1024;
// Header fields past this count end the reply as malformed.
constexpr uint32_t kMaxFields = 128;

// TooLong and Ended are kept apart so that callers can report a broken rule and a cut connection
// with different texts.
enum class ELine
{
    Complete,
    TooLong,
    Ended
};

// The next byte, when one came. The end is tested before and after the
// refill, so a connection that closes is seen without reading past it.
bool NextByte(CStreamReader& _Reader, char& _c)
{
    if (_Reader.EndOfStream())
        return false;
    _Reader.Peek();
    if (_Reader.EndOfStream())
        return false;
    _c = _Reader.ReadChar();
    return true;
}

// One line without its CR LF, at most _uLimit bytes. Past _uMostBytes read
// before its LF, the CRs it drops included, the line is too long as well.
ELine ReadBoundedLine(CStreamReader& _Reader, uint32_t _uLimit, CString& _strLine,
                      uint32_t _uMostBytes = 0xFFFFFFFFu)
{
    _strLine.clear();
    uint32_t uRead = 0;
    char c = 0;
    while (NextByte(_Reader, c))
    {
        if (c == '\n')
            return ELine::Complete;
        // Counted before the CR is dropped, so a line of nothing but CRs reaches the bound too.
        // The LF itself is not counted here.
        if (++uRead > _uMostBytes)
            return ELine::TooLong;
        if (c == '\r')
            continue;
        // With a limit of 0 only an empty line passes, which is how NextChunk checks the line end
        // after a chunk.
        if (_strLine.size() >= _uLimit)
            return ELine::TooLong;
        _strLine += c;
    }
    return ELine::Ended;
}

// Takes what ReadBuffered gives, then lets NextByte refill the reader and hand over one byte, and
// goes round again. A count below _uSize means that the stream ended first.
uint32_t ReadBoundedBytes(CStreamReader& _Reader, uint8_t* _pDestination, uint32_t _uSize)
{
    uint32_t uDone = 0;
    char c = 0;
    while (uDone < _uSize)
    {
        uDone += _Reader.ReadBuffered(_pDestination + uDone, _uSize - uDone);
        if (uDone == _uSize || !NextByte(_Reader, c))
            break;
        _pDestination[uDone++] = static_cast<uint8_t>(c);
    }
    return uDone;
}

CString Trim(const CString& _strText)
{
    size_t Begin = 0;
    size_t End = _strText.size();
    while (Begin < End && (_strText[Begin] == ' ' || _strText[Begin] == '\t'))
        ++Begin;
    while (End > Begin && (_strText[End - 1] == ' ' || _strText[End - 1] == '\t'))
        --End;
    return CString(_strText.substr(Begin, End - Begin));
}

// Takes both letter cases, so 'b' and 'B' give 11. Callers must test for -1 before they use the
// digit.
int HexValue(char _c)
{
    if (_c >= '0' && _c <= '9')
        return _c - '0';
    if (_c >= 'a' && _c <= 'f')
        return _c - 'a' + 10;
    if (_c >= 'A' && _c <= 'F')
        return _c - 'A' + 10;
    return -1;
}
} // namespace

// The body as the reply frames it: a known length, or chunks. Delivers
// nothing past the body, and nothing at all once the reply broke a rule.
class CHttpBodyStream : public CStream
{
    BASE_DECLARE_TYPE(CHttpBodyStream, CStream)
public:
    enum class EMode
    {
        // The state until Start is called: no data is offered, and the body does not count as
        // complete either.
        None,
        Length,
        Chunked
    };

    // Neither pointer is owned. Both belong to the response, and faults go straight into its error
    // text, so HasError sees a body fault too.
    CHttpBodyStream(CStreamReader* _pRaw, CString* _pErrorText)
        : m_pRaw(_pRaw), m_pErrorText(_pErrorText)
    {
    }

    void Start(EMode _eMode, uint32_t _uLength)
    {
        // Only the mode and the count are set. The chunk flags and the total rely on a fresh
        // object, which Open makes for each reply.
        m_eMode = _eMode;
        m_uLeft = _uLength;
    }

    bool IsComplete() const
    {
        if (m_bFailed)
            return false;
        // A body of length 0 is complete without a read. A chunked one is complete only after its
        // closing zero chunk was read, not when the data of the chunk before it ran out.
        return (m_eMode == EMode::Length && m_uLeft == 0) ||
               (m_eMode == EMode::Chunked && m_bLastChunk);
    }

    uint32_t GetSize() const override { return IsDataAvailable() ? UnknownSize : 0; }
    bool IsDataAvailable() const override
    {
        if (m_bFailed || m_eMode == EMode::None)
            return false;
        return m_eMode == EMode::Length ? m_uLeft > 0 : !m_bLastChunk;
    }
    uint32_t Write(const CBuffer& /*_Buffer*/) override { return 0; }

    uint32_t Read(CBuffer* _pBuffer, uint32_t /*_uStartPos*/, uint32_t _uSize) override
    {
        _pBuffer->Clear();
        if (!IsDataAvailable())
            return 0;
        // In chunked mode m_uLeft is 0 between chunks. NextChunk answers false both for the last
        // chunk and for a fault; m_bLastChunk and m_bFailed tell them apart.
        if (m_eMode == EMode::Chunked && m_uLeft == 0 && !NextChunk())
            return 0;
        // A read stops at the end of the current chunk: 4096 bytes asked for with 100 left give
        // 100, and the next call reads the next size line.
        const uint32_t uWanted = std::min(_uSize, m_uLeft);
        _pBuffer->Resize(uWanted);
        const uint32_t uDone = ReadBoundedBytes(*m_pRaw, _pBuffer->GetData(), uWanted);
        _pBuffer->Resize(uDone);
        m_uLeft -= uDone;
        if (uDone < uWanted)
            Fail("Error: Reply body cut short");
        return uDone;
    }

private:
    void Fail(const char* _szText)
    {
        // Ends all further delivery, while the text of the first fault is kept.
        m_bFailed = true;
        if (m_pErrorText->empty())
            *m_pErrorText = _szText;
    }

    // Reads the next chunk's size line (after the CR LF that ends the chunk
    // before); the last chunk's trailer is read and dropped.
    bool NextChunk()
    {
        CString strLine;
        // The first chunk has no line end before it, so this check is skipped once.
        if (m_bChunkSeen && (ReadBoundedLine(*m_pRaw, 0, strLine) != ELine::Complete))
        {
            Fail("Error: Bad chunk in reply body");
            return false;
        }
        m_bChunkSeen = true;
        const ELine eLine = ReadBoundedLine(*m_pRaw, kMaxChunkLine, strLine);
        if (eLine != ELine::Complete)
        {
            Fail(eLine == ELine::Ended ? "Error: Reply body cut short"
                                       : "Error: Bad chunk in reply body");
            return false;
        }
        // "1A;x=y" leaves "1A", which the loop turns into 1 * 16 + 10 = 26. Without a ";" the
        // whole line is taken.
        const CString strSize = Trim(CString(strLine.substr(0, strLine.find(';'))));
        uint64_t Size = 0;
        for (char c : strSize)
        {
            const int Digit = HexValue(c);
            // The size is tested before each multiplication, so it is at most 16 MiB when
            // multiplied by 16 and cannot overflow 64 bits. The value after the last digit may
            // still be over the limit; the test against m_Total catches that.
            if (Digit < 0 || Size > CHttpResponse::MaxBodySize)
            {
                Fail("Error: Bad chunk in reply body");
                return false;
            }
            Size = Size * 16 + static_cast<uint64_t>(Digit);
        }
        // An empty size would otherwise read as 0 and pass for the last chunk.
        if (strSize.empty())
        {
            Fail("Error: Bad chunk in reply body");
            return false;
        }
        // Bounds the sum of all chunks, not just this one, and makes the cast to 32 bits below
        // lossless.
        if (m_Total + Size > CHttpResponse::MaxBodySize)
        {
            Fail("Error: Reply body over 16 MiB");
            return false;
        }
        if (Size == 0)
        {
            // Trailer fields up to the empty line, bounded as a header is.
            uint32_t uTrailer = 0;
            for (;;)
            {
                // Each line counts with 2 bytes added for its CR LF, so even very short trailer
                // lines use up the bound.
                if (ReadBoundedLine(*m_pRaw, CHttpResponse::MaxLineLength, strLine) !=
                        ELine::Complete ||
                    (uTrailer += static_cast<uint32_t>(strLine.size()) + 2) >
                        CHttpResponse::MaxHeaderSize)
                {
                    Fail("Error: Bad chunk in reply body");
                    return false;
                }
                if (strLine.empty())
                    break;
            }
            // This is the good end of the body, yet the answer is false because no data follows;
            // Read then returns 0.
            m_bLastChunk = true;
            return false;
        }
        m_Total += Size;
        m_uLeft = static_cast<uint32_t>(Size);
        return true;
    }

    CStreamReader* m_pRaw;
    CString* m_pErrorText;
    EMode m_eMode = EMode::None;
    uint32_t m_uLeft = 0;
    uint64_t m_Total = 0;
    bool m_bChunkSeen = false;
    bool m_bLastChunk = false;
    bool m_bFailed = false;
};

CHttpResponse::CHttpResponse() = default;

CHttpResponse::~CHttpResponse()
{
    // The body reader goes first: it is attached to the body stream.
    m_Reader = CStreamReader();
}

void CHttpResponse::Open(CStream* _pStream)
{
    // The order matters: the body reader lets go of the old body stream before that is freed, and
    // the old body stream goes before the raw reader it points to.
    m_Reader = CStreamReader();
    m_pBody.reset();
    m_pRawReader = std::make_unique<CStreamReader>(_pStream);
    m_pBody = std::make_unique<CHttpBodyStream>(m_pRawReader.get(), &m_ErrorText);
    m_VersionMajor = 0;
    m_VersionMinor = 0;
    m_ReasonPhrase.clear();
    m_ErrorText.clear();
    // Stays -1 for a chunked body, whose length is not known ahead.
    m_ContentLength = -1;
    m_StatusCode = 0;
    m_bTimedOut = false;
    m_ElapsedTime = 0;
}

// Answers true once a byte of the reply can be read. Peek may wait for it, but does not consume
// it, so Parse still starts at the first byte.
bool CHttpResponse::HasArrived()
{
    if (m_pRawReader == nullptr || m_pRawReader->EndOfStream())
        return false;
    m_pRawReader->Peek();
    return !m_pRawReader->EndOfStream();
}

void CHttpResponse::SetBadHeader(const char* _szReason)
{
    if (m_ErrorText.empty())
        m_ErrorText = CString("Error: Bad HTTP Response Header - ") + _szReason;
}

bool CHttpResponse::ReadHeaderLine(CString& _strLine, uint32_t& _uHeaderBytes)
{
    // Every byte of the header counts toward its bound, the CRs a line drops
    // too: a header padded with them is as long as it is.
    const uint32_t uStart = m_pRawReader->GetPosition();
    // The minimum keeps the subtraction from wrapping to a huge allowance when the count is
    // already past the bound.
    const uint32_t uLeft = MaxHeaderSize - std::min(_uHeaderBytes, MaxHeaderSize);
    const ELine eLine = ReadBoundedLine(*m_pRawReader, MaxLineLength, _strLine, uLeft);
    _uHeaderBytes += m_pRawReader->GetPosition() - uStart;
    // The total is tested again because ReadBoundedLine leaves the LF out of its count: a line
    // that uses up uLeft exactly ends one byte over.
    if (eLine == ELine::Complete && _uHeaderBytes <= MaxHeaderSize)
        return true;
    if (m_ErrorText.empty())
        m_ErrorText =
            eLine == ELine::Ended ? "Error: Reply cut short" : "Error: Reply header too long";
    return false;
}

// Splits at the first blank, then at the next: "HTTP/1.1 404 Not Found" gives version 1 and 1,
// code 404 and the phrase "Not Found". The phrase may be missing; a malformed version or code sets
// the error text and stops the parse.
void CHttpResponse::ParseStatusLine(const CString& _strLine)
{
    const size_t VersionEnd = _strLine.find(' ');
    const CString strVersion(_strLine.substr(0, VersionEnd));
    const size_t Slash = strVersion.find('/');
    // Without a slash Dot is npos as well, so the one test below covers both, and it comes first
    // so that the pieces are not cut at positions that do not exist.
    const size_t Dot = Slash == CString::npos ? CString::npos : strVersion.find('.', Slash);
    uint32_t uMajor = 0;
    uint32_t uMinor = 0;
    if (Dot == CString::npos ||
        !CHttpClient::ParseDecimal(CString(strVersion.substr(Slash + 1, Dot - Slash - 1)), 255,
                                   uMajor) ||
        !CHttpClient::ParseDecimal(CString(strVersion.substr(Dot + 1)), 255, uMinor))
    {
        SetBadHeader("Ill formed version string");
        return;
    }
    m_VersionMajor = static_cast<uint8_t>(uMajor);
    m_VersionMinor = static_cast<uint8_t>(uMinor);

    // With no blank in the line the rest is empty, and the length test on the code then refuses
    // it.
    const CString strRest(VersionEnd == CString::npos ? CString()
                                                      : CString(_strLine.substr(VersionEnd + 1)));
    const size_t CodeEnd = strRest.find(' ');
    const CString strCode(strRest.substr(0, CodeEnd));
    uint32_t uCode = 0;
    if (strCode.size() != 3 || !CHttpClient::ParseDecimal(strCode, 999, uCode))
    {
        SetBadHeader("Ill formed status code");
        return;
    }
    m_StatusCode = static_cast<int32_t>(uCode);
    m_ReasonPhrase = CodeEnd == CString::npos ? CString() : CString(strRest.substr(CodeEnd + 1));
}

// Gathers the fields up to the empty line and only then chooses the framing, because the fields
// may come in any order. On each error path Start is not called, so the body stream stays in mode
// None.
void CHttpResponse::ParseFields(uint32_t& _uHeaderBytes)
{
    bool bHasLength = false;
    bool bHtml = false;
    bool bChunked = false;
    uint32_t uLength = 0;
    CString strLine;
    for (uint32_t uField = 0;; ++uField)
    {
        if (!ReadHeaderLine(strLine, _uHeaderBytes))
            return;
        if (strLine.empty())
            break;
        const size_t Colon = strLine.find(':');
        // uField counts from 0, so 128 fields pass and the 129th fails. The empty line was tested
        // before this and does not count as a field.
        if (Colon == CString::npos || Colon == 0 || uField >= kMaxFields)
        {
            m_ErrorText = "Error: Bad HTTP Header Fields";
            return;
        }
        const CString strName(strLine.substr(0, Colon));
        const CString strValue = Trim(CString(strLine.substr(Colon + 1)));
        if (strName.IsEqualNoCase("Content-Length"))
        {
            uint32_t uValue = 0;
            // A repeated length is accepted only with the same value; two different ones would
            // leave the end of the body open to doubt.
            if (!CHttpClient::ParseDecimal(strValue, 0xFFFFFFFFu, uValue) ||
                (bHasLength && uValue != uLength))
            {
                m_ErrorText = "Error: Bad HTTP Header Fields";
                return;
            }
            bHasLength = true;
            uLength = uValue;
        }
        else if (strName.IsEqualNoCase("Content-Type"))
        {
            bHtml = strValue == "text/html";
        }
        else if (strName.IsEqualNoCase("Transfer-Encoding"))
        {
            bChunked = strValue.IsEqualNoCase("chunked");
            // Another coding is refused because the body stream can undo nothing but chunks.
            if (!bChunked)
            {
                m_ErrorText = "Error: Bad HTTP Header Fields";
                return;
            }
        }
    }

    // Chunks win over a length: a Content-Length that came too is not used, and m_ContentLength
    // stays -1.
    if (bChunked)
    {
        m_pBody->Start(CHttpBodyStream::EMode::Chunked, 0);
        return;
    }
    // An HTML reply without a length gives it on the line after the header.
    if (!bHasLength && bHtml)
    {
        if (!ReadHeaderLine(strLine, _uHeaderBytes))
            return;
        if (!CHttpClient::ParseDecimal(Trim(strLine), 0xFFFFFFFFu, uLength))
        {
            m_ErrorText = "Error: Bad HTTP Header Fields";
            return;
        }
        bHasLength = true;
    }
    if (!bHasLength)
    {
        m_ErrorText = "Error: Bad HTTP Header Fields";
        return;
    }
    // Tested before the cast, so the length always fits a signed 32-bit value.
    if (uLength > MaxBodySize)
    {
        m_ErrorText = "Error: Reply body over 16 MiB";
        return;
    }
    m_ContentLength = static_cast<int32_t>(uLength);
    m_pBody->Start(CHttpBodyStream::EMode::Length, uLength);
}

void CHttpResponse::Parse()
{
    if (m_pRawReader == nullptr)
        return;
    uint32_t uHeaderBytes = 0;
    CString strLine;
    if (!ReadHeaderLine(strLine, uHeaderBytes))
        return;
    ParseStatusLine(strLine);
    if (HasError())
        return;
    ParseFields(uHeaderBytes);
    // Attached only now that the framing is set. After an error m_Reader stays the detached one
    // from Open.
    if (!HasError())
        m_Reader = CStreamReader(m_pBody.get());
}

bool CHttpResponse::IsBodyComplete() const
{
    return m_pBody != nullptr && m_pBody->IsComplete() && m_ErrorText.empty();
}

bool CHttpResponse::ReadBody(CString& _strText, uint32_t _uLimit)
{
    _strText.clear();
    if (HasError())
        return false;
    // One byte past the limit tells a body that is too long.
    const uint32_t uWanted = _uLimit < 0xFFFFFFFFu ? _uLimit + 1 : _uLimit;
    uint8_t Block[4096];
    while (_strText.size() < uWanted)
    {
        const uint32_t uStep =
            std::min<uint32_t>(sizeof(Block), uWanted - static_cast<uint32_t>(_strText.size()));
        const uint32_t uCount = ReadBoundedBytes(m_Reader, Block, uStep);
        _strText.append(reinterpret_cast<const char*>(Block), uCount);
        if (uCount < uStep)
            break;
    }
    // Leaves the error text empty, which is how a caller tells a body over its limit from a broken
    // one.
    if (_strText.size() > _uLimit)
        return false;
    return IsBodyComplete();
}

uint32_t CHttpResponse::ReadBodyBytes(uint8_t* _pDestination, uint32_t _uSize)
{
    return ReadBoundedBytes(m_Reader, _pDestination, _uSize);
}

bool CHttpResponse::IsBodyAtEnd()
{
    if (m_Reader.EndOfStream())
        return true;
    // After the last data of a chunked body the stream cannot know yet that it is done. Peek makes
    // it read the next size line, and may wait for that.
    m_Reader.Peek();
    return m_Reader.EndOfStream();
}

CHttpClient::CHttpClient(CNetworkManager* _pNetworkManager) : m_pNetworkManager(_pNetworkManager)
{
}

CHttpClient::~CHttpClient()
{
    Disconnect();
}

// Reaches the current socket at once and is kept for the next one. The connect time-out, in
// contrast, is handed over only when a socket is made.
void CHttpClient::SetTimeout(int32_t _Timeout)
{
    m_Timeout = _Timeout;
    if (m_pSocket != nullptr)
        m_pSocket->SetTimeout(_Timeout);
}

void CHttpClient::SetUserAgent(const CString& _strUserAgent, const CString& _strProduct)
{
    m_UserAgent = _strUserAgent;
    m_Product = _strProduct;
}

bool CHttpClient::IsSafeRequestText(const CString& _strText, bool _bAllowBlank)
{
    for (char c : _strText)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        // A CR or LF would end the request line or field early and start another. The comparison
        // is unsigned so that bytes from 0x80 up pass instead of counting as negative.
        if (u < 0x20 || u == 0x7F || (c == ' ' && !_bAllowBlank))
            return false;
    }
    return true;
}

bool CHttpClient::MakeSocket(const CString& _strHost)
{
    BASE_ASSERT_MSG(m_pSocket == nullptr, "Already connected");
    if (m_pSocket != nullptr || m_pNetworkManager == nullptr)
        return false;
    // Kept as given, port included, since the Host field of each request sends it.
    m_Host = _strHost;
    if (_strHost.empty() || !IsSafeRequestText(_strHost, false))
        return false;
    CString strName = _strHost;
    int32_t Port = DefaultPort;
    const size_t Colon = _strHost.rfind(':');
    // "name:port", but not a bare IPv6 address.
    if (Colon != CString::npos && _strHost.find(':') == Colon)
    {
        uint32_t uPort = 0;
        if (!CHttpClient::ParseDecimal(CString(_strHost.substr(Colon + 1)), 65535, uPort) ||
            uPort == 0)
            return false;
        strName = CString(_strHost.substr(0, Colon));
        Port = static_cast<int32_t>(uPort);
    }
    // The socket is the network manager's: Disconnect hands it back, so the manager must live
    // longer than the client.
    m_pSocket = m_pNetworkManager->CreateSocket(strName, Port);
    if (m_pSocket == nullptr)
        return false;
    m_pSocket->SetTimeout(m_Timeout);
    m_pSocket->SetDeadline(m_Deadline);
    if (m_ConnectTimeout > 0)
        m_pSocket->SetConnectTimeout(m_ConnectTimeout);
    return true;
}

bool CHttpClient::Connect(const CString& _strHost)
{
    // A failed connection keeps its socket, and MakeSocket refuses while one is held, so
    // Disconnect must come before another try. BeginConnect behaves the same way.
    return MakeSocket(_strHost) && m_pSocket->Connect();
}

bool CHttpClient::BeginConnect(const CString& _strHost)
{
    return MakeSocket(_strHost) && m_pSocket->BeginConnect();
}

CSocket::EConnection CHttpClient::PollConnect()
{
    // No socket reads as Failed, so a caller that polls in a loop comes to an end.
    return m_pSocket != nullptr ? m_pSocket->PollConnect() : CSocket::EConnection::Failed;
}

void CHttpClient::Get(CHttpResponse& _Response, const CString& _strPath)
{
    // m_Host is not tested again: a socket exists only after MakeSocket accepted the host, and
    // Request sends nothing without a socket.
    const CString strText = "GET /" + _strPath + " HTTP/1.1\r\nHost: " + m_Host + "\r\n\r\n";
    if (!IsSafeRequestText(_strPath, false))
    {
        _Response.m_ErrorText = "Error: Bad request text";
        return;
    }
    Request(_Response, strText, true);
}

CString CHttpClient::MakePost(const CString& _strPath, const CArray<CString>& _paramNames,
                              const CArray<CString>& _paramsValues) const
{
    BASE_ASSERT(_paramNames.GetSize() == _paramsValues.GetSize());
    // The empty text stands for refusal. It cannot be mistaken for a request, which has at least
    // its request line.
    if (!IsSafeRequestText(_strPath, false) || !IsSafeRequestText(m_UserAgent, true) ||
        !IsSafeRequestText(m_Product, true))
        return CString();
    CString strBody;
    // Names and values are paired up to the shorter list, so unequal lists do not read past an
    // end.
    const size_t Count = std::min(_paramNames.GetSize(), _paramsValues.GetSize());
    for (size_t i = 0; i < Count; ++i)
    {
        if (i > 0)
            strBody += '&';
        // Encoding each side keeps "&" and "=" inside a value from splitting it: name "a b" with
        // value "1&2" becomes "a+b=1%262".
        strBody += EncodeFormText(_paramNames[i]) + "=" + EncodeFormText(_paramsValues[i]);
    }
    CString strText = "POST /" + _strPath + " HTTP/1.1\r\nHost: " + m_Host + "\r\n";
    if (!m_UserAgent.empty())
    {
        strText += "User-Agent: " + m_UserAgent;
        if (!m_Product.empty())
            strText += "/" + m_Product;
        strText += "\r\n";
    }
    // Counts the body after encoding, which is what goes over the wire, so the body must be built
    // before the header.
    strText += "Content-Length: " + ConvertToString(static_cast<uint32_t>(strBody.size())) + "\r\n";
    strText += "Content-Type:application/x-www-form-urlencoded\r\n\r\n";
    strText += strBody;
    return strText;
}

void CHttpClient::Post(CHttpResponse& _Response, const CString& _strPath,
                       const CArray<CString>& _paramNames, const CArray<CString>& _paramsValues)
{
    const CString strText = MakePost(_strPath, _paramNames, _paramsValues);
    if (strText.empty())
    {
        _Response.m_ErrorText = "Error: Bad request text";
        return;
    }
    Request(_Response, strText, false);
}

bool CHttpClient::SendPost(const CString& _strPath, const CArray<CString>& _paramNames,
                           const CArray<CString>& _paramsValues)
{
    const CString strText = MakePost(_strPath, _paramNames, _paramsValues);
    if (m_pSocket == nullptr || strText.empty())
        return false;
    CBuffer Request(reinterpret_cast<const uint8_t*>(strText.data()), strText.size());
    // A request sent only in part counts as failed.
    return m_pSocket->Send(Request) == static_cast<int32_t>(strText.size());
}

uint32_t CHttpClient::ReceiveReady(CBuffer& _Data, uint32_t _uMax)
{
    if (m_pSocket == nullptr)
        return 0;
    // Readiness is tested without a wait: the caller comes back next frame.
    const int32_t Timeout = m_pSocket->GetTimeout();
    const uint64_t Deadline = m_pSocket->GetDeadline();
    // With both at zero the socket calls below do not wait. The old values are put back after the
    // loop, so leave it with a break, not a return.
    m_pSocket->SetTimeout(0);
    m_pSocket->SetDeadline(0);
    uint32_t uDone = 0;
    CBuffer Piece;
    while (uDone < _uMax && !m_pSocket->IsClosedByPeer() && m_pSocket->IsDataAvailable())
    {
        // Each piece is capped at 64 KiB, and the last at what remains of _uMax, so _Data grows by
        // no more than the caller allowed.
        const int32_t Received = m_pSocket->Receive(&Piece, std::min<uint32_t>(_uMax - uDone, 65536));
        if (Received <= 0)
            break;
        _Data.Append(Piece.GetData(), static_cast<size_t>(Received));
        uDone += static_cast<uint32_t>(Received);
    }
    m_pSocket->SetTimeout(Timeout);
    m_pSocket->SetDeadline(Deadline);
    return uDone;
}

bool CHttpClient::IsClosedByPeer() const
{
    return m_pSocket == nullptr || m_pSocket->IsClosedByPeer();
}

uint64_t CHttpClient::GetReplyDeadline() const
{
    // Time-out and reply limit add up: 200 and 10000 give now + 10200, and a caller's deadline at
    // now + 5000 would win over that. Negative settings count as 0.
    const uint64_t Reply = GetTimeInMilliseconds() + static_cast<uint64_t>(std::max(m_Timeout, 0)) +
                           static_cast<uint64_t>(std::max(m_ReplyTimeLimit, 0));
    return m_Deadline != 0 && m_Deadline < Reply ? m_Deadline : Reply;
}

void CHttpClient::Request(CHttpResponse& _Response, const CString& _strText, bool _bGet)
{
    if (m_pSocket == nullptr)
    {
        _Response.m_ErrorText = "Error: Not connected";
        return;
    }
    {
        CStreamWriter Writer(m_pSocket);
        Writer.WriteText(_strText);
        Writer.Flush();
    }

    const uint64_t Start = GetTimeInMilliseconds();
    // The whole reply, header and body, must come within the limit.
    m_pSocket->SetDeadline(GetReplyDeadline());
    _Response.Open(m_pSocket);
    for (;;)
    {
        _Response.m_ElapsedTime = static_cast<int32_t>(GetTimeInMilliseconds() - Start);
        _Response.m_bTimedOut = _Response.m_ElapsedTime >= m_Timeout;
        // A late POST stops here, while a GET looks once more for its answer. Either way
        // m_bTimedOut stays set and the reply is not parsed.
        if (_Response.m_bTimedOut && !_bGet)
            break;
        if (_Response.HasArrived())
        {
            // A late answer is still late.
            break;
        }
        // A closed connection brings nothing more: waiting on is pointless.
        if (_Response.m_bTimedOut || m_pSocket->IsClosedByPeer())
            break;
        // The caller's deadline came first (its connection took part of the
        // time): no wait is left, so the answer is late.
        if (GetTimeInMilliseconds() >= m_pSocket->GetDeadline())
        {
            _Response.m_bTimedOut = true;
            break;
        }
    }
    _Response.m_ElapsedTime = static_cast<int32_t>(GetTimeInMilliseconds() - Start);
    if (_Response.m_bTimedOut)
    {
        // A late GET reports -1 as its time, a late POST the time that really passed. No error
        // text is set for either, so callers must test m_bTimedOut as well as HasError.
        if (_bGet)
            _Response.m_ElapsedTime = -1;
        return;
    }
    // Asked again because the loop also ends when the peer closed: bytes that came before the
    // close are still parsed, and only a close without any is an error.
    if (!_Response.HasArrived())
    {
        _Response.m_ErrorText = "Error: Connection closed";
        return;
    }
    _Response.Parse();
}

void CHttpClient::DiscardPendingData()
{
    if (m_pSocket == nullptr)
        return;
    m_pSocket->SetDeadline(GetReplyDeadline());
    // The reader is local, so whatever it buffered is lost with it, which is the purpose here.
    CStreamReader Reader(m_pSocket);
    uint32_t uThrown = 0;
    // As much as a whole reply may hold, then no more.
    uint8_t Block[4096];
    while (uThrown <= CHttpResponse::MaxBodySize + CHttpResponse::MaxHeaderSize)
    {
        const uint32_t uCount = ReadBoundedBytes(Reader, Block, sizeof(Block));
        uThrown += uCount;
        // A short block means that nothing more came before the stream ended.
        if (uCount < sizeof(Block))
            break;
    }
}

void CHttpClient::Disconnect()
{
    if (m_pSocket == nullptr)
        return;
    // Closed first, then handed back. Clearing the pointer makes a second call, such as the
    // destructor's, do nothing and lets MakeSocket take a new socket. A response reads its body
    // through this socket, so read the body before disconnecting.
    m_pSocket->Close();
    m_pNetworkManager->ReleaseSocket(m_pSocket);
    m_pSocket = nullptr;
}

bool CHttpClient::ParseDecimal(const CString& _strText, uint32_t _uMax, uint32_t& _uValue)
{
    // Ten digits are enough for 4294967295, and even 9999999999 fits 64 bits, so the sum cannot
    // overflow before it is compared. Leading zeros count toward the ten. On failure _uValue is
    // left as it was.
    if (_strText.empty() || _strText.size() > 10)
        return false;
    uint64_t Value = 0;
    for (char c : _strText)
    {
        if (c < '0' || c > '9')
            return false;
        Value = Value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (Value > _uMax)
        return false;
    _uValue = static_cast<uint32_t>(Value);
    return true;
}

CString CHttpClient::EncodeFormText(const CString& _strText)
{
    static const char s_Hex[] = "0123456789ABCDEF";
    CString strEncoded;
    strEncoded.reserve(_strText.size());
    for (char c : _strText)
    {
        // The cast is needed because isalnum is undefined for negative values. The test against
        // 0x80 keeps letters of the current locale out, so they are escaped byte by byte.
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) != 0 && u < 0x80)
            strEncoded += c;
        else if (c == '-' || c == '.' || c == '_' || c == '~')
            strEncoded += c;
        else if (c == ' ')
            strEncoded += '+';
        else
        {
            strEncoded += '%';
            // The high four bits come first: "/" is 0x2F and becomes "%2F".
            strEncoded += s_Hex[u >> 4];
            strEncoded += s_Hex[u & 15];
        }
    }
    return strEncoded;
}

bool CHttpClient::DecodeFormText(const CString& _strText, CString& _strDecoded)
{
    _strDecoded.clear();
    for (size_t i = 0; i < _strText.size(); ++i)
    {
        const char c = _strText[i];
        if (c == '+')
            _strDecoded += ' ';
        else if (c != '%')
            _strDecoded += c;
        else
        {
            // Both digits must lie inside the text: "%4" fails here, while "%41" passes and gives
            // 4 * 16 + 1 = 65, an "A". On failure _strDecoded keeps what was decoded so far.
            if (i + 2 >= _strText.size())
                return false;
            const int High = HexValue(_strText[i + 1]);
            const int Low = HexValue(_strText[i + 2]);
            if (High < 0 || Low < 0)
                return false;
            _strDecoded += static_cast<char>(High * 16 + Low);
            // Skips the two digits; the loop's own step passes the "%".
            i += 2;
        }
    }
    return true;
}
} // namespace Base
