/*
 * Serves canned or handler-made replies to HTTP clients on the loopback interface, from a single
 * background thread. The constructor binds a free port and starts Run, which accepts one
 * connection at a time and lends it to the handler; ReadRequest and Send work on that socket and
 * log what was read. Every wait is a short poll followed by a look at IsStopping, so neither a
 * silent client nor a stalled one holds the thread past the stop.
 */
#include "tests/support/LoopbackServer.h"

#include <chrono>
#include <cstdlib>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport
{
namespace
{
// Steady time, so a change of the wall clock neither shortens nor stretches the server's life.
long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits a short while for the handle; the caller re-checks the stop.
bool Ready(int _Handle, short _Events)
{
    pollfd Entry{};
    Entry.fd = _Handle;
    Entry.events = _Events;
    // Errors and hang-ups count as ready too, so the recv or send that follows gets to report
    // them.
    return poll(&Entry, 1, 20) > 0;
}
} // namespace

bool CLoopbackConnection::ReadRequest(std::string& _strHeader, std::string& _strBody)
{
    _strHeader.clear();
    _strBody.clear();
    size_t HeaderEnd = std::string::npos;
    size_t BodyLength = 0;
    for (;;)
    {
        // Found once per request: HeaderEnd and BodyLength keep their values while later passes
        // gather the body.
        if (HeaderEnd == std::string::npos)
        {
            HeaderEnd = m_strPending.find("\r\n\r\n");
            if (HeaderEnd != std::string::npos)
            {
                _strHeader = m_strPending.substr(0, HeaderEnd + 4);
                const size_t Field = _strHeader.find("Content-Length: ");
                if (Field != std::string::npos)
                    BodyLength = std::strtoul(_strHeader.c_str() + Field + 16, nullptr, 10);
            }
        }
        // With HeaderEnd 36 and a length of 5, the request is whole at 36 + 4 + 5 = 45 bytes.
        if (HeaderEnd != std::string::npos && m_strPending.size() >= HeaderEnd + 4 + BodyLength)
        {
            _strBody = m_strPending.substr(HeaderEnd + 4, BodyLength);
            // Bytes past this request stay pending and begin the next ReadRequest on the
            // connection.
            m_strPending.erase(0, HeaderEnd + 4 + BodyLength);
            m_Server.Record(_strHeader + _strBody);
            return true;
        }
        if (m_Server.IsStopping())
            return false;
        if (!Ready(m_Handle, POLLIN))
            continue;
        char Block[4096];
        const ssize_t Count = recv(m_Handle, Block, sizeof(Block), 0);
        if (Count <= 0)
            return false;
        m_strPending.append(Block, static_cast<size_t>(Count));
    }
}

void CLoopbackConnection::Send(const std::string& _strBytes)
{
    size_t Done = 0;
    while (Done < _strBytes.size() && !m_Server.IsStopping())
    {
        if (!Ready(m_Handle, POLLOUT))
            continue;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test process. A partial send moves Done on, and the loop sends the rest.
        const ssize_t Count =
            send(m_Handle, _strBytes.data() + Done, _strBytes.size() - Done, MSG_NOSIGNAL);
        if (Count <= 0)
            return;
        Done += static_cast<size_t>(Count);
    }
}

bool CLoopbackConnection::IsStopping() const
{
    return m_Server.IsStopping();
}

void CLoopbackConnection::Sleep(int _Milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(_Milliseconds));
}

CLoopbackServer::CLoopbackServer(Handler _Handler, int _LifeMilliseconds)
    : m_Handler(std::move(_Handler)), m_EndTime(NowMs() + _LifeMilliseconds)
{
    m_Listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname below reads back which.
    Address.sin_port = 0;
    if (m_Listen < 0 ||
        bind(m_Listen, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0 ||
        listen(m_Listen, 4) != 0)
        std::abort();
    socklen_t Length = sizeof(Address);
    getsockname(m_Listen, reinterpret_cast<sockaddr*>(&Address), &Length);
    m_Port = ntohs(Address.sin_port);
    // Started last, since Run uses the listening socket at once.
    m_Thread = std::thread([this] { Run(); });
}

CLoopbackServer::~CLoopbackServer()
{
    // The order matters: the flag lets Run leave its loop, the join waits for a handler still at
    // work, and only then may the socket it polls be closed.
    m_bStop = true;
    m_Thread.join();
    close(m_Listen);
}

std::string CLoopbackServer::GetHost() const
{
    return "127.0.0.1:" + std::to_string(m_Port);
}

std::vector<std::string> CLoopbackServer::GetRequests() const
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    return m_Requests;
}

bool CLoopbackServer::IsStopping() const
{
    return m_bStop || NowMs() >= m_EndTime;
}

void CLoopbackServer::Record(const std::string& _strRequest)
{
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_Requests.push_back(_strRequest);
}

void CLoopbackConnection::ResetOnClose()
{
    // Lingering switched on with 0 seconds makes close send a reset and drop unsent data.
    const linger Abort{1, 0};
    setsockopt(m_Handle, SOL_SOCKET, SO_LINGER, &Abort, sizeof(Abort));
}

void CLoopbackServer::Run()
{
    while (!IsStopping())
    {
        if (!Ready(m_Listen, POLLIN))
            continue;
        const int Handle = accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (Handle < 0)
            continue;
        // Counted before the handler runs, so a client that sends nothing counts as well.
        ++m_Connections;
        CLoopbackConnection Connection(*this, Handle);
        if (m_Handler)
            m_Handler(Connection);
        close(Handle);
    }
}

CLoopbackServer::Handler CLoopbackServer::Reply(const std::string& _strReply)
{
    // The reply is captured by value, as the handler outlives the argument.
    return [_strReply](CLoopbackConnection& _Connection)
    {
        std::string strHeader, strBody;
        if (_Connection.ReadRequest(strHeader, strBody))
            _Connection.Send(_strReply);
    };
}

std::string CLoopbackServer::Ok(const std::string& _strBody, int _Status)
{
    return "HTTP/1.1 " + std::to_string(_Status) +
           " Status\r\nContent-Length: " + std::to_string(_strBody.size()) + "\r\n\r\n" + _strBody;
}
} // namespace TestSupport
