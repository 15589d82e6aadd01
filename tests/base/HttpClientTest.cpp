/*
 * Tests the HTTP client from its parser up to real sockets. Replies held in memory are opened,
 * parsed and read in that order; the loopback tests start a local server, connect a client to it
 * and send a Get or a Post whose answer lands in a CHttpResponse. A failure shows in the
 * response's error text or its time-out flag, and the tests keep the two apart. The socket tests
 * go one level lower, to waiting, receiving and releasing. Several tests measure time, so the
 * server's sleeps and the client's limits have to stay well apart.
 */
#include "base/HttpClient.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Buffer.h"
#include "base/MemoryStream.h"
#include "base/NetworkManager.h"
#include "base/Socket.h"
#include "base/Timer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"

using Base::CArray;
using Base::CHttpClient;
using Base::CHttpResponse;
using Base::CString;
using TestSupport::CLoopbackConnection;
using TestSupport::CLoopbackServer;

namespace
{
// Builds the name and value lists for Post, which pairs them by position: "Function", "X" with
// "Ping", "1" goes out as Function=Ping&X=1.
CArray<CString> Texts(std::initializer_list<const char*> _Texts)
{
    CArray<CString> Array;
    for (const char* szText : _Texts)
        Array.Add(CString(szText));
    return Array;
}

// The time-out and deadline tests ask both ways: a plain Get, and a Post of
// the service's Ping.
void Ask(CHttpClient& _Client, CHttpResponse& _Response, bool _bGet)
{
    if (_bGet)
        _Client.Get(_Response, "x");
    else
        _Client.Post(_Response, "x", Texts({"Function"}), Texts({"Ping"}));
}

// Parses a reply held in memory, as the client would after its first byte.
struct SParsed
{
    explicit SParsed(const std::string& _strReply)
        : m_Stream(Base::CBuffer(_strReply.data(), _strReply.size()))
    {
        m_Response.Open(&m_Stream);
        m_Response.Parse();
        // Runs even when Parse has found an error, so the tests can show that a broken header
        // yields no body.
        m_bBodyOk = m_Response.ReadBody(m_strBody, CHttpResponse::MaxBodySize);
    }
    // Members are destroyed in reverse order, so the stream outlives the response that reads
    // through it.
    Base::CMemoryStream m_Stream;
    CHttpResponse m_Response;
    CString m_strBody;
    bool m_bBodyOk = false;
};

TEST(HttpResponseTest, ParsesStatusLineFieldsAndBody)
{
    SParsed Reply("HTTP/1.1 200 OK\r\nServer: x\r\nContent-Length: 4\r\n\r\nPongExtra");
    const CHttpResponse& Response = Reply.m_Response;
    EXPECT_EQ(Response.m_VersionMajor, 1);
    EXPECT_EQ(Response.m_VersionMinor, 1);
    EXPECT_EQ(Response.GetStatusCode(), 200);
    // The class is the hundreds digit: 200 gives 2.
    EXPECT_EQ(Response.GetStatusClass(), 2);
    EXPECT_EQ(Response.m_ReasonPhrase, "OK");
    EXPECT_EQ(Response.m_ContentLength, 4);
    EXPECT_TRUE(Response.m_ErrorText.empty());
    EXPECT_TRUE(Reply.m_bBodyOk);
    // The body ends at its length, whatever follows on the connection.
    EXPECT_EQ(Reply.m_strBody, "Pong");
}

TEST(HttpResponseTest, ReadsTheBodyAsTheReplyFramesIt)
{
    struct SCase
    {
        const char* m_szReply;
        const char* m_szBody;
        // Stays at -1 for a chunked reply, which states no total length.
        int32_t m_ContentLength;
    };
    // Chunk sizes are hexadecimal: 4, 6 and E add up to 4 + 6 + 14 = 24 bytes of body. The
    // extension after the 6 and the trailer field after the last chunk are skipped. Field names
    // match in any case, and lines may end in a bare line feed.
    const SCase Cases[] = {
        // An HTML reply without a length gives it on the next line.
        {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n5\r\nhello", "hello", 5},
        {"HTTP/1.1 200 OK\r\ncontent-length: 3\r\n\r\nabc", "abc", 3},
        {"HTTP/1.0 200 OK\nContent-Length: 2\n\nok", "ok", 2},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n6;x=1\r\npedia "
         "\r\nE\r\nin \r\n\r\nchunks."
         "\r\n0\r\nTrailer: 1\r\n\r\n",
         "Wikipedia in \r\n\r\nchunks.", -1},
        {"HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n", "", 0},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szReply);
        SParsed Reply(Case.m_szReply);
        EXPECT_TRUE(Reply.m_Response.m_ErrorText.empty()) << Reply.m_Response.m_ErrorText;
        EXPECT_TRUE(Reply.m_bBodyOk);
        EXPECT_EQ(Reply.m_strBody, Case.m_szBody);
        EXPECT_EQ(Reply.m_Response.m_ContentLength, Case.m_ContentLength);
    }
}

