#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/CRC32.h"
#include "base/HttpClient.h"
#include "base/NetworkManager.h"
#include "base/Socket.h"
#include "engine/app/AutoUpdater.h"
#include "engine/app/CreateStates.h"
#include "engine/app/ReplyCollector.h"
#include "engine/app/ServiceManager.h"
#include "tests/engine/app/AppTestSupport.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"

using TestSupport::CLoopbackConnection;
using TestSupport::CLoopbackServer;

namespace AppTest
{
namespace
{
// Counts the sockets asked for, so a test can tell nothing was sent.
class CCountingNetworkManager : public Base::CWin32NetworkManager
{
public:
    Base::CSocket* CreateSocket(const Base::CString& _strHost, int32_t _Port) override
    {
        ++m_Created;
        return CWin32NetworkManager::CreateSocket(_strHost, _Port);
    }
    int m_Created = 0;
};

std::string ReadFile(const std::string& _strPath)
{
    std::ifstream File(_strPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
}

class WebServiceTest : public ::testing::Test
{
protected:
    std::unique_ptr<Engine::CServiceManager> MakeManager(const std::string& _strHost,
                                                         uint32_t _Timeout = 1000)
    {
        auto pManager = std::make_unique<Engine::CServiceManager>(
            &m_Network, _strHost, Engine::CServiceManager::DefaultPath);
        pManager->SetTimeout(_Timeout);
        pManager->SetProductInfo("Ostravel", "1.3.1");
        return pManager;
    }
    CCountingNetworkManager m_Network;
};

TEST_F(WebServiceTest, PingCountsOnlyAnExactPongThatCameInTime)
{
    struct SCase
    {
        std::string m_strReply;
        bool m_bAvailable;
    };
    const std::vector<SCase> Cases = {
        {CLoopbackServer::Ok("Pong"), true},
        {CLoopbackServer::Ok("Pong\r\nmore"), true},
        {CLoopbackServer::Ok("pong"), false},
        {CLoopbackServer::Ok("PONG"), false},
        {CLoopbackServer::Ok("Pong", 503), false},
        {CLoopbackServer::Ok(""), false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nPong", false},
        // Only the first line is read, and of a long line only the start.
        {CLoopbackServer::Ok("Pong " + std::string(5000, 'x')), true},
        {CLoopbackServer::Ok("Pong\r\n" + std::string(5000, 'x')), true},
        {CLoopbackServer::Ok("Pong" + std::string(5000, 'x')), false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 9000\r\n\r\nPong\r\n", true},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_strReply.substr(0, 80));
        CLoopbackServer Server(CLoopbackServer::Reply(Case.m_strReply));
        std::unique_ptr<Engine::CServiceManager> pManager = MakeManager(Server.GetHost());
        const uint32_t Elapsed = pManager->Ping();
        EXPECT_EQ(Elapsed != Engine::CServiceManager::Failed, Case.m_bAvailable);
        if (Case.m_bAvailable)
        {
            EXPECT_LT(Elapsed, pManager->GetTimeout());
        }
        ASSERT_EQ(Server.GetRequests().size(), 1u);
        const std::string strRequest = Server.GetRequests()[0];
        EXPECT_NE(strRequest.find("POST /games/tyx/services/service.py HTTP/1.1\r\n"),
                  std::string::npos);
        EXPECT_NE(strRequest.find("User-Agent: Ostravel/1.3.1\r\n"), std::string::npos);
        EXPECT_EQ(strRequest.substr(strRequest.size() - 13), "Function=Ping");
    }
}

TEST_F(WebServiceTest, ALatePongIsIgnored)
{
    CLoopbackServer Server(
        [](CLoopbackConnection& _Connection)
        {
            std::string strHeader, strBody;
            if (!_Connection.ReadRequest(strHeader, strBody))
                return;
            CLoopbackConnection::Sleep(300);
            _Connection.Send(CLoopbackServer::Ok("Pong"));
        });
    std::unique_ptr<Engine::CServiceManager> pManager = MakeManager(Server.GetHost(), 100);
    EXPECT_EQ(pManager->Ping(), Engine::CServiceManager::Failed);
}

int64_t MillisecondsSince(std::chrono::steady_clock::time_point _Start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - _Start)
        .count();
}

// A reply dripping in a byte at a time never lets a read time out: the call
// still ends at its time-out and the margin. The drip lasts many times that
// bound, and the server tells whether its reply was all out when the call
// returned: no clock is read, so a loaded machine does not fail the test.
TEST_F(WebServiceTest, PingOnASlowDripReplyReturnsWithinItsTimeOutAndTheMargin)
{
    // Some seconds of drip, well within the server's life: a call that
    // waited for it would take the whole reply.
    const std::string strPong = CLoopbackServer::Ok("Pong" + std::string(100, ' '));
    std::atomic<int> RepliesOut{0};
    // The header dripping too, or sent at once and then only the body.
    const auto Dripping = [&RepliesOut, strPong](bool _bHeaderAtOnce) -> CLoopbackServer::Handler
    {
        return [&RepliesOut, strPong, _bHeaderAtOnce](CLoopbackConnection& _Connection)
        {
            std::string strHeader, strBody;
            if (!_Connection.ReadRequest(strHeader, strBody))
                return;
            size_t i = 0;
            if (_bHeaderAtOnce)
            {
                i = strPong.find("\r\n\r\n") + 4;
                _Connection.Send(strPong.substr(0, i));
            }
            for (; i < strPong.size() && !_Connection.IsStopping(); ++i)
            {
                _Connection.Send(strPong.substr(i, 1));
                CLoopbackConnection::Sleep(25);
            }
            if (i == strPong.size())
                ++RepliesOut;
        };
    };
    for (const bool bHeaderAtOnce : {false, true})
    {
        CLoopbackServer Server(Dripping(bHeaderAtOnce));
        std::unique_ptr<Engine::CServiceManager> pManager = MakeManager(Server.GetHost(), 300);
        EXPECT_EQ(pManager->Ping(), Engine::CServiceManager::Failed) << bHeaderAtOnce;
        EXPECT_EQ(RepliesOut.load(), 0) << bHeaderAtOnce;
        // The time-out given to the call wins over the manager's, which
        // would wait for the whole reply (and take it).
        std::unique_ptr<Engine::CServiceManager> pPatient = MakeManager(Server.GetHost(), 60000);
        EXPECT_EQ(pPatient->Ping(100), Engine::CServiceManager::Failed) << bHeaderAtOnce;
        EXPECT_EQ(RepliesOut.load(), 0) << bHeaderAtOnce;
    }
}

TEST_F(WebServiceTest, OnlyAFalseInAnyCaseMakesTheVersionOutOfDate)
{
    struct SCase
    {
        std::string m_strReply;
        bool m_bUpToDate;
    };
    const std::vector<SCase> Cases = {
        {CLoopbackServer::Ok("FALSE"), false},
        {CLoopbackServer::Ok("false\r\nrest of the line"), false},
        {CLoopbackServer::Ok("FaLsE more"), false},
        {CLoopbackServer::Ok("TRUE"), true},
        {CLoopbackServer::Ok(""), true},
        {CLoopbackServer::Ok("FALSE", 500), true},
        {"HTTP/1.1 200 OK\r\nBroken\r\n\r\nFALSE", true},
        {CLoopbackServer::Ok("FALSE\r\n" + std::string(5000, 'x')), false},
        {CLoopbackServer::Ok("false " + std::string(5000, ' ')), false},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_strReply.substr(0, 80));
        CLoopbackServer Server(CLoopbackServer::Reply(Case.m_strReply));
        std::unique_ptr<Engine::CServiceManager> pManager = MakeManager(Server.GetHost());
        EXPECT_EQ(pManager->IsUpToDate("1.3 beta&x"), Case.m_bUpToDate);
        ASSERT_EQ(Server.GetRequests().size(), 1u);
        const std::string strRequest = Server.GetRequests()[0];
        EXPECT_NE(strRequest.find(
                      "\r\n\r\nFunction=IsUpToDate&Version=1.3+beta%26x&ProductName=Ostravel"),
                  std::string::npos);
    }
}

TEST_F(WebServiceTest, NoHostMeansNothingIsSent)
{
    CLogRecorder Log;
    std::unique_ptr<Engine::CServiceManager> pManager = MakeManager("");
    EXPECT_FALSE(pManager->IsEnabled());
    EXPECT_EQ(pManager->Ping(), Engine::CServiceManager::Failed);
    EXPECT_TRUE(pManager->IsUpToDate("1.3.1"));
    Engine::CAutoUpdater Updater;
    Updater.Start(pManager.get());
    EXPECT_EQ(Updater.GetHttpClient(), nullptr);
    EXPECT_EQ(m_Network.m_Created, 0);
    EXPECT_EQ(Log.Count("Web service is off: no service host is set"), 1u);
}

TEST_F(WebServiceTest, NoConnectionMeansUnavailableAndUpToDate)
{
    int Port = 0;
    {
        CLoopbackServer Closed(nullptr, 0);
        Port = Closed.GetPort();
    }
    std::unique_ptr<Engine::CServiceManager> pManager =
        MakeManager("127.0.0.1:" + std::to_string(Port));
    EXPECT_EQ(pManager->Ping(), Engine::CServiceManager::Failed);
    EXPECT_TRUE(pManager->IsUpToDate("1.3.1"));

    // The updater stays active without client or state; a second start does nothing.
    Engine::CAutoUpdater Updater;
    Updater.Start(pManager.get());
    EXPECT_TRUE(Updater.IsActive());
    EXPECT_EQ(Updater.GetHttpClient(), nullptr);
    EXPECT_EQ(Updater.GetCurrentState(), nullptr);
    const int Created = m_Network.m_Created;
    Updater.Start(pManager.get());
    EXPECT_EQ(m_Network.m_Created, Created);
}

// A listener on loopback that never accepts, its queue already full: the
// system drops a further connection's request, so that connection is
// neither made nor refused, as with a host that does not answer.
class CSilentListener
{
public:
    CSilentListener()
    {
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        socklen_t Length = sizeof(Address);
        if (m_Listener < 0 || bind(m_Listener, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0 ||
            listen(m_Listener, 0) != 0 || getsockname(m_Listener, reinterpret_cast<sockaddr*>(&Address), &Length) != 0)
            return;
        m_Port = ntohs(Address.sin_port);
        // A queue of length 0 holds one connection; the others wait unanswered.
        for (int i = 0; i < 3; ++i)
        {
            const int Client = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            connect(Client, reinterpret_cast<sockaddr*>(&Address), sizeof(Address));
            m_Clients.push_back(Client);
        }
        CLoopbackConnection::Sleep(50);
    }
    ~CSilentListener()
    {
        for (int Client : m_Clients)
            close(Client);
        if (m_Listener >= 0)
            close(m_Listener);
    }
    CSilentListener(const CSilentListener&) = delete;
    CSilentListener& operator=(const CSilentListener&) = delete;

    int GetPort() const { return m_Port; }

private:
    int m_Listener = -1;
    int m_Port = 0;
    std::vector<int> m_Clients;
};

TEST_F(WebServiceTest, TheUpdaterConnectsOverFramesAndGivesUpAtItsLimit)
{
    CSilentListener Silent;
    ASSERT_NE(Silent.GetPort(), 0);
    std::unique_ptr<Engine::CServiceManager> pManager =
        MakeManager("127.0.0.1:" + std::to_string(Silent.GetPort()));
    Engine::CAutoUpdater Updater;
    constexpr int32_t kLimit = 500;
    Updater.SetConnectTimeLimit(kLimit);
    Updater.SetConnectTimeLimit(0);
    Updater.SetConnectTimeLimit(-5);
    const auto Start = std::chrono::steady_clock::now();
    Updater.Start(pManager.get());
    const int64_t StartTook = MillisecondsSince(Start);
    EXPECT_LT(StartTook, 100);
    ASSERT_TRUE(Updater.IsConnecting());
    int64_t Slowest = StartTook;
    int Frames = 0;
    int SlowFrames = 0;
    while (Updater.IsConnecting() && MillisecondsSince(Start) < 10 * kLimit)
    {
        const auto Frame = std::chrono::steady_clock::now();
        Updater.Update(0.016f);
        const int64_t Took = MillisecondsSince(Frame);
        Slowest = std::max(Slowest, Took);
        SlowFrames += Took >= 10 ? 1 : 0;
        ++Frames;
        CLoopbackConnection::Sleep(2);
    }
    const int64_t Elapsed = MillisecondsSince(Start);
    // The limit holds, set once: a limit of 0 or less was refused.
    EXPECT_FALSE(Updater.IsConnecting());
    EXPECT_GE(Elapsed, kLimit);
    EXPECT_LT(Elapsed, kLimit + 300);
    EXPECT_EQ(Updater.GetHttpClient(), nullptr);
    EXPECT_EQ(Updater.GetCurrentState(), nullptr);
    EXPECT_TRUE(Updater.IsActive());
    // Waiting in one frame would have taken the whole limit. Under a loaded
    // machine's scheduler a frame may lose the processor for a while.
    EXPECT_GT(Frames, 20);
    EXPECT_LE(SlowFrames, std::max(1, Frames / 50));
    EXPECT_LT(Slowest, 100);
}

// A service that answers "GetVersionInfo" and "GetFile" on one connection.
struct SUpdateService
{
    std::string m_strVersionInfo;
    std::string m_strFileReply;
    // The connection ends after the file's reply, whole or not.
    bool m_bCloseAfterFile = false;
    // Milliseconds between the file reply's pieces; 0 sends it at once.
    int m_iDripEvery = 0;
    size_t m_uDripSize = 1;
};

class AutoUpdaterTest : public WebServiceTest
{
protected:
    // The file's reply sent 15 bytes at a time: downloaded whole, with the
    // version's reply and the file's each parsed about once.
    void DownloadInPieces(const std::string& _strReply, const std::string& _strContent)
    {
        SUpdateService Service{VersionInfo("m.bhs"), _strReply};
        Service.m_iDripEvery = 1;
        Service.m_uDripSize = 15;
        Run(Service);
        ASSERT_EQ(m_pUpdater->GetStateCode(), Engine::AutoUpdateState::Finished);
        EXPECT_EQ(ReadFile(m_Folder.Join("downloaded.bhsmasterfile")), _strContent);
        EXPECT_LE(m_pUpdater->GetReplyBytesParsed(), uint64_t(3 * _strReply.size()));
    }

    // Runs the updater until it stops changing state, and records the codes
    // its result event raised.
    void Run(const SUpdateService& _Service, int _TimeLimit = 10000)
    {
        m_pServer = std::make_unique<CLoopbackServer>(
            [_Service](CLoopbackConnection& _Connection)
            {
                std::string strHeader, strBody;
                while (_Connection.ReadRequest(strHeader, strBody))
                {
                    if (strBody.find("Function=GetVersionInfo") == 0)
                        _Connection.Send(_Service.m_strVersionInfo);
                    else if (strBody.find("Function=GetFile") == 0)
                    {
                        for (size_t i = 0; _Service.m_iDripEvery > 0 && i < _Service.m_strFileReply.size() &&
                                           !_Connection.IsStopping();
                             i += _Service.m_uDripSize)
                        {
                            _Connection.Send(_Service.m_strFileReply.substr(i, _Service.m_uDripSize));
                            CLoopbackConnection::Sleep(_Service.m_iDripEvery);
                        }
                        if (_Service.m_iDripEvery == 0)
                            _Connection.Send(_Service.m_strFileReply);
                        if (_Service.m_bCloseAfterFile)
                            return;
                    }
                }
            });
        m_pManager = std::make_unique<Engine::CServiceManager>(
            &m_Network, m_pServer->GetHost(), Engine::CServiceManager::DefaultPath);
        m_pManager->SetProductInfo("Ostravel", "1.3.1");
        m_pUpdater = std::make_unique<Engine::CAutoUpdater>();
        const std::string strFolder = m_strDownloadFolder.empty() ? m_Folder.GetPath() : m_strDownloadFolder;
        m_pUpdater->SetDownloadFolder(Base::CDirName(Base::CString(strFolder + "/")));
        m_Subscriber.Set(this, &AutoUpdaterTest::OnResult);
        m_pUpdater->SubscribeResult(&m_Subscriber);
        m_pUpdater->Start(m_pManager.get());
        // Frames never wait on the network: between them the server has
        // time to answer, as it would while the game draws.
        const auto Start = std::chrono::steady_clock::now();
        m_SlowestFrame = 0;
        m_SlowFrames = 0;
        m_Frames = 0;
        while (MillisecondsSince(Start) < _TimeLimit &&
               m_pUpdater->GetStateCode() != Engine::AutoUpdateState::Error &&
               m_pUpdater->GetStateCode() != Engine::AutoUpdateState::Finished)
        {
            const auto Frame = std::chrono::steady_clock::now();
            m_pUpdater->Update(0.016f);
            const int64_t Took = MillisecondsSince(Frame);
            // The frame that ends the download writes and syncs the file:
            // a disk's wait, not the network's, and not what is timed here.
            if (m_pUpdater->GetStateCode() == Engine::AutoUpdateState::Finished)
                break;
            m_SlowestFrame = std::max(m_SlowestFrame, Took);
            m_SlowFrames += Took >= 10 ? 1 : 0;
            ++m_Frames;
            CLoopbackConnection::Sleep(2);
        }
        m_pUpdater->UnsubscribeResult(&m_Subscriber);
    }
    void TearDown() override { m_pUpdater.reset(); }
    void OnResult(int32_t _Code) { m_Codes.push_back(_Code); }

    std::vector<std::string> ListFolder() const
    {
        std::vector<std::string> Names;
        for (const auto& Entry : std::filesystem::directory_iterator(m_Folder.GetPath()))
            Names.push_back(Entry.path().filename().string());
        return Names;
    }

    static std::string VersionInfo(const std::string& _strName)
    {
        return CLoopbackServer::Ok(std::to_string(Base::CCRCString(_strName.c_str()).GetValue()) +
                                   " " + _strName);
    }

    TestSupport::CTempDir m_Folder;
    // Where the download goes instead of m_Folder, when set.
    std::string m_strDownloadFolder;
    int64_t m_SlowestFrame = 0;
    int m_SlowFrames = 0;
    int m_Frames = 0;
    std::unique_ptr<CLoopbackServer> m_pServer;
    std::unique_ptr<Engine::CServiceManager> m_pManager;
    std::unique_ptr<Engine::CAutoUpdater> m_pUpdater;
    std::vector<int32_t> m_Codes;
    Base::CEventMemberSubscriber<AutoUpdaterTest, void(int32_t)> m_Subscriber;
};

TEST_F(AutoUpdaterTest, AMatchingNameIsDownloadedOnceAndRenamedWhenComplete)
{
    std::string strContent;
    for (int i = 0; i < 3000; ++i)
        strContent += static_cast<char>('a' + i % 26);
    Run({VersionInfo("master_2.bhs"), CLoopbackServer::Ok(strContent)});
    EXPECT_EQ(m_Codes, (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(m_pUpdater->GetStateCode(), Engine::AutoUpdateState::Finished);
    EXPECT_EQ(m_pUpdater->GetFileName().GetFullFileName(), "master_2.bhs");
    EXPECT_EQ(ListFolder(), std::vector<std::string>{"downloaded.bhsmasterfile"});
    EXPECT_EQ(ReadFile(m_Folder.Join("downloaded.bhsmasterfile")), strContent);
    const std::vector<std::string> Requests = m_pServer->GetRequests();
    ASSERT_EQ(Requests.size(), 2u);
    EXPECT_NE(Requests[0].find("\r\n\r\nFunction=GetVersionInfo&ProductName=Ostravel"),
              std::string::npos);
    EXPECT_NE(
        Requests[1].find("\r\n\r\nFunction=GetFile&ProductName=Ostravel&FileName=master_2.bhs"),
        std::string::npos);

    // The finished updater writes nothing more.
    std::filesystem::remove(m_Folder.Join("downloaded.bhsmasterfile"));
    for (int i = 0; i < 5; ++i)
        m_pUpdater->Update(0.016f);
    EXPECT_EQ(m_pServer->GetRequests().size(), 2u);
    EXPECT_TRUE(ListFolder().empty());
    EXPECT_EQ(m_Codes.size(), 3u);
}

TEST_F(AutoUpdaterTest, FramesStayShortWhileTheDownloadTrickles)
{
    SUpdateService Service{VersionInfo("m.bhs"), ""};
    const std::string strContent = "trickled master file";
    Service.m_strFileReply = CLoopbackServer::Ok(strContent);
    Service.m_iDripEvery = 25;
    Run(Service);
    ASSERT_EQ(m_pUpdater->GetStateCode(), Engine::AutoUpdateState::Finished);
    EXPECT_EQ(ReadFile(m_Folder.Join("downloaded.bhsmasterfile")), strContent);
    // The reply took more than a second and a half; a frame that waited for
    // it would take as long. Under a loaded machine's scheduler a frame may
    // lose the processor for a while: a few may pass 10 ms, none by much.
    EXPECT_GT(m_Frames, 100);
    EXPECT_LE(m_SlowFrames, m_Frames / 50);
    EXPECT_LT(m_SlowestFrame, 100);
}

// A reply in chunks that come a few at a time is parsed once its last chunk
// is there, not again from its start at each chunk that comes.
TEST_F(AutoUpdaterTest, AChunkedReplyIsParsedOnceWhateverItsChunks)
{
    constexpr int kChunks = 300;
    std::string strContent;
    // The header takes four pieces whole, and each chunk one.
    std::string strReply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nX: 12345678\r\n\r\n";
    for (int i = 0; i < kChunks; ++i)
    {
        const std::string strChunk(10, static_cast<char>('a' + i % 26));
        strContent += strChunk;
        strReply += "a\r\n" + strChunk + "\r\n";
    }
    strReply += "0\r\n\r\n";
    DownloadInPieces(strReply, strContent);
}

// An HTML reply without a length gives it on the line after its header: the
// body begins after that line, and a long one arriving a piece at a time
// does not have the reply parsed again from its start at each piece.
TEST_F(AutoUpdaterTest, AnHtmlReplysLengthLineIsParsedOnceWhateverItsPieces)
{
    std::string strContent;
    for (int i = 0; i < 3000; ++i)
        strContent += static_cast<char>('a' + i % 26);
    const std::string strReply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n" + std::string(600, ' ') +
                                 std::to_string(strContent.size()) + "\r\n" + strContent;
    DownloadInPieces(strReply, strContent);
}

// The reply's parser drops every CR of a line: a header whose empty line
// holds several ends there too, and the download ends with its body while
// the connection stays open.
TEST_F(AutoUpdaterTest, AHeaderEndedInAnyFormTheParserReadsEndsWithItsBody)
{
    for (const char* szEnd : {"\n\r\r\n", "\r\n\r\r\r\n"})
    {
        m_Codes.clear();
        m_pUpdater.reset();
        SUpdateService Service{VersionInfo("m.bhs"),
                               std::string("HTTP/1.1 200 OK\r\nContent-Length: 3") + szEnd + "abc"};
        Service.m_iDripEvery = 1;
        Service.m_uDripSize = 2;
        Run(Service, 3000);
        ASSERT_EQ(m_pUpdater->GetStateCode(), Engine::AutoUpdateState::Finished);
        EXPECT_EQ(ReadFile(m_Folder.Join("downloaded.bhsmasterfile")), "abc");
        std::filesystem::remove(m_Folder.Join("downloaded.bhsmasterfile"));
    }
}

// Chunks in the forms the reply's parser reads, arriving after the header:
// the end is seen whatever the form; a broken chunk fails at the
// connection's end.
TEST_F(AutoUpdaterTest, ChunksInEveryFormTheParserReadsEndTheReply)
{
    struct SCase
    {
        const char* m_szName;
        const char* m_szBody;
        bool m_bFinished;
    };
    const SCase Cases[] = {
        {"extension and trailer", "A;n=v\r\n0123456789\r\n3\r\nabc\r\n0;x\r\nX-T: 1\r\n\r\n", true},
        {"bare line feeds and spaces", " a \n0123456789\n\r3\r\nabc\n0\n\n", true},
        {"broken size", "zz\r\n0123456789\r\n0\r\n\r\n", false},
        {"data longer than told", "3\r\nabcd\r\n0\r\n\r\n", false},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        m_Codes.clear();
        m_pUpdater.reset();
        SUpdateService Service{VersionInfo("m.bhs"),
                               std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") + Case.m_szBody,
                               true};
        Service.m_iDripEvery = 1;
        Service.m_uDripSize = 3;
        Run(Service);
        if (Case.m_bFinished)
        {
            ASSERT_EQ(m_pUpdater->GetStateCode(), Engine::AutoUpdateState::Finished);
            EXPECT_EQ(ReadFile(m_Folder.Join("downloaded.bhsmasterfile")), "0123456789abc");
            std::filesystem::remove(m_Folder.Join("downloaded.bhsmasterfile"));
        }
        else
        {
            EXPECT_EQ(m_pUpdater->GetStateCode(), Engine::AutoUpdateState::Error);
            EXPECT_TRUE(ListFolder().empty());
        }
    }
}

// The parser drops a line's CRs, but every byte of a header counts toward
// its bound: a header padded with CRs that never ends is refused at the
// bound, once, not parsed again from its start at each piece that comes. So
// is an HTML reply's length line, which belongs to the header.
TEST(ReplyCollectorTest, AHeaderThatNeverEndsIsRefusedOnceAtItsBound)
{
    for (const std::string& strStart : {std::string("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n"),
                                       std::string("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n12")})
    {
        SCOPED_TRACE(strStart);
        Engine::CReplyCollector Collector;
        Collector.GetReceived().Append(strStart.data(), strStart.size());
        const std::string strPiece(8192, '\r');
        size_t Received = strStart.size();
        bool bArrived = Collector.Collect(true, false);
        for (int i = 0; i < 128 && !bArrived; ++i)
        {
            Collector.GetReceived().Append(strPiece.data(), strPiece.size());
            Received += strPiece.size();
            bArrived = Collector.Collect(true, false);
        }
        ASSERT_TRUE(bArrived);
        EXPECT_EQ(Collector.GetReply()->m_ErrorText, "Error: Reply header too long");
        EXPECT_LE(Received, Base::CHttpResponse::MaxHeaderSize + strPiece.size() + strStart.size());
        EXPECT_LE(Collector.GetBytesParsed(), uint64_t(2 * Received));
    }
}

TEST_F(AutoUpdaterTest, FailuresEndInTheErrorStateWithoutAFile)
{
    struct SCase
    {
        const char* m_szName;
        SUpdateService m_Service;
        uint32_t m_ErrorCode;
        uint32_t m_ErrorValue;
        size_t m_Requests;
    };
    std::string strCut = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + std::string(2000, 'x');
    const std::vector<SCase> Cases = {
        {"mismatch", {CLoopbackServer::Ok("12345 master.bhs"), ""}, 503, 0, 1},
        {"unsafe name", {VersionInfo("../master.bhs"), ""}, 503, 0, 1},
        {"service error", {CLoopbackServer::Ok("error 42"), ""}, 503, 42, 1},
        {"status", {CLoopbackServer::Ok("", 404), ""}, 503, 404, 1},
        {"file error", {VersionInfo("m.bhs"), CLoopbackServer::Ok("ERROR 7")}, 503, 7, 2},
        {"interrupted", {VersionInfo("m.bhs"), strCut, true}, 503, 0, 2},
        {"over 16 MiB",
         {VersionInfo("m.bhs"), "HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\n\r\nx"},
         503,
         200,
         2},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szName);
        m_Codes.clear();
        m_pUpdater.reset();
        Run(Case.m_Service);
        EXPECT_EQ(m_pUpdater->GetStateCode(), Engine::AutoUpdateState::Error);
        EXPECT_EQ(m_Codes.back(), Engine::AutoUpdateState::Error);
        EXPECT_EQ(m_pUpdater->GetErrorCode(), Case.m_ErrorCode);
        EXPECT_EQ(m_pUpdater->GetErrorValue(), Case.m_ErrorValue);
        EXPECT_EQ(m_pServer->GetRequests().size(), Case.m_Requests);
        EXPECT_TRUE(ListFolder().empty());
    }
}
// A download that cannot be written (its folder gone, a full disk) ends the
// update in the error state, saying why; the frame goes on.
TEST_F(AutoUpdaterTest, ADownloadThatCannotBeWrittenEndsInTheErrorState)
{
    m_strDownloadFolder = m_Folder.Join("gone");
    ASSERT_NO_THROW(Run({VersionInfo("m.bhs"), CLoopbackServer::Ok("content")}));
    EXPECT_EQ(m_pUpdater->GetStateCode(), Engine::AutoUpdateState::Error);
    EXPECT_EQ(m_Codes, (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(m_pUpdater->GetErrorCode(), Engine::CAutoUpdater::WriteError);
    EXPECT_EQ(m_pUpdater->GetErrorValue(), static_cast<uint32_t>(ENOENT));
    EXPECT_TRUE(ListFolder().empty());
}

// The game layer's part of start-up: queue the network step, then make the
// service manager from the settings once started.
class CNetworkApplication : public CTestApplication
{
public:
    void AddNetworkAction()
    {
        auto* pAction = new Engine::CCreateNetworkManagerState();
        pAction->SetParams(
            new Engine::CTypedInitActionParams<std::unique_ptr<Base::CNetworkManager>>(
                m_LogSystem, &m_pNetworkManager));
        AddInitAction(pAction);
    }
};

TEST(NetworkCreateState, StartsTheNetworkManagerAndWithNoHostTheServiceStaysOff)
{
    TestSupport::CUserDataScope DataHome;
    TestSupport::CAssertionRecorder Recorder;
    CLogRecorder Log;
    CNetworkApplication App;
    App.Init("T", "NetApp", 0, 0, 320, 240, Base::CBuffer());
    App.AddNetworkAction();
    App.RegisterInitActions();
    for (int i = 0; i < 20 && App.GetNetworkManager() == nullptr; ++i)
        App.Step();
    ASSERT_NE(App.GetNetworkManager(), nullptr);
    EXPECT_TRUE(Base::DynamicCast<Base::CWin32NetworkManager>(App.GetNetworkManager()) != nullptr);
    EXPECT_TRUE(Log.Contains("[System][Information] Starting Network Manager"));
    EXPECT_TRUE(Log.Contains("[System][Information] Network Manager Started"));
    // The updater waits, inactive, under the main actor.
    ASSERT_NE(App.GetAutoUpdater(), nullptr);
    EXPECT_FALSE(App.GetAutoUpdater()->IsActive());

    Engine::CServiceManager Manager(App.GetNetworkManager(), "",
                                    Engine::CServiceManager::DefaultPath);
    EXPECT_EQ(Manager.Ping(), Engine::CServiceManager::Failed);
    EXPECT_TRUE(Manager.IsUpToDate("1.3.1"));
    EXPECT_EQ(Log.Count("Web service is off"), 1u);
}
} // namespace
} // namespace AppTest
