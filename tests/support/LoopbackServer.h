// A small HTTP server on 127.0.0.1 for network tests: one thread that
// accepts connections on a free port and hands each to the test's handler.
// Everything it does is bounded: it stops by itself after its life time,
// and reads give up at the server's stop.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport
{
class CLoopbackServer;

class CLoopbackConnection
{
public:
    CLoopbackConnection(CLoopbackServer& _Server, int _Handle)
        : m_Server(_Server), m_Handle(_Handle)
    {
    }
    // One request: the header up to its empty line and a Content-Length body.
    // False when the client closed or nothing came before the server stops.
    bool ReadRequest(std::string& _strHeader, std::string& _strBody);
    void Send(const std::string& _strBytes);
    // The close that ends this connection resets it instead of ending it
    // in order: the client's next receive fails.
    void ResetOnClose();
    static void Sleep(int _Milliseconds);
    bool IsStopping() const;

private:
    CLoopbackServer& m_Server;
    int m_Handle;
    std::string m_strPending;
};

class CLoopbackServer
{
public:
    using Handler = std::function<void(CLoopbackConnection&)>;

    explicit CLoopbackServer(Handler _Handler, int _LifeMilliseconds = 10000);
    ~CLoopbackServer();
    CLoopbackServer(const CLoopbackServer&) = delete;
    CLoopbackServer& operator=(const CLoopbackServer&) = delete;

    int GetPort() const { return m_Port; }
    // "127.0.0.1:port", as a client's host.
    std::string GetHost() const;
    // Every request read so far, header and body.
    std::vector<std::string> GetRequests() const;
    int GetConnectionCount() const { return m_Connections; }
    bool IsStopping() const;

    // A handler that reads one request and answers it with these bytes.
    static Handler Reply(const std::string& _strReply);
    // A full reply with a Content-Length for the body.
    static std::string Ok(const std::string& _strBody, int _Status = 200);

private:
    friend class CLoopbackConnection;
    void Run();
    void Record(const std::string& _strRequest);

    Handler m_Handler;
    int m_Listen = -1;
    int m_Port = 0;
    long long m_EndTime = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_Connections{0};
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Requests;
    std::thread m_Thread;
};
} // namespace TestSupport