TEST(HttpResponseTest, MalformedRepliesEndWithAnErrorAndNoBody)
{
    // Already past the limit for one line, so the field that carries it fails by itself.
    const std::string strLong(CHttpResponse::MaxLineLength + 10, 'a');
    struct SCase
    {
        // A std::string, since two of the replies are put together at run time.
        std::string m_strReply;
        const char* m_szError;
    };
    // The sizes sit just over the edge: 16777217 is one more than 16 * 1024 * 1024, and the chunk
    // size 1000001 is the same number in hexadecimal. Both are refused on the announced size, for
    // only "Pong" follows. 99999999999 does not fit in 32 bits and counts as a bad field, not as a
    // body that is too large. A length given twice with different values is an error too, as is a
    // plain text reply with no length at all.
    const std::vector<SCase> Cases = {
        {"HTTP/1.1 2000 OK\r\nContent-Length: 4\r\n\r\nPong",
         "Error: Bad HTTP Response Header - Ill formed status code"},
        {"HTTP/1.1 2x0 OK\r\nContent-Length: 4\r\n\r\nPong",
         "Error: Bad HTTP Response Header - Ill formed status code"},
        {"HTTP1.1 200 OK\r\nContent-Length: 4\r\n\r\nPong",
         "Error: Bad HTTP Response Header - Ill formed version string"},
        {"HTTP/1.x 200 OK\r\n\r\n", "Error: Bad HTTP Response Header - Ill formed version string"},
        {"", "Error: Reply cut short"},
        {"HTTP/1.1 200 OK\r\nNo colon here\r\nContent-Length: 4\r\n\r\nPong",
         "Error: Bad HTTP Header Fields"},
        {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nPong",
         "Error: Bad HTTP Header Fields"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 4x\r\n\r\nPong", "Error: Bad HTTP Header Fields"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\nPong",
         "Error: Bad HTTP Header Fields"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\n\r\nPong",
         "Error: Reply body over 16 MiB"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nPong",
         "Error: Bad HTTP Header Fields"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n", "Error: Reply cut short"},
        {"HTTP/1.1 200 OK\r\nX: " + strLong + "\r\nContent-Length: 4\r\n\r\nPong",
         "Error: Reply header too long"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 4" + std::string(CHttpResponse::MaxHeaderSize, '\r') +
             "\n\r\nPong",
         "Error: Reply header too long"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nPong", "Error: Reply body cut short"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nPong\r\n0\r\n\r\n",
         "Error: Bad chunk in reply body"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000001\r\nPong",
         "Error: Reply body over 16 MiB"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nPong\r\n",
         "Error: Reply body cut short"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nPong", "Error: Bad HTTP Header Fields"},
    };
    for (const SCase& Case : Cases)
    {
        // Cut to 80 characters, because two replies are longer than the limits they test.
        SCOPED_TRACE(Case.m_strReply.substr(0, 80));
        SParsed Reply(Case.m_strReply);
        EXPECT_EQ(Reply.m_Response.m_ErrorText, Case.m_szError);
        EXPECT_FALSE(Reply.m_bBodyOk);
        EXPECT_FALSE(Reply.m_Response.IsBodyComplete());
    }
}

TEST(HttpResponseTest, ManySmallChunksStillStopAtTheCap)
{
    // 17 MiB in chunks of 1 MiB: refused once the sum passes 16 MiB.
    std::string strReply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // 1u << 20 is 1048576 bytes, which the chunk header below writes as 100000 in hexadecimal. No
    // chunk is too large by itself, so only a running sum can catch this: sixteen chunks reach the
    // cap exactly and the seventeenth passes it.
    const std::string strChunk(1u << 20, 'x');
    for (int i = 0; i < 17; ++i)
        strReply += "100000\r\n" + strChunk + "\r\n";
    strReply += "0\r\n\r\n";
    SParsed Reply(strReply);
    EXPECT_EQ(Reply.m_Response.m_ErrorText, "Error: Reply body over 16 MiB");
    EXPECT_FALSE(Reply.m_bBodyOk);
}

TEST(HttpClientTest, FormTextIsPercentEncodedBothWays)
{
    struct SCase
    {
        const char* m_szText;
        const char* m_szEncoded;
    };
    // A space becomes a plus, so a real plus has to go out as %2B or decoding would turn it into a
    // space. Text beyond ASCII is encoded byte by byte: the two UTF-8 bytes C3 A9 give %C3%A9.
    const SCase Cases[] = {
        {"Ping", "Ping"},
        {"a b", "a+b"},
        {"x&y=z", "x%26y%3Dz"},
        {"100%", "100%25"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"1+1", "1%2B1"},
        {"line\r\nnext", "line%0D%0Anext"},
        {"-._~", "-._~"},
        {"", ""},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szText);
        EXPECT_EQ(CHttpClient::EncodeFormText(Case.m_szText), Case.m_szEncoded);
        CString strDecoded;
        EXPECT_TRUE(CHttpClient::DecodeFormText(Case.m_szEncoded, strDecoded));
        EXPECT_EQ(strDecoded, Case.m_szText);
    }
    CString strDecoded;
    // A percent sign needs two hexadecimal digits after it: the first text ends too soon, the
    // second has none.
    EXPECT_FALSE(CHttpClient::DecodeFormText("%4", strDecoded));
    EXPECT_FALSE(CHttpClient::DecodeFormText("%zz", strDecoded));
}

// googletest builds a new fixture for each test, so no manager is shared between tests. As a
// member it also outlives the clients, which are locals of the test bodies and are given its
// address.
class HttpLoopbackTest : public ::testing::Test
{
protected:
    Base::CWin32NetworkManager m_NetworkManager;
};

TEST_F(HttpLoopbackTest, PostSendsTheFormRequestExactly)
{
    struct SCase
    {
        const char* m_szAgent;
        const char* m_szProduct;
        const char* m_szAgentLine;
    };
    // The slash is written only when there is a product, and without an agent the whole field is
    // left out.
    const SCase Cases[] = {
        {"", "", ""},
        {"U", "P", "User-Agent: U/P\r\n"},
        {"U", "", "User-Agent: U\r\n"},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szAgent);
        // A new server for each case, so the list of requests checked below holds just this one.
        CLoopbackServer Server(CLoopbackServer::Reply(CLoopbackServer::Ok("Pong")));
        CHttpClient Client(&m_NetworkManager);
        Client.SetUserAgent(Case.m_szAgent, Case.m_szProduct);
        Client.SetTimeout(2000);
        ASSERT_TRUE(Client.Connect(Server.GetHost()));
        {
            CHttpResponse Response;
            Client.Post(Response, "a/b.py", Texts({"Function", "X"}), Texts({"Ping", "1"}));
            EXPECT_FALSE(Response.m_bTimedOut);
            CString strBody;
            EXPECT_TRUE(Response.ReadBody(strBody, 100));
            EXPECT_EQ(strBody, "Pong");
        }
        const std::vector<std::string> Requests = Server.GetRequests();
        ASSERT_EQ(Requests.size(), 1u);
        // Compared byte for byte, down to the missing space after "Content-Type:". The length 17
        // is that of the form text: 13 for Function=Ping, 1 for the ampersand and 3 for X=1.
        EXPECT_EQ(Requests[0],
                  "POST /a/b.py HTTP/1.1\r\nHost: " + Server.GetHost() + "\r\n" +
                      Case.m_szAgentLine +
                      "Content-Length: 17\r\nContent-Type:application/x-www-form-urlencoded\r\n\r\n"
                      "Function=Ping&X=1");
    }
}

