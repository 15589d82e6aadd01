// CSocket is a stream over one client TCP connection, so the ordinary reader
// and writer move network data. CWin32Socket is the implementation; on this
// platform it speaks POSIX sockets. Every wait is bounded: the time-out per
// readiness test, and an optional deadline that ends all waiting at once. A
// caller that must not wait at all connects in steps: BeginConnect, then
// PollConnect once a frame.
#pragma once

#include <cstdint>

#include "base/Stream.h"
#include "base/String.h"

namespace Base
{
class CSocket : public CStream
{
    BASE_DECLARE_TYPE(CSocket, CStream)
public:
    static constexpr int32_t DefaultTimeout = 200;
    static constexpr int32_t DefaultConnectTimeout = 5000;

    enum class EConnection
    {
        Pending,
        Connected,
        Failed,
    };

    CSocket(const CString& _strHost, int32_t _Port) : m_strHost(_strHost), m_Port(_Port) {}

    // Unknown while data is pending, 0 otherwise: a connection has no length.
    uint32_t GetSize() const override = 0;
    uint32_t Write(const CBuffer& _Buffer) override;
    // A connection has no positions: _uStartPos is ignored.
    uint32_t Read(CBuffer* _pBuffer, uint32_t _uStartPos, uint32_t _uSize) override;

    // Waits, within the connect time-out per address and the deadline.
    virtual bool Connect() = 0;
    // Looks the host up and starts connecting to its first address; false
    // when that failed at once. Nothing waits for the peer.
    virtual bool BeginConnect() = 0;
    // Tests, without waiting, the connection BeginConnect started: an address
    // that refused, or stayed silent past the connect time-out or the
    // deadline, gives way to the next one.
    virtual EConnection PollConnect() = 0;
    virtual void Close() = 0;
    // The platform's result: the count received (0 when the peer closed), or -1.
    virtual int32_t Receive(CBuffer* _pBuffer, uint32_t _uSize) = 0;
    // The count sent, or -1.
    virtual int32_t Send(const CBuffer& _Buffer) = 0;

    void SetTimeout(int32_t _Timeout) { m_Timeout = _Timeout; }
    int32_t GetTimeout() const { return m_Timeout; }
    void SetConnectTimeout(int32_t _Timeout) { m_ConnectTimeout = _Timeout; }
    // A GetTimeInMilliseconds value after which no wait lasts; 0 for none.
    void SetDeadline(uint64_t _Deadline) { m_Deadline = _Deadline; }
    uint64_t GetDeadline() const { return m_Deadline; }
    // Set once a receive met the end of the connection: closed, reset or
    // broken.
    bool IsClosedByPeer() const { return m_bClosedByPeer; }
    const CString& GetHost() const { return m_strHost; }
    int32_t GetPort() const { return m_Port; }

protected:
    // The wait allowed now: the time-out, cut at the deadline.
    int32_t GetWaitTime(int32_t _Timeout) const;

    CString m_strHost;
    int32_t m_Port = 0;
    int32_t m_Timeout = DefaultTimeout;
    int32_t m_ConnectTimeout = DefaultConnectTimeout;
    uint64_t m_Deadline = 0;
    bool m_bClosedByPeer = false;
};

class CWin32Socket : public CSocket
{
    BASE_DECLARE_TYPE(CWin32Socket, CSocket)
public:
    CWin32Socket(const CString& _strHost, int32_t _Port);
    // Does not close the connection: the owner calls Close.
    ~CWin32Socket() override;

    uint32_t GetSize() const override;
    bool IsDataAvailable() const override;
    bool Connect() override;
    bool BeginConnect() override;
    EConnection PollConnect() override;
    void Close() override;
    int32_t Receive(CBuffer* _pBuffer, uint32_t _uSize) override;
    int32_t Send(const CBuffer& _Buffer) override;

private:
    // Starts on the next address left; Failed when none is.
    EConnection StartNextAttempt();
    void FinishConnect();
    void DropAttempt();
    void FreeAddresses();
    // How long the attempt may still wait: -1 once past its time-out or the
    // deadline.
    int32_t GetAttemptWait() const;

    int m_Handle = -1;
    // The lookup's answers while connecting (an addrinfo list), and the next
    // one to try.
    void* m_pAddresses = nullptr;
    const void* m_pNextAddress = nullptr;
    uint64_t m_AttemptStart = 0;
    EConnection m_Connection = EConnection::Failed;
    int m_BlockingFlags = 0;
};
} // namespace Base
