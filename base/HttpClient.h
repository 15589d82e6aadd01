// CHttpClient sends one HTTP/1.1 request at a time over a socket of the
// network manager and waits, for a bounded time, for the answer. CHttpResponse
// parses the status line and the header fields and hands the body to the
// caller through its reader, framed by the reply's length or chunks.
//
// Replies are outside input: every line, the header, the body and the time a
// reply may take are bounded, and a reply that breaks a bound ends with an
// error text instead of a longer wait or a larger buffer.
#pragma once

#include <cstdint>
#include <memory>

#include "base/Array.h"
#include "base/Socket.h"
#include "base/Stream.h"
#include "base/StreamReader.h"
#include "base/String.h"

namespace Base
{
class CBuffer;
class CNetworkManager;
class CHttpBodyStream;

class CHttpResponse
{
public:
    // The largest body a reply may carry.
    static constexpr uint32_t MaxBodySize = 16u << 20;
    static constexpr uint32_t MaxLineLength = 8192;
    static constexpr uint32_t MaxHeaderSize = 65536;

    CHttpResponse();
    ~CHttpResponse();
    CHttpResponse(const CHttpResponse&) = delete;
    CHttpResponse& operator=(const CHttpResponse&) = delete;

    int32_t GetStatusCode() const { return m_StatusCode; }
    void SetStatusCode(int32_t _Code) { m_StatusCode = _Code; }
    // 2 for any 2xx code.
    int32_t GetStatusClass() const { return m_StatusCode / 100; }
    bool HasError() const { return !m_ErrorText.empty(); }

    // Attaches the response to the stream the reply comes from and resets it.
    void Open(CStream* _pStream);
    // Reads the status line and the header fields; the body then waits in
    // m_Reader. Any fault leaves m_ErrorText set and an empty body.
    void Parse();
    // True when the next read may wait for the reply (the first byte has not
    // come yet and the stream has not ended).
    bool HasArrived();
    // The whole body, when it came complete and within _uLimit bytes; false
    // otherwise (m_ErrorText then tells why, unless the body was over the limit).
    bool ReadBody(CString& _strText, uint32_t _uLimit);
    // Up to _uSize bytes of the body; fewer at its end or after a fault.
    uint32_t ReadBodyBytes(uint8_t* _pDestination, uint32_t _uSize);
    // True when nothing more of the body can come (complete or not).
    bool IsBodyAtEnd();
    // True when the body was read to its end without a fault.
    bool IsBodyComplete() const;
    // How many bytes of the reply came before its body: after Parse, the
    // header and, for an HTML reply that gave its length apart, that line.
    uint32_t GetHeaderSize() const { return m_pRawReader != nullptr ? m_pRawReader->GetPosition() : 0; }

    uint8_t m_VersionMajor = 0;
    uint8_t m_VersionMinor = 0;
    CString m_ReasonPhrase;
    CString m_ErrorText;
    int32_t m_ContentLength = -1;
    int32_t m_StatusCode = 0;

private:
    // Before m_Reader, which reads from them.
    std::unique_ptr<CStreamReader> m_pRawReader;
    std::unique_ptr<CHttpBodyStream> m_pBody;

public:
    // The body, for the caller to read.
    CStreamReader m_Reader;
    bool m_bTimedOut = false;
    int32_t m_ElapsedTime = 0;

private:
    friend class CHttpClient;
    bool ReadHeaderLine(CString& _strLine, uint32_t& _uHeaderBytes);
    void ParseStatusLine(const CString& _strLine);
    void ParseFields(uint32_t& _uHeaderBytes);
    void SetBadHeader(const char* _szReason);
};

class CHttpClient
{
public:
    static constexpr int32_t DefaultTimeout = 200;
    static constexpr int32_t DefaultPort = 80;
    // How long a reply may take from the request to its last byte.
    static constexpr int32_t DefaultReplyTimeLimit = 10000;

    explicit CHttpClient(CNetworkManager* _pNetworkManager);
    ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    void SetTimeout(int32_t _Timeout);
    int32_t GetTimeout() const { return m_Timeout; }
    void SetReplyTimeLimit(int32_t _Limit) { m_ReplyTimeLimit = _Limit; }
    // A GetTimeInMilliseconds value after which nothing the client does
    // waits, connecting included: a caller's whole time-out. 0 for none.
    void SetDeadline(uint64_t _Deadline) { m_Deadline = _Deadline; }
    void SetUserAgent(const CString& _strUserAgent, const CString& _strProduct);
    // The host may end in ":port"; port 80 otherwise. A host with blanks or
    // control characters is refused without a lookup.
    bool Connect(const CString& _strHost);
    // The same host, but nothing waits for the peer: PollConnect, without
    // waiting, tells how the connection goes. False when it failed at once.
    bool BeginConnect(const CString& _strHost);
    CSocket::EConnection PollConnect();
    // How long one address may take to answer a connection; the socket's
    // own default unless set.
    void SetConnectTimeout(int32_t _Timeout) { m_ConnectTimeout = _Timeout; }
    bool IsConnected() const { return m_pSocket != nullptr; }
    // _strPath without its leading slash.
    void Get(CHttpResponse& _Response, const CString& _strPath);
    void Post(CHttpResponse& _Response, const CString& _strPath, const CArray<CString>& _paramNames,
              const CArray<CString>& _paramsValues);
    // The form request alone, without waiting for anything: a caller that
    // must not wait takes the answer with ReceiveReady. False when it could
    // not be sent.
    bool SendPost(const CString& _strPath, const CArray<CString>& _paramNames, const CArray<CString>& _paramsValues);
    // Appends to _Data, without waiting, at most _uMax bytes of what has
    // arrived; answers how many.
    uint32_t ReceiveReady(CBuffer& _Data, uint32_t _uMax);
    // True once the server closed the connection.
    bool IsClosedByPeer() const;
    void DiscardPendingData();
    void Disconnect();

    // Form encoding: letters, digits and "-._~" stay, a blank becomes "+",
    // every other byte "%XX".
    static CString EncodeFormText(const CString& _strText);
    // The reverse; false for a "%" not followed by two hexadecimal digits.
    static bool DecodeFormText(const CString& _strText, CString& _strDecoded);
    // Decimal digits only, at most _uMax; false for anything else.
    static bool ParseDecimal(const CString& _strText, uint32_t _uMax, uint32_t& _uValue);
    // True when the text can go into a request line or header field.
    static bool IsSafeRequestText(const CString& _strText, bool _bAllowBlank);

private:
    // The socket for the host, not yet connected.
    bool MakeSocket(const CString& _strHost);
    // Sends the request and waits for the first byte of the answer.
    void Request(CHttpResponse& _Response, const CString& _strText, bool _bGet);
    // The text of a form request, or empty when a part of it is unsafe.
    CString MakePost(const CString& _strPath, const CArray<CString>& _paramNames,
                     const CArray<CString>& _paramsValues) const;
    // The reply's deadline from now, cut at the caller's.
    uint64_t GetReplyDeadline() const;

    int32_t m_Timeout = DefaultTimeout;
    CString m_Host;
    CString m_UserAgent;
    CString m_Product;
    CNetworkManager* m_pNetworkManager = nullptr;
    CSocket* m_pSocket = nullptr;
    int32_t m_ReplyTimeLimit = DefaultReplyTimeLimit;
    uint64_t m_Deadline = 0;
    int32_t m_ConnectTimeout = 0;
};
} // namespace Base