TEST_F(HttpLoopbackTest, GetSendsOnlyTheHostField)
{
    CLoopbackServer Server(CLoopbackServer::Reply(CLoopbackServer::Ok("x")));
    CHttpClient Client(&m_NetworkManager);
    Client.SetTimeout(2000);
    ASSERT_TRUE(Client.Connect(Server.GetHost()));
    {
        CHttpResponse Response;
        Client.Get(Response, "index.html");
        EXPECT_EQ(Response.GetStatusCode(), 200);
    }
    ASSERT_EQ(Server.GetRequests().size(), 1u);
    // This client was given no agent, so no User-Agent line is expected; a Get has no body and
    // sends no Content-Length either.
    EXPECT_EQ(Server.GetRequests()[0],
              "GET /index.html HTTP/1.1\r\nHost: " + Server.GetHost() + "\r\n\r\n");
}

TEST_F(HttpLoopbackTest, RequestTextsWithLineBreaksAreRefused)
{
    CLoopbackServer Server(CLoopbackServer::Reply(CLoopbackServer::Ok("x")), 1000);
    CHttpClient Client(&m_NetworkManager);
    // A line break inside the host, the path or the agent would end its header line early and turn
    // the rest into a field of its own. Connect refuses such a host itself; the other two are
    // refused by Post.
    EXPECT_FALSE(Client.Connect("127.0.0.1\r\nX: 1"));
    Client.Disconnect();
    ASSERT_TRUE(Client.Connect(Server.GetHost()));
    CHttpResponse Response;
    Client.Post(Response, "a\r\nX: 1", Texts({}), Texts({}));
    EXPECT_EQ(Response.m_ErrorText, "Error: Bad request text");
    // A bare line feed is enough to be refused. The path is now a plain "a", so the agent alone
    // causes the error.
    Client.SetUserAgent("U\nX: 1", "P");
    Client.Post(Response, "a", Texts({}), Texts({}));
    EXPECT_EQ(Response.m_ErrorText, "Error: Bad request text");
    // The refusal comes before anything is sent, so the server has recorded no request.
    EXPECT_TRUE(Server.GetRequests().empty());
}

TEST_F(HttpLoopbackTest, AReplyInSeveralPiecesIsReadWhole)
{
    CLoopbackServer Server(
        [](CLoopbackConnection& _Connection)
        {
            std::string strHeader, strBody;
            if (!_Connection.ReadRequest(strHeader, strBody))
                return;
            // The cuts fall where a reader that takes one receive for one line would fail: inside
            // the status code, inside a field name, and between a chunk's data and its line end.
            for (const char* szPiece :
                 {"HTTP/1.1 20", "0 OK\r\nTransfer-Enc", "oding: chunked\r\n\r\n2\r\nPo",
                  "\r\n2\r\nng\r\n0\r\n\r\n"})
            {
                _Connection.Send(szPiece);
                // Without the pause TCP may join the pieces into one receive, and the test would
                // prove nothing. 30 ms stays far below the client's time-out of 500.
                CLoopbackConnection::Sleep(30);
            }
        });
    CHttpClient Client(&m_NetworkManager);
    Client.SetTimeout(500);
    ASSERT_TRUE(Client.Connect(Server.GetHost()));
    CHttpResponse Response;
    Client.Post(Response, "s", Texts({"Function"}), Texts({"Ping"}));
    ASSERT_FALSE(Response.m_bTimedOut);
    EXPECT_EQ(Response.GetStatusCode(), 200);
    CString strBody;
    EXPECT_TRUE(Response.ReadBody(strBody, 100)) << Response.m_ErrorText;
    EXPECT_EQ(strBody, "Pong");
}

TEST_F(HttpLoopbackTest, ALateReplyTimesOut)
{
    CLoopbackServer Server(
        [](CLoopbackConnection& _Connection)
        {
            std::string strHeader, strBody;
            if (!_Connection.ReadRequest(strHeader, strBody))
                return;
            // Four times the client's time-out of 100 ms, so the answer does come, but too late.
            CLoopbackConnection::Sleep(400);
            _Connection.Send(CLoopbackServer::Ok("Pong"));
        });
    for (bool bGet : {false, true})
    {
        CHttpClient Client(&m_NetworkManager);
        Client.SetTimeout(100);
        ASSERT_TRUE(Client.Connect(Server.GetHost()));
        CHttpResponse Response;
        Ask(Client, Response, bGet);
        EXPECT_TRUE(Response.m_bTimedOut);
        // No status line has arrived, so the code is still 0.
        EXPECT_EQ(Response.GetStatusCode(), 0);
        // The two requests report the time differently: after a time-out Get leaves -1, while Post
        // gives the time it waited, at least the 100 ms set above.
        if (bGet)
            EXPECT_EQ(Response.m_ElapsedTime, -1);
        else
            EXPECT_GE(Response.m_ElapsedTime, 100);
    }
}

TEST_F(HttpLoopbackTest, AServerThatClosesEarlyEndsTheRequestWithAnError)
{
    // The server closes before the first byte, in the middle of a header field, and 6 bytes short
    // of a body announced as 10.
    const char* Replies[] = {"", "HTTP/1.1 200 OK\r\nContent-Le",
                             "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nPong"};
    for (const char* szReply : Replies)
    {
        SCOPED_TRACE(szReply);
        CLoopbackServer Server(CLoopbackServer::Reply(szReply));
        CHttpClient Client(&m_NetworkManager);
        Client.SetTimeout(1000);
        ASSERT_TRUE(Client.Connect(Server.GetHost()));
        const uint64_t Start = Base::GetTimeInMilliseconds();
        CHttpResponse Response;
        Client.Post(Response, "x", Texts({"Function"}), Texts({"Ping"}));
        CString strBody;
        EXPECT_FALSE(Response.ReadBody(strBody, 100));
        // Checked after ReadBody, since the third reply has a whole header and falls short only in
        // its body.
        EXPECT_FALSE(Response.m_ErrorText.empty());
        EXPECT_FALSE(Response.m_bTimedOut);
        // The close is seen at once, not after the time-out.
        EXPECT_LT(Base::GetTimeInMilliseconds() - Start, 900u);
    }
}

TEST_F(HttpLoopbackTest, AConnectionResetBeforeTheReplyEndsTheWaitAsAnError)
{
    CLoopbackServer Server(
        [](CLoopbackConnection& _Connection)
        {
            std::string strHeader, strBody;
            // The request is read first, so the reset takes the place of the reply.
            if (_Connection.ReadRequest(strHeader, strBody))
                _Connection.ResetOnClose();
        });
    for (bool bGet : {false, true})
    {
        SCOPED_TRACE(bGet ? "Get" : "Post");
        CHttpClient Client(&m_NetworkManager);
        // Long enough that the reset, not the time-out, is what ends the wait.
        Client.SetTimeout(3000);
        ASSERT_TRUE(Client.Connect(Server.GetHost()));
        // Has to exist before the request, because the socket error is reported while the request
        // runs.
        TestSupport::CAssertionRecorder Recorder;
        CHttpResponse Response;
        Ask(Client, Response, bGet);
        EXPECT_FALSE(Response.m_bTimedOut);
        EXPECT_EQ(Response.m_ErrorText, "Error: Connection closed");
        EXPECT_TRUE(Recorder.Contains("Socket Error #"));
    }
}

TEST_F(HttpLoopbackTest, ASlowDripReplyStopsAtTheReplyTimeLimit)
{
    CLoopbackServer Server(
        [](CLoopbackConnection& _Connection)
        {
            std::string strHeader, strBody;
            if (!_Connection.ReadRequest(strHeader, strBody))
                return;
            _Connection.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            // A chunk every 20 ms keeps the 200 ms time-out from running out, so only the limit on
            // the whole reply, 300 ms, can end the reading. Left alone, the drip would last about
            // 200 * 20 = 4000 ms.
            for (int i = 0; i < 200 && !_Connection.IsStopping(); ++i)
            {
                _Connection.Send("1\r\nx\r\n");
                CLoopbackConnection::Sleep(20);
            }
        },
        3000);
    CHttpClient Client(&m_NetworkManager);
    Client.SetTimeout(200);
    Client.SetReplyTimeLimit(300);
    ASSERT_TRUE(Client.Connect(Server.GetHost()));
    const uint64_t Start = Base::GetTimeInMilliseconds();
    CHttpResponse Response;
    Client.Post(Response, "x", Texts({}), Texts({}));
    CString strBody;
    EXPECT_FALSE(Response.ReadBody(strBody, CHttpResponse::MaxBodySize));
    // Leaves a slow machine ample room above the 300 ms limit, yet stays well below the 4000 ms of
    // the full drip.
    EXPECT_LT(Base::GetTimeInMilliseconds() - Start, 1500u);
}

// Counts the readiness tests of its sockets.
class CWaitCountingNetworkManager : public Base::CWin32NetworkManager
{
public:
    // Counts into the manager's own number through a reference, since the test sees the manager
    // but not the socket. The manager must therefore outlive its sockets.
    class CSocket : public Base::CWin32Socket
    {
    public:
        CSocket(const CString& _strHost, int32_t _Port, uint64_t& _uWaits)
            : CWin32Socket(_strHost, _Port), m_uWaits(_uWaits)
        {
        }
        bool IsDataAvailable() const override
        {
            // Allowed in a const method, because the reference is const here but the number it
            // refers to is not.
            ++m_uWaits;
            return CWin32Socket::IsDataAvailable();
        }

    private:
        uint64_t& m_uWaits;
    };
    // The client gets its socket from the manager it was given, so this override is enough to put
    // the counting socket to work.
    Base::CSocket* CreateSocket(const CString& _strHost, int32_t _Port) override
    {
        return new CSocket(_strHost, _Port, m_uWaits);
    }
    uint64_t m_uWaits = 0;
};

// The caller's deadline ends the wait for the answer, also when it comes
// before the time-out: nothing is left to wait for, so nothing spins on.
TEST(HttpClientDeadline, TheCallersDeadlineEndsTheWaitAsATimeOut)
{
    CLoopbackServer Server(
        [](CLoopbackConnection& _Connection)
        {
            std::string strHeader, strBody;
            // Silent for longer than both the time-out of 700 ms and the deadline of 100 ms, so no
            // reply can end the wait.
            if (_Connection.ReadRequest(strHeader, strBody))
                CLoopbackConnection::Sleep(1500);
        },
        3000);
    for (bool bGet : {false, true})
    {
        SCOPED_TRACE(bGet ? "Get" : "Post");
        CWaitCountingNetworkManager Manager;
        CHttpClient Client(&Manager);
        Client.SetTimeout(700);
        // A deadline is a point in time, not a length. It is set before Connect, so connecting
        // uses up part of the 100 ms.
        Client.SetDeadline(Base::GetTimeInMilliseconds() + 100);
        ASSERT_TRUE(Client.Connect(Server.GetHost()));
        CHttpResponse Response;
        Ask(Client, Response, bGet);
        EXPECT_TRUE(Response.m_bTimedOut);
        // Each test waits up to the socket's time-out: a handful fill 100 ms.
        EXPECT_LT(Manager.m_uWaits, 50u);
    }
}

TEST(SocketTest, WaitsOnlyForTheTimeOutAndSeesPendingData)
{
    CLoopbackServer Server(
        [](CLoopbackConnection& _Connection)
        {
            // Longer than the two waits of about 200 ms that the test makes first, and shorter
            // than the 2000 ms it allows afterwards.
            CLoopbackConnection::Sleep(800);
            _Connection.Send("x");
            // Keeps the connection open while the test reads the byte.
            CLoopbackConnection::Sleep(300);
        });
    Base::CWin32NetworkManager Manager;
    ASSERT_TRUE(Manager.Init());
    Base::CSocket* pSocket = Manager.CreateSocket("127.0.0.1", Server.GetPort());
    ASSERT_TRUE(pSocket->Connect());
    EXPECT_EQ(pSocket->GetTimeout(), 200);
    const uint64_t Start = Base::GetTimeInMilliseconds();
    EXPECT_FALSE(pSocket->IsDataAvailable());
    // 190 rather than 200 allows for a coarse timer.
    EXPECT_GE(Base::GetTimeInMilliseconds() - Start, 190u);
    // GetSize waits for data too. It gives 0 when none comes within the time-out and UnknownSize
    // once some is pending, as a connection cannot tell its length in advance.
    EXPECT_EQ(pSocket->GetSize(), 0u);
    pSocket->SetTimeout(2000);
    EXPECT_EQ(pSocket->GetSize(), Base::CStream::UnknownSize);
    Base::CBuffer Buffer;
    // Returns what has arrived, not what was asked for: 1 byte of 16.
    EXPECT_EQ(pSocket->Receive(&Buffer, 16), 1);
    EXPECT_EQ(Buffer.GetSize(), 1u);
    pSocket->Close();
    Manager.ReleaseSocket(pSocket);
}

TEST(SocketTest, ARefusedConnectionOrAReceiveErrorFailsQuietlyOrLogs)
{
    Base::CWin32NetworkManager Manager;
    int Port = 0;
    {
        // Lives only for this block and serves to find a port on which nothing listens once it is
        // gone.
        CLoopbackServer Closed(nullptr, 0);
        Port = Closed.GetPort();
    }
    Base::CSocket* pSocket = Manager.CreateSocket("127.0.0.1", Port);
    EXPECT_FALSE(pSocket->Connect());
    // Starts after the refused Connect, so the error it records comes from Receive.
    TestSupport::CAssertionRecorder Recorder;
    Base::CBuffer Buffer(8);
    // The socket never connected, so receiving fails with -1 and leaves the buffer empty.
    EXPECT_EQ(pSocket->Receive(&Buffer, 8), -1);
    EXPECT_TRUE(Buffer.IsEmpty());
    EXPECT_TRUE(Recorder.Contains("Socket Error #"));
    pSocket->Close();
    Manager.ReleaseSocket(pSocket);
}

// Counts its own deletion.
class CCountedSocket : public Base::CWin32Socket
{
public:
    // The address is never used, as no test connects this socket. The counter belongs to the test,
    // so it can still be read after the object is gone.
    CCountedSocket(int& _Deleted) : CWin32Socket("127.0.0.1", 1), m_Deleted(_Deleted) {}
    ~CCountedSocket() override { ++m_Deleted; }

private:
    int& m_Deleted;
};

TEST(SocketTest, ReleaseWaitsUntilNoReaderUsesTheSocket)
{
    Base::CWin32NetworkManager Manager;
    int Deleted = 0;
    auto* pSocket = new CCountedSocket(Deleted);
    {
        // Marks the socket as in use for as long as the reader lives.
        Base::CStreamReader Reader(pSocket);
        // Deletes nothing while the reader is there, and the request is not remembered: the owner
        // has to release the socket again afterwards, as done below.
        Manager.ReleaseSocket(pSocket);
        EXPECT_EQ(Deleted, 0);
    }
    Manager.ReleaseSocket(pSocket);
    EXPECT_EQ(Deleted, 1);
    // A null socket is accepted and ignored.
    Manager.ReleaseSocket(nullptr);
}
} // namespace
